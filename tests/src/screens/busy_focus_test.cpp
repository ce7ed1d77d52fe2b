/*
 * Drives the login and password screens with real key presses and checks where the keyboard focus
 * sits before, during and after a busy spell. The login test pushes its states in by hand through
 * setAuthState, while the two password screens turn busy on their own once Return submits them and
 * stay so until the coroutine from failLater throws. Each screen goes through showActive before a
 * field is focused, because the key presses follow the application's focus widget.
 */
#include "async/exception.h"
#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/legal_url_launcher.h"
#include "core/widgets/rounded_panel.h"
#include "features/auth/screens/change_password_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/screens/member_change_password_screen.h"

#include <QApplication>
#include <QCoroTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// While a form is busy its disabled fields must not hand the focus to the next widget (a link
// or a sign-out button), where Return would act; afterwards the focus is back in the field.
namespace {

using pagora::testing::runUntil;

// Qt reports a focus widget only while one of the application's windows has the keyboard focus, so
// the wait has to succeed before setFocus and key clicks mean anything.
void showActive(QWidget *w)
{
    w->resize(900, 800);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// Sends the key to whatever holds the focus at that moment, not to a chosen widget, so a focus
// that slipped to a link or button shows up as an extra action.
void pressReturn()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

TEST(LoginScreen, FailedSignInLeavesTheFocusInThePassword)
{
    int pagesOpened = 0;
    // A link triggered by a stray Return raises the counter instead of starting a browser. The
    // lambda holds the counter by reference, so the opener is cleared before the test ends.
    LegalUrlLauncher::setOpenerForTesting([&](const QUrl &) {
        ++pagesOpened;
        return true;
    });
    LoginScreen screen;
    QSignalSpy requested(&screen, &LoginScreen::signInRequested);
    showActive(&screen);
    screen.libraryIdField()->setText(QStringLiteral("STD-1"));
    screen.passwordField()->setText(QStringLiteral("wrong"));
    screen.passwordField()->setFocus();

    pressReturn();
    ASSERT_EQ(requested.count(), 1);
    AuthState busy;
    busy.status = AuthStatus::authenticating;
    screen.setAuthState(busy);
    EXPECT_EQ(QApplication::focusWidget(), &screen); // parked on the form
    // Return must not submit again and Tab must not leave the form. The final count of 2 confirms
    // it: one press before the busy spell, one after it, none from here.
    pressReturn();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &screen);

    AuthState failed;
    failed.status = AuthStatus::error;
    failed.errorMessage = QStringLiteral("Invalid Library ID or password.");
    screen.setAuthState(failed);
    EXPECT_EQ(QApplication::focusWidget(), screen.passwordField());
    pressReturn();
    EXPECT_EQ(requested.count(), 2);
    EXPECT_EQ(pagesOpened, 0);
    LegalUrlLauncher::setOpenerForTesting({});
}

// The short wait suspends the coroutine, so the caller can observe the busy screen before the
// exception arrives through the event loop.
QCoro::Task<void> failLater()
{
    QTimer t;
    t.start(1);
    co_await t;
    throw pagora::Exception(QStringLiteral("Current password is incorrect."));
}

// Fills the fields, focuses the confirmation and submits with Return.
template <typename Screen> void submitFromConfirmation(Screen &screen)
{
    screen.currentField()->setText(QStringLiteral("Old12345"));
    screen.newField()->setText(QStringLiteral("Better123"));
    screen.confirmField()->setText(QStringLiteral("Better123"));
    screen.confirmField()->setFocus();
    pressReturn();
}

TEST(PasswordScreens, FailedChangeLeavesTheFocusInTheField)
{
    {
        ChangePasswordScreen screen;
        screen.setChangeAction([](QString, std::optional<QString>) { return failLater(); });
        QSignalSpy signOut(&screen, &ChangePasswordScreen::signOutRequested);
        showActive(&screen);
        submitFromConfirmation(screen);
        ASSERT_TRUE(screen.isBusy());
        EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget *>(screen.signOutButton()));
        runUntil([&] { return !screen.isBusy(); });
        EXPECT_TRUE(screen.errorMessage());
        EXPECT_EQ(QApplication::focusWidget(), screen.confirmField());
        EXPECT_TRUE(signOut.isEmpty());
    }
    {
        MemberChangePasswordScreen screen;
        screen.setUpdateAction([](QString, QString) { return failLater(); });
        QSignalSpy finished(&screen, &MemberChangePasswordScreen::finished);
        showActive(&screen);
        submitFromConfirmation(screen);
        ASSERT_TRUE(screen.isBusy());
        EXPECT_EQ(QApplication::focusWidget(), &screen);
        runUntil([&] { return !screen.isBusy(); });
        EXPECT_TRUE(screen.errorMessage());
        EXPECT_EQ(QApplication::focusWidget(), screen.confirmField());
        EXPECT_TRUE(finished.isEmpty());
    }
}

} // namespace
