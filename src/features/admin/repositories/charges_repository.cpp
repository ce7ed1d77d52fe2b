/*
 * Reads and writes the ledger of charges through Supabase. The two reads answer a standard
 * exception with an empty result, while the two writes run database procedures and raise a text
 * fit to show. A write keeps a fixed order: the procedure first, then dropCacheKeys, so cached
 * data goes only once the change is in the database. A failure in the first step reaches the
 * caller through rethrowAs; one in the second is only logged. The class holds just a client
 * pointer and a cache reference and owns neither, so both must outlive it and its running
 * coroutines.
 */
#include "features/admin/repositories/charges_repository.h"

#include "async/exception.h"
#include "backend_client/supabase.h"
#include "core/services/app_cache_service.h"
#include "core/services/diagnostic_log.h"
#include "features/admin/utils/json_row.h"

#include <QJsonArray>

using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;

namespace {

const QString moduleName = QStringLiteral("ChargesRepository");

// Meant for catch blocks. The cast picks out an answer from the database, whose message goes out
// alone; any other failure gets the prefix, as in "Failed to settle charge: " plus the error text.
[[noreturn]] void rethrowAs(const std::exception &e, const QString &prefix)
{
    if (const auto *rest = dynamic_cast<const pagora::backend::PostgrestException *>(&e))
        throw pagora::Exception(rest->message());
    throw pagora::Exception(prefix + pagora::errorText(e));
}

} // namespace

SupabaseChargesRepository::SupabaseChargesRepository(pagora::backend::SupabaseClient *client,
                                                     AppCacheService &cache)
    : m_client(client), m_cache(cache)
{
}

QList<ChargeItem> SupabaseChargesRepository::applySearch(const QList<ChargeItem> &items,
                                                         const QString &searchQuery)
{
    const QString q = searchQuery.trimmed().toLower();
    if (q.isEmpty())
        return items;
    QList<ChargeItem> kept;
    for (const ChargeItem &c : items) {
        // A missing optional field becomes an empty text, which cannot contain the non-empty query
        // and so never matches.
        const QString fields[] = {c.userFullName.value_or(QString()), c.userLibraryId.value_or(QString()),
                                  c.accessionNumber.value_or(QString()), c.bookTitle.value_or(QString()),
                                  c.reason};
        for (const QString &f : fields) {
            if (f.toLower().contains(q)) {
                kept.append(c);
                // One hit is enough: without the break, a charge matching in both name and book
                // title would be listed twice.
                break;
            }
        }
    }
    return kept;
}

QCoro::Task<QList<ChargeItem>> SupabaseChargesRepository::fetchCharges(ChargeFilter filter)
{
    QList<ChargeItem> items;
    try {
        QueryBuilder query = m_client->from(QStringLiteral("charges"));
        query.select(selectColumns);
        if (filter.status)
            query.eq(QStringLiteral("status"), *filter.status == ChargeStatus::paid
                                                   ? QStringLiteral("PAID")
                                                   : QStringLiteral("UNPAID"));
        // An unset or unknown type adds no condition, so charges of all reasons come back.
        const QString type = filter.typeFilter.value_or(QString());
        if (type == QLatin1String("LOST")) {
            query.ilike(QStringLiteral("reason"), QStringLiteral("%lost%"));
        } else if (type == QLatin1String("DAMAGE")) {
            query.ilike(QStringLiteral("reason"), QStringLiteral("%damage%"));
        } else if (type == QLatin1String("MANUAL")) {
            // MANUAL is whatever is left over: both conditions must hold, so a reason such as
            // "Lost and damaged" shows under LOST and under DAMAGE but not here.
            query.not_(QStringLiteral("reason"), QStringLiteral("ilike"), QStringLiteral("%lost%"));
            query.not_(QStringLiteral("reason"), QStringLiteral("ilike"), QStringLiteral("%damage%"));
        }
        // The cut to 100 happens in the database, after the status and type filters and before the
        // text search below.
        query.order(QStringLiteral("date"), {.ascending = false}).limit(100);
        const QueryResult result = co_await query.execute();
        for (const QJsonValue &row : result.rows())
            items.append(ChargeItem::fromJson(row.toObject()));
        items = applySearch(items, filter.searchQuery);
    } catch (const std::exception &) {
        // A failure midway may leave some rows converted; clearing them keeps a partial list from
        // passing for a full one.
        items.clear();
    }
    co_return items;
}

