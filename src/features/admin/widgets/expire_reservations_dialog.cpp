/*
 * Confirms and then starts the expiry run on the backend. A click on the confirm button leads to
 * execute(), which locks the dialog and detaches the coroutine runExpiry(); that one waits for the
 * repository and reports back through setRunning(), setError() or accept(). The coroutine can
 * outlast the dialog, so it holds a guarded pointer and tests it after the wait.
 */
#include "features/admin/widgets/expire_reservations_dialog.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "features/admin/providers/sessions_provider.h"
#include "features/admin/widgets/session_explanation.h"
#include "features/admin/widgets/session_pickers.h"

#include <QVBoxLayout>

namespace {

QCoro::Task<void> runExpiry(QPointer<ExpireReservationsDialog> dialog, pagora::state::Container *c)
{
    std::optional<QString> failure;
    // Reading the provider is inside the try as well, so that a failure there ends up as the
    // dialog's error just like a failed request.
    try {
        const std::shared_ptr<SessionsRepository> repository = c->read(sessionsRepositoryProvider);
        co_await repository->expireReservations();
    } catch (const std::exception &e) {
        failure = pagora::stripExceptionPrefix(pagora::errorText(e));
    }
    // During the wait the dialog may have been destroyed, which makes the pointer null, or merely
    // closed. In both cases the outcome is dropped here, while the request itself has already run.
    if (!dialog || !dialog->isOpen())
        co_return;
    dialog->setRunning(false);
    if (failure) {
        dialog->setError(failure);
        co_return;
    }
    dialog->accept();
    VeskoNotification::success(
        QStringLiteral("Reservation expiry processed successfully according to session schedules."));
}

} // namespace

ExpireReservationsDialog::ExpireReservationsDialog(QWidget *anchor, pagora::state::Container &c)
    : FormDialogFrame(anchor, QStringLiteral("timer_off"), QStringLiteral("Process Reservation Expiry"),
                      AppColors::expiryOrange, AppColors::expiryTint),
      m_container(c)
{
    setObjectName(QStringLiteral("ExpireReservationsDialog"));
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sessionExplanation(
        QStringLiteral("warning_amber"), AppColors::expiryOrange, AppColors::expiryTint,
        AppColors::expiryPanelBorder, QStringLiteral("Release Uncollected Books"),
        QStringLiteral(
            "Any ready book reservation that was not picked up before its deadline will be cancelled. The "
            "book will then automatically be offered to the next student waiting in line or returned to "
            "the shelf."),
        QStringLiteral(
            "Note: Reservations that have not reached their pickup deadline will not be affected.")));
    setForm(form);

    m_cancel = sessionDialogButton(QStringLiteral("Cancel"), false, AppColors::slateGrey);
    m_confirm = sessionDialogButton(QStringLiteral("Run Expiry Check"), true, AppColors::expiryOrange,
                                    QStringLiteral("bolt"));
    connect(m_cancel, &AppButton::clicked, this, [this] { reject(); });
    connect(m_confirm, &AppButton::clicked, this, &ExpireReservationsDialog::execute);
    addAction(m_cancel);
    addAction(m_confirm);
}

ExpireReservationsDialog *ExpireReservationsDialog::show(QWidget *anchor, pagora::state::Container &c)
{
    auto *dialog = new ExpireReservationsDialog(anchor, c);
    dialog->open();
    return dialog;
}

void ExpireReservationsDialog::setRunning(bool running)
{
    setBusy(running);
    // The idle text and icon repeat those given in the constructor, so change them in both places.
    m_confirm->setText(running ? QStringLiteral("Processing...") : QStringLiteral("Run Expiry Check"));
    m_confirm->setIconName(running ? QStringLiteral("hourglass_top") : QStringLiteral("bolt"));
}

void ExpireReservationsDialog::execute()
{
    // A second call during a run would send the request twice.
    if (isBusy())
        return;
    // Clears the message of an earlier attempt before the new one starts.
    setError(std::nullopt);
    setRunning(true);
    pagora::detach(runExpiry(QPointer<ExpireReservationsDialog>(this), &m_container));
}
