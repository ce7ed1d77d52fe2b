/*
 * Serves the circulation desk from Supabase: searches and paged lists of loans, reservations,
 * titles, copies and borrowers, and the procedures that change them. Reads build a query, turn its
 * JSON rows into models and let backend errors pass to the caller, except handoffFor, which logs
 * them. Writes share one path: call runs the procedure and turns a failure into one sanitised
 * text, and only after it succeeds does drop clear the cached keys the change touches. returnBook
 * then adds handoffFor, which has to come last because it reads the state the procedure leaves
 * behind.
 */
#include "features/admin/repositories/circulation_repository.h"

#include "backend_client/supabase.h"
#include "core/services/app_cache_service.h"
#include "core/services/diagnostic_log.h"

#include <QHash>
#include <QSet>

using pagora::backend::Count;
using pagora::backend::inListText;
using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;
using pagora::backend::quoteFilterValue;

namespace {

// Takes string literals only, not variables. Adjacent literals inside one use join into a single
// text, which the column lists below rely on.
#define S(x) QStringLiteral(x)

const QString titleColumns = S("id,title,author,publisher,price,category_id,language,subject,isbn,image_url,"
                               "categories(id,code,name,current_sequence)");
// Must stay below titleColumns: objects at namespace scope in one file are built in order of
// definition, and this one copies that text while it is being built.
const QString loanColumns =
    S("id,accession_number,user_id,issued_by_admin_id,issue_date,due_date,return_date,"
      "status,book_copies(accession_number,title_id,location,status,book_titles(") +
    titleColumns +
    S(")),profiles!loans_user_id_fkey(id,library_id,full_name,role,department,"
      "batch_year,is_active,requires_password_change)");
// The part after "!" names the foreign key PostgREST follows for the embedded row. The result
// still arrives under the plain table name, such as "profiles".
const QString reservationColumns =
    S("id,title_id,user_id,request_date,status,assigned_copy,expires_at,"
      "profiles!reservations_user_id_fkey(id,library_id,full_name,role,department,batch_year,is_active),"
      "book_titles!reservations_title_id_fkey(id,isbn,title,author,price,category_id)");
const QString profileColumns =
    S("id,library_id,full_name,role,department,batch_year,is_active,requires_password_change");

// "Contains" as a quoted or-value: typed % and _ stay wildcards.
QString containsValue(const QString &text)
{
    // The quotes keep a comma or parenthesis in the text from being read as or-filter syntax:
    // "Smith, J" stays one value instead of splitting the list of conditions.
    return quoteFilterValue(QLatin1Char('%') + text + QLatin1Char('%'));
}

// Gives one entry per row, in row order; a row without the column, or with a value that is not
// text, gives an empty string.
QStringList texts(const QJsonArray &rows, const QString &column)
{
    QStringList out;
    for (const QJsonValue &row : rows)
        out << row.toObject().value(column).toString();
    return out;
}

// What a typed text matched, as ids that a query on loans or reservations can filter by.
struct Lookups {
    QStringList borrowerIds;
    QStringList titleIds;
};

// First half of a two-step search: loans and reservations hold ids, not names or titles, so the
// text is turned into ids here and the caller filters by them. Each list stops at 30, which also
// bounds the length of the caller's in-list. The text is taken by value because the coroutine
// still needs it after its first suspension.
QCoro::Task<Lookups> lookUp(pagora::backend::SupabaseClient *client, QString text)
{
    Lookups found;
    QueryBuilder borrowers = client->from(S("profiles"));
    borrowers.select(S("id"))
        .or_(S("library_id.ilike.%1,full_name.ilike.%1").arg(containsValue(text)))
        .limit(30);
    found.borrowerIds = texts((co_await borrowers.execute()).rows(), S("id"));
    QueryBuilder titles = client->from(S("book_titles"));
    // Here the pattern goes in without quotes, since a single ilike condition has no list whose
    // separators it could upset.
    titles.select(S("id")).ilike(S("title"), QLatin1Char('%') + text + QLatin1Char('%')).limit(30);
    found.titleIds = texts((co_await titles.execute()).rows(), S("id"));
    co_return found;
}

// Reads only the count, so the query must have been selected with Count::exact; an answer without
// a count gives 0.
QCoro::Task<int> exactCount(QueryBuilder query)
{
    const QueryResult result = co_await query.execute();
    co_return static_cast<int>(result.count.value_or(0));
}

// One sanitised failure, the text shown to staff.
[[noreturn]] void raiseSanitised(const std::exception &e)
{
    throw pagora::Exception(SupabaseCirculationRepository::sanitizeErrorMessage(e));
}

} // namespace

