#pragma once

#include "features/admin/models/admin_dashboard_models.h"
#include "features/admin/widgets/dashboard_controls.h"

#include <QWidget>

class AppButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// One Quick Access tile.
struct QuickAction {
    QString label;
    QString subtitle;
    QString icon;
    QString route;
    QColor accent;
};

// The administrator's home page: eight metric cards, Quick Access, the copy distribution and the
// newest audit rows. Passive: it shows what it is given and reports intent.
class AdminDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminDashboardScreen(QWidget *parent = nullptr);

    // The signed-in profile's full name; empty greets "Admin".
    void setProfileName(const QString &name);
    void setMetrics(const DashboardArea<DashboardMetrics> &metrics);
    void setActivity(const DashboardArea<QList<RecentActivityItem>> &activity);
    // "Refreshing..." with the icon turning and the button disabled while set.
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return m_refreshing; }

    static QList<MetricData> metricCards(const DashboardMetrics &m);
    static QList<QuickAction> quickActions();
    // The line under an activity title: type label, then the name, a short id or the id.
    static QString activityTarget(const RecentActivityItem &item);
    // The entry's time in local time, "MMM d, hh:mm a".
    static QString activityTime(const RecentActivityItem &item);
    // "₹" + the amount with 2 decimals, no grouping, + " total".
    static QString unpaidSubtitle(double amount);

    // For tests: the arrangement chosen for the current width, and the texts shown.
    AppButton *refreshButton() const { return m_refresh; }
    int metricsPerLine() const { return m_metricsPerLine; }
    bool lowerInTwoColumns() const { return m_twoColumns; }
    int tilesPerLine() const { return m_tilesPerLine; }
    bool circlesBesideBars() const { return m_circlesBeside; }
    QStringList texts() const;

signals:
    void refreshRequested();
    void retryMetricsRequested();
    void retryActivityRequested();
    void navigateRequested(const QString &route);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void buildHeader();
    void updateHeader();
    QWidget *buildMetrics(int width);
    QWidget *buildQuickAccess(int width);
    QWidget *buildDistribution(const DashboardMetrics &m, int width);
    QWidget *buildActivity();
    int contentWidth() const;
    int layoutKey(int width) const;

    QString m_name;
    DashboardArea<DashboardMetrics> m_metrics;
    DashboardArea<QList<RecentActivityItem>> m_activity;
    bool m_refreshing = false;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    QWidget *m_header = nullptr;
    bool m_dark = false;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_page = nullptr;
    QLabel *m_greeting = nullptr;
    QLabel *m_live = nullptr;
    AppButton *m_refresh = nullptr;
    int m_metricsPerLine = 0;
    bool m_twoColumns = false;
    int m_tilesPerLine = 0;
    bool m_circlesBeside = false;
    int m_key = -1;
    bool m_rebuildQueued = false;
};
