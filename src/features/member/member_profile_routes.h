#pragma once

class MemberPortal;
class MemberShell;
class QWidget;

// The Profile tab and the pages it opens (charges, clearance, change password, about), wired to
// the member's holders.
QWidget *buildMemberProfileTab(MemberPortal &portal, MemberShell *shell);
QWidget *buildMemberChargesPage(MemberPortal &portal);
QWidget *buildMemberClearancePage(MemberPortal &portal);
