// The desk's holders over a fake repository and the desk drawn offscreen: setters that re-run on
// equal values, breakpoints, the pagination window, tab badges, rows and the confirmations.
#include "async/exception.h"
#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "core/widgets/confirm_overlay.h"
#include "features/admin/providers/circulation_provider.h"
#include "features/admin/screens/admin_circulation_screen.h"
#include "features/admin/widgets/circulation_desk_parts.h"
#include "features/admin/widgets/circulation_loans_tab.h"
#include "features/admin/widgets/circulation_reservations_tab.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using pagora::state::AsyncValue;
using pagora::state::Container;

namespace {

// Counts the list queries and answers empty pages.
class CountingRepository : public CirculationRepository {
public:
    int loanQueries = 0;
    int reservationQueries = 0;
    int summaries = 0;
    LoanFilter lastLoanFilter;

    QCoro::Task<LoansResult> fetchLoans(LoanFilter filter) override
    {
        // The count rises as soon as the method is called, since a QCoro task runs its body
        // without waiting to be awaited. The filter is kept so that a test can see what the latest
        // query asked for.
        ++loanQueries;
        lastLoanFilter = filter;
        co_return LoansResult{};
    }
    QCoro::Task<ReservationsResult> fetchReservations(ReservationFilter) override
    {
        ++reservationQueries;
        co_return ReservationsResult{};
    }
    QCoro::Task<CirculationSummary> fetchCirculationSummary() override
    {
        ++summaries;
        co_return CirculationSummary{};
    }
    // The remaining operations answer at once with empty or default values and are not counted, so
    // they have no effect on the numbers the tests compare.
    QCoro::Task<QList<Profile>> searchBorrowers(QString) override { co_return {}; }
    QCoro::Task<std::optional<Profile>> getBorrowerByLibraryId(QString) override { co_return std::nullopt; }
    QCoro::Task<int> getUserActiveLoansCount(QString) override { co_return 0; }
    QCoro::Task<QList<BookTitle>> searchTitles(QString) override { co_return {}; }
    QCoro::Task<QList<CopySearchEntry>> searchCopies(QString) override { co_return {}; }
    QCoro::Task<std::optional<Loan>> activeLoanOfCopy(QString) override { co_return std::nullopt; }
    QCoro::Task<void> issueBook(QString, QString) override { co_return; }
    QCoro::Task<ReturnResult> returnBook(QString) override { co_return ReturnResult{}; }
    QCoro::Task<RenewalResult> renewLoan(QString) override { co_return RenewalResult{}; }
    QCoro::Task<QString> createReservation(QString, QString) override { co_return QString(); }
    QCoro::Task<void> cancelReservation(QString) override { co_return; }
    QCoro::Task<void> expireReservations() override { co_return; }
    QCoro::Task<void> markCopyLost(QString) override { co_return; }
    QCoro::Task<void> markCopyDamaged(QString, QString, std::optional<QString>, double) override
    {
        co_return;
    }
};

// The number of queries is the evidence here: each setter call on the loan filter must raise it by
// one, even when the new value equals the old.
TEST(CirculationHolders, EverySetterCallIsANewQuery)
{
    // The concrete type is kept for reading the counters; the provider is given the same object
    // under its interface type.
    auto repo = std::make_shared<CountingRepository>();
    Container c(
        {circulationRepositoryProvider.overrideWithValue(std::shared_ptr<CirculationRepository>(repo))});
    // The callbacks do nothing. The subscriptions are held so that both lists stay watched for the
    // whole test.
    auto sub = c.watch(loansListProvider, [](const AsyncValue<LoansResult> &) {});
    auto subR = c.watch(reservationsListProvider, [](const AsyncValue<ReservationsResult> &) {});
    pagora::testing::runUntil([&] { return c.read(loansListProvider).hasValue(); });
    EXPECT_EQ(repo->loanQueries, 1);

    c.notifier(loanFilterProvider).setPage(3);
    pagora::testing::runUntil([&] { return repo->loanQueries == 2; });
    c.notifier(loanFilterProvider).setSearchQuery(QStringLiteral(" optics "));
    pagora::testing::runUntil([&] { return repo->loanQueries == 3; });
    // Page 3 was set just before, so a new search text must also return to the first page: the
    // narrower result may not have a page 3.
    EXPECT_EQ(repo->lastLoanFilter.page, 0);
    // The holder keeps the text exactly as typed, blanks included.
    EXPECT_EQ(repo->lastLoanFilter.searchQuery, " optics ");
    // The same text again is still a change.
    c.notifier(loanFilterProvider).setSearchQuery(QStringLiteral(" optics "));
    pagora::testing::runUntil([&] { return repo->loanQueries == 4; });

    // No status stands for all statuses. It is not the starting value for loans: reset() goes back
    // to active loans and an empty search.
    c.notifier(loanFilterProvider).setStatus(std::nullopt);
    EXPECT_FALSE(c.read(loanFilterProvider).status);
    c.notifier(loanFilterProvider).reset();
    EXPECT_EQ(c.read(loanFilterProvider).status, LoanStatus::active);
    EXPECT_EQ(c.read(loanFilterProvider).searchQuery, "");

    // Unlike loans, reservations reset to no status at all. Both values are moved away from their
    // defaults first, so that the reset has something to undo.
    c.notifier(reservationFilterProvider).setStatus(ReservationStatus::ready);
    c.notifier(reservationFilterProvider).setPage(2);
    c.notifier(reservationFilterProvider).reset();
    EXPECT_FALSE(c.read(reservationFilterProvider).status);
    EXPECT_EQ(c.read(reservationFilterProvider).page, 0);
    pagora::testing::runUntil([&] { return c.read(reservationsListProvider).hasValue(); });
    const int loansBefore = repo->loanQueries;
    // Only a lower bound is checked, because the three calls above follow one another without a
    // wait and may end in fewer queries than calls.
    EXPECT_GE(repo->reservationQueries, 2);
    // Invalidating one list leaves the other.
    c.invalidate(reservationsListProvider);
    pagora::testing::runUntil([&] { return c.read(reservationsListProvider).hasValue(); });
    // Waiting until the loans are settled gives a query started by mistake the chance to be
    // counted before the comparison.
    pagora::testing::runUntil([&] { return !c.read(loansListProvider).isLoading(); });
    EXPECT_EQ(repo->loanQueries, loansBefore);
}

TEST(DeskParts, PageWindow)
{
    struct Case {
        const char *label;
        int page, size, count;
        QString text;
        bool previous, next;
    };
    // Pages count from 0, the shown entries from 1. Page 2 of size 20 starts at 2 * 20 + 1 = 41
    // and would run to 60, but ends at the count of 45, so there is no next page. With exactly 20
    // entries the first page is also the last, and an empty list reads "0-0" rather than "1-0".
    const Case cases[] = {
        {"first of 45", 0, 20, 45, "Showing 1-20 of 45 items", false, true},
        {"middle of 45", 1, 20, 45, "Showing 21-40 of 45 items", true, true},
        {"last of 45", 2, 20, 45, "Showing 41-45 of 45 items", true, false},
        {"exactly one page", 0, 20, 20, "Showing 1-20 of 20 items", false, false},
        {"nothing", 0, 20, 0, "Showing 0-0 of 0 items", false, false},
        {"return dialog size", 1, 15, 16, "Showing 16-16 of 16 items", true, false},
    };
    for (const Case &c : cases) {
        const PageWindow w = PageWindow::of(c.page, c.size, c.count);
        EXPECT_EQ(w.text(), c.text) << c.label;
        EXPECT_EQ(w.previous, c.previous) << c.label;
        EXPECT_EQ(w.next, c.next) << c.label;
        // The bar is built from the same three numbers, so its text and button must agree with the
        // window computed above.
        PaginationBar bar(c.page, c.size, c.count);
        EXPECT_EQ(bar.text(), c.text) << c.label;
        EXPECT_EQ(bar.nextButton()->isEnabled(), c.next) << c.label;
    }
}

TEST(DeskParts, TextsOfDatesRolesAndQueues)
{
    const QDateTime at(QDate(2025, 3, 1), QTime(9, 5));
    EXPECT_EQ(DeskTexts::day(at), "Mar 1, 2025");
    EXPECT_EQ(DeskTexts::deadline(at), "Mar 1, 09:05 AM");
    // Six hours after 09:05 is 15:05, shown on the 12-hour clock with the hour padded to two
    // digits.
    EXPECT_EQ(DeskTexts::deadline(at.addSecs(6 * 3600)), "Mar 1, 03:05 PM");
    Profile p;
    p.role = UserRole::faculty;
    EXPECT_EQ(DeskTexts::role(p), "FACULTY");
    // A missing profile gives an empty text, not a default role.
    EXPECT_EQ(DeskTexts::role(std::nullopt), "");
    EXPECT_EQ(DeskBadges::role(QStringLiteral("FACULTY")).ground, QColor(0xEFF6FF));
    EXPECT_EQ(DeskBadges::role(QStringLiteral("ADMIN")).text, QColor(0x475569));

    Reservation r;
    struct Case {
        ReservationStatus status;
        std::optional<int> position;
        const char *cell;
        const char *lead;
    };
    // Only a pending reservation shows its place in the queue. The finished states share a dash in
    // the table cell, while the card spells each of them out.
    const Case cases[] = {
        {ReservationStatus::pending, 3, "#3", "Queue #3"},
        {ReservationStatus::ready, std::nullopt, "READY", "Ready for Pickup"},
        {ReservationStatus::fulfilled, std::nullopt, "\u2014", "Fulfilled"},
        {ReservationStatus::expired, std::nullopt, "\u2014", "Expired"},
        {ReservationStatus::cancelled, std::nullopt, "\u2014", "Cancelled"},
    };
    // One reservation is reused, so both the status and the position are set on each round; a
    // position left from the pending case could otherwise show up in the next one.
    for (const Case &c : cases) {
        r.status = c.status;
        r.queuePosition = c.position;
        // The dash is held as UTF-8 bytes in a plain C string and has to be decoded before the
        // comparison.
        EXPECT_EQ(CirculationReservationsTab::queueCell(r), QString::fromUtf8(c.cell));
        EXPECT_EQ(CirculationReservationsTab::cardLead(r), QString::fromUtf8(c.lead));
    }

    // No title and no profile have been set yet, so the text falls back to "this book" and "this
    // borrower". A ready reservation also gets a note, of which only the beginning is compared.
    r.status = ReservationStatus::ready;
    EXPECT_TRUE(DeskTexts::cancelText(r).startsWith("Are you sure you want to cancel the reservation for "
                                                    "\"this book\" by this borrower?\n\nNote: Since"));
    // With a pending status the note gives way to the sentence about the waiting queue, and the
    // title and name are now filled in.
    r.status = ReservationStatus::pending;
    BookTitle t;
    t.title = QStringLiteral("Optics");
    r.bookTitle = t;
    Profile who;
    who.fullName = QStringLiteral("Meera");
    r.profile = who;
    EXPECT_EQ(DeskTexts::cancelText(r),
              "Are you sure you want to cancel the reservation for \"Optics\" by Meera?\n\n"
              "This will remove the borrower from the waiting queue.");
}

// Without a due date the desk shows the loan as unlimited; without the joined profile and title it
// has to use its texts for unknown details. The id is appended to a fixed stem, so "1" gives
// "PHY-0001".
Loan loan(const QString &id, LoanStatus status, bool withDue = true, bool joined = true)
{
    Loan l;
    l.id = id;
    l.accessionNumber = QStringLiteral("PHY-000") + id;
    l.userId = QStringLiteral("u");
    l.issueDate = QDateTime(QDate(2025, 2, 20), QTime(10, 0));
    if (withDue)
        l.dueDate = QDateTime(QDate(2025, 3, 6), QTime(10, 0));
    l.status = status;
    if (joined) {
        Profile p;
        p.fullName = QStringLiteral("Meera Nair");
        p.libraryId = QStringLiteral("2025lib31");
        p.role = UserRole::student;
        l.profile = p;
        BookTitle t;
        t.title = QStringLiteral("Optics");
        l.bookTitle = t;
    }
    return l;
}

// The search goes through all levels below root and does not look at visibility, so texts of
// hidden labels are returned as well.
QStringList labels(QWidget *root)
{
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>())
        out << l->text();
    return out;
}

