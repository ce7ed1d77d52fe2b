// The two dashboards (wide, narrow, loading, error, empty), the date range picker and the two
// report charts (data, empty, zero).
#include "async/exception.h"
#include "core/theme/app_theme.h"
#include "core/widgets/make_label.h"
#include "features/admin/models/admin_workspace_mode.h"
#include "features/admin/providers/admin_dashboard_provider.h"
#include "features/admin/providers/circulation_provider.h"
#include "features/admin/providers/reports_provider.h"
#include "features/admin/providers/sessions_provider.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_dashboard_screen.h"
#include "features/admin/screens/admin_reports_screen.h"
#include "features/admin/screens/librarian_dashboard_screen.h"
#include "features/admin/widgets/date_range_picker_dialog.h"
#include "features/admin/widgets/segment_distribution_bar.h"
#include "features/admin/widgets/simple_bar_chart.h"
#include "features/auth/providers/auth_notifier.h"
#include "sample_data.h"
#include "shots.h"

#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using pagora::state::AsyncValue;
using shots::Shot;

// The title, copy, available and loan counts are repeated in overview(), so that the dashboard and
// the reports tell the same story. Change them in both places.
DashboardMetrics metrics()
{
    DashboardMetrics m;
    m.totalTitles = 1284;
    m.totalCopies = 4210;
    m.availableCopies = 3122;
    m.activeLoans = 812;
    m.pendingReservations = 41;
    m.readyReservations = 17;
    m.unpaidChargesCount = 23;
    m.unpaidChargesAmount = 4650.5;
    m.activeUsers = 2317;
    // The day follows the clock but the time is fixed, so this reads as 9:42 today whenever the
    // shots are taken.
    m.lastRefreshed = QDateTime(QDate::currentDate(), QTime(9, 42));
    return m;
}

// The list runs from newest to oldest, and each entry gives its age in minutes before 9:30. The
// entries vary on purpose-relevant points: some carry a title or a full name in the details and
// three have none, while the entity ids include UUIDs, an accession number and a batch name.
QList<RecentActivityItem> activity()
{
    // Given in UTC, so a view that converts to local time will show a different hour on machines
    // in other zones.
    const QDateTime t(QDate::currentDate(), QTime(9, 30), Qt::UTC);
    auto item = [&t](const char *action, const char *type, const char *id, QJsonObject details, int minutes) {
        RecentActivityItem i;
        i.action = QString::fromLatin1(action);
        i.entityType = QString::fromLatin1(type);
        i.entityId = QString::fromLatin1(id);
        i.details = details;
        // Minutes become negative seconds: 75 gives -4500, which is 08:15, and 260 gives 05:10,
        // still on the same day.
        i.timestamp = t.addSecs(-60 * minutes);
        return i;
    };
    return {item("ISSUE_BOOK", "LOAN", "5f0c2a7e-93b1-4c55-8d1e-0a6b2f3c4d5e", {{"title_name", "Optics"}}, 2),
            item("RETURN_BOOK", "LOAN", "b7e1c2d3-1111-4c55-8d1e-0a6b2f3c4d5e",
                 {{"title_name", "Linear Algebra"}}, 15),
            item("MARK_LOST", "BOOK_COPY", "EN-0031", {}, 40),
            item("APPROVE_CLEARANCE", "USER_PROFILE", "c3d4e5f6-2222-4c55-8d1e-0a6b2f3c4d5e",
                 {{"full_name", "Meera Nair"}}, 75),
            item("GENERATE_SESSIONS", "LIBRARY_SESSION", "batch-2026-03", {}, 180),
            item("EXPIRE_RESERVATION", "RESERVATION", "a1b2c3d4-3333-4c55-8d1e-0a6b2f3c4d5e", {}, 260)};
}

// Takes the mode as an argument because the admin dashboard and the reports run in admin mode,
// while the librarian dashboard needs librarian mode.
std::vector<pagora::state::Override> staff(AdminWorkspaceMode mode)
{
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = sample::admin();
    return {authProvider.overrideWithState(auth), workspaceModeProvider.overrideWithState(mode)};
}

