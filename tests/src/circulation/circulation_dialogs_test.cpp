// The desk's dialogs offscreen over a scripted repository: renewal previews and refusals, the
// reservation dialog's choices, its submit rule and its newest-search-wins lists.
#include "async/exception.h"
#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "features/admin/widgets/create_reservation_dialog.h"
#include "features/admin/widgets/issue_book_dialog.h"
#include "features/admin/widgets/renew_loan_dialog.h"
#include "features/admin/widgets/report_incident_dialog.h"
#include "features/admin/widgets/return_book_dialog.h"
#include "features/admin/widgets/student_qr_scanner_sheet.h"

#include <QApplication>
#include <QCoroTimer>
#include <QHash>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Answers after a delay named in the text ("slow" 80 ms); refusals as scripted.
class ScriptedRepository : public CirculationRepository {
public:
    // While set, renewLoan, createReservation, issueBook and returnBook throw this text as a
    // pagora::Exception. They read it after their delay, so a test must set or reset it before the
    // call is due to finish. Searches and look-ups ignore it.
    std::optional<QString> refusal;
    // Counted on entry, before the delay and the refusal check, so a refused or still running call
    // is included. A test can thus tell that a second confirmation never reached the repository.
    int renewals = 0;
    int reservations = 0;

    // Static, so a test can build the same value a search would give without a repository. The
    // text becomes both id and title, which lets a result show which search produced it.
    static QList<BookTitle> titles(const QString &text)
    {
        BookTitle t;
        t.id = text;
        t.title = text;
        t.author = QStringLiteral("A. Writer");
        return {t};
    }
    QCoro::Task<QList<BookTitle>> searchTitles(QString text) override
    {
        // The gap between 80 ms and 5 ms makes an older "slow" search finish after a newer plain
        // one, so answers come back out of order.
        co_await QCoro::sleepFor(text.contains(QLatin1String("slow")) ? 80ms : 5ms);
        // Thrown after the delay, so the failure reaches the dialog asynchronously, as a lost
        // connection would.
        if (text.contains(QLatin1String("fail")))
            throw pagora::Exception(QStringLiteral("offline"));
        co_return titles(text);
    }
    QCoro::Task<QList<Profile>> searchBorrowers(QString text) override
    {
        co_await QCoro::sleepFor(text.contains(QLatin1String("slow")) ? 80ms : 5ms);
        Profile p;
        p.id = text;
        p.fullName = text;
        p.libraryId = QStringLiteral("2025lib31");
        p.role = text.contains(QLatin1String("prof")) ? UserRole::faculty : UserRole::student;
        co_return QList<Profile>{p};
    }
    QCoro::Task<RenewalResult> renewLoan(QString) override
    {
        ++renewals;
        co_await QCoro::sleepFor(5ms);
        if (refusal)
            throw pagora::Exception(*refusal);
        co_return RenewalResult{QStringLiteral("Loan successfully extended by 14 days.")};
    }
    QCoro::Task<QString> createReservation(QString, QString) override
    {
        ++reservations;
        co_await QCoro::sleepFor(5ms);
        if (refusal)
            throw pagora::Exception(*refusal);
        co_return QStringLiteral("r1");
    }

