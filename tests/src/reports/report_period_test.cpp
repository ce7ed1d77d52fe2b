// The report period under TZ=Asia/Kolkata on a set clock, the bound texts sent to the backend,
// and the three export texts read back by Python's csv module.
#include "features/admin/models/report_models.h"
#include "features/admin/providers/reports_provider.h"
#include "features/admin/repositories/reports_repository.h"
#include "features/admin/utils/report_csv.h"

#include "qt_print.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a time in the process's local zone; with just a date it is midnight, which is how the
// expected starts are written.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

class ReportPeriodTest : public ::testing::Test {
protected:
    // The lambda keeps its own copy of now, since it is called after this function has returned.
    // Call this before building a filter, because presets take their dates from the clock at that
    // moment.
    void SetNow(const QDateTime &now)
    {
        ReportClock::setForTesting([now] { return now; });
    }
    // An empty function takes the set clock away, so later tests do not inherit its time.
    void TearDown() override { ReportClock::setForTesting({}); }
};

TEST_F(ReportPeriodTest, PresetsOnTheFifteenthOfMarch)
{
    // The expected UTC texts in this fixture hold only in this zone, so a wrong setting stops the
    // test at once.
    ASSERT_EQ(qgetenv("TZ"), QByteArray("Asia/Kolkata"));
    SetNow(local(2025, 3, 15, 10, 20));
    struct Case {
        const char *label;
        ReportDateFilter filter;
        QDateTime start, end;
    };
    const QDateTime endToday = local(2025, 3, 15, 23, 59, 59, 999);
    // Presets count today as one of their days: seven days back from 15 March start on the 9th,
    // and thirty start on 14 February. A custom range without a start goes a full 30 days back
    // from the clock's day, to 13 February, and not from the given end of 10 March. An end before
    // the start is not swapped.
    const Case cases[] = {
        {"default is the last 30 days", ReportDateFilter::defaultPreset(), local(2025, 2, 14), endToday},
        {"today", ReportDateFilter::fromPreset(ReportTimePreset::today), local(2025, 3, 15), endToday},
        {"last 7 days", ReportDateFilter::fromPreset(ReportTimePreset::last7Days), local(2025, 3, 9),
         endToday},
        {"this month", ReportDateFilter::fromPreset(ReportTimePreset::thisMonth), local(2025, 3, 1),
         endToday},
        {"custom normalised to whole days",
         ReportDateFilter::fromPreset(ReportTimePreset::custom, local(2025, 5, 3, 16, 45),
                                      local(2025, 5, 5, 8, 0)),
         local(2025, 5, 3), local(2025, 5, 5, 23, 59, 59, 999)},
        {"custom with only an end starts 30 days before midnight",
         ReportDateFilter::fromPreset(ReportTimePreset::custom, std::nullopt, local(2025, 3, 10)),
         local(2025, 2, 13), local(2025, 3, 10, 23, 59, 59, 999)},
        {"custom with an end before the start keeps the order",
         ReportDateFilter::fromPreset(ReportTimePreset::custom, local(2025, 3, 10), local(2025, 3, 2)),
         local(2025, 3, 10), local(2025, 3, 2, 23, 59, 59, 999)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.filter.start, c.start) << c.label;
        EXPECT_EQ(c.filter.end, c.end) << c.label;
    }
    // Five past midnight here is still 28 February in UTC, so a month start worked out in UTC
    // would land in the wrong month.
    SetNow(local(2025, 3, 1, 0, 5));
    const ReportDateFilter first = ReportDateFilter::fromPreset(ReportTimePreset::thisMonth);
    EXPECT_EQ(first.start.date(), first.end.date());
}

