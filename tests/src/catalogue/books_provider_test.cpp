// Catalogue holders over a stand-in repository: the filter's setters, one query per real
// change, superseded pages dropped, holders kept only while watched.
#include "async/testing.h"
#include "features/admin/providers/books_provider.h"
#include "qt_print.h"

#include <QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using pagora::state::AsyncValue;
using pagora::state::Container;
using pagora::testing::runUntil;

// Answers each repository call locally and records what was asked, so the tests can count queries
// by the size of the lists and by the two counters. Only fetchCatalogue waits on a timer; the
// other calls have no co_await of their own.
class FakeBooksRepository : public BooksRepository {
public:
    QCoro::Task<BookCatalogueResult> fetchCatalogue(BooksFilter filter) override
    {
        // Recorded before the first suspension, so a query counts as soon as it is made, even when
        // its answer is dropped later.
        filters.append(filter);
        QTimer wait;
        wait.setSingleShot(true);
        // The text "slow" is answered after 150 ms and anything else on a zero timer, so a query
        // made after "slow" overtakes it. Even the zero timer needs a turn of the event loop, so
        // no page arrives inside the call itself.
        wait.start(filter.searchQuery == QLatin1String("slow") ? 150 : 0);
        co_await wait;
        BookCatalogueResult result;
        BookCatalogueEntry e;
        // The search text comes back as the accession number, which lets a test tell from a page
        // which query produced it.
        e.accessionNumber = filter.searchQuery;
        result.entries.append(e);
        // Read after the wait, so this is the number of queries made by the time the answer is
        // ready, not the position of this query.
        result.count = static_cast<int>(filters.size());
        co_return result;
    }
    QCoro::Task<CatalogSummary> fetchCatalogSummary() override
    {
        ++summaries;
        // Four different numbers, so two swapped fields would fail the comparison.
        co_return CatalogSummary{1, 2, 3, 4};
    }
    QCoro::Task<QList<Category>> fetchCategories() override
    {
        ++categoryReads;
        co_return QList<Category>{
            Category{QStringLiteral("c1"), QStringLiteral("GEN"), QStringLiteral("General"), 0}};
    }
    QCoro::Task<QList<BookCopy>> fetchBookCopies(QString titleId) override
    {
        copyKeys.append(titleId);
        co_return QList<BookCopy>{};
    }
    QCoro::Task<BookCirculationDetails> fetchBookCirculationDetails(QString) override
    {
        co_return BookCirculationDetails{};
    }
    QCoro::Task<std::optional<QString>> previewNextAccessionNumber(QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<BookCatalogueEntry> registerBook(BookRegistration) override
    {
        co_return BookCatalogueEntry{};
    }
    QCoro::Task<QString> generateAccessionNumber(QString) override { co_return QString(); }
    QCoro::Task<BookCatalogueEntry> updateBook(BookEdit) override { co_return BookCatalogueEntry{}; }
    QCoro::Task<BookActionResult> updateBookStatus(QString, CopyStatus) override
    {
        co_return BookActionResult::ok(QString());
    }
    QCoro::Task<BookDeletionEligibility> checkBookDeletionEligibility(QString) override
    {
        co_return BookDeletionEligibility{};
    }
    QCoro::Task<BookActionResult> deleteBook(QString) override { co_return BookActionResult::ok(QString()); }

    QList<BooksFilter> filters;
    QStringList copyKeys;
    int summaries = 0;
    int categoryReads = 0;
};

class CatalogueHolders : public ::testing::Test {
protected:
    void SetUp() override { pagora::testing::ensureApplication(); }

