/*
 * Lays out one charge for settlement and runs the injected settle action when the green button is
 * pressed. The constructor builds the summary, notes box, error banner and buttons; submit() locks
 * the buttons and hands copies of what the work needs to the coroutine run(). When the action
 * ends, run() either calls the success callback and closes the dialog, or unlocks the buttons and
 * shows the error for another try. The dialog can close while the action is pending, so run()
 * checks that it still exists and is open before touching it.
 */
#include "features/admin/widgets/settle_charge_dialog.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "features/admin/screens/admin_charges_screen.h"
#include "features/admin/widgets/error_banner.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

// "Patron" stands in for a missing name, not for an empty one: value_or tests whether the optional
// is set. The library ID follows in brackets either way.
QString SettleChargeDialog::borrowerText(const ChargeItem &charge)
{
    return charge.userFullName.value_or(QStringLiteral("Patron")) + QStringLiteral(" (") +
           ChargeTexts::libraryId(charge) + QLatin1Char(')');
}

SettleChargeDialog::SettleChargeDialog(QWidget *anchor, ChargeItem charge, SettleAction settle,
                                       std::function<void()> onSettled)
    : DialogFrame(anchor), m_charge(std::move(charge)), m_action(std::move(settle)),
      m_onSettled(std::move(onSettled))
{
    setMaximumCardWidth(500);
    // An outside click closes the dialog even during a settlement, which is why run() cannot count
    // on the dialog once the action has been awaited.
    setClosesOnOutsideClick(true);
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    auto *head = new QHBoxLayout;
    head->addWidget(new IconView(QStringLiteral("payments"), 26, AppColors::settledGreen), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(makeLabel(QStringLiteral("Settle Library Charge"), AppTheme::inter(18, QFont::Bold),
                                AppColors::darkSlate));
    titles->addWidget(makeLabel(QStringLiteral("Record payment collection or waiver clearance"),
                                AppTheme::inter(12), AppColors::slateGrey));
    head->addLayout(titles, 1);
    auto *close = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text);
    close->setToolTip(QStringLiteral("Close"));
    // This button is not among those setSubmitting() disables, so it still closes the dialog while
    // a settlement is pending.
    connect(close, &AppButton::clicked, this, [this] { reject(); });
    head->addWidget(close, 0, Qt::AlignTop);
    v->addLayout(head);

    auto *summary = new RoundedPanel;
    summary->setFill(AppColors::fieldFill);
    summary->setBorder(AppColors::hairline, 1);
    auto *s = new QVBoxLayout(summary);
    s->setContentsMargins(14, 12, 14, 12);
    auto *top = new QHBoxLayout;
    top->addWidget(makeLabel(m_charge.reason, AppTheme::inter(14, QFont::Bold), AppColors::darkSlate, nullptr,
                             Qt::AlignLeft | Qt::AlignVCenter, true),
                   1);
    top->addWidget(
        makeLabel(ChargeTexts::amount(m_charge.amount), AppTheme::inter(22, QFont::Bold), AppColors::dueRed));
    s->addLayout(top);
    auto *grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 95);
    int row = 0;
    // Both cells go into the current row, and row++ in the second call then moves on. Optional
    // details that are skipped leave no gap: without accession number and title, the date lands in
    // row 1, directly under the borrower.
    auto add = [&](const QString &label, const QString &value) {
        grid->addWidget(makeLabel(label, AppTheme::inter(12, QFont::DemiBold), AppColors::slateGrey), row, 0);
        grid->addWidget(makeLabel(value, AppTheme::inter(12), AppColors::darkSlate, nullptr,
                                  Qt::AlignLeft | Qt::AlignVCenter, true),
                        row++, 1);
    };
    add(QStringLiteral("Borrower:"), borrowerText(m_charge));
    if (m_charge.accessionNumber)
        add(QStringLiteral("Accession #:"), *m_charge.accessionNumber);
    if (m_charge.bookTitle)
        add(QStringLiteral("Book Title:"), *m_charge.bookTitle);
    add(QStringLiteral("Date Levied:"), ChargeTexts::dateWithTime(m_charge.date));
    grid->setColumnStretch(1, 1);
    s->addLayout(grid);
    v->addWidget(summary);

    v->addWidget(makeLabel(QStringLiteral("Settlement Notes / Receipt Details (Optional)"),
                           AppTheme::inter(13, QFont::DemiBold), AppColors::darkSlate));
    m_notes = new QPlainTextEdit;
    m_notes->setPlaceholderText(QStringLiteral("e.g. Cash collected at circulation desk, Receipt #4120"));
    m_notes->setFixedHeight(64);
    v->addWidget(m_notes);
    m_banner = new ErrorBanner;
    v->addWidget(m_banner);
    setBody(body);

    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
    connect(m_cancel, &AppButton::clicked, this, [this] { reject(); });
    m_settle = new AppButton(QStringLiteral("Mark as Settled / Paid"));
    m_settle->setIconName(QStringLiteral("check"));
    m_settle->setColors(AppColors::settledGreen, Qt::white);
    connect(m_settle, &AppButton::clicked, this, &SettleChargeDialog::submit);
    addAction(m_cancel);
    addAction(m_settle);
}

