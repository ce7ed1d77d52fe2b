#pragma once

#include "core/widgets/confirm_overlay.h"
#include "features/admin/models/admin_notification_models.h"

#include <QPointer>
#include <QWidget>

class AppButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// What one area of the notifications page shows: a placeholder, an error text or a value.
template <class T> struct NotificationsAreaState {
    enum class Kind { loading, error, data };
    Kind kind = Kind::loading;
    T value{};
    QString error; // shown as given

    static NotificationsAreaState loading() { return {}; }
    static NotificationsAreaState failed(QString text) { return {Kind::error, T{}, std::move(text)}; }
    static NotificationsAreaState of(T v) { return {Kind::data, std::move(v), {}}; }
};

// The administrators' page of every member notification: counters, filters, one feed page with
// its pager, deletion and the entry to announcements. Passive: it shows what it is given and
// reports intent.
class AdminNotificationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminNotificationsScreen(QWidget *parent = nullptr);

    void setMetrics(const NotificationsAreaState<AdminNotificationMetrics> &state);
    void setFeed(const NotificationsAreaState<QList<AdminNotificationFeedItem>> &state);
    void setFilter(const AdminNotificationFilter &filter);
    // Refresh reads "Refreshing..." and is disabled while set.
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return m_refreshing; }

    // Asks (outside clicks ignored); "Delete Permanently" reports deleteConfirmed.
    void confirmDelete(const AdminNotificationFeedItem &item);

    // For tests.
    AppButton *refreshButton() const { return m_refresh; }
    AppButton *composeButton() const { return m_compose; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *typePicker() const { return m_type; }
    QComboBox *rolePicker() const { return m_role; }
    QComboBox *readPicker() const { return m_read; }
    AppButton *previousButton() const { return m_previous; }
    AppButton *nextButton() const { return m_next; }
    QLabel *pageLabel() const { return m_pageLabel; }
    QWidget *pager() const { return m_pager; }
    QWidget *feedArea() const { return m_feedArea; }
    QWidget *metricsArea() const { return m_metricsArea; }
    ConfirmOverlay *openConfirmation() const { return m_confirmation; }
    bool headerIsWide() const { return m_headerWide; }
    int metricColumns() const { return m_metricColumns; }
    int metricCardWidth() const { return m_metricCardWidth; }
    // The feed rows shown, in order.
    QList<QWidget *> feedRows() const { return m_rows; }
    // The label texts inside a widget, in order.
    static QStringList textsIn(const QWidget *area);
    // "dd MMM yyyy, hh:mm a".
    static QString timeText(const QDateTime &t);

    // The type menu: label and value ("All Types": none).
    static QList<std::pair<QString, std::optional<QString>>> typeChoices();

signals:
    void refreshRequested();
    void composeRequested();
    void searchChanged(const QString &text);
    void typeChosen(std::optional<QString> type);
    void roleChosen(std::optional<QString> role);
    void readFilterChosen(std::optional<bool> isRead);
    void pageRequested(int page);
    // withDelete: opened by "View Details", which offers deletion.
    void detailsRequested(const AdminNotificationFeedItem &item, bool withDelete);
    void deleteConfirmed(const AdminNotificationFeedItem &item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildToolbar();
    void layoutHeader();
    void layoutMetrics();
    void rebuildMetrics();
    void rebuildFeed();
    QWidget *buildRow(const AdminNotificationFeedItem &item);

    NotificationsAreaState<AdminNotificationMetrics> m_metrics;
    NotificationsAreaState<QList<AdminNotificationFeedItem>> m_feed;
    AdminNotificationFilter m_filter;
    bool m_refreshing = false;
    bool m_settingFilter = false;

    QWidget *m_header = nullptr;
    QWidget *m_titleBlock = nullptr;
    QWidget *m_buttons = nullptr;
    AppButton *m_refresh = nullptr;
    AppButton *m_compose = nullptr;
    QWidget *m_metricsArea = nullptr;
    QList<QWidget *> m_metricCards;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clearSearch = nullptr;
    QComboBox *m_type = nullptr;
    QComboBox *m_role = nullptr;
    QComboBox *m_read = nullptr;
    QWidget *m_feedArea = nullptr;
    QVBoxLayout *m_feedLayout = nullptr;
    QList<QWidget *> m_rows;
    QWidget *m_pager = nullptr;
    QLabel *m_pageLabel = nullptr;
    AppButton *m_previous = nullptr;
    AppButton *m_next = nullptr;
    QPointer<ConfirmOverlay> m_confirmation;

    bool m_headerWide = false;
    int m_metricColumns = 0;
    int m_metricCardWidth = 0;
};
