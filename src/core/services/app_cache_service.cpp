/*
 * Holds the part of the cache that needs no value type: the memory table, the persisted copies,
 * invalidation and the checks on a stored entry's header. Apart from the reset, m_entries and
 * m_order change together through storeMemory and removeMemory, so they hold the same keys. An
 * invalidation raises the key's generation, which makes a fetch already running for it return its
 * value without caching it. Nothing here is locked, so calls must come from one thread.
 */
#include "core/services/app_cache_service.h"

#include "async/exception.h"
#include "core/services/diagnostic_log.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace app_cache_detail {

// Throws on the first bad member, so the outputs may be partly written; fromSerializableMap then
// discards them.
void readHeader(const QJsonObject &map, QDateTime *storedAt, qint64 *ttlMs, int *version)
{
    const QJsonValue timestamp = map.value(QStringLiteral("timestamp"));
    if (!timestamp.isString())
        throw pagora::Exception(QStringLiteral("\"timestamp\" is not text"));
    *storedAt = QDateTime::fromString(timestamp.toString(), Qt::ISODateWithMs);
    if (!storedAt->isValid())
        throw pagora::Exception(QStringLiteral("\"timestamp\" is not a date and time: ") +
                                timestamp.toString());
    const QJsonValue ttl = map.value(QStringLiteral("ttl_ms"));
    // toInteger() gives 0 for a number that is not whole, so 1.5 compares unequal to 0 and is
    // refused, while a real 0 passes.
    if (!ttl.isDouble() || ttl.toDouble() != static_cast<double>(ttl.toInteger()))
        throw pagora::Exception(QStringLiteral("\"ttl_ms\" is not an integer"));
    *ttlMs = ttl.toInteger();
    const QJsonValue v = map.value(QStringLiteral("version"));
    if (v.isUndefined() || v.isNull()) {
        *version = 1;
    } else {
        if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInt()))
            throw pagora::Exception(QStringLiteral("\"version\" is not an integer"));
        *version = v.toInt();
    }
}

void warnDeserialize(const QString &reason)
{
    DiagnosticLogStore::instance().warning(AppCacheService::moduleName,
                                           QStringLiteral("Failed to deserialize cache entry: ") + reason);
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return pagora::errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace app_cache_detail

AppCacheService &AppCacheService::instance()
{
    static AppCacheService *service = new AppCacheService; // lives for the process
    return *service;
}

bool AppCacheService::isPersistedKey(const QString &key)
{
    return key == QLatin1String("ref_categories") || key == QLatin1String("admin_dashboard_metrics");
}

void AppCacheService::resetForTesting(const QString &preferencesFile, std::function<QDateTime()> clock)
{
    m_entries.clear();
    m_order.clear();
    m_inFlight.clear();
    m_generations.clear();
    // Dropping the open handle makes the next preferences() call open the store again, with the
    // new file name.
    m_preferences.reset();
    m_preferencesFile = preferencesFile;
    m_clock = std::move(clock);
}

std::unique_ptr<QSettings> AppCacheService::openSettings() const
{
    if (!m_preferencesFile.isEmpty())
        return std::make_unique<QSettings>(m_preferencesFile, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Pagora"), QStringLiteral("Pagora"));
}

QSettings &AppCacheService::preferences()
{
    if (!m_preferences)
        m_preferences = openSettings();
    return *m_preferences;
}

void AppCacheService::storeMemory(const QString &key, Stored stored, bool evict)
{
    const bool present = m_entries.contains(key);
    // Eviction goes by first insertion, not by use: overwriting a key keeps its place in m_order.
    // With 200 entries held, a 201st key pushes out the oldest, while a rewrite of a held key
    // pushes out none.
    if (evict && !present && m_entries.size() >= maxEntries && !m_order.isEmpty())
        m_entries.remove(m_order.takeFirst());
    if (!present)
        m_order.append(key);
    m_entries.insert(key, std::move(stored));
}

void AppCacheService::removeMemory(const QString &key)
{
    if (m_entries.remove(key))
        m_order.removeOne(key);
}

void AppCacheService::persist(const QString &key, const QJsonObject &map)
{
    QSettings &settings = preferences();
    settings.setValue(preferencePrefix + key,
                      QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact)));
    // setValue may only buffer the change; status is read after sync so that it covers the actual
    // write.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw pagora::Exception(QStringLiteral("the preferences store could not be written"));
}

