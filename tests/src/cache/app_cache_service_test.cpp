/*
 * Checks the application cache through its singleton, with a clock the test moves, a preference
 * file in a temporary folder and fetches that can be counted, held back or made to fail. Most
 * tests call read(), which runs fetchWithCache() to its end with a counting fetch; a returned
 * value that differs from the one offered shows that the cache answered. The tests on joined and
 * superseded fetches keep the tasks themselves, so that they can act while a fetch is suspended.
 * The tests on persisted copies write and read the preference file directly, beside the cache.
 */
#include "async/exception.h"
#include "async/testing.h"
#include "core/services/app_cache_service.h"
#include "core/services/diagnostic_log.h"
#include "fake_auth_backend.h" // Gate
#include "qt_print.h"

#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The cache outlives each fixture, while the clock given to it captures this. TearDown resets the
// cache so that state from one test does not reach the next.
class AppCacheServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        prefsFile = dir.filePath(QStringLiteral("prefs.ini"));
        // The clock reads the member at each call, so changing now ages the entries without
        // waiting.
        cache().resetForTesting(prefsFile, [this] { return now; });
        DiagnosticLogStore::instance().clear();
    }
    void TearDown() override { cache().resetForTesting(); }

    static AppCacheService &cache() { return AppCacheService::instance(); }

    // A fetch that counts its calls and answers `value`, or raises when `fail` is set.
    std::function<QCoro::Task<int>()> counting(int value)
    {
        // This lambda is not a coroutine itself. It passes value to answer(), whose frame keeps
        // its own copy, so a suspended fetch does not depend on the lambda's captures still being
        // alive.
        return [this, value]() -> QCoro::Task<int> { return answer(value); };
    }
    QCoro::Task<int> answer(int value)
    {
        // Counted before the wait, so a test can check the number of started fetches while the
        // gate is still closed.
        ++calls;
        if (gate)
            co_await gate->wait();
        // Read after the gate opens, so the flag's value at that moment decides the outcome.
        if (fail)
            throw pagora::Exception(QStringLiteral("offline"));
        co_return value;
    }
    int read(const QString &key, int value, std::chrono::milliseconds ttl = 60s,
             AppCacheService::Options<int> options = {})
    {
        return pagora::testing::runTask(cache().fetchWithCache<int>(key, counting(value), ttl, options));
    }
    QStringList logMessages() const
    {
        QStringList out;
        for (const auto &e : DiagnosticLogStore::instance().entries())
            out << e.message;
        return out;
    }
    void writePreference(const QString &key, const QString &text)
    {
        // The settings object is destroyed at the end of the function, which writes the file
        // before the cache looks at it.
        QSettings s(prefsFile, QSettings::IniFormat);
        s.setValue(AppCacheService::preferencePrefix + key, text);
    }
    QVariant preference(const QString &key) const
    {
        QSettings s(prefsFile, QSettings::IniFormat);
        return s.value(AppCacheService::preferencePrefix + key);
    }

    static QJsonValue toJson(const int &v) { return v; }
    static int fromJson(const QJsonValue &v)
    {
        // JSON has one number type, and isDouble() is true for whole numbers as well.
        if (!v.isDouble())
            throw pagora::Exception(QStringLiteral("not a number"));
        return v.toInt();
    }
    AppCacheService::Options<int> persisted() const
    {
        return {.serializer = &toJson, .deserializer = &fromJson};
    }

    QTemporaryDir dir;
    QString prefsFile;
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    int calls = 0;
    bool fail = false;
    // While null, fetches answer at once.
    std::shared_ptr<Gate> gate;
};

} // namespace

TEST_F(AppCacheServiceTest, ConcurrentReadsShareOneFetch)
{
    gate = std::make_shared<Gate>();
    auto first = cache().fetchWithCache<int>(QStringLiteral("k"), counting(1), 60s);
    // Both calls are made before the gate opens. The second offers 2 but has to join the first
    // fetch, so both tasks end in 1.
    auto second = cache().fetchWithCache<int>(QStringLiteral("k"), counting(2), 60s);
    EXPECT_EQ(calls, 1);
    gate->open();
    EXPECT_EQ(pagora::testing::runTask(std::move(first)), 1);
    EXPECT_EQ(pagora::testing::runTask(std::move(second)), 1);
}

