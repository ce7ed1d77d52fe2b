/*
 * Declares a passive page widget that is driven by three stored area states and answers through
 * signals. Each data setter receives a whole SessionsAreaState, so the kind, value and error text
 * of an area change together. The rebuild methods take no arguments, which means they draw on the
 * stored m_metrics, m_sessions and m_schedules and can run again without new data. User intent
 * leaves through the signals, with a confirmation step before a deletion is reported.
 */
#pragma once

#include "core/widgets/confirm_overlay.h"
#include "features/admin/models/session_models.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class AppButton;
class QComboBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
class QGridLayout;

// What one area of the screen shows: placeholders, an error text or a value.
template <class T> struct SessionsAreaState {
    // Kind says which of the other fields counts: value for data, error for error, neither for
    // loading. An empty list passed to of() is still data, so an area with no sessions stays
    // distinct from one that is loading.
    enum class Kind { loading, error, data };
    Kind kind = Kind::loading;
    T value{};
    QString error; // the error's full text form

    static SessionsAreaState loading() { return {}; }
    // The braces fill the fields in declaration order (kind, value, error), so reordering the
    // fields means changing failed() and of() too. T{} requires T to be default constructible.
    static SessionsAreaState failed(QString text) { return {Kind::error, T{}, std::move(text)}; }
    static SessionsAreaState of(T v) { return {Kind::data, std::move(v), {}}; }
};

// The staff page of opening hours and library sessions: counters, the dated sessions with their
// filters and the weekly schedules. Passive: it shows what it is given and reports intent.
class AdminSessionsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminSessionsScreen(QWidget *parent = nullptr);

    void setMetrics(const SessionsAreaState<SessionsMetrics> &state);
    void setSessions(const SessionsAreaState<QList<LibrarySessionItem>> &state);
    void setSchedules(const SessionsAreaState<QList<LibraryOpeningSchedule>> &state);
    void setFilter(const SessionFilter &filter);
    // Refresh shows "Refreshing..." and is disabled while set.
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return m_refreshing; }

    int currentTab() const;
    void setCurrentTab(int index);

    // Asks for confirmation, then reports deleteSessionConfirmed / deleteScheduleConfirmed.
    void confirmDeleteSession(const LibrarySessionItem &session);
    void confirmDeleteSchedule(const LibraryOpeningSchedule &schedule);

    // For tests: the parts and the layout each area chose for its width.
    AppButton *refreshButton() const { return m_refresh; }
    AppButton *expiryButton() const { return m_expiry; }
    AppButton *generateButton() const { return m_generate; }
    QComboBox *statusPicker() const { return m_statusPicker; }
    QComboBox *typePicker() const { return m_typePicker; }
    // m_confirmation is a QPointer, so this gives null once the overlay has been destroyed, not a
    // dangling pointer. The conversion needs the complete ConfirmOverlay type, hence its include
    // above.
    ConfirmOverlay *openConfirmation() const { return m_confirmation; }
    QWidget *sessionsArea() const { return m_sessionsArea; }
    QWidget *schedulesArea() const { return m_schedulesArea; }
    QWidget *headerArea() const { return m_header; }
    QWidget *metricsArea() const { return m_metricsArea; }
    QWidget *toolbarArea() const { return m_toolbar; }
    bool headerIsWide() const { return m_headerWide; }
    int metricColumns() const { return m_metricColumns; }
    int metricCardWidth() const { return m_metricCardWidth; }
    bool toolbarIsWide() const { return m_toolbarWide; }
    bool sessionsAsTable() const { return m_sessionsTable; }
    bool schedulesAsTable() const { return m_schedulesTable; }
    // The texts shown in an area, in order (labels only), for tests.
    static QStringList textsIn(const QWidget *area);

signals:
    void refreshRequested();
    void expiryRequested();
    void generateRequested();
    void addSessionRequested();
    void editSessionRequested(const LibrarySessionItem &session);
    void addScheduleRequested();
    void editScheduleRequested(const LibraryOpeningSchedule &schedule);
    void statusFilterChosen(std::optional<SessionStatus> status);
    // Three states: empty, true and false. Receivers must test has_value() first, because an
    // optional holding false still counts as true in a condition.
    void typeFilterChosen(std::optional<bool> isRegular);
    void deleteSessionConfirmed(const LibrarySessionItem &session);
    void deleteScheduleConfirmed(const LibraryOpeningSchedule &schedule);
    void retrySessionsRequested();
    void retrySchedulesRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCanvasHeader();
    QWidget *buildTabPanel();
    QWidget *buildSessionsTab();
    QWidget *buildSchedulesTab();
    void layoutHeader();
    void layoutMetrics();
    void layoutToolbar();
    void rebuildMetrics();
    void rebuildSessions();
    void rebuildSchedules();
    QWidget *buildSessionsTable(const QList<LibrarySessionItem> &sessions);
    QWidget *buildSessionCard(const LibrarySessionItem &session);
    QWidget *buildSchedulesTable(const QList<LibraryOpeningSchedule> &schedules);
    QWidget *buildScheduleCard(const LibraryOpeningSchedule &schedule);
    QWidget *buildEmptyState(const QString &title, const QString &message);
    // retry points to a member without parameters. A signal such as retrySessionsRequested fits,
    // as signals are ordinary member functions; editSessionRequested, which takes an argument,
    // does not.
    QWidget *buildErrorCard(const QString &message, void (AdminSessionsScreen::*retry)());
    QWidget *buildLoadingList();
    // onYes takes no arguments, so the session or schedule to report has to travel inside the
    // callback, as a copy if the caller's object may be gone by the time of the answer.
    void openConfirmationOverlay(const QString &title, const QString &text, std::function<void()> onYes);

    SessionsAreaState<SessionsMetrics> m_metrics;
    SessionsAreaState<QList<LibrarySessionItem>> m_sessions;
    SessionsAreaState<QList<LibraryOpeningSchedule>> m_schedules;
    bool m_refreshing = false;

    QWidget *m_header = nullptr;
    QWidget *m_titleBlock = nullptr;
    QWidget *m_buttons = nullptr;
    AppButton *m_refresh = nullptr;
    AppButton *m_expiry = nullptr;
    AppButton *m_generate = nullptr;
    QWidget *m_metricsArea = nullptr;
    QList<QWidget *> m_metricCards;
    QTabBar *m_tabs = nullptr;
    // QTabBar holds no pages of its own, so its index and that of this stack have to be kept
    // equal.
    QStackedWidget *m_tabBodies = nullptr;
    QWidget *m_toolbar = nullptr;
    QWidget *m_statusBox = nullptr;
    QWidget *m_typeBox = nullptr;
    QComboBox *m_statusPicker = nullptr;
    QComboBox *m_typePicker = nullptr;
    AppButton *m_addSession = nullptr;
    QWidget *m_sessionsArea = nullptr;
    QWidget *m_schedulesArea = nullptr;
    QPointer<ConfirmOverlay> m_confirmation;

    bool m_headerWide = false;
    int m_metricColumns = 0;
    int m_metricCardWidth = 0;
    bool m_toolbarWide = false;
    bool m_sessionsTable = false;
    bool m_schedulesTable = false;
    bool m_layoutsReady = false;
};
