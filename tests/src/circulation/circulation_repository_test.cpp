// The circulation repository against the local backend: the refusals of the eight procedures,
// the flows the desk runs, the two paged lists and the look-ups.
#include "async/exception.h"
#include "core/services/app_cache_service.h"
#include "desk_backend.h"
#include "features/admin/repositories/circulation_repository.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace desk_backend;
using pagora::testing::runTask;

namespace {

// Each test builds members and titles in a local backend, drives the repository as a desk would,
// then checks the returned values, the refusal text or the database rows. The fixture makes a new
// desk and repository per test, while the cache is one process-wide instance that is reset in
// between. Calls are coroutines run to completion by runTask(), or in pairs by race(). Names,
// titles and search tags that a test looks up by text are mostly made with unique(), so rows left
// by other tests do not match. The repository works through a raw pointer to the desk's client, so
// the desk must outlive it.
class CirculationRepositoryTest : public ::testing::Test {
protected:
    // The desk comes first because the repository needs its client. The cache is reset before the
    // repository is built on it.
    void SetUp() override
    {
        desk = std::make_unique<DeskBackend>();
        // The instance outlives the fixture, so without this reset keys from an earlier test could
        // still be there when cached() is asked. Its settings file lies in this test's own
        // temporary directory.
        AppCacheService::instance().resetForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
        repository =
            std::make_unique<SupabaseCirculationRepository>(desk->client.get(), AppCacheService::instance());
    }

    // The message a failed call raised, or "" when it succeeded.
    template <class T> QString refusal(QCoro::Task<T> task)
    {
        // The task's result is dropped, as callers only want the refusal. Exceptions of other
        // types are not caught here and fail the test, so they cannot pass for a refusal.
        try {
            runTask(std::move(task));
        } catch (const pagora::Exception &e) {
            return e.message();
        }
        return {};
    }
    // Plants a dummy entry that lives five minutes, long enough to still be present unless a
    // repository call drops it. Tests use it to see which keys an operation clears.
    void cache(const QString &key)
    {
        runTask(
            AppCacheService::instance().put<QString>(key, QStringLiteral("v"), {}, std::chrono::minutes(5)));
    }
    bool cached(const QString &key) { return AppCacheService::instance().keys().contains(key); }
    // Reads the table directly instead of through the repository, so a wrong status cannot be
    // hidden by the code under test.
    std::string copyStatus(const std::string &accession)
    {
        return desk->value("SELECT status FROM public.book_copies WHERE accession_number = $1", {accession});
    }
    // Runs a search and returns the accession numbers of the matching loans. Only the filter's
    // first page is read, so callers keep their matches few. Passing nullopt as status searches
    // loans of every status.
    QStringList loanCopies(const QString &search, std::optional<LoanStatus> status = LoanStatus::active)
    {
        LoanFilter filter;
        filter.searchQuery = search;
        filter.status = status;
        QStringList out;
        for (const Loan &l : runTask(repository->fetchLoans(filter)).loans)
            out << l.accessionNumber;
        // Sorted so that a test can compare the set of copies without depending on the order in
        // which the repository lists them.
        out.sort();
        return out;
    }

