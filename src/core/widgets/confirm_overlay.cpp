#include "core/widgets/confirm_overlay.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

ConfirmOverlay::ConfirmOverlay(QWidget *anchor, const QString &title, const QString &text,
                               const QString &cancelLabel, const QString &confirmLabel, bool destructive)
    : QWidget(anchor->window()), m_title(title), m_text(text)
{
    setObjectName(QStringLiteral("ConfirmOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    auto *card = new RoundedPanel(this);
    card->setRadius(18);
    card->setShadowMargin(16);
    card->setShadows({ShadowSpec{AppColors::softShadow, QPointF(0, 10), 28, -4}});
    m_card = card;
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(16 + 24, 16 + 22, 16 + 24, 16 + 18);
    l->setSpacing(10);
    l->addWidget(makeLabel(title, AppTheme::inter(18, QFont::Bold), AppColors::ink, card));
    l->addWidget(
        makeLabel(text, AppTheme::inter(14), AppColors::greyText, card, Qt::AlignLeft | Qt::AlignTop, true));
    l->addSpacing(8);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_cancel = new AppButton(cancelLabel, AppButton::Variant::text, card);
    m_cancel->setColors(Qt::transparent, AppColors::slateGrey);
    m_confirm = new AppButton(confirmLabel, AppButton::Variant::filled, card);
    m_confirm->setColors(destructive ? AppColors::errorRed : AppColors::brandGreen, Qt::white);
    m_confirm->setRadius(12);
    m_confirm->setFixedHeight(42);
    row->addWidget(m_cancel);
    row->addWidget(m_confirm);
    l->addLayout(row);
    connect(m_cancel, &AppButton::clicked, this, [this] { finish(false); });
    connect(m_confirm, &AppButton::clicked, this, [this] { finish(true); });
    parentWidget()->installEventFilter(this);
    // Goes with the page that opened it, e.g. when the router replaces that page.
    connect(anchor, &QObject::destroyed, this, &QObject::deleteLater);
    hide();
}

void ConfirmOverlay::open()
{
    setGeometry(parentWidget()->rect());
    const int w = qMin(440, width() - 32);
    m_card->setFixedWidth(w);
    m_card->adjustSize();
    m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
    show();
    raise();
    setFocus();
}

void ConfirmOverlay::cancel()
{
    finish(false);
}

void ConfirmOverlay::finish(bool ok)
{
    if (m_done)
        return;
    m_done = true;
    hide();
    if (ok)
        emit confirmed();
    else
        emit cancelled();
    deleteLater();
}

void ConfirmOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::dialogScrim);
}

void ConfirmOverlay::mousePressEvent(QMouseEvent *e)
{
    if (!m_card->geometry().contains(e->position().toPoint()))
        finish(false);
}

void ConfirmOverlay::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape)
        finish(false);
    else
        QWidget::keyPressEvent(e);
}

bool ConfirmOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        open();
    return QWidget::eventFilter(watched, event);
}
