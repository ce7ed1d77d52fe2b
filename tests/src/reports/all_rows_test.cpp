// The every-row read against the local backend: pages of any size, one or several on their way at
// once, give every row once and in the query's order; a page that comes back exactly full asks
// once more, and a failing page raises.
#include "async/exception.h"
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "core/services/all_rows.h"
#include "local_backend.h"

#include <QSet>
#include <QUuid>
#include <algorithm>
#include <gtest/gtest.h>

using pagora::testing::runTask;

namespace {

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

class AllRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        backend = &pagora::test::LocalBackend::instance();
        // SetUp runs for each test against one shared backend, so a random eight-digit hex suffix
        // keeps the user names apart.
        const auto admin = backend->createUser(
            "staff" + QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString(), "ADMIN");
        pagora::backend::ClientOptions options;
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        options.autoRefreshToken = false;
        client = std::make_unique<pagora::backend::SupabaseClient>(q(backend->url()), q(backend->anonKey()),
                                                                   options);
        runTask(client->start());
        // Signing in comes after start() and before the reads, so the pages are fetched in this
        // staff user's session.
        runTask(client->auth().signInWithPassword(q(admin.email), q(admin.password)));
        const std::string code =
            "P" + QUuid::createUuid().toString(QUuid::Id128).left(5).toUpper().toStdString();
        // A category of its own isolates each test: titles() filters on this id, so titles left by
        // other tests do not disturb the expected seven.
        category =
            backend
                ->sql("INSERT INTO public.categories (code, name) VALUES ($1, 'Paged') RETURNING id", {code})
                .at(0);
        for (int i = 0; i < 7; ++i)
            expected << q(backend
                              ->sql("INSERT INTO public.book_titles (title, author, category_id) "
                                    "VALUES ($1, 'A. Writer', $2) RETURNING id",
                                    {"Paged " + std::to_string(i), category})
                              .at(0));
    }

    // Gives the query without any page bounds, which are left to fetchAllRows. The order on the
    // unique id matters: with ties or no order, rows could move between pages and be read twice or
    // missed.
    pagora::backend::QueryBuilder titles() const
    {
        pagora::backend::QueryBuilder query = client->from(QStringLiteral("book_titles"));
        // The calls change query in place, which is why the result of the chain is dropped and
        // query itself is returned.
        query.select(QStringLiteral("id"))
            .eq(QStringLiteral("category_id"), q(category))
            .order(QStringLiteral("id"));
        return query;
    }

    pagora::test::LocalBackend *backend = nullptr;
    std::unique_ptr<pagora::backend::SupabaseClient> client;
    std::string category;
    // Holds the ids without an order; the test sorts them before comparing.
    QSet<QString> expected;
};

TEST_F(AllRowsTest, EveryRowOnceWhateverThePageSize)
{
    struct Case {
        const char *label;
        qint64 pageSize;
        int inFlight;
    };
    // With seven rows, a page size of 3 gives pages of 3, 3 and 1. Size 7 gives one full page, so
    // another, empty one is needed to see the end. Size 2 fills only four pages, fewer than the
    // ten allowed at once.
    const Case cases[] = {{"short last page", 3, 1},
                          {"one row a page", 1, 1},
                          {"exactly one full page", 7, 1},
                          {"hosted page", 1000, 4},
                          {"one row a page, four at once", 1, 4},
                          {"more at once than pages", 2, 10}};
    // Sorting as text has to match the backend's order by id. Plain numbers would break this, as
    // "10" sorts before "9" in text.
    QStringList ordered(expected.cbegin(), expected.cend());
    std::sort(ordered.begin(), ordered.end());
    for (const Case &c : cases) {
        const QJsonArray rows = runTask(fetchAllRows(titles(), c.pageSize, c.inFlight));
        QStringList ids;
        for (const QJsonValue &row : rows)
            ids << row.toObject().value(QStringLiteral("id")).toString();
        // Comparing whole lists catches a missing, repeated or misplaced row in one check.
        EXPECT_EQ(ids, ordered) << c.label;
    }
}

TEST_F(AllRowsTest, FailingPageRaises)
{
    pagora::backend::QueryBuilder query = client->from(QStringLiteral("no_such_table"));
    query.select(QStringLiteral("id")).order(QStringLiteral("id"));
    EXPECT_THROW(runTask(fetchAllRows(query, 2)), pagora::backend::PostgrestException);
    // The same failure with four pages allowed at once: the error must still reach the caller as
    // the same exception type.
    EXPECT_THROW(runTask(fetchAllRows(query, 2, 4)), pagora::backend::PostgrestException);
}

} // namespace
