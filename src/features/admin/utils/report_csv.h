#pragma once

#include "features/admin/models/report_models.h"

#include <QString>

// The CSV texts of the three report exports and their file names.
namespace report_csv {

QString chargesLedger(const QList<ChargeReportRecord> &charges);
QString inventoryCatalogue(const QList<InventoryTitleItem> &titles);
QString borrowingActivity(const QList<LoanActivityRecord> &loans);
// "vesko_" + kind + "_" + start + "_to_" + end + ".csv", both dates local yyyy-MM-dd.
QString fileName(const QString &kind, const ReportDateFilter &filter);

} // namespace report_csv
