// Session and schedule records: status rules, strict decoders, day names, filter copies and the
// instant forms (run with TZ=Asia/Kolkata).
#include "async/exception.h"
#include "features/admin/models/session_models.h"
#include "qt_print.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonObject json(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    // This check doesn't stop the test: malformed text is reported and an empty object goes on to
    // the decoder. Without it, a typing slip in a row that is meant to be refused would pass as a
    // refusal.
    EXPECT_TRUE(doc.isObject()) << text;
    return doc.object();
}

struct StatusReadCase {
    const char *name;
    // Empty optional stands for a status that isn't there at all, as distinct from an empty text.
    std::optional<QString> text;
    SessionStatus expected;
};

TEST(SessionStatusRules, ReadUpperCasesWithoutTrimming)
{
    // Case doesn't matter, but a leading space does: "active" is read, while " ACTIVE" becomes
    // unknown. Unfamiliar text also gives unknown and doesn't throw.
    const StatusReadCase cases[] = {
        {"upper", QStringLiteral("PLANNED"), SessionStatus::planned},
        {"lower", QStringLiteral("active"), SessionStatus::active},
        {"mixed", QStringLiteral("Completed"), SessionStatus::completed},
        {"padded", QStringLiteral(" ACTIVE"), SessionStatus::unknown},
        {"other", QStringLiteral("CLOSED"), SessionStatus::unknown},
        {"empty", QString(), SessionStatus::unknown},
        {"none", std::nullopt, SessionStatus::unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SessionStatuses::fromDbString(c.text), c.expected) << c.name;
}

TEST(SessionStatusRules, WriteTurnsUnknownIntoPlanned)
{
    EXPECT_EQ(SessionStatuses::toDbString(SessionStatus::planned), QStringLiteral("PLANNED"));
    EXPECT_EQ(SessionStatuses::toDbString(SessionStatus::active), QStringLiteral("ACTIVE"));
    EXPECT_EQ(SessionStatuses::toDbString(SessionStatus::completed), QStringLiteral("COMPLETED"));
    // Reading and writing aren't inverse: "CLOSED" is read as unknown and would be written back as
    // PLANNED.
    EXPECT_EQ(SessionStatuses::toDbString(SessionStatus::unknown), QStringLiteral("PLANNED"));
}

TEST(LibrarySessionItemDecoding, ReadsRowsAndTheirDefaults)
{
    // The two instants also cover a time with and without a fraction of a second, both with a
    // numeric offset; the rows below use Z.
    const LibrarySessionItem full = LibrarySessionItem::fromJson(json(
        R"({"id":"s1","starts_at":"2025-03-05T03:30:00+00:00","ends_at":"2025-03-05T11:30:00.123456+00:00",
            "is_regular":false,"status":"ACTIVE","created_by_admin_id":"a1","profiles":{"full_name":"Ada"}})"));
    EXPECT_EQ(full.id, QStringLiteral("s1"));
    // Kolkata is 5:30 ahead of UTC, so 03:30 becomes 09:00 and 11:30 becomes 17:00.
    EXPECT_EQ(full.startsAt, QDateTime(QDate(2025, 3, 5), QTime(9, 0), Qt::LocalTime));
    EXPECT_EQ(full.endsAt.time().hour(), 17);
    // Comparing two QDateTime values compares instants, so the check on startsAt above would pass
    // for a UTC value as well; this one proves the conversion.
    EXPECT_EQ(full.startsAt.timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(full.isRegular);
    EXPECT_EQ(full.status, SessionStatus::active);
    EXPECT_EQ(full.createdByName, QStringLiteral("Ada"));

    // An explicit null is treated like a missing key: the session counts as regular, its status is
    // unknown and it has no creator name.
    const LibrarySessionItem nulls = LibrarySessionItem::fromJson(
        json(R"({"id":"s2","starts_at":"2025-03-05T03:30:00Z","ends_at":"2025-03-05T04:30:00Z",
                 "is_regular":null,"status":null,"created_by_admin_id":"a1","profiles":null})"));
    EXPECT_TRUE(nulls.isRegular);
    EXPECT_EQ(nulls.status, SessionStatus::unknown);
    EXPECT_EQ(nulls.createdByName, std::nullopt);

    const LibrarySessionItem absent = LibrarySessionItem::fromJson(json(
        R"({"id":"s3","starts_at":"2025-03-05T03:30:00Z","ends_at":"2025-03-05T04:30:00Z","created_by_admin_id":"a"})"));
    EXPECT_TRUE(absent.isRegular);
    EXPECT_EQ(absent.status, SessionStatus::unknown);
}

// One refused row for either decoder; the name labels the failure output.
struct BadRow {
    const char *name;
    const char *row;
};

TEST(LibrarySessionItemDecoding, RefusesBrokenRows)
{
    // Each row has a single defect and is otherwise valid. Keep it so when adding one, or the
    // throw may come from another field than the one named. Optional fields may be null, but a
    // value of the wrong type is refused and not converted: "yes" is no flag and 1 is no status.
    // The creator's id is required, even though its profile isn't.
    const BadRow cases[] = {
        {"null creator",
         R"({"id":"s","starts_at":"2025-03-05T03:30:00Z","ends_at":"2025-03-05T04:30:00Z","created_by_admin_id":null})"},
        {"no id",
         R"({"starts_at":"2025-03-05T03:30:00Z","ends_at":"2025-03-05T04:30:00Z","created_by_admin_id":"a"})"},
        {"numeric id",
         R"({"id":7,"starts_at":"2025-03-05T03:30:00Z","ends_at":"2025-03-05T04:30:00Z","created_by_admin_id":"a"})"},
        {"bad start",
         R"({"id":"s","starts_at":"yesterday","ends_at":"2025-03-05T04:30:00Z","created_by_admin_id":"a"})"},
        {"no end", R"({"id":"s","starts_at":"2025-03-05T03:30:00Z","created_by_admin_id":"a"})"},
        {"text flag",
         R"({"id":"s","starts_at":"2025-03-05T03:30:00Z","ends_at":"2025-03-05T04:30:00Z","created_by_admin_id":"a",
             "is_regular":"yes"})"},
        {"numeric status",
         R"({"id":"s","starts_at":"2025-03-05T03:30:00Z","ends_at":"2025-03-05T04:30:00Z","created_by_admin_id":"a",
             "status":1})"},
        {"numeric name",
         R"({"id":"s","starts_at":"2025-03-05T03:30:00Z","ends_at":"2025-03-05T04:30:00Z","created_by_admin_id":"a",
             "profiles":{"full_name":5}})"},
    };
    for (const auto &c : cases)
        EXPECT_THROW(LibrarySessionItem::fromJson(json(c.row)), pagora::Exception) << c.name;
}