SupabaseCirculationRepository::SupabaseCirculationRepository(pagora::backend::SupabaseClient *client,
                                                             AppCacheService &cache)
    : m_client(client), m_cache(cache)
{
}

QCoro::Task<LoansResult> SupabaseCirculationRepository::fetchLoans(LoanFilter filter)
{
    const QString text = filter.searchQuery.trimmed();
    // Left unset when a look-up finds nothing, so that no condition with an empty in-list is built
    // further down.
    std::optional<QStringList> borrowerIds, accessions;
    if (!text.isEmpty()) {
        const Lookups found = co_await lookUp(m_client, text);
        if (!found.borrowerIds.isEmpty())
            borrowerIds = found.borrowerIds;
        if (!found.titleIds.isEmpty()) {
            // A loan names its copy, not its title, so matching titles are first turned into the
            // accession numbers of their copies, at most 100.
            QueryBuilder copies = m_client->from(S("book_copies"));
            copies.select(S("accession_number")).in(S("title_id"), found.titleIds).limit(100);
            const QStringList numbers = texts((co_await copies.execute()).rows(), S("accession_number"));
            if (!numbers.isEmpty())
                accessions = numbers;
        }
    }
    QueryBuilder query = m_client->from(S("loans"));
    query.select(loanColumns, {.count = Count::exact});
    if (filter.status)
        query.eq(S("status"), LoanStatuses::filterText(*filter.status));
    if (!text.isEmpty()) {
        // The accession number term is there for any search, so the query still runs when both
        // look-ups came back empty. A text that matches one title with copies 101 and 102 gives
        // two terms joined by "or": a number containing the text, or a number in (101, 102).
        QStringList terms{S("accession_number.ilike.") + containsValue(text)};
        if (borrowerIds)
            terms << S("user_id.in.") + inListText(*borrowerIds);
        if (accessions)
            terms << S("accession_number.in.") + inListText(*accessions);
        query.or_(terms.join(QLatin1Char(',')));
    }
    // Pages count from 0 and both ends of the range are included: page 2 of size 20 reads rows 40
    // to 59. The product is formed in 64 bits so that a large page number cannot overflow an int.
    const qint64 from = qint64(filter.page) * filter.pageSize;
    query.order(S("issue_date"), {.ascending = false}).range(from, from + filter.pageSize - 1);
    const QueryResult result = co_await query.execute();
    LoansResult page;
    for (const QJsonValue &row : result.rows())
        page.loans.append(Loan::fromJson(row.toObject()));
    // The total over all pages, not just this one; if the answer carries no count, the number of
    // rows on this page stands in.
    page.count = static_cast<int>(result.count.value_or(page.loans.size()));
    co_return page;
}

