/*
 * Runs the users repository against a local backend and checks both what it returns and what it
 * leaves in the tables. The suite signs one administrator in once and shares that client, while
 * each test gets a new repository and a database cleared of other profiles and of audit rows.
 * Tests seed members through SQL, run a repository coroutine to its end, then read the rows back.
 * The administrator must stay the sole active one between tests, because the guard on the last
 * administrator depends on it.
 */
#include "accounts_backend.h"
#include "async/exception.h"
#include "qt_print.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using accounts_test::backend;
using accounts_test::run;
using pagora::test::LocalBackend;

namespace {

// One administrator signed in for the whole executable; each test starts without members.
class UsersRepositoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        admin = backend().createUser("acc-admin", "ADMIN");
        // release() gives up ownership to the static raw pointer, so TearDownTestSuite has to
        // delete the client. The fixtures holding repositories on it are gone by then.
        client = accounts_test::signedIn(admin).release();
    }
    static void TearDownTestSuite()
    {
        delete client;
        client = nullptr;
    }
    void SetUp() override
    {
        // The administrator's profile is kept because the shared client is signed in as that user.
        // Accounts in auth.users are not deleted by this statement.
        db().sql("DELETE FROM public.profiles WHERE id <> $1::uuid", {admin.id});
        // Several tests expect an exact number of audit rows, or read the first one, and would
        // pick up leftovers without this.
        db().sql("DELETE FROM public.audit_logs");
        repo = std::make_unique<SupabaseUsersRepository>(client);
    }

    static LocalBackend &db() { return backend(); }
    LocalBackend::User member(const std::string &libraryId, const std::string &role, const std::string &name,
                              bool active = true)
    {
        auto u = db().createUser(libraryId, role, active);
        db().sql("UPDATE public.profiles SET full_name = $2 WHERE id = $1::uuid", {u.id, name});
        return u;
    }
    // Returns the first entry of the result. No rows gives an empty string, so a missing row fails
    // a comparison instead of throwing.
    std::string scalar(const std::string &query, const std::vector<std::string> &params = {})
    {
        const auto rows = db().sql(query, params);
        return rows.empty() ? std::string() : rows.at(0);
    }

    static inline LocalBackend::User admin;
    static inline pagora::backend::SupabaseClient *client = nullptr;
    std::unique_ptr<SupabaseUsersRepository> repo;
};

// Keeps the order of the result, so comparing with an expected list checks the sorting as well as
// the membership.
QStringList ids(const UserDirectoryResult &r)
{
    QStringList out;
    for (const Profile &p : r.users)
        out << p.libraryId;
    return out;
}

UsersFilter searching(const QString &text)
{
    UsersFilter f;
    f.searchQuery = text;
    return f;
}

TEST_F(UsersRepositoryTest, SearchTextIsMatchedLiterally)
{
    member("2026lib01", "STUDENT", "Rao, Anita");
    member("2026lib02", "STUDENT", "Anita (Rao)");
    member("2026lib03", "STUDENT", "Sen 100%");
    member("2026lib04", "STUDENT", "Plain Name");
    member("fac01", "FACULTY", "Dr. Mehta");

    struct Case {
        const char *name;
        QString text;
        QStringList expected;
    };
    // Each text would give a different answer if it were read as query syntax. "%" as a wildcard
    // would match all five members, but as text it finds just "Sen 100%". "x,role.eq.ADMIN" is one
    // string that no name or ID contains. The padded "  2026LIB0 " is trimmed and matched without
    // regard to case, which finds the four students.
    const Case cases[] = {
        {"comma", QStringLiteral("Rao, A"), {QStringLiteral("2026lib01")}},
        {"parentheses", QStringLiteral("(Rao)"), {QStringLiteral("2026lib02")}},
        {"percentIsText", QStringLiteral("%"), {QStringLiteral("2026lib03")}},
        {"underscoreIsText", QStringLiteral("_"), {}},
        {"orInjection", QStringLiteral("x,role.eq.ADMIN"), {}},
        {"dots", QStringLiteral("Dr."), {QStringLiteral("fac01")}},
        {"libraryIdIgnoresCase",
         QStringLiteral("  2026LIB0 "),
         {QStringLiteral("2026lib01"), QStringLiteral("2026lib02"), QStringLiteral("2026lib03"),
          QStringLiteral("2026lib04")}},
        {"onlySpacesIsNoSearch",
         QStringLiteral("   "),
         {QStringLiteral("2026lib01"), QStringLiteral("2026lib02"), QStringLiteral("2026lib03"),
          QStringLiteral("2026lib04"), QStringLiteral("fac01")}},
        {"quoteAndBackslash", QStringLiteral("\"\\"), {}},
    };
    for (const Case &c : cases) {
        const UserDirectoryResult r = run(repo->fetchUsers(searching(c.text)));
        EXPECT_EQ(ids(r), c.expected) << c.name;
        // These results fit on one page, so the total has to equal the number of rows listed.
        EXPECT_EQ(r.total, c.expected.size()) << c.name;
    }
}

