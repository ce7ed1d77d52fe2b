#pragma once

class MemberPortal;
class MemberShell;
class QWidget;

// The My Books tab wired to myBooksProvider: loads after its first frame and on resume, renews
// and cancels after asking, opens a loan's title and sends the empty states to Explore.
QWidget *buildMemberMyBooksTab(MemberPortal &portal, MemberShell *shell);
