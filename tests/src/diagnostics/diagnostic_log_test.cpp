#include "async/testing.h"
#include "core/services/diagnostic_log.h"
#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

class DiagnosticLogTest : public ::testing::Test {
protected:
    void SetUp() override { DiagnosticLogStore::instance().clear(); }
    void TearDown() override { DiagnosticLogStore::instance().clear(); }
};

} // namespace

TEST(DiagnosticSanitizerTest, RedactsCredentials)
{
    const QString jwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl");
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"", ""},
        {"auth header bearer abc.DEF-123== sent", "auth header Bearer [REDACTED_TOKEN] sent"},
        {"key " + jwt + " end", "key [REDACTED_JWT] end"},
        {"cut eyJhbGciOiJIUzI1Ni", "cut [REDACTED_KEY]"},
        {QString(140, 'a') + " x", "[REDACTED_DEVICE_TOKEN] x"},
        {QString(139, 'a'), QString(139, 'a')},
        {"PASSWORD : \"hunter2\" next", "PASSWORD: [REDACTED]\" next"},
        {"api_key=abc,apikey=def", "api_key: [REDACTED],apikey: [REDACTED]"},
        {"service_role='xyz'", "service_role: [REDACTED]'"},
        // Short tokens that the shape rules miss.
        {"token=abc123", "token: [REDACTED]"},
        {"refresh_token: r-9f8e7d", "refresh_token: [REDACTED]"},
        {"GET /cb?access_token=s3cr3t&state=1", "GET /cb?access_token: [REDACTED]&state=1"},
        {R"({"refresh_token":"shortvalue","expires_in":3600})",
         R"({"refresh_token: [REDACTED]","expires_in":3600})"},
        {R"({"password":"pw1"})", R"({"password: [REDACTED]"})"},
        // Ordinary text stays.
        {"token_type=none tokens=5", "token_type=none tokens=5"},
        {"Failed to load profile for user 42", "Failed to load profile for user 42"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DiagnosticSanitizer::sanitize(c.in), c.out) << c.in.toStdString();
}

TEST_F(DiagnosticLogTest, KeepsNewestFirstAndAtMost300)
{
    auto &store = DiagnosticLogStore::instance();
    int notified = 0;
    const int id = store.addListener([&notified] { ++notified; });
    for (int i = 1; i <= 301; ++i)
        store.info(QStringLiteral("M"), QString::number(i));
    store.removeListener(id);

    const auto entries = store.entries();
    ASSERT_EQ(entries.size(), 300u);
    EXPECT_EQ(entries.front().message, "301");
    EXPECT_EQ(entries.back().message, "2");
    EXPECT_EQ(notified, 301);
}

TEST_F(DiagnosticLogTest, SanitisesMessageAndTraceButNotModule)
{
    auto &store = DiagnosticLogStore::instance();
    store.error(QStringLiteral("password=mod"), QStringLiteral("secret=1"), QStringLiteral("at token=2"));
    const DiagnosticLogEntry e = store.entries().front();
    EXPECT_EQ(e.module, "password=mod");
    EXPECT_EQ(e.message, "secret: [REDACTED]");
    EXPECT_EQ(e.stackTrace, "at token: [REDACTED]");
    EXPECT_EQ(e.severity, DiagnosticSeverity::error);
}

TEST_F(DiagnosticLogTest, ExportForm)
{
    auto &store = DiagnosticLogStore::instance();
    const QString empty = store.exportAllLogs();
    const QStringList lines = empty.split('\n');
    ASSERT_EQ(lines.size(), 6); // four header lines, the empty line, and the end
    EXPECT_EQ(lines[0], "=== VESKO V2 SANITIZED DIAGNOSTIC LOG EXPORT ===");
    EXPECT_TRUE(lines[1].startsWith("Exported At: ") && lines[1].endsWith('Z')) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "Total Entries: 0");
    EXPECT_EQ(lines[3], QString(48, '='));
    EXPECT_EQ(lines[4], "");

    DiagnosticLogEntry entry{QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6)), DiagnosticSeverity::warning,
                             QStringLiteral("AppCacheService"), QStringLiteral("m"), QString()};
    EXPECT_EQ(entry.formatForExport(), "[2026-01-02T03:04:05.006] [WARNING] [AppCacheService] m");
    entry.stackTrace = QStringLiteral("#0 f");
    EXPECT_EQ(entry.formatForExport(),
              "[2026-01-02T03:04:05.006] [WARNING] [AppCacheService] m\nStack trace:\n#0 f");

    store.info(QStringLiteral("A"), QStringLiteral("first"));
    store.warning(QStringLiteral("B"), QStringLiteral("second"));
    const QString text = store.exportAllLogs();
    EXPECT_TRUE(text.contains("Total Entries: 2\n"));
    EXPECT_LT(text.indexOf("[B] second\n---\n"), text.indexOf("[A] first\n---\n"));
}

TEST_F(DiagnosticLogTest, HolderFollowsTheStoreOnALaterTurn)
{
    pagora::testing::ensureApplication();
    auto &store = DiagnosticLogStore::instance();
    store.info(QStringLiteral("M"), QStringLiteral("before"));
    pagora::state::Container c;
    EXPECT_EQ(c.read(diagnosticLogsProvider).size(), 1u);
    store.warning(QStringLiteral("M"), QStringLiteral("after"));
    EXPECT_EQ(c.read(diagnosticLogsProvider).size(), 1u); // not yet
    pagora::testing::runUntil([&] { return c.read(diagnosticLogsProvider).size() == 2; });
    EXPECT_EQ(c.read(diagnosticLogsProvider).front().message, "after");
    c.notifier(diagnosticLogsProvider).clear();
    pagora::testing::runUntil([&] { return c.read(diagnosticLogsProvider).empty(); });
}
