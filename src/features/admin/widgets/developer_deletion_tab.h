#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppButton;
class AppTextField;
class QLabel;
class QVBoxLayout;
class QBoxLayout;

// One copy or account as the deletion tools show it.
struct DeletionRow {
    QString key; // accession number or profile id: the same row when equal
    QString chip;
    QString title;
    QString subtitle;
    QList<QPair<QString, QString>> headChips; // "ACCESSION: D-01", "Status: available"
    QString bigTitle;
    std::optional<QString> secondLine;
    QList<QPair<QString, QString>> details; // detail chips, label and value
    QString deleteLabel;
    QStringList dialogLines;
};

struct DeletionVerdict {
    bool canDelete = false;
    std::optional<QString> reason;
    int loanCount = 0;
};

struct DeletionOutcome {
    bool success = false;
};

// The fixed texts of one tool (books or accounts).
struct DeletionTexts {
    QString bannerIcon, bannerTitle, bannerText;
    QString searchHeading, searchHelp, searchHint;
    QString searchError; // "Error searching books: "
    QString noMatch;     // "No books matched "
    QString emptyQuery;  // "Type above to search physical books"
    QString emptyIcon;
    QString inspectHeading, invitation;
    QString checking;
    QString allowedTitle;
    std::function<QString(const DeletionVerdict &)> allowedText;
    QString refusedTitle, refusedFallback;
    QString deleting;
    QString dialogTitle, dialogQuestion, dialogWarning;
};

// The search list, the inspector with its check, and the guarded deletion of one tool. The
// list is queried on the events that change what it shows (tab shown, typing, selection, start
// and end of a check or deletion); only the newest answer is taken, and only the check of the
// row still selected.
class DeveloperDeletionTab : public QWidget {
    Q_OBJECT
public:
    using Search = std::function<QCoro::Task<QList<DeletionRow>>(QString query)>;
    using Check = std::function<QCoro::Task<DeletionVerdict>(QString key)>;
    // Carries out the deletion and shows its notices; true when the row went.
    using Delete = std::function<QCoro::Task<bool>(DeletionRow row)>;

    DeveloperDeletionTab(DeletionTexts texts, Search search, Check check, Delete remove,
                         QWidget *parent = nullptr);

    // Issues the list query again (the tab became visible).
    void refresh();
    void setSearchText(const QString &text);
    void select(const DeletionRow &row);
    // The list shown (the newest query's answer).
    const QList<DeletionRow> &rows() const { return m_rows; }
    bool isSearching() const { return m_searching; }
    const std::optional<DeletionRow> &selection() const { return m_selected; }
    const std::optional<DeletionVerdict> &verdict() const { return m_verdict; }
    bool isChecking() const { return m_checking; }
    bool isDeleting() const { return m_deleting; }
    AppButton *deleteButton() const { return m_delete; }
    // Shows rows, or a selection with its verdict, without asking anything (screenshots).
    void showRows(const QList<DeletionRow> &rows) { showList(rows, std::nullopt); }
    void showSelection(const DeletionRow &row, const std::optional<DeletionVerdict> &verdict);
    // Opens the confirmation for the selected row.
    void requestDeletion();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    static QCoro::Task<void> runSearch(QPointer<DeveloperDeletionTab> self, Search search, QString query,
                                       int generation);
    static QCoro::Task<void> runCheck(QPointer<DeveloperDeletionTab> self, Check check, QString key);
    static QCoro::Task<void> runDelete(QPointer<DeveloperDeletionTab> self, Delete remove, DeletionRow row);
    void showList(const QList<DeletionRow> &rows, const std::optional<QString> &error);
    void renderInspector();

    DeletionTexts m_texts;
    Search m_search;
    Check m_check;
    Delete m_remove;
    QString m_query;
    int m_generation = 0;
    std::optional<DeletionRow> m_selected;
    std::optional<DeletionVerdict> m_verdict;
    bool m_checking = false;
    bool m_deleting = false;
    bool m_searching = false;
    QList<DeletionRow> m_rows;

    QBoxLayout *m_columns = nullptr;
    AppTextField *m_field = nullptr;
    QVBoxLayout *m_list = nullptr;
    QVBoxLayout *m_inspector = nullptr;
    AppButton *m_delete = nullptr;
};
