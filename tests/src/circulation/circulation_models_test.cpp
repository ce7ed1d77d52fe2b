// Loan and reservation rows, the two status readers, the filters' copy rules and the staff
// messages of backend refusals.
#include "async/exception.h"
#include "backend_client/errors.h"
#include "features/admin/models/circulation_models.h"
#include "features/admin/repositories/circulation_repository.h"

#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// JSON rows written as text are decoded into loans and reservations, and the decoded values are
// compared with what the staff screens rely on. Loan cases go through loanRow(), which lays a few
// changed members over one complete row, so a case states only its difference. Statuses, filter
// copies and staff messages are checked by direct calls on small literal inputs. No backend or
// cache is involved and the tests share no state, so their order does not matter.
QJsonObject row(const QString &json)
{
    // Text that does not parse gives an empty object instead of an error, so a row meant to fail
    // has to be valid JSON for its case to prove anything.
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// A complete loan row with `extra` members added or replaced.
QJsonObject loanRow(const QString &extra = {})
{
    // The joined rows are nested: the title sits inside book_copies, and the borrower stands
    // beside it under profiles.
    QJsonObject base =
        row(R"({"id":"l1","accession_number":"PHY-0001","user_id":"u1","issued_by_admin_id":"a1",
                "issue_date":"2025-02-20T10:00:00Z","due_date":"2025-03-01T10:00:00Z","return_date":null,
                "status":"ACTIVE",
                "book_copies":{"accession_number":"PHY-0001","title_id":"t1","location":"R1","status":"ISSUED",
                  "book_titles":{"id":"t1","title":"Optics","author":"Hecht","price":10,"category_id":"c1"}},
                "profiles":{"id":"u1","library_id":"2025lib31","full_name":"Meera Nair","role":"STUDENT",
                  "is_active":true}})");
    if (!extra.isEmpty()) {
        const QJsonObject more = row(extra);
        // insert() replaces a member of the same name as a whole, at the top level only. An extra
        // with its own book_copies therefore drops the nested title too, which is how "copy
        // without title" gets a copy that has none.
        for (auto it = more.begin(); it != more.end(); ++it)
            base.insert(it.key(), it.value());
    }
    return base;
}

