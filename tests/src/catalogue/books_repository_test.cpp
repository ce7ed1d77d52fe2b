// The catalogue repository against a throwaway local backend: the page query's filters, search
// and paging, the category cache, registration, edits, status changes and deletion.
#include "async/exception.h"
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "core/services/app_cache_service.h"
#include "core/services/diagnostic_log.h"
#include "features/admin/repositories/books_repository.h"
#include "local_backend.h"
#include "qt_print.h"

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using pagora::backend::SupabaseClient;
using pagora::test::LocalBackend;

namespace {

// The database helper speaks std::string and the repository QString; q and s convert between the
// two, as UTF-8.
QString q(const std::string &s)
{
    return QString::fromStdString(s);
}
std::string s(const QString &t)
{
    return t.toStdString();
}

// Blocks until the task is done and hands out its result. An exception from the task has to come
// out here, because the assertions about throwing are wrapped around this call. The task is moved,
// as it cannot be copied.
template <class T> T run(QCoro::Task<T> task)
{
    return pagora::testing::runTask(std::move(task), {std::chrono::seconds(30), std::chrono::seconds(5)});
}

// Keeps the order of the rows, so comparing with a list of codes checks the sorting as well as the
// content.
QStringList codesOf(const BookCatalogueResult &r)
{
    QStringList codes;
    for (const BookCatalogueEntry &e : r.entries)
        codes << e.accessionNumber;
    return codes;
}

// Runs the repository as a signed-in administrator against one backend shared by the suite. Rows
// of earlier tests stay there, so each test works in categories of its own and either counts
// inside them or compares totals before and after. Test data goes in through SQL, and results are
// checked both through the repository and in the tables.
class CatalogueBackend : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pagora::testing::ensureApplication();
        prefs = new QTemporaryDir;
        LocalBackend &b = LocalBackend::instance();
        // Six random hex digits keep the two accounts apart from those of another run on the same
        // backend.
        const std::string suffix = QUuid::createUuid().toString(QUuid::Id128).left(6).toStdString();
        admin = new LocalBackend::User(b.createUser("2026lib7" + suffix, "ADMIN"));
        student = new LocalBackend::User(b.createUser("2026stu7" + suffix, "STUDENT"));
        pagora::backend::ClientOptions o;
        o.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        o.autoRefreshToken = false;
        client = new SupabaseClient(q(b.url()), q(b.anonKey()), o);
        run(client->start());
        // Needs the started client. From here on repository calls run as this administrator, whose
        // id the audit rows are later compared with.
        run(client->auth().signInWithPassword(q(admin->email), q(admin->password)));
    }

    static void TearDownTestSuite()
    {
        // The client goes first and the directory last; deleting the QTemporaryDir also removes
        // the preferences file that the cache was pointed at.
        delete client;
        delete admin;
        delete student;
        delete prefs;
    }

    void SetUp() override
    {
        // Cache and log are shared by the whole process, so without this a category list or a log
        // line from one test could decide the next. The log assertions see just the entries made
        // after this point.
        AppCacheService::instance().resetForTesting(prefs->filePath(QStringLiteral("prefs.ini")));
        DiagnosticLogStore::instance().clear();
    }

    LocalBackend &db() { return LocalBackend::instance(); }

    // A fresh category with a code of its own; its copies are numbered code-NN.
    std::string newCategory(std::string *code = nullptr)
    {
        // Gives for example K3FA9C1: letters and digits only, so the code can be put into search
        // texts and LIKE patterns without matching as a wildcard.
        const std::string c =
            "K" + QUuid::createUuid().toString(QUuid::Id128).left(6).toUpper().toStdString();
        if (code)
            *code = c;
        // RETURNING makes the insert answer with one row, the new id; at(0) throws if there is
        // none, so a test never goes on with an empty id.
        return db()
            .sql("INSERT INTO public.categories (code, name) VALUES ($1, 'Test ' || $1) RETURNING id", {c})
            .at(0);
    }

    // Publisher "Pub" and price 120 are fixed here. A test that wants an edit to count as no title
    // change has to send the same two values back. An empty ISBN is stored as null.
    std::string newTitle(const std::string &title, const std::string &category,
                         const std::string &author = "A", const std::string &isbn = "")
    {
        return db()
            .sql("INSERT INTO public.book_titles (title, author, category_id, isbn, publisher, price) VALUES "
                 "($1, $2, $3::uuid, NULLIF($4, ''), 'Pub', 120) RETURNING id",
                 {title, author, category, isbn})
            .at(0);
    }

    // Inserts the copy directly, so any status can be set up, including those the repository
    // refuses to set by hand. An empty location or condition is stored as null.
    void newCopy(const std::string &code, const std::string &title, const std::string &status = "AVAILABLE",
                 const std::string &location = "", const std::string &condition = "GOOD")
    {
        db().sql(
            "INSERT INTO public.book_copies (accession_number, title_id, status, location, condition) VALUES "
            "($1, $2::uuid, $3, NULLIF($4, ''), NULLIF($5, ''))",
            {code, title, status, location, condition});
    }

    // Lends the copy to the suite's student. The CASE has no ELSE, so return_date is filled for
    // RETURNED and stays null for an active loan. Gives back the loan's id.
    std::string loan(const std::string &code, const std::string &status = "ACTIVE")
    {
        return db()
            .sql("INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, status, due_date, "
                 "return_date) VALUES ($1, $2::uuid, $3::uuid, $4, now() + interval '14 days', "
                 "CASE WHEN $4 = 'RETURNED' THEN now() END) RETURNING id",
                 {code, student->id, admin->id, status})
            .at(0);
    }

    std::string column(const std::string &query, const std::vector<std::string> &params)
    {
        const std::vector<std::string> rows = db().sql(query, params);
        return rows.empty() ? std::string("<none>") : rows.at(0);
    }

    // Asks the table itself, so a status reported by the repository can be checked against what
    // was stored.
    std::string statusOf(const std::string &code)
    {
        return column("SELECT status FROM public.book_copies WHERE accession_number = $1", {code});
    }

    BookCatalogueResult page(BooksFilter f) { return run(repo.fetchCatalogue(std::move(f))); }

    // Static because SetUpTestSuite is static and the accounts and the client outlive the single
    // test.
    static inline QTemporaryDir *prefs = nullptr;
    static inline LocalBackend::User *admin = nullptr;
    static inline LocalBackend::User *student = nullptr;
    static inline SupabaseClient *client = nullptr;
    // GoogleTest builds a new fixture object for each test, so the repository is new each time,
    // around the same client and cache.
    SupabaseBooksRepository repo{client, &AppCacheService::instance()};
};

