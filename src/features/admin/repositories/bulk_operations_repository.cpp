/*
 * Reads book and user spreadsheets, checks their rows, then imports the valid ones into the
 * backend while keeping a local history of runs. Parsing runs on a worker thread, the header is
 * matched to columns, and BulkSheetRules marks the rows against data fetched from the database.
 * The import generators then take the rows still marked valid, one at a time, writing results back
 * into the shared row list and job and yielding the job after each row. Progress is saved after
 * each batch through a single background writer, so history writes do not overlap. The rest builds
 * sample templates and the credentials report.
 */
#include "features/admin/repositories/bulk_operations_repository.h"

#include "async/exception.h"
#include "backend_client/supabase.h"
#include "core/config/app_preferences.h"
#include "core/services/all_rows.h"
#include "features/admin/utils/csv_exporter.h"

#include <QCoroFuture>
#include <QDate>
#include <QJsonDocument>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtConcurrent>
#include <algorithm>

using pagora::backend::FunctionResponse;
using pagora::backend::InvokeOptions;
using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;

namespace {

// Tries the accepted names in their own order, not in column order. With "title" listed before
// "book title", a sheet that has "book title" in column 0 and "title" in column 3 gives 3. The
// match is exact, so the header must already be lower case and trimmed. Returns -1 if no name is
// present.
int findColumn(const QStringList &header, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const int at = static_cast<int>(header.indexOf(QString::fromUtf8(name)));
        if (at >= 0)
            return at;
    }
    return -1;
}

// Lower-cases and trims the first row so that findColumn can compare it by plain equality. An
// empty sheet gives an empty header.
QStringList normalisedHeader(const SheetRows &sheet)
{
    QStringList header;
    if (sheet.isEmpty())
        return header;
    for (const QString &cell : sheet.first())
        header.append(BulkFileParser::trimCell(cell.toLower()));
    return header;
}

// Absent and blank are kept apart: a missing column (-1) or a row too short to reach it gives
// nullopt, while an empty cell gives an empty string. Defaults supplied through value_or therefore
// apply to absent cells and not to blank ones.
std::optional<QString> cellAt(const QStringList &row, int column)
{
    if (column < 0 || column >= row.size())
        return std::nullopt;
    return BulkFileParser::trimCell(row.at(column));
}

// Folds a blank cell into nullopt, so that optional fields have one form of "not given" and later
// reach the database as null through orNull.
std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// A row without cells counts as blank too, because all_of is true for an empty range.
bool isBlank(const QStringList &row)
{
    return std::all_of(row.begin(), row.end(),
                       [](const QString &cell) { return BulkFileParser::trimCell(cell).isEmpty(); });
}

// Anything but a JSON string, numbers and null included, becomes an empty string, so callers test
// for emptiness instead of type.
QString textOr(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

// Writes an explicit JSON null for an absent value, so the key stays in the request body.
QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// The failure text of a backend call: the database's message for a refused request.
QString failureText(const std::exception &e)
{
    if (const auto *rest = dynamic_cast<const pagora::backend::PostgrestException *>(&e))
        return rest->message();
    return pagora::displayErrorText(e);
}

// Digs one value out of the shapes in which a database function may answer: a bare value, a list
// or an object with a single member. For example [{"id": "A-12"}] goes through the list, then the
// object, and ends as "A-12". An empty list, an object with several members, a boolean or null
// gives an empty string, which callers treat as no answer.
QString scalarText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    // Printed without decimals or an exponent, so the number 42 becomes "42".
    if (v.isDouble())
        return QString::number(v.toDouble(), 'f', 0);
    if (v.isArray() && !v.toArray().isEmpty())
        return scalarText(v.toArray().first());
    if (v.isObject() && v.toObject().size() == 1)
        return scalarText(v.toObject().begin().value());
    return {};
}

// A field that a spreadsheet can neither split nor run; always enclosed in quotes.
QString alwaysQuoted(const QString &text)
{
    const QString escaped = CsvExporter::escape(text);
    // A field that escape has already enclosed is kept as it is; wrapping it again would break the
    // quoting.
    return escaped.startsWith(QLatin1Char('"')) ? escaped : QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

// --- validation rules ---------------------------------------------------------------------------

QString BulkSheetRules::emptyFileMessage()
{
    return QStringLiteral("The uploaded file is empty.");
}

// Title, author and category are required, and a sheet without one of them is refused before its
// rows are looked at. The other columns may stay at -1, which cellAt later turns into an absent
// cell.
BookSheetColumns BulkSheetRules::bookColumns(const QStringList &header)
{
    BookSheetColumns c;
    c.title = findColumn(header, {"title", "book title", "book_title"});
    c.author = findColumn(header, {"author", "book author", "author(s)"});
    c.category = findColumn(header, {"category", "category code", "category_code", "cat"});
    c.quantity = findColumn(header, {"quantity", "qty", "copies", "number of copies"});
    c.price = findColumn(header, {"price", "cost", "mrp"});
    c.location = findColumn(header, {"location", "shelf", "shelf / location", "rack"});
    c.publisher = findColumn(header, {"publisher"});
    c.language = findColumn(header, {"language", "lang"});
    c.subject = findColumn(header, {"subject", "topic"});
    c.isbn = findColumn(header, {"isbn", "isbn-10", "isbn-13", "isbn number"});
    c.imageUrl = findColumn(header, {"image url", "image_url", "cover image", "cover image url", "cover"});
    if (c.title < 0 || c.author < 0 || c.category < 0)
        throw SheetFormatError(QStringLiteral("Required columns missing. Spreadsheet must have \"Title\", "
                                              "\"Author\", and \"Category Code\" headers."));
    return c;
}

// Only the name is required. Without a role column the rows default to STUDENT, and without a
// library ID column the numbers are assigned during the import.
UserSheetColumns BulkSheetRules::userColumns(const QStringList &header)
{
    UserSheetColumns c;
    c.fullName = findColumn(header, {"full name", "name", "full_name", "student name", "faculty name"});
    c.role = findColumn(header, {"role", "user role", "user_role", "type"});
    c.libraryId = findColumn(header, {"library id", "library_id", "id", "admission no", "admission number"});
    c.department = findColumn(header, {"department", "dept", "course", "branch"});
    c.batchYear = findColumn(header, {"batch", "batch year", "academic year", "year"});
    if (c.fullName < 0)
        throw SheetFormatError(
            QStringLiteral("Required column missing. Spreadsheet must have a \"Full Name\" header."));
    return c;
}

// Falls back to one copy instead of rejecting the row: "3" gives 3, while an empty cell, "0", "-4"
// and "abc" give 1. The result is at least 1, so a valid row creates at least one copy.
int BulkSheetRules::parseQuantity(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1)
        return 1;
    return value;
}

