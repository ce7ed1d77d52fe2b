/*
 * Drives the sign-in form directly, with no backend: a test puts values in the fields and an
 * AuthState into the screen, then reads the banner, the enabled flags and the captured
 * signInRequested signals. Two kinds of message compete for the banner, one set by the form's own
 * check and one derived from the auth status. The static helpers for banner text and header height
 * are checked from tables without building a screen.
 */
#include "async/testing.h"
#include "auth_states.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/rounded_panel.h"
#include "features/auth/screens/login_screen.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using pagora::testing::runUntil;

TEST(LoginScreen, BannerFollowsLocalMessageThenStatus)
{
    // A local message wins over the status: the last row pairs one with inactive, which has its
    // own text, and expects the local one. An error shows the text it carries, so an error without
    // text gives no banner at all, unlike inactive, profileMissing and unknownRole, which have
    // fixed wording.
    const struct {
        std::optional<QString> local;
        AuthState state;
        std::optional<QString> shown;
    } cases[] = {
        {{}, withStatus(AuthStatus::unauthenticated), {}},
        {{}, withStatus(AuthStatus::authenticating), {}},
        {{},
         withStatus(AuthStatus::error, QStringLiteral("Invalid Library ID or password.")),
         QStringLiteral("Invalid Library ID or password.")},
        {{}, withStatus(AuthStatus::error), {}},
        {{},
         withStatus(AuthStatus::inactive),
         QStringLiteral("Your library account is inactive. Please contact the library administrator.")},
        {{},
         withStatus(AuthStatus::profileMissing),
         QStringLiteral("Your library account is not fully set up. Please contact the administrator.")},
        {{},
         withStatus(AuthStatus::unknownRole),
         QStringLiteral("Your account has an unrecognized role. Please contact the administrator.")},
        {QStringLiteral("Please enter both Library ID and password."), withStatus(AuthStatus::inactive),
         QStringLiteral("Please enter both Library ID and password.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LoginScreen::bannerMessage(c.local, c.state), c.shown)
            << authStatusName(c.state.status).toStdString();
}

TEST(LoginScreen, SubmitNeedsBothValues)
{
    LoginScreen screen;
    QSignalSpy requested(&screen, &LoginScreen::signInRequested);
    screen.setAuthState(withStatus(AuthStatus::unauthenticated));

    // The Library ID counts as missing when it holds just blanks, so "   " with a password is
    // refused like an empty field.
    const struct {
        const char *id, *password;
    } empty[] = {{"STD-1", ""}, {"   ", "pw"}, {"", ""}};
    for (const auto &c : empty) {
        screen.libraryIdField()->setText(QString::fromLatin1(c.id));
        screen.passwordField()->setText(QString::fromLatin1(c.password));
        screen.submit();
        EXPECT_EQ(screen.shownBanner(), QStringLiteral("Please enter both Library ID and password.")) << c.id;
    }
    // The spy covers the whole test, so zero here shows that none of the three refused submits
    // emitted, and the later count of 1 belongs to the valid one.
    EXPECT_EQ(requested.count(), 0);

    // The two values are treated differently: "  STD-1 " is trimmed to "STD-1", while the blanks
    // around the password may be part of it and must survive.
    screen.libraryIdField()->setText(QStringLiteral("  STD-1 "));
    screen.passwordField()->setText(QStringLiteral(" pw "));
    screen.submit();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][0].toString(), QStringLiteral("STD-1"));
    EXPECT_EQ(requested[0][1].toString(), QStringLiteral(" pw ")); // the password as typed
    // The loop left the local message on screen, so a valid submit has to clear it. The
    // unauthenticated status supplies no text to take its place.
    EXPECT_FALSE(screen.shownBanner());
}

TEST(LoginScreen, LibraryIdIsUpperCasedAsTyped)
{
    LoginScreen screen;
    QSignalSpy requested(&screen, &LoginScreen::signInRequested);
    screen.show();
    // Key events are sent instead of calling setText(), so that the field's handling of typed
    // input is what gets tested.
    QTest::keyClicks(screen.libraryIdField(), QStringLiteral("2024lib07"));
    EXPECT_EQ(screen.libraryIdField()->text(), QStringLiteral("2024LIB07"));
    screen.passwordField()->setText(QStringLiteral("pw"));
    // Return in the password field is a second way to submit and must send the same upper-cased
    // ID.
    QTest::keyClick(screen.passwordField(), Qt::Key_Return);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][0].toString(), QStringLiteral("2024LIB07"));
}

TEST(LoginScreen, BusyWhileAuthenticating)
{
    LoginScreen screen;
    QSignalSpy requested(&screen, &LoginScreen::signInRequested);
    screen.show();
    // Both fields are filled first, so a submit refused below is refused because the screen is
    // busy and not because a value is missing.
    screen.libraryIdField()->setText(QStringLiteral("STD-1"));
    screen.passwordField()->setText(QStringLiteral("pw"));
    screen.setAuthState(withStatus(AuthStatus::authenticating));
    EXPECT_TRUE(screen.isBusy());
    EXPECT_FALSE(screen.libraryIdField()->isEnabled());
    EXPECT_FALSE(screen.passwordField()->isEnabled());
    EXPECT_FALSE(screen.forgotButton()->isEnabled());
    EXPECT_TRUE(screen.signInButton()->isLoading());
    // Calling submit() and pressing Return must both stay silent while a sign-in is running, or
    // one attempt could be sent twice.
    screen.submit();
    QTest::keyClick(screen.passwordField(), Qt::Key_Return);
    EXPECT_EQ(requested.count(), 0);
    EXPECT_EQ(screen.openForgotPasswordSheet(), nullptr);

    // Any lock taken for authenticating has to be released when the attempt ends in a refusal, so
    // that the user can try again.
    screen.setAuthState(withStatus(AuthStatus::inactive));
    EXPECT_FALSE(screen.isBusy());
    EXPECT_TRUE(screen.passwordField()->isEnabled());
    EXPECT_EQ(screen.shownBanner(),
              QStringLiteral("Your library account is inactive. Please contact the library administrator."));
}

TEST(LoginScreen, HeaderHeightIsBounded)
{
    // The expected values fit 31% of the window height held between 205 and 260: 720 gives 223.2,
    // shown as 223. 661 gives 204.91 and 839 gives 260.09, so those rows sit right at the two
    // limits, while 400 and 1000 lie well beyond them.
    const struct {
        int window, header;
    } cases[] = {{400, 205}, {720, 223}, {1000, 260}, {661, 205}, {839, 260}};
    for (const auto &c : cases)
        EXPECT_EQ(LoginScreen::headerHeightFor(c.window), c.header) << c.window;
}

TEST(LoginScreen, EyeTogglesHiddenPassword)
{
    LoginScreen screen;
    EXPECT_TRUE(screen.passwordHidden());
    screen.togglePasswordHidden();
    EXPECT_FALSE(screen.passwordHidden());
    EXPECT_EQ(screen.passwordField()->echoMode(), QLineEdit::Normal);
}

} // namespace
