// The member portal's pure rules: live status, day strip, rail arithmetic, calendar grid and the
// repository's keys, counts, queue places and ranking order.
#include "features/member/models/member_calendar_models.h"
#include "features/member/models/member_explore_models.h"
#include "features/member/models/member_home_models.h"
#include "features/member/repositories/member_home_repository.h"
#include "qt_print.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using Repo = SupabaseMemberHomeRepository;

namespace {

// All days fall in March 2026, in local time; the 4th is a Wednesday.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

// The id is the start time as text, so two sessions with the same start would share an id.
LibrarySessionItem session(QDateTime start, QDateTime end, SessionStatus status = SessionStatus::planned,
                           std::optional<QString> by = std::nullopt)
{
    LibrarySessionItem s;
    s.id = start.toString(Qt::ISODate);
    s.startsAt = start;
    s.endsAt = end;
    s.status = status;
    s.createdByName = by;
    return s;
}

// Malformed text gives an empty array and no error.
QJsonArray json(const char *text)
{
    return QJsonDocument::fromJson(text).array();
}

} // namespace

TEST(LiveStatus, TextsAtTheTimesThatMatter)
{
    const auto day = session(at(4, 9), at(4, 17));
    const auto tomorrow = session(at(5, 9), at(5, 17));
    const auto evening = session(at(4, 18), at(4, 20));
    // The time left runs from now to the end: 15:20 to 17:00 is 1h 40m, and the hours drop out
    // below one hour, so 16:35 gives 25m. An active status keeps the library open past its end,
    // with the rest held at 0m and not negative. A completed session is ignored even inside its
    // hours. An empty list has texts of its own, apart from a list with nothing upcoming.
    struct Case {
        const char *name;
        QList<LibrarySessionItem> sessions;
        QDateTime now;
        bool open;
        QString headline;
        QString detail;
    } cases[] = {
        {"open mid-afternoon",
         {day},
         at(4, 15, 20),
         true,
         "Library is Open",
         "Closes at 5:00 PM \u2022 1h 40m left"},
        {"under an hour left",
         {day},
         at(4, 16, 35),
         true,
         "Library is Open",
         "Closes at 5:00 PM \u2022 25m left"},
        {"after closing, next tomorrow",
         {day, tomorrow},
         at(4, 17, 30),
         false,
         "Library is Closed",
         "Next opens Mar 5 at 9:00 AM"},
        {"after closing, next tonight",
         {day, evening, tomorrow},
         at(4, 17, 30),
         false,
         "Library is Closed",
         "Next opens today at 6:00 PM"},
        {"exact start is neither running nor upcoming",
         {day},
         at(4, 9),
         false,
         "Library is Closed",
         "No upcoming sessions scheduled for this week."},
        {"active past its end",
         {session(at(4, 9), at(4, 10), SessionStatus::active)},
         at(4, 12),
         true,
         "Library is Open",
         "Closes at 10:00 AM \u2022 0m left"},
        {"only completed",
         {session(at(4, 9), at(4, 17), SessionStatus::completed)},
         at(4, 10),
         false,
         "Library is Closed",
         "No upcoming sessions scheduled for this week."},
        {"no sessions",
         {},
         at(4, 10),
         false,
         "Library Schedule Unavailable",
         "No scheduled opening sessions found."},
    };
    for (const Case &c : cases) {
        const LibraryLiveStatus s = LibraryLiveStatus::evaluating(c.sessions, c.now);
        EXPECT_EQ(s.isOpen, c.open) << c.name;
        EXPECT_EQ(s.headline, c.headline) << c.name;
        EXPECT_EQ(s.detail, c.detail) << c.name;
    }
}

// Hour 0 and hour 12 both show as 12, with AM and PM telling them apart. Minutes are padded to two
// digits, hours are not.
TEST(LiveStatus, TwelveHourClock)
{
    EXPECT_EQ(LibraryLiveStatus::formatTime(at(1, 9, 5)), "9:05 AM");
    EXPECT_EQ(LibraryLiveStatus::formatTime(at(1, 12)), "12:00 PM");
    EXPECT_EQ(LibraryLiveStatus::formatTime(at(1, 0, 30)), "12:30 AM");
}

