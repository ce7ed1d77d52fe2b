// The sign-in flows against the local backend: the real client, auth service, tables and procedure.
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "fake_auth_backend.h" // FakeCredentials
#include "features/auth/providers/auth_notifier.h"
#include "features/auth/services/supabase_auth_backend.h"
#include "local_backend.h"
#include "qt_print.h"

#include <QUuid>
#include <gtest/gtest.h>

using pagora::test::LocalBackend;

namespace {

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Id128 gives 32 lower-case hex digits without braces or dashes, and the first six are appended,
// as in "2026stu" + "3fa9c1". This keeps accounts apart when tests share the one backend instance.
// The lower-case digits also give the upper-case sign-in test something to change.
std::string uniqueId(const char *prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(6).toStdString();
}

// Each test creates its accounts in the backend, calls start() to build the notifier, then drives
// it and reads the outcome from state(). Client, auth service and credentials are new for each
// test, while the backend instance is shared.
class SignInLocalBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        backend = &LocalBackend::instance();
        // Both variables are set before the client and the auth service are built, and TearDown
        // removes them again.
        qputenv("PAGORA_MAIL_DOMAIN", QByteArray::fromStdString(backend->mailDomain()));
        qputenv("PAGORA_TEMPORARY_PASSWORD", QByteArray::fromStdString(backend->temporaryPassword()));
        pagora::backend::ClientOptions options;
        // Sessions kept in memory do not carry over to the next test, and with automatic refresh
        // off the session is not renewed behind a test's back.
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        options.autoRefreshToken = false;
        client = std::make_unique<pagora::backend::SupabaseClient>(q(backend->url()), q(backend->anonKey()),
                                                                   options);
        pagora::testing::runTask(client->start());
        auth = std::make_unique<SupabaseAuthBackend>(client.get());
        credentials = std::make_shared<FakeCredentials>();
    }
    void TearDown() override
    {
        // The subscription goes before the container it may refer to, and the container goes while
        // the client, auth service and variables still exist.
        subscription = {};
        container.reset();
        qunsetenv("PAGORA_TEMPORARY_PASSWORD");
        qunsetenv("PAGORA_MAIL_DOMAIN");
    }

    // Call this after the accounts and remembered credentials are prepared, because the notifier
    // may sign in as soon as it is built. The returned reference lives as long as the container,
    // so a second call would invalidate the first one's result.
    AuthNotifier &start()
    {
        AuthNotifier::Dependencies deps;
        // The callback hands out a raw pointer and captures the fixture, which keeps ownership and
        // has to outlive the notifier.
        deps.client = [this] { return auth.get(); };
        deps.credentials = credentials;
        deps.pushService = [] { return nullptr; };
        // The co_return makes this a coroutine, so the caller gets a task it can await although
        // there is nothing to clear.
        deps.clearUserScopedCaches = [](QString) -> QCoro::Task<void> { co_return; };
        container = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            authProvider.overrideWith([deps] { return std::make_shared<AuthNotifier>(deps); })});
        // The first read makes the container build the notifier; settle() then waits for its
        // start-up to finish.
        container->read(authProvider);
        settle();
        return container->notifier(authProvider);
    }
    AuthState state() { return container->read(authProvider); }
    // Runs the event loop until the status leaves the two in-between values. Refusals such as
    // error or inactive end the wait too, so callers must check which status was reached.
    void settle()
    {
        pagora::testing::runUntil([this] {
            const AuthStatus s = state().status;
            return s != AuthStatus::initializing && s != AuthStatus::authenticating;
        });
    }
    // The result is not returned: a refused sign-in shows up as a status and message in state().
    void signIn(AuthNotifier &n, const std::string &libraryId, const std::string &password)
    {
        pagora::testing::runTask(n.signIn(q(libraryId), q(password)));
        settle();
    }

    // Members are destroyed in reverse order, so auth, which holds a raw pointer to client, must
    // stay declared after it.
    LocalBackend *backend = nullptr;
    std::unique_ptr<pagora::backend::SupabaseClient> client;
    std::unique_ptr<SupabaseAuthBackend> auth;
    std::shared_ptr<FakeCredentials> credentials;
    std::unique_ptr<pagora::state::Container> container;
    pagora::state::Subscription subscription;
};

} // namespace

TEST_F(SignInLocalBackendTest, PasswordSignInTypedInUpperCaseAndSignOut)
{
    const auto user = backend->createUser(uniqueId("2026stu"), "STUDENT");
    AuthNotifier &n = start();
    ASSERT_EQ(state().status, AuthStatus::unauthenticated);

    // Blanks around the ID and a wrong password give the ordinary refusal, and the same notifier
    // accepts the next attempt without a restart.
    signIn(n, "  " + QString::fromStdString(user.libraryId).toUpper().toStdString() + " ", "wrong-password1");
    EXPECT_EQ(state().status, AuthStatus::error);
    EXPECT_EQ(state().errorMessage, "Invalid Library ID or password.");

    signIn(n, QString::fromStdString(user.libraryId).toUpper().toStdString(), user.password);
    ASSERT_EQ(state().status, AuthStatus::authenticated) << state().errorMessage.value_or("").toStdString();
    EXPECT_EQ(state().profile->role, UserRole::student);
    EXPECT_EQ(state().user->id(), q(user.id));
    // The ID is remembered in upper case, so "2026stu3fa9c1" is expected as "2026STU3FA9C1".
    EXPECT_EQ(credentials->libraryId, QString::fromStdString(user.libraryId).toUpper());

    pagora::testing::runTask(n.signOut());
    EXPECT_EQ(state(), AuthState::signedOut());
    EXPECT_FALSE(client->auth().currentSession().has_value());
    EXPECT_FALSE(credentials->password.has_value());
}

