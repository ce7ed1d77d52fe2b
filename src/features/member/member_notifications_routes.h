#pragma once

class MemberPortal;
class MemberShell;
class QWidget;

// The notification centre, the preferences sheet, the Quick Access badge and the shell's push
// set-up, wired to the member's notification holders.
QWidget *buildMemberNotificationsPage(MemberPortal &portal);
void openMemberNotificationPreferences(MemberPortal &portal);
void wireMemberNotificationBadge(MemberPortal &portal, MemberShell *shell);
void startMemberPushSetup(MemberPortal &portal);
