// The member pages drawn offscreen: portal shapes, tab icons, the details page's counts and
// banners, Fast Reserve's chips, the explore footer and the calendar's window requests.
#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "core/widgets/confirm_overlay.h"
#include "features/member/screens/member_book_details_screen.h"
#include "features/member/screens/member_calendar_screen.h"
#include "features/member/screens/member_explore_screen.h"
#include "features/member/screens/member_home_screen.h"
#include "features/member/screens/member_search_screens.h"
#include "features/member/widgets/member_painters.h"
#include "features/member/widgets/member_tab_icons.h"
#include "qt_print.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

BookCopy copy(const char *code, CopyStatus status)
{
    BookCopy c;
    c.accessionNumber = code;
    c.status = status;
    return c;
}

// The phase is what tells an empty list that has been read from one that is still to come.
DetailsCopies loaded(QList<BookCopy> copies)
{
    return DetailsCopies{DetailsCopies::Phase::loaded, std::move(copies)};
}

// The counters are set freely and need not agree with any list of copies; the details tests depend
// on that difference.
BookTitle title(int total, int available)
{
    BookTitle t;
    t.id = "t1";
    t.title = "Dune";
    t.author = "Frank Herbert";
    t.categoryId = "c1";
    t.totalCopies = total;
    t.availableCopies = available;
    return t;
}

// Shares the id t1 with title(), so both describe copies of the same book.
BookCatalogueEntry entry(const char *code, CopyStatus status)
{
    BookCatalogueEntry e;
    e.accessionNumber = code;
    e.titleId = "t1";
    e.title = "Dune";
    e.status = status;
    return e;
}

} // namespace

TEST(PortalShapes, Geometry)
{
    // The collar of a 64 px bar rises 23 px above its top edge, centred.
    const QRectF pill = MemberShapes::scoopedPill(QSizeF(360, 64)).boundingRect();
    // Negative, because the collar is drawn above the bar's own origin; the whole shape is 64 + 23
    // = 87 px high.
    EXPECT_NEAR(pill.top(), -23, 0.5);
    EXPECT_NEAR(pill.bottom(), 64, 0.5);
    EXPECT_NEAR(pill.left(), 0, 0.5);
    EXPECT_NEAR(pill.right(), 360, 0.5);
    // Three wave periods on a 300 px rail, the third ending 120 px below it; the edge swings 22 px.
    const QPainterPath rail = MemberShapes::curvedRail(QSizeF(84, 300));
    EXPECT_NEAR(rail.boundingRect().bottom(), 420, 0.5);
    // A wave period is 420 / 3 = 140 px. Near the top the edge is close to the full 84 px; half a
    // period down, at 70, it has swung in to 84 - 22 = 62, so 80 is outside and 60 inside.
    EXPECT_TRUE(rail.contains(QPointF(83, 1)));
    EXPECT_FALSE(rail.contains(QPointF(80, 70)));
    EXPECT_TRUE(rail.contains(QPointF(60, 70)));
    // The connector narrows to the middle 44 % at the bottom.
    const QPainterPath joint = MemberShapes::curvedPlusConnector(QSizeF(56, 14));
    // 44 % of 56 px is about 24.6, which spans roughly 15.7 to 40.3 at the bottom: 28 is inside
    // and 10 is not.
    EXPECT_TRUE(joint.contains(QPointF(28, 13.5)));
    EXPECT_FALSE(joint.contains(QPointF(10, 13.5)));
    // The fraction is a share of the height measured from the bottom: half of 24 is a 12 px strip
    // that starts at 12. Values outside 0 to 1 are held at the ends, so an overshooting animation
    // gives the full rectangle or an empty one at the bottom edge.
    EXPECT_EQ(MemberShapes::bottomUpClip(QSizeF(24, 24), 0.5), QRectF(0, 12, 24, 12));
    EXPECT_EQ(MemberShapes::bottomUpClip(QSizeF(24, 24), 1.7), QRectF(0, 0, 24, 24));
    EXPECT_EQ(MemberShapes::bottomUpClip(QSizeF(24, 24), -1), QRectF(0, 24, 24, 0));
    // The field jumps when its animation starts over.
    const auto start = MemberShapes::organicBlobs(0, Qt::darkGreen, Qt::green);
    const auto end = MemberShapes::organicBlobs(1, Qt::darkGreen, Qt::green);
    EXPECT_GT(std::abs(start[0].x - end[0].x), 0.01);
}