QCoro::Task<ReservationsResult> SupabaseCirculationRepository::fetchReservations(ReservationFilter filter)
{
    ReservationsResult page;
    const QString text = filter.searchQuery.trimmed();
    QueryBuilder query = m_client->from(S("reservations"));
    query.select(reservationColumns, {.count = Count::exact});
    if (filter.status)
        query.eq(S("status"), ReservationStatuses::filterText(*filter.status));
    if (!text.isEmpty()) {
        const Lookups found = co_await lookUp(m_client, text);
        QStringList terms;
        if (!found.borrowerIds.isEmpty())
            terms << S("user_id.in.") + inListText(found.borrowerIds);
        if (!found.titleIds.isEmpty())
            terms << S("title_id.in.") + inListText(found.titleIds);
        // Neither a borrower nor a title matched, so no reservation can. Unlike fetchLoans there
        // is no term on the table's own columns, and going on would hand or_ an empty list.
        if (terms.isEmpty())
            co_return page;
        query.or_(terms.join(QLatin1Char(',')));
    }
    // The page size is fixed at 20 here: page 1 covers rows 20 to 39.
    const qint64 from = qint64(filter.page) * 20;
    // The id settles equal request dates, so rows keep one order from page to page, the same order
    // the queues are read in below.
    query.order(S("request_date")).order(S("id")).range(from, from + 19);
    const QueryResult result = co_await query.execute();
    const QJsonArray rows = result.rows();

    // A pending row's place counts every earlier pending request of its title, on any page
    // and under any filter: one read of the queues of this page's titles.
    QSet<QString> pendingTitles;
    for (const QJsonValue &row : rows)
        if (row.toObject().value(S("status")).toString().toUpper() == QLatin1String("PENDING"))
            pendingTitles.insert(row.toObject().value(S("title_id")).toString());
    QHash<QString, int> place;
    if (!pendingTitles.isEmpty()) {
        QueryBuilder queues = m_client->from(S("reservations"));
        queues.select(S("id,title_id"))
            .eq(S("status"), S("PENDING"))
            .in(S("title_id"), QStringList(pendingTitles.begin(), pendingTitles.end()))
            .order(S("request_date"))
            .order(S("id"));
        QHash<QString, int> seen;
        for (const QJsonValue &row : (co_await queues.execute()).rows()) {
            const QJsonObject r = row.toObject();
            // Walks all the queues at once with one counter per title, which starts at 0 on first
            // use. Pending requests r1 for title A, r3 for title B and r2 for title A, in that
            // order, get the places 1, 1 and 2.
            place.insert(r.value(S("id")).toString(), ++seen[r.value(S("title_id")).toString()]);
        }
    }
    for (const QJsonValue &row : rows) {
        const QJsonObject r = row.toObject();
        std::optional<int> position;
        // Place 1 is the fallback for a row the second read did not return, for example because
        // its status changed between the two reads. Rows that are not pending get no position at
        // all.
        if (r.value(S("status")).toString().toUpper() == QLatin1String("PENDING"))
            position = place.value(r.value(S("id")).toString(), 1);
        page.reservations.append(Reservation::fromJson(r, position));
    }
    page.count = static_cast<int>(result.count.value_or(page.reservations.size()));
    co_return page;
}

QCoro::Task<CirculationSummary> SupabaseCirculationRepository::fetchCirculationSummary()
{
    // "Today" is the day of this machine's time zone, while the text sent is UTC: at UTC+2,
    // midnight goes out as 22:00 of the day before.
    const QString midnight =
        QDateTime(QDate::currentDate(), QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs); // ends in "Z"
    CirculationSummary summary;
    // Four counts follow, each a request of its own that asks for no rows (head). They run one
    // after another, so a change made in between can show in one figure and not in another. The
    // first failure ends the whole call with that error.
    QueryBuilder active = m_client->from(S("loans"));
    active.select(S("id"), {.count = Count::exact, .head = true}).eq(S("status"), S("ACTIVE"));
    summary.activeLoans = co_await exactCount(active);
    QueryBuilder available = m_client->from(S("book_copies"));
    available.select(S("accession_number"), {.count = Count::exact, .head = true})
        .eq(S("status"), S("AVAILABLE"));
    summary.availableCopies = co_await exactCount(available);
    QueryBuilder returns = m_client->from(S("loans"));
    returns.select(S("id"), {.count = Count::exact, .head = true})
        .eq(S("status"), S("RETURNED"))
        .gte(S("return_date"), midnight);
    summary.todaysReturns = co_await exactCount(returns);
    QueryBuilder ready = m_client->from(S("reservations"));
    ready.select(S("id"), {.count = Count::exact, .head = true}).eq(S("status"), S("READY"));
    summary.readyReservations = co_await exactCount(ready);
    co_return summary;
}

