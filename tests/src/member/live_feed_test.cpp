// The notification feed over the local backend's realtime: first delivery, staff changes, a
// gateway restart with a row inserted meanwhile, sign-out; with joins refused (built with
// MEMBER_FEED_REFUSED and run with PAGORA_REALTIME_DISABLED=1), one read of the newest 50.
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "core/services/backend_client_provider.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/member/providers/member_notifications_provider.h"
#include "local_backend.h"
#include "qt_print.h"

#include <QApplication>
#include <QUuid>
#include <gtest/gtest.h>

using pagora::backend::ClientOptions;
using pagora::backend::MemorySessionStore;
using pagora::backend::SupabaseClient;
using pagora::state::AsyncValue;
using pagora::test::LocalBackend;
using pagora::testing::runTask;
using pagora::testing::runUntil;
using Feed = QList<MemberNotification>;

namespace {

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Signs a fresh student in against the local backend and gives the feed provider that real client.
// The signed-in state itself is set by hand through the auth override, with the same user ID as
// the client's session.
struct LiveFeed : ::testing::Test {
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so they are static and live as long as
        // the application. It is created once and left in place for the tests that follow.
        static int argc = 1;
        static char name[] = "member_live_feed_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
        LocalBackend &b = LocalBackend::instance();
        // Six random hex digits keep the user apart from those of earlier runs on the same
        // backend.
        user = b.createUser("2026lf" + QUuid::createUuid().toString(QUuid::Id128).left(6).toStdString(),
                            "STUDENT");
        ClientOptions o;
        o.sessionStore = std::make_shared<MemorySessionStore>();
        o.autoRefreshToken = false;
        client = std::make_unique<SupabaseClient>(q(b.url()), q(b.anonKey()), o);
        runTask(client->start());
        runTask(client->auth().signInWithPassword(q(user.email), q(user.password)));
        // Short delays let the rejoin after the gateway restart come well inside the wait of the
        // test. They are set before anything reads the feed.
        client->realtime().setReconnectDelays({100, 200});
        AuthState auth;
        auth.status = AuthStatus::authenticated;
        Profile p;
        p.id = q(user.id);
        p.role = UserRole::student;
        auth.profile = p;
        c = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            supabaseClientProvider.overrideWithValue(client.get()),
            authProvider.overrideWithState(auth),
        });
    }
    void TearDown() override
    {
        // The container goes first, since its override holds a bare pointer to the client. The
        // leaves of its channels are then given up to ten seconds to finish while the client still
        // exists.
        c.reset();
        runUntil([&] { return MemberChannelLeaves::instance().pending.isEmpty(); },
                 pagora::testing::LoopOptions{std::chrono::seconds(10)});
    }
    // Writes straight through SQL, bypassing the client under test, and returns the new row's ID
    // for later updates and deletes.
    std::string insert(const std::string &title)
    {
        return LocalBackend::instance()
            .sql("INSERT INTO public.notifications (user_id, type, title, message) VALUES ($1::uuid, "
                 "'RESERVATION_READY', $2, 'm') RETURNING id::text",
                 {user.id, title})
            .at(0);
    }
    // Loading and error both read as an empty list here, so a test has to wait for hasValue before
    // an empty feed means anything.
    Feed feed() { return c->read(memberNotificationsFeedProvider).valueOr(Feed{}); }
    bool holds(const QString &title)
    {
        for (const MemberNotification &n : feed())
            if (n.title == title)
                return true;
        return false;
    }

    LocalBackend::User user;
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<pagora::state::Container> c;
};

#ifndef MEMBER_FEED_REFUSED

TEST_F(LiveFeed, DeliversChangesAndCatchesUpAfterARejoin)
{
    // This row exists before the feed is first watched, so no change event announces it; it has to
    // come from the initial read.
    insert("before the join");
    // The callback does nothing; sub is kept to the end so that the feed stays watched through
    // every step below.
    auto sub = c->watch(memberNotificationsFeedProvider, [](const AsyncValue<Feed> &) {});
    runUntil([&] { return c->read(memberNotificationsFeedProvider).hasValue(); },
             pagora::testing::LoopOptions{std::chrono::seconds(20)});
    ASSERT_EQ(feed().size(), 1);

    const std::string id = insert("staff insert");
    runUntil([&] { return holds(QStringLiteral("staff insert")); },
             pagora::testing::LoopOptions{std::chrono::seconds(20)});
    LocalBackend::instance().sql("UPDATE public.notifications SET title = 'staff update' WHERE id = $1::uuid",
                                 {id});
    runUntil([&] { return holds(QStringLiteral("staff update")); },
             pagora::testing::LoopOptions{std::chrono::seconds(20)});
    LocalBackend::instance().sql("DELETE FROM public.notifications WHERE id = $1::uuid", {id});
    // Back to one row: the staff row is gone and the one from before the join remains.
    runUntil([&] { return feed().size() == 1; }, pagora::testing::LoopOptions{std::chrono::seconds(20)});

    // The gap sends no event: the list read after the rejoin holds the row.
    LocalBackend::instance().restartGateway();
    insert("during the restart");
    runUntil([&] { return holds(QStringLiteral("during the restart")); },
             pagora::testing::LoopOptions{std::chrono::seconds(30)});

    // Signing out has to end in a settled empty list. Asking for all three conditions keeps the
    // old list or a passing loading state from ending the wait.
    c->notifier(authProvider).setState(AuthState::signedOut());
    runUntil([&] {
        const AsyncValue<Feed> v = c->read(memberNotificationsFeedProvider);
        return v.hasValue() && !v.isLoading() && v.value().isEmpty();
    });
}

#else

TEST_F(LiveFeed, ARefusedJoinGivesTheNewestFifty)
{
    // Eighty rows are more than the limit, so a size of 50 shows that the read was capped and not
    // that the table ran out.
    for (int i = 0; i < 80; ++i)
        insert("row " + std::to_string(i));
    auto sub = c->watch(memberNotificationsFeedProvider, [](const AsyncValue<Feed> &) {});
    runUntil([&] { return c->read(memberNotificationsFeedProvider).hasValue(); },
             pagora::testing::LoopOptions{std::chrono::seconds(30)});
    EXPECT_EQ(feed().size(), 50);
}

#endif

} // namespace
