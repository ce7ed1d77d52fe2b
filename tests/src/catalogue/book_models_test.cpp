// Catalogue records: decoding rows into values or failures, encodings, filter copies.
#include "async/exception.h"
#include "features/admin/models/book_models.h"
#include "qt_print.h"

#include <QJsonDocument>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Parses at the point of use. A malformed literal fails the running test with its text through
// EXPECT_EQ, but doesn't stop it: doc.object() then yields an empty object, and the decoder under
// test still runs on that.
QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

// Turns the keys into a set so that a comparison ignores order but still catches both a missing
// and an extra column in an encoded record.
QSet<QString> keysOf(const QJsonObject &o)
{
    const QStringList keys = o.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

// One row of the decoding table. The name also becomes the suffix of the generated test's name, so
// it must be unique and use just letters, digits and underscores.
struct DecodeCase {
    const char *name;
    // Returns nothing, as the decoded value is dropped: the table checks whether decoding throws,
    // and the tests further down check the values.
    std::function<void()> decode; // throws on failure
    bool fails;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecodeCase. Without it, a failing case would be printed as raw bytes instead of by name.
void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class RowDecoding : public ::testing::TestWithParam<DecodeCase> {};

// A failure must arrive as pagora::Exception. An exception of another type fails the case too, so
// an error leaking out of a decoder unwrapped doesn't count as a proper rejection.
TEST_P(RowDecoding, FailsExactlyWhenTheTableSays)
{
    const DecodeCase &c = GetParam();
    if (c.fails)
        EXPECT_THROW(c.decode(), pagora::Exception);
    else
        EXPECT_NO_THROW(c.decode());
}

// The four makers below return closures instead of decoding at once, so parsing and any throw
// happen inside the running test, not while the table is built. They capture the pointer, not the
// text, so a row must outlive the table, as string literals do.
auto category(const char *row)
{
    return [=] { Category::fromJson(json(row)); };
}
auto title(const char *row)
{
    return [=] { BookTitle::fromJson(json(row)); };
}
auto copy(const char *row)
{
    return [=] { BookCopy::fromJson(json(row)); };
}
auto entry(const char *row)
{
    return [=] { BookCatalogueEntry::fromJson(json(row)); };
}

// The four columns given to every title row that should get past the required fields, without
// braces. It is a macro because adjacent literals are joined at compile time: "{" TITLE_BASE
// R"(,"isbn":978})" becomes one object. Whatever follows it must start with a comma or the closing
// brace.
#define TITLE_BASE R"("id":"t1","title":"Dune","author":"Herbert","category_id":"c1")"

// The table fixes how strict each decoder is. Categories, titles and copies throw when a required
// column is missing, and an optional text column may be null but not a number. A catalogue entry
// requires nothing, so even {} decodes, yet a value of the wrong type still throws. The two differ
// on a category that isn't an object: a title rejects it, an entry ignores it. An incomplete
// category object fails both.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, RowDecoding,
    ::testing::Values(
        DecodeCase{"category_complete", category(R"({"id":"c","code":"GEN","name":"General"})"), false},
        DecodeCase{"category_without_code", category(R"({"id":"c","name":"General"})"), true},
        DecodeCase{"category_null_name", category(R"({"id":"c","code":"GEN","name":null})"), true},
        DecodeCase{"category_numeric_id", category(R"({"id":7,"code":"GEN","name":"General"})"), true},
        DecodeCase{"category_sequence_as_text",
                   category(R"({"id":"c","code":"GEN","name":"General","current_sequence":"4"})"), true},
        DecodeCase{"title_complete", title("{" TITLE_BASE "}"), false},
        DecodeCase{"title_without_author", title(R"({"id":"t1","title":"Dune","category_id":"c1"})"), true},
        DecodeCase{"title_null_category_id",
                   title(R"({"id":"t1","title":"Dune","author":"H","category_id":null})"), true},
        DecodeCase{"title_numeric_isbn", title("{" TITLE_BASE R"(,"isbn":978})"), true},
        DecodeCase{"title_null_publisher", title("{" TITLE_BASE R"(,"publisher":null})"), false},
        DecodeCase{"title_category_not_an_object", title("{" TITLE_BASE R"(,"categories":"GEN"})"), true},
        DecodeCase{"title_category_incomplete", title("{" TITLE_BASE R"(,"categories":{"id":"c1"}})"), true},
        DecodeCase{"title_price_garbage_never_fails", title("{" TITLE_BASE R"(,"price":{"x":1}})"), false},
        DecodeCase{"copy_complete", copy(R"({"accession_number":"GEN-01","title_id":"t1"})"), false},
        DecodeCase{"copy_without_title_id", copy(R"({"accession_number":"GEN-01"})"), true},
        DecodeCase{"copy_numeric_status", copy(R"({"accession_number":"GEN-01","title_id":"t1","status":3})"),
                   true},
        DecodeCase{"entry_empty_row", entry("{}"), false},
        DecodeCase{"entry_null_title_source", entry(R"({"accession_number":"A","book_titles":null})"), false},
        DecodeCase{"entry_numeric_location", entry(R"({"accession_number":"A","location":12})"), true},
        DecodeCase{"entry_nested_numeric_title", entry(R"({"book_titles":{"title":5}})"), true},
        DecodeCase{"entry_title_source_array", entry(R"({"book_titles":[]})"), true},
        DecodeCase{"entry_category_not_object_ignored", entry(R"({"book_titles":{"categories":"x"}})"),
                   false},
        DecodeCase{"entry_category_object_incomplete", entry(R"({"book_titles":{"categories":{"id":"c"}}})"),
                   true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CatalogueRecords, CategoryValuesEqualityAndHash)
{
    // A fractional sequence loses its fraction, 7.9 giving 7, and a missing one counts as 0. As
    // text it is rejected, as the table above shows.
    const Category c =
        Category::fromJson(json(R"({"id":"c1","code":"GEN","name":"General","current_sequence":7.9})"));
    EXPECT_EQ(c.currentSequence, 7);
    EXPECT_EQ(Category::fromJson(json(R"({"id":"c1","code":"GEN","name":"General"})")).currentSequence, 0);

    // Equality follows the id: a new name and code leave the two equal. The hashes must then agree
    // as well, or the QSet would keep both and have size 2.
    Category renamed = c;
    renamed.name = QStringLiteral("Other");
    renamed.code = QStringLiteral("OTH");
    EXPECT_EQ(c, renamed);
    EXPECT_EQ(qHash(c), qHash(renamed));
    EXPECT_EQ(QSet<Category>({c, renamed}).size(), 1);
    Category other = c;
    other.id = QStringLiteral("c2");
    EXPECT_NE(c, other);

    // The encoded keys are the ones the decoder reads, so a category survives the round trip. The
    // sequence is written already truncated, as 7.
    const QJsonObject encoded = c.toJson();
    EXPECT_EQ(keysOf(encoded), (QSet<QString>{"id", "code", "name", "current_sequence"}));
    EXPECT_EQ(encoded.value("current_sequence").toInt(), 7);
    EXPECT_EQ(Category::fromJson(encoded).name, QStringLiteral("General"));
}

TEST(CatalogueRecords, StatusTextIsUpperCasedButNotTrimmed)
{
    // The text is optional so that the cases can tell no value (nullopt) from a null QString. Both
    // end as unknown.
    struct Case {
        std::optional<QString> text;
        CopyStatus status;
    };
    // Case doesn't matter but surrounding spaces do: "issued" matches, while " ISSUED" and "ISSUED
    // " fall to unknown, just like a word outside the known set. None of these inputs throws.
    const Case cases[] = {{QStringLiteral("AVAILABLE"), CopyStatus::available},
                          {QStringLiteral("issued"), CopyStatus::issued},
                          {QStringLiteral("Reserved"), CopyStatus::reserved},
                          {QStringLiteral("lost"), CopyStatus::lost},
                          {QStringLiteral("DAMAGED"), CopyStatus::damaged},
                          {QStringLiteral(" ISSUED"), CopyStatus::unknown},
                          {QStringLiteral("ISSUED "), CopyStatus::unknown},
                          {QStringLiteral("WITHDRAWN"), CopyStatus::unknown},
                          {QString(), CopyStatus::unknown},
                          {std::nullopt, CopyStatus::unknown}};
    for (const Case &c : cases)
        EXPECT_EQ(CopyStatuses::fromString(c.text), c.status)
            << c.text.value_or(QStringLiteral("<none>")).toStdString();
    // Storing loses information here: unknown has its own label but is stored as AVAILABLE. A text
    // such as WITHDRAWN, decoded and then stored, therefore comes back as AVAILABLE.
    EXPECT_EQ(CopyStatuses::storedText(CopyStatus::unknown), QStringLiteral("AVAILABLE"));
    EXPECT_EQ(CopyStatuses::label(CopyStatus::unknown), QStringLiteral("Unknown"));
    EXPECT_EQ(CopyStatuses::label(CopyStatus::damaged), QStringLiteral("Damaged"));
}

TEST(CatalogueRecords, PriceRule)
{
    // The price is a raw JSON fragment pasted into a row, so "\"349.75\"" is a JSON string and
    // "250" a JSON number.
    struct Case {
        const char *price;
        double value;
    };
    // Numbers and numeric text are both accepted. Everything else here, from unreadable text to
    // null, a boolean or an array, gives 0 instead of an exception.
    const Case cases[] = {{"250", 250.0},   {"199.5", 199.5}, {"\"349.75\"", 349.75},
                          {"\"cheap\"", 0}, {"null", 0},      {"true", 0},
                          {"[1]", 0}};
    // Each fragment goes through both decoders, so titles and catalogue entries can't drift apart
    // in how they read a price.
    for (const Case &c : cases) {
        const QByteArray row = QByteArray("{" TITLE_BASE ",\"price\":") + c.price + "}";
        EXPECT_DOUBLE_EQ(BookTitle::fromJson(json(row.constData())).price, c.value) << c.price;
        // The price can stand alone here because an entry has no required columns. With no
        // book_titles in the row, it is read from the top level.
        const QByteArray flat = QByteArray("{\"price\":") + c.price + "}";
        EXPECT_DOUBLE_EQ(BookCatalogueEntry::fromJson(json(flat.constData())).price, c.value) << c.price;
    }
    EXPECT_DOUBLE_EQ(BookTitle::fromJson(json("{" TITLE_BASE "}")).price, 0);
}

TEST(CatalogueRecords, TitleDecodesCategoryAndCountsAndEncodesTenColumns)
{
    // The counts 4 and 2 are passed as arguments beside the row, total first, then available; the
    // row itself holds neither.
    const BookTitle t = BookTitle::fromJson(
        json("{" TITLE_BASE R"(,"isbn":"978-0","categories":{"id":"c1","code":"SF","name":"Fiction"}})"), 4,
        2);
    // ASSERT, not EXPECT, because the next line dereferences the category and must not run without
    // one.
    ASSERT_TRUE(t.category);
    EXPECT_EQ(t.category->code, QStringLiteral("SF"));
    EXPECT_EQ(t.totalCopies, 4);
    EXPECT_EQ(t.availableCopies, 2);
    EXPECT_FALSE(t.publisher);

    const QJsonObject encoded = t.toJson();
    // The counts and the nested category are left out of the encoding; category_id alone carries
    // the link. An absent publisher is still written, as an explicit null.
    EXPECT_EQ(keysOf(encoded), (QSet<QString>{"id", "title", "author", "publisher", "price", "category_id",
                                              "language", "subject", "isbn", "image_url"}));
    EXPECT_TRUE(encoded.value("publisher").isNull());
    EXPECT_EQ(encoded.value("isbn").toString(), QStringLiteral("978-0"));
}

TEST(CatalogueRecords, CopyDecodesAndEncodes)
{
    // A status text that isn't recognised decodes to unknown, whereas a numeric one throws in the
    // table above.
    const BookCopy c = BookCopy::fromJson(
        json(R"({"accession_number":"GEN-01","title_id":"t1","status":"weird","condition":"POOR"})"));
    EXPECT_EQ(c.status, CopyStatus::unknown);
    EXPECT_FALSE(c.location);
    const QJsonObject encoded = c.toJson();
    // The condition is in the row but not among the encoded keys, so encoding a copy doesn't carry
    // it. The unknown status goes out as AVAILABLE, replacing "weird".
    EXPECT_EQ(keysOf(encoded), (QSet<QString>{"accession_number", "title_id", "location", "status"}));
    EXPECT_EQ(encoded.value("status").toString(), QStringLiteral("AVAILABLE"));
    EXPECT_TRUE(encoded.value("location").isNull());
}

TEST(CatalogueRecords, EntryTakesTitleFieldsFromNestedOrFlatSource)
{
    // The row's title_id (t9) and the nested id (t1) differ on purpose, so the check below shows
    // which one wins. The price is text to cover that path through the nested source too.
    const BookCatalogueEntry nested = BookCatalogueEntry::fromJson(json(R"({
        "accession_number":"GEN-07","title_id":"t9","location":"Shelf 2","status":"issued","condition":"FAIR",
        "book_titles":{"id":"t1","title":"Dune","author":"Herbert","publisher":"Ace","price":"450",
                       "category_id":"c1","language":"English","subject":"SF","isbn":"978","image_url":"u",
                       "categories":{"id":"c1","code":"SF","name":"Fiction","current_sequence":3}}})"));
    EXPECT_EQ(nested.accessionNumber, QStringLiteral("GEN-07"));
    EXPECT_EQ(nested.titleId, QStringLiteral("t9")); // the row's own title_id first
    EXPECT_EQ(nested.title, QStringLiteral("Dune"));
    EXPECT_EQ(nested.publisher, QStringLiteral("Ace"));
    EXPECT_DOUBLE_EQ(nested.price, 450);
    ASSERT_TRUE(nested.category);
    EXPECT_EQ(nested.category->currentSequence, 3);
    EXPECT_EQ(nested.status, CopyStatus::issued);
    EXPECT_EQ(nested.condition, QStringLiteral("FAIR"));

    // The flat encoding: 14 keys, no category; decoding it gives the same entry without it.
    const QJsonObject flat = nested.toJson();
    EXPECT_EQ(keysOf(flat), (QSet<QString>{"accession_number", "title_id", "title", "author", "publisher",
                                           "price", "category_id", "language", "subject", "isbn", "image_url",
                                           "location", "condition", "status"}));
    EXPECT_EQ(flat.value("status").toString(), QStringLiteral("ISSUED"));
    // The flat row has no book_titles, so the title fields are now taken from the row itself.
    const BookCatalogueEntry again = BookCatalogueEntry::fromJson(flat);
    EXPECT_EQ(again.title, nested.title);
    EXPECT_EQ(again.titleId, nested.titleId);
    EXPECT_EQ(again.location, nested.location);
    EXPECT_EQ(again.isbn, nested.isbn);
    EXPECT_FALSE(again.category);

    // Fall-backs: book_code, the source's id.
    const BookCatalogueEntry fallback =
        BookCatalogueEntry::fromJson(json(R"({"book_code":"OLD-3","book_titles":{"id":"t4","title":"X"}})"));
    EXPECT_EQ(fallback.accessionNumber, QStringLiteral("OLD-3"));
    EXPECT_EQ(fallback.titleId, QStringLiteral("t4"));
    EXPECT_EQ(fallback.status, CopyStatus::unknown);
    // With neither accession_number nor book_code the number is empty, not an error. QString
    // compares null and empty as equal, so this doesn't tell the two apart.
    EXPECT_EQ(BookCatalogueEntry::fromJson(json(R"({"title":"Y"})")).accessionNumber, QString());

    // A copy whose title is hidden keeps its own fields.
    const BookCatalogueEntry orphan = BookCatalogueEntry::fromJson(json(
        R"({"accession_number":"GEN-2","location":"L","condition":"GOOD","status":"LOST","book_titles":null})"));
    EXPECT_EQ(orphan.title, QString());
    EXPECT_EQ(orphan.author, QString());
    EXPECT_EQ(orphan.categoryId, QString());
    EXPECT_FALSE(orphan.category);
    EXPECT_DOUBLE_EQ(orphan.price, 0);
    EXPECT_EQ(orphan.location, QStringLiteral("L"));
    EXPECT_EQ(orphan.condition, QStringLiteral("GOOD"));
    EXPECT_EQ(orphan.status, CopyStatus::lost);

    // copyWith returns a new entry with the given status and leaves its source alone: nested is
    // still issued afterwards.
    const BookCatalogueEntry damaged = nested.copyWith(CopyStatus::damaged);
    EXPECT_EQ(damaged.status, CopyStatus::damaged);
    EXPECT_EQ(damaged.title, nested.title);
    EXPECT_EQ(nested.status, CopyStatus::issued);
}

TEST(CatalogueRecords, FilterCopiesKeepSortAndPageSize)
{
    BooksFilter f;
    EXPECT_EQ(f.availability, QStringLiteral("ALL"));
    EXPECT_EQ(f.pageSize, 20);
    // Values other than the defaults, so that a copy which fell back to a page size of 20 would be
    // noticed.
    f.pageSize = 25;
    f.page = 3;

    // Fields left out of the braces keep the source's values. Designated initializers must follow
    // the declaration order of the fields, so reordering those breaks these calls.
    const BooksFilter withCategory = f.copyWith({.categoryId = QStringLiteral("c1")});
    EXPECT_EQ(withCategory.categoryId, QStringLiteral("c1"));
    EXPECT_EQ(withCategory.page, 3);
    EXPECT_EQ(withCategory.pageSize, 25);

    // The flag is needed because leaving categoryId out means keeping it, as the search-only copy
    // below shows with c1. When both are given, clearing wins over the new c2.
    const BooksFilter cleared =
        withCategory.copyWith({.categoryId = QStringLiteral("c2"), .clearCategory = true});
    EXPECT_FALSE(cleared.categoryId);
    EXPECT_EQ(withCategory.copyWith({.searchQuery = QStringLiteral("x")}).categoryId, QStringLiteral("c1"));

    // Page 0 must be taken as a given value, not as "unchanged": the source is on page 3, and the
    // copy has to land on 0.
    const BooksFilter moved =
        f.copyWith({.searchQuery = QStringLiteral("q"), .availability = QStringLiteral("LOST"), .page = 0});
    EXPECT_EQ(moved.searchQuery, QStringLiteral("q"));
    EXPECT_EQ(moved.availability, QStringLiteral("LOST"));
    EXPECT_EQ(moved.page, 0);
    EXPECT_EQ(moved.pageSize, 25);
    EXPECT_EQ(f.copyWith({}), f);
    EXPECT_NE(moved, f);
}

TEST(CatalogueRecords, ActionResults)
{
    // A result carries one text, never both: success fills message and leaves error unset, and
    // failure does the reverse.
    const BookActionResult ok = BookActionResult::ok(QStringLiteral("Done."));
    EXPECT_TRUE(ok.success);
    EXPECT_EQ(ok.message, QStringLiteral("Done."));
    EXPECT_FALSE(ok.error);
    const BookActionResult fail = BookActionResult::fail(QStringLiteral("No."));
    EXPECT_FALSE(fail.success);
    EXPECT_FALSE(fail.message);
    EXPECT_EQ(fail.error, QStringLiteral("No."));
}

} // namespace
