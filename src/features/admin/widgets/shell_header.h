#pragma once

#include "features/admin/models/admin_workspace_mode.h"

#include <QWidget>

class HeaderModeSwitcher;
class QLabel;

// The wide staff shell's 64 px header: page title and the workspace switcher.
class ShellHeader : public QWidget {
    Q_OBJECT
public:
    explicit ShellHeader(AdminWorkspaceMode mode, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    HeaderModeSwitcher *modeSwitcher() const { return m_switcher; }

private:
    QLabel *m_title;
    HeaderModeSwitcher *m_switcher;
};
