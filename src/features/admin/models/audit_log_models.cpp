/*
 * Turns audit rows from JSON into AuditLogEntry values and derives their display text, along with
 * date ranges, filter copies and page counts. Parsing happens once in fromJson, which settles
 * missing columns and splits the timestamp; the text methods then work from the entry's fields and
 * can be called in any order. Wording that depends on the details object goes through the Details
 * helper, which treats null as absent and often falls back to the entity id. Fixed labels come
 * from static tables, and a code without a match is respelled with spaces. The functions in
 * audit_texts need no entry, and parseInstant uses the same timestamp parser as the rows.
 */
#include "features/admin/models/audit_log_models.h"

#include "async/exception.h"
#include "features/admin/utils/text_case.h"

#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

using pagora::backend::OrderedJson;

namespace {

const QString kEnDashSpaced = QStringLiteral(" \u2013 ");

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

// The result is in local time whatever zone the argument carries, so the caller converts to local
// time first; otherwise the date could belong to another zone.
QDateTime midnightOf(const QDateTime &local)
{
    return QDateTime(local.date(), QTime(0, 0));
}

// 23:59:59.999 is the last instant of the day that QDateTime can hold, so an inclusive comparison
// covers the day to the millisecond.
QDateTime endOfDay(const QDate &date)
{
    return QDateTime(date, QTime(23, 59, 59, 999));
}

// A details value as text: text unchanged, whole numbers without a fraction, true/false,
// an object or list as compact JSON.
QString valueText(const OrderedJson &v)
{
    switch (v.type()) {
    case OrderedJson::value_t::string:
        return qs(v.get_ref<const std::string &>());
    case OrderedJson::value_t::boolean:
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case OrderedJson::value_t::number_integer:
        return QString::number(v.get<std::int64_t>());
    // Read as unsigned so that a value above the signed 64-bit maximum does not turn negative.
    case OrderedJson::value_t::number_unsigned:
        return QString::number(v.get<std::uint64_t>());
    case OrderedJson::value_t::number_float: {
        const double d = v.get<double>();
        // Infinity equals its own floor, so the finite test keeps it out of this branch. 150.0
        // gives "150", while 12.5 goes on to the next line.
        if (std::isfinite(d) && d == std::floor(d))
            return QString::number(d, 'f', 0);
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads "0.3" and not
        // "0.30000000000000004".
        return QString::number(d, 'g', 15);
    }
    // Both users of this function skip null before they call it, so this case only completes the
    // switch.
    case OrderedJson::value_t::null:
    case OrderedJson::value_t::discarded:
        return QString();
    default:
        return pagora::backend::orderedJsonText(v);
    }
}

// A required-or-null text column: missing or null gives the default, another type fails.
QString textColumn(const OrderedJson &row, const char *key, const QString &fallback)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return fallback;
    // Nothing is converted here, unlike in optionalTextOf: an "id" of 7 raises, while a details
    // value of 7 becomes "7".
    if (!it->is_string())
        throw pagora::Exception(QStringLiteral("Column \"%1\" is not text").arg(QLatin1String(key)));
    return qs(it->get_ref<const std::string &>());
}

// Takes a value of any type through valueText. Missing and null both give nullopt, but an empty
// text counts as present.
std::optional<QString> optionalTextOf(const OrderedJson &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return valueText(*it);
}

// Splits "…T00:10:00.123456+05:30" into the text Qt reads (milliseconds) and the microseconds.
std::pair<QDateTime, int> parseTimestamp(const QString &text)
{
    // Static, so the pattern is compiled once. It needs a digit after the dot and matches the
    // first such place.
    static const QRegularExpression fraction(QStringLiteral("\\.(\\d+)"));
    QString trimmed = text;
    int micros = 0;
    const QRegularExpressionMatch m = fraction.match(text);
    if (m.hasMatch()) {
        const QString digits = m.captured(1);
        // Zeros are appended before the cut so that short fractions keep their place value: ".5"
        // gives 500 ms and 0 microseconds, ".1234" gives 123 ms and 400 microseconds. Digits after
        // the sixth are dropped without rounding.
        const QString ms = (digits + QStringLiteral("000")).left(3);
        micros = (digits.mid(3) + QStringLiteral("000")).left(3).toInt();
        // Only the fraction is replaced, so the zone suffix survives: "00:10:00.123456+05:30"
        // becomes "00:10:00.123+05:30".
        trimmed = text.left(m.capturedStart()) + QLatin1Char('.') + ms + text.mid(m.capturedEnd());
    }
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    // Failure is reported as an invalid QDateTime with zero microseconds; callers test isValid()
    // before they use either.
    if (!parsed.isValid())
        return {QDateTime(), 0};
    // Qt reads a text without a zone suffix as local time, so the conversion changes only texts
    // that carry "Z" or an offset.
    return {parsed.toLocalTime(), micros};
}