TEST_F(CatalogueBackend, CategoryAndAvailabilityNarrowRowsAndCount)
{
    std::string code;
    const std::string cat = newCategory(&code);
    const std::string other = newCategory();
    const std::string t = newTitle("Filter Title", cat);
    const std::string u = newTitle("Filter Other", other);
    // By position: copies 01 and 02 are available, 03 is issued, 04 reserved, 05 lost and 06
    // damaged. The expected lists below rely on this order.
    const char *statuses[] = {"AVAILABLE", "AVAILABLE", "ISSUED", "RESERVED", "LOST", "DAMAGED"};
    for (int i = 0; i < 6; ++i)
        newCopy(code + "-0" + std::to_string(i + 1), t, statuses[i]);
    newCopy(code + "-X1", u); // another category, found by the same search text

    struct Case {
        const char *availability;
        QStringList codes;
    };
    auto c = [&](int n) { return q(code + "-0" + std::to_string(n)); };
    // The lists run from the highest number down. OUT_OF_STOCK means every status except
    // AVAILABLE, so 03 to 06, and an unknown word such as SOMETHING filters nothing, just like
    // ALL.
    const Case cases[] = {{"ALL", {c(6), c(5), c(4), c(3), c(2), c(1)}},
                          {"AVAILABLE", {c(2), c(1)}},
                          {"OUT_OF_STOCK", {c(6), c(5), c(4), c(3)}},
                          {"ISSUED", {c(3)}},
                          {"RESERVED", {c(4)}},
                          {"LOST", {c(5)}},
                          {"DAMAGED", {c(6)}},
                          {"SOMETHING", {c(6), c(5), c(4), c(3), c(2), c(1)}}};
    for (const Case &k : cases) {
        BooksFilter f;
        f.categoryId = q(cat);
        f.availability = QString::fromLatin1(k.availability);
        // With the category set, copies of other tests cannot enter the rows or the count.
        const BookCatalogueResult r = page(f);
        EXPECT_EQ(codesOf(r), k.codes) << k.availability;
        EXPECT_EQ(r.count, k.codes.size()) << k.availability;
    }

    // The search spans categories; category "" is no category.
    BooksFilter f;
    // The blanks around the text have to be trimmed, or nothing would match. The code with its
    // hyphen occurs in accession numbers only: six copies here and the one in the other category
    // make 7.
    f.searchQuery = q("  " + code + "-  ");
    EXPECT_EQ(page(f).count, 7);
    f.categoryId = QString();
    EXPECT_EQ(page(f).count, 7);
    // Search and category apply together: the 7 matches lose X1 and 6 remain.
    f.categoryId = q(cat);
    const BookCatalogueResult narrowed = page(f);
    EXPECT_EQ(narrowed.count, 6);
    ASSERT_FALSE(narrowed.entries.isEmpty());
    EXPECT_EQ(narrowed.entries.first().title, QStringLiteral("Filter Title"));
    ASSERT_TRUE(narrowed.entries.first().category);
    EXPECT_EQ(narrowed.entries.first().category->code, q(code));

    // Joins module and message into one text per entry, so that a single comparison checks both.
    const std::vector<std::string> logs = [] {
        std::vector<std::string> out;
        for (const DiagnosticLogEntry &e : DiagnosticLogStore::instance().entries())
            out.push_back(s(e.module + QStringLiteral(": ") + e.message));
        return out;
    }();
    // The search text appears here already trimmed. Availability and sort were never set on this
    // filter, so ALL and recentlyAdded are its defaults. The line has to match as a whole, since
    // std::find compares complete strings.
    const std::string querying = "Books: fetchCatalogue: querying book_copies (query=\"" + code +
                                 "-\", category=" + cat + ", avail=ALL, sort=recentlyAdded)";
    EXPECT_NE(std::find(logs.begin(), logs.end(), querying), logs.end());
    EXPECT_NE(std::find(logs.begin(), logs.end(),
                        "Books: fetchCatalogue: successfully retrieved 6 physical book copies"),
              logs.end());
}

