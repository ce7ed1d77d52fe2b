// The feed records, the counters, the filter and its notifier, the metadata text and the
// broadcast notice (run with TZ=Asia/Kolkata).
#include "async/exception.h"
#include "async/testing.h"
#include "features/admin/models/admin_notification_models.h"
#include "features/admin/providers/admin_notification_provider.h"
#include "qt_print.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <state/state.h>

namespace {

OrderedJson parse(const char *text)
{
    return OrderedJson::parse(text);
}

// One raw feed row, and whether strict decoding must throw on it.
struct RowCase {
    const char *name;
    const char *row;
    bool fails;
};

// The id and user id must be present as text. Other fields may be missing or null, but a value of
// the wrong type makes the whole row fail: a total count of "9" in quotes is refused, not
// converted. Each case changes little from a valid row, so a failure points to one field.
TEST(AdminNotificationFeedItem, StrictDecodingRefusesRowsTheFallbackMustReplace)
{
    const RowCase cases[] = {
        {"complete", R"({"id":"n1","user_id":"u1","type":"DUE_SOON","is_read":true})", false},
        {"missing id", R"({"user_id":"u1"})", true},
        {"numeric id", R"({"id":7,"user_id":"u1"})", true},
        {"null id", R"({"id":null,"user_id":"u1"})", true},
        {"missing user id", R"({"id":"n1"})", true},
        {"numeric title", R"({"id":"n1","user_id":"u1","title":3})", true},
        {"text flag", R"({"id":"n1","user_id":"u1","is_read":"yes"})", true},
        {"text total count", R"({"id":"n1","user_id":"u1","total_count":"9"})", true},
        {"numeric dedup key", R"({"id":"n1","user_id":"u1","dedup_key":1})", true},
        {"nulls count as absent",
         R"({"id":"n1","user_id":"u1","title":null,"is_read":null,"dedup_key":null,"total_count":null})",
         false},
        {"not an object", R"([1])", true},
    };
    for (const RowCase &c : cases) {
        bool failed = false;
        try {
            AdminNotificationFeedItem::fromJson(parse(c.row));
        } catch (const pagora::Exception &) {
            // Only pagora::Exception counts as a refusal. Another exception type, such as one from
            // the JSON library, would escape and fail the test.
            failed = true;
        }
        EXPECT_EQ(failed, c.fails) << c.name;
    }
}

TEST(AdminNotificationFeedItem, AbsentFieldsTakeTheirDefaults)
{
    // Taken before decoding: a row without a creation time gets the current time, which can then
    // not be earlier than this.
    const QDateTime before = QDateTime::currentDateTime();
    const auto item = AdminNotificationFeedItem::fromJson(parse(R"({"id":"n1","user_id":"u1","data":[1]})"));
    EXPECT_EQ(item.recipientName, "Member");
    EXPECT_EQ(item.recipientRole, "STUDENT");
    EXPECT_EQ(item.recipientLibraryId, "");
    EXPECT_EQ(item.type, "GENERAL");
    EXPECT_EQ(item.deliveryStatus, "IN_APP_DELIVERED");
    EXPECT_FALSE(item.isRead);
    EXPECT_FALSE(item.readAt.has_value());
    EXPECT_TRUE(item.data.is_object() && item.data.empty()); // a list is no data map
    EXPECT_GE(item.createdAt, before);
}

TEST(AdminNotificationFeedItem, ReadsTimesInLocalTimeAndKeepsDataOrder)
{
    // The row mixes good and bad times on purpose. An unreadable created_at must not make decoding
    // throw, although a field of the wrong JSON type would.
    const auto item = AdminNotificationFeedItem::fromJson(parse(
        R"({"id":"n1","user_id":"u1","recipient_name":"Asha","recipient_library_id":"2024lib07",
            "type":"announcement","read_at":"2026-03-01T04:30:00.123456+00:00","created_at":"not a time",
            "data":{"zeta":1,"alpha":{"b":2,"a":[1,"x"]}}})"));
    ASSERT_TRUE(item.readAt.has_value());
    // 04:30 UTC plus the 5 hours 30 minutes of the test's time zone gives 10:00, so this line
    // fails under another zone. The six-digit fraction must be accepted too.
    EXPECT_EQ(item.readAt->toString("yyyy-MM-dd hh:mm"), "2026-03-01 10:00");
    EXPECT_TRUE(item.isAnnouncement()); // any letter case
    // zeta stays ahead of alpha, and b ahead of a inside it: neither parsing nor writing may sort
    // the keys.
    EXPECT_EQ(notificationMetadataText(item.data), "{zeta: 1, alpha: {b: 2, a: [1, x]}}");
    const auto unreadable =
        AdminNotificationFeedItem::fromJson(parse(R"({"id":"n1","user_id":"u1","read_at":"soon"})"));
    // Text that is no time leaves the field empty, just as if the row had never been read.
    EXPECT_FALSE(unreadable.readAt.has_value());
}

// Fallback rows keep the name, role and library id in a nested profiles object instead of in
// recipient fields of their own.
TEST(AdminNotificationFeedItem, FallbackRowTakesTheRecipientFromTheJoinedProfile)
{
    const auto item = AdminNotificationFeedItem::fromFallbackJson(parse(
        R"({"id":"n1","user_id":"u1","type":"OVERDUE","is_read":true,"created_at":"2026-03-01T04:30:00+00:00",
            "profiles":{"full_name":"Ravi","role":"FACULTY","library_id":"fac03"}})"));
    EXPECT_EQ(item.recipientName, "Ravi");
    EXPECT_EQ(item.recipientRole, "FACULTY");
    EXPECT_EQ(item.recipientLibraryId, "fac03");
    EXPECT_TRUE(item.isRead);
    // The read flag and the read time are independent: this row is marked read but carries no
    // time, and none is made up.
    EXPECT_FALSE(item.readAt.has_value());
    EXPECT_EQ(item.deliveryStatus, "IN_APP_DELIVERED");
    EXPECT_EQ(item.createdAt.toString("hh:mm"), "10:00");
    const auto noProfile =
        AdminNotificationFeedItem::fromFallbackJson(parse(R"({"id":"n2","user_id":"u1"})"));
    // A row without a profile still decodes and gets the same default name as a strict row.
    EXPECT_EQ(noProfile.recipientName, "Member");
}

TEST(AdminNotificationMetrics, Decoding)
{
    struct Case {
        const char *name;
        const char *json;
        bool fails;
        // Filled in the order total, today's, unread, announcements; left empty and not compared
        // for cases that must fail.
        AdminNotificationMetrics expected;
    };
    // Fractions are cut off, not rounded: 5.9 becomes 5. The push counters do not appear in the
    // expected values, yet text in one of them still makes decoding fail.
    const Case cases[] = {
        {"all counters",
         R"({"total_notifications":9,"today_notifications":2,"unread_notifications":4,"total_announcements":3,
             "push_sent":0,"push_failed":0})",
         false,
         {9, 2, 4, 3}},
        {"absent counters are zero", R"({"total_notifications":5.9})", false, {5, 0, 0, 0}},
        {"text counter", R"({"total_notifications":"5"})", true, {}},
        {"text push count", R"({"push_sent":"x"})", true, {}},
    };
    for (const Case &c : cases) {
        bool failed = false;
        AdminNotificationMetrics m;
        try {
            m = AdminNotificationMetrics::fromJson(QJsonDocument::fromJson(c.json).object());
        } catch (const pagora::Exception &) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails) << c.name;
        if (!c.fails) {
            EXPECT_EQ(m, c.expected) << c.name;
        }
    }
}

