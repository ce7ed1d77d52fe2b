/*
 * Reads and writes the maintenance row through a replaceable backend and turns failures into
 * something callers can show. Reads fall back step by step to defaults and log what went wrong,
 * whereas a write passes its error on. For the effective status the server procedure comes first,
 * then the table row judged on the local clock, then one shared default object.
 */
#include "core/maintenance/maintenance_repository.h"

#include "async/exception.h"
#include "backend_client/supabase.h"
#include "core/services/backend_client_provider.h"

#include <QtDebug>

using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;

// The client is borrowed, not owned, and must outlive this backend.
SupabaseMaintenanceBackend::SupabaseMaintenanceBackend(pagora::backend::SupabaseClient *client)
    : m_client(client)
{
}

QCoro::Task<std::optional<QJsonObject>> SupabaseMaintenanceBackend::fetchRow()
{
    QueryBuilder query = m_client->from(QStringLiteral("system_maintenance"));
    query.select(QStringLiteral("*")).eq(QStringLiteral("id"), QStringLiteral("global")).maybeSingle();
    const QueryResult result = co_await query.execute();
    std::optional<QJsonObject> row;
    // With no matching row the data is not an object, and the result stays empty.
    if (result.data.isObject())
        row = result.data.toObject();
    co_return row;
}

QCoro::Task<void> SupabaseMaintenanceBackend::upsertRow(QJsonObject row)
{
    QueryBuilder upsert = m_client->from(QStringLiteral("system_maintenance"));
    upsert.upsert(row);
    co_await upsert.execute();
}

QCoro::Task<QJsonValue> SupabaseMaintenanceBackend::effectiveStatus()
{
    QueryBuilder call = m_client->rpc(QStringLiteral("get_effective_maintenance_status"));
    const QueryResult result = co_await call.execute();
    QJsonValue data = result.data;
    co_return data;
}

MaintenanceRepository::MaintenanceRepository(std::shared_ptr<MaintenanceBackend> backend)
    : m_backend(std::move(backend))
{
}

std::shared_ptr<MaintenanceRepository> MaintenanceRepository::forClient(const pagora::state::Ref &ref)
{
    return std::make_shared<MaintenanceRepository>(
        std::make_shared<SupabaseMaintenanceBackend>(ref.watch(supabaseClientProvider)));
}

MaintenanceStatusPtr MaintenanceRepository::defaultStatus()
{
    static const MaintenanceStatusPtr status = std::make_shared<const EffectiveMaintenanceStatus>();
    return status;
}

// For a PostgREST error the server's own message and code are used; for other errors only the
// general text is available.
bool MaintenanceRepository::isMissingTable(const std::exception &error)
{
    QString message = pagora::errorText(error);
    QString code;
    if (const auto *rest = dynamic_cast<const pagora::backend::PostgrestException *>(&error)) {
        message = rest->message();
        code = rest->code();
    }
    // The first code is PostgREST's and the second PostgreSQL's own for an unknown table.
    if (code == QLatin1String("PGRST205") || code == QLatin1String("42P01"))
        return true;
    // A text such as 'relation "system_maintenance" does not exist' matches, while "permission
    // denied for table system_maintenance" does not.
    const QString lower = message.toLower();
    // Only a report that the table is missing; a refusal that merely names the table (a
    // row-level security policy, say) is shown as it is.
    return lower.contains(QLatin1String("could not find the")) ||
           (lower.contains(QLatin1String("system_maintenance")) &&
            lower.contains(QLatin1String("does not exist")));
}

QCoro::Task<MaintenanceConfig> MaintenanceRepository::fetchConfig()
{
    MaintenanceConfig config;
    // Parsing sits inside the try as well, so a row with a member of the wrong type also gives the
    // defaults.
    try {
        const std::optional<QJsonObject> row = co_await m_backend->fetchRow();
        if (row)
            config = MaintenanceConfig::fromJson(*row);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[MaintenanceRepository] fetchConfig error: ") +
                                  pagora::errorText(e);
        config = MaintenanceConfig();
    }
    co_return config;
}

QCoro::Task<void> MaintenanceRepository::updateConfig(MaintenanceConfig config,
                                                      std::optional<QString> adminUserId)
{
    const QJsonObject row = config.toJson(adminUserId);
    bool missing = false;
    try {
        co_await m_backend->upsertRow(row);
    } catch (const std::exception &e) {
        // Other errors go on unchanged, with their type and code intact; only a missing table is
        // replaced by the instruction message.
        if (!isMissingTable(e))
            throw;
        missing = true;
    }
    if (missing)
        throw pagora::Exception(missingTableMessage);
}

QCoro::Task<MaintenanceStatusPtr> MaintenanceRepository::fetchEffectiveStatus()
{
    try {
        const QJsonValue result = co_await m_backend->effectiveStatus();
        // An empty object must not count as an answer: fromJson() would turn it into an inactive
        // status and the table row would never be asked.
        if (result.isObject() && !result.toObject().isEmpty()) {
            // A member of the wrong type throws here and leads to the table query, just as a
            // failed call does.
            MaintenanceStatusPtr status = std::make_shared<const EffectiveMaintenanceStatus>(
                EffectiveMaintenanceStatus::fromJson(result.toObject()));
            co_return status;
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[MaintenanceRepository] RPC get_effective_maintenance_status "
                                             "error, falling back to table query: ") +
                                  pagora::errorText(e);
    }
    // A separate try, so that a failure of the procedure doesn't prevent this second attempt.
    try {
        const std::optional<QJsonObject> row = co_await m_backend->fetchRow();
        if (row) {
            // No time is passed, so fromConfig() uses this machine's clock; a wrong local clock
            // can shift when maintenance appears to begin or end.
            MaintenanceStatusPtr status = std::make_shared<const EffectiveMaintenanceStatus>(
                EffectiveMaintenanceStatus::fromConfig(MaintenanceConfig::fromJson(*row)));
            co_return status;
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[MaintenanceRepository] Direct maintenance query error: ") +
                                  pagora::errorText(e);
    }
    // Reached when both sources fail or hold nothing. Maintenance then counts as inactive, so an
    // unreachable backend doesn't lock members out by itself.
    co_return defaultStatus();
}