    // Counts started loan searches, which lets a test check that blank text asks the repository
    // nothing.
    int loanSearches = 0;
    QCoro::Task<LoansResult> fetchLoans(LoanFilter filter) override
    {
        ++loanSearches;
        co_await QCoro::sleepFor(filter.searchQuery.contains(QLatin1String("slow")) ? 80ms : 5ms);
        Loan l;
        // The search text comes back as id and accession number, so the single row identifies the
        // search that produced it.
        l.id = filter.searchQuery;
        l.accessionNumber = filter.searchQuery;
        co_return LoansResult{{l}, 1};
    }
    QCoro::Task<ReservationsResult> fetchReservations(ReservationFilter) override
    {
        co_return ReservationsResult{};
    }
    QCoro::Task<CirculationSummary> fetchCirculationSummary() override { co_return CirculationSummary{}; }
    // Keyed by the exact text the dialog passes. QHash compares QString keys case-sensitively, so
    // with upper-case keys an entry is found only if the dialog has upper-cased what was typed.
    QHash<QString, Profile> byLibraryId;
    int activeCount = 0;
    int issues = 0;
    // Records each id asked for, found or not, so a test can prove that no look-up took place.
    QStringList lookedUp;
    QCoro::Task<std::optional<Profile>> getBorrowerByLibraryId(QString id) override
    {
        lookedUp << id;
        co_await QCoro::sleepFor(5ms);
        std::optional<Profile> found;
        if (byLibraryId.contains(id))
            found = byLibraryId.value(id);
        co_return found;
    }
    QCoro::Task<int> getUserActiveLoansCount(QString) override
    {
        // Long enough for a test to observe the counting state before the answer. activeCount is
        // read after the wait, so it must keep its value until the count has finished.
        co_await QCoro::sleepFor(30ms);
        co_return activeCount;
    }
    QCoro::Task<QList<CopySearchEntry>> searchCopies(QString) override { co_return {}; }
    // accession -> the loan the backend answers for it
    QHash<QString, Loan> activeLoans;
    QCoro::Task<std::optional<Loan>> activeLoanOfCopy(QString accession) override
    {
        // The marker here is upper-case "SLOW" and the match is case-sensitive, so an accession
        // such as "SLOW-1" is delayed while a lower-case "slow" would not be.
        co_await QCoro::sleepFor(accession.contains(QLatin1String("SLOW")) ? 80ms : 5ms);
        std::optional<Loan> found;
        // An accession without an entry answers nullopt, meaning no active loan. The stored loan
        // is returned unchecked, so a test can plant one whose own accession number differs from
        // the key.
        if (activeLoans.contains(accession))
            found = activeLoans.value(accession);
        co_return found;
    }
    QCoro::Task<void> issueBook(QString, QString) override
    {
        ++issues;
        co_await QCoro::sleepFor(30ms);
        if (refusal)
            throw pagora::Exception(*refusal);
    }
    int returns = 0;
    QCoro::Task<ReturnResult> returnBook(QString) override
    {
        ++returns;
        // Leaves the return running long enough for a test to close the dialog before the answer
        // arrives.
        co_await QCoro::sleepFor(30ms);
        if (refusal)
            throw pagora::Exception(*refusal);
        co_return ReturnResult{};
    }
    QCoro::Task<void> cancelReservation(QString) override { co_return; }
    QCoro::Task<void> expireReservations() override { co_return; }
    // One line per incident in call order, with all arguments flattened into text, so a single
    // comparison checks both which method was called and what it received.
    QStringList incidents;
    QCoro::Task<void> markCopyLost(QString accession) override
    {
        incidents << QStringLiteral("lost ") + accession;
        co_return;
    }
    QCoro::Task<void> markCopyDamaged(QString accession, QString reason, std::optional<QString> user,
                                      double amount) override
    {
        // A missing user is written as "-". The multi-argument arg() substitutes in one pass, so a
        // percent sequence inside the reason is not expanded. QString::number prints a zero amount
        // as "0", without decimals.
        incidents << QStringLiteral("damaged %1 %2 %3 %4")
                         .arg(accession, reason, user.value_or(QStringLiteral("-")), QString::number(amount));
        co_return;
    }
};

// Keeps events running for a fixed time. It suits checks that something does not happen, where
// there is no condition to wait for. The default of 150 ms outlasts the 80 ms slow answers, so a
// late one has had its chance to do harm before the test looks.
void settle(std::chrono::milliseconds time = 150ms)
{
    // A steady clock, so a change of the system time cannot shorten or stretch the wait.
    const auto end = std::chrono::steady_clock::now() + time;
    pagora::testing::runUntil([&] { return std::chrono::steady_clock::now() >= end; });
}

// Passing nullopt leaves the loan without a due date. userId is not filled in, so a test that
// depends on the borrower's id has to set it.
Loan studentLoan(std::optional<QDateTime> due, UserRole role = UserRole::student)
{
    Loan l;
    l.id = QStringLiteral("l1");
    l.accessionNumber = QStringLiteral("PHY-0001");
    l.dueDate = due;
    Profile p;
    p.fullName = QStringLiteral("Meera");
    p.libraryId = QStringLiteral("2025lib31");
    p.role = role;
    l.profile = p;
    return l;
}

TEST(RenewLoanDialog, PreviewsFollowTheRoleAndTheDueDate)
{
    // A fixed moment handed to newDueText, so the expected dates do not depend on the day the test
    // runs.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    // Expected texts are formatted through the default QLocale, so month names follow the
    // machine's locale instead of being fixed in English.
    const auto day = [](const QDateTime &d) { return QLocale().toString(d, QStringLiteral("dd MMM yyyy")); };
    struct Case {
        const char *label;
        Loan loan;
        QString current;
        QString next;
    };
    // A student's 14 days run from the due date or from now, whichever is later. Due 13 March
    // gives 27 March, which is now plus 17 days; overdue since 5 March gives 24 March, now plus
    // 14. Faculty without a due date stay unlimited.
    const Case cases[] = {
        {"due in 3 days", studentLoan(now.addDays(3)),
         QLocale().toString(now.addDays(3), QStringLiteral("dd MMM yyyy, hh:mm AP")), day(now.addDays(17))},
        {"overdue by 5", studentLoan(now.addDays(-5)),
         QLocale().toString(now.addDays(-5), QStringLiteral("dd MMM yyyy, hh:mm AP")), day(now.addDays(14))},
        {"faculty without due date", studentLoan(std::nullopt, UserRole::faculty), "Unlimited Loan (Faculty)",
         "Unlimited (No Due Date)"},
        {"no profile is a student",
         [&] {
             // Due exactly now, so both starting points give the same date and the case isolates
             // the missing profile: without one, the loan is renewed by the student rule.
             Loan l = studentLoan(now);
             l.profile.reset();
             return l;
         }(),
         QLocale().toString(now, QStringLiteral("dd MMM yyyy, hh:mm AP")), day(now.addDays(14))},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RenewLoanDialog::currentDueText(c.loan), c.current) << c.label;
        EXPECT_EQ(RenewLoanDialog::newDueText(c.loan, now), c.next) << c.label;
    }
}

