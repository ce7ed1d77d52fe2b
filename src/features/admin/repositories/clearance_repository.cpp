/*
 * Works out whether a library member may be cleared, lists clearance records and sends approve or
 * reject decisions to the backend. Both eligibility checks look up one profile through a shared
 * helper, which then counts loans, sums charges and picks the latest clearance. Failures take two
 * routes: eligibility checks and record listing swallow them and return none or an empty list,
 * while decisions raise an exception carrying text meant for staff. The only state kept between
 * calls is the client pointer.
 */
#include "features/admin/repositories/clearance_repository.h"

#include "async/exception.h"
#include "backend_client/supabase.h"
#include "features/admin/models/charge_models.h"
#include "features/admin/models/circulation_models.h"

#include <QRegularExpression>

using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;

// The client is not owned: it must be non-null and outlive this object and any of its coroutines
// still suspended.
SupabaseClearanceRepository::SupabaseClearanceRepository(pagora::backend::SupabaseClient *client)
    : m_client(client)
{
}

// The profile is taken by value so that it lives in the coroutine frame across the three awaited
// reads. These are separate requests, so the verdict is a snapshot that may mix moments.
QCoro::Task<ClearanceEligibility> SupabaseClearanceRepository::buildEligibilityForProfile(Profile profile)
{
    ClearanceEligibility verdict;
    verdict.profile = profile;

    QueryBuilder loans = m_client->from(QStringLiteral("loans"));
    loans.select(activeLoanColumns)
        .eq(QStringLiteral("user_id"), profile.id)
        .eq(QStringLiteral("status"), QStringLiteral("ACTIVE"));
    const QueryResult loanRows = co_await loans.execute();
    for (const QJsonValue &row : loanRows.rows()) {
        // The parsed loan is discarded because only the count is needed. An exception raised while
        // parsing would end the whole verdict, not skip the row.
        Loan::fromJson(row.toObject());
        ++verdict.activeLoanCount;
    }

    QueryBuilder charges = m_client->from(QStringLiteral("charges"));
    charges.select(unpaidChargeColumns)
        .eq(QStringLiteral("user_id"), profile.id)
        .eq(QStringLiteral("status"), QStringLiteral("UNPAID"));
    const QueryResult chargeRows = co_await charges.execute();
    for (const QJsonValue &row : chargeRows.rows()) {
        // Sum and count move together: unpaid charges of 50 and 20 give an amount of 70 and a
        // count of 2.
        verdict.unpaidAmount += ChargeItem::fromJson(row.toObject()).amount;
        ++verdict.unpaidChargeCount;
    }

    QueryBuilder latest = m_client->from(QStringLiteral("clearances"));
    // Descending order with a limit of one picks the newest start. A member without clearances
    // yields no object, and latestClearance stays unset.
    latest.select(clearanceColumns)
        .eq(QStringLiteral("user_id"), profile.id)
        .order(QStringLiteral("started_at"), {.ascending = false})
        .limit(1)
        .maybeSingle();
    const QueryResult latestRow = co_await latest.execute();
    if (latestRow.data.isObject())
        verdict.latestClearance = ClearanceRecord::fromJson(latestRow.object());
    co_return verdict;
}

// The verdict is assigned only once all its reads succeed. If the charges read fails after the
// loans were counted, the caller gets none, never a half-filled verdict that looks free of
// charges.
QCoro::Task<std::optional<ClearanceEligibility>>
SupabaseClearanceRepository::eligibilityWhere(QString column, QString op, QString value)
{
    std::optional<ClearanceEligibility> verdict;
    try {
        QueryBuilder query = m_client->from(QStringLiteral("profiles"));
        query.select(QStringLiteral("*")).filter(column, op, value).maybeSingle();
        const QueryResult result = co_await query.execute();
        if (result.data.isObject())
            verdict = co_await buildEligibilityForProfile(Profile::fromJson(result.object()));
    } catch (const std::exception &) {
        verdict.reset();
    }
    co_return verdict;
}

QCoro::Task<std::optional<ClearanceEligibility>>
SupabaseClearanceRepository::checkEligibilityByLibraryId(QString text)
{
    const QString id = text.trimmed().toLower();
    // No Library ID holds "*", which the filter grammar reads as a wildcard and cannot escape.
    if (id.isEmpty() || id.contains(QLatin1Char('*')))
        co_return std::nullopt;
    // Escaping makes "%" and "_" literal, so ilike acts as equality ignoring case: " Lib_07 " is
    // sent as "lib_07" with its underscore escaped and cannot match "LIBX07".
    std::optional<ClearanceEligibility> verdict = co_await eligibilityWhere(
        QStringLiteral("library_id"), QStringLiteral("ilike"), pagora::backend::escapeLikePattern(id));
    co_return verdict;
}

