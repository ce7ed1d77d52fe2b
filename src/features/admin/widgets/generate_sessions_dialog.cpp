/*
 * Takes a number of days and has the repository create sessions for them. The field is filtered
 * while the user types, but the range is checked in generate() through readDays(), before anything
 * is sent. The detached coroutine runGeneration() then waits for the backend, marks the session
 * list and metrics as stale and closes the dialog if it is still open. Its container pointer is
 * used after the wait, so the container has to outlive the request and not just the dialog.
 */
#include "features/admin/widgets/generate_sessions_dialog.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/make_label.h"
#include "features/admin/providers/sessions_provider.h"
#include "features/admin/widgets/session_explanation.h"
#include "features/admin/widgets/session_pickers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The number of days is passed by value, so the notice names what was requested even if the
// field's text has changed since.
QCoro::Task<void> runGeneration(QPointer<GenerateSessionsDialog> dialog, pagora::state::Container *c,
                                int days)
{
    std::optional<QString> failure;
    try {
        const std::shared_ptr<SessionsRepository> repository = c->read(sessionsRepositoryProvider);
        co_await repository->generateUpcomingSessions(days);
    } catch (const std::exception &e) {
        failure = pagora::stripExceptionPrefix(pagora::errorText(e));
    }
    if (failure) {
        // A failure is shown only in an open dialog; the return below is reached either way, so
        // that a failed run leaves the providers untouched.
        if (dialog && dialog->isOpen()) {
            dialog->setRunning(false);
            dialog->setError(failure);
        }
        co_return;
    }
    // Done before the dialog is looked at: the sessions exist on the backend now, and the lists
    // have to follow even when the dialog was closed during the wait.
    c->invalidate(librarySessionsListProvider);
    c->invalidate(sessionsMetricsProvider);
    if (dialog && dialog->isOpen()) {
        dialog->setRunning(false);
        dialog->accept();
        VeskoNotification::success(QStringLiteral("Generated upcoming library sessions for the next ") +
                                   QString::number(days) + QStringLiteral(" days."));
    }
}

} // namespace

GenerateSessionsDialog::GenerateSessionsDialog(QWidget *anchor, pagora::state::Container &c)
    : FormDialogFrame(anchor, QStringLiteral("auto_mode"), QStringLiteral("Generate Sessions"),
                      AppColors::brandGreen, AppColors::mint),
      m_container(c)
{
    setObjectName(QStringLiteral("GenerateSessionsDialog"));
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(sessionExplanation(
        QStringLiteral("info_outline"), AppColors::brandGreen, AppColors::infoGreenFill,
        AppColors::infoGreenBorder, QStringLiteral("How session creation works"),
        QStringLiteral(
            "Creates daily opening slots from your active weekly schedule. Existing slots are preserved "
            "without duplicates."),
        {}));

    auto *field = new QWidget;
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_days = new QLineEdit(QStringLiteral("14"));
    m_days->setObjectName(QStringLiteral("daysAhead"));
    m_days->setPlaceholderText(QStringLiteral("e.g. 14, 30"));
    // This is a hint for on-screen keyboards and restricts nothing; the handler below does the
    // filtering.
    m_days->setInputMethodHints(Qt::ImhDigitsOnly);
    m_days->setMinimumHeight(44);
    m_days->setFont(AppTheme::inter(14));
    // Every character but a digit is dropped as it arrives, typed or pasted.
    connect(m_days, &QLineEdit::textChanged, this, [this](const QString &text) {
        QString digits;
        int cursor = m_days->cursorPosition();
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
                digits += text[i];
            else if (i < cursor)
                --cursor;
        }
        // setText() emits textChanged again and so re-enters this handler. The second pass finds
        // digits equal to text and stops; without the comparison the calls would not end.
        if (digits != text) {
            m_days->setText(digits);
            // Comes after setText(), which moves the cursor to the end of the field.
            m_days->setCursorPosition(qMax(0, cursor));
        }
    });
    row->addWidget(m_days, 1);
    row->addWidget(
        makeLabel(QStringLiteral("days"), AppTheme::inter(14, QFont::Medium), AppColors::slateGrey));
    column->addWidget(labelledField(QStringLiteral("Days Ahead to Generate (1 \u2013 90) *"), field));
    setForm(form);

    m_cancel = sessionDialogButton(QStringLiteral("Cancel"), false, AppColors::slateGrey);
    m_confirm = sessionDialogButton(QStringLiteral("Confirm & Generate"), true, AppColors::brandGreen,
                                    QStringLiteral("bolt"));
    connect(m_cancel, &AppButton::clicked, this, [this] { reject(); });
    connect(m_confirm, &AppButton::clicked, this, &GenerateSessionsDialog::generate);
    addAction(m_cancel);
    addAction(m_confirm);
}

GenerateSessionsDialog *GenerateSessionsDialog::show(QWidget *anchor, pagora::state::Container &c)
{
    auto *dialog = new GenerateSessionsDialog(anchor, c);
    dialog->open();
    return dialog;
}

std::optional<int> GenerateSessionsDialog::readDays(const QString &text)
{
    bool ok = false;
    const int days = text.trimmed().toInt(&ok, 10);
    // Empty text and a number too large for int both leave ok false. "1" and "90" pass, while "0"
    // and "91" convert but fall outside the range.
    if (!ok || days < 1 || days > 90)
        return std::nullopt;
    return days;
}

void GenerateSessionsDialog::setRunning(bool running)
{
    setBusy(running);
    // The idle text and icon must match those set in the constructor.
    m_confirm->setText(running ? QStringLiteral("Generating...") : QStringLiteral("Confirm & Generate"));
    m_confirm->setIconName(running ? QStringLiteral("hourglass_top") : QStringLiteral("bolt"));
}

void GenerateSessionsDialog::generate()
{
    if (isBusy())
        return;
    // Checked before the dialog is locked, so a bad entry only sets the error and leaves the field
    // ready for another try.
    const std::optional<int> days = readDays(m_days->text());
    if (!days) {
        setError(QStringLiteral("Please enter a valid number of days between 1 and 90."));
        return;
    }
    setError(std::nullopt);
    setRunning(true);
    pagora::detach(runGeneration(QPointer<GenerateSessionsDialog>(this), &m_container, *days));
}
