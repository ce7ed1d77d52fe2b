/*
 * Declares the incident dialog, whose public methods both serve its own widgets and let other code
 * drive it directly. Its state is the chosen copy, that copy's loan, the incident type and two
 * flags for running work; canSubmit() combines them into the condition for confirming. The private
 * coroutines do the waiting and write their results back into these members.
 */
#pragma once

#include "core/widgets/dialog_frame.h"
#include "features/admin/repositories/circulation_repository.h"

#include <QCoroTask>
#include <functional>
#include <memory>

class AppButton;
class ErrorBanner;
class FieldSpinner;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QVBoxLayout;

// Records a copy as lost or damaged. The copy comes with a loan, or is found by accession number;
// its ACTIVE loan is read exactly and confirm waits for it. Closable at any time.
class ReportIncidentDialog : public DialogFrame {
    Q_OBJECT
public:
    // Snapshot of what the dialog needs from either a loan or a search entry. The title is empty
    // when the entry had no title data, and the card then prints a placeholder.
    struct ChosenCopy {
        QString accessionNumber;
        std::optional<QString> title;
        QString author;
        double price = 0;
        QString status;
    };

    ReportIncidentDialog(QWidget *anchor, std::optional<Loan> loan,
                         std::shared_ptr<CirculationRepository> repository, std::function<void()> onRecorded);

    void searchCopies(const QString &text);
    void chooseCopy(const CopySearchEntry &entry);
    void clearCopy();
    void setType(IncidentType type);
    void submitIncident();

    // The part of typed fee text the field keeps: digits, one point, two decimals.
    static QString feePrefix(const QString &text);
    QString consequences() const;

    // A copy must be chosen, its loan check finished and no submission running.
    bool canSubmit() const { return m_copy && !m_submitting && !m_checking; }
    bool isSubmitting() const { return m_submitting; }
    bool isChecking() const { return m_checking; }
    std::optional<ChosenCopy> chosen() const { return m_copy; }
    std::optional<Loan> activeLoan() const { return m_loan; }
    std::optional<QString> errorMessage() const;
    QLineEdit *searchField() const { return m_field; }
    QLineEdit *feeField() const { return m_fee; }
    QPlainTextEdit *notesField() const { return m_notes; }
    AppButton *confirmButton() const { return m_confirm; }

    bool isSearching() const;

private:
    QCoro::Task<void> runSearch(QString text, int request);
    QCoro::Task<void> runCheck(QString accessionNumber, int request);
    QCoro::Task<void> runSubmit(QString accessionNumber, IncidentType type, double amount, QString reason,
                                std::optional<QString> userId);
    void refresh();

    std::shared_ptr<CirculationRepository> m_repository;
    std::function<void()> m_onRecorded;
    // True when the caller supplied the loan; the copy can then not be changed.
    bool m_fixed;
    ErrorBanner *m_banner;
    QWidget *m_search;
    QLineEdit *m_field;
    FieldSpinner *m_spinner;
    QListWidget *m_list;
    QVBoxLayout *m_card;
    QWidget *m_details;
    AppButton *m_lostTile;
    AppButton *m_damagedTile;
    QWidget *m_damageFields;
    QLineEdit *m_fee;
    QPlainTextEdit *m_notes;
    QLabel *m_consequences;
    AppButton *m_cancel;
    AppButton *m_confirm;
    // Same order as the rows of m_list, which are looked up by index.
    QList<CopySearchEntry> m_results;
    std::optional<ChosenCopy> m_copy;
    // Comes from the constructor or runCheck(), and is dropped whenever the copy changes.
    std::optional<Loan> m_loan;
    IncidentType m_type = IncidentType::lost;
    // Number of the latest search; answers with another number are ignored.
    int m_request = 0;
    // The same for loan checks, counted apart so that searching doesn't cancel a check.
    int m_checkRequest = 0;
    bool m_checking = false;
    bool m_submitting = false;
};