// Takes whole async values instead of plain data, so the same function serves the loaded, loading
// and failed shots, and the two parts of the page can be in different states.
Shot admin(QSize size, AsyncValue<DashboardMetrics> m, AsyncValue<QList<RecentActivityItem>> a)
{
    Shot s;
    s.size = size;
    s.overrides = staff(AdminWorkspaceMode::admin);
    s.overrides.push_back(adminMetricsProvider.overrideWithValue(std::move(m)));
    s.overrides.push_back(recentActivityProvider.overrideWithValue(std::move(a)));
    s.build = [](pagora::state::Container &c) { return shots::routePage(c, QStringLiteral("/admin")); };
    return s;
}

// One session is planned for tomorrow and one is active today from 8:30 to 18:00. The status is
// set by hand and does not depend on the hour at which the shots are taken.
QList<LibrarySessionItem> sessions()
{
    const QDate today = QDate::currentDate();
    return {{"s1",
             QDateTime(today.addDays(1), QTime(9, 0)),
             QDateTime(today.addDays(1), QTime(17, 0)),
             true,
             SessionStatus::planned,
             {}},
            {"s2",
             QDateTime(today, QTime(8, 30)),
             QDateTime(today, QTime(18, 0)),
             true,
             SessionStatus::active,
             {}}};
}

// Two pending reservations and one ready. Just the id and status are filled in, and the other
// fields keep their defaults, so a view that reads a name or title from them finds nothing useful.
ReservationsResult reservations()
{
    Reservation pending;
    pending.id = QStringLiteral("r1");
    pending.status = ReservationStatus::pending;
    Reservation other = pending;
    other.id = QStringLiteral("r2");
    Reservation ready = pending;
    ready.id = QStringLiteral("r3");
    ready.status = ReservationStatus::ready;
    return {{pending, other, ready}, 3};
}

// The reservations stay loaded in each librarian shot, including the loading and error ones. Just
// the summary and the session list change state.
Shot librarian(QSize size, AsyncValue<CirculationSummary> summary, AsyncValue<QList<LibrarySessionItem>> list)
{
    Shot s;
    s.size = size;
    s.overrides = staff(AdminWorkspaceMode::librarian);
    s.overrides.push_back(circulationSummaryProvider.overrideWithValue(std::move(summary)));
    s.overrides.push_back(reservationsListProvider.overrideWithData(reservations()));
    s.overrides.push_back(librarySessionsListProvider.overrideWithValue(std::move(list)));
    s.build = [](pagora::state::Container &c) {
        return shots::routePage(c, QStringLiteral("/admin/librarian-dashboard"));
    };
    return s;
}

// T has to be written at the call, since it cannot be deduced from the text. make_exception_ptr
// wraps the exception without throwing it here. The text is read as Latin-1, so keep it to plain
// characters.
template <class T> AsyncValue<T> failed(const char *text)
{
    return AsyncValue<T>::error(std::make_exception_ptr(pagora::Exception(QString::fromLatin1(text))));
}

// Draws the two charts on a bare page, outside the route table and with no providers. The page is
// returned without a parent, so the caller takes it over. The charts and labels become its
// children through the layout.
QWidget *charts(QList<SimpleBarData> bars, QList<SegmentData> segments)
{
    auto *page = new QWidget;
    // With no selector, the rule also reaches the child widgets, so the charts are drawn on white
    // as well.
    page->setStyleSheet(QStringLiteral("background: white;"));
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(16);
    col->addWidget(makeLabel(QStringLiteral("Circulation Activity Timeline"),
                             AppTheme::inter(15, QFont::Bold), AppColors::darkSlate));
    auto *chart = new SimpleBarChart;
    chart->setBars(bars);
    col->addWidget(chart);
    col->addWidget(makeLabel(QStringLiteral("Physical Inventory Status Distribution"),
                             AppTheme::inter(15, QFont::Bold), AppColors::darkSlate));
    auto *bar = new SegmentDistributionBar;
    bar->setSegments(segments);
    col->addWidget(bar);
    // Takes up the spare height at the bottom, so the charts keep to the top instead of spreading
    // over the page.
    col->addStretch(1);
    return page;
}