TEST_F(UsersRepositoryTest, RolesStatusRangesAndCounts)
{
    member("2026lib01", "STUDENT", "A");
    member("2026lib02", "STUDENT", "B", false);
    member("2026lib03", "STUDENT", "C");
    member("fac01", "FACULTY", "D");

    // Pages count from zero. With four members and a size of 2, page 1 skips 2026lib01 and
    // 2026lib02 and lists the other two. The inactive member still counts, because no status
    // filter is set.
    UsersFilter f;
    f.pageSize = 2;
    f.page = 1;
    UserDirectoryResult r = run(repo->fetchUsers(f));
    EXPECT_EQ(ids(r), QStringList({QStringLiteral("2026lib03"), QStringLiteral("fac01")}));
    EXPECT_EQ(r.total, 4) << "the count ignores the range; administrators are never counted";
    ASSERT_FALSE(r.users.isEmpty());
    EXPECT_TRUE(r.users.front().createdAt.has_value()) << "cards count their dates from created_at";

    // Assigning a fresh filter also drops the page and size set above, which would otherwise carry
    // over.
    f = {};
    f.roleFilter = UserRole::student;
    f.isActiveFilter = true;
    r = run(repo->fetchUsers(f));
    EXPECT_EQ(ids(r), QStringList({QStringLiteral("2026lib01"), QStringLiteral("2026lib03")}));
    EXPECT_EQ(r.total, 2);

    f = {};
    // The signed-in administrator exists, yet asking for that role must give an empty list.
    f.roleFilter = UserRole::admin;
    r = run(repo->fetchUsers(f));
    EXPECT_TRUE(r.users.isEmpty());
    EXPECT_EQ(r.total, 0);

    f.roleFilter = UserRole::unknown;
    EXPECT_EQ(run(repo->fetchUsers(f)).total, 4) << "unknown means every role";

    // The summary leaves administrators out like the directory does: four members, of whom B is
    // inactive, so three are active.
    const UserSummaryCounts summary = run(repo->fetchUserSummary());
    const UserSummaryCounts expected{{QStringLiteral("total"), 4},
                                     {QStringLiteral("students"), 3},
                                     {QStringLiteral("faculty"), 1},
                                     {QStringLiteral("admins"), 0},
                                     {QStringLiteral("active"), 3}};
    EXPECT_EQ(summary, expected);
}