TEST_F(CatalogueBackend, HostileSearchTextMatchesLiterally)
{
    std::string code;
    const std::string cat = newCategory(&code);
    // Some titles are decoys: "50ab" would be found by "50%" if the percent sign were a wildcard,
    // and "stXr" differs from "st*r" only where the star stands.
    const char *titles[] = {"a,b (c)", "say \"hi\"", "50%_x", "50ab", "back\\slash", "st*r", "stXr", "x.y:z"};
    int n = 0;
    // Numbering starts at 10, so the eight titles get 10 to 17 and stay clear of 90, the copy that
    // can be found only by its location.
    for (const char *title : titles)
        newCopy(code + "-" + std::to_string(10 + n++), newTitle(title, cat));
    newCopy(code + "-90", newTitle("Plain", cat), "AVAILABLE", "Room (b), shelf 4");

    struct Case {
        const char *name;
        QString search;
        QStringList titles;
    };
    // Percent, underscore and backslash must match only themselves; as a pattern, "%_" would match
    // any title that is not empty. The star is the exception: it matches one arbitrary character,
    // so "st*r" finds "stXr" too. The last text has the shape of a filter expression and must
    // still be treated as plain search text, which no row contains.
    const Case cases[] = {
        {"comma_and_parentheses", QStringLiteral("a,b (c)"), {"a,b (c)"}},
        {"double_quotes", QStringLiteral("\"hi\""), {"say \"hi\""}},
        {"percent", QStringLiteral("50%"), {"50%_x"}},
        {"underscore", QStringLiteral("%_"), {"50%_x"}},
        {"backslash", QStringLiteral("k\\s"), {"back\\slash"}},
        {"star_is_one_character", QStringLiteral("st*r"), {"stXr", "st*r"}},
        {"dots_and_colons", QStringLiteral("y:z"), {"x.y:z"}},
        {"location_with_filter_characters", QStringLiteral("(b), shelf"), {"Plain"}},
        {"nothing", QStringLiteral("),status.eq.LOST"), {}},
    };
    for (const Case &c : cases) {
        BooksFilter f;
        f.categoryId = q(cat);
        f.searchQuery = c.search;
        BookCatalogueResult r;
        // A search text that broke the query's syntax would surface as an exception, so that is
        // reported under the case's name before the rows are compared.
        ASSERT_NO_THROW(r = page(f)) << c.name;
        QStringList found;
        for (const BookCatalogueEntry &e : r.entries)
            found << e.title;
        // Both lists are sorted because this test is about which rows match, not about their
        // order.
        found.sort();
        QStringList wanted = c.titles;
        wanted.sort();
        EXPECT_EQ(found, wanted) << c.name;
        // The count comes from the same filter as the rows, so it must not include copies that the
        // search left out.
        EXPECT_EQ(r.count, wanted.size()) << c.name;
    }
}

TEST_F(CatalogueBackend, FortyFiveCopiesByTwenty)
{
    std::string code;
    const std::string cat = newCategory(&code);
    const std::string t = newTitle("Paged", cat);
    // The leading zero gives all numbers two digits, so 09 sorts below 45 as text as well as by
    // value.
    for (int i = 1; i <= 45; ++i)
        newCopy(code + "-" + (i < 10 ? "0" : "") + std::to_string(i), t);

    BooksFilter f;
    f.categoryId = q(cat);
    // With 20 rows to a page, 45 copies give 20, 20 and 5. Page 3 would start at row 61, past the
    // end, and the fifth round asks for page 40, far beyond it.
    const int sizes[] = {20, 20, 5, 0, 0};
    for (int p = 0; p < 5; ++p) {
        f.page = p == 4 ? 40 : p;
        const BookCatalogueResult r = page(f);
        // The total stays 45 even for a page past the end; such a page is an empty list and not an
        // error.
        EXPECT_EQ(r.count, 45) << "page " << f.page;
        // Has to stop the test on a mismatch, since the checks below take the first and last entry
        // of the list.
        ASSERT_EQ(r.entries.size(), sizes[p]) << "page " << f.page;
        if (p == 2) { // rows 41 to 45 of the highest-first order
            EXPECT_EQ(codesOf(r), (QStringList{q(code + "-05"), q(code + "-04"), q(code + "-03"),
                                               q(code + "-02"), q(code + "-01")}));
        }
        if (p == 0) {
            // The first page runs from 45 down over twenty copies, so it ends at 45 - 19 = 26.
            EXPECT_EQ(r.entries.first().accessionNumber, q(code + "-45"));
            EXPECT_EQ(r.entries.last().accessionNumber, q(code + "-26"));
        }
    }
}

