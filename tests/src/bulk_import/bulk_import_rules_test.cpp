/*
 * Checks the rules that turn sheet cells into import rows, then the records an import leaves
 * behind: job JSON, stored history, the credentials CSV and generated passwords. The row tests
 * pass small in-memory sheets through the same two steps, finding columns from a normalized header
 * and then validating the rows against stored data. The history tests write real preferences,
 * redirected to a file in a temporary folder for each test. Most expected texts are compared in
 * full, so a change of wording in the rules shows up here.
 */
#include "async/testing.h"
#include "core/config/app_preferences.h"
#include "features/admin/repositories/bulk_operations_repository.h"
#include "qt_print.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The order is the one the "Must be one of" message lists. The last code is stored padded and in
// lower case on purpose, to show that both sides are normalized before they are compared.
const QList<Category> categories = {
    {"id-sci", "SCI", "Science", 4}, {"id-law", "LAW", "Law", 1}, {"id-art", " art ", "Art", 0}};

// Column lookup gets trimmed, lower-case names, so the header is prepared here. The sheet itself
// goes on whole, header included, which is what lets row numbers match the spreadsheet. It must
// have at least a header row, because first() needs one.
QList<BookImportRow> books(const SheetRows &sheet, const QList<StoredTitle> &titles = {})
{
    QStringList header;
    for (const QString &cell : sheet.first())
        header.append(cell.trimmed().toLower());
    return BulkSheetRules::validateBooks(sheet, BulkSheetRules::bookColumns(header), categories, titles);
}

// IDs in existing are given in lower case, the form the rules compare in.
QList<UserImportRow> users(const SheetRows &sheet, const QSet<QString> &existing = {})
{
    QStringList header;
    for (const QString &cell : sheet.first())
        header.append(cell.trimmed().toLower());
    return BulkSheetRules::validateUsers(sheet, BulkSheetRules::userColumns(header), existing);
}

// Catches only the format error. Another exception escapes and fails the test, and the marker text
// keeps "nothing thrown" apart from any real message.
QString formatErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const SheetFormatError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

TEST(BookHeader, AliasesByPreferenceNotPosition)
{
    const BookSheetColumns c =
        BulkSheetRules::bookColumns({"book title", "title", "author(s)", "cat", "qty"});
    // "title" wins at index 1 although "book title" stands before it: the order of the aliases
    // decides, not the order of the columns.
    EXPECT_EQ(c.title, 1);
    EXPECT_EQ(c.author, 2);
    EXPECT_EQ(c.category, 3);
    EXPECT_EQ(c.quantity, 4);
    // An optional column that is absent gives -1, while a missing required one throws, as below.
    EXPECT_EQ(c.price, -1);
    EXPECT_EQ(formatErrorOf([] {
                  BulkSheetRules::bookColumns({"title", "author"});
              }),
              QStringLiteral("Required columns missing. Spreadsheet must have \"Title\", \"Author\", and "
                             "\"Category Code\" headers."));
    EXPECT_EQ(formatErrorOf([] { BulkSheetRules::userColumns({"role"}); }),
              QStringLiteral("Required column missing. Spreadsheet must have a \"Full Name\" header."));
}

TEST(BookCells, QuantityAndPrice)
{
    // Whatever is not a whole number of at least 1 counts as one copy, so a bad quantity never
    // makes a row invalid.
    const QList<QPair<QString, int>> quantities = {{"0", 1}, {"-3", 1}, {"two", 1},
                                                   {"", 1},  {"5", 5},  {"1000", 1000}};
    for (const auto &[text, value] : quantities)
        EXPECT_EQ(BulkSheetRules::parseQuantity(text), value) << text.toStdString();
    // Currency sign and grouping commas are dropped wherever they stand, so "₹1,25.50" reads as
    // 125.50. A minus sign does not survive either, and text that still is no number gives 0.
    const QList<QPair<QString, double>> prices = {
        {QStringLiteral("₹1,25.50"), 125.5}, {"abc", 0}, {"1.2.3", 0}, {"", 0}, {"-40", 40}, {"499.00", 499}};
    for (const auto &[text, value] : prices)
        EXPECT_DOUBLE_EQ(BulkSheetRules::parsePrice(text), value) << text.toStdString();
}

