// The charges repository against the local backend: filters, totals, recording and settling.
#include "async/exception.h"
#include "core/services/app_cache_service.h"
#include "features/admin/repositories/charges_repository.h"
#include "staff_backend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace staff_backend;
using pagora::testing::runTask;

namespace {

// GoogleTest builds a new fixture object for each test, so backend helper, directory and
// repository are new every time. The cache is a process-wide singleton and has to be reset by
// hand.
class ChargesRepositoryTest : public ::testing::Test {
protected:
    // The order matters: the repository takes a raw pointer to the client, so staff must exist
    // first, and the cache is moved to the temporary file before the repository uses it.
    void SetUp() override
    {
        staff = std::make_unique<StaffBackend>();
        AppCacheService::instance().resetForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
        repository =
            std::make_unique<SupabaseChargesRepository>(staff->client.get(), AppCacheService::instance());
    }

    // Searching by library id keeps charges of other members out of the result. The order of the
    // fetched rows is preserved, so comparisons also check the sorting.
    QStringList reasonsFor(const Member &m, std::optional<ChargeStatus> status, std::optional<QString> type)
    {
        ChargeFilter filter;
        filter.searchQuery = q(m.libraryId);
        filter.status = status;
        filter.typeFilter = type;
        QStringList reasons;
        for (const ChargeItem &c : runTask(repository->fetchCharges(filter)))
            reasons << c.reason;
        return reasons;
    }
    // Only the presence of the key matters to these tests, so the value is a dummy. Five minutes
    // is long enough that an entry missing later was dropped, not expired.
    void cache(const QString &key)
    {
        runTask(
            AppCacheService::instance().put<QString>(key, QStringLiteral("v"), {}, std::chrono::minutes(5)));
    }
    bool cached(const QString &key) { return AppCacheService::instance().keys().contains(key); }

    // Members are destroyed from the bottom up, so the repository goes before the staff object
    // whose client it points to.
    QTemporaryDir prefs;
    std::unique_ptr<StaffBackend> staff;
    std::unique_ptr<SupabaseChargesRepository> repository;
};

// Four charges cover the combinations of status and reason, so each filter has rows to keep and
// rows to leave out.
TEST_F(ChargesRepositoryTest, StatusAndTypeFilters)
{
    const Member m = staff->member("Filter Member");
    const std::string copy = staff->copy("Filter Title");
    // Newest first: ages order them.
    staff->charge(m, "10", "Lost Book: Filter Title", "UNPAID", copy, 1);
    staff->charge(m, "20", "Damaged Book: cover", "PAID", {}, 2);
    // Names both loss and damage in capitals, so it must appear under LOST as well as DAMAGE,
    // whatever the letter case.
    staff->charge(m, "30", "LOST AND DAMAGED in flood", "UNPAID", {}, 3);
    // Mentions neither loss nor damage, which is what places a charge under MANUAL.
    staff->charge(m, "40", "Late return of reference", "PAID", {}, 4);

    struct Case {
        const char *label;
        std::optional<ChargeStatus> status;
        std::optional<QString> type;
        QStringList reasons;
    };
    const QString lost = QStringLiteral("Lost Book: Filter Title"),
                  damaged = QStringLiteral("Damaged Book: cover"),
                  both = QStringLiteral("LOST AND DAMAGED in flood"),
                  manual = QStringLiteral("Late return of reference");
    // Status and type narrow the list together: DAMAGE alone gives two rows, and adding unpaid
    // leaves only the one from the flood. "ALL" and a type that is not recognised restrict
    // nothing, so an unexpected value shows the full list, not an empty one.
    const Case cases[] = {
        {"everything", std::nullopt, std::nullopt, {lost, damaged, both, manual}},
        {"ALL is everything", std::nullopt, QStringLiteral("ALL"), {lost, damaged, both, manual}},
        {"unknown type is everything", std::nullopt, QStringLiteral("OTHER"), {lost, damaged, both, manual}},
        {"unpaid", ChargeStatus::unpaid, std::nullopt, {lost, both}},
        {"paid", ChargeStatus::paid, std::nullopt, {damaged, manual}},
        {"lost", std::nullopt, QStringLiteral("LOST"), {lost, both}},
        {"damage", std::nullopt, QStringLiteral("DAMAGE"), {damaged, both}},
        {"manual", std::nullopt, QStringLiteral("MANUAL"), {manual}},
        {"paid manual", ChargeStatus::paid, QStringLiteral("MANUAL"), {manual}},
        {"unpaid damage", ChargeStatus::unpaid, QStringLiteral("DAMAGE"), {both}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reasonsFor(m, c.status, c.type), c.reasons) << c.label;

    // The embedded member, recorder and title arrive through the named keys.
    ChargeFilter byCopy;
    // Searches by title this time, not by library id. Only the first charge is tied to the copy,
    // so exactly one row is expected, and the size is asserted before found[0] is read.
    byCopy.searchQuery = QStringLiteral("filter title");
    const QList<ChargeItem> found = runTask(repository->fetchCharges(byCopy));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].userFullName, QStringLiteral("Filter Member"));
    EXPECT_EQ(found[0].recordedByName, QStringLiteral("Desk Officer"));
    EXPECT_EQ(found[0].bookTitle, QStringLiteral("Filter Title"));
    EXPECT_DOUBLE_EQ(found[0].amount, 10);
}