// Without the return to page 0, a narrower filter could leave the user on a page past the end of
// its results.
TEST(AdminNotificationFilterNotifier, EveryChangeButSetPageReturnsToTheFirstPage)
{
    pagora::testing::ensureApplication();
    pagora::state::Container c;
    auto &notifier = c.notifier(adminNotificationFilterProvider);
    // Moves off page 0 before each change, since a reset could not be seen from there. It also
    // proves that setPage itself takes effect.
    const auto atPage3 = [&] {
        notifier.setPage(3);
        EXPECT_EQ(c.read(adminNotificationFilterProvider).page, 3);
    };
    atPage3();
    notifier.updateSearch("  ");
    EXPECT_EQ(c.read(adminNotificationFilterProvider).searchQuery, "  "); // as typed
    EXPECT_EQ(c.read(adminNotificationFilterProvider).page, 0);

    atPage3();
    notifier.updateType(QStringLiteral("OVERDUE"));
    EXPECT_EQ(c.read(adminNotificationFilterProvider).page, 0);
    atPage3();
    notifier.updateRole(QStringLiteral("FACULTY"));
    EXPECT_EQ(c.read(adminNotificationFilterProvider).page, 0);
    atPage3();
    notifier.updateReadFilter(false);
    EXPECT_EQ(c.read(adminNotificationFilterProvider).page, 0);

    // The three filters were set one after another with page changes between them, so this also
    // shows that no update wipes out another filter.
    atPage3(); // setPage keeps every filter
    AdminNotificationFilter f = c.read(adminNotificationFilterProvider);
    EXPECT_EQ(f.typeFilter, QString("OVERDUE"));
    EXPECT_EQ(f.roleFilter, QString("FACULTY"));
    // false is a real choice here, different from an empty optional, which means no filter on the
    // read state.
    EXPECT_EQ(f.isReadFilter, false);

    notifier.updateType(std::nullopt); // clearing is a change too
    notifier.updateRole(std::nullopt);
    // The two clearings above have already put the page back to 0, so it is moved to 2 again to
    // show that clearing the read filter resets it as well.
    notifier.setPage(2);
    notifier.updateReadFilter(std::nullopt);
    f = c.read(adminNotificationFilterProvider);
    EXPECT_EQ(f.page, 0);
    // The operands are optionals, so this asks whether a value is present. A leftover false in
    // isReadFilter would still be caught.
    EXPECT_FALSE(f.typeFilter || f.roleFilter || f.isReadFilter);
    EXPECT_EQ(f.limit, 20);
}