int buttons(QWidget *root, const QString &text)
{
    int n = 0;
    // The comparison counts as 1 when the text matches exactly and as 0 otherwise, so the sum is
    // the number of matching buttons.
    for (AppButton *b : root->findChildren<AppButton *>())
        n += b->text() == text;
    return n;
}

TEST(DeskScreen, BreakpointsOnTheirOwnWidth)
{
    struct Case {
        int width;
        AdminCirculationScreen::HeaderLayout layout;
    };
    using H = AdminCirculationScreen::HeaderLayout;
    // Each limit is checked on both sides: 650 is the first width that wraps and 1300 the first
    // that fits on one line.
    for (const Case &c :
         {Case{649, H::stacked}, Case{650, H::wrap}, Case{1299, H::wrap}, Case{1300, H::inline_}})
        EXPECT_EQ(AdminCirculationScreen::headerLayoutFor(c.width), c.layout) << c.width;

    AdminCirculationScreen screen(0);
    screen.setSummary(AsyncValue<CirculationSummary>::data({4, 10, 1, 0}));
    screen.setLoans(AsyncValue<LoansResult>::data({{loan("1", LoanStatus::active)}, 1}));
    // At 600 the header is stacked, the summary cards are not in a row and the loans appear as
    // cards. At 1500 all three change together.
    screen.resize(600, 900);
    screen.show();
    QApplication::processEvents();
    EXPECT_EQ(screen.headerLayout(), H::stacked);
    EXPECT_FALSE(screen.cardsInRow());
    EXPECT_EQ(screen.loansTab()->listState(), "cards");
    screen.resize(1500, 900);
    QApplication::processEvents();
    EXPECT_EQ(screen.headerLayout(), H::inline_);
    EXPECT_TRUE(screen.cardsInRow());
    EXPECT_EQ(screen.loansTab()->listState(), "table");
    EXPECT_TRUE(screen.loansTab()->filterBar()->isOneLine());
}

