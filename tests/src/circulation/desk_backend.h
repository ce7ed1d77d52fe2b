/*
 * Builds the fixture for circulation tests: one shared local backend, an administrator signed in
 * through a real client, and helpers that insert members, titles and requests. Rows go in by SQL,
 * while the signed-in clients are there for the calls under test. The backend is a single instance
 * that outlives each fixture, so names carry random parts to keep rows from colliding. A separate
 * helper runs two tasks against each other and reports what each one raised.
 */
#pragma once
// Signed-in desk clients on the test's local backend, and rows put in place directly (as the
// database owner) for the circulation cases.
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "local_backend.h"

#include <QString>
#include <QUuid>
#include <memory>
#include <string>
#include <vector>

namespace desk_backend {

inline QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Lower-case letters and digits, unique per call.
inline std::string unique(const char *prefix)
{
    // Id128 gives 32 hex digits with no braces or hyphens, and the first eight are kept, so
    // "staff" becomes something like "staff3fa9c01b".
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString();
}

struct Member {
    std::string id;
    std::string libraryId;
    std::string fullName;
    pagora::test::LocalBackend::User user;
};

struct Title {
    std::string id;
    std::string name;
    std::vector<std::string> copies; // accession numbers
};

class DeskBackend {
public:
    DeskBackend()
    {
        // The application must exist before signedIn runs its tasks, and backend must be set
        // before createUser and signedIn, which both go through it.
        pagora::testing::ensureApplication();
        backend = &pagora::test::LocalBackend::instance();
        admin = backend->createUser(unique("staff"), "ADMIN");
        client = signedIn(admin);
    }

    std::unique_ptr<pagora::backend::SupabaseClient> signedIn(const pagora::test::LocalBackend::User &user)
    {
        pagora::backend::ClientOptions options;
        // Each client gets its own in-memory store, so a second desk never replaces the first
        // desk's session.
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        options.autoRefreshToken = false;
        auto c = std::make_unique<pagora::backend::SupabaseClient>(q(backend->url()), q(backend->anonKey()),
                                                                   options);
        // runTask returns only when the task is done, so start has finished before the sign-in
        // begins.
        pagora::testing::runTask(c->start());
        pagora::testing::runTask(c->auth().signInWithPassword(q(user.email), q(user.password)));
        return c;
    }

    // A second desk: another administrator's client.
    std::unique_ptr<pagora::backend::SupabaseClient> secondDesk()
    {
        return signedIn(backend->createUser(unique("staff"), "ADMIN"));
    }

    Member member(const std::string &fullName, const std::string &role = "STUDENT", bool active = true)
    {
        const auto user = backend->createUser(unique("2025lib"), role, active);
        // createUser is not given a full name, so it is written to the profile row afterwards.
        backend->sql("UPDATE public.profiles SET full_name = $2 WHERE id = $1", {user.id, fullName});
        return {user.id, user.libraryId, fullName, user};
    }

    // A new title named `name` with `copies` AVAILABLE copies.
    Title title(const std::string &name, int copies = 1)
    {
        // The code is "C" plus five upper-case hex digits, such as C3FA9C, and it also prefixes
        // the accession numbers below.
        const std::string code =
            "C" + QUuid::createUuid().toString(QUuid::Id128).left(5).toUpper().toStdString();
        const std::string category =
            backend
                ->sql("INSERT INTO public.categories (code, name) VALUES ($1, 'Test') RETURNING id", {code})
                .at(0);
        Title t;
        t.name = name;
        t.id = backend
                   ->sql("INSERT INTO public.book_titles (title, author, category_id) VALUES ($1, 'A. "
                         "Writer', $2) "
                         "RETURNING id",
                         {name, category})
                   .at(0);
        for (int i = 1; i <= copies; ++i) {
            // Copies of C3FA9C are C3FA9C-0001, C3FA9C-0002 and so on. The zeros are fixed text,
            // not padding, so a tenth copy ends in -00010.
            const std::string accession = code + "-000" + std::to_string(i);
            backend->sql("INSERT INTO public.book_copies (accession_number, title_id) VALUES ($1, $2)",
                         {accession, t.id});
            t.copies.push_back(accession);
        }
        return t;
    }

    // A PENDING request of `m` for `t`, `minutesAgo` in the past.
    std::string pending(const Member &m, const Title &t, int minutesAgo)
    {
        // The age is sent as text and cast to int in the query. A larger value means an older
        // request: 10 is queued before 5.
        return backend
            ->sql("INSERT INTO public.reservations (title_id, user_id, request_date) "
                  "VALUES ($1, $2, now() - make_interval(mins => $3::int)) RETURNING id",
                  {t.id, m.id, std::to_string(minutesAgo)})
            .at(0);
    }

    // Gives the first value returned, or an empty string when the query yields no row, so the two
    // cases of no row and an empty value look the same.
    std::string value(const std::string &sql, const std::vector<std::string> &params = {})
    {
        const auto rows = backend->sql(sql, params);
        return rows.empty() ? std::string() : rows.at(0);
    }

    pagora::test::LocalBackend *backend = nullptr;
    pagora::test::LocalBackend::User admin;
    std::unique_ptr<pagora::backend::SupabaseClient> client;
};

// Runs both tasks on the loop at once and gives back what each raised (empty: none).
inline std::pair<QString, QString> race(QCoro::Task<void> a, QCoro::Task<void> b)
{
    using pagora::testing::detail::TypedOutcome;
    auto first = std::make_shared<TypedOutcome<void>>();
    auto second = std::make_shared<TypedOutcome<void>>();
    // Both tasks are handed over before the loop is run, so neither has to finish for the other to
    // start. The outcomes are shared pointers because the awaiting coroutines write to them while
    // this function reads them.
    auto da = pagora::testing::detail::awaitInto<void>(std::move(a), first);
    auto db = pagora::testing::detail::awaitInto<void>(std::move(b), second);
    pagora::testing::runUntil([&] { return first->finished && second->finished; });
    auto text = [](const std::exception_ptr &e) -> QString {
        // Rethrowing a null exception_ptr is undefined, so a task that raised nothing is answered
        // here.
        if (!e)
            return {};
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &x) {
            return QString::fromUtf8(x.what());
        }
    };
    return {text(first->error), text(second->error)};
}

} // namespace desk_backend
