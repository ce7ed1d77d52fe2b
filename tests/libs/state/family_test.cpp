/*
 * Checks that calling a family with a key yields a provider that a Container treats as one member
 * per distinct key, and that invalidation, disposal and overrides work on a member or on the whole
 * family. Builders record their runs in a map shared by the process, which the fixture empties
 * before each test. Coroutine builders instead wait on a shared Pending, so the test decides when
 * they finish. The last part repeats the checks for families whose members hold notifiers.
 */
#include "pending.h"
#include "state/container.h"
#include "state/family.h"

#include "async/testing.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <type_traits>

using namespace pagora::state;
using pagora::state::test::Pending;

namespace {

// Builder runs per key. The static lives inside the function, so it is constructed on first use,
// whatever the order of the file's globals.
std::map<QString, int> &familyBuilds()
{
    static std::map<QString, int> b;
    return b;
}

class FamilyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        familyBuilds().clear();
    }
};

// The count rises only when the builder runs, so a read served from an existing member leaves the
// map unchanged.
inline const auto lengthFamily = ProviderFamily<int, QString>([](const Ref &, const QString &key) {
    ++familyBuilds()[key];
    return int(key.size());
});

TEST_F(FamilyTest, OneMemberPerDistinctKey)
{
    Container c;
    EXPECT_EQ(c.read(lengthFamily("ab")), 2);
    EXPECT_EQ(c.read(lengthFamily(QStringLiteral("ab"))), 2); // equal key: same member
    EXPECT_EQ(c.read(lengthFamily("abcd")), 4);
    EXPECT_EQ(c.read(lengthFamily("")), 0);
    // Comparing the whole map also rules out extra keys: two reads of "ab" leave its count at 1.
    EXPECT_EQ(familyBuilds(), (std::map<QString, int>{{"", 1}, {"ab", 1}, {"abcd", 1}}));
    EXPECT_TRUE(c.exists(lengthFamily("ab")));
    EXPECT_FALSE(c.exists(lengthFamily("zz")));
}

TEST_F(FamilyTest, InvalidateOneMemberOrTheWholeFamily)
{
    Container c;
    // Both handles stay in scope to keep the members watched, so invalidation rebuilds them
    // without a further read.
    auto a = c.watch(lengthFamily("a"), [](int) {});
    auto b = c.watch(lengthFamily("b"), [](int) {});
    c.invalidate(lengthFamily("a"));
    EXPECT_EQ(familyBuilds(), (std::map<QString, int>{{"a", 2}, {"b", 1}}));
    // Passing the family itself reaches both members: "a" goes from 2 to 3, "b" from 1 to 2.
    c.invalidate(lengthFamily);
    EXPECT_EQ(familyBuilds(), (std::map<QString, int>{{"a", 3}, {"b", 2}}));
}

TEST_F(FamilyTest, AutoDisposeMembersAreDroppedOneByOne)
{
    static const auto fam =
        ProviderFamily<int, int>([](const Ref &, int k) { return k * k; }, Lifetime::AutoDispose);
    Container c;
    auto keep = c.watch(fam(2), [](int) {});
    {
        auto gone = c.watch(fam(3), [](int) {});
    }
    // The member that lost its watcher is expected gone only once posted events have been
    // delivered, so this must precede the checks.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(c.exists(fam(2)));
    EXPECT_FALSE(c.exists(fam(3)));
}

TEST_F(FamilyTest, MemberOverrideWinsOverFamilyOverride)
{
    // "special" has 7 characters, so the family override alone would give -7; the member's own
    // override yields 1000.
    const std::vector<Override> overrides = {
        lengthFamily.overrideWith([](const Ref &, const QString &key) { return -int(key.size()); }),
        lengthFamily("special").overrideWithValue(1000),
    };
    Container c(overrides);
    EXPECT_EQ(c.read(lengthFamily("abc")), -3);
    EXPECT_EQ(c.read(lengthFamily("special")), 1000);
    // Overrides belong to the container they were passed to; this one still runs the original
    // builder.
    Container plain;
    EXPECT_EQ(plain.read(lengthFamily("abc")), 3);
}

