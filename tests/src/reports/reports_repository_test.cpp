// The four reports against the local backend over a small fixture with known answers: the
// period edges, fee kinds, clearance counts, members with dues, inventory tallies, periods past
// the old 300-charge and 500-loan caps (every row counted and exported) and the error prefixes.
#include "async/exception.h"
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "features/admin/repositories/reports_repository.h"
#include "features/admin/utils/report_csv.h"
#include "local_backend.h"

#include "qt_print.h"

#include <QSet>
#include <QUuid>
#include <gtest/gtest.h>

using pagora::testing::runTask;

namespace {

// The backend helper deals in std::string while the client and the report structs use QString, so
// values cross over here.
QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Appends the first eight hex digits of a fresh UUID. Id128 prints no braces or dashes, so left(8)
// yields digits only, and accounts made by different tests or repeated runs do not collide.
std::string unique(const char *prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString();
}

// Built without a zone, so the result is in the process's local time. It equals the +05:30
// timestamps of the fixture only while the process runs in Asia/Kolkata.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Both ends are passed at noon, not at the day's edges. The edge tests can therefore pass only if
// the range is widened to whole local days before the rows are picked: a loan at 23:59:59.999 on
// the last day must count.
ReportDateFilter period(QDate first, QDate last)
{
    return ReportDateFilter::fromPreset(ReportTimePreset::custom, QDateTime(first, QTime(12, 0)),
                                        QDateTime(last, QTime(12, 0)));
}

// One backend, one staff account and one signed-in client serve the whole suite, and no test
// deletes its rows. Exact totals hold because each period test keeps to its own dates: March 2001,
// June 2001, January 2002 and the year 2003. A new test needs a period that none of these touch.
class ReportsRepositoryTest : public ::testing::Test {
protected:
    // The order matters: the application object comes before the client that needs Qt's event
    // loop, and the staff account must exist before its email and password can sign in.
    static void SetUpTestSuite()
    {
        pagora::testing::ensureApplication();
        backend = &pagora::test::LocalBackend::instance();
        admin = new pagora::test::LocalBackend::User(backend->createUser(unique("staff"), "ADMIN"));
        pagora::backend::ClientOptions options;
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        options.autoRefreshToken = false;
        client = new pagora::backend::SupabaseClient(q(backend->url()), q(backend->anonKey()), options);
        runTask(client->start());
        runTask(client->auth().signInWithPassword(q(admin->email), q(admin->password)));
    }
    // Frees only the two objects made with new. The backend pointer refers to the object that
    // instance() returned by reference, so it is not owned here.
    static void TearDownTestSuite()
    {
        delete client;
        delete admin;
    }

    // Hands back the first value of the result, so the query must yield at least one. It serves
    // single-value SELECTs as well as INSERT ... RETURNING id.
    std::string sql1(const std::string &query, const std::vector<std::string> &params = {})
    {
        return backend->sql(query, params).at(0);
    }
    // A category and a title of it with `copies` copies of the given statuses.
    std::string title(const std::string &name, const std::vector<std::string> &statuses,
                      const std::string &price, std::string *categoryName = nullptr)
    {
        // The same code, R plus five upper-case hex digits, becomes the category code and the
        // prefix of the accession numbers, which keeps both distinct from one call to the next.
        const std::string code =
            "R" + QUuid::createUuid().toString(QUuid::Id128).left(5).toUpper().toStdString();
        const std::string cname = "Cat " + code;
        const std::string category =
            sql1("INSERT INTO public.categories (code, name) VALUES ($1, $2) RETURNING id", {code, cname});
        if (categoryName)
            *categoryName = cname;
        // The price travels as text and is cast to numeric in the statement, so callers write
        // "250" and not a floating-point value.
        const std::string id = sql1("INSERT INTO public.book_titles (title, author, category_id, price) "
                                    "VALUES ($1, 'A. Writer', $2, $3::numeric) RETURNING id",
                                    {name, category, price});
        // Numbers count down from 10, so three copies are inserted as -10, -9, -8, while text
        // order is -10, -8, -9. A report that merely kept insertion order would fail the sorted
        // check. The subtraction is unsigned and wraps below zero, so pass at most eleven
        // statuses.
        for (size_t i = 0; i < statuses.size(); ++i)
            backend->sql(
                "INSERT INTO public.book_copies (accession_number, title_id, status) VALUES ($1, $2, $3)",
                {code + "-" + std::to_string(10 - i), id, statuses[i]});
        return id;
    }
    // Picks the first accession number in text order, so the title must have been given at least
    // one status.
    std::string copyOf(const std::string &titleId)
    {
        return sql1("SELECT accession_number FROM public.book_copies WHERE title_id = $1 ORDER BY 1 LIMIT 1",
                    {titleId});
    }
    // The status is RETURNED even when no return date is given; the empty string then becomes NULL
    // through NULLIF. No loan made here is ACTIVE, so none adds a member with dues. The due date
    // is derived from the issue date, 14 days on.
    void loan(const std::string &copy, const std::string &user, const std::string &issued,
              const std::string &returned = {})
    {
        backend->sql("INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, issue_date, "
                     "due_date, return_date, status) VALUES ($1, $2, $3, $4::timestamptz, "
                     "$4::timestamptz + interval '14 days', NULLIF($5, '')::timestamptz, 'RETURNED')",
                     {copy, user, admin->id, issued, returned});
    }

