/*
 * Answers reads from memory or the preferences and otherwise fetches, sharing one running fetch
 * among the callers of a key. fetchWithCache looks for an entry through getEntry and, if it is
 * missing, stale or bypassed, goes to executeNetworkFetchAndCache, which starts runFetch or joins
 * the flight listed in m_inFlight. runFetch stores the result through put only if the key's
 * generation has not moved since the start, then wakes the waiters. Values are held as std::any,
 * so each key must be used with one type T.
 */
#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <any>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The one running fetch of a key, shared by every caller that reads the key meanwhile.
class AppCacheInFlight : public QObject {
    Q_OBJECT
public:
    // Set when the fetch succeeds; error is set instead when it fails. Both are written before
    // done turns true and read only after that.
    std::any value;
    std::exception_ptr error;
    bool done = false;

signals:
    // Emitted once, after done is set, to resume the callers suspended in waitDone.
    void finished();
};

template <typename T> struct CacheEntry {
    T value;
    QDateTime storedAt; // local time
    std::chrono::milliseconds ttl{0};
    int version = 1;

    // The limit is exclusive: with a ttl of 5,000 ms an entry is fresh at an age of 4,999 ms and
    // stale at 5,000. A storedAt later than now gives a negative age, which counts as fresh.
    bool isFresh(const QDateTime &now) const { return storedAt.msecsTo(now) < ttl.count(); }
};

// The process-wide response cache. Keys holding one member's data begin "user_<id>_".
// "ref_categories" and "admin_dashboard_metrics" are also kept in the preferences as
// "vesko_cache_v1_<key>" when the caller gives a serializer.
class AppCacheService : public QObject {
    Q_OBJECT
public:
    // Enforced by put only; an entry reloaded from the preferences is added without evicting, so
    // size() can go past it.
    static constexpr int maxEntries = 200;
    static inline const QString preferencePrefix = QStringLiteral("vesko_cache_v1_");
    static inline const QString moduleName = QStringLiteral("AppCacheService");

    template <typename T> struct Options {
        // Skips the freshness test only: a cached entry still serves as the fallback when the
        // fetch fails.
        bool forceRefresh = false;
        // Left empty, the value stays in memory only, even for a persisted key.
        std::function<QJsonValue(const T &)> serializer = {};
        // Left empty, a persisted copy is not read.
        std::function<T(const QJsonValue &)> deserializer = {};
    };

    static AppCacheService &instance();
    static bool isPersistedKey(const QString &key);

    // The fetch function object is kept alive until its task has finished.
    template <typename T>
    QCoro::Task<T> fetchWithCache(QString key, std::function<QCoro::Task<T>()> fetch,
                                  std::chrono::milliseconds ttl, Options<T> options = {});

    QCoro::Task<void> invalidate(QString key);
    QCoro::Task<void> invalidatePrefix(QString prefix);
    QCoro::Task<void> clearUserScopedCaches(QString userId);

    template <typename T>
    std::optional<CacheEntry<T>> getEntry(const QString &key,
                                          const std::function<T(const QJsonValue &)> &deserializer = {});

    template <typename T>
    QCoro::Task<void> put(QString key, T value, std::function<QJsonValue(const T &)> serializer,
                          std::chrono::milliseconds ttl);

    template <typename T>
    QCoro::Task<T> executeNetworkFetchAndCache(QString key, std::function<QCoro::Task<T>()> fetch,
                                               std::function<QJsonValue(const T &)> serializer,
                                               std::chrono::milliseconds ttl);

    // JSON form of a persisted entry.
    template <typename T>
    static QJsonObject toSerializableMap(const CacheEntry<T> &entry,
                                         const std::function<QJsonValue(const T &)> &serializer);
    template <typename T>
    static std::optional<CacheEntry<T>>
    fromSerializableMap(const QJsonObject &map, const std::function<T(const QJsonValue &)> &deserializer);

    quint64 generation(const QString &key) const { return m_generations.value(key, 0); }
    int size() const { return static_cast<int>(m_order.size()); }
    QStringList keys() const { return m_order; }

    // Tests: start empty, use this preferences file (empty: the user's) and clock.
    void resetForTesting(const QString &preferencesFile = {}, std::function<QDateTime()> clock = {});

private:
    struct Stored {
        std::any value;
        QDateTime storedAt;
        std::chrono::milliseconds ttl{0};
        int version = 1;
    };