Pending<int> &pendingInts()
{
    static Pending<int> p;
    return p;
}

// The key reaches the coroutine by reference: it must stay valid while suspended,
// even though the member provider object was a temporary.
inline const auto echoFamily =
    FutureProviderFamily<QString, QString>([](const Ref &, const QString &key) -> QCoro::Task<QString> {
        co_await pendingInts().next();
        co_return key + QStringLiteral("/") + QString::number(key.size());
    });

TEST_F(FamilyTest, AsyncMemberKeepsItsKeyAcrossSuspension)
{
    // Starts slot numbering at 0 again, since the static outlives a single test.
    pendingInts() = Pending<int>();
    Container c;
    c.read(echoFamily(QStringLiteral("first-key-long-enough-to-allocate")));
    c.read(echoFamily(QStringLiteral("second")));
    // Finishes the second read first. The completed number is ignored; only the resumption
    // matters, after which each coroutine reads its own key.
    pendingInts().complete(1, 0);
    pendingInts().complete(0, 0);
    EXPECT_EQ(c.read(echoFamily("first-key-long-enough-to-allocate")).value(),
              "first-key-long-enough-to-allocate/33");
    EXPECT_EQ(c.read(echoFamily("second")).value(), "second/6");
}

TEST_F(FamilyTest, AsyncFamilyOverrideAppliesToEveryMember)
{
    // This replacement never suspends, so the value is ready as soon as read returns and no
    // Pending slot is used.
    Container c({echoFamily.overrideWith(
        [](const Ref &, const QString &key) -> QCoro::Task<QString> { co_return key.toUpper(); })});
    EXPECT_EQ(c.read(echoFamily("x")).value(), "X");
    EXPECT_EQ(c.read(echoFamily("y")).value(), "Y");
}

} // namespace

namespace {

class CartNotifier : public Notifier<QStringList> {
public:
    explicit CartNotifier(const QString &owner) : m_owner(owner) {}
    // The owner taken from the key becomes the first item, which shows in the state which key made
    // the notifier.
    QStringList build() override { return {m_owner}; }
    void add(const QString &item) { setState(state() + QStringList{item}); }

private:
    QString m_owner;
};
inline const auto cartFamily = NotifierProviderFamily<CartNotifier, QString>();
// Older spelling, with the state type: its members are the same holder type.
inline const auto olderCartFamily = NotifierProviderFamily<CartNotifier, QStringList, QString>();
static_assert(std::is_same_v<decltype(cartFamily("x")), NotifierProvider<CartNotifier>>);
static_assert(std::is_same_v<decltype(olderCartFamily("x")), NotifierProvider<CartNotifier, QStringList>>);

TEST_F(FamilyTest, NotifierMembersAreMadeFromTheirKeyAndKeptApart)
{
    Container c;
    c.notifier(cartFamily("ada")).add("book");
    c.notifier(cartFamily("bob")).add("map");
    c.notifier(cartFamily("ada")).add("pen");
    EXPECT_EQ(c.read(cartFamily("ada")), (QStringList{"ada", "book", "pen"}));
    EXPECT_EQ(c.read(cartFamily("bob")), (QStringList{"bob", "map"}));
    c.notifier(olderCartFamily("ada")).add("ink"); // a family of its own
    EXPECT_EQ(c.read(olderCartFamily("ada")), (QStringList{"ada", "ink"}));
    EXPECT_EQ(c.read(cartFamily("ada")), (QStringList{"ada", "book", "pen"}));

    // The replacement factory receives the key and build still runs, giving "ADA"; the member
    // override for "bob" wins with a fixed state.
    Container fake({cartFamily.overrideWith(
                        [](const QString &owner) { return std::make_shared<CartNotifier>(owner.toUpper()); }),
                    cartFamily("bob").overrideWithState({"fixed"})});
    EXPECT_EQ(fake.read(cartFamily("ada")), QStringList{"ADA"});
    EXPECT_EQ(fake.read(cartFamily("bob")), QStringList{"fixed"});
}

} // namespace