TEST(HomeStrip, LengthsAndCalendarDaySteps)
{
    // The strip runs to the end of the month but has at least 14 days. From 18 March exactly 14
    // are left; from 25 March only 7 are, so it goes on to 7 April.
    struct Case {
        QDate today;
        int days;
        QDate last;
    } cases[] = {
        {QDate(2026, 3, 1), 31, QDate(2026, 3, 31)},
        {QDate(2026, 3, 18), 14, QDate(2026, 3, 31)},
        {QDate(2026, 3, 25), 14, QDate(2026, 4, 7)},
        {QDate(2026, 2, 1), 28, QDate(2026, 2, 28)},
    };
    for (const Case &c : cases) {
        const QList<CalendarDayItem> strip = MemberHome::buildStrip(c.today, {});
        ASSERT_EQ(strip.size(), c.days) << c.today.toString().toStdString();
        EXPECT_EQ(strip.last().date.date(), c.last);
        // Midnight on each entry shows that the strip steps by calendar day. Steps of 24 hours
        // would drift by an hour across a daylight saving change.
        for (const CalendarDayItem &d : strip)
            EXPECT_EQ(d.date.time(), QTime(0, 0)) << d.date.toString().toStdString();
    }
    // A session from 23:30 on the 5th to 01:00 on the 6th marks only the day it starts on. The
    // strip begins on the 4th, so that is entry 1.
    const QList<CalendarDayItem> marked =
        MemberHome::buildStrip(QDate(2026, 3, 4), {session(at(5, 23, 30), at(6, 1))});
    EXPECT_FALSE(marked[0].hasSession);
    EXPECT_TRUE(marked[1].hasSession);
    EXPECT_FALSE(marked[2].hasSession);
}

TEST(HomeHeader, InitialsAndGreeting)
{
    // One letter each comes from the first two parts, in upper case. A double blank leaves an
    // empty second part, so only one letter remains, and a name of blanks gives MB.
    EXPECT_EQ(MemberHome::initials("ada lovelace"), "AL");
    EXPECT_EQ(MemberHome::initials("Ada  Lovelace"), "A");
    EXPECT_EQ(MemberHome::initials("   "), "MB");
    EXPECT_EQ(MemberHome::initials("Member"), "M");
    EXPECT_EQ(MemberHome::greeting(std::nullopt), "Hi, Member");
    // The greeting takes the name as it is, blanks included; only a missing name is replaced.
    EXPECT_EQ(MemberHome::greeting(QString("  Ada ")), "Hi,   Ada ");
}

TEST(CategoryRail, IndexAndSnapTargets)
{
    // Entries are 120 px apart and the offset rounds to the nearest: 179 / 120 is 1.49 and gives
    // 1, 180 / 120 is 1.5 and gives 2. The result is held within 0 and count - 1, so overscroll at
    // either end still names an entry.
    EXPECT_EQ(CategoryRail::indexForOffset(179, 5), 1);
    EXPECT_EQ(CategoryRail::indexForOffset(180, 5), 2);
    EXPECT_EQ(CategoryRail::indexForOffset(5000, 5), 4);
    EXPECT_EQ(CategoryRail::indexForOffset(-30, 5), 0);
    EXPECT_EQ(CategoryRail::indexForOffset(300, 1), 0);

    // A slow release rounds: 170 / 120 is 1.42, so page 1 at 120 px. A fast one goes on to the
    // next page in its direction: 130 forward rounds up to page 2, 200 backward rounds down to
    // page 1. The limit lies between the velocities 40 and 60.
    struct Case {
        const char *name;
        double offset, velocity, target;
    } cases[] = {
        {"slow fling snaps to nearest", 170, 40, 120},
        {"fast forward from 130", 130, 60, 240},
        {"fast backward from 200", 200, -60, 120},
        {"released on an entry", 240, 0, 240},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CategoryRail::targetPage(c.offset, c.velocity) * CategoryRail::itemExtent, c.target)
            << c.name;
}

TEST(CategoryRail, EntriesAndAvailabilityTexts)
{
    // The rail has an entry even without categories, and no chosen id means that this one is
    // selected.
    const QList<CategoryRailItem> none = CategoryRail::items({}, std::nullopt);
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].name, "All Books");
    EXPECT_TRUE(none[0].isSelected);
    const QList<CategoryRailItem> two = CategoryRail::items(
        {Category{"c1", "ECO", "Economics"}, Category{"c2", "ENG", "Engineering"}}, QString("c2"));
    // The categories follow the leading entry, so c2 sits at index 2 and not 1.
    EXPECT_FALSE(two[0].isSelected);
    EXPECT_TRUE(two[2].isSelected);
    EXPECT_EQ(CategoryRail::availabilityText(1), "1 copy available");
    EXPECT_EQ(CategoryRail::availabilityText(2), "2 copies available");
    EXPECT_EQ(CategoryRail::availabilityText(0), "Currently unavailable");
}

