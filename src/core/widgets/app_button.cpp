/*
 * Draws a push button entirely by hand, in filled, outlined and text variants with an optional
 * icon, and exposes it to assistive tools. Mouse, keyboard and accessibility actions all end in
 * click(), which alone decides whether the signal goes out. The loading state is not stored here:
 * it is the running state of the child spinner, which both click() and paintEvent() consult.
 * Setters store a value and request a repaint, and those that alter the width also call
 * updateGeometry() so that layouts ask for sizeHint() again.
 */
#include "core/widgets/app_button.h"

#include "core/config/motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/spinner.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// Screen readers announce the buttons as buttons that can be pressed.
class AppButtonAccessible : public QAccessibleWidget {
public:
    explicit AppButtonAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override
    {
        // Read from the widget at each query, so a screen reader gets the current label.
        if (t == QAccessible::Name)
            return static_cast<AppButton *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Going through click() means a disabled or loading button ignores this action as well.
        if (name == pressAction())
            static_cast<AppButton *>(widget())->click();
    }
};

QAccessibleInterface *appButtonFactory(const QString &className, QObject *object)
{
    // The class name check is what makes the casts to AppButton above valid. Returning null for
    // other objects lets Qt go on to its other factories.
    if (className == QLatin1String("AppButton") && object && object->isWidgetType())
        return new AppButtonAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

AppButton::AppButton(const QString &text, Variant variant, QWidget *parent)
    : QWidget(parent), m_text(text), m_variant(variant), m_font(AppTheme::inter(14, QFont::DemiBold)),
      m_spinner(new Spinner(this))
{
    // A static local is initialised once per process, so the factory is installed by the first
    // button and not again by later ones.
    static const bool registered = [] {
        QAccessible::installFactory(appButtonFactory);
        return true;
    }();
    Q_UNUSED(registered);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
    // Just the filled variant has a ground of its own; setColors() can replace both colours
    // afterwards.
    m_bg = variant == Variant::filled ? AppColors::brandGreen : QColor(Qt::transparent);
    m_fg = variant == Variant::filled ? QColor(Qt::white) : AppColors::brandGreen;
}

void AppButton::setIconName(const QString &name, bool trailing)
{
    m_icon = name;
    m_iconTrailing = trailing;
    updateGeometry();
    update();
}

void AppButton::setColors(const QColor &background, const QColor &foreground)
{
    m_bg = background;
    m_fg = foreground;
    update();
}

void AppButton::setRadius(qreal r)
{
    m_radius = r;
    update();
}

void AppButton::setFont(const QFont &f)
{
    m_font = f;
    updateGeometry();
    update();
}

void AppButton::setText(const QString &t)
{
    m_text = t;
    setAccessibleName(t);
    updateGeometry();
    update();
}

void AppButton::setLoading(bool loading)
{
    if (loading == isLoading())
        return;
    m_spinner->setRunning(loading);
    update();
}

bool AppButton::isLoading() const
{
    return m_spinner->isRunning();
}

void AppButton::setIconTurning(bool turning)
{
    if (turning == m_turning)
        return;
    m_turning = turning;
    if (turning) {
        // The animation is made on first use and then kept; the button owns it as its parent, so
        // it ends with the button.
        if (!m_turn) {
            m_turn = new QVariantAnimation(this);
            m_turn->setStartValue(0.0);
            m_turn->setEndValue(360.0);
            m_turn->setDuration(800);
            // A count of -1 repeats the turn until stop() is called.
            m_turn->setLoopCount(-1);
            connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                m_iconAngle = v.toReal();
                update();
            });
        }
        Motion::start(m_turn);
    } else {
        if (m_turn)
            m_turn->stop();
        // Stopping leaves the angle wherever the turn was, so it is reset to show the icon
        // upright.
        m_iconAngle = 0;
        update();
    }
}