TEST(RenewLoanDialog, RefusalStaysInTheDialogAndNothingIsInvalidated)
{
    QWidget page;
    page.resize(900, 700);
    page.show();
    auto repo = std::make_shared<ScriptedRepository>();
    repo->refusal =
        QStringLiteral("Cannot renew: another borrower has a pending reservation for this book title.");
    int invalidations = 0;
    auto *dialog =
        new RenewLoanDialog(&page, studentLoan(QDateTime::currentDateTime()), repo, [&] { ++invalidations; });
    // QPointer turns null when the dialog is destroyed, so the test can detect that without
    // touching a dangling pointer.
    QPointer<RenewLoanDialog> alive(dialog);
    dialog->open();
    dialog->confirm();
    // Checked without running the event loop in between: confirm() must mark the dialog busy
    // before it returns, or the second confirm() below could start another renewal.
    EXPECT_TRUE(dialog->isProcessing());
    EXPECT_FALSE(dialog->reject()); // busy: nothing closes it
    dialog->confirm();              // a second confirmation is impossible
    pagora::testing::runUntil([&] { return !dialog->isProcessing(); });
    // Two confirmations, one repository call. The refused call is included in the count.
    EXPECT_EQ(repo->renewals, 1);
    EXPECT_EQ(dialog->errorMessage(), *repo->refusal);
    EXPECT_EQ(invalidations, 0);
    EXPECT_TRUE(dialog->isOpen());

    // The same dialog is used again, which shows that a refusal leaves it able to retry.
    repo->refusal.reset();
    dialog->confirm();
    EXPECT_FALSE(dialog->errorMessage()); // cleared at once
    // Success is recognised by the dialog's destruction. From here on the raw pointer must not be
    // used; only alive may be tested.
    pagora::testing::runUntil([&] { return !alive; });
    EXPECT_EQ(invalidations, 1);
}

TEST(CreateReservationDialog, ChoicesSubmitRuleAndRefusal)
{
    QWidget page;
    page.resize(900, 800);
    page.show();
    auto repo = std::make_shared<ScriptedRepository>();
    int invalidations = 0;
    auto *dialog = new CreateReservationDialog(&page, repo, [&] { ++invalidations; });
    dialog->open();
    EXPECT_FALSE(dialog->canSubmit());
    // submit() may be called with nothing chosen: it explains what is missing instead of doing
    // nothing. The title is asked for before the borrower, so the two messages appear in that
    // order.
    dialog->submit();
    EXPECT_EQ(dialog->errorMessage(), "Please select a book title.");
    dialog->chooseTitle(ScriptedRepository::titles(QStringLiteral("Optics")).first());
    // Choosing a title clears the message about the missing one, without another submit.
    EXPECT_FALSE(dialog->errorMessage());
    dialog->submit();
    EXPECT_EQ(dialog->errorMessage(), "Please select an eligible borrower.");
    Profile p;
    p.id = QStringLiteral("u1");
    p.fullName = QStringLiteral("Meera");
    dialog->chooseBorrower(p);
    EXPECT_TRUE(dialog->canSubmit());
    EXPECT_FALSE(dialog->placeButton()->isHidden());
    // Clearing the title also empties its field but leaves the borrower chosen. That is why
    // choosing a title again below is enough to make the form submittable.
    dialog->clearTitle();
    EXPECT_FALSE(dialog->canSubmit());
    EXPECT_TRUE(dialog->titleField()->text().isEmpty());
    dialog->chooseTitle(ScriptedRepository::titles(QStringLiteral("Optics")).first());

    repo->refusal =
        QStringLiteral("Borrower already has an active or ready reservation for this book title.");
    dialog->submit();
    // While the reservation is being placed the dialog refuses to close, so the refusal still has
    // a place to appear.
    EXPECT_FALSE(dialog->reject());
    pagora::testing::runUntil([&] { return !dialog->isSubmitting(); });
    EXPECT_EQ(dialog->errorMessage(), *repo->refusal);
    EXPECT_TRUE(dialog->canSubmit()); // both choices kept
    EXPECT_EQ(invalidations, 0);
    dialog->reject();
}

