#include "core/widgets/rounded_panel.h"

#include <QLabel>
#include <QPainter>

RoundedPanel::RoundedPanel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face =
        QRectF(rect()).adjusted(m_shadowMargin, m_shadowMargin, -m_shadowMargin, -m_shadowMargin);
    paintShadows(p, face, m_radius, m_shadows);
    if (m_borderWidth > 0 && m_border.alpha() > 0)
        p.setPen(QPen(m_border, m_borderWidth));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    const qreal inset = m_borderWidth / 2;
    p.drawRoundedRect(face.adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
}

IconView::IconView(const QString &name, int size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_name(name), m_size(size), m_color(color)
{
    setFixedSize(size, size);
}

void IconView::setBackdrop(const QColor &c, qreal radius, int boxSize)
{
    m_backdrop = c;
    m_backdropRadius = radius;
    setFixedSize(boxSize, boxSize);
    update();
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_backdrop.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_backdrop);
        p.drawRoundedRect(QRectF(rect()), m_backdropRadius, m_backdropRadius);
    }
    const QRectF r((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
    MaterialIcons::paint(p, r, m_name, m_color);
}

QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent,
                  Qt::Alignment align, bool wrap)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                         .arg(color.alpha() == 255 ? color.name()
                                                   : QStringLiteral("rgba(%1,%2,%3,%4)")
                                                         .arg(color.red())
                                                         .arg(color.green())
                                                         .arg(color.blue())
                                                         .arg(color.alphaF(), 0, 'f', 3)));
    l->setAlignment(align);
    l->setWordWrap(wrap);
    l->setTextFormat(Qt::PlainText);
    return l;
}