struct BookCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores
    // and must differ from case to case.
    const char *name;
    QStringList cells; // title, author, category
    BulkRowStatus status;
    QString message;
};

class BookChecks : public testing::TestWithParam<BookCase> {};

// The case is always sheet row 3, after a fixed valid row for Dune that the duplicate cases can
// collide with.
TEST_P(BookChecks, FirstFailingCheckWins)
{
    const SheetRows sheet{{"Title", "Author", "Category Code"}, {"Dune", "Herbert", "SCI"}, GetParam().cells};
    const QList<BookImportRow> rows = books(sheet);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).status, GetParam().status);
    // An absent message and an empty one look the same here, so "" in a case stands for no
    // message.
    EXPECT_EQ(rows.at(1).message.value_or(QString()), GetParam().message);
    EXPECT_EQ(rows.at(1).rowNumber, 3);
}

// The checks run in the order title, author, code present, code known, duplicate. A duplicate
// needs title, author and category to agree, ignoring case: Dune under LAW is a different book
// from Dune under SCI. MissingCode has only two cells, so a short row reads as if its missing
// cells were empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, BookChecks,
    testing::Values(
        BookCase{"MissingTitle", {"", "Y", "SCI"}, BulkRowStatus::invalid, "Missing book title"},
        BookCase{"MissingAuthor", {"X", "", "SCI"}, BulkRowStatus::invalid, "Missing author name"},
        BookCase{"MissingCode", {"X", "Y"}, BulkRowStatus::invalid, "Missing category code"},
        BookCase{"UnknownCodeListsAllInOrder",
                 {"X", "Y", "zz"},
                 BulkRowStatus::invalid,
                 "Invalid category code \"ZZ\". Must be one of: SCI, LAW, ART"},
        BookCase{
            "SameTitleOtherCaseIsDuplicate",
            {"DUNE", "herbert", "sci"},
            BulkRowStatus::duplicate,
            "Duplicate title in spreadsheet. Multiple copies should be specified in the Quantity column."},
        BookCase{"SameTitleOtherCodeIsNoDuplicate", {"Dune", "Herbert", "LAW"}, BulkRowStatus::valid, ""},
        BookCase{"TrimmedStoredCodeMatches", {"Y", "Z", "Art"}, BulkRowStatus::valid, ""}),
    [](const testing::TestParamInfo<BookCase> &info) { return std::string(info.param.name); });

TEST(BookRows, DefaultsBlankRowsAndOptionalTexts)
{
    const SheetRows sheet{{"Title", "Author", "Category", "Language", "ISBN"},
                          {"A", "B", "SCI", "", "123"},
                          {"  ", "", ""},
                          {"C", "D", "LAW"}};
    const QList<BookImportRow> rows = books(sheet);
    // The blank row is dropped but keeps its place in the numbering, so C is reported as row 4,
    // where the user finds it in the sheet.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).language, QStringLiteral("English"));
    EXPECT_EQ(rows.at(0).isbn, QStringLiteral("123"));
    EXPECT_EQ(rows.at(0).quantity, 1);
    EXPECT_EQ(rows.at(0).price, 0);
    EXPECT_EQ(rows.at(1).rowNumber, 4);
    EXPECT_EQ(rows.at(1).language, QStringLiteral("English")); // short row, column present
    EXPECT_FALSE(rows.at(1).isbn.has_value());

    // Without a Language column the field stays unset; the English default applies only when the
    // column exists and the cell is empty.
    const QList<BookImportRow> noLanguage = books({{"Title", "Author", "Category"}, {"A", "B", "SCI"}});
    EXPECT_FALSE(noLanguage.at(0).language.has_value());
    // A sheet with only a header is no error at this level, just no rows.
    EXPECT_TRUE(books({{"Title", "Author", "Category"}}).isEmpty());
}

