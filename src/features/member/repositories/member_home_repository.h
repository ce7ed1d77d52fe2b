#pragma once

#include "features/admin/models/book_models.h"
#include "features/admin/models/circulation_models.h"
#include "features/admin/models/session_models.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

namespace pagora::backend {
class SupabaseClient;
}
namespace pagora::state {
class Ref;
}
class AppCacheService;

// The member portal's reads of its own circulation and of the whole library, and its writes
// (reserve, cancel, renew).
class MemberHomeRepository {
public:
    static inline const QString logModule = QStringLiteral("MemberHome");

    virtual ~MemberHomeRepository() = default;

    // The member's own lists (300 s). Raise "Failed to load ...: " + the cause.
    virtual QCoro::Task<QList<Loan>> fetchUserActiveLoans(QString userId, bool forceRefresh = false) = 0;
    virtual QCoro::Task<QList<Loan>> fetchUserLoanHistory(QString userId, bool forceRefresh = false) = 0;
    // Pending ones carry their place in their title's queue.
    virtual QCoro::Task<QList<Reservation>> fetchUserReservations(QString userId,
                                                                  bool forceRefresh = false) = 0;
    // Never raise: 0 and none on any failure.
    virtual QCoro::Task<int> fetchQueueLengthForTitle(QString titleId) = 0;
    virtual QCoro::Task<std::optional<Reservation>> fetchUserActiveReservationForTitle(QString titleId,
                                                                                       QString userId) = 0;
    // Raise the cause's text without a leading "Exception:".
    virtual QCoro::Task<QString> createReservation(QString titleId, QString userId) = 0;
    virtual QCoro::Task<void> cancelReservation(QString reservationId) = 0;
    virtual QCoro::Task<void> renewBook(QString loanId) = 0;

    // Library-wide reads. Never raise: a held entry on failure, else an empty list (not stored).
    virtual QCoro::Task<QList<BookTitle>> fetchExploreCatalogue(QString searchText,
                                                                std::optional<QString> categoryId = {},
                                                                int page = 0, int pageSize = 20,
                                                                bool forceRefresh = false) = 0;
    virtual QCoro::Task<QList<BookTitle>> fetchMostBorrowedBooks(int count = 5,
                                                                 bool forceRefresh = false) = 0;
    virtual QCoro::Task<QList<BookTitle>> fetchNewArrivals(int count = 5, bool forceRefresh = false) = 0;
    // Sessions starting within [start, end], earliest first. Defaults: today's local midnight and
    // now + 365 days.
    virtual QCoro::Task<QList<LibrarySessionItem>>
    fetchUpcomingAndRecentSessions(std::optional<QDateTime> startDate = {},
                                   std::optional<QDateTime> endDate = {}, bool forceRefresh = false) = 0;
};

// MemberHomeRepository over the backend client and the process's response cache.
class SupabaseMemberHomeRepository : public MemberHomeRepository {
public:
    SupabaseMemberHomeRepository(pagora::backend::SupabaseClient *client, AppCacheService *cache);
    // Over the client of supabaseClientProvider and AppCacheService::instance().
    static std::shared_ptr<MemberHomeRepository> forClient(const pagora::state::Ref &ref);

    QCoro::Task<QList<Loan>> fetchUserActiveLoans(QString userId, bool forceRefresh = false) override;
    QCoro::Task<QList<Loan>> fetchUserLoanHistory(QString userId, bool forceRefresh = false) override;
    QCoro::Task<QList<Reservation>> fetchUserReservations(QString userId, bool forceRefresh = false) override;
    QCoro::Task<int> fetchQueueLengthForTitle(QString titleId) override;
    QCoro::Task<std::optional<Reservation>> fetchUserActiveReservationForTitle(QString titleId,
                                                                               QString userId) override;
    QCoro::Task<QString> createReservation(QString titleId, QString userId) override;
    QCoro::Task<void> cancelReservation(QString reservationId) override;
    QCoro::Task<void> renewBook(QString loanId) override;

    QCoro::Task<QList<BookTitle>> fetchExploreCatalogue(QString searchText,
                                                        std::optional<QString> categoryId = {}, int page = 0,
                                                        int pageSize = 20,
                                                        bool forceRefresh = false) override;
    QCoro::Task<QList<BookTitle>> fetchMostBorrowedBooks(int count = 5, bool forceRefresh = false) override;
    QCoro::Task<QList<BookTitle>> fetchNewArrivals(int count = 5, bool forceRefresh = false) override;
    QCoro::Task<QList<LibrarySessionItem>>
    fetchUpcomingAndRecentSessions(std::optional<QDateTime> startDate = {},
                                   std::optional<QDateTime> endDate = {}, bool forceRefresh = false) override;

    // ---- pure parts, public for tests

    // "explore_cat_<category or all>_search_<trimmed>_avail_false_p<page>_s<size>".
    static QString exploreCacheKey(const QString &searchText, const std::optional<QString> &categoryId,
                                   int page, int pageSize);
    // "sessions_<UTC start>_<UTC end>", both as yyyyMMddTHHmmss.
    static QString sessionsCacheKey(const QDateTime &start, const QDateTime &end);
    // The four-column alternative of a search text, matching it literally.
    static QString titleSearchFilter(const QString &trimmedText);
    // (total, available) of a title row's nested "book_copies".
    static std::pair<int, int> copyCounts(const QJsonObject &titleRow);
    // A title row with its copy counts.
    static BookTitle titleWithCounts(const QJsonObject &titleRow);
    // Places of every pending row, counted per title in the order given (1 for the first).
    static QHash<QString, int> queuePositions(const QJsonArray &pendingRows);
    // The ranked ids' titles in ranking order, ids without a title skipped, cut to `count`.
    static QList<BookTitle> inRankingOrder(const QStringList &ids, const QHash<QString, BookTitle> &titles,
                                           int count);

protected:
    // Drops one response-cache key, or every key beginning with it.
    virtual QCoro::Task<void> dropCacheKey(QString key, bool prefix);

private:
    // After a write that stands: a failure is logged, never raised.
    QCoro::Task<void> dropAfterWrite(QString operation, QString key, bool prefix);

    pagora::backend::SupabaseClient *m_client;
    AppCacheService *m_cache;
};