TEST(LibraryOpeningScheduleDecoding, ReadsRowsAndRefusesBrokenOnes)
{
    // Opening and closing times stay text, seconds included. A null flag means active, and a
    // profile whose full_name is null is accepted.
    const LibraryOpeningSchedule s = LibraryOpeningSchedule::fromJson(
        json(R"({"id":"h1","day_of_week":3,"opening_time":"08:30:45","closing_time":"17:00:00",
                 "is_active":null,"created_by_admin_id":"a","profiles":{"full_name":null}})"));
    EXPECT_EQ(s.dayOfWeek, 3);
    EXPECT_EQ(s.openingTime, QStringLiteral("08:30:45"));
    EXPECT_EQ(s.closingTime, QStringLiteral("17:00:00"));
    EXPECT_TRUE(s.isActive);
    // The decoder checks types, not meaning: day 8 and the times "a" and "b" get through. Code
    // that uses them has to cope, as dayName and ScheduleDialog::parseTimeOfDay do with their
    // fallbacks.
    EXPECT_FALSE(LibraryOpeningSchedule::fromJson(
                     json(R"({"id":"h","day_of_week":8,"opening_time":"a","closing_time":"b",
                              "is_active":false,"created_by_admin_id":"a"})"))
                     .isActive);

    // The day must be a whole JSON number, so both 1.5 and the text "1" are refused.
    const BadRow cases[] = {
        {"null creator",
         R"({"id":"h","day_of_week":1,"opening_time":"09:00:00","closing_time":"17:00:00","created_by_admin_id":null})"},
        {"fractional day",
         R"({"id":"h","day_of_week":1.5,"opening_time":"09:00:00","closing_time":"17:00:00","created_by_admin_id":"a"})"},
        {"text day",
         R"({"id":"h","day_of_week":"1","opening_time":"09:00:00","closing_time":"17:00:00","created_by_admin_id":"a"})"},
        {"no closing", R"({"id":"h","day_of_week":1,"opening_time":"09:00:00","created_by_admin_id":"a"})"},
        {"text flag",
         R"({"id":"h","day_of_week":1,"opening_time":"09:00:00","closing_time":"17:00:00","created_by_admin_id":"a",
             "is_active":"no"})"},
        {"numeric name",
         R"({"id":"h","day_of_week":1,"opening_time":"09:00:00","closing_time":"17:00:00","created_by_admin_id":"a",
             "profiles":{"full_name":1}})"},
    };
    for (const auto &c : cases)
        EXPECT_THROW(LibraryOpeningSchedule::fromJson(json(c.row)), pagora::Exception) << c.name;
}