// Keeps ASCII digits and points and drops everything else, such as currency signs and thousands
// separators: "1,299.50" becomes "1299.50" and then 1299.5. Text that is no number after that,
// such as "1.2.3" or an empty cell, gives 0.
double BulkSheetRules::parsePrice(const QString &text)
{
    QString kept;
    for (const QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            kept.append(c);
    bool ok = false;
    const double value = kept.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return 0;
    return value;
}

QList<BookImportRow> BulkSheetRules::validateBooks(const SheetRows &sheet, const BookSheetColumns &columns,
                                                   const QList<Category> &categories,
                                                   const QList<StoredTitle> &titles)
{
    // Codes in list order; a later category with the same key takes the value.
    QStringList codes;
    // Keys are trimmed and upper-cased, and the sheet's codes are upper-cased as well, so "fic" in
    // a cell finds the category "FIC".
    QHash<QString, Category> byCode;
    for (const Category &category : categories) {
        const QString key = category.code.trimmed().toUpper();
        // A code is listed once even if several categories share it, since the list ends up in the
        // message shown for an unknown code.
        if (!byCode.contains(key))
            codes.append(key);
        byCode.insert(key, category);
    }
    // The first stored title per (title, author, category) and per ISBN.
    QHash<QString, qsizetype> byNameKey;
    // Both indexes hold positions in the titles list rather than ids, so that a name match and an
    // ISBN match can be compared by which title comes first.
    QHash<QString, qsizetype> byIsbn;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const StoredTitle &t = titles.at(i);
        // U+001F keeps the three parts apart, as this control character is not expected in a title
        // or a name. Lookups further down must build the key in the same way.
        const QString nameKey =
            t.title.toLower() + QChar(0x1F) + t.author.toLower() + QChar(0x1F) + t.categoryId;
        // On a first sighting value() falls back to i itself; on a repeat the smaller position
        // wins. If positions 4 and 9 share a key, 4 stays.
        byNameKey.insert(nameKey, std::min(byNameKey.value(nameKey, i), i));
        // Titles without an ISBN are left out, otherwise they would all share the empty key.
        if (!t.isbn.isEmpty()) {
            const QString isbn = t.isbn.toLower();
            byIsbn.insert(isbn, std::min(byIsbn.value(isbn, i), i));
        }
    }

    QList<BookImportRow> rows;
    QSet<QString> seen;
    // Row 0 is the header, so the data starts at 1.
    for (qsizetype n = 1; n < sheet.size(); ++n) {
        const QStringList &cells = sheet.at(n);
        // Blank rows leave no entry in the result, but they still count in the numbering because
        // rowNumber comes from n.
        if (isBlank(cells))
            continue;
        BookImportRow row;
        // The number a user sees in the spreadsheet, which counts from 1 and includes the header:
        // the first data row, n = 1, is row 2.
        row.rowNumber = static_cast<int>(n + 1);
        row.title = cellAt(cells, columns.title).value_or(QString());
        row.author = cellAt(cells, columns.author).value_or(QString());
        row.categoryCode = cellAt(cells, columns.category).value_or(QString()).toUpper();
        row.quantity = parseQuantity(cellAt(cells, columns.quantity).value_or(QStringLiteral("1")));
        row.price = parsePrice(cellAt(cells, columns.price).value_or(QStringLiteral("0")));
        row.location = nonEmpty(cellAt(cells, columns.location));
        row.publisher = nonEmpty(cellAt(cells, columns.publisher));
        row.subject = nonEmpty(cellAt(cells, columns.subject));
        row.isbn = nonEmpty(cellAt(cells, columns.isbn));
        row.imageUrl = nonEmpty(cellAt(cells, columns.imageUrl));
        // A blank cell falls back to English only if the sheet has a language column. Without that
        // column the field is not touched here.
        if (columns.language >= 0) {
            row.language = nonEmpty(cellAt(cells, columns.language));
            if (!row.language)
                row.language = QStringLiteral("English");
        }

        // The checks run in order and the first problem found becomes the row's message. A row
        // that passes them keeps the status it was constructed with.
        if (row.title.isEmpty()) {
            row.status = BulkRowStatus::invalid;
            row.message = QStringLiteral("Missing book title");
        } else if (row.author.isEmpty()) {
            row.status = BulkRowStatus::invalid;
            row.message = QStringLiteral("Missing author name");
        } else if (row.categoryCode.isEmpty()) {
            row.status = BulkRowStatus::invalid;
            row.message = QStringLiteral("Missing category code");
        } else if (!byCode.contains(row.categoryCode)) {
            row.status = BulkRowStatus::invalid;
            row.message = QStringLiteral("Invalid category code \"%1\". Must be one of: %2")
                              .arg(row.categoryCode, codes.join(QStringLiteral(", ")));
        } else {
            // Set only once the code is known to exist. The lookup by category id below and
            // importBookRow both depend on it.
            row.category = byCode.value(row.categoryCode);
            const QString sheetKey = row.title.toLower() + QLatin1Char('_') + row.author.toLower() +
                                     QLatin1Char('_') + row.categoryCode;
            if (seen.contains(sheetKey)) {
                row.status = BulkRowStatus::duplicate;
                row.message = QStringLiteral("Duplicate title in spreadsheet. Multiple copies should be "
                                             "specified in the Quantity column.");
            } else {
                // Reached by rows that passed the checks above, so an invalid row does not turn a
                // later correct one into a duplicate.
                seen.insert(sheetKey);
                const QString nameKey =
                    row.title.toLower() + QChar(0x1F) + row.author.toLower() + QChar(0x1F) + row.category->id;
                qsizetype hit = byNameKey.value(nameKey, -1);
                if (row.isbn) {
                    const qsizetype isbnHit = byIsbn.value(row.isbn->toLower(), -1);
                    // If both keys match, the title earlier in the list wins: a name match at 7
                    // and an ISBN match at 3 give 3. An ISBN match alone is enough, even if the
                    // title or author is written differently.
                    if (isbnHit >= 0 && (hit < 0 || isbnHit < hit))
                        hit = isbnHit;
                }
                // An existing title is not a duplicate and the status stays as it was. The row is
                // still imported, but importBookRow then adds copies to the stored title instead
                // of inserting a new one.
                if (hit >= 0) {
                    row.isExistingTitle = true;
                    row.existingTitleId = titles.at(hit).id;
                    row.message =
                        QStringLiteral("Existing bibliographic title found. Will add %1 new physical "
                                       "copy(ies).")
                            .arg(row.quantity);
                }
            }
        }
        // Invalid and duplicate rows are returned as well, so the caller can show their messages;
        // the import run skips them by status.
        rows.append(std::move(row));
    }
    return rows;
}

