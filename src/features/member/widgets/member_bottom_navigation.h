#pragma once

#include "features/member/models/member_nav_destination.h"

#include <QWidget>
#include <array>

// The portal's floating bar: Home, Explore, a gap under the central plus button, My Books and
// Profile on a dark green scooped pill. Home, Explore and My Books show animated icons that play
// once when their tab is chosen; Profile's filled person rises over the outline. The plus icon
// turns by up to 45 degrees with the card's value.
class MemberBottomNavigation : public QWidget {
    Q_OBJECT
public:
    static constexpr int areaHeight = 84;
    static constexpr int barHeight = 64;
    static constexpr int sideMargin = 20;
    static constexpr int plusSize = 50;
    static constexpr int plusGap = 68;
    static constexpr int iconSize = 24;
    // Room above the 84-pixel area for the pill's collar (23 px over the bar) and its shadow.
    static constexpr int overhang = 10;

    explicit MemberBottomNavigation(MemberNavDestination current, QWidget *parent = nullptr);

    void setCurrentDestination(MemberNavDestination d);
    MemberNavDestination currentDestination() const { return m_current; }
    // The curved Quick Access value, 0..1.
    void setPlusAnimation(qreal value);
    // The bottom margin below the bar: the safe-area inset plus 6 when positive, else 16.
    void setBottomInset(int inset);
    int bottomMargin() const { return m_inset > 0 ? m_inset + 6 : 16; }
    // The widget's height: the overhang, the 84-pixel area and the bottom margin.
    int totalHeight() const { return overhang + areaHeight + bottomMargin(); }

    // The animated image of a tab ("assets/icons/home.gif"), or empty for the morphing icon.
    static QString assetIcon(MemberNavDestination d);
    // The tab's icon: a SinglePlayGifIcon or a MorphingIcon.
    QWidget *icon(MemberNavDestination d) const { return m_icons[std::size_t(d)]; }

    QRect itemRect(MemberNavDestination d) const;
    QRect plusRect() const;
    QSize sizeHint() const override;

signals:
    void destinationSelected(MemberNavDestination d);
    void plusPressed();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QRectF barRect() const;
    void layoutIcons();
    void applySelection();

    MemberNavDestination m_current;
    qreal m_plus = 0;
    int m_inset = 0;
    std::array<QWidget *, 4> m_icons{};
};