std::optional<QString> SettleChargeDialog::errorMessage() const
{
    return m_banner->message();
}

// Switches the flag, both buttons and the caption together, so that the lock submit() tests and
// the look of the dialog cannot drift apart.
void SettleChargeDialog::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    m_cancel->setEnabled(!submitting);
    m_settle->setEnabled(!submitting);
    m_settle->setLoading(submitting);
    m_settle->setText(submitting ? QStringLiteral("Settling...") : QStringLiteral("Mark as Settled / Paid"));
}

void SettleChargeDialog::submit()
{
    // Guards direct calls too, since submit() is public and does not depend on the button being
    // enabled. After a success the flag stays set, so the same dialog does not settle its charge
    // twice.
    if (m_submitting)
        return;
    // Locking comes before the work starts, because run() unlocks on failure; locking afterwards
    // could undo that if the action failed without waiting.
    setSubmitting(true);
    m_banner->setMessage(std::nullopt);
    // Notes of blanks alone count as empty: "  Receipt 12 " is sent as "Receipt 12", while "   "
    // is sent as the default text.
    const QString notes = m_notes->toPlainText().trimmed();
    pagora::detach(
        run(m_charge.id, notes.isEmpty() ? defaultNotes : notes, m_action, m_onSettled, m_charge.amount));
}

// The parameters are taken by value so that they live in the coroutine's frame. Reading m_charge,
// m_action or m_onSettled after the await would touch freed memory if the dialog had been
// destroyed meanwhile.
QCoro::Task<void> SettleChargeDialog::run(QString chargeId, QString notes, SettleAction action,
                                          std::function<void()> onSettled, double amount)
{
    // Becomes null when the dialog is destroyed, unlike the raw this pointer. It has to be set up
    // before the first suspension.
    QPointer<SettleChargeDialog> self(this);
    // Stays empty on success and otherwise holds the text for the banner, so the code below needs
    // no second flag.
    std::optional<QString> failure;
    try {
        co_await action(chargeId, notes);
    } catch (const std::exception &e) {
        failure = pagora::displayErrorText(e);
    }
    if (!failure) {
        // Called before the dialog is checked, so that the caller learns of the settlement even if
        // the dialog has gone. The check comes afterwards because the callback itself may close
        // the dialog.
        if (onSettled)
            onSettled();
        if (self && self->isOpen()) {
            self->accept();
            VeskoNotification::success(QStringLiteral("Charge of ") + ChargeTexts::amount(amount) +
                                       QStringLiteral(" marked as PAID / Settled."));
        }
        co_return;
    }
    // A failure after closing has no banner left to show it and ends here without a message.
    if (self && self->isOpen()) {
        self->setSubmitting(false);
        self->m_banner->setMessage(failure);
    }
}
