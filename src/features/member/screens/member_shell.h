#pragma once

#include "features/member/models/member_nav_destination.h"

#include <QWidget>

class MemberBottomNavigation;
class MemberQuickAccessCard;
class QStackedWidget;
class QVariantAnimation;

// The portal's frame: the four tabs kept alive side by side (one shown), the floating bar and the
// Quick Access card opened by its plus button over a dimmed layer. Tabs start as the shell's slots
// and receive their screens through setTabPage. F5 asks the current tab to refresh.
class MemberShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int openMs = 420;
    static constexpr int closeMs = 260;

    explicit MemberShell(MemberNavDestination initialDestination = MemberNavDestination::home,
                         QWidget *parent = nullptr);

    // Puts `page` in the tab's place (taking ownership), replacing the slot or an earlier page.
    void setTabPage(MemberNavDestination d, QWidget *page);
    QWidget *tabPage(MemberNavDestination d) const;

    MemberNavDestination currentDestination() const { return m_current; }
    // The bar's choice: closes the card, then shows the tab.
    void selectDestination(MemberNavDestination d);
    // Shows Explore (the operation the home and My Books screens are given).
    void switchToExplore();

    void togglePlusCard();
    void closePlusCard(bool immediate = false);
    // The card's raw animation value and whether the dimming layer and the card are shown.
    qreal plusValue() const { return m_value; }
    bool plusCardShown() const;
    bool plusOpening() const;
    void setUnreadCount(int count);

    MemberBottomNavigation *navigation() const { return m_nav; }
    MemberQuickAccessCard *quickAccessCard() const { return m_card; }
    QWidget *dimmingLayer() const { return m_dim; }
    // Haptic ticks given in the current opening, one per entry (a no-op on this platform).
    int hapticTicks() const { return m_ticks; }

signals:
    void destinationChanged(MemberNavDestination d);
    void refreshRequested(MemberNavDestination d);
    // The card comes into view (true) or has gone (false): its unread count is watched meanwhile.
    void quickAccessShownChanged(bool shown);
    void qrCodeRequested();
    void reserveRequested();
    void notificationsRequested();

protected:
    void resizeEvent(QResizeEvent *) override;
    // F5: refresh the current tab; Escape closes an open card.
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runTo(qreal end);
    void setValue(qreal v);
    void layoutOverlays();

    MemberNavDestination m_current;
    QStackedWidget *m_tabs;
    QWidget *m_dim;
    MemberBottomNavigation *m_nav;
    MemberQuickAccessCard *m_card;
    QVariantAnimation *m_anim;
    qreal m_value = 0;
    bool m_forward = false;
    bool m_shown = false;
    bool m_haptic[3] = {false, false, false};
    int m_ticks = 0;
};
