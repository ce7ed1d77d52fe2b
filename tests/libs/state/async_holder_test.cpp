/*
 * Checks how holders of asynchronous values move between loading, data and error. The main
 * provider suspends on a shared Pending, and a test ends a chosen computation by its index, so
 * late, early and overtaken results can be produced in a fixed order without timers. Indexes count
 * calls to next() from 0, and SetUp starts them afresh. States are compared through seen(), which
 * lists the flags, or through shown(), which gives what a screen would display.
 */
#include "pending.h"
#include "state/state.h"

#include "async/testing.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pagora::state;
using pagora::state::test::Pending;

namespace {

// Providers here live at namespace scope or as statics and cannot capture a test's locals, so
// their coroutines reach the pending calls through this shared object.
Pending<int> &pendingInts()
{
    static Pending<int> p;
    return p;
}

class AsyncHolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        // Replaces what the previous test left behind, so that call counts and indexes begin at 0
        // again.
        pendingInts() = Pending<int>();
    }
};

class Filter : public Notifier<int> {
public:
    int build() override { return 0; }
    void set(int v) { setState(v); }
};
inline const auto filterProvider = NotifierProvider<Filter, int>();

// Every computation waits for the test to complete it.
inline const auto valueProvider = FutureProvider<int>([](const Ref &ref) -> QCoro::Task<int> {
    // Watched before the first suspension, so a change of the filter replaces a computation that
    // is still waiting. The value is fixed at that point: a result of 3 under filter 10 gives 13.
    const int filter = ref.watch(filterProvider);
    const int result = co_await pendingInts().next();
    co_return result + filter;
});

// Summary of a state for readable expectations.
struct Seen {
    bool loading;
    bool hasValue;
    int value;
    QString error;
    bool operator==(const Seen &) const = default;
};
// value() throws when there is none, so 0 takes its place; hasValue tells that 0 from a real one.
Seen seen(const AsyncValue<int> &v)
{
    return {v.isLoading(), v.hasValue(), v.hasValue() ? v.value() : 0, v.errorText()};
}
// Lets a failed expectation print the state in readable form.
std::ostream &operator<<(std::ostream &os, const Seen &s)
{
    return os << "{loading " << s.loading << ", value " << (s.hasValue ? std::to_string(s.value) : "-")
              << ", error '" << s.error.toStdString() << "'}";
}

// Uses the default options, under which a refresh still shows the previous result but a reload
// shows loading.
QString shown(const AsyncValue<int> &v)
{
    return v.when([](int x) { return QStringLiteral("data %1").arg(x); },
                  [](const QString &text, std::exception_ptr) { return QStringLiteral("error ") + text; },
                  [] { return QStringLiteral("loading"); });
}

} // namespace

TEST_F(AsyncHolderTest, LoadingThenDataThenErrorAfterInvalidation)
{
    Container c;
    std::vector<Seen> states;
    // A watch reports the present state at once, which is where the first, loading entry comes
    // from.
    auto sub = c.watch(valueProvider, [&](const AsyncValue<int> &v) { states.push_back(seen(v)); });
    pendingInts().complete(0, 5);
    // The holder is watched, so the second computation starts immediately and becomes index 1.
    c.invalidate(valueProvider);
    pendingInts().fail(1, "offline");

    const std::vector<Seen> expected = {
        {true, false, 0, ""},                   // first computation
        {false, true, 5, ""},                   // its data
        {true, true, 5, ""},                    // refreshing: previous data kept
        {false, false, 0, "Exception: offline"} // error of the second computation
    };
    EXPECT_EQ(states, expected);
}

