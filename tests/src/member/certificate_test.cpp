// The clearance page as the portal wires it: two quick presses of the download save one
// certificate, and the PDF names the member.
#include "async/testing.h"
#include "core/maintenance/maintenance_providers.h"
#include "core/services/vesko_notification.h"
#include "features/admin/services/file_saver_service.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/member/member_portal.h"
#include "features/member/member_profile_routes.h"
#include "features/member/providers/member_profile_provider.h"
#include "features/member/screens/member_clearance_screen.h"
#include "qt_print.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using pagora::state::AsyncValue;
using pagora::testing::runUntil;

namespace {

// Writes into a temporary folder that lives as long as the saver, so the test can open the file
// after the download is done.
struct FolderSaver : FileSaverService {
    QTemporaryDir dir;
    int saves = 0;
    QCoro::Task<FileSaveResult> saveBytesToDownloads(QString fileName, QByteArray bytes, QString) override
    {
        // Counted before the wait, so a second save shows up even while the first is unfinished.
        ++saves;
        // Keeps the save in progress for a while, as a real one would be.
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        const QString path = dir.filePath(fileName + QStringLiteral(".pdf"));
        QFile f(path);
        // A write that stores fewer bytes than given is reported as a failure, just like a file
        // that cannot be opened.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            co_return FileSaveResult{false, std::nullopt, std::nullopt,
                                     QStringLiteral("Failed to save certificate.")};
        co_return FileSaveResult::succeeded(fileName + QStringLiteral(".pdf"), path);
    }
    QCoro::Task<FileSaveResult> saveCsvToDownloads(QString, QString) override { co_return FileSaveResult{}; }
};

TEST(MemberCertificate, TwoQuickPressesSaveOneFileNamingTheMember)
{
    Profile p;
    p.id = QStringLiteral("m-56");
    p.libraryId = QStringLiteral("2025lib56");
    p.fullName = QStringLiteral("Chidera Okafor");
    p.role = UserRole::student;
    p.isActive = true;
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = p;
    MemberProfileState summary;
    summary.isLoading = false;
    summary.chargesLoaded = true;
    ClearanceEligibility e;
    e.profile = p;
    // A finished clearance: approved, with both dates in the past and the approver named.
    ClearanceRecord r;
    r.id = QStringLiteral("cl-56");
    r.status = ClearanceStatus::approved;
    r.startedAt = QDateTime::currentDateTime().addDays(-3);
    r.completedAt = QDateTime::currentDateTime().addDays(-1);
    r.approvedByName = QStringLiteral("Library Officer");
    e.latestClearance = r;
    summary.clearanceEligibility = e;
    auto saver = std::make_shared<FolderSaver>();
    // The sign-in and profile states are handed in ready made. The saver goes in by its interface,
    // while the local pointer keeps its own type so that the count and folder can be read.
    pagora::state::Container c({
        authProvider.overrideWithState(auth),
        memberProfileProvider.overrideWithState(summary),
        fileSaverServiceProvider.overrideWithValue(std::shared_ptr<FileSaverService>(saver)),
        effectiveMaintenanceStatusProvider.overrideWithState(AsyncValue<MaintenanceStatusPtr>::loading()),
    });
    std::unique_ptr<QWidget> page(buildMemberPortalPage(
        c, [] { return nullptr; }, false));
    MemberPortal *portal = MemberPortal::of(page.get());
    // The builder's result is cast without a check, so this relies on it making a
    // MemberClearanceScreen. The pointer stays plain and the test never deletes the screen.
    auto *screen = static_cast<MemberClearanceScreen *>(buildMemberClearancePage(*portal));
    portal->push(screen);
    screen->setProfileState(summary);
    VeskoNotificationService::instance().resetForTesting();
    // The service is shared by the process, so it is reset first. The spy is set before the
    // presses so that no notice is missed.
    QSignalSpy notices(&VeskoNotificationService::instance(), &VeskoNotificationService::itemEmitted);

    // No event loop runs between the two presses, so the second comes while the first download is
    // still going and must start nothing.
    screen->requestDownload();
    screen->requestDownload();
    runUntil([&] { return !screen->isDownloading(); },
             pagora::testing::LoopOptions{std::chrono::seconds(20)});
    runUntil([&] { return notices.size() == 1; });
    // The count is needed beside the file check below: two saves under one name would leave a
    // single file.
    EXPECT_EQ(saver->saves, 1);
    const auto item = notices[0][0].value<VeskoNotificationItem>();
    EXPECT_EQ(item.type, VeskoNotificationType::success);
    EXPECT_TRUE(item.message.startsWith(QStringLiteral("Clearance Certificate downloaded successfully to ")));

    const QStringList files = QDir(saver->dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QProcess text;
    // The dash sends the text to standard output. The pdftotext tool has to be installed; if it
    // cannot start, the wait returns false and the test stops there.
    text.start(QStringLiteral("pdftotext"), {saver->dir.filePath(files[0]), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString body = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(body.contains(QStringLiteral("Chidera Okafor"))) << qPrintable(body);
    // The profile holds the id in lower case, so the comparison accepts either case on the page.
    EXPECT_TRUE(body.contains(QStringLiteral("2025LIB56"), Qt::CaseInsensitive)) << qPrintable(body);
}

} // namespace