QCoro::Task<ChargesSummary> SupabaseChargesRepository::fetchChargesSummary()
{
    ChargesSummary summary;
    try {
        QueryBuilder query = m_client->from(QStringLiteral("charges"));
        query.select(QStringLiteral("amount, status"));
        const QueryResult result = co_await query.execute();
        const QJsonArray rows = result.rows();
        // Counts rows of any status, while the sums below take only the exact texts UNPAID and
        // PAID. With 50 UNPAID, 20 PAID and one row of another status, the total is 3 and the two
        // counts are 1 each.
        summary.totalCount = static_cast<int>(rows.size());
        for (const QJsonValue &v : rows) {
            const QJsonObject row = v.toObject();
            const double value = json_row::amount(row.value(QStringLiteral("amount")));
            const QString status = row.value(QStringLiteral("status")).toString();
            if (status == QLatin1String("UNPAID")) {
                ++summary.unpaidCount;
                summary.unpaidAmount += value;
            } else if (status == QLatin1String("PAID")) {
                ++summary.paidCount;
                summary.paidAmount += value;
            }
        }
    } catch (const std::exception &) {
        summary = ChargesSummary();
    }
    co_return summary;
}

// An empty key skips its step. One try covers all the steps, so the first failure also skips those
// after it.
QCoro::Task<void> SupabaseChargesRepository::dropCacheKeys(QString exactKey, QString prefixKey,
                                                           QString operation)
{
    try {
        if (!exactKey.isEmpty())
            co_await m_cache.invalidate(exactKey);
        if (!prefixKey.isEmpty())
            co_await m_cache.invalidatePrefix(prefixKey);
        co_await m_cache.invalidate(QStringLiteral("admin_dashboard_metrics"));
    } catch (const std::exception &e) {
        DiagnosticLogStore::instance().warning(
            moduleName,
            operation + QStringLiteral(" succeeded; dropping cached data failed: ") + pagora::errorText(e));
    }
}

QCoro::Task<QString> SupabaseChargesRepository::createManualCharge(QString userId, double amount,
                                                                   QString reason, QString notes,
                                                                   std::optional<QString> accessionNumber)
{
    // A blank accession number is sent as JSON null, so the procedure can tell "no copy" from a
    // number.
    const QString accession = accessionNumber.value_or(QString()).trimmed();
    const QJsonObject params{
        {QStringLiteral("p_target_user_id"), userId},
        {QStringLiteral("p_amount"), amount},
        {QStringLiteral("p_reason"), reason},
        {QStringLiteral("p_notes"), notes},
        {QStringLiteral("p_accession_number"),
         accession.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(accession)},
    };
    QJsonValue data;
    try {
        QueryBuilder call = m_client->rpc(QStringLiteral("create_manual_charge"), params);
        const QueryResult result = co_await call.execute();
        data = result.data;
    } catch (const std::exception &e) {
        rethrowAs(e, QStringLiteral("Failed to record charge: "));
    }
    // The charge is recorded: a failed cache drop must not invite a second attempt.
    co_await dropCacheKeys(QStringLiteral("user_") + userId + QStringLiteral("_charges"), QString(),
                           QStringLiteral("create_manual_charge"));
    // A text result is returned as it is, another plain value is converted (42 gives "42"), and
    // null gives "".
    QString text;
    if (data.isString())
        text = data.toString();
    else if (!data.isNull() && !data.isUndefined())
        text = data.toVariant().toString();
    co_return text;
}

QCoro::Task<void> SupabaseChargesRepository::settleCharge(QString chargeId, QString notes)
{
    const QJsonObject params{{QStringLiteral("p_charge_id"), chargeId},
                             {QStringLiteral("p_admin_notes"), notes}};
    try {
        QueryBuilder call = m_client->rpc(QStringLiteral("settle_charge"), params);
        co_await call.execute();
    } catch (const std::exception &e) {
        rethrowAs(e, QStringLiteral("Failed to settle charge: "));
    }
    // Only the charge id is known here, not its user, so the keys of all users go by prefix;
    // createManualCharge knows the user and drops one exact key.
    co_await dropCacheKeys(QString(), QStringLiteral("user_"), QStringLiteral("settle_charge"));
}