TEST_F(ReportPeriodTest, TodayReachesTheBackendInUtc)
{
    SetNow(local(2025, 6, 10, 12, 0));
    const ReportDateFilter today = ReportDateFilter::fromPreset(ReportTimePreset::today);
    // The zone is 5:30 ahead of UTC, so local midnight on 10 June is 18:30 on the 9th. The end of
    // the day, 23:59:59.999, becomes 18:29:59.999 on the 10th, with its milliseconds kept.
    EXPECT_EQ(SupabaseReportsRepository::boundText(today.start), QStringLiteral("2025-06-09T18:30:00.000Z"));
    EXPECT_EQ(SupabaseReportsRepository::boundText(today.end), QStringLiteral("2025-06-10T18:29:59.999Z"));
    // The display text uses local dates, so both ends read Jun 10 although the start falls on the
    // 9th in UTC.
    EXPECT_EQ(today.rangeText(), QStringLiteral("Jun 10, 2025 – Jun 10, 2025"));
}

TEST_F(ReportPeriodTest, NotifierRecomputesFromTheClock)
{
    pagora::state::Container c;
    SetNow(local(2025, 3, 15, 10, 20));
    int changes = 0;
    auto sub = c.watch(reportDateFilterProvider, [&changes](const ReportDateFilter &) { ++changes; });
    EXPECT_EQ(c.read(reportDateFilterProvider).preset, ReportTimePreset::last30Days);
    c.notifier(reportDateFilterProvider).setPreset(ReportTimePreset::last30Days);
    // One setPreset has run so far, so the other call counted here belongs to the first value the
    // watcher received.
    EXPECT_EQ(changes, 2); // the same chip again is a change
    // Moves the clock past midnight, to show that setPreset works out its dates anew and does not
    // reuse those of the 15th.
    SetNow(local(2025, 3, 16, 0, 1));
    c.notifier(reportDateFilterProvider).setPreset(ReportTimePreset::today);
    EXPECT_EQ(c.read(reportDateFilterProvider).start, local(2025, 3, 16));
    // Setting a range also switches the preset to custom, and the 09:00 times are widened to whole
    // days.
    c.notifier(reportDateFilterProvider).setCustomRange(local(2025, 1, 2, 9), local(2025, 1, 4, 9));
    EXPECT_EQ(c.read(reportDateFilterProvider).preset, ReportTimePreset::custom);
    EXPECT_EQ(c.read(reportDateFilterProvider).end, local(2025, 1, 4, 23, 59, 59, 999));
}

TEST_F(ReportPeriodTest, FileNames)
{
    SetNow(local(2025, 3, 20, 15, 0));
    // The name carries the filter's local start and end dates. For this month the end is today,
    // the 20th, and not the last day of March.
    EXPECT_EQ(report_csv::fileName(QStringLiteral("inventory_catalogue"),
                                   ReportDateFilter::fromPreset(ReportTimePreset::thisMonth)),
              QStringLiteral("vesko_inventory_catalogue_2025-03-01_to_2025-03-20.csv"));
    SetNow(local(2025, 3, 15, 10, 20));
    EXPECT_EQ(report_csv::fileName(QStringLiteral("charges_ledger"), ReportDateFilter::defaultPreset()),
              QStringLiteral("vesko_charges_ledger_2025-02-14_to_2025-03-15.csv"));
}

// The rows Python's csv module reads from `text`.
QJsonArray pythonRows(const QString &text)
{
    // The directory and the file in it are removed when this function returns, after Python has
    // finished.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    // Closing flushes the buffered text to disk before Python opens the file.
    f.close();
    QProcess py;
    // The arguments go to Python as a list without a shell, so the path needs no quoting. Opening
    // with newline='' leaves line endings to the csv module, as they were written.
    py.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv,json,sys\nwith open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                        "    print(json.dumps(list(csv.reader(f))))"),
         path});
    py.waitForFinished(20000);
    // If Python is absent, fails or takes longer than 20 seconds, the output does not parse and
    // the array is empty. The size assertions in the test then stop it before rows are compared.
    return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}

// Python's reader yields each field as a string, so toString loses nothing. An index past the end
// gives an empty list.
QStringList row(const QJsonArray &rows, int i)
{
    QStringList out;
    for (const QJsonValue &v : rows.at(i).toArray())
        out << v.toString();
    return out;
}