TEST(Calendar, RowsOffsetsAndWindow)
{
    // The offset is the number of blank cells before the 1st in a week that starts on Monday. The
    // rows are offset plus days, divided by 7 and rounded up: August 2026 has 5 + 31 = 36 cells
    // and needs 6 rows, June has 30 and needs 5.
    struct Case {
        QDate month;
        int offset, rows;
    } cases[] = {
        {QDate(2027, 2, 1), 0, 4},  // 28 days from a Monday
        {QDate(2026, 8, 1), 5, 6},  // 31 days from a Saturday
        {QDate(2026, 11, 1), 6, 6}, // 30 days from a Sunday
        {QDate(2026, 6, 1), 0, 5},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MemberCalendar::offset(c.month), c.offset) << c.month.toString().toStdString();
        EXPECT_EQ(MemberCalendar::rows(c.month), c.rows) << c.month.toString().toStdString();
    }
    // Arguments are row, then column, both from 0, and 0 as the result marks a blank cell. Row 5,
    // column 0 is cell 35; less the offset of 5 and plus 1 that is day 31, and the next cell is
    // past the month.
    EXPECT_EQ(MemberCalendar::dayAt(QDate(2026, 8, 1), 0, 4), 0);
    EXPECT_EQ(MemberCalendar::dayAt(QDate(2026, 8, 1), 0, 5), 1);
    EXPECT_EQ(MemberCalendar::dayAt(QDate(2026, 8, 1), 5, 0), 31);
    EXPECT_EQ(MemberCalendar::dayAt(QDate(2026, 8, 1), 5, 1), 0);

    // The window runs from one month before the given month to five months after it, here across
    // the turn of the year.
    const auto [start, end] = MemberCalendar::window(QDate(2026, 12, 1));
    EXPECT_EQ(start, QDateTime(QDate(2026, 11, 1), QTime(0, 0)));
    // The whole last day is inside.
    EXPECT_EQ(end.date(), QDate(2027, 5, 31));
    EXPECT_GT(end, QDateTime(QDate(2027, 5, 31), QTime(23, 59)));
    // May 2027 is the last month inside; June and October 2026 lie just outside on either side.
    // The calendar page relies on the same limits to decide when to ask for sessions.
    EXPECT_TRUE(MemberCalendar::covers(QDate(2026, 12, 1), QDate(2027, 5, 1)));
    EXPECT_FALSE(MemberCalendar::covers(QDate(2026, 12, 1), QDate(2027, 6, 1)));
    EXPECT_FALSE(MemberCalendar::covers(QDate(2026, 12, 1), QDate(2026, 10, 1)));
}

TEST(Calendar, DaysRowsAndTexts)
{
    const QList<LibrarySessionItem> sessions = {
        session(at(4, 9), at(4, 12), SessionStatus::planned, QString("Asha")),
        session(at(4, 14), at(4, 17), SessionStatus::completed, QString("")),
        session(at(6, 23, 30), at(7, 1)),
    };
    EXPECT_EQ(MemberCalendar::sessionsOn(sessions, QDate(2026, 3, 4)).size(), 2);
    // A session belongs to the day it starts on, so the one that ends at 01:00 on the 7th is not
    // listed there.
    EXPECT_EQ(MemberCalendar::sessionsOn(sessions, QDate(2026, 3, 7)).size(), 0);
    // Days are counted, not sessions: the two on the 4th count once, and the 6th makes two.
    EXPECT_EQ(MemberCalendar::operatingDays(sessions, QDate(2026, 3, 1)), 2);
    EXPECT_EQ(MemberCalendar::operatingDays(sessions, QDate(2026, 4, 1)), 0);
    EXPECT_EQ(MemberCalendar::hoursText(sessions[2]), "11:30 PM \u2013 1:00 AM");
    EXPECT_EQ(MemberCalendar::monthTitle(QDate(2027, 1, 1)), "January 2027");
    EXPECT_EQ(MemberCalendar::dayTitle(QDate(2026, 3, 4)), "Wednesday, March 4, 2026");
}

TEST(MemberRepositoryRules, ExploreKeysAndSessionKeys)
{
    // The search text is trimmed, and a missing and an empty category both become all, so equal
    // requests share one cache entry. Page and size are part of the key, so pages do not overwrite
    // each other.
    EXPECT_EQ(Repo::exploreCacheKey("", std::nullopt, 0, 20), "explore_cat_all_search__avail_false_p0_s20");
    EXPECT_EQ(Repo::exploreCacheKey("  tolkien ", std::nullopt, 2, 20),
              "explore_cat_all_search_tolkien_avail_false_p2_s20");
    EXPECT_EQ(Repo::exploreCacheKey("x", QString("c9"), 1, 20), "explore_cat_c9_search_x_avail_false_p1_s20");
    EXPECT_EQ(Repo::exploreCacheKey("x", QString(""), 1, 20), "explore_cat_all_search_x_avail_false_p1_s20");

    const QDateTime start(QDate(2026, 3, 14), QTime(0, 0), Qt::UTC);
    const QString home = Repo::sessionsCacheKey(start, start.addDays(365));
    const QString calendar = Repo::sessionsCacheKey(start, start.addDays(200));
    EXPECT_TRUE(home.startsWith("sessions_"));
    // Same start, different end: the two ranges need separate keys, or one would be answered with
    // the other's sessions.
    EXPECT_NE(home, calendar);
    // The same instant given in local time must produce the same key.
    EXPECT_EQ(home, Repo::sessionsCacheKey(start.toLocalTime(), start.addDays(365)));
}