// The keys are upper case, so the lookup must upper-case the code first. Returning a reference to
// one static table lets iterators from separate calls be compared.
const QHash<QString, QString> &actionLabels()
{
    static const QHash<QString, QString> labels = {
        {"ISSUE_BOOK", "Issue Book"},
        {"RETURN_BOOK", "Return Book"},
        {"RENEW_BOOK", "Renew Loan"},
        {"CREATE_RESERVATION", "Create Reservation"},
        {"CANCEL_RESERVATION", "Cancel Reservation"},
        {"EXPIRE_RESERVATION", "Expire Reservation"},
        {"MARK_LOST", "Mark Copy Lost"},
        {"MARK_DAMAGED", "Mark Copy Damaged"},
        {"CREATE_CHARGE", "Create Charge"},
        {"SETTLE_CHARGE", "Settle Charge"},
        {"APPROVE_CLEARANCE", "Approve Clearance"},
        {"REJECT_CLEARANCE", "Reject Clearance"},
        {"REGISTER_USER", "Register User"},
        {"ACTIVATE_USER", "Activate User"},
        {"DEACTIVATE_USER", "Deactivate User"},
        {"UPDATE_ROLE", "Update User Role"},
        {"GENERATE_ACCESSION", "Generate Accession"},
        {"CREATE_SCHEDULE", "Create Schedule"},
        {"UPDATE_SCHEDULE", "Update Schedule"},
        {"DELETE_SCHEDULE", "Delete Schedule"},
        {"CREATE_MANUAL_SESSION", "Create Session"},
        {"UPDATE_SESSION_STATUS", "Update Session"},
        {"DELETE_SESSION", "Delete Session"},
        {"GENERATE_SESSIONS", "Generate Sessions"},
        {"PASSWORD_CHANGED", "Password Changed"},
        {"UPDATE_PROFILE", "Update Profile"},
        {"DELETE_USER", "Delete User"},
        {"REGISTER_BOOK", "Register Book"},
        {"UPDATE_BOOK", "Update Book"},
        {"DELETE_BOOK", "Delete Book"},
        {"UPDATE_BOOK_STATUS", "Update Book Status"},
    };
    return labels;
}

// Tests the 8-4-4-4-12 hexadecimal shape only, not the version digits. "\z" is used because "$"
// would also accept a trailing newline.
bool isUuid(const QString &text)
{
    static const QRegularExpression uuid(
        QStringLiteral("\\A[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\z"));
    return uuid.match(text).hasMatch();
}

// Reads the details of one entry: a key holding null is absent.
class Details {
public:
    // Keeps references and copies nothing, so both arguments must outlive this object. The entry
    // methods pass their own members and drop the helper on return.
    Details(const OrderedJson &details, const QString &entityId) : m_details(details), m_entityId(entityId) {}

    std::optional<QString> get(const char *key) const
    {
        // With details that are not an object every key is absent, so callers get their fallbacks
        // and no exception.
        if (!m_details.is_object())
            return std::nullopt;
        return optionalTextOf(m_details, key);
    }
    // The order of the keys is their priority. A key holding an empty text is present and ends the
    // search.
    std::optional<QString> first(std::initializer_list<const char *> keys) const
    {
        for (const char *k : keys)
            if (auto v = get(k))
                return v;
        return std::nullopt;
    }
    QString orElse(const char *key, const QString &fallback) const { return get(key).value_or(fallback); }
    // Only a missing or null key falls back to the entity id; an empty text is returned as it is.
    QString orEntity(const char *key) const { return orElse(key, m_entityId); }

