// Charge rows as the backend sends them, the filter's copies and the list search.
#include "features/admin/models/charge_models.h"
#include "features/admin/repositories/charges_repository.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Text that does not parse gives an empty object instead of an error, so a row literal has to be
// valid JSON for its case to test the column it is about.
QJsonObject row(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Shared by the decoding and the search test, so a changed name, title, reason or number has to be
// followed up in both. The amount is text, the date has microseconds and an offset, and the
// member, recorder and book title sit in nested objects.
const char *fullRow = R"({"id":"c1","user_id":"u1","accession_number":"PHY-0001","recorded_by_admin_id":"a1",
  "amount":"150.50","reason":"Damaged Book: torn","admin_notes":null,"date":"2025-03-01T10:00:00.123456+00:00",
  "status":"unpaid","profiles":{"id":"u1","library_id":"2025lib07","full_name":"Asha Rao","role":"STUDENT",
  "department":null,"batch_year":"2025"},"recorder":{"id":"a1","full_name":"Desk Officer"},
  "book_copies":{"accession_number":"PHY-0001","book_titles":{"title":"Optics"}}})";

TEST(ChargeItem, DecodesAFullRow)
{
    const ChargeItem c = ChargeItem::fromJson(row(fullRow));
    EXPECT_EQ(c.id, "c1");
    EXPECT_DOUBLE_EQ(c.amount, 150.5);
    EXPECT_EQ(c.status, ChargeStatus::unpaid);
    EXPECT_EQ(c.userFullName, QStringLiteral("Asha Rao"));
    EXPECT_EQ(c.userLibraryId, QStringLiteral("2025lib07"));
    EXPECT_EQ(c.userRole, QStringLiteral("STUDENT"));
    EXPECT_EQ(c.recordedByName, QStringLiteral("Desk Officer"));
    EXPECT_EQ(c.bookTitle, QStringLiteral("Optics"));
    EXPECT_EQ(c.accessionNumber, QStringLiteral("PHY-0001"));
    EXPECT_FALSE(c.adminNotes);
    // Milliseconds are the finest step QDateTime keeps, so .123456 seconds is expected as 123.
    // Converting to UTC keeps the check independent of the machine's time zone.
    EXPECT_EQ(c.date.toUTC(), QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0, 123), Qt::UTC));
    // The decoded date must already be in local time, although the row gives it with a UTC offset.
    EXPECT_EQ(c.date.timeSpec(), Qt::LocalTime);
}

// Separates columns that fall back to a default from those that reject the row. Amount, reason and
// status tolerate missing values; the three ids and the date do not.
TEST(ChargeItem, LenientAndStrictColumns)
{
    struct Case {
        const char *label;
        const char *json;
        double amount;
        QString reason;
        ChargeStatus status;
    };
    // An amount that is null or not numeric becomes 0, a missing reason becomes "Charge", and a
    // status that is absent or not recognised becomes unknown. An embed of the wrong kind, such as
    // an array for profiles, counts as absent and does not spoil the row.
    const Case cases[] = {
        {"number amount", R"({"id":"c","user_id":"u","recorded_by_admin_id":"a","date":"2025-01-01T00:00:00Z",
           "amount":20,"reason":"Lost book","status":"PAID"})",
         20, "Lost book", ChargeStatus::paid},
        {"null amount, no reason", R"({"id":"c","user_id":"u","recorded_by_admin_id":"a",
           "date":"2025-01-01T00:00:00Z","amount":null})",
         0, "Charge", ChargeStatus::unknown},
        {"text that is no number", R"({"id":"c","user_id":"u","recorded_by_admin_id":"a",
           "date":"2025-01-01T00:00:00Z","amount":"ten","status":"WAIVED"})",
         0, "Charge", ChargeStatus::unknown},
        {"embeds that are no objects", R"({"id":"c","user_id":"u","recorded_by_admin_id":"a",
           "date":"2025-01-01T00:00:00Z","amount":"5","profiles":[],"recorder":null,
           "book_copies":{"book_titles":"x"}})",
         5, "Charge", ChargeStatus::unknown},
    };
    for (const Case &c : cases) {
        const ChargeItem item = ChargeItem::fromJson(row(c.json));
        EXPECT_DOUBLE_EQ(item.amount, c.amount) << c.label;
        EXPECT_EQ(item.reason, c.reason) << c.label;
        EXPECT_EQ(item.status, c.status) << c.label;
        // None of the rows holds a usable embed, so these fields must stay unset instead of
        // becoming empty text.
        EXPECT_FALSE(item.bookTitle) << c.label;
        EXPECT_FALSE(item.userFullName) << c.label;
    }

    // Here a wrong type is an error where absence may not be: a missing reason falls back to
    // "Charge", but the number 3 as reason throws. Likewise profiles given as an array is ignored,
    // while a profiles object with a numeric batch_year makes the whole row fail.
    const char *broken[] = {
        R"({"id":"c","user_id":"u","recorded_by_admin_id":null,"date":"2025-01-01T00:00:00Z"})",
        R"({"id":"c","recorded_by_admin_id":"a","date":"2025-01-01T00:00:00Z"})",
        R"({"id":7,"user_id":"u","recorded_by_admin_id":"a","date":"2025-01-01T00:00:00Z"})",
        R"({"id":"c","user_id":"u","recorded_by_admin_id":"a","date":"yesterday"})",
        R"({"id":"c","user_id":"u","recorded_by_admin_id":"a","date":"2025-01-01T00:00:00Z","reason":3})",
        R"({"id":"c","user_id":"u","recorded_by_admin_id":"a","date":"2025-01-01T00:00:00Z",
            "profiles":{"batch_year":2025}})",
    };
    for (const char *json : broken)
        EXPECT_ANY_THROW(ChargeItem::fromJson(row(json))) << json;
}

