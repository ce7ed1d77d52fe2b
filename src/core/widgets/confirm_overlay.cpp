/*
 * Asks a yes or no question on a dialog card and reports the answer as one of two signals. The
 * buttons only call accept() or reject(); the signals are derived from the overlay's finished
 * signal, so they come after the dialog has closed, whichever way that happened.
 */
#include "core/widgets/confirm_overlay.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"

#include <QLabel>
#include <QVBoxLayout>

ConfirmOverlay::ConfirmOverlay(QWidget *anchor, const QString &title, const QString &text,
                               const QString &cancelLabel, const QString &confirmLabel, bool destructive,
                               OutsideClick outside)
    : DialogFrame(anchor, title), m_text(text)
{
    setObjectName(QStringLiteral("ConfirmOverlay"));
    setClosesOnOutsideClick(outside == OutsideClick::cancels);
    setBody(makeLabel(text, AppTheme::inter(14), AppColors::greyText, nullptr, Qt::AlignLeft | Qt::AlignTop,
                      true));
    m_cancel = new AppButton(cancelLabel, AppButton::Variant::text);
    m_cancel->setColors(Qt::transparent, AppColors::slateGrey);
    m_confirm = new AppButton(confirmLabel, AppButton::Variant::filled);
    m_confirm->setColors(destructive ? AppColors::errorRed : AppColors::brandGreen, Qt::white);
    m_confirm->setRadius(12);
    m_confirm->setFixedHeight(42);
    addAction(m_cancel);
    addAction(m_confirm);
    connect(m_cancel, &AppButton::clicked, this, &ModalOverlay::reject);
    connect(m_confirm, &AppButton::clicked, this, &ModalOverlay::accept);
    connect(this, &ModalOverlay::finished, this, [this](int result) {
        // Every result other than Accepted counts as a cancel, so Escape and an outside click need
        // no handling of their own.
        if (result == Accepted)
            emit confirmed();
        else
            emit cancelled();
    });
}

// setBody() deletes the body it replaces, so the text label is built anew from m_text and put in a
// box with the detail. A later call with another widget destroys the earlier detail along with its
// box.
void ConfirmOverlay::setDetail(QWidget *detail)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(makeLabel(m_text, AppTheme::inter(14), AppColors::greyText, nullptr,
                                Qt::AlignLeft | Qt::AlignTop, true));
    column->addWidget(detail);
    m_detail = detail;
    setBody(box);
}