// The summary drives the cards and the badges on the tabs, so the three are followed through
// loading, data and error.
TEST(DeskScreen, SummaryCardsAndTabBadges)
{
    AdminCirculationScreen screen(1);
    EXPECT_EQ(screen.selectedTabIndex(), 1);
    EXPECT_EQ(screen.summaryState(), "loading");
    // Before any figures arrive the loans badge shows a zero, while the ready badge has no text at
    // all.
    EXPECT_EQ(screen.loansBadge(), "0");
    EXPECT_EQ(screen.readyBadge(), "");
    // The figures are, in order, active loans, available copies, today's returns and ready
    // reservations. The first also feeds the loans badge and the last the ready badge.
    screen.setSummary(AsyncValue<CirculationSummary>::data({7, 120, 2, 3}));
    EXPECT_EQ(screen.loansBadge(), "7");
    EXPECT_EQ(screen.readyBadge(), "3 Ready");
    const QList<QPair<QString, int>> cards{
        {"Active Loans", 7}, {"Available Copies", 120}, {"Today's Returns", 2}, {"Ready Reservations", 3}};
    EXPECT_EQ(screen.summaryCards(), cards);
    // An error takes the cards away and puts both badges back to what they showed while loading,
    // so the 7 and the 3 do not linger.
    screen.setSummary(AsyncValue<CirculationSummary>::error(pagora::Exception(QStringLiteral("down"))));
    EXPECT_EQ(screen.summaryState(), "error");
    EXPECT_TRUE(screen.summaryCards().isEmpty());
    EXPECT_EQ(screen.loansBadge(), "0");
    EXPECT_EQ(screen.readyBadge(), "");
    screen.selectTab(0);
    // The screen is never shown in this test, so isVisible() would be false for either tab.
    // isHidden() tells whether the tab itself has been hidden.
    EXPECT_TRUE(screen.reservationsTab()->isHidden());
}

