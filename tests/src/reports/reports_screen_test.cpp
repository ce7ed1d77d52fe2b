// The reports page offscreen over fixed holders and a scripted saver: 15 ledger lines but every
// row exported, one export and one refresh at a time, the notice naming the saved file, and the
// inventory export disabled without titles.
#include "async/testing.h"
#include "core/services/vesko_notification.h"
#include "core/widgets/app_button.h"
#include "features/admin/dashboard_routes.h"
#include "features/admin/providers/reports_provider.h"
#include "features/admin/screens/admin_reports_screen.h"
#include "features/admin/services/file_saver_service.h"

#include "qt_print.h"

#include <QApplication>
#include <QCoroTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using pagora::testing::runUntil;

// Stands in for the file saver: it keeps the names and texts it is handed, writes nothing to disk,
// and answers after a delay under a different name than the one requested.
class ScriptedSaver : public FileSaverService {
public:
    QStringList names;
    QStringList texts;
    // Answers with a failure and records nothing, so an export that took this path would leave
    // names empty and fail the test.
    QCoro::Task<FileSaveResult> saveBytesToDownloads(QString, QByteArray, QString) override
    {
        co_return FileSaveResult::failure(QStringLiteral("unused"));
    }
    QCoro::Task<FileSaveResult> saveCsvToDownloads(QString fileName, QString text) override
    {
        // Recorded before the wait, so a second export that slipped through would show up here
        // even while the first is still running.
        names << fileName;
        texts << text;
        // The pause keeps the export in progress long enough for the test to send another request
        // into it.
        co_await QCoro::sleepFor(50ms);
        // Acts as if the name were already in use: x.csv comes back as x_2.csv. Only a notice
        // built from the result, not from the request, can name the right file.
        QString taken = fileName;
        taken.replace(QStringLiteral(".csv"), QStringLiteral("_2.csv"));
        co_return FileSaveResult::succeeded(taken, QStringLiteral("/tmp/") + taken);
    }
};

// Even indexes are UNPAID and odd ones PAID, 20 of each, which is well over the 15 lines the
// ledger shows.
ChargesClearanceReportsMetrics forty()
{
    ChargesClearanceReportsMetrics m;
    for (int i = 0; i < 40; ++i) {
        ChargeReportRecord c;
        c.fullName = QStringLiteral("Member %1").arg(i);
        c.libraryId = QStringLiteral("2025lib%1").arg(i);
        c.role = QStringLiteral("STUDENT");
        c.amount = 10;
        c.reason = QStringLiteral("Late");
        c.status = i % 2 ? QStringLiteral("PAID") : QStringLiteral("UNPAID");
        c.date = QDateTime(QDate(2025, 3, 1), QTime(10, 0));
        m.charges << c;
    }
    return m;
}

// Counts the run before the first suspension, so the number is that of fetches started, not
// finished. The counter is passed as a pointer and must outlive the coroutine.
QCoro::Task<ReportsOverviewMetrics> countedOverview(int *runs)
{
    ++*runs;
    co_await QCoro::sleepFor(40ms);
    co_return ReportsOverviewMetrics{};
}

TEST(ReportsScreen, LedgerExportsAndRefresh)
{
    auto saver = std::make_shared<ScriptedSaver>();
    int overviewRuns = 0;
    InventoryReportsMetrics inventory;
    // A category without any title, so the export has to look at the titles and not at whether the
    // inventory holds anything.
    inventory.categories = {{"Fiction", "FIC", 0, 0, 0}};
    pagora::state::Container c(
        {chargesClearanceReportsProvider.overrideWithData(forty()),
         inventoryReportsProvider.overrideWithData(inventory),
         borrowingActivityProvider.overrideWithData(BorrowingActivityMetrics{}),
         reportsOverviewProvider.overrideWith(
             [&overviewRuns](const pagora::state::Ref &) { return countedOverview(&overviewRuns); }),
         fileSaverServiceProvider.overrideWithValue(std::shared_ptr<FileSaverService>(saver))});
    // Declared after the container, so the page is destroyed before the providers it was built on.
    std::unique_ptr<QWidget> page(
        reportsRoute(c).builder(pagora::router::RouteState::parse("/admin/reports")));
    auto *screen = static_cast<AdminReportsScreen *>(page.get());
    screen->resize(1400, 900);
    screen->show();
    // The first overview must have finished before the test goes on; otherwise the refresh count
    // at the end would mix with the initial load.
    runUntil([&] { return overviewRuns == 1 && !c.read(reportsOverviewProvider).isLoading(); });

    screen->setCurrentTab(3);
    QApplication::processEvents();
    const QStringList texts = screen->texts();
    // Each ledger line shows one of the two statuses, so their sum is the number of lines on
    // screen.
    EXPECT_EQ(texts.count(QStringLiteral("PAID")) + texts.count(QStringLiteral("UNPAID")), 15);
    ASSERT_TRUE(screen->exportButton());
    EXPECT_TRUE(screen->exportButton()->isEnabled());

    QStringList notices;
    // The service is one shared instance; passing the screen as context ends the connection when
    // the screen goes.
    QObject::connect(&VeskoNotificationService::instance(), &VeskoNotificationService::itemEmitted, screen,
                     [&notices](const VeskoNotificationItem &item) { notices << item.message; });
    screen->exportButton()->click();
    // The busy flag must be set by the time click() returns, since the next request follows
    // without a turn of the event loop.
    EXPECT_TRUE(screen->isExporting());
    emit screen->exportRequested(QStringLiteral("inventory_catalogue")); // ignored while one runs
    runUntil([&] { return !screen->isExporting(); });
    // One recorded name proves that the inventory request was dropped, not queued.
    ASSERT_EQ(saver->names.size(), 1);
    EXPECT_TRUE(saver->names[0].startsWith(QStringLiteral("vesko_charges_ledger_")));
    EXPECT_EQ(saver->texts[0].count(QLatin1Char('\n')), 41); // header and every one of the 40 rows
    ASSERT_FALSE(notices.isEmpty());
    // chopped(4) removes ".csv" from the requested name, and the saver's "_2.csv" takes its place.
    EXPECT_EQ(notices.last(), QStringLiteral("CSV saved to Downloads: ") + saver->names[0].chopped(4) +
                                  QStringLiteral("_2.csv"));

    screen->setCurrentTab(2);
    QApplication::processEvents();
    ASSERT_TRUE(screen->exportButton());
    EXPECT_FALSE(screen->exportButton()->isEnabled()); // categories but no titles

    screen->refreshButton()->click();
    EXPECT_TRUE(screen->isRefreshing());
    EXPECT_TRUE(screen->refreshButton()->isIconTurning());
    // Tries both ways in, the button and the signal behind it, while the first refresh is still
    // running. The overview then stands at 2 runs: the initial load and one refresh.
    screen->refreshButton()->click();
    emit screen->refreshRequested();
    runUntil([&] { return !screen->isRefreshing(); });
    EXPECT_EQ(overviewRuns, 2);
    EXPECT_FALSE(screen->refreshButton()->isIconTurning());
}