// The library IDs in existingIds must be lower case, as fetchAllLibraryIds delivers them, because
// the lookup lower-cases the sheet's value. A row without an ID is accepted, and createAccount
// gives it a number later.
QList<UserImportRow> BulkSheetRules::validateUsers(const SheetRows &sheet, const UserSheetColumns &columns,
                                                   const QSet<QString> &existingIds)
{
    QList<UserImportRow> rows;
    QSet<QString> seen;
    for (qsizetype n = 1; n < sheet.size(); ++n) {
        const QStringList &cells = sheet.at(n);
        if (isBlank(cells))
            continue;
        UserImportRow row;
        row.rowNumber = static_cast<int>(n + 1);
        row.fullName = cellAt(cells, columns.fullName).value_or(QString());
        const QString role = cellAt(cells, columns.role).value_or(QStringLiteral("STUDENT")).toUpper();
        // Any role other than FACULTY, misspelt and blank ones included, becomes STUDENT.
        row.role = role == QLatin1String("FACULTY") ? role : QStringLiteral("STUDENT");
        row.libraryId = nonEmpty(cellAt(cells, columns.libraryId));
        // Department and batch are read for students only, so values typed on a faculty row are
        // ignored.
        if (row.role == QLatin1String("STUDENT")) {
            row.department = nonEmpty(cellAt(cells, columns.department));
            row.batchYear = nonEmpty(cellAt(cells, columns.batchYear));
        }
        if (row.fullName.isEmpty()) {
            row.status = BulkRowStatus::invalid;
            row.message = QStringLiteral("Missing user full name");
        } else if (row.libraryId) {
            const QString lower = row.libraryId->toLower();
            // The database is checked before the sheet, so an ID that is taken in both is reported
            // as already existing.
            if (existingIds.contains(lower)) {
                row.status = BulkRowStatus::duplicate;
                row.message =
                    QStringLiteral("Library ID \"%1\" already exists in database").arg(*row.libraryId);
            } else if (seen.contains(lower)) {
                row.status = BulkRowStatus::duplicate;
                row.message =
                    QStringLiteral("Duplicate Library ID \"%1\" within spreadsheet").arg(*row.libraryId);
            } else {
                seen.insert(lower);
                // Marks the ID as settled, so createAccount does not ask for a new one.
                row.assignedLibraryId = row.libraryId;
            }
        }
        rows.append(std::move(row));
    }
    return rows;
}

// Draws twelve characters from the system's random source and starts over with a fresh password if
// it lacks a letter or a digit. Redrawing the whole password, instead of forcing a character into
// a fixed place, leaves every acceptable password equally likely.
QString generateTemporaryPassword()
{
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    // The alphabet has 62 characters. 2^32 - 1 leaves a remainder of 3 when divided by 62, so
    // limit becomes 4294967292, an exact multiple of 62.
    const auto size = static_cast<quint32>(alphabet.size());
    // The largest multiple of the alphabet's size below 2^32: draws above it are rejected.
    const quint32 limit = std::numeric_limits<quint32>::max() - (std::numeric_limits<quint32>::max() % size);
    QRandomGenerator *source = QRandomGenerator::system();
    for (;;) {
        QString password;
        bool letter = false;
        bool digit = false;
        while (password.size() < 12) {
            const quint32 draw = source->generate();
            // Without this rejection the modulo below would favour the first characters of the
            // alphabet slightly.
            if (draw >= limit)
                continue;
            const QChar c = alphabet.at(draw % size);
            letter = letter || c.isLetter();
            digit = digit || c.isDigit();
            password.append(c);
        }
        if (letter && digit)
            return password;
    }
}

// --- templates and report -----------------------------------------------------------------------

namespace {

// Lower-cased, each of these headers is a name that bookColumns accepts, so a filled-in template
// can be read back. The sample rows below follow this order, and changing a header or its place
// means changing those rows and the accepted names too.
const QStringList bookHeaders = {
    QStringLiteral("Title"),     QStringLiteral("Author"),          QStringLiteral("Category Code"),
    QStringLiteral("Quantity"),  QStringLiteral("Price"),           QStringLiteral("Shelf / Location"),
    QStringLiteral("Publisher"), QStringLiteral("Language"),        QStringLiteral("Subject"),
    QStringLiteral("ISBN"),      QStringLiteral("Cover Image URL"),
};
// These must stay among the names accepted by userColumns, in the order used by the user sample
// rows.
const QStringList userHeaders = {QStringLiteral("Full Name"), QStringLiteral("Role"),
                                 QStringLiteral("Library ID"), QStringLiteral("Department"),
                                 QStringLiteral("Batch Year")};
const QString firstAuthor = QStringLiteral("James Clear");
const QString secondAuthor = QStringLiteral("Robert C. Martin");
const QString firstMember = QStringLiteral("Aisha Rahman");
const QString secondMember = QStringLiteral("Dr. Imran Qureshi");

// Picks real codes for the two sample rows so that they match the caller's categories. With one
// category both rows use its code, and with none both fall back to "A".
QPair<QString, QString> sampleCodes(const QList<Category> &categories)
{
    const QString first = categories.isEmpty() ? QStringLiteral("A") : categories.at(0).code;
    const QString second = categories.size() >= 2 ? categories.at(1).code : first;
    return {first, second};
}

} // namespace