    // Names the person an entry is about, from the most to the least telling source: the name with
    // its library id, the library id alone, the entity id, then the word "user".
    QString subject() const
    {
        const std::optional<QString> name = first({"full_name", "user_name", "member_name"});
        const std::optional<QString> ref = first({"library_id", "user_library_id"});
        if (name && !name->trimmed().isEmpty())
            return ref ? *name + QStringLiteral(" (") + *ref + QLatin1Char(')') : *name;
        if (ref && !ref->trimmed().isEmpty())
            return *ref;
        if (m_entityId.isEmpty())
            return QStringLiteral("user");
        // Ids of up to eight characters are shown whole, so a leading "#" marks an id that was
        // cut: "3f2b8c1d-77aa-..." gives "#3f2b8c1d".
        if (m_entityId.size() <= 8)
            return m_entityId;
        return QLatin1Char('#') + m_entityId.left(8);
    }

private:
    const OrderedJson &m_details;
    const QString &m_entityId;
};

// Used where a field may hold a name or an id. Length and dash are both required, so a name
// without a dash passes whole, as does a short code such as "CS-0042".
QString shortForm(const QString &value)
{
    if (value.size() > 8 && value.contains(QLatin1Char('-')))
        return QLatin1Char('#') + value.left(8);
    return value;
}

QString quotedTitle(const Details &d)
{
    return QLatin1Char('"') + d.orElse("title", QStringLiteral("Book")) + QLatin1Char('"');
}

} // namespace

