/*
 * Checks the synchronous part of the state library: when a holder is built, rebuilt, announced and
 * dropped, and how overrides and errors behave. Providers describe a holder and a Container owns
 * the built copy, so a test makes its own container and observes it through build counters and
 * recorded callbacks. Most changes begin at sourceProvider, which starts at 1 and is set through
 * its notifier. Changes arrive synchronously, while dropping an unwatched holder waits for the
 * event queue, so lifetime tests call flushEvents().
 */
#include "state/state.h"

#include "async/testing.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pagora::state;

namespace {

// Delivers what was posted, such as the dropping of unwatched holders, without running an event
// loop.
void flushEvents()
{
    QCoreApplication::sendPostedEvents();
}

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override { pagora::testing::ensureApplication(); }
};

// Usually a static in the test, because the provider is static as well and its lambda must not
// hold a reference to a local. Each test resets it, since a static is initialised once per process
// and the test may be repeated.
struct Counts {
    int builds = 0;
    int disposes = 0;
};

// ------------------------------------------------------------ plain holders

TEST_F(ContainerTest, HolderIsBuiltOnFirstReadAndOnlyOnce)
{
    static Counts counts;
    counts = {};
    static const auto p = Provider<int>([](const Ref &) {
        ++counts.builds;
        return 41;
    });
    Container c;
    EXPECT_FALSE(c.exists(p));
    EXPECT_EQ(counts.builds, 0);
    // The first read builds the holder and the second is served from the stored value, so the
    // counter stays at 1.
    EXPECT_EQ(c.read(p), 41);
    EXPECT_EQ(c.read(p), 41);
    EXPECT_TRUE(c.exists(p));
    EXPECT_EQ(counts.builds, 1);

    Container other; // every container holds its own copy
    EXPECT_EQ(other.read(p), 41);
    EXPECT_EQ(counts.builds, 2);
}

class Source : public Notifier<int> {
public:
    int build() override { return 1; }
    void set(int v) { setState(v); }
};
inline const auto sourceProvider = NotifierProvider<Source, int>();

// Both providers compute source times 10, one through watch and one through read. After the source
// goes from 1 to 2, the first gives 20, and the second keeps the 10 it computed before.
TEST_F(ContainerTest, DependentRebuildsWhenWatchedHolderChangesButNotWhenOnlyRead)
{
    static Counts watching, reading;
    watching = reading = {};
    static const auto watcher = Provider<int>([](const Ref &ref) {
        ++watching.builds;
        return ref.watch(sourceProvider) * 10;
    });
    static const auto reader = Provider<int>([](const Ref &ref) {
        ++reading.builds;
        return ref.read(sourceProvider) * 10;
    });
    Container c;
    std::vector<int> seen;
    // The callback gets the current value on subscribing, so 10 is recorded before any change.
    auto sub = c.watch(watcher, [&](int v) { seen.push_back(v); });
    EXPECT_EQ(c.read(reader), 10);

    c.notifier(sourceProvider).set(2);
    EXPECT_EQ(seen, (std::vector<int>{10, 20}));
    EXPECT_EQ(watching.builds, 2);
    EXPECT_EQ(c.read(reader), 10); // read is no dependency
    EXPECT_EQ(reading.builds, 1);
}

TEST_F(ContainerTest, ChainOfDependentsFollowsAChangeAtItsRoot)
{
    // The root value plus one travels up as text: 1, 5 and 9 become "2", "6" and "10". The
    // subscription at the top keeps the whole chain following the root.
    static const auto middle = Provider<int>([](const Ref &ref) { return ref.watch(sourceProvider) + 1; });
    static const auto top =
        Provider<QString>([](const Ref &ref) { return QString::number(ref.watch(middle)); });
    Container c;
    QStringList seen;
    auto sub = c.watch(top, [&](const QString &v) { seen << v; });
    c.notifier(sourceProvider).set(5);
    c.notifier(sourceProvider).set(9);
    EXPECT_EQ(seen, (QStringList{"2", "6", "10"}));
}

