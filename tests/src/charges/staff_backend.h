/*
 * Constructing a StaffBackend creates a new administrator on the common local backend and signs a
 * client in as that account. The row helpers then write through SQL, not through the client, and
 * hand back the ids and accession numbers that later calls need: make a member and a copy first,
 * then pass them to a charge or a loan. The administrator's id is entered on those rows as the one
 * who recorded or issued them. Accounts and copies get random parts in their names, so tests can
 * add rows side by side.
 */
#pragma once
// A signed-in staff client on the test's local backend, with helpers that put rows in place
// directly (as the database owner) for the charges and clearance cases.
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "local_backend.h"

#include <QString>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace staff_backend {

inline QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Lower-case letters and digits, unique per call.
inline std::string unique(const char *prefix)
{
    // Id128 prints the UUID as 32 hexadecimal digits without hyphens, and the first eight are
    // kept, giving for example "staff3f9a01bc".
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString();
}

// The whole user is kept beside the two ids because signedIn() needs its email and password.
struct Member {
    std::string id;
    std::string libraryId;
    pagora::test::LocalBackend::User user;
};

class StaffBackend {
public:
    StaffBackend()
    {
        // The application object must exist before the sign-in below runs its tasks.
        pagora::testing::ensureApplication();
        backend = &pagora::test::LocalBackend::instance();
        admin = backend->createUser(unique("staff"), "ADMIN");
        backend->sql("UPDATE public.profiles SET full_name = 'Desk Officer' WHERE id = $1", {admin.id});
        client = signedIn(admin);
    }

    std::unique_ptr<pagora::backend::SupabaseClient> signedIn(const pagora::test::LocalBackend::User &user)
    {
        pagora::backend::ClientOptions options;
        // Each client gets a session store of its own in memory, so clients signed in as different
        // users can exist at once without replacing each other's session.
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        options.autoRefreshToken = false;
        auto c = std::make_unique<pagora::backend::SupabaseClient>(q(backend->url()), q(backend->anonKey()),
                                                                   options);
        // Start-up is run to its end before the sign-in begins.
        pagora::testing::runTask(c->start());
        pagora::testing::runTask(c->auth().signInWithPassword(q(user.email), q(user.password)));
        return c;
    }

    Member member(const std::string &fullName, const std::string &role = "STUDENT", bool active = true,
                  const char *prefix = "2025lib")
    {
        const auto user = backend->createUser(unique(prefix), role, active);
        backend->sql("UPDATE public.profiles SET full_name = $2, department = 'Physics', batch_year = '2025' "
                     "WHERE id = $1",
                     {user.id, fullName});
        return {user.id, user.libraryId, user};
    }

    // A copy of a new title; returns its accession number.
    std::string copy(const std::string &title, bool withdrawn = false)
    {
        // A "T" and five hexadecimal digits, such as "T3FA0C", name a category made for this copy
        // alone; the accession number is then "T3FA0C-0001".
        const std::string code =
            "T" + QUuid::createUuid().toString(QUuid::Id128).left(5).toUpper().toStdString();
        const std::string category =
            backend
                ->sql("INSERT INTO public.categories (code, name) VALUES ($1, 'Test') RETURNING id", {code})
                .at(0);
        const std::string titleId = backend
                                        ->sql("INSERT INTO public.book_titles (title, author, category_id) "
                                              "VALUES ($1, 'A. Writer', $2) "
                                              "RETURNING id",
                                              {title, category})
                                        .at(0);
        const std::string accession = code + "-0001";
        // The time is chosen in the SQL text because now() is an expression and cannot be passed
        // as a bound value.
        backend->sql(std::string("INSERT INTO public.book_copies (accession_number, title_id, withdrawn_at) "
                                 "VALUES ($1, $2, ") +
                         (withdrawn ? "now()" : "NULL") + ")",
                     {accession, titleId});
        return accession;
    }

    // A charge row; `ageDays` moves it into the past.
    std::string charge(const Member &m, const std::string &amount, const std::string &reason,
                       const std::string &status = "UNPAID", const std::string &accession = {},
                       int ageDays = 0)
    {
        // All values travel as text and are cast in the statement, which keeps an amount like
        // "150.50" exact. An empty accession number is stored as NULL.
        return backend
            ->sql("INSERT INTO public.charges (user_id, amount, reason, status, accession_number, "
                  "recorded_by_admin_id, date) VALUES ($1, $2::numeric, $3, $4, nullif($5, ''), $6, "
                  "now() - make_interval(days => $7::int)) RETURNING id",
                  {m.id, amount, reason, status, accession, admin.id, std::to_string(ageDays)})
            .at(0);
    }

    void loan(const Member &m, const std::string &accession)
    {
        backend->sql("INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, due_date) "
                     "VALUES ($1, $2, $3, now() + interval '7 days')",
                     {accession, m.id, admin.id});
    }

    // Points at the common instance and is not owned; the client below is owned.
    pagora::test::LocalBackend *backend = nullptr;
    pagora::test::LocalBackend::User admin;
    std::unique_ptr<pagora::backend::SupabaseClient> client;
};

} // namespace staff_backend