    // Must stay above the container: the initializer of c uses it, and members are destroyed in
    // reverse order, so the container goes first. The concrete type is kept here so that tests can
    // read the records.
    std::shared_ptr<FakeBooksRepository> repo = std::make_shared<FakeBooksRepository>();
    Container c{{booksRepositoryProvider.overrideWithValue(std::shared_ptr<BooksRepository>(repo))}};
};

TEST_F(CatalogueHolders, FilterStartsEmptyAndEqualValuesChangeNothing)
{
    const BooksFilter initial = c.read(booksFilterProvider);
    EXPECT_EQ(initial, BooksFilter{});
    EXPECT_EQ(initial.searchQuery, QString());
    EXPECT_FALSE(initial.categoryId);
    EXPECT_EQ(initial.availability, QStringLiteral("ALL"));
    EXPECT_EQ(initial.page, 0);
    EXPECT_EQ(initial.pageSize, 20);

    // The listener counts notifications, and each step below compares the count before and after
    // itself.
    int changes = 0;
    auto sub = c.listen(booksFilterProvider, [&](const BooksFilter &, const BooksFilter &) { ++changes; });
    BooksFilterNotifier &n = c.notifier(booksFilterProvider);

    struct Step {
        const char *name;
        std::function<void()> act;
        bool changes;
        int page;
    };
    // Each step runs on the state the previous one left, so the order matters. The page is moved
    // off 0 before a step that must reset it: page 3, then LOST, gives 0. Repeating "dune" on page
    // 1 must keep 1, which shows that an equal value does not even reset the page.
    const Step steps[] = {
        {"page_3", [&] { n.setPage(3); }, true, 3},
        {"same_page", [&] { n.setPage(3); }, false, 3},
        {"availability_resets_page", [&] { n.setAvailability(QStringLiteral("LOST")); }, true, 0},
        {"same_availability", [&] { n.setAvailability(QStringLiteral("LOST")); }, false, 0},
        {"page_2", [&] { n.setPage(2); }, true, 2},
        {"category_resets_page", [&] { n.setCategory(QStringLiteral("c1")); }, true, 0},
        {"same_category", [&] { n.setCategory(QStringLiteral("c1")); }, false, 0},
        {"search", [&] { n.setSearchQuery(QStringLiteral("dune")); }, true, 0},
        {"page_1", [&] { n.setPage(1); }, true, 1},
        {"same_search_keeps_page", [&] { n.setSearchQuery(QStringLiteral("dune")); }, false, 1},
        {"no_category", [&] { n.setCategory(std::nullopt); }, true, 0},
        {"empty_category_is_none", [&] { n.setCategory(QString()); }, false, 0},
    };
    for (const Step &s : steps) {
        const int before = changes;
        s.act();
        EXPECT_EQ(changes - before, s.changes ? 1 : 0) << s.name;
        EXPECT_EQ(c.read(booksFilterProvider).page, s.page) << s.name;
    }
    const BooksFilter last = c.read(booksFilterProvider);
    EXPECT_EQ(last.searchQuery, QStringLiteral("dune"));
    EXPECT_EQ(last.availability, QStringLiteral("LOST"));
    EXPECT_FALSE(last.categoryId);
    EXPECT_EQ(last.pageSize, 20);
}

TEST_F(CatalogueHolders, PageQueriesFollowTheFilterAndOnlyTheNewestArrives)
{
    std::vector<AsyncValue<BookCatalogueResult>> seen;
    auto sub =
        c.watch(bookCatalogueProvider, [&](const AsyncValue<BookCatalogueResult> &v) { seen.push_back(v); });
    runUntil([&] { return c.read(bookCatalogueProvider).hasValue(); });
    // The baseline for the later counts: this first query, then "slow" and "fast", make three, and
    // the page change makes four.
    ASSERT_EQ(repo->filters.size(), 1);

    BooksFilterNotifier &n = c.notifier(booksFilterProvider);
    n.setSearchQuery(QStringLiteral("slow"));
    n.setSearchQuery(QStringLiteral("slow")); // equal: no query
    n.setSearchQuery(QStringLiteral("fast"));
    // Waits for one exact state: a value, no load running, and the text "fast" in it. On an empty
    // list value(0) yields a default entry, so the comparison is false instead of reading out of
    // range.
    runUntil([&] {
        const auto v = c.read(bookCatalogueProvider);
        return v.hasValue() && !v.isLoading() &&
               v.value().entries.value(0).accessionNumber == QLatin1String("fast");
    });
    // The slow answer comes in later and must not replace the page of the current text.
    QTimer settle;
    settle.setSingleShot(true);
    // Twice the 150 ms of the slow answer, which was already under way, so that answer has come in
    // before the checks below.
    settle.start(300);
    bool settled = false;
    QObject::connect(&settle, &QTimer::timeout, [&] { settled = true; });
    runUntil([&] { return settled; });
    EXPECT_EQ(repo->filters.size(), 3);
    EXPECT_EQ(c.read(bookCatalogueProvider).value().entries.value(0).accessionNumber, QStringLiteral("fast"));
    // Looks through the whole history, not just the final state: a slow page that was shown
    // briefly and then replaced would be caught here.
    for (const auto &v : seen) {
        if (v.hasValue() && !v.isLoading()) {
            EXPECT_NE(v.value().entries.value(0).accessionNumber, QStringLiteral("slow"));
        }
    }

    n.setPage(2);
    // The query count shows that the new page was asked for, and the loading flag that its answer
    // is in. The flag alone could be read before the query starts.
    runUntil([&] { return repo->filters.size() == 4 && !c.read(bookCatalogueProvider).isLoading(); });
    EXPECT_EQ(repo->filters.last().page, 2);
    EXPECT_EQ(repo->filters.last().searchQuery, QStringLiteral("fast"));
}

TEST_F(CatalogueHolders, WatchedHoldersAreDroppedAndTheFilterStays)
{
    {
        // The four handles live until the end of this block; their destruction is what ends the
        // watching.
        auto summary = c.watch(catalogSummaryProvider, [](const auto &) {});
        auto categories = c.watch(categoriesProvider, [](const auto &) {});
        auto page = c.watch(bookCatalogueProvider, [](const auto &) {});
        auto copies = c.watch(bookCopiesProvider(QStringLiteral("t1")), [](const auto &) {});
        runUntil([&] {
            return c.read(catalogSummaryProvider).hasValue() && c.read(categoriesProvider).hasValue() &&
                   c.read(bookCatalogueProvider).hasValue() &&
                   c.read(bookCopiesProvider(QStringLiteral("t1"))).hasValue();
        });
        EXPECT_EQ(c.read(catalogSummaryProvider).value(), (CatalogSummary{1, 2, 3, 4}));
        // Moves the filter off its default, so that page 4 in the last query can only come from a
        // filter that was kept, not from a new one.
        c.notifier(booksFilterProvider).setPage(4);
        runUntil([&] { return repo->filters.size() == 2 && !c.read(bookCatalogueProvider).isLoading(); });
    }
    // Must come after the block: while its handles lived, the four holders were still watched.
    c.disposeUnused();
    EXPECT_FALSE(c.exists(catalogSummaryProvider));
    EXPECT_FALSE(c.exists(categoriesProvider));
    EXPECT_FALSE(c.exists(bookCatalogueProvider));
    EXPECT_FALSE(c.exists(bookCopiesProvider(QStringLiteral("t1"))));
    EXPECT_TRUE(c.exists(booksFilterProvider));

    // Coming back: the same filter, everything fetched again.
    auto summary = c.watch(catalogSummaryProvider, [](const auto &) {});
    auto page = c.watch(bookCatalogueProvider, [](const auto &) {});
    runUntil([&] {
        // Two page queries were made inside the block and one is made now; the summary is read
        // once per watch, so twice.
        return repo->filters.size() == 3 && c.read(bookCatalogueProvider).hasValue() && repo->summaries == 2;
    });
    EXPECT_EQ(repo->filters.last().page, 4);
    // The copies are not watched a second time, so their key was asked for just once.
    EXPECT_EQ(repo->copyKeys, QStringList{QStringLiteral("t1")});
}

} // namespace