// A type without operator==: every new value is a change.
struct NoEquality {
    int v = 0;
};

class PlainNotifier : public Notifier<NoEquality> {
public:
    NoEquality build() override { return {1}; }
    void set(int v) { setState({v}); }
};
inline const auto plainProvider = NotifierProvider<PlainNotifier, NoEquality>();

TEST_F(ContainerTest, WatchersHearOnlyOfRealChanges)
{
    Container c;
    int intCalls = 0;
    int plainCalls = 0;
    // listen() does not report the current value, so both counters are still 0 when the steps
    // begin.
    auto a = c.listen(sourceProvider, [&](int, int) { ++intCalls; });
    auto b = c.listen(plainProvider, [&](const NoEquality &, const NoEquality &) { ++plainCalls; });

    struct Step {
        int value;
        int intCallsAfter;   // int has operator==: equal values are no change
        int plainCallsAfter; // no operator==: every value counts
    };
    // The source already holds 1, so setting 1 is silent for int but counts for the type that
    // cannot compare. The same goes for the second 2.
    const Step steps[] = {{1, 0, 1}, {2, 1, 2}, {2, 1, 3}, {3, 2, 4}};
    for (const Step &s : steps) {
        c.notifier(sourceProvider).set(s.value);
        c.notifier(plainProvider).set(s.value);
        EXPECT_EQ(intCalls, s.intCallsAfter) << "value " << s.value;
        EXPECT_EQ(plainCalls, s.plainCallsAfter) << "value " << s.value;
    }
}

TEST_F(ContainerTest, DependentWithEqualResultDoesNotNotify)
{
    static const auto parity =
        Provider<bool>([](const Ref &ref) { return ref.watch(sourceProvider) % 2 == 0; });
    Container c;
    std::vector<bool> seen;
    auto sub = c.watch(parity, [&](bool v) { seen.push_back(v); });
    // The source starts at 1, which is odd. 3 and 5 leave the result false, 4 turns it true, 6
    // keeps it, and 7 turns it back, so five changes yield two announcements after the first
    // value.
    for (int v : {3, 5, 4, 6, 7})
        c.notifier(sourceProvider).set(v);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST_F(ContainerTest, SelectedWatchRebuildsOnlyWhenTheSelectedPartChanges)
{
    struct Pair {
        int id = 0;
        int other = 0;
        bool operator==(const Pair &) const = default;
    };
    class PairNotifier : public Notifier<Pair> {
    public:
        Pair build() override { return {1, 0}; }
        void set(Pair p) { setState(p); }
    };
    static const auto pairProvider = NotifierProvider<PairNotifier, Pair>();
    static Counts counts;
    counts = {};
    static const auto byId = Provider<int>([](const Ref &ref) {
        ++counts.builds;
        // The dependency is on the selected id and not on the whole pair. Setting {1, 5} and {1,
        // 6} changes the pair but not the id, so there is no rebuild until {2, 6}.
        return ref.watch(pairProvider, [](const Pair &p) { return p.id; });
    });
    Container c;
    auto sub = c.watch(byId, [](int) {});
    c.notifier(pairProvider).set({1, 5});
    c.notifier(pairProvider).set({1, 6});
    EXPECT_EQ(counts.builds, 1);
    c.notifier(pairProvider).set({2, 6});
    EXPECT_EQ(counts.builds, 2);
    EXPECT_EQ(c.read(byId), 2);
}

} // namespace

// Equal by id only, like a sign-in state: a renamed profile is equal to the old one.
// (Outside the anonymous namespace: it is the result type of a coroutine.)
namespace pagora::state::test {
struct Profile {
    int id = 0;
    QString name;
    bool operator==(const Profile &other) const { return id == other.id; }
};
} // namespace pagora::state::test