TEST_F(AppCacheServiceTest, FreshUntilTheAgeReachesTheLifetime)
{
    EXPECT_EQ(read(QStringLiteral("k"), 1, 10s), 1);
    // At 9,999 ms the 10 s entry is still served. One millisecond later its age equals the
    // lifetime, which already counts as expired.
    now = now.addMSecs(9999);
    EXPECT_EQ(read(QStringLiteral("k"), 2, 10s), 1);
    EXPECT_EQ(calls, 1);
    now = now.addMSecs(1);
    EXPECT_EQ(read(QStringLiteral("k"), 3, 10s), 3);
    EXPECT_EQ(calls, 2);
}

TEST_F(AppCacheServiceTest, FailedFetchFallsBackOnlyWhenAnEntryExists)
{
    fail = true;
    // Nothing is stored for this key yet, so there is nothing to fall back to and the exception
    // reaches the caller.
    EXPECT_THROW(read(QStringLiteral("k"), 1), pagora::Exception);
    fail = false;
    read(QStringLiteral("k"), 1, 1s);
    // Five seconds against a lifetime of one: the entry is expired but has to be kept for the
    // fallback.
    now = now.addSecs(5);
    fail = true;
    EXPECT_EQ(read(QStringLiteral("k"), 2, 1s), 1);
    EXPECT_TRUE(logMessages().contains("Network fetch failed for \"k\". Falling back to stale cached data."));

    // forceRefresh fetches a fresh entry and falls back to it as well.
    fail = false;
    read(QStringLiteral("f"), 1, 60s);
    const int before = calls;
    EXPECT_EQ(read(QStringLiteral("f"), 2, 60s, {.forceRefresh = true}), 2);
    fail = true;
    EXPECT_EQ(read(QStringLiteral("f"), 3, 60s, {.forceRefresh = true}), 2);
    // The failed refresh counts too: it did try the fetch before it returned the stored 2.
    EXPECT_EQ(calls, before + 2);
}

TEST_F(AppCacheServiceTest, KeyDroppedWhileFetchingIsNotStored)
{
    gate = std::make_shared<Gate>();
    auto pending = cache().fetchWithCache<int>(QStringLiteral("user_a1_loans"), counting(7), 60s);
    // The drop comes while the fetch is suspended. A read after it still joins that fetch and gets
    // 7, not 8, but the result must not be stored under the dropped key.
    pagora::testing::runTask(cache().invalidate(QStringLiteral("user_a1_loans")));
    auto joined = cache().fetchWithCache<int>(QStringLiteral("user_a1_loans"), counting(8), 60s);
    gate->open();
    EXPECT_EQ(pagora::testing::runTask(std::move(pending)), 7);
    EXPECT_EQ(pagora::testing::runTask(std::move(joined)), 7);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(logMessages().contains("Discarded superseded in-flight cache update for key: user_a1_loans"));
    gate.reset();
    // Getting 9 proves that 7 was not kept. The gate is removed first so that this fetch can
    // finish.
    EXPECT_EQ(read(QStringLiteral("user_a1_loans"), 9), 9);
}

TEST_F(AppCacheServiceTest, EvictsTheEarliestInsertedBeyond200)
{
    for (int i = 0; i < 200; ++i)
        read(QStringLiteral("k%1").arg(i), i);
    read(QStringLiteral("k5"), 0, 60s, {.forceRefresh = true}); // re-store: keeps its place, removes nothing
    EXPECT_EQ(cache().size(), 200);
    // The 201st key pushes out k0, the earliest inserted. k5 was stored again later but is still
    // judged by its first insertion.
    read(QStringLiteral("new"), 1);
    EXPECT_EQ(cache().size(), 200);
    EXPECT_FALSE(cache().keys().contains("k0"));
    EXPECT_TRUE(cache().keys().contains("k5"));
    EXPECT_EQ(cache().keys().last(), "new");
}

TEST_F(AppCacheServiceTest, UserScopedDropMatchesTheWholeId)
{
    // user_a10_loans also begins with "user_a1", so a plain prefix test on the id would wrongly
    // drop it.
    for (const char *key : {"user_a1_loans", "user_a1_charges", "user_a10_loans", "circ_summary"})
        read(QString::fromUtf8(key), 1);
    pagora::testing::runTask(cache().clearUserScopedCaches(QStringLiteral("a1")));
    EXPECT_EQ(cache().keys(), QStringList({"user_a10_loans", "circ_summary"}));
    EXPECT_EQ(cache().generation(QStringLiteral("user_a1_loans")), 1u);
}