// The arguments go in the order available, issued, reserved, lost, damaged. All are doubles, so
// the compiler will not notice two that are swapped. Zero amounts still produce their segments,
// which the zero chart shot depends on.
QList<SegmentData> copySegments(double a, double i, double r, double l, double d)
{
    return {{QStringLiteral("Available"), a, AppColors::brandGreen},
            {QStringLiteral("Issued"), i, AppColors::dashTeal},
            {QStringLiteral("Reserved"), r, AppColors::reportAmber},
            {QStringLiteral("Lost"), l, AppColors::errorBorder},
            {QStringLiteral("Damaged"), d, AppColors::reportPurple}};
}

// Several figures must agree with other samples. Active members are 2105 + 198 = 2303. The
// inventory value and the lost and damaged counts appear again in inventory(), and the unpaid and
// paid amounts and approved clearances appear again in charges().
ReportsOverviewMetrics overview()
{
    ReportsOverviewMetrics o;
    o.totalTitles = 1284;
    o.totalCopies = 4210;
    o.availableCopies = 3122;
    o.issuedCopies = 812;
    o.reservedCopies = 58;
    o.lostCopies = 12;
    o.damagedCopies = 6;
    o.inventoryValue = 2154300;
    o.activeStudents = 2105;
    o.activeFaculty = 198;
    o.activeMembers = 2303;
    o.activeLoans = 812;
    o.totalReservations = 240;
    o.pendingReservations = 41;
    o.readyReservations = 17;
    o.unpaidAmount = 4650;
    o.unpaidCount = 23;
    o.paidAmount = 18250;
    o.approvedClearances = 96;
    return o;
}

// The figures add up: 40 student issues and 6 faculty issues make the 46 in total, and the twelve
// daily counts also sum to 46. Keep this true when changing any of them.
BorrowingActivityMetrics borrowing()
{
    BorrowingActivityMetrics b;
    b.totalIssues = 46;
    b.totalReturns = 38;
    b.studentIssues = 40;
    b.facultyIssues = 6;
    const int perDay[] = {3, 5, 0, 2, 7, 4, 1, 6, 3, 5, 2, 8};
    // The bound must equal the length of perDay. Index 0 is 1 March and index 11 is 12 March, and
    // the days with a count of 0 would be gaps in a chart.
    for (int i = 0; i < 12; ++i)
        b.dailyActivity << DailyLoanActivityItem{QDateTime(QDate(2026, 3, i + 1), QTime(0, 0)), perDay[i]};
    // The last title has no category, which covers the case where that optional is empty.
    b.topTitles = {{"Database System Concepts", "Silberschatz", QStringLiteral("Computer Science"), 9},
                   {"Optics", "Hecht", QStringLiteral("Physics"), 6},
                   {"Linear Algebra Done Right", "Axler", std::nullopt, 4}};
    // A single record with little more than an accession number is enough to make the loan list
    // non-empty.
    LoanActivityRecord r;
    r.accessionNumber = QStringLiteral("CS-0104");
    b.loans = {r};
    return b;
}

// The category rows add up to the totals used elsewhere: 1320 + 910 + 780 + 1200 = 4210 copies,
// 310 + 205 + 190 + 579 = 1284 titles, and the four values sum to 2154300, the total set below.
InventoryReportsMetrics inventory()
{
    InventoryReportsMetrics m;
    m.categories = {{"Computer Science", "CS", 1320, 310, 842000},
                    {"Physics", "PHY", 910, 205, 512300},
                    {"Mathematics", "MA", 780, 190, 398000},
                    {"Literature", "EN", 1200, 579, 402000}};
    m.titlesWithMultipleCopies = 802;
    m.titlesWithoutCopies = 14;
    m.lostCopies = 12;
    m.damagedCopies = 6;
    m.totalValue = 2154300;
    // One default item, so that the title list is not empty. Its fields carry no sample data.
    m.titles = {InventoryTitleItem{}};
    return m;
}