TEST_F(CatalogueBackend, SummaryCopiesDetailsAndPreview)
{
    std::string code;
    const std::string cat = newCategory(&code);
    const std::string t = newTitle("Counted", cat);
    // The summary covers the whole backend, so only differences can be checked. It is taken after
    // the title was created, which is why the number of titles must not move while copies grow by
    // 2, one available and one issued.
    const CatalogSummary before = run(repo.fetchCatalogSummary());
    newCopy(code + "-01", t);
    newCopy(code + "-02", t, "ISSUED", "Shelf 9");
    const CatalogSummary after = run(repo.fetchCatalogSummary());
    EXPECT_EQ(after.totalTitles, before.totalTitles);
    EXPECT_EQ(after.totalCopies, before.totalCopies + 2);
    EXPECT_EQ(after.availableCopies, before.availableCopies + 1);
    EXPECT_EQ(after.issuedCopies, before.issuedCopies + 1);

    const QList<BookCopy> copies = run(repo.fetchBookCopies(q(t)));
    ASSERT_EQ(copies.size(), 2);
    // Copies are listed with the highest number first, so index 0 is 02, the issued one.
    EXPECT_EQ(copies[0].accessionNumber, q(code + "-02"));
    EXPECT_EQ(copies[0].status, CopyStatus::issued);
    EXPECT_EQ(copies[0].location, QStringLiteral("Shelf 9"));

    // The blanks around the number are trimmed. A copy that was never lent gives empty details,
    // not a failure.
    const BookCirculationDetails never = run(repo.fetchBookCirculationDetails(q(" " + code + "-01 ")));
    EXPECT_FALSE(never.activeLoan);
    EXPECT_FALSE(never.activeReservation);
    EXPECT_TRUE(never.recentLoans.isEmpty());

    // One returned and one active loan on the same copy: activeLoan has to pick the active one,
    // while recentLoans holds both.
    loan(code + "-02", "RETURNED");
    const std::string active = loan(code + "-02");
    const BookCirculationDetails lent = run(repo.fetchBookCirculationDetails(q(code + "-02")));
    ASSERT_TRUE(lent.activeLoan);
    EXPECT_EQ(lent.activeLoan->value("id").toString(), q(active));
    // The loan arrives as JSON with the borrower's profile nested inside it.
    EXPECT_EQ(lent.activeLoan->value("profiles").toObject().value("library_id").toString(),
              q(student->libraryId));
    EXPECT_EQ(lent.recentLoans.size(), 2);

    // Numbers already on copies are skipped.
    EXPECT_EQ(run(repo.previewNextAccessionNumber(q(cat))), q(code + "-03"));
    // A category that does not exist and a text that is no UUID both give no number instead of an
    // exception.
    EXPECT_EQ(run(repo.previewNextAccessionNumber(QUuid::createUuid().toString(QUuid::WithoutBraces))),
              std::nullopt);
    EXPECT_EQ(run(repo.previewNextAccessionNumber(QStringLiteral("not-a-uuid"))), std::nullopt);
}

TEST_F(CatalogueBackend, CategoriesComeFromTheCacheUntilARegistrationDropsThem)
{
    std::string code;
    const std::string cat = newCategory(&code);
    // This first read also fills the cache, which the next read depends on.
    const QList<Category> first = run(repo.fetchCategories());
    ASSERT_GE(first.size(), 1);
    for (qsizetype i = 1; i < first.size(); ++i)
        EXPECT_GE(first[i - 1].code, first[i].code); // Z before A

    // Inserted behind the repository's back, so nothing tells the cache about it and the next read
    // still lacks it.
    const std::string later = newCategory();
    auto has = [](const QList<Category> &list, const std::string &id) {
        return std::any_of(list.begin(), list.end(), [&](const Category &c) { return c.id == q(id); });
    };
    EXPECT_FALSE(has(run(repo.fetchCategories()), later));

    // The returned entry is not needed; the call is made for its effect on the cached list.
    run(repo.registerBook(
        {.title = QStringLiteral("Cache Breaker"), .author = QStringLiteral("B"), .categoryId = q(cat)}));
    const QList<Category> fresh = run(repo.fetchCategories());
    EXPECT_TRUE(has(fresh, later));
    const auto mine =
        std::find_if(fresh.begin(), fresh.end(), [&](const Category &c) { return c.id == q(cat); });
    ASSERT_NE(mine, fresh.end());
    // The one registration moved the category's sequence from 0 to 1. Seeing 1 here proves that
    // the list was read again after the registration.
    EXPECT_EQ(mine->currentSequence, 1);
}

