/*
 * Gives each portal tab two fixed texts, a qualified name and a display label, by switches without
 * a default case.
 */
#include "features/member/models/member_nav_destination.h"

QString MemberNavDestinations::toString(MemberNavDestination d)
{
    switch (d) {
    case MemberNavDestination::home:
        return QStringLiteral("MemberNavDestination.home");
    case MemberNavDestination::explore:
        return QStringLiteral("MemberNavDestination.explore");
    case MemberNavDestination::myBooks:
        return QStringLiteral("MemberNavDestination.myBooks");
    case MemberNavDestination::profile:
        return QStringLiteral("MemberNavDestination.profile");
    }
    // Reached only by a value outside the four enumerators, such as a cast integer, and gives a
    // null QString. Without a default case, a compiler can warn about a tab that has no text.
    return {};
}

QString MemberNavDestinations::label(MemberNavDestination d)
{
    switch (d) {
    case MemberNavDestination::home:
        return QStringLiteral("Home");
    case MemberNavDestination::explore:
        return QStringLiteral("Explore");
    case MemberNavDestination::myBooks:
        return QStringLiteral("My Books");
    case MemberNavDestination::profile:
        return QStringLiteral("Profile");
    }
    return {};
}
