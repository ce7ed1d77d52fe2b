// The clearance desk as the route wires it, against the local backend: a member is looked up,
// approved, and their certificate saved alone and in a ZIP into a temporary Downloads folder.
#include "core/services/backend_client_provider.h"
#include "core/widgets/app_button.h"
#include "features/admin/charges_clearance_routes.h"
#include "features/admin/screens/admin_clearance_screen.h"
#include "staff_backend.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace staff_backend;

namespace {

// The names come back without their path, and an empty list doubles as the sign that nothing has
// been saved yet, which the waits below poll for.
QStringList downloads(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files);
}

TEST(ClearanceDesk, ApproveThenSaveTheCertificateAndAZip)
{
    // QApplication keeps references to argc and argv for its whole life, and the application made
    // here outlives the test body, so both must be static.
    static int argc = 1;
    static char name[] = "clearance_desk_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    StaffBackend staff;
    const Member m = staff.member("Desk Member");
    QTemporaryDir home;
    // The old values are read before the two are overwritten, so that they can be put back at the
    // end. HOME has to change before the page exists, because the certificates are expected in the
    // Downloads folder under it.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    const QString folder = home.filePath(QStringLiteral("Downloads"));
    QDir().mkpath(folder);
    {
        // The container is declared before the page, so the page is destroyed first and the
        // container it was built from outlives it. The inner scope ends both before the
        // environment is restored.
        pagora::state::Container c({supabaseClientProvider.overrideWithValue(staff.client.get())});
        std::unique_ptr<QWidget> page(clearanceRoute(c).builder(pagora::router::RouteState{}));
        auto *screen = qobject_cast<AdminClearanceScreen *>(page.get());
        ASSERT_NE(screen, nullptr);
        page->resize(1200, 900);
        page->show();

        // Upper case and a space on each side: the look-up has to trim the text and ignore case to
        // find the member.
        screen->lookupField()->setText(QStringLiteral(" ") + q(m.libraryId).toUpper() + QStringLiteral(" "));
        screen->submitLookup(screen->lookupField()->text());
        pagora::testing::runUntil([&] { return screen->resultState() == QLatin1String("ready"); });

        screen->approve();
        pagora::testing::runUntil([&] { return screen->resultState() == QLatin1String("approved"); });
        EXPECT_FALSE(screen->isProcessing());
        EXPECT_FALSE(screen->actionError());

        ASSERT_NE(screen->downloadButton(), nullptr);
        screen->downloadButton()->click();
        pagora::testing::runUntil([&] { return !downloads(folder, QStringLiteral("*.pdf")).isEmpty(); });
        EXPECT_EQ(downloads(folder, QStringLiteral("*.pdf")),
                  QStringList{QStringLiteral("Vesko_Clearance_") + q(m.libraryId) + QStringLiteral("_") +
                              QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                              QStringLiteral(".pdf")});

        // The history holds the approval: tick it and save the ZIP.
        screen->historySearchField()->setText(q(m.libraryId));
        // The history loads asynchronously, and toggling with no approved row loaded ticks
        // nothing, so the toggle is repeated on each poll. It must stop at the first tick, as one
        // more toggle would clear it again.
        pagora::testing::runUntil([&] {
            screen->toggleSelectAll();
            if (screen->tickedApproved().isEmpty())
                return false;
            return true;
        });
        EXPECT_EQ(screen->bulkButtonText(), "Bulk Download (1)");
        screen->startBulkDownload();
        // The file alone is not enough: waiting for the bulk flag as well keeps the page from
        // being destroyed while the run is still finishing.
        pagora::testing::runUntil([&] {
            return !downloads(folder, QStringLiteral("*.zip")).isEmpty() && !screen->isBulkDownloading();
        });
        const QString zip = folder + QLatin1Char('/') + downloads(folder, QStringLiteral("*.zip")).first();
        EXPECT_TRUE(zip.contains(QStringLiteral("Vesko_Clearance_Certificates_")));
        QProcess unzip;
        // With -t the tool checks the entries of the archive without extracting them.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), zip});
        unzip.waitForFinished(30000);
        EXPECT_TRUE(unzip.readAllStandardOutput().contains("No errors detected"));
    }
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

} // namespace
