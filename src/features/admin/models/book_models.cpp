/*
 * Reads category, title, copy and catalogue rows from JSON and writes them back, and builds
 * changed filters and action results. Category, BookTitle and BookCopy raise pagora::Exception
 * when a required column is missing, while a catalogue entry fills such gaps with empty text; a
 * text column of the wrong type raises in all four. Copy statuses pass through CopyStatuses in
 * both directions, so reading and writing share one set of words. The toJson methods write absent
 * optional text as null and leave out nested categories and copy counts.
 */
#include "features/admin/models/book_models.h"

#include "async/exception.h"

#include <QJsonValue>
#include <cmath>

namespace {

// Marked noreturn so that callers can go straight on to use the value after the type test, with no
// return of their own.
[[noreturn]] void wrongType(const char *record, const char *key, const char *expected)
{
    throw pagora::Exception(QStringLiteral("%1 member \"%2\" is not %3")
                                .arg(QLatin1String(record), QLatin1String(key), QLatin1String(expected)));
}

// QJsonObject::value gives Undefined for a missing key, so this treats a missing key and an
// explicit null alike.
bool absent(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

std::optional<QString> optionalText(const QJsonObject &o, const char *record, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (absent(v))
        return std::nullopt;
    if (!v.isString())
        wrongType(record, key, "text");
    return v.toString();
}

QString requiredText(const QJsonObject &o, const char *record, const char *key)
{
    // Built on optionalText, so a wrong type raises its own message first. Only missing or null
    // fails here; an empty text passes.
    std::optional<QString> t = optionalText(o, record, key);
    if (!t)
        throw pagora::Exception(
            QStringLiteral("%1 member \"%2\" is missing").arg(QLatin1String(record), QLatin1String(key)));
    return *t;
}

std::optional<QJsonObject> optionalObject(const QJsonObject &o, const char *record, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (absent(v))
        return std::nullopt;
    if (!v.isObject())
        wrongType(record, key, "an object");
    return v.toObject();
}

// A number as a real number, a numeric text parsed; anything else 0.
double priceOf(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double parsed = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(parsed) ? parsed : 0;
    }
    return 0;
}

// Keeps the key in the object with a null value, where leaving it out would make it look unset.
QJsonValue nullable(const std::optional<QString> &t)
{
    return t ? QJsonValue(*t) : QJsonValue(QJsonValue::Null);
}

} // namespace

Category Category::fromJson(const QJsonObject &row)
{
    Category c;
    c.id = requiredText(row, "Category", "id");
    c.code = requiredText(row, "Category", "code");
    c.name = requiredText(row, "Category", "name");
    const QJsonValue sequence = row.value(QLatin1String("current_sequence"));
    if (!absent(sequence)) {
        if (!sequence.isDouble())
            wrongType("Category", "current_sequence", "a number");
        // The fraction is cut toward zero, so 7.9 gives 7. A missing or null sequence leaves the
        // member's default.
        c.currentSequence = static_cast<int>(std::trunc(sequence.toDouble()));
    }
    return c;
}

QJsonObject Category::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("code"), code},
            {QStringLiteral("name"), name},
            {QStringLiteral("current_sequence"), currentSequence}};
}

namespace CopyStatuses {

CopyStatus fromString(const std::optional<QString> &text)
{
    if (!text)
        return CopyStatus::unknown;
    const QString upper = text->toUpper();
    // Searches only the stored statuses. That matters because storedText also gives "AVAILABLE"
    // for unknown; going through this list, the word can only lead back to available.
    for (CopyStatus s : stored())
        if (upper == storedText(s))
            return s;
    return CopyStatus::unknown;
}

QString storedText(CopyStatus status)
{
    switch (status) {
    case CopyStatus::issued:
        return QStringLiteral("ISSUED");
    case CopyStatus::reserved:
        return QStringLiteral("RESERVED");
    case CopyStatus::lost:
        return QStringLiteral("LOST");
    case CopyStatus::damaged:
        return QStringLiteral("DAMAGED");
    // unknown has no stored word of its own and is written as AVAILABLE, so an unrecognised text
    // is not preserved by reading a row and writing it again.
    case CopyStatus::available:
    case CopyStatus::unknown:
        break;
    }
    return QStringLiteral("AVAILABLE");
}

QString label(CopyStatus status)
{
    switch (status) {
    case CopyStatus::available:
        return QStringLiteral("Available");
    case CopyStatus::issued:
        return QStringLiteral("Issued");
    case CopyStatus::reserved:
        return QStringLiteral("Reserved");
    case CopyStatus::lost:
        return QStringLiteral("Lost");
    case CopyStatus::damaged:
        return QStringLiteral("Damaged");
    // Unlike storedText, the label keeps unknown apart from available.
    case CopyStatus::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

const QList<CopyStatus> &stored()
{
    // Leaves out unknown on purpose of the lookup in fromString, which walks this list; a new
    // status must be added here to be recognised.
    static const QList<CopyStatus> all{CopyStatus::available, CopyStatus::issued, CopyStatus::reserved,
                                       CopyStatus::lost, CopyStatus::damaged};
    return all;
}

} // namespace CopyStatuses

// The copy counts come from the caller and not from the row.
BookTitle BookTitle::fromJson(const QJsonObject &row, int totalCopies, int availableCopies)
{
    BookTitle t;
    t.id = requiredText(row, "Book title", "id");
    t.title = requiredText(row, "Book title", "title");
    t.author = requiredText(row, "Book title", "author");
    t.publisher = optionalText(row, "Book title", "publisher");
    t.price = priceOf(row.value(QLatin1String("price")));
    t.categoryId = requiredText(row, "Book title", "category_id");
    t.language = optionalText(row, "Book title", "language");
    t.subject = optionalText(row, "Book title", "subject");
    t.isbn = optionalText(row, "Book title", "isbn");
    t.imageUrl = optionalText(row, "Book title", "image_url");
    // The nested category may be absent, but once present it must satisfy Category::fromJson, so a
    // missing code there fails the whole title.
    if (const std::optional<QJsonObject> category = optionalObject(row, "Book title", "categories"))
        t.category = Category::fromJson(*category);
    t.totalCopies = totalCopies;
    t.availableCopies = availableCopies;
    return t;
}

QJsonObject BookTitle::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("author"), author},
            {QStringLiteral("publisher"), nullable(publisher)},
            {QStringLiteral("price"), price},
            {QStringLiteral("category_id"), categoryId},
            {QStringLiteral("language"), nullable(language)},
            {QStringLiteral("subject"), nullable(subject)},
            {QStringLiteral("isbn"), nullable(isbn)},
            {QStringLiteral("image_url"), nullable(imageUrl)}};
}

