#include "async/keyring.h"
#include "async/testing.h"
#include "core/services/diagnostic_log.h"
#include "features/admin/services/developer_gate.h"
#include "qt_print.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

constexpr const char *childFlag = "PAGORA_DEVELOPER_GATE_KEYRING_CHILD";

bool insideKeyring()
{
    return qEnvironmentVariable(childFlag) == QLatin1String("1");
}

class FakeStore : public DeveloperPasscodeStore {
public:
    QCoro::Task<std::optional<QString>> read() override
    {
        ++reads;
        if (!readError.isEmpty())
            throw pagora::Exception(readError);
        std::optional<QString> value = stored;
        co_return value;
    }
    QCoro::Task<void> write(QString passcode) override
    {
        if (!writeError.isEmpty())
            throw pagora::Exception(writeError);
        stored = passcode;
        co_return;
    }
    std::optional<QString> stored;
    QString readError;
    QString writeError;
    int reads = 0;
};

struct VerifyCase {
    const char *name;
    std::optional<QString> stored;
    std::optional<QString> initial;
    QString readError;
    QString typed;
    bool unlocks;
};

TEST(DeveloperGate, Verify)
{
    pagora::testing::ensureApplication();
    const VerifyCase cases[] = {
        {"stored, typed with blanks",
         QStringLiteral("open-sesame"),
         QStringLiteral("initial-1"),
         {},
         QStringLiteral("  open-sesame \t"),
         true},
        {"stored wins over the initial one",
         QStringLiteral("open-sesame"),
         QStringLiteral("initial-1"),
         {},
         QStringLiteral("initial-1"),
         false},
        {"case matters", QStringLiteral("open-sesame"), {}, {}, QStringLiteral("Open-Sesame"), false},
        {"nothing stored: the initial one",
         {},
         QStringLiteral("initial-1"),
         {},
         QStringLiteral("initial-1"),
         true},
        {"unreadable store counts as nothing stored", QStringLiteral("open-sesame"),
         QStringLiteral("initial-1"), QStringLiteral("locked"), QStringLiteral("initial-1"), true},
        {"neither stored nor configured stays locked", {}, {}, {}, QStringLiteral(""), false},
        {"neither stored nor configured, any text", {}, {}, {}, QStringLiteral("anything"), false},
    };
    for (const VerifyCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<FakeStore>();
        store->stored = c.stored;
        store->readError = c.readError;
        DeveloperGate gate(store, c.initial, milliseconds(1));
        EXPECT_EQ(pagora::testing::runTask(gate.verify(c.typed)), c.unlocks);
    }
}

TEST(DeveloperGate, PauseBeforeTheAnswer)
{
    pagora::testing::ensureApplication();
    auto store = std::make_shared<FakeStore>();
    DeveloperGate gate(store, QStringLiteral("initial-1"));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(pagora::testing::runTask(gate.verify(QStringLiteral("wrong"))));
    EXPECT_GE(t.elapsed(), 245);
}

TEST(DeveloperGate, ChangeStoresTrimmedAndChecksCurrent)
{
    pagora::testing::ensureApplication();
    auto store = std::make_shared<FakeStore>();
    DeveloperGate gate(store, QStringLiteral("initial-1"), milliseconds(1));
    // The initial passcode is the current one while nothing is stored.
    EXPECT_EQ(pagora::testing::runTask(gate.change(QStringLiteral("wrong"), QStringLiteral("abcd"))),
              DeveloperGate::ChangeOutcome::wrongCurrent);
    EXPECT_FALSE(store->stored.has_value());
    EXPECT_EQ(
        pagora::testing::runTask(gate.change(QStringLiteral(" initial-1 "), QStringLiteral("  new-code "))),
        DeveloperGate::ChangeOutcome::changed);
    EXPECT_EQ(store->stored, QStringLiteral("new-code"));
    EXPECT_TRUE(pagora::testing::runTask(gate.verify(QStringLiteral("new-code"))));
    EXPECT_FALSE(pagora::testing::runTask(gate.verify(QStringLiteral("initial-1"))));
}

TEST(DeveloperGate, FailedWriteRaisesWithTheStoreText)
{
    pagora::testing::ensureApplication();
    auto store = std::make_shared<FakeStore>();
    store->writeError = QStringLiteral("Credential store: denied");
    DeveloperGate gate(store, QStringLiteral("initial-1"), milliseconds(1));
    try {
        pagora::testing::runTask(gate.change(QStringLiteral("initial-1"), QStringLiteral("abcd")));
        FAIL() << "no error";
    } catch (const pagora::Exception &e) {
        EXPECT_EQ(e.message(), "Passcode could not be saved: Credential store: denied");
    }
}

TEST(DeveloperGate, UnreadableStoreIsLoggedWithoutThePasscode)
{
    pagora::testing::ensureApplication();
    auto store = std::make_shared<FakeStore>();
    store->readError = QStringLiteral("Credential store: no answer");
    DeveloperGate gate(store, QStringLiteral("initial-secret-9"), milliseconds(1));
    EXPECT_TRUE(pagora::testing::runTask(gate.verify(QStringLiteral("initial-secret-9"))));
    const QString log = DiagnosticLogStore::instance().exportAllLogs();
    EXPECT_TRUE(log.contains("Passcode store unreadable")) << log.toStdString();
    EXPECT_FALSE(log.contains("initial-secret-9"));
}

TEST(DeveloperGate, RealCredentialStore)
{
    if (insideKeyring())
        GTEST_SKIP() << "already inside";
    pagora::testing::ensureApplication();
    const pagora::testing::KeyringRun run =
        pagora::testing::runSelfInsidePrivateKeyring("DeveloperGateInside.*", childFlag);
    if (!run.skipReason.isEmpty())
        GTEST_SKIP() << run.skipReason.toStdString();
    ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString() << run.output.constData();
    EXPECT_EQ(run.exitCode, 0) << run.output.constData();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.constData();
}

TEST(DeveloperGateInside, PasscodeKeptInTheCredentialStore)
{
    if (!insideKeyring())
        GTEST_SKIP() << "runs inside the private keyring only";
    pagora::testing::ensureApplication();
    {
        auto store = std::make_shared<KeychainDeveloperPasscodeStore>(QStringLiteral("PagoraDeveloperTest"));
        EXPECT_EQ(pagora::testing::runTask(store->read()), std::nullopt);
        DeveloperGate gate(store, QStringLiteral("initial-1"), milliseconds(1));
        EXPECT_EQ(
            pagora::testing::runTask(gate.change(QStringLiteral("initial-1"), QStringLiteral(" kept-9 "))),
            DeveloperGate::ChangeOutcome::changed);
    }
    auto again = std::make_shared<KeychainDeveloperPasscodeStore>(QStringLiteral("PagoraDeveloperTest"));
    EXPECT_EQ(pagora::testing::runTask(again->read()), QStringLiteral("kept-9"));
    DeveloperGate gate(again, QStringLiteral("initial-1"), milliseconds(1));
    EXPECT_TRUE(pagora::testing::runTask(gate.verify(QStringLiteral("kept-9"))));
}

} // namespace
