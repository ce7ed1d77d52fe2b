#pragma once

#include "features/admin/models/circulation_models.h"
#include "features/admin/models/session_models.h"
#include "features/admin/widgets/dashboard_controls.h"

#include <QDate>
#include <QWidget>

class AppButton;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The librarian's home page: the day's desk figures, the ready-reservations banner, the copy
// distribution, today's session and the circulation gauge. Passive.
class LibrarianDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit LibrarianDashboardScreen(QWidget *parent = nullptr);

    void setSummary(const DashboardArea<CirculationSummary> &summary);
    // The desk's current page of reservations; none while it is not loaded or failed.
    void setReservations(const std::optional<ReservationsResult> &reservations);
    void setSessions(const DashboardArea<QList<LibrarySessionItem>> &sessions);
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return m_refreshing; }
    // The day the header names and today's session is looked up for.
    void setToday(QDate today);

    // "—" when none or not loaded.
    static QString pendingHolds(const std::optional<ReservationsResult> &reservations);
    // "1 Reservation Ready for Member Collection", "2 Reservations ...".
    static QString bannerText(int ready);
    // The first session of the list that starts on `today`.
    static std::optional<LibrarySessionItem> todaysSession(const QList<LibrarySessionItem> &sessions,
                                                           QDate today);

    AppButton *refreshButton() const { return m_refresh; }
    int metricsPerLine() const { return m_metricsPerLine; }
    bool lowerInTwoColumns() const { return m_twoColumns; }
    bool circlesBesideBars() const { return m_circlesBeside; }
    bool bannerShown() const { return m_bannerShown; }
    // The title block and the controls on one row while both fit, else the controls below.
    bool headerInOneRow() const { return m_headerInOneRow; }
    QWidget *headerTitles() const { return m_headerTitles; }
    QWidget *headerControls() const { return m_headerControls; }
    QStringList texts() const;

signals:
    void refreshRequested();
    void navigateRequested(const QString &route);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildHeader();
    void arrangeHeader(bool oneRow);
    int headerRowWidth() const;
    void rebuild();
    void updateHeader();
    QWidget *buildMetrics(int width);
    QWidget *buildBanner(int ready);
    QWidget *buildDistribution(const CirculationSummary &s, int width);
    QWidget *buildSession();
    QWidget *buildGauge();
    int contentWidth() const;
    int layoutKey(int width) const;

    DashboardArea<CirculationSummary> m_summary;
    std::optional<ReservationsResult> m_reservations;
    DashboardArea<QList<LibrarySessionItem>> m_sessions;
    QDate m_today = QDate::currentDate();
    bool m_refreshing = false;
    QScrollArea *m_scroll;
    QVBoxLayout *m_page;
    QWidget *m_content = nullptr;
    QWidget *m_header = nullptr;
    QBoxLayout *m_headerRow = nullptr;
    QWidget *m_headerTitles = nullptr;
    QWidget *m_headerControls = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    bool m_headerInOneRow = true;
    bool m_dark = false;
    QWidget *m_body = nullptr;
    QLabel *m_dateChip = nullptr;
    AppButton *m_refresh = nullptr;
    int m_metricsPerLine = 0;
    bool m_twoColumns = false;
    bool m_circlesBeside = false;
    bool m_bannerShown = false;
    int m_key = -1;
    bool m_rebuildQueued = false;
};
