#include "core/widgets/confirm_overlay.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"

#include <QLabel>

ConfirmOverlay::ConfirmOverlay(QWidget *anchor, const QString &title, const QString &text,
                               const QString &cancelLabel, const QString &confirmLabel, bool destructive)
    : DialogFrame(anchor, title), m_text(text)
{
    setObjectName(QStringLiteral("ConfirmOverlay"));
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
        if (result == Accepted)
            emit confirmed();
        else
            emit cancelled();
    });
}