// The sample rows end in a comma because the last column, the cover URL, is left empty; dropping
// it would leave them one field short of the header.
QString BulkOperationsRepository::generateBookCsvTemplate(const QList<Category> &categories)
{
    const auto [first, second] = sampleCodes(categories);
    return QStringList{
        bookHeaders.join(QLatin1Char(',')),
        QStringLiteral("Atomic Habits,") + firstAuthor + QLatin1Char(',') + first +
            QStringLiteral(",5,499.00,Rack 3-B,Avery,English,\"Self-Help / Psychology\",9780735211292,"),
        QStringLiteral("Clean Code,") + secondAuthor + QLatin1Char(',') + second +
            QStringLiteral(
                ",3,650.00,Rack 1-A,Prentice Hall,English,\"Software Engineering\",9780132350884,"),
    }
        .join(QLatin1Char('\n'));
}

QByteArray BulkOperationsRepository::generateBookExcelTemplate(const QList<Category> &categories)
{
    const auto [first, second] = sampleCodes(categories);
    // Quantity and price are passed as numbers, the ISBN as text so that it stays a string of
    // digits and is not treated as a quantity.
    const QList<QVariantList> rows = {
        {QStringLiteral("Atomic Habits"), firstAuthor, first, 5.0, 499.0, QStringLiteral("Rack 3-B"),
         QStringLiteral("Avery"), QStringLiteral("English"), QStringLiteral("Self-Help / Psychology"),
         QStringLiteral("9780735211292"), QString()},
        {QStringLiteral("Clean Code"), secondAuthor, second, 3.0, 650.0, QStringLiteral("Rack 1-A"),
         QStringLiteral("Prentice Hall"), QStringLiteral("English"), QStringLiteral("Software Engineering"),
         QStringLiteral("9780132350884"), QString()},
    };
    return BulkFileParser::createXlsxTemplate(bookHeaders, rows, QStringLiteral("Book Import Template"));
}

// The library ID is left blank in both samples, since the import assigns one. The faculty sample
// also has no department or batch, which validateUsers ignores for that role.
QString BulkOperationsRepository::generateUserCsvTemplate()
{
    return QStringList{
        userHeaders.join(QLatin1Char(',')),
        firstMember + QStringLiteral(",STUDENT,,Islamic Studies,2026"),
        secondMember + QStringLiteral(",FACULTY,,,"),
    }
        .join(QLatin1Char('\n'));
}

QByteArray BulkOperationsRepository::generateUserExcelTemplate()
{
    const QList<QVariantList> rows = {
        {firstMember, QStringLiteral("STUDENT"), QString(), QStringLiteral("Islamic Studies"),
         QStringLiteral("2026")},
        {secondMember, QStringLiteral("FACULTY"), QString(), QString(), QString()},
    };
    return BulkFileParser::createXlsxTemplate(userHeaders, rows, QStringLiteral("User Import Template"));
}

// Writes one line per account in the order given. Name and notes are enclosed in quotes in every
// line, the other text fields only as CsvExporter::escape decides. The order of the values must
// follow the header line.
QString BulkOperationsRepository::generateCredentialsCsv(const QList<BulkUserCredentialExport> &credentials)
{
    QStringList lines{QStringLiteral("Row,Full Name,Library ID,Temporary Password,Role,Status,Notes")};
    for (const BulkUserCredentialExport &c : credentials) {
        lines.append(QStringList{QString::number(c.rowNumber), alwaysQuoted(c.fullName),
                                 CsvExporter::escape(c.libraryId), CsvExporter::escape(c.temporaryPassword),
                                 CsvExporter::escape(c.role), CsvExporter::escape(c.status),
                                 alwaysQuoted(c.notes.value_or(QString()))}
                         .join(QLatin1Char(',')));
    }
    return lines.join(QLatin1Char('\n'));
}

// --- repository ---------------------------------------------------------------------------------

SupabaseBulkOperationsRepository::SupabaseBulkOperationsRepository(pagora::backend::SupabaseClient *client)
    : m_client(client)
{
}

QCoro::Task<QList<Category>> SupabaseBulkOperationsRepository::fetchCategories()
{
    QueryBuilder query = m_client->from(QStringLiteral("categories"));
    // The descending order by code also decides the order of codes in the "Must be one of" message
    // and, if this list is used for a template, which two codes appear in its samples.
    query.select(QStringLiteral("id, code, name, current_sequence"))
        .order(QStringLiteral("code"), {.ascending = false, .nullsFirst = false});
    const QueryResult result = co_await query.execute();
    QList<Category> categories;
    for (const QJsonValue &row : result.rows())
        categories.append(Category::fromJson(row.toObject()));
    co_return categories;
}

QCoro::Task<QList<StoredTitle>> SupabaseBulkOperationsRepository::fetchAllTitles()
{
    QueryBuilder query = m_client->from(QStringLiteral("book_titles"));
    // The order by id makes the list order repeatable, and with it the choice in validateBooks,
    // which prefers the earliest matching title.
    query.select(QStringLiteral("id, title, author, category_id, isbn")).order(QStringLiteral("id"));
    const QJsonArray rows = co_await fetchAllRows(query);
    QList<StoredTitle> titles;
    titles.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        titles.append({textOr(row.value(QStringLiteral("id"))), textOr(row.value(QStringLiteral("title"))),
                       textOr(row.value(QStringLiteral("author"))),
                       textOr(row.value(QStringLiteral("category_id"))),
                       textOr(row.value(QStringLiteral("isbn")))});
    }
    co_return titles;
}

QCoro::Task<QSet<QString>> SupabaseBulkOperationsRepository::fetchAllLibraryIds()
{
    QueryBuilder query = m_client->from(QStringLiteral("profiles"));
    query.select(QStringLiteral("library_id, full_name")).order(QStringLiteral("id"));
    const QJsonArray rows = co_await fetchAllRows(query);
    QSet<QString> ids;
    // Lower-cased for the lookup in validateUsers. A profile without an ID adds an empty string,
    // which does no harm because blank IDs from the sheet are never looked up.
    for (const QJsonValue &value : rows)
        ids.insert(textOr(value.toObject().value(QStringLiteral("library_id"))).toLower());
    co_return ids;
}

