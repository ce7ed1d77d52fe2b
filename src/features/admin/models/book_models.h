#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Decoders throw pagora::Exception when a required member is missing or null, or when a present
// member has the wrong type.

// One row of "categories". Equal and hashed by id alone.
struct Category {
    QString id;
    QString code;
    QString name;
    int currentSequence = 0; // last sequence handed out in the category

    static Category fromJson(const QJsonObject &row);
    // id, code, name, current_sequence: also the cached form of the list.
    QJsonObject toJson() const;

    friend bool operator==(const Category &a, const Category &b) { return a.id == b.id; }
};

inline size_t qHash(const Category &category, size_t seed = 0)
{
    return qHash(category.id, seed);
}

template <> struct std::hash<Category> {
    size_t operator()(const Category &category) const noexcept { return qHash(category.id); }
};

// Declared in this order.
enum class CopyStatus { available, issued, reserved, lost, damaged, unknown };

namespace CopyStatuses {
// Upper-cased (not trimmed) and compared with the five stored texts; no match or none is unknown.
CopyStatus fromString(const std::optional<QString> &text);
// "AVAILABLE", "ISSUED", ...; unknown is written as "AVAILABLE".
QString storedText(CopyStatus status);
// "Available", "Issued", "Reserved", "Lost", "Damaged", "Unknown".
QString label(CopyStatus status);
// The five members with a stored text, in declaration order.
const QList<CopyStatus> &stored();
} // namespace CopyStatuses

// One row of "book_titles", optionally with its category joined.
struct BookTitle {
    QString id;
    QString title;
    QString author;
    std::optional<QString> publisher;
    double price = 0;
    QString categoryId;
    std::optional<QString> language;
    std::optional<QString> subject;
    std::optional<QString> isbn;
    std::optional<QString> imageUrl;
    std::optional<Category> category;
    int totalCopies = 0;     // counted by the caller, not stored
    int availableCopies = 0; // counted by the caller, not stored

    static BookTitle fromJson(const QJsonObject &row, int totalCopies = 0, int availableCopies = 0);
    // The ten columns (absent ones as null); neither counts nor the category.
    QJsonObject toJson() const;
};

// One row of "book_copies" without its condition.
struct BookCopy {
    QString accessionNumber; // the permanent book code
    QString titleId;
    std::optional<QString> location;
    CopyStatus status = CopyStatus::unknown;

    static BookCopy fromJson(const QJsonObject &row);
    QJsonObject toJson() const;
};

// One copy with its title and category flattened: the item of every catalogue list.
struct BookCatalogueEntry {
    QString accessionNumber;
    QString titleId;
    QString title;
    QString author;
    std::optional<QString> publisher;
    double price = 0;
    QString categoryId;
    std::optional<Category> category;
    std::optional<QString> language;
    std::optional<QString> subject;
    std::optional<QString> isbn;
    std::optional<QString> imageUrl;
    std::optional<QString> location;
    std::optional<QString> condition; // "NEW", "GOOD", "FAIR" or "POOR"
    CopyStatus status = CopyStatus::unknown;

    // Title fields from the nested "book_titles" object, else from the row itself; the book code
    // from "accession_number", else "book_code". Fails only on a wrong type, never on a missing
    // member.
    static BookCatalogueEntry fromJson(const QJsonObject &row);
    // Flat: the 14 keys accession_number ... status, without the category.
    QJsonObject toJson() const;
    BookCatalogueEntry copyWith(CopyStatus newStatus) const;
};

// One page of copies and the number of matching copies over all pages.
struct BookCatalogueResult {
    QList<BookCatalogueEntry> entries;
    int count = 0;
};

// Copies by accession number, highest first.
enum class BookSortOption { recentlyAdded };

// One catalogue query.
struct BooksFilter {
    QString searchQuery;               // as typed; the query trims it
    std::optional<QString> categoryId; // none or "" for all
    QString availability = QStringLiteral("ALL");
    BookSortOption sort = BookSortOption::recentlyAdded;
    int page = 0; // zero-based
    int pageSize = 20;

    struct Changes {
        std::optional<QString> searchQuery = {};
        std::optional<QString> categoryId = {};
        bool clearCategory = false; // removes the category whatever categoryId says
        std::optional<QString> availability = {};
        std::optional<int> page = {};
    };
    // Values not given stay; sort and page size are always kept.
    BooksFilter copyWith(const Changes &changes) const;

    bool operator==(const BooksFilter &) const = default;
};

// The outcome of a catalogue action that can be refused; returned instead of raising.
struct BookActionResult {
    bool success = false;
    std::optional<QString> message; // on success
    std::optional<QString> error;   // on refusal or failure
    // After a status change: the copy's status as read back (the queue may have taken it).
    std::optional<CopyStatus> status = {};

    static BookActionResult ok(QString message);
    static BookActionResult fail(QString error);
};

// The outcome of the deletion check of one copy.
struct BookDeletionEligibility {
    bool canDelete = false;
    std::optional<QString> reason; // refusal text; none when allowed
    int loanCount = 0;             // loans on record when allowed, 0 when refused
};