TEST_F(CatalogueBackend, RegistrationFindsOrAddsTheTitle)
{
    std::string code;
    const std::string cat = newCategory(&code);
    const std::string clean = newTitle("Clean Code", cat, "Robert Martin");
    // Two rows with equal title and author, so a lookup by these two finds more than one match.
    const std::string twinA = newTitle("Twin", cat, "Same");
    const std::string twinB = newTitle("Twin", cat, "Same");
    // A decoy for the title "100%_done" below: as a pattern, the percent sign would match the x
    // and the underscore the y.
    newTitle("100xydone", cat, "Pat");

    // Another letter case, no ISBN: a copy of the existing title, numbered by the backend.
    const BookCatalogueEntry other = run(repo.registerBook({.title = QStringLiteral("  clean code "),
                                                            .author = QStringLiteral("ROBERT MARTIN"),
                                                            .categoryId = q(cat),
                                                            .price = 300,
                                                            .location = QStringLiteral(" Shelf 1 ")}));
    EXPECT_EQ(other.titleId, q(clean));
    EXPECT_EQ(other.accessionNumber, q(code + "-01"));
    // The entry gives back the title as typed, trimmed, although the stored title it now belongs
    // to is written "Clean Code".
    EXPECT_EQ(other.title, QStringLiteral("clean code"));
    EXPECT_EQ(other.location, QStringLiteral("Shelf 1"));
    // No condition was sent; GOOD is filled in, and the query below shows that it is stored too.
    EXPECT_EQ(other.condition, QStringLiteral("GOOD"));
    EXPECT_EQ(other.status, CopyStatus::available);
    ASSERT_TRUE(other.category);
    EXPECT_EQ(other.category->code, q(code));
    EXPECT_EQ(column("SELECT title_id || ' ' || status || ' ' || condition || ' ' || location FROM "
                     "public.book_copies WHERE accession_number = $1",
                     {code + "-01"}),
              clean + " AVAILABLE GOOD Shelf 1");

    // With an ISBN the old title lacks: a new title with blanks stored as null.
    const BookCatalogueEntry isbn = run(repo.registerBook({.title = QStringLiteral("Clean Code"),
                                                           .author = QStringLiteral("Robert Martin"),
                                                           .categoryId = q(cat),
                                                           .publisher = QStringLiteral("  "),
                                                           .isbn = QStringLiteral("978-1")}));
    EXPECT_NE(isbn.titleId, q(clean));
    // Numbering belongs to the category and not to the title, so the new title's first copy
    // continues with 02.
    EXPECT_EQ(isbn.accessionNumber, q(code + "-02"));
    // In SQL a null makes the whole concatenation null, so coalesce turns each one into a visible
    // word. The publisher was sent as blanks; language, subject and image were not sent at all.
    EXPECT_EQ(
        column(
            "SELECT coalesce(publisher, 'null') || coalesce(language, 'null') || coalesce(subject, 'null') "
            "|| coalesce(image_url, 'null') || isbn FROM public.book_titles WHERE id = $1::uuid",
            {s(isbn.titleId)}),
        "nullnullnullnull978-1");
    EXPECT_EQ(column("SELECT coalesce(location, 'null') FROM public.book_copies WHERE accession_number = $1",
                     {code + "-02"}),
              "null");

    // Beside two identical titles: the first by id, no failure.
    const BookCatalogueEntry twin = run(repo.registerBook(
        {.title = QStringLiteral("twin"), .author = QStringLiteral("same"), .categoryId = q(cat)}));
    // The ids are UUID texts of equal length and case, so the smaller string is also the smaller
    // id in the database.
    EXPECT_EQ(twin.titleId, q(std::min(twinA, twinB)));

    // Typed pattern characters match only themselves.
    const BookCatalogueEntry literal = run(repo.registerBook(
        {.title = QStringLiteral("100%_done"), .author = QStringLiteral("Pat"), .categoryId = q(cat)}));
    EXPECT_EQ(column("SELECT title FROM public.book_titles WHERE id = $1::uuid", {s(literal.titleId)}),
              "100%_done");

    // Each registration wrote its audit row under the signed-in administrator.
    EXPECT_EQ(column("SELECT count(*) || ' ' || min(admin_id::text) FROM public.audit_logs WHERE action = "
                     "'REGISTER_BOOK' AND entity_id LIKE $1",
                     {code + "-%"}),
              "4 " + admin->id);
    // The audit row holds the values of this registration: the trimmed title and the price of 300,
    // not the 120 of the title that was reused.
    EXPECT_EQ(
        column("SELECT details->>'title' || '|' || (details->>'price') || '|' || (details->>'location') FROM "
               "public.audit_logs WHERE action = 'REGISTER_BOOK' AND entity_id = $1",
               {code + "-01"}),
        "clean code|300|Shelf 1");
}

TEST_F(CatalogueBackend, EditsSplitOnlyOnARealTitleChange)
{
    std::string code;
    const std::string cat = newCategory(&code);
    const std::string other = newCategory();
    const std::string shared = newTitle("Shared", cat, "Author", "111");
    // The third copy gets an empty condition, stored as null; the end of the test needs it. The
    // other two are FAIR.
    for (int i = 1; i <= 3; ++i)
        newCopy(code + "-0" + std::to_string(i), shared, "AVAILABLE", "Old shelf", i == 3 ? "" : "FAIR");
    // Counts over the whole backend and not by category, because a split may put the new title
    // into another one. This works as long as no other test names a title exactly "Shared".
    const auto titles = [&] {
        return column("SELECT count(*) FROM public.book_titles WHERE title = 'Shared'", {});
    };

    // Repeats the stored title data, including the publisher and price set by newTitle. The blank
    // after "Author" is deliberate: it is trimmed and must not count as a change.
    BookEdit edit{.accessionNumber = q(code + "-01"),
                  .title = QStringLiteral("Shared"),
                  .author = QStringLiteral("Author "),
                  .categoryId = q(cat),
                  .price = 120,
                  .publisher = QStringLiteral("Pub"),
                  .isbn = QStringLiteral("111"),
                  .location = QStringLiteral("New shelf")};
    // Only the shelf: no split.
    BookCatalogueEntry moved = run(repo.updateBook(edit));
    EXPECT_EQ(moved.titleId, q(shared));
    EXPECT_EQ(moved.location, QStringLiteral("New shelf"));
    EXPECT_EQ(moved.condition, QStringLiteral("FAIR")); // none given: the stored one
    EXPECT_EQ(titles(), "1");
    EXPECT_EQ(
        column("SELECT location || ' ' || condition FROM public.book_copies WHERE accession_number = $1",
               {code + "-01"}),
        "New shelf FAIR");

    // The condition alone: still no split.
    edit.condition = QStringLiteral("POOR");
    EXPECT_EQ(run(repo.updateBook(edit)).condition, QStringLiteral("POOR"));
    EXPECT_EQ(titles(), "1");

    // A new category is a title change: this copy alone moves to a new title, same code.
    edit.categoryId = q(other);
    edit.condition.reset();
    const BookCatalogueEntry split = run(repo.updateBook(edit));
    // Copies 02 and 03 also use the shared title, so changing it in place would move them as well.
    // Instead this copy gets a title of its own, and its accession number keeps the old category's
    // code.
    EXPECT_NE(split.titleId, q(shared));
    EXPECT_EQ(split.accessionNumber, q(code + "-01"));
    // After a split the returned entry carries no category object, so a caller must test for it
    // before using it.
    EXPECT_FALSE(split.category);
    EXPECT_EQ(titles(), "2");
    // The shared title keeps its other two copies, and the next check shows that its own category
    // is unchanged.
    EXPECT_EQ(
        column("SELECT string_agg(accession_number, ',' ORDER BY accession_number) FROM public.book_copies "
               "WHERE title_id = $1::uuid",
               {shared}),
        code + "-02," + code + "-03");
    EXPECT_EQ(column("SELECT category_id::text FROM public.book_titles WHERE id = $1::uuid", {shared}), cat);

    // The only copy of its (new) title is edited in place; a cleared publisher is cleared.
    edit.publisher.clear();
    edit.title = QStringLiteral("Shared, revised");
    const BookCatalogueEntry inPlace = run(repo.updateBook(edit));
    // Since the split, copy 01 is the only one on its title, so nobody else is affected and the id
    // stays the same.
    EXPECT_EQ(inPlace.titleId, split.titleId);
    EXPECT_EQ(
        column(
            "SELECT title || ' ' || coalesce(publisher, 'null') FROM public.book_titles WHERE id = $1::uuid",
            {s(split.titleId)}),
        "Shared, revised null");

    // A copy without a stored condition reports GOOD.
    BookEdit third = edit;
    third.accessionNumber = q(code + "-03");
    third.title = QStringLiteral("Shared");
    third.categoryId = q(cat);
    third.publisher = QStringLiteral("Pub");
    EXPECT_EQ(run(repo.updateBook(third)).condition, QStringLiteral("GOOD"));
    EXPECT_EQ(titles(), "1"); // the revised title is no longer called "Shared"

    edit.accessionNumber = QStringLiteral("NO-SUCH-COPY");
    // An unknown copy is reported by an exception, so callers of updateBook have to be ready to
    // catch.
    EXPECT_ANY_THROW(run(repo.updateBook(edit)));
}