namespace {

// Pure work on a worker thread, so that a large sheet does not hold up the UI. The failure comes
// back as text (and whether it was a SheetFormatError) and is raised again on the UI thread.
template <class T> struct Aside {
    std::optional<T> value;
    QString error;
    bool sheetError = false;

    // Moves the value out, so it may be called once. A sheet error is raised again with its own
    // type, which lets callers tell a bad file from other failures.
    T take()
    {
        if (sheetError)
            throw SheetFormatError(error);
        if (!value)
            throw pagora::Exception(error);
        return std::move(*value);
    }
};

// The work catches its own exceptions and returns them as data, so awaiting the future gives a
// result in either case and take() decides whether to throw. The callable is moved into the task
// and must own what it uses, as it runs after this function has returned.
template <class T, class F> QFuture<Aside<T>> startAside(F work)
{
    return QtConcurrent::run([work = std::move(work)]() {
        Aside<T> out;
        try {
            out.value = work();
        } catch (const SheetFormatError &e) {
            out.error = e.message();
            out.sheetError = true;
        } catch (const std::exception &e) {
            out.error = QString::fromUtf8(e.what());
        }
        return out;
    });
}

} // namespace

QCoro::Task<QList<BookImportRow>> SupabaseBulkOperationsRepository::parseAndValidateBooks(QByteArray bytes,
                                                                                          QString fileName)
{
    // The lambda captures its own copies of the bytes and the name, because it runs on another
    // thread.
    QFuture<Aside<SheetRows>> reading =
        startAside<SheetRows>([bytes, fileName] { return BulkFileParser::parseFileBytes(bytes, fileName); });
    Aside<SheetRows> read = co_await reading;
    const SheetRows sheet = read.take();
    if (sheet.isEmpty())
        throw SheetFormatError(BulkSheetRules::emptyFileMessage());
    // The header is checked before the database is asked, so a sheet with missing columns fails
    // without a network call.
    const BookSheetColumns columns = BulkSheetRules::bookColumns(normalisedHeader(sheet));
    const QList<Category> categories = co_await fetchCategories();
    const QList<StoredTitle> titles = co_await fetchAllTitles();
    // Compares every row with the stored titles on a worker thread, using captured copies, so
    // nothing is shared with this coroutine while it waits.
    QFuture<Aside<QList<BookImportRow>>> checking =
        startAside<QList<BookImportRow>>([sheet, columns, categories, titles] {
            return BulkSheetRules::validateBooks(sheet, columns, categories, titles);
        });
    Aside<QList<BookImportRow>> checked = co_await checking;
    QList<BookImportRow> rows = checked.take();
    co_return rows;
}

QCoro::Task<QList<UserImportRow>> SupabaseBulkOperationsRepository::parseAndValidateUsers(QByteArray bytes,
                                                                                          QString fileName)
{
    QFuture<Aside<SheetRows>> reading =
        startAside<SheetRows>([bytes, fileName] { return BulkFileParser::parseFileBytes(bytes, fileName); });
    Aside<SheetRows> read = co_await reading;
    const SheetRows sheet = read.take();
    if (sheet.isEmpty())
        throw SheetFormatError(BulkSheetRules::emptyFileMessage());
    const UserSheetColumns columns = BulkSheetRules::userColumns(normalisedHeader(sheet));
    // Fetched after the header check, for the same reason as with books. The ID check that follows
    // runs in this coroutine and not through startAside.
    const QSet<QString> existing = co_await fetchAllLibraryIds();
    co_return BulkSheetRules::validateUsers(sheet, columns, existing);
}

// --- history ------------------------------------------------------------------------------------

void SupabaseBulkOperationsRepository::saveJobNow(const BulkImportJob &job)
{
    // Rebuilds the stored list with this job at the front and its older entry removed: saving A
    // over [B, A] gives [A, B]. This is a read followed by a write, so two calls at once could
    // lose an entry; HistoryWriter runs its calls one after another.
    auto settings = AppPreferences::open();
    const QStringList old = settings->value(historyKey).toStringList();
    QStringList next{QString::fromUtf8(QJsonDocument(job.toJson()).toJson(QJsonDocument::Compact))};
    for (const QString &entry : old) {
        // The new entry already counts towards the limit, so the entries at the end of the old
        // list are the ones that drop out.
        if (next.size() >= historyLimit)
            break;
        const QJsonDocument doc = QJsonDocument::fromJson(entry.toUtf8());
        // An entry that is not a JSON object is dropped from the list by this rewrite.
        if (!doc.isObject())
            continue;
        const QJsonValue id = doc.object().value(QStringLiteral("id"));
        if (id.isString() && id.toString() == job.id)
            continue;
        next.append(entry);
    }
    settings->setValue(historyKey, next);
    // Forces the write now, so that the status tested next covers it.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw pagora::Exception(QStringLiteral("Could not save the import history."));
}

QList<BulkImportJob> SupabaseBulkOperationsRepository::readHistoryNow()
{
    auto settings = AppPreferences::open();
    if (settings->status() != QSettings::NoError)
        throw pagora::Exception(QStringLiteral("Could not read the import history."));
    QList<BulkImportJob> jobs;
    for (const QString &entry : settings->value(historyKey).toStringList()) {
        const QJsonDocument doc = QJsonDocument::fromJson(entry.toUtf8());
        if (!doc.isObject())
            continue;
        // An entry that cannot be turned into a job is skipped, so one bad record does not hide
        // the rest of the history.
        try {
            jobs.append(BulkImportJob::fromJson(doc.object()));
        } catch (const std::exception &) {
            continue;
        }
    }
    // Newest run first. The stable sort keeps the stored order for runs with equal start times.
    std::stable_sort(jobs.begin(), jobs.end(), [](const BulkImportJob &a, const BulkImportJob &b) {
        return a.startTime > b.startTime;
    });
    return jobs;
}

