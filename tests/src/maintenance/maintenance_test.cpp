/*
 * Tests the maintenance settings and status from the plain value types up to the state container.
 * An in-memory backend with settable answers and errors counts its calls, so a test can tell which
 * source a result came from. The model tests need no backend, while the repository tests drive
 * coroutines to their end with runTask on one thread. The holder tests put the same repository
 * into a container with a settable clock, wait for the first status and measure calls and changes
 * from that point.
 */
#include "async/exception.h"
#include "async/testing.h"
#include "backend_client/errors.h"
#include "core/maintenance/maintenance_providers.h"
#include "qt_print.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Malformed text parses to an empty object, so a slip in a literal shows up as an empty row and
// not as a parse error.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A set error wins over the stored answer and stays in force until the test clears it. Upserts are
// recorded apart from row, so a saved config is not what a later fetchRow returns.
class FakeMaintenanceBackend : public MaintenanceBackend {
public:
    QCoro::Task<std::optional<QJsonObject>> fetchRow() override
    {
        // Counted before the error check, so a failed read counts too.
        ++rowReads;
        if (rowError)
            std::rethrow_exception(rowError);
        std::optional<QJsonObject> result = row;
        co_return result;
    }
    QCoro::Task<void> upsertRow(QJsonObject r) override
    {
        if (upsertError)
            std::rethrow_exception(upsertError);
        // A refused write throws before this line, so the list holds accepted rows only.
        upserts.append(r);
        co_return;
    }
    QCoro::Task<QJsonValue> effectiveStatus() override
    {
        // Counted before the wait, so an overlapping second call would be visible at once.
        ++rpcCalls;
        QTimer turn; // answer on a later turn, as the network does
        turn.setSingleShot(true);
        turn.start(0);
        // The wait leaves a gap in which another check can arrive while this one is pending.
        // ConcurrentChecksShareOneFetch depends on that gap.
        co_await turn;
        if (rpcError)
            std::rethrow_exception(rpcError);
        // Read after the wait, so a test that changes rpcResult during a pending call changes that
        // call's answer.
        QJsonValue result = rpcResult;
        co_return result;
    }

    // Empty means the table has no row, which is not an error.
    std::optional<QJsonObject> row;
    QJsonValue rpcResult;
    std::exception_ptr rowError, upsertError, rpcError;
    QList<QJsonObject> upserts;
    int rowReads = 0, rpcCalls = 0;
};

const QDateTime start(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC);
const QDateTime end(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

} // namespace

TEST(MaintenanceModelsTest, ComputeState)
{
    MaintenanceConfig c;
    c.isEnabled = true;
    // The window includes its start and excludes its end: 08:00 is active, 07:59:59 is scheduled
    // and 12:00 has ended. A missing bound leaves that side open. In the reversed window 08:00 is
    // both before the start and at the end, and scheduled wins.
    const struct {
        std::optional<QDateTime> start, end;
        QDateTime at;
        MaintenanceStatusState expected;
    } cases[] = {
        {std::nullopt, std::nullopt, start, MaintenanceStatusState::active},
        {start, end, start, MaintenanceStatusState::active},
        {start, end, end, MaintenanceStatusState::ended},
        {start, end, start.addSecs(-1), MaintenanceStatusState::scheduled},
        {end, start, start, MaintenanceStatusState::scheduled}, // start tested first
        {std::nullopt, end, end.addSecs(-1), MaintenanceStatusState::active},
    };
    for (const auto &k : cases) {
        c.startTime = k.start;
        c.endTime = k.end;
        EXPECT_EQ(c.computeState(k.at), k.expected);
    }
    // The last case's times are still set and would give active at 08:00, so the switch alone
    // makes this inactive.
    c.isEnabled = false;
    EXPECT_EQ(c.computeState(start), MaintenanceStatusState::inactive);
    EXPECT_EQ(MaintenanceStatusStates::fromString(QStringLiteral("ACTIVE")), MaintenanceStatusState::active);
    EXPECT_EQ(MaintenanceStatusStates::fromString(std::nullopt), MaintenanceStatusState::inactive);
}

