/*
 * Declares a widget that shows audit data pushed in through its setters and reports what the user
 * wants through signals. The setters take the filter, the page and four asynchronous values, and
 * the signals cover searching, choosing, paging, retrying, exporting and opening an entry. The
 * private rebuild methods and the tableOf, listOf and footerOf builders work from the stored
 * copies of that state. The width and the three arrangement flags are kept beside the data.
 */
#pragma once

#include "features/admin/models/audit_log_models.h"

#include <QWidget>
#include <state/async_value.h>

// Pointers to these classes are all this header needs, so forward declarations are enough. Code
// that calls through one of the accessors has to include the class's own header.
class AppButton;
class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The audit trail explorer: counters, filter bar and the rows as a table (wide) or a list.
// Embedded (inside the developer console) it has no header, no scrolling of its own and no F5.
class AdminAuditLogsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int pagePadding = 24;

    // Give isEmbedded before the parent: a lone QWidget pointer would convert to bool and leave
    // the screen without a parent.
    explicit AdminAuditLogsScreen(bool isEmbedded = false, QWidget *parent = nullptr);

    bool isEmbedded() const { return m_embedded; }

    void setFilter(const AuditLogFilter &filter);
    void setPage(int page, int pageSize);
    void setQuery(const pagora::state::AsyncValue<AuditLogQueryResult> &query);
    void setMetrics(const pagora::state::AsyncValue<AuditMetricsSummary> &metrics);
    void setActions(const pagora::state::AsyncValue<QStringList> &actions);
    void setActors(const pagora::state::AsyncValue<QList<AuditActor>> &actors);
    void setRefreshing(bool refreshing);
    void setExporting(bool exporting);
    bool isRefreshing() const { return m_refreshing; }
    bool isExporting() const { return m_exporting; }

    // For tests and screenshots.
    QLineEdit *searchField() const { return m_search; }
    QComboBox *actionPicker() const { return m_actionPicker; }
    QComboBox *actorPicker() const { return m_actorPicker; }
    AppButton *resetButton() const { return m_reset; }
    // Starts as nullptr, like the export, previous and next buttons, so a caller has to allow for
    // null.
    AppButton *refreshButton() const { return m_refresh; }
    AppButton *exportButton() const { return m_export; }
    // The list is a copy, but its pointers lead to the screen's own chips.
    QList<QPushButton *> presetChips() const { return m_chips; }
    QPushButton *customChip() const { return m_customChip; }
    AppButton *previousButton() const { return m_previous; }
    AppButton *nextButton() const { return m_next; }
    // "loading", "error", "empty", "table" or "list".
    QString rowsState() const { return m_rowsState; }
    QString footerText() const { return m_footerText; }
    // The counter cards' values, empty unless shown.
    QStringList metricValues() const { return m_metricValues; }
    // Shown widths decide the arrangement; the content width measured without padding.
    void arrangeFor(int contentWidth);

signals:
    void refreshRequested();
    void exportRequested();
    void searchSubmitted(const QString &text);
    // The optional keeps "no value" apart from an empty string; actorChosen does the same.
    void actionChosen(const std::optional<QString> &action);
    void actorChosen(const std::optional<QString> &adminId);
    void resetRequested();
    void presetChosen(AuditTimePreset preset);
    void customRangeRequested();
    void previousRequested();
    void nextRequested();
    void retryRequested();
    // The entry comes by reference, so a directly connected slot that wants to keep it must copy
    // it.
    void detailsRequested(const AuditLogEntry &entry);

protected:
    // Receives events just for objects on which this screen was installed as a filter.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildMetrics();
    void rebuildRows();
    void rebuildPickers();
    void updateFilterControls();
    QWidget *tableOf(const AuditLogQueryResult &result);
    QWidget *listOf(const AuditLogQueryResult &result);
    QWidget *footerOf(const AuditLogQueryResult &result);

    bool m_embedded;
    QWidget *m_content = nullptr;
    QBoxLayout *m_headerLayout = nullptr;
    AppButton *m_refresh = nullptr;
    AppButton *m_export = nullptr;
    QBoxLayout *m_metricsLayout;
    QLineEdit *m_search;
    QToolButton *m_clear;
    QLayout *m_filterRow;
    QComboBox *m_actionPicker;
    QComboBox *m_actorPicker;
    AppButton *m_reset;
    QList<QPushButton *> m_chips;
    QPushButton *m_customChip;
    QVBoxLayout *m_rowsLayout;
    QWidget *m_rows = nullptr;
    AppButton *m_previous = nullptr;
    AppButton *m_next = nullptr;

    AuditLogFilter m_filter;
    // Starts at 1, while the filter page of AdminBooksScreen counts from 0.
    int m_page = 1;
    int m_pageSize = 20;
    pagora::state::AsyncValue<AuditLogQueryResult> m_query;
    pagora::state::AsyncValue<AuditMetricsSummary> m_metrics;
    pagora::state::AsyncValue<QStringList> m_actions;
    pagora::state::AsyncValue<QList<AuditActor>> m_actors;
    int m_width = 0;
    // Separate flags let the header, the counters and the rows differ in arrangement; all three
    // start wide.
    bool m_headerInRow = true;
    bool m_metricsInRow = true;
    bool m_table = true;
    bool m_settingPickers = false;
    bool m_refreshing = false;
    bool m_exporting = false;
    QString m_rowsState;
    QString m_footerText;
    QStringList m_metricValues;
};
