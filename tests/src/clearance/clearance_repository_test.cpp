// The clearance repository against the local backend: look-ups, the verdict's reads, the
// history and the two decisions with their mapped refusals.
#include "async/exception.h"
#include "core/services/app_cache_service.h"
#include "features/admin/repositories/circulation_repository.h"
#include "features/admin/repositories/clearance_repository.h"
#include "staff_backend.h"

#include <gtest/gtest.h>

using namespace staff_backend;
using pagora::testing::runTask;

namespace {

class ClearanceRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        staff = std::make_unique<StaffBackend>();
        repository = std::make_unique<SupabaseClearanceRepository>(staff->client.get());
    }
    // Runs a decision to its end and turns the outcome into text, so that acceptance and refusal
    // can be compared in the same way. It takes a function and not a task, so the call itself also
    // happens inside the try. Exceptions of other types are not caught and fail the test.
    QString refusal(const std::function<QCoro::Task<void>()> &decision)
    {
        try {
            runTask(decision());
        } catch (const pagora::Exception &e) {
            return e.message();
        }
        return QStringLiteral("<accepted>");
    }

    // The repository works with the client that staff owns. Members are destroyed in reverse
    // order, so staff must stay declared first for the client to outlive the repository.
    std::unique_ptr<StaffBackend> staff;
    std::unique_ptr<SupabaseClearanceRepository> repository;
};

TEST_F(ClearanceRepositoryTest, LooksMembersUpByLibraryIdOrProfileId)
{
    const Member m = staff->member("Lookup Member");
    // Padding and upper case again, this time at the repository: it normalises the Library ID
    // itself and doesn't rely on the screen for it.
    const auto byId = runTask(repository->checkEligibilityByLibraryId(
        QStringLiteral("  ") + q(m.libraryId).toUpper() + QStringLiteral(" ")));
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->profile.id, q(m.id));
    EXPECT_EQ(byId->profile.fullName, "Lookup Member");
    EXPECT_TRUE(byId->canBeApproved());
    EXPECT_FALSE(byId->latestClearance);

    const auto byProfile = runTask(repository->checkEligibilityByUserId(q(m.id)));
    ASSERT_TRUE(byProfile);
    EXPECT_EQ(byProfile->profile.libraryId, q(m.libraryId));

    // Pattern signs match only themselves, and no Library ID holds them.
    for (const QString &text : {QStringLiteral("%"), QStringLiteral("____lib%"), QStringLiteral("*"),
                                QStringLiteral("2025lib*"), QStringLiteral("   ")})
        EXPECT_FALSE(runTask(repository->checkEligibilityByLibraryId(text))) << text.toStdString();
    // Text that is no UUID must come back as an empty result and not as an error from the backend.
    // The second case is a real id in upper case with one character too many.
    EXPECT_FALSE(runTask(repository->checkEligibilityByUserId(QStringLiteral("not-a-uuid"))));
    EXPECT_FALSE(runTask(repository->checkEligibilityByUserId(q(m.id).toUpper() + QStringLiteral("x"))));
}

TEST_F(ClearanceRepositoryTest, VerdictCountsLoansAndUnpaidCharges)
{
    const Member m = staff->member("Blocked Member");
    // One loan and four charges' worth of setup reduced to what counts: 50 + 25.5 = 75.5 over two
    // unpaid charges, while the 99 marked PAID adds to neither the number nor the sum.
    staff->loan(m, staff->copy("Borrowed One"));
    staff->charge(m, "50", "Damaged Book: spine");
    staff->charge(m, "25.5", "Late fee");
    staff->charge(m, "99", "Old fee", "PAID");
    const auto verdict = runTask(repository->checkEligibilityByUserId(q(m.id)));
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->activeLoanCount, 1);
    EXPECT_EQ(verdict->unpaidChargeCount, 2);
    EXPECT_DOUBLE_EQ(verdict->unpaidAmount, 75.5);
    EXPECT_EQ(verdict->blockingReasons(),
              (QStringList{"1 active loan must be returned.",
                           "\u20B975.50 in outstanding charges must be settled."}));
    EXPECT_FALSE(verdict->canBeApproved());

    // Loan and charges both stand in the way here, and the refusal names the loan. Only when the
    // loan is returned does the charge refusal show.
    EXPECT_EQ(refusal([&] { return repository->approveClearance(q(m.id)); }),
              "Cannot approve clearance: user has active borrowed books that must be returned.");
    // Returns the loan directly in the database, limited to this member, and leaves the charges
    // open.
    staff->backend->sql("UPDATE public.loans SET status = 'RETURNED', return_date = now() WHERE user_id = $1",
                        {m.id});
    EXPECT_EQ(refusal([&] { return repository->approveClearance(q(m.id)); }),
              "Cannot approve clearance: user has unpaid charges or penalty fees that must be settled.");
    // A rejection refused for the same reason... is not refused: the backend rejects anyway.
    EXPECT_EQ(refusal([&] { return repository->rejectClearance(q(m.id), QStringLiteral("Dues open")); }),
              "<accepted>");
}

