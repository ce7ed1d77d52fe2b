#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The period presets of the reports, in display order.
enum class ReportTimePreset { today, last7Days, last30Days, thisMonth, custom };

namespace ReportTimePresets {
// "ReportTimePreset.today" ...
QString text(ReportTimePreset preset);
// The header chip: "Today", "7 Days", "30 Days", "This Month", "Custom".
QString chipLabel(ReportTimePreset preset);
// The period in report titles: "Today", "Last 7 Days", "Last 30 Days", "This Month", "Custom Range".
QString periodName(ReportTimePreset preset);
} // namespace ReportTimePresets

// The clock of the report periods; tests set it.
namespace ReportClock {
QDateTime now();
// An empty function goes back to the system clock.
void setForTesting(std::function<QDateTime()> clock);
} // namespace ReportClock

// The period of the period reports: two local instants, start at local midnight of the first day
// (exact-duration presets may lie an hour off across a DST change), end at 23:59:59.999 local.
struct ReportDateFilter {
    ReportTimePreset preset = ReportTimePreset::last30Days;
    QDateTime start;
    QDateTime end;

    static ReportDateFilter fromPreset(ReportTimePreset preset, std::optional<QDateTime> customStart = {},
                                       std::optional<QDateTime> customEnd = {});
    static ReportDateFilter defaultPreset() { return fromPreset(ReportTimePreset::last30Days); }
    // "Feb 14, 2025 – Mar 15, 2025".
    QString rangeText() const;
};

struct MostBorrowedTitleItem {
    QString title;
    QString author;
    std::optional<QString> category;
    int count = 0;
};

struct DailyLoanActivityItem {
    QDateTime date; // local midnight
    int issues = 0;
};

struct LoanActivityRecord {
    QString accessionNumber;
    QString title;
    QString borrowerName;
    QString libraryId;
    QString role;
    QDateTime issueDate;
    std::optional<QDateTime> dueDate;
    std::optional<QDateTime> returnDate;
    QString status;
};

struct BorrowingActivityMetrics {
    int totalIssues = 0;
    int totalReturns = 0;
    int studentIssues = 0;
    int facultyIssues = 0;
    QList<MostBorrowedTitleItem> topTitles;
    QList<DailyLoanActivityItem> dailyActivity;
    QList<LoanActivityRecord> loans;
};

struct ReportsOverviewMetrics {
    int totalTitles = 0;
    int totalCopies = 0;
    int availableCopies = 0;
    int issuedCopies = 0;
    int reservedCopies = 0;
    int lostCopies = 0;
    int damagedCopies = 0;
    double inventoryValue = 0;
    int activeStudents = 0;
    int activeFaculty = 0;
    int activeMembers = 0;
    int activeLoans = 0;
    int totalReservations = 0;
    int pendingReservations = 0;
    int readyReservations = 0;
    double unpaidAmount = 0;
    int unpaidCount = 0;
    double paidAmount = 0;
    int approvedClearances = 0;
};

struct ChargeReportRecord {
    QString fullName;
    QString libraryId;
    QString role;
    std::optional<QString> accessionNumber;
    double amount = 0;
    QString reason;
    QString status;
    QDateTime date;
};

struct ChargesClearanceReportsMetrics {
    double unpaidAmount = 0;
    double paidAmount = 0;
    double lostFeesAmount = 0;
    double damageFeesAmount = 0;
    double otherFeesAmount = 0;
    int approvedClearances = 0;
    int pendingClearances = 0;
    int rejectedClearances = 0;
    int membersWithDues = 0;
    QList<ChargeReportRecord> charges; // every charge of the period, newest first
};

struct CategoryInventoryItem {
    QString name;
    QString code;
    int copies = 0;
    int titles = 0;
    double value = 0;
};

struct InventoryTitleItem {
    QString title;
    QString author;
    QString categoryName;
    QString categoryCode;
    double price = 0;
    int copies = 0;
    int available = 0;
    int issued = 0;
    int lostDamaged = 0;
    QStringList bookCodes;
};

struct InventoryReportsMetrics {
    QList<CategoryInventoryItem> categories;
    int titlesWithMultipleCopies = 0;
    int titlesWithoutCopies = 0;
    int lostCopies = 0;
    int damagedCopies = 0;
    double totalValue = 0;
    QList<InventoryTitleItem> titles;
};
