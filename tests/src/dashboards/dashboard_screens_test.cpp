// The dashboards offscreen: the activity target text, shares and rounding, the arrangement by
// width, the Refresh flow (one run at a time, cached figures within 300 s) and the librarian
// figures.
#include "async/testing.h"
#include "core/services/app_cache_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "features/admin/dashboard_routes.h"
#include "features/admin/providers/admin_dashboard_provider.h"
#include "features/admin/screens/admin_dashboard_screen.h"
#include "features/admin/screens/librarian_dashboard_screen.h"

#include "qt_print.h"

#include <QApplication>
#include <QCoroTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using pagora::testing::runUntil;

// Fills only the three fields that the target text is made from; id, action and time keep their
// defaults.
RecentActivityItem item(const char *type, const char *id, const char *details)
{
    RecentActivityItem i;
    i.entityType = QString::fromLatin1(type);
    i.entityId = QString::fromLatin1(id);
    i.details = QJsonDocument::fromJson(details).object();
    return i;
}

TEST(DashboardText, ActivityTarget)
{
    struct Case {
        const char *label;
        RecentActivityItem item;
        QString target;
    };
    // A name from the details comes before the entity id. A full name that is present but blank
    // still ends the search, so the id is shown although a user name exists; a null one does not.
    // An id of 36 hex digits or hyphens is cut to its first eight characters in brackets, and
    // other ids are shown whole.
    const Case cases[] = {
        {"full name", item("USER_PROFILE", "x", R"({"full_name":"Meera Nair"})"), "User: Meera Nair"},
        {"user kind in any case", item("user", "x", R"({"user_name":"mnair"})"), "User: mnair"},
        {"title name, type in words", item("LIBRARY_SESSION", "x", R"({"title_name":"Dune"})"),
         "Library Session: Dune"},
        {"blank full name decides: id form, not the user name",
         item("CHARGE", "5f0c2a7e-93b1-4c55-8d1e-0a6b2f3c4d5e", R"({"full_name":"  ","user_name":"x"})"),
         "Charge (#5f0c2a7e)"},
        {"null full name falls to user name", item("CHARGE", "1", R"({"full_name":null,"user_name":"Ravi"})"),
         "Charge: Ravi"},
        {"36 hex or hyphen characters", item("LOAN", "abcdef01-2345-6789-abcd-ef0123456789", "{}"),
         "Loan (#abcdef01)"},
        {"36 other characters stay whole", item("LOAN", "zzzzzzzz-2345-6789-abcd-ef0123456789", "{}"),
         "Loan: zzzzzzzz-2345-6789-abcd-ef0123456789"},
        {"other length stays whole", item("BOOK_COPY", "EN-0031", "{}"), "Book Copy: EN-0031"},
        {"empty type begins with the colon", item("", "7", "{}"), ": 7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AdminDashboardScreen::activityTarget(c.item), c.target) << c.label;
}

TEST(DashboardText, SharesAndRounding)
{
    struct Case {
        const char *label;
        double value, base;
        int percent;
        double fill;
    };
    // The share is value / base, held at 1: 12 / 10 = 1.2 becomes 1 and reads 100%. A zero base
    // gives share 0 instead of a division by zero. The percentage and the bar differ at the
    // bottom: an empty share reads 0%, yet its bar keeps a fill of 0.04.
    const Case cases[] = {
        {"half goes away from zero", 1, 8, 13, 0.125}, // 12.5 -> 13
        {"below half rounds down", 1, 3, 33, 1.0 / 3}, // 33.3
        {"nothing shows the minimum fill", 0, 1, 0, 0.04},
        {"more than the base is held at 1", 12, 10, 100, 1},
        {"zero base", 5, 0, 0, 0.04},
    };
    for (const Case &c : cases) {
        const double s = dashboard_math::share(c.value, c.base);
        EXPECT_EQ(dashboard_math::percent(s), c.percent) << c.label;
        EXPECT_DOUBLE_EQ(dashboard_math::barFill(s), c.fill) << c.label;
    }
    // Two items share 900 less one gap of 12: 888 / 2 = 444.
    EXPECT_EQ(dashboard_math::itemWidth(900, 2, 12), 444);
    EXPECT_EQ(AdminDashboardScreen::unpaidSubtitle(0), QStringLiteral("₹0.00 total"));
    // Two decimals, rounded, and no thousands separator.
    EXPECT_EQ(AdminDashboardScreen::unpaidSubtitle(12345.678), QStringLiteral("₹12345.68 total"));
    EXPECT_EQ(LibrarianDashboardScreen::bannerText(1),
              QStringLiteral("1 Reservation Ready for Member Collection"));
    EXPECT_EQ(LibrarianDashboardScreen::bannerText(2),
              QStringLiteral("2 Reservations Ready for Member Collection"));
}

TEST(DashboardText, ActivityTimeIsLocal)
{
    RecentActivityItem i;
    i.timestamp = QDateTime(QDate(2025, 3, 15), QTime(4, 30), Qt::UTC);
    // The expected text is built from the machine's own local time, so the test holds in any time
    // zone. The English locale fixes the month name and AM or PM.
    const QDateTime local = i.timestamp.toLocalTime();
    EXPECT_EQ(AdminDashboardScreen::activityTime(i),
              QLocale(QLocale::English).toString(local, QStringLiteral("MMM d, hh:mm AP")));
}

// The cards' widths of one screen, in layout order.
template <class Screen> QList<int> cardWidths(Screen &page)
{
    // Hidden cards are left out, and a card counts as visible only once its page is shown, so
    // show() has to come before this call.
    QList<int> widths;
    for (const DashboardMetricCard *card : page.template findChildren<DashboardMetricCard *>())
        if (card->isVisible())
            widths << card->width();
    return widths;
}

// The page width that leaves `content` pixels inside its 24 px margins (no scroll bar: tall).
constexpr int pageFor(int content)
{
    // 24 on the left and 24 on the right: 1000 px of content need a page of 1048.
    return content + 48;
}

TEST(CardWidths, PerLineAndWholePixelWidthAtTheBreakPoints)
{
    using namespace dashboard_math;
    struct Case {
        const char *name;
        int (*perLine)(int);
        int width;
        int gap;
        int expectPerLine;
        int expectWidth;
    };
    // The width is (width - gap * (n - 1)) / n, cut to whole pixels. At 1000 with four cards that
    // is (1000 - 36) / 4 = 241; at 1003 it is 241.75, again 241. Rounding up would make the row
    // wider than its space and push the last card out. The rows come in pairs on both sides of a
    // limit, such as 1000 and 999, so a shifted comparison shows at once.
    const Case cases[] = {
        {"admin metrics at 1000 take 4", adminMetricsPerLine, 1000, 12, 4, 241},
        {"admin metrics below 1000 take 2", adminMetricsPerLine, 999, 12, 2, 493},
        {"admin metrics, a fraction is cut", adminMetricsPerLine, 1003, 12, 4, 241},
        {"quick tiles at 600 take 3", quickTilesPerLine, 600, 10, 3, 193},
        {"quick tiles below 600 take 2", quickTilesPerLine, 599, 10, 2, 294},
        {"librarian metrics at 1000 take 5", librarianMetricsPerLine, 1000, 12, 5, 190},
        {"librarian metrics below 1000 take 3", librarianMetricsPerLine, 999, 12, 3, 325},
        {"librarian metrics at 640 take 3", librarianMetricsPerLine, 640, 12, 3, 205},
        {"librarian metrics below 640 take 2", librarianMetricsPerLine, 639, 12, 2, 313},
        {"report cards at 960 take 4", reportKpiColumns, 960, 12, 4, 231},
        {"report cards below 960 take 2", reportKpiColumns, 959, 12, 2, 473},
        {"report cards at 900", reportKpiColumns, 900, 12, 2, 444},
        {"report cards at 640 take 2", reportKpiColumns, 640, 12, 2, 314},
        {"report cards below 640 take 1", reportKpiColumns, 639, 12, 1, 639},
        {"report cards at 440", reportKpiColumns, 440, 12, 1, 440},
    };
    for (const Case &c : cases) {
        // Adds the row's name to a failure of either check below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.perLine(c.width), c.expectPerLine);
        EXPECT_EQ(itemWidth(c.width, c.perLine(c.width), c.gap), c.expectWidth);
    }
}

TEST(CardWidths, GridPlacesWholePixelCardsFromTheLeftAndWraps)
{
    QWidget host;
    auto *grid = new CardGridLayout(&host, 12, dashboard_math::librarianMetricsPerLine);
    QList<QWidget *> cards;
    for (int i = 0; i < 5; ++i) {
        auto *card = new QWidget;
        // The minimum height gives the rows their 80 px; the plain widgets have no content that
        // would.
        card->setMinimumHeight(80);
        cards << card;
        grid->addWidget(card);
    }
    // The layout is set directly to a rectangle, so the host needs neither to be shown nor to run
    // the event loop.
    grid->setGeometry(QRect(0, 0, 999, grid->heightForWidth(999)));
    // 3 per line, 325 wide; the second line holds 2 at the left.
    EXPECT_EQ(grid->heightForWidth(999), 80 + 12 + 80);
    // Columns start at 0, 325 + 12 = 337 and 2 * 337 = 674, and the third ends at 999, the full
    // width. The second row starts at 80 + 12 = 92. Its two cards keep the width of 325 and do not
    // stretch over the free place.
    const QList<QRect> narrow = {QRect(0, 0, 325, 80), QRect(337, 0, 325, 80), QRect(674, 0, 325, 80),
                                 QRect(0, 92, 325, 80), QRect(337, 92, 325, 80)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cards[i]->geometry(), narrow[i]) << i;

    // The same layout is used again at a new width and must drop the earlier arrangement: now all
    // five fit, (1003 - 48) / 5 = 191, in one row 80 high.
    grid->setGeometry(QRect(0, 0, 1003, grid->heightForWidth(1003)));
    EXPECT_EQ(grid->heightForWidth(1003), 80);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cards[i]->geometry(), QRect(i * (191 + 12), 0, 191, 80)) << i;
}

TEST(CardWidths, DashboardsSizeTheirCardsByTheFormula)
{
    DashboardMetrics figures;
    figures.totalCopies = 10;
    struct Case {
        const char *name;
        int content;
        int adminWidth;
        int librarianWidth;
    };
    // The widths follow the formula tested above: at 960 the admin page has (960 - 12) / 2 = 474
    // and the librarian page (960 - 24) / 3 = 312. At 639 both have two per line, 627 / 2 = 313.
    const Case cases[] = {
        {"1000: 4 and 5 per line", 1000, 241, 190}, {"999: 2 and 3 per line", 999, 493, 325},
        {"960: 2 and 3 per line", 960, 474, 312},   {"640: 2 and 3 per line", 640, 314, 205},
        {"639: 2 per line", 639, 313, 313},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AdminDashboardScreen admin;
        admin.resize(pageFor(c.content), 4000);
        admin.show();
        admin.setMetrics(DashboardArea<DashboardMetrics>::of(figures));
        // The layout work arrives as posted events, so the widths are read only after the event
        // loop has run.
        QApplication::processEvents();
        QApplication::processEvents();
        // Eight cards of one width; a missing card or one pixel of difference fails the
        // comparison.
        EXPECT_EQ(cardWidths(admin), QList<int>(8, c.adminWidth));

        LibrarianDashboardScreen librarian;
        librarian.resize(pageFor(c.content), 4000);
        librarian.show();
        librarian.setSummary(DashboardArea<CirculationSummary>::of(CirculationSummary{}));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(cardWidths(librarian), QList<int>(5, c.librarianWidth));
        // The header's controls go under its titles when one row does not fit; nothing is cut.
        const QWidget *titles = librarian.headerTitles();
        const QWidget *controls = librarian.headerControls();
        // Both rectangles are mapped into the page's coordinates, since positions inside different
        // parents cannot be compared directly.
        const QRect t(titles->mapTo(&librarian, QPoint(0, 0)), titles->size());
        const QRect k(controls->mapTo(&librarian, QPoint(0, 0)), controls->size());
        // In one row the titles must end before the controls begin; otherwise the controls must
        // start below the titles. Either way the two do not overlap.
        if (librarian.headerInOneRow())
            EXPECT_LE(t.right(), k.left());
        else
            EXPECT_GE(k.top(), t.bottom());
        // The header follows its own limit, 960 px of content, not the 1000 and 640 at which the
        // cards change.
        EXPECT_EQ(c.content >= 960, librarian.headerInOneRow());
        // The titles keep at least the width they need, and the controls end within the page.
        EXPECT_GE(titles->width(), titles->minimumSizeHint().width());
        EXPECT_LE(k.right(), librarian.width());
    }
}

TEST(AdminDashboard, ArrangementByWidthAndEmptyLibrary)
{
    AdminDashboardScreen wide;
    wide.resize(1400, 900);
    wide.show();
    // All figures are zero, as in a library without books, so each share here has a zero base to
    // cope with.
    wide.setMetrics(DashboardArea<DashboardMetrics>::of(DashboardMetrics{}));
    wide.setActivity(DashboardArea<QList<RecentActivityItem>>::of({}));
    QApplication::processEvents();
    // 1400 less the margins leaves 1352 px, above the limit of 1000 for four cards.
    EXPECT_EQ(wide.metricsPerLine(), 4);
    EXPECT_TRUE(wide.lowerInTwoColumns());
    EXPECT_EQ(wide.tilesPerLine(), 3);
    const QStringList texts = wide.texts();
    // With all counts at zero three shares read 0% and the fourth 100%.
    EXPECT_TRUE(texts.contains(QStringLiteral("0% 0% 0% 100%")));
    // A card's text is written as title=value|subtitle.
    EXPECT_TRUE(texts.contains(QStringLiteral("Unpaid Charges=0|₹0.00 total")));
    EXPECT_TRUE(texts.contains(QStringLiteral("No recent activity logged yet")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Your library at a glance • Welcome, Admin")));

    AdminDashboardScreen narrow;
    narrow.resize(700, 900);
    narrow.show();
    QApplication::processEvents();
    // 700 less 48 leaves 652 px, so two per line. No figures are set on this page, so the
    // arrangement does not wait for data.
    EXPECT_EQ(narrow.metricsPerLine(), 2);
    EXPECT_FALSE(narrow.lowerInTwoColumns());
    EXPECT_TRUE(narrow.texts().contains(QStringLiteral("Live System")));
}

TEST(LibrarianDashboard, FiguresBannerAndSession)
{
    LibrarianDashboardScreen page;
    page.resize(1400, 900);
    page.show();
    // Fixes the page's day, so the sessions below count as today's whenever the test runs.
    page.setToday(QDate(2025, 3, 15));
    page.setSummary(DashboardArea<CirculationSummary>::of({5, 0, 1, 0}));
    Reservation pending;
    pending.status = ReservationStatus::pending;
    Reservation ready = pending;
    ready.status = ReservationStatus::ready;
    // One ready reservation and none pending, which is what the dash and the missing banner below
    // rely on.
    page.setReservations(ReservationsResult{{ready}, 1});
    LibrarySessionItem later{"a",
                             QDateTime(QDate(2025, 3, 15), QTime(14, 0)),
                             QDateTime(QDate(2025, 3, 15), QTime(18, 0)),
                             true,
                             SessionStatus::planned,
                             {}};
    LibrarySessionItem earlier = later;
    earlier.startsAt = QDateTime(QDate(2025, 3, 15), QTime(9, 0));
    earlier.status = SessionStatus::active;
    // The afternoon session stands first although the other one starts earlier and is active, so
    // the result shows that the order of the list decides, not the time or the status.
    page.setSessions(DashboardArea<QList<LibrarySessionItem>>::of({later, earlier}));
    QApplication::processEvents();
    // The list has a ready reservation, but the last figure of the summary is 0, and the banner
    // goes by the summary.
    EXPECT_FALSE(page.bannerShown());
    QStringList texts = page.texts();
    // Without a pending reservation the card shows a dash and not 0.
    EXPECT_TRUE(texts.contains(QStringLiteral("Pending Holds=—")));
    EXPECT_TRUE(texts.contains(QStringLiteral("PLANNED"))); // the list's first session of the day
    EXPECT_TRUE(texts.contains(QStringLiteral("Active Loan Utilization=100%")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Shelf Copy Availability=0%")));

    // Two of the three are pending, and only those are counted by the card: it must show 2, not 3.
    page.setReservations(ReservationsResult{{pending, ready, pending}, 3});
    page.setSummary(DashboardArea<CirculationSummary>::of({5, 3, 1, 2}));
    page.setSessions(DashboardArea<QList<LibrarySessionItem>>::of({}));
    QApplication::processEvents();
    EXPECT_TRUE(page.bannerShown());
    texts = page.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Pending Holds=2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("NO SESSION LOGGED")));
    // The 2 is the last figure of the summary; the list holds just one ready reservation.
    EXPECT_TRUE(texts.contains(QStringLiteral("2 Reservations Ready for Member Collection")));

    page.setSummary(DashboardArea<CirculationSummary>::failed(QStringLiteral("Exception: offline")));
    QApplication::processEvents();
    EXPECT_TRUE(
        page.texts().contains(QStringLiteral("Failed to load circulation metrics: Exception: offline")));
    // The reservations set before are still there, but with the summary failed the banner has no
    // figure to show and goes away.
    EXPECT_FALSE(page.bannerShown());
}

// The figures through the response cache, as the repository reads them; counts the backend runs.
QCoro::Task<DashboardMetrics> cachedMetrics(int *runs)
{
    // The options live in this coroutine until the awaited fetch ends, so the cache can use them
    // for the whole call.
    AppCacheService::Options<DashboardMetrics> options;
    // The cache keeps JSON, so the figures are turned into it and back by the record's own
    // functions.
    options.serializer = [](const DashboardMetrics &m) { return QJsonValue(m.toJson()); };
    options.deserializer = [](const QJsonValue &v) { return DashboardMetrics::fromJson(v.toObject()); };
    DashboardMetrics m = co_await AppCacheService::instance().fetchWithCache<DashboardMetrics>(
        QStringLiteral("admin_dashboard_metrics"),
        [runs]() -> QCoro::Task<DashboardMetrics> {
            // The run number becomes the count of titles, so the page itself tells which run it
            // shows: 1 for the first, 2 had the backend been asked again. The counter belongs to
            // the caller and must outlive the task.
            ++*runs;
            DashboardMetrics fresh;
            fresh.totalTitles = *runs;
            fresh.lastRefreshed = QDateTime::currentDateTime();
            co_return fresh;
        },
        std::chrono::seconds(300), options);
    co_return m;
}

QCoro::Task<QList<RecentActivityItem>> slowActivity(int *runs)
{
    // Counted before the wait, so a read that has only begun is included.
    ++*runs;
    // The delay keeps a refresh running long enough for the second click and the F5 signal to fall
    // into it.
    co_await QCoro::sleepFor(60ms);
    co_return QList<RecentActivityItem>{};
}

TEST(AdminDashboard, OpeningsAndRefreshWithinTheLifetimeQueryOnce)
{
    QTemporaryDir prefs;
    // Starts from an empty cache file; figures left by another test would make the number of runs
    // 0.
    AppCacheService::instance().resetForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
    // The overrides hold references to both counters, which therefore stand before the container
    // and outlive it.
    int metricRuns = 0;
    int activityRuns = 0;
    pagora::state::Container c(
        {adminMetricsProvider.overrideWith(
             [&metricRuns](const pagora::state::Ref &) { return cachedMetrics(&metricRuns); }),
         recentActivityProvider.overrideWith(
             [&activityRuns](const pagora::state::Ref &) { return slowActivity(&activityRuns); })});
    const pagora::router::Route route = adminDashboardRoute(c, [] { return nullptr; });
    for (int opening = 0; opening < 2; ++opening) {
        // The builder hands over a plain pointer, and the unique_ptr takes care of deleting the
        // page.
        std::unique_ptr<QWidget> page(
            route.builder(pagora::router::RouteState::parse(QStringLiteral("/admin"))));
        // The cast is unchecked and relies on this route building an AdminDashboardScreen.
        auto *screen = static_cast<AdminDashboardScreen *>(page.get());
        // Both openings must show 1: the first because the query ran, the second because the
        // stored figures are served.
        runUntil([&] { return screen->texts().contains(QStringLiteral("Book Titles=1|Catalogued titles")); });
        if (opening == 1) {
            screen->refreshButton()->click();
            // The run begins within the click itself, so this holds before the event loop turns.
            // If it did not, the checks below would test nothing, hence the hard stop.
            ASSERT_TRUE(screen->isRefreshing());
            EXPECT_TRUE(screen->refreshButton()->isIconTurning());
            EXPECT_EQ(screen->refreshButton()->text(), QStringLiteral("Refreshing..."));
            screen->refreshButton()->click(); // ignored while the first runs
            // Sending the signal directly goes past the button, so a disabled button alone would
            // not be enough to keep a second run from starting.
            emit screen->refreshRequested();  // so is F5
            runUntil([&] { return !screen->isRefreshing(); });
            EXPECT_FALSE(screen->refreshButton()->isIconTurning());
            // The icon has to come back to its upright position, not stop where it was turning.
            EXPECT_EQ(screen->refreshButton()->iconAngle(), 0.0);
        }
        // The page goes first, so that nobody listens to its providers any more, and then the
        // container can drop them. Without this the second opening would find the activity already
        // read, and the count at the end would be lower than 3.
        page.reset();
        c.disposeUnused();
        QApplication::processEvents();
    }
    EXPECT_EQ(metricRuns, 1);   // two openings and a refresh within 300 s
    EXPECT_EQ(activityRuns, 3); // read afresh at each opening and once by the refresh
}

} // namespace

// A dark palette turns the page's cards dark and a light one turns them back; the highlighted
// card keeps the brand green in both. Read from a grab, as the user sees it.
TEST(DashboardPalette, FollowsThePaletteBothWays)
{
    AdminDashboardScreen page;
    page.resize(1400, 900);
    DashboardMetrics m;
    m.totalCopies = 10;
    page.setMetrics(DashboardArea<DashboardMetrics>::of(m));
    page.show();
    QApplication::processEvents();
    QApplication::processEvents();
    // Takes one pixel near the lower right corner of each card, 20 px from the side and 8 px from
    // the bottom, where the face must be free of text for the colour to be right.
    const auto cardFaces = [&page] {
        QList<QColor> out;
        for (DashboardMetricCard *card : page.findChildren<DashboardMetricCard *>()) {
            const QImage face = card->grab().toImage();
            out << face.pixelColor(face.width() - 20, face.height() - 8);
        }
        return out;
    };
    const auto expect = [&](const QColor &plain, const char *when) {
        const QList<QColor> faces = cardFaces();
        // The size is checked before the first element is read. The hard stop leaves only this
        // lambda, so the later calls still run.
        ASSERT_EQ(faces.size(), 8) << when;
        // Card 0 is the highlighted one and is compared with the brand green; the loop takes the
        // other seven.
        EXPECT_EQ(faces[0].name(), AppColors::brandGreen.name()) << when;
        for (qsizetype i = 1; i < faces.size(); ++i)
            EXPECT_EQ(faces[i].name(), plain.name()) << when << " card " << i;
    };
    expect(AppColors::surface, "light at start");
    QPalette dark = page.palette();
    // Only the window colour is changed, so the page has to tell dark from light by that role
    // alone.
    dark.setColor(QPalette::Window, AppColors::nightPage);
    // The page is already shown, so the cards must react to the change of palette and not just
    // read it when they are built.
    page.setPalette(dark);
    QApplication::processEvents();
    expect(AppColors::nightSurface, "dark");
    // An empty palette removes the page's own colours, and it takes those of the application
    // again.
    page.setPalette(QPalette());
    QApplication::processEvents();
    expect(AppColors::surface, "light again");
}