TEST_F(ClearanceRepositoryTest, ApprovalRejectionAndHistory)
{
    const Member m = staff->member("Leaving Member");
    const Member student = staff->member("Curious Student");
    // A second client, signed in as a student, sends the same request. It shows that the refusal
    // depends on who is signed in, not on the state of the member being cleared.
    auto studentClient = staff->signedIn(student.user);
    SupabaseClearanceRepository asStudent(studentClient.get());
    EXPECT_EQ(refusal([&] { return asStudent.approveClearance(q(m.id)); }),
              "Unauthorized: Administrator privileges are required to process clearance.");

    EXPECT_EQ(
        refusal([&] { return repository->rejectClearance(q(m.id), QStringLiteral("Card not returned")); }),
        "<accepted>");
    // The verdict is a snapshot, so it has to be read again after each decision to see the new
    // record.
    auto verdict = runTask(repository->checkEligibilityByUserId(q(m.id)));
    ASSERT_TRUE(verdict && verdict->latestClearance);
    EXPECT_EQ(verdict->latestClearance->status, ClearanceStatus::rejected);
    EXPECT_EQ(verdict->latestClearance->notes, QStringLiteral("Card not returned"));
    // A rejection is not final: the member has no open dues, so approval is still possible and
    // follows next.
    EXPECT_TRUE(verdict->canBeApproved());

    EXPECT_EQ(refusal([&] { return repository->approveClearance(q(m.id)); }), "<accepted>");
    verdict = runTask(repository->checkEligibilityByUserId(q(m.id)));
    ASSERT_TRUE(verdict && verdict->latestClearance);
    EXPECT_EQ(verdict->latestClearance->status, ClearanceStatus::approved);
    // The approver's name is that of the administrator whose client the fixture's repository uses.
    EXPECT_EQ(verdict->latestClearance->approvedByName, QStringLiteral("Desk Officer"));
    EXPECT_EQ(verdict->latestClearance->userLibraryId, q(m.libraryId));
    EXPECT_TRUE(verdict->latestClearance->completedAt);
    EXPECT_FALSE(verdict->canBeApproved());
    // Being approved is not a blocking reason. That is why the second attempt below gets a refusal
    // text of its own.
    EXPECT_TRUE(verdict->blockingReasons().isEmpty());
    EXPECT_EQ(refusal([&] { return repository->approveClearance(q(m.id)); }),
              "Clearance is already approved for this user.");

    struct Case {
        std::optional<ClearanceStatus> status;
        QList<ClearanceStatus> expected;
    };
    // No status and notInitiated both mean no filter. The approval came after the rejection and is
    // expected first, so the newest record leads. This member has nothing pending, hence the empty
    // list.
    const Case cases[] = {
        {std::nullopt, {ClearanceStatus::approved, ClearanceStatus::rejected}},
        {ClearanceStatus::notInitiated, {ClearanceStatus::approved, ClearanceStatus::rejected}},
        {ClearanceStatus::approved, {ClearanceStatus::approved}},
        {ClearanceStatus::rejected, {ClearanceStatus::rejected}},
        {ClearanceStatus::pending, {}},
    };
    // Searching by this member's Library ID keeps other members' records out, which is what lets
    // the lists be compared exactly.
    for (const Case &c : cases) {
        QList<ClearanceStatus> got;
        for (const ClearanceRecord &r :
             runTask(repository->fetchClearanceRecords(q(m.libraryId).toUpper(), c.status)))
            got << r.status;
        // The failure text shows the status as its number, or -1 for the case without one.
        EXPECT_EQ(got, c.expected) << (c.status ? int(*c.status) : -1);
    }
    // Names are not unique in the way Library IDs are, so other records may match too and only a
    // lower bound is checked.
    EXPECT_TRUE(
        runTask(repository->fetchClearanceRecords(QStringLiteral("leaving member"), std::nullopt)).size() >=
        2);
}

TEST_F(ClearanceRepositoryTest, BorrowerSearchFindsActiveMembersLiterally)
{
    // The underscore in the name is deliberate: in an SQL LIKE pattern it would stand for any
    // single character.
    const Member m = staff->member("Zed Quill_Fox");
    staff->member("Zed Quill Inactive", "STUDENT", false);
    SupabaseCirculationRepository circulation(staff->client.get(), AppCacheService::instance());
    auto names = [&](const QString &text) {
        QStringList out;
        for (const Profile &p : runTask(circulation.searchBorrowers(text)))
            out << p.fullName;
        return out;
    };
    // The inactive member's name matches this text as well, so the single result shows that
    // inactive accounts are left out. The leading space is trimmed.
    EXPECT_EQ(names(QStringLiteral(" zed quill")), QStringList{"Zed Quill_Fox"});
    EXPECT_EQ(names(q(m.libraryId).toUpper()), QStringList{"Zed Quill_Fox"});
    EXPECT_EQ(names(QStringLiteral("Quill_F")), QStringList{"Zed Quill_Fox"});
    // As a wildcard the percent sign would match Quill_Fox. Finding nothing shows that it is
    // compared as a plain character.
    EXPECT_EQ(names(QStringLiteral("Quill%Fox")), QStringList{});
    EXPECT_EQ(names(QStringLiteral("Desk Officer")), QStringList{}); // administrators never
    // A comma and a bracket can be syntax in a filter expression. As search text they must neither
    // raise an error nor match anyone.
    EXPECT_EQ(names(QStringLiteral("a,b)")), QStringList{});
    // Blank text finds nobody, where an unguarded search for an empty string would match every
    // name.
    EXPECT_EQ(names(QStringLiteral("  ")), QStringList{});
}

} // namespace