TEST(MaintenanceModelsTest, DecodingAndTheRowToWrite)
{
    // An empty object must decode to the same value as a default-constructed config, including the
    // fixed id.
    const MaintenanceConfig empty = MaintenanceConfig::fromJson({});
    EXPECT_EQ(empty, MaintenanceConfig());
    EXPECT_EQ(empty.id, "global");

    // The row mixes padded texts, a valid UTC start and an end that is text but no time.
    const MaintenanceConfig c = MaintenanceConfig::fromJson(json(
        R"({"id":"global","is_enabled":true,"title":"  Down  ","message":" Soon ","start_time":"2026-06-01T08:00:00Z",
                 "end_time":"not a time","updated_by":"u1"})"));
    EXPECT_EQ(c.startTime->toUTC(), start);
    // The instant is unchanged, but the decoded value is in local time; code that writes it back
    // must convert it to UTC again.
    EXPECT_EQ(c.startTime->timeSpec(), Qt::LocalTime);
    // Text that is no time decodes as no end, while a value of the wrong JSON type is refused, as
    // the loop below checks.
    EXPECT_FALSE(c.endTime.has_value());
    for (const char *bad : {R"({"is_enabled":"yes"})", R"({"title":true})", R"({"start_time":false})"})
        EXPECT_THROW(MaintenanceConfig::fromJson(json(bad)), pagora::Exception) << bad;
    EXPECT_THROW(EffectiveMaintenanceStatus::fromJson(json(R"({"state":1})")), pagora::Exception);
    EXPECT_THROW(EffectiveMaintenanceStatus::fromJson(json(R"({"is_enabled":"true"})")), pagora::Exception);

    const QDateTime now(QDate(2026, 5, 1), QTime(9, 30), Qt::UTC);
    // The write time is passed in local time to show that toJson converts it: 09:30 UTC must come
    // out as 09:30Z in any zone.
    const QJsonObject row = c.toJson(std::nullopt, now.toLocalTime());
    EXPECT_EQ(row.value("title").toString(), "Down");
    EXPECT_EQ(row.value("message").toString(), "Soon");
    EXPECT_EQ(row.value("start_time").toString(), "2026-06-01T08:00:00.000Z");
    // A missing key would give an undefined value, for which isNull() is false, so this also
    // proves that the key is written.
    EXPECT_TRUE(row.value("end_time").isNull());
    EXPECT_EQ(row.value("updated_at").toString(), "2026-05-01T09:30:00.000Z");
    // The decoded config carries u1, yet the row names a user only when the caller passes one.
    EXPECT_FALSE(row.contains("updated_by"));
    EXPECT_EQ(c.toJson(QStringLiteral("admin1")).value("updated_by").toString(), "admin1");

    // Clearing the start goes through its own flag. Fields not named here keep their value, so
    // updatedBy stays u1.
    const MaintenanceConfig cleared =
        c.copyWith({.isEnabled = false, .title = "t", .message = "m", .clearStartTime = true});
    EXPECT_FALSE(cleared.startTime.has_value());
    EXPECT_EQ(cleared.updatedBy, "u1");
}

// The order is the remote answer, then the row, then the default. One backend serves all steps, so
// what an earlier step set stays until it is replaced.
TEST(MaintenanceRepositoryTest, EffectiveStatusFallsBackToTheRowThenTheDefault)
{
    pagora::testing::ensureApplication();
    auto backend = std::make_shared<FakeMaintenanceBackend>();
    MaintenanceRepository repo(backend);

    backend->rpcResult =
        json(R"({"is_maintenance_active":true,"title":"T","state":"active","is_enabled":true})");
    MaintenanceStatusPtr s = pagora::testing::runTask(repo.fetchEffectiveStatus());
    EXPECT_TRUE(s->isMaintenanceActive);
    // A usable remote answer must not cost a row read.
    EXPECT_EQ(backend->rowReads, 0);

    // A list is no answer: the row decides, on this clock.
    backend->rpcResult = QJsonArray{1};
    // Enabled with no times means active at any moment, so the result does not depend on when the
    // test runs. The title shows that the row was the source.
    backend->row = json(R"({"is_enabled":true,"title":"Row"})");
    s = pagora::testing::runTask(repo.fetchEffectiveStatus());
    EXPECT_TRUE(s->isMaintenanceActive);
    EXPECT_EQ(s->title, "Row");

    // With both sources failing, the caller gets the default status and no exception.
    backend->rpcError = std::make_exception_ptr(pagora::backend::NetworkException(QStringLiteral("down")));
    backend->rowError = backend->rpcError;
    EXPECT_EQ(pagora::testing::runTask(repo.fetchEffectiveStatus()), MaintenanceRepository::defaultStatus());
    // The row now reads without error but is absent, which gives the default config. The remote
    // error is still set and does not matter here.
    backend->rowError = nullptr;
    backend->row.reset();
    EXPECT_EQ(pagora::testing::runTask(repo.fetchConfig()), MaintenanceConfig());
}