TEST(BookRows, ExistingTitlesByNameOrIsbnTakeTheEarlierHit)
{
    // Fields are id, title, author, category id and ISBN. A sheet row's code is turned into the
    // category id before it is compared, so SCI looks for id-sci.
    const QList<StoredTitle> titles = {
        {"t0", "Other", "Someone", "id-law", "978-X"},
        {"t1", "dune", "HERBERT", "id-sci", ""},
        {"t2", "Dune", "Herbert", "id-sci", ""},
        {"t3", "Dune", "Herbert", "id-law", "999"},
    };
    const SheetRows sheet{{"Title", "Author", "Category", "ISBN", "Quantity"},
                          {"Dune", "Herbert", "SCI", "", "3"},
                          {"Unrelated", "Person", "ART", "978-x", "1"},
                          {"Dune", "Herbert", "LAW", "978-X", "2"},
                          {"New", "Book", "SCI", "", ""}};
    const QList<BookImportRow> rows = books(sheet, titles);
    ASSERT_EQ(rows.size(), 4);
    // t1 and t2 both match by name when case is ignored, and the earlier one is taken.
    EXPECT_EQ(rows.at(0).existingTitleId, QStringLiteral("t1"));
    EXPECT_EQ(rows.at(0).message,
              QStringLiteral("Existing bibliographic title found. Will add 3 new physical copy(ies)."));
    // The ISBN match ignores case and also disregards title, author and category, which all differ
    // here.
    EXPECT_EQ(rows.at(1).existingTitleId, QStringLiteral("t0")); // by ISBN alone
    EXPECT_EQ(rows.at(2).existingTitleId, QStringLiteral("t0")); // ISBN hit t0 comes before name hit t3
    // The blank ISBN of this row must not match the blank ones stored with t1 and t2.
    EXPECT_FALSE(rows.at(3).isExistingTitle);
    EXPECT_FALSE(rows.at(3).message.has_value());

    const BulkValidationSummary s = BulkValidationSummary::ofBooks(rows);
    // Four rows, all valid, three on existing titles. Copies are 3 + 1 + 2 + 1 = 7, the blank
    // quantity counting as 1.
    EXPECT_EQ(s, (BulkValidationSummary{4, 4, 0, 0, 3, 7}));
}

struct UserCase {
    const char *name;
    QStringList cells; // full name, role, library id, department, batch
    BulkRowStatus status;
    QString message;
};

class UserChecks : public testing::TestWithParam<UserCase> {};

// The row before the case reserves 2026lib01, and fac07 is already stored, so a case can collide
// with either. Both are in lower case while the cases use capitals.
TEST_P(UserChecks, Messages)
{
    const SheetRows sheet{{"Full Name", "Role", "Library ID", "Department", "Batch Year"},
                          {"First", "student", "2026lib01"},
                          GetParam().cells};
    const QList<UserImportRow> rows = users(sheet, {"fac07"});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).status, GetParam().status);
    EXPECT_EQ(rows.at(1).message.value_or(QString()), GetParam().message);
}

// MissingName also carries a taken ID, which shows that the name is checked first. The messages
// quote the ID as the sheet spells it, not in the form used for comparing.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserChecks,
    testing::Values(
        UserCase{"MissingName", {"", "FACULTY", "FAC07"}, BulkRowStatus::invalid, "Missing user full name"},
        UserCase{"TakenInDatabase",
                 {"B", "FACULTY", "FAC07"},
                 BulkRowStatus::duplicate,
                 "Library ID \"FAC07\" already exists in database"},
        UserCase{"TakenEarlierInSheet",
                 {"B", "", "2026LIB01"},
                 BulkRowStatus::duplicate,
                 "Duplicate Library ID \"2026LIB01\" within spreadsheet"},
        UserCase{"NoIdIsValid", {"B"}, BulkRowStatus::valid, ""}),
    [](const testing::TestParamInfo<UserCase> &info) { return std::string(info.param.name); });

