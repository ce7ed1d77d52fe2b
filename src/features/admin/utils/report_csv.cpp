/*
 * Builds the CSV text for the charge, inventory and loan reports. Each report supplies its headers
 * and a function that turns one record into a row, and csvOf() does the rest, splitting long lists
 * over the thread pool. Dates become local calendar days through a LocalClock, which is created
 * per chunk because a clock must stay on one thread.
 */
#include "features/admin/utils/report_csv.h"

#include "features/admin/utils/csv_exporter.h"
#include "features/admin/utils/local_clock.h"

#include <QtConcurrent>
#include <utility>

namespace report_csv {

namespace {

QString day(const QDateTime &t, LocalClock &clock)
{
    return clock.localDate(t).toString(Qt::ISODate);
}

// For single dates such as those in a file name; the clock lives for this one call, so nothing is
// cached between calls.
QString day(const QDateTime &t)
{
    LocalClock clock;
    return day(t, clock);
}

// A missing date gives an empty value instead of a date text.
CsvValue day(const std::optional<QDateTime> &t, LocalClock &clock)
{
    return t ? CsvValue(day(*t, clock)) : CsvValue();
}

// The CSV of `items` with `rowOf(item, clock)` for each; long lists are written in chunks on
// the thread pool and joined in order.
template <class T, class RowOf> QString csvOf(const QStringList &headers, const QList<T> &items, RowOf rowOf)
{
    constexpr qsizetype kChunk = 4000;
    // Runs on pool threads for long lists, so rowOf must not change shared state. Capturing by
    // reference works because csvOf() does not return before the chunks are done.
    auto lines = [&items, &rowOf](std::pair<qsizetype, qsizetype> range) {
        LocalClock clock;
        QList<CsvRow> rows;
        rows.reserve(range.second - range.first);
        for (qsizetype i = range.first; i < range.second; ++i)
            rows << rowOf(items.at(i), clock);
        return CsvExporter::generateLines(rows);
    };
    // The header is made once, with no rows, and the chunks carry rows only. The pieces are joined
    // with nothing between them, so the line ends have to come from CsvExporter.
    QString out = CsvExporter::generateCsv(headers, {});
    // Short lists, the empty one included, are written on the calling thread.
    if (items.size() <= kChunk)
        return out + lines({0, items.size()});
    QList<std::pair<qsizetype, qsizetype>> ranges;
    // Half-open ranges: 9000 items give 0-4000, 4000-8000 and 8000-9000.
    for (qsizetype from = 0; from < items.size(); from += kChunk)
        ranges << std::pair{from, std::min(items.size(), from + kChunk)};
    // Blocks until each chunk is done and returns the results in the order of the ranges,
    // whichever finishes first.
    const QList<QString> parts = QtConcurrent::blockingMapped<QList<QString>>(ranges, lines);
    // Adding up the sizes first lets the text grow once instead of being copied again while the
    // parts are appended.
    qsizetype size = out.size();
    for (const QString &part : parts)
        size += part.size();
    out.reserve(size);
    for (const QString &part : parts)
        out += part;
    return out;
}

} // namespace

QString chargesLedger(const QList<ChargeReportRecord> &charges)
{
    return csvOf({QStringLiteral("Book Code"), QStringLiteral("Borrower"), QStringLiteral("Library ID"),
                  QStringLiteral("Role"), QStringLiteral("Amount"), QStringLiteral("Reason"),
                  QStringLiteral("Status"), QStringLiteral("Date")},
                 charges, [](const ChargeReportRecord &c, LocalClock &clock) {
                     return CsvRow{CsvValue(c.accessionNumber.value_or(QString())),
                                   c.fullName,
                                   c.libraryId,
                                   c.role,
                                   c.amount,
                                   c.reason,
                                   c.status,
                                   day(c.date, clock)};
                 });
}

QString inventoryCatalogue(const QList<InventoryTitleItem> &titles)
{
    return csvOf({QStringLiteral("Book Code"), QStringLiteral("Title"), QStringLiteral("Author"),
                  QStringLiteral("Category"), QStringLiteral("Price"), QStringLiteral("Total Copies"),
                  QStringLiteral("Available"), QStringLiteral("Issued"), QStringLiteral("Lost/Damaged")},
                 titles, [](const InventoryTitleItem &t, LocalClock &) {
                     // A title may have several codes, which share one cell. Without them the
                     // category code stands in, and "N/A" if that is empty too.
                     QString code = t.bookCodes.join(QStringLiteral(", "));
                     if (code.isEmpty())
                         code = t.categoryCode;
                     if (code.isEmpty())
                         code = QStringLiteral("N/A");
                     return CsvRow{code,     t.title,     t.author, t.categoryName, t.price,
                                   t.copies, t.available, t.issued, t.lostDamaged};
                 });
}

QString borrowingActivity(const QList<LoanActivityRecord> &loans)
{
    return csvOf({QStringLiteral("Book Code"), QStringLiteral("Book Title"), QStringLiteral("Borrower"),
                  QStringLiteral("Library ID"), QStringLiteral("Role"), QStringLiteral("Issue Date"),
                  QStringLiteral("Due Date"), QStringLiteral("Return Date"), QStringLiteral("Status")},
                 loans, [](const LoanActivityRecord &l, LocalClock &clock) {
                     return CsvRow{l.accessionNumber,
                                   l.title,
                                   l.borrowerName,
                                   l.libraryId,
                                   l.role,
                                   day(l.issueDate, clock),
                                   day(l.dueDate, clock),
                                   day(l.returnDate, clock),
                                   l.status};
                 });
}

QString fileName(const QString &kind, const ReportDateFilter &filter)
{
    // The dates are local days, matching the dates inside the reports, not the UTC days of the
    // filter's instants.
    return QStringLiteral("vesko_") + kind + QLatin1Char('_') + day(filter.start) + QStringLiteral("_to_") +
           day(filter.end) + QStringLiteral(".csv");
}

} // namespace report_csv
