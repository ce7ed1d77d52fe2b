/*
 * Shows either the member's app or the maintenance screen, never both. memberGateStatus reduces
 * sign-in and maintenance state to one pointer, where null means the app, and setStatus swaps the
 * widgets to match.
 */
#include "features/member/widgets/member_maintenance_gate.h"

#include "core/maintenance/maintenance_models.h"
#include "core/widgets/member_maintenance_screen.h"

#include <QVBoxLayout>

MaintenanceStatusPtr memberGateStatus(const AuthState &auth,
                                      const pagora::state::AsyncValue<MaintenanceStatusPtr> &status)
{
    // Admins pass the gate even during maintenance.
    if (auth.profile && auth.profile->role == UserRole::admin)
        return nullptr;
    const MaintenanceStatusPtr *held = status.valueOrNull();
    // No value yet, a null status and inactive maintenance all leave the app open.
    if (!held || !*held || !(*held)->isMaintenanceActive)
        return nullptr;
    return *held;
}

MemberMaintenanceGate::MemberMaintenanceGate(std::function<QWidget *()> childFactory, QWidget *parent)
    : QWidget(parent), m_factory(std::move(childFactory))
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
}

void MemberMaintenanceGate::setStatus(MaintenanceStatusPtr shownStatus)
{
    auto *l = static_cast<QVBoxLayout *>(layout());
    if (shownStatus) {
        // Updates the present screen in place instead of building another.
        if (m_screen) {
            m_screen->setStatus(shownStatus->title, shownStatus->message, shownStatus->endTime);
            return;
        }
        // The app's widgets are destroyed here, so their state is lost and the factory builds them
        // afresh afterwards.
        delete m_child.data();
        m_screen = new MemberMaintenanceScreen(shownStatus->title, shownStatus->message, shownStatus->endTime,
                                               false);
        connect(m_screen, &MemberMaintenanceScreen::checkRequested, this,
                &MemberMaintenanceGate::checkRequested);
        l->addWidget(m_screen);
        return;
    }
    // Repeated null statuses keep the running child.
    if (m_child)
        return;
    delete m_screen.data();
    m_child = m_factory ? m_factory() : new QWidget;
    l->addWidget(m_child);
    emit childBuilt(m_child);
}