// The fees split the same money in two ways: 4650 unpaid + 18250 paid = 22900, and 12400 lost +
// 6100 damage + 4400 other = 22900. Changing one side means changing the other.
ChargesClearanceReportsMetrics charges()
{
    ChargesClearanceReportsMetrics m;
    m.unpaidAmount = 4650;
    m.paidAmount = 18250;
    m.lostFeesAmount = 12400;
    m.damageFeesAmount = 6100;
    m.otherFeesAmount = 4400;
    m.approvedClearances = 96;
    m.pendingClearances = 7;
    m.rejectedClearances = 3;
    m.membersWithDues = 31;
    const char *names[] = {"Meera Nair", "Arjun Das", "Dr. Ravi Menon", "Asha Rao"};
    // The remainders mix the rows. Row 5, for example, takes the second name, library id
    // 2025lib15, an amount of 150 + 125 = 275, a late return since 5 % 3 is 2, the status PAID
    // since 5 is odd, and the date 23 March.
    for (int i = 0; i < 18; ++i) {
        ChargeReportRecord c;
        c.fullName = QString::fromLatin1(names[i % 4]);
        c.libraryId = QStringLiteral("2025lib%1").arg(10 + i);
        c.role = QStringLiteral("STUDENT");
        c.amount = 150 + 25 * i;
        c.reason = i % 3 ? QStringLiteral("Late return") : QStringLiteral("Lost book");
        c.status = i % 2 ? QStringLiteral("PAID") : QStringLiteral("UNPAID");
        // Counts down from 28 March to 11 March for the last row. Above 28 rows the day would fall
        // below 1 and the date would be invalid.
        c.date = QDateTime(QDate(2026, 3, 28 - i), QTime(11, 0));
        m.charges << c;
    }
    return m;
}

// All four report providers get the same state, whichever tab is shown. Loading is tested first,
// so it wins if both flags are set. The two flags are easy to mix up at the call: the first one
// means failed.
Shot reports(QSize size, int tab, bool failedReports = false, bool loading = false)
{
    Shot s;
    s.size = size;
    s.overrides = staff(AdminWorkspaceMode::admin);
    if (loading) {
        s.overrides.push_back(
            reportsOverviewProvider.overrideWithValue(AsyncValue<ReportsOverviewMetrics>::loading()));
        s.overrides.push_back(
            borrowingActivityProvider.overrideWithValue(AsyncValue<BorrowingActivityMetrics>::loading()));
        s.overrides.push_back(
            inventoryReportsProvider.overrideWithValue(AsyncValue<InventoryReportsMetrics>::loading()));
        s.overrides.push_back(chargesClearanceReportsProvider.overrideWithValue(
            AsyncValue<ChargesClearanceReportsMetrics>::loading()));
    } else if (failedReports) {
        s.overrides.push_back(reportsOverviewProvider.overrideWithValue(
            failed<ReportsOverviewMetrics>("Failed to fetch reports overview: Network error")));
        s.overrides.push_back(borrowingActivityProvider.overrideWithValue(
            failed<BorrowingActivityMetrics>("Failed to fetch borrowing activity: Network error")));
        s.overrides.push_back(inventoryReportsProvider.overrideWithValue(
            failed<InventoryReportsMetrics>("Failed to fetch inventory reports: Network error")));
        s.overrides.push_back(
            chargesClearanceReportsProvider.overrideWithValue(failed<ChargesClearanceReportsMetrics>(
                "Failed to fetch charges and clearance reports: Network error")));
    } else {
        s.overrides.push_back(reportsOverviewProvider.overrideWithData(overview()));
        s.overrides.push_back(borrowingActivityProvider.overrideWithData(borrowing()));
        s.overrides.push_back(inventoryReportsProvider.overrideWithData(inventory()));
        s.overrides.push_back(chargesClearanceReportsProvider.overrideWithData(charges()));
    }
    s.build = [](pagora::state::Container &c) {
        return shots::routePage(c, QStringLiteral("/admin/reports"));
    };
    // The tab can be chosen only once the page exists, so this waits for prepare. If the screen is
    // not found, the step does nothing.
    s.prepare = [tab](QWidget *w) {
        if (auto *screen = w->findChild<AdminReportsScreen *>())
            screen->setCurrentTab(tab);
    };
    return s;
}

