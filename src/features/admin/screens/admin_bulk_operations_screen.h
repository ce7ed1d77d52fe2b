/*
 * Declares the widgets of an admin page for bulk imports: one view for each of the four tabs, and
 * a screen that keeps them in a stacked widget. State goes down by value or const reference, from
 * the screen's setters towards the views' setters. Wishes come back up as signals, which the
 * screen offers again under its own names, so a controller can connect to the screen alone.
 * Between a view's commit request and the screen's confirmed signal lies a dialog, filled from the
 * summary the screen keeps for that import.
 */
#pragma once

#include "features/admin/models/bulk_import_models.h"

#include <QWidget>
#include <state/async_value.h>

class AppButton;
class BookPreviewTable;
class CredentialsPanel;
class DialogFrame;
class ErrorAlertBanner;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class UploadDropCard;
class UserPreviewTable;
class ValidationSummaryBar;

// Joins record type and file format in one value, so the same key finds a button through button()
// and travels in templateRequested.
enum class BulkTemplateKind { bookXlsx, bookCsv, userXlsx, userCsv };

// The book import tab: file card, error banner, counters and preview.
class BulkBookImportView : public QWidget {
    Q_OBJECT
public:
    explicit BulkBookImportView(QWidget *parent = nullptr);
    void setState(const BookImportState &state);
    UploadDropCard *uploadCard() const { return m_upload; }
    ErrorAlertBanner *errorBanner() const { return m_error; }
    ValidationSummaryBar *summaryBar() const { return m_summary; }
    BookPreviewTable *preview() const { return m_preview; }

signals:
    void pickRequested();
    void clearRequested();
    void commitRequested();

private:
    // These pointers have no default value, so the constructor must set each of them before an
    // accessor is called.
    UploadDropCard *m_upload;
    ErrorAlertBanner *m_error;
    ValidationSummaryBar *m_summary;
    BookPreviewTable *m_preview;
};

// Differs from the book view by a credentials panel and the two signals that belong to it, export
// and dismiss.
class BulkUserImportView : public QWidget {
    Q_OBJECT
public:
    explicit BulkUserImportView(QWidget *parent = nullptr);
    void setState(const UserImportState &state);
    UploadDropCard *uploadCard() const { return m_upload; }
    ErrorAlertBanner *errorBanner() const { return m_error; }
    CredentialsPanel *credentialsPanel() const { return m_credentials; }
    ValidationSummaryBar *summaryBar() const { return m_summary; }
    UserPreviewTable *preview() const { return m_preview; }

signals:
    void pickRequested();
    void clearRequested();
    void commitRequested();
    void exportCredentialsRequested();
    void dismissCredentialsRequested();

private:
    UploadDropCard *m_upload;
    ErrorAlertBanner *m_error;
    CredentialsPanel *m_credentials;
    ValidationSummaryBar *m_summary;
    UserPreviewTable *m_preview;
};

// The history tab: loading, error, empty or the cards.
class BulkImportHistoryView : public QWidget {
    Q_OBJECT
public:
    explicit BulkImportHistoryView(QWidget *parent = nullptr);
    void setHistory(const pagora::state::AsyncValue<QList<BulkImportJob>> &history);
    // "loading", "error", "empty" or "data".
    QString shownState() const { return m_state; }
    QWidget *content() const { return m_content; }

private:
    QVBoxLayout *m_layout;
    // Starts as null, so content() returns a defined value even before a first content widget has
    // been set.
    QWidget *m_content = nullptr;
    QString m_state;
};

// The templates tab.
class BulkTemplatesView : public QWidget {
    Q_OBJECT
public:
    explicit BulkTemplatesView(QWidget *parent = nullptr);
    void setCategories(const pagora::state::AsyncValue<QList<Category>> &categories);
    AppButton *button(BulkTemplateKind kind) const;
    // "loading", "error" or "data".
    QString bookButtonsState() const { return m_bookState; }

signals:
    void templateRequested(BulkTemplateKind kind);

private:
    QWidget *m_bookProgress;
    QWidget *m_bookButtons;
    QList<AppButton *> m_buttons;
    QString m_bookState;
};

// The Bulk Operations Centre: header, four tabs. Passive: states come through setters, intent
// leaves as signals; it opens its two confirmations itself.
class AdminBulkOperationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminBulkOperationsScreen(QWidget *parent = nullptr);

    void setBookState(const BookImportState &state);
    void setUserState(const UserImportState &state);
    void setHistory(const pagora::state::AsyncValue<QList<BulkImportJob>> &history);
    void setCategories(const pagora::state::AsyncValue<QList<Category>> &categories);
    void selectTab(int index);
    int selectedTab() const { return m_tab; }
    QStringList tabTitles() const;

    BulkBookImportView *bookView() const { return m_books; }
    BulkUserImportView *userView() const { return m_users; }
    BulkImportHistoryView *historyView() const { return m_history; }
    BulkTemplatesView *templatesView() const { return m_templates; }

    // The confirmations, with the counts of the current summary; each emits its signal on confirm.
    DialogFrame *openBookConfirmation();
    DialogFrame *openUserConfirmation();

signals:
    void bookPickRequested();
    void bookClearRequested();
    // Named differently from the view's commitRequested because it stands for a later step: it is
    // emitted once the dialog has been confirmed, so a listener can start the import without
    // asking again.
    void bookCommitConfirmed();
    void userPickRequested();
    void userClearRequested();
    void userCommitConfirmed();
    void exportCredentialsRequested();
    void dismissCredentialsRequested();
    void templateRequested(BulkTemplateKind kind);

private:
    QList<AppButton *> m_tabButtons;
    QStackedWidget *m_stack;
    BulkBookImportView *m_books;
    BulkUserImportView *m_users;
    BulkImportHistoryView *m_history;
    BulkTemplatesView *m_templates;
    // Kept as copies because the open functions take no arguments: a dialog opened later still
    // needs the counts of the last state. Books and users have one each, so the two imports don't
    // mix their numbers.
    BulkValidationSummary m_bookSummary;
    BulkValidationSummary m_userSummary;
    // An index counted from zero, so the first tab is the selected one at the start.
    int m_tab = 0;
};