// Both ways of reporting a missing table become a pagora::Exception with one fixed message. Other
// refusals keep their type and code.
TEST(MaintenanceRepositoryTest, SaveRefusals)
{
    pagora::testing::ensureApplication();
    using pagora::backend::PostgrestException;
    const struct {
        PostgrestException error;
        bool missingTable;
    } cases[] = {
        {PostgrestException(QStringLiteral("relation \"public.system_maintenance\" does not exist"),
                            QStringLiteral("42P01"), {}, {}, 404),
         true},
        {PostgrestException(
             QStringLiteral("Could not find the table 'public.system_maintenance' in the schema cache"),
             QStringLiteral("PGRST205"), {}, {}, 404),
         true},
        // A policy refusal names the table but the table exists: shown as it is.
        {PostgrestException(
             QStringLiteral("new row violates row-level security policy for table \"system_maintenance\""),
             QStringLiteral("42501"), {}, {}, 403),
         false},
    };
    auto backend = std::make_shared<FakeMaintenanceBackend>();
    MaintenanceRepository repo(backend);
    for (const auto &c : cases) {
        backend->upsertError = std::make_exception_ptr(c.error);
        // The two handlers tell the outcomes apart because a PostgrestException is not caught as a
        // pagora::Exception. If it were, the policy refusal would land in the first handler and
        // fail there.
        try {
            pagora::testing::runTask(repo.updateConfig(MaintenanceConfig(), std::nullopt));
            // Reached only if the save went through despite the error.
            ADD_FAILURE();
        } catch (const pagora::Exception &e) {
            EXPECT_TRUE(c.missingTable);
            EXPECT_EQ(e.message(), MaintenanceRepository::missingTableMessage);
        } catch (const PostgrestException &e) {
            EXPECT_FALSE(c.missingTable);
            EXPECT_EQ(e.code(), c.error.code());
        }
    }
}

namespace {

class MaintenanceHoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        backend->rpcResult = QJsonValue(); // empty answer, no row: the default status
        auto repo = std::make_shared<MaintenanceRepository>(backend);
        container = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            maintenanceRepositoryProvider.overrideWithValue(repo),
            effectiveMaintenanceStatusProvider.overrideWith([this] {
                // The clock reads the fixture's now at each call, so a test moves time by
                // assigning that member. The 15 seconds are the span the skip test works against.
                return std::make_shared<EffectiveMaintenanceStatusNotifier>(MaintenanceCheckTiming{
                    std::chrono::hours(1), std::chrono::seconds(15), [this] { return now; }});
            }),
        });
        subscription = container->listen(effectiveMaintenanceStatusProvider,
                                         [this](const auto &, const auto &) { ++changes; });
        // The first status arrives on a later event loop turn, so the tests must not start before
        // it is there.
        pagora::testing::runUntil(
            [this] { return container->read(effectiveMaintenanceStatusProvider).hasValue(); });
        // Drops the notifications of the initial load; tests count from zero.
        changes = 0;
    }
    EffectiveMaintenanceStatusNotifier &status()
    {
        return container->notifier(effectiveMaintenanceStatusProvider);
    }

    // Declaration order matters, since members are destroyed in reverse: the subscription goes
    // before the container, and the container before the clock and the backend that its notifier
    // uses.
    std::shared_ptr<FakeMaintenanceBackend> backend = std::make_shared<FakeMaintenanceBackend>();
    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(9, 0));
    std::unique_ptr<pagora::state::Container> container;
    pagora::state::Subscription subscription;
    int changes = 0;
};

} // namespace