    // Members are destroyed in reverse order: the repository goes first, then the desk whose
    // client it points to, then the directory holding the cache's file.
    QTemporaryDir prefs;
    std::unique_ptr<DeskBackend> desk;
    std::unique_ptr<SupabaseCirculationRepository> repository;
};

// Each refusal needs a particular state, so the set-up is shared and the cases build on it. The
// student ends the set-up with two loans, and the only copy of `held` is reserved for `other`.
TEST_F(CirculationRepositoryTest, RefusalsAsStaffMessages)
{
    const Member student = desk->member("Refusal Student");
    const Member other = desk->member("Refusal Other");
    const Member inactive = desk->member("Refusal Inactive", "STUDENT", false);
    const Title one = desk->title(unique("Refusal Title "), 1);
    const Title three = desk->title(unique("Refusal Three "), 3);
    const Title held = desk->title(unique("Refusal Held "), 1);
    const QString s = q(student.id), o = q(other.id);

    runTask(repository->issueBook(q(one.copies[0]), s));
    runTask(repository->createReservation(o, q(held.id))); // READY at once: the copy is held for `other`
    // The id is read while the loan is still active, and the renewal case uses it later.
    const std::string returned = desk->value(
        "SELECT id FROM public.loans WHERE accession_number = $1 AND status = 'ACTIVE'", {one.copies[0]});
    const QString activeLoan = q(returned);
    // This is the student's second loan. It makes the limit of 2 apply when the table tries a
    // third copy.
    runTask(repository->issueBook(q(three.copies[0]), s));

    // `run` postpones the call until the loop reaches its row, so a row may first change the state
    // it needs.
    struct Case {
        const char *label;
        std::function<QString()> run;
        QString shown;
    };
    const QString anyId = QStringLiteral("00000000-0000-0000-0000-000000000000");
    // The order of the rows matters. The third copy of `three` must be on the shelf for the
    // inactive and unknown borrower and for the return without a loan; only the later "lost:
    // twice" row takes it out of use.
    const Case cases[] = {
        {"issue: unknown copy", [&] { return refusal(repository->issueBook(QStringLiteral("NOPE-1"), s)); },
         "Book copy not found with this accession number."},
        {"issue: copy already out", [&] { return refusal(repository->issueBook(q(one.copies[0]), o)); },
         "This book copy is not currently available for issue (may be already issued, damaged, or lost)."},
        {"issue: held for another", [&] { return refusal(repository->issueBook(q(held.copies[0]), s)); },
         "This copy is currently reserved by another student or faculty member."},
        {"issue: third book of a student",
         [&] { return refusal(repository->issueBook(q(three.copies[1]), s)); },
         "Student has already reached the maximum limit of 2 active borrowed books."},
        {"issue: inactive borrower",
         [&] { return refusal(repository->issueBook(q(three.copies[2]), q(inactive.id))); },
         "The selected borrower profile is inactive or does not exist."},
        {"issue: unknown borrower", [&] { return refusal(repository->issueBook(q(three.copies[2]), anyId)); },
         "The selected borrower profile is inactive or does not exist."},
        {"return: nothing on loan", [&] { return refusal(repository->returnBook(q(three.copies[2]))); },
         "No active loan was found for this book copy."},
        {"renew: another borrower waits",
         [&] {
             // Renewal is refused only once someone else waits for the title, so the waiting
             // request is added here and not in the set-up.
             desk->pending(other, one, 1);
             return refusal(repository->renewLoan(activeLoan));
         },
         "Cannot renew: another borrower has a pending reservation for this book title."},
        {"reserve: twice", [&] { return refusal(repository->createReservation(o, q(held.id))); },
         "Borrower already has an active or ready reservation for this book title."},
        {"reserve: for an administrator",
         [&] { return refusal(repository->createReservation(q(desk->admin.id), q(held.id))); },
         "Administrators cannot reserve books."},
        {"lost: twice",
         [&] {
             // The first call runs outside refusal(), so if it fails the test fails. Only the
             // second call's message is compared.
             runTask(repository->markCopyLost(q(three.copies[2])));
             return refusal(repository->markCopyLost(q(three.copies[2])));
         },
         "Book copy is already recorded as lost."},
        {"damaged: negative fee",
         [&] {
             return refusal(repository->markCopyDamaged(q(three.copies[1]), QStringLiteral("Torn"), {}, -1));
         },
         "Damage charge amount cannot be negative."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.run(), c.shown) << c.label;

    // Renewing a returned loan.
    runTask(repository->returnBook(q(three.copies[0])));
    // The copy was returned just above, so its loan is found under RETURNED. The earlier renewal
    // case failed because of a waiting borrower; this one fails because of the loan's own status.
    const QString returnedLoan =
        q(desk->value("SELECT id FROM public.loans WHERE accession_number = $1 AND status = 'RETURNED'",
                      {three.copies[0]}));
    EXPECT_EQ(refusal(repository->renewLoan(returnedLoan)), "Only active loans can be renewed.");

    // Cancelling twice: the desk's notice keeps the text form with its "Exception: ".
    const QString hold = q(desk->value(
        "SELECT id FROM public.reservations WHERE user_id = $1 AND title_id = $2", {other.id, held.id}));
    runTask(repository->cancelReservation(hold));
    // refusal() would return the bare message. The desk's notice is built from errorText(), which
    // puts "Exception: " in front, so the exception itself is caught here.
    try {
        runTask(repository->cancelReservation(hold));
        // Reached only when no exception came; without it a cancel that wrongly succeeds would
        // pass unnoticed.
        ADD_FAILURE() << "second cancel succeeded";
    } catch (const std::exception &e) {
        EXPECT_EQ(
            QStringLiteral("Failed to cancel reservation: ") + pagora::errorText(e),
            "Failed to cancel reservation: Exception: Only pending or ready reservations can be cancelled.");
    }

    // A member's client at the desk's procedures.
    auto memberClient = desk->signedIn(student.user);
    // Same repository code and same cache, but signed in as the student, so the difference in
    // outcome comes from the account.
    SupabaseCirculationRepository asMember(memberClient.get(), AppCacheService::instance());
    const QString unauthorized = QStringLiteral(
        "Unauthorized: Administrator privileges are required to perform circulation operations.");
    EXPECT_EQ(refusal(asMember.issueBook(q(three.copies[1]), s)), unauthorized);
    try {
        runTask(asMember.expireReservations());
        ADD_FAILURE() << "a member ran the expiry";
    } catch (const std::exception &e) {
        EXPECT_EQ(QStringLiteral("Failed to process expiry: ") + pagora::errorText(e),
                  QStringLiteral("Failed to process expiry: Exception: ") + unauthorized);
    }
}

// A returned copy is not put back on the shelf while someone waits: it is reserved for the oldest
// request, and the result names that member for the desk.
TEST_F(CirculationRepositoryTest, ReturnHandsTheCopyToTheOldestRequest)
{
    const Member borrower = desk->member("Handoff Borrower");
    const Member older = desk->member(unique("Handoff Older "));
    const Member newer = desk->member("Handoff Newer");
    const Title t = desk->title(unique("Handoff Title "), 1);
    // Spaces around the accession number, as left by typing or scanning, must not stop the copy
    // from being found. The return below checks a leading space as well.
    runTask(
        repository->issueBook(QStringLiteral("  ") + q(t.copies[0]) + QStringLiteral(" "), q(borrower.id)));
    EXPECT_EQ(copyStatus(t.copies[0]), "ISSUED");
    // A larger last argument means an older request. The newer one is inserted first, so picking
    // by order of insertion would choose the wrong member.
    desk->pending(newer, t, 5);
    desk->pending(older, t, 10);

    const ReturnResult result = runTask(repository->returnBook(QStringLiteral(" ") + q(t.copies[0])));
    // The following lines dereference the hand-off, so the test has to stop here if there is none.
    ASSERT_TRUE(result.handoff);
    EXPECT_EQ(result.handoff->fullName, q(older.fullName));
    EXPECT_EQ(result.handoff->libraryId, q(older.libraryId));
    EXPECT_EQ(copyStatus(t.copies[0]), "RESERVED");

    // No one waiting: no hand-off.
    const Title free = desk->title(unique("Handoff Free "), 1);
    runTask(repository->issueBook(q(free.copies[0]), q(borrower.id)));
    EXPECT_FALSE(runTask(repository->returnBook(q(free.copies[0]))).handoff);
}

// Both renewals go through the same call and differ only in the borrower's role: a student gets 14
// more days, while a faculty loan has no due date to extend.
TEST_F(CirculationRepositoryTest, RenewalMessageFollowsTheRole)
{
    const Member student = desk->member("Renew Student");
    const Member faculty = desk->member("Renew Faculty", "FACULTY");
    const Title t = desk->title(unique("Renew Title "), 2);
    runTask(repository->issueBook(q(t.copies[0]), q(student.id)));
    runTask(repository->issueBook(q(t.copies[1]), q(faculty.id)));
    // Each member has one active loan in this test, so the member alone identifies it.
    auto loanOf = [&](const Member &m) {
        return q(desk->value("SELECT id FROM public.loans WHERE user_id = $1 AND status = 'ACTIVE'", {m.id}));
    };
    // A NULL due date is read back as an empty string.
    EXPECT_TRUE(desk->value("SELECT due_date FROM public.loans WHERE user_id = $1", {faculty.id}).empty());
    EXPECT_EQ(runTask(repository->renewLoan(loanOf(student))).message,
              "Loan successfully extended by 14 days.");
    EXPECT_EQ(runTask(repository->renewLoan(loanOf(faculty))).message,
              "Faculty loan renewed (unlimited loan period).");
}

// Three copies of one title take three paths: lost while on loan, lost from the shelf, and damaged
// while on loan. The borrower's charges are counted along the way, going from 1 after the first to
// 2 after the last.
TEST_F(CirculationRepositoryTest, IncidentsWithAndWithoutALoan)
{
    const Member borrower = desk->member("Incident Borrower");
    const Title t = desk->title(unique("Incident Title "), 3);
    desk->backend->sql("UPDATE public.book_titles SET price = 40 WHERE id = $1", {t.id});
    // Counts rows, not amounts, so the checks hold whatever sum is charged.
    auto charges = [&](const Member &m) {
        return std::stoi(desk->value("SELECT count(*) FROM public.charges WHERE user_id = $1", {m.id}));
    };

    // Lost on loan: the loan ends as LOST and the borrower is charged.
    runTask(repository->issueBook(q(t.copies[0]), q(borrower.id)));
    // Checked before and after the loss: the copy has an active loan here and none once it is
    // recorded as lost.
    ASSERT_TRUE(runTask(repository->activeLoanOfCopy(q(t.copies[0]))));
    runTask(repository->markCopyLost(q(t.copies[0])));
    EXPECT_EQ(copyStatus(t.copies[0]), "LOST");
    EXPECT_EQ(desk->value("SELECT status FROM public.loans WHERE accession_number = $1", {t.copies[0]}),
              "LOST");
    EXPECT_EQ(charges(borrower), 1);
    EXPECT_FALSE(runTask(repository->activeLoanOfCopy(q(t.copies[0]))));

    // Lost from the shelf.
    runTask(repository->markCopyLost(q(t.copies[1])));
    EXPECT_EQ(copyStatus(t.copies[1]), "LOST");

    // Damaged with its borrower's active loan read exactly.
    runTask(repository->issueBook(q(t.copies[2]), q(borrower.id)));
    // The borrower for the damage call is taken from this loan, as a dialog would do it, instead
    // of from the test's own variable.
    const std::optional<Loan> loan = runTask(repository->activeLoanOfCopy(q(t.copies[2])));
    ASSERT_TRUE(loan);
    EXPECT_EQ(loan->userId, q(borrower.id));
    // The key has the form user_<id>_charges. It is planted just before the call, so its absence
    // afterwards is the work of markCopyDamaged().
    const QString key = QStringLiteral("user_") + q(borrower.id) + QStringLiteral("_charges");
    cache(key);
    cache(QStringLiteral("admin_dashboard_metrics"));
    runTask(repository->markCopyDamaged(q(t.copies[2]), QStringLiteral("Damaged Book"), loan->userId, 12.5));
    EXPECT_EQ(copyStatus(t.copies[2]), "DAMAGED");
    EXPECT_EQ(charges(borrower), 2);
    EXPECT_FALSE(cached(key));
    EXPECT_FALSE(cached(QStringLiteral("admin_dashboard_metrics")));
}

// With no borrower passed, the borrower is found from the copy's active loan and charged. An
// unrelated member's cached charges must survive the call.
TEST_F(CirculationRepositoryTest, DamageWithoutBorrowerOnAnIssuedCopyChargesItsBorrower)
{
    const Member borrower = desk->member("Damage Borrower");
    const Title t = desk->title(unique("Damage Title "), 1);
    runTask(repository->issueBook(q(t.copies[0]), q(borrower.id)));
    const Member bystander = desk->member("Damage Bystander");
    const QString otherKey = QStringLiteral("user_") + q(bystander.id) + QStringLiteral("_charges");
    cache(otherKey);
    runTask(repository->markCopyDamaged(q(t.copies[0]), QStringLiteral("Damaged Book"), std::nullopt, 5));
    EXPECT_EQ(desk->value("SELECT count(*) FROM public.charges WHERE user_id = $1", {borrower.id}), "1");
    EXPECT_TRUE(cached(otherKey));
}

// Operations that know their member drop only that member's entries, together with shared lists; a
// cancellation knows only the reservation id and has to drop more.
TEST_F(CirculationRepositoryTest, CacheDropsPerMember)
{
    const Member a = desk->member("Cache A");
    const Member b = desk->member("Cache B");
    const Title t = desk->title(unique("Cache Title "), 2);
    const QString aKey = QStringLiteral("user_") + q(a.id) + QStringLiteral("_loans");
    const QString bKey = QStringLiteral("user_") + q(b.id) + QStringLiteral("_loans");
    // Both members' keys and two shared ones are planted. The issue to `a` must clear three of the
    // four and leave only the entry of `b`.
    for (const QString &k : {aKey, bKey, QStringLiteral("circ_x"), QStringLiteral("new_arrivals_5")})
        cache(k);
    runTask(repository->issueBook(q(t.copies[0]), q(a.id)));
    EXPECT_FALSE(cached(aKey));
    EXPECT_TRUE(cached(bKey));
    EXPECT_FALSE(cached(QStringLiteral("circ_x")));
    EXPECT_FALSE(cached(QStringLiteral("new_arrivals_5")));

    // The issue removed this key, so it is planted again; otherwise the check that the reservation
    // for `b` leaves it alone would prove nothing.
    cache(aKey);
    const Title other = desk->title(unique("Cache Other "), 1);
    const QString id = runTask(repository->createReservation(q(b.id), q(other.id)));
    EXPECT_FALSE(id.isEmpty());
    EXPECT_FALSE(cached(bKey));
    EXPECT_TRUE(cached(aKey));

    // The reservation has just dropped this entry, so it is put back to have both members' keys
    // present before the cancellation.
    cache(bKey);
    // Only the id goes in, with no member, and the entries of both members are gone afterwards.
    runTask(repository->cancelReservation(id));
    EXPECT_FALSE(cached(aKey));
    EXPECT_FALSE(cached(bKey));
}

// One search text is matched against borrower name, title and accession number. The three loans
// are laid out so that each way of matching finds a different copy.
TEST_F(CirculationRepositoryTest, LoansSearchByNameTitleAndAccession)
{
    // The tag is put into one borrower's name and one title, and into nothing on the third loan,
    // so that loan can be found only by its accession number.
    const std::string tag = unique("srch");
    const Member reader = desk->member("Reader " + tag);
    const Member other = desk->member("Someone Else");
    const Title byTitle = desk->title("Thermodynamics " + tag, 1);
    const Title plain = desk->title(unique("Plain "), 2);
    runTask(repository->issueBook(q(byTitle.copies[0]), q(other.id)));
    runTask(repository->issueBook(q(plain.copies[0]), q(reader.id)));
    runTask(repository->issueBook(q(plain.copies[1]), q(other.id)));

    // The case differs from the stored "Reader" here and from "Thermodynamics" in the next line,
    // so the match has to ignore case.
    EXPECT_EQ(loanCopies(q("reader " + tag)), QStringList{q(plain.copies[0])});
    EXPECT_EQ(loanCopies(q("THERMODYNAMICS " + tag)), QStringList{q(byTitle.copies[0])});
    EXPECT_EQ(loanCopies(q(plain.copies[1])), QStringList{q(plain.copies[1])});
    // The bare tag hits one loan through its title and another through its borrower, so the result
    // must be the union of both matches.
    QStringList both{q(byTitle.copies[0]), q(plain.copies[0])};
    both.sort();
    EXPECT_EQ(loanCopies(q(tag)), both);
    // Filter syntax typed into the box is matched as characters.
    for (const char *hostile : {"a,b", "x),id.neq.(", "\"quoted\"", "back\\slash", "id.eq.1:2"})
        EXPECT_EQ(loanCopies(q(tag + hostile)), QStringList{}) << hostile;
    // Returned loans leave the active list and stay in "all".
    runTask(repository->returnBook(q(plain.copies[0])));
    // The same search is made under three statuses: the default active one finds nothing now,
    // while no status and returned both still find the copy.
    EXPECT_EQ(loanCopies(q("reader " + tag)), QStringList{});
    EXPECT_EQ(loanCopies(q("reader " + tag), std::nullopt), QStringList{q(plain.copies[0])});
    EXPECT_EQ(loanCopies(q("reader " + tag), LoanStatus::returned), QStringList{q(plain.copies[0])});
}

// Pages count from 0 and hold 20 loans, so 45 matches give 20, 20 and 5. The count must be the
// full 45 on a short page too.
TEST_F(CirculationRepositoryTest, LoanPagesCountEveryMatch)
{
    const std::string tag = unique("page");
    // The borrower is faculty because a student is refused after two loans, and the pages need 45.
    const Member faculty = desk->member("Pager " + tag, "FACULTY");
    const Title t = desk->title("Paged " + tag, 45);
    for (const std::string &copy : t.copies)
        runTask(repository->issueBook(q(copy), q(faculty.id)));
    LoanFilter filter;
    filter.searchQuery = q(tag);
    const LoansResult first = runTask(repository->fetchLoans(filter));
    EXPECT_EQ(first.loans.size(), 20);
    EXPECT_EQ(first.count, 45);
    filter.page = 2;
    const LoansResult last = runTask(repository->fetchLoans(filter));
    EXPECT_EQ(last.loans.size(), 5);
    EXPECT_EQ(last.count, 45);
    // A page past the end gives an empty list, not an error.
    filter.page = 3;
    EXPECT_EQ(runTask(repository->fetchLoans(filter)).loans.size(), 0);
    EXPECT_EQ(runTask(repository->getUserActiveLoansCount(q(faculty.id))), 45);
}

// A queue number is a member's place among all pending requests for the title, not the row's index
// on the page or within the search result.
TEST_F(CirculationRepositoryTest, QueueNumbersCountTheWholeQueue)
{
    const std::string tag = unique("queue");
    const Title t = desk->title("Queued " + tag, 1);
    const Member holder = desk->member("Holder " + tag);
    runTask(repository->issueBook(q(t.copies[0]), q(holder.id)));
    std::vector<Member> waiting;
    for (int i = 0; i < 23; ++i) {
        waiting.push_back(desk->member("Waiter " + std::to_string(i) + " " + tag));
        // Ages fall from 100 to 78, so waiter 0 is the oldest and waiter i stands at place i + 1.
        desk->pending(waiting.back(), t, 100 - i);
    }
    ReservationFilter filter;
    // Matches the title only: the waiters' names hold the tag but not "Queued " before it.
    filter.searchQuery = q("Queued " + tag);
    const ReservationsResult first = runTask(repository->fetchReservations(filter));
    ASSERT_EQ(first.reservations.size(), 20);
    EXPECT_EQ(first.count, 23);
    EXPECT_EQ(first.reservations[0].queuePosition, 1);
    EXPECT_EQ(first.reservations[19].queuePosition, 20);
    // Only the page changes; the empty arguments keep the search text, so the second page belongs
    // to the same list.
    filter = filter.copyWith(std::nullopt, std::nullopt, false, 1);
    const ReservationsResult second = runTask(repository->fetchReservations(filter));
    ASSERT_EQ(second.reservations.size(), 3);
    // The first row of the second page follows the 20 of the first, so it is 21 and not 1 again.
    EXPECT_EQ(second.reservations[0].queuePosition, 21);

    // A search for one waiter still shows that waiter's true place.
    ReservationFilter one;
    // The word in front keeps waiter 17 out of the result, since "Waiter 17" does not contain
    // "Waiter 7". Waiter 7 has seven older requests ahead and stands at place 8.
    one.searchQuery = q("Waiter 7 " + tag);
    const ReservationsResult found = runTask(repository->fetchReservations(one));
    ASSERT_EQ(found.reservations.size(), 1);
    EXPECT_EQ(found.reservations[0].queuePosition, 8);
    ASSERT_TRUE(found.reservations[0].profile);

    // The returned copy goes to the first; it is READY without a number, the rest move up.
    runTask(repository->returnBook(q(t.copies[0])));
    // Back to page 0 with the same search. The READY row is listed first, and numbering starts at
    // 1 with the next row, which is waiter 1.
    const ReservationsResult after =
        runTask(repository->fetchReservations(filter.copyWith({}, {}, false, 0)));
    EXPECT_EQ(after.reservations[0].status, ReservationStatus::ready);
    EXPECT_FALSE(after.reservations[0].queuePosition);
    EXPECT_EQ(after.reservations[1].queuePosition, 1);

    ReservationFilter nothing;
    nothing.searchQuery = q(unique("nobody"));
    const ReservationsResult none = runTask(repository->fetchReservations(nothing));
    EXPECT_TRUE(none.reservations.isEmpty());
    EXPECT_EQ(none.count, 0);
}

// Today's returns are counted from midnight in the desk's own time zone, so two returns are placed
// five minutes either side of it.
TEST_F(CirculationRepositoryTest, SummaryCountsFromLocalMidnight)
{
    const Member m = desk->member("Summary Member");
    const Title t = desk->title(unique("Summary "), 2);
    runTask(repository->issueBook(q(t.copies[0]), q(m.id)));
    runTask(repository->issueBook(q(t.copies[1]), q(m.id)));
    runTask(repository->returnBook(q(t.copies[0])));
    runTask(repository->returnBook(q(t.copies[1])));
    // Taken while both returns carry the present time. Comparing with this value instead of a
    // fixed number keeps returns made by other tests out of the result.
    const CirculationSummary before = runTask(repository->fetchCirculationSummary());
    const QDateTime midnight(QDate::currentDate(), QTime(0, 0));
    // Local time is turned into UTC and written in ISO form with a trailing Z, so the database
    // reads the same instant whatever its session time zone is.
    const auto at = [](const QDateTime &local) { return local.toUTC().toString(Qt::ISODate).toStdString(); };
    // Five minutes after midnight is still today and stays counted. The next update puts the other
    // return at 23:55 yesterday, so the count falls by exactly one.
    desk->backend->sql("UPDATE public.loans SET return_date = $2::timestamptz WHERE accession_number = $1",
                       {t.copies[0], at(midnight.addSecs(5 * 60))});
    desk->backend->sql("UPDATE public.loans SET return_date = $2::timestamptz WHERE accession_number = $1",
                       {t.copies[1], at(midnight.addSecs(-5 * 60))});
    const CirculationSummary after = runTask(repository->fetchCirculationSummary());
    EXPECT_EQ(after.todaysReturns, before.todaysReturns - 1);
    // A lower bound only, because the count takes in copies of other titles; both copies of this
    // one are back on the shelf.
    EXPECT_GE(after.availableCopies, 2);

    // A client pointed at a local port where no backend is expected. A failed read has to raise an
    // error, so that the desk does not see zeros or an empty list as real results.
    auto offline = std::make_unique<pagora::backend::SupabaseClient>(QStringLiteral("http://127.0.0.1:9"),
                                                                     q(desk->backend->anonKey()));
    runTask(offline->start());
    SupabaseCirculationRepository unreachable(offline.get(), AppCacheService::instance());
    EXPECT_ANY_THROW(runTask(unreachable.fetchCirculationSummary()));
    EXPECT_ANY_THROW(runTask(unreachable.searchTitles(QStringLiteral("x"))));
}

// A library id must match a whole id, ignoring case and outer spaces, whereas the search boxes
// match parts of names, titles and accession numbers.
TEST_F(CirculationRepositoryTest, BorrowerLookUps)
{
    const Member m = desk->member("Lookup Member");
    const Member gone = desk->member("Lookup Gone", "STUDENT", false);
    const QString id = q(m.libraryId);
    const std::optional<Profile> upper = runTask(repository->getBorrowerByLibraryId(id.toUpper()));
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->id, q(m.id));
    EXPECT_TRUE(runTask(repository->getBorrowerByLibraryId(QStringLiteral(" ") + id + QStringLiteral(" "))));
    // Inactive accounts are found; the issue dialog judges them.
    EXPECT_TRUE(runTask(repository->getBorrowerByLibraryId(q(gone.libraryId))));
    // Each pattern would find somebody if its wildcard were honoured; the id with its last
    // character replaced by "_" would find the very member above. Typed characters must match
    // literally, and a blank input finds no one.
    for (const QString &pattern : {QStringLiteral("*"), QStringLiteral("%"), QStringLiteral("2025lib%"),
                                   id.left(id.size() - 1) + QStringLiteral("_"),
                                   id.left(5) + QStringLiteral("*"), QStringLiteral("   ")})
        EXPECT_FALSE(runTask(repository->getBorrowerByLibraryId(pattern))) << pattern.toStdString();

    // The search for borrowers leaves inactive accounts out, although the look-up by id above
    // finds the same account. Names are tested with contains() because other members may match
    // too.
    QStringList names;
    for (const Profile &p : runTask(repository->searchBorrowers(QStringLiteral("lookup"))))
        names << p.fullName;
    EXPECT_TRUE(names.contains(QStringLiteral("Lookup Member")));
    EXPECT_FALSE(names.contains(QStringLiteral("Lookup Gone")));

    const Title t = desk->title(unique("Lookup Title "), 2);
    const QList<BookTitle> titles = runTask(repository->searchTitles(q(t.name).toLower()));
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles[0].id, q(t.id));
    const QList<CopySearchEntry> copies = runTask(repository->searchCopies(q(t.copies[1])));
    ASSERT_EQ(copies.size(), 1);
    ASSERT_TRUE(copies[0].title);
    EXPECT_EQ(copies[0].title->title, q(t.name));
    EXPECT_TRUE(runTask(repository->searchCopies(QStringLiteral("  "))).isEmpty());
}

