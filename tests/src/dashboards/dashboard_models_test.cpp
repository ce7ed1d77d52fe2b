// The dashboard records: reading the persisted figures, audit rows and the word capitalisation.
#include "async/exception.h"
#include "features/admin/models/admin_dashboard_models.h"
#include "features/admin/utils/text_case.h"

#include "qt_print.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Text that is not valid JSON gives an empty object, not an error, so a typing mistake in a
// literal would be read like "{}".
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(DashboardMetrics, JsonRoundTripHasExactlyTheTenKeys)
{
    DashboardMetrics m;
    m.totalTitles = 3;
    m.totalCopies = 9;
    m.availableCopies = 5;
    m.activeLoans = 2;
    m.pendingReservations = 1;
    m.readyReservations = 4;
    m.unpaidChargesCount = 2;
    // 125.5 has an exact binary form, so the values can be compared for equality after the trip
    // through JSON.
    m.unpaidChargesAmount = 125.5;
    m.activeUsers = 11;
    // The milliseconds are set on purpose: a text form that dropped them would make the time read
    // back differ from the original.
    m.lastRefreshed = QDateTime(QDate(2025, 3, 15), QTime(9, 30, 12, 345));
    const QJsonObject json = m.toJson();
    // Nine figures and the refresh time. A new field in the record has to be counted here as well.
    EXPECT_EQ(json.keys().size(), 10);
    EXPECT_EQ(json.value(QStringLiteral("lastRefreshed")).toString(),
              QStringLiteral("2025-03-15T09:30:12.345"));
    const DashboardMetrics back = DashboardMetrics::fromJson(json);
    EXPECT_EQ(back.totalTitles, 3);
    EXPECT_EQ(back.readyReservations, 4);
    EXPECT_EQ(back.unpaidChargesAmount, 125.5);
    EXPECT_EQ(back.activeUsers, 11);
    EXPECT_EQ(back.lastRefreshed, m.lastRefreshed);
}

TEST(DashboardMetrics, ReadingPersistedFigures)
{
    // The last two fields are compared only when readable is true; in the other rows they are
    // fillers.
    struct Case {
        const char *label;
        const char *json;
        bool readable;
        int activeUsers;
        double amount;
    };
    // A missing or null key reads as zero, while a value of the wrong type is refused. The amount
    // accepts a whole number, 50 as 50.0, but an integer key does not accept 7.5, so nothing is
    // rounded silently.
    const Case cases[] = {
        {"empty object reads zeros", "{}", true, 0, 0.0},
        {"missing activeUsers reads 0", R"({"totalTitles":4,"unpaidChargesAmount":10})", true, 0, 10.0},
        {"null integer and amount", R"({"activeUsers":null,"unpaidChargesAmount":null})", true, 0, 0.0},
        {"integer amount accepted", R"({"activeUsers":7,"unpaidChargesAmount":50})", true, 7, 50.0},
        {"text for an integer key", R"({"activeUsers":"7"})", false, 0, 0},
        {"real for an integer key", R"({"activeUsers":7.5})", false, 0, 0},
        {"text amount", R"({"unpaidChargesAmount":"50"})", false, 0, 0},
        {"number for lastRefreshed", R"({"lastRefreshed":12})", false, 0, 0},
    };
    for (const Case &c : cases) {
        if (!c.readable) {
            // The exception type matters: an error of another type fails the test too.
            EXPECT_THROW(DashboardMetrics::fromJson(parse(c.json)), pagora::Exception) << c.label;
            continue;
        }
        const DashboardMetrics m = DashboardMetrics::fromJson(parse(c.json));
        EXPECT_EQ(m.activeUsers, c.activeUsers) << c.label;
        EXPECT_EQ(m.unpaidChargesAmount, c.amount) << c.label;
    }
}

TEST(DashboardMetrics, UnreadableRefreshTimeReadsNow)
{
    // Missing, null and unparsable text fall back to the current time, unlike the number 12 in the
    // table above, which throws. The result must lie between a time taken before the read and one
    // taken after it, so no fixed clock is needed.
    for (const char *json : {"{}", R"({"lastRefreshed":null})", R"({"lastRefreshed":"yesterday"})"}) {
        const QDateTime before = QDateTime::currentDateTime();
        const DashboardMetrics m = DashboardMetrics::fromJson(parse(json));
        EXPECT_GE(m.lastRefreshed, before) << json;
        EXPECT_LE(m.lastRefreshed, QDateTime::currentDateTime()) << json;
    }
}

