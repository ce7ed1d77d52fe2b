// Deletion checks on the workstation, with the backend's eligibility procedure gone.
#include "accounts_backend.h"
#include "qt_print.h"

#include <gtest/gtest.h>

using accounts_test::backend;
using accounts_test::run;

namespace {

TEST(EligibilityFallback, WorkstationChecksInOrder)
{
    auto &db = backend();
    // With the function dropped, the repository can't get its answer from the database procedure
    // and has to work it out from the tables.
    db.sql("DROP FUNCTION public.check_user_deletion_eligibility(uuid)");
    auto admin = db.createUser("elig-admin", "ADMIN");
    auto member = db.createUser("2026lib01", "STUDENT");
    auto client = accounts_test::signedIn(admin);
    // The repository receives a raw pointer, so client is declared first and outlives it.
    SupabaseUsersRepository repo(client.get());

    // One statement creates the category and the title that refers to it, and returns the title's
    // id for the rows below.
    const std::string title =
        db.sql(
              "WITH c AS (INSERT INTO public.categories (code, name) VALUES ('GEN', 'General') RETURNING id) "
              "INSERT INTO public.book_titles (title, author, category_id) SELECT 'T', 'A', id FROM c "
              "RETURNING id")
            .at(0);
    db.sql("INSERT INTO public.book_copies (accession_number, title_id, status) VALUES "
           "('GEN-1', $1::uuid, 'ISSUED'), ('GEN-2', $1::uuid, 'ISSUED')",
           {title});
    // No status is given for the loans, charge or reservation, so the column defaults must count
    // as open for the first steps to be refused.
    db.sql("INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id) VALUES "
           "('GEN-1', $1::uuid, $2::uuid), ('GEN-2', $1::uuid, $2::uuid)",
           {member.id, admin.id});
    db.sql("INSERT INTO public.charges (user_id, recorded_by_admin_id, amount, reason) VALUES "
           "($1::uuid, $2::uuid, 50, 'Late')",
           {member.id, admin.id});
    db.sql("INSERT INTO public.reservations (title_id, user_id) VALUES ($1::uuid, $2::uuid)",
           {title, member.id});

    const QString id = QString::fromStdString(member.id);
    // sqlBefore runs just before the check and its effect stays for the steps after it.
    struct Step {
        const char *name;
        std::string sqlBefore;
        QString target;
        DeletionEligibilityResult expected;
    };
    // The order of the rows matters, because each update removes one obstacle and leaves the later
    // ones. At "loansFirst" two loans, one charge and one reservation are all open, yet only the
    // loans are reported. Returning them brings up the charge, paying it brings up the
    // reservation, and cancelling that allows the deletion. The updates have no WHERE clause, so
    // they also cover both loans at once.
    const Step steps[] = {
        {"missingProfile",
         "",
         QStringLiteral("00000000-0000-4000-8000-000000000003"),
         {false, QStringLiteral("Target user profile not found.")}},
        {"ownAccount",
         "",
         QString::fromStdString(admin.id),
         {false, QStringLiteral("You cannot delete your own active administrator account.")}},
        {"loansFirst",
         "",
         id,
         {false, QStringLiteral("User has 2 active book loan(s) that must be returned first.")}},
        {"thenCharges",
         "UPDATE public.loans SET status = 'RETURNED', return_date = now()",
         id,
         {false, QStringLiteral("User has 1 unpaid charge(s) that must be settled or waived first.")}},
        {"thenReservations",
         "UPDATE public.charges SET status = 'PAID', settled_at = now()",
         id,
         {false, QStringLiteral("User has 1 active reservation(s) that must be cancelled first.")}},
        {"thenAllowed", "UPDATE public.reservations SET status = 'CANCELLED'", id, {true, std::nullopt}},
    };
    for (const Step &s : steps) {
        if (!s.sqlBefore.empty())
            db.sql(s.sqlBefore);
        EXPECT_EQ(run(repo.checkDeletionEligibility(s.target)), s.expected) << s.name;
    }
}

} // namespace
