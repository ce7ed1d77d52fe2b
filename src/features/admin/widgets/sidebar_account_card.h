#pragma once

#include "core/widgets/rounded_panel.h"
#include "features/auth/models/profile.h"

#include <QStringList>
#include <optional>

// The signed-in account at the foot of the staff sidebar: initial, name, "ID: ..."
// and a sign-out button.
class SidebarAccountCard : public RoundedPanel {
    Q_OBJECT
public:
    explicit SidebarAccountCard(const std::optional<Profile> &profile, QWidget *parent = nullptr);

    // Initial, name and "ID: ..." as shown.
    QStringList texts() const { return m_texts; }

signals:
    void signOutRequested();

private:
    QStringList m_texts;
};
