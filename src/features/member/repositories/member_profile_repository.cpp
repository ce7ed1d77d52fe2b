/*
 * Serves a member's charges through the response cache and the clearance verdict straight from the
 * clearance repository. A charges call hands the cache a key, a lifetime and a closure that runs
 * the query, then adds a prefix to whatever error comes back out.
 */
#include "features/member/repositories/member_profile_repository.h"

#include "async/exception.h"
#include "backend_client/supabase.h"
#include "core/services/app_cache_service.h"
#include "features/admin/repositories/clearance_repository.h"

using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;
using pagora::backend::SupabaseClient;

namespace {

// Takes its arguments by value, so the coroutine frame owns the member id across the await; the
// client is a bare pointer and must outlive the task.
QCoro::Task<QList<ChargeItem>> readCharges(SupabaseClient *client, QString memberId)
{
    QueryBuilder query = client->from(QStringLiteral("charges"));
    query.select(SupabaseMemberProfileRepository::chargeColumns)
        .eq(QStringLiteral("user_id"), memberId)
        .order(QStringLiteral("date"), {.ascending = false});
    const QueryResult result = co_await query.execute();
    QList<ChargeItem> charges;
    for (const QJsonValue &row : result.rows())
        charges.append(ChargeItem::fromJson(row.toObject()));
    co_return charges;
}

} // namespace

SupabaseMemberProfileRepository::SupabaseMemberProfileRepository(
    SupabaseClient *client, std::shared_ptr<ClearanceRepository> clearance, AppCacheService *cache)
    : m_client(client), m_clearance(std::move(clearance)), m_cache(cache)
{
}

QCoro::Task<QList<ChargeItem>> SupabaseMemberProfileRepository::fetchMemberCharges(QString memberId,
                                                                                   bool forceRefresh)
{
    // Every argument named before the await (GCC 12 destroys awaited temporaries twice).
    SupabaseClient *client = m_client;
    AppCacheService::Options<QList<ChargeItem>> options;
    options.forceRefresh = forceRefresh;
    // The member id is part of the key, so lists of different members stay apart: id "42" gives
    // "user_42_charges".
    const QString key = chargesKey(memberId);
    // The closure is not a coroutine itself. It copies its captures into readCharges, so the
    // running task does not depend on the closure staying alive.
    const std::function<QCoro::Task<QList<ChargeItem>>()> fetch = [client, memberId] {
        return readCharges(client, memberId);
    };
    // Converts the 300 s constant to 300000 ms.
    const std::chrono::milliseconds lifetime = chargesLifetime;
    QList<ChargeItem> charges;
    std::optional<QString> failure;
    try {
        charges = co_await m_cache->fetchWithCache<QList<ChargeItem>>(key, fetch, lifetime, options);
    } catch (const std::exception &e) {
        failure = pagora::displayErrorText(e);
    }
    if (failure)
        throw pagora::Exception(QStringLiteral("Failed to load charges: ") + *failure);
    co_return charges;
}

QCoro::Task<std::optional<ClearanceEligibility>>
SupabaseMemberProfileRepository::fetchMemberClearance(QString memberId)
{
    // There is no catch here: an exception from the check reaches the caller unchanged and without
    // a prefix.
    std::optional<ClearanceEligibility> verdict = co_await m_clearance->checkEligibilityByUserId(memberId);
    co_return verdict;
}
