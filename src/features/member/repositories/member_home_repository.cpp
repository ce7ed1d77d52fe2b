/*
 * Reads loans, reservations, the catalogue, rankings and library sessions from the Supabase
 * backend, and sends the member's reservation and renewal requests to it. List reads go through
 * AppCacheService: a public method builds a key and a fetch function, and memberRead() or
 * libraryRead() runs them. The two differ on failure: a member's own list raises an error, a
 * library-wide list becomes empty. Writes call a database function first and drop the affected
 * cache entries afterwards, so the next read does not return the old list.
 */
#include "features/member/repositories/member_home_repository.h"

#include "async/exception.h"
#include "backend_client/supabase.h"
#include "core/services/app_cache_service.h"
#include "core/services/backend_client_provider.h"
#include "core/services/diagnostic_log.h"

#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>
#include <chrono>

using pagora::backend::OrderOptions;
using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;
using pagora::backend::quoteFilterValue;
using pagora::backend::SupabaseClient;

namespace {

QString S(const char *text)
{
    return QString::fromLatin1(text);
}

// The nested brackets make PostgREST embed related rows: a loan brings its copy, and the copy its
// title, in a single query.
const QString loanColumns =
    S("id,accession_number,user_id,issued_by_admin_id,issue_date,due_date,return_date,status,"
      "book_copies(accession_number,title_id,location,status,book_titles(id,title,author,publisher,price,"
      "category_id,language,subject,isbn,image_url))");
const QString reservationColumns = S("id,title_id,user_id,request_date,status,assigned_copy,expires_at");
const QString catalogueColumns =
    S("id,title,author,publisher,price,category_id,language,subject,isbn,image_url,"
      "categories:category_id(id,name,code),book_copies(accession_number,status)");
// The ranking's own columns and the four the record reads as well.
const QString rankedColumns =
    S("id,title,author,publisher,price,subject,image_url,isbn,category_id,cover_url,language,shelf_location,"
      "pages,description,categories:category_id(id,name,code),book_copies(accession_number,status)");
const QString sessionColumns =
    S("id,starts_at,ends_at,is_regular,status,created_by_admin_id,profiles:created_by_admin_id(full_name)");

// PostgreSQL puts nulls first when sorting downwards; nullsFirst = false keeps rows without a date
// at the end in both directions.
const OrderOptions newestFirst{.ascending = false, .nullsFirst = false};
const OrderOptions oldestFirst{.ascending = true, .nullsFirst = false};

// Given in seconds and converted to milliseconds where the cache is called, so 300 becomes 300000
// ms.
constexpr std::chrono::seconds memberListLifetime{300};
constexpr std::chrono::seconds exploreLifetime{300};
constexpr std::chrono::seconds rankingLifetime{600};
constexpr std::chrono::seconds sessionsLifetime{900};

QString causeText(const std::exception &e)
{
    return pagora::stripExceptionPrefix(pagora::errorText(e));
}

void logWarning(const QString &message)
{
    DiagnosticLogStore::instance().warning(MemberHomeRepository::logModule, message);
}

// Runs a cached read of a library-wide list: a failure gives the held entry (the cache's own
// fall-back), else an empty list that is not stored.
template <typename T>
QCoro::Task<QList<T>> libraryRead(AppCacheService *cache, QString key,
                                  std::function<QCoro::Task<QList<T>>()> fetch, std::chrono::milliseconds ttl,
                                  bool forceRefresh)
{
    AppCacheService::Options<QList<T>> options;
    options.forceRefresh = forceRefresh;
    try {
        QList<T> list = co_await cache->fetchWithCache<QList<T>>(key, fetch, ttl, options);
        co_return list;
    } catch (const std::exception &e) {
        // The log entry is the one trace of the failure, since the caller just sees an empty list.
        logWarning(QStringLiteral("Read of \"") + key + QStringLiteral("\" failed: ") + causeText(e));
    }
    co_return QList<T>{};
}

// Reads of the member's own lists: the cause behind a fixed prefix.
template <typename T>
QCoro::Task<QList<T>> memberRead(AppCacheService *cache, QString key, QString prefix,
                                 std::function<QCoro::Task<QList<T>>()> fetch, bool forceRefresh)
{
    // A failure here reaches the caller, so an empty list is not used to stand for a failed read
    // of the member's own data.
    AppCacheService::Options<QList<T>> options;
    options.forceRefresh = forceRefresh;
    std::optional<QString> failure;
    try {
        const std::chrono::milliseconds ttl = memberListLifetime;
        QList<T> list = co_await cache->fetchWithCache<QList<T>>(key, fetch, ttl, options);
        co_return list;
    } catch (const std::exception &e) {
        failure = causeText(e);
    }
    throw pagora::Exception(prefix + *failure);
}

// The two lists are split by status: history takes RETURNED and LOST, the other takes ACTIVE. A
// loan in a further status would appear in neither.
QCoro::Task<QList<Loan>> readLoans(SupabaseClient *client, QString userId, bool history)
{
    QueryBuilder query = client->from(S("loans"));
    // The builder changes itself, which is why the later calls on query can ignore what they
    // return.
    query.select(loanColumns).eq(S("user_id"), userId);
    if (history)
        query.in(S("status"), QStringList{S("RETURNED"), S("LOST")}).order(S("return_date"), newestFirst);
    else
        query.eq(S("status"), S("ACTIVE")).order(S("issue_date"), newestFirst);
    const QueryResult result = co_await query.execute();
    QList<Loan> loans;
    for (const QJsonValue &row : result.rows())
        loans.append(Loan::fromJson(row.toObject()));
    co_return loans;
}

QCoro::Task<QList<Reservation>> readReservations(SupabaseClient *client, QString userId)
{
    QueryBuilder query = client->from(S("reservations"));
    // The name after the exclamation mark tells PostgREST which foreign key to follow to
    // book_titles; it needs this hint when two tables are linked in more than one way.
    query
        .select(reservationColumns +
                S(",book_titles!reservations_title_id_fkey(id,title,author,isbn,image_url,category_id)"))
        .eq(S("user_id"), userId)
        .order(S("request_date"), newestFirst);
    const QueryResult result = co_await query.execute();
    QList<Reservation> reservations;
    for (const QJsonValue &row : result.rows())
        reservations.append(Reservation::fromJson(row.toObject()));

    // Queue places matter for pending reservations alone. Each title is listed once, and without
    // any the second query is skipped.
    QStringList titleIds;
    for (const Reservation &r : reservations)
        if (r.status == ReservationStatus::pending && !titleIds.contains(r.titleId))
            titleIds << r.titleId;
    if (titleIds.isEmpty())
        co_return reservations;

    // There is no user filter here, because a place in the queue depends on other members'
    // reservations too. The oldest request must come first, as queuePositions() counts in row
    // order.
    QueryBuilder queue = client->from(S("reservations"));
    queue.select(S("id,title_id,request_date"))
        .in(S("title_id"), titleIds)
        .eq(S("status"), S("PENDING"))
        .order(S("request_date"), oldestFirst);
    const QueryResult pending = co_await queue.execute();
    const QHash<QString, int> positions = SupabaseMemberHomeRepository::queuePositions(pending.rows());
    for (Reservation &r : reservations) {
        // The two reads are separate, so a reservation that stopped being pending in between is
        // missing from positions and keeps the value it was read with.
        if (r.status == ReservationStatus::pending && positions.contains(r.id))
            r = r.copyWith(positions.value(r.id));
    }
    co_return reservations;
}

QList<BookTitle> titlesOf(const QJsonArray &rows)
{
    QList<BookTitle> titles;
    for (const QJsonValue &row : rows)
        titles.append(SupabaseMemberHomeRepository::titleWithCounts(row.toObject()));
    return titles;
}

// Expects text already trimmed. An absent or empty category means no category filter, which
// matches the "all" in exploreCacheKey().
QCoro::Task<QList<BookTitle>> readCatalogue(SupabaseClient *client, QString text,
                                            std::optional<QString> categoryId, int page, int pageSize)
{
    QueryBuilder query = client->from(S("book_titles"));
    query.select(catalogueColumns);
    if (categoryId && !categoryId->isEmpty())
        query.eq(S("category_id"), *categoryId);
    if (!text.isEmpty())
        query.or_(SupabaseMemberHomeRepository::titleSearchFilter(text));
    // The id settles the order of equal titles; without it a book could show up on two pages or on
    // none. Both ends of the range are included: page 2 with a size of 20 asks for rows 40 to 59.
    // The 64-bit product avoids overflow on large page numbers.
    query.order(S("title"), oldestFirst)
        .order(S("id"), oldestFirst)
        .range(qint64(page) * pageSize, qint64(page) * pageSize + pageSize - 1);
    const QueryResult result = co_await query.execute();
    co_return titlesOf(result.rows());
}

// Works in two steps: the database function gives the ids in ranking order, then a second query
// gets the records. That query promises no order, so the ranking is put back at the end.
QCoro::Task<QList<BookTitle>> readMostBorrowed(SupabaseClient *client, int count)
{
    QJsonObject params;
    params.insert(S("p_limit"), count);
    const QueryBuilder call = client->rpc(S("get_most_borrowed_titles"), params);
    const QueryResult ranking = co_await call.execute();
    QStringList ids;
    for (const QJsonValue &row : ranking.rows()) {
        if (!row.isObject())
            continue;
        // An id may arrive as text or as a number; 42 becomes "42" to match the text ids used as
        // hash keys. Rows with any other kind of id are skipped.
        const QJsonValue id = row.toObject().value(QLatin1String("title_id"));
        if (id.isString())
            ids << id.toString();
        else if (id.isDouble())
            ids << QString::number(id.toInteger());
    }
    // With no ids there is nothing to look up, so the second query is not sent.
    if (ids.isEmpty())
        co_return QList<BookTitle>{};
    QueryBuilder query = client->from(S("book_titles"));
    query.select(rankedColumns).in(S("id"), ids);
    const QueryResult rows = co_await query.execute();
    QHash<QString, BookTitle> byId;
    for (const BookTitle &t : titlesOf(rows.rows()))
        byId.insert(t.id, t);
    co_return SupabaseMemberHomeRepository::inRankingOrder(ids, byId, count);
}

// Reads a fixed 20 rows and cuts them to count: 5 gives at most 5, and 50 still gives at most 20.
// The id gives rows with the same creation time a steady order.
QCoro::Task<QList<BookTitle>> readNewArrivals(SupabaseClient *client, int count)
{
    QueryBuilder query = client->from(S("book_titles"));
    query.select(catalogueColumns).order(S("created_at"), newestFirst).order(S("id"), oldestFirst).limit(20);
    const QueryResult result = co_await query.execute();
    QList<BookTitle> titles = titlesOf(result.rows());
    co_return titles.mid(0, count);
}

// Converts to UTC so that a filter bound names the same instant in any time zone: 10:00 at two
// hours ahead of UTC is sent as 08:00 with a Z suffix.
QString utcText(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// Both bounds are inclusive and test the starting time, so a session that began before start is
// left out even if it is still running.
QCoro::Task<QList<LibrarySessionItem>> readSessions(SupabaseClient *client, QDateTime start, QDateTime end)
{
    QueryBuilder query = client->from(S("library_sessions"));
    query.select(sessionColumns)
        .gte(S("starts_at"), utcText(start))
        .lte(S("starts_at"), utcText(end))
        .order(S("starts_at"), oldestFirst);
    const QueryResult result = co_await query.execute();
    QList<LibrarySessionItem> sessions;
    for (const QJsonValue &row : result.rows())
        sessions.append(LibrarySessionItem::fromJson(row.toObject()));
    co_return sessions;
}

// Turns whatever the database function returned into text. Seventeen significant digits keep a
// double exact, while a whole number such as 42 still prints as "42"; objects and arrays become
// compact JSON, and a missing value becomes "null".
QString resultText(const QJsonValue &data)
{
    if (data.isString())
        return data.toString();
    if (data.isDouble())
        return QString::number(data.toDouble(), 'g', 17);
    if (data.isBool())
        return data.toBool() ? S("true") : S("false");
    if (data.isNull() || data.isUndefined())
        return S("null");
    return QString::fromUtf8(QJsonDocument::fromVariant(data.toVariant()).toJson(QJsonDocument::Compact));
}

} // namespace

SupabaseMemberHomeRepository::SupabaseMemberHomeRepository(SupabaseClient *client, AppCacheService *cache)
    : m_client(client), m_cache(cache)
{
}

std::shared_ptr<MemberHomeRepository> SupabaseMemberHomeRepository::forClient(const pagora::state::Ref &ref)
{
    // Watches the client, so a provider built through this function gets a new repository when the
    // client is replaced.
    return std::make_shared<SupabaseMemberHomeRepository>(ref.watch(supabaseClientProvider),
                                                          &AppCacheService::instance());
}

// ---- pure parts

QString SupabaseMemberHomeRepository::exploreCacheKey(const QString &searchText,
                                                      const std::optional<QString> &categoryId, int page,
                                                      int pageSize)
{
    // An absent and an empty category share one entry, as both read the whole catalogue. Text "
    // war ", no category, page 0 and size 20 give "explore_cat_all_search_war_avail_false_p0_s20".
    // Whatever else comes to shape the query must join this key, or different results would share
    // an entry.
    const QString category = categoryId && !categoryId->isEmpty() ? *categoryId : S("all");
    return S("explore_cat_") + category + S("_search_") + searchText.trimmed() + S("_avail_false_p") +
           QString::number(page) + S("_s") + QString::number(pageSize);
}

QString SupabaseMemberHomeRepository::sessionsCacheKey(const QDateTime &start, const QDateTime &end)
{
    // Uses UTC so that equal instants give equal keys whatever zone the caller's times carry.
    // Fractions of a second are dropped.
    const QString format = S("yyyyMMddTHHmmss");
    return S("sessions_") + start.toUTC().toString(format) + S("_") + end.toUTC().toString(format);
}

QString SupabaseMemberHomeRepository::titleSearchFilter(const QString &trimmedText)
{
    // The text is escaped first so that typed wildcards count as plain characters. PostgREST reads
    // a star in a pattern as a percent sign, so a star becomes an underscore, which matches
    // exactly one character. The underscore must be put in after the escaping, or it would be
    // escaped too.
    QString pattern = pagora::backend::escapeLikePattern(trimmedText);
    pattern.replace(QLatin1Char('*'), QLatin1Char('_'));
    // Quoting keeps commas and brackets in the typed text from being read as part of the filter
    // list. Searching "war" gives four terms joined by commas, the first being title.ilike. with
    // the quoted %war%; a match in one column is enough.
    const QString value = quoteFilterValue(QLatin1Char('%') + pattern + QLatin1Char('%'));
    QStringList terms;
    for (const char *column : {"title", "author", "isbn", "subject"})
        terms << QLatin1String(column) + S(".ilike.") + value;
    return terms.join(QLatin1Char(','));
}

// Counts the embedded copies: three copies of which two are "available", in any letter case, give
// {3, 2}. A row without book_copies gives {0, 0}, since a missing value converts to an empty
// array.
std::pair<int, int> SupabaseMemberHomeRepository::copyCounts(const QJsonObject &titleRow)
{
    const QJsonArray copies = titleRow.value(QLatin1String("book_copies")).toArray();
    int available = 0;
    for (const QJsonValue &copy : copies) {
        if (copy.toObject().value(QLatin1String("status")).toString().toUpper() == QLatin1String("AVAILABLE"))
            ++available;
    }
    return {static_cast<int>(copies.size()), available};
}

BookTitle SupabaseMemberHomeRepository::titleWithCounts(const QJsonObject &titleRow)
{
    const auto [total, available] = copyCounts(titleRow);
    return BookTitle::fromJson(titleRow, total, available);
}

// Numbers the rows per title, starting from 1, and needs them oldest first. Rows for titles A, B,
// A get places 1, 1 and 2. A counter that does not exist yet starts at 0 and is raised before use.
QHash<QString, int> SupabaseMemberHomeRepository::queuePositions(const QJsonArray &pendingRows)
{
    QHash<QString, int> counters;
    QHash<QString, int> positions;
    for (const QJsonValue &value : pendingRows) {
        const QJsonObject row = value.toObject();
        const int place = ++counters[row.value(QLatin1String("title_id")).toString()];
        positions.insert(row.value(QLatin1String("id")).toString(), place);
    }
    return positions;
}

// Ids without a record are passed over and use up no place: ids 7, 3, 9 with a count of 2 and no
// record for 3 give 7 and 9. The result is shorter than count when the ids run out.
QList<BookTitle> SupabaseMemberHomeRepository::inRankingOrder(const QStringList &ids,
                                                              const QHash<QString, BookTitle> &titles,
                                                              int count)
{
    QList<BookTitle> ranked;
    for (const QString &id : ids) {
        if (ranked.size() >= count)
            break;
        if (const auto it = titles.constFind(id); it != titles.constEnd())
            ranked.append(*it);
    }
    return ranked;
}

// ---- the member's own data

QCoro::Task<QList<Loan>> SupabaseMemberHomeRepository::fetchUserActiveLoans(QString userId, bool forceRefresh)
{
    // The fetch function captures this local pointer and the id by value, so it does not depend on
    // the repository object while the cache runs it.
    SupabaseClient *client = m_client;
    // Member keys begin with "user_", the prefix that cancelReservation() and renewBook() drop; a
    // key of another shape would stay stale after those writes.
    const QString key = S("user_") + userId + S("_active_loans");
    const QString prefix = S("Failed to load active loans: ");
    const std::function<QCoro::Task<QList<Loan>>()> fetch = [client, userId] {
        // The lambda is a plain function that returns readLoans()'s task. Its arguments are copied
        // into that coroutine's frame; a lambda that was itself a coroutine would reach its
        // captures through the closure, which must then outlive it.
        return readLoans(client, userId, false);
    };
    QList<Loan> loans = co_await memberRead<Loan>(m_cache, key, prefix, fetch, forceRefresh);
    co_return loans;
}

QCoro::Task<QList<Loan>> SupabaseMemberHomeRepository::fetchUserLoanHistory(QString userId, bool forceRefresh)
{
    SupabaseClient *client = m_client;
    // Has its own key beside the active loans, so either list can be refreshed without reading the
    // other.
    const QString key = S("user_") + userId + S("_loan_history");
    const QString prefix = S("Failed to load loan history: ");
    const std::function<QCoro::Task<QList<Loan>>()> fetch = [client, userId] {
        return readLoans(client, userId, true);
    };
    QList<Loan> loans = co_await memberRead<Loan>(m_cache, key, prefix, fetch, forceRefresh);
    co_return loans;
}

QCoro::Task<QList<Reservation>> SupabaseMemberHomeRepository::fetchUserReservations(QString userId,
                                                                                    bool forceRefresh)
{
    SupabaseClient *client = m_client;
    // createReservation() builds this same key to drop the entry, so the two must be changed
    // together. The stored list includes the queue places, which can therefore lag behind other
    // members' changes until it is read again.
    const QString key = S("user_") + userId + S("_reservations");
    const QString prefix = S("Failed to load reservations: ");
    const std::function<QCoro::Task<QList<Reservation>>()> fetch = [client, userId] {
        return readReservations(client, userId);
    };
    QList<Reservation> reservations =
        co_await memberRead<Reservation>(m_cache, key, prefix, fetch, forceRefresh);
    co_return reservations;
}

// Asks the database directly, without the cache. A failed read gives 0, which a caller cannot tell
// from an empty queue.
QCoro::Task<int> SupabaseMemberHomeRepository::fetchQueueLengthForTitle(QString titleId)
{
    try {
        QueryBuilder query = m_client->from(S("reservations"));
        query.select(S("id")).eq(S("title_id"), titleId).eq(S("status"), S("PENDING"));
        const QueryResult result = co_await query.execute();
        co_return static_cast<int>(result.rows().size());
    } catch (const std::exception &) {
    }
    co_return 0;
}

QCoro::Task<std::optional<Reservation>>
SupabaseMemberHomeRepository::fetchUserActiveReservationForTitle(QString titleId, QString userId)
{
    // Looks for a reservation that is waiting or ready to collect and takes the newest if there
    // are several. An error ends in the same empty result as finding none.
    try {
        QueryBuilder query = m_client->from(S("reservations"));
        query.select(reservationColumns)
            .eq(S("title_id"), titleId)
            .eq(S("user_id"), userId)
            .in(S("status"), QStringList{S("PENDING"), S("READY")})
            .order(S("request_date"), newestFirst)
            .limit(1);
        const QueryResult result = co_await query.execute();
        const QJsonArray rows = result.rows();
        if (!rows.isEmpty())
            co_return Reservation::fromJson(rows.first().toObject());
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

// With prefix set, every entry whose key starts with the given text goes; otherwise just the one
// entry.
QCoro::Task<void> SupabaseMemberHomeRepository::dropCacheKey(QString key, bool prefix)
{
    if (prefix)
        co_await m_cache->invalidatePrefix(key);
    else
        co_await m_cache->invalidate(key);
}

// Runs after the database has accepted the change. A cache error is therefore logged and not
// raised, as a caller told of a failure might repeat a request that had already worked.
QCoro::Task<void> SupabaseMemberHomeRepository::dropAfterWrite(QString operation, QString key, bool prefix)
{
    try {
        co_await dropCacheKey(key, prefix);
    } catch (const std::exception &e) {
        logWarning(operation + S(": could not drop cached \"") + key + S("\": ") + causeText(e));
    }
}

QCoro::Task<QString> SupabaseMemberHomeRepository::createReservation(QString titleId, QString userId)
{
    std::optional<QString> failure;
    QJsonValue data;
    try {
        QJsonObject params;
        params.insert(S("p_title_id"), titleId);
        params.insert(S("p_target_user_id"), userId);
        const QueryBuilder call = m_client->rpc(S("create_reservation"), params);
        const QueryResult result = co_await call.execute();
        data = result.data;
    } catch (const std::exception &e) {
        failure = causeText(e);
    }
    // Leaves before the cache is touched, so a refused reservation keeps the cached list.
    if (failure)
        throw pagora::Exception(*failure);
    const QString operation = S("createReservation");
    const QString key = S("user_") + userId + S("_reservations");
    // The member is known here, so one exact key is enough; active loans and history stay cached.
    co_await dropAfterWrite(operation, key, false);
    co_return resultText(data);
}

QCoro::Task<void> SupabaseMemberHomeRepository::cancelReservation(QString reservationId)
{
    std::optional<QString> failure;
    try {
        QJsonObject params;
        params.insert(S("p_reservation_id"), reservationId);
        const QueryBuilder call = m_client->rpc(S("cancel_reservation"), params);
        co_await call.execute();
    } catch (const std::exception &e) {
        failure = causeText(e);
    }
    if (failure)
        throw pagora::Exception(*failure);
    const QString operation = S("cancelReservation");
    // Just the reservation id is known, not whose it is, so the entries of all members under
    // "user_" are dropped, loans included.
    const QString key = S("user_");
    co_await dropAfterWrite(operation, key, true);
}

QCoro::Task<void> SupabaseMemberHomeRepository::renewBook(QString loanId)
{
    std::optional<QString> failure;
    try {
        QJsonObject params;
        params.insert(S("p_loan_id"), loanId);
        const QueryBuilder call = m_client->rpc(S("renew_book"), params);
        co_await call.execute();
    } catch (const std::exception &e) {
        failure = causeText(e);
    }
    if (failure)
        throw pagora::Exception(*failure);
    // As with a cancellation, the loan id does not tell the member, so the wide prefix is dropped
    // to be sure that the renewed loan's list is among them.
    const QString operation = S("renewBook");
    const QString key = S("user_");
    co_await dropAfterWrite(operation, key, true);
}

// ---- the whole library's data

QCoro::Task<QList<BookTitle>>
SupabaseMemberHomeRepository::fetchExploreCatalogue(QString searchText, std::optional<QString> categoryId,
                                                    int page, int pageSize, bool forceRefresh)
{
    SupabaseClient *client = m_client;
    // Trimmed once for both the key and the query, so " war" and "war" share an entry and cannot
    // give different results.
    const QString text = searchText.trimmed();
    const QString key = exploreCacheKey(text, categoryId, page, pageSize);
    const std::function<QCoro::Task<QList<BookTitle>>()> fetch = [client, text, categoryId, page, pageSize] {
        return readCatalogue(client, text, categoryId, page, pageSize);
    };
    const std::chrono::milliseconds ttl = exploreLifetime;
    QList<BookTitle> titles = co_await libraryRead<BookTitle>(m_cache, key, fetch, ttl, forceRefresh);
    co_return titles;
}

QCoro::Task<QList<BookTitle>> SupabaseMemberHomeRepository::fetchMostBorrowedBooks(int count,
                                                                                   bool forceRefresh)
{
    SupabaseClient *client = m_client;
    // The count is part of the key, so lists of 5 and 10 are stored apart and a short list is
    // never served for a longer request.
    const QString key = S("most_borrowed_") + QString::number(count);
    const std::function<QCoro::Task<QList<BookTitle>>()> fetch = [client, count] {
        return readMostBorrowed(client, count);
    };
    const std::chrono::milliseconds ttl = rankingLifetime;
    QList<BookTitle> titles = co_await libraryRead<BookTitle>(m_cache, key, fetch, ttl, forceRefresh);
    co_return titles;
}

QCoro::Task<QList<BookTitle>> SupabaseMemberHomeRepository::fetchNewArrivals(int count, bool forceRefresh)
{
    SupabaseClient *client = m_client;
    // Different counts are cached apart, although the query behind them reads the same 20 rows.
    const QString key = S("new_arrivals_") + QString::number(count);
    const std::function<QCoro::Task<QList<BookTitle>>()> fetch = [client, count] {
        return readNewArrivals(client, count);
    };
    const std::chrono::milliseconds ttl = rankingLifetime;
    QList<BookTitle> titles = co_await libraryRead<BookTitle>(m_cache, key, fetch, ttl, forceRefresh);
    co_return titles;
}

QCoro::Task<QList<LibrarySessionItem>> SupabaseMemberHomeRepository::fetchUpcomingAndRecentSessions(
    std::optional<QDateTime> startDate, std::optional<QDateTime> endDate, bool forceRefresh)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Without a start date the range begins at local midnight, so sessions from earlier today are
    // included but yesterday's are not.
    const QDateTime start = startDate.value_or(QDateTime(now.date(), QTime(0, 0)));
    // The default end lies 365 days of 24 hours ahead, which is 31536000 seconds.
    const QDateTime end = endDate.value_or(now.addSecs(365LL * 24 * 3600));
    SupabaseClient *client = m_client;
    const QString key = sessionsCacheKey(start, end);
    // Captures the same start and end that formed the key, so the stored list matches the range it
    // is filed under.
    const std::function<QCoro::Task<QList<LibrarySessionItem>>()> fetch = [client, start, end] {
        return readSessions(client, start, end);
    };
    const std::chrono::milliseconds ttl = sessionsLifetime;
    // A failed read gives the cached sessions or an empty list, not an exception, so an empty
    // result does not prove that no sessions are planned.
    QList<LibrarySessionItem> sessions =
        co_await libraryRead<LibrarySessionItem>(m_cache, key, fetch, ttl, forceRefresh);
    co_return sessions;
}