TEST(ReportsScreen, ChipsAndMoney)
{
    pagora::state::Container c(
        {chargesClearanceReportsProvider.overrideWithData(ChargesClearanceReportsMetrics{}),
         inventoryReportsProvider.overrideWithData(InventoryReportsMetrics{}),
         borrowingActivityProvider.overrideWithData(BorrowingActivityMetrics{}),
         reportsOverviewProvider.overrideWithData(ReportsOverviewMetrics{})});
    std::unique_ptr<QWidget> page(
        reportsRoute(c).builder(pagora::router::RouteState::parse("/admin/reports")));
    auto *screen = static_cast<AdminReportsScreen *>(page.get());
    QSignalSpy chosen(screen, &AdminReportsScreen::presetChosen);
    // Emitted directly, without a chip being clicked: the choice must reach the provider and come
    // back to the screen's own filter.
    emit screen->presetChosen(ReportTimePreset::today);
    EXPECT_EQ(c.read(reportDateFilterProvider).preset, ReportTimePreset::today);
    EXPECT_EQ(screen->filter().preset, ReportTimePreset::today);
    // The other direction: a range set on the provider has to show on the screen without any
    // signal from it.
    c.notifier(reportDateFilterProvider)
        .setCustomRange(QDateTime(QDate(2025, 2, 14), QTime(9, 0)),
                        QDateTime(QDate(2025, 3, 15), QTime(9, 0)));
    EXPECT_EQ(screen->filter().rangeText(), QStringLiteral("Feb 14, 2025 – Mar 15, 2025"));
    // Digit grouping follows the default locale, so the expected text is built with QLocale
    // instead of being spelled out. The fraction .4 is rounded away, while 49.5 below goes up to
    // 50.
    EXPECT_EQ(AdminReportsScreen::rupees(2154300.4),
              QStringLiteral("₹") + QLocale().toString(2154300.0, 'f', 0));
    EXPECT_EQ(AdminReportsScreen::rupees(49.5), QStringLiteral("₹50"));
}

TEST(ReportsScreen, HeaderBreakPointAndCardWidthsByWidth)
{
    struct Case {
        const char *name;
        int content; // the width inside the page's 24 px margins
        bool headerInOneRow;
        int columns;
        int cardWidth;
    };
    // The cards go from 4 columns to 2 below 960 and to 1 below 640, and the header breaks below
    // 850. Widths follow from a 12 px gap, rounded down: (1000 - 3 * 12) / 4 = 241 and (959 - 12)
    // / 2 = 473.
    const Case cases[] = {
        {"1000: one row, 4 cards", 1000, true, 4, 241},
        {"960: 4 cards", 960, true, 4, 231},
        {"959: 2 cards", 959, true, 2, 473},
        {"900: one row, 2 cards of 444", 900, true, 2, 444},
        {"850: one row", 850, true, 2, 419},
        {"849: controls below", 849, false, 2, 418},
        {"844: controls below", 844, false, 2, 416},
        {"640: 2 cards", 640, false, 2, 314},
        {"639: one under the other", 639, false, 1, 639},
        {"440: one under the other", 440, false, 1, 440},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AdminReportsScreen page;
        // Adds the 24 px margin on both sides, so that content is the width the layout really has
        // to share out.
        page.resize(c.content + 48, 4000);
        page.show();
        page.setOverview(DashboardArea<ReportsOverviewMetrics>::of(ReportsOverviewMetrics{}));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(page.headerInOneRow(), c.headerInOneRow);
        EXPECT_EQ(page.kpiColumns(), c.columns);
        QList<int> widths;
        for (const DashboardMetricCard *card : page.findChildren<DashboardMetricCard *>())
            if (card->isVisible())
                widths << card->width();
        // Demands exactly four visible cards of equal width, whatever the number of columns.
        EXPECT_EQ(widths, QList<int>(4, c.cardWidth));
        // One row puts the controls beside the title block, else under it.
        const AppButton *refresh = page.refreshButton();
        const QPoint at = refresh->mapTo(&page, QPoint(0, 0));
        // Measured from the page's top: less than 44 px down puts the button level with the title,
        // more than 64 px puts it beneath the title block.
        if (c.headerInOneRow)
            EXPECT_LT(at.y(), 24 + 20) << at.y();
        else
            EXPECT_GT(at.y(), 24 + 40) << at.y();
    }
}

} // namespace
