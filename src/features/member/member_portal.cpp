/*
 * Builds the member's portal page and gives its screens one object for opening pages, switching
 * tabs and following routes. The page is a stack whose base is a maintenance gate; the gate gets a
 * factory for the shell, and the shell's tabs and shortcuts call back into the portal. The portal
 * is a child of the stack, which ties their lifetimes and lets a widget find its portal. Stack and
 * shell are held as QPointer, so calls made after either is gone do nothing or fall back.
 */
#include "features/member/member_portal.h"

#include "async/detach.h"
#include "core/maintenance/maintenance_providers.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "core/widgets/screen_top_bar.h"
#include "features/admin/screens/placeholder_page.h"
#include "features/auth/providers/app_auth.h"
#include "features/member/member_my_books_routes.h"
#include "features/member/member_notifications_routes.h"
#include "features/member/member_portal_tabs.h"
#include "features/member/member_profile_routes.h"
#include "features/member/screens/member_dashboard_pages.h"
#include "features/member/screens/member_shell.h"
#include "features/member/widgets/member_digital_id_card.h"
#include "features/member/widgets/member_maintenance_gate.h"

#include <QVBoxLayout>

using pagora::router::Router;
using pagora::state::Container;

// The stack becomes the QObject parent and must not be null, or nothing would delete the portal.
// The router is taken as a function and asked for on each use, so it need not exist yet.
MemberPortal::MemberPortal(Container &c, std::function<Router *()> router, MemberPageStack *stack)
    : QObject(stack), m_container(c), m_router(std::move(router)), m_stack(stack)
{
    setObjectName(QStringLiteral("MemberPortal"));
}

// Takes over the page in either case: without a stack it is deleted at once, and onClosed is then
// not called.
void MemberPortal::push(QWidget *page, std::function<void()> onClosed)
{
    if (m_stack)
        m_stack->push(page, std::move(onClosed));
    else
        delete page;
}

void MemberPortal::close(QWidget *w)
{
    if (!m_stack)
        return;
    // Climbs from the widget to the ancestor that sits directly on the stack, since that is what
    // the stack can close. A button inside a page therefore closes the whole page; null or a
    // widget outside the stack closes nothing.
    for (QWidget *p = w; p; p = p->parentWidget())
        if (p->parentWidget() == m_stack) {
            m_stack->close(p);
            return;
        }
}

// The object name is the screen name plus "Slot", so "MemberQuickReserveScreen" gives
// "MemberQuickReserveScreenSlot". The page has no parent until it is pushed.
QWidget *MemberPortal::slotPage(const QString &title, const QString &screenName)
{
    auto *page = new QWidget;
    page->setObjectName(screenName + QStringLiteral("Slot"));
    page->setAutoFillBackground(true);
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *bar = new ScreenTopBar(title, QStringLiteral("Back"), ScreenTopBar::TitleAlignment::leading);
    l->addWidget(bar);
    l->addWidget(new PlaceholderPage(screenName), 1);
    QPointer<MemberPortal> self(this);
    connect(bar, &ScreenTopBar::backRequested, page, [self, page] {
        if (self)
            self->close(page);
    });
    return page;
}

void MemberPortal::switchToExplore()
{
    if (m_shell)
        m_shell->switchToExplore();
}

// The profile is checked before the stack, so the notice appears even when there is nothing to
// show the card on.
void MemberPortal::openDigitalCard()
{
    const AuthState auth = AppAuth::read(m_container);
    if (!auth.profile) {
        VeskoNotification::error(QStringLiteral("User profile unavailable."));
        return;
    }
    if (m_stack)
        MemberDigitalIdCardModal::show(m_stack, *auth.profile);
}

void MemberPortal::openNotificationPreferences()
{
    openMemberNotificationPreferences(*this);
}

void MemberPortal::openRoute(const QString &route)
{
    // Only the part before "?" is compared: "/member/profile?x=1" still selects the profile tab,
    // and the query is dropped there. Routes passed on to the router keep theirs.
    const QString path = route.section(QLatin1Char('?'), 0, 0);
    std::optional<MemberNavDestination> tab;
    if (path == QLatin1String("/member/my-books"))
        tab = MemberNavDestination::myBooks;
    else if (path == QLatin1String("/member/profile"))
        tab = MemberNavDestination::profile;
    if (tab) {
        // Pages over the shell are closed first, or the selected tab would stay hidden beneath
        // them.
        if (m_stack)
            m_stack->closeAll();
        if (m_shell)
            m_shell->selectDestination(*tab);
        // A tab route ends here even when no shell is shown; it is not passed to the router.
        return;
    }
    // Both an empty function and a null router are tolerated, and the route is then ignored.
    if (Router *r = m_router ? m_router() : nullptr)
        r->go(route);
}

