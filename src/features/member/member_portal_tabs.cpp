#include "features/member/member_portal_tabs.h"

#include "features/admin/models/book_models.h"
#include "features/member/member_portal.h"

QWidget *buildMemberHomeTab(MemberPortal &)
{
    return nullptr;
}

QWidget *buildMemberExploreTab(MemberPortal &)
{
    return nullptr;
}

QWidget *buildMemberQuickReservePage(MemberPortal &)
{
    return nullptr;
}

QWidget *buildMemberBookDetailsPage(MemberPortal &, const BookTitle &)
{
    return nullptr;
}

QWidget *buildMemberCalendarPage(MemberPortal &)
{
    return nullptr;
}