TEST_F(AppCacheServiceTest, PersistedCopiesAreReadOnlyAfterAPersistingStore)
{
    // Ten seconds old with a lifetime of 300 s, so the copy is fresh and age cannot be why the
    // first read passes it over.
    const QString earlier = now.addSecs(-10).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    writePreference(
        QStringLiteral("admin_dashboard_metrics"),
        QStringLiteral(R"({"timestamp":"%1","ttl_ms":300000,"data":41})").arg(earlier)); // no "version"

    EXPECT_EQ(read(QStringLiteral("admin_dashboard_metrics"), 1, 300s, persisted()), 1); // store not open yet
    // Removes the 1 just stored. The preference is written again afterwards, because the store and
    // the drop may both have touched it.
    pagora::testing::runTask(cache().invalidate(QStringLiteral("admin_dashboard_metrics")));
    writePreference(QStringLiteral("admin_dashboard_metrics"),
                    QStringLiteral(R"({"timestamp":"%1","ttl_ms":300000,"data":41})").arg(earlier));

    read(QStringLiteral("ref_categories"), 5, 300s, persisted()); // opens the store
    const QJsonObject stored =
        QJsonDocument::fromJson(preference(QStringLiteral("ref_categories")).toString().toUtf8()).object();
    EXPECT_EQ(stored.value("data").toInt(), 5);
    EXPECT_EQ(stored.value("version").toInt(), 1);
    EXPECT_EQ(stored.value("ttl_ms").toInteger(), 300000);
    EXPECT_EQ(stored.value("timestamp").toString(), now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));

    const int before = calls;
    // The copy was written without a version, and such a copy is read as version 1.
    const auto entry = cache().getEntry<int>(QStringLiteral("admin_dashboard_metrics"), &fromJson);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->version, 1);
    // 41 comes from the file with no further fetch, now that the store is open.
    EXPECT_EQ(read(QStringLiteral("admin_dashboard_metrics"), 2, 300s, persisted()), 41);
    EXPECT_EQ(calls, before);
}

TEST_F(AppCacheServiceTest, UnreadablePersistedCopies)
{
    read(QStringLiteral("ref_categories"), 5, 300s, persisted()); // opens the store
    writePreference(QStringLiteral("admin_dashboard_metrics"), QStringLiteral("not json"));
    EXPECT_FALSE(cache().getEntry<int>(QStringLiteral("admin_dashboard_metrics"), &fromJson).has_value());
    // Text that is not JSON is removed without a log entry. The object with an unreadable
    // timestamp below is treated differently: it stays and one message is logged.
    EXPECT_FALSE(preference(QStringLiteral("admin_dashboard_metrics")).isValid());
    EXPECT_TRUE(logMessages().isEmpty());

    writePreference(QStringLiteral("admin_dashboard_metrics"),
                    QStringLiteral(R"({"timestamp":"soon","ttl_ms":1,"data":1})"));
    EXPECT_FALSE(cache().getEntry<int>(QStringLiteral("admin_dashboard_metrics"), &fromJson).has_value());
    EXPECT_TRUE(preference(QStringLiteral("admin_dashboard_metrics")).isValid()); // left in place
    ASSERT_EQ(logMessages().size(), 1);
    EXPECT_TRUE(logMessages().first().startsWith("Failed to deserialize cache entry: "));
}

TEST_F(AppCacheServiceTest, DropRemovesPersistedCopyFromAnEarlierRun)
{
    // Without this, the dropped figures could be read back once the store opens later in the run.
    writePreference(QStringLiteral("admin_dashboard_metrics"),
                    QStringLiteral(R"({"timestamp":"%1","ttl_ms":300000,"version":1,"data":41})")
                        .arg(now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))));
    // The store has not been opened in this test, yet the drop has to reach the file.
    pagora::testing::runTask(cache().invalidatePrefix(QStringLiteral("admin_")));
    EXPECT_FALSE(preference(QStringLiteral("admin_dashboard_metrics")).isValid());
    read(QStringLiteral("ref_categories"), 5, 300s, persisted());
    // A surviving copy would answer 41 here, since it is fresh and the store is open by now.
    EXPECT_EQ(read(QStringLiteral("admin_dashboard_metrics"), 2, 300s, persisted()), 2);
}