// Missing optional parts (due date, title, borrower) leave an empty optional, and odd status text
// reads as unknown. A missing or wrongly typed id, issuer, issue date or title id must fail the
// whole row.
TEST(Loan, RowsDecodeOrFailTheRead)
{
    struct Case {
        const char *label;
        QString extra;
        std::function<void(const Loan &)> check; // empty: the row must fail
    };
    // The UTC instant of the base row's due date. The first check captures it by reference, so it
    // has to be declared before the table.
    const QDateTime march = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    const Case cases[] = {
        {"full row",
         {},
         [&](const Loan &l) {
             EXPECT_EQ(l.status, LoanStatus::active);
             // A failed ASSERT leaves only this lambda, so the remaining rows of the table still
             // run.
             ASSERT_TRUE(l.dueDate);
             // Comparing in UTC keeps the result the same in whatever time zone the tests run; the
             // next check then pins that the stored value is in local time.
             EXPECT_EQ(l.dueDate->toUTC(), march);
             EXPECT_EQ(l.dueDate->timeSpec(), Qt::LocalTime);
             ASSERT_TRUE(l.bookTitle);
             EXPECT_EQ(l.bookTitle->title, "Optics");
             ASSERT_TRUE(l.profile);
             EXPECT_EQ(l.profile->fullName, "Meera Nair");
         }},
        {"no due date (faculty)", R"({"due_date":null})", [](const Loan &l) { EXPECT_FALSE(l.dueDate); }},
        {"returned in lower case", R"({"status":"returned","return_date":"2025-03-02T08:00:00Z"})",
         [](const Loan &l) {
             // The base row says ACTIVE in capitals, this one "returned" in small letters; both
             // must be recognised.
             EXPECT_EQ(l.status, LoanStatus::returned);
             EXPECT_TRUE(l.returnDate);
         }},
        {"other status text", R"({"status":"OVERDUE"})",
         [](const Loan &l) { EXPECT_EQ(l.status, LoanStatus::unknown); }},
        {"empty status", R"({"status":""})", [](const Loan &l) { EXPECT_EQ(l.status, LoanStatus::unknown); }},
        {"null status", R"({"status":null})",
         [](const Loan &l) { EXPECT_EQ(l.status, LoanStatus::unknown); }},
        {"copy without title", R"({"book_copies":{"accession_number":"PHY-0001","title_id":"t1"}})",
         [](const Loan &l) { EXPECT_FALSE(l.bookTitle); }},
        {"no borrower", R"({"profiles":null})", [](const Loan &l) { EXPECT_FALSE(l.profile); }},
        {"top-level title is not read",
         R"({"book_copies":null,"book_titles":{"id":"t","title":"x","author":"y"}})",
         [](const Loan &l) { EXPECT_FALSE(l.bookTitle); }},
        {"issuer null", R"({"issued_by_admin_id":null})", {}},
        {"issue date missing", R"({"issue_date":null})", {}},
        {"issue date not a time", R"({"issue_date":"yesterday"})", {}},
        {"id a number", R"({"id":7})", {}},
        {"copy object without title id", R"({"book_copies":{"accession_number":"PHY-0001"}})", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A case written with {} holds an empty std::function, which tests as false and selects
        // the branch that expects an exception.
        if (c.check)
            c.check(Loan::fromJson(loanRow(c.extra)));
        else
            EXPECT_THROW(Loan::fromJson(loanRow(c.extra)), pagora::Exception);
    }
}

// The queue position is not part of the row: it comes in as the second argument of fromJson() and
// must survive copyWith() unless a new one is given.
TEST(Reservation, RowsQueuePositionAndCopy)
{
    const QJsonObject r = row(
        R"({"id":"r1","title_id":"t1","user_id":"u1","request_date":"2025-02-20T10:00:00Z","status":"ready",
                "assigned_copy":"PHY-0001","expires_at":"2025-02-22T10:00:00Z",
                "book_titles":{"id":"t1","title":"Optics","author":"Hecht","price":10,"category_id":"c1"}})");
    const Reservation ready = Reservation::fromJson(r);
    EXPECT_EQ(ready.status, ReservationStatus::ready);
    EXPECT_EQ(ready.assignedCopy, QStringLiteral("PHY-0001"));
    ASSERT_TRUE(ready.expiresAt);
    // Decoded without a second argument, the position stays empty rather than becoming 0. The row
    // has no profiles member either, so the borrower is empty too.
    EXPECT_FALSE(ready.queuePosition);
    EXPECT_FALSE(ready.profile);
    ASSERT_TRUE(ready.bookTitle);

    EXPECT_EQ(Reservation::fromJson(r, 2).queuePosition, 2);
    // copyWith() without an argument keeps the 2; with 3 it replaces the position and leaves the
    // other fields, such as the assigned copy, as they were.
    EXPECT_EQ(Reservation::fromJson(r, 2).copyWith().queuePosition, 2);
    EXPECT_EQ(Reservation::fromJson(r, 2).copyWith(3).queuePosition, 3);
    EXPECT_EQ(Reservation::fromJson(r, 2).copyWith(3).assignedCopy, QStringLiteral("PHY-0001"));

    // The rows have, in turn, no request date, a null title id and a number where the assigned
    // copy's text belongs. Each must throw, and the row's text is printed if it does not.
    for (const char *broken :
         {R"({"id":"r","title_id":"t","user_id":"u"})",
          R"({"id":"r","title_id":null,"user_id":"u","request_date":"2025-02-20T10:00:00Z"})",
          R"({"id":"r","title_id":"t","user_id":"u","request_date":"2025-02-20T10:00:00Z",
                                   "assigned_copy":5})"})
        EXPECT_THROW(Reservation::fromJson(row(QString::fromUtf8(broken))), pagora::Exception) << broken;
}

// Reading ignores letter case and turns absent or unrecognised text into unknown. Going the other
// way, filterText() must still give a usable status for unknown.
TEST(CirculationStatus, TextsAndFilterTexts)
{
    EXPECT_EQ(LoanStatuses::fromString(QStringLiteral("Active")), LoanStatus::active);
    EXPECT_EQ(LoanStatuses::fromString(QStringLiteral("lost")), LoanStatus::lost);
    EXPECT_EQ(LoanStatuses::fromString(std::nullopt), LoanStatus::unknown);
    // For loans, unknown falls back to the active list; for reservations, further down, it falls
    // back to PENDING.
    EXPECT_EQ(LoanStatuses::filterText(LoanStatus::unknown), "ACTIVE");
    // Spelling is strict although case is not: "cancelled" is recognised, "CANCELED" with one L is
    // not.
    const std::pair<const char *, ReservationStatus> reservations[] = {
        {"pending", ReservationStatus::pending},
        {"READY", ReservationStatus::ready},
        {"Fulfilled", ReservationStatus::fulfilled},
        {"EXPIRED", ReservationStatus::expired},
        {"cancelled", ReservationStatus::cancelled},
        {"CANCELED", ReservationStatus::unknown},
        {"", ReservationStatus::unknown},
    };
    for (const auto &[text, status] : reservations)
        EXPECT_EQ(ReservationStatuses::fromString(QString::fromUtf8(text)), status) << text;
    EXPECT_EQ(ReservationStatuses::fromString(std::nullopt), ReservationStatus::unknown);
    EXPECT_EQ(ReservationStatuses::filterText(ReservationStatus::unknown), "PENDING");
    EXPECT_EQ(ReservationStatuses::filterText(ReservationStatus::cancelled), "CANCELLED");
}