    static inline pagora::test::LocalBackend *backend = nullptr;
    static inline pagora::test::LocalBackend::User *admin = nullptr;
    static inline pagora::backend::SupabaseClient *client = nullptr;
    // Initialised anew for each test's fixture object, by which time SetUpTestSuite has replaced
    // the null client pointer.
    SupabaseReportsRepository repository{client};
};

TEST_F(ReportsRepositoryTest, BorrowingPeriodEdges)
{
    // Every literal below carries +05:30, and the filter works from local days. In another zone
    // the edges would fall at other instants, so the test stops here instead of reporting
    // misleading counts.
    ASSERT_EQ(qgetenv("TZ"), QByteArray("Asia/Kolkata"));
    const std::string t = title("Edge Title", {"AVAILABLE"}, "100");
    const std::string copy = copyOf(t);
    const auto student = backend->createUser(unique("2025lib"), "STUDENT");
    const auto faculty = backend->createUser(unique("2025lib"), "FACULTY");
    loan(copy, student.id, "2001-02-20 10:00+05:30", "2001-03-05 11:00+05:30"); // returned inside only
    loan(copy, student.id, "2001-03-31 23:59:59.999+05:30");                    // last millisecond
    loan(copy, student.id, "2001-04-01 00:00:00.000+05:30");                    // a millisecond later
    loan(copy, faculty.id, "2001-03-10 09:00+05:30", "2001-03-12 09:00+05:30"); // both inside

    const BorrowingActivityMetrics m =
        runTask(repository.fetchBorrowingActivity(period(QDate(2001, 3, 1), QDate(2001, 3, 31))));
    // Issued in March: the student loan of the 31st and the faculty loan of the 10th. Returned in
    // March: the February loan on the 5th and the faculty loan on the 12th.
    EXPECT_EQ(m.totalIssues, 2);
    EXPECT_EQ(m.totalReturns, 2);
    EXPECT_EQ(m.studentIssues, 1);
    EXPECT_EQ(m.facultyIssues, 1);
    // A loan is listed when either its issue or its return falls inside. The faculty loan
    // qualifies twice but appears once, and the 1 April loan is missing, which gives 3.
    EXPECT_EQ(m.loans.size(), 3);
    ASSERT_EQ(m.topTitles.size(), 1);
    EXPECT_EQ(m.topTitles[0].title, QStringLiteral("Edge Title"));
    // Titles are ranked by issues alone: three listed loans share this title, but the one issued
    // in February does not count.
    EXPECT_EQ(m.topTitles[0].count, 2);
    QStringList days;
    for (const DailyLoanActivityItem &d : m.dailyActivity)
        days << d.date.toString(QStringLiteral("MM-dd")) + QLatin1Char('=') + QString::number(d.issues);
    // Days run in ascending order, and a day that saw only a return still gets an entry, with zero
    // issues.
    EXPECT_EQ(days, QStringList({"03-05=0", "03-10=1", "03-12=0", "03-31=1"}));
    // The newest issue comes first, and its milliseconds must survive the trip from the database.
    EXPECT_EQ(m.loans[0].issueDate, local(2001, 3, 31, 23, 59, 59, 999));
}

TEST_F(ReportsRepositoryTest, ChargesClearanceAndDues)
{
    const auto member = backend->createUser(unique("2025lib"), "STUDENT");
    const auto other = backend->createUser(unique("2025lib"), "FACULTY");
    // Amount and date are given as text and cast in SQL, so that a date can carry its own offset
    // and land exactly on the edge of the period.
    auto charge = [&](const std::string &user, const std::string &amount, const std::string &reason,
                      const std::string &status, const std::string &date) {
        backend->sql(
            "INSERT INTO public.charges (user_id, recorded_by_admin_id, amount, reason, status, date) "
            "VALUES ($1, $2, $3::numeric, $4, $5, $6::timestamptz)",
            {user, admin->id, amount, reason, status, date});
    };
    charge(member.id, "100", "Lost book", "UNPAID", "2001-06-02 10:00+05:30");
    charge(member.id, "40", "Damaged cover", "PAID", "2001-06-03 10:00+05:30");
    charge(member.id, "10", "Late fee", "UNPAID", "2001-06-30 23:59:59.999+05:30");
    charge(other.id, "7", "Lost and damaged", "PAID", "2001-06-04 10:00+05:30");
    charge(other.id, "999", "Outside", "UNPAID", "2001-07-01 00:00+05:30");
    // Four clearances, one of them started a minute before June begins. If the lower edge slipped,
    // the approved count would be 2 instead of 1.
    backend->sql("INSERT INTO public.clearances (user_id, status, started_at) VALUES "
                 "($1, 'APPROVED', '2001-06-05 10:00+05:30'), ($1, 'REJECTED', '2001-06-06 10:00+05:30'), "
                 "($2, 'PENDING', '2001-06-07 10:00+05:30'), ($2, 'APPROVED', '2001-05-31 23:59+05:30')",
                 {member.id, other.id});

    const ChargesClearanceReportsMetrics m =
        runTask(repository.fetchChargesAndClearanceReports(period(QDate(2001, 6, 1), QDate(2001, 6, 30))));
    // Unpaid is 100 + 10 and paid is 40 + 7; the 999 of 1 July stays out of both.
    EXPECT_DOUBLE_EQ(m.unpaidAmount, 110);
    EXPECT_DOUBLE_EQ(m.paidAmount, 47);
    // "Lost and damaged" counts as lost only, so lost is 100 + 7 and damage stays at 40. The three
    // kinds add up to 157, the same as paid plus unpaid, so each charge belongs to exactly one
    // kind.
    EXPECT_DOUBLE_EQ(m.lostFeesAmount, 107);
    EXPECT_DOUBLE_EQ(m.damageFeesAmount, 40);
    EXPECT_DOUBLE_EQ(m.otherFeesAmount, 10);
    EXPECT_EQ(m.approvedClearances, 1);
    EXPECT_EQ(m.rejectedClearances, 1);
    EXPECT_EQ(m.pendingClearances, 1);
    ASSERT_EQ(m.charges.size(), 4);
    EXPECT_EQ(m.charges[0].reason, QStringLiteral("Late fee")); // newest first
    EXPECT_EQ(m.charges[0].date, local(2001, 6, 30, 23, 59, 59, 999));
    EXPECT_EQ(m.charges[0].libraryId, q(member.libraryId));
    // Members with dues: every unpaid charge or active loan at any date, counted once.
    const int dues = std::stoi(sql1("SELECT count(DISTINCT user_id) FROM (SELECT user_id FROM public.charges "
                                    "WHERE status = 'UNPAID' UNION SELECT user_id FROM public.loans WHERE "
                                    "status = 'ACTIVE') s"));
    // The expected figure comes from the database because rows of other tests may be in it too.
    // The student counts once despite two unpaid charges, and the faculty member counts through
    // the July charge that the period totals leave out.
    EXPECT_EQ(m.membersWithDues, dues);
}

TEST_F(ReportsRepositoryTest, InventoryTallies)
{
    std::string categoryName;
    title("Inventory Three", {"AVAILABLE", "RESERVED", "LOST"}, "250", &categoryName);
    title("Inventory None", {}, "90");
    const InventoryReportsMetrics m = runTask(repository.fetchInventoryReports());
    const InventoryTitleItem *three = nullptr;
    const InventoryTitleItem *none = nullptr;
    // The inventory report takes no period and covers the whole library, so the two titles are
    // looked up by name. The pointers stay valid because m is const and outlives them.
    for (const InventoryTitleItem &t : m.titles) {
        if (t.title == QLatin1String("Inventory Three"))
            three = &t;
        if (t.title == QLatin1String("Inventory None"))
            none = &t;
    }
    // Stops before the null pointers would be dereferenced below.
    ASSERT_TRUE(three && none);
    // The reserved copy counts in the total but in none of the three figures after it: 3 copies, 1
    // available, 0 issued, 1 lost or damaged.
    EXPECT_EQ(three->copies, 3);
    EXPECT_EQ(three->available, 1);
    EXPECT_EQ(three->issued, 0);
    EXPECT_EQ(three->lostDamaged, 1);
    EXPECT_EQ(three->categoryName, q(categoryName));
    EXPECT_EQ(three->bookCodes.size(), 3);
    EXPECT_TRUE(std::is_sorted(three->bookCodes.begin(), three->bookCodes.end()));
    EXPECT_EQ(none->copies, 0);
    EXPECT_TRUE(none->bookCodes.isEmpty());
    const CategoryInventoryItem *category = nullptr;
    for (const CategoryInventoryItem &c : m.categories)
        if (c.name == q(categoryName))
            category = &c;
    ASSERT_TRUE(category);
    EXPECT_EQ(category->copies, 3);
    EXPECT_EQ(category->titles, 1);
    // 3 copies at 250 each: the lost copy keeps its value in the sum, and so it does in the
    // whole-library query below.
    EXPECT_DOUBLE_EQ(category->value, 750);
    // Whole-library figures against the database.
    EXPECT_EQ(m.lostCopies, std::stoi(sql1("SELECT count(*) FROM public.book_copies WHERE status = 'LOST'")));
    EXPECT_DOUBLE_EQ(m.totalValue,
                     std::stod(sql1("SELECT coalesce(sum(t.price), 0) FROM public.book_copies c "
                                    "JOIN public.book_titles t ON t.id = c.title_id")));
    EXPECT_EQ(m.titlesWithoutCopies,
              std::stoi(sql1("SELECT count(*) FROM public.book_titles t WHERE NOT EXISTS "
                             "(SELECT 1 FROM public.book_copies c WHERE c.title_id = t.id)")));
    // With a greater-than comparison is_sorted checks for descending order; titles with equal copy
    // counts may stand in any order.
    EXPECT_TRUE(std::is_sorted(m.titles.begin(), m.titles.end(),
                               [](const auto &a, const auto &b) { return a.copies > b.copies; }));

    // Nothing is written between the two fetches, so the overview must give the same lost count
    // and value that the inventory report gave.
    const ReportsOverviewMetrics o = runTask(repository.fetchOverviewMetrics());
    EXPECT_EQ(o.totalCopies, std::stoi(sql1("SELECT count(*) FROM public.book_copies")));
    EXPECT_EQ(o.lostCopies, m.lostCopies);
    EXPECT_DOUBLE_EQ(o.inventoryValue, m.totalValue);
    EXPECT_EQ(o.totalTitles, std::stoi(sql1("SELECT count(*) FROM public.book_titles")));
}

TEST_F(ReportsRepositoryTest, BusyPeriodKeepsEveryRow)
{
    const std::string t = title("Busy Title", {"AVAILABLE"}, "10");
    const std::string copy = copyOf(t);
    const auto member = backend->createUser(unique("2025lib"), "STUDENT");
    // Loans start one minute apart, from 10:01 on 1 January to 04:50 on the 2nd, and are all
    // returned on the 10th. Each one therefore counts as an issue and as a return in January.
    backend->sql(
        "INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, issue_date, due_date, "
        "return_date, status) SELECT $1, $2, $3, timestamptz '2002-01-01 10:00+05:30' + "
        "make_interval(mins => g), timestamptz '2002-01-20 10:00+05:30', "
        "timestamptz '2002-01-10 10:00+05:30', 'RETURNED' FROM generate_series(1, 1130) g",
        {copy, member.id, admin->id});
    backend->sql("INSERT INTO public.charges (user_id, recorded_by_admin_id, amount, reason, status, date) "
                 "SELECT $1, $2, 1.5, 'Late fee', 'PAID', timestamptz '2002-01-05 10:00+05:30' + "
                 "make_interval(secs => g) FROM generate_series(1, 1010) g",
                 {member.id, admin->id});
    const ReportDateFilter january = period(QDate(2002, 1, 1), QDate(2002, 1, 31));
    const BorrowingActivityMetrics b = runTask(repository.fetchBorrowingActivity(january));
    EXPECT_EQ(b.totalIssues, 1130);
    EXPECT_EQ(b.totalReturns, 1130);
    // Each loan matches the period by both dates, yet must be listed once: 1130 rows, not 2260.
    EXPECT_EQ(b.loans.size(), 1130);
    // A header line and 1130 rows, each ended by a newline.
    EXPECT_EQ(report_csv::borrowingActivity(b.loans).count(QLatin1Char('\n')), 1131);
    const ChargesClearanceReportsMetrics c = runTask(repository.fetchChargesAndClearanceReports(january));
    EXPECT_EQ(c.charges.size(), 1010);
    // 1010 charges of 1.5 make 1515; 1.5 is exact in binary, so the sum gathers no rounding error.
    EXPECT_DOUBLE_EQ(c.paidAmount, 1515);
    EXPECT_EQ(report_csv::chargesLedger(c.charges).count(QLatin1Char('\n')), 1011);
}

TEST_F(ReportsRepositoryTest, YearOfLoansWholeAndNewestFirst)
{
    const std::string t = title("Year Title", {"AVAILABLE"}, "10");
    const std::string copy = copyOf(t);
    const auto member = backend->createUser(unique("2025lib"), "STUDENT");
    // One loan every 58 minutes through 2003, returned a day later; three issued in December
    // 2002 and returned in January; two wholly in 2002.
    backend->sql(
        "INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, issue_date, due_date, "
        "return_date, status) SELECT $1, $2, $3, i, i + interval '14 days', i + interval '1 day', 'RETURNED' "
        "FROM (SELECT timestamptz '2003-01-01 00:30+05:30' + make_interval(mins => 58 * g) AS i "
        "FROM generate_series(0, 9000) g) s WHERE i < timestamptz '2004-01-01 00:00+05:30'",
        {copy, member.id, admin->id});
    // These three enter the list through their return on 2 January 2003, but are not issues of
    // that year.
    for (const char *issued : {"2002-12-20 10:00+05:30", "2002-12-21 10:00+05:30", "2002-12-22 10:00+05:30"})
        loan(copy, member.id, issued, "2003-01-02 10:00+05:30");
    loan(copy, member.id, "2002-06-01 10:00+05:30", "2002-06-02 10:00+05:30");
    loan(copy, member.id, "2002-12-30 10:00+05:30", "2002-12-31 10:00+05:30");
    // Needs no upper bound, since the fixture issues this copy nothing from 2004 on. The series
    // gives 9001 loans, the last on 29 December 2003.
    const int issued = std::stoi(sql1("SELECT count(*) FROM public.loans WHERE accession_number = $1 AND "
                                      "issue_date >= '2003-01-01 00:00+05:30'",
                                      {copy}));
    // The three December loans are included here, so this comes to 9004 against 9001 issues.
    const int returned = std::stoi(sql1("SELECT count(*) FROM public.loans WHERE accession_number = $1 AND "
                                        "return_date >= '2003-01-01 00:00+05:30' AND "
                                        "return_date < '2004-01-01 00:00+05:30'",
                                        {copy}));
    // Guards the size of the fixture: with only a few rows the checks below would prove little
    // about long periods.
    ASSERT_GT(issued, 9000 - 10);

    const BorrowingActivityMetrics b =
        runTask(repository.fetchBorrowingActivity(period(QDate(2003, 1, 1), QDate(2003, 12, 31))));
    EXPECT_EQ(b.totalIssues, issued);
    EXPECT_EQ(b.totalReturns, returned);
    ASSERT_EQ(b.loans.size(), issued + 3);
    ASSERT_EQ(b.topTitles.size(), 1);
    EXPECT_EQ(b.topTitles[0].count, issued);
    // All issue times differ, so a loan delivered twice would leave the set smaller than the list,
    // even if the total happened to match.
    QSet<qint64> seen;
    for (qsizetype i = 0; i < b.loans.size(); ++i) {
        seen << b.loans[i].issueDate.toMSecsSinceEpoch();
        // FAIL returns from the test, so a wrong order is reported once and not for thousands of
        // rows.
        if (i > 0 && b.loans[i].issueDate > b.loans[i - 1].issueDate)
            FAIL() << "not newest first at row " << i;
    }
    EXPECT_EQ(seen.size(), b.loans.size());
    EXPECT_EQ(b.loans.back().issueDate, local(2002, 12, 20, 10));
    EXPECT_EQ(b.loans.front().issueDate.date().year(), 2003);

    // Written in chunks, still one line per loan in the same order.
    const QStringList lines =
        report_csv::borrowingActivity(b.loans).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header accounts for the extra line, and SkipEmptyParts drops the empty piece after the
    // last newline. The assertion also keeps the indexing below in range.
    ASSERT_EQ(lines.size(), b.loans.size() + 1);
    // Samples ten rows, 0 to 8973. The line index is one ahead because of the header, and field 5
    // counted from zero is the issue date; splitting at bare commas relies on the fields before it
    // holding none.
    for (qsizetype i = 0; i < b.loans.size(); i += 997)
        EXPECT_EQ(lines[i + 1].section(QLatin1Char(','), 5, 5),
                  b.loans[i].issueDate.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")))
            << "row " << i;
}

TEST_F(ReportsRepositoryTest, ErrorPrefixes)
{
    pagora::backend::ClientOptions options;
    options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
    options.autoRefreshToken = false;
    // Points at a loopback port where no server is expected, so each fetch fails at the
    // connection. The client is declared before the repository that takes its address and is thus
    // destroyed after it.
    pagora::backend::SupabaseClient dead(QStringLiteral("http://127.0.0.1:9"), q(backend->anonKey()),
                                         options);
    runTask(dead.start());
    SupabaseReportsRepository broken(&dead);
    // Runs a task that should fail and gives back its message. Success yields an empty string,
    // which fails the prefix check, and an exception of another type escapes and fails the test.
    auto message = [](auto task) -> QString {
        try {
            runTask(std::move(task));
        } catch (const pagora::Exception &e) {
            return e.toString();
        }
        return {};
    };
    const ReportDateFilter f = ReportDateFilter::defaultPreset();
    struct Case {
        const char *label;
        QString text;
        const char *prefix;
    };
    // The four fetches run here, one after the other, while the array is being initialised.
    const Case cases[] = {
        {"overview", message(broken.fetchOverviewMetrics()), "Exception: Failed to fetch reports overview: "},
        {"borrowing", message(broken.fetchBorrowingActivity(f)),
         "Exception: Failed to fetch borrowing activity: "},
        {"inventory", message(broken.fetchInventoryReports()),
         "Exception: Failed to fetch inventory reports: "},
        {"charges", message(broken.fetchChargesAndClearanceReports(f)),
         "Exception: Failed to fetch charges and clearance reports: "},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(c.text.startsWith(QLatin1String(c.prefix))) << c.label << ": " << c.text.toStdString();
        // The prefix alone is not enough: some text about the cause must follow it.
        EXPECT_GT(c.text.size(), qsizetype(strlen(c.prefix))) << c.label;
    }
}

} // namespace