TEST_F(AsyncHolderTest, InvalidationKeepsShowingThePreviousResultAndDependencyChangeShowsLoading)
{
    Container c;
    QStringList views;
    auto sub = c.watch(valueProvider, [&](const AsyncValue<int> &v) { views << shown(v); });
    pendingInts().complete(0, 1);

    // An invalidation counts as a refresh and announces a state with the old data kept, hence
    // "data 1" twice in the expected list.
    c.invalidate(valueProvider);
    EXPECT_TRUE(c.read(valueProvider).isRefreshing());
    pendingInts().complete(1, 2);

    // A changed dependency counts as a reload: the old value is kept but may no longer fit, so the
    // default view falls back to loading. The next result is 3 + 10 = 13.
    c.notifier(filterProvider).set(10);
    EXPECT_TRUE(c.read(valueProvider).isReloading());
    EXPECT_TRUE(c.read(valueProvider).hasValue()); // kept, but `when` shows loading
    pendingInts().complete(2, 3);

    c.invalidate(valueProvider);
    pendingInts().fail(3, "boom");
    c.invalidate(valueProvider); // refreshing from an error keeps the error visible
    pendingInts().complete(4, 4);

    EXPECT_EQ(views, (QStringList{"loading", "data 1", "data 1", "data 2", "loading", "data 13", "data 13",
                                  "error Exception: boom", "error Exception: boom", "data 14"}));
}

TEST_F(AsyncHolderTest, ResultOfASupersededComputationIsDropped)
{
    struct Case {
        const char *name;
        int completeFirst; // index completed first
    };
    // Whichever order the two computations end in, only the newest one counts.
    for (const Case k : {Case{"old ends first", 0}, Case{"old ends last", 1}}) {
        // The second case addresses its computations from 0 again.
        pendingInts() = Pending<int>();
        Container c;
        std::vector<Seen> states;
        auto sub = c.watch(valueProvider, [&](const AsyncValue<int> &v) { states.push_back(seen(v)); });
        c.invalidate(valueProvider); // while the first is still loading
        // Both computations must be waiting before either is ended, or the case would not test an
        // overlap.
        ASSERT_EQ(pendingInts().calls(), 2) << k.name;
        if (k.completeFirst == 0) {
            pendingInts().complete(0, 100);
            pendingInts().complete(1, 7);
        } else {
            pendingInts().complete(1, 7);
            pendingInts().complete(0, 100);
        }
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.back(), (Seen{false, true, 7, ""})) << k.name;
        // The value 100 marks the overtaken result; it must not appear even for a moment, not just
        // be absent at the end.
        for (const Seen &s : states)
            EXPECT_NE(s.value, 100) << k.name;
    }
}

// Without a watcher, invalidation just marks the holder. The second computation starts with the
// read after it, and the first result, arriving in between, is not taken as the answer.
TEST_F(AsyncHolderTest, UnwatchedHolderInvalidatedWhileLoadingDropsTheOldResultAndRecomputesOnRead)
{
    Container c;
    EXPECT_TRUE(c.read(valueProvider).isLoading());
    c.invalidate(valueProvider); // nothing watches it: recomputed at the next read
    EXPECT_EQ(pendingInts().calls(), 1);
    pendingInts().complete(0, 100);
    EXPECT_TRUE(c.read(valueProvider).isLoading());
    ASSERT_EQ(pendingInts().calls(), 2);
    pendingInts().complete(1, 5);
    EXPECT_EQ(seen(c.read(valueProvider)), (Seen{false, true, 5, ""}));
}

TEST_F(AsyncHolderTest, ErrorOfASupersededComputationIsDroppedToo)
{
    Container c;
    auto sub = c.watch(valueProvider, [](const AsyncValue<int> &) {});
    // Starts computation 1 under filter 1, so its result is 1 + 1 = 2. The failure of computation
    // 0 comes last and must not replace that.
    c.notifier(filterProvider).set(1);
    pendingInts().complete(1, 1);
    pendingInts().fail(0, "late failure");
    EXPECT_EQ(seen(c.read(valueProvider)), (Seen{false, true, 2, ""}));
}

