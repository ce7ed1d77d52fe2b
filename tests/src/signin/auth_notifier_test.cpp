/*
 * Drives the sign-in state holder through whole flows against a fake backend, fake credentials and
 * a counting push service. A test prepares accounts, rows and errors on the fakes, builds the
 * holder with make(), lets the start-up settle, and then calls its methods or fires backend
 * events. Results are read from the state, the list of announced statuses and what the fakes
 * recorded. Held answers let a test decide which of several overlapping requests finishes first.
 * Two helpers, the Library ID mapping with its error texts and the password rules, are tested
 * directly before that.
 */
#include "async/exception.h"
#include "async/testing.h"
#include "core/services/diagnostic_log.h"
#include "core/services/push_notification_service.h"
#include "fake_auth_backend.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/auth/utils/auth_utils.h"
#include "qt_print.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QJsonDocument>
#include <gtest/gtest.h>

using pagora::backend::AuthChangeEvent;

namespace {

QJsonObject row(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The row leaves out requires_password_change, so with it the flag is taken from the user's
// metadata. Tests that need the flag in the row write their own.
const char *activeStudent =
    R"({"id":"u1","library_id":"2026lib001","full_name":"Ann","role":"STUDENT","is_active":true})";

// Every call succeeds at once and does nothing, except that revocations are counted, as sign-out
// has to cause one.
class CountingPush : public IPushNotificationService {
public:
    QCoro::Task<void> initialize() override { co_return; }
    QCoro::Task<void> registerToken(QString) override { co_return; }
    QCoro::Task<bool> requestPermissions() override { co_return false; }
    QCoro::Task<bool> isPermissionGranted() override { co_return false; }
    QCoro::Task<void> revokeToken() override
    {
        ++revokes;
        co_return;
    }
    QCoro::Task<void> openNotificationSettings() override { co_return; }
    int revokes = 0;
};

class AuthNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        // The account below is stored under the default domain. A value left in the environment
        // would send the sign-in to another address.
        qunsetenv("PAGORA_MAIL_DOMAIN");
        backend = std::make_unique<FakeAuthBackend>();
        credentials = std::make_shared<FakeCredentials>();
        // The Library ID "2026LIB001" signs in as u1.
        backend->accounts.insert(QStringLiteral("2026lib001@library.pagora.test"),
                                 {FakeAuthBackend::user(QStringLiteral("u1")), QStringLiteral("Secret123")});
    }

    // Builds the container and the holder in it. Start-up work is scheduled from here, so
    // remembered credentials or a stored session must be put on the fakes before the call. The
    // returned reference is valid while the container lives.
    AuthNotifier &make(bool withClient = true)
    {
        AuthNotifier::Dependencies deps;
        // Without a client the function stays empty, which stands for an application whose backend
        // was not set up.
        if (withClient)
            deps.client = [this] { return backend.get(); };
        deps.credentials = credentials;
        deps.pushService = [this] { return &push; };
        // The exception leaves through the returned task, so the holder meets it when it awaits
        // the clearing. Successful calls record whose caches were cleared.
        deps.clearUserScopedCaches = [this](QString userId) -> QCoro::Task<void> {
            if (cacheClearFails)
                throw pagora::Exception(QStringLiteral("cache store offline"));
            clearedFor.append(userId);
            co_return;
        };
        // A short delay, so the start-up fallback to a remembered sign-in does not slow each test
        // down.
        deps.autoLoginDelay = std::chrono::milliseconds(20);
        container = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            authProvider.overrideWith([deps] { return std::make_shared<AuthNotifier>(deps); })});
        // Records announced changes, which lets a test check a status that has passed by the time
        // it looks, or that nothing was announced at all.
        subscription = container->listen(
            authProvider, [this](const AuthState &, const AuthState &next) { statuses.append(next.status); });
        return container->notifier(authProvider);
    }

    // Runs the event loop until the state satisfies `pred`.
    template <typename Pred> void waitFor(Pred pred)
    {
        pagora::testing::runUntil([&] { return pred(container->read(authProvider)); });
    }
    // Lets the start-up (initialize and its delayed fallback) finish.
    void settle()
    {
        // Until this returns, start-up may still change the state and mix with what a test does
        // next. It ends on the first status other than initializing, whichever that is.
        waitFor([](const AuthState &s) { return s.status != AuthStatus::initializing; });
    }
    void waitForStatus(AuthStatus status)
    {
        waitFor([status](const AuthState &s) { return s.status == status; });
    }
    void run(QCoro::Task<void> task) { pagora::testing::runTask(std::move(task)); }

    // Members are destroyed from the bottom up: the subscription first, then the container with
    // the holder, then the fakes it points to. The holder's functions capture this fixture, so the
    // order matters.
    std::unique_ptr<FakeAuthBackend> backend;
    std::shared_ptr<FakeCredentials> credentials;
    CountingPush push;
    QStringList clearedFor;
    bool cacheClearFails = false;
    QList<AuthStatus> statuses;
    std::unique_ptr<pagora::state::Container> container; // destroyed before the backend
    pagora::state::Subscription subscription;
};

} // namespace