TEST_F(SignInLocalBackendTest, RememberedCredentialsSignInAtStart)
{
    const auto user = backend->createUser(uniqueId("2026fac"), "FACULTY");
    // Filled in before start(), as no signIn() call follows: reaching authenticated proves the
    // stored pair was used.
    credentials->libraryId = q(user.libraryId);
    credentials->password = q(user.password);
    start();
    EXPECT_EQ(state().status, AuthStatus::authenticated);
    EXPECT_EQ(state().profile->role, UserRole::faculty);
}

TEST_F(SignInLocalBackendTest, AccountsThatCannotEnter)
{
    const auto inactive = backend->createUser(uniqueId("2026ina"), "STUDENT", false);
    const auto strange = backend->createUser(uniqueId("2026unk"), "STUDENT");
    // The constraint could refuse the role written next. IF EXISTS lets the test run again on a
    // database where it is already gone.
    backend->sql("ALTER TABLE public.profiles DROP CONSTRAINT IF EXISTS profiles_role_check");
    backend->sql("UPDATE public.profiles SET role = 'LIBRARIAN' WHERE id = $1::uuid", {strange.id});

    const struct {
        const LocalBackend::User *user;
        AuthStatus status;
    } cases[] = {
        {&inactive, AuthStatus::inactive},
        {&strange, AuthStatus::unknownRole},
    };
    AuthNotifier &n = start();
    for (const auto &c : cases) {
        signIn(n, c.user->libraryId, c.user->password);
        EXPECT_EQ(state().status, c.status)
            << c.user->libraryId << " " << state().errorMessage.value_or("").toStdString();
        EXPECT_TRUE(state().errorMessage.has_value());
        EXPECT_TRUE(client->auth().currentSession().has_value()); // the backend session stays
        // Signing out ends the session that was kept, so the next case starts from a signed-out
        // notifier.
        pagora::testing::runTask(n.signOut());
    }

    // This backend refuses a sign-in (and ends a session) without a profile row, so the
    // account never reaches the profile-missing status here.
    const auto missing = backend->createUser(uniqueId("2026mis"), "STUDENT");
    backend->sql("DELETE FROM public.profiles WHERE id = $1::uuid", {missing.id});
    signIn(n, missing.libraryId, missing.password);
    EXPECT_EQ(state().status, AuthStatus::error);
    EXPECT_EQ(state().errorMessage, "Invalid Library ID or password.");
}

TEST_F(SignInLocalBackendTest, ForcedPasswordChangeClearsTheMarkAndWritesAnAuditRow)
{
    const std::string temporary = backend->temporaryPassword();
    // The last two arguments set the password-change mark and make the temporary password the
    // account's current one.
    const auto user = backend->createUser(uniqueId("2026new"), "STUDENT", true, true, temporary);
    AuthNotifier &n = start();
    signIn(n, user.libraryId, temporary);
    ASSERT_EQ(state().status, AuthStatus::passwordChangeRequired)
        << state().errorMessage.value_or("").toStdString();

    // Reusing the temporary password as the new one is refused with an exception, and the notifier
    // can still take the valid change that follows. The new password is the first argument here.
    EXPECT_THROW(pagora::testing::runTask(n.changePassword(q(temporary), q(temporary))), pagora::Exception);
    pagora::testing::runTask(n.changePassword(QStringLiteral("Fresh2026pw"), q(temporary)));
    EXPECT_EQ(state().status, AuthStatus::authenticated);
    // The boolean is cast to text to compare with "false"; at(0) throws if the query returned
    // nothing.
    EXPECT_EQ(
        backend
            ->sql("SELECT requires_password_change::text FROM public.profiles WHERE id = $1::uuid", {user.id})
            .at(0),
        "false");
    // The remembered password has to follow the change, or the next start would try the old one.
    EXPECT_EQ(credentials->password, "Fresh2026pw");
    // A count of exactly 1 also shows that the refused attempt left no row. Rows are found by
    // library ID, not by the user's UUID, and the unique ID keeps other tests' rows out.
    EXPECT_EQ(backend
                  ->sql("SELECT count(*)::text FROM public.audit_logs WHERE action = 'PASSWORD_CHANGED' AND "
                        "entity_id = $1",
                        {user.libraryId})
                  .at(0),
              "1");

    // The new password signs in; a later start takes it from the remembered credentials.
    pagora::testing::runTask(n.signOut());
    signIn(n, user.libraryId, "Fresh2026pw");
    EXPECT_EQ(state().status, AuthStatus::authenticated);
}

TEST_F(SignInLocalBackendTest, VoluntaryChangeChecksTheCurrentPassword)
{
    const auto user = backend->createUser(uniqueId("2026vol"), "ADMIN");
    AuthNotifier &n = start();
    signIn(n, user.libraryId, user.password);
    ASSERT_EQ(state().status, AuthStatus::authenticated);
    // A try block is used because the message matters as well as the type; ADD_FAILURE reports the
    // case where nothing is thrown.
    try {
        pagora::testing::runTask(
            n.updateMemberPassword(QStringLiteral("not-it-123"), QStringLiteral("Another2026")));
        ADD_FAILURE();
    } catch (const pagora::Exception &e) {
        EXPECT_EQ(e.message(), "Current password is incorrect.");
    }
    // The current password comes first here, the reverse of changePassword().
    pagora::testing::runTask(n.updateMemberPassword(q(user.password), QStringLiteral("Another2026")));
    // Signing in directly at the backend, past the notifier, proves that the stored password
    // itself changed.
    EXPECT_NO_THROW(backend->signIn(user.email, "Another2026"));
}
