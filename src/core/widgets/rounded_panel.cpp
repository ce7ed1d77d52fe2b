#include "core/widgets/rounded_panel.h"

#include "core/config/motion.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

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

namespace {

// Screen readers announce painted buttons as buttons that can be pressed.
class PaintedButtonAccessible : public QAccessibleWidget {
public:
    explicit PaintedButtonAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<PaintedButton *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<PaintedButton *>(widget())->click();
    }
};

QAccessibleInterface *paintedButtonFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("PaintedButton") && object && object->isWidgetType())
        return new PaintedButtonAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

PaintedButton::PaintedButton(const QString &text, Kind kind, QWidget *parent)
    : QWidget(parent), m_text(text), m_kind(kind), m_font(AppTheme::inter(14, QFont::DemiBold))
{
    static const bool registered = [] {
        QAccessible::installFactory(paintedButtonFactory);
        return true;
    }();
    Q_UNUSED(registered);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
    switch (kind) {
    case Kind::filled:
        m_bg = AppColors::brandGreen;
        m_fg = Qt::white;
        break;
    case Kind::outlined:
        m_bg = Qt::transparent;
        m_fg = AppColors::brandGreen;
        break;
    case Kind::text:
        m_bg = Qt::transparent;
        m_fg = AppColors::brandGreen;
        break;
    }
}

void PaintedButton::setIconName(const QString &name, bool trailing)
{
    m_icon = name;
    m_iconTrailing = trailing;
    updateGeometry();
    update();
}

void PaintedButton::setColors(const QColor &background, const QColor &foreground)
{
    m_bg = background;
    m_fg = foreground;
    update();
}

void PaintedButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (!m_spin) {
        m_spin = new QTimer(this);
        m_spin->setInterval(16);
        connect(m_spin, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 8) % 360;
            update();
        });
    }
    busy && !Motion::reduceMotion() ? m_spin->start() : m_spin->stop();
    update();
}

QSize PaintedButton::sizeHint() const
{
    const QFontMetrics fm(m_font);
    int w = fm.horizontalAdvance(m_text) + (m_kind == Kind::text ? 16 : 28);
    if (!m_icon.isEmpty())
        w += m_font.pixelSize() + 12;
    return {w, m_kind == Kind::text ? 36 : 46};
}

void PaintedButton::click()
{
    if (isEnabled() && !m_busy)
        emit clicked();
}

void PaintedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool enabled = isEnabled();
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QColor fg = m_fg;
    QColor bg = m_bg;
    if (!enabled && !m_busy) {
        fg = AppColors::withOpacity(fg, 0.45);
        bg = m_kind == Kind::filled ? AppColors::withOpacity(bg, 0.45) : bg;
    }
    if (m_kind == Kind::filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(r, m_radius, m_radius);
    } else if (m_kind == Kind::outlined) {
        p.setPen(QPen(AppColors::withOpacity(fg, 0.8), 1.5));
        p.setBrush(m_hover && enabled ? AppColors::withOpacity(fg, 0.06) : QColor(Qt::transparent));
        p.drawRoundedRect(r, m_radius, m_radius);
    } else if (m_hover && enabled) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(fg, 0.07));
        p.drawRoundedRect(r, 10, 10);
    }
    if (hasFocus() && m_kind != Kind::filled) {
        p.setPen(QPen(AppColors::withOpacity(fg, 0.35), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), m_radius, m_radius);
    }
    if (m_busy) {
        QPen pen(fg, 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawArc(QRectF(r.center().x() - 10, r.center().y() - 10, 20, 20), -m_angle * 16, 270 * 16);
        return;
    }
    p.setFont(m_font);
    p.setPen(fg);
    const QFontMetricsF fm(m_font);
    const qreal iconSize = m_icon.isEmpty() ? 0 : m_font.pixelSize() + 4;
    const qreal gap = m_icon.isEmpty() ? 0 : 8;
    const qreal textW = fm.horizontalAdvance(m_text);
    const qreal total = textW + iconSize + gap;
    qreal x = r.center().x() - total / 2;
    const qreal cy = r.center().y();
    if (!m_icon.isEmpty() && !m_iconTrailing) {
        MaterialIcons::paint(p, QRectF(x, cy - iconSize / 2, iconSize, iconSize), m_icon, fg);
        x += iconSize + gap;
    }
    p.setFont(m_font);
    p.setPen(fg);
    p.drawText(QRectF(x, r.top(), textW + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    if (!m_icon.isEmpty() && m_iconTrailing)
        MaterialIcons::paint(p, QRectF(x + textW + gap, cy - iconSize / 2, iconSize, iconSize), m_icon, fg);
}

void PaintedButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        click();
}

void PaintedButton::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        click();
    else
        QWidget::keyPressEvent(e);
}

void PaintedButton::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void PaintedButton::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void PaintedButton::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}