TEST(CreateReservationDialog, OnlyTheNewestSearchFillsItsList)
{
    QWidget page;
    page.resize(900, 800);
    page.show();
    auto repo = std::make_shared<ScriptedRepository>();
    auto *dialog = new CreateReservationDialog(&page, repo, [] {});
    dialog->open();

    // A slow answer for an older text arrives after the newer one: it is dropped.
    dialog->titleField()->setText(QStringLiteral("slow op"));
    dialog->titleField()->setText(QStringLiteral("optics"));
    // Waits the full time instead of stopping at the first result, since the fault to catch is a
    // later overwrite: "optics" needs 5 ms, "slow op" 80 ms.
    settle();
    ASSERT_EQ(dialog->titleResults().size(), 1);
    EXPECT_EQ(dialog->titleResults()[0].title, "optics");

    // Emptied while a search runs: the list stays empty.
    dialog->borrowerField()->setText(QStringLiteral("slow meera"));
    // Spaces alone count as an empty search. The change must also retire the search already
    // running, or its answer would fill a list that belongs to no text.
    dialog->borrowerField()->setText(QStringLiteral("   "));
    settle();
    EXPECT_TRUE(dialog->borrowerResults().isEmpty());

    // A failed title search keeps the list.
    dialog->titleField()->setText(QStringLiteral("fail"));
    settle();
    // The row left from the "optics" search is still there: the exception neither empties the list
    // nor escapes from the dialog.
    ASSERT_EQ(dialog->titleResults().size(), 1);
    EXPECT_EQ(dialog->titleResults()[0].title, "optics");
    dialog->reject();
}

TEST(ReturnBookDialog, NoticeNamesTheNextBorrowerAsStored)
{
    EXPECT_EQ(ReturnBookDialog::noticeText(QStringLiteral("CS-01"), std::nullopt),
              "Accession CS-01 successfully returned. Physical copy is now AVAILABLE on the shelf.");
    EXPECT_EQ(
        ReturnBookDialog::noticeText(
            QStringLiteral("CS-01"),
            ReservationHandoff{QStringLiteral("Meera"), QStringLiteral("2025lib31")}),
        "Accession CS-01 successfully returned. Copy immediately assigned to pending reservation for Meera "
        "(2025lib31).");
    // A hand-off with no name or library id still counts as a reservation: the name falls back to
    // "User" and the brackets are left out.
    EXPECT_EQ(
        ReturnBookDialog::noticeText(QStringLiteral("CS-01"), ReservationHandoff{}),
        "Accession CS-01 successfully returned. Copy immediately assigned to pending reservation for User.");
}

TEST(ReturnBookDialog, GivenLoanSearchAndClosingWhileReturning)
{
    QWidget page;
    page.resize(900, 800);
    page.show();
    auto repo = std::make_shared<ScriptedRepository>();
    int invalidations = 0;

    auto *given = new ReturnBookDialog(&page, studentLoan(std::nullopt), repo, [&] { ++invalidations; });
    given->open();
    // A dialog opened for a given loan is bound to it: no way to pick another is offered, and it
    // can be submitted at once.
    EXPECT_FALSE(given->offersChange());
    EXPECT_TRUE(given->canSubmit());
    repo->refusal = QStringLiteral("No active loan was found for this book copy.");
    given->submitReturn();
    pagora::testing::runUntil([&] { return !given->isSubmitting(); });
    EXPECT_EQ(given->errorMessage(), *repo->refusal);
    EXPECT_TRUE(given->canSubmit());
    EXPECT_EQ(invalidations, 0);
    repo->refusal.reset();
    given->submitReturn();
    // Unlike the renewal dialog, this one may be closed while its call is running, and done()
    // reports that it did close.
    EXPECT_TRUE(given->done(ModalOverlay::Rejected));
    // The callback must still arrive after the close, because the return went through and the
    // lists behind the dialog are out of date. Waiting here also keeps the captured counter alive
    // until the callback has used it.
    pagora::testing::runUntil([&] { return invalidations == 1; });

    auto *search = new ReturnBookDialog(&page, std::nullopt, repo, [] {});
    search->open();
    EXPECT_FALSE(search->canSubmit());
    search->searchField()->setText(QStringLiteral("   "));
    EXPECT_EQ(repo->loanSearches, 0);
    search->searchField()->setText(QStringLiteral("slow"));
    search->searchField()->setText(QStringLiteral("CS-01"));
    settle();
    ASSERT_EQ(search->results().size(), 1);
    EXPECT_EQ(search->results()[0].accessionNumber, "CS-01");
    search->chooseLoan(search->results()[0]);
    EXPECT_TRUE(search->canSubmit());
    search->clearLoan();
    EXPECT_FALSE(search->canSubmit());
    EXPECT_EQ(search->results().size(), 1); // the search comes back as it was
    search->reject();
}

