#pragma once

#include "features/admin/models/report_models.h"
#include "features/admin/widgets/dashboard_controls.h"

#include <QWidget>

class QBoxLayout;

class AppButton;
class QLabel;
class QScrollArea;
class QTabBar;
class QVBoxLayout;

// One summary card of the reports page.
struct KpiData {
    QString label;
    QString value;
    QString subtitle;
    QString icon;
    QColor color;
    bool highlighted = false;
};

// "Reports & Analytics Dashboard": the summary cards and four report tabs over the chosen period,
// with Refresh, the period chips and three CSV exports. Passive.
class AdminReportsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminReportsScreen(QWidget *parent = nullptr);

    void setFilter(const ReportDateFilter &filter);
    const ReportDateFilter &filter() const { return m_filter; }
    void setOverview(const DashboardArea<ReportsOverviewMetrics> &overview);
    void setBorrowing(const DashboardArea<BorrowingActivityMetrics> &borrowing);
    void setInventory(const DashboardArea<InventoryReportsMetrics> &inventory);
    void setCharges(const DashboardArea<ChargesClearanceReportsMetrics> &charges);
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return m_refreshing; }
    // Every export button shows "Saving to Downloads..." while set.
    void setExporting(bool exporting);
    bool isExporting() const { return m_exporting; }
    int currentTab() const;
    void setCurrentTab(int index);

    // Whole rupees with "₹", grouped by the default locale.
    static QString rupees(double amount);
    // The export buttons of the current tab ("borrowing_activity", ...), for tests.
    AppButton *exportButton() const { return m_export; }
    AppButton *refreshButton() const { return m_refresh; }
    int kpiColumns() const { return m_kpiColumns; }
    // The title block and the controls on one row (from 850 wide), else the controls below.
    bool headerInOneRow() const { return m_headerInOneRow; }
    QStringList texts() const;

signals:
    void refreshRequested();
    void presetChosen(ReportTimePreset preset);
    void customRangeRequested();
    // kind: "borrowing_activity", "inventory_catalogue" or "charges_ledger".
    void exportRequested(const QString &kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildHeader();
    void styleTabs();
    void rebuild();
    void updateHeader();
    void arrangeHeader(bool oneRow);
    QWidget *buildKpis(int width);
    QWidget *buildTab(int width);
    QWidget *overviewTab(const ReportsOverviewMetrics &m, int width);
    QWidget *borrowingTab(const BorrowingActivityMetrics &m);
    QWidget *inventoryTab(const InventoryReportsMetrics &m);
    QWidget *chargesTab(const ChargesClearanceReportsMetrics &m);
    AppButton *exportButtonFor(const QString &label, const QString &kind, bool enabled);
    int contentWidth() const;

    ReportDateFilter m_filter = ReportDateFilter::defaultPreset();
    DashboardArea<ReportsOverviewMetrics> m_overview;
    DashboardArea<BorrowingActivityMetrics> m_borrowing;
    DashboardArea<InventoryReportsMetrics> m_inventory;
    DashboardArea<ChargesClearanceReportsMetrics> m_charges;
    bool m_refreshing = false;
    QBoxLayout *m_headerRow = nullptr;
    QWidget *m_headerTitles = nullptr;
    QWidget *m_headerControls = nullptr;
    bool m_headerInOneRow = true;
    bool m_exporting = false;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    QWidget *m_header = nullptr;
    bool m_dark = false;
    bool m_rebuildQueued = false;
    QVBoxLayout *m_page;
    QWidget *m_body = nullptr;
    QTabBar *m_tabs;
    AppButton *m_refresh;
    QList<AppButton *> m_chips;
    AppButton *m_custom;
    AppButton *m_export = nullptr;
    int m_kpiColumns = 0;
    int m_width = -1;
};
