#pragma once

#include "core/widgets/dialog_frame.h"
#include "features/admin/models/charge_models.h"

#include <QCoroTask>
#include <functional>

class AppButton;
class ErrorBanner;
class QPlainTextEdit;

// Marks one charge paid. Closable at any time, also while the settlement runs.
class SettleChargeDialog : public DialogFrame {
    Q_OBJECT
public:
    static inline const QString defaultNotes = QStringLiteral("Settled at library desk");
    using SettleAction = std::function<QCoro::Task<void>(QString chargeId, QString notes)>;

    // `onSettled` runs after a successful settlement, also when the dialog has closed meanwhile.
    SettleChargeDialog(QWidget *anchor, ChargeItem charge, SettleAction settle,
                       std::function<void()> onSettled = {});

    // Runs the settlement once; the shown texts follow its outcome.
    void submit();
    bool isSubmitting() const { return m_submitting; }
    QPlainTextEdit *notesField() const { return m_notes; }
    AppButton *settleButton() const { return m_settle; }
    std::optional<QString> errorMessage() const;
    // The borrower line of the summary.
    static QString borrowerText(const ChargeItem &charge);

private:
    QCoro::Task<void> run(QString chargeId, QString notes, SettleAction action,
                          std::function<void()> onSettled, double amount);
    void setSubmitting(bool submitting);

    ChargeItem m_charge;
    SettleAction m_action;
    std::function<void()> m_onSettled;
    QPlainTextEdit *m_notes;
    ErrorBanner *m_banner;
    AppButton *m_cancel;
    AppButton *m_settle;
    bool m_submitting = false;
};