QCoro::Task<QList<Profile>> SupabaseCirculationRepository::searchBorrowers(QString text)
{
    QList<Profile> borrowers;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return borrowers;
    // Quoted and escaped, the typed text is only ever a literal part of the two patterns.
    const QString pattern = pagora::backend::quoteFilterValue(
        QLatin1Char('%') + pagora::backend::escapeLikePattern(trimmed) + QLatin1Char('%'));
    QueryBuilder query = m_client->from(QStringLiteral("profiles"));
    // The conditions add up: an account must not be an ADMIN, must be active, and must match by
    // Library ID or by name.
    query.select(profileColumns)
        .neq(QStringLiteral("role"), QStringLiteral("ADMIN"))
        .eq(QStringLiteral("is_active"), true)
        .or_(QStringLiteral("library_id.ilike.%1,full_name.ilike.%1").arg(pattern))
        .limit(10);
    const QueryResult result = co_await query.execute();
    for (const QJsonValue &row : result.rows())
        borrowers.append(Profile::fromJson(row.toObject()));
    co_return borrowers;
}

QCoro::Task<std::optional<Profile>> SupabaseCirculationRepository::getBorrowerByLibraryId(QString libraryId)
{
    std::optional<Profile> found;
    const QString trimmed = libraryId.trimmed();
    if (trimmed.isEmpty())
        co_return found;
    // Escaped: a typed % or _ is a character; "*", which the grammar cannot escape, is refused
    // by the equality check below.
    QueryBuilder query = m_client->from(S("profiles"));
    // With no wildcard around it, ilike is a comparison of the whole value that ignores case. Two
    // rows are enough to tell a single account from an ambiguous ID.
    query.select(profileColumns).ilike(S("library_id"), pagora::backend::escapeLikePattern(trimmed)).limit(2);
    const QJsonArray rows = (co_await query.execute()).rows();
    QList<Profile> equal;
    for (const QJsonValue &row : rows) {
        Profile p = Profile::fromJson(row.toObject());
        // PostgREST reads "*" as a wildcard, so typing "AB*" may return the account "AB1"; that is
        // not equal to the typed text and is dropped, leaving no result.
        if (p.libraryId.compare(trimmed, Qt::CaseInsensitive) == 0)
            equal.append(p);
    }
    // "ab1" and "AB1" are equal here. With both in use the method raises an error instead of
    // picking one, since a loan could otherwise go to the wrong person.
    if (equal.size() > 1)
        throw pagora::Exception(S("More than one account has the Library ID ") + trimmed);
    if (!equal.isEmpty())
        found = equal.first();
    co_return found;
}

QCoro::Task<int> SupabaseCirculationRepository::getUserActiveLoansCount(QString userId)
{
    QueryBuilder query = m_client->from(S("loans"));
    query.select(S("id"), {.count = Count::exact, .head = true})
        .eq(S("user_id"), userId)
        .eq(S("status"), S("ACTIVE"));
    const int count = co_await exactCount(query);
    co_return count;
}

QCoro::Task<QList<BookTitle>> SupabaseCirculationRepository::searchTitles(QString text)
{
    QList<BookTitle> titles;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return titles;
    QueryBuilder query = m_client->from(S("book_titles"));
    // One arg call fills all three places in a single pass, so a "%1" within the typed text is not
    // expanded again.
    query.select(S("id,isbn,title,author,price,category_id"))
        .or_(S("title.ilike.%1,author.ilike.%1,isbn.ilike.%1").arg(containsValue(trimmed)))
        .order(S("title"))
        .limit(20);
    for (const QJsonValue &row : (co_await query.execute()).rows())
        titles.append(BookTitle::fromJson(row.toObject()));
    co_return titles;
}