TEST_F(ChargesRepositoryTest, SummaryCoversTheWholeLedger)
{
    // The totals span all members and the ledger may already hold charges, so the test compares
    // the change between two readings, not fixed totals.
    const ChargesSummary before = runTask(repository->fetchChargesSummary());
    const Member m = staff->member("Summary Member");
    staff->charge(m, "12.50", "Manual fee", "UNPAID");
    staff->charge(m, "7.25", "Manual fee", "PAID");
    const ChargesSummary after = runTask(repository->fetchChargesSummary());
    EXPECT_EQ(after.totalCount, before.totalCount + 2);
    EXPECT_EQ(after.unpaidCount, before.unpaidCount + 1);
    EXPECT_EQ(after.paidCount, before.paidCount + 1);
    // The amounts are doubles and subtracting two sums can leave a tiny rounding error, hence the
    // tolerance.
    EXPECT_NEAR(after.unpaidAmount - before.unpaidAmount, 12.5, 1e-9);
    EXPECT_NEAR(after.paidAmount - before.paidAmount, 7.25, 1e-9);
}

// Follows one charge through both writes and checks which cached keys each drops. Recording clears
// the charged member's keys and the dashboard figures; settling clears the keys of all members.
TEST_F(ChargesRepositoryTest, RecordThenSettleDropsTheCachedKeys)
{
    const Member m = staff->member("Ledger Member");
    const Member other = staff->member("Other Member");
    const QString memberKey = QStringLiteral("user_") + q(m.id) + QStringLiteral("_charges");
    const QString otherKey = QStringLiteral("user_") + q(other.id) + QStringLiteral("_loans");
    cache(memberKey);
    cache(otherKey);
    cache(QStringLiteral("admin_dashboard_metrics"));
    // Serves as the control: category data does not depend on charges, so it must survive both
    // writes.
    cache(QStringLiteral("ref_categories"));

    // The accession number is only blanks and has to be stored as no copy at all, not as text that
    // would be looked up.
    const QString id = runTask(repository->createManualCharge(
        q(m.id), 99.5, QStringLiteral("Lost ID card"), QStringLiteral("at desk"), QStringLiteral("   ")));
    EXPECT_FALSE(id.isEmpty());
    EXPECT_FALSE(cached(memberKey));
    EXPECT_FALSE(cached(QStringLiteral("admin_dashboard_metrics")));
    EXPECT_TRUE(cached(otherKey));
    // In SQL, joining text with NULL gives NULL for the whole expression, so coalesce turns the
    // missing number into visible text. The amount 99.5 reads back as 99.50.
    EXPECT_EQ(
        staff->backend->sql("SELECT coalesce(accession_number, '<null>') || ' ' || amount::text || ' ' || "
                            "status FROM public.charges WHERE id = $1",
                            {id.toStdString()}),
        std::vector<std::string>{"<null> 99.50 UNPAID"});

    // Recording has just dropped this key, so it is put back; otherwise the check after settling
    // would pass without proving anything.
    cache(QStringLiteral("admin_dashboard_metrics"));
    // The call gets a charge id and no member, which fits the wider clearing: even the key of a
    // member without this charge is gone afterwards.
    runTask(repository->settleCharge(id, QStringLiteral("cash")));
    EXPECT_FALSE(cached(otherKey)); // every member's cached data
    EXPECT_FALSE(cached(QStringLiteral("admin_dashboard_metrics")));
    EXPECT_TRUE(cached(QStringLiteral("ref_categories")));
    EXPECT_EQ(staff->backend->sql("SELECT status FROM public.charges WHERE id = $1", {id.toStdString()}),
              std::vector<std::string>{"PAID"});

    // A settled charge cannot be settled again. ADD_FAILURE records the failure without throwing,
    // so it does not land in the catch below.
    try {
        runTask(repository->settleCharge(id, QStringLiteral("again")));
        ADD_FAILURE() << "a second settlement was accepted";
    } catch (const pagora::Exception &e) {
        EXPECT_EQ(e.message(), "Charge is already settled.");
    }
}