// An issued copy of a title priced at 40. That price is what later appears as 40.00 in the text
// about the charge.
CopySearchEntry entryOf(const QString &accession)
{
    BookCopy c;
    c.accessionNumber = accession;
    c.titleId = QStringLiteral("t");
    c.status = CopyStatus::issued;
    BookTitle t;
    t.title = QStringLiteral("Optics");
    t.price = 40;
    return {c, t};
}

TEST(ReportIncidentDialog, FeeFieldKeepsTheMoneyPrefix)
{
    // The longest beginning that still reads as an amount is kept: digits, one point, at most two
    // decimals. "12.345" is cut to "12.34", "1.2.3" stops at the second point, and "-5" fails on
    // its first character, leaving nothing.
    const std::pair<const char *, const char *> cases[] = {
        {"12.345", "12.34"}, {"-5", ""},       {"abc", ""},    {"7", "7"},
        {".5", ".5"},        {"1.2.3", "1.2"}, {"12a3", "12"},
    };
    for (const auto &[typed, kept] : cases)
        EXPECT_EQ(ReportIncidentDialog::feePrefix(QString::fromUtf8(typed)), QString::fromUtf8(kept))
            << typed;
    QWidget page;
    page.resize(900, 800);
    page.show();
    auto *dialog = new ReportIncidentDialog(&page, studentLoan(std::nullopt),
                                            std::make_shared<ScriptedRepository>(), [] {});
    dialog->open();
    // The same cut is applied to text set by code, not just in the static helper, so the field
    // itself never keeps the third decimal.
    dialog->feeField()->setText(QStringLiteral("12.345"));
    EXPECT_EQ(dialog->feeField()->text(), "12.34");
    dialog->reject();
}

TEST(ReportIncidentDialog, ActiveLoanIsTheCopysOwnAndConfirmWaitsForIt)
{
    QWidget page;
    page.resize(900, 800);
    page.show();
    auto repo = std::make_shared<ScriptedRepository>();
    Loan other = studentLoan(std::nullopt);
    other.accessionNumber = QStringLiteral("CS-010"); // a longer number that contains CS-01
    other.userId = QStringLiteral("someone-else");
    // The repository answers for CS-01 with a loan of CS-010, as a loose text search might. The
    // dialog has to compare accession numbers itself, or a stranger would be charged.
    repo->activeLoans.insert(QStringLiteral("CS-01"), other);
    Loan own = studentLoan(std::nullopt);
    own.accessionNumber = QStringLiteral("CS-02");
    own.userId = QStringLiteral("u2");
    repo->activeLoans.insert(QStringLiteral("CS-02"), own);
    int invalidations = 0;
    auto *dialog = new ReportIncidentDialog(&page, std::nullopt, repo, [&] { ++invalidations; });
    dialog->open();

    dialog->chooseCopy(entryOf(QStringLiteral("CS-01")));
    EXPECT_FALSE(dialog->canSubmit()); // waits for the loan check
    pagora::testing::runUntil([&] { return !dialog->isChecking(); });
    EXPECT_FALSE(dialog->activeLoan());
    // With the mismatched loan discarded the copy counts as not on loan, so there is nobody to
    // charge.
    EXPECT_TRUE(dialog->consequences().contains("No borrower charge is generated"));

    // A late check for a copy no longer chosen is dropped.
    dialog->chooseCopy(entryOf(QStringLiteral("SLOW-1")));
    dialog->clearCopy();
    // SLOW-1 has no entry and would answer "no loan" after 80 ms, while CS-02 answers after 5 ms.
    // The checking state must follow the newest copy, not the check still running for the old one.
    dialog->chooseCopy(entryOf(QStringLiteral("CS-02")));
    pagora::testing::runUntil([&] { return !dialog->isChecking(); });
    ASSERT_TRUE(dialog->activeLoan());
    EXPECT_EQ(dialog->activeLoan()->userId, "u2");
    EXPECT_TRUE(
        dialog->consequences().contains(QStringLiteral("A charge of \u20B940.00 will be automatically levied "
                                                       "on Meera's account")));

    dialog->setType(IncidentType::damaged);
    dialog->submitIncident();
    pagora::testing::runUntil([&] { return invalidations == 1; });
    // Traces the whole path: the type selects markCopyDamaged, "Damaged Book" is the reason used
    // when none is entered, u2 comes from the loan's userId, and the untouched fee is sent as 0.
    EXPECT_EQ(repo->incidents, QStringList{"damaged CS-02 Damaged Book u2 0"});
}

