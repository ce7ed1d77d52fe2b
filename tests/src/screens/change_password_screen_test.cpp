/*
 * Checks the two password-change screens against an injected action instead of a real backend:
 * which input is stopped before the action, what the action receives, and how the screen behaves
 * while it runs, when it throws and when it succeeds. Apart from the greeting test, each one fills
 * fields, calls submit() and, where the action runs, turns the event loop until the outcome has
 * arrived. recordChange writes through a pointer into a ChangeRecorder owned by the test, so the
 * recorder is declared before the screen and outlives it.
 */
#include "async/exception.h"
#include "async/testing.h"
#include "backend_client/errors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/rounded_panel.h"
#include "features/auth/screens/change_password_screen.h"
#include "features/auth/screens/member_change_password_screen.h"
#include <QToolButton>

#include <QCoroTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using pagora::testing::runUntil;

// A change action that records its arguments and fails or succeeds as told.
struct ChangeRecorder {
    // Each call appends two entries, so a size of 2 means that the action ran exactly once.
    QStringList calls;
    // Without a value the action succeeds; a text becomes the message of the exception thrown
    // after the wait.
    std::optional<QString> failWith;
    // Set before the throw, so it marks the end of the wait for both outcomes.
    bool finished = false;
};

// The arguments are recorded before the first suspension, and a QCoro task starts running at once,
// so a test can read calls straight after submit(). The strings are taken by value and therefore
// live in the coroutine frame across the wait; the recorder is only pointed to and must stay alive
// until the timer has fired.
QCoro::Task<void> recordChange(ChangeRecorder *r, QString first, QString second)
{
    r->calls << first << second;
    QTimer t;
    t.start(1);
    co_await t;
    r->finished = true;
    if (r->failWith)
        throw pagora::Exception(*r->failWith);
}

// Before a profile is set the greeting uses a generic name. A profile with an empty name does not
// bring that fallback back: the empty text is inserted as it stands, giving "Welcome, !".
TEST(ChangePasswordScreen, Greeting)
{
    ChangePasswordScreen screen;
    EXPECT_EQ(screen.greeting(), QStringLiteral("Welcome, Library Member!"));
    Profile p;
    p.fullName = QString();
    screen.setProfile(p);
    EXPECT_EQ(screen.greeting(), QStringLiteral("Welcome, !"));
    p.fullName = QStringLiteral("Ada Obi");
    screen.setProfile(p);
    EXPECT_EQ(screen.greeting(), QStringLiteral("Welcome, Ada Obi!"));
}

TEST(ChangePasswordScreen, ValidatesBeforeChanging)
{
    // Rows with a message must stop in validation, and rows without one must reach the action. The
    // padded row shows that the new password and its confirmation are trimmed before they are
    // compared: " Better123 " and "Better123  " both become Better123, which is also what the
    // action receives.
    const struct {
        const char *current, *next, *confirm;
        const char *message; // nullptr: the change runs
        const char *sentCurrent;
    } cases[] = {
        {"Temp1234", "", "", "Please enter a new password.", nullptr},
        {"Temp1234", "Temp1234", "Temp1234",
         "New password cannot be the same as your current temporary password.", nullptr},
        {"Temp1234", "short1", "short1", "New password must be at least 8 characters long.", nullptr},
        {"Temp1234", "lettersonly", "lettersonly", "New password must contain both letters and numbers.",
         nullptr},
        {"Temp1234", "Better123", "Better124", "New password and confirmation do not match.", nullptr},
        {"Temp1234", " Better123 ", "Better123  ", nullptr, "Temp1234"},
        {"", "Better123", "Better123", nullptr, ""},
    };
    for (const auto &c : cases) {
        ChangeRecorder rec;
        ChangePasswordScreen screen;
        screen.setChangeAction([&rec](QString n, std::optional<QString> cur) {
            return recordChange(&rec, n, cur.value_or(QStringLiteral("<none>")));
        });
        screen.currentField()->setText(QString::fromLatin1(c.current));
        screen.newField()->setText(QString::fromLatin1(c.next));
        screen.confirmField()->setText(QString::fromLatin1(c.confirm));
        screen.submit();
        if (c.message) {
            EXPECT_EQ(screen.errorMessage(), QString::fromLatin1(c.message)) << c.next;
            // A rejection is complete when submit() returns, so these checks need no turn of the
            // event loop.
            EXPECT_TRUE(rec.calls.isEmpty());
            EXPECT_FALSE(screen.isBusy());
        } else {
            EXPECT_FALSE(screen.errorMessage()) << c.next;
            ASSERT_EQ(rec.calls.size(), 2);
            EXPECT_EQ(rec.calls[0], QStringLiteral("Better123"));
            EXPECT_EQ(rec.calls[1],
                      *c.sentCurrent ? QString::fromLatin1(c.sentCurrent) : QStringLiteral("<none>"));
            EXPECT_TRUE(screen.isBusy());
            // Success keeps the screen busy until the router moves on.
            runUntil([&] { return rec.finished; });
            // finished is set inside the coroutine just before it returns. The extra turn lets the
            // screen handle the completed task, so a busy flag cleared by mistake would be
            // noticed.
            QCoreApplication::processEvents();
            EXPECT_TRUE(screen.isBusy());
        }
    }
}

