#pragma once

#include <QString>
#include <array>

// The portal's tabs, in the order of the tab stack.
enum class MemberNavDestination { home, explore, myBooks, profile };

namespace MemberNavDestinations {
inline constexpr std::array<MemberNavDestination, 4> all{
    MemberNavDestination::home, MemberNavDestination::explore, MemberNavDestination::myBooks,
    MemberNavDestination::profile};
// "MemberNavDestination.home", ...
QString toString(MemberNavDestination d);
// "Home", "Explore", "My Books", "Profile".
QString label(MemberNavDestination d);
} // namespace MemberNavDestinations