// Expiry does two things in one call: it ends the overdue hold and gives the copy to the next
// pending request.
TEST_F(CirculationRepositoryTest, ExpiryPassesAnOverdueHoldOn)
{
    const Member first = desk->member("Expiry First");
    const Member next = desk->member(unique("Expiry Next "));
    const Title t = desk->title(unique("Expiry Title "), 1);
    // The only copy is free, so this reservation holds it at once and `next` has to wait.
    runTask(repository->createReservation(q(first.id), q(t.id)));
    desk->pending(next, t, 0);
    // The deadline is moved into the past directly in the table, which spares the test from
    // waiting for it.
    desk->backend->sql("UPDATE public.reservations SET expires_at = now() - interval '1 hour' "
                       "WHERE user_id = $1 AND title_id = $2",
                       {first.id, t.id});
    runTask(repository->expireReservations());
    EXPECT_EQ(desk->value("SELECT status FROM public.reservations WHERE user_id = $1", {first.id}),
              "EXPIRED");
    EXPECT_EQ(desk->value("SELECT status FROM public.reservations WHERE user_id = $1", {next.id}), "READY");
}

// Two desks at once, in repeated rounds: the backend decides, the loser gets the refusal.
TEST_F(CirculationRepositoryTest, RacesBetweenTwoDesks)
{
    // The second desk has its own client, so the two calls of a race reach the backend separately;
    // both repositories share the one cache.
    auto secondClient = desk->secondDesk();
    SupabaseCirculationRepository other(secondClient.get(), AppCacheService::instance());
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // One copy, two borrowers.
        const Member a = desk->member("Race A"), b = desk->member("Race B");
        const Title one = desk->title(unique("Race One "), 1);
        // race() gives back one message for each call, in the order they were passed, empty for a
        // call that succeeded.
        const auto [ea, eb] = race(repository->issueBook(q(one.copies[0]), q(a.id)),
                                   other.issueBook(q(one.copies[0]), q(b.id)));
        // The two flags differ only if exactly one call was refused, so both winning and both
        // losing fail here.
        EXPECT_NE(ea.isEmpty(), eb.isEmpty()) << ea.toStdString() << " / " << eb.toStdString();
        // Either desk may lose, so the messages are joined; the winner's is empty and adds
        // nothing.
        EXPECT_TRUE((ea + eb).contains(QStringLiteral("not currently available for issue")));
        EXPECT_EQ(
            desk->value("SELECT count(*) FROM public.loans WHERE accession_number = $1", {one.copies[0]}),
            "1");

        // A student's third book at two desks.
        const Member s = desk->member("Race Student");
        const Title many = desk->title(unique("Race Many "), 3);
        // With one loan already made, the student has room for one more. The two desks then ask
        // for different copies, so only the borrowing limit can refuse one of them.
        runTask(repository->issueBook(q(many.copies[0]), q(s.id)));
        const auto [ta, tb] = race(repository->issueBook(q(many.copies[1]), q(s.id)),
                                   other.issueBook(q(many.copies[2]), q(s.id)));
        EXPECT_NE(ta.isEmpty(), tb.isEmpty());
        EXPECT_TRUE((ta + tb).contains(QStringLiteral("maximum limit of 2")));

        // Two returns of one copy.
        const auto [ra, rb] = race(
            [](SupabaseCirculationRepository *r, QString n) -> QCoro::Task<void> {
                co_await r->returnBook(n);
            }(repository.get(), q(many.copies[0])),
            [](SupabaseCirculationRepository *r, QString n) -> QCoro::Task<void> {
                co_await r->returnBook(n);
            }(&other, q(many.copies[0])));
        EXPECT_NE(ra.isEmpty(), rb.isEmpty());
        EXPECT_TRUE((ra + rb).contains(QStringLiteral("No active loan was found")));

        // Cancel racing expiry on an overdue hold: the hold ends once, either way.
        const Member h = desk->member("Race Holder");
        const Title held = desk->title(unique("Race Held "), 1);
        const QString hold = runTask(repository->createReservation(q(h.id), q(held.id)));
        desk->backend->sql(
            "UPDATE public.reservations SET expires_at = now() - interval '1 minute' WHERE id = $1",
            {hold.toStdString()});
        const auto [ca, xa] = race(repository->cancelReservation(hold), other.expireReservations());
        // Expiry is a sweep, so finding the hold already cancelled is no error for it.
        EXPECT_TRUE(xa.isEmpty()) << xa.toStdString();
        const std::string status =
            desk->value("SELECT status FROM public.reservations WHERE id = $1", {hold.toStdString()});
        // Both outcomes are valid, but the hold's status and the cancel's message must agree: a
        // cancelled hold with no refusal, or an expired one with the refusal.
        EXPECT_TRUE((status == "CANCELLED" && ca.isEmpty()) ||
                    (status == "EXPIRED" && ca.contains(QStringLiteral("Only pending or ready"))))
            << status << " " << ca.toStdString();

        // A hold past its deadline issued to its holder while the other desk expires it, with a
        // member waiting: the holder's loan or the waiter's turn, never both.
        const Member holder = desk->member("Race Late Holder"), waiter = desk->member("Race Waiter");
        const Title late = desk->title(unique("Race Late "), 1);
        const QString lateHold = runTask(repository->createReservation(q(holder.id), q(late.id)));
        // The race needs a hold that is READY; with any other status the outcomes below would mean
        // nothing, so the test stops.
        ASSERT_EQ(
            desk->value("SELECT status FROM public.reservations WHERE id = $1", {lateHold.toStdString()}),
            "READY");
        // The waiter's request id is kept, because its status afterwards tells which side won.
        const std::string waiting = desk->pending(waiter, late, 0);
        desk->backend->sql(
            "UPDATE public.reservations SET expires_at = now() - interval '1 minute' WHERE id = $1",
            {lateHold.toStdString()});
        const auto [ia, xb] =
            race(repository->issueBook(q(late.copies[0]), q(holder.id)), other.expireReservations());
        EXPECT_TRUE(xb.isEmpty()) << xb.toStdString();
        const std::string holdStatus =
            desk->value("SELECT status FROM public.reservations WHERE id = $1", {lateHold.toStdString()});
        const std::string waiterStatus =
            desk->value("SELECT status FROM public.reservations WHERE id = $1", {waiting});
        const std::string loans =
            desk->value("SELECT count(*) FROM public.loans WHERE accession_number = $1 AND status = 'ACTIVE'",
                        {late.copies[0]});
        // The issue call's own message says who won, and all three database values must then fit
        // that winner.
        if (ia.isEmpty()) {
            // The issue came first: the hold is used up by the loan, leaving nothing for expiry to
            // pass on, so the waiter stays in the queue.
            EXPECT_EQ(holdStatus, "FULFILLED");
            EXPECT_EQ(waiterStatus, "PENDING");
            EXPECT_EQ(loans, "1");
        } else {
            // Expiry came first: the copy is now held for the waiter, so the former holder gets
            // the same refusal as any other borrower.
            EXPECT_TRUE(ia.contains(QStringLiteral("reserved by another"))) << ia.toStdString();
            EXPECT_EQ(holdStatus, "EXPIRED");
            EXPECT_EQ(waiterStatus, "READY");
            EXPECT_EQ(loans, "0");
        }

        // Damage recorded for a borrower whose loan the other desk has meanwhile moved on:
        // refused, and neither member is charged.
        const Member first = desk->member("Race First"), second = desk->member("Race Second");
        const Title moved = desk->title(unique("Race Moved "), 1);
        runTask(repository->issueBook(q(moved.copies[0]), q(first.id)));
        // These steps run one after another, not as a race: the other desk returns the copy and
        // issues it to `second`, while this desk still has `first` in mind.
        runTask([](SupabaseCirculationRepository *r, QString n) -> QCoro::Task<void> {
            co_await r->returnBook(n);
        }(&other, q(moved.copies[0])));
        runTask(other.issueBook(q(moved.copies[0]), q(second.id)));
        // Naming a borrower makes the call conditional on that borrower holding the active loan.
        // `first` no longer does, so the call is refused instead of charging the wrong member.
        EXPECT_TRUE(
            refusal(repository->markCopyDamaged(q(moved.copies[0]), QStringLiteral("Torn"), q(first.id), 50))
                .contains(QStringLiteral("does not hold the active loan")));
        // The refusal must leave everything as it was: the copy is still out with `second`, and
        // counting charges by copy covers both members at once.
        EXPECT_EQ(copyStatus(moved.copies[0]), "ISSUED");
        EXPECT_EQ(
            desk->value("SELECT count(*) FROM public.charges WHERE accession_number = $1", {moved.copies[0]}),
            "0");
    }
}

} // namespace