QString auditTimePresetName(AuditTimePreset preset)
{
    switch (preset) {
    case AuditTimePreset::allTime:
        return QStringLiteral("AuditTimePreset.allTime");
    case AuditTimePreset::today:
        return QStringLiteral("AuditTimePreset.today");
    case AuditTimePreset::last7Days:
        return QStringLiteral("AuditTimePreset.last7Days");
    case AuditTimePreset::last30Days:
        return QStringLiteral("AuditTimePreset.last30Days");
    case AuditTimePreset::thisMonth:
        return QStringLiteral("AuditTimePreset.thisMonth");
    case AuditTimePreset::custom:
        return QStringLiteral("AuditTimePreset.custom");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return QString();
}

AuditDateFilter AuditDateFilter::fromPreset(AuditTimePreset preset, std::optional<QDateTime> customStart,
                                            std::optional<QDateTime> customEnd, const QDateTime &now)
{
    // Converted before the date is taken, so that "today" is the local day even when `now` is
    // given in UTC.
    const QDateTime local = now.toLocalTime();
    const QDateTime midnight = midnightOf(local);
    const QDateTime end = endOfDay(local.date());
    switch (preset) {
    case AuditTimePreset::allTime:
        return {preset, std::nullopt, std::nullopt};
    case AuditTimePreset::today:
        return {preset, midnight, end};
    case AuditTimePreset::last7Days:
        // Six days back plus today makes seven calendar days: on 10 June the range starts on 4
        // June.
        return {preset, midnight.addSecs(-6 * 86400), end};
    case AuditTimePreset::last30Days:
        // Twenty-nine days back plus today makes thirty: on 10 June the range starts on 12 May.
        return {preset, midnight.addSecs(-29 * 86400), end};
    case AuditTimePreset::thisMonth:
        return {preset, QDateTime(QDate(local.date().year(), local.date().month(), 1), QTime(0, 0)), end};
    case AuditTimePreset::custom:
        // Each bound falls back on its own, so a custom range with only a start runs to the end of
        // today. The order of the two is not checked.
        return {preset, customStart.value_or(midnight.addSecs(-30 * 86400)), customEnd.value_or(end)};
    }
    return {};
}

QString AuditDateFilter::label() const
{
    switch (preset) {
    case AuditTimePreset::allTime:
        return QStringLiteral("All Time");
    case AuditTimePreset::today:
        return QStringLiteral("Today");
    case AuditTimePreset::last7Days:
        return QStringLiteral("Last 7 Days");
    case AuditTimePreset::last30Days:
        return QStringLiteral("Last 30 Days");
    case AuditTimePreset::thisMonth:
        return QStringLiteral("This Month");
    case AuditTimePreset::custom:
        break;
    }
    if (!customStart || !customEnd)
        return QStringLiteral("Custom");
    const auto shortDate = [](const QDateTime &t) {
        const QDate d = t.toLocalTime().date();
        // Day and month are padded to two digits with zeros: 5 June 2025 reads "05/06/2025".
        return QStringLiteral("%1/%2/%3")
            .arg(d.day(), 2, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.year());
    };
    return shortDate(*customStart) + kEnDashSpaced + shortDate(*customEnd);
}

AuditLogFilter AuditLogFilter::copyWith(const AuditLogFilterChange &change) const
{
    AuditLogFilter next = *this;
    if (change.searchQuery)
        next.searchQuery = *change.searchQuery;
    if (change.action)
        next.action = change.action;
    if (change.adminId)
        next.adminId = change.adminId;
    if (change.dateFilter)
        next.dateFilter = *change.dateFilter;
    // An absent value in the change means "keep", so removing a value needs a flag of its own. The
    // flags are applied after the assignments, which is what makes them win.
    if (change.clearAction)
        next.action.reset();
    if (change.clearAdminId)
        next.adminId.reset();
    return next;
}

bool AuditLogFilter::hasActiveFilters() const
{
    // A search of blanks alone does not count. For action and actor only presence matters, not
    // content, and the date counts by its preset, whatever bounds it holds.
    return !searchQuery.trimmed().isEmpty() || action.has_value() || adminId.has_value() ||
           dateFilter.preset != AuditTimePreset::allTime;
}

AuditLogEntry AuditLogEntry::fromJson(const OrderedJson &row)
{
    if (!row.is_object())
        throw pagora::Exception(QStringLiteral("An audit row is not an object"));
    AuditLogEntry e;
    // The actor can arrive as a nested "profiles" object or as flat columns. Once the object is
    // there the flat columns are not consulted, even if it lacks a name.
    const auto profile = row.find("profiles");
    if (profile != row.end() && profile->is_object()) {
        e.adminName = optionalTextOf(*profile, "full_name");
        e.adminLibraryId = optionalTextOf(*profile, "library_id");
    } else {
        e.adminName = optionalTextOf(row, "admin_name");
        e.adminLibraryId = optionalTextOf(row, "admin_library_id");
    }
    e.id = textColumn(row, "id", QString());
    e.adminId = textColumn(row, "admin_id", QString());
    e.action = textColumn(row, "action", QStringLiteral("UNKNOWN"));
    e.entityType = textColumn(row, "entity_type", QStringLiteral("UNKNOWN"));
    e.entityId = textColumn(row, "entity_id", QString());
    const QString stamp = textColumn(row, "timestamp", QString());
    auto [time, micros] = parseTimestamp(stamp);
    // A missing or unreadable timestamp is replaced by the moment of reading, so the field is
    // valid in every entry. The microseconds are zeroed with it, as they belong to the parsed
    // instant.
    e.timestamp = time.isValid() ? time : QDateTime::currentDateTime();
    e.timestampMicros = time.isValid() ? micros : 0;
    const auto details = row.find("details");
    // Any other type leaves the empty object of the default, so an entry built here has an object
    // in details.
    if (details != row.end() && details->is_object())
        e.details = *details;
    return e;
}

AuditLogEntry AuditLogEntry::fromJson(const QJsonObject &row)
{
    // The two JSON libraries share no value type, so the row crosses over as compact text and the
    // other overload applies its column rules.
    const QByteArray text = QJsonDocument(row).toJson(QJsonDocument::Compact);
    // If the text cannot be read back, an empty object takes its place and gives an entry of
    // defaults: "UNKNOWN" codes, empty ids and the current time.
    return fromJson(pagora::backend::parseOrderedJson(text).value_or(OrderedJson::object()));
}

QString AuditLogEntry::actorDisplayName() const
{
    // An empty name is treated like a missing one, so the text moves on to the first eight
    // characters of the admin id.
    if (adminName && !adminName->isEmpty()) {
        if (adminLibraryId && !adminLibraryId->isEmpty())
            return *adminName + QStringLiteral(" (") + *adminLibraryId + QLatin1Char(')');
        return *adminName;
    }
    if (adminId.isEmpty())
        return QStringLiteral("Unknown Actor");
    return QStringLiteral("Admin ID: ") + adminId.left(8);
}

QString AuditLogEntry::targetTypeLabel() const
{
    // The qualification is needed: inside the class the plain name finds this member and hides the
    // free function.
    return audit_texts::targetTypeLabel(entityType);
}

QString AuditLogEntry::targetDisplayName() const
{
    const Details d(details, entityId);
    const std::optional<QString> name = d.first({"full_name", "user_name", "member_name"});
    // Accepts more references than Details::subject, so that entries about copies can show an
    // accession number: "Book Copy: CS-0042".
    const std::optional<QString> ref =
        d.first({"library_id", "user_library_id", "accession_number", "generated_number"});
    const bool hasRef = ref && !ref->trimmed().isEmpty();
    if (name && !name->trimmed().isEmpty())
        return hasRef ? *name + QStringLiteral(" (") + *ref + QLatin1Char(')') : *name;
    const QString type = targetTypeLabel();
    if (hasRef)
        return type + QStringLiteral(": ") + *ref;
    if (entityId.isEmpty())
        return type;
    // A UUID is cut to eight characters, as in "Book Loan (#3f2b8c1d)"; any other id is short or
    // readable enough to follow the type whole.
    if (isUuid(entityId))
        return type + QStringLiteral(" (#") + entityId.left(8) + QLatin1Char(')');
    return type + QStringLiteral(": ") + entityId;
}

QString AuditLogEntry::actionLabel() const
{
    const auto it = actionLabels().constFind(action.toUpper());
    if (it != actionLabels().constEnd())
        return *it;
    // A code outside the table keeps its own letter case: "merge_titles" reads "merge titles".
    return audit_texts::spacedCode(action);
}

QString AuditLogEntry::summaryText() const
{
    // Checked before the action, so an entry without details shows its target even when its code
    // has a sentence below.
    if (!details.is_object() || details.empty())
        return targetDisplayName();
    const Details d(details, entityId);
    const QString code = action.toUpper();
    const QString &eid = entityId;
    const QString open = QStringLiteral(" (");
    const QString close = QStringLiteral(")");

    // Codes are compared whole, so the order of the branches does not matter, and a code without a
    // branch reaches the generic text at the end. Here a name wins over the id, shortForm cuts the
    // id, and a plain noun stands in when both are absent.
    if (code == "ISSUE_BOOK")
        return "Issued book copy " + eid + " to " +
               shortForm(d.first({"target_user_name", "target_user"}).value_or("member"));
    if (code == "RETURN_BOOK")
        return "Returned book copy " + eid + " by " +
               shortForm(d.first({"returned_by_name", "returned_by"}).value_or("borrower"));
    if (code == "RENEW_BOOK") {
        const auto role = d.get("role");
        return "Renewed loan for copy " + d.orEntity("accession_number") + (role ? open + *role + close : "");
    }
    if (code == "CREATE_RESERVATION")
        return "Placed reservation for " + shortForm(d.first({"title_name", "title_id"}).value_or("title"));
    if (code == "CANCEL_RESERVATION")
        return "Cancelled reservation for " + eid;
    if (code == "EXPIRE_RESERVATION") {
        // An empty copy number counts as no copy, since the first sentence would otherwise report
        // a release without saying of what.
        const auto copy = d.get("assigned_copy");
        if (copy && !copy->isEmpty())
            return "Reservation expired. Released copy " + *copy + " back to circulation";
        return QStringLiteral("Reservation expired and cancelled");
    }
    if (code == "MARK_LOST") {
        // The charge is mentioned only when the key holds a value; a price of 250.0 appears as
        // "250" because it passes through valueText.
        const auto price = d.get("price_charged");
        return "Marked copy " + eid + " as lost" +
               (price ? QStringLiteral(" (Charge: \u20b9") + *price + close : QString());
    }
    if (code == "MARK_DAMAGED") {
        // Absent and empty reasons are handled alike, so the colon is left out together with the
        // reason.
        const QString reason = d.orElse("reason", "");
        return "Marked copy " + eid + " as damaged" + (reason.isEmpty() ? QString() : ": " + reason) +
               QStringLiteral(" (\u20b9") + d.orElse("charge_amount", "") + close;
    }
    if (code == "CREATE_CHARGE") {
        const QString reason = d.orElse("reason", "");
        return QStringLiteral("Added charge of \u20b9") + d.orElse("amount", "") +
               (reason.isEmpty() ? QString() : " for " + reason);
    }
    if (code == "SETTLE_CHARGE")
        return QStringLiteral("Settled payment of \u20b9") + d.orElse("amount", "");
    if (code == "APPROVE_CLEARANCE")
        return "Approved graduation / library clearance for " + d.subject();
    if (code == "REJECT_CLEARANCE")
        return "Rejected clearance for " + d.subject() + " (Reason: " + d.orElse("reason", "Not specified") +
               close;
    if (code == "REGISTER_USER")
        return "Registered new " + d.orElse("role", "Member") + ": " + d.subject() + open +
               d.orEntity("library_id") + close;
    if (code == "ACTIVATE_USER")
        return "Activated account for " + d.subject();
    if (code == "DEACTIVATE_USER")
        return "Deactivated account for " + d.subject();
    if (code == "UPDATE_ROLE")
        return "Updated role to " + d.orElse("new_role", "") + " for " + d.subject();
    if (code == "GENERATE_ACCESSION")
        return "Generated accession number " + d.orEntity("generated_number") + " (Sequence #" +
               d.orElse("resulting_sequence", "") + close;
    if (code == "CREATE_SCHEDULE" || code == "UPDATE_SCHEDULE")
        return "Updated Day " + d.orElse("day_of_week", "") + " schedule: " + d.orElse("opening_time", "") +
               kEnDashSpaced + d.orElse("closing_time", "");
    if (code == "DELETE_SCHEDULE")
        return "Deleted schedule for day " + eid;
    if (code == "CREATE_MANUAL_SESSION")
        return "Created manual session (" + d.orElse("status", "PLANNED") + close;
    if (code == "UPDATE_SESSION_STATUS")
        return "Updated session status to " + d.orElse("new_status", "");
    if (code == "DELETE_SESSION")
        return QStringLiteral("Deleted library session");
    // A count gives "Generated 12 library sessions"; without one the word "upcoming" fills the
    // same place in the sentence.
    if (code == "GENERATE_SESSIONS")
        return "Generated " + d.orElse("sessions_created", "upcoming") + " library sessions";
    if (code == "PASSWORD_CHANGED")
        return "Password Changed for " + d.subject();
    // A stored full name is shown bare, whereas subject() would add the library id after it.
    if (code == "UPDATE_PROFILE")
        return "Updated profile details for " + d.orElse("full_name", d.subject());
    if (code == "DELETE_USER")
        return "Permanently deleted account for " + d.subject();
    if (code == "REGISTER_BOOK")
        return "Registered physical book " + quotedTitle(d) + open + eid + close;
    if (code == "UPDATE_BOOK")
        return "Updated details for " + quotedTitle(d) + open + eid + close;
    if (code == "DELETE_BOOK")
        return "Permanently deleted book " + quotedTitle(d) + open + eid + close;
    if (code == "UPDATE_BOOK_STATUS")
        return "Changed status of book " + eid + " to " + d.orElse("new_status", "");

    // Generic: the first two entries in the server's order, without "source" and "user_id".
    QStringList parts;
    // The limit counts the parts added, not the keys visited, so skipped keys use up no place:
    // source, shelf_no 4, note null, floor 2 gives "shelf no: 4, floor: 2".
    for (auto it = details.begin(); it != details.end() && parts.size() < 2; ++it) {
        if (it.key() == "source" || it.key() == "user_id" || it.value().is_null())
            continue;
        // Underscores are replaced in the key only; the value is shown as stored.
        parts << qs(it.key()).replace(QLatin1Char('_'), QLatin1Char(' ')) + QStringLiteral(": ") +
                     valueText(it.value());
    }
    if (parts.isEmpty())
        return targetDisplayName();
    return parts.join(QStringLiteral(", "));
}

QString AuditLogEntry::timestampUtcText() const
{
    QString text = timestamp.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The three digits continue the milliseconds, so they must be padded: 5 microseconds after
    // ".123" gives ".123005", where an unpadded 5 would read as ".1235".
    if (timestampMicros != 0)
        text += QStringLiteral("%1").arg(timestampMicros, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

QString AuditLogEntry::detailsCompactJson() const
{
    // Details of any other type are written as "{}", so the text is an object in every case.
    return pagora::backend::orderedJsonText(details.is_object() ? details : OrderedJson::object());
}

QString AuditLogEntry::detailsIndentedJson() const
{
    // The placeholder contains a "//" line, so it is meant for display and does not parse as JSON.
    if (!details.is_object() || details.empty())
        return QStringLiteral("{\n  // No extra details stored for this event\n}");
    return pagora::backend::orderedJsonText(details, 2);
}

int AuditLogQueryResult::totalPages() const
{
    // An empty result still has one page, and the test keeps a zero page size out of the division.
    if (pageSize <= 0 || totalCount <= 0)
        return 1;
    // Rounds up: 41 rows at 20 a page give 60 / 20 = 3, and 40 rows give 59 / 20 = 2. The 64-bit
    // sum cannot overflow for counts near the int limit.
    const qint64 pages = (qint64(totalCount) + pageSize - 1) / pageSize;
    return int(std::clamp<qint64>(pages, 1, 999999));
}

namespace audit_texts {

std::optional<QDateTime> parseInstant(const QString &text)
{
    // Takes the instant to the millisecond and drops the separate microsecond count.
    const QDateTime t = parseTimestamp(text).first;
    if (!t.isValid())
        return std::nullopt;
    return t;
}

QString targetTypeLabel(const QString &entityType)
{
    static const QHash<QString, QString> labels = {
        {"USER_PROFILE", "User"},
        {"PROFILE", "User"},
        {"USER", "User"},
        {"BOOK_COPY", "Book Copy"},
        {"COPY", "Book Copy"},
        {"BOOK_TITLE", "Book Title"},
        {"TITLE", "Book Title"},
        {"CHARGE", "Fee / Charge"},
        {"RESERVATION", "Reservation"},
        {"LOAN", "Book Loan"},
        {"CLEARANCE_REQUEST", "Clearance"},
        {"CLEARANCE", "Clearance"},
        {"LIBRARY_SESSION", "Library Session"},
        {"SESSION", "Library Session"},
        {"OPENING_SCHEDULE", "Schedule"},
        {"SCHEDULE", "Schedule"},
        {"CATEGORY", "Category"},
    };
    // Several stored spellings share one label, and the lookup ignores case because the keys are
    // upper case.
    const auto it = labels.constFind(entityType.toUpper());
    if (it != labels.constEnd())
        return *it;
    // Runs of "_" stay runs of spaces.
    return text_case::codeWords(entityType);
}

QString shortDateTime(const QDateTime &local)
{
    return local.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString fullDate(const QDateTime &local)
{
    const QDateTime t = local.toLocalTime();
    // Built from parts because an unquoted "at" inside a QDateTime format would be read as format
    // codes.
    return QStringLiteral("%1/%2/%3 at %4")
        .arg(t.date().day(), 2, 10, QLatin1Char('0'))
        .arg(t.date().month(), 2, 10, QLatin1Char('0'))
        .arg(t.date().year())
        .arg(t.time().toString(QStringLiteral("HH:mm:ss")));
}

QString relativeTime(const QDateTime &then, const QDateTime &now)
{
    // Negative when `then` lies after `now`, for instance with clocks that differ; such instants
    // also read "Just now".
    const qint64 secs = then.secsTo(now);
    if (secs < 60)
        return QStringLiteral("Just now");
    // Each division drops the remainder, so ages round down: 3599 seconds read "59m ago" and 90000
    // seconds, 25 hours, read "1d ago".
    const qint64 minutes = secs / 60;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("m ago");
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral("h ago");
    return QString::number(hours / 24) + QStringLiteral("d ago");
}

QString footerText(int page, int pageSize, int totalCount, int totalPages)
{
    // Pages count from 1. With 41 records at 20 a page, page 2 shows 21 to 40 and page 3 shows 41
    // to 41, as the last row is capped by the total. No records give 0 to 0. The products are
    // 64-bit to avoid overflow.
    const qint64 first = totalCount == 0 ? 0 : qint64(pageSize) * (page - 1) + 1;
    const qint64 last = std::min<qint64>(qint64(page) * pageSize, totalCount);
    return QStringLiteral("Showing %1\u2013%2 of %3 records (Page %4 of %5)")
        .arg(first)
        .arg(last)
        .arg(totalCount)
        .arg(page)
        .arg(totalPages);
}

BadgeTone badgeTone(const QString &action)
{
    const auto has = [&](const char *s) { return action.contains(QLatin1String(s)); };
    // The groups are tried in order and the first match wins, so a code with words from two groups
    // takes the earlier tone. "MARK_LOST" is danger, "MARK_DAMAGED" is warning, and "ISSUE_BOOK"
    // matches nothing and is primary.
    if (has("DELETE") || has("LOST") || has("REJECT"))
        return BadgeTone::danger;
    if (has("RETURN") || has("APPROVE") || has("SETTLE"))
        return BadgeTone::success;
    if (has("DAMAGED") || has("CANCEL") || has("EXPIRE"))
        return BadgeTone::warning;
    return BadgeTone::primary;
}

QString spacedCode(const QString &action)
{
    // QString::replace changes the string in place, so it works on a copy.
    QString text = action;
    return text.replace(QLatin1Char('_'), QLatin1Char(' '));
}

} // namespace audit_texts
