// The staff catalogue page offscreen, over a repository in memory: paging, breakpoints,
// the filter wiring and the column formulas.
#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "fake_books_repository.h"
#include "features/admin/books_dialogs.h"
#include "features/admin/providers/books_provider.h"
#include "features/admin/screens/admin_books_screen.h"
#include "features/admin/widgets/book_details_dialog.h"
#include "features/admin/widgets/register_book_dialog.h"
#include "qt_print.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <state/container.h>

namespace {

using pagora::testing::runUntil;
using View = AdminBooksScreen::CatalogueView;

// A shown screen with its own container and repository. The screen is held by a QPointer, which
// does not own it, so the destructor deletes it. That happens before the members go, while the
// container the screen was built on still exists.
struct Catalogue {
    std::shared_ptr<FakeBooksRepository> repo = std::make_shared<FakeBooksRepository>();
    std::unique_ptr<pagora::state::Container> c;
    QPointer<AdminBooksScreen> screen;

    explicit Catalogue(int copies = 45, const BooksFilter &start = {},
                       std::function<void(FakeBooksRepository &)> setUp = {})
    {
        // The repository is prepared before the container and the screen exist, so the very first
        // read already sees the copies and failures a test sets up.
        repo->copies = copies;
        if (setUp)
            setUp(*repo);
        c = std::make_unique<pagora::state::Container>(
            std::vector<pagora::state::Override>{booksRepositoryProvider.overrideWithValue(repo)});
        // Set before the screen is built, so that the screen starts from this filter instead of
        // changing to it later.
        if (!(start == BooksFilter{}))
            c->notifier(booksFilterProvider).setState(start);
        screen = buildBooksScreen(*c);
        screen->resize(1200, 900);
        screen->show();
        // Visibility and section widths mean little until the window is on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen));
        waitForPage();
    }
    ~Catalogue() { delete screen; }
    void waitForPage()
    {
        // Waits for any result, be it table, cards, empty or error. The test then checks which one
        // it got.
        runUntil([&] {
            const View v = screen->catalogueView();
            return v != View::loading;
        });
    }
    // Resizes the screen so that every section is `width` wide.
    void setSectionWidth(int width)
    {
        // The space around the section is measured, not assumed. If the screen is 1200 wide and
        // the section 1140, the offset is 60, and asking for 600 resizes the screen to 660.
        const int offset = screen->width() - screen->catalogueSection()->width();
        screen->resize(width + offset, 900);
        runUntil([&] { return screen->catalogueSection()->width() == width; });
        // Lets layout work that is still queued finish before the test looks at the parts.
        QCoreApplication::processEvents();
    }
    int page() const { return c->read(booksFilterProvider).page; }
};

TEST(AdminBooksLayout, ColumnFormulas)
{
    const struct {
        // At 600 the first column would be 168 and is raised to 220; the gap, (600 - 220 - 460) /
        // 5, is negative and is raised to 24. At 1400 the gap is 109.6 and becomes 109, so
        // fractions are cut off, not rounded.
        int width, first, spacing;
    } cases[] = {
        {600, 220, 24},  // 0.28 w below 220; the gap at its floor
        {850, 238, 30},  // (850 - 238 - 460) / 5 = 30.4
        {1000, 280, 52}, // (1000 - 280 - 460) / 5
        {1400, 392, 109},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(AdminBooksLayout::firstColumnWidth(c.width), c.first);
        EXPECT_EQ(AdminBooksLayout::columnSpacing(c.width), c.spacing);
    }
}

TEST(AdminBooksLayout, PageBarFigures)
{
    const struct {
        const char *name;
        // Pages count from 0 here and from 1 in the text. With 21 copies, page 1 starts at copy 21
        // and also ends there, because the end is limited by the count.
        int count, page;
        bool shown;
        QString showing, pageText;
        bool previous, next;
    } cases[] = {
        {"45 copies, first page", 45, 0, true, "Showing 1 - 20 of 45 books", "Page 1 of 3", false, true},
        {"45 copies, middle page", 45, 1, true, "Showing 21 - 40 of 45 books", "Page 2 of 3", true, true},
        {"45 copies, third page", 45, 2, true, "Showing 41 - 45 of 45 books", "Page 3 of 3", true, false},
        {"exactly 20", 20, 0, false, "", "", false, false},
        {"21 copies, second page", 21, 1, true, "Showing 21 - 21 of 21 books", "Page 2 of 2", true, false},
        {"none", 0, 0, false, "", "", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const AdminBooksLayout::PageBar bar = AdminBooksLayout::pageBar(c.count, c.page, 20);
        EXPECT_EQ(bar.shown, c.shown);
        // The other figures are not checked for a hidden bar.
        if (!c.shown)
            continue;
        EXPECT_EQ(bar.showing(), c.showing);
        EXPECT_EQ(bar.pageText(), c.pageText);
        EXPECT_EQ(bar.previous, c.previous);
        EXPECT_EQ(bar.next, c.next);
    }
}

TEST(AdminBooksScreen, PagesThroughFortyFiveCopiesByTwenty)
{
    Catalogue t(45);
    AdminBooksScreen *s = t.screen;
    ASSERT_EQ(s->catalogueView(), View::table);
    EXPECT_EQ(s->entryWidgets().size(), 20);
    EXPECT_TRUE(s->paginationBar()->isVisible());
    EXPECT_EQ(s->showingLabel()->text(), QStringLiteral("Showing 1 - 20 of 45 books"));
    EXPECT_EQ(s->pageLabel()->text(), QStringLiteral("Page 1 of 3"));
    EXPECT_FALSE(s->previousButton()->isEnabled());
    EXPECT_TRUE(s->nextButton()->isEnabled());

    s->nextButton()->click();
    // Waits for both: the page number can change before the new rows have arrived, and the old
    // rows would then be counted.
    runUntil([&] { return t.page() == 1 && s->catalogueView() == View::table; });
    s->nextButton()->click();
    runUntil([&] { return t.page() == 2 && s->catalogueView() == View::table; });
    // Two full pages take 40 of the 45 copies.
    EXPECT_EQ(s->entryWidgets().size(), 5);
    EXPECT_EQ(s->showingLabel()->text(), QStringLiteral("Showing 41 - 45 of 45 books"));
    EXPECT_EQ(s->pageLabel()->text(), QStringLiteral("Page 3 of 3"));
    EXPECT_TRUE(s->previousButton()->isEnabled());
    EXPECT_FALSE(s->nextButton()->isEnabled());
    // The last page holds the lowest codes: highest first.
    EXPECT_EQ(s->entryWidgets().first()->property("accessionNumber").toString(), QStringLiteral("GEN-05"));

    // A filter change goes back to the first page and keeps the others.
    s->availabilityBox()->setCurrentIndex(1);
    // Setting the index in code does not send activated(), which Qt keeps for a choice by the
    // user, so the test sends it.
    emit s->availabilityBox()->activated(1);
    runUntil([&] { return t.page() == 0 && s->catalogueView() == View::table; });
    EXPECT_EQ(t.repo->queries.last().availability, QStringLiteral("AVAILABLE"));
}

TEST(AdminBooksScreen, ExactlyOnePageShowsNoBar)
{
    Catalogue t(20);
    EXPECT_EQ(t.screen->entryWidgets().size(), 20);
    EXPECT_FALSE(t.screen->paginationBar()->isVisible());
}

TEST(AdminBooksScreen, APagePastTheEndMovesToTheLastPage)
{
    BooksFilter start;
    start.page = 5; // copies left the filter while a later page was shown
    Catalogue t(45, start);
    // With 45 copies the last page is index 2. The screen has to correct the filter itself; the
    // test only waits for it.
    runUntil([&] { return t.page() == 2 && t.screen->catalogueView() == View::table; });
    EXPECT_EQ(t.screen->entryWidgets().size(), 5);
}

TEST(AdminBooksScreen, NoCopiesShowsTheEmptyCardWithoutBar)
{
    Catalogue t(0);
    EXPECT_EQ(t.screen->catalogueView(), View::empty);
    EXPECT_FALSE(t.screen->paginationBar()->isVisible());
}

TEST(AdminBooksScreen, EachBreakpointAtItsEdge)
{
    Catalogue t(45);
    // Each edge is tested at its own width and one pixel below. The summary goes into a row at
    // 600, the filters at 800, and the table replaces the cards at 850.
    const struct {
        int width;
        bool summaryRow, filterRow;
        View view;
    } cases[] = {
        {599, false, false, View::cards}, {600, true, false, View::cards}, {799, true, false, View::cards},
        {800, true, true, View::cards},   {849, true, true, View::cards},  {850, true, true, View::table},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        t.setSectionWidth(c.width);
        // The breakpoints depend on section width, so the summary must be as wide as the catalogue
        // section for one width to fit all the checks.
        EXPECT_EQ(t.screen->summarySection()->width(), c.width);
        EXPECT_EQ(t.screen->summaryInRow(), c.summaryRow);
        EXPECT_EQ(t.screen->filterInRow(), c.filterRow);
        EXPECT_EQ(t.screen->catalogueView(), c.view);
        // Cards and table both show the full page of 20, so a switch of view must not lose or
        // double entries.
        EXPECT_EQ(t.screen->entryWidgets().size(), 20);
    }
}

TEST(AdminBooksScreen, TheSearchFieldShowsTheKeptFilterAndEveryKeyQueries)
{
    BooksFilter start;
    start.searchQuery = QStringLiteral("hadith");
    Catalogue t(45, start);
    EXPECT_EQ(t.screen->searchField()->text(), QStringLiteral("hadith"));

    // Forgets the queries made for the kept filter, so the last one below comes from the typing.
    t.repo->queries.clear();
    t.screen->searchField()->clear();
    QTest::keyClicks(t.screen->searchField(), QStringLiteral("fiqh"));
    runUntil([&] { return t.screen->catalogueView() == View::table; });
    EXPECT_EQ(t.c->read(booksFilterProvider).searchQuery, QStringLiteral("fiqh"));
    ASSERT_FALSE(t.repo->queries.isEmpty());
    EXPECT_EQ(t.repo->queries.last().searchQuery, QStringLiteral("fiqh"));
}

TEST(AdminBooksScreen, RefreshRereadsAndCategoriesFillTheDropDown)
{
    Catalogue t(45);
    // The "All Categories" item and three categories. That item takes index 0, which is why index
    // 2 stands for the second category, c2.
    runUntil([&] { return t.screen->categoryBox()->count() == 4; });
    EXPECT_EQ(t.screen->categoryBox()->itemText(0), QStringLiteral("All Categories"));
    EXPECT_EQ(t.screen->categoryBox()->itemText(2), QStringLiteral("HAD Books (HAD)"));
    emit t.screen->categoryBox()->activated(2);
    runUntil(
        [&] { return t.c->read(booksFilterProvider).categoryId == std::optional(QStringLiteral("c2")); });

    const qsizetype before = t.repo->queries.size();
    QTest::keyClick(t.screen, Qt::Key_F5);
    // The filter is unchanged, so the length of the query list is what shows the new read.
    runUntil([&] { return t.repo->queries.size() > before; });
}

TEST(AdminBooksScreen, FailuresHideTheirPartsAndRetryReadsAgain)
{
    Catalogue t(45, {}, [](FakeBooksRepository &r) {
        r.catalogueFailure = QStringLiteral("timeout");
        r.summaryFailure = QStringLiteral("no counts");
        r.categoriesFailure = QStringLiteral("no categories");
    });
    AdminBooksScreen *s = t.screen;
    ASSERT_EQ(s->catalogueView(), View::error);
    // The summary is read separately from the catalogue and may fail a little later.
    runUntil([&] { return s->summarySection()->isHidden(); });
    // isVisibleTo() asks whether the box would show if the screen did, so the answer does not
    // depend on the window's own state.
    EXPECT_FALSE(s->categoryBox()->isVisibleTo(s)) << "no category drop-down without categories";
    EXPECT_TRUE(s->availabilityBox()->isVisibleTo(s));
    auto *text = s->catalogueSection()->findChild<QLabel *>(QStringLiteral("errorText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Exception: timeout"));
    EXPECT_FALSE(s->paginationBar()->isVisible());

    // Only the catalogue is repaired. The retry must bring the table back while the summary and
    // category failures remain set.
    t.repo->catalogueFailure.reset();
    auto *retry = s->catalogueSection()->findChild<AppButton *>(QStringLiteral("retryButton"));
    ASSERT_NE(retry, nullptr);
    retry->click();
    runUntil([&] { return s->catalogueView() == View::table; });
    EXPECT_EQ(s->entryWidgets().size(), 20);
}

TEST(AdminBooksScreen, OpensDetailsAndRegisterOverThePage)
{
    Catalogue t(45);
    // Entries run from the highest code down, so the first of 45 is GEN-45.
    auto *open = t.screen->entryWidgets().first()->findChild<QToolButton *>(QStringLiteral("detailsButton"));
    ASSERT_NE(open, nullptr);
    open->click();
    // Searched from the window, because the dialog lies over the whole page and is not part of the
    // entry.
    QPointer<BookDetailsDialog> details = t.screen->window()->findChild<BookDetailsDialog *>();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->currentBook().accessionNumber, QStringLiteral("GEN-45"));
    details->reject();
    // The dialog is deleted some time after it closes; the QPointer turns null when that has
    // happened.
    runUntil([&] { return details.isNull(); });

    emit t.screen->registerRequested();
    EXPECT_NE(t.screen->window()->findChild<RegisterBookDialog *>(), nullptr);
}

} // namespace