TEST_F(CatalogueBackend, StatusChangesAndTheirRefusals)
{
    std::string code;
    const std::string cat = newCategory(&code);
    const std::string t = newTitle("Statuses", cat);
    const std::string onLoan = code + "-01", held = code + "-02", shelf = code + "-03", racing = code + "-04";
    newCopy(onLoan, t, "ISSUED");
    newCopy(held, t, "RESERVED");
    newCopy(shelf, t);
    newCopy(racing, t, "DAMAGED");
    loan(onLoan);
    // A READY reservation with an assigned copy is what makes the second copy "held"; the refusal
    // below names this reservation.
    db().sql("INSERT INTO public.reservations (title_id, user_id, status, assigned_copy, expires_at) VALUES "
             "($1::uuid, $2::uuid, 'READY', $3, now() + interval '2 days')",
             {t, student->id, held});
    // A loan that arrives between the client's check and its update.
    db().sql("CREATE OR REPLACE FUNCTION public.test_loan_race() RETURNS trigger LANGUAGE plpgsql SECURITY "
             "DEFINER "
             "AS $$ BEGIN INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id) VALUES "
             "(NEW.accession_number, '" +
             student->id + "', '" + admin->id + "'); RETURN NEW; END $$");
    // PostgreSQL fires triggers of the same kind in order of their names, so the name puts this
    // one ahead of those that sort after it. The WHEN clause limits it to one copy, so the other
    // cases are not disturbed.
    db().sql("CREATE TRIGGER book_copies_a_test_race BEFORE UPDATE ON public.book_copies FOR EACH ROW WHEN "
             "(NEW.accession_number = '" +
             racing + "') EXECUTE FUNCTION public.test_loan_race()");

    struct Case {
        const char *name;
        std::string code;
        CopyStatus status;
        QString error;
        std::string stored;
    };
    // Each case lists the status that must still be stored after the refusal. The last two refuse
    // for the same reason, a loan, but with different wording: the first is found by the check
    // before the update, the second only during the update.
    const Case refusals[] = {
        {"issued_by_hand", shelf, CopyStatus::issued,
         QStringLiteral("Status update failed: Issued and Reserved are set by the circulation desk only."),
         "AVAILABLE"},
        {"reserved_by_hand", shelf, CopyStatus::reserved,
         QStringLiteral("Status update failed: Issued and Reserved are set by the circulation desk only."),
         "AVAILABLE"},
        {"held_copy_to_shelf", held, CopyStatus::available,
         QStringLiteral(
             "Status update failed: This copy is held for a ready reservation. Cancel the reservation at "
             "the circulation desk to release it."),
         "RESERVED"},
        {"lent_copy_to_shelf", onLoan, CopyStatus::available,
         QStringLiteral("Cannot mark book as Available while an active loan is outstanding. The book must be "
                        "returned via Circulation."),
         "ISSUED"},
        {"loan_issued_meanwhile", racing, CopyStatus::available,
         QStringLiteral(
             "Status update failed: This copy is on loan. Return it at the circulation desk first."),
         "DAMAGED"},
    };
    for (const Case &c : refusals) {
        // The blank before the code has to be trimmed, otherwise no copy would be found.
        const BookActionResult r = run(repo.updateBookStatus(q(" " + c.code), c.status));
        EXPECT_FALSE(r.success) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(statusOf(c.code), c.stored) << c.name;
    }
    // Later tests use the same backend, so the trigger must not stay behind.
    db().sql("DROP TRIGGER book_copies_a_test_race ON public.book_copies");

    // Damaged on a lent copy is allowed and keeps its loan.
    const BookActionResult damaged = run(repo.updateBookStatus(q(onLoan), CopyStatus::damaged));
    EXPECT_TRUE(damaged.success);
    EXPECT_EQ(damaged.message, QStringLiteral("Book status updated to Damaged."));
    EXPECT_EQ(damaged.status, CopyStatus::damaged);
    EXPECT_EQ(statusOf(onLoan), "DAMAGED");
    EXPECT_EQ(column("SELECT count(*) FROM public.loans WHERE accession_number = $1 AND status = 'ACTIVE'",
                     {onLoan}),
              "1");
    // The audit row holds the label shown to people, "Damaged", while the copy's column holds
    // DAMAGED.
    EXPECT_EQ(
        column("SELECT details->>'new_status' FROM public.audit_logs WHERE action = 'UPDATE_BOOK_STATUS' AND "
               "entity_id = $1",
               {onLoan}),
        "Damaged");

    // Without a loan or reservation a copy may go to Lost and back again, so Lost is not final.
    EXPECT_TRUE(run(repo.updateBookStatus(q(shelf), CopyStatus::lost)).success);
    const BookActionResult back = run(repo.updateBookStatus(q(shelf), CopyStatus::available));
    EXPECT_EQ(back.message, QStringLiteral("Book status updated to Available."));
    EXPECT_EQ(back.status, CopyStatus::available);
}