namespace {
using pagora::state::test::Profile;

// Both ways of renaming keep the id, so the new state compares equal to the old one although its
// name differs.
class ProfileNotifier : public Notifier<Profile> {
public:
    Profile build() override { return {1, QStringLiteral("ada")}; }
    void rename(const QString &name) { setState({state().id, name}); }
    void renameByUpdate(const QString &name)
    {
        // Takes the path through update(), which hands over the present state and stores what the
        // callback returns.
        update([&](Profile p) {
            p.name = name;
            return p;
        });
    }
};
inline const auto profileProvider = NotifierProvider<ProfileNotifier>();

class NameNotifier : public Notifier<QString> {
public:
    QString build() override { return QStringLiteral("ada"); }
    void set(const QString &name) { setState(name); }
};
inline const auto nameProvider = NotifierProvider<NameNotifier>();
// Keeps id 1 whatever the name is, so a rebuild caused by nameProvider yields an equal value with
// different contents.
inline const auto derivedProfileProvider = Provider<Profile>([](const Ref &ref) {
    return Profile{1, ref.watch(nameProvider)};
});

// build() ends without suspending, so the profile is there at the first read. rename() depends on
// that, as it takes the id from the present value.
class AsyncProfileNotifier : public AsyncNotifier<Profile> {
public:
    QCoro::Task<Profile> build() override { co_return Profile{1, QStringLiteral("ada")}; }
    void rename(const QString &name) { setData({state().value().id, name}); }
};
inline const auto asyncProfileProvider = AsyncNotifierProvider<AsyncProfileNotifier>();

// This pair of overloads lets the template below use one selector for plain and asynchronous
// states.
QString nameOf(const Profile &p)
{
    return p.name;
}
QString nameOf(const AsyncValue<Profile> &v)
{
    return v.hasValue() ? v.value().name : QString();
}

// After rename(c) gives p a renamed, equal state: it is stored and read back,
// listeners, watchers and plain dependents hear nothing, a watch selecting the
// name rebuilds.
template <class P, class Rename>
void expectStoredWithoutAnnouncing(const char *name, std::vector<Override> overrides, const P &p,
                                   Rename rename)
{
    using S = typename P::State;
    // These counters are captured by reference in the providers, so they are declared before the
    // container and outlive it.
    int plainBuilds = 0;
    int selectedBuilds = 0;
    const auto plain = Provider<int>([&](const Ref &ref) {
        // The result is dropped because just the dependency matters. The provider returns its
        // build count, so a rebuild could not hide behind an equal value.
        ref.watch(p);
        return ++plainBuilds;
    });
    const auto selected = Provider<QString>([&](const Ref &ref) {
        ++selectedBuilds;
        return ref.watch(p, [](const S &s) { return nameOf(s); });
    });
    Container c(std::move(overrides));
    int heard = 0;
    int watched = 0;
    auto a = c.listen(p, [&](const S &, const S &) { ++heard; });
    auto b = c.watch(p, [&](const S &) { ++watched; });
    // Subscribing makes the two dependents rebuild at once when they have to. Without it a rebuild
    // would wait for the next read and the counts below would say nothing.
    auto d = c.watch(plain, [](int) {});
    auto e = c.watch(selected, [](const QString &) {});
    ASSERT_EQ(nameOf(c.read(p)), "ada") << name;
    const int plainBefore = plainBuilds;
    const int selectedBefore = selectedBuilds;
    // Building and subscribing have already raised these counts, so the checks compare with the
    // values from just before the rename.
    const int watchedBefore = watched;

    rename(c);
    // The state is read back from the container, which proves that the equal value was stored and
    // not discarded.
    EXPECT_EQ(nameOf(c.read(p)), "grace") << name;
    EXPECT_EQ(heard, 0) << name;
    EXPECT_EQ(watched, watchedBefore) << name;
    EXPECT_EQ(plainBuilds, plainBefore) << name;
    EXPECT_EQ(selectedBuilds, selectedBefore + 1) << name;
    EXPECT_EQ(c.read(selected), "grace") << name;
}

TEST_F(ContainerTest, EqualNewStateIsStoredAndReachesOnlySelectedWatches)
{
    // The calls cover the ways a state can be replaced: setState, update, a notifier started from
    // an overridden state, a provider rebuild, an overridden build and asynchronous data.
    expectStoredWithoutAnnouncing("setState", {}, profileProvider,
                                  [](Container &c) { c.notifier(profileProvider).rename("grace"); });
    expectStoredWithoutAnnouncing("update", {}, profileProvider,
                                  [](Container &c) { c.notifier(profileProvider).renameByUpdate("grace"); });
    expectStoredWithoutAnnouncing("state override", {profileProvider.overrideWithState({1, "ada"})},
                                  profileProvider,
                                  [](Container &c) { c.notifier(profileProvider).rename("grace"); });
    expectStoredWithoutAnnouncing("provider rebuild", {}, derivedProfileProvider,
                                  [](Container &c) { c.notifier(nameProvider).set("grace"); });
    expectStoredWithoutAnnouncing(
        "overridden build", {derivedProfileProvider.overrideWith([](const Ref &ref) {
            // Lower-casing shows that the overriding build is the one that runs: "GRACE" goes in
            // and "grace" is expected, which the original build would not give.
            return Profile{1, ref.watch(nameProvider).toLower()};
        })},
        derivedProfileProvider, [](Container &c) { c.notifier(nameProvider).set("GRACE"); });
    expectStoredWithoutAnnouncing("async data", {}, asyncProfileProvider,
                                  [](Container &c) { c.notifier(asyncProfileProvider).rename("grace"); });
}

TEST_F(ContainerTest, StateThatIsNotEqualIsAnnouncedWithPreviousAndNext)
{
    Container c;
    std::vector<std::pair<QString, QString>> seen;
    auto sub = c.listen(profileProvider, [&](const Profile &prev, const Profile &next) {
        seen.emplace_back(prev.name, next.name);
    });
    // The quiet rename still shows in the next announcement: the previous value is "grace" and not
    // "ada", so listeners get the state that was really stored.
    c.notifier(profileProvider).rename("grace"); // equal: stored quietly
    c.notifier(profileProvider).setState({2, "bob"});
    EXPECT_EQ(seen, (std::vector<std::pair<QString, QString>>{{"grace", "bob"}}));
}

TEST_F(ContainerTest, ListenGivesPreviousAndNextAndStopsWhenClosed)
{
    Container c;
    std::vector<std::pair<int, int>> seen;
    Subscription sub = c.listen(sourceProvider, [&](int prev, int next) { seen.emplace_back(prev, next); });
    EXPECT_TRUE(seen.empty()); // changes only
    c.notifier(sourceProvider).set(4);
    c.notifier(sourceProvider).set(7);
    // After close() the value 8 goes unheard, and so does 9, because the scoped subscription ended
    // with its block. The list therefore stops at {4, 7}.
    sub.close();
    EXPECT_FALSE(sub.active());
    c.notifier(sourceProvider).set(8);
    {
        auto scoped = c.listen(sourceProvider, [&](int prev, int next) { seen.emplace_back(prev, next); });
    } // destroyed: closed
    c.notifier(sourceProvider).set(9);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 4}, {4, 7}}));
}