TEST_F(AsyncHolderTest, ResultArrivingAfterDisposalIsIgnored)
{
    static const auto autoProvider =
        FutureProvider<int>([](const Ref &) -> QCoro::Task<int> { co_return co_await pendingInts().next(); },
                            Lifetime::AutoDispose);
    Container c;
    {
        auto sub = c.watch(autoProvider, [](const AsyncValue<int> &) {});
    }
    // Dropping an unwatched holder is a posted event, so it needs this flush.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(c.exists(autoProvider));
    pendingInts().complete(0, 1); // must not touch the dropped holder
    // This read builds a new holder, which starts loading from scratch and does not inherit the 1
    // delivered to the old one.
    EXPECT_EQ(seen(c.read(autoProvider)), (Seen{true, false, 0, ""}));
    EXPECT_EQ(pendingInts().calls(), 2);
}

TEST_F(AsyncHolderTest, ResultArrivingAfterTheContainerEndedIsIgnored)
{
    {
        Container c;
        c.read(valueProvider);
    }
    // The coroutine resumes although its container is gone. Getting past this line without a crash
    // is what is tested, so there is no value to compare.
    pendingInts().complete(0, 1);
    SUCCEED();
}

TEST_F(AsyncHolderTest, SuspendedBuildCanStillUseItsRefAndCaptures)
{
    // Ref is taken by value and so copied into the coroutine frame. The captured suffix stays in
    // the lambda object instead, which must therefore live until the coroutine has ended.
    static const auto later =
        FutureProvider<QString>([suffix = QStringLiteral("!")](Ref ref) -> QCoro::Task<QString> {
            co_await pendingInts().next();
            co_return QString::number(ref.read(filterProvider)) + suffix;
        });
    Container c;
    c.read(later);
    pendingInts().complete(0, 0);
    EXPECT_EQ(c.read(later).value(), "0!");
}

// A superseded computation still resumes, but its Ref reports that it is no longer mounted. The
// flag turns false for build 0 and true for build 1, so it belongs to a single build and not to
// the provider.
TEST_F(AsyncHolderTest, SupersededBuildCannotReachTheContainerAfterResuming)
{
    static bool refUsable = true;
    static const auto p = FutureProvider<int>([](const Ref &ref) -> QCoro::Task<int> {
        co_await pendingInts().next();
        refUsable = ref.mounted();
        co_return ref.read(filterProvider);
    });
    Container c;
    c.read(p);
    c.invalidate(p);
    // Nothing watches the holder, so this read is what starts the second computation.
    c.read(p);
    pendingInts().complete(0, 0);
    EXPECT_FALSE(refUsable);
    pendingInts().complete(1, 0);
    EXPECT_TRUE(refUsable);
    EXPECT_TRUE(c.read(p).hasValue());
}

TEST_F(AsyncHolderTest, ThrowingBeforeTheFirstSuspensionIsAnErrorState)
{
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // exception then lands in the task, and read() returns an error state instead of throwing.
    static const auto p = FutureProvider<int>([](const Ref &) -> QCoro::Task<int> {
        throw pagora::Exception("at once");
        co_return 0;
    });
    Container c;
    const auto v = c.read(p);
    EXPECT_FALSE(v.isLoading());
    EXPECT_EQ(v.errorText(), "Exception: at once");
}

TEST_F(AsyncHolderTest, DependentOfAnAsyncHolderSeesEachState)
{
    // A synchronous provider on top of an asynchronous one: it does not wait for the data but is
    // rebuilt for each state, loading included.
    static const auto label =
        Provider<QString>([](const Ref &ref) { return shown(ref.watch(valueProvider)); });
    Container c;
    QStringList labels;
    auto sub = c.watch(label, [&](const QString &s) { labels << s; });
    pendingInts().complete(0, 4);
    EXPECT_EQ(labels, (QStringList{"loading", "data 4"}));
}

