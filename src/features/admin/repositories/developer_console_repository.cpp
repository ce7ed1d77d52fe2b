/*
 * Reads the ADMIN profiles from the backend in one awaited query and turns the rows into Profile
 * objects, keeping the order the query asked for.
 */
#include "features/admin/repositories/developer_console_repository.h"

#include <backend_client/client.h>
#include <backend_client/query.h>

QCoro::Task<QList<Profile>> fetchAdminProfiles(pagora::backend::SupabaseClient *client)
{
    // All rows come from this one execute(); what it raises passes to the caller unchanged.
    const pagora::backend::QueryResult result =
        co_await client->from(QStringLiteral("profiles"))
            .select(QStringLiteral("id, library_id, full_name, role, department, batch_year, is_active, "
                                   "requires_password_change"))
            .eq(QStringLiteral("role"), QStringLiteral("ADMIN"))
            .order(QStringLiteral("library_id"), {.ascending = true, .nullsFirst = false})
            .execute();
    QList<Profile> profiles;
    for (const QJsonValue &row : result.rows())
        profiles.append(Profile::fromJson(row.toObject()));
    co_return profiles;
}
