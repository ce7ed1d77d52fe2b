#pragma once

#include "features/member/models/member_nav_destination.h"
#include "features/member/screens/member_shell.h"
#include "features/member/widgets/member_page_stack.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <router/router.h>
#include <state/state.h>

// What the portal's builders share: the container, the page stack the member screens open on,
// and the shell while it is shown (none while the maintenance screen stands in for it).
class MemberPortal : public QObject {
    Q_OBJECT
public:
    MemberPortal(pagora::state::Container &c, std::function<pagora::router::Router *()> router,
                 MemberPageStack *stack);

    pagora::state::Container &container() const { return m_container; }
    MemberPageStack *stack() const { return m_stack; }
    MemberShell *shell() const { return m_shell; }
    void setShell(MemberShell *shell) { m_shell = shell; }

    // Opens `page` as a full page over the portal (see MemberPageStack::push).
    void push(QWidget *page, std::function<void()> onClosed = {});
    // Closes the page that holds `w`.
    void close(QWidget *w);
    // A page of a screen that is not built yet: its title bar and its name.
    QWidget *slotPage(const QString &title, const QString &screenName);
    // Shows Explore.
    void switchToExplore();
    // The digital card of the signed-in member, or the notice "User profile unavailable.".
    void openDigitalCard();
    // The notification settings sheet.
    void openNotificationPreferences();
    // "/member/my-books" and "/member/profile" select those tabs (closing the pages over them);
    // anything else goes to the router unchanged.
    void openRoute(const QString &route);

    // The portal of the page that shows `w`.
    static MemberPortal *of(const QWidget *w);

private:
    pagora::state::Container &m_container;
    std::function<pagora::router::Router *()> m_router;
    QPointer<MemberPageStack> m_stack;
    QPointer<MemberShell> m_shell;
};

// The page of "/student" or "/faculty": the maintenance gate around the shell, on a page stack.
QWidget *buildMemberPortalPage(pagora::state::Container &c, std::function<pagora::router::Router *()> router,
                               bool faculty);
