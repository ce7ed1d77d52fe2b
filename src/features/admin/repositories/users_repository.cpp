/*
 * Lists, creates, changes and deletes user accounts through Supabase tables, backend procedures
 * and edge functions. Errors travel in two ways: profile and status updates raise, while password
 * reset and deletion put most failures into the result they return, and the summary and next-id
 * lookups log them and fall back to defaults. Deletion is the longest path: it passes a last-admin
 * guard and an eligibility check, then calls an edge function, and removes the rows directly only
 * when that function answers 404. Audit rows go through one helper, and each caller decides
 * whether a failed audit matters.
 */
#include "features/admin/repositories/users_repository.h"

#include "async/exception.h"
#include "backend_client/supabase.h"
#include "core/config/deployment_settings.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtDebug>

using pagora::backend::Count;
using pagora::backend::FunctionException;
using pagora::backend::FunctionResponse;
using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;
using pagora::backend::SelectOptions;

namespace {

const QString kProfiles = QStringLiteral("profiles");
// Roles read from a row are upper-cased before they are compared with this, so it has to stay in
// capitals.
const QString kAdmin = QStringLiteral("ADMIN");
// Serves both resetPassword and deleteUser; the "action" field of the body tells the function
// which one is meant.
const QString kAccountAction = QStringLiteral("admin-user-account-action");

// Keeps an absent value apart from an empty one: no text becomes JSON null, while "" stays "".
QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Trimmed text, or null when none or blank.
QJsonValue trimmedOrNull(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return QJsonValue::Null;
    return text->trimmed();
}

// A reply body that came as text is decoded as JSON; text that is not JSON stays text.
QJsonValue decodedBody(const QJsonValue &data)
{
    if (!data.isString())
        return data;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return data;
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    // Reached when the text parsed but is neither an object nor an array; the caller gets the text
    // as it came.
    return data;
}

// Returns the text of a reply's "error" member. A key that is present counts whatever its value; a
// missing key or a body that is not an object gives nothing, and callers then use value_or to
// supply their own message.
std::optional<QString> errorMember(const QJsonValue &body)
{
    if (!body.isObject() || !body.toObject().contains(QLatin1String("error")))
        return std::nullopt;
    return pagora::backend::jsonDisplay(body.toObject().value(QLatin1String("error")));
}

// Decides more than a message: in deleteUser a true result starts the direct removal of the
// profile. Accepting further statuses here would widen that path as well.
bool isNotDeployed(const FunctionException &e)
{
    return e.status() == 404;
}

// Pads to at least two digits and never cuts: 7 gives "07", 42 gives "42" and 100 gives "100".
QString padded(qint64 number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

SupabaseUsersRepository::SupabaseUsersRepository(pagora::backend::SupabaseClient *client) : m_client(client)
{
}

// Returns nothing instead of raising when no user with a non-empty id is signed in, so callers
// must handle the empty case.
std::optional<QString> SupabaseUsersRepository::actingUserId() const
{
    const auto user = m_client->auth().currentUser();
    if (!user || user->id().isEmpty())
        return std::nullopt;
    return user->id();
}

// Writes an audit row about one user profile. Without a signed-in user the row is still sent, with
// a null admin_id. A failed insert raises: the update methods pass that on, while deleteUser only
// logs it.
QCoro::Task<void> SupabaseUsersRepository::insertAudit(QString action, QString userId, QJsonObject details)
{
    QJsonObject row{{QStringLiteral("admin_id"), optionalText(actingUserId())},
                    {QStringLiteral("action"), action},
                    {QStringLiteral("entity_type"), QStringLiteral("USER_PROFILE")},
                    {QStringLiteral("entity_id"), userId},
                    {QStringLiteral("details"), details}};
    QueryBuilder insert = m_client->from(QStringLiteral("audit_logs"));
    insert.insert(row);
    co_await insert.execute();
}

// Fetches one page of non-admin users and, with a second request, the number of all matches. A
// failed page request raises, but a failed count does not.
QCoro::Task<UserDirectoryResult> SupabaseUsersRepository::fetchUsers(UsersFilter filter)
{
    // created_at rides along: the card's dates are counted from it.
    QueryBuilder page = m_client->from(kProfiles);
    page.select(QStringLiteral("id, library_id, full_name, role, department, batch_year, is_active, "
                               "requires_password_change, created_at"));
    QueryBuilder count = m_client->from(kProfiles);
    count.select(QStringLiteral("id"), SelectOptions{.count = Count::exact, .head = true});
    // Both queries get the same conditions, so the total describes the list being paged. A filter
    // added to only one of them would make the page and the total disagree.
    for (QueryBuilder *q : {&page, &count}) {
        q->neq(QStringLiteral("role"), kAdmin);
        const QString search = filter.searchQuery.trimmed();
        if (!search.isEmpty()) {
            // The order matters. Escaping comes first, so a % or _ typed by the user matches
            // itself; the outer % signs are added after that and stay wildcards; quoting comes
            // last, because commas and parentheses have a meaning of their own in the or_ text.
            const QString value = pagora::backend::quoteFilterValue(
                QLatin1Char('%') + pagora::backend::escapeLikePattern(search) + QLatin1Char('%'));
            // One arg call fills both places, so the same value is searched in the id and in the
            // name.
            q->or_(QStringLiteral("library_id.ilike.%1,full_name.ilike.%1").arg(value));
        }
        // An unknown role adds no condition, just like no role filter at all.
        if (filter.roleFilter && *filter.roleFilter != UserRole::unknown)
            q->eq(QStringLiteral("role"), UserRoles::toString(*filter.roleFilter));
        if (filter.isActiveFilter)
            q->eq(QStringLiteral("is_active"), *filter.isActiveFilter);
    }
    // Pages count from 0, and the product is computed in 64 bits so that a large page number
    // doesn't overflow. Page 2 with a size of 20 starts at row 40.
    const qint64 from = qint64(filter.page) * filter.pageSize;
    // Both ends of the range are included, hence the -1: rows 40 to 59 make a page of 20. Without
    // a fixed order, rows could repeat or go missing between pages.
    page.order(QStringLiteral("library_id")).range(from, from + filter.pageSize - 1);

    const QueryResult rows = co_await page.execute();
    UserDirectoryResult result;
    for (const QJsonValue &row : rows.rows())
        result.users.append(Profile::fromJson(row.toObject()));
    // The count has its own try block so that its failure doesn't cost the page already loaded.
    // The caller then gets the users with a total of 0, so a 0 doesn't prove that the list is
    // empty.
    try {
        const QueryResult counted = co_await count.execute();
        result.total = int(counted.count.value_or(0));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[UsersRepository] count failed: ") + pagora::errorText(e);
        result.total = 0;
    }
    co_return result;
}

// Counts the non-admin profiles by role and activity from the returned rows. It doesn't raise on a
// failed request: the error is logged and the counts go back to their starting values.
QCoro::Task<UserSummaryCounts> SupabaseUsersRepository::fetchUserSummary()
{
    UserSummaryCounts counts = emptyUserSummary();
    try {
        QueryBuilder query = m_client->from(kProfiles);
        query.select(QStringLiteral("role, is_active")).neq(QStringLiteral("role"), kAdmin);
        const QueryResult result = co_await query.execute();
        for (const QJsonValue &value : result.rows()) {
            const QJsonObject row = value.toObject();
            // Upper-casing makes "student" and "STUDENT" count alike. A row with any other role
            // still adds to the total, so students and faculty need not sum up to it.
            const QString role = row.value(QLatin1String("role")).toString().toUpper();
            counts[QStringLiteral("total")] += 1;
            if (role == QLatin1String("STUDENT"))
                counts[QStringLiteral("students")] += 1;
            else if (role == QLatin1String("FACULTY"))
                counts[QStringLiteral("faculty")] += 1;
            // A missing or non-boolean is_active counts as not active.
            if (row.value(QLatin1String("is_active")).toBool(false))
                counts[QStringLiteral("active")] += 1;
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[UsersRepository] summary failed: ") + pagora::errorText(e);
        // Starts over, so a failure never returns counts taken from only some of the rows.
        counts = emptyUserSummary();
    }
    co_return counts;
}

// Suggests the next free number for a role's id prefix: with 2024LIB01 and 2024LIB07 taken, batch
// year "2024" gives 2024LIB08; the gap is not filled. Nothing is reserved, so two callers can get
// the same suggestion; createAccount looks for a duplicate again.
QCoro::Task<QString> SupabaseUsersRepository::getNextLibraryId(UserRole role,
                                                               std::optional<QString> batchYear)
{
    QString stem;
    if (role == UserRole::faculty) {
        stem = QStringLiteral("FAC");
    } else {
        // Every role but faculty takes this branch. A missing or blank batch year falls back to
        // the current year, while other text is used as it is, without a check that it is a year.
        const QString year = batchYear ? batchYear->trimmed() : QString();
        stem = (year.isEmpty() ? QString::number(QDate::currentDate().year()) : year) + QStringLiteral("LIB");
    }
    // The stem may hold free text from the batch year, so it is escaped. The anchors admit only
    // the stem followed by digits, which leaves out 2024LIB07A. Case is ignored because
    // createAccount sends ids in lower case, such as 2024lib07.
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(stem) +
                                         QStringLiteral("(\\d+)$"),
                                     QRegularExpression::CaseInsensitiveOption);
    QString next = stem + QStringLiteral("01");
    try {
        QueryBuilder query = m_client->from(kProfiles);
        // This only narrows the rows by prefix; the pattern above makes the exact choice. The stem
        // is escaped here as well, so that a % or _ in it is not a wildcard.
        query.select(QStringLiteral("library_id"))
            .ilike(QStringLiteral("library_id"), pagora::backend::escapeLikePattern(stem) + QLatin1Char('%'));
        const QueryResult result = co_await query.execute();
        qint64 largest = 0;
        for (const QJsonValue &value : result.rows()) {
            if (!value.isObject())
                throw pagora::Exception(QStringLiteral("unreadable row"));
            const QJsonValue id = value.toObject().value(QLatin1String("library_id"));
            // A null or missing id is let through: it reads as empty text, fails the match and is
            // skipped. Any other type raises and ends in the fallback below.
            if (!id.isString() && !id.isNull() && !id.isUndefined())
                throw pagora::Exception(QStringLiteral("unreadable library_id"));
            const QRegularExpressionMatch match = pattern.match(id.toString());
            if (!match.hasMatch())
                continue;
            bool ok = false;
            const qint64 number = match.captured(1).toLongLong(&ok);
            // Compares numbers, not text, so 100 ranks above 99. Digits too long for 64 bits count
            // as 0 and leave the maximum as it was.
            largest = std::max(largest, ok ? number : 0);
        }
        // With no matching id `largest` is still 0, which gives the stem followed by 01.
        next = stem + padded(largest + 1);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[UsersRepository] next Library ID failed: ") +
                                  pagora::errorText(e);
        next = stem + QStringLiteral("01");
    }
    co_return next;
}

// Refuses an id that is already in use, then lets the "admin-create-user" edge function create the
// account. Failures from the function call end up in the result's error text, but a failure of the
// duplicate lookup raises, since it runs outside the try block.
QCoro::Task<UserCreationResult> SupabaseUsersRepository::createAccount(QString libraryId, QString fullName,
                                                                       UserRole role,
                                                                       std::optional<QString> department,
                                                                       std::optional<QString> batchYear,
                                                                       QString initialPassword)
{
    // Lower case is used for the lookup, the request and the refusal message alike, so " 2024LIB08
    // " is checked and sent as "2024lib08".
    const QString id = libraryId.trimmed().toLower();
    const QString name = fullName.trimmed();

    QueryBuilder duplicate = m_client->from(kProfiles);
    // maybeSingle treats no match as a normal answer without an object, so only a found profile
    // leads to the refusal below.
    duplicate.select(QStringLiteral("id")).eq(QStringLiteral("library_id"), id).maybeSingle();
    const QueryResult existing = co_await duplicate.execute();
    if (existing.data.isObject()) {
        UserCreationResult refused;
        refused.error = QStringLiteral("Library ID \"%1\" is already registered.").arg(id);
        co_return refused;
    }

    // The password is the one text sent untrimmed, so spaces at its ends remain part of it.
    const QJsonObject body{
        {QStringLiteral("library_id"), id},
        {QStringLiteral("full_name"), name},
        {QStringLiteral("role"), UserRoles::toString(role)},
        {QStringLiteral("department"), department ? QJsonValue(department->trimmed()) : QJsonValue::Null},
        {QStringLiteral("batch_year"), batchYear ? QJsonValue(batchYear->trimmed()) : QJsonValue::Null},
        {QStringLiteral("initial_password"), initialPassword}};
    UserCreationResult result;
    // Passed as a named value: a defaulted temporary argument is destroyed twice by this compiler.
    const pagora::backend::InvokeOptions options;
    try {
        const FunctionResponse reply =
            co_await m_client->functions().invoke(QStringLiteral("admin-create-user"), body, options);
        const QJsonValue data = decodedBody(reply.data);
        if (reply.status == 200 || reply.status == 201) {
            // A success status alone is not enough: the new profile must be in the reply. The
            // exception thrown here is caught by the last handler below and returned as an error.
            if (!data.isObject() || !data.toObject().value(QLatin1String("user")).isObject())
                throw pagora::Exception(QStringLiteral("the reply holds no \"user\" object"));
            result.user = Profile::fromJson(data.toObject().value(QLatin1String("user")).toObject());
            result.success = true;
        } else {
            // The function's own error text wins; the status is only named when the reply holds
            // none.
            result.error = errorMember(data).value_or(
                QStringLiteral("Edge Function returned status %1").arg(reply.status));
        }
    } catch (const FunctionException &e) {
        // Goes into the message after the status, so a percent sign with a digit in the reason is
        // not taken for a placeholder.
        const QString reason = e.reasonPhrase();
        result.error = errorMember(decodedBody(e.details()))
                           .value_or(QStringLiteral("Edge function error (%1): %2. Note: Deploy "
                                                    "\"admin-create-user\" to Supabase with service-role "
                                                    "secrets.")
                                         .arg(e.status())
                                         .arg(reason));
    } catch (const std::exception &e) {
        result.error = QStringLiteral("Account provisioning failed: %1. Deploy \"admin-create-user\" edge "
                                      "function on Supabase backend.")
                           .arg(pagora::errorText(e));
    }
    co_return result;
}

// Writes the name, department and batch year together, so a blank or absent department or batch
// year clears the stored one to null. A blank name raises before any request.
QCoro::Task<void> SupabaseUsersRepository::updateUserProfile(QString userId, QString fullName,
                                                             std::optional<QString> department,
                                                             std::optional<QString> batchYear)
{
    const QString name = fullName.trimmed();
    if (name.isEmpty())
        throw pagora::Exception(QStringLiteral("Full name cannot be empty."));
    const QJsonObject values{{QStringLiteral("full_name"), name},
                             {QStringLiteral("department"), trimmedOrNull(department)},
                             {QStringLiteral("batch_year"), trimmedOrNull(batchYear)}};
    QueryBuilder update = m_client->from(kProfiles);
    // The select makes the backend return the ids it wrote, which the check below relies on to
    // notice that nothing changed.
    update.update(values).eq(QStringLiteral("id"), userId).select(QStringLiteral("id"));
    const QueryResult written = co_await update.execute();
    // No row written (an unknown id, or one the policies hide): nothing to audit.
    if (written.rows().isEmpty())
        throw pagora::Exception(profileNotFoundMessage);
    // Records the values as they were written, trimmed and with nulls, not as they were passed in.
    co_await insertAudit(QStringLiteral("UPDATE_PROFILE"), userId, values);
}

// Raises when the user is the only active administrator. An unknown id, another role or an already
// inactive admin passes quietly, since losing such an account leaves the number of active admins
// unchanged. A failed lookup raises as well, so callers don't go on without an answer.
QCoro::Task<void> SupabaseUsersRepository::assertNotLastActiveAdmin(QString userId)
{
    QueryBuilder profile = m_client->from(kProfiles);
    profile.select(QStringLiteral("role, is_active")).eq(QStringLiteral("id"), userId).maybeSingle();
    const QueryResult row = co_await profile.execute();
    if (!row.data.isObject())
        co_return;
    const QJsonObject p = row.data.toObject();
    if (p.value(QLatin1String("role")).toString().toUpper() != kAdmin ||
        !p.value(QLatin1String("is_active")).toBool(false))
        co_return;
    QueryBuilder admins = m_client->from(kProfiles);
    admins.select(QStringLiteral("id"))
        .eq(QStringLiteral("role"), kAdmin)
        .eq(QStringLiteral("is_active"), true);
    const QueryResult active = co_await admins.execute();
    // The target is active and so is among these rows: one row means there is no other admin, two
    // mean that one remains.
    if (active.rows().size() < 2)
        throw pagora::Exception(lastAdminMessage);
}

QCoro::Task<void> SupabaseUsersRepository::updateUserStatus(QString userId, bool isActive)
{
    // The guard has to run before the update; afterwards the target would already be inactive and
    // would pass. Activating a user can't reduce the number of admins, so it skips the check.
    if (!isActive)
        co_await assertNotLastActiveAdmin(userId);
    QueryBuilder update = m_client->from(kProfiles);
    update.update({{QStringLiteral("is_active"), isActive}})
        .eq(QStringLiteral("id"), userId)
        .select(QStringLiteral("id"));
    const QueryResult written = co_await update.execute();
    if (written.rows().isEmpty())
        throw pagora::Exception(profileNotFoundMessage);
    const QString action = isActive ? QStringLiteral("ACTIVATE_USER") : QStringLiteral("DEACTIVATE_USER");
    const QJsonObject details{{QStringLiteral("new_status"), isActive}};
    co_await insertAudit(action, userId, details);
}

// Asks the edge function to reset the password and reports the outcome as a result, so callers
// check that instead of catching an error. No audit row is written here.
QCoro::Task<AccountActionResult> SupabaseUsersRepository::resetPassword(QString userId)
{
    const QJsonObject body{{QStringLiteral("action"), QStringLiteral("RESET_PASSWORD")},
                           {QStringLiteral("target_user_id"), userId}};
    AccountActionResult result;
    const pagora::backend::InvokeOptions options; // named: see createAccount
    try {
        const FunctionResponse reply = co_await m_client->functions().invoke(kAccountAction, body, options);
        const QJsonValue data = decodedBody(reply.data);
        if (reply.status == 200) {
            if (!data.isObject())
                throw pagora::Exception(QStringLiteral("status 200: reply is not an object: %1")
                                            .arg(pagora::backend::jsonDisplay(data)));
            const QJsonValue message = data.toObject().value(QLatin1String("message"));
            // Three cases: a text is shown as it is, a missing message gets a default, and
            // anything else, such as null or a number, raises and is turned into a failure by the
            // last handler.
            if (message.isString())
                result = AccountActionResult::ok(message.toString());
            else if (message.isUndefined())
                result = AccountActionResult::ok(
                    QStringLiteral("Password successfully reset to %1.")
                        .arg(DeploymentSettings::temporaryPassword().value_or(QString())));
            else
                throw pagora::Exception(QStringLiteral("status 200: \"message\" is not text"));
        } else {
            result = AccountActionResult::failed(errorMember(data).value_or(
                QStringLiteral("Password reset failed with status %1").arg(reply.status)));
        }
    } catch (const FunctionException &e) {
        // A 404 gets its own wording, which points to the deployment; other statuses show the
        // exception's text.
        result = AccountActionResult::failed(
            isNotDeployed(e)
                ? QStringLiteral("Password reset service unavailable. The \"admin-user-account-action\" edge "
                                 "function needs deployment on Supabase.")
                : QStringLiteral("Password reset request failed: ") + withoutExceptionPrefixes(e.toString()));
    } catch (const std::exception &e) {
        result = AccountActionResult::failed(QStringLiteral("Password reset request failed: ") +
                                             withoutExceptionPrefixes(pagora::errorText(e)));
    }
    co_return result;
}

// Asks the backend procedure first and runs the checks of workstationEligibility only when that
// gives no usable answer, either because the call failed or because the reply is not an object. A
// refusal from the backend is an answer and is final.
QCoro::Task<DeletionEligibilityResult> SupabaseUsersRepository::checkDeletionEligibility(QString userId)
{
    std::optional<DeletionEligibilityResult> fromBackend;
    try {
        QueryBuilder call = m_client->rpc(QStringLiteral("check_user_deletion_eligibility"),
                                          {{QStringLiteral("p_target_user_id"), userId}});
        const QueryResult reply = co_await call.execute();
        const QJsonValue data = decodedBody(reply.data);
        if (data.isObject())
            fromBackend = DeletionEligibilityResult::fromJson(data.toObject());
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral(
                                  "[UsersRepository] eligibility procedure failed, checking here: ") +
                                  pagora::errorText(e);
    }
    // The local check stands after the try block because a coroutine can't use co_await inside a
    // catch handler.
    if (fromBackend)
        co_return *fromBackend;
    DeletionEligibilityResult local;
    try {
        local = co_await workstationEligibility(userId);
    } catch (const std::exception &e) {
        // A check that could not be completed counts as a refusal, so deleteUser stops there and
        // shows the reason.
        local = {false, QStringLiteral("Eligibility check error: ") + pagora::errorText(e)};
    }
    co_return local;
}

// Goes through the reasons against a deletion one by one and returns the first that applies: a
// user with both a loan and an unpaid charge hears only about the loan. Failed requests raise, and
// checkDeletionEligibility turns them into a refusal.
QCoro::Task<DeletionEligibilityResult> SupabaseUsersRepository::workstationEligibility(QString userId)
{
    QueryBuilder profile = m_client->from(kProfiles);
    profile.select(QStringLiteral("id, role, is_active")).eq(QStringLiteral("id"), userId).maybeSingle();
    const QueryResult row = co_await profile.execute();
    if (!row.data.isObject())
        co_return DeletionEligibilityResult{false, QStringLiteral("Target user profile not found.")};
    // Without a signed-in user the left side is empty and equals no id, so this check then passes.
    if (actingUserId() == userId)
        co_return DeletionEligibilityResult{
            false, QStringLiteral("You cannot delete your own active administrator account.")};
    const QJsonObject p = row.data.toObject();
    if (p.value(QLatin1String("role")).toString().toUpper() == kAdmin &&
        p.value(QLatin1String("is_active")).toBool(false)) {
        QueryBuilder admins = m_client->from(kProfiles);
        admins.select(QStringLiteral("id"))
            .eq(QStringLiteral("role"), kAdmin)
            .eq(QStringLiteral("is_active"), true);
        const QueryResult active = co_await admins.execute();
        // The count includes the target, so 1 means that no other active admin would remain.
        if (active.rows().size() <= 1)
            co_return DeletionEligibilityResult{
                false, QStringLiteral("Cannot delete the last active Administrator account.")};
    }
    QueryBuilder loans = m_client->from(QStringLiteral("loans"));
    loans.select(QStringLiteral("id"))
        .eq(QStringLiteral("user_id"), userId)
        .eq(QStringLiteral("status"), QStringLiteral("ACTIVE"));
    // The ids are fetched and counted here because the refusal names the number.
    const qsizetype activeLoans = (co_await loans.execute()).rows().size();
    if (activeLoans > 0)
        co_return DeletionEligibilityResult{
            false,
            QStringLiteral("User has %1 active book loan(s) that must be returned first.").arg(activeLoans)};
    QueryBuilder charges = m_client->from(QStringLiteral("charges"));
    charges.select(QStringLiteral("id"))
        .eq(QStringLiteral("user_id"), userId)
        .eq(QStringLiteral("status"), QStringLiteral("UNPAID"));
    const qsizetype unpaid = (co_await charges.execute()).rows().size();
    if (unpaid > 0)
        co_return DeletionEligibilityResult{
            false,
            QStringLiteral("User has %1 unpaid charge(s) that must be settled or waived first.").arg(unpaid)};
    // Both waiting and ready reservations block the deletion; those in other states don't.
    QueryBuilder reservations = m_client->from(QStringLiteral("reservations"));
    reservations.select(QStringLiteral("id"))
        .eq(QStringLiteral("user_id"), userId)
        .in(QStringLiteral("status"), QStringList{QStringLiteral("PENDING"), QStringLiteral("READY")});
    const qsizetype held = (co_await reservations.execute()).rows().size();
    if (held > 0)
        co_return DeletionEligibilityResult{
            false,
            QStringLiteral("User has %1 active reservation(s) that must be cancelled first.").arg(held)};
    co_return DeletionEligibilityResult{true, std::nullopt};
}

// Deletes an account in stages, each of which can end the call with a failed result: the
// last-admin guard, the eligibility check, then the edge function. Only a 404 from the function
// leads on to the direct removal further down.
QCoro::Task<AccountActionResult> SupabaseUsersRepository::deleteUser(QString userId)
{
    std::optional<QString> guardError;
    try {
        // Runs ahead of the eligibility check and apart from it, so the rule holds even when the
        // backend procedure would allow the deletion.
        co_await assertNotLastActiveAdmin(userId);
    } catch (const std::exception &e) {
        guardError = withoutExceptionPrefixes(pagora::errorText(e));
    }
    if (guardError)
        co_return AccountActionResult::failed(*guardError);

    const DeletionEligibilityResult eligibility = co_await checkDeletionEligibility(userId);
    if (!eligibility.canDelete)
        co_return AccountActionResult::failed(eligibility.reason.value_or(
            QStringLiteral("User cannot be deleted due to active library obligations.")));

    const QJsonObject body{{QStringLiteral("action"), QStringLiteral("DELETE_USER")},
                           {QStringLiteral("target_user_id"), userId}};
    // Only noted in the handler and acted on after it, because the removal needs co_await, which a
    // catch handler can't contain.
    bool purge = false;
    AccountActionResult result;
    const pagora::backend::InvokeOptions options; // named: see createAccount
    try {
        const FunctionResponse reply = co_await m_client->functions().invoke(kAccountAction, body, options);
        const QJsonValue data = decodedBody(reply.data);
        if (reply.status == 200) {
            if (!data.isObject())
                throw pagora::Exception(QStringLiteral("status 200: reply is not an object: %1")
                                            .arg(pagora::backend::jsonDisplay(data)));
            const QJsonValue message = data.toObject().value(QLatin1String("message"));
            if (message.isString())
                result = AccountActionResult::ok(message.toString());
            else if (message.isUndefined())
                result = AccountActionResult::ok(QStringLiteral("User account permanently deleted."));
            else
                throw pagora::Exception(QStringLiteral("status 200: \"message\" is not text"));
        } else {
            result = AccountActionResult::failed(errorMember(data).value_or(
                QStringLiteral("User deletion failed with status %1").arg(reply.status)));
        }
    } catch (const FunctionException &e) {
        // Every other error ends in a failed result, so the profile is not removed directly after
        // the function has refused or broken down.
        if (isNotDeployed(e))
            purge = true;
        else
            result = AccountActionResult::failed(QStringLiteral("Account deletion failed: ") +
                                                 withoutExceptionPrefixes(e.toString()));
    } catch (const std::exception &e) {
        result = AccountActionResult::failed(QStringLiteral("Account deletion failed: ") +
                                             withoutExceptionPrefixes(pagora::errorText(e)));
    }
    if (!purge)
        co_return result;

    // The function is not deployed: remove the profile, and only then what hangs off it.
    std::optional<QString> deleteError;
    try {
        QueryBuilder profile = m_client->from(kProfiles);
        // The profile goes first because this step can fail. If the backend refuses it or no row
        // matches, the call ends here and the user's preferences, tokens and notifications are
        // still in place.
        profile.delete_().eq(QStringLiteral("id"), userId).select(QStringLiteral("id"));
        const QueryResult removed = co_await profile.execute();
        if (removed.rows().isEmpty())
            throw pagora::Exception(profileNotFoundMessage);
    } catch (const std::exception &e) {
        deleteError = withoutExceptionPrefixes(pagora::errorText(e));
    }
    if (deleteError)
        co_return AccountActionResult::failed(QStringLiteral("Database deletion error: ") + *deleteError);
    const QStringList leftovers{QStringLiteral("notification_preferences"), QStringLiteral("device_tokens"),
                                QStringLiteral("notifications")};
    // Each table has its own try block, so a failure in one is logged and the others are still
    // cleared. The profile is gone by now, so these failures don't change the result.
    for (const QString &table : leftovers) {
        try {
            QueryBuilder leftover = m_client->from(table);
            leftover.delete_().eq(QStringLiteral("user_id"), userId);
            co_await leftover.execute();
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("[UsersRepository] purge of %1 failed: ").arg(table) +
                                      pagora::errorText(e);
        }
    }
    // "DIRECT_PURGE_FALLBACK" tells this route apart in the audit log; after a deletion by the
    // edge function no audit row is written here. A failed insert is only logged, since the
    // deletion has already taken place.
    try {
        const QJsonObject details{{QStringLiteral("user_id"), userId},
                                  {QStringLiteral("source"), QStringLiteral("DIRECT_PURGE_FALLBACK")}};
        co_await insertAudit(QStringLiteral("DELETE_USER"), userId, details);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[UsersRepository] purge audit failed: ") + pagora::errorText(e);
    }
    co_return AccountActionResult::ok(QStringLiteral("User profile permanently deleted from the system."));
}