// The typed text goes inside double quotes, so its commas and brackets cannot end a condition.
// Percent and underscore get a backslash that is itself doubled, since the quoting uses up one
// level. A star would act as a wildcard for any run of characters, so it turns into an underscore,
// which matches one.
TEST(MemberRepositoryRules, SearchFilterKeepsItsStructure)
{
    EXPECT_EQ(Repo::titleSearchFilter("abc"),
              "title.ilike.\"%abc%\",author.ilike.\"%abc%\",isbn.ilike.\"%abc%\",subject.ilike.\"%abc%\"");
    const QString hostile = Repo::titleSearchFilter("a,b(c)");
    // Four conditions have three separators, as the first has no comma before it. A higher count
    // would mean that the text had added a condition.
    EXPECT_EQ(hostile.count(",title.ilike") + hostile.count(",author.ilike") + hostile.count(",isbn.ilike") +
                  hostile.count(",subject.ilike"),
              3);
    EXPECT_TRUE(hostile.startsWith("title.ilike.\"%a,b(c)%\",")) << hostile.toStdString();
    // Wildcards match literally; a typed * is one character.
    EXPECT_TRUE(Repo::titleSearchFilter("5%_*").startsWith("title.ilike.\"%5\\\\%\\\\__%\","))
        << Repo::titleSearchFilter("5%_*").toStdString();
}

TEST(MemberRepositoryRules, CopyCounts)
{
    // The total counts list entries whatever they hold, so the empty object makes it 4. Available
    // compares the status without regard to case, which gives 2.
    struct Case {
        const char *name;
        const char *row;
        int total, available;
    } cases[] = {
        {"no copies member", R"({})", 0, 0},
        {"empty list", R"({"book_copies": []})", 0, 0},
        {"mixed case",
         R"({"book_copies": [{"status":"available"},{"status":"ISSUED"},{"status":"AVAILABLE"},{}]})", 4, 2},
    };
    for (const Case &c : cases) {
        const auto [total, available] = Repo::copyCounts(QJsonDocument::fromJson(c.row).object());
        EXPECT_EQ(total, c.total) << c.name;
        EXPECT_EQ(available, c.available) << c.name;
    }
}

TEST(MemberRepositoryRules, QueuePlacesCountPerTitleInOrder)
{
    // Places follow the order of the rows, so the caller must pass them in queue order. Each title
    // has its own count: y is the fifth row but second for t2.
    const QHash<QString, int> places = Repo::queuePositions(json(R"([
        {"id":"r0900","title_id":"t1"}, {"id":"x","title_id":"t2"},
        {"id":"r0905","title_id":"t1"}, {"id":"r0910","title_id":"t1"}, {"id":"y","title_id":"t2"}])"));
    // An id that is absent from the hash would read as 0 here, which is never a place.
    EXPECT_EQ(places.value("r0900"), 1);
    EXPECT_EQ(places.value("r0905"), 2);
    EXPECT_EQ(places.value("r0910"), 3);
    EXPECT_EQ(places.value("x"), 1);
    EXPECT_EQ(places.value("y"), 2);
}

TEST(MemberRepositoryRules, RankingOrderSkipsMissingTitles)
{
    QHash<QString, BookTitle> titles;
    // A hash has no order of its own, so the order of the result can only come from the list of
    // ids.
    for (const char *id : {"F", "E", "D", "B", "A"}) {
        BookTitle t;
        t.id = id;
        titles.insert(t.id, t);
    }
    QStringList ids;
    // The limit counts titles found, not ids looked at. C has no title and is skipped, so F still
    // fits as the fifth; cutting the ids to five first would leave only four.
    for (const BookTitle &t : Repo::inRankingOrder({"A", "B", "C", "D", "E", "F"}, titles, 5))
        ids << t.id;
    EXPECT_EQ(ids, QStringList({"A", "B", "D", "E", "F"}));
    EXPECT_EQ(Repo::inRankingOrder({"A", "B", "D"}, titles, 2).size(), 2);
}