BookCopy BookCopy::fromJson(const QJsonObject &row)
{
    BookCopy c;
    c.accessionNumber = requiredText(row, "Book copy", "accession_number");
    c.titleId = requiredText(row, "Book copy", "title_id");
    c.location = optionalText(row, "Book copy", "location");
    // A missing status and an unrecognised one both become unknown, but a status that is not text
    // raises.
    c.status = CopyStatuses::fromString(optionalText(row, "Book copy", "status"));
    return c;
}

QJsonObject BookCopy::toJson() const
{
    return {{QStringLiteral("accession_number"), accessionNumber},
            {QStringLiteral("title_id"), titleId},
            {QStringLiteral("location"), nullable(location)},
            {QStringLiteral("status"), CopyStatuses::storedText(status)}};
}

BookCatalogueEntry BookCatalogueEntry::fromJson(const QJsonObject &row)
{
    static constexpr const char *record = "Catalogue entry";
    // The title's columns may sit in a nested "book_titles" object or in the row itself; reading
    // through `source` lets the code below serve both shapes.
    const QJsonObject source = optionalObject(row, record, "book_titles").value_or(row);
    auto text = [&](const QJsonObject &o, const char *key) { return optionalText(o, record, key); };

    BookCatalogueEntry e;
    // The second key is used only when the first is missing or null, not when it is empty.
    // Arguments of value_or are evaluated first, so a "book_code" of the wrong type raises even if
    // it is not needed.
    e.accessionNumber = text(row, "accession_number").value_or(text(row, "book_code").value_or(QString()));
    e.titleId = text(row, "title_id").value_or(text(source, "id").value_or(QString()));
    e.title = text(source, "title").value_or(QString());
    e.author = text(source, "author").value_or(QString());
    e.publisher = text(source, "publisher");
    e.price = priceOf(source.value(QLatin1String("price")));
    e.categoryId = text(source, "category_id").value_or(QString());
    const QJsonValue category = source.value(QLatin1String("categories"));
    // A category that is not an object is skipped here, where BookTitle raises; an object with
    // missing members still raises.
    if (category.isObject())
        e.category = Category::fromJson(category.toObject());
    e.language = text(source, "language");
    e.subject = text(source, "subject");
    e.isbn = text(source, "isbn");
    e.imageUrl = text(source, "image_url");
    // Location, condition and status describe the single copy, so they are read from the row and
    // never from the nested title.
    e.location = text(row, "location");
    e.condition = text(row, "condition");
    e.status = CopyStatuses::fromString(text(row, "status"));
    return e;
}

QJsonObject BookCatalogueEntry::toJson() const
{
    return {{QStringLiteral("accession_number"), accessionNumber},
            {QStringLiteral("title_id"), titleId},
            {QStringLiteral("title"), title},
            {QStringLiteral("author"), author},
            {QStringLiteral("publisher"), nullable(publisher)},
            {QStringLiteral("price"), price},
            {QStringLiteral("category_id"), categoryId},
            {QStringLiteral("language"), nullable(language)},
            {QStringLiteral("subject"), nullable(subject)},
            {QStringLiteral("isbn"), nullable(isbn)},
            {QStringLiteral("image_url"), nullable(imageUrl)},
            {QStringLiteral("location"), nullable(location)},
            {QStringLiteral("condition"), nullable(condition)},
            {QStringLiteral("status"), CopyStatuses::storedText(status)}};
}

BookCatalogueEntry BookCatalogueEntry::copyWith(CopyStatus newStatus) const
{
    BookCatalogueEntry e = *this;
    e.status = newStatus;
    return e;
}

BooksFilter BooksFilter::copyWith(const Changes &changes) const
{
    BooksFilter f = *this;
    if (changes.searchQuery)
        f.searchQuery = *changes.searchQuery;
    // The clear flag wins over a category given beside it. It is needed because an absent category
    // in the changes means "keep".
    if (changes.clearCategory)
        f.categoryId = std::nullopt;
    else if (changes.categoryId)
        f.categoryId = changes.categoryId;
    if (changes.availability)
        f.availability = *changes.availability;
    // A new search or category does not reset the page; a caller that wants to start from another
    // page passes it in the same change.
    if (changes.page)
        f.page = *changes.page;
    return f;
}

BookActionResult BookActionResult::ok(QString message)
{
    // Success carries a message and no error; fail fills the two the other way round, so just one
    // of them is set.
    return {true, std::move(message), std::nullopt};
}

BookActionResult BookActionResult::fail(QString error)
{
    return {false, std::nullopt, std::move(error)};
}