TEST(ReportIncidentDialog, FromALoanRow)
{
    QWidget page;
    page.resize(900, 800);
    page.show();
    auto repo = std::make_shared<ScriptedRepository>();
    Loan l = studentLoan(std::nullopt);
    // Without a profile there is no name to show, so the text about the charge has to speak of
    // "the borrower" instead.
    l.profile.reset();
    auto *dialog = new ReportIncidentDialog(&page, l, repo, [] {});
    dialog->open();
    ASSERT_TRUE(dialog->chosen());
    // The loan carries no title details, so the dialog builds its copy entry from fallbacks: the
    // title "Book" and a price of 0.
    EXPECT_EQ(dialog->chosen()->title, "Book");
    EXPECT_DOUBLE_EQ(dialog->chosen()->price, 0);
    // No waiting here: the loan is already given, so no check has to finish before the incident
    // can be confirmed.
    EXPECT_TRUE(dialog->canSubmit());
    EXPECT_TRUE(dialog->consequences().contains("levied on the borrower's account"));
    // No type was set, so the recorded "lost" line also shows which type the dialog starts with.
    dialog->submitIncident();
    pagora::testing::runUntil([&] { return !repo->incidents.isEmpty(); });
    EXPECT_EQ(repo->incidents, QStringList{"lost PHY-0001"});
}

// The library id is stored in lower case while the tests register accounts under upper-case keys.
// This separates the spelling used for the look-up from the one kept in the profile.
Profile account(const QString &id, UserRole role, bool active = true)
{
    Profile p;
    p.id = QStringLiteral("id-") + id;
    p.libraryId = id.toLower();
    p.fullName = QStringLiteral("Member ") + id;
    p.role = role;
    p.isActive = active;
    return p;
}

BookCopy copyOf(CopyStatus status)
{
    BookCopy c;
    c.accessionNumber = QStringLiteral("CS-01");
    c.titleId = QStringLiteral("t");
    c.status = status;
    return c;
}

TEST(IssueBookDialog, LibraryIdLookUpRefusals)
{
    QWidget page;
    page.resize(900, 800);
    page.show();
    auto repo = std::make_shared<ScriptedRepository>();
    repo->byLibraryId.insert(QStringLiteral("ADM01"), account(QStringLiteral("ADM01"), UserRole::admin));
    repo->byLibraryId.insert(QStringLiteral("OLD01"),
                             account(QStringLiteral("OLD01"), UserRole::student, false));
    repo->byLibraryId.insert(QStringLiteral("2025LIB31"),
                             account(QStringLiteral("2025LIB31"), UserRole::student));
    auto *dialog = new IssueBookDialog(&page, repo, [] {});
    dialog->open();
    struct Case {
        const char *typed;
        std::optional<QString> error;
    };
    // Typed text is trimmed and upper-cased before the look-up, and the messages quote that form:
    // " fac01 " is reported as "FAC01". The cases share one dialog, so the last one also shows
    // that a successful look-up clears the previous error.
    const Case cases[] = {
        {" fac01 ", QStringLiteral("No borrower found with Library ID \"FAC01\".")},
        {"adm01", QStringLiteral("Administrator accounts cannot borrow books through circulation.")},
        {"old01", QStringLiteral("Borrower account for \"OLD01\" is inactive.")},
        {"2025lib31", std::nullopt},
    };
    for (const Case &c : cases) {
        dialog->lookupBorrowerByLibraryId(QString::fromUtf8(c.typed));
        settle(40ms);
        EXPECT_EQ(dialog->errorMessage(), c.error) << c.typed;
    }
    ASSERT_TRUE(dialog->borrower());
    // The dialog keeps the profile as stored, in lower case, not the upper-case text it searched
    // with.
    EXPECT_EQ(dialog->borrower()->libraryId, "2025lib31");
    const int before = repo->lookedUp.size();
    dialog->lookupBorrowerByLibraryId(QStringLiteral("   "));
    EXPECT_EQ(repo->lookedUp.size(), before);
    dialog->reject();
}