QCoro::Task<QList<CopySearchEntry>> SupabaseCirculationRepository::searchCopies(QString text)
{
    QList<CopySearchEntry> entries;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return entries;
    QueryBuilder query = m_client->from(S("book_copies"));
    query
        .select(S("accession_number,title_id,location,status,"
                  "book_titles(id,title,author,category_id,language,price,categories(id,code,name))"))
        .ilike(S("accession_number"), QLatin1Char('%') + trimmed + QLatin1Char('%'))
        .limit(15);
    for (const QJsonValue &value : (co_await query.execute()).rows()) {
        const QJsonObject row = value.toObject();
        // The title stays unset unless the row carries an embedded book_titles object, so callers
        // must check it before use.
        CopySearchEntry entry{BookCopy::fromJson(row), std::nullopt};
        if (row.value(S("book_titles")).isObject())
            entry.title = BookTitle::fromJson(row.value(S("book_titles")).toObject());
        entries.append(entry);
    }
    co_return entries;
}

QCoro::Task<std::optional<Loan>> SupabaseCirculationRepository::activeLoanOfCopy(QString accessionNumber)
{
    std::optional<Loan> loan;
    QueryBuilder query = m_client->from(S("loans"));
    // Counts on a copy having at most one ACTIVE loan. No such loan leaves data without an object,
    // and the result is then empty.
    query.select(loanColumns)
        .eq(S("accession_number"), accessionNumber)
        .eq(S("status"), S("ACTIVE"))
        .maybeSingle();
    const QueryResult result = co_await query.execute();
    if (result.data.isObject())
        loan = Loan::fromJson(result.object());
    co_return loan;
}

// Runs after a write that already took effect, so no standard exception leaves it: raising one
// would make a finished change look failed. The try sits inside the loop, so one failing key does
// not keep the others from being dropped.
QCoro::Task<void> SupabaseCirculationRepository::drop(QList<Drop> drops)
{
    for (const Drop &d : drops) {
        try {
            if (d.prefix)
                co_await m_cache.invalidatePrefix(d.key);
            else
                co_await m_cache.invalidate(d.key);
        } catch (const std::exception &e) {
            DiagnosticLogStore::instance().warning(
                S("circulation"), S("Cache drop of ") + d.key + S(" failed: ") + pagora::errorText(e));
        }
    }
}

// The one way to the database procedures. Its callers drop cache keys on the next statement, and
// because a failure throws here, a refused change leaves the cache alone. The raw answer is handed
// back for callers that read it, such as renewLoan and createReservation.
QCoro::Task<QueryResult> SupabaseCirculationRepository::call(QString procedure, QJsonObject params)
{
    // Declared outside the try so that it outlives the block; raiseSanitised does not return, so
    // the co_return below is reached only with a real answer.
    QueryResult answer;
    try {
        answer = co_await m_client->rpc(procedure, params).execute();
    } catch (const std::exception &e) {
        raiseSanitised(e);
    }
    co_return answer;
}

QCoro::Task<void> SupabaseCirculationRepository::issueBook(QString accessionNumber, QString userId)
{
    const QJsonObject params{{S("p_accession_number"), accessionNumber.trimmed()},
                             {S("p_target_user_id"), userId}};
    co_await call(S("issue_book"), params);
    // The underscore after the id matters, as these keys are prefixes: "user_1_" leaves the
    // entries of "user_12_" alone, which "user_1" would also drop.
    const QList<Drop> drops{{S("user_") + userId + S("_")}, {S("circ_")}, {S("new_arrivals_")}};
    co_await drop(drops);
}

