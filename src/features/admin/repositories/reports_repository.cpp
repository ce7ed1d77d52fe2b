#include "features/admin/repositories/reports_repository.h"

#include "async/exception.h"
#include "backend_client/filter.h"
#include "backend_client/supabase.h"
#include "core/services/all_rows.h"
#include "features/admin/utils/json_row.h"

#include <QCoroFuture>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>

using pagora::backend::Count;
using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;

namespace {

QString upper(const QJsonObject &row, const char *key)
{
    return row.value(QLatin1String(key)).toString().toUpper();
}

QString textOr(const QJsonObject &row, const char *key, const QString &fallback)
{
    const QJsonValue v = row.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

// A local date-time from ISO text: with a zone it is converted, without it is taken as local.
std::optional<QDateTime> localTime(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

template <class T, class F> QCoro::Task<T> withPrefix(QString prefix, F read)
{
    try {
        T result = co_await read();
        co_return result;
    } catch (const std::exception &e) {
        throw pagora::Exception(prefix + pagora::displayErrorText(e));
    }
}

QCoro::Task<int> exactCount(QueryBuilder query)
{
    const QueryResult result = co_await query.execute();
    co_return static_cast<int>(result.count.value_or(0));
}

struct FoldResult {
    BorrowingActivityMetrics metrics;
    std::exception_ptr error;
};

// The borrowing report from its loan rows (issued or returned in the period).
BorrowingActivityMetrics foldBorrowingRows(const QJsonArray &rows, const ReportDateFilter &filter)
{
    BorrowingActivityMetrics m;
    struct TitleTally {
        MostBorrowedTitleItem item;
        int firstSeen = 0;
    };
    QHash<QString, TitleTally> titles;
    QMap<QString, int> daily; // "yyyy-MM-dd" -> issues, in date order
    const QDateTime readTime = QDateTime::currentDateTime();
    auto inRange = [&filter](const std::optional<QDateTime> &t) {
        return t && *t >= filter.start && *t <= filter.end;
    };
    for (const QJsonValue &v : rows) {
        const QJsonObject row = v.toObject();
        json_row::requiredText(row, QStringLiteral("id"));
        const QString accession = json_row::requiredText(row, QStringLiteral("accession_number"));
        const std::optional<QDateTime> issued = localTime(row.value(QStringLiteral("issue_date")));
        const std::optional<QDateTime> returned = localTime(row.value(QStringLiteral("return_date")));
        const bool issuedIn = inRange(issued);
        const bool returnedIn = inRange(returned);
        if (!issuedIn && !returnedIn)
            continue;
        const QJsonObject borrower = row.value(QStringLiteral("profiles")).toObject();
        const QJsonObject copy = row.value(QStringLiteral("book_copies")).toObject();
        const QJsonObject title = copy.value(QStringLiteral("book_titles")).toObject();
        const QString role = textOr(borrower, "role", QStringLiteral("STUDENT")).toUpper();
        const QString titleId = textOr(title, "id", QString());
        const QString titleName = textOr(title, "title", QStringLiteral("Unknown Title"));
        if (issuedIn) {
            if (role == QLatin1String("STUDENT"))
                ++m.studentIssues;
            else if (role == QLatin1String("FACULTY"))
                ++m.facultyIssues;
            if (!titleId.isEmpty()) {
                auto it = titles.find(titleId);
                if (it == titles.end()) {
                    TitleTally t;
                    t.item.title = titleName;
                    t.item.author = textOr(title, "author", QStringLiteral("-"));
                    t.item.category = textOr(title.value(QStringLiteral("categories")).toObject(), "name",
                                             QStringLiteral("General"));
                    t.firstSeen = static_cast<int>(titles.size());
                    it = titles.insert(titleId, t);
                }
                ++it->item.count;
            }
            ++daily[issued->date().toString(Qt::ISODate)];
            ++m.totalIssues;
        }
        if (returnedIn) {
            daily[returned->date().toString(Qt::ISODate)] += 0;
            ++m.totalReturns;
        }
        LoanActivityRecord r;
        r.accessionNumber = accession;
        r.title = titleName;
        r.borrowerName = textOr(borrower, "full_name", QStringLiteral("Unknown"));
        r.libraryId = textOr(borrower, "library_id", QStringLiteral("-"));
        r.role = role;
        r.issueDate = issued.value_or(readTime);
        r.dueDate = localTime(row.value(QStringLiteral("due_date")));
        r.returnDate = returned;
        r.status = textOr(row, "status", QStringLiteral("ACTIVE"));
        m.loans << r;
    }
    QList<TitleTally> ranked = titles.values();
    std::sort(ranked.begin(), ranked.end(), [](const TitleTally &a, const TitleTally &b) {
        return a.item.count != b.item.count ? a.item.count > b.item.count : a.firstSeen < b.firstSeen;
    });
    for (qsizetype i = 0; i < ranked.size() && i < 10; ++i)
        m.topTitles << ranked[i].item;
    for (auto it = daily.cbegin(); it != daily.cend(); ++it)
        m.dailyActivity << DailyLoanActivityItem{
            QDateTime(QDate::fromString(it.key(), Qt::ISODate), QTime(0, 0)), it.value()};
    return m;
}

FoldResult foldBorrowing(const QJsonArray &rows, const ReportDateFilter &filter)
{
    FoldResult r;
    try {
        r.metrics = foldBorrowingRows(rows, filter);
    } catch (...) {
        r.error = std::current_exception();
    }
    return r;
}

} // namespace

QString SupabaseReportsRepository::boundText(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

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
    ReportsOverviewMetrics m;
    QueryBuilder titles = m_client->from(QStringLiteral("book_titles"));
    titles.select(QStringLiteral("id"), {.count = Count::exact, .head = true});
    m.totalTitles = co_await exactCount(titles);

    QueryBuilder copies = m_client->from(QStringLiteral("book_copies"));
    copies.select(QStringLiteral("accession_number, status, title_id"))
        .order(QStringLiteral("accession_number"));
    const QJsonArray copyRows = co_await fetchAllRows(copies);
    m.totalCopies = static_cast<int>(copyRows.size());

    QueryBuilder prices = m_client->from(QStringLiteral("book_titles"));
    prices.select(QStringLiteral("id, price")).order(QStringLiteral("id"));
    QHash<QString, double> priceOf;
    for (const QJsonValue &v : co_await fetchAllRows(prices)) {
        const QJsonObject row = v.toObject();
        priceOf.insert(row.value(QStringLiteral("id")).toString(),
                       json_row::amount(row.value(QStringLiteral("price"))));
    }
    for (const QJsonValue &v : copyRows) {
        const QJsonObject row = v.toObject();
        const QString status = upper(row, "status");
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
        const QJsonValue title = row.value(QStringLiteral("title_id"));
        if (title.isString() && priceOf.contains(title.toString()))
            m.inventoryValue += priceOf.value(title.toString());
    }

    QueryBuilder members = m_client->from(QStringLiteral("profiles"));
    members.select(QStringLiteral("id, role, is_active"))
        .eq(QStringLiteral("is_active"), true)
        .order(QStringLiteral("id"));
    for (const QJsonValue &v : co_await fetchAllRows(members)) {
        const QString role = upper(v.toObject(), "role");
        if (role == QLatin1String("STUDENT"))
            ++m.activeStudents;
        else if (role == QLatin1String("FACULTY"))
            ++m.activeFaculty;
    }
    m.activeMembers = m.activeStudents + m.activeFaculty;

    QueryBuilder loans = m_client->from(QStringLiteral("loans"));
    loans.select(QStringLiteral("id"), {.count = Count::exact, .head = true})
        .eq(QStringLiteral("status"), QStringLiteral("ACTIVE"));
    m.activeLoans = co_await exactCount(loans);

    QueryBuilder reservations = m_client->from(QStringLiteral("reservations"));
    reservations.select(QStringLiteral("id, status")).order(QStringLiteral("id"));
    const QJsonArray reservationRows = co_await fetchAllRows(reservations);
    m.totalReservations = static_cast<int>(reservationRows.size());
    for (const QJsonValue &v : reservationRows) {
        const QString status = upper(v.toObject(), "status");
        m.pendingReservations += status == QLatin1String("PENDING");
        m.readyReservations += status == QLatin1String("READY");
    }

    QueryBuilder charges = m_client->from(QStringLiteral("charges"));
    charges.select(QStringLiteral("id, amount, status")).order(QStringLiteral("id"));
    for (const QJsonValue &v : co_await fetchAllRows(charges)) {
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

    QueryBuilder clearances = m_client->from(QStringLiteral("clearances"));
    clearances.select(QStringLiteral("id, status")).order(QStringLiteral("id"));
    for (const QJsonValue &v : co_await fetchAllRows(clearances))
        m.approvedClearances += upper(v.toObject(), "status") == QLatin1String("APPROVED");
    co_return m;
}

QCoro::Task<BorrowingActivityMetrics> SupabaseReportsRepository::readBorrowing(ReportDateFilter filter)
{
    const QString bound = boundText(filter.start);
    QueryBuilder query = m_client->from(QStringLiteral("loans"));
    query
        .select(QStringLiteral("id, accession_number, issue_date, due_date, return_date, status, "
                               "profiles!loans_user_id_fkey(id, library_id, full_name, role), "
                               "book_copies!loans_accession_number_fkey(accession_number, title_id, "
                               "book_titles(id, title, author, categories(name)))"))
        .or_(QStringLiteral("issue_date.gte.%1,return_date.gte.%1").arg(bound))
        .order(QStringLiteral("issue_date"), {.ascending = false})
        .order(QStringLiteral("id"));
    const QJsonArray rows = co_await fetchAllRows(query);
    // Tens of thousands of loans are folded off the UI thread; a bad row's error comes back here.
    QFuture<FoldResult> fold = QtConcurrent::run([rows, filter] { return foldBorrowing(rows, filter); });
    const FoldResult folded = co_await fold;
    if (folded.error)
        std::rethrow_exception(folded.error);
    co_return folded.metrics;
}

QCoro::Task<InventoryReportsMetrics> SupabaseReportsRepository::readInventory()
{
    struct TitleTally {
        InventoryTitleItem item;
        QString categoryId;
    };
    QueryBuilder categories = m_client->from(QStringLiteral("categories"));
    categories.select(QStringLiteral("id, code, name")).order(QStringLiteral("id"));
    QList<CategoryInventoryItem> categoryList;
    QHash<QString, qsizetype> categoryIndex;
    for (const QJsonValue &v : co_await fetchAllRows(categories)) {
        const QJsonObject row = v.toObject();
        CategoryInventoryItem c;
        c.name = textOr(row, "name", QString());
        c.code = textOr(row, "code", QString());
        categoryIndex.insert(row.value(QStringLiteral("id")).toString(), categoryList.size());
        categoryList << c;
    }
    QueryBuilder titles = m_client->from(QStringLiteral("book_titles"));
    titles.select(QStringLiteral("id, title, author, price, category_id")).order(QStringLiteral("id"));
    QList<TitleTally> titleList;
    QHash<QString, qsizetype> titleIndex;
    for (const QJsonValue &v : co_await fetchAllRows(titles)) {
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
    QueryBuilder copies = m_client->from(QStringLiteral("book_copies"));
    copies.select(QStringLiteral("accession_number, title_id, status"))
        .order(QStringLiteral("accession_number"));
    for (const QJsonValue &v : co_await fetchAllRows(copies)) {
        const QJsonObject row = v.toObject();
        const QString status = upper(row, "status");
        m.lostCopies += status == QLatin1String("LOST");
        m.damagedCopies += status == QLatin1String("DAMAGED");
        const QJsonValue titleId = row.value(QStringLiteral("title_id"));
        if (!titleId.isString() || !titleIndex.contains(titleId.toString()))
            continue;
        TitleTally &t = titleList[titleIndex.value(titleId.toString())];
        ++t.item.copies;
        const QString accession = textOr(row, "accession_number", QString());
        if (!accession.isEmpty())
            t.item.bookCodes << accession;
        if (categoryIndex.contains(t.categoryId)) {
            CategoryInventoryItem &c = categoryList[categoryIndex.value(t.categoryId)];
            ++c.copies;
            c.value += t.item.price;
        }
        if (status == QLatin1String("AVAILABLE"))
            ++t.item.available;
        else if (status == QLatin1String("ISSUED"))
            ++t.item.issued;
        else if (status == QLatin1String("LOST") || status == QLatin1String("DAMAGED"))
            ++t.item.lostDamaged;
        m.totalValue += t.item.price;
    }
    for (TitleTally &t : titleList) {
        InventoryTitleItem item = t.item;
        if (categoryIndex.contains(t.categoryId)) {
            const CategoryInventoryItem &c = categoryList.at(categoryIndex.value(t.categoryId));
            item.categoryName = c.name;
            item.categoryCode = c.code;
        } else {
            item.categoryName = QStringLiteral("General");
        }
        std::sort(item.bookCodes.begin(), item.bookCodes.end());
        m.titlesWithoutCopies += item.copies == 0;
        m.titlesWithMultipleCopies += item.copies > 1;
        m.titles << item;
    }
    std::stable_sort(
        m.titles.begin(), m.titles.end(),
        [](const InventoryTitleItem &a, const InventoryTitleItem &b) { return a.copies > b.copies; });
    std::stable_sort(
        categoryList.begin(), categoryList.end(),
        [](const CategoryInventoryItem &a, const CategoryInventoryItem &b) { return a.copies > b.copies; });
    m.categories = categoryList;
    co_return m;
}

QCoro::Task<ChargesClearanceReportsMetrics> SupabaseReportsRepository::readCharges(ReportDateFilter filter)
{
    const QString from = boundText(filter.start);
    const QString to = boundText(filter.end);
    ChargesClearanceReportsMetrics m;
    QueryBuilder charges = m_client->from(QStringLiteral("charges"));
    charges
        .select(QStringLiteral("id, amount, reason, status, date, accession_number, "
                               "profiles!charges_user_id_fkey(id, library_id, full_name, role)"))
        .gte(QStringLiteral("date"), from)
        .lte(QStringLiteral("date"), to)
        .order(QStringLiteral("date"), {.ascending = false})
        .order(QStringLiteral("id"));
    for (const QJsonValue &v : co_await fetchAllRows(charges)) {
        const QJsonObject row = v.toObject();
        json_row::requiredText(row, QStringLiteral("id"));
        const std::optional<QDateTime> date = localTime(row.value(QStringLiteral("date")));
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
    for (const QJsonValue &v : co_await fetchAllRows(clearances)) {
        const QString status = textOr(v.toObject(), "status", QStringLiteral("PENDING")).toUpper();
        m.approvedClearances += status == QLatin1String("APPROVED");
        m.pendingClearances += status == QLatin1String("PENDING");
        m.rejectedClearances += status == QLatin1String("REJECTED");
    }
    QSet<QString> members;
    QueryBuilder unpaid = m_client->from(QStringLiteral("charges"));
    unpaid.select(QStringLiteral("id, user_id"))
        .eq(QStringLiteral("status"), QStringLiteral("UNPAID"))
        .order(QStringLiteral("id"));
    for (const QJsonValue &v : co_await fetchAllRows(unpaid)) {
        const QJsonValue user = v.toObject().value(QStringLiteral("user_id"));
        if (user.isString())
            members.insert(user.toString());
    }
    QueryBuilder active = m_client->from(QStringLiteral("loans"));
    active.select(QStringLiteral("id, user_id"))
        .eq(QStringLiteral("status"), QStringLiteral("ACTIVE"))
        .order(QStringLiteral("id"));
    for (const QJsonValue &v : co_await fetchAllRows(active)) {
        const QJsonValue user = v.toObject().value(QStringLiteral("user_id"));
        if (user.isString())
            members.insert(user.toString());
    }
    m.membersWithDues = static_cast<int>(members.size());
    co_return m;
}
