/*
 * Builds four reports by reading rows through the client and adding them up on the workstation. A
 * fetch method wraps its read method in withPrefix, which puts the report's name before the text
 * of a failure. The read method starts its queries together, awaits them and hands the rows to a
 * fold function through offThread, so the counting runs on a worker thread. Borrowing differs:
 * each slice of loans is read and folded on its own, and mergeBorrowing joins the parts in slice
 * order. The fold functions work only on what they are given and touch no member of the
 * repository.
 */
#include "features/admin/repositories/reports_repository.h"

#include "async/exception.h"
#include "backend_client/filter.h"
#include "backend_client/supabase.h"
#include "core/services/all_rows.h"
#include "features/admin/utils/json_row.h"
#include "features/admin/utils/local_clock.h"

#include <QCoroFuture>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

using pagora::backend::Count;
using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;

namespace {

// A missing key or a value that is not text gives an empty string, which matches none of the
// statuses or roles compared below, so such a row is left out of those counts instead of failing.
QString upper(const QJsonObject &row, const char *key)
{
    return row.value(QLatin1String(key)).toString().toUpper();
}

// The fallback stands in for a missing key, null or a non-text value. Text that is present but
// empty is kept, so an empty name does not become "Unknown".
QString textOr(const QJsonObject &row, const char *key, const QString &fallback)
{
    const QJsonValue v = row.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

// A local date-time from ISO text: with a zone it is converted, without it is taken as local.
std::optional<QDateTime> localTime(const QJsonValue &v, LocalClock &clock)
{
    if (!v.isString())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    // Unreadable text ends like null, with no value, and the caller decides what that means:
    // foldBorrowingRows treats the date as outside the period, foldCharges raises.
    if (!parsed.isValid())
        return std::nullopt;
    return clock.local(parsed);
}

// Both parameters are taken by value because the fetch methods return the task without awaiting
// it: the prefix and the lambda, with the filter it may hold, must live in the coroutine frame
// until the read ends.
template <class T, class F> QCoro::Task<T> withPrefix(QString prefix, F read)
{
    try {
        T result = co_await read();
        co_return result;
    } catch (const std::exception &e) {
        // Only exceptions derived from std::exception get the prefix, and their own type is lost
        // here. Anything else passes unchanged.
        throw pagora::Exception(prefix + pagora::displayErrorText(e));
    }
}

QCoro::Task<int> exactCount(QueryBuilder query)
{
    const QueryResult result = co_await query.execute();
    co_return static_cast<int>(result.count.value_or(0));
}

// Runs `fold` on a worker thread; what it raises is raised here. `fold` is moved there, so what
// it holds (tens of thousands of rows) is also let go there.
template <class T, class F> QCoro::Task<T> offThread(F fold)
{
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    QFuture<Outcome> future = QtConcurrent::run([fold = std::move(fold)] {
        Outcome o;
        try {
            o.value.emplace(fold());
        } catch (...) {
            // The exception is carried across as a pointer, so the coroutine rethrows it with its
            // own type and text, and withPrefix can then read its message.
            o.error = std::current_exception();
        }
        return o;
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

// Carries the answers of readOverview to the worker as one object. members holds active profiles
// only, since its query filters on is_active; the other arrays are unfiltered.
struct OverviewRows {
    int totalTitles = 0;
    int activeLoans = 0;
    QJsonArray copies, prices, members, reservations, charges, clearances;
};

ReportsOverviewMetrics foldOverview(const OverviewRows &rows)
{
    ReportsOverviewMetrics m;
    m.totalTitles = rows.totalTitles;
    m.activeLoans = rows.activeLoans;
    m.totalCopies = static_cast<int>(rows.copies.size());
    QHash<QString, double> priceOf;
    priceOf.reserve(rows.prices.size());
    for (const QJsonValue &v : rows.prices) {
        const QJsonObject row = v.toObject();
        priceOf.insert(row.value(QStringLiteral("id")).toString(),
                       json_row::amount(row.value(QStringLiteral("price"))));
    }
    for (const QJsonValue &v : rows.copies) {
        const QJsonObject row = v.toObject();
        const QString status = upper(row, "status");
        // A copy with another status still counts in totalCopies, so the five groups can add up to
        // less than the total.
        if (status == QLatin1String("AVAILABLE"))
            ++m.availableCopies;
        else if (status == QLatin1String("ISSUED"))
            ++m.issuedCopies;
        else if (status == QLatin1String("RESERVED"))
            ++m.reservedCopies;
        else if (status == QLatin1String("LOST"))
            ++m.lostCopies;
        else if (status == QLatin1String("DAMAGED"))
            ++m.damagedCopies;
        // The value is summed per copy, whatever its status: three copies of a title priced 200,
        // one of them LOST, add 600. A copy without a title id, or whose title is not among the
        // prices, adds nothing.
        const QJsonValue title = row.value(QStringLiteral("title_id"));
        if (title.isString()) {
            const auto price = priceOf.constFind(title.toString());
            if (price != priceOf.cend())
                m.inventoryValue += *price;
        }
    }
    for (const QJsonValue &v : rows.members) {
        const QString role = upper(v.toObject(), "role");
        if (role == QLatin1String("STUDENT"))
            ++m.activeStudents;
        else if (role == QLatin1String("FACULTY"))
            ++m.activeFaculty;
    }
    m.activeMembers = m.activeStudents + m.activeFaculty;
    m.totalReservations = static_cast<int>(rows.reservations.size());
    for (const QJsonValue &v : rows.reservations) {
        const QString status = upper(v.toObject(), "status");
        m.pendingReservations += status == QLatin1String("PENDING");
        m.readyReservations += status == QLatin1String("READY");
    }
    for (const QJsonValue &v : rows.charges) {
        const QJsonObject row = v.toObject();
        const QString status = upper(row, "status");
        const double amount = json_row::amount(row.value(QStringLiteral("amount")));
        if (status == QLatin1String("UNPAID")) {
            ++m.unpaidCount;
            m.unpaidAmount += amount;
        } else if (status == QLatin1String("PAID")) {
            m.paidAmount += amount;
        }
    }
    for (const QJsonValue &v : rows.clearances)
        m.approvedClearances += upper(v.toObject(), "status") == QLatin1String("APPROVED");
    return m;
}

struct InventoryRows {
    QJsonArray categories, titles, copies;
};

// Goes through categories, then titles, then copies, as each step looks up what the one before has
// indexed. The lists are sorted only at the end, because sorting makes the stored positions wrong.
InventoryReportsMetrics foldInventory(const InventoryRows &rows)
{
    struct TitleTally {
        InventoryTitleItem item;
        QString categoryId;
    };
    QList<CategoryInventoryItem> categoryList;
    // Maps an id to a position in the list rather than to an element, because the list may move
    // its elements while it grows.
    QHash<QString, qsizetype> categoryIndex;
    for (const QJsonValue &v : rows.categories) {
        const QJsonObject row = v.toObject();
        CategoryInventoryItem c;
        c.name = textOr(row, "name", QString());
        c.code = textOr(row, "code", QString());
        categoryIndex.insert(row.value(QStringLiteral("id")).toString(), categoryList.size());
        categoryList << c;
    }
    QList<TitleTally> titleList;
    QHash<QString, qsizetype> titleIndex;
    titleList.reserve(rows.titles.size());
    titleIndex.reserve(rows.titles.size());
    for (const QJsonValue &v : rows.titles) {
        const QJsonObject row = v.toObject();
        TitleTally t;
        t.item.title = textOr(row, "title", QString());
        t.item.author = textOr(row, "author", QString());
        t.item.price = json_row::amount(row.value(QStringLiteral("price")));
        t.categoryId = textOr(row, "category_id", QString());
        if (categoryIndex.contains(t.categoryId))
            ++categoryList[categoryIndex.value(t.categoryId)].titles;
        titleIndex.insert(row.value(QStringLiteral("id")).toString(), titleList.size());
        titleList << t;
    }
    InventoryReportsMetrics m;
    for (const QJsonValue &v : rows.copies) {
        const QJsonObject row = v.toObject();
        const QString status = upper(row, "status");
        // Counted before the title lookup, so a lost or damaged copy without a known title is in
        // these totals, though in no title's lostDamaged.
        m.lostCopies += status == QLatin1String("LOST");
        m.damagedCopies += status == QLatin1String("DAMAGED");
        const QJsonValue titleId = row.value(QStringLiteral("title_id"));
        if (!titleId.isString())
            continue;
        const auto index = titleIndex.constFind(titleId.toString());
        if (index == titleIndex.cend())
            continue;
        TitleTally &t = titleList[*index];
        ++t.item.copies;
        const QString accession = textOr(row, "accession_number", QString());
        if (!accession.isEmpty())
            t.item.bookCodes << accession;
        // The price is the title's, added once per copy: two copies at 150 and one at 300 give the
        // category 3 copies and a value of 600. Lost and damaged copies are included, as in
        // totalValue.
        if (categoryIndex.contains(t.categoryId)) {
            CategoryInventoryItem &c = categoryList[categoryIndex.value(t.categoryId)];
            ++c.copies;
            c.value += t.item.price;
        }
        // A copy with another status, such as RESERVED, raises only copies, so available, issued
        // and lostDamaged need not add up to it.
        if (status == QLatin1String("AVAILABLE"))
            ++t.item.available;
        else if (status == QLatin1String("ISSUED"))
            ++t.item.issued;
        else if (status == QLatin1String("LOST") || status == QLatin1String("DAMAGED"))
            ++t.item.lostDamaged;
        m.totalValue += t.item.price;
    }
    m.titles.reserve(titleList.size());
    for (TitleTally &t : titleList) {
        InventoryTitleItem item = t.item;
        if (categoryIndex.contains(t.categoryId)) {
            const CategoryInventoryItem &c = categoryList.at(categoryIndex.value(t.categoryId));
            item.categoryName = c.name;
            item.categoryCode = c.code;
        } else {
            item.categoryName = QStringLiteral("General");
        }
        // Codes are compared as text, so "B10" comes before "B2".
        std::sort(item.bookCodes.begin(), item.bookCodes.end());
        m.titlesWithoutCopies += item.copies == 0;
        m.titlesWithMultipleCopies += item.copies > 1;
        m.titles << item;
    }
    // Most copies first. The sort is stable, so titles with the same number stay in the order of
    // the query, by id. Ties among the categories below are kept the same way.
    std::stable_sort(
        m.titles.begin(), m.titles.end(),
        [](const InventoryTitleItem &a, const InventoryTitleItem &b) { return a.copies > b.copies; });
    std::stable_sort(
        categoryList.begin(), categoryList.end(),
        [](const CategoryInventoryItem &a, const CategoryInventoryItem &b) { return a.copies > b.copies; });
    m.categories = categoryList;
    return m;
}

// The borrowing report over one slice of its loan rows (issued or returned in the period), in
// the report's row order; slices are merged in order by mergeBorrowing.
struct BorrowingPart {
    int totalIssues = 0;
    int totalReturns = 0;
    int studentIssues = 0;
    int facultyIssues = 0;
    // titleIds and titles run in parallel: the same position holds the id and its item.
    // mergeBorrowing needs the id to match titles across parts.
    QList<QString> titleIds; // first seen first
    QList<MostBorrowedTitleItem> titles;
    QMap<QDate, int> daily; // issues per local day; a day with returns only counts 0
    QList<LoanActivityRecord> loans;
};

// Runs on a worker thread, and several slices may be folded at once, so the clock and the index
// are local and nothing is shared. Rows outside the period are dropped here, as the queries leave
// the end open.
BorrowingPart foldBorrowingRows(const QJsonArray &rows, const ReportDateFilter &filter,
                                const QDateTime &readTime)
{
    BorrowingPart m;
    LocalClock clock;
    QHash<QString, qsizetype> titleIndex;
    // Bounds as instants: comparing with a local date-time asks the system zone each time.
    const qint64 from = filter.start.toMSecsSinceEpoch();
    const qint64 to = filter.end.toMSecsSinceEpoch();
    // Both ends belong to the period, and an absent date is never inside. With an end before the
    // start nothing passes, so the report comes out empty.
    auto inRange = [from, to](const std::optional<QDateTime> &t) {
        if (!t)
            return false;
        const qint64 ms = t->toMSecsSinceEpoch();
        return ms >= from && ms <= to;
    };
    for (const QJsonValue &v : rows) {
        const QJsonObject row = v.toObject();
        json_row::requiredText(row, QStringLiteral("id"));
        const QString accession = json_row::requiredText(row, QStringLiteral("accession_number"));
        const std::optional<QDateTime> issued = localTime(row.value(QStringLiteral("issue_date")), clock);
        const std::optional<QDateTime> returned = localTime(row.value(QStringLiteral("return_date")), clock);
        const bool issuedIn = inRange(issued);
        const bool returnedIn = inRange(returned);
        // Either date is enough. In a report for March, a loan issued on 20 February and returned
        // on 5 March is listed and counted as a return, but not as an issue nor towards its title.
        if (!issuedIn && !returnedIn)
            continue;
        const QJsonObject borrower = row.value(QStringLiteral("profiles")).toObject();
        const QJsonObject copy = row.value(QStringLiteral("book_copies")).toObject();
        const QJsonObject title = copy.value(QStringLiteral("book_titles")).toObject();
        // A loan without a borrower's role counts as a student's. Roles other than STUDENT and
        // FACULTY are in totalIssues only.
        const QString role = textOr(borrower, "role", QStringLiteral("STUDENT")).toUpper();
        const QString titleId = textOr(title, "id", QString());
        const QString titleName = textOr(title, "title", QStringLiteral("Unknown Title"));
        if (issuedIn) {
            if (role == QLatin1String("STUDENT"))
                ++m.studentIssues;
            else if (role == QLatin1String("FACULTY"))
                ++m.facultyIssues;
            if (!titleId.isEmpty()) {
                auto it = titleIndex.constFind(titleId);
                if (it == titleIndex.cend()) {
                    MostBorrowedTitleItem item;
                    item.title = titleName;
                    item.author = textOr(title, "author", QStringLiteral("-"));
                    item.category = textOr(title.value(QStringLiteral("categories")).toObject(), "name",
                                           QStringLiteral("General"));
                    // The position is taken before the item is appended, so it is the one the new
                    // item is about to get: 0 for the first title, 1 for the second.
                    it = titleIndex.insert(titleId, m.titles.size());
                    m.titleIds << titleId;
                    m.titles << item;
                }
                ++m.titles[*it].count;
            }
            ++m.daily[issued->date()];
            ++m.totalIssues;
        }
        if (returnedIn) {
            // Adding 0 creates the day if it is absent and leaves an existing count alone, so a
            // day with returns but no issues still shows up.
            m.daily[returned->date()] += 0;
            ++m.totalReturns;
        }
        LoanActivityRecord r;
        r.accessionNumber = accession;
        r.title = titleName;
        r.borrowerName = textOr(borrower, "full_name", QStringLiteral("Unknown"));
        r.libraryId = textOr(borrower, "library_id", QStringLiteral("-"));
        r.role = role;
        // The fallback applies to a row listed for its return whose issue date is unreadable. The
        // time comes from the caller, so all slices use the same one.
        r.issueDate = issued.value_or(readTime);
        r.dueDate = localTime(row.value(QStringLiteral("due_date")), clock);
        r.returnDate = returned;
        r.status = textOr(row, "status", QStringLiteral("ACTIVE"));
        m.loans << r;
    }
    return m;
}

// The order of the parts carries meaning: loans are appended as they come, and firstSeen settles
// ties between titles, so the parts must arrive in slice order, newest issues first.
BorrowingActivityMetrics mergeBorrowing(const QList<BorrowingPart> &parts)
{
    BorrowingActivityMetrics m;
    struct TitleTally {
        MostBorrowedTitleItem item;
        int firstSeen = 0;
    };
    QHash<QString, TitleTally> titles;
    QMap<QDate, int> daily;
    qsizetype loans = 0;
    for (const BorrowingPart &p : parts)
        loans += p.loans.size();
    m.loans.reserve(loans);
    for (const BorrowingPart &p : parts) {
        m.totalIssues += p.totalIssues;
        m.totalReturns += p.totalReturns;
        m.studentIssues += p.studentIssues;
        m.facultyIssues += p.facultyIssues;
        for (qsizetype i = 0; i < p.titles.size(); ++i) {
            auto it = titles.find(p.titleIds.at(i));
            if (it == titles.end()) {
                // The size is read before the insertion, so the first title gets 0, the next 1.
                // Later parts add only their counts; the texts stay those of the part that saw the
                // title first.
                it = titles.insert(p.titleIds.at(i),
                                   TitleTally{p.titles.at(i), static_cast<int>(titles.size())});
            } else {
                it->item.count += p.titles.at(i).count;
            }
        }
        for (auto it = p.daily.cbegin(); it != p.daily.cend(); ++it)
            daily[it.key()] += it.value();
        m.loans.append(p.loans);
    }
    // QHash yields its values in no fixed order, so the comparison has to decide every tie, and
    // firstSeen is unique. With counts 5, 3 and 3, the two equal titles keep the order in which
    // they were first met.
    QList<TitleTally> ranked = titles.values();
    std::sort(ranked.begin(), ranked.end(), [](const TitleTally &a, const TitleTally &b) {
        return a.item.count != b.item.count ? a.item.count > b.item.count : a.firstSeen < b.firstSeen;
    });
    // The cut to ten comes after the merge, because a title ranked low in one slice may lead
    // overall.
    for (qsizetype i = 0; i < ranked.size() && i < 10; ++i)
        m.topTitles << ranked[i].item;
    // QMap walks its keys in ascending order, so the days come out oldest first. Days without an
    // issue or a return are absent, not 0.
    for (auto it = daily.cbegin(); it != daily.cend(); ++it)
        m.dailyActivity << DailyLoanActivityItem{QDateTime(it.key(), QTime(0, 0)), it.value()};
    return m;
}

// One slice of the borrowing rows, read and folded on a worker thread.
QCoro::Task<BorrowingPart> readBorrowingSlice(QueryBuilder slice, ReportDateFilter filter, QDateTime readTime)
{
    QJsonArray rows = co_await fetchAllRows(slice, 1000, 2);
    QCoro::Task<BorrowingPart> fold = offThread<BorrowingPart>(
        [rows = std::move(rows), filter, readTime] { return foldBorrowingRows(rows, filter, readTime); });
    co_return co_await std::move(fold);
}

struct ChargesRows {
    QJsonArray charges, clearances, unpaid, active;
};

ChargesClearanceReportsMetrics foldCharges(const ChargesRows &rows)
{
    ChargesClearanceReportsMetrics m;
    LocalClock clock;
    for (const QJsonValue &v : rows.charges) {
        const QJsonObject row = v.toObject();
        json_row::requiredText(row, QStringLiteral("id"));
        const std::optional<QDateTime> date = localTime(row.value(QStringLiteral("date")), clock);
        // One charge without a readable date fails the whole report, unlike a loan date, which
        // merely falls outside the period.
        if (!date)
            throw pagora::Exception(QStringLiteral("Charge date is missing or not a date"));
        const double amount = json_row::amount(row.value(QStringLiteral("amount")));
        const QString status = textOr(row, "status", QStringLiteral("UNPAID")).toUpper();
        const QString reason = textOr(row, "reason", QStringLiteral("General Fee"));
        if (status == QLatin1String("UNPAID"))
            m.unpaidAmount += amount;
        else if (status == QLatin1String("PAID"))
            m.paidAmount += amount;
        const QString kind = reason.toLower();
        // The first match wins: "Lost and damaged" goes to the lost fees only. These three sums
        // take charges of any status, so together they cover all charges read, while the unpaid
        // and paid sums leave out other statuses.
        if (kind.contains(QLatin1String("lost")))
            m.lostFeesAmount += amount;
        else if (kind.contains(QLatin1String("damage")))
            m.damageFeesAmount += amount;
        else
            m.otherFeesAmount += amount;
        const QJsonObject member = row.value(QStringLiteral("profiles")).toObject();
        ChargeReportRecord r;
        r.fullName = textOr(member, "full_name", QStringLiteral("Unknown"));
        r.libraryId = textOr(member, "library_id", QStringLiteral("-"));
        r.role = textOr(member, "role", QStringLiteral("STUDENT"));
        if (row.value(QStringLiteral("accession_number")).isString())
            r.accessionNumber = row.value(QStringLiteral("accession_number")).toString();
        r.amount = amount;
        r.reason = reason;
        r.status = status;
        r.date = *date;
        m.charges << r;
    }
    for (const QJsonValue &v : rows.clearances) {
        const QString status = textOr(v.toObject(), "status", QStringLiteral("PENDING")).toUpper();
        m.approvedClearances += status == QLatin1String("APPROVED");
        m.pendingClearances += status == QLatin1String("PENDING");
        m.rejectedClearances += status == QLatin1String("REJECTED");
    }
    // The set makes each member count once: a user with two unpaid charges and one active loan is
    // one member with dues. Rows without a user id are passed over.
    QSet<QString> members;
    for (const QJsonValue &v : rows.unpaid) {
        const QJsonValue user = v.toObject().value(QStringLiteral("user_id"));
        if (user.isString())
            members.insert(user.toString());
    }
    for (const QJsonValue &v : rows.active) {
        const QJsonValue user = v.toObject().value(QStringLiteral("user_id"));
        if (user.isString())
            members.insert(user.toString());
    }
    m.membersWithDues = static_cast<int>(members.size());
    return m;
}

} // namespace

// Converting to UTC first is what makes the appended Z true. Midnight on 1 March 2025 at UTC+5:30
// becomes 2025-02-28T18:30:00.000Z.
QString SupabaseReportsRepository::boundText(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// Not a coroutine itself: it hands on the task from withPrefix. The lambda captures this, so the
// repository must stay alive until the task has finished. The other fetch methods work the same
// way.
QCoro::Task<ReportsOverviewMetrics> SupabaseReportsRepository::fetchOverviewMetrics()
{
    return withPrefix<ReportsOverviewMetrics>(QStringLiteral("Failed to fetch reports overview: "),
                                              [this] { return readOverview(); });
}

QCoro::Task<BorrowingActivityMetrics>
SupabaseReportsRepository::fetchBorrowingActivity(ReportDateFilter filter)
{
    return withPrefix<BorrowingActivityMetrics>(QStringLiteral("Failed to fetch borrowing activity: "),
                                                [this, filter] { return readBorrowing(filter); });
}

QCoro::Task<InventoryReportsMetrics> SupabaseReportsRepository::fetchInventoryReports()
{
    return withPrefix<InventoryReportsMetrics>(QStringLiteral("Failed to fetch inventory reports: "),
                                               [this] { return readInventory(); });
}

QCoro::Task<ChargesClearanceReportsMetrics>
SupabaseReportsRepository::fetchChargesAndClearanceReports(ReportDateFilter filter)
{
    return withPrefix<ChargesClearanceReportsMetrics>(
        QStringLiteral("Failed to fetch charges and clearance reports: "),
        [this, filter] { return readCharges(filter); });
}

QCoro::Task<ReportsOverviewMetrics> SupabaseReportsRepository::readOverview()
{
    QueryBuilder titles = m_client->from(QStringLiteral("book_titles"));
    titles.select(QStringLiteral("id"), {.count = Count::exact, .head = true});
    QueryBuilder copies = m_client->from(QStringLiteral("book_copies"));
    // Ordering by a key gives the pages of one read a fixed sequence; without it rows could be
    // repeated or skipped between pages. The other paged reads end their order with id for the
    // same reason.
    copies.select(QStringLiteral("accession_number, status, title_id"))
        .order(QStringLiteral("accession_number"));
    QueryBuilder prices = m_client->from(QStringLiteral("book_titles"));
    prices.select(QStringLiteral("id, price")).order(QStringLiteral("id"));
    QueryBuilder members = m_client->from(QStringLiteral("profiles"));
    members.select(QStringLiteral("id, role, is_active"))
        .eq(QStringLiteral("is_active"), true)
        .order(QStringLiteral("id"));
    QueryBuilder loans = m_client->from(QStringLiteral("loans"));
    loans.select(QStringLiteral("id"), {.count = Count::exact, .head = true})
        .eq(QStringLiteral("status"), QStringLiteral("ACTIVE"));
    QueryBuilder reservations = m_client->from(QStringLiteral("reservations"));
    reservations.select(QStringLiteral("id, status")).order(QStringLiteral("id"));
    QueryBuilder charges = m_client->from(QStringLiteral("charges"));
    charges.select(QStringLiteral("id, amount, status")).order(QStringLiteral("id"));
    QueryBuilder clearances = m_client->from(QStringLiteral("clearances"));
    clearances.select(QStringLiteral("id, status")).order(QStringLiteral("id"));

    // The reads do not depend on each other: all are asked for at once.
    QCoro::Task<int> titleCount = exactCount(titles);
    QCoro::Task<int> activeLoans = exactCount(loans);
    QCoro::Task<QJsonArray> copyRows = fetchAllRows(copies);
    QCoro::Task<QJsonArray> priceRows = fetchAllRows(prices);
    QCoro::Task<QJsonArray> memberRows = fetchAllRows(members);
    QCoro::Task<QJsonArray> reservationRows = fetchAllRows(reservations);
    QCoro::Task<QJsonArray> chargeRows = fetchAllRows(charges);
    QCoro::Task<QJsonArray> clearanceRows = fetchAllRows(clearances);
    // A QCoro::Task begins running when it is created, so the reads are already under way here and
    // the awaits only collect. Awaiting each call where it is made would run them one after
    // another. A read that failed raises at its await.
    OverviewRows rows;
    rows.totalTitles = co_await std::move(titleCount);
    rows.activeLoans = co_await std::move(activeLoans);
    rows.copies = co_await std::move(copyRows);
    rows.prices = co_await std::move(priceRows);
    rows.members = co_await std::move(memberRows);
    rows.reservations = co_await std::move(reservationRows);
    rows.charges = co_await std::move(chargeRows);
    rows.clearances = co_await std::move(clearanceRows);
    QCoro::Task<ReportsOverviewMetrics> fold =
        offThread<ReportsOverviewMetrics>([rows = std::move(rows)] { return foldOverview(rows); });
    co_return co_await std::move(fold);
}

QCoro::Task<BorrowingActivityMetrics> SupabaseReportsRepository::readBorrowing(ReportDateFilter filter)
{
    auto loans = [this] {
        QueryBuilder query = m_client->from(QStringLiteral("loans"));
        // Borrower, copy, title and category are embedded, so one row carries all that
        // foldBorrowingRows needs. The names after "!" pick the foreign key to follow.
        query.select(QStringLiteral("id, accession_number, issue_date, due_date, return_date, status, "
                                    "profiles!loans_user_id_fkey(id, library_id, full_name, role), "
                                    "book_copies!loans_accession_number_fkey(accession_number, title_id, "
                                    "book_titles(id, title, author, categories(name)))"));
        return query;
    };
    auto ordered = [](QueryBuilder &query) {
        query.order(QStringLiteral("issue_date"), {.ascending = false}).order(QStringLiteral("id"));
    };
    // The loans issued or returned since the start, in slices read at once: issued in each
    // stretch of the period, newest first (the last one open towards the future), then those
    // issued before it and returned since. Together they are the rows "issued or returned since
    // the start" in issue order; the end is tested here.
    const QString start = boundText(filter.start);
    const qint64 spanMs = std::max<qint64>(filter.start.msecsTo(filter.end), 0);
    // One stretch for every 30 whole days begun, from 1 to 8: 30 days give (30 + 29) / 30 = 1, 31
    // give 2, and 365 give 13, cut to 8. Beyond that the stretches grow longer, not more numerous.
    const int stretches = static_cast<int>(std::clamp<qint64>((spanMs / 86'400'000 + 29) / 30, 1, 8));
    QList<QueryBuilder> slices;
    for (int k = stretches - 1; k >= 0; --k) {
        QueryBuilder slice = loans();
        // The upper bound of one stretch is computed exactly as the lower bound of the next. For
        // 60 days in 2 stretches, k = 1 takes issues from day 30 on and k = 0 those from day 0 up
        // to but not including day 30, so a loan on the bound is read once.
        slice.gte(QStringLiteral("issue_date"), boundText(filter.start.addMSecs(spanMs * k / stretches)));
        if (k < stretches - 1)
            slice.lt(QStringLiteral("issue_date"),
                     boundText(filter.start.addMSecs(spanMs * (k + 1) / stretches)));
        ordered(slice);
        slices << slice;
    }
    QueryBuilder returnedSince = loans();
    // The issue date is strictly below start, while the oldest stretch begins at start, so no loan
    // is in two slices and none is counted twice.
    returnedSince.lt(QStringLiteral("issue_date"), start).gte(QStringLiteral("return_date"), start);
    ordered(returnedSince);
    slices << returnedSince;

    const QDateTime readTime = QDateTime::currentDateTime();
    std::vector<QCoro::Task<BorrowingPart>> reads;
    reads.reserve(static_cast<size_t>(slices.size()));
    for (const QueryBuilder &slice : slices)
        reads.push_back(readBorrowingSlice(slice, filter, readTime));
    QList<BorrowingPart> parts;
    std::exception_ptr error;
    // Awaited in slice order, not in order of finishing, so parts keeps the sequence
    // mergeBorrowing relies on. All reads are awaited even after a failure, so none is still
    // running when the error is raised; the first error in slice order is the one kept.
    for (QCoro::Task<BorrowingPart> &read : reads) {
        try {
            BorrowingPart part = co_await std::move(read);
            parts << part;
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
    }
    if (error)
        std::rethrow_exception(error);
    QCoro::Task<BorrowingActivityMetrics> merge =
        offThread<BorrowingActivityMetrics>([parts = std::move(parts)] { return mergeBorrowing(parts); });
    co_return co_await std::move(merge);
}

QCoro::Task<InventoryReportsMetrics> SupabaseReportsRepository::readInventory()
{
    QueryBuilder categories = m_client->from(QStringLiteral("categories"));
    categories.select(QStringLiteral("id, code, name")).order(QStringLiteral("id"));
    QueryBuilder titles = m_client->from(QStringLiteral("book_titles"));
    titles.select(QStringLiteral("id, title, author, price, category_id")).order(QStringLiteral("id"));
    QueryBuilder copies = m_client->from(QStringLiteral("book_copies"));
    copies.select(QStringLiteral("accession_number, title_id, status"))
        .order(QStringLiteral("accession_number"));
    QCoro::Task<QJsonArray> categoryRows = fetchAllRows(categories);
    QCoro::Task<QJsonArray> titleRows = fetchAllRows(titles);
    QCoro::Task<QJsonArray> copyRows = fetchAllRows(copies);
    // The rows are linked by id only in foldInventory, so it does not matter which of the three
    // reads finishes first.
    InventoryRows rows;
    rows.categories = co_await std::move(categoryRows);
    rows.titles = co_await std::move(titleRows);
    rows.copies = co_await std::move(copyRows);
    QCoro::Task<InventoryReportsMetrics> fold =
        offThread<InventoryReportsMetrics>([rows = std::move(rows)] { return foldInventory(rows); });
    co_return co_await std::move(fold);
}

QCoro::Task<ChargesClearanceReportsMetrics> SupabaseReportsRepository::readCharges(ReportDateFilter filter)
{
    // Both bounds are inclusive in the queries, and foldCharges does not test the dates again, so
    // the period is decided here alone.
    const QString from = boundText(filter.start);
    const QString to = boundText(filter.end);
    QueryBuilder charges = m_client->from(QStringLiteral("charges"));
    charges
        .select(QStringLiteral("id, amount, reason, status, date, accession_number, "
                               "profiles!charges_user_id_fkey(id, library_id, full_name, role)"))
        .gte(QStringLiteral("date"), from)
        .lte(QStringLiteral("date"), to)
        .order(QStringLiteral("date"), {.ascending = false})
        .order(QStringLiteral("id"));
    // A clearance refers to profiles twice, for the member and for the approving admin, so each
    // embed names its foreign key, and "approver:" gives the second its own name in the row.
    QueryBuilder clearances = m_client->from(QStringLiteral("clearances"));
    clearances
        .select(
            QStringLiteral("id, status, started_at, completed_at, notes, "
                           "profiles!clearances_user_id_fkey(id, library_id, full_name, role, department), "
                           "approver:profiles!clearances_approved_by_admin_id_fkey(full_name)"))
        .gte(QStringLiteral("started_at"), from)
        .lte(QStringLiteral("started_at"), to)
        .order(QStringLiteral("started_at"), {.ascending = false})
        .order(QStringLiteral("id"));
    // Neither this read nor the one of active loans uses the filter: a charge left unpaid from
    // before the period still makes its member one with dues.
    QueryBuilder unpaid = m_client->from(QStringLiteral("charges"));
    unpaid.select(QStringLiteral("id, user_id"))
        .eq(QStringLiteral("status"), QStringLiteral("UNPAID"))
        .order(QStringLiteral("id"));
    QueryBuilder active = m_client->from(QStringLiteral("loans"));
    active.select(QStringLiteral("id, user_id"))
        .eq(QStringLiteral("status"), QStringLiteral("ACTIVE"))
        .order(QStringLiteral("id"));
    // The reads do not depend on each other: all are asked for at once.
    QCoro::Task<QJsonArray> chargeRows = fetchAllRows(charges);
    QCoro::Task<QJsonArray> clearanceRows = fetchAllRows(clearances);
    QCoro::Task<QJsonArray> unpaidRows = fetchAllRows(unpaid);
    QCoro::Task<QJsonArray> activeRows = fetchAllRows(active);
    ChargesRows rows;
    rows.charges = co_await std::move(chargeRows);
    rows.clearances = co_await std::move(clearanceRows);
    rows.unpaid = co_await std::move(unpaidRows);
    rows.active = co_await std::move(activeRows);
    QCoro::Task<ChargesClearanceReportsMetrics> fold =
        offThread<ChargesClearanceReportsMetrics>([rows = std::move(rows)] { return foldCharges(rows); });
    co_return co_await std::move(fold);
}
