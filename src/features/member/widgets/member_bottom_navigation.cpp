#include "features/member/widgets/member_bottom_navigation.h"

#include "core/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int itemWidth = 64;

QString iconFor(MemberNavDestination d, bool selected)
{
    switch (d) {
    case MemberNavDestination::home:
        return QStringLiteral("home");
    case MemberNavDestination::explore:
        return QStringLiteral("explore");
    case MemberNavDestination::myBooks:
        return QStringLiteral("menu_book");
    case MemberNavDestination::profile:
        return selected ? QStringLiteral("person") : QStringLiteral("person_outline");
    }
    return {};
}

} // namespace

MemberBottomNavigation::MemberBottomNavigation(MemberNavDestination current, QWidget *parent)
    : QWidget(parent), m_current(current)
{
    setObjectName(QStringLiteral("MemberBottomNavigation"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

void MemberBottomNavigation::setCurrentDestination(MemberNavDestination d)
{
    m_current = d;
    update();
}

void MemberBottomNavigation::setPlusAnimation(qreal value)
{
    m_plus = value;
    update(plusRect().adjusted(-4, -4, 4, 4));
}

void MemberBottomNavigation::setBottomInset(int inset)
{
    m_inset = inset;
    updateGeometry();
    update();
}

QSize MemberBottomNavigation::sizeHint() const
{
    return {360, areaHeight + bottomMargin()};
}

QRectF MemberBottomNavigation::barRect() const
{
    const qreal bottom = height() - bottomMargin();
    return QRectF(sideMargin, bottom - barHeight, width() - 2 * sideMargin, barHeight);
}

QRect MemberBottomNavigation::itemRect(MemberNavDestination d) const
{
    const QRectF bar = barRect();
    // Four items and the gap, spaced evenly.
    const qreal free = bar.width() - 4 * itemWidth - plusGap;
    const qreal space = std::max<qreal>(0, free / 6);
    const int index = int(d);
    qreal x = bar.left() + space + index * (itemWidth + space);
    if (index >= 2)
        x += plusGap + space;
    return QRectF(x, bar.top(), itemWidth, bar.height()).toRect();
}

QRect MemberBottomNavigation::plusRect() const
{
    const int top = height() - bottomMargin() - areaHeight + 4;
    return {width() / 2 - plusSize / 2, top, plusSize, plusSize};
}

void MemberBottomNavigation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = barRect();
    paintShadow(p, bar, bar.height() / 2,
                ShadowSpec{AppColors::withOpacity(AppColors::brandGreen, 0.35), QPointF(0, 6), 18, 0});
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::brandGreen);
    p.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);

    for (MemberNavDestination d : MemberNavDestinations::all) {
        const bool selected = d == m_current;
        const QRect r = itemRect(d);
        const qreal opacity = selected ? 1.0 : 0.55;
        p.setOpacity(opacity);
        MaterialIcons::paint(p, QRectF(r.center().x() - 12, r.top() + 11, 24, 24), iconFor(d, selected),
                             Qt::white);
        p.setOpacity(1.0);
        p.setFont(AppTheme::inter(11, selected ? QFont::Bold : QFont::Medium));
        p.setPen(AppColors::withOpacity(Qt::white, opacity));
        p.drawText(QRect(r.left() - 8, r.top() + 38, r.width() + 16, 16), Qt::AlignHCenter | Qt::AlignTop,
                   MemberNavDestinations::label(d));
    }

    const QRectF plus = plusRect();
    paintShadow(p, plus, plus.width() / 2, ShadowSpec{AppColors::softShadow, QPointF(0, 4), 12, 0});
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(plus);
    p.save();
    p.translate(plus.center());
    p.rotate(45.0 * std::clamp(m_plus, 0.0, 1.0));
    MaterialIcons::paint(p, QRectF(-14, -14, 28, 28), QStringLiteral("add"), AppColors::brandGreen);
    p.restore();
}

void MemberBottomNavigation::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    const QRect plus = plusRect();
    const QPoint c = plus.center();
    const int dx = pos.x() - c.x(), dy = pos.y() - c.y();
    if (dx * dx + dy * dy <= (plusSize / 2) * (plusSize / 2)) {
        emit plusPressed();
        return;
    }
    for (MemberNavDestination d : MemberNavDestinations::all)
        if (itemRect(d).contains(pos)) {
            emit destinationSelected(d);
            return;
        }
}
