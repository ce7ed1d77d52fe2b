#pragma once

#include "core/widgets/dialog_frame.h"
#include "features/admin/repositories/circulation_repository.h"

#include <QCoroTask>
#include <functional>
#include <memory>

class AppButton;
class ErrorBanner;

// Extends one loan. No outside-click close; while the renewal runs nothing closes it.
class RenewLoanDialog : public DialogFrame {
    Q_OBJECT
public:
    // `onRenewed` invalidates what a renewal changes; it runs only while the dialog is open.
    RenewLoanDialog(QWidget *anchor, Loan loan, std::shared_ptr<CirculationRepository> repository,
                    std::function<void()> onRenewed);

    // Opens the dialog; true once a renewal was made, false when closed without one.
    static QCoro::Task<bool> show(QWidget *anchor, Loan loan,
                                  std::shared_ptr<CirculationRepository> repository,
                                  std::function<void()> onRenewed);

    static bool isFaculty(const Loan &loan);
    static QString currentDueText(const Loan &loan);
    static QString newDueText(const Loan &loan, const QDateTime &now);

    void confirm();
    bool isProcessing() const { return m_processing; }
    AppButton *confirmButton() const { return m_confirm; }
    AppButton *cancelButton() const { return m_cancel; }
    std::optional<QString> errorMessage() const;

signals:
    void closedWith(bool renewed);

private:
    QCoro::Task<void> run();
    void setProcessing(bool processing);

    Loan m_loan;
    std::shared_ptr<CirculationRepository> m_repository;
    std::function<void()> m_onRenewed;
    ErrorBanner *m_banner;
    AppButton *m_close;
    AppButton *m_cancel;
    AppButton *m_confirm;
    bool m_processing = false;
    bool m_renewed = false;
};
