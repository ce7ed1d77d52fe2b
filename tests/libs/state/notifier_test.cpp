/*
 * Exercises notifiers, objects that build an initial state and then change it through their own
 * methods, as held by a Container. Synchronous notifiers come first: change notification,
 * rebuilding, overrides and watching another provider. Asynchronous ones follow, with builds that
 * suspend on a shared Pending until the test completes a slot. Build counters and the Pending are
 * globals that the fixture does not reset, so a test relying on them must do so before its first
 * read or watch.
 */
#include "pending.h"
#include "state/container.h"
#include "state/notifier.h"

#include "async/testing.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <type_traits>

using namespace pagora::state;
using pagora::state::test::Pending;

namespace {

class NotifierTest : public ::testing::Test {
protected:
    void SetUp() override { pagora::testing::ensureApplication(); }
};

struct Session {
    QString user;
    int visits = 0;
    // Lets equal states be recognised, as the repeated signIn below relies on, and lets the tests
    // compare whole sessions.
    bool operator==(const Session &) const = default;
};

// Counts runs of SessionNotifier::build only; the fake's build does not call the base and leaves
// it alone.
int sessionBuilds = 0;

class SessionNotifier : public Notifier<Session> {
public:
    Session build() override
    {
        ++sessionBuilds;
        return {QStringLiteral("guest"), 0};
    }
    // Carries the visit count over, so signing in replaces only the user.
    void signIn(const QString &user) { setState({user, state().visits}); }
    void visit()
    {
        // The function gets the current state by value and returns the next one, so the stored
        // state is not edited in place.
        update([](Session s) {
            ++s.visits;
            return s;
        });
    }
    virtual QString kind() const { return QStringLiteral("real"); }
};

class FakeSessionNotifier : public SessionNotifier {
public:
    Session build() override { return {QStringLiteral("fake"), 99}; }
    QString kind() const override { return QStringLiteral("fake"); }
};

inline const auto sessionProvider = NotifierProvider<SessionNotifier>();

// The state type comes from the notifier; the older spelling with it names the
// same holder type, so a declaration and a definition may use either.
static_assert(std::is_same_v<NotifierProvider<SessionNotifier>, NotifierProvider<SessionNotifier, Session>>);
static_assert(std::is_same_v<NotifierProvider<FakeSessionNotifier>::State, Session>);

TEST_F(NotifierTest, BuildGivesTheInitialStateAndMethodsChangeIt)
{
    sessionBuilds = 0;
    Container c;
    std::vector<Session> seen;
    // The listener also receives the initial state, which is why {"guest", 0} comes first in seen.
    auto sub = c.watch(sessionProvider, [&](const Session &s) { seen.push_back(s); });
    auto &n = c.notifier(sessionProvider);
    n.signIn("ada");
    n.signIn("ada"); // equal state: no change
    n.visit();
    EXPECT_EQ(seen, (std::vector<Session>{{"guest", 0}, {"ada", 0}, {"ada", 1}}));
    EXPECT_EQ(sessionBuilds, 1);
}

TEST_F(NotifierTest, InvalidationReRunsBuildOnTheSameNotifier)
{
    sessionBuilds = 0;
    Container c;
    auto *first = &c.notifier(sessionProvider);
    first->signIn("ada");
    // Discards "ada" by running build again, yet keeps the object, so references obtained from
    // notifier() still point at the live one.
    c.invalidate(sessionProvider);
    EXPECT_EQ(c.read(sessionProvider), (Session{"guest", 0}));
    EXPECT_EQ(&c.notifier(sessionProvider), first);
    EXPECT_EQ(sessionBuilds, 2);
}

TEST_F(NotifierTest, OverridesSwapTheNotifierOrItsStartingState)
{
    struct Case {
        const char *name;
        std::vector<Override> overrides;
        Session expected;
        QString kind;
        int builds;
    };
    // A state override keeps the real notifier but skips its build, hence kind "real" with 0
    // builds. A notifier override swaps the object, whose own build supplies the 99 visits.
    const Case cases[] = {
        {"none", {}, {"guest", 0}, "real", 1},
        {"state", {sessionProvider.overrideWithState({"grace", 3})}, {"grace", 3}, "real", 0},
        {"notifier",
         {sessionProvider.overrideWith([] { return std::make_shared<FakeSessionNotifier>(); })},
         {"fake", 99},
         "fake",
         0},
    };
    for (const Case &k : cases) {
        sessionBuilds = 0;
        Container c(k.overrides);
        EXPECT_EQ(c.read(sessionProvider), k.expected) << k.name;
        EXPECT_EQ(c.notifier(sessionProvider).kind(), k.kind) << k.name;
        EXPECT_EQ(sessionBuilds, k.builds) << k.name;
        c.notifier(sessionProvider).visit(); // methods work on an overridden state
        EXPECT_EQ(c.read(sessionProvider).visits, k.expected.visits + 1) << k.name;
    }
}

// A notifier whose build watches another holder starts again when it changes.
class GreetingNotifier : public Notifier<QString> {
public:
    QString build() override
    {
        // The selector narrows the dependency to the user name, so a change in visits alone does
        // not rerun this build.
        return QStringLiteral("hi ") + ref().watch(sessionProvider, [](const Session &s) { return s.user; });
    }
    void shout() { setState(state().toUpper()); }
};
inline const auto greetingProvider = NotifierProvider<GreetingNotifier, QString>(); // older spelling

TEST_F(NotifierTest, NotifierWatchingAHolderStartsAgainWhenItChanges)
{
    Container c;
    QStringList seen;
    auto sub = c.watch(greetingProvider, [&](const QString &s) { seen << s; });
    c.notifier(greetingProvider).shout();
    c.notifier(sessionProvider).visit(); // not the selected part
    c.notifier(sessionProvider).signIn("ada");
    // visit() adds no entry. signIn reruns build, which replaces the shouted text, so the last
    // entry is "hi ada" and not upper case.
    EXPECT_EQ(seen, (QStringList{"hi guest", "HI GUEST", "hi ada"}));
}

// ------------------------------------------------------------ async notifier

Pending<QStringList> &pendingLists()
{
    static Pending<QStringList> p;
    return p;
}

int listBuilds = 0;

class ListNotifier : public AsyncNotifier<QStringList> {
public:
    QCoro::Task<QStringList> build() override
    {
        // Counted before the suspension, so a build that is still waiting is included.
        ++listBuilds;
        QStringList items = co_await pendingLists().next();
        m_loaded = items.size(); // touches the notifier after resuming
        co_return items;
    }
    void add(const QString &item)
    {
        // Falls back to an empty list when there is no value yet, so adding does not depend on a
        // finished load.
        QStringList items = state().valueOr({});
        items << item;
        setData(items);
    }
    int m_loaded = 0;
};
inline const auto listProvider = AsyncNotifierProvider<ListNotifier>(Lifetime::AutoDispose);
static_assert(
    std::is_same_v<AsyncNotifierProvider<ListNotifier>, AsyncNotifierProvider<ListNotifier, QStringList>>);
static_assert(std::is_same_v<AsyncNotifierProvider<ListNotifier>::State, AsyncValue<QStringList>>);

TEST_F(NotifierTest, AsyncNotifierLoadsThenAcceptsChanges)
{
    pendingLists() = Pending<QStringList>();
    listBuilds = 0;
    Container c;
    QStringList seen;
    auto sub = c.watch(listProvider, [&](const AsyncValue<QStringList> &v) {
        // Loading has to be tested first: during the refresh below the state reports loading
        // again, and the listener should record that and not a list.
        seen << (v.isLoading() ? QStringLiteral("loading") : v.value().join(','));
    });
    pendingLists().complete(0, {"a"});
    c.notifier(listProvider).add("b");
    c.invalidate(listProvider);
    EXPECT_TRUE(c.read(listProvider).isRefreshing());
    // The rebuild took the second slot, index 1. Its result replaces the whole list, so the added
    // "b" is gone.
    pendingLists().complete(1, {"x"});
    EXPECT_EQ(seen, (QStringList{"loading", "a", "a,b", "loading", "x"}));
    EXPECT_EQ(c.notifier(listProvider).m_loaded, 1);
}

TEST_F(NotifierTest, AsyncNotifierOutlivesItsHolderUntilItsBuildEnds)
{
    pendingLists() = Pending<QStringList>();
    Container c;
    // Becomes null when the object is destroyed and does not keep it alive, so it can observe the
    // lifetime without affecting it.
    QPointer<ListNotifier> notifier;
    {
        auto sub = c.watch(listProvider, [](const AsyncValue<QStringList> &) {});
        notifier = &c.notifier(listProvider);
    }
    // Delivers the posted events after which the unwatched holder is gone, while the build is
    // still suspended in slot 0.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(c.exists(listProvider));
    ASSERT_TRUE(notifier); // still running its build
    // Resumes the build inside this call. It still writes m_loaded, so the notifier must live
    // until then; by the time complete returns it has been destroyed.
    pendingLists().complete(0, {"late"});
    EXPECT_FALSE(notifier); // released after its build finished
}

TEST_F(NotifierTest, AsyncNotifierStateOverrideSkipsBuild)
{
    listBuilds = 0;
    // Starts with data already present, so no slot is taken and add extends "fixed" directly.
    Container c({listProvider.overrideWithState(AsyncValue<QStringList>::data({"fixed"}))});
    EXPECT_EQ(c.read(listProvider).value(), QStringList{"fixed"});
    c.notifier(listProvider).add("more");
    EXPECT_EQ(c.read(listProvider).value(), (QStringList{"fixed", "more"}));
    EXPECT_EQ(listBuilds, 0);
}

} // namespace