TEST_F(MaintenanceHoldersTest, ChecksSkipWithin15SecondsUnlessForced)
{
    const int calls = backend->rpcCalls;
    // Ten seconds after the first fetch is inside the 15, so the plain check is skipped and the
    // forced one is not.
    now = now.addSecs(10);
    pagora::testing::runTask(status().checkStatus());
    EXPECT_EQ(backend->rpcCalls, calls);
    pagora::testing::runTask(status().checkStatus(true));
    EXPECT_EQ(backend->rpcCalls, calls + 1);
    EXPECT_EQ(changes, 0); // the default status again: nothing published

    backend->rpcResult = json(R"({"is_maintenance_active":true})");
    // The forced check at 09:00:10 was the last fetch; 09:00:30 is 20 seconds later, so a plain
    // check fetches again.
    now = now.addSecs(20);
    pagora::testing::runTask(status().checkStatus());
    // Exactly one notification means that no loading state is published between the old value and
    // the new one.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(container->read(effectiveMaintenanceStatusProvider).value()->isMaintenanceActive);
}

TEST_F(MaintenanceHoldersTest, ConcurrentChecksShareOneFetch)
{
    const int calls = backend->rpcCalls;
    // The task runs up to its first wait as soon as it is created, so the first fetch is already
    // pending when the second check starts. Both are forced, so the 15 second rule cannot be what
    // keeps the count at one.
    auto a = status().checkStatus(true);
    auto b = status().checkStatus(true);
    pagora::testing::runTask(std::move(a));
    pagora::testing::runTask(std::move(b));
    EXPECT_EQ(backend->rpcCalls, calls + 1);
}

TEST_F(MaintenanceHoldersTest, SaveWritesWithoutActingUserAndRebuildsTheStatus)
{
    pagora::testing::runUntil([this] { return container->read(maintenanceConfigProvider).hasValue(); });
    // Taken after the config has loaded, so a later rise comes from the save.
    const int calls = backend->rpcCalls;
    MaintenanceConfig config;
    config.isEnabled = true;
    config.title = QStringLiteral("  Closed ");
    pagora::testing::runTask(container->notifier(maintenanceConfigProvider).saveConfig(config, std::nullopt));
    ASSERT_EQ(backend->upserts.size(), 1);
    EXPECT_FALSE(backend->upserts.first().contains("updated_by"));
    EXPECT_EQ(backend->upserts.first().value("title").toString(), "Closed");
    // The fake's row is still empty, so a re-read would give the default config. The value must
    // come from the save itself, with the title as typed although the row got the trimmed one.
    EXPECT_EQ(container->read(maintenanceConfigProvider).value(), config);
    // The rebuilt status asks the backend on a later turn, so the test waits for the call.
    pagora::testing::runUntil([&] { return backend->rpcCalls > calls; });

    // A refused save must reach the caller as an exception and leave the held config as it was.
    backend->upsertError = std::make_exception_ptr(pagora::Exception(QStringLiteral("refused")));
    MaintenanceConfig other = config;
    other.title = QStringLiteral("x");
    EXPECT_THROW(pagora::testing::runTask(
                     container->notifier(maintenanceConfigProvider).saveConfig(other, std::nullopt)),
                 pagora::Exception);
    EXPECT_EQ(container->read(maintenanceConfigProvider).value(), config);
}

TEST_F(MaintenanceHoldersTest, SaveWritesTheActingUser)
{
    pagora::testing::runUntil([this] { return container->read(maintenanceConfigProvider).hasValue(); });
    // The acting user comes in as an argument and ends up in updated_by, although the config
    // itself names nobody.
    pagora::testing::runTask(container->notifier(maintenanceConfigProvider)
                                 .saveConfig(MaintenanceConfig(), QStringLiteral("u-7")));
    ASSERT_EQ(backend->upserts.size(), 1);
    EXPECT_EQ(backend->upserts.first().value("updated_by").toString(), "u-7");
}