TEST(ChangePasswordScreen, FailureShowsTextAndReenables)
{
    ChangeRecorder rec;
    rec.failWith = QStringLiteral(
        "Password was updated, but database clearance failed (boom). You remain locked out until the "
        "change is verified. Please retry or contact administrator.");
    ChangePasswordScreen screen;
    screen.setChangeAction([&rec](QString n, std::optional<QString>) { return recordChange(&rec, n, {}); });
    screen.newField()->setText(QStringLiteral("Better123"));
    screen.confirmField()->setText(QStringLiteral("Better123"));
    screen.submit();
    EXPECT_FALSE(screen.newField()->isEnabled());
    EXPECT_FALSE(screen.signOutButton()->isEnabled());
    screen.submit(); // ignored while busy
    runUntil([&] { return !screen.isBusy(); });
    // Still the two entries of a single call, so the second submit() never reached the action.
    EXPECT_EQ(rec.calls.size(), 2);
    EXPECT_EQ(screen.errorMessage(), *rec.failWith);
    EXPECT_TRUE(screen.newField()->isEnabled());
    EXPECT_EQ(screen.newField()->text(), QStringLiteral("Better123"));
}

TEST(ChangePasswordScreen, ResultAfterCloseIsDropped)
{
    ChangeRecorder rec;
    rec.failWith = QStringLiteral("late");
    // Created on the heap so that it can be destroyed while the action is still waiting on its
    // timer. The coroutine then resumes and throws with no screen left to report to. It holds the
    // recorder as a plain pointer argument, so it does not depend on the lambda, which may be gone
    // along with the screen.
    auto *screen = new ChangePasswordScreen;
    screen->setChangeAction([&rec](QString n, std::optional<QString>) { return recordChange(&rec, n, {}); });
    screen->newField()->setText(QStringLiteral("Better123"));
    screen->confirmField()->setText(QStringLiteral("Better123"));
    screen->submit();
    delete screen;
    runUntil([&] { return rec.finished; }); // the failure lands on nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.calls.size(), 2);
}

// A backend error keeps its kind in the banner: only the generic prefix goes.
TEST(MemberChangePasswordScreen, BackendFailureTextIsShownWhole)
{
    MemberChangePasswordScreen screen;
    // This lambda is a coroutine itself. It captures nothing, which matters because captures live
    // in the closure object and not in the coroutine frame, so they would not be kept alive across
    // the suspension.
    screen.setUpdateAction([](QString, QString) -> QCoro::Task<void> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw pagora::backend::NetworkException(QStringLiteral("Connection refused"));
    });
    screen.currentField()->setText(QStringLiteral("Current111"));
    screen.newField()->setText(QStringLiteral("Better123"));
    screen.confirmField()->setText(QStringLiteral("Better123"));
    screen.submit();
    runUntil([&] { return !screen.isBusy(); });
    EXPECT_EQ(screen.errorMessage(), QStringLiteral("NetworkException: Connection refused"));
}

// Three submits on one screen walk through the checks in order: no current password, then a new
// password equal to the current one, then valid input that reaches the action. The single recorded
// pair at the end proves that the first two were stopped.
TEST(MemberChangePasswordScreen, ValidatesAndReportsFailure)
{
    ChangeRecorder rec;
    rec.failWith = QStringLiteral("Current password is incorrect.");
    MemberChangePasswordScreen screen;
    // The argument order is the reverse of the action on ChangePasswordScreen: current password
    // first, new one second.
    screen.setUpdateAction([&rec](QString cur, QString next) { return recordChange(&rec, cur, next); });
    screen.newField()->setText(QStringLiteral("Better123"));
    screen.confirmField()->setText(QStringLiteral("Better123"));
    screen.submit();
    EXPECT_EQ(screen.errorMessage(), QStringLiteral("Please enter your current password."));
    screen.currentField()->setText(QStringLiteral("Better123"));
    screen.submit();
    EXPECT_EQ(screen.errorMessage(),
              QStringLiteral("New password cannot be the same as your current password."));
    screen.currentField()->setText(QStringLiteral("Wrong111"));
    screen.submit();
    EXPECT_TRUE(screen.isBusy());
    EXPECT_FALSE(screen.backButton()->isEnabled());
    runUntil([&] { return !screen.isBusy(); });
    EXPECT_EQ(rec.calls, (QStringList{QStringLiteral("Wrong111"), QStringLiteral("Better123")}));
    EXPECT_EQ(screen.errorMessage(), QStringLiteral("Current password is incorrect."));
    EXPECT_EQ(screen.currentField()->text(), QStringLiteral("Wrong111"));
    EXPECT_TRUE(screen.currentField()->isEnabled());
}

TEST(MemberChangePasswordScreen, SuccessClosesWithTrue)
{
    ChangeRecorder rec;
    MemberChangePasswordScreen screen;
    screen.resize(600, 700);
    screen.show();
    QSignalSpy finished(&screen, &MemberChangePasswordScreen::finished);
    screen.setUpdateAction([&rec](QString cur, QString next) { return recordChange(&rec, cur, next); });
    screen.currentField()->setText(QStringLiteral("Old12345"));
    screen.newField()->setText(QStringLiteral("Better123"));
    // The leading space must be trimmed before the comparison, or the change would be rejected as
    // a mismatch.
    screen.confirmField()->setText(QStringLiteral(" Better123"));
    screen.submit();
    // Success comes in two stages: isDone() turns true with the confirmation on display, and
    // finished follows later. Waiting for the first stage lets the test look at the screen in
    // between.
    runUntil([&] { return screen.isDone(); });
    EXPECT_TRUE(screen.confirmationShown());
    EXPECT_FALSE(screen.newField()->isEnabled());
    EXPECT_TRUE(finished.isEmpty()); // the page closes 300 ms later
    screen.submit();                 // nothing after success
    EXPECT_EQ(rec.calls.size(), 2);
    runUntil([&] { return !finished.isEmpty(); });
    EXPECT_EQ(finished[0][0].toBool(), true);
}

} // namespace