TEST_F(CatalogueBackend, AvailableCopyTakenByTheQueueIsReportedAsReserved)
{
    std::string code;
    const std::string cat = newCategory(&code);
    const std::string t = newTitle("Queued", cat);
    newCopy(code + "-01", t, "DAMAGED");
    // A reservation for the title that is still waiting and has no copy assigned yet.
    db().sql(
        "INSERT INTO public.reservations (title_id, user_id, status) VALUES ($1::uuid, $2::uuid, 'PENDING')",
        {t, student->id});

    // Asks for Available and gets Reserved: the returned copy goes straight to the waiting
    // reservation. Message and status tell what was stored and not what was asked for, so a caller
    // must show r.status instead of its own request.
    const BookActionResult r = run(repo.updateBookStatus(q(code + "-01"), CopyStatus::available));
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.message, QStringLiteral("Book status updated to Reserved."));
    EXPECT_EQ(r.status, CopyStatus::reserved);
    EXPECT_EQ(statusOf(code + "-01"), "RESERVED");
}

TEST_F(CatalogueBackend, DeletionCheckOrderAndDeletion)
{
    std::string code;
    const std::string cat = newCategory(&code);
    const std::string t = newTitle("Deletable", cat);
    const std::string lonely = newTitle("Lonely", cat);
    // Copy 01 is issued, 02 reserved, and 03 to 05 are available.
    for (int i = 1; i <= 5; ++i)
        newCopy(code + "-0" + std::to_string(i), t, i == 1 ? "ISSUED" : i == 2 ? "RESERVED" : "AVAILABLE");
    newCopy(code + "-09", lonely);
    auto charge = [&](const std::string &copy, const char *status) {
        db().sql("INSERT INTO public.charges (user_id, accession_number, recorded_by_admin_id, amount, "
                 "reason, status) "
                 "VALUES ($1::uuid, $2, $3::uuid, 50, 'Damage', $4)",
                 {student->id, copy, admin->id, status});
    };
    loan(code + "-01");
    // Copy 01 has both an active loan and an unpaid charge. The loan is the reason expected below,
    // so it has to be checked before the charges.
    charge(code + "-01", "UNPAID");
    db().sql("INSERT INTO public.reservations (title_id, user_id, status, assigned_copy, expires_at) VALUES "
             "($1::uuid, $2::uuid, 'READY', $3, now() + interval '2 days')",
             {t, student->id, code + "-02"});
    // Two unpaid charges and a paid one: the reason must speak of 2, so paid charges do not count.
    charge(code + "-03", "UNPAID");
    charge(code + "-03", "UNPAID");
    charge(code + "-03", "PAID");
    // Returned loans do not stop a deletion, but they are reported in loanCount.
    loan(code + "-04", "RETURNED");
    loan(code + "-04", "RETURNED");

    struct Case {
        std::string code;
        bool canDelete;
        std::optional<QString> reason;
        int loans;
    };
    // The loan count is filled in only when deletion is allowed: copy 01 has a loan and still
    // reports 0, while 04 reports its 2. The blanks around 04 check the trimming.
    const Case cases[] = {
        {code + "-01", false,
         QStringLiteral(
             "Cannot delete: this book is currently borrowed (active loan). Please return the book first."),
         0},
        {code + "-02", false,
         QStringLiteral(
             "Cannot delete: this book is assigned to an active reservation waiting for collection."),
         0},
        {code + "-03", false,
         QStringLiteral("Cannot delete: there are 2 unpaid charge(s) associated with this book."), 0},
        {" " + code + "-04 ", true, std::nullopt, 2},
        {code + "-05", true, std::nullopt, 0},
    };
    for (const Case &c : cases) {
        const BookDeletionEligibility e = run(repo.checkBookDeletionEligibility(q(c.code)));
        EXPECT_EQ(e.canDelete, c.canDelete) << c.code;
        EXPECT_EQ(e.reason, c.reason) << c.code;
        EXPECT_EQ(e.loanCount, c.loans) << c.code;
    }

    // Deleting runs the eligibility check itself and gives the same reason, so skipping the check
    // beforehand does not get around it.
    const BookActionResult refused = run(repo.deleteBook(q(code + "-01")));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.error, cases[0].reason);

    // A copy with returned loans is withdrawn: gone for clients, its loans kept and still readable.
    const BookActionResult withdrawn = run(repo.deleteBook(q(code + "-04")));
    EXPECT_TRUE(withdrawn.success);
    EXPECT_EQ(withdrawn.message, q("Book " + code + "-04 was permanently deleted."));
    // Of the five copies of this title, the withdrawn one no longer shows, which leaves 4.
    EXPECT_TRUE(run(repo.fetchBookCopies(q(t))).size() == 4);
    // Read through the client and not by SQL, because the point is what a signed-in administrator
    // still sees. The loans come back, but the copy joined to them is null.
    pagora::backend::QueryBuilder loans = client->from(QStringLiteral("loans"));
    loans.select(QStringLiteral("id,accession_number,status,book_copies(accession_number,title_id)"))
        .eq(QStringLiteral("accession_number"), q(code + "-04"));
    const QJsonArray kept = run(loans.execute()).rows();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].toObject().value("accession_number").toString(), q(code + "-04"));
    EXPECT_TRUE(kept[0].toObject().value("book_copies").isNull());
    EXPECT_EQ(
        column(
            "SELECT details->>'title' FROM public.audit_logs WHERE action = 'DELETE_BOOK' AND entity_id = $1",
            {code + "-04"}),
        "Deletable");

    // One of several copies keeps the title; the last copy takes it along.
    EXPECT_TRUE(run(repo.deleteBook(q(code + "-05"))).success);
    EXPECT_EQ(
        column("SELECT count(*) FROM public.book_titles WHERE id = $1::uuid AND withdrawn_at IS NULL", {t}),
        "1");
    EXPECT_EQ(column("SELECT count(*) FROM public.book_copies WHERE accession_number = $1", {code + "-05"}),
              "0");
    // Copy 09 was the only one of its title, so the title's row goes with it.
    EXPECT_TRUE(run(repo.deleteBook(q(code + "-09"))).success);
    EXPECT_EQ(column("SELECT count(*) FROM public.book_titles WHERE id = $1::uuid", {lonely}), "0");
}