TEST_F(ContainerTest, ListenerThatClosesAnotherDuringANotificationSkipsIt)
{
    Container c;
    int second = 0;
    // Declared first so that the earlier listener can refer to it; it is filled in after that
    // listener is registered. The closing thus happens when b is next in line but has not been
    // called yet.
    Subscription b;
    auto a = c.listen(sourceProvider, [&](int, int) { b.close(); });
    b = c.listen(sourceProvider, [&](int, int) { ++second; });
    c.notifier(sourceProvider).set(3);
    EXPECT_EQ(second, 0);
}

// The first listener sets 3 while the 2 is still being delivered. Whether the later listener also
// hears the 2 is left open; what counts is that 3 is the last thing it hears.
TEST_F(ContainerTest, ChangeMadeByAListenerReachesEveryoneLastAndNoStaleValueFollows)
{
    Container c;
    std::vector<int> laterSaw;
    auto first = c.listen(sourceProvider, [&](int, int next) {
        if (next == 2)
            c.notifier(sourceProvider).set(3); // corrects the value while others are being told
    });
    auto later = c.listen(sourceProvider, [&](int, int next) { laterSaw.push_back(next); });
    c.notifier(sourceProvider).set(2);
    ASSERT_FALSE(laterSaw.empty());
    EXPECT_EQ(laterSaw.back(), 3);
    EXPECT_EQ(c.read(sourceProvider), 3);
}