TEST_F(AsyncHolderTest, OverridesGiveFixedStates)
{
    struct Case {
        const char *name;
        AsyncValue<int> fixed;
        Seen expected;
    };
    const Case cases[] = {
        {"data", AsyncValue<int>::data(3), {false, true, 3, ""}},
        {"error", AsyncValue<int>::error(pagora::Exception("nope")), {false, false, 0, "Exception: nope"}},
        {"loading", AsyncValue<int>::loading(), {true, false, 0, ""}},
    };
    for (const Case &k : cases) {
        // A fixed state stands in for the whole computation, which the call count of 0 below
        // confirms.
        Container c({valueProvider.overrideWithValue(k.fixed)});
        EXPECT_EQ(seen(c.read(valueProvider)), k.expected) << k.name;
    }
    EXPECT_EQ(pendingInts().calls(), 0);

    // This coroutine ends without suspending, so its value is there at the first read.
    Container built({valueProvider.overrideWith([](const Ref &) -> QCoro::Task<int> { co_return 8; })});
    EXPECT_EQ(built.read(valueProvider).value(), 8);
}

TEST_F(AsyncHolderTest, RealTimerDrivenComputationCompletesOnTheEventLoop)
{
    static const auto timed = FutureProvider<int>([](const Ref &) -> QCoro::Task<int> {
        // The timer lives in the coroutine frame, so it survives the suspension and is destroyed
        // when the coroutine ends.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(0);
        co_await timer;
        co_return 11;
    });
    Container c;
    EXPECT_TRUE(c.read(timed).isLoading());
    // Repeated reads return the same holder and start nothing new, so the condition can poll with
    // them while the loop turns.
    pagora::testing::runUntil([&] { return c.read(timed).hasValue(); });
    EXPECT_EQ(c.read(timed).value(), 11);
}

// Needs neither application nor pending calls, so it uses no fixture. The choice of branch depends
// on the value and the options alone.
TEST(AsyncValueTest, WhenPicksTheBranchForEachStateAndOption)
{
    const auto data = AsyncValue<int>::data(1);
    const auto error = AsyncValue<int>::error(pagora::Exception("e"));
    struct Case {
        const char *name;
        AsyncValue<int> value;
        QString byDefault;  // refresh keeps the result, reload shows loading
        QString neverSkip;  // always loading while computing
        QString alwaysSkip; // always the previous result while computing
    };
    // The flag given to asLoadingFrom tells a refresh (true) from a reload (false). They differ
    // just under the default options: refreshing "data 1" still shows "data 1", while reloading it
    // shows "loading".
    const Case cases[] = {
        {"loading", AsyncValue<int>::loading(), "loading", "loading", "loading"},
        {"data", data, "data 1", "data 1", "data 1"},
        {"error", error, "error Exception: e", "error Exception: e", "error Exception: e"},
        {"refreshing data", AsyncValue<int>().asLoadingFrom(data, true), "data 1", "loading", "data 1"},
        {"reloading data", AsyncValue<int>().asLoadingFrom(data, false), "loading", "loading", "data 1"},
        {"refreshing error", AsyncValue<int>().asLoadingFrom(error, true), "error Exception: e", "loading",
         "error Exception: e"},
    };
    auto pick = [](const AsyncValue<int> &v, WhenOptions o) {
        return v.when([](int x) { return QStringLiteral("data %1").arg(x); },
                      [](const QString &text, std::exception_ptr) { return QStringLiteral("error ") + text; },
                      [] { return QStringLiteral("loading"); }, o);
    };
    for (const Case &k : cases) {
        EXPECT_EQ(pick(k.value, {}), k.byDefault) << k.name;
        EXPECT_EQ(pick(k.value, {false, false}), k.neverSkip) << k.name;
        EXPECT_EQ(pick(k.value, {true, true}), k.alwaysSkip) << k.name;
    }
    EXPECT_THROW(AsyncValue<int>::loading().value(), pagora::Exception);
    EXPECT_EQ(AsyncValue<int>::loading().valueOr(9), 9);
}
