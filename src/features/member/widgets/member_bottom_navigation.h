#pragma once

#include "features/member/models/member_nav_destination.h"

#include <QWidget>

// The portal's floating bar: Home, Explore, a gap under the central plus button, My Books and
// Profile on a dark green pill. The plus icon turns by up to 45 degrees with the card's value.
class MemberBottomNavigation : public QWidget {
    Q_OBJECT
public:
    static constexpr int areaHeight = 84;
    static constexpr int barHeight = 64;
    static constexpr int sideMargin = 20;
    static constexpr int plusSize = 50;
    static constexpr int plusGap = 68;

    explicit MemberBottomNavigation(MemberNavDestination current, QWidget *parent = nullptr);

    void setCurrentDestination(MemberNavDestination d);
    MemberNavDestination currentDestination() const { return m_current; }
    // The curved Quick Access value, 0..1.
    void setPlusAnimation(qreal value);
    // The bottom margin below the bar: the safe-area inset plus 6 when positive, else 16.
    void setBottomInset(int inset);
    int bottomMargin() const { return m_inset > 0 ? m_inset + 6 : 16; }

    QRect itemRect(MemberNavDestination d) const;
    QRect plusRect() const;
    QSize sizeHint() const override;

signals:
    void destinationSelected(MemberNavDestination d);
    void plusPressed();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QRectF barRect() const;

    MemberNavDestination m_current;
    qreal m_plus = 0;
    int m_inset = 0;
};