TEST(UserRows, RolesAndStudentOnlyFields)
{
    const SheetRows sheet{{"Name", "Type", "Dept", "Year", "ID"},
                          {"A", "faculty", "Law", "2020", "F1"},
                          {"B", "ADMIN", "Law", "2020"},
                          {"", "", "", "", "X1"},
                          {"C", "", "", "", "x1"}};
    const QList<UserImportRow> rows = users(sheet);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).role, QStringLiteral("FACULTY"));
    // Department and batch are kept for students only, so the filled cells of a faculty row are
    // dropped.
    EXPECT_FALSE(rows.at(0).department.has_value());
    EXPECT_FALSE(rows.at(0).batchYear.has_value());
    EXPECT_EQ(rows.at(0).assignedLibraryId, QStringLiteral("F1"));
    // A role the import does not accept falls back to STUDENT, so a sheet cannot create an admin.
    EXPECT_EQ(rows.at(1).role, QStringLiteral("STUDENT"));
    EXPECT_EQ(rows.at(1).department, QStringLiteral("Law"));
    EXPECT_EQ(rows.at(1).batchYear, QStringLiteral("2020"));
    EXPECT_EQ(rows.at(2).status, BulkRowStatus::invalid);
    EXPECT_EQ(rows.at(3).status, BulkRowStatus::valid); // the nameless row reserved nothing
    // Comparison ignores case, but the assigned ID keeps the spelling of the sheet.
    EXPECT_EQ(rows.at(3).assignedLibraryId, QStringLiteral("x1"));
    EXPECT_EQ(users({{"Full Name"}, {"Z"}}).at(0).role, QStringLiteral("STUDENT"));
}

TEST(JobRecord, JsonRoundTripAndLenientRead)
{
    BulkImportJob job;
    job.id = "job_1";
    job.type = BulkImportType::users;
    job.fileName = "u.csv";
    job.startTime = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 120));
    job.status = BulkJobStatus::completedWithErrors;
    job.totalRecords = 3;
    job.errorLogs = {"Row 2 (A): x"};
    const QJsonObject json = job.toJson();
    // Unset values are written as null, not left out, so the number of keys stays the same for
    // every job.
    EXPECT_EQ(json.size(), 14);
    // Written with milliseconds and no zone suffix; without the milliseconds the start time would
    // not survive the round trip.
    EXPECT_EQ(json.value("start_time").toString(), QStringLiteral("2026-03-01T09:05:07.120"));
    EXPECT_TRUE(json.value("admin_name").isNull());
    EXPECT_TRUE(json.value("completion_time").isNull());
    EXPECT_EQ(json.value("status").toString(), QStringLiteral("completedWithErrors"));
    const BulkImportJob back = BulkImportJob::fromJson(json);
    EXPECT_EQ(back.startTime, job.startTime);
    EXPECT_EQ(back.status, job.status);
    EXPECT_EQ(back.errorLogs, job.errorLogs);

    // Each field is off in its own way: an inexact type, a count written as a decimal, a status in
    // another spelling, an unreadable time, a number among the logs and no file name.
    const QJsonObject loose = QJsonDocument::fromJson(R"({"id":"j","type":"USERS_X","total_records":12.0,
        "status":"COMPLETED_WITH_ERRORS","start_time":"not a time","error_logs":["a",3]})")
                                  .object();
    // An unreadable start time falls back to the moment of reading, so the lower bound has to be
    // taken before fromJson runs.
    const QDateTime before = QDateTime::currentDateTime();
    const BulkImportJob read = BulkImportJob::fromJson(loose);
    EXPECT_EQ(read.type, BulkImportType::users);
    EXPECT_EQ(read.totalRecords, 12);
    EXPECT_EQ(read.status, BulkJobStatus::completedWithErrors);
    EXPECT_GE(read.startTime, before);
    EXPECT_EQ(read.fileName, QStringLiteral("import_file"));
    EXPECT_EQ(read.errorLogs, (QStringList{"a", "3"}));
    // An unknown status becomes pending. Only a missing id or type makes the record unreadable, as
    // the two throws below show.
    EXPECT_EQ(BulkImportJob::fromJson(QJsonObject{{"id", "j"}, {"type", "book"}, {"status", "odd"}}).status,
              BulkJobStatus::pending);
    EXPECT_THROW(BulkImportJob::fromJson(QJsonObject{{"type", "books"}}), std::exception);
    EXPECT_THROW(BulkImportJob::fromJson(QJsonObject{{"id", "j"}}), std::exception);
}