namespace {

// Writes history entries one at a time on a worker thread. A save that arrives while another is
// written replaces any waiting save of the same run, so a long run costs the UI thread nothing per
// batch and the disk at most one write behind its newest state.
class HistoryWriter {
public:
    static HistoryWriter &instance()
    {
        // One writer for the whole process, created on first use. Sharing it is what keeps all
        // submitted saves in a single queue.
        static HistoryWriter writer;
        return writer;
    }

    // Finishes once this job (or a newer state of it) is written; true unless a write failed since
    // the last time a failure was reported.
    QFuture<bool> submit(BulkImportJob job)
    {
        QMutexLocker lock(&m_mutex);
        auto same = std::find_if(m_waiting.begin(), m_waiting.end(),
                                 [&job](const BulkImportJob &j) { return j.id == job.id; });
        // The newer state takes over the waiting entry's place in the queue, so frequent updates
        // of one run neither lengthen the queue nor push back other runs.
        if (same != m_waiting.end())
            *same = std::move(job);
        else
            m_waiting.append(std::move(job));
        // At most one drain runs at a time. A job submitted while it runs is picked up by that
        // same drain, which is why the existing future can be handed back.
        if (!m_running) {
            m_running = true;
            // Assigned while the mutex is held. drain() needs the same mutex before it can look at
            // the queue, so it cannot finish before m_drain is set.
            m_drain = QtConcurrent::run([this] { return drain(); });
        }
        return m_drain;
    }

private:
    bool drain()
    {
        for (;;) {
            BulkImportJob job;
            {
                QMutexLocker lock(&m_mutex);
                // Finding the queue empty and clearing m_running happen under one lock. If they
                // were apart, a submit in between could add a job to a drain that is about to end,
                // and nobody would write it.
                if (m_waiting.isEmpty()) {
                    m_running = false;
                    const bool ok = !m_failed;
                    m_failed = false;
                    return ok;
                }
                job = m_waiting.takeFirst();
            }
            try {
                // Runs without the lock, so submit() does not have to wait for the disk.
                SupabaseBulkOperationsRepository::saveJobNow(job); // read, merge and write in one go
            } catch (const std::exception &) {
                QMutexLocker lock(&m_mutex);
                // The failure is noted and the loop goes on, so one failed write does not stop the
                // jobs still waiting.
                m_failed = true;
            }
        }
    }

    QMutex m_mutex;
    QList<BulkImportJob> m_waiting;
    QFuture<bool> m_drain;
    bool m_running = false;
    bool m_failed = false;
};

// Separates the final states from those of a run in progress; saveImportJob waits for the write
// only in a final state.
bool isFinished(BulkJobStatus status)
{
    return status == BulkJobStatus::completed || status == BulkJobStatus::completedWithErrors ||
           status == BulkJobStatus::failed;
}

} // namespace

QCoro::Task<void> SupabaseBulkOperationsRepository::saveImportJob(BulkImportJob job)
{
    // A run's progress is saved in passing; its last state is waited for, with any failure since.
    const bool last = isFinished(job.status);
    // The job is moved away here, so its status has to be read beforehand.
    QFuture<bool> written = HistoryWriter::instance().submit(std::move(job));
    if (!last)
        co_return;
    const bool ok = co_await written;
    if (!ok)
        throw pagora::Exception(QStringLiteral("Could not save the import history."));
}

QCoro::Task<QList<BulkImportJob>> SupabaseBulkOperationsRepository::fetchImportHistory()
{
    // Reads the settings directly in the calling thread. A state still waiting in HistoryWriter is
    // not part of the result yet.
    co_return readHistoryNow();
}

// --- book run -----------------------------------------------------------------------------------

