#include "features/admin/repositories/circulation_repository.h"

#include "backend_client/supabase.h"

using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;

SupabaseCirculationRepository::SupabaseCirculationRepository(pagora::backend::SupabaseClient *client,
                                                             AppCacheService &cache)
    : m_client(client), m_cache(cache)
{
}

QCoro::Task<QList<Profile>> SupabaseCirculationRepository::searchBorrowers(QString text)
{
    QList<Profile> borrowers;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return borrowers;
    // Quoted and escaped, the typed text is only ever a literal part of the two patterns.
    const QString pattern = pagora::backend::quoteFilterValue(
        QLatin1Char('%') + pagora::backend::escapeLikePattern(trimmed) + QLatin1Char('%'));
    QueryBuilder query = m_client->from(QStringLiteral("profiles"));
    query
        .select(QStringLiteral(
            "id,library_id,full_name,role,department,batch_year,is_active,requires_password_change"))
        .neq(QStringLiteral("role"), QStringLiteral("ADMIN"))
        .eq(QStringLiteral("is_active"), true)
        .or_(QStringLiteral("library_id.ilike.%1,full_name.ilike.%1").arg(pattern))
        .limit(10);
    const QueryResult result = co_await query.execute();
    for (const QJsonValue &row : result.rows())
        borrowers.append(Profile::fromJson(row.toObject()));
    co_return borrowers;
}