// Accepts the stack itself or a widget on it. The search covers direct children only, which works
// because the constructor makes the portal a child of its stack.
MemberPortal *MemberPortal::of(const QWidget *w)
{
    MemberPageStack *stack = qobject_cast<MemberPageStack *>(const_cast<QWidget *>(w));
    if (!stack)
        stack = MemberPageStack::of(w);
    return stack ? stack->findChild<MemberPortal *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

namespace {

// A tab's screen from its builder, or the shell's slot.
void placeTab(MemberShell *shell, MemberNavDestination d, QWidget *page)
{
    if (page)
        shell->setTabPage(d, page);
}

// When the page closes, the shell's plus card is closed too. The guard is needed because the shell
// may have been destroyed while the page was open.
void openQuickAccessPage(MemberPortal *portal, MemberShell *shell, QWidget *page)
{
    QPointer<MemberShell> guard(shell);
    portal->push(page, [guard] {
        if (guard)
            guard->closePlusCard(true);
    });
}

// Run by the gate through its child factory. The shell is recorded in the portal before the tabs
// are built, so a builder that asks the portal for it gets this one.
QWidget *buildShell(MemberPortal *portal)
{
    auto *shell = new MemberShell(MemberNavDestination::home);
    portal->setShell(shell);
    placeTab(shell, MemberNavDestination::home, buildMemberHomeTab(*portal));
    placeTab(shell, MemberNavDestination::explore, buildMemberExploreTab(*portal));
    placeTab(shell, MemberNavDestination::myBooks, buildMemberMyBooksTab(*portal, shell));
    placeTab(shell, MemberNavDestination::profile, buildMemberProfileTab(*portal, shell));

    wireMemberNotificationBadge(*portal, shell);
    startMemberPushSetup(*portal);
    QObject::connect(shell, &MemberShell::qrCodeRequested, shell, [portal] { portal->openDigitalCard(); });
    QObject::connect(shell, &MemberShell::reserveRequested, shell, [portal, shell] {
        QWidget *page = buildMemberQuickReservePage(*portal);
        if (!page)
            page =
                portal->slotPage(QStringLiteral("Fast Reserve"), QStringLiteral("MemberQuickReserveScreen"));
        openQuickAccessPage(portal, shell, page);
    });
    QObject::connect(shell, &MemberShell::notificationsRequested, shell, [portal, shell] {
        openQuickAccessPage(
            portal, shell,
            portal->slotPage(QStringLiteral("Notifications"), QStringLiteral("MemberNotificationsScreen")));
    });
    return shell;
}

} // namespace

QWidget *buildMemberPortalPage(Container &c, std::function<Router *()> router, bool faculty)
{
    auto *gate = new MemberMaintenanceGate;
    // The cast gives both branches of the conditional a common pointer type; the two screen
    // classes differ.
    MemberPageStack *page = faculty ? static_cast<MemberPageStack *>(new FacultyDashboardScreen(gate))
                                    : new StudentDashboardScreen(gate);
    page->setObjectName(faculty ? QStringLiteral("FacultyDashboardScreen")
                                : QStringLiteral("StudentDashboardScreen"));
    auto *portal = new MemberPortal(c, std::move(router), page);
    // Set before the watches below, so the factory is in place when the first status reaches the
    // gate.
    gate->setChildFactory([portal] { return buildShell(portal); });

    QPointer<MemberMaintenanceGate> guard(gate);
    // The gate's status depends on both the sign-in state and the maintenance status, so a change
    // in either reads both again instead of using the value passed to the callback.
    auto decide = [&c, guard] {
        if (guard)
            guard->setStatus(memberGateStatus(AppAuth::read(c), c.read(effectiveMaintenanceStatusProvider)));
    };
    auto &subs = Subscriptions::of(page);
    subs.add(c.watch(effectiveMaintenanceStatusProvider,
                     [decide](const pagora::state::AsyncValue<MaintenanceStatusPtr> &) { decide(); }));
    subs.add(AppAuth::watch(c, [decide](const AuthState &) { decide(); }));
    QObject::connect(gate, &MemberMaintenanceGate::checkRequested, page,
                     [&c] { pagora::detach(c.notifier(effectiveMaintenanceStatusProvider).refresh(true)); });
    return page;
}