// The screen given a dark palette, as under a dark theme.
template <class Screen> Shot dark(Shot s)
{
    // The earlier prepare step is copied into the new lambda before being replaced, so a reports
    // shot still switches to its tab and is darkened after that.
    s.prepare = [prepare = s.prepare](QWidget *w) {
        // Shots from admin() and librarian() have no prepare step, and calling an empty
        // std::function would throw.
        if (prepare)
            prepare(w);
        // Sets six colour roles, each for the active, inactive and disabled groups alike. The
        // other roles keep what a default palette gives them.
        QPalette palette;
        palette.setColor(QPalette::Window, AppColors::nightPage);
        palette.setColor(QPalette::WindowText, AppColors::nightText);
        palette.setColor(QPalette::Base, AppColors::nightSurface);
        palette.setColor(QPalette::Text, AppColors::nightText);
        palette.setColor(QPalette::Button, AppColors::nightSurface);
        palette.setColor(QPalette::ButtonText, AppColors::nightText);
        // Screen must be named at the call and must match the page in the shot. With the wrong
        // type nothing is found, and the shot comes out in its ordinary colours without an error.
        if (auto *screen = w->findChild<Screen *>())
            screen->setPalette(palette);
    };
    return s;
}

// The aliases fix the type of each async value, which is what allows plain braces such as
// S::data({812, 3122, 37, 2}) further down.
const shots::ShotGroup group([](shots::Shots &m) {
    using M = AsyncValue<DashboardMetrics>;
    using A = AsyncValue<QList<RecentActivityItem>>;
    m["admin_dashboard_wide"] = admin({1640, 1050}, M::data(metrics()), A::data(activity()));
    m["admin_dashboard_narrow"] = admin({820, 1700}, M::data(metrics()), A::data(activity()));
    m["admin_dashboard_scrolled"] = admin({1280, 720}, M::data(metrics()), A::data(activity()));
    m["admin_dashboard_loading"] = admin({1400, 900}, M::loading(), A::loading());
    m["admin_dashboard_error"] =
        admin({1400, 900}, failed<DashboardMetrics>("offline"), failed<QList<RecentActivityItem>>("offline"));
    // Loaded but empty: default metrics and no activity. This is a different state from loading,
    // where no value has arrived.
    m["admin_dashboard_empty"] = admin({1400, 1000}, M::data(DashboardMetrics{}), A::data({}));
    m["admin_dashboard_dark"] =
        dark<AdminDashboardScreen>(admin({1640, 1050}, M::data(metrics()), A::data(activity())));
    m["admin_dashboard_dark_error"] = dark<AdminDashboardScreen>(admin(
        {1400, 900}, failed<DashboardMetrics>("offline"), failed<QList<RecentActivityItem>>("offline")));

    using S = AsyncValue<CirculationSummary>;
    using L = AsyncValue<QList<LibrarySessionItem>>;
    m["librarian_dashboard_wide"] = librarian({1640, 1000}, S::data({812, 3122, 37, 2}), L::data(sessions()));
    // Besides the narrow width, this one has no sessions, so it shows the empty session list next
    // to a filled summary.
    m["librarian_dashboard_narrow"] = librarian({820, 1500}, S::data({812, 3122, 37, 1}), L::data({}));
    m["librarian_dashboard_loading"] = librarian({1400, 900}, S::loading(), L::loading());
    // The two errors have different texts, so the picture shows which part of the page each
    // message belongs to.
    m["librarian_dashboard_error"] =
        librarian({1400, 900}, failed<CirculationSummary>("Failed to reach the desk"),
                  failed<QList<LibrarySessionItem>>("x"));
    m["librarian_dashboard_zero"] = librarian({1400, 1000}, S::data({}), L::data({}));
    m["librarian_dashboard_header_wrapped"] =
        librarian({600, 1700}, S::data({812, 3122, 37, 2}), L::data(sessions()));
    m["librarian_dashboard_dark"] = dark<LibrarianDashboardScreen>(
        librarian({1640, 1000}, S::data({812, 3122, 37, 2}), L::data(sessions())));
    // Mixes two states: the summary has failed while the sessions are still loading.
    m["librarian_dashboard_dark_error"] = dark<LibrarianDashboardScreen>(
        librarian({1400, 900}, failed<CirculationSummary>("Failed to reach the desk"), L::loading()));

    // The position of each name is the tab index passed to setCurrentTab, so the order must follow
    // the order of the tabs on the screen.
    const char *tabs[] = {"overview", "borrowing", "inventory", "charges"};
    // Each turn adds three shots. For t = 1 the names are reports_borrowing,
    // reports_borrowing_error and reports_borrowing_dark.
    for (int t = 0; t < 4; ++t) {
        m[QStringLiteral("reports_%1").arg(QLatin1String(tabs[t]))] = reports({1640, 1250}, t);
        m[QStringLiteral("reports_%1_error").arg(QLatin1String(tabs[t]))] = reports({1400, 800}, t, true);
        m[QStringLiteral("reports_%1_dark").arg(QLatin1String(tabs[t]))] =
            dark<AdminReportsScreen>(reports({1640, 1250}, t));
    }
    // The false skips the failed flag to reach the loading one.
    m["reports_loading"] = reports({1400, 800}, 0, false, true);
    m["reports_narrow"] = reports({820, 1400}, 0);
    m["reports_dark_error"] = dark<AdminReportsScreen>(reports({1400, 800}, 1, true));
    m["reports_dark_loading"] = dark<AdminReportsScreen>(reports({1400, 800}, 0, false, true));

    Shot picker;
    picker.size = {900, 700};
    // The picker needs no route or provider, so a plain coloured page stands behind it.
    picker.build = [](pagora::state::Container &) {
        auto *page = new QWidget;
        page->setStyleSheet(QStringLiteral("background: #F8F9FA;"));
        return page;
    };
    picker.prepare = [](QWidget *page) {
        // Read once, so the dates below agree with each other even if midnight passes in between.
        const QDate today = QDate::currentDate();
        // The last two dates run from nine days ago to two days ago, eight days counting both
        // ends, and lie well inside the span from 2020 to tomorrow given by the first two.
        auto *d = new DateRangePickerDialog(page, QDate(2020, 1, 1), today.addDays(1), today.addDays(-9),
                                            today.addDays(-2));
        d->open();
    };
    m["date_range_picker"] = picker;

    Shot chartData;
    chartData.size = {900, 460};
    chartData.build = [](pagora::state::Container &) {
        QList<SimpleBarData> bars;
        // Two of the values are zero, at 3/3 and 10/3, so the chart also shows how a day without
        // activity looks between others.
        const int values[] = {2, 5, 0, 3, 7, 1, 4, 6, 2, 0, 3, 5};
        // Labels run from 1/3 to 12/3, one for each value. The cast to double is needed because
        // braces do not allow an int variable to narrow into a double.
        for (int i = 0; i < 12; ++i)
            bars << SimpleBarData{QStringLiteral("%1/3").arg(i + 1), double(values[i]),
                                  AppColors::brandGreen};
        return charts(bars, copySegments(3122, 812, 58, 9, 3));
    };
    m["report_charts_data"] = chartData;
    // The copy keeps the size, so the three chart pictures can be compared side by side. Just the
    // build step is replaced.
    Shot chartEmpty = chartData;
    chartEmpty.build = [](pagora::state::Container &) { return charts({}, {}); };
    m["report_charts_empty"] = chartEmpty;
    Shot chartZero = chartData;
    // Unlike the empty shot, the bars and segments exist here but each is 0. The largest bar and
    // the sum of the segments are then 0 too, which is the case where scaling by either would
    // divide by zero.
    chartZero.build = [](pagora::state::Container &) {
        return charts({{"1/3", 0, Qt::black}, {"2/3", 0, Qt::black}, {"3/3", 0, Qt::black}},
                      copySegments(0, 0, 0, 0, 0));
    };
    m["report_charts_zero"] = chartZero;
});

} // namespace
