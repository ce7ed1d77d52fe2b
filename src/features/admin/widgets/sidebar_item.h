/*
 * Declares a row that holds its own copy of a destination and reports clicks through a callback.
 */
#pragma once

#include "features/admin/models/admin_workspace_mode.h"

#include <QWidget>
#include <functional>

class QVariantAnimation;

// One navigation entry of the staff sidebar with its 140 ms selection animation.
class SidebarItem : public QWidget {
    Q_OBJECT
public:
    SidebarItem(const AdminDestination &d, bool selected, QWidget *parent = nullptr);

    void setSelected(bool s);
    const AdminDestination &destination() const { return m_dest; }
    bool selected() const { return m_selected; }
    // May be empty, in which case clicks do nothing. The item must outlive the call, as the
    // argument refers to its own member.
    std::function<void(const AdminDestination &)> onTap;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    AdminDestination m_dest;
    bool m_selected;
    // Drawn selection progress, 0 to 1; it lags behind m_selected during the animation.
    qreal m_t;
    QVariantAnimation *m_anim;
};