TEST(AdminNotificationFilter, CopyWithClearsAndKeepsTheLimit)
{
    AdminNotificationFilter f;
    f.typeFilter = QStringLiteral("OVERDUE");
    f.limit = 50;
    // A field left empty in the changes means "keep", so the type filter set on f must survive
    // while the role is added.
    AdminNotificationFilterChanges keep;
    keep.roleFilter = QStringLiteral("STUDENT");
    const AdminNotificationFilter a = f.copyWith(4, keep);
    EXPECT_EQ(a.page, 4);
    // The limit of the source is not carried over: f has 50, and the copy has 20.
    EXPECT_EQ(a.limit, 20);
    EXPECT_EQ(a.typeFilter, QString("OVERDUE"));
    EXPECT_EQ(a.roleFilter, QString("STUDENT"));
    // Because an empty field means "keep", it cannot also mean "remove"; that is what the clear
    // flags are for.
    AdminNotificationFilterChanges clear;
    clear.typeFilter = QStringLiteral("DUE_SOON");
    clear.clearType = true; // the flag wins over a value
    EXPECT_FALSE(a.copyWith(0, clear).typeFilter.has_value());
}

// The text is for reading and is not JSON: keys and strings lose their quotes at every depth,
// while null, booleans and numbers are written as they are. Empty maps and lists keep their
// brackets.
TEST(NotificationMetadataText, WritesEveryValueKind)
{
    struct Case {
        const char *name;
        const char *json;
        const char *text;
    };
    const Case cases[] = {
        {"empty", "{}", "{}"},
        {"texts unquoted", R"({"book":"Dune","copy":"ACC-1"})", "{book: Dune, copy: ACC-1}"},
        {"server order kept", R"({"b":1,"a":2})", "{b: 1, a: 2}"},
        {"scalars", R"({"n":null,"t":true,"f":1.5})", "{n: null, t: true, f: 1.5}"},
        {"nested", R"({"o":{"l":[1,{"k":"v"},[]]}})", "{o: {l: [1, {k: v}, []]}}"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(notificationMetadataText(parse(c.json)), c.text) << c.name;
}

// Zero takes the plural, so a test for "more than one" would be wrong here.
TEST(BroadcastSentText, PluralOnlyForCountsOtherThanOne)
{
    EXPECT_EQ(broadcastSentText(0), "Broadcast sent to 0 members!");
    EXPECT_EQ(broadcastSentText(1), "Broadcast sent to 1 member!");
    EXPECT_EQ(broadcastSentText(2), "Broadcast sent to 2 members!");
}

// The lists are compared with their order, so moving an entry fails the test just as a changed
// wire value does.
TEST(Announcement, WireValuesAndMenuOrder)
{
    QStringList audiences, channels;
    for (AnnouncementAudience a : announcementAudiences())
        audiences << wireValue(a);
    for (AnnouncementChannel ch : announcementChannels())
        channels << wireValue(ch);
    EXPECT_EQ(audiences, QStringList({"ALL_STUDENTS", "ALL_FACULTY", "ALL_MEMBERS", "SINGLE_USER"}));
    EXPECT_EQ(channels, QStringList({"IN_APP", "PUSH", "BOTH"}));
}

} // namespace