TEST(PortalShapes, TintKeepsOpacityOnly)
{
    // One opaque red pixel on a transparent ground, so colour and opacity can be checked apart.
    QImage source(4, 4, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    source.setPixelColor(1, 1, QColor(255, 0, 0, 255));
    // Asking for the source's own size avoids scaling, which could blend neighbouring pixels and
    // upset the exact checks. Red must turn white while the transparent pixel stays transparent.
    const QImage tinted = RawImagePainter{source, Qt::white}.tinted(QSize(4, 4));
    EXPECT_EQ(tinted.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(tinted.pixelColor(3, 3).alpha(), 0);
}

TEST(TabIcons, FrameDelaysAndAnUnreadableAsset)
{
    // A delay of zero or of 200 ms and more is replaced by 30 ms; 199 is the longest that is kept.
    EXPECT_EQ(SinglePlayGifIcon::frameDelay(0ms), 30ms);
    EXPECT_EQ(SinglePlayGifIcon::frameDelay(200ms), 30ms);
    EXPECT_EQ(SinglePlayGifIcon::frameDelay(199ms), 199ms);
    EXPECT_EQ(SinglePlayGifIcon::frameDelay(40ms), 40ms);

    // Loads are shared by path across icons, so the cache is emptied to keep other tests out of
    // this one.
    SinglePlayGifIcon::resetCacheForTesting();
    const QString missing = QStringLiteral("/nonexistent/home.gif");
    SinglePlayGifIcon first(missing, true, 24);
    auto load = SinglePlayGifIcon::load(missing);
    // A load that fails must also set done, or whoever waits for it would wait without end. The
    // missing frames tell failure from success.
    pagora::testing::runUntil([&] { return load->done; });
    EXPECT_FALSE(load->frames);
    // A second icon of the failed asset shares the finished load: no new one.
    SinglePlayGifIcon second(missing, true, 24);
    EXPECT_EQ(SinglePlayGifIcon::load(missing), load);
    // Without frames the icon offers a null list and a middle of 0, so null has to be checked
    // before the frames are used.
    EXPECT_EQ(second.frames(), nullptr);
    EXPECT_EQ(second.midFrame(), 0);
}

TEST(TabIcons, PlaysToTheMiddleAndRestsOnTheFirstFrame)
{
    // Declared before the icon, so the folder and its image are removed only after the icon is
    // gone. The image is made by ImageMagick's convert, which has to be installed for this test to
    // pass.
    QTemporaryDir dir;
    const QString path = dir.filePath("five.gif");
    // Five frames of 10 ms each.
    ASSERT_EQ(std::system(("convert -delay 1 -size 8x8 xc:white xc:black xc:white xc:black xc:white " +
                           path.toStdString() + " 2>/dev/null")
                              .c_str()),
              0);
    SinglePlayGifIcon::resetCacheForTesting();
    // Created unselected, so it rests on frame 0 and the playing below starts with setSelected
    // alone.
    SinglePlayGifIcon icon(path, false, 24);
    auto load = SinglePlayGifIcon::load(path);
    pagora::testing::runUntil([&] { return load->done; });
    ASSERT_TRUE(load->frames);
    ASSERT_EQ(load->frames->size(), 5);
    // The middle is the count halved and rounded down: 5 / 2 is 2.
    EXPECT_EQ(icon.midFrame(), 2);
    icon.setSelected(true);
    pagora::testing::runUntil([&] { return icon.currentFrame() == 2; });
    // Deselecting does not jump back; the icon plays the second half first.
    icon.setSelected(false);
    // On past the middle; the last frame hands over to frame 0 at once.
    pagora::testing::runUntil([&] { return icon.currentFrame() == 3; });
    // Waiting for frame 3 before frame 0 tells playing to the end apart from a direct return to
    // the start.
    pagora::testing::runUntil([&] { return icon.currentFrame() == 0; });
}

TEST(MorphingIcons, CreatedSelectedIsFilledAtOnce)
{
    // An icon created in its selected state starts at the end of the fill and must not animate
    // when the page opens.
    MorphingIcon selected("person_outline", "person", true, 24);
    EXPECT_DOUBLE_EQ(selected.fill(), 1.0);
    MorphingIcon plain("person_outline", "person", false, 24);
    EXPECT_DOUBLE_EQ(plain.fill(), 0.0);
    EXPECT_DOUBLE_EQ(MorphingIcon::scaleAt(0), 1.0);
    // The icon swells to 1.16 at 0.45 and returns to its own size by the end. The last check is
    // looser because the curve only comes close to 1 there.
    EXPECT_NEAR(MorphingIcon::scaleAt(0.45), 1.16, 1e-6);
    EXPECT_NEAR(MorphingIcon::scaleAt(1), 1.0, 1e-3);
}

TEST(BookDetails, CountsAndCodes)
{
    // A default-constructed value stands for copies that have not been read yet.
    const DetailsCopies loading;
    // Two of four are available; issued and reserved copies both count as taken. The codes run
    // backwards to show that the row keeps the given order and does not sort.
    const DetailsCopies four = loaded({copy("A4", CopyStatus::available), copy("A3", CopyStatus::issued),
                                       copy("A2", CopyStatus::available), copy("A1", CopyStatus::reserved)});
    // Until copies are loaded, the pill uses the title's counters or, without a title, the one
    // catalogue entry as 1 of 1 or none. Loaded copies then replace both: A4 and A2 give 2 of 4
    // even where the title says 0 of 0. An entry shows its own code, except for the placeholder
    // record, which lists the codes of all copies. A failed read keeps the title's counters and
    // the loading text, while an empty loaded list has a text of its own.
    struct Case {
        const char *name;
        MemberBookDetailsView view;
        DetailsCopies copies;
        QString pill;
        QString row;
    } cases[] = {
        {"title 3 of 5", {title(5, 3), {}}, loading, "3 of 5 Available", "Loading..."},
        {"title none on shelf", {title(5, 0), {}}, loading, "Currently Out of Stock", "Loading..."},
        {"available copy before its title's copies",
         {{}, entry("A4", CopyStatus::available)},
         loading,
         "1 of 1 Available",
         "A4"},
        {"issued copy before its title's copies",
         {{}, entry("A3", CopyStatus::issued)},
         loading,
         "Currently Out of Stock",
         "A3"},
        // Mended: once the copies are read they are counted, whoever opened the page.
        {"from My Books with 0/0", {title(0, 0), {}}, four, "2 of 4 Available", "A4, A3, A2, A1"},
        {"from search", {{}, entry("A3", CopyStatus::issued)}, four, "2 of 4 Available", "A3"},
        {"catalogue record takes the title's codes",
         {{}, entry("CATALOGUE-RECORD", CopyStatus::unknown)},
         four,
         "2 of 4 Available",
         "A4, A3, A2, A1"},
        {"no copies", {title(0, 0), {}}, loaded({}), "Currently Out of Stock", "Pending Assignment"},
        {"copies failed",
         {title(2, 1), {}},
         DetailsCopies{DetailsCopies::Phase::failed, {}},
         "1 of 2 Available",
         "Loading..."},
    };
    for (const Case &c : cases) {
        MemberBookDetailsScreen screen(c.view);
        // Given after construction, as on the real page, so the pill has to be worked out again
        // from the new copies.
        screen.setCopies(c.copies);
        EXPECT_EQ(screen.pillText(), c.pill) << c.name;
        EXPECT_EQ(c.view.codeRow(c.copies), c.row) << c.name;
    }
    const MemberBookDetailsView plain{title(4, 2), {}};
    // The chip has room for three codes and counts the rest: four codes leave +1. With nothing to
    // show there is no chip at all, not an empty one.
    EXPECT_EQ(plain.codeChip(four), QString("A4, A3, A2 +1"));
    EXPECT_EQ(plain.codeChip(loaded({})), std::nullopt);
    EXPECT_EQ(plain.codeChip(loading), std::nullopt);
}

TEST(BookDetails, BannersAndTheAction)
{
    MemberBookDetailsScreen screen(MemberBookDetailsView{title(1, 1), {}});
    // Until the first setReservation the page does not know whether the book is reserved, so the
    // action has no text and cannot offer the wrong step.
    EXPECT_TRUE(screen.isCheckingReservation());
    EXPECT_EQ(screen.actionText(), "");
    // An empty value is an answer too: the check is done and there is no reservation.
    screen.setReservation(std::nullopt);
    EXPECT_EQ(screen.actionText(), "Reserve Book");
    EXPECT_EQ(screen.bannerHeadline(), "");
    Reservation r;
    r.id = "r1";
    r.status = ReservationStatus::ready;
    screen.setReservation(r);
    EXPECT_EQ(screen.bannerHeadline(), "Your Reservation is Ready!");
    EXPECT_EQ(screen.actionText(), "Cancel Reservation");
    // The same reservation moves back from ready to pending, so the banner must follow the latest
    // state and not keep the first.
    r.status = ReservationStatus::pending;
    screen.setReservation(r);
    EXPECT_EQ(screen.bannerHeadline(), "You have reserved this book");
    // Keep (or dismissing) sends nothing.
    QSignalSpy confirmed(&screen, &MemberBookDetailsScreen::cancelConfirmed);
    screen.askCancel();
    // The question is looked up as a child of the page, and the assertion stops the test before a
    // null pointer could be used.
    auto *dialog = screen.findChild<ConfirmOverlay *>();
    ASSERT_NE(dialog, nullptr);
    dialog->cancel();
    EXPECT_EQ(confirmed.count(), 0);
}

TEST(QuickReserve, CardChips)
{
    Reservation ready;
    ready.status = ReservationStatus::ready;
    Reservation queued;
    queued.status = ReservationStatus::pending;
    queued.queuePosition = 2;
    // Pending without a queue position, as right after reserving; the card then says RESERVED and
    // gives no number.
    Reservation fresh;
    fresh.status = ReservationStatus::pending;
    // Without an own reservation the hint is the rank a new one would get: two waiting make it #3,
    // nobody waiting makes it next in line. With one, the hint follows its status, and the own
    // place (#2) is shown apart from the whole queue (3). A busy card has an empty action, so the
    // button offers nothing while a request runs.
    struct Case {
        const char *name;
        BookTitle title;
        std::optional<Reservation> own;
        int count;
        bool busy;
        QuickReserveCard card;
    } cases[] = {
        {"two waiting",
         title(2, 0),
         {},
         2,
         false,
         {"All copies issued", "2 in queue", "", "Estimated rank: #3", "Reserve Now"}},
        {"nobody waiting",
         title(2, 1),
         {},
         0,
         false,
         {"1 available", "0 in queue", "", "Immediate next in line", "Reserve Now"}},
        {"ready",
         title(2, 1),
         ready,
         0,
         false,
         {"1 available", "0 in queue", "READY FOR PICKUP", "Available at library counter", "Cancel Reserve"}},
        {"queued",
         title(2, 0),
         queued,
         3,
         false,
         {"All copies issued", "3 in queue", "YOUR QUEUE: #2", "Waiting for next return", "Cancel Reserve"}},
        {"just reserved",
         title(2, 0),
         fresh,
         1,
         true,
         {"All copies issued", "1 in queue", "RESERVED", "Waiting for next return", ""}},
    };
    for (const Case &c : cases) {
        const QuickReserveCard got = QuickReserveCard::of(c.title, c.own, c.count, c.busy);
        EXPECT_EQ(got.availability, c.card.availability) << c.name;
        EXPECT_EQ(got.queue, c.card.queue) << c.name;
        EXPECT_EQ(got.own, c.card.own) << c.name;
        EXPECT_EQ(got.hint, c.card.hint) << c.name;
        EXPECT_EQ(got.action, c.card.action) << c.name;
    }
    MemberQuickReserveScreen screen;
    screen.adjustQueueCount("t1", 1); // no count shown yet: nothing to move
    EXPECT_EQ(screen.queueCount("t1"), std::nullopt);
    // A known count gives the adjustment something to work on.
    screen.setQueueCount("t1", 0);
    // 0 - 1 stays at 0, so a late correction cannot show a negative queue.
    screen.adjustQueueCount("t1", -1);
    EXPECT_EQ(screen.queueCount("t1"), 0);
}

TEST(ExploreScreen, FooterAndRailSelection)
{
    // One state is changed step by step and keeps its earlier flags, so each check also shows
    // which flag wins: loading beats an error, an error beats the blank footer, and the end shows
    // only when nothing more is to come.
    MemberExploreBooksState s;
    s.isInitialLoading = false;
    s.books = {title(1, 1)};
    s.hasMore = false;
    EXPECT_EQ(MemberExploreScreen::footerKind(s), "end");
    s.hasMore = true;
    EXPECT_EQ(MemberExploreScreen::footerKind(s), "blank");
    s.loadMoreError = QString("x");
    EXPECT_EQ(MemberExploreScreen::footerKind(s), "retry");
    s.isLoadingMore = true;
    EXPECT_EQ(MemberExploreScreen::footerKind(s), "progress");

    MemberExploreScreen screen;
    QSignalSpy selected(&screen, &MemberExploreScreen::categorySelected);
    // With the leading entry the rail has three stops, at 0, 120 and 240 px.
    screen.setCategories(pagora::state::AsyncValue<QList<Category>>::data(
        {Category{"c1", "ECO", "Economics"}, Category{"c2", "ENG", "Engineering"}}));
    // 179 px rounds to entry 1, the first category. The selection is sent while the rail moves, as
    // soon as the nearest entry changes.
    screen.rail()->setOffset(179);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<std::optional<QString>>(), QString("c1"));
    screen.rail()->setOffset(180);
    EXPECT_EQ(selected.count(), 2);
    screen.rail()->setOffset(190); // same entry: no new selection
    EXPECT_EQ(selected.count(), 2);
    // The last stop is (3 - 1) * 120 = 240, so the offset is held there. That is still entry 2,
    // which is why the count below rises only with the return to 0.
    screen.rail()->setOffset(5000);
    EXPECT_EQ(screen.rail()->offset(), 240);
    screen.rail()->setOffset(0);
    EXPECT_EQ(selected.count(), 3);
    // The leading entry has no category id, so its selection carries an empty value.
    EXPECT_EQ(selected.at(2).at(0).value<std::optional<QString>>(), std::nullopt);
}

TEST(CalendarScreen, AsksForTheWindowOfAMonthItDoesNotHold)
{
    const QDate today(2026, 12, 10);
    // The clock is passed in, so today stays fixed whatever day the test runs.
    MemberCalendarScreen screen(std::nullopt, [today] { return today; });
    QSignalSpy asked(&screen, &MemberCalendarScreen::windowRequested);
    // An empty list still counts as held: the page then has November 2026 to May 2027 and must not
    // ask for those months again.
    screen.setSessions(QDate(2026, 12, 1), {});
    // Five steps lead from December to May, the last month of the window; the sixth reaches June
    // and is the first to need new sessions.
    for (int i = 0; i < 5; ++i)
        screen.goToNextMonth();
    EXPECT_EQ(screen.displayMonth(), QDate(2027, 5, 1));
    EXPECT_EQ(asked.count(), 0);
    screen.goToNextMonth();
    ASSERT_EQ(asked.count(), 1);
    // The request names the first day of the month shown, which becomes the anchor of the next
    // window.
    EXPECT_EQ(asked.at(0).at(0).toDate(), QDate(2027, 6, 1));
    // Going back to today moves both the chosen day and the month on display.
    screen.goToToday();
    EXPECT_EQ(screen.selectedDate(), today);
    EXPECT_EQ(screen.displayMonth(), QDate(2026, 12, 1));
    // Opened on a day of another month shows that month.
    MemberCalendarScreen other(QDate(2027, 2, 14), [today] { return today; });
    EXPECT_EQ(other.displayMonth(), QDate(2027, 2, 1));
    EXPECT_EQ(other.selectedDate(), QDate(2027, 2, 14));
}

TEST(HomeScreen, SkeletonErrorAndEarlierData)
{
    auto visibleText = [](QWidget &w, const char *name) -> QString {
        // Labels in different layouts can share an object name, so the first one visible within
        // the page is taken. isVisibleTo() works here although the page itself is never shown,
        // while isVisible() would be false throughout. No visible label gives an empty text.
        for (QLabel *l : w.findChildren<QLabel *>(name))
            if (l->isVisibleTo(&w))
                return l->text();
        return {};
    };
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 20));
    MemberHomeScreen screen([now] { return now; });
    screen.setFullName(QString("Ada  Lovelace"));
    EXPECT_EQ(visibleText(screen, "homeGreeting"), "Hi, Ada  Lovelace");
    // The two blanks in the name leave an empty second part, so the avatar shows one letter while
    // the greeting keeps the name as given.
    EXPECT_EQ(visibleText(screen, "homeAvatar"), "A");
    EXPECT_NE(screen.findChild<QWidget *>("homeSkeleton"), nullptr);

    // An error with nothing loaded before: the message shows and the status headline stays hidden.
    MemberHomeState failed = MemberHomeState::initial(now);
    failed.isLoading = false;
    failed.errorMessage = QString("Failed to load library dashboard: offline");
    screen.setState(failed);
    EXPECT_EQ(visibleText(screen, "homeError"), "Failed to load library dashboard: offline");
    EXPECT_EQ(visibleText(screen, "homeStatusHeadline"), "");

    // The same failure with earlier data at hand: the page keeps showing the status and adds the
    // message to it.
    MemberHomeState earlier = failed;
    earlier.errorMessage = QString("Could not refresh latest library updates. Showing offline content.");
    earlier.liveStatus = LibraryLiveStatus::unavailable();
    earlier.calendarDays = MemberHome::buildStrip(now.date(), {});
    screen.setState(earlier);
    EXPECT_EQ(visibleText(screen, "homeError"),
              "Could not refresh latest library updates. Showing offline content.");
    EXPECT_EQ(visibleText(screen, "homeStatusHeadline"), "Library Schedule Unavailable");

    QSignalSpy calendar(&screen, &MemberHomeScreen::calendarRequested);
    // As with the labels, only the button visible in the current layout is clicked; a click on
    // each button of that name could send the signal more than once.
    for (AppButton *b : screen.findChildren<AppButton *>("homeViewAll"))
        if (b->isVisibleTo(&screen))
            b->click();
    ASSERT_EQ(calendar.count(), 1);
    // Removing the name must bring back the default greeting and letter, not leave the old name on
    // the page.
    screen.setFullName(std::nullopt);
    EXPECT_EQ(visibleText(screen, "homeGreeting"), "Hi, Member");
    EXPECT_EQ(visibleText(screen, "homeAvatar"), "M");
}

TEST(TabIcons, ShippedImagesDecode)
{
    for (const char *name : {"home", "explore", "mybook"}) {
        // Decodes straight from the file path, so the result does not depend on what other tests
        // left in the shared cache.
        const auto frames = SinglePlayGifIcon::decode(QStringLiteral(PAGORA_SOURCE_ASSETS "/icons/") + name +
                                                      QStringLiteral(".gif"));
        ASSERT_TRUE(frames) << name;
        EXPECT_EQ(frames->size(), 24) << name;
        // A replaced delay would come out as 30 ms, so 40 shows that the images play at their own
        // speed.
        EXPECT_EQ(SinglePlayGifIcon::frameDelay(frames->first().duration), 40ms) << name;
    }
}