    using InFlight = AppCacheInFlight;

    AppCacheService() = default;

    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    std::unique_ptr<QSettings> openSettings() const;
    QSettings &preferences(); // opens the handle
    void storeMemory(const QString &key, Stored stored, bool evict);
    void removeMemory(const QString &key);
    void persist(const QString &key, const QJsonObject &map);
    std::optional<QJsonObject> readPersisted(const QString &key); // none: absent or removed as unreadable
    void removePersisted(const QString &key, bool prefix);
    void warning(const QString &message);
    void info(const QString &message);
    static QCoro::Task<void> waitDone(std::shared_ptr<InFlight> flight);

    template <typename T>
    QCoro::Task<void> runFetch(QString key, std::shared_ptr<InFlight> flight,
                               std::function<QCoro::Task<T>()> fetch,
                               std::function<QJsonValue(const T &)> serializer, std::chrono::milliseconds ttl,
                               quint64 generationAtStart);

    QHash<QString, Stored> m_entries;
    QStringList m_order; // insertion order of m_entries' keys
    QHash<QString, std::shared_ptr<InFlight>> m_inFlight;
    // Counts stay after a key's entry is gone, since a fetch still running compares against them.
    QHash<QString, quint64> m_generations;
    // While this is null, getEntry does not look for persisted copies.
    std::unique_ptr<QSettings> m_preferences; // opened by the first persisting store
    QString m_preferencesFile;
    std::function<QDateTime()> m_clock;
};

// --- implementation of the templates ---

template <typename T>
QCoro::Task<T> AppCacheService::fetchWithCache(QString key, std::function<QCoro::Task<T>()> fetch,
                                               std::chrono::milliseconds ttl, Options<T> options)
{
    // Looked up even on a forced refresh and copied before the fetch, so a failure can fall back
    // to it whatever its age.
    const std::optional<CacheEntry<T>> found = getEntry<T>(key, options.deserializer);
    if (!options.forceRefresh && found && found->isFresh(now())) {
        T value = found->value;
        co_return value;
    }
    std::exception_ptr failure;
    try {
        T fetched = co_await executeNetworkFetchAndCache<T>(key, std::move(fetch), options.serializer, ttl);
        co_return fetched;
    } catch (...) {
        failure = std::current_exception();
    }
    // With nothing cached the caller gets the fetch's own exception. Otherwise the old value is
    // returned without renewing its storedAt, so a stale entry is fetched again on the next read.
    if (!found)
        std::rethrow_exception(failure);
    warning(QStringLiteral("Network fetch failed for \"") + key +
            QStringLiteral("\". Falling back to stale cached data."));
    T stale = found->value;
    co_return stale;
}

template <typename T>
std::optional<CacheEntry<T>>
AppCacheService::getEntry(const QString &key, const std::function<T(const QJsonValue &)> &deserializer)
{
    if (auto it = m_entries.constFind(key); it != m_entries.constEnd()) {
        // A null result means the entry holds another type; the lookup then goes on to the
        // persisted copy.
        if (const T *value = std::any_cast<T>(&it->value))
            return CacheEntry<T>{*value, it->storedAt, it->ttl, it->version};
    }
    if (!m_preferences || !deserializer || !isPersistedKey(key))
        return std::nullopt;
    const std::optional<QJsonObject> map = readPersisted(key);
    if (!map)
        return std::nullopt;
    std::optional<CacheEntry<T>> entry = fromSerializableMap<T>(*map, deserializer);
    if (!entry)
        return std::nullopt;
    // Keeps the original storedAt and ttl, so reloading does not make an old entry fresh; the next
    // read finds it in memory.
    storeMemory(key, Stored{entry->value, entry->storedAt, entry->ttl, entry->version}, false);
    return entry;
}