class History : public testing::Test {
protected:
    // The preferences file is shared by the whole process, so it is redirected for each test.
    // TearDown ends that before dir, a member, is destroyed and removes the folder.
    void SetUp() override { AppPreferences::setFileForTesting(dir.filePath("prefs.ini")); }
    void TearDown() override { AppPreferences::setFileForTesting({}); }
    // The minute goes straight into a QTime, so it has to stay below 60; the tests use 0 to 50.
    static BulkImportJob job(const QString &id, int minute)
    {
        BulkImportJob j;
        j.id = id;
        j.startTime = QDateTime(QDate(2026, 1, 1), QTime(10, minute));
        return j;
    }
    QTemporaryDir dir;
};

TEST_F(History, OneEntryPerRunNewestSavedFirstAtMostFifty)
{
    BulkImportJob run = job("run", 0);
    SupabaseBulkOperationsRepository::saveJobNow(run);
    run.successfulRecords = 5;
    // Saving the same id again replaces the entry instead of adding a second one.
    SupabaseBulkOperationsRepository::saveJobNow(run);
    QList<BulkImportJob> read = SupabaseBulkOperationsRepository::readHistoryNow();
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.at(0).successfulRecords, 5);

    // With "run" already stored this makes 51 entries, one over the limit, and the oldest save
    // falls off the end.
    for (int i = 1; i <= 50; ++i)
        SupabaseBulkOperationsRepository::saveJobNow(job(QStringLiteral("j%1").arg(i), i));
    read = SupabaseBulkOperationsRepository::readHistoryNow();
    ASSERT_EQ(read.size(), 50);
    EXPECT_EQ(read.first().id, QStringLiteral("j50"));
    EXPECT_EQ(read.last().id, QStringLiteral("j1")); // "run" was pushed out
}

TEST_F(History, RunSavesInPassingAndWaitsForItsLastState)
{
    SupabaseBulkOperationsRepository repo(nullptr);
    BulkImportJob run = job("long", 0);
    run.status = BulkJobStatus::processing;
    // Imitates a long run that saves after each refused row with a growing log. Row numbers start
    // at 2, after the header.
    for (int i = 1; i <= 200; ++i) {
        run.failedRecords = i;
        run.errorLogs.append(QStringLiteral("Row %1 (T): refused").arg(i + 1));
        pagora::testing::runTask(repo.saveImportJob(run));
    }
    // Moving from processing to failed marks the end of the run. This is the save whose content
    // must be on disk when its task finishes.
    run.status = BulkJobStatus::failed;
    pagora::testing::runTask(repo.saveImportJob(run));

    // The last state is on disk once its save returns, as one entry.
    const QList<BulkImportJob> read = SupabaseBulkOperationsRepository::readHistoryNow();
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.at(0).status, BulkJobStatus::failed);
    EXPECT_EQ(read.at(0).failedRecords, 200);
    EXPECT_EQ(read.at(0).errorLogs, run.errorLogs);
}

TEST_F(History, UnreadableEntriesSkippedThenDropped)
{
    {
        // The inner scope releases the settings object before the history is read, so the values
        // are written out by then.
        auto settings = AppPreferences::open();
        settings->setValue(SupabaseBulkOperationsRepository::historyKey,
                           QStringList{"not json", R"({"type":"books"})",
                                       QString::fromUtf8(QJsonDocument(job("ok", 1).toJson()).toJson())});
    }
    // Of the three entries the text is no JSON and the object lacks an id, which leaves one
    // readable job. Reading skips the others without failing.
    EXPECT_EQ(SupabaseBulkOperationsRepository::readHistoryNow().size(), 1);
    // A save rewrites the stored list, and this is when the entry that is no JSON disappears.
    SupabaseBulkOperationsRepository::saveJobNow(job("next", 2));
    auto settings = AppPreferences::open();
    const QStringList stored = settings->value(SupabaseBulkOperationsRepository::historyKey).toStringList();
    EXPECT_EQ(stored.size(), 3); // the id-less object decodes and stays; the text is gone
    const QList<BulkImportJob> read = SupabaseBulkOperationsRepository::readHistoryNow();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0).id, QStringLiteral("next"));
}

