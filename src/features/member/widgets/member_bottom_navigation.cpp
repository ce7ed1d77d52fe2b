/*
 * Paints the floating bar and turns mouse releases into signals. The pill, labels and plus button
 * are drawn in paintEvent, while the tab icons are child widgets placed by layoutIcons. Painting,
 * icon placement and hit testing share itemRect and plusRect, so a change to that geometry moves
 * all three together. A tap does not change the selection here: the owner answers
 * destinationSelected by calling setCurrentDestination.
 */
#include "features/member/widgets/member_bottom_navigation.h"

#include "core/theme/app_theme.h"
#include "features/member/widgets/member_painters.h"
#include "features/member/widgets/member_tab_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int itemWidth = 64;
// Shared by the icons and the labels, so both parts of an unselected tab fade equally.
constexpr qreal dimmedOpacity = 0.55;

} // namespace

MemberBottomNavigation::MemberBottomNavigation(MemberNavDestination current, QWidget *parent)
    : QWidget(parent), m_current(current)
{
    setObjectName(QStringLiteral("MemberBottomNavigation"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    for (MemberNavDestination d : MemberNavDestinations::all) {
        const bool selected = d == m_current;
        const QString asset = assetIcon(d);
        // A tab without an animated image gets the morphing person icon. The cast gives both
        // branches of the conditional one common pointer type.
        QWidget *icon =
            asset.isEmpty()
                ? static_cast<QWidget *>(new MorphingIcon(QStringLiteral("person_outline"),
                                                          QStringLiteral("person"), selected, iconSize, this))
                : new SinglePlayGifIcon(asset, selected, iconSize, this);
        icon->setObjectName(QStringLiteral("memberTabIcon_") +
                            MemberNavDestinations::toString(d).section('.', 1));
        // Taps go to the bar, which finds the item under them.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Indexed by the enum's value, the same way icon() reads it, so the values must stay
        // within 0 to 3.
        m_icons[std::size_t(d)] = icon;
    }
    // Needs the whole array filled, since it visits the icon of each tab.
    applySelection();
}

QString MemberBottomNavigation::assetIcon(MemberNavDestination d)
{
    switch (d) {
    case MemberNavDestination::home:
        return QStringLiteral("assets/icons/home.gif");
    case MemberNavDestination::explore:
        return QStringLiteral("assets/icons/explore.gif");
    case MemberNavDestination::myBooks:
        return QStringLiteral("assets/icons/mybook.gif");
    case MemberNavDestination::profile:
        break;
    }
    return {};
}

void MemberBottomNavigation::setCurrentDestination(MemberNavDestination d)
{
    // Choosing the current tab again stops here, so the icons are not told about a selection that
    // did not change.
    if (d == m_current)
        return;
    m_current = d;
    applySelection();
    update();
}

void MemberBottomNavigation::applySelection()
{
    for (MemberNavDestination d : MemberNavDestinations::all) {
        const bool selected = d == m_current;
        const qreal opacity = selected ? 1.0 : dimmedOpacity;
        // The two icon classes are handled separately, each through its own setSelected and
        // setOpacity.
        if (auto *gif = qobject_cast<SinglePlayGifIcon *>(icon(d))) {
            gif->setSelected(selected);
            gif->setOpacity(opacity);
        } else if (auto *morph = qobject_cast<MorphingIcon *>(icon(d))) {
            morph->setSelected(selected);
            morph->setOpacity(opacity);
        }
    }
}

void MemberBottomNavigation::resizeEvent(QResizeEvent *)
{
    layoutIcons();
}

void MemberBottomNavigation::layoutIcons()
{
    for (MemberNavDestination d : MemberNavDestinations::all) {
        const QRect r = itemRect(d);
        // The icon takes 11 to 35 pixels below the bar's top, which leaves room for the label
        // painted from 38.
        icon(d)->setGeometry(r.center().x() - iconSize / 2, r.top() + 11, iconSize, iconSize);
    }
}

void MemberBottomNavigation::setPlusAnimation(qreal value)
{
    m_plus = value;
    // Only the button's surroundings are repainted, as this runs on each animation frame. The
    // value is stored as given and clamped when painted.
    update(plusRect().adjusted(-4, -4, 4, 4));
}

void MemberBottomNavigation::setBottomInset(int inset)
{
    m_inset = inset;
    updateGeometry();
    // The bar is measured from the widget's bottom edge, so a new margin moves the items even when
    // no resize follows. An inset of 20 gives a margin of 26 and a total height of 120.
    layoutIcons();
    update();
}

QSize MemberBottomNavigation::sizeHint() const
{
    return {360, totalHeight()};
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
    // Five blocks (four items and the gap) leave six spaces. At a width of 400 the bar is 360,
    // free is 360 - 256 - 68 = 36 and each space is 6, which puts the items at 26, 96, 240 and
    // 310. On a narrow bar the space stops at 0, so items never overlap.
    const qreal space = std::max<qreal>(0, free / 6);
    const int index = int(d);
    qreal x = bar.left() + space + index * (itemWidth + space);
    if (index >= 2)
        x += plusGap + space;
    return QRectF(x, bar.top(), itemWidth, bar.height()).toRect();
}

QRect MemberBottomNavigation::plusRect() const
{
    // At the default height of 110 this is 110 - 16 - 84 + 4 = 14, so the button rises 16 pixels
    // above the bar's top at 30.
    const int top = height() - bottomMargin() - areaHeight + 4;
    return {width() / 2 - plusSize / 2, top, plusSize, plusSize};
}

void MemberBottomNavigation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = barRect();
    p.save();
    // The pill painter receives only a size, so the origin is moved to the bar's corner first.
    p.translate(bar.topLeft());
    ScoopedPillPainter{AppColors::forestGreen, AppColors::withOpacity(AppColors::forestGreen, 0.35)}.paint(
        p, bar.size());
    p.restore();

    // The icons are child widgets; the labels are drawn here.
    for (MemberNavDestination d : MemberNavDestinations::all) {
        const bool selected = d == m_current;
        const QRect r = itemRect(d);
        const qreal opacity = selected ? 1.0 : dimmedOpacity;
        p.setFont(AppTheme::inter(11, selected ? QFont::Bold : QFont::Medium));
        p.setPen(AppColors::withOpacity(Qt::white, opacity));
        // Eight extra pixels on either side give a label 80 pixels, more than the item's own 64.
        p.drawText(QRect(r.left() - 8, r.top() + 38, r.width() + 16, 16), Qt::AlignHCenter | Qt::AlignTop,
                   MemberNavDestinations::label(d));
    }

    const QRectF plus = plusRect();
    paintShadow(p, plus, plus.width() / 2, ShadowSpec{AppColors::softShadow, QPointF(0, 4), 12, 0});
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(plus);
    p.save();
    // With the origin at the button's centre the plus turns in place; at 1 it has turned 45
    // degrees and reads as a cross.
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
    // Compares squared distances, so only the round button counts and not its square's corners: an
    // offset of (15, 20) gives 625 and hits, (18, 18) gives 648 and goes on to the items.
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