QCoro::Task<void> SupabaseBulkOperationsRepository::importBookRow(BulkImportJobPtr job, BookImportRow *row)
{
    const QString line = QStringLiteral("Row %1 (%2): ").arg(row->rowNumber).arg(row->title);
    // Accession numbers of the copies inserted so far, needed for the roll-back, the row's result
    // and the audit entry.
    QStringList created;
    try {
        if (!row->category)
            throw pagora::Exception(QStringLiteral("Row has no category."));
        QString titleId;
        // A new title is inserted unless validation found one and its id is known; in that case
        // the row only adds copies.
        if (!row->isExistingTitle || !row->existingTitleId || row->existingTitleId->isEmpty()) {
            QueryBuilder insert = m_client->from(QStringLiteral("book_titles"));
            insert
                .insert(QJsonObject{
                    {QStringLiteral("title"), row->title},
                    {QStringLiteral("author"), row->author},
                    {QStringLiteral("publisher"), orNull(row->publisher)},
                    {QStringLiteral("price"), row->price},
                    {QStringLiteral("category_id"), row->category->id},
                    {QStringLiteral("language"), orNull(row->language)},
                    {QStringLiteral("subject"), orNull(row->subject)},
                    {QStringLiteral("isbn"), orNull(row->isbn)},
                    {QStringLiteral("image_url"), orNull(row->imageUrl)},
                })
                .select(QStringLiteral("id"))
                .single();
            const QueryResult inserted = co_await insert.execute();
            titleId = textOr(inserted.object().value(QStringLiteral("id")));
            if (titleId.isEmpty())
                throw pagora::Exception(QStringLiteral("The new title's id did not come back."));
            // Kept on the row because the audit entry below uses it as its entity id.
            row->existingTitleId = titleId;
        } else {
            titleId = *row->existingTitleId;
        }

        // Carries the error out of the handler: C++ does not allow co_await inside a catch block,
        // and the roll-back has to wait for the backend.
        std::optional<QString> copyFailure;
        try {
            // Each copy takes two requests, one for a number and one for the insert, made strictly
            // in turn. Both created and the job's total grow only after the insert has gone
            // through.
            for (int i = 0; i < row->quantity; ++i) {
                QueryBuilder call = m_client->rpc(QStringLiteral("generate_accession_number"),
                                                  {{QStringLiteral("p_category_id"), row->category->id}});
                const QueryResult number = co_await call.execute();
                const QString accession = scalarText(number.data);
                if (accession.isEmpty())
                    throw pagora::Exception(QStringLiteral("No accession number came back."));
                QueryBuilder copy = m_client->from(QStringLiteral("book_copies"));
                copy.insert(QJsonObject{
                    {QStringLiteral("accession_number"), accession},
                    {QStringLiteral("title_id"), titleId},
                    {QStringLiteral("location"), orNull(row->location)},
                    {QStringLiteral("status"), QStringLiteral("AVAILABLE")},
                    {QStringLiteral("condition"), QStringLiteral("GOOD")},
                });
                co_await copy.execute();
                created.append(accession);
                ++job->totalCopiesCreated;
            }
        } catch (const std::exception &e) {
            copyFailure = failureText(e);
        }
        if (copyFailure) {
            // The copies made so far go; the title stays. A failed roll-back is the row's error.
            if (!created.isEmpty()) {
                QueryBuilder remove = m_client->from(QStringLiteral("book_copies"));
                // Deletes exactly the copies this row made. If the third of five inserts fails,
                // two copies are removed and the total goes down by 2. If the delete itself
                // throws, the total is not reduced, as those copies may still exist.
                remove.delete_().in(QStringLiteral("accession_number"), created);
                co_await remove.execute();
                job->totalCopiesCreated -= static_cast<int>(created.size());
            }
            // Passes the stored text to the outer handler, which does the bookkeeping for every
            // kind of row failure in one place.
            throw pagora::Exception(*copyFailure);
        }
    } catch (const std::exception &e) {
        const QString text = failureText(e);
        row->status = BulkRowStatus::failed;
        row->message = text;
        // A row adds to either failedRecords or successfulRecords, once; finishJob derives the
        // final status from these two counts.
        ++job->failedRecords;
        job->errorLogs.append(line + text);
        co_return;
    }

    row->createdAccessionNumbers = created;
    row->status = BulkRowStatus::success;
    ++job->successfulRecords;

    // The copies exist: a refused audit row is a warning on a row that stays imported.
    try {
        QJsonArray numbers;
        for (const QString &n : created)
            numbers.append(n);
        QueryBuilder audit = m_client->from(QStringLiteral("audit_logs"));
        audit.insert(QJsonObject{
            {QStringLiteral("admin_id"),
             job->adminId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(job->adminId)},
            {QStringLiteral("action"), QStringLiteral("BULK_IMPORT_BOOK")},
            {QStringLiteral("entity_type"), QStringLiteral("BOOK_TITLE")},
            {QStringLiteral("entity_id"), row->existingTitleId.value_or(QString())},
            {QStringLiteral("details"),
             QJsonObject{
                 {QStringLiteral("job_id"), job->id},
                 {QStringLiteral("title"), row->title},
                 {QStringLiteral("author"), row->author},
                 {QStringLiteral("category_code"), row->categoryCode},
                 {QStringLiteral("copies_created"), static_cast<int>(created.size())},
                 {QStringLiteral("accession_numbers"), numbers},
             }},
        });
        co_await audit.execute();
    } catch (const std::exception &e) {
        // Neither the row status nor the counters change, so a run whose only problems are missing
        // audit entries still ends as completed.
        job->errorLogs.append(line + QStringLiteral("audit record not written: ") + failureText(e));
    }
}

namespace {

// Derives the final status from the counters: no failures gives completed, even if no row was run;
// 0 successes and 3 failures gives failed; 5 successes and 2 failures gives completedWithErrors.
// It must run before the last save, which waits for the write only if the status is final.
void finishJob(BulkImportJob &job)
{
    job.completionTime = QDateTime::currentDateTime();
    if (job.failedRecords == 0)
        job.status = BulkJobStatus::completed;
    else if (job.successfulRecords < 1)
        job.status = BulkJobStatus::failed;
    else
        job.status = BulkJobStatus::completedWithErrors;
}

} // namespace

// Works as the caller asks for the next value, so the run goes no further if the caller stops
// iterating. The same job object is yielded each time, updated in place, and is not a snapshot.
QCoro::AsyncGenerator<BulkImportJobPtr>
SupabaseBulkOperationsRepository::executeBookImport(BulkImportJobPtr job, BookImportRows rows)
{
    job->status = BulkJobStatus::processing;
    co_yield job;
    // The positions are collected before the first row runs, so invalid and duplicate rows are
    // left out and status changes during the run do not affect the selection.
    QList<qsizetype> pending;
    for (qsizetype i = 0; i < rows->size(); ++i)
        if (rows->at(i).status == BulkRowStatus::valid)
            pending.append(i);
    for (qsizetype start = 0; start < pending.size(); start += bookBatchSize) {
        // The last batch may be shorter: with a batch size of 10, 25 pending rows would run as 10,
        // 10 and 5.
        const qsizetype end = std::min(start + bookBatchSize, pending.size());
        for (qsizetype k = start; k < end; ++k) {
            // Passes a pointer into the shared list, so the list must not be resized while the row
            // is being imported.
            co_await importBookRow(job, &(*rows)[pending.at(k)]);
            co_yield job;
        }
        // The status is still processing here, so this queues the save and does not wait for the
        // disk.
        co_await saveImportJob(*job);
    }
    finishJob(*job);
    // The final save is awaited before the last yield. If it fails, the exception reaches the
    // caller in place of that yield.
    co_await saveImportJob(*job);
    co_yield job;
}

// --- user run -----------------------------------------------------------------------------------