// Status and type are passed as functions because an optional value alone could not tell "leave as
// is" from "set to nothing". Leaving the function out keeps the field; a function that returns an
// empty optional clears it.
TEST(ChargeFilter, CopiesCanClearStatusAndType)
{
    const ChargeFilter start;
    const ChargeFilter set = start.copyWith(
        QStringLiteral("asha"), [] { return ChargeStatus::paid; },
        [] { return std::optional<QString>(QStringLiteral("LOST")); });
    EXPECT_EQ(set.searchQuery, "asha");
    EXPECT_EQ(set.status, ChargeStatus::paid);
    EXPECT_EQ(set.typeFilter, QStringLiteral("LOST"));
    const ChargeFilter kept = set.copyWith();
    EXPECT_EQ(kept.status, ChargeStatus::paid);
    EXPECT_EQ(kept.typeFilter, QStringLiteral("LOST"));
    // The empty first argument is no function, so it means keep: the search text "asha" survives
    // while the other two fields are cleared.
    const ChargeFilter cleared = set.copyWith(
        std::nullopt, [] { return std::optional<ChargeStatus>(); }, [] { return std::optional<QString>(); });
    EXPECT_EQ(cleared.searchQuery, "asha");
    EXPECT_FALSE(cleared.status);
    EXPECT_FALSE(cleared.typeFilter);
}

TEST(ChargeSearch, TrimsLowerCasesAndLooksAtFiveFields)
{
    const ChargeItem full = ChargeItem::fromJson(row(fullRow));
    // Has no member, copy or reason, so the search has to cope with unset fields, and its reason
    // decodes to the default "Charge".
    const ChargeItem bare = ChargeItem::fromJson(
        row(R"({"id":"c2","user_id":"u","recorded_by_admin_id":"a","date":"2025-01-01T00:00:00Z"})"));
    const QList<ChargeItem> items{full, bare};
    struct Case {
        QString query;
        QStringList ids;
    };
    // The first five queries each hit a different field of c1: library id, name, accession number,
    // title and reason. "charge" finds only c2, through its default reason, since c1's reason does
    // not contain the word. A query of blanks trims to nothing and keeps all rows in their order.
    const Case cases[] = {
        {QStringLiteral("  2025LIB07 "), {"c1"}}, {QStringLiteral("asha"), {"c1"}},
        {QStringLiteral("phy-0001"), {"c1"}},     {QStringLiteral("OPTICS"), {"c1"}},
        {QStringLiteral("torn"), {"c1"}},         {QStringLiteral("charge"), {"c2"}},
        {QStringLiteral("   "), {"c1", "c2"}},    {QStringLiteral("nobody"), {}},
    };
    for (const Case &c : cases) {
        QStringList ids;
        for (const ChargeItem &i : SupabaseChargesRepository::applySearch(items, c.query))
            ids << i.id;
        EXPECT_EQ(ids, c.ids) << c.query.toStdString();
    }
}

} // namespace