// Tells whether a copy just returned is being held for someone. It is extra information on a
// finished return, so a failure is logged and answered like "no hand-off" instead of being raised.
QCoro::Task<std::optional<ReservationHandoff>>
SupabaseCirculationRepository::handoffFor(QString accessionNumber)
{
    std::optional<ReservationHandoff> handoff;
    try {
        QueryBuilder copy = m_client->from(S("book_copies"));
        copy.select(S("status")).eq(S("accession_number"), accessionNumber).limit(1);
        const QJsonArray copies = (co_await copy.execute()).rows();
        // Only a RESERVED copy can have a hand-off; for any other status, or an unknown number,
        // the second query is spared.
        if (copies.isEmpty() ||
            copies.first().toObject().value(S("status")).toString() != QLatin1String("RESERVED"))
            co_return handoff;
        // Finds the reservation this very copy was assigned to; a READY reservation of the same
        // title with a different copy does not count.
        QueryBuilder hold = m_client->from(S("reservations"));
        hold.select(S("id,user_id,expires_at,profiles!reservations_user_id_fkey(full_name,library_id)"))
            .eq(S("assigned_copy"), accessionNumber)
            .eq(S("status"), S("READY"))
            .limit(1);
        const QJsonArray holds = (co_await hold.execute()).rows();
        if (holds.isEmpty())
            co_return handoff;
        // Filled in even if the profile is missing or its fields are null: the caller then still
        // learns that the copy is on hold, just without a name or Library ID.
        ReservationHandoff found;
        const QJsonValue member = holds.first().toObject().value(S("profiles"));
        if (member.isObject()) {
            const QJsonObject m = member.toObject();
            if (m.value(S("full_name")).isString())
                found.fullName = m.value(S("full_name")).toString();
            if (m.value(S("library_id")).isString())
                found.libraryId = m.value(S("library_id")).toString();
        }
        handoff = found;
    } catch (const std::exception &e) {
        DiagnosticLogStore::instance().warning(S("circulation"),
                                               S("Hand-off look-up failed: ") + pagora::errorText(e));
        handoff.reset();
    }
    co_return handoff;
}

QCoro::Task<ReturnResult> SupabaseCirculationRepository::returnBook(QString accessionNumber)
{
    const QString trimmed = accessionNumber.trimmed();
    const QJsonObject params{{S("p_accession_number"), trimmed}};
    co_await call(S("return_book"), params);
    // The call is given an accession number and no borrower, so the entries of all users are
    // dropped; issueBook knows the user and can be narrower.
    const QList<Drop> drops{{S("user_")}, {S("circ_")}, {S("new_arrivals_")}};
    co_await drop(drops);
    ReturnResult result;
    // Has to follow the return_book call: the copy's status and the assigned reservation are read
    // as they stand after the return.
    result.handoff = co_await handoffFor(trimmed);
    co_return result;
}

QCoro::Task<RenewalResult> SupabaseCirculationRepository::renewLoan(QString loanId)
{
    const QJsonObject params{{S("p_loan_id"), loanId}};
    const QueryResult answer = co_await call(S("renew_book"), params);
    const QList<Drop> drops{{S("user_")}, {S("circ_")}};
    co_await drop(drops);
    RenewalResult result;
    // object() is called only once the answer is known to be one. Any answer without the role
    // FACULTY, including one that is not an object, gets the 14-day message.
    const bool faculty =
        answer.data.isObject() && answer.object().value(S("role")).toString() == QLatin1String("FACULTY");
    result.message = faculty ? S("Faculty loan renewed (unlimited loan period).")
                             : S("Loan successfully extended by 14 days.");
    co_return result;
}

QCoro::Task<QString> SupabaseCirculationRepository::createReservation(QString userId, QString titleId)
{
    const QJsonObject params{{S("p_title_id"), titleId}, {S("p_target_user_id"), userId}};
    const QueryResult answer = co_await call(S("create_reservation"), params);
    const QList<Drop> drops{{S("user_") + userId + S("_")}, {S("circ_")}};
    co_await drop(drops);
    // The id as text whatever its JSON type: a string is taken as it is, a number 57 becomes "57",
    // and null gives an empty string.
    const QString id = answer.data.isString() ? answer.data.toString() : answer.data.toVariant().toString();
    co_return id;
}

QCoro::Task<void> SupabaseCirculationRepository::cancelReservation(QString reservationId)
{
    const QJsonObject params{{S("p_reservation_id"), reservationId}};
    co_await call(S("cancel_reservation"), params);
    // Only the reservation id is known, not whose it is, so the prefix covers all users.
    const QList<Drop> drops{{S("user_")}, {S("circ_")}};
    co_await drop(drops);
}

QCoro::Task<void> SupabaseCirculationRepository::expireReservations()
{
    co_await call(S("expire_reservations"), QJsonObject());
    // One run can concern reservations of many members and the answer is not looked at, hence the
    // prefix for all users.
    const QList<Drop> drops{{S("user_")}, {S("circ_")}};
    co_await drop(drops);
}