QCoro::Task<QString> SupabaseBulkOperationsRepository::nextLibraryId(UserImportRow *row,
                                                                     QHash<QString, int> *counters)
{
    // Asks the backend for the next number first. If the call fails or gives no usable value, the
    // number is made here from the IDs already stored plus a counter per prefix.
    const bool faculty = row->role == QLatin1String("FACULTY");
    // The row's own batch year is used if it has one, otherwise the current year padded to four
    // digits.
    const QString year =
        row->batchYear && !row->batchYear->isEmpty()
            ? *row->batchYear
            : QString::number(QDate::currentDate().year()).rightJustified(4, QLatin1Char('0'));
    try {
        QueryBuilder call = m_client->rpc(
            QStringLiteral("generate_next_library_id"),
            {{QStringLiteral("p_role"), faculty ? QStringLiteral("FACULTY") : QStringLiteral("STUDENT")},
             {QStringLiteral("p_year"), year}});
        const QueryResult result = co_await call.execute();
        const QString id = scalarText(result.data);
        if (!id.isEmpty())
            co_return id;
    } catch (const std::exception &) {
        // numbered locally below
    }

    const QString prefix = faculty ? QStringLiteral("FAC") : year + QStringLiteral("LIB");
    // Refers to the entry inside the hash and is used again after the co_await below, so nothing
    // may insert into the hash in the meantime. The run handles one account at a time, which keeps
    // this true.
    int &counter = (*counters)[prefix.toUpper()];
    // Zero means that this prefix has not been looked up yet. The counter is raised before
    // returning, so the query runs once per prefix and run.
    if (counter == 0) {
        QString pattern = prefix;
        // The backslash has to be escaped first, or the ones added for % and _ would be doubled.
        // Without the escaping, those characters in a batch year would act as wildcards.
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        QueryBuilder query = m_client->from(QStringLiteral("profiles"));
        query.select(QStringLiteral("library_id"))
            .ilike(QStringLiteral("library_id"), pattern + QLatin1Char('%'))
            .order(QStringLiteral("id"));
        const QJsonArray inUse = co_await fetchAllRows(query);
        // The query matches anything that begins with the prefix; this pattern keeps IDs with
        // nothing but digits after it. "2026LIB07" counts, "2026LIBX1" does not.
        const QRegularExpression exact(QLatin1Char('^') + QRegularExpression::escape(prefix) +
                                           QStringLiteral("(\\d+)$"),
                                       QRegularExpression::CaseInsensitiveOption);
        int largest = 0;
        for (const QJsonValue &value : inUse) {
            const auto match = exact.match(textOr(value.toObject().value(QStringLiteral("library_id"))));
            if (!match.hasMatch())
                continue;
            bool ok = false;
            const int n = match.captured(1).toInt(&ok);
            // Digits too long for an int are ignored and do not influence the numbering.
            if (ok)
                largest = std::max(largest, n);
        }
        counter = largest;
    }
    ++counter;
    // Pads to at least two digits. If 12 is the largest number stored for 2026LIB, the next ID is
    // 2026LIB13; with none stored it is 2026LIB01, and after 99 comes 2026LIB100.
    co_return prefix + QString::number(counter).rightJustified(2, QLatin1Char('0'));
}

QCoro::Task<void> SupabaseBulkOperationsRepository::createAccount(BulkImportJobPtr job, UserImportRow *row,
                                                                  QHash<QString, int> *counters)
{
    // Keeps the row, the failure count and the error log in step when an account cannot be
    // created.
    auto fail = [&job, row](const QString &text) {
        row->status = BulkRowStatus::failed;
        row->message = text;
        ++job->failedRecords;
        job->errorLogs.append(QStringLiteral("Row %1 (%2): ").arg(row->rowNumber).arg(row->fullName) + text);
    };
    std::optional<QString> failure;
    try {
        // An ID taken from the sheet is kept; one is generated only if the row has none.
        if (!row->assignedLibraryId || row->assignedLibraryId->isEmpty())
            row->assignedLibraryId = co_await nextLibraryId(row, counters);
        // Set on the row before the request and left there if the request fails, so a password on
        // a row does not by itself mean that the account exists.
        row->temporaryPassword = generateTemporaryPassword();
        const bool faculty = row->role == QLatin1String("FACULTY");
        const QJsonObject body{
            {QStringLiteral("library_id"), *row->assignedLibraryId},
            {QStringLiteral("full_name"), row->fullName},
            {QStringLiteral("role"), row->role},
            {QStringLiteral("department"), faculty ? QJsonValue(QJsonValue::Null) : orNull(row->department)},
            {QStringLiteral("batch_year"), faculty ? QJsonValue(QJsonValue::Null) : orNull(row->batchYear)},
            {QStringLiteral("initial_password"), *row->temporaryPassword},
        };
        InvokeOptions options;
        const FunctionResponse response =
            co_await m_client->functions().invoke(QStringLiteral("admin-create-user"), body, options);
        QJsonValue data = response.data;
        // The answer may arrive as JSON packed in a string. It is unpacked if it holds an object;
        // other text stays as it is and then yields neither a user nor an error field below.
        if (data.isString()) {
            const QJsonDocument doc = QJsonDocument::fromJson(data.toString().toUtf8());
            if (doc.isObject())
                data = doc.object();
        }
        if (response.status == 200 || response.status == 201) {
            // A success code alone is not enough: without a user object the row is counted as
            // failed, through the handler below.
            if (!data.toObject().value(QStringLiteral("user")).isObject())
                throw pagora::Exception(QStringLiteral("The account service answered without a user."));
            row->status = BulkRowStatus::success;
            ++job->successfulRecords;
        } else {
            const QJsonValue error = data.toObject().value(QStringLiteral("error"));
            // Prefers the service's own error text and falls back to the status code, so a status
            // of 500 without a text gives "Edge Function error (500)".
            failure = error.isString() ? error.toString()
                                       : QStringLiteral("Edge Function error (%1)").arg(response.status);
        }
    } catch (const std::exception &e) {
        failure = pagora::displayErrorText(e);
    }
    if (failure)
        fail(*failure);
}

// Runs like executeBookImport, with the caller's iteration driving it and the same job yielded
// after each account. The numbering counters live as long as the run, so rows sharing a prefix
// continue each other's numbers across batches.
QCoro::AsyncGenerator<BulkImportJobPtr>
SupabaseBulkOperationsRepository::executeUserImport(BulkImportJobPtr job, UserImportRows rows)
{
    job->status = BulkJobStatus::processing;
    co_yield job;
    QList<qsizetype> pending;
    for (qsizetype i = 0; i < rows->size(); ++i)
        if (rows->at(i).status == BulkRowStatus::valid)
            pending.append(i);
    QHash<QString, int> counters; // run-local numbering, per prefix
    for (qsizetype start = 0; start < pending.size(); start += userBatchSize) {
        const qsizetype end = std::min(start + userBatchSize, pending.size());
        for (qsizetype k = start; k < end; ++k) {
            co_await createAccount(job, &(*rows)[pending.at(k)], &counters);
            co_yield job;
        }
        co_await saveImportJob(*job);
    }
    // Sets the final status first, so that the save on the next line waits for the write and
    // reports a failure.
    finishJob(*job);
    co_await saveImportJob(*job);
    co_yield job;
}