QCoro::Task<std::optional<ClearanceEligibility>>
SupabaseClearanceRepository::checkEligibilityByUserId(QString userId)
{
    std::optional<ClearanceEligibility> verdict =
        co_await eligibilityWhere(QStringLiteral("id"), QStringLiteral("eq"), userId);
    co_return verdict;
}

QList<ClearanceRecord> SupabaseClearanceRepository::applySearch(const QList<ClearanceRecord> &records,
                                                                const QString &search)
{
    const QString q = search.trimmed().toLower();
    if (q.isEmpty())
        return records;
    QList<ClearanceRecord> kept;
    for (const ClearanceRecord &r : records) {
        // A record lacking a name or Library ID is treated as having an empty one, which a
        // non-blank search never matches.
        if (r.userFullName.value_or(QString()).toLower().contains(q) ||
            r.userLibraryId.value_or(QString()).toLower().contains(q))
            kept.append(r);
    }
    return kept;
}

QCoro::Task<QList<ClearanceRecord>>
SupabaseClearanceRepository::fetchClearanceRecords(QString search, std::optional<ClearanceStatus> status)
{
    QList<ClearanceRecord> records;
    try {
        QueryBuilder query = m_client->from(QStringLiteral("clearances"));
        query.select(clearanceColumns);
        if (status) {
            // A status without stored text adds no filter, so rows of every status are read.
            if (const std::optional<QString> text = ClearanceStatuses::storedText(*status))
                query.eq(QStringLiteral("status"), *text);
        }
        query.order(QStringLiteral("started_at"), {.ascending = false}).limit(100);
        const QueryResult result = co_await query.execute();
        for (const QJsonValue &row : result.rows())
            records.append(ClearanceRecord::fromJson(row.toObject()));
        // The search narrows the rows already fetched, so it looks no further back than the 100
        // newest.
        records = applySearch(records, search);
    } catch (const std::exception &) {
        records.clear();
    }
    co_return records;
}

QString SupabaseClearanceRepository::sanitizeClearanceError(const QString &text)
{
    // Matching is case-sensitive and the first hit wins: a text naming both loans and charges
    // reports the loans.
    if (text.contains(QLatin1String("User has active loans")))
        return QStringLiteral(
            "Cannot approve clearance: user has active borrowed books that must be returned.");
    if (text.contains(QLatin1String("User has unpaid charges")))
        return QStringLiteral(
            "Cannot approve clearance: user has unpaid charges or penalty fees that must be settled.");
    if (text.contains(QLatin1String("Unauthorized")))
        return QStringLiteral("Unauthorized: Administrator privileges are required to process clearance.");
    // Anchored at the start, so one prefix goes: "Exception: Not found" becomes "Not found", while
    // a later "Exception:" stays.
    static const QRegularExpression leading(QStringLiteral("^Exception:\\s*"));
    QString rest = text;
    rest.remove(leading);
    return rest;
}

QString SupabaseClearanceRepository::sanitizeClearanceError(const std::exception &error)
{
    // A backend error supplies its bare message; the pointer cast gives null for other types,
    // which fall back to their text form.
    if (const auto *backend = dynamic_cast<const pagora::backend::PostgrestException *>(&error))
        return sanitizeClearanceError(backend->message());
    return sanitizeClearanceError(pagora::errorText(error));
}

QCoro::Task<void> SupabaseClearanceRepository::decide(QString procedure, QJsonObject params)
{
    QString failure;
    bool failed = false;
    try {
        // The procedure's result is ignored; not raising is the sign of success.
        QueryBuilder call = m_client->rpc(procedure, params);
        co_await call.execute();
    } catch (const std::exception &e) {
        failure = sanitizeClearanceError(e);
        failed = true;
    }
    if (failed)
        throw pagora::Exception(failure);
}

// Eligibility is not checked here beforehand; a refusal arrives as the procedure's error and is
// mapped in decide.
QCoro::Task<void> SupabaseClearanceRepository::approveClearance(QString userId)
{
    QJsonObject params;
    params.insert(QStringLiteral("p_target_user_id"), userId);
    co_await decide(QStringLiteral("approve_clearance"), params);
}

QCoro::Task<void> SupabaseClearanceRepository::rejectClearance(QString userId, QString reason)
{
    QJsonObject params;
    params.insert(QStringLiteral("p_target_user_id"), userId);
    // The reason goes out as given, neither trimmed nor checked for being empty.
    params.insert(QStringLiteral("p_reason"), reason);
    co_await decide(QStringLiteral("reject_clearance"), params);
}
