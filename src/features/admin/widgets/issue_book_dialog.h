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
class QVBoxLayout;

// Lends one copy to one member. Closable at any time; an issue still running then invalidates
// the lists it changed all the same.
class IssueBookDialog : public DialogFrame {
    Q_OBJECT
public:
    static constexpr int studentLimit = 2;

    // `onIssued` runs after every successful issue, also once the dialog has closed.
    IssueBookDialog(QWidget *anchor, std::shared_ptr<CirculationRepository> repository,
                    std::function<void()> onIssued);

    // Opens the scan sheet; typed entry from it puts the focus into the borrower field.
    void openQrScanner();
    void searchBorrower(const QString &text);
    void lookupBorrowerByLibraryId(const QString &text);
    void selectBorrower(const Profile &profile);
    void searchCopy(const QString &text);
    void selectCopy(const BookCopy &copy, const std::optional<BookTitle> &title);
    void clearBorrower();
    void clearCopy();
    void submitIssue();

    // Waits for the loan count: a student's limit is known before the issue is offered.
    bool canSubmit() const;
    static bool issuable(CopyStatus status);
    // The borrower card's loan line.
    QString loanLine() const;

    bool isSubmitting() const { return m_submitting; }
    bool isCounting() const { return m_counting; }
    int activeLoans() const { return m_count; }
    std::optional<Profile> borrower() const { return m_borrower; }
    QList<Profile> borrowerResults() const { return m_borrowers; }
    QList<CopySearchEntry> copyResults() const { return m_copies; }
    std::optional<QString> errorMessage() const;
    QLineEdit *borrowerField() const { return m_borrowerField; }
    QLineEdit *copyField() const { return m_copyField; }
    AppButton *confirmButton() const { return m_confirm; }
    AppButton *scanTile() const { return m_scanTile; }
    bool isSearchingBorrowers() const;
    bool isSearchingCopies() const;

private:
    QCoro::Task<void> runBorrowerSearch(QString text, int request);
    QCoro::Task<void> runLookup(QString libraryId);
    QCoro::Task<void> runCount(QString userId, int request);
    QCoro::Task<void> runCopySearch(QString text, int request);
    QCoro::Task<void> runIssue(BookCopy copy, std::optional<BookTitle> title, Profile borrower);
    void refresh();

    std::shared_ptr<CirculationRepository> m_repository;
    std::function<void()> m_onIssued;
    ErrorBanner *m_banner;
    QWidget *m_borrowerSearch;
    AppButton *m_scanTile;
    QLineEdit *m_borrowerField;
    QListWidget *m_borrowerList;
    QVBoxLayout *m_borrowerCard;
    QWidget *m_copySearch;
    QLineEdit *m_copyField;
    FieldSpinner *m_borrowerSpinner;
    FieldSpinner *m_copySpinner;
    QListWidget *m_copyList;
    QVBoxLayout *m_copyCard;
    AppButton *m_cancel;
    AppButton *m_confirm;
    QList<Profile> m_borrowers;
    QList<CopySearchEntry> m_copies;
    std::optional<Profile> m_borrower;
    std::optional<CopySearchEntry> m_copy;
    int m_count = 0;
    int m_borrowerRequest = 0;
    int m_countRequest = 0;
    int m_copyRequest = 0;
    bool m_counting = false;
    bool m_submitting = false;
};
