/*
 * Pins down the dates and texts that go on library cards. The first test passes member profiles
 * through the registration date, the expiry date and the formatting in turn, so a wrong
 * registration date also shows up as a wrong expiry. The second compares the QR payload, file
 * names and role labels as exact strings. The clock is fixed, so the results don't depend on the
 * day the tests run.
 */
#include "features/admin/utils/library_id_card_generator.h"
#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

namespace Card = LibraryIdCardGenerator;

// Handed in as the current time, so the case that falls back to today can expect 10 June 2026.
const QDateTime now(QDate(2026, 6, 10), QTime(9, 30), Qt::LocalTime);

Profile profile(const char *libraryId, std::optional<QString> batch, std::optional<QDate> created)
{
    Profile p;
    p.libraryId = QString::fromLatin1(libraryId);
    p.batchYear = std::move(batch);
    // Without a date, createdAt keeps its default value, which is how a case expresses a profile
    // with no creation time.
    if (created)
        p.createdAt = QDateTime(*created, QTime(14, 5), Qt::LocalTime);
    return p;
}

TEST(CardDates, RegistrationAndExpiry)
{
    struct Case {
        const char *name;
        Profile member;
        QDate registered;
        QString expiry;
    };
    // A usable batch year gives the year, and the creation date gives month and day: batch 2024
    // with 15 Aug 2023 becomes 15 Aug 2024. Without a usable batch the creation date counts, then
    // 1 January of the year leading the library ID, then today. Expiry is two years later, and 29
    // February becomes the 28th when the target year has no such day.
    const Case cases[] = {
        {"batchTakesCreatedDay", profile("2024lib01", QStringLiteral("2024-2028"), QDate(2023, 8, 15)),
         QDate(2024, 8, 15), QStringLiteral("15 Aug 2026")},
        {"batchWithoutCreated", profile("x", QStringLiteral(" 2024 "), std::nullopt), QDate(2024, 1, 1),
         QStringLiteral("01 Jan 2026")},
        {"batchOutOfRangeIgnored", profile("2026lib01", QStringLiteral("1999"), QDate(2025, 3, 5)),
         QDate(2025, 3, 5), QStringLiteral("05 Mar 2027")},
        {"wordBeforeYearFallsThrough", profile("2026lib01", QStringLiteral("Batch 2024"), std::nullopt),
         QDate(2026, 1, 1), QStringLiteral("01 Jan 2028")},
        {"libraryIdYear", profile("2026lib01", std::nullopt, std::nullopt), QDate(2026, 1, 1),
         QStringLiteral("01 Jan 2028")},
        {"facultyWithNothingIsToday", profile("fac07", std::nullopt, std::nullopt), QDate(2026, 6, 10),
         QStringLiteral("10 Jun 2028")},
        {"leapDayExpiresOn28th", profile("fac07", std::nullopt, QDate(2024, 2, 29)), QDate(2024, 2, 29),
         QStringLiteral("28 Feb 2026")},
        {"leapDayIntoLeapYearKeeps29th", profile("fac07", std::nullopt, QDate(2028, 2, 29)),
         QDate(2028, 2, 29), QStringLiteral("28 Feb 2030")},
        {"leapDayCreatedNonLeapBatch", profile("2025lib01", QStringLiteral("2025"), QDate(2024, 2, 29)),
         QDate(2025, 2, 28), QStringLiteral("28 Feb 2027")},
        {"leapDayCreatedLeapBatch", profile("2028lib01", QStringLiteral("2028"), QDate(2024, 2, 29)),
         QDate(2028, 2, 29), QStringLiteral("28 Feb 2030")},
    };
    for (const Case &c : cases) {
        const QDateTime registered = Card::getAuthoritativeRegistrationDate(c.member, now);
        EXPECT_EQ(registered.date(), c.registered) << c.name;
        EXPECT_EQ(Card::formatExpiryDate(Card::calculateExpiryDate(registered.date())), c.expiry) << c.name;
    }
}

TEST(CardRules, PayloadFileNamesAndRole)
{
    EXPECT_EQ(Card::generateQrPayload(QStringLiteral("2026lib01")),
              QStringLiteral("{\"lib_id\":\"2026lib01\"}"));
    // The nine-character ID plus 13 characters of JSON around it, so a stray space or newline
    // would fail here.
    EXPECT_EQ(Card::generateQrPayload(QStringLiteral("2026lib01")).size(), 22);
    EXPECT_EQ(Card::generateQrPayload(QStringLiteral("  2026lib01\n")),
              Card::generateQrPayload(QStringLiteral("2026lib01")));
    EXPECT_EQ(Card::generateQrPayload(QStringLiteral("a\"b\\c")),
              QStringLiteral("{\"lib_id\":\"a\\\"b\\\\c\"}"));

    EXPECT_EQ(Card::generateIndividualFileName(QStringLiteral("2026lib01")),
              QStringLiteral("Vesko_ID_Card_2026lib01.pdf"));
    // The dot, space, slashes and é each become one underscore and runs are not collapsed, so the
    // five characters after "c" give five underscores.
    EXPECT_EQ(Card::generateIndividualFileName(QStringLiteral("a.b c/../é")),
              QStringLiteral("Vesko_ID_Card_a_b_c_____.pdf"));
    EXPECT_EQ(Card::generateBulkFileName(QDate(2026, 3, 5)),
              QStringLiteral("Vesko_Bulk_ID_Cards_2026-03-05.pdf"));

    EXPECT_EQ(Card::roleLabel(UserRole::student), QStringLiteral("STUDENT"));
    for (UserRole r : {UserRole::faculty, UserRole::admin, UserRole::unknown})
        EXPECT_EQ(Card::roleLabel(r), QStringLiteral("FACULTY"));
}

} // namespace