std::optional<QJsonObject> AppCacheService::readPersisted(const QString &key)
{
    QSettings &settings = preferences();
    const QString name = preferencePrefix + key;
    const QVariant stored = settings.value(name);
    if (!stored.isValid())
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toString().toUtf8());
    // Text that is not a JSON object is deleted, so later reads find the key absent. An object
    // with bad members passes here and is refused by fromSerializableMap.
    if (!doc.isObject()) {
        settings.remove(name);
        settings.sync();
        return std::nullopt;
    }
    return doc.object();
}

void AppCacheService::removePersisted(const QString &keyOrPrefix, bool prefix)
{
    // A drop also removes a persisted copy written by an earlier run, even before this run
    // opened the store; otherwise the dropped data could be read back later.
    std::unique_ptr<QSettings> temporary;
    QSettings *settings = m_preferences.get();
    if (!settings) {
        // This handle is not kept in m_preferences: getEntry reads persisted copies only while
        // that is set, so a drop does not switch such reads on.
        temporary = openSettings();
        settings = temporary.get();
    }
    const QString name = preferencePrefix + keyOrPrefix;
    if (prefix) {
        for (const QString &k : settings->allKeys())
            if (k.startsWith(name))
                settings->remove(k);
    } else {
        settings->remove(name);
    }
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw pagora::Exception(QStringLiteral("the preferences store could not be written"));
}

void AppCacheService::warning(const QString &message)
{
    DiagnosticLogStore::instance().warning(moduleName, message);
}

void AppCacheService::info(const QString &message)
{
    DiagnosticLogStore::instance().info(moduleName, message);
}

QCoro::Task<void> AppCacheService::waitDone(std::shared_ptr<InFlight> flight)
{
    // finished fires once, so waiting for it afterwards would never end; a fetch that completes
    // without suspending gets here with done already set. The flight parameter keeps the object
    // alive during the wait.
    if (!flight->done)
        co_await qCoro(flight.get(), &AppCacheInFlight::finished);
}

QCoro::Task<void> AppCacheService::invalidate(QString key)
{
    // The generation goes up first, so a running fetch is superseded even if removing the
    // persisted copy throws. The body never suspends, so the drop is complete when the call
    // returns, awaited or not; a failure shows only when the task is awaited.
    m_generations[key] = generation(key) + 1;
    removeMemory(key);
    if (isPersistedKey(key))
        removePersisted(key, false);
    co_return;
}

QCoro::Task<void> AppCacheService::invalidatePrefix(QString prefix)
{
    // Keys being fetched may not be in m_order yet, so they are handled separately. A key in both
    // places goes up by two, which does no harm because runFetch only compares for equality.
    for (auto it = m_inFlight.cbegin(); it != m_inFlight.cend(); ++it)
        if (it.key().startsWith(prefix))
            m_generations[it.key()] = generation(it.key()) + 1;
    // A copy, since removeMemory edits m_order during the loop.
    const QStringList held = m_order;
    for (const QString &key : held) {
        if (key.startsWith(prefix)) {
            removeMemory(key);
            m_generations[key] = generation(key) + 1;
        }
    }
    bool touchesPersisted = false;
    // The prefix "ref_" matches the first key and so reaches the store, whereas "user_7_" matches
    // neither and leaves it alone. An empty prefix matches both.
    for (const QString &k : {QStringLiteral("ref_categories"), QStringLiteral("admin_dashboard_metrics")})
        touchesPersisted = touchesPersisted || k.startsWith(prefix);
    if (touchesPersisted)
        removePersisted(prefix, true);
    co_return;
}

QCoro::Task<void> AppCacheService::clearUserScopedCaches(QString userId)
{
    // The closing underscore keeps a drop for member 1 from reaching "user_12_" keys.
    co_await invalidatePrefix(QStringLiteral("user_") + userId + QStringLiteral("_"));
}