TEST(CredentialsReport, FieldsCannotShiftColumns)
{
    // Quotes in the name and a comma in the ID are what could break a line apart.
    UserImportRow failed;
    failed.rowNumber = 4;
    failed.fullName = "Ann \"A\" Lee";
    failed.role = "STUDENT";
    failed.libraryId = "x,\"y\"";
    failed.status = BulkRowStatus::duplicate;
    UserImportRow made;
    made.rowNumber = 2;
    // A cell beginning with an equals sign would run as a formula when a spreadsheet opens the
    // file. The apostrophe expected in front of it makes it plain text.
    made.fullName = "=HYPERLINK(1)";
    made.role = "FACULTY";
    made.assignedLibraryId = "FAC03";
    made.temporaryPassword = "abcDEF123456";
    made.status = BulkRowStatus::success;
    made.message = "ok, \"fine\"";
    UserImportRow plain;
    // Has neither ID, password nor status set, so its line shows the fallbacks: N/A, a dash and
    // the default Valid.
    plain.rowNumber = 9;
    plain.fullName = "Z";
    plain.role = "STUDENT";
    const QString csv = BulkOperationsRepository::generateCredentialsCsv(
        {BulkUserCredentialExport::fromRow(failed), BulkUserCredentialExport::fromRow(made),
         BulkUserCredentialExport::fromRow(plain)});
    const QStringList lines = csv.split('\n');
    // A header and three rows, with no newline after the last. Lines keep the order of the input,
    // here 4, 2, 9, and are not sorted by row number.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), QStringLiteral("Row,Full Name,Library ID,Temporary Password,Role,Status,Notes"));
    // Name and notes are quoted even when they need no quoting; the ID is quoted only here, where
    // it holds a comma and quotes. Inner quotes are doubled.
    EXPECT_EQ(lines.at(1),
              QStringLiteral("4,\"Ann \"\"A\"\" Lee\",\"x,\"\"y\"\"\",—,STUDENT,Duplicate,\"\""));
    EXPECT_EQ(lines.at(2),
              QStringLiteral("2,\"'=HYPERLINK(1)\",FAC03,abcDEF123456,FACULTY,Success,\"ok, \"\"fine\"\"\""));
    EXPECT_EQ(lines.at(3), QStringLiteral("9,\"Z\",N/A,—,STUDENT,Valid,\"\""));
    // Reading the text back with the import's own parser shows that each line still splits into
    // the seven header columns.
    const SheetRows back = BulkFileParser::parseCsvString(csv);
    for (const QStringList &row : back)
        EXPECT_EQ(row.size(), 7);
}

TEST(TemporaryPassword, TwelveLettersAndDigitsWithBothKinds)
{
    QSet<QString> seen;
    // Twelve free draws from 62 letters and digits would contain no digit about one time in eight,
    // so 500 rounds would almost surely expose a generator that does not enforce both kinds.
    for (int i = 0; i < 500; ++i) {
        const QString p = generateTemporaryPassword();
        ASSERT_EQ(p.size(), 12);
        bool letter = false, digit = false;
        for (const QChar c : p) {
            // isLetterOrNumber also accepts letters of other scripts, so the range check is needed
            // to hold the password to ASCII.
            ASSERT_TRUE(c.unicode() < 128 && c.isLetterOrNumber()) << p.toStdString();
            letter = letter || c.isLetter();
            digit = digit || c.isDigit();
        }
        EXPECT_TRUE(letter && digit);
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), 500);
}

} // namespace