TEST_F(ContainerTest, SubscriptionOutlivingItsContainerIsHarmless)
{
    // Declared outside the block so that it outlives the container. It then reports itself
    // inactive, and closing it has no effect.
    Subscription sub;
    {
        Container c;
        sub = c.listen(sourceProvider, [](int, int) {});
        EXPECT_TRUE(sub.active());
    }
    EXPECT_FALSE(sub.active());
    sub.close();
}

// -------------------------------------------------------------- invalidation

TEST_F(ContainerTest, InvalidateRebuildsAtOnceWhenWatchedAndLazilyOtherwise)
{
    // Not reset, unlike the counters, so the expected values are given relative to the first one
    // read.
    static int stamp = 0;
    static Counts counts;
    counts = {};
    static const auto p = Provider<int>([](const Ref &) {
        ++counts.builds;
        return ++stamp;
    });
    Container c;
    const int first = c.read(p);
    c.invalidate(p);
    EXPECT_EQ(counts.builds, 1); // nothing watches it: waits for the next read
    EXPECT_EQ(c.read(p), first + 1);
    EXPECT_EQ(counts.builds, 2);

    std::vector<int> seen;
    // The watch reports the second build, first + 1. The invalidation then rebuilds without a
    // read, because somebody is watching, and reports first + 2.
    auto sub = c.watch(p, [&](int v) { seen.push_back(v); });
    c.invalidate(p);
    EXPECT_EQ(counts.builds, 3);
    EXPECT_EQ(seen, (std::vector<int>{first + 1, first + 2}));
    // refresh() rebuilds and returns the new value in one call, here from the fourth build.
    EXPECT_EQ(c.refresh(p), first + 3);
}

TEST_F(ContainerTest, InvalidatingAHolderThatWasNeverBuiltDoesNothing)
{
    static Counts counts;
    counts = {};
    static const auto p = Provider<int>([](const Ref &) { return ++counts.builds; });
    Container c;
    // Invalidation does not create the holder. The read below gets 1, so no build went unnoticed
    // before it.
    c.invalidate(p);
    EXPECT_FALSE(c.exists(p));
    EXPECT_EQ(c.read(p), 1);
}

TEST_F(ContainerTest, OnDisposeRunsAtEveryRebuildAndOwnedListenersEndWithTheBuild)
{
    static Counts counts;
    static int heard = 0;
    counts = {};
    heard = 0;
    static const auto p = Provider<int>([](const Ref &ref) {
        ++counts.builds;
        ref.onDispose([] { ++counts.disposes; });
        // The subscription is not kept in a variable: it belongs to the build that made it and
        // ends when that build is replaced.
        ref.listen(sourceProvider, [](int, int) { ++heard; });
        return counts.builds;
    });
    {
        Container c;
        c.read(p);
        c.notifier(sourceProvider).set(2);
        EXPECT_EQ(heard, 1);
        // Nothing watches p, so the read after this line does the rebuild, which first runs the
        // clean-up of the first build.
        c.invalidate(p);
        c.read(p);
        EXPECT_EQ(counts.disposes, 1);
        c.notifier(sourceProvider).set(3);
        EXPECT_EQ(heard, 2); // the first build's listener is gone, only the second hears
    }
    EXPECT_EQ(counts.disposes, 2); // container end disposes the holder
}

