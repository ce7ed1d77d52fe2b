#pragma once

#include "core/maintenance/maintenance_repository.h"
#include "features/auth/models/auth_state.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <state/async_value.h>

#include "core/widgets/member_maintenance_screen.h"

// The status the gate shows the maintenance screen for, or none (the portal): staff pass, no
// status yet or an inactive one lets the member through.
MaintenanceStatusPtr memberGateStatus(const AuthState &auth,
                                      const pagora::state::AsyncValue<MaintenanceStatusPtr> &status);

// Shows the portal (built by the factory) or the maintenance screen, never both. The shown one is
// replaced only when the decision changes; an equal decision with new texts updates the screen.
class MemberMaintenanceGate : public QWidget {
    Q_OBJECT
public:
    // Shows nothing until the first setStatus.
    explicit MemberMaintenanceGate(std::function<QWidget *()> childFactory = {}, QWidget *parent = nullptr);
    void setChildFactory(std::function<QWidget *()> factory) { m_factory = std::move(factory); }

    // Null: the portal.
    void setStatus(MaintenanceStatusPtr shownStatus);

    QWidget *child() const { return m_child; }
    MemberMaintenanceScreen *maintenanceScreen() const { return m_screen; }

signals:
    // The maintenance screen's check button.
    void checkRequested();
    // After the portal has been built afresh.
    void childBuilt(QWidget *child);

private:
    std::function<QWidget *()> m_factory;
    QPointer<QWidget> m_child;
    QPointer<MemberMaintenanceScreen> m_screen;
};