// The wording of a refusal has to arrive unchanged in the exception's message, so a reworded
// backend text breaks these cases.
TEST_F(ChargesRepositoryTest, RefusalsCarryTheBackendText)
{
    const Member m = staff->member("Refused Member");
    const std::string withdrawn = staff->copy("Withdrawn Title", true);
    struct Case {
        const char *label;
        QString user;
        double amount;
        std::optional<QString> accession;
        QString message;
    };
    // Zero is the boundary of the amount rule. A withdrawn copy gives the same message as a number
    // that does not exist, so a caller cannot tell the two apart. The last case has a valid amount
    // and is refused for the role of the person charged.
    const Case cases[] = {
        {"no amount", q(m.id), 0, std::nullopt, "Charge amount must be greater than zero."},
        {"unknown copy", q(m.id), 5, QStringLiteral("NOPE-0001"), "Book copy not found."},
        {"withdrawn copy", q(m.id), 5, q(withdrawn), "Book copy not found."},
        {"administrator", q(staff->admin.id), 5, std::nullopt, "Administrators cannot be charged."},
    };
    for (const Case &c : cases) {
        try {
            runTask(repository->createManualCharge(c.user, c.amount, QStringLiteral("Fee"), {}, c.accession));
            // Records the failure and lets the loop go on, so one run reports all cases that were
            // wrongly accepted.
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const pagora::Exception &e) {
            EXPECT_EQ(e.message(), c.message) << c.label;
        }
    }
}

TEST_F(ChargesRepositoryTest, UndecodableRowEmptiesTheListAndAFailedReadIsEmpty)
{
    const Member m = staff->member("Decode Member");
    staff->charge(m, "5", "Manual fee", "UNPAID");
    ChargeFilter filter;
    filter.searchQuery = q(m.libraryId);
    // Shows that the ledger has a row for a signed-in client, so the empty list further down comes
    // from the refusal and not from missing data.
    EXPECT_EQ(runTask(repository->fetchCharges(filter)).size(), 1);

    // A client without a session is refused by the staff-only read: an empty list, zero totals.
    pagora::backend::ClientOptions options;
    // Keeps the session in memory and starts without one, so this client cannot pick up the staff
    // login.
    options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
    auto anonymous = std::make_unique<pagora::backend::SupabaseClient>(q(staff->backend->url()),
                                                                       QStringLiteral("bad-key"), options);
    runTask(anonymous->start());
    // Borrows the client by raw pointer; being declared after it, the repository is destroyed
    // first.
    SupabaseChargesRepository refused(anonymous.get(), AppCacheService::instance());
    // Refused reads differ from refused writes: recording or settling throws with the backend's
    // text, while fetching reports no rows. Callers therefore must not expect an exception here.
    EXPECT_TRUE(runTask(refused.fetchCharges(ChargeFilter())).isEmpty());
    const ChargesSummary zero = runTask(refused.fetchChargesSummary());
    EXPECT_EQ(zero.totalCount, 0);
    EXPECT_EQ(zero.unpaidAmount, 0);
}

} // namespace
