/*
 * Checks the plain values behind the sign-in without any backend: role texts, profile rows and the
 * state built from them. Small JSON rows are decoded into profiles, written out again and
 * compared, which fixes the rules for missing, null and wrongly typed columns. The state tests
 * then build on such profiles and users to show what a copy keeps or drops and which fields decide
 * equality. The helpers at the top make the smallest objects these tests need.
 */
#include "async/exception.h"
#include "features/auth/models/auth_state.h"
#include "features/auth/models/profile.h"
#include "features/auth/models/user_role.h"
#include "qt_print.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Text that does not parse gives an empty object and no error, so a typing mistake in a test row
// would show up as a profile made of defaults.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

pagora::backend::User user(const QString &id)
{
    return pagora::backend::User{QJsonObject{{QStringLiteral("id"), id}}};
}

// Fields other than the id and the name stay at their defaults. The name can be varied because
// equality of states must not depend on it.
Profile profile(const QString &id, const QString &name = QStringLiteral("A"))
{
    Profile p;
    p.id = id;
    p.fullName = name;
    return p;
}

} // namespace

TEST(UserRoleTest, MatchesKnownTextsWithoutRegardToCase)
{
    // Case is ignored but blanks are not: "Student" matches while " admin" with its leading blank
    // does not. An unlisted role such as LIBRARIAN falls back to unknown and raises no error.
    const struct {
        const char *text;
        UserRole role;
    } cases[] = {
        {"admin", UserRole::admin},     {"Student", UserRole::student},   {"FACULTY", UserRole::faculty},
        {" admin", UserRole::unknown},  {"LIBRARIAN", UserRole::unknown}, {"", UserRole::unknown},
        {"UNKNOWN", UserRole::unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UserRoles::fromString(QString::fromUtf8(c.text)), c.role) << c.text;
}

TEST(ProfileTest, MissingColumnsTakeTheirDefaults)
{
    // An absent column and a null one are treated alike: department is null here, created_at is
    // missing, and neither has a value.
    const Profile p = Profile::fromJson(json(R"({"id":"u1","library_id":"s-1","department":null})"));
    EXPECT_EQ(p.id, "u1");
    EXPECT_EQ(p.fullName, "");
    EXPECT_EQ(p.role, UserRole::unknown);
    EXPECT_FALSE(p.isActive);
    EXPECT_FALSE(p.requiresPasswordChange);
    EXPECT_FALSE(p.department.has_value());
    EXPECT_FALSE(p.createdAt.has_value());
}

TEST(ProfileTest, PasswordChangeFlagFromRowWinsOverFallback)
{
    // A true or false in the row decides, even against the fallback. A null or missing column
    // leaves it to the fallback, and without one the flag is false.
    const struct {
        const char *row;
        std::optional<bool> fallback;
        bool expected;
    } cases[] = {
        {R"({"requires_password_change":true})", false, true},
        {R"({"requires_password_change":false})", true, false},
        {R"({})", true, true},
        {R"({"requires_password_change":null})", true, true},
        {R"({})", std::nullopt, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Profile::fromJson(json(c.row), c.fallback).requiresPasswordChange, c.expected) << c.row;
}

TEST(ProfileTest, CreationTimeFromFirstPresentColumn)
{
    const Profile fromRegistered = Profile::fromJson(json(R"({"registered_at":"2024-03-01T08:00:00Z"})"));
    ASSERT_TRUE(fromRegistered.createdAt.has_value());
    EXPECT_EQ(fromRegistered.createdAt->toUTC(), QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC));
    // The instant is compared in UTC above; this checks separately that the value is kept in local
    // time.
    EXPECT_EQ(fromRegistered.createdAt->timeSpec(), Qt::LocalTime);

    // Text that is no date gives none; later columns are not consulted.
    const Profile bad =
        Profile::fromJson(json(R"({"created_at":"yesterday","registered_at":"2024-03-01T08:00:00Z"})"));
    EXPECT_FALSE(bad.createdAt.has_value());
}

TEST(ProfileTest, WrongColumnTypesFailTheDecoding)
{
    // Each row has a single column of the wrong type, so each one alone must make the decoding
    // fail. Nothing is converted: the number 1 is not taken for true.
    for (const char *row : {R"({"batch_year":2024})", R"({"is_active":"yes"})", R"({"full_name":{}})",
                            R"({"requires_password_change":1})"})
        EXPECT_THROW(Profile::fromJson(json(row)), pagora::Exception) << row;
}

TEST(ProfileTest, ToJsonWritesEveryKeyAndRoundTrips)
{
    const Profile p = Profile::fromJson(
        json(R"({"id":"u1","library_id":"s-1","full_name":"Ann","role":"librarian","is_active":true})"));
    const QJsonObject o = p.toJson();
    // The role text "librarian" is not kept. It became unknown on reading and is written back as
    // UNKNOWN.
    EXPECT_EQ(o.value("role").toString(), "UNKNOWN");
    // A missing creation time leaves its key out, while other empty columns are written as null.
    // For an absent key value() gives undefined, which isNull() does not accept, so the loop also
    // proves that those keys exist.
    EXPECT_FALSE(o.contains("created_at"));
    for (const char *key : {"department", "batch_year"})
        EXPECT_TRUE(o.value(QLatin1String(key)).isNull()) << key;

    // The fraction of 250 milliseconds is there so that a time written in whole seconds would
    // break the round trip.
    const Profile dated = Profile::fromJson(json(R"({"id":"u2","created_at":"2024-03-01T08:00:00.250Z"})"));
    EXPECT_EQ(Profile::fromJson(dated.toJson()), dated);
}

TEST(AuthStateTest, CopyNeverCarriesMessageOrDropsUser)
{
    const AuthState failed{AuthStatus::error, user(QStringLiteral("u1")), profile(QStringLiteral("u1")),
                           QStringLiteral("boom")};
    // Only the status is given, and the message "boom" is gone from the copy while user and
    // profile stay. A message has to be passed again each time it should survive.
    const AuthState copy = failed.copyWith({.status = AuthStatus::authenticating});
    EXPECT_EQ(copy.status, AuthStatus::authenticating);
    EXPECT_FALSE(copy.errorMessage.has_value());
    ASSERT_TRUE(copy.user.has_value());
    EXPECT_EQ(copy.user->id(), "u1");
    EXPECT_TRUE(copy.profile.has_value());

    // The clearing flag wins over a message given in the same call, so "x" does not appear.
    const AuthState cleared =
        failed.copyWith({.errorMessage = QStringLiteral("x"), .clearProfile = true, .clearError = true});
    EXPECT_FALSE(cleared.profile.has_value());
    EXPECT_FALSE(cleared.errorMessage.has_value());
}

TEST(AuthStateTest, EqualityComparesIdsStatusAndMessage)
{
    // The two profiles share the id u1 and differ in name only. Equal states must also have equal
    // hashes.
    const AuthState a{AuthStatus::authenticated, user(QStringLiteral("u1")),
                      profile(QStringLiteral("u1"), "A"), std::nullopt};
    const AuthState sameIds{AuthStatus::authenticated, user(QStringLiteral("u1")),
                            profile(QStringLiteral("u1"), "Renamed"), std::nullopt};
    EXPECT_EQ(a, sameIds);
    EXPECT_EQ(a.hash(), sameIds.hash());

    // Each entry differs from the first state in one compared part: status, message, profile id, a
    // missing profile or a missing user.
    const AuthState different[] = {
        a.copyWith({.status = AuthStatus::inactive}),
        a.copyWith({.errorMessage = QStringLiteral("m")}),
        a.copyWith({.profile = profile(QStringLiteral("u2"))}),
        a.copyWith({.clearProfile = true}),
        AuthState{AuthStatus::authenticated, std::nullopt, a.profile, std::nullopt},
    };
    for (const AuthState &d : different)
        EXPECT_FALSE(a == d) << authStatusName(d.status).toStdString();
    EXPECT_EQ(AuthState::initial(), AuthState{});
    EXPECT_FALSE(AuthState::initial() == AuthState::signedOut());
}
