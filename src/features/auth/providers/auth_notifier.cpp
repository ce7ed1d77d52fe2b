/*
 * Drives the signed-in state through start-up, sign-in, profile load, password changes and
 * sign-out. build() schedules initialize(), which subscribes to the backend's auth events and then
 * loads the profile of an existing session or, after a delay, tries the stored credentials. A
 * successful sign-in continues into loadProfile(), which picks the status from the profile row.
 * Sign-in, profile load and sign-out overlap as coroutines, so each raises m_requestGeneration; a
 * sign-in or load that resumes to a different number drops its result. Side steps such as caches,
 * stored credentials and audit rows log their failure and let the flow go on.
 */
#include "features/auth/providers/auth_notifier.h"

#include "async/detach.h"
#include "async/exception.h"
#include "backend_client/errors.h"
#include "core/services/app_cache_service.h"
#include "core/services/diagnostic_log.h"
#include "core/services/push_notification_service.h"
#include "features/auth/services/auth_backend.h"
#include "features/auth/services/remembered_credentials.h"
#include "features/auth/services/supabase_auth_backend.h"
#include "features/auth/utils/auth_utils.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QTimer>

using pagora::backend::AuthChangeEvent;
using pagora::backend::Session;
using pagora::backend::User;

namespace {

// Used both to look the flag up and, in changePassword(), to write it as false, so the two sides
// cannot drift apart in spelling.
const QString flagKey = QString::fromUtf8("requires_password_change");
const QString logModule = QStringLiteral("AuthNotifier");

// Inside a catch block: records the failure of a step the flow goes on without.
void logSkippedStep(const QString &step)
{
    QString text;
    try {
        // Rethrows the exception being handled to get at its text. With no exception in flight a
        // bare throw calls std::terminate, so this works from a handler only.
        throw;
    } catch (const std::exception &e) {
        text = pagora::errorText(e);
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    DiagnosticLogStore::instance().warning(logModule, step + QStringLiteral(" failed: ") + text);
}

// Runs a task nobody awaits; its failure goes to the diagnostic log.
void detachLogged(QCoro::Task<void> task, const QString &what)
{
    pagora::detach(std::move(task), [what](const QString &text) {
        DiagnosticLogStore::instance().error(logModule, what + QStringLiteral(" failed: ") + text);
    });
}

// The forced-change flag: the row's column, else the user's metadata, else the app
// metadata; the first present value must be a boolean.
bool forcedChangeFlag(const QJsonObject &row, const User &user)
{
    // With null in the row, true in the user metadata and false in the app metadata, the row is
    // passed over and true is returned; the app metadata is not consulted.
    for (const QJsonObject &source : {row, user.userMetadata(), user.appMetadata()}) {
        const QJsonValue v = source.value(flagKey);
        if (v.isUndefined() || v.isNull())
            continue;
        // A text such as "true" throws instead of counting as false. loadProfile() turns the
        // exception into its error status, so a malformed flag does not let the account skip the
        // forced change.
        if (!v.isBool())
            throw pagora::Exception(QString::fromUtf8("requires_password_change is not a boolean"));
        return v.toBool();
    }
    return false;
}

// Audit rows of the two password changes (no "admin_id").
QJsonObject passwordAudit(const QString &entityId, const QJsonObject &details)
{
    return QJsonObject{
        {QStringLiteral("action"), QStringLiteral("PASSWORD_CHANGED")},
        {QStringLiteral("entity_type"), QStringLiteral("USER_PROFILE")},
        {QStringLiteral("entity_id"), entityId},
        {QStringLiteral("details"), details},
    };
}

QJsonObject forcedChangeAudit(const User &updated, const std::optional<Profile> &profile)
{
    // Without a loaded profile the auth user's id takes the place of the library ID and the role
    // becomes JSON null, so the row can still be written.
    return passwordAudit(
        profile ? profile->libraryId : updated.id(),
        QJsonObject{{QStringLiteral("user_id"), updated.id()},
                    {QStringLiteral("role"), profile ? QJsonValue(UserRoles::toString(profile->role))
                                                     : QJsonValue(QJsonValue::Null)}});
}

QJsonObject voluntaryChangeAudit(const User &updated, const Profile &profile)
{
    // Both kinds of change share the action PASSWORD_CHANGED; the "context" entry is what tells a
    // voluntary one apart in the log.
    return passwordAudit(profile.libraryId,
                         QJsonObject{{QStringLiteral("user_id"), updated.id()},
                                     {QStringLiteral("role"), UserRoles::toString(profile.role)},
                                     {QStringLiteral("context"), QStringLiteral("MEMBER_PROFILE")}});
}

} // namespace

AuthNotifier::Dependencies AuthNotifier::defaultDependencies()
{
    // pushService stays empty here, which makes pushService() fall back to the provider, and
    // autoLoginDelay keeps its 500 ms.
    Dependencies deps;
    deps.client = [] { return SupabaseAuthBackend::forProcess(); };
    deps.credentials = std::make_shared<SystemRememberedCredentials>();
    deps.clearUserScopedCaches = [](QString userId) {
        return AppCacheService::instance().clearUserScopedCaches(userId);
    };
    return deps;
}

AuthNotifier::AuthNotifier() : AuthNotifier(defaultDependencies()) {}

AuthNotifier::AuthNotifier(Dependencies dependencies) : m_deps(std::move(dependencies)) {}

AuthState AuthNotifier::build()
{
    // The dispose callback holds a QPointer, so it does nothing if the notifier has already been
    // destroyed.
    QPointer<AuthNotifier> self(this);
    ref().onDispose([self] {
        if (self && self->m_unsubscribe) {
            self->m_unsubscribe();
            // Emptied after the call so that the destructor does not unsubscribe a second time.
            self->m_unsubscribe = nullptr;
        }
    });
    // Passing this as context object drops the pending call when the notifier is destroyed before
    // the event loop gets to it.
    QTimer::singleShot(0, this, [this] { detachLogged(initialize(), QStringLiteral("Start-up check")); });
    return AuthState::initial();
}

IPushNotificationService *AuthNotifier::pushService()
{
    if (m_deps.pushService)
        return m_deps.pushService();
    return ref().read(pushNotificationServiceProvider).get();
}

AuthNotifier::~AuthNotifier()
{
    if (m_unsubscribe)
        m_unsubscribe();
}

AuthBackend *AuthNotifier::client() const
{
    return m_deps.client ? m_deps.client() : nullptr;
}

QCoro::Task<void> AuthNotifier::initialize()
{
    // A repeated call gives up the earlier subscription first; otherwise each backend event would
    // be handled twice.
    if (m_unsubscribe) {
        m_unsubscribe();
        m_unsubscribe = nullptr;
    }
    AuthBackend *backend = client();
    if (!backend) {
        setState(state().copyWith({.status = AuthStatus::error, .errorMessage = notInitializedMessage}));
        co_return;
    }
    QPointer<AuthNotifier> self(this);
    // Subscribing comes before the session check below, so a change that arrives right after the
    // check is not missed.
    m_unsubscribe =
        backend->onAuthStateChange([self](AuthChangeEvent event, const std::optional<Session> &session) {
            if (self)
                self->onAuthEvent(event, session);
        });
    if (const auto session = backend->currentSession()) {
        detachLogged(loadProfile(session->user), QStringLiteral("Loading the profile"));
        co_return;
    }
    co_await autoLoginAfterDelay();
}

QCoro::Task<void> AuthNotifier::autoLoginAfterDelay()
{
    QPointer<AuthNotifier> self(this);
    QTimer timer;
    timer.setSingleShot(true);
    // The timer has to be running before it is awaited, because QCoro does not suspend on an
    // inactive one.
    timer.start(m_deps.autoLoginDelay);
    co_await timer;
    // The wait leaves room for the backend's own events. If one of them has already led to another
    // status, or the notifier is gone, there is nothing left to do. self is tested first because
    // state() needs a living object.
    if (!self || state().status != AuthStatus::initializing)
        co_return;
    AuthBackend *backend = client();
    // The status alone does not settle it: loadProfile() also shows initializing while it runs. An
    // existing session means the stored credentials are not needed.
    if (backend && backend->currentSession())
        co_return;
    co_await tryAutoLoginFromPrefs();
}

void AuthNotifier::onAuthEvent(AuthChangeEvent event, const std::optional<Session> &session)
{
    switch (event) {
    case AuthChangeEvent::initialSession:
        if (session)
            detachLogged(loadProfile(session->user), QStringLiteral("Loading the profile"));
        else
            detachLogged(tryAutoLoginFromPrefs(),
                         QStringLiteral("Signing in with the remembered credentials"));
        return;
    case AuthChangeEvent::signedOut:
        detachLogged(handleSignedOut(), QStringLiteral("Handling the sign-out"));
        return;
    case AuthChangeEvent::signedIn:
    case AuthChangeEvent::tokenRefreshed:
    case AuthChangeEvent::userUpdated:
        if (!session)
            return;
        // A refreshed token or updated user for the member already shown must not send the screens
        // back to initializing. With member A and a profile in the state, tokenRefreshed for A
        // ends here, while signedIn for member B goes on to load B's profile.
        if (state().user && state().user->id() == session->user.id() && state().profile)
            return;
        // Our own sign-in in flight loads the profile itself; a load started here would
        // supersede it and drop its remembering of the credentials.
        if (event == AuthChangeEvent::signedIn && state().status == AuthStatus::authenticating)
            return;
        detachLogged(loadProfile(session->user), QStringLiteral("Loading the profile"));
        return;
    case AuthChangeEvent::passwordRecovery:
        return;
    }
}

QCoro::Task<void> AuthNotifier::handleSignedOut()
{
    // Makes a sign-in or profile load still waiting for the backend stale, so its late answer
    // cannot bring the member back.
    ++m_requestGeneration;
    // The id is copied into the coroutine here, before setState() below replaces the state that
    // holds it.
    if (state().user)
        detachLogged(clearCaches(state().user->id()), QStringLiteral("Clearing the member's caches"));
    setState(AuthState::signedOut());
    co_return;
}

QCoro::Task<void> AuthNotifier::clearCaches(QString userId)
{
    if (!m_deps.clearUserScopedCaches)
        co_return;
    // Failures stop here, so callers can go on to sign out whether or not the cache could be
    // cleared.
    try {
        co_await m_deps.clearUserScopedCaches(userId);
    } catch (...) {
        logSkippedStep(QStringLiteral("Clearing the member's cached responses"));
    }
}

QCoro::Task<void> AuthNotifier::loadProfile(User user)
{
    // Each load takes a fresh number. If load 7 is waiting when a second call starts load 8, load
    // 7 finds 8 in the counter on resuming and returns without touching the state.
    const quint64 generation = ++m_requestGeneration;
    setState(state().copyWith({.status = AuthStatus::initializing, .user = user}));
    AuthBackend *backend = client();
    if (!backend) {
        if (generation == m_requestGeneration)
            setState(state().copyWith({.status = AuthStatus::error, .errorMessage = unavailableMessage}));
        co_return;
    }
    try {
        const std::optional<QJsonObject> row = co_await backend->fetchProfile(user.id());
        if (generation != m_requestGeneration)
            co_return;
        // No row means the auth account exists without a profile, which is a status of its own and
        // not a connection error. clearProfile keeps a profile from an earlier load from staying
        // in the state.
        if (!row) {
            setState(state().copyWith(
                {.status = AuthStatus::profileMissing,
                 .errorMessage = QString::fromUtf8(
                     "Your library account is not fully set up. Please contact the administrator."),
                 .clearProfile = true}));
            co_return;
        }
        // The flag is worked out once and also given to fromJson() as the fallback. The status
        // chosen below and the profile's requiresPasswordChange therefore agree even when the row
        // has no such column and the metadata decides.
        const bool flag = forcedChangeFlag(*row, user);
        const Profile profile = Profile::fromJson(*row, flag);
        // The order sets the priority: an inactive account with a temporary password is reported
        // as inactive and is not offered the password change, and an unknown role likewise comes
        // before it.
        if (!profile.isActive) {
            setState(state().copyWith(
                {.status = AuthStatus::inactive,
                 .profile = profile,
                 .errorMessage = QString::fromUtf8(
                     "Your library account is inactive. Please contact the library administrator.")}));
        } else if (profile.role == UserRole::unknown) {
            setState(state().copyWith(
                {.status = AuthStatus::unknownRole,
                 .profile = profile,
                 .errorMessage = QString::fromUtf8(
                     "Your account has an unrecognized role. Please contact the administrator.")}));
        } else if (flag) {
            setState(state().copyWith({.status = AuthStatus::passwordChangeRequired, .profile = profile}));
        } else {
            setState(state().copyWith({.status = AuthStatus::authenticated, .profile = profile}));
        }
    } catch (...) {
        // A failure of a superseded load is dropped like its result; the newer request owns the
        // state by now.
        if (generation == m_requestGeneration)
            setState(state().copyWith(
                {.status = AuthStatus::error,
                 .errorMessage = QString::fromUtf8(
                     "Failed to load profile. Please check your connection and try again.")}));
    }
}

QCoro::Task<void> AuthNotifier::signIn(QString libraryId, QString password, bool remember)
{
    // A second call while the backend is still checking the first one is ignored, so a double
    // click sends one request.
    if (state().status == AuthStatus::authenticating)
        co_return;
    // Only the ID is trimmed: " L42 " signs in as "L42", while blanks in the password are sent as
    // typed.
    const QString id = libraryId.trimmed();
    if (id.isEmpty() || password.isEmpty()) {
        setState(state().copyWith(
            {.status = AuthStatus::error,
             .errorMessage = QString::fromUtf8("Please enter both Library ID and Password.")}));
        co_return;
    }
    const quint64 generation = ++m_requestGeneration;
    setState(state().copyWith({.status = AuthStatus::authenticating}));
    AuthBackend *backend = client();
    if (!backend) {
        if (generation == m_requestGeneration)
            setState(state().copyWith({.status = AuthStatus::error, .errorMessage = unavailableMessage}));
        co_return;
    }
    std::optional<QString> failure;
    try {
        const std::optional<User> user =
            co_await backend->signInWithPassword(AuthUtils::libraryIdToEmail(id), password);
        if (generation != m_requestGeneration)
            co_return;
        if (!user) {
            setState(state().copyWith(
                {.status = AuthStatus::error, .errorMessage = AuthUtils::invalidCredentialsMessage}));
            co_return;
        }
        // Credentials are stored only after the backend has accepted them. The inner try keeps a
        // failing store from being reported as a failed sign-in.
        if (remember && m_deps.credentials) {
            try {
                co_await m_deps.credentials->writeLibraryId(id);
                co_await m_deps.credentials->writePassword(password);
            } catch (...) {
                logSkippedStep(QStringLiteral("Remembering the credentials"));
            }
        }
        co_await loadProfile(*user);
    } catch (const std::exception &e) {
        failure = AuthUtils::mapAuthError(e);
    } catch (...) {
        failure = AuthUtils::mapAuthError(pagora::Exception(QString::fromUtf8("unknown failure")));
    }
    // loadProfile() raises the counter itself. If this call holds 5, the load makes it 6 and the
    // test fails, so an error message from here cannot replace the status which the load has set.
    if (failure && generation == m_requestGeneration)
        setState(state().copyWith({.status = AuthStatus::error, .errorMessage = *failure}));
}

QCoro::Task<void> AuthNotifier::tryAutoLoginFromPrefs()
{
    try {
        if (m_deps.credentials) {
            const std::optional<QString> id = co_await m_deps.credentials->readLibraryId();
            const std::optional<QString> password = co_await m_deps.credentials->readPassword();
            // Both parts must be present and non-empty; half a pair would only lead to the "Please
            // enter both" error at start-up.
            if (id && !id->isEmpty() && password && !password->isEmpty()) {
                co_await signIn(*id, *password, false);
                co_return;
            }
        }
    } catch (...) {
        logSkippedStep(QStringLiteral("Reading the remembered credentials"));
    }
    // Nothing usable was stored, so start-up ends at the signed-out state. A status that has moved
    // on during the reads is left alone.
    if (state().status == AuthStatus::initializing)
        setState(AuthState::signedOut());
}

QCoro::Task<void> AuthNotifier::signOut()
{
    // Raised before the first await, so that a load in flight cannot publish its profile while the
    // steps below are running.
    ++m_requestGeneration;
    try {
        // The device token is revoked while the backend session still exists; backend->signOut()
        // comes last for the steps that may depend on it.
        if (IPushNotificationService *push = pushService())
            co_await push->revokeToken();
    } catch (...) {
        logSkippedStep(QStringLiteral("Revoking the device token"));
    }
    if (m_deps.credentials) {
        try {
            co_await m_deps.credentials->removeLibraryId();
            co_await m_deps.credentials->removePassword();
        } catch (...) {
            logSkippedStep(QStringLiteral("Forgetting the remembered credentials"));
        }
    }
    // The user id comes from the state, so this has to happen before AuthState::signedOut()
    // replaces it.
    if (state().user)
        co_await clearCaches(state().user->id());
    bool failed = false;
    try {
        if (AuthBackend *backend = client())
            co_await backend->signOut();
    } catch (...) {
        failed = true;
    }
    // On failure only the message is set and no new status, so the state does not claim a sign-out
    // which the backend has not confirmed.
    if (failed)
        setState(state().copyWith({.errorMessage = QString::fromUtf8(
                                       "Failed to sign out properly. Please check your connection.")}));
    else
        setState(AuthState::signedOut());
}

QCoro::Task<void> AuthNotifier::retry()
{
    AuthBackend *backend = client();
    if (!backend) {
        setState(state().copyWith({.status = AuthStatus::error, .errorMessage = unavailableMessage}));
        co_return;
    }
    // Looks for the user in the backend, then in the last state, then in the session. The state's
    // copy allows a retry after a failed load, since loadProfile() puts the user there before
    // fetching.
    std::optional<User> user = backend->currentUser();
    if (!user)
        user = state().user;
    if (!user) {
        if (const auto session = backend->currentSession())
            user = session->user;
    }
    if (!user) {
        setState(AuthState::signedOut());
        co_return;
    }
    co_await loadProfile(*user);
}

QCoro::Task<void> AuthNotifier::rememberPassword(QString password)
{
    if (!m_deps.credentials)
        co_return;
    try {
        // A stored library ID shows that this device remembers a sign-in. Without one the new
        // password is not stored; with one it must be, or the next automatic sign-in would use the
        // old password.
        const std::optional<QString> id = co_await m_deps.credentials->readLibraryId();
        if (id && !id->isEmpty())
            co_await m_deps.credentials->writePassword(password);
    } catch (...) {
        logSkippedStep(QStringLiteral("Remembering the new password"));
    }
}

QCoro::Task<void> AuthNotifier::writeAudit(QJsonObject row)
{
    // The password has already changed when this runs, so a failing audit insert is logged and not
    // reported as a failed change.
    try {
        if (AuthBackend *backend = client())
            co_await backend->insertAuditLog(row);
    } catch (...) {
        logSkippedStep(QStringLiteral("Writing the audit row"));
    }
}

QCoro::Task<void> AuthNotifier::changePassword(QString newPassword, std::optional<QString> currentPassword)
{
    if (const auto problem = AuthUtils::validatePassword(newPassword, currentPassword, true))
        throw pagora::Exception(*problem);
    const QString password = newPassword.trimmed();
    AuthBackend *backend = client();
    if (!backend)
        throw pagora::Exception(
            QString::fromUtf8("Backend service is unavailable. Please check your connection."));

    pagora::backend::UserAttributes attributes;
    attributes.password = password;
    // The metadata flag is cleared in the same request as the password, because forcedChangeFlag()
    // falls back to it when the profile row has no value.
    attributes.data = QJsonObject{{flagKey, false}};
    const std::optional<User> updated = co_await backend->updateUser(attributes);
    if (!updated)
        throw pagora::Exception(QString::fromUtf8("Failed to update password. Please try again."));

    std::optional<QString> clearanceFailure;
    try {
        co_await backend->completePasswordChange();
    } catch (const std::exception &e) {
        clearanceFailure = pagora::displayErrorText(e);
    }
    // The new password is already in force at this point, but the status is not advanced: throwing
    // here skips the setState() below, and the member stays at the forced change.
    if (clearanceFailure)
        throw pagora::Exception(
            QString::fromUtf8("Password was updated, but database clearance failed (") + *clearanceFailure +
            QString::fromUtf8("). You remain locked out until the change is verified. Please retry or "
                              "contact administrator."));

    co_await rememberPassword(password);

    const std::optional<Profile> profile = state().profile;
    const QJsonObject audit = forcedChangeAudit(*updated, profile);
    co_await writeAudit(audit);

    AuthState::Changes changes{.status = AuthStatus::authenticated, .user = *updated};
    // The state is read again because it may have changed during the awaits above. Clearing the
    // flag in the copied profile keeps it in line with the authenticated status without another
    // load.
    if (state().profile) {
        changes.profile = state().profile;
        changes.profile->requiresPasswordChange = false;
    }
    setState(state().copyWith(changes));
}

QCoro::Task<void> AuthNotifier::updateMemberPassword(QString currentPassword, QString newPassword)
{
    AuthBackend *backend = client();
    if (!backend)
        throw pagora::Exception(
            QString::fromUtf8("Backend service is unavailable. Please check your connection."));
    std::optional<User> user;
    if (const auto session = backend->currentSession())
        user = session->user;
    if (!user)
        user = state().user;
    if (!user || !state().profile)
        throw pagora::Exception(QString::fromUtf8("You must be signed in to change your password."));
    if (currentPassword.isEmpty())
        throw pagora::Exception(QString::fromUtf8("Please enter your current password."));
    if (const auto problem = AuthUtils::validatePassword(newPassword, currentPassword, false))
        throw pagora::Exception(*problem);
    const QString password = newPassword.trimmed();
    // A copy, since the state may be replaced while the calls below are suspended; the audit row
    // then still describes the member who asked for the change.
    const Profile profile = *state().profile;

    const QString email =
        user->email().isEmpty() ? AuthUtils::libraryIdToEmail(profile.libraryId) : user->email();
    const QString incorrect = QString::fromUtf8("Current password is incorrect.");
    std::optional<User> confirmed;
    std::optional<QString> failure;
    // The current password is checked by signing in with it. A signedIn event caused by this finds
    // the same user with a profile and is ignored in onAuthEvent(), so the screens do not reload.
    try {
        confirmed = co_await backend->signInWithPassword(email, currentPassword);
    } catch (const pagora::backend::AuthException &e) {
        failure = AuthUtils::mentionsInvalidCredentials(e.message()) ? incorrect : AuthUtils::mapAuthError(e);
    } catch (const std::exception &e) {
        const QString lower = pagora::errorText(e).toLower();
        failure = lower.contains(QLatin1String("current password is incorrect")) ||
                          lower.contains(QLatin1String("invalid login credentials")) ||
                          lower.contains(QLatin1String("invalid credentials"))
                      ? incorrect
                      : AuthUtils::mapAuthError(e);
    }
    if (failure)
        throw pagora::Exception(*failure);
    // An answer without a user counts as a wrong password; the update below is reached only with a
    // confirmed one.
    if (!confirmed)
        throw pagora::Exception(incorrect);

    pagora::backend::UserAttributes attributes;
    attributes.password = password;
    const std::optional<User> updated = co_await backend->updateUser(attributes);
    if (!updated)
        throw pagora::Exception(QString::fromUtf8("Failed to update password. Please try again."));

    co_await rememberPassword(password);
    const QJsonObject audit = voluntaryChangeAudit(*updated, profile);
    co_await writeAudit(audit);
    // Only the user is replaced. Status and profile stay, as a voluntary change does not alter
    // what the member may do.
    setState(state().copyWith({.user = *updated}));
}
