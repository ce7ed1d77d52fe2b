#pragma once

#include "features/admin/models/admin_workspace_mode.h"

#include <QWidget>

class QMenu;

// The header's pill that shows the workspace and opens the menu to switch it.
class HeaderModeSwitcher : public QWidget {
    Q_OBJECT
public:
    explicit HeaderModeSwitcher(AdminWorkspaceMode mode, QWidget *parent = nullptr);
    void setMode(AdminWorkspaceMode mode);
    AdminWorkspaceMode mode() const { return m_mode; }
    QSize sizeHint() const override;

    // Opens the menu 42 px below the pill (not blocking); answers it.
    QMenu *openMenu();
    // The choice of an entry: nothing for the current mode, else modeChosen.
    void onSelectMode(AdminWorkspaceMode mode);

signals:
    void modeChosen(AdminWorkspaceMode mode);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    AdminWorkspaceMode m_mode;
};
