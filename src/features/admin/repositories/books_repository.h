#pragma once

#include "features/admin/models/book_models.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace pagora::backend {
class SupabaseClient;
}
namespace pagora::state {
class Ref;
}
class AppCacheService;

// The four catalogue counts.
struct CatalogSummary {
    int totalTitles = 0;
    int totalCopies = 0;
    int availableCopies = 0;
    int issuedCopies = 0;

    bool operator==(const CatalogSummary &) const = default;
};

// The circulation state of one copy, as backend rows (not records).
struct BookCirculationDetails {
    std::optional<QJsonObject> activeLoan;        // the ACTIVE loan with its borrower
    std::optional<QJsonObject> activeReservation; // the PENDING or READY reservation holding it
    QJsonArray recentLoans;                       // at most 5, newest first
};

// What staff type to register one copy. Texts empty for none.
struct BookRegistration {
    QString title = {};
    QString author = {};
    QString categoryId = {};
    double price = 0;
    QString publisher = {};
    QString language = {};
    QString subject = {};
    QString isbn = {};
    QString imageUrl = {};
    QString location = {};
};

// An edit of one copy and its title. Texts empty for none.
struct BookEdit {
    QString accessionNumber = {};
    QString title = {};
    QString author = {};
    QString categoryId = {};
    double price = 0;
    QString publisher = {};
    QString language = {};
    QString subject = {};
    QString isbn = {};
    QString imageUrl = {};
    QString location = {};
    std::optional<QString> condition = {}; // none or blank keeps the stored one
};

// The catalogue's access to the backend. Reads and writes raise an error whose message is the
// text to show, except where a result type carries the refusal.
class BooksRepository {
public:
    static inline const QString logModule = QStringLiteral("Books");
    static inline const QString categoriesCacheKey = QStringLiteral("ref_categories");

    virtual ~BooksRepository() = default;

    // Reads.
    virtual QCoro::Task<BookCatalogueResult> fetchCatalogue(BooksFilter filter) = 0;
    virtual QCoro::Task<CatalogSummary> fetchCatalogSummary() = 0;
    // Through the response cache (one day); a failed fetch falls back to a cached list.
    virtual QCoro::Task<QList<Category>> fetchCategories() = 0;
    virtual QCoro::Task<QList<BookCopy>> fetchBookCopies(QString titleId) = 0;
    virtual QCoro::Task<BookCirculationDetails> fetchBookCirculationDetails(QString accessionNumber) = 0;
    // Never raises: none on any failure.
    virtual QCoro::Task<std::optional<QString>> previewNextAccessionNumber(QString categoryId) = 0;

    // Writes. No step is undone when a later one fails.
    virtual QCoro::Task<BookCatalogueEntry> registerBook(BookRegistration registration) = 0;
    virtual QCoro::Task<QString> generateAccessionNumber(QString categoryId) = 0;
    virtual QCoro::Task<BookCatalogueEntry> updateBook(BookEdit edit) = 0;
    // Never raises once the active-loan check has run: refusals and failures are a failed result.
    virtual QCoro::Task<BookActionResult> updateBookStatus(QString accessionNumber, CopyStatus status) = 0;
    // Never raises: a failure is a refusal.
    virtual QCoro::Task<BookDeletionEligibility> checkBookDeletionEligibility(QString accessionNumber) = 0;
    // Never raises: a refusal or failure is a failed result.
    virtual QCoro::Task<BookActionResult> deleteBook(QString accessionNumber) = 0;
};

// BooksRepository over the backend client and the process's response cache.
class SupabaseBooksRepository : public BooksRepository {
public:
    SupabaseBooksRepository(pagora::backend::SupabaseClient *client, AppCacheService *cache);
    // Over the client of supabaseClientProvider and AppCacheService::instance().
    static std::shared_ptr<BooksRepository> forClient(const pagora::state::Ref &ref);

    QCoro::Task<BookCatalogueResult> fetchCatalogue(BooksFilter filter) override;
    QCoro::Task<CatalogSummary> fetchCatalogSummary() override;
    QCoro::Task<QList<Category>> fetchCategories() override;
    QCoro::Task<QList<BookCopy>> fetchBookCopies(QString titleId) override;
    QCoro::Task<BookCirculationDetails> fetchBookCirculationDetails(QString accessionNumber) override;
    QCoro::Task<std::optional<QString>> previewNextAccessionNumber(QString categoryId) override;

    QCoro::Task<BookCatalogueEntry> registerBook(BookRegistration registration) override;
    QCoro::Task<QString> generateAccessionNumber(QString categoryId) override;
    QCoro::Task<BookCatalogueEntry> updateBook(BookEdit edit) override;
    QCoro::Task<BookActionResult> updateBookStatus(QString accessionNumber, CopyStatus status) override;
    QCoro::Task<BookDeletionEligibility> checkBookDeletionEligibility(QString accessionNumber) override;
    QCoro::Task<BookActionResult> deleteBook(QString accessionNumber) override;

    // A like pattern that matches the text literally (the typed `*`, which the backend cannot
    // escape, as any one character).
    static QString literalPattern(const QString &text);

protected:
    // Drops one response-cache key, or every key beginning with it.
    virtual QCoro::Task<void> dropCacheKey(QString key, bool prefix);

private:
    // After a write: each failure is logged and never fails the write.
    QCoro::Task<void> dropCacheKeys(QString operation, bool categories);
    // Best effort: a failure is logged and ignored.
    QCoro::Task<void> writeAudit(QString action, QString accessionNumber, QJsonObject details);

    pagora::backend::SupabaseClient *m_client;
    AppCacheService *m_cache;
};