TEST(RecentActivityItem, ReadingAuditRows)
{
    const RecentActivityItem full = RecentActivityItem::fromJson(
        parse(R"({"id":"a","admin_id":null,"action":"ISSUE_BOOK","entity_type":"LOAN","entity_id":"L-1",
                  "timestamp":"2025-03-15T04:30:00.250+00:00","details":{"title_name":"Dune"}})"));
    EXPECT_EQ(full.action, QStringLiteral("ISSUE_BOOK"));
    EXPECT_EQ(full.entityType, QStringLiteral("LOAN"));
    EXPECT_EQ(full.entityId, QStringLiteral("L-1"));
    // Compared in UTC, so the result does not depend on the time zone of the machine.
    EXPECT_EQ(full.timestamp.toUTC(), QDateTime(QDate(2025, 3, 15), QTime(4, 30, 0, 250), Qt::UTC));
    EXPECT_EQ(full.details.value(QStringLiteral("title_name")).toString(), QStringLiteral("Dune"));

    // Microseconds as the backend writes them.
    const RecentActivityItem micro =
        RecentActivityItem::fromJson(parse(R"({"timestamp":"2025-03-15T04:30:00.123456+00:00"})"));
    // QDateTime holds milliseconds, so of .123456 s the first three digits stay and the rest is
    // cut: 123 ms.
    EXPECT_EQ(micro.timestamp.toUTC().time(), QTime(4, 30, 0, 123));

    // Details that are null or a list read as an empty object, and a time that cannot be parsed
    // does not make the row fail. An absent action reads as empty text.
    for (const char *json : {R"({"details":null})", R"({"details":[1,2]})", R"({"timestamp":"soon"})"}) {
        const QDateTime before = QDateTime::currentDateTime();
        const RecentActivityItem item = RecentActivityItem::fromJson(parse(json));
        EXPECT_TRUE(item.details.isEmpty()) << json;
        EXPECT_EQ(item.action, QString()) << json;
        // The two rows without a timestamp take the current time, which cannot be earlier than the
        // moment before the read.
        if (!QByteArray(json).contains("timestamp")) {
            EXPECT_GE(item.timestamp, before) << json;
        }
    }

    // One key at a time holds the number 5 and the others are absent. Absent keys are accepted, as
    // shown above, so the throw can come only from the wrong type of that key.
    for (const char *key : {"id", "admin_id", "action", "entity_type", "entity_id", "timestamp"}) {
        QJsonObject row;
        row.insert(QLatin1String(key), 5);
        EXPECT_THROW(RecentActivityItem::fromJson(row), pagora::Exception) << key;
    }
}

TEST(TextCase, CapitalisesEachWord)
{
    // The same input goes through both functions: words is expected from capitalizeWords, code
    // from codeWords.
    struct Case {
        const char *in;
        const char *words;
        const char *code;
    };
    // capitalizeWords starts a new word only after a space, so LIBRARY_SESSION stays one word.
    // codeWords turns each underscore into a space first: a__b becomes "A  B" with both spaces
    // kept. Leading spaces also stay, and é becomes É, so the change of case is not limited to
    // ASCII.
    const Case cases[] = {
        {"LIBRARY_SESSION", "Library_session", "Library Session"},
        {"CHARGE", "Charge", "Charge"},
        {"book copy", "Book Copy", "Book Copy"},
        {"a__b", "A__b", "A  B"},
        {"", "", ""},
        {"  x", "  X", "  X"},
        {"éCOLE", "École", "École"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(text_case::capitalizeWords(QString::fromUtf8(c.in)), QString::fromUtf8(c.words)) << c.in;
        EXPECT_EQ(text_case::codeWords(QString::fromUtf8(c.in)), QString::fromUtf8(c.code)) << c.in;
    }
}

} // namespace
