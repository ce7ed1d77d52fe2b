/*
 * Draws a rounded block whose opacity is driven by a looping pair of animations. The animations
 * write the shimmer property, its setter stores the opacity and asks for a repaint, and paintEvent
 * applies it to the base colour. Showing and hiding the widget start and stop the loop.
 */
#include "core/widgets/skeleton_box.h"

#include "core/config/motion.h"
#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

SkeletonBox::SkeletonBox(std::optional<int> width, int height, qreal radius, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_color(AppColors::hairline),
      m_anim(new QSequentialAnimationGroup(this))
{
    if (width)
        setFixedWidth(*width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
    // 1200 ms each way, repeating.
    for (const auto &[from, to] : {std::pair{0.4, 0.9}, std::pair{0.9, 0.4}}) {
        // The name must match the Q_PROPERTY, through which the animation reaches setShimmer. Each
        // leg starts at the value where the other ends, so the loop has no jump.
        auto *leg = new QPropertyAnimation(this, "shimmer", m_anim);
        leg->setDuration(1200);
        leg->setStartValue(from);
        leg->setEndValue(to);
        leg->setEasingCurve(QEasingCurve::InOutQuad);
        m_anim->addAnimation(leg);
    }
    m_anim->setLoopCount(-1);
}

void SkeletonBox::setShimmer(qreal v)
{
    m_opacity = v;
    update();
}

void SkeletonBox::setColor(const QColor &color)
{
    m_color = color;
    update();
}

bool SkeletonBox::isAnimating() const
{
    return m_anim->state() == QAbstractAnimation::Running;
}

void SkeletonBox::showEvent(QShowEvent *)
{
    Motion::start(m_anim); // still with reduced motion
}

void SkeletonBox::hideEvent(QHideEvent *)
{
    m_anim->stop();
}

void SkeletonBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor c = m_color;
    // This replaces the alpha of the base colour, so a translucent colour given to setColor loses
    // its own.
    c.setAlphaF(float(m_opacity));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}