TEST(IssueBookDialog, ConfirmWaitsForTheCountAndKeepsTheStudentLimit)
{
    QWidget page;
    page.resize(900, 800);
    page.show();
    auto repo = std::make_shared<ScriptedRepository>();
    auto *dialog = new IssueBookDialog(&page, repo, [] {});
    dialog->open();
    // The copy is chosen first and is available, so in the cases below canSubmit() depends on the
    // borrower alone.
    dialog->selectCopy(copyOf(CopyStatus::available), std::nullopt);

    struct Case {
        const char *label;
        UserRole role;
        int count;
        bool can;
        QString line;
    };
    // The student limit is 2: one loan leaves room, two does not. With three the line still reads
    // "2 / 2", so the first figure is not the real count. Faculty have no limit and do see their
    // count.
    const Case cases[] = {
        {"student with 1", UserRole::student, 1, true, "Active loans: 1 / 2 books allowed."},
        {"student with 2", UserRole::student, 2, false,
         "Maximum borrowing limit reached: 2 / 2 books currently issued."},
        {"student with 3", UserRole::student, 3, false,
         "Maximum borrowing limit reached: 2 / 2 books currently issued."},
        {"faculty with 9", UserRole::faculty, 9, true,
         "Faculty Member: Unlimited borrowing policy (Currently borrowed: 9)."},
    };
    for (const Case &c : cases) {
        repo->activeCount = c.count;
        // The account id is the same in all cases, so choosing the same borrower again must start
        // a fresh count instead of reusing the last one.
        dialog->selectBorrower(account(QStringLiteral("X1"), c.role));
        EXPECT_TRUE(dialog->isCounting()) << c.label;
        EXPECT_FALSE(dialog->canSubmit()) << c.label; // the count is not known yet
        EXPECT_EQ(dialog->loanLine(), "Checking active loans...") << c.label;
        pagora::testing::runUntil([&] { return !dialog->isCounting(); });
        EXPECT_EQ(dialog->canSubmit(), c.can) << c.label;
        EXPECT_EQ(dialog->loanLine(), c.line) << c.label;
    }
    // The faculty member from the last case is still chosen and may borrow, so a refusal here can
    // come only from the copy's status.
    for (CopyStatus s : {CopyStatus::issued, CopyStatus::lost, CopyStatus::damaged, CopyStatus::unknown}) {
        dialog->selectCopy(copyOf(s), std::nullopt);
        EXPECT_FALSE(dialog->canSubmit()) << CopyStatuses::label(s).toStdString();
    }
    // A reserved copy can be submitted from this dialog, unlike the four statuses above.
    dialog->selectCopy(copyOf(CopyStatus::reserved), std::nullopt);
    EXPECT_TRUE(dialog->canSubmit());
    dialog->reject();
}

TEST(IssueBookDialog, InvalidatesAfterAnIssueEvenWhenClosedAndShowsRefusals)
{
    QWidget page;
    page.resize(900, 800);
    page.show();
    auto repo = std::make_shared<ScriptedRepository>();
    int invalidations = 0;
    auto *dialog = new IssueBookDialog(&page, repo, [&] { ++invalidations; });
    QPointer<IssueBookDialog> alive(dialog);
    dialog->open();
    dialog->selectCopy(copyOf(CopyStatus::available), std::nullopt);
    dialog->selectBorrower(account(QStringLiteral("S1"), UserRole::student));
    // The count has to finish first: until then the form cannot be submitted, and submitIssue()
    // below would not test the refusal.
    pagora::testing::runUntil([&] { return !dialog->isCounting(); });

    repo->refusal =
        QStringLiteral("This book copy is not currently available for issue (may be already issued, "
                       "damaged, or lost).");
    dialog->submitIssue();
    EXPECT_FALSE(dialog->canSubmit());
    dialog->submitIssue(); // no second issue while one runs
    pagora::testing::runUntil([&] { return !dialog->isSubmitting(); });
    EXPECT_EQ(repo->issues, 1);
    EXPECT_EQ(dialog->errorMessage(), *repo->refusal);
    EXPECT_EQ(invalidations, 0);
    EXPECT_TRUE(dialog->canSubmit()); // choices kept

    repo->refusal.reset();
    dialog->submitIssue();
    EXPECT_TRUE(dialog->done(ModalOverlay::Rejected)); // the cross closes it while issuing
    pagora::testing::runUntil([&] { return invalidations == 1; });
    // One refused and one successful issue; the blocked second press added none.
    EXPECT_EQ(repo->issues, 2);
    // Gives the closed dialog time to be destroyed, which need not happen in the same turn as the
    // callback.
    settle(20ms);
    EXPECT_FALSE(alive);
}

TEST(IssueBookDialog, SupersededSearchesAreDropped)
{
    QWidget page;
    page.resize(900, 800);
    page.show();
    auto repo = std::make_shared<ScriptedRepository>();
    auto *dialog = new IssueBookDialog(&page, repo, [] {});
    dialog->open();
    dialog->borrowerField()->setText(QStringLiteral("slow a"));
    dialog->borrowerField()->setText(QStringLiteral("meera"));
    EXPECT_TRUE(dialog->isSearchingBorrowers());
    settle();
    ASSERT_EQ(dialog->borrowerResults().size(), 1);
    EXPECT_EQ(dialog->borrowerResults()[0].fullName, "meera");
    // The spinner follows the newest search, not the slow one still out.
    dialog->borrowerField()->setText(QStringLiteral("slow b"));
    dialog->borrowerField()->setText(QStringLiteral("meera"));
    // 30 ms lies between the 5 ms and 80 ms answers: the newest search has finished while "slow b"
    // is still running.
    settle(30ms);
    EXPECT_FALSE(dialog->isSearchingBorrowers());
    dialog->borrowerField()->setText(QStringLiteral("slow b"));
    // Emptying the field ends the search at once, which is checked before any event runs. The
    // longer wait afterwards lets the slow answer arrive and be ignored.
    dialog->borrowerField()->clear();
    EXPECT_FALSE(dialog->isSearchingBorrowers());
    settle();
    EXPECT_TRUE(dialog->borrowerResults().isEmpty());
    dialog->reject();
}

} // namespace