TEST(AuthUtilsTest, LibraryIdToEmailUsesTheDeploymentDomain)
{
    // The environment belongs to the whole process, so the variable is removed before and after; a
    // leftover value would change the addresses in later tests.
    qunsetenv("PAGORA_MAIL_DOMAIN");
    EXPECT_EQ(AuthUtils::libraryIdToEmail(QStringLiteral("  2026LIB007 ")), "2026lib007@library.pagora.test");
    qputenv("PAGORA_MAIL_DOMAIN", "uni.example");
    EXPECT_EQ(AuthUtils::libraryIdToEmail(QStringLiteral("Ab")), "ab@uni.example");
    qunsetenv("PAGORA_MAIL_DOMAIN");
}

TEST(AuthUtilsTest, MapAuthError)
{
    using namespace pagora::backend;
    // Each case throws its own exception type, and catching by reference keeps that type, so the
    // mapping can look at both the class and the text.
    const struct {
        std::function<void()> raise;
        QString expected;
    } cases[] = {
        {[] { throw AuthException(QStringLiteral("Invalid LOGIN Credentials"), 400); },
         "Invalid Library ID or password."},
        {[] { throw AuthException(QStringLiteral("invalid_grant"), 400); },
         "Invalid Library ID or password."},
        {[] { throw AuthException(QStringLiteral("Email Not Confirmed"), 400); },
         "Your library account email is not confirmed."},
        {[] { throw AuthException(QStringLiteral("Too Many Requests"), 429); },
         "Authentication failed: Too Many Requests"},
        {[] { throw NetworkException(QStringLiteral("Connection refused")); },
         "Unable to connect. Please check your internet connection."},
        {[] { throw pagora::Exception(QStringLiteral("time-out")); },
         "Unable to connect. Please check your internet connection."},
        {[] { throw pagora::Exception(QStringLiteral("server said invalid credentials")); },
         "Invalid Library ID or password."},
    };
    for (const auto &c : cases) {
        try {
            c.raise();
            // Reached when the case did not throw. FAIL() returns from the test, so the remaining
            // cases are not run.
            FAIL();
        } catch (const std::exception &e) {
            EXPECT_EQ(AuthUtils::mapAuthError(e), c.expected);
        }
    }
}