TEST_F(UsersRepositoryTest, NextLibraryIdNumbersPerForm)
{
    // All are created as students, the fac ones included, so the numbering has to come from the
    // text of the ID and not from the role.
    for (const char *id : {"fac09", "fac10", "facx", "2025lib01", "2025lib02", "2025lib07", "2031lib001",
                           "2032lib01a", "2032lib", "2032libx5", "2033lib99", "2034lib05"})
        member(id, "STUDENT", "N");
    struct Case {
        const char *name;
        UserRole role;
        std::optional<QString> year;
        QString expected;
    };
    // The blank-year case expects the current year, so it is computed here instead of being
    // written as a literal.
    const QString thisYear = QString::number(QDate::currentDate().year());
    // The next number is the highest one plus one, and gaps stay open: 01, 02 and 07 for 2025 give
    // 08. Numbers are padded to two digits at least, so 001 leads to 02 and 99 leads to 100.
    // Endings such as 01a or x5 are not numbers and are passed over. The last three years hold
    // pattern symbols: "20_5" read as a pattern would match the 2025 IDs and give 08 instead of
    // 01.
    const Case cases[] = {
        {"faculty", UserRole::faculty, std::nullopt, QStringLiteral("FAC11")},
        {"facultyIgnoresYear", UserRole::faculty, QStringLiteral("2025"), QStringLiteral("FAC11")},
        {"studentYear", UserRole::student, QStringLiteral("2025"), QStringLiteral("2025LIB08")},
        {"yearTrimmed", UserRole::student, QStringLiteral(" 2027 "), QStringLiteral("2027LIB01")},
        {"emptyYearIsThisYear", UserRole::student, QString(), thisYear + QStringLiteral("LIB01")},
        {"leadingZeros", UserRole::student, QStringLiteral("2031"), QStringLiteral("2031LIB02")},
        {"nonNumbersIgnored", UserRole::student, QStringLiteral("2032"), QStringLiteral("2032LIB01")},
        {"pastNinetyNine", UserRole::student, QStringLiteral("2033"), QStringLiteral("2033LIB100")},
        {"upperCaseYearText", UserRole::student, QStringLiteral("2034"), QStringLiteral("2034LIB06")},
        {"underscoreIsLiteral", UserRole::student, QStringLiteral("20_5"), QStringLiteral("20_5LIB01")},
        {"percentIsLiteral", UserRole::student, QStringLiteral("%"), QStringLiteral("%LIB01")},
        {"regexSymbolsLiteral", UserRole::student, QStringLiteral("20.5"), QStringLiteral("20.5LIB01")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(repo->getNextLibraryId(c.role, c.year)), c.expected) << c.name;
}

TEST_F(UsersRepositoryTest, NextLibraryIdFallsBackWhenUnreachable)
{
    auto offline = accounts_test::clientFor("http://127.0.0.1:9");
    // The repository gets a raw pointer, so offline is declared first and outlives it.
    SupabaseUsersRepository unreachable(offline.get());
    // A failed lookup gives the first number of the form instead of an exception, the same answer
    // as for a table without matching IDs. The result is therefore a suggestion and no proof that
    // the ID is free.
    EXPECT_EQ(run(unreachable.getNextLibraryId(UserRole::faculty, std::nullopt)), QStringLiteral("FAC01"));
    EXPECT_EQ(run(unreachable.getNextLibraryId(UserRole::student, QStringLiteral("2026"))),
              QStringLiteral("2026LIB01"));
    // The summary also swallows the failure, so zero counts can mean that the backend was not
    // reached.
    const UserSummaryCounts zero = run(unreachable.fetchUserSummary());
    EXPECT_EQ(zero, emptyUserSummary());
}

TEST_F(UsersRepositoryTest, CreateAccountRefusesDuplicateAndCreatesOtherwise)
{
    member("2026lib01", "STUDENT", "Existing");
    // Compared with the count before the call and not with a fixed number, because accounts from
    // earlier tests may remain in auth.users.
    const std::string users = scalar("SELECT count(*) FROM auth.users");
    // The ID is trimmed and lower-cased before the duplicate check, so " 2026LIB01 " collides with
    // 2026lib01. The error quotes the normalised form.
    const UserCreationResult dup = run(repo->createAccount(QStringLiteral(" 2026LIB01 "), QStringLiteral("X"),
                                                           UserRole::student, std::nullopt, std::nullopt,
                                                           QString::fromStdString(db().temporaryPassword())));
    EXPECT_FALSE(dup.success);
    EXPECT_EQ(dup.error, QStringLiteral("Library ID \"2026lib01\" is already registered."));
    EXPECT_EQ(scalar("SELECT count(*) FROM auth.users"), users) << "no account was provisioned";

    const UserCreationResult made = run(repo->createAccount(
        QStringLiteral("2026LIB02"), QStringLiteral("  New Student "), UserRole::student,
        QStringLiteral(" CSE "), QStringLiteral("2026"), QString::fromStdString(db().temporaryPassword())));
    ASSERT_TRUE(made.success) << made.error.value_or(QString()).toStdString();
    // An assertion and not an expectation, since the lines below dereference the user.
    ASSERT_TRUE(made.user);
    EXPECT_EQ(made.user->libraryId, QStringLiteral("2026lib02"));
    EXPECT_EQ(made.user->fullName, QStringLiteral("New Student"));
    EXPECT_EQ(made.user->department, QStringLiteral("CSE"));
    // The new member signs in with the temporary password.
    EXPECT_NO_THROW(db().signIn("2026lib02@" + db().mailDomain(), db().temporaryPassword()));
}

TEST_F(UsersRepositoryTest, LastActiveAdministratorIsGuarded)
{
    const QString self = QString::fromStdString(admin.id);
    // Caught by hand because EXPECT_THROW would not check the message. ADD_FAILURE marks the case
    // where nothing was thrown.
    try {
        run(repo->updateUserStatus(self, false));
        ADD_FAILURE() << "deactivating the only active administrator was allowed";
    } catch (const pagora::Exception &e) {
        EXPECT_EQ(e.message(), SupabaseUsersRepository::lastAdminMessage);
    }
    // A refused change must leave the profile as it was and write no audit row.
    EXPECT_EQ(scalar("SELECT is_active::text FROM public.profiles WHERE id = $1::uuid", {admin.id}), "true");
    EXPECT_EQ(scalar("SELECT count(*) FROM public.audit_logs"), "0");

    // With a second active administrator the first may be deactivated, and activation is never guarded.
    auto other = db().createUser("acc-admin2", "ADMIN");
    // The signed-in administrator stays active here, so deactivating the other one still leaves
    // one and the guard lets it through.
    run(repo->updateUserStatus(QString::fromStdString(other.id), false));
    run(repo->updateUserStatus(QString::fromStdString(other.id), true));
    // Folds the audit rows into one string in time order: the action, the new status, and whether
    // the signed-in administrator is recorded as the actor. Two rows joined by ';' also show that
    // each call wrote exactly one.
    EXPECT_EQ(
        scalar("SELECT string_agg(action || ' ' || (details->>'new_status') || ' ' || "
               "(admin_id = $1::uuid)::text, ';' ORDER BY \"timestamp\", action) FROM public.audit_logs "
               "WHERE entity_type = 'USER_PROFILE' AND entity_id = $2",
               {admin.id, other.id}),
        "DEACTIVATE_USER false true;ACTIVATE_USER true true");
}

TEST_F(UsersRepositoryTest, ProfileEditWritesTrimmedValuesAndItsAudit)
{
    auto s = member("2026lib01", "STUDENT", "Old");
    const QString id = QString::fromStdString(s.id);
    // A name of spaces is empty after trimming and must be refused.
    EXPECT_THROW(run(repo->updateUserProfile(id, QStringLiteral("   "), std::nullopt, std::nullopt)),
                 pagora::Exception);
    // The name and the batch year are stored trimmed, while a department of one space becomes NULL
    // and not an empty string.
    run(repo->updateUserProfile(id, QStringLiteral(" New Name "), QStringLiteral(" "),
                                QStringLiteral(" 2025 ")));
    // In SQL, joining text with NULL gives NULL, so without coalesce the empty department would
    // wipe out the whole string.
    EXPECT_EQ(scalar("SELECT full_name || '|' || coalesce(department, 'null') || '|' || batch_year FROM "
                     "public.profiles WHERE id = $1::uuid",
                     {s.id}),
              "New Name|null|2025");
    // The keys appear in the order jsonb keeps them, shorter keys first and then by bytes,
    // whatever order the repository sent them in. An absent department is recorded as null and not
    // left out.
    EXPECT_EQ(scalar("SELECT action || ' ' || details::text || ' ' || (admin_id = $1::uuid)::text FROM "
                     "public.audit_logs",
                     {admin.id}),
              R"(UPDATE_PROFILE {"full_name": "New Name", "batch_year": "2025", "department": null} true)");
}

// A write that matched no row is a failure, with no audit row claiming it happened.
TEST_F(UsersRepositoryTest, WritesToAMissingProfileFailWithoutAudit)
{
    // A well-formed UUID without a profile, so the write fails for want of a row and not for a
    // malformed ID.
    const QString missing = QStringLiteral("00000000-0000-4000-8000-000000000001");
    struct Case {
        const char *name;
        // A function and not a task, so that the write starts inside the try block of the loop.
        std::function<QCoro::Task<void>()> write;
    };
    const Case cases[] = {
        {"activate", [&] { return repo->updateUserStatus(missing, true); }},
        {"deactivate", [&] { return repo->updateUserStatus(missing, false); }},
        {"edit",
         [&] { return repo->updateUserProfile(missing, QStringLiteral("N"), std::nullopt, std::nullopt); }},
    };
    for (const Case &c : cases) {
        try {
            run(c.write());
            ADD_FAILURE() << c.name << ": reported success";
        } catch (const pagora::Exception &e) {
            EXPECT_EQ(e.message(), SupabaseUsersRepository::profileNotFoundMessage) << c.name;
        }
    }
    // Checked once after the three writes, because one stray row from any of them would show here.
    EXPECT_EQ(scalar("SELECT count(*) FROM public.audit_logs"), "0");
}

TEST_F(UsersRepositoryTest, ResetAndDeleteThroughTheFunction)
{
    auto s = member("2026lib01", "STUDENT", "Gone");
    const QString id = QString::fromStdString(s.id);
    const AccountActionResult reset = run(repo->resetPassword(id));
    EXPECT_TRUE(reset.success) << reset.error.value_or(QString()).toStdString();
    EXPECT_TRUE(reset.message.has_value());
    // Signing in shows that the reset took effect on the account itself and was not merely
    // reported.
    EXPECT_NO_THROW(db().signIn(s.email, db().temporaryPassword()));

    const AccountActionResult removed = run(repo->deleteUser(id));
    EXPECT_TRUE(removed.success) << removed.error.value_or(QString()).toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM public.profiles WHERE id = $1::uuid", {s.id}), "0");

    // The signed-in administrator is the last active one, so the deletion is refused with the same
    // message as a deactivation.
    const AccountActionResult self = run(repo->deleteUser(QString::fromStdString(admin.id)));
    EXPECT_FALSE(self.success);
    EXPECT_EQ(self.error, SupabaseUsersRepository::lastAdminMessage);
}

// With the function switched off (a 404 from the gateway) the reset is unavailable and the
// deletion purges the rows itself, profile first.
TEST_F(UsersRepositoryTest, FunctionNotDeployedPurgesDirectly)
{
    auto s = member("2026lib01", "STUDENT", "Purged");
    // Gives the member a dependent row, so the test can see that the purge removes more than the
    // profile.
    db().sql("INSERT INTO public.notifications (user_id, title, message) VALUES ($1::uuid, 't', 'b')",
             {s.id});
    ::setenv("PAGORA_DISABLED_FUNCTION", "admin-user-account-action", 1);
    // The variable is set around this restart and removed straight after, so the restart at the
    // end of the test brings the gateway up without it.
    db().restartGateway();
    ::unsetenv("PAGORA_DISABLED_FUNCTION");

    const QString id = QString::fromStdString(s.id);
    const AccountActionResult reset = run(repo->resetPassword(id));
    EXPECT_EQ(reset.error,
              QStringLiteral("Password reset service unavailable. The \"admin-user-account-action\" "
                             "edge function needs deployment on Supabase."));
    const AccountActionResult removed = run(repo->deleteUser(id));
    EXPECT_EQ(removed.message, QStringLiteral("User profile permanently deleted from the system."));
    EXPECT_EQ(scalar("SELECT count(*) FROM public.profiles WHERE id = $1::uuid", {s.id}), "0");
    EXPECT_EQ(scalar("SELECT count(*) FROM public.notifications WHERE user_id = $1::uuid", {s.id}), "0");
    // The audit entry names the fallback as its source, which tells a direct purge apart from a
    // deletion made by the function.
    EXPECT_EQ(scalar("SELECT action || ' ' || details::text || ' ' || (admin_id = $1::uuid)::text FROM "
                     "public.audit_logs",
                     {admin.id}),
              "DELETE_USER {\"source\": \"DIRECT_PURGE_FALLBACK\", \"user_id\": \"" + s.id + "\"} true");
    // The backend is shared, so the gateway is restarted with the function available again for the
    // tests that follow.
    db().restartGateway();
}

} // namespace
