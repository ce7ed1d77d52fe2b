/*
 * Checks the plain data rules behind user management, without a dialog or a backend. Eligibility
 * rows are parsed from JSON and must either give the expected result or throw. The filter is
 * tested first as a value that is copied with changes, then through its notifier in a state
 * container, where a listener counts publications. The remaining tests cover the cleaning of error
 * texts and the check of a typed batch year.
 */
#include "async/exception.h"
#include "features/admin/models/user_management_models.h"
#include "features/admin/providers/users_provider.h"
#include "qt_print.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Text that doesn't parse as a JSON object yields an empty object, which the reader accepts as a
// refusal. A typing mistake in a row would therefore act like the "{}" case and not raise a parse
// error.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// When fails is true, expected is not looked at and the rows leave it empty.
struct EligibilityCase {
    const char *name;
    const char *row;
    bool fails;
    DeletionEligibilityResult expected;
};

class EligibilityReading : public ::testing::TestWithParam<EligibilityCase> {};

TEST_P(EligibilityReading, ReadsOrRefuses)
{
    const EligibilityCase &c = GetParam();
    if (c.fails) {
        EXPECT_THROW(DeletionEligibilityResult::fromJson(json(c.row)), pagora::Exception);
        return;
    }
    EXPECT_EQ(DeletionEligibilityResult::fromJson(json(c.row)), c.expected);
}