QSize AppButton::sizeHint() const
{
    const QFontMetrics fm(m_font);
    // The extra width for an icon must match paintEvent(), which uses the font size plus 4 for the
    // icon and 8 as the gap. A 60 px label in a 14 px font with an icon needs 60 + 28 + 26 = 114.
    // This relies on a font sized in pixels, since pixelSize() is -1 for one sized in points.
    int w = fm.horizontalAdvance(m_text) + (m_variant == Variant::text ? 16 : 28);
    if (!m_icon.isEmpty())
        w += m_font.pixelSize() + 12;
    return {w, m_variant == Variant::text ? 36 : 46};
}

void AppButton::click()
{
    if (isEnabled() && !isLoading())
        emit clicked();
}

void AppButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool enabled = isEnabled();
    const bool loading = isLoading();
    // Half the 1.5 px outline falls outside the path it follows, so an inset of 0.75 keeps the
    // border within the widget.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QColor fg = m_fg;
    QColor bg = m_bg;
    // A button that is disabled while loading keeps its full colours, so the spinner is not
    // dimmed.
    if (!enabled && !loading) {
        fg = AppColors::withOpacity(fg, 0.45);
        bg = m_variant == Variant::filled ? AppColors::withOpacity(bg, 0.45) : bg;
    }
    if (m_variant == Variant::filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(r, m_radius, m_radius);
    } else if (m_variant == Variant::outlined) {
        p.setPen(QPen(AppColors::withOpacity(fg, 0.8), 1.5));
        p.setBrush(m_hover && enabled ? AppColors::withOpacity(fg, 0.06) : QColor(Qt::transparent));
        p.drawRoundedRect(r, m_radius, m_radius);
    } else if (m_hover && enabled) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(fg, 0.07));
        p.drawRoundedRect(r, 10, 10);
    }
    // The focus ring sits 1 px further in than the outline, so both remain visible.
    if (hasFocus() && m_variant != Variant::filled) {
        p.setPen(QPen(AppColors::withOpacity(fg, 0.35), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), m_radius, m_radius);
    }
    // The spinner takes the place of icon and label. The size hint ignores loading, so the layout
    // does not shift.
    if (loading) {
        m_spinner->paint(p, r.center(), 20, fg);
        return;
    }
    p.setFont(m_font);
    p.setPen(fg);
    const QFontMetricsF fm(m_font);
    const qreal iconSize = m_icon.isEmpty() ? 0 : m_font.pixelSize() + 4;
    const qreal gap = m_icon.isEmpty() ? 0 : 8;
    const qreal textW = fm.horizontalAdvance(m_text);
    const qreal total = textW + iconSize + gap;
    // Icon, gap and label are centred as one group. With a centre at 70, a 60 px label and an 18
    // px icon, the total is 86: the icon starts at 27 and the label at 53.
    qreal x = r.center().x() - total / 2;
    const qreal cy = r.center().y();
    auto paintIcon = [&](const QRectF &box) {
        if (m_iconAngle == 0) {
            MaterialIcons::paint(p, box, m_icon, fg);
            return;
        }
        p.save();
        // Rotation acts about the origin, so the origin is moved to the icon's centre and back;
        // otherwise the icon would swing around the widget's corner.
        p.translate(box.center());
        p.rotate(m_iconAngle);
        p.translate(-box.center());
        MaterialIcons::paint(p, box, m_icon, fg);
        p.restore();
    };
    if (!m_icon.isEmpty() && !m_iconTrailing) {
        paintIcon(QRectF(x, cy - iconSize / 2, iconSize, iconSize));
        x += iconSize + gap;
    }
    p.setFont(m_font);
    p.setPen(fg);
    // The spare pixel keeps rounding from clipping the last letter.
    p.drawText(QRectF(x, r.top(), textW + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    if (!m_icon.isEmpty() && m_iconTrailing)
        paintIcon(QRectF(x + textW + gap, cy - iconSize / 2, iconSize, iconSize));
}

void AppButton::mouseReleaseEvent(QMouseEvent *e)
{
    // Releasing outside the button cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        click();
}

void AppButton::keyPressEvent(QKeyEvent *e)
{
    // Other keys go to the base class, which leaves them unaccepted so that a parent can handle
    // them, such as Escape in a dialog.
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        click();
    else
        QWidget::keyPressEvent(e);
}

void AppButton::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void AppButton::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void AppButton::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}