QCoro::Task<void> SupabaseCirculationRepository::markCopyLost(QString accessionNumber)
{
    const QJsonObject params{{S("p_accession_number"), accessionNumber}};
    co_await call(S("mark_copy_lost"), params);
    // The first two entries are prefixes; the false marks the last as one exact key.
    const QList<Drop> drops{{S("new_arrivals_")}, {S("circ_")}, {S("admin_dashboard_metrics"), false}};
    co_await drop(drops);
}

QCoro::Task<void> SupabaseCirculationRepository::markCopyDamaged(QString accessionNumber, QString reason,
                                                                 std::optional<QString> userId, double amount)
{
    // An empty user id counts as no borrower, just like an unset one: the procedure then receives
    // null instead of an empty text, and no user's cache entry is dropped.
    const bool borrower = userId && !userId->isEmpty();
    const QJsonObject params{
        {S("p_accession_number"), accessionNumber},
        {S("p_amount"), amount},
        {S("p_reason"), reason},
        {S("p_target_user_id"), borrower ? QJsonValue(*userId) : QJsonValue(QJsonValue::Null)}};
    co_await call(S("mark_copy_damaged"), params);
    QList<Drop> drops{{S("new_arrivals_")}, {S("circ_")}};
    // Only this borrower's charges entry is dropped, by its exact key; other cached entries of the
    // user stay.
    if (borrower)
        drops.append(Drop{S("user_") + *userId + S("_charges"), false});
    drops.append(Drop{S("admin_dashboard_metrics"), false});
    co_await drop(drops);
}

QString SupabaseCirculationRepository::sanitizeErrorMessage(const QString &text)
{
    // Pairs of a fragment to look for and the text to show. They are tried from top to bottom and
    // the first hit wins, so if one fragment is ever part of another, the longer must stand first.
    // The fragments have to match the wording of the database errors, including case; once that
    // wording changes, the raw text is shown instead. For example, "Book copy not found: 123"
    // becomes "Book copy not found with this accession number."
    static const std::pair<const char *, const char *> known[] = {
        {"Student has reached maximum borrowing limit",
         "Student has already reached the maximum limit of 2 active borrowed books."},
        {"Book copy not found", "Book copy not found with this accession number."},
        {"Book is not available for issue",
         "This book copy is not currently available for issue (may be already issued, damaged, or lost)."},
        {"Book is reserved by another user",
         "This copy is currently reserved by another student or faculty member."},
        {"Target user not found or inactive", "The selected borrower profile is inactive or does not exist."},
        {"Borrower account is inactive", "The selected borrower profile is inactive or does not exist."},
        {"No active loan found for this book", "No active loan was found for this book copy."},
        {"Cannot renew: another borrower has a pending reservation",
         "Cannot renew: another borrower has a pending reservation for this book title."},
        {"Borrower already has an active or ready reservation",
         "Borrower already has an active or ready reservation for this book title."},
        {"Administrators cannot reserve books", "Administrators cannot reserve books."},
        {"Only active loans can be renewed", "Only active loans can be renewed."},
        {"Only pending or ready reservations can be cancelled",
         "Only pending or ready reservations can be cancelled."},
        {"Unauthorized",
         "Unauthorized: Administrator privileges are required to perform circulation operations."},
    };
    for (const auto &[fragment, message] : known)
        if (text.contains(QLatin1String(fragment), Qt::CaseSensitive))
            return QString::fromUtf8(message);
    // A text with no known fragment is passed on rather than replaced by a general message, only
    // without its exception prefix.
    return pagora::stripExceptionPrefix(text);
}

// Takes the bare message of a database refusal and the general error text of anything else, then
// leaves the wording to the overload for texts, so both kinds go through the same table.
QString SupabaseCirculationRepository::sanitizeErrorMessage(const std::exception &e)
{
    if (const auto *refusal = dynamic_cast<const pagora::backend::PostgrestException *>(&e))
        return sanitizeErrorMessage(refusal->message());
    return sanitizeErrorMessage(pagora::errorText(e));
}
