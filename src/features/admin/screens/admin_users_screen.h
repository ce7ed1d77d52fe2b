#pragma once

#include "features/admin/models/user_management_models.h"

#include <QHash>
#include <QWidget>
#include <state/async_value.h>

class AppButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The administrator's member directory: counters, filters, one page of accounts as a table
// (850 and wider) or cards, a selection for combined ID cards, and a pager. Passive: values come
// in through the setters, the user's intent leaves through the signals.
class AdminUsersScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminUsersScreen(QWidget *parent = nullptr);

    void setFilter(const UsersFilter &filter);
    void setDirectory(const pagora::state::AsyncValue<UserDirectoryResult> &directory);
    void setSummary(const pagora::state::AsyncValue<UserSummaryCounts> &summary);
    void setGeneratingBulk(bool generating);
    bool isGeneratingBulk() const { return m_generatingBulk; }

    void toggleUserSelection(const QString &id);
    // Every profile of the page shown: all selected -> all removed, otherwise all added.
    void toggleSelectAll();
    void clearSelection();
    QStringList selectedIds() const { return m_selected; }
    // Every selected member, each as last listed, in Library ID order.
    QList<Profile> selectedProfiles() const;

    // What is drawn, for tests and shots.
    QString directoryView() const; // "loading", "error", "empty", "data"
    bool showsTable() const { return m_tableMode; }
    int summaryColumns() const { return m_summaryColumns; }
    bool filterBarInOneRow() const { return m_filterOneRow; }
    Qt::CheckState headerCheckState() const;
    bool selectionBarChecked() const;
    bool pagerShown() const;
    QString pagerText() const;
    QString selectionText() const;
    QLineEdit *searchBox() const { return m_search; }
    QComboBox *roleBox() const { return m_role; }
    QComboBox *statusBox() const { return m_status; }
    AppButton *bulkButton() const { return m_bulk; }
    AppButton *previousButton() const { return m_previous; }
    AppButton *nextButton() const { return m_next; }

signals:
    void registerRequested();
    void detailsRequested(const Profile &profile);
    void editRequested(const Profile &profile);
    void idCardRequested(const Profile &profile);
    void searchChanged(const QString &text);
    void roleChosen(std::optional<UserRole> role);
    void statusChosen(std::optional<bool> active);
    void pageRequested(int page);
    void refreshRequested();
    void retryRequested();
    void clearFiltersRequested();
    void bulkCardsRequested(const QList<Profile> &profiles);

protected:
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool eventFilter(QObject *, QEvent *) override;

private:
    struct Row {
        QString id;
        QCheckBox *box = nullptr;
        QWidget *frame = nullptr;
    };
    QWidget *buildHeader();
    QWidget *buildFilterBar();
    void layoutFilterBar();
    void layoutSummary();
    void rebuildSummary();
    void rebuildDirectory();
    QWidget *buildTable(const QList<Profile> &users);
    QWidget *buildCards(const QList<Profile> &users);
    QWidget *buildSelectionBar();
    QWidget *buildPager();
    void refreshSelection();
    int contentWidth() const;
    void applyWidth(); // the breakpoints, on the width the column gets

    UsersFilter m_filter;
    pagora::state::AsyncValue<UserDirectoryResult> m_directory;
    pagora::state::AsyncValue<UserSummaryCounts> m_summary;
    QList<Profile> m_page; // the page shown
    QStringList m_selected;
    QHash<QString, Profile> m_lastListed;
    bool m_generatingBulk = false;
    bool m_tableMode = true;
    bool m_filterOneRow = true;
    int m_summaryColumns = 4;
    QString m_view = QStringLiteral("loading");

    QScrollArea *m_scroll;
    QWidget *m_summaryArea;
    QList<QWidget *> m_summaryCards;
    QWidget *m_filterBar;
    QGridLayout *m_filterGrid;
    QLineEdit *m_search;
    QComboBox *m_role;
    QComboBox *m_status;
    AppButton *m_refresh;
    QVBoxLayout *m_directoryBox;
    QWidget *m_directoryContent = nullptr;
    QList<Row> m_rows;
    QCheckBox *m_headerBox = nullptr;
    QCheckBox *m_barBox = nullptr;
    QLabel *m_selectionLabel = nullptr;
    AppButton *m_clear = nullptr;
    AppButton *m_bulk = nullptr;
    QWidget *m_selectionBar = nullptr;
    QWidget *m_pager = nullptr;
    QLabel *m_pagerLabel = nullptr;
    AppButton *m_previous = nullptr;
    AppButton *m_next = nullptr;
};
