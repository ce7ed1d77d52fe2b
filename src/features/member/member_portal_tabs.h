#pragma once

// The portal's screens built by the catalogue side (home, explore, fast reserve, book details,
// sessions calendar).
// Each builder returns the wired screen, or nullptr while that screen is not built: the shell
// then shows its slot. Pages open on the stack with portal.push(page).

#include <QDate>
#include <optional>

class MemberPortal;
class QWidget;
struct BookTitle;
struct BookCatalogueEntry;

QWidget *buildMemberHomeTab(MemberPortal &portal);
QWidget *buildMemberExploreTab(MemberPortal &portal);
QWidget *buildMemberQuickReservePage(MemberPortal &portal);
QWidget *buildMemberBookDetailsPage(MemberPortal &portal, const BookTitle &title);
// The same page opened on one copy (from search), the sessions calendar (on a day, else today)
// and the member search.
QWidget *buildMemberBookDetailsPage(MemberPortal &portal, const BookCatalogueEntry &entry);
QWidget *buildMemberCalendarPage(MemberPortal &portal, std::optional<QDate> initialDate);
QWidget *buildMemberSearchPage(MemberPortal &portal);
