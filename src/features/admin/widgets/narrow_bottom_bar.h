#pragma once

#include "features/admin/models/admin_workspace_mode.h"

#include <QWidget>
#include <functional>

// The narrow staff shell's bar: Circulation and Sessions, with a tinted indicator.
class NarrowBottomBar : public QWidget {
    Q_OBJECT
public:
    explicit NarrowBottomBar(QWidget *parent = nullptr);

    void set(AdminWorkspaceMode mode, bool sessionsSelected);
    bool sessionsSelected() const { return m_sessions; }
    // Called with the route of the tapped half.
    std::function<void(const QString &)> onSelect;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    AdminWorkspaceMode m_mode = AdminWorkspaceMode::admin;
    bool m_sessions = false;
};
