// Clearance rows, the verdict's two rules, the refusal texts and the loan rows clearance counts.
#include "async/exception.h"
#include "features/admin/models/circulation_models.h"
#include "features/admin/models/clearance_models.h"
#include "features/admin/repositories/clearance_repository.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Text that does not parse gives an empty object instead of an error. A typo in a literal would
// therefore look like a row with missing fields, so keep the broken rows below valid JSON.
QJsonObject row(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(ClearanceRecord, DecodesRowsAndRefusesBrokenOnes)
{
    const ClearanceRecord r = ClearanceRecord::fromJson(row(
        R"({"id":"k1","user_id":"u","status":"approved","started_at":"2026-03-05T09:00:00+00:00",
            "completed_at":"2026-03-06T10:30:00.5+00:00","approved_by_admin_id":null,"notes":"ok",
            "profiles":{"id":"u","library_id":"2025lib31","full_name":"Meera","role":"STUDENT",
            "department":"Physics","batch_year":null},"approver":{"id":"a","full_name":"Desk Officer"}})"));
    EXPECT_EQ(r.status, ClearanceStatus::approved);
    EXPECT_EQ(r.userLibraryId, QStringLiteral("2025lib31"));
    EXPECT_EQ(r.userDepartment, QStringLiteral("Physics"));
    EXPECT_FALSE(r.userBatchYear);
    EXPECT_EQ(r.approvedByName, QStringLiteral("Desk Officer"));
    ASSERT_TRUE(r.completedAt);
    // The fraction .5 is half a second, hence 500 ms. Comparing in UTC keeps the result the same
    // in whatever time zone the test runs.
    EXPECT_EQ(r.completedAt->toUTC(), QDateTime(QDate(2026, 3, 6), QTime(10, 30, 0, 500), Qt::UTC));

    // The lenient side of decoding: an unknown status falls back to notInitiated, an approver that
    // is not an object counts as absent, and a missing profile leaves the member's fields empty.
    const ClearanceRecord bare = ClearanceRecord::fromJson(row(
        R"({"id":"k2","user_id":"u","started_at":"2026-03-05T09:00:00Z","status":"CANCELLED","approver":5})"));
    EXPECT_EQ(bare.status, ClearanceStatus::notInitiated);
    EXPECT_FALSE(bare.completedAt);
    EXPECT_FALSE(bare.userFullName);
    EXPECT_FALSE(bare.approvedByName);

    // The strict side: a missing user_id, a null started_at, a date that does not parse, and
    // numbers where text belongs, also inside the joined profile. Such rows must throw and not
    // decode with gaps.
    const char *broken[] = {
        R"({"id":"k","started_at":"2026-03-05T09:00:00Z"})",
        R"({"id":"k","user_id":"u","started_at":null})",
        R"({"id":"k","user_id":"u","started_at":"2026-03-05T09:00:00Z","completed_at":"soon"})",
        R"({"id":"k","user_id":"u","started_at":"2026-03-05T09:00:00Z","notes":1})",
        R"({"id":"k","user_id":"u","started_at":"2026-03-05T09:00:00Z","approved_by_admin_id":7})",
        R"({"id":"k","user_id":"u","started_at":"2026-03-05T09:00:00Z","profiles":{"role":1}})",
    };
    for (const char *json : broken)
        EXPECT_ANY_THROW(ClearanceRecord::fromJson(row(json))) << json;
}

// Stored text is read in any case, and no text at all means notInitiated. That status has no
// stored text in the other direction, so it can't be written or filtered by.
TEST(ClearanceStatus, TextsAndLabels)
{
    EXPECT_EQ(ClearanceStatuses::fromString(QStringLiteral("Pending")), ClearanceStatus::pending);
    EXPECT_EQ(ClearanceStatuses::fromString(QStringLiteral("REJECTED")), ClearanceStatus::rejected);
    EXPECT_EQ(ClearanceStatuses::fromString(std::nullopt), ClearanceStatus::notInitiated);
    EXPECT_EQ(ClearanceStatuses::label(ClearanceStatus::pending), "Pending Review");
    EXPECT_EQ(ClearanceStatuses::label(ClearanceStatus::approved), "Approved & Cleared");
    EXPECT_EQ(ClearanceStatuses::label(ClearanceStatus::rejected), "Rejected / Blocked");
    EXPECT_EQ(ClearanceStatuses::label(ClearanceStatus::notInitiated), "Not Initiated");
    EXPECT_FALSE(ClearanceStatuses::storedText(ClearanceStatus::notInitiated));
}

// The smallest record that carries a status. Tests that need a name, a Library ID or a distinct id
// fill them in afterwards.
ClearanceRecord latest(ClearanceStatus status)
{
    ClearanceRecord r;
    r.id = QStringLiteral("k");
    r.status = status;
    return r;
}

TEST(ClearanceEligibility, ReasonsAndApproval)
{
    struct Case {
        const char *label;
        int loans;
        int charges;
        double amount;
        bool active;
        // Empty means that the member has no clearance record at all.
        std::optional<ClearanceStatus> newest;
        QStringList reasons;
        bool approvable;
    };
    const QString inactive = QStringLiteral("Borrower account is inactive in the system.");
    // Approval needs both an empty list of reasons and a newest record that is not approved. So
    // "already approved" has no reasons and still can't be approved, while a rejected or pending
    // record doesn't stand in the way. Reasons keep a fixed order: loans, charges, account. The
    // number of charges decides, not their sum: one charge of 0 still blocks, with an amount of
    // 0.00.
    const Case cases[] = {
        {"clear, never cleared", 0, 0, 0, true, std::nullopt, {}, true},
        {"clear, rejected before", 0, 0, 0, true, ClearanceStatus::rejected, {}, true},
        {"clear, pending", 0, 0, 0, true, ClearanceStatus::pending, {}, true},
        {"already approved", 0, 0, 0, true, ClearanceStatus::approved, {}, false},
        {"one loan", 1, 0, 0, true, std::nullopt, {"1 active loan must be returned."}, false},
        {"three loans", 3, 0, 0, true, std::nullopt, {"3 active loans must be returned."}, false},
        {"charges",
         0,
         2,
         75.5,
         true,
         std::nullopt,
         {"\u20B975.50 in outstanding charges must be settled."},
         false},
        {"a zero charge still counts",
         0,
         1,
         0,
         true,
         std::nullopt,
         {"\u20B90.00 in outstanding charges must be settled."},
         false},
        {"inactive with a loan",
         1,
         0,
         0,
         false,
         std::nullopt,
         {"1 active loan must be returned.", inactive},
         false},
        {"all three",
         2,
         1,
         10,
         false,
         ClearanceStatus::approved,
         {"2 active loans must be returned.", "\u20B910.00 in outstanding charges must be settled.",
          inactive},
         false},
    };
    for (const Case &c : cases) {
        ClearanceEligibility e;
        e.profile.isActive = c.active;
        e.activeLoanCount = c.loans;
        e.unpaidChargeCount = c.charges;
        e.unpaidAmount = c.amount;
        // Left unset for an empty case, so the verdict is also tried without any earlier record.
        if (c.newest)
            e.latestClearance = latest(*c.newest);
        EXPECT_EQ(e.blockingReasons(), c.reasons) << c.label;
        EXPECT_EQ(e.canBeApproved(), c.approvable) << c.label;
    }
}

// The order of the checks matters here, because one backend message can match more than one rule
// and the first match decides what is shown.
TEST(ClearanceErrors, MappedInOrder)
{
    struct Case {
        QString text;
        QString shown;
    };
    // The first text matches although a code stands before it. The second holds both the loan and
    // the charge phrase, and the loan rule wins. The fourth differs from the loan phrase only in
    // its small "u" and passes unchanged, so matching is case-sensitive. "Exception:" is cut
    // together with the spaces after it, but only at the start of the text: "Note: Exception:
    // kept" stays whole.
    const Case cases[] = {
        {"P0001: User has unpaid charges that must be settled before clearance.",
         "Cannot approve clearance: user has unpaid charges or penalty fees that must be settled."},
        {"User has active loans and User has unpaid charges",
         "Cannot approve clearance: user has active borrowed books that must be returned."},
        {"Unauthorized: whatever",
         "Unauthorized: Administrator privileges are required to process clearance."},
        {"user has active loans", "user has active loans"},
        {"Exception:   Rejection reason is required.", "Rejection reason is required."},
        {"Note: Exception: kept", "Note: Exception: kept"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SupabaseClearanceRepository::sanitizeClearanceError(c.text), c.shown)
            << c.text.toStdString();
    // An exception object can be passed as well as text, and its message comes out without any
    // type name around it.
    EXPECT_EQ(SupabaseClearanceRepository::sanitizeClearanceError(pagora::Exception(QStringLiteral("Boom"))),
              "Boom");
}

TEST(ClearanceSearch, NameOrLibraryIdInAnyCase)
{
    ClearanceRecord a = latest(ClearanceStatus::approved);
    a.id = QStringLiteral("a");
    a.userFullName = QStringLiteral("Meera Nair");
    a.userLibraryId = QStringLiteral("2025lib31");
    // This record has neither a name nor a Library ID. Searching must cope with both being empty,
    // and only an empty query finds it.
    ClearanceRecord bare = latest(ClearanceStatus::pending);
    bare.id = QStringLiteral("b");
    const QList<ClearanceRecord> all{a, bare};
    // Collects the ids in the order of the result, so the comparisons also check that searching
    // keeps the order of the list.
    auto ids = [&](const QString &q) {
        QStringList out;
        for (const ClearanceRecord &r : SupabaseClearanceRepository::applySearch(all, q))
            out << r.id;
        return out;
    };
    // The query is trimmed and its case ignored: " LIB31 " becomes lib31, which is found inside
    // 2025lib31. A match anywhere in the field is enough.
    EXPECT_EQ(ids(QStringLiteral(" LIB31 ")), QStringList{"a"});
    EXPECT_EQ(ids(QStringLiteral("mEERA")), QStringList{"a"});
    EXPECT_EQ(ids(QStringLiteral("")), (QStringList{"a", "b"}));
    EXPECT_EQ(ids(QStringLiteral("zz")), QStringList{});
}

TEST(Loan, DecodesTheRowsClearanceCounts)
{
    // The title sits two levels down, inside the joined copy, and is expected directly on the
    // loan. No profile was joined, so that one stays empty.
    const Loan loan = Loan::fromJson(row(
        R"({"id":"l","accession_number":"PHY-1","user_id":"u","issued_by_admin_id":"a",
            "issue_date":"2025-02-20T10:00:00Z","due_date":"2025-03-01T10:00:00Z","return_date":null,
            "status":"returned","book_copies":{"accession_number":"PHY-1","title_id":"t","status":"ISSUED",
            "book_titles":{"id":"t","title":"Optics","author":"Hecht","price":10}}})"));
    // The status is taken from the row's own text, in small letters here, even though return_date
    // is null. The two are not checked against each other.
    EXPECT_EQ(loan.status, LoanStatus::returned);
    ASSERT_TRUE(loan.dueDate);
    EXPECT_EQ(loan.dueDate->toUTC(), QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
    EXPECT_FALSE(loan.returnDate);
    ASSERT_TRUE(loan.bookTitle);
    EXPECT_EQ(loan.bookTitle->title, "Optics");
    EXPECT_FALSE(loan.profile);

    // A status text outside the known set decodes to unknown and doesn't throw. As a filter,
    // unknown then falls back to ACTIVE.
    EXPECT_EQ(LoanStatuses::fromString(QStringLiteral("OVERDUE")), LoanStatus::unknown);
    EXPECT_EQ(LoanStatuses::filterText(LoanStatus::unknown), "ACTIVE");
    // A null issuing administrator, a missing issue date, and a joined copy with nothing but its
    // accession number. Once a copy is present, it has to be complete for the loan to decode.
    const char *broken[] = {
        R"({"id":"l","accession_number":"A","user_id":"u","issued_by_admin_id":null,"issue_date":"2025-01-01T00:00:00Z"})",
        R"({"id":"l","accession_number":"A","user_id":"u","issued_by_admin_id":"a"})",
        R"({"id":"l","accession_number":"A","user_id":"u","issued_by_admin_id":"a","issue_date":"2025-01-01T00:00:00Z",
            "book_copies":{"accession_number":"A"}})",
    };
    for (const char *json : broken)
        EXPECT_ANY_THROW(Loan::fromJson(row(json))) << json;
}

} // namespace