// The first broken rule decides the message, so each password is chosen to get past the rules
// before the one it tests.
TEST(AuthUtilsTest, ValidatePasswordRulesInOrder)
{
    // The configured temporary password is matched without regard to case: WELCOME@2026 is
    // refused, and the message quotes the configured spelling. The current password is compared
    // exactly, so "abcdefg1 " with a trailing blank is a different one. Letters mean a to z: the
    // accented sample is long enough and has digits but is still refused.
    const std::optional<QString> temp = QStringLiteral("Welcome@2026");
    const struct {
        QString password;
        std::optional<QString> current;
        bool temporary;
        std::optional<QString> expected;
    } cases[] = {
        {"        ", std::nullopt, true, "Please enter a new password."},
        {"WELCOME@2026", std::nullopt, true,
         "New password cannot be \"Welcome@2026\". Please choose a different password."},
        {"abcdefg1", "abcdefg1", true, "New password cannot be the same as your current temporary password."},
        {"abcdefg1", "abcdefg1", false, "New password cannot be the same as your current password."},
        {"abcdefg1", "abcdefg1 ", false, std::nullopt},
        {" abcdefg1 ", std::nullopt, false, std::nullopt},
        {"abc1234", std::nullopt, false, "New password must be at least 8 characters long."},
        {"abcdefgh", std::nullopt, false, "New password must contain both letters and numbers."},
        {"12345678", std::nullopt, false, "New password must contain both letters and numbers."},
        {QString::fromUtf8("éàüöçñ12"), std::nullopt, false,
         "New password must contain both letters and numbers."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AuthUtils::validatePassword(c.password, c.current, c.temporary, temp), c.expected)
            << c.password.toStdString();
    // Without a configured temporary password the rule is skipped.
    EXPECT_EQ(AuthUtils::validatePassword(QStringLiteral("Welcome@2026"), std::nullopt, true, std::nullopt),
              std::nullopt);
}

TEST_F(AuthNotifierTest, ProfileDecidesTheStatus)
{
    // The order of the checks shows in the rows. An inactive account with an unknown role is
    // reported as inactive, and the password flag counts for an active account with a known role.
    // A flag in the row wins over the metadata, and one of the wrong type is an error, not a
    // guess.
    const struct {
        const char *row; // nullptr: no row
        QJsonObject metadata, appMetadata;
        AuthStatus status;
        std::optional<QString> message;
    } cases[] = {
        {nullptr,
         {},
         {},
         AuthStatus::profileMissing,
         "Your library account is not fully set up. Please contact the administrator."},
        {R"({"id":"u1","role":"LIBRARIAN","is_active":false})",
         {},
         {},
         AuthStatus::inactive,
         "Your library account is inactive. Please contact the library administrator."},
        {R"({"id":"u1","role":"LIBRARIAN","is_active":true})",
         {},
         {},
         AuthStatus::unknownRole,
         "Your account has an unrecognized role. Please contact the administrator."},
        {R"({"id":"u1","role":"admin","is_active":true,"requires_password_change":true})",
         {},
         {},
         AuthStatus::passwordChangeRequired,
         std::nullopt},
        {activeStudent,
         {{"requires_password_change", true}},
         {},
         AuthStatus::passwordChangeRequired,
         std::nullopt},
        {activeStudent,
         {},
         {{"requires_password_change", true}},
         AuthStatus::passwordChangeRequired,
         std::nullopt},
        {R"({"id":"u1","role":"STUDENT","is_active":true,"requires_password_change":false})",
         {{"requires_password_change", true}},
         {},
         AuthStatus::authenticated,
         std::nullopt},
        {activeStudent,
         {{"requires_password_change", "yes"}},
         {},
         AuthStatus::error,
         "Failed to load profile. Please check your connection and try again."},
        {R"({"id":"u1","role":"STUDENT","is_active":"true"})",
         {},
         {},
         AuthStatus::error,
         "Failed to load profile. Please check your connection and try again."},
        {activeStudent, {}, {}, AuthStatus::authenticated, std::nullopt},
    };
    backend->sessionNow = FakeAuthBackend::session(FakeAuthBackend::user(QStringLiteral("u1")));
    AuthNotifier &n = make();
    settle();
    // One holder runs through all cases in turn, so each load must fully replace the outcome of
    // the one before, including its message. Clearing the rows first makes the nullptr case a
    // missing profile.
    for (const auto &c : cases) {
        backend->profiles.clear();
        if (c.row)
            backend->profiles.insert(QStringLiteral("u1"), row(c.row));
        run(n.loadProfile(FakeAuthBackend::user(QStringLiteral("u1"), c.metadata, c.appMetadata)));
        EXPECT_EQ(n.state().status, c.status) << (c.row ? c.row : "no row");
        EXPECT_EQ(n.state().errorMessage, c.message);
        EXPECT_EQ(n.state().user->id(), "u1"); // kept on every path
    }
}

TEST_F(AuthNotifierTest, SignInTrimsRemembersAndLoadsTheProfile)
{
    backend->profiles.insert(QStringLiteral("u1"), row(activeStudent));
    AuthNotifier &n = make();
    settle();
    // The blanks go before either use of the id. The address is lower case, while the remembered
    // id keeps the capitals as typed.
    run(n.signIn(QStringLiteral("  2026LIB001 "), QStringLiteral("Secret123")));
    EXPECT_EQ(n.state().status, AuthStatus::authenticated);
    ASSERT_EQ(backend->signIns.size(), 1);
    EXPECT_EQ(backend->signIns[0].first, "2026lib001@library.pagora.test");
    EXPECT_EQ(credentials->libraryId, "2026LIB001");
    EXPECT_EQ(credentials->password, "Secret123");
    // The status is gone again by the time the call returns, so it is looked up in the recorded
    // list.
    EXPECT_TRUE(statuses.contains(AuthStatus::authenticating));
}

TEST_F(AuthNotifierTest, SignedInEventOfOurOwnSignInDoesNotSupersedeIt)
{
    // The fake now also announces the sign-in as an event while the call is still running.
    backend->emitSignedIn = true;
    backend->profiles.insert(QStringLiteral("u1"), row(activeStudent));
    AuthNotifier &n = make();
    settle();
    run(n.signIn(QStringLiteral("2026LIB001"), QStringLiteral("Secret123")));
    EXPECT_EQ(n.state().status, AuthStatus::authenticated);
    EXPECT_EQ(credentials->password, "Secret123");
    // One fetch proves that the event did not start a load of its own. A second load would be the
    // newer request and make the answer of the sign-in outdated.
    EXPECT_EQ(backend->profileFetches, 1);
}

TEST_F(AuthNotifierTest, SignInFailures)
{
    AuthNotifier &n = make();
    settle();
    // Blank input is refused before a request is counted, so the generation must not move and work
    // already under way stays valid.
    const quint64 before = n.requestGeneration();
    run(n.signIn(QStringLiteral("   "), QStringLiteral("x")));
    EXPECT_EQ(n.state().errorMessage, "Please enter both Library ID and Password.");
    EXPECT_EQ(n.requestGeneration(), before);

    run(n.signIn(QStringLiteral("2026LIB001"), QStringLiteral("wrong")));
    EXPECT_EQ(n.state().status, AuthStatus::error);
    EXPECT_EQ(n.state().errorMessage, "Invalid Library ID or password.");
    // Credentials are remembered after a success only, so the wrong password leaves the store
    // empty.
    EXPECT_FALSE(credentials->libraryId.has_value());

    // The fake raises this error once: the sign-in further down succeeds without it being reset.
    backend->signInError =
        std::make_exception_ptr(pagora::backend::NetworkException(QStringLiteral("refused")));
    run(n.signIn(QStringLiteral("2026LIB001"), QStringLiteral("Secret123")));
    EXPECT_EQ(n.state().errorMessage, "Unable to connect. Please check your internet connection.");

    // A credential store that fails does not fail the sign-in.
    credentials->failPassword = true;
    backend->profiles.insert(QStringLiteral("u1"), row(activeStudent));
    run(n.signIn(QStringLiteral("2026LIB001"), QStringLiteral("Secret123")));
    EXPECT_EQ(n.state().status, AuthStatus::authenticated);
}

TEST_F(AuthNotifierTest, SecondSignInWhileAuthenticatingIsIgnored)
{
    backend->hold = true;
    AuthNotifier &n = make();
    settle();
    // The task runs up to the held request as soon as it is created, so the status is already
    // authenticating before anything awaits it.
    auto first = n.signIn(QStringLiteral("2026LIB001"), QStringLiteral("Secret123"));
    EXPECT_EQ(n.state().status, AuthStatus::authenticating);
    // This has to return by itself. If it sent a request, the answer would be held as well and the
    // wait would not end.
    run(n.signIn(QStringLiteral("2026LIB001"), QStringLiteral("Secret123")));
    EXPECT_EQ(backend->signIns.size(), 1);
    // Holding is switched off first, so that the profile load following the released sign-in is
    // answered directly.
    backend->hold = false;
    backend->releaseOne();
    pagora::testing::runTask(std::move(first));
    // No row was stored for u1, so a missing profile is the proof that the first sign-in went on
    // through its profile load.
    EXPECT_EQ(n.state().status, AuthStatus::profileMissing);
}

TEST_F(AuthNotifierTest, WithoutBackendClient)
{
    AuthNotifier &n = make(false);
    waitForStatus(AuthStatus::error); // the scheduled initialize
    EXPECT_EQ(n.state().errorMessage, AuthNotifier::notInitializedMessage);
    // The start-up message is replaced by a different one once the user acts.
    run(n.signIn(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(n.state().errorMessage, "Backend service is unavailable.");
    run(n.retry());
    EXPECT_EQ(n.state().errorMessage, "Backend service is unavailable.");
    // Password changes report by throwing, unlike signIn and retry, which put their failure into
    // the state.
    EXPECT_THROW(run(n.changePassword(QStringLiteral("abcdefg12"))), pagora::Exception);
}

TEST_F(AuthNotifierTest, StartWithoutSession)
{
    // No remembered credentials: signed out after the initial-session event.
    AuthNotifier &n = make();
    waitForStatus(AuthStatus::unauthenticated);
    EXPECT_EQ(backend->signIns.size(), 0);
    (void)n;
}

TEST_F(AuthNotifierTest, StartWithRememberedCredentialsSignsInWithoutRewritingThem)
{
    // Must be stored before make(), because the start-up reads them.
    credentials->libraryId = QStringLiteral("2026LIB001");
    credentials->password = QStringLiteral("Secret123");
    backend->profiles.insert(QStringLiteral("u1"), row(activeStudent));
    make();
    waitForStatus(AuthStatus::authenticated);
    EXPECT_EQ(backend->signIns.size(), 1);
    // The first change is straight to authenticating, so no signed-out state is announced before
    // the remembered sign-in.
    EXPECT_EQ(statuses.first(), AuthStatus::authenticating);
}

// Two loads for the same user overlap, one from the stored session at start-up and one from the
// initial-session event. Both are held, so the test can answer the older one first.
TEST_F(AuthNotifierTest, StoredSessionOnlyTheLaterLoadApplies)
{
    backend->sessionNow = FakeAuthBackend::session(FakeAuthBackend::user(QStringLiteral("u1")));
    backend->profiles.insert(QStringLiteral("u1"), row(activeStudent));
    backend->hold = true;
    AuthNotifier &n = make();
    // The user is already in the state while its profile is still on the way, which marks the
    // moment when the first load is waiting.
    waitFor([](const AuthState &s) { return s.user.has_value(); });
    EXPECT_EQ(n.state().status, AuthStatus::initializing);
    backend->fire(AuthChangeEvent::initialSession, backend->sessionNow);
    ASSERT_EQ(backend->held.size(), 2);

    // The first (older) answer arrives with a row that would lock the account: dropped.
    backend->profiles.insert(QStringLiteral("u1"), row(R"({"id":"u1","role":"STUDENT","is_active":false})"));
    backend->releaseOne();
    // Gives the released answer its chance to arrive; the status that stays at initializing then
    // means it was dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(n.state().status, AuthStatus::initializing);
    backend->profiles.insert(QStringLiteral("u1"), row(activeStudent));
    backend->releaseOne();
    waitForStatus(AuthStatus::authenticated);
}

TEST_F(AuthNotifierTest, EventsReloadOnlyWhenNeeded)
{
    backend->profiles.insert(QStringLiteral("u1"), row(activeStudent));
    AuthNotifier &n = make();
    settle();
    run(n.signIn(QStringLiteral("2026LIB001"), QStringLiteral("Secret123")));
    const int fetches = backend->profileFetches;
    // Neither event needs a load: the refreshed token belongs to the user already shown, and the
    // signed-in event brings no session.
    backend->fire(AuthChangeEvent::tokenRefreshed, backend->sessionNow);
    backend->fire(AuthChangeEvent::signedIn, std::nullopt);
    EXPECT_EQ(backend->profileFetches, fetches);

    // A different user makes the profile in the state invalid, so the holder goes back to
    // initializing and loads again. No row exists for u2, so it ends as a missing profile.
    backend->fire(AuthChangeEvent::userUpdated,
                  FakeAuthBackend::session(FakeAuthBackend::user(QStringLiteral("u2"))));
    EXPECT_EQ(n.state().status, AuthStatus::initializing);
    waitForStatus(AuthStatus::profileMissing);
    EXPECT_EQ(backend->profileFetches, fetches + 1);

    backend->fire(AuthChangeEvent::signedOut, std::nullopt);
    EXPECT_EQ(n.state(), AuthState::signedOut());
    // The state is signed out at once, but the caches are cleared in a task that the event loop
    // has to finish.
    QCoreApplication::processEvents();
    // The caches cleared are those of the user held at that moment, u2, and not those of u1 who
    // signed in first.
    EXPECT_EQ(clearedFor, QStringList{"u2"});
}

TEST_F(AuthNotifierTest, SignOutDropsTheLoadInFlightAndForgetsEverything)
{
    credentials->libraryId = QStringLiteral("2026LIB001");
    credentials->password = QStringLiteral("Secret123");
    AuthNotifier &n = make();
    settle();
    // The load sends its request when the task is created, so holding is needed for that one call
    // only. It is off again before signOut(), whose own steps must be answered.
    backend->hold = true;
    auto load = n.loadProfile(FakeAuthBackend::user(QStringLiteral("u1")));
    backend->hold = false;
    auto out = n.signOut();
    pagora::testing::runTask(std::move(out));
    EXPECT_EQ(n.state(), AuthState::signedOut());
    // An active account is what the late answer carries. Had it been applied after the sign-out,
    // the user would have appeared as authenticated again.
    backend->profiles.insert(QStringLiteral("u1"), row(activeStudent));
    backend->releaseOne();
    pagora::testing::runTask(std::move(load));
    EXPECT_EQ(n.state(), AuthState::signedOut());
    EXPECT_EQ(push.revokes, 1);
    EXPECT_FALSE(credentials->libraryId.has_value());
    EXPECT_FALSE(credentials->password.has_value());
    EXPECT_EQ(clearedFor, QStringList{"u1"});
}

TEST_F(AuthNotifierTest, FailedBackendSignOutKeepsTheStatusWithAMessage)
{
    backend->profiles.insert(QStringLiteral("u1"), row(activeStudent));
    AuthNotifier &n = make();
    settle();
    run(n.signIn(QStringLiteral("2026LIB001"), QStringLiteral("Secret123")));
    // The backend refuses the sign-out, so the status stays and a message explains it. The
    // remembered password is removed all the same, so a later start cannot sign in with it.
    backend->signOutError =
        std::make_exception_ptr(pagora::backend::NetworkException(QStringLiteral("down")));
    run(n.signOut());
    EXPECT_EQ(n.state().status, AuthStatus::authenticated);
    EXPECT_EQ(n.state().errorMessage, "Failed to sign out properly. Please check your connection.");
    EXPECT_FALSE(credentials->password.has_value());
}

TEST_F(AuthNotifierTest, StepsTheFlowGoesOnWithoutAreLoggedWhenTheyFail)
{
    // The log is one store shared by the whole process, so entries of earlier tests have to go
    // before this one compares the full list.
    DiagnosticLogStore::instance().clear();
    backend->profiles.insert(QStringLiteral("u1"), row(activeStudent));
    // This makes reading and writing the credentials fail alike: the first message comes from
    // start-up, the second from the sign-in. The cache failure then comes from the sign-out.
    credentials->failPassword = true;
    cacheClearFails = true;
    AuthNotifier &n = make();
    settle();
    run(n.signIn(QStringLiteral("2026LIB001"), QStringLiteral("Secret123")));
    EXPECT_EQ(n.state().status, AuthStatus::authenticated);
    run(n.signOut());
    EXPECT_EQ(n.state(), AuthState::signedOut());

    QStringList messages;
    for (const DiagnosticLogEntry &e : DiagnosticLogStore::instance().entries()) {
        EXPECT_EQ(e.module, "AuthNotifier");
        EXPECT_EQ(e.severity, DiagnosticSeverity::warning);
        // The store lists the newest entry first; prepending turns that into the order in which
        // the steps failed.
        messages.prepend(e.message);
    }
    EXPECT_EQ(messages,
              QStringList({"Reading the remembered credentials failed: no credential store",
                           "Remembering the credentials failed: no credential store",
                           "Clearing the member's cached responses failed: Exception: cache store offline"}));
}

TEST_F(AuthNotifierTest, RetryReloadsForTheSameUser)
{
    backend->profiles.insert(QStringLiteral("u1"), row(activeStudent));
    AuthNotifier &n = make();
    settle();
    // Set after the start-up has settled, so it hits the load of this sign-in. The error is raised
    // once, and the retry gets the row.
    backend->profileError =
        std::make_exception_ptr(pagora::backend::NetworkException(QStringLiteral("down")));
    run(n.signIn(QStringLiteral("2026LIB001"), QStringLiteral("Secret123")));
    EXPECT_EQ(n.state().status, AuthStatus::error);
    run(n.retry());
    EXPECT_EQ(n.state().status, AuthStatus::authenticated);
    EXPECT_EQ(n.state().profile->id, "u1");

    // With no session and no user left, a retry has nothing to load and must leave the signed-out
    // state as it is.
    backend->sessionNow.reset();
    run(n.signOut());
    run(n.retry());
    EXPECT_EQ(n.state(), AuthState::signedOut());
}

TEST_F(AuthNotifierTest, ForcedPasswordChange)
{
    // The forbidden temporary password comes from the environment, which is shared by the process,
    // so it is removed again at the end.
    qputenv("PAGORA_TEMPORARY_PASSWORD", "Welcome@2026");
    backend->profiles.insert(
        QStringLiteral("u1"),
        row(R"({"id":"u1","library_id":"2026lib001","role":"FACULTY","is_active":true,"requires_password_change":true})"));
    AuthNotifier &n = make();
    settle();
    // The password is right but the row carries the flag, so the account stays locked until the
    // change is complete.
    run(n.signIn(QStringLiteral("2026LIB001"), QStringLiteral("Secret123")));
    ASSERT_EQ(n.state().status, AuthStatus::passwordChangeRequired);

    // Refused before anything is sent.
    EXPECT_THROW(run(n.changePassword(QStringLiteral("welcome@2026"), QStringLiteral("Welcome@2026"))),
                 pagora::Exception);
    EXPECT_TRUE(backend->updates.isEmpty());

    // The change has two steps, the new password and then the clearing of the flag in the
    // database. This lets the first succeed and fails the second, once.
    backend->clearanceError = std::make_exception_ptr(pagora::Exception(QStringLiteral("permission denied")));
    try {
        run(n.changePassword(QStringLiteral(" NewPass99 ")));
        FAIL();
    } catch (const pagora::Exception &e) {
        EXPECT_EQ(
            e.message(),
            "Password was updated, but database clearance failed (permission denied). You remain locked "
            "out until the change is verified. Please retry or contact administrator.");
    }
    EXPECT_EQ(n.state().status, AuthStatus::passwordChangeRequired);
    // A change that stopped half way is not audited, so the single row found later belongs to the
    // completed attempt.
    EXPECT_TRUE(backend->audits.isEmpty());

    // A copy, because the successful change replaces the profile in the state.
    const Profile before = *n.state().profile;
    run(n.changePassword(QStringLiteral(" NewPass99 ")));
    EXPECT_EQ(n.state().status, AuthStatus::authenticated);
    EXPECT_FALSE(n.state().profile->requiresPasswordChange);
    Profile expected = before; // only the flag of the profile changes
    expected.requiresPasswordChange = false;
    EXPECT_EQ(*n.state().profile, expected);
    // Both attempts sent the password, since the first failed only after that step. Repeating the
    // whole change is therefore the way out of the locked state.
    ASSERT_EQ(backend->updates.size(), 2);
    EXPECT_EQ(backend->updates.last().password, "NewPass99");
    // The flag is also cleared in the user's metadata, the place a profile takes it from when its
    // row has none.
    EXPECT_EQ(backend->updates.last().data->value("requires_password_change"), QJsonValue(false));
    EXPECT_EQ(credentials->password, "NewPass99"); // a Library ID is remembered
    ASSERT_EQ(backend->audits.size(), 1);
    const QJsonObject audit = backend->audits.first();
    EXPECT_EQ(audit.value("action").toString(), "PASSWORD_CHANGED");
    EXPECT_EQ(audit.value("entity_type").toString(), "USER_PROFILE");
    EXPECT_EQ(audit.value("entity_id").toString(), "2026lib001");
    EXPECT_FALSE(audit.contains("admin_id"));
    // The compact text can be compared as a whole because QJsonObject keeps its keys sorted: role
    // comes before user_id.
    EXPECT_EQ(QJsonDocument(audit.value("details").toObject()).toJson(QJsonDocument::Compact),
              R"({"role":"FACULTY","user_id":"u1"})");
    qunsetenv("PAGORA_TEMPORARY_PASSWORD");
}

// The clearance error is quoted whole, whatever kind it is.
TEST_F(AuthNotifierTest, ClearanceFailureQuotesTheBackendError)
{
    qputenv("PAGORA_TEMPORARY_PASSWORD", "Welcome@2026");
    backend->profiles.insert(
        QStringLiteral("u1"),
        row(R"({"id":"u1","library_id":"2026lib001","role":"FACULTY","is_active":true,"requires_password_change":true})"));
    AuthNotifier &n = make();
    settle();
    run(n.signIn(QStringLiteral("2026LIB001"), QStringLiteral("Secret123")));
    ASSERT_EQ(n.state().status, AuthStatus::passwordChangeRequired);
    // Unlike the plain exception in the test before, this kind brings its class name into the
    // quoted text.
    backend->clearanceError =
        std::make_exception_ptr(pagora::backend::NetworkException(QStringLiteral("Connection refused")));
    try {
        run(n.changePassword(QStringLiteral("NewPass99")));
        FAIL();
    } catch (const pagora::Exception &e) {
        EXPECT_TRUE(e.message().startsWith(
            "Password was updated, but database clearance failed (NetworkException: Connection refused). "))
            << e.message().toStdString();
    }
    EXPECT_EQ(n.state().status, AuthStatus::passwordChangeRequired);
    qunsetenv("PAGORA_TEMPORARY_PASSWORD");
}

TEST_F(AuthNotifierTest, VoluntaryPasswordChange)
{
    backend->profiles.insert(QStringLiteral("u1"), row(activeStudent));
    AuthNotifier &n = make();
    settle();
    // The last argument turns remembering off. The change of password further down must then not
    // store the new one either.
    run(n.signIn(QStringLiteral("2026LIB001"), QStringLiteral("Secret123"), false));
    // The current password is checked by signing in again with the user's own mail address, not
    // with the one made from the Library ID, so the fake needs an account under that address too.
    backend->accounts.insert(QStringLiteral("u1@mail.test"),
                             {FakeAuthBackend::user(QStringLiteral("u1")), QStringLiteral("Secret123")});

    // The refusals run from the cheapest check to the dearest: an empty current password, then an
    // unchanged one, and then the wrong one, which needs the backend. None of them may send an
    // update.
    const struct {
        QString current, next, message;
    } refusals[] = {
        {"", "Another123", "Please enter your current password."},
        {"Secret123", "Secret123", "New password cannot be the same as your current password."},
        {"Wrong999", "Another123", "Current password is incorrect."},
    };
    for (const auto &r : refusals) {
        try {
            run(n.updateMemberPassword(r.current, r.next));
            ADD_FAILURE() << r.message.toStdString();
        } catch (const pagora::Exception &e) {
            EXPECT_EQ(e.message(), r.message);
        }
    }
    EXPECT_TRUE(backend->updates.isEmpty());

    run(n.updateMemberPassword(QStringLiteral("Secret123"), QStringLiteral("Another123")));
    EXPECT_EQ(backend->updates.size(), 1);
    // The account had no forced change, so the update carries the password alone and leaves the
    // metadata untouched.
    EXPECT_FALSE(backend->updates.first().data.has_value());
    EXPECT_FALSE(credentials->password.has_value()); // nothing was remembered
    EXPECT_EQ(n.state().status, AuthStatus::authenticated);
    ASSERT_EQ(backend->audits.size(), 1);
    EXPECT_EQ(backend->audits.first().value("details").toObject().value("context").toString(),
              "MEMBER_PROFILE");
}

// The state compares by ids and status only: a user or profile read back with new fields is
// an equal state, yet it must be the one stored.
TEST_F(AuthNotifierTest, EqualStateWithNewFieldsIsStoredWithoutAnnouncing)
{
    backend->profiles.insert(QStringLiteral("u1"), row(activeStudent));
    AuthNotifier &n = make();
    settle();
    run(n.signIn(QStringLiteral("2026LIB001"), QStringLiteral("Secret123"), false));
    // The password check signs in again: that session's user comes back from the update.
    pagora::backend::User reread = FakeAuthBackend::user(QStringLiteral("u1"));
    // The id stays u1, so the state with this user compares equal to the one before. The new field
    // is the sole trace that it was stored.
    reread.json.insert(QStringLiteral("updated_at"), QStringLiteral("2026-12-31T10:00:00Z"));
    backend->accounts.insert(QStringLiteral("u1@mail.test"), {reread, QStringLiteral("Secret123")});
    // Taken after the sign-in, so a single further announcement during the password change would
    // make the last check fail.
    const qsizetype announced = statuses.size();

    run(n.updateMemberPassword(QStringLiteral("Secret123"), QStringLiteral("Another123")));

    const AuthState now = container->read(authProvider);
    ASSERT_TRUE(now.user);
    EXPECT_EQ(now.user->json.value("updated_at").toString(), "2026-12-31T10:00:00Z");
    EXPECT_EQ(now.profile->fullName, "Ann");
    EXPECT_EQ(statuses.size(), announced);
}
