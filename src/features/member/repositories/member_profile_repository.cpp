#include "features/member/repositories/member_profile_repository.h"

#include "async/exception.h"
#include "backend_client/supabase.h"
#include "core/services/app_cache_service.h"
#include "features/admin/repositories/clearance_repository.h"

using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;
using pagora::backend::SupabaseClient;

namespace {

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
    SupabaseClient *client = m_client;
    AppCacheService::Options<QList<ChargeItem>> options;
    options.forceRefresh = forceRefresh;
    try {
        QList<ChargeItem> charges = co_await m_cache->fetchWithCache<QList<ChargeItem>>(
            chargesKey(memberId), [client, memberId] { return readCharges(client, memberId); },
            chargesLifetime, options);
        co_return charges;
    } catch (const std::exception &e) {
        throw pagora::Exception(QStringLiteral("Failed to load charges: ") + pagora::displayErrorText(e));
    }
}

QCoro::Task<std::optional<ClearanceEligibility>>
SupabaseMemberProfileRepository::fetchMemberClearance(QString memberId)
{
    std::optional<ClearanceEligibility> verdict = co_await m_clearance->checkEligibilityByUserId(memberId);
    co_return verdict;
}