template <typename T>
QCoro::Task<void> AppCacheService::put(QString key, T value, std::function<QJsonValue(const T &)> serializer,
                                       std::chrono::milliseconds ttl)
{
    const CacheEntry<T> entry{value, now(), ttl, 1};
    storeMemory(key, Stored{std::move(value), entry.storedAt, ttl, 1}, true);
    if (serializer && isPersistedKey(key)) {
        // The value is already in memory, so a failed write costs only the persisted copy and is
        // logged rather than raised.
        try {
            persist(key, toSerializableMap(entry, serializer));
        } catch (const std::exception &e) {
            warning(QStringLiteral("Could not persist cache key \"") + key + QStringLiteral("\": ") +
                    QString::fromUtf8(e.what()));
        }
    }
    co_return;
}

template <typename T>
QCoro::Task<T> AppCacheService::executeNetworkFetchAndCache(QString key,
                                                            std::function<QCoro::Task<T>()> fetch,
                                                            std::function<QJsonValue(const T &)> serializer,
                                                            std::chrono::milliseconds ttl)
{
    // A caller that joins a flight has its own fetch, serializer and ttl ignored; those of the
    // first caller apply.
    std::shared_ptr<InFlight> flight = m_inFlight.value(key);
    if (!flight) {
        flight = std::make_shared<InFlight>();
        // Listed before runFetch starts, because that task runs at once up to its first suspension
        // and may even finish there and take the flight off the list.
        m_inFlight.insert(key, flight);
        runFetch<T>(key, flight, std::move(fetch), std::move(serializer), ttl,
                    generation(key)); // not awaited
    }
    co_await waitDone(flight);
    if (flight->error)
        std::rethrow_exception(flight->error);
    T value = std::any_cast<T>(flight->value);
    co_return value;
}

template <typename T>
QCoro::Task<void> AppCacheService::runFetch(QString key, std::shared_ptr<InFlight> flight,
                                            std::function<QCoro::Task<T>()> fetch,
                                            std::function<QJsonValue(const T &)> serializer,
                                            std::chrono::milliseconds ttl, quint64 generationAtStart)
{
    try {
        T value = co_await fetch();
        // A moved generation, say 3 at the start and 4 now, means the key was dropped during the
        // fetch. Callers still get the value, but caching it would bring back data from before the
        // drop.
        if (generation(key) == generationAtStart)
            co_await put<T>(key, value, serializer, ttl);
        else
            info(QStringLiteral("Discarded superseded in-flight cache update for key: ") + key);
        flight->value = std::move(value);
    } catch (...) {
        flight->error = std::current_exception();
    }
    // Removed before the waiters wake, so one that asks again starts a new fetch instead of
    // joining this finished one. The comparison leaves a different flight under the same key in
    // place.
    if (m_inFlight.value(key) == flight)
        m_inFlight.remove(key);
    flight->done = true;
    emit flight->finished();
}

template <typename T>
QJsonObject AppCacheService::toSerializableMap(const CacheEntry<T> &entry,
                                               const std::function<QJsonValue(const T &)> &serializer)
{
    QJsonObject map;
    // Written without an offset, so readHeader takes it as local time, with the milliseconds kept.
    map.insert(QStringLiteral("timestamp"),
               entry.storedAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    map.insert(QStringLiteral("ttl_ms"), static_cast<qint64>(entry.ttl.count()));
    map.insert(QStringLiteral("version"), entry.version);
    map.insert(QStringLiteral("data"), serializer(entry.value));
    return map;
}

namespace app_cache_detail {
// Reads the three fixed members; throws with the reason when one is missing or mistyped.
void readHeader(const QJsonObject &map, QDateTime *storedAt, qint64 *ttlMs, int *version);
void warnDeserialize(const QString &reason);
QString describe(std::exception_ptr error);
} // namespace app_cache_detail

template <typename T>
std::optional<CacheEntry<T>>
AppCacheService::fromSerializableMap(const QJsonObject &map,
                                     const std::function<T(const QJsonValue &)> &deserializer)
{
    // Whatever is thrown here, by readHeader or by the caller's deserializer, becomes a warning
    // and a cache miss.
    try {
        QDateTime storedAt;
        qint64 ttlMs = 0;
        int version = 1;
        app_cache_detail::readHeader(map, &storedAt, &ttlMs, &version);
        return CacheEntry<T>{deserializer(map.value(QStringLiteral("data"))), storedAt,
                             std::chrono::milliseconds(ttlMs), version};
    } catch (...) {
        app_cache_detail::warnDeserialize(app_cache_detail::describe(std::current_exception()));
        return std::nullopt;
    }
}