// In copyWith() an empty argument means "keep the old value", so a separate flag is needed to
// clear the status. The fourth argument is the page.
TEST(CirculationFilters, CopyRules)
{
    LoanFilter onPage3 = LoanFilter().copyWith(QStringLiteral("optics"), LoanStatus::lost, false, 3);
    EXPECT_EQ(onPage3.searchQuery, "optics");
    EXPECT_EQ(onPage3.status, LoanStatus::lost);
    EXPECT_EQ(onPage3.page, 3);
    EXPECT_EQ(LoanFilter().status, LoanStatus::active);

    // The flag wins over a status passed in the same call: returned is given, yet the copy has no
    // status. The search text, passed as nullopt, is kept.
    const LoanFilter cleared = onPage3.copyWith(std::nullopt, LoanStatus::returned, true, 0);
    EXPECT_FALSE(cleared.status);
    EXPECT_EQ(cleared.searchQuery, "optics");
    EXPECT_EQ(onPage3.copyWith(std::nullopt, std::nullopt, false, 1).status, LoanStatus::lost);

    LoanFilter returnDialog;
    // A loan filter carries its page size into the copy, so a dialog showing 15 rows keeps 15 when
    // it moves to page 2.
    returnDialog.pageSize = 15;
    EXPECT_EQ(returnDialog.copyWith(std::nullopt, std::nullopt, false, 2).pageSize, 15);

    ReservationFilter wide;
    wide.pageSize = 50;
    EXPECT_FALSE(wide.status);
    const ReservationFilter copy = wide.copyWith(QStringLiteral("x"), ReservationStatus::ready, false, 1);
    // Unlike the loan filter, a reservation filter does not carry its page size over: 50 goes in
    // and the copy has 20.
    EXPECT_EQ(copy.pageSize, 20);
    EXPECT_EQ(copy.status, ReservationStatus::ready);
    EXPECT_FALSE(copy.copyWith(std::nullopt, ReservationStatus::ready, true, 0).status);
}

// Known refusals are found inside the backend's text and replaced by fixed sentences; other text
// is shown as it is, less a leading "Exception:".
TEST(SanitizeErrorMessage, FixedTextsThenTheTextItself)
{
    struct Case {
        const char *backend;
        const char *shown;
    };
    // Several rows fix the edges of the matching. Extra words around a known phrase do not matter,
    // but letter case does, so "book copy not found" stays unchanged. "Unauthorized" needs its
    // colon: with a full stop the copy message in the same text is chosen instead. "Exception:" is
    // removed with the spaces after it only at the start, not after "Note: ".
    const Case cases[] = {
        {"Student has reached maximum borrowing limit (2 active loans).",
         "Student has already reached the maximum limit of 2 active borrowed books."},
        {"Book copy not found.", "Book copy not found with this accession number."},
        {"Book is not available for issue.",
         "This book copy is not currently available for issue (may be already issued, damaged, or lost)."},
        {"Error: Book is reserved by another user. Try later",
         "This copy is currently reserved by another student or faculty member."},
        {"Target user not found or inactive.",
         "The selected borrower profile is inactive or does not exist."},
        {"Borrower account is inactive.", "The selected borrower profile is inactive or does not exist."},
        {"No active loan found for this book.", "No active loan was found for this book copy."},
        {"Cannot renew: another borrower has a pending reservation for this title.",
         "Cannot renew: another borrower has a pending reservation for this book title."},
        {"Borrower already has an active or ready reservation for this title.",
         "Borrower already has an active or ready reservation for this book title."},
        {"Administrators cannot reserve books.", "Administrators cannot reserve books."},
        {"Only active loans can be renewed.", "Only active loans can be renewed."},
        {"Only pending or ready reservations can be cancelled.",
         "Only pending or ready reservations can be cancelled."},
        {"Unauthorized: whatever",
         "Unauthorized: Administrator privileges are required to perform circulation operations."},
        {"Unauthorized. Book copy not found", "Book copy not found with this accession number."},
        {"book copy not found", "book copy not found"},
        {"Exception:   Damage charge amount cannot be negative.", "Damage charge amount cannot be negative."},
        {"Note: Exception: kept", "Note: Exception: kept"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SupabaseCirculationRepository::sanitizeErrorMessage(QString::fromUtf8(c.backend)),
                  QString::fromUtf8(c.shown))
            << c.backend;

    // A backend refusal is read by its message, anything else by its text form.
    const pagora::backend::PostgrestException refusal(
        QStringLiteral("Book copy is already recorded as lost."), QStringLiteral("P0001"), {}, {}, 400);
    // The code P0001 and the status 400 must not show up in the staff text.
    EXPECT_EQ(SupabaseCirculationRepository::sanitizeErrorMessage(refusal),
              "Book copy is already recorded as lost.");
    // An exception's text form begins with "Exception: ", as the repository tests show for
    // errorText(), and that prefix must be gone here.
    EXPECT_EQ(SupabaseCirculationRepository::sanitizeErrorMessage(pagora::Exception(QStringLiteral("Boom"))),
              "Boom");
}

} // namespace
