// The member portal through its route: the shell with its Quick Access card, the maintenance
// screen in front of it, and the screen's staff preview.
#include "core/maintenance/maintenance_models.h"
#include "core/maintenance/maintenance_providers.h"
#include "core/widgets/member_maintenance_screen.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/member/member_portal.h"
#include "features/member/screens/member_shell.h"
#include "shots.h"

namespace {

using shots::Shot;

Profile student()
{
    Profile p;
    p.id = QStringLiteral("00000000-0000-0000-0000-000000000112");
    p.libraryId = QStringLiteral("2025lib12");
    p.fullName = QStringLiteral("Amara Nwosu");
    p.role = UserRole::student;
    p.department = QStringLiteral("Computer Science");
    p.batchYear = QStringLiteral("2025");
    p.isActive = true;
    return p;
}

pagora::state::Override signedInMember()
{
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = student();
    return authProvider.overrideWithState(auth);
}

MaintenanceStatusPtr window(bool active, std::optional<QDateTime> end)
{
    auto s = std::make_shared<EffectiveMaintenanceStatus>();
    s->isMaintenanceActive = active;
    s->title = QStringLiteral("Catalogue upgrade in progress");
    s->message = QStringLiteral("We are moving the catalogue to a faster server. Loans and due dates are "
                                "not affected.");
    s->endTime = end;
    return s;
}

Shot portal(MaintenanceStatusPtr status, std::function<void(QWidget *)> prepare = {})
{
    Shot s;
    s.size = {430, 860};
    s.overrides = {signedInMember(), effectiveMaintenanceStatusProvider.overrideWithState(
                                         pagora::state::AsyncValue<MaintenanceStatusPtr>::data(status))};
    s.build = [](pagora::state::Container &c) { return shots::routePage(c, QStringLiteral("/student")); };
    s.prepare = std::move(prepare);
    return s;
}

const shots::ShotGroup group([](shots::Shots &m) {
    m["member_shell"] = portal(window(false, std::nullopt));
    m["member_shell_quick_access"] = portal(window(false, std::nullopt), [](QWidget *w) {
        if (MemberPortal *p = MemberPortal::of(w)) {
            p->shell()->setUnreadCount(7);
            p->shell()->togglePlusCard();
        }
    });
    m["member_maintenance_live"] =
        portal(window(true, QDateTime::currentDateTime().addSecs(3 * 3600 + 5 * 60 + 9)));
    m["member_maintenance_no_end"] = portal(window(true, std::nullopt));
    Shot preview;
    preview.size = {1100, 860};
    preview.build = [](pagora::state::Container &) {
        return new MemberMaintenanceScreen(QString(), QString(),
                                           QDateTime::currentDateTime().addSecs(45 * 60 + 30), true);
    };
    m["member_maintenance_preview"] = preview;
});

} // namespace
