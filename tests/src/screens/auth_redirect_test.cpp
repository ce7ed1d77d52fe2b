/*
 * Checks two plain functions: getAuthRedirect, which answers with the page to go to or with
 * nothing to stay, and isRouteAllowedInMode, which tells whether a staff path belongs to a
 * workspace. One table of cases feeds two tests: the parameterised one compares each answer with
 * the expected page, and the other feeds the answer back in to rule out chains. stateOf builds the
 * sign-in state from a row's status and role. The workspace paths have a small table of their own,
 * asked in both modes. No event loop and no screen are needed.
 */
#include "app/auth_redirect.h"
#include "features/admin/models/admin_workspace_mode.h"

#include <gtest/gtest.h>

namespace {

using Mode = AdminWorkspaceMode;

// Builds the smallest state the redirect needs. Without a role there is no profile at all, which
// differs from a profile whose role is unknown; the table has rows for both.
AuthState stateOf(AuthStatus status, std::optional<UserRole> role = std::nullopt)
{
    AuthState s;
    s.status = status;
    if (role) {
        Profile p;
        p.id = QStringLiteral("p1");
        p.role = *role;
        // Set even for rows with the inactive status, so those rows are decided while the profile
        // itself still says active.
        p.isActive = true;
        s.profile = p;
    }
    return s;
}

// One row of the decision table: the first fields are the input of a single call, the last is its
// answer.
struct RedirectCase {
    // Also becomes the test's name once other characters are replaced, so two names must not
    // differ in punctuation alone; GoogleTest refuses duplicates.
    const char *name;
    AuthStatus status;
    // Empty means no profile. An authenticated row without one is sent to /login, just like one
    // with the unknown role.
    std::optional<UserRole> role;
    // Passed on as written, query and trailing slash included: "/admin/" and "/admin/users?tab=2"
    // must be judged like the bare paths.
    const char *path;
    // Decides between /onboarding and /login for people who are signed out. It changes nothing for
    // a forced password change, and in the error status the change page leads to /login even when
    // it is false.
    bool onboarded;
    // Counts for administrators only: a student in librarian mode on /admin/books still goes to
    // /student.
    Mode mode;
    const char *expected; // nullptr: stay
};

// To trace one row, "users not in librarian" has a signed-in administrator on /admin/users in
// librarian mode. That path belongs to the admin workspace, so the answer is the librarian home,
// /admin/librarian-dashboard; the same path in admin mode stays. Unknown paths differ by status: a
// signed-in administrator goes home from /nowhere, while someone signed out or still initialising
// stays there.
const RedirectCase kCases[] = {
    // Settling: protected pages and the change page wait on the splash.
    {"init splash stays", AuthStatus::initializing, {}, "/splash", true, Mode::admin, nullptr},
    {"init login stays", AuthStatus::initializing, {}, "/login", true, Mode::admin, nullptr},
    {"init onboarding stays", AuthStatus::initializing, {}, "/onboarding", false, Mode::admin, nullptr},
    {"init admin to splash", AuthStatus::initializing, {}, "/admin/books", true, Mode::admin, "/splash"},
    {"init student to splash", AuthStatus::initializing, {}, "/student", true, Mode::admin, "/splash"},
    {"init change to splash", AuthStatus::initializing, {}, "/change-password", true, Mode::admin, "/splash"},
    {"authenticating faculty to splash",
     AuthStatus::authenticating,
     {},
     "/faculty",
     true,
     Mode::admin,
     "/splash"},
    {"authenticating login stays", AuthStatus::authenticating, {}, "/login", true, Mode::admin, nullptr},
    {"init unknown path stays", AuthStatus::initializing, {}, "/nowhere", true, Mode::admin, nullptr},

    // Forced change: everything leads to the change page.
    {"forced splash", AuthStatus::passwordChangeRequired, UserRole::admin, "/splash", true, Mode::admin,
     "/change-password"},
    {"forced admin", AuthStatus::passwordChangeRequired, UserRole::admin, "/admin", true, Mode::admin,
     "/change-password"},
    {"forced login", AuthStatus::passwordChangeRequired, UserRole::student, "/login", false, Mode::admin,
     "/change-password"},
    {"forced student", AuthStatus::passwordChangeRequired, UserRole::student, "/student", true, Mode::admin,
     "/change-password"},
    {"forced stays", AuthStatus::passwordChangeRequired, UserRole::student, "/change-password", true,
     Mode::admin, nullptr},

    // Administrator by workspace.
    {"admin login to home", AuthStatus::authenticated, UserRole::admin, "/login", true, Mode::admin,
     "/admin"},
    {"admin splash to librarian home", AuthStatus::authenticated, UserRole::admin, "/splash", true,
     Mode::librarian, "/admin/librarian-dashboard"},
    {"admin change page to home", AuthStatus::authenticated, UserRole::admin, "/change-password", true,
     Mode::admin, "/admin"},
    {"librarian on /admin", AuthStatus::authenticated, UserRole::admin, "/admin", true, Mode::librarian,
     "/admin/librarian-dashboard"},
    {"admin on librarian dashboard", AuthStatus::authenticated, UserRole::admin, "/admin/librarian-dashboard",
     true, Mode::admin, "/admin"},
    {"admin dashboard stays", AuthStatus::authenticated, UserRole::admin, "/admin", true, Mode::admin,
     nullptr},
    {"admin dashboard slash stays", AuthStatus::authenticated, UserRole::admin, "/admin/", true, Mode::admin,
     nullptr},
    {"librarian dashboard stays", AuthStatus::authenticated, UserRole::admin, "/admin/librarian-dashboard",
     true, Mode::librarian, nullptr},
    {"books not in admin", AuthStatus::authenticated, UserRole::admin, "/admin/books", true, Mode::admin,
     "/admin"},
    {"books in librarian", AuthStatus::authenticated, UserRole::admin, "/admin/books", true, Mode::librarian,
     nullptr},
    {"users not in librarian", AuthStatus::authenticated, UserRole::admin, "/admin/users", true,
     Mode::librarian, "/admin/librarian-dashboard"},
    {"audit logs in admin", AuthStatus::authenticated, UserRole::admin, "/admin/audit-logs", true,
     Mode::admin, nullptr},
    {"audit logs not in librarian", AuthStatus::authenticated, UserRole::admin, "/admin/audit-logs", true,
     Mode::librarian, "/admin/librarian-dashboard"},
    {"circulation in admin", AuthStatus::authenticated, UserRole::admin, "/admin/circulation", true,
     Mode::admin, nullptr},
    {"reservations in librarian", AuthStatus::authenticated, UserRole::admin, "/admin/reservations", true,
     Mode::librarian, nullptr},
    {"sessions in librarian", AuthStatus::authenticated, UserRole::admin, "/admin/sessions", true,
     Mode::librarian, nullptr},
    {"admin on student page", AuthStatus::authenticated, UserRole::admin, "/student", true, Mode::admin,
     "/admin"},
    {"librarian on faculty page", AuthStatus::authenticated, UserRole::admin, "/faculty", true,
     Mode::librarian, "/admin/librarian-dashboard"},
    {"admin on unknown path", AuthStatus::authenticated, UserRole::admin, "/nowhere", true, Mode::admin,
     "/admin"},
    {"admin on unknown staff path", AuthStatus::authenticated, UserRole::admin, "/admin/nothing", true,
     Mode::admin, "/admin"},

    // Members.
    {"student login to home", AuthStatus::authenticated, UserRole::student, "/login", true, Mode::admin,
     "/student"},
    {"student stays", AuthStatus::authenticated, UserRole::student, "/student", true, Mode::admin, nullptr},
    {"student on staff page", AuthStatus::authenticated, UserRole::student, "/admin/books", true,
     Mode::librarian, "/student"},
    {"student on member target", AuthStatus::authenticated, UserRole::student, "/member/notifications", true,
     Mode::admin, "/student"},
    {"student on faculty page", AuthStatus::authenticated, UserRole::student, "/faculty", true, Mode::admin,
     "/student"},
    {"faculty on student page", AuthStatus::authenticated, UserRole::faculty, "/student", true, Mode::admin,
     "/faculty"},
    {"faculty splash to home", AuthStatus::authenticated, UserRole::faculty, "/splash", true, Mode::admin,
     "/faculty"},
    {"faculty stays", AuthStatus::authenticated, UserRole::faculty, "/faculty", true, Mode::admin, nullptr},

    // Signed in without a usable role.
    {"unknown role to login", AuthStatus::authenticated, UserRole::unknown, "/admin", true, Mode::admin,
     "/login"},
    {"unknown role on login answers login", AuthStatus::authenticated, UserRole::unknown, "/login", true,
     Mode::admin, "/login"},
    {"no profile to login", AuthStatus::authenticated, {}, "/student", true, Mode::admin, "/login"},

    // Signed out, onboarding done.
    {"out splash to login", AuthStatus::unauthenticated, {}, "/splash", true, Mode::admin, "/login"},
    {"out onboarding to login", AuthStatus::unauthenticated, {}, "/onboarding", true, Mode::admin, "/login"},
    {"out admin to login", AuthStatus::unauthenticated, {}, "/admin", true, Mode::admin, "/login"},
    {"out change to login", AuthStatus::unauthenticated, {}, "/change-password", true, Mode::admin, "/login"},
    {"out login stays", AuthStatus::unauthenticated, {}, "/login", true, Mode::admin, nullptr},
    {"inactive student to login", AuthStatus::inactive, UserRole::student, "/student", true, Mode::admin,
     "/login"},
    {"profile missing login stays", AuthStatus::profileMissing, {}, "/login", true, Mode::admin, nullptr},
    {"unknown role status to login", AuthStatus::unknownRole, {}, "/faculty", true, Mode::admin, "/login"},

    // Signed out, first run.
    {"first run splash to onboarding",
     AuthStatus::unauthenticated,
     {},
     "/splash",
     false,
     Mode::admin,
     "/onboarding"},
    {"first run login to onboarding",
     AuthStatus::unauthenticated,
     {},
     "/login",
     false,
     Mode::admin,
     "/onboarding"},
    {"first run staff to onboarding",
     AuthStatus::inactive,
     {},
     "/admin/users",
     false,
     Mode::admin,
     "/onboarding"},
    {"first run change to onboarding",
     AuthStatus::profileMissing,
     {},
     "/change-password",
     false,
     Mode::admin,
     "/onboarding"},
    {"first run onboarding stays",
     AuthStatus::unauthenticated,
     {},
     "/onboarding",
     false,
     Mode::admin,
     nullptr},
    {"out unknown path stays", AuthStatus::unauthenticated, {}, "/nowhere", false, Mode::admin, nullptr},

    // Error: the splash keeps showing it.
    {"error splash stays", AuthStatus::error, {}, "/splash", true, Mode::admin, nullptr},
    {"error login stays", AuthStatus::error, {}, "/login", true, Mode::admin, nullptr},
    {"error onboarding stays", AuthStatus::error, {}, "/onboarding", false, Mode::admin, nullptr},
    {"error books to login", AuthStatus::error, {}, "/admin/books", true, Mode::admin, "/login"},
    {"error change to login", AuthStatus::error, UserRole::admin, "/change-password", false, Mode::admin,
     "/login"},

    // The query plays no part.
    {"query ignored stays", AuthStatus::authenticated, UserRole::admin, "/admin/users?tab=2", true,
     Mode::admin, nullptr},
    {"query ignored on dashboard", AuthStatus::authenticated, UserRole::admin, "/admin?x=1", true,
     Mode::librarian, "/admin/librarian-dashboard"},
    {"query ignored signed out",
     AuthStatus::unauthenticated,
     {},
     "/login?from=x",
     true,
     Mode::admin,
     nullptr},
};

// Adds nothing to the base; it only gives the parameterised test a suite name and its row type.
class AuthRedirectTest : public testing::TestWithParam<RedirectCase> {};

// Runs once per table row, so a wrong rule shows up under the name of its case while the other
// rows still report.
TEST_P(AuthRedirectTest, Decides)
{
    const RedirectCase &c = GetParam();
    const auto answer =
        getAuthRedirect(stateOf(c.status, c.role), QString::fromLatin1(c.path), c.onboarded, c.mode);
    // When a page is expected, a missing answer is turned into "<stay>", which matches no path and
    // reads clearly in the failure text. In the other branch the message dereferences the answer,
    // but it is evaluated only when the check fails, that is, when there is an answer.
    if (c.expected)
        EXPECT_EQ(answer.value_or(QStringLiteral("<stay>")).toStdString(), c.expected);
    else
        EXPECT_FALSE(answer.has_value()) << "went to " << answer->toStdString();
}

// GoogleTest accepts only letters, digits and underscores in these names, so "librarian on /admin"
// becomes librarian_on__admin.
INSTANTIATE_TEST_SUITE_P(Rules, AuthRedirectTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RedirectCase> &info) {
                             std::string n = info.param.name;
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char can hold.
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// Every answer must be a page on which the next evaluation stays (no chains).
TEST(AuthRedirect, AnswersAreStable)
{
    // Goes through the same table, so a row added for a new rule is checked for chains as well.
    for (const RedirectCase &c : kCases) {
        const AuthState s = stateOf(c.status, c.role);
        const auto first = getAuthRedirect(s, QString::fromLatin1(c.path), c.onboarded, c.mode);
        // Staying is already the end of the path, so there is nothing to evaluate again.
        if (!first)
            continue;
        // Only the path changes; status, role, onboarding and mode are the same as in the first
        // call, as they would be right after the redirect.
        const auto second = getAuthRedirect(s, *first, c.onboarded, c.mode);
        // Naming the same page again also counts as staying: the unknown role on /login is
        // answered with /login. A different page would mean a second hop, or two pages sending the
        // user back and forth. The message reads second only on failure, when it must hold a
        // value.
        EXPECT_TRUE(!second || *second == *first)
            << c.name << ": " << first->toStdString() << " -> " << second->toStdString();
    }
}

// A path with the expected answer for each workspace; the two are independent, so a path can
// belong to one, both or neither.
struct AllowedCase {
    const char *path;
    bool inAdmin;
    bool inLibrarian;
};

// Asks the workspace rule by itself, without sign-in state, so a failure here points at the route
// lists and not at the redirect built around them.
TEST(WorkspaceRoutes, AllowedInMode)
{
    // A trailing slash changes nothing, and pages below a listed one follow it, as
    // /admin/books/extra does. In admin mode the match ends at a path segment:
    // /admin/circulation/loans is allowed, /admin/circulationx is not. A path known to neither
    // workspace, such as /admin/nothing, is refused in both.
    const AllowedCase cases[] = {
        {"/admin", true, false},
        {"/admin/", true, false},
        {"/admin/librarian-dashboard", false, true},
        {"/admin/librarian-dashboard/", false, true},
        {"/admin/users", true, false},
        {"/admin/reports", true, false},
        {"/admin/notifications", true, false},
        {"/admin/settings", true, false},
        {"/admin/bulk-operations", true, false},
        {"/admin/developer", true, false},
        {"/admin/audit-logs", true, false},
        {"/admin/books", false, true},
        {"/admin/books/extra", false, true},
        {"/admin/charges", false, true},
        {"/admin/clearance", false, true},
        {"/admin/circulation", true, true},
        {"/admin/circulation/loans", true, true},
        {"/admin/circulationx", false, true},
        {"/admin/reservations", true, true},
        {"/admin/sessions", true, true},
        {"/admin/nothing", false, false},
    };
    // Both modes are asked for every path, so moving a page to one workspace without taking it out
    // of the other shows up here.
    for (const AllowedCase &c : cases) {
        EXPECT_EQ(isRouteAllowedInMode(QString::fromLatin1(c.path), AdminWorkspaceMode::admin), c.inAdmin)
            << c.path;
        EXPECT_EQ(isRouteAllowedInMode(QString::fromLatin1(c.path), AdminWorkspaceMode::librarian),
                  c.inLibrarian)
            << c.path;
    }
}

} // namespace