// ------------------------------------------------------------------ lifetime

TEST_F(ContainerTest, AutoDisposeHolderIsDroppedOnceNothingWatchesIt)
{
    static Counts counts;
    counts = {};
    // Returns its build count, so a holder that was dropped and built again can be recognised by
    // the 2.
    static const auto p = Provider<int>(
        [](const Ref &ref) {
            ref.onDispose([] { ++counts.disposes; });
            return ++counts.builds;
        },
        Lifetime::AutoDispose);
    static const auto kept = Provider<int>([](const Ref &) { return 1; });
    Container c;
    {
        auto sub = c.watch(p, [](int) {});
        c.read(kept);
        // Flushing while the subscription is open shows that a watched holder survives the
        // clean-up.
        flushEvents();
        EXPECT_TRUE(c.exists(p));
    }
    EXPECT_TRUE(c.exists(p)); // dropped on the next loop turn, not in the middle of a change
    flushEvents();
    EXPECT_FALSE(c.exists(p));
    EXPECT_TRUE(c.exists(kept));
    EXPECT_EQ(counts.disposes, 1);
    EXPECT_EQ(c.read(p), 2); // built afresh
}

TEST_F(ContainerTest, AutoDisposeHolderSurvivesAHandOverBetweenWatchers)
{
    static Counts counts;
    counts = {};
    static const auto p = Provider<int>([](const Ref &) { return ++counts.builds; }, Lifetime::AutoDispose);
    Container c;
    auto first = std::make_unique<Subscription>(c.watch(p, [](int) {}));
    // Ends the first subscription at a chosen moment, which leaves the holder without a watcher
    // until the next line. The flush must find the new watcher and leave the holder alone, hence a
    // single build.
    first.reset();
    auto second = c.watch(p, [](int) {}); // a new screen subscribes before the loop turns
    flushEvents();
    EXPECT_TRUE(c.exists(p));
    EXPECT_EQ(counts.builds, 1);
}

TEST_F(ContainerTest, AutoDisposeDependencyLivesAsLongAsItsDependent)
{
    static const auto inner = Provider<int>([](const Ref &) { return 3; }, Lifetime::AutoDispose);
    static const auto outer =
        Provider<int>([](const Ref &ref) { return ref.watch(inner) * 2; }, Lifetime::AutoDispose);
    Container c;
    {
        auto sub = c.watch(outer, [](int) {});
        flushEvents();
        // Nobody subscribes to inner directly; being watched by outer is enough to keep it.
        EXPECT_TRUE(c.exists(inner));
    }
    flushEvents(); // outer goes first, then inner once outer no longer watches it
    flushEvents();
    EXPECT_FALSE(c.exists(outer));
    EXPECT_FALSE(c.exists(inner));
}

TEST_F(ContainerTest, DependencyNoLongerWatchedAfterARebuildIsReleased)
{
    static const auto left = Provider<int>([](const Ref &) { return 1; }, Lifetime::AutoDispose);
    static const auto right = Provider<int>([](const Ref &) { return 2; }, Lifetime::AutoDispose);
    // While the source is 1 the chooser depends on left, and for other values on right.
    // Dependencies are collected anew in each build, so the switch to 2 leaves left without a
    // watcher.
    static const auto chooser = Provider<int>(
        [](const Ref &ref) { return ref.watch(sourceProvider) == 1 ? ref.watch(left) : ref.watch(right); });
    Container c;
    auto sub = c.watch(chooser, [](int) {});
    EXPECT_EQ(c.read(chooser), 1);
    c.notifier(sourceProvider).set(2);
    EXPECT_EQ(c.read(chooser), 2);
    flushEvents();
    EXPECT_FALSE(c.exists(left));
    EXPECT_TRUE(c.exists(right));
    c.notifier(sourceProvider).set(3); // right watched again: stays
    flushEvents();
    EXPECT_TRUE(c.exists(right));
}