TEST(ReportCsv, ThreeExportsReadBackByPython)
{
    ChargeReportRecord charge;
    // Holds both a formula start and double quotes. Reading back undoes the quoting but not the
    // apostrophe, which therefore shows in the expected row.
    charge.fullName = QStringLiteral("=HYPERLINK(\"x\")");
    charge.libraryId = QStringLiteral("2025lib7");
    charge.role = QStringLiteral("STUDENT");
    charge.amount = 50;
    charge.reason = QStringLiteral("Lost, water damage");
    charge.status = QStringLiteral("UNPAID");
    charge.date = local(2025, 3, 15, 23, 30);
    // A copy of the first charge, so just the name, the book code and the amount differ.
    ChargeReportRecord refund = charge;
    refund.fullName = QStringLiteral("Asha Rao");
    refund.accessionNumber = QStringLiteral("CS-0001");
    refund.amount = 12.5;
    const QJsonArray charges = pythonRows(report_csv::chargesLedger({charge, refund}));
    // The header line and two charges.
    ASSERT_EQ(charges.size(), 3);
    EXPECT_EQ(row(charges, 0), QStringList({"Book Code", "Borrower", "Library ID", "Role", "Amount", "Reason",
                                            "Status", "Date"}));
    EXPECT_EQ(row(charges, 1), QStringList({"", "'=HYPERLINK(\"x\")", "2025lib7", "STUDENT", "50.0",
                                            "Lost, water damage", "UNPAID", "2025-03-15"}));
    EXPECT_EQ(row(charges, 2).at(0), QStringLiteral("CS-0001"));
    EXPECT_EQ(row(charges, 2).at(4), QStringLiteral("12.5"));

    InventoryTitleItem two;
    two.title = QStringLiteral("Dune");
    two.author = QStringLiteral("Herbert");
    two.categoryName = QStringLiteral("Fiction");
    two.categoryCode = QStringLiteral("FIC");
    two.price = 250;
    two.copies = 2;
    two.available = 1;
    two.issued = 1;
    two.bookCodes = {QStringLiteral("A-1"), QStringLiteral("A-2")};
    // The first column has a fallback chain: the joined book codes, then the category code, then
    // N/A. This item has no codes and shows FIC; the next one lacks the category code too and
    // shows N/A.
    InventoryTitleItem none = two;
    none.bookCodes = {};
    none.copies = none.available = none.issued = 0;
    InventoryTitleItem bare = none;
    bare.categoryCode = QString();
    const QString inventory = report_csv::inventoryCatalogue({two, none, bare});
    // Checked on the raw text, because Python strips the quotes. The codes are joined with a
    // comma, so without quotes they would split into two columns.
    EXPECT_TRUE(inventory.contains(QStringLiteral("\n\"A-1, A-2\",Dune,")));
    const QJsonArray titles = pythonRows(inventory);
    ASSERT_EQ(titles.size(), 4);
    EXPECT_EQ(row(titles, 0).size(), 9);
    EXPECT_EQ(row(titles, 1),
              QStringList({"A-1, A-2", "Dune", "Herbert", "Fiction", "250.0", "2", "1", "1", "0"}));
    EXPECT_EQ(row(titles, 2).at(0), QStringLiteral("FIC"));
    EXPECT_EQ(row(titles, 3).at(0), QStringLiteral("N/A"));

    LoanActivityRecord loan;
    loan.accessionNumber = QStringLiteral("CS-0001");
    loan.title = QStringLiteral("Dune");
    // This name begins with a minus and gets the apostrophe, while the lone "-" used as the
    // library id below stays bare.
    loan.borrowerName = QStringLiteral("-Rao");
    loan.libraryId = QStringLiteral("-");
    loan.role = QStringLiteral("FACULTY");
    loan.issueDate = local(2025, 3, 1, 9);
    loan.dueDate = local(2025, 3, 15, 9);
    loan.status = QStringLiteral("ACTIVE");
    const QJsonArray loans = pythonRows(report_csv::borrowingActivity({loan}));
    ASSERT_EQ(loans.size(), 2);
    // The 09:00 times are dropped, leaving dates only. The field after the due date is blank, as
    // the loan was given no further date.
    EXPECT_EQ(row(loans, 1), QStringList({"CS-0001", "Dune", "'-Rao", "-", "FACULTY", "2025-03-01",
                                          "2025-03-15", "", "ACTIVE"}));
}

} // namespace