TEST(DeskScreen, LoanRowsAndTheirActions)
{
    CirculationLoansTab tab;
    tab.resize(600, 800);
    tab.show();
    // Loan 1 is active and has no due date; loan 2 is returned and lacks its profile and title.
    // Between them they bring out the fallback texts in both the cards and the table.
    tab.setLoans(AsyncValue<LoansResult>::data(
        {{loan("1", LoanStatus::active, false), loan("2", LoanStatus::returned, true, false)}, 2}));
    QStringList shown = labels(tab.listArea());
    EXPECT_TRUE(shown.contains("Due: Unlimited"));
    EXPECT_TRUE(shown.contains("Title Details Unavailable"));
    // The trailing blank is expected: the library ID that would follow the bullet is empty.
    EXPECT_TRUE(shown.contains(QStringLiteral("Unknown \u2022 ")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Meera Nair \u2022 2025LIB31")));
    // Two loans are listed but only the active one can be returned or renewed, hence one button of
    // each kind.
    EXPECT_EQ(buttons(tab.listArea(), "Return"), 1);
    EXPECT_EQ(buttons(tab.listArea(), "Renew"), 1);

    tab.resize(1000, 800);
    EXPECT_EQ(tab.listState(), "table");
    // The labels are collected again because the wider tab now shows a table, whose wording
    // differs: "Unlimited" stands without "Due:", and the missing member is "Unknown Borrower".
    shown = labels(tab.listArea());
    EXPECT_TRUE(shown.contains("Unlimited"));
    EXPECT_TRUE(shown.contains("Unknown Borrower"));
    EXPECT_TRUE(shown.contains(QStringLiteral("\u2014")));
    EXPECT_EQ(buttons(tab.listArea(), "Return"), 1);
    QList<QString> tips;
    // These buttons are recognised by their tooltips.
    for (QToolButton *b : tab.listArea()->findChildren<QToolButton *>())
        tips << b->toolTip();
    EXPECT_TRUE(tips.contains("Report Lost or Damaged"));

    // Each action hands over its row's loan.
    QString renewed;
    QObject::connect(&tab, &CirculationLoansTab::renewRequested, [&](const Loan &l) { renewed = l.id; });
    for (AppButton *b : tab.listArea()->findChildren<AppButton *>())
        if (b->text() == QLatin1String("Renew"))
            b->click();
    // Loan 1 is the only one that can be renewed, so its id shows that the signal carried the loan
    // of the row that was clicked.
    EXPECT_EQ(renewed, "1");

    // Empty page: "Clear Filters" asks for the reset.
    bool reset = false;
    QObject::connect(&tab, &CirculationLoansTab::resetRequested, [&] { reset = true; });
    // A default result has no loans and a total of 0, which is shown as "empty" rather than as an
    // error.
    tab.setLoans(AsyncValue<LoansResult>::data({}));
    EXPECT_EQ(tab.listState(), "empty");
    for (AppButton *b : tab.listArea()->findChildren<AppButton *>())
        if (b->text() == QLatin1String("Clear Filters"))
            b->click();
    EXPECT_TRUE(reset);

    tab.setLoans(AsyncValue<LoansResult>::error(pagora::Exception(QStringLiteral("offline"))));
    EXPECT_EQ(tab.listState(), "error");
    // The tab puts its own words before the exception's text, which itself begins with "Exception:
    // ".
    EXPECT_TRUE(labels(tab.listArea()).contains("Failed to load loans: Exception: offline"));
}

// This can happen when entries disappear while a late page is open. With 20 to a page, 45 loans
// fill pages 0 to 2, so page 3 is past the end and the tab must ask for page 2.
TEST(DeskScreen, AnEmptyPagePastTheEndMovesToTheLastPage)
{
    CirculationLoansTab tab;
    std::optional<int> requested;
    QObject::connect(&tab, &CirculationLoansTab::pageRequested, [&](int p) { requested = p; });
    LoanFilter f;
    f.page = 3;
    // The filter holds the page and the result holds the total. The filter is set first so that
    // the result is judged against the right page.
    tab.setFilter(f);
    tab.setLoans(AsyncValue<LoansResult>::data({{}, 45}));
    // Events are processed before the check, so a request that is posted rather than sent at once
    // is also seen.
    QApplication::processEvents();
    EXPECT_EQ(requested, 2);

    // The old answer is cleared, since a leftover 2 would hide whether a new request came. With a
    // total of 0 the first page is simply empty, and there is no other page to move to.
    requested.reset();
    f.page = 0;
    tab.setFilter(f);
    tab.setLoans(AsyncValue<LoansResult>::data({{}, 0}));
    QApplication::processEvents();
    EXPECT_FALSE(requested);

    CirculationReservationsTab queue;
    QObject::connect(&queue, &CirculationReservationsTab::pageRequested, [&](int p) { requested = p; });
    ReservationFilter r;
    r.page = 5;
    queue.setFilter(r);
    // With 20 to a page, 21 reservations need a second page for the last one, so the request must
    // be for page 1.
    queue.setReservations(AsyncValue<ReservationsResult>::data({{}, 21}));
    QApplication::processEvents();
    EXPECT_EQ(requested, 1);
}

TEST(DeskScreen, RebuiltSearchBoxShowsItsFilterWithoutReportingIt)
{
    CirculationLoansTab tab;
    int reported = 0;
    // Every report counts, including any caused by the tab filling the box itself. Such a report
    // would set the filter again, and each setter call on it starts a new query.
    QObject::connect(&tab, &CirculationLoansTab::searchChanged, [&] { ++reported; });
    LoanFilter f;
    f.searchQuery = QStringLiteral("optics");
    f.status = std::nullopt;
    tab.setFilter(f);
    EXPECT_EQ(tab.filterBar()->searchField()->text(), "optics");
    EXPECT_EQ(tab.filterBar()->statusPicker()->currentText(), "All Statuses");
    EXPECT_EQ(reported, 0);
    // A real key press, unlike the text put in by setFilter(), is the user's own change and must
    // be reported exactly once.
    QTest::keyClick(tab.filterBar()->searchField(), Qt::Key_S);
    EXPECT_EQ(reported, 1);
    // The starting value differs from both the expected status and an empty choice, so a signal
    // that never came cannot pass the check.
    std::optional<LoanStatus> chosen = LoanStatus::active;
    QObject::connect(&tab, &CirculationLoansTab::statusSelected,
                     [&](std::optional<LoanStatus> s) { chosen = s; });
    // Emitting the signal leaves the picker's current entry as it was, so the status has to be
    // derived from the index 3.
    emit tab.filterBar()->statusPicker()->activated(3);
    EXPECT_EQ(chosen, LoanStatus::lost);
}

// Each confirmation is a ConfirmOverlay, and only its confirm button may lead to the screen's
// signal.
TEST(DeskScreen, ConfirmationsCarryTheirTextsAndChoices)
{
    // Index 1 opens the screen on the reservations tab, where the "Run Now" button is.
    AdminCirculationScreen screen(1);
    screen.resize(1000, 800);
    screen.show();
    int expiries = 0;
    QObject::connect(&screen, &AdminCirculationScreen::expiryConfirmed, [&] { ++expiries; });
    // "Run Now" and "Process Expiry" open the same confirmation.
    screen.reservationsTab()->runNowButton()->click();
    auto *first = screen.findChild<ConfirmOverlay *>();
    // The overlay is used right after this, so the test must stop if the click opened none.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), DeskTexts::expiryText());
    EXPECT_EQ(first->confirmButton()->text(), "Process Expiry Now");
    first->cancelButton()->click();
    // Events run before the count is read, so a signal sent late by the cancelled overlay would
    // still be noticed.
    QApplication::processEvents();
    EXPECT_EQ(expiries, 0);
    // The returned pointer is used here because another search by type might find the first
    // overlay if it still exists.
    ConfirmOverlay *second = screen.openExpiryConfirmation();
    second->confirmButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(expiries, 1);

    Reservation r;
    r.id = QStringLiteral("r1");
    r.status = ReservationStatus::ready;
    QString cancelled;
    QObject::connect(&screen, &AdminCirculationScreen::cancelConfirmed,
                     [&](const Reservation &x) { cancelled = x.id; });
    ConfirmOverlay *cancel = screen.openCancelConfirmation(r);
    // The button that dismisses the overlay says "Keep Reservation", since "Cancel" could be taken
    // to mean cancelling the reservation itself.
    EXPECT_EQ(cancel->cancelButton()->text(), "Keep Reservation");
    cancel->confirmButton()->click();
    QApplication::processEvents();
    // The signal must carry the reservation the overlay was opened for, not merely report that
    // something was confirmed.
    EXPECT_EQ(cancelled, "r1");
}

} // namespace