TEST_F(ContainerTest, DisposeUnusedDropsAtOnce)
{
    static const auto p = Provider<int>([](const Ref &) { return 1; }, Lifetime::AutoDispose);
    Container c;
    // A plain read leaves no watcher behind, so the holder is unused right away and
    // disposeUnused() can drop it without a flush.
    c.read(p);
    EXPECT_TRUE(c.exists(p));
    c.disposeUnused();
    EXPECT_FALSE(c.exists(p));
}

// ------------------------------------------------------------------- errors

TEST_F(ContainerTest, FailingBuildReachesTheReaderAndIsRetriedAtTheNextRead)
{
    static int attempts = 0;
    attempts = 0;
    static const auto p = Provider<int>([](const Ref &) {
        // The first build throws and the second returns 2. A failure is not stored as the holder's
        // value, so the next read tries again.
        if (++attempts == 1)
            throw pagora::Exception("not yet");
        return attempts;
    });
    Container c;
    EXPECT_THROW(c.read(p), pagora::Exception);
    EXPECT_EQ(c.read(p), 2);
}

TEST_F(ContainerTest, SelfDependencyIsAnError)
{
    // The lambda cannot name p, whose type is still being deduced from it, so it goes through this
    // pointer, which is set before the first read.
    static const Provider<int> *self = nullptr;
    static const auto p = Provider<int>([](const Ref &ref) { return ref.watch(*self) + 1; });
    self = &p;
    Container c;
    try {
        c.read(p);
        FAIL() << "expected an error";
    } catch (const pagora::Exception &e) {
        // Asks for some message but does not fix its wording.
        EXPECT_FALSE(e.message().isEmpty());
    }
}

} // namespace

// Two holders watching each other (defined out of line to refer to each other).
namespace {
// Each provider is a static inside a function, and its lambda calls the other function only when
// built. Creating the providers therefore does not recurse; the cycle appears at the first read.
const Provider<int> &cycleB();
const Provider<int> &cycleA()
{
    static const auto p = Provider<int>([](const Ref &ref) { return ref.watch(cycleB()) + 1; });
    return p;
}
const Provider<int> &cycleB()
{
    static const auto p = Provider<int>([](const Ref &ref) { return ref.watch(cycleA()) + 1; });
    return p;
}
} // namespace

TEST_F(ContainerTest, MutualDependencyIsAnErrorNotARecursion)
{
    Container c;
    EXPECT_THROW(c.read(cycleA()), pagora::Exception);
}

// ---------------------------------------------------------------- overrides

namespace {
// The greeting depends on the configuration, so a test can override the lower one and see the
// effect through the upper one.
inline const auto configProvider = Provider<QString>([](const Ref &) { return QStringLiteral("real"); });
inline const auto greetingProvider =
    Provider<QString>([](const Ref &ref) { return QStringLiteral("hello ") + ref.watch(configProvider); });
} // namespace

TEST_F(ContainerTest, OverridesReplaceAHolderInOneContainerOnly)
{
    struct Case {
        const char *name;
        std::vector<Override> overrides;
        QString expected;
    };
    // The first three rows change the dependency and let the real greeting build on it; the last
    // replaces the greeting itself.
    const Case cases[] = {
        {"none", {}, "hello real"},
        {"value", {configProvider.overrideWithValue("fake")}, "hello fake"},
        {"build",
         {configProvider.overrideWith([](const Ref &) { return QStringLiteral("built"); })},
         "hello built"},
        {"dependent itself", {greetingProvider.overrideWithValue("fixed")}, "fixed"},
    };
    for (const Case &k : cases) {
        Container c(k.overrides);
        EXPECT_EQ(c.read(greetingProvider), k.expected) << k.name;
    }
    // A container made afterwards without overrides still gets the real value, so an override
    // belongs to its container and leaves the shared provider unchanged.
    Container plain;
    EXPECT_EQ(plain.read(configProvider), "real");
}
