#pragma once

// The portal's screens built by the catalogue side (home, explore, fast reserve, book details,
// sessions calendar).
// Each builder returns the wired screen, or nullptr while that screen is not built: the shell
// then shows its slot. Pages open on the stack with portal.push(page).

class MemberPortal;
class QWidget;
struct BookTitle;

QWidget *buildMemberHomeTab(MemberPortal &portal);
QWidget *buildMemberExploreTab(MemberPortal &portal);
QWidget *buildMemberQuickReservePage(MemberPortal &portal);
QWidget *buildMemberBookDetailsPage(MemberPortal &portal, const BookTitle &title);
QWidget *buildMemberCalendarPage(MemberPortal &portal);
