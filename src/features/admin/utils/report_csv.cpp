#include "features/admin/utils/report_csv.h"

#include "features/admin/utils/csv_exporter.h"

namespace report_csv {

namespace {

QString day(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

CsvValue day(const std::optional<QDateTime> &t)
{
    return t ? CsvValue(day(*t)) : CsvValue();
}

} // namespace

QString chargesLedger(const QList<ChargeReportRecord> &charges)
{
    QList<CsvRow> rows;
    rows.reserve(charges.size());
    for (const ChargeReportRecord &c : charges)
        rows << CsvRow{CsvValue(c.accessionNumber.value_or(QString())),
                       c.fullName,
                       c.libraryId,
                       c.role,
                       c.amount,
                       c.reason,
                       c.status,
                       day(c.date)};
    return CsvExporter::generateCsv({QStringLiteral("Book Code"), QStringLiteral("Borrower"),
                                     QStringLiteral("Library ID"), QStringLiteral("Role"),
                                     QStringLiteral("Amount"), QStringLiteral("Reason"),
                                     QStringLiteral("Status"), QStringLiteral("Date")},
                                    rows);
}

QString inventoryCatalogue(const QList<InventoryTitleItem> &titles)
{
    QList<CsvRow> rows;
    rows.reserve(titles.size());
    for (const InventoryTitleItem &t : titles) {
        QString code = t.bookCodes.join(QStringLiteral(", "));
        if (code.isEmpty())
            code = t.categoryCode;
        if (code.isEmpty())
            code = QStringLiteral("N/A");
        rows << CsvRow{code,     t.title,     t.author, t.categoryName, t.price,
                       t.copies, t.available, t.issued, t.lostDamaged};
    }
    return CsvExporter::generateCsv(
        {QStringLiteral("Book Code"), QStringLiteral("Title"), QStringLiteral("Author"),
         QStringLiteral("Category"), QStringLiteral("Price"), QStringLiteral("Total Copies"),
         QStringLiteral("Available"), QStringLiteral("Issued"), QStringLiteral("Lost/Damaged")},
        rows);
}

QString borrowingActivity(const QList<LoanActivityRecord> &loans)
{
    QList<CsvRow> rows;
    rows.reserve(loans.size());
    for (const LoanActivityRecord &l : loans)
        rows << CsvRow{l.accessionNumber, l.title,        l.borrowerName,    l.libraryId, l.role,
                       day(l.issueDate),  day(l.dueDate), day(l.returnDate), l.status};
    return CsvExporter::generateCsv(
        {QStringLiteral("Book Code"), QStringLiteral("Book Title"), QStringLiteral("Borrower"),
         QStringLiteral("Library ID"), QStringLiteral("Role"), QStringLiteral("Issue Date"),
         QStringLiteral("Due Date"), QStringLiteral("Return Date"), QStringLiteral("Status")},
        rows);
}

QString fileName(const QString &kind, const ReportDateFilter &filter)
{
    return QStringLiteral("vesko_") + kind + QLatin1Char('_') + day(filter.start) + QStringLiteral("_to_") +
           day(filter.end) + QStringLiteral(".csv");
}

} // namespace report_csv