TEST_F(CatalogueBackend, AFailedAuditInsertChangesNothing)
{
    std::string code;
    const std::string cat = newCategory(&code);
    newCopy(code + "-01", newTitle("Audited", cat));
    db().sql(
        "CREATE OR REPLACE FUNCTION public.test_refuse_audit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "RAISE EXCEPTION 'audit refused'; END $$");
    // Refuses only audit rows about this one copy, so other rows can still be written while the
    // trigger exists.
    db().sql("CREATE TRIGGER audit_logs_test_refuse BEFORE INSERT ON public.audit_logs FOR EACH ROW WHEN "
             "(NEW.entity_id = '" +
             code + "-01') EXECUTE FUNCTION public.test_refuse_audit()");
    const BookActionResult r = run(repo.updateBookStatus(q(code + "-01"), CopyStatus::lost));
    // Removed straight after the call, before anything is checked, because the backend is shared
    // with the other tests.
    db().sql("DROP TRIGGER audit_logs_test_refuse ON public.audit_logs");
    // The refused audit row neither undoes the status change nor reaches the caller: the result is
    // a success, LOST is stored and no audit row exists.
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.message, QStringLiteral("Book status updated to Lost."));
    EXPECT_EQ(statusOf(code + "-01"), "LOST");
    EXPECT_EQ(column("SELECT count(*) FROM public.audit_logs WHERE entity_id = $1", {code + "-01"}), "0");
}

// A cache that cannot drop its keys.
class FailingCacheRepository : public SupabaseBooksRepository {
public:
    using SupabaseBooksRepository::SupabaseBooksRepository;

protected:
    // The co_return is never reached, but it makes this function a coroutine. The exception is
    // therefore kept in the task and thrown where the task is awaited, not at the call.
    QCoro::Task<void> dropCacheKey(QString key, bool) override
    {
        throw pagora::Exception(QStringLiteral("cannot drop ") + key);
        co_return;
    }
};

TEST_F(CatalogueBackend, AFailedCacheDropIsLoggedAndTheWriteStillSucceeds)
{
    std::string code;
    const std::string cat = newCategory(&code);
    // Shares client and cache with the fixture's repository; only the dropping of keys differs.
    FailingCacheRepository failing{client, &AppCacheService::instance()};
    // The write is done in the backend even though no key can be dropped, so the caller still gets
    // its entry.
    const BookCatalogueEntry added = run(failing.registerBook(
        {.title = QStringLiteral("Cached"), .author = QStringLiteral("C"), .categoryId = q(cat)}));
    EXPECT_EQ(added.accessionNumber, q(code + "-01"));
    const BookActionResult r = run(failing.updateBookStatus(added.accessionNumber, CopyStatus::damaged));
    EXPECT_TRUE(r.success);
    EXPECT_EQ(statusOf(code + "-01"), "DAMAGED");

    int logged = 0;
    for (const DiagnosticLogEntry &e : DiagnosticLogStore::instance().entries())
        if (e.module == QStringLiteral("Books") &&
            e.message.contains(QStringLiteral("could not drop cache key")))
            ++logged;
    // Also shows that one failed drop does not end the loop: stopping at the first would log 1 + 1
    // = 2 lines instead of 5.
    EXPECT_EQ(logged, 3 + 2); // registration drops three keys, a status change two
    // Both audit rows exist, so neither write was cut short by the failing cache.
    EXPECT_EQ(column("SELECT count(*) FROM public.audit_logs WHERE entity_id = $1 AND action IN "
                     "('REGISTER_BOOK', 'UPDATE_BOOK_STATUS')",
                     {code + "-01"}),
              "2");
}

} // namespace