namespace {

// Opens the sheet through the tile, as a user would. The sheet is looked up from the dialog's
// window because the dialog does not hand out a pointer to it.
StudentQrScannerSheet *openSheet(IssueBookDialog *dialog)
{
    dialog->scanTile()->click();
    settle(20ms);
    auto *sheet = dialog->window()->findChild<StudentQrScannerSheet *>();
    // ASSERT_TRUE returns without a value and so cannot be used in a function that returns a
    // pointer. The null is passed on, and callers must assert on it themselves.
    EXPECT_TRUE(sheet);
    return sheet;
}

} // namespace

TEST(StudentQrScannerSheet, TypedEntryClosesTheSheetAndFocusesTheBorrowerField)
{
    QWidget page;
    page.resize(900, 800);
    page.show();
    page.activateWindow();
    // QApplication::focusWidget() reports a widget only while a window of the application is
    // active, so without this wait the focus checks below could fail for no reason in the dialog.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    auto *dialog = new IssueBookDialog(&page, std::make_shared<ScriptedRepository>(), [] {});
    dialog->open();
    settle(20ms);

    // The cross: the dialog is left as it was, the focus back on the tile.
    dialog->scanTile()->setFocus();
    StudentQrScannerSheet *sheet = openSheet(dialog);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->cameraUnsupported());
    sheet->closeButton()->click();
    settle(400ms);
    // The sheet must be gone from the object tree, not just hidden, or the next search for a sheet
    // could find the old one.
    EXPECT_FALSE(page.findChild<StudentQrScannerSheet *>());
    EXPECT_EQ(QApplication::focusWidget(), dialog->scanTile());
    EXPECT_TRUE(dialog->isOpen());

    // Both buttons lead to typed entry and must end the same way, with the focus in the borrower
    // field and not back on the tile.
    for (int button = 0; button < 2; ++button) {
        dialog->scanTile()->setFocus();
        sheet = openSheet(dialog);
        ASSERT_TRUE(sheet);
        AppButton *typed = button == 0 ? sheet->searchButton() : sheet->manualButton();
        typed->click();
        typed->click(); // a second press while it closes changes nothing
        settle(400ms);
        EXPECT_FALSE(page.findChild<StudentQrScannerSheet *>()) << button;
        EXPECT_EQ(QApplication::focusWidget(), dialog->borrowerField()) << button;
    }
    dialog->reject();
}

TEST(StudentQrScannerSheet, CallsBackOnlyForTypedEntry)
{
    QWidget page;
    page.resize(900, 800);
    page.show();
    int calls = 0;
    auto *sheet = new StudentQrScannerSheet(&page, [&calls] { ++calls; });
    sheet->open();
    settle(20ms);
    // Escape dismisses the sheet without choosing typed entry, so the callback must stay silent
    // even after the sheet has closed.
    QTest::keyClick(sheet, Qt::Key_Escape);
    settle(400ms);
    EXPECT_EQ(calls, 0);
    sheet = new StudentQrScannerSheet(&page, [&calls] { ++calls; });
    sheet->open();
    settle(20ms);
    sheet->manualButton()->click();
    EXPECT_EQ(calls, 0); // only after the sheet has gone
    settle(400ms);
    // Exactly one call in total: the first sheet added none and the second ran its callback once.
    EXPECT_EQ(calls, 1);
}

TEST(StudentQrScannerSheet, WideAndNarrowForms)
{
    struct Case {
        const char *name;
        QSize window;
        QRect expected;
    };
    // Wide: (1200 - 480) / 2 = 360 and (900 - 620) / 2 = 140. Short: the height shrinks to 500 -
    // 40 = 460, and 221 / 2 is rounded down to 110. Narrow: 85% of 800 is 680, which leaves the
    // top at 120. Widths 700 and 701 sit on either side of the switch.
    const Case cases[] = {
        {"wide: a centred card", QSize(1200, 900), QRect(360, 140, 480, 620)},
        {"wide and short: 20 px from every edge", QSize(701, 500), QRect(110, 20, 480, 460)},
        {"narrow from 701 down: 85% high at the foot", QSize(700, 800), QRect(0, 120, 700, 680)},
        {"narrow", QSize(400, 600), QRect(0, 90, 400, 510)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StudentQrScannerSheet::restingRectFor(c.window), c.expected) << c.name;
}