// Missing or null values are tolerated and a missing flag means refusal, but a value of the wrong
// type throws: "true" as text, 1 for a boolean, or 1.5 for a count. The case names become part of
// the test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, EligibilityReading,
    ::testing::Values(
        EligibilityCase{"allowed", R"({"can_delete":true,"reason":null})", false, {true, std::nullopt}},
        EligibilityCase{"refusedWithCounts",
                        R"({"can_delete":false,"reason":"Has loans","active_loans":2,"unpaid_charges":0,)"
                        R"("active_reservations":null,"has_history":true})",
                        false,
                        {false, QStringLiteral("Has loans")}},
        EligibilityCase{"emptyObjectIsRefusal", "{}", false, {false, std::nullopt}},
        EligibilityCase{"nullFlagIsRefusal", R"({"can_delete":null})", false, {false, std::nullopt}},
        EligibilityCase{"flagAsText", R"({"can_delete":"true"})", true, {}},
        EligibilityCase{"reasonAsNumber", R"({"can_delete":false,"reason":3})", true, {}},
        EligibilityCase{"fractionalCount", R"({"can_delete":true,"active_loans":1.5})", true, {}},
        EligibilityCase{"countAsText", R"({"can_delete":true,"unpaid_charges":"0"})", true, {}},
        EligibilityCase{"historyAsNumber", R"({"can_delete":true,"has_history":1})", true, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UsersFilterCopy, KeepsPageSizeAndAppliesClearsBeforeValues)
{
    UsersFilter f;
    f.searchQuery = QStringLiteral("ann");
    f.roleFilter = UserRole::student;
    f.isActiveFilter = true;
    f.pageSize = 25;

    const UsersFilter kept = f.copyWith(3);
    EXPECT_EQ(kept.page, 3);
    EXPECT_EQ(kept.searchQuery, QStringLiteral("ann"));
    EXPECT_EQ(kept.roleFilter, UserRole::student);
    EXPECT_EQ(kept.pageSize, 25);

    // Sets a new role and the clear flag together to fix which one wins: the role ends up empty,
    // not faculty. The active flag has no clear set, so its new value false is taken.
    UsersFilterChanges changes;
    changes.roleFilter = UserRole::faculty;
    changes.clearRole = true;
    changes.isActiveFilter = false;
    const UsersFilter cleared = f.copyWith(0, changes);
    EXPECT_EQ(cleared.roleFilter, std::nullopt);
    EXPECT_EQ(cleared.isActiveFilter, false);
    EXPECT_EQ(cleared.pageSize, 25);
}

TEST(ExceptionPrefixes, EveryOccurrenceIsRemoved)
{
    // Each prefix goes together with the space after it, so the words left over are separated by a
    // single space.
    EXPECT_EQ(withoutExceptionPrefixes(QStringLiteral("Exception: Exception: a Exception: b")),
              QStringLiteral("a b"));
    // Only the bare word: the backend client's class names stay readable.
    EXPECT_EQ(withoutExceptionPrefixes(QStringLiteral("NetworkException: down")),
              QStringLiteral("NetworkException: down"));
    EXPECT_EQ(withoutExceptionPrefixes(QStringLiteral("failed: Exception: x")), QStringLiteral("failed: x"));
}

// The filter publishes only real changes; every change but a page move goes back to page 0.
TEST(UsersFilterNotifier, PublishesOnlyRealChanges)
{
    pagora::state::Container c;
    // Registering the listener does not itself count, since the first setPage must bring this to
    // exactly 1.
    int published = 0;
    auto sub = c.listen(usersFilterProvider, [&](const UsersFilter &, const UsersFilter &) { ++published; });
    auto &n = c.notifier(usersFilterProvider);

    n.setPage(3);
    EXPECT_EQ(published, 1);
    // These four calls repeat what the filter already holds: no search text, no role, no active
    // flag and page 3. Going back to page 0 here would be wrong, which is why the page is checked
    // too.
    n.setSearchQuery(QString());
    n.setRole(std::nullopt);
    n.setIsActive(std::nullopt);
    n.setPage(3);
    EXPECT_EQ(published, 1) << "no change, nothing published";
    EXPECT_EQ(c.read(usersFilterProvider).page, 3);

    n.setRole(UserRole::faculty);
    EXPECT_EQ(published, 2);
    EXPECT_EQ(c.read(usersFilterProvider).page, 0);
    // Moves off page 0 first, so the search change has something to reset. The count goes from 2
    // to 3 for the page and to 4 for the text.
    n.setPage(2);
    n.setSearchQuery(QStringLiteral(" a"));
    EXPECT_EQ(c.read(usersFilterProvider).page, 0);
    n.setSearchQuery(QStringLiteral(" a"));
    EXPECT_EQ(published, 4) << "the same text again is no change (compared untrimmed)";
    n.setSearchQuery(QStringLiteral("a"));
    EXPECT_EQ(published, 5);
    // False is a filter value of its own and differs from no filter, so clearing the role
    // afterwards must leave it in place.
    n.setIsActive(false);
    n.setRole(std::nullopt);
    EXPECT_EQ(c.read(usersFilterProvider).isActiveFilter, false);
    EXPECT_EQ(c.read(usersFilterProvider).roleFilter, std::nullopt);

    n.reset();
    EXPECT_EQ(c.read(usersFilterProvider), UsersFilter{});
    // The first reset has something to undo, so the count is taken after it; only the second must
    // stay silent.
    const int afterReset = published;
    n.reset();
    EXPECT_EQ(published, afterReset);
}

TEST(BatchYearRule, Cases)
{
    struct Case {
        const char *name;
        QString text;
        std::optional<QString> error;
    };
    // An empty year is valid because the field is optional. The form is checked before the range,
    // so "25" gets the four-digit message and not the one for old years. The full-width digits are
    // digits in Unicode but must be refused, as only ASCII digits count. 1950 and 2026 are the two
    // ends of the range, with 1949 and 2027 just outside.
    const Case cases[] = {
        {"empty", QString(), std::nullopt},
        {"blank", QStringLiteral("   "), std::nullopt},
        {"trimmed", QStringLiteral(" 2025 "), std::nullopt},
        {"thisYear", QStringLiteral("2026"), std::nullopt},
        {"lowest", QStringLiteral("1950"), std::nullopt},
        {"twoDigits", QStringLiteral("25"), QStringLiteral("Must be a 4-digit year (e.g. 2026)")},
        {"letters", QStringLiteral("20a5"), QStringLiteral("Must be a 4-digit year (e.g. 2026)")},
        {"otherDigits", QStringLiteral("２０２５"), QStringLiteral("Must be a 4-digit year (e.g. 2026)")},
        {"future", QStringLiteral("2027"), QStringLiteral("Future years not allowed (max 2026)")},
        {"tooOld", QStringLiteral("1949"), QStringLiteral("Enter a valid year")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(batchYearError(c.text, 2026), c.error) << c.name;
}

} // namespace
