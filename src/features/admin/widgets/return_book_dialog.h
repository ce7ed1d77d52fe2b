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

// Records a copy's return: the loan is given, or found among the active loans. Closable at any
// time; a return still running then invalidates the lists it changed all the same.
class ReturnBookDialog : public DialogFrame {
    Q_OBJECT
public:
    ReturnBookDialog(QWidget *anchor, std::optional<Loan> loan,
                     std::shared_ptr<CirculationRepository> repository, std::function<void()> onReturned);

    void searchActiveLoans(const QString &text);
    void chooseLoan(const Loan &loan);
    void clearLoan();
    void submitReturn();

    // The notice after a return.
    static QString noticeText(const QString &accessionNumber,
                              const std::optional<ReservationHandoff> &handoff);

    bool canSubmit() const { return m_loan && !m_submitting; }
    bool isSubmitting() const { return m_submitting; }
    QList<Loan> results() const { return m_results; }
    std::optional<QString> errorMessage() const;
    QLineEdit *searchField() const { return m_field; }
    AppButton *confirmButton() const { return m_confirm; }
    bool offersChange() const { return !m_fixed; }

    bool isSearching() const;

private:
    QCoro::Task<void> runSearch(QString text, int request);
    QCoro::Task<void> runReturn(Loan loan);
    void refresh();

    std::shared_ptr<CirculationRepository> m_repository;
    std::function<void()> m_onReturned;
    bool m_fixed;
    ErrorBanner *m_banner;
    QWidget *m_search;
    QLineEdit *m_field;
    FieldSpinner *m_spinner;
    QListWidget *m_list;
    QVBoxLayout *m_card;
    AppButton *m_cancel;
    AppButton *m_confirm;
    QList<Loan> m_results;
    std::optional<Loan> m_loan;
    int m_request = 0;
    bool m_submitting = false;
};
