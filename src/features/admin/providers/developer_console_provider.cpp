/*
 * Connects the developer diagnostics to the running app. An adapter answers the service's
 * questions by reading configuration, providers and the backend client at the moment of each call,
 * so a check sees current values. The health and metadata providers call that service and are
 * disposed when unwatched, while the passcode store stands apart from them.
 */
#include "features/admin/providers/developer_console_provider.h"

#include "core/config/app_env_config.h"
#include "core/services/backend_client_provider.h"
#include "features/admin/providers/workspace_mode_provider.h"

#include <backend_client/client.h>
#include <backend_client/query.h>

using pagora::state::FutureProvider;
using pagora::state::Lifetime;
using pagora::state::Provider;
using pagora::state::Ref;

namespace {

// Keeps its own copy of the Ref because the service calls it long after the provider's callback
// has returned. It uses read, not watch, so a change of connectivity, workspace or client does not
// rebuild the service.
class ContainerDiagnosticSources : public DiagnosticSources {
public:
    explicit ContainerDiagnosticSources(Ref ref) : m_ref(std::move(ref)) {}

    QString backendUrl() const override { return AppEnvConfig::supabaseUrl(); }
    QString anonKey() const override { return AppEnvConfig::supabaseAnonKey(); }
    std::shared_ptr<ReachabilityClient> reachability() const override
    {
        return m_ref.read(reachabilityClientProvider);
    }
    ConnectivityState connectivity() const override
    {
        // A provider that raises must not break the diagnostics, so a failed read is reported as
        // still checking.
        try {
            return m_ref.read(connectivityProvider);
        } catch (...) {
            return ConnectivityState::checking;
        }
    }
    QString workspaceMode() const override
    {
        // Any mode other than librarian gives ADMIN, and so does a failed read; the two cases look
        // the same to the caller.
        try {
            return m_ref.read(workspaceModeProvider) == AdminWorkspaceMode::librarian
                       ? QStringLiteral("LIBRARIAN")
                       : QStringLiteral("ADMIN");
        } catch (...) {
            return QStringLiteral("ADMIN");
        }
    }
    std::optional<SessionFacts> session() const override
    {
        pagora::backend::SupabaseClient *client = m_ref.read(supabaseClientProvider);
        const std::optional<pagora::backend::Session> s = client->auth().currentSession();
        if (!s)
            return std::nullopt;
        SessionFacts facts;
        // An expiry of 0 or less is left unset, so the caller sees "no expiry known" instead of a
        // date at the epoch.
        if (s->expiresAt > 0)
            facts.expiresAt = s->expiresAt;
        facts.userId = s->user.id();
        return facts;
    }
    QCoro::Task<int> readOneProfile() override
    {
        // There is no catch here: an exception from the client or the query reaches the awaiting
        // caller.
        pagora::backend::SupabaseClient *client = m_ref.read(supabaseClientProvider);
        const pagora::backend::QueryResult result =
            co_await client->from(QStringLiteral("profiles")).select(QStringLiteral("id")).limit(1).execute();
        // With limit(1) the result is 0 or 1; 0 means the query succeeded but returned no row.
        co_return static_cast<int>(result.rows().size());
    }

private:
    Ref m_ref;
};

} // namespace

const Provider<std::shared_ptr<DeveloperDiagnosticService>>
    developerDiagnosticServiceProvider([](const Ref &ref) {
        return std::make_shared<DeveloperDiagnosticService>(
            std::make_shared<ContainerDiagnosticSources>(ref));
    });

const FutureProvider<SystemHealthSnapshot> systemHealthProvider(
    [](const Ref &ref) -> QCoro::Task<SystemHealthSnapshot> {
        // Read, not watched: a replaced service does not start another sweep by itself.
        const std::shared_ptr<DeveloperDiagnosticService> service =
            ref.read(developerDiagnosticServiceProvider);
        SystemHealthSnapshot snapshot = co_await service->runSystemHealthChecks();
        co_return snapshot;
    },
    Lifetime::AutoDispose);

const FutureProvider<EnvironmentMetadata> environmentMetadataProvider(
    [](const Ref &ref) -> QCoro::Task<EnvironmentMetadata> {
        const std::shared_ptr<DeveloperDiagnosticService> service =
            ref.read(developerDiagnosticServiceProvider);
        // The call is synchronous; co_return only gives it the task form that FutureProvider
        // takes.
        EnvironmentMetadata metadata = service->getEnvironmentMetadata();
        co_return metadata;
    },
    Lifetime::AutoDispose);

const Provider<std::shared_ptr<DeveloperPasscodeStore>>
    developerPasscodeStoreProvider([](const Ref &) -> std::shared_ptr<DeveloperPasscodeStore> {
        return std::make_shared<KeychainDeveloperPasscodeStore>();
    });