TEST(LibraryOpeningScheduleNames, DaysInAndOutsideTheWeek)
{
    struct Case {
        int day;
        const char *name;
        const char *shortName;
    };
    // Days run from 1 for Monday to 7 for Sunday. A number outside the week, which the decoder
    // lets in, is shown as itself: 8 gives "Day 8" and the short form "8".
    const Case cases[] = {{0, "Day 0", "0"},
                          {1, "Monday", "Mon"},
                          {3, "Wednesday", "Wed"},
                          {7, "Sunday", "Sun"},
                          {8, "Day 8", "8"}};
    for (const auto &c : cases) {
        EXPECT_EQ(LibraryOpeningSchedule::dayName(c.day), QLatin1String(c.name)) << c.day;
        EXPECT_EQ(LibraryOpeningSchedule::shortDayName(c.day), QLatin1String(c.shortName)) << c.day;
    }
}

TEST(SessionFilterCopies, GivenFieldsChangeOthersStay)
{
    const SessionFilter start{SessionStatus::active, true};
    // Each argument is a function that returns an optional, so leaving it out differs from setting
    // the field to nothing. Here isRegular isn't given and stays true.
    const SessionFilter status = start.copyWith([] { return std::optional(SessionStatus::completed); });
    EXPECT_EQ(status.status, SessionStatus::completed);
    EXPECT_EQ(status.isRegular, true);
    // The empty first argument keeps the status, while the second one is given and returns
    // nothing, which clears isRegular.
    const SessionFilter cleared = start.copyWith({}, [] { return std::optional<bool>(); });
    EXPECT_EQ(cleared.status, SessionStatus::active);
    EXPECT_EQ(cleared.isRegular, std::nullopt);
    const SessionFilter both =
        start.copyWith([] { return std::optional<SessionStatus>(); }, [] { return std::optional(false); });
    EXPECT_EQ(both.status, std::nullopt);
    EXPECT_EQ(both.isRegular, false);
}

TEST(SessionInstants, UtcInTheRowLocalInTheAudit)
{
    // The expected texts below are worked out for UTC+5:30, so the test stops here in another
    // zone.
    ASSERT_EQ(qgetenv("TZ"), QByteArray("Asia/Kolkata"));
    const QDateTime nine(QDate(2025, 3, 5), QTime(9, 0), Qt::LocalTime);
    EXPECT_EQ(SessionTimes::utcText(nine), QStringLiteral("2025-03-05T03:30:00.000Z"));
    // The local form carries no offset or Z, so the text alone doesn't fix an instant.
    EXPECT_EQ(SessionTimes::localText(nine), QStringLiteral("2025-03-05T09:00:00.000"));
    const QDateTime late(QDate(2025, 3, 5), QTime(2, 15, 7, 45), Qt::LocalTime);
    // 02:15 less 5:30 is 20:45 on the day before, so the date moves too. The 45 milliseconds are
    // padded to three digits.
    EXPECT_EQ(SessionTimes::utcText(late), QStringLiteral("2025-03-04T20:45:07.045Z"));
}

TEST(SessionInstants, TodayIsTheLocalDateOfTheStart)
{
    // The present moment is passed in, so the result doesn't depend on the day the test runs.
    const QDateTime now(QDate(2025, 3, 5), QTime(12, 0), Qt::LocalTime);
    LibrarySessionItem item;
    // Midnight at the start of the day already belongs to it.
    item.startsAt = QDateTime(QDate(2025, 3, 5), QTime(0, 0), Qt::LocalTime);
    EXPECT_TRUE(item.isToday(now));
    // Only about twelve hours before now, yet not today: the calendar dates are compared, not the
    // time between.
    item.startsAt = QDateTime(QDate(2025, 3, 4), QTime(23, 59, 59), Qt::LocalTime);
    EXPECT_FALSE(item.isToday(now));
    // 20:00 UTC on the 4th is 01:30 on the 5th here.
    item.startsAt = QDateTime(QDate(2025, 3, 4), QTime(20, 0), Qt::UTC);
    // The start is held in UTC here, so it must be converted to local time before its date is
    // taken.
    EXPECT_TRUE(item.isToday(now));
}

} // namespace
