/*
 * Drives the dialog with two in-process callbacks in place of a server, so its behaviour can be
 * checked without a network. Fixture opens the dialog and holds the Calls record that both
 * callbacks write to and take their outcome from. A test clicks the confirm button of an overlay,
 * spins the event loop until loading ends, then compares the recorded calls with the card texts,
 * the error banner and the signals. The callbacks suspend for a millisecond, which gives the
 * loading state time to be seen.
 */
#include "async/exception.h"
#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "core/widgets/confirm_overlay.h"
#include "features/admin/widgets/user_details_dialog.h"
#include "qt_print.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using pagora::testing::runUntil;
using namespace std::chrono_literals;

// The outcome fields are read after the callback's suspension, so a test sets them before the
// click they should affect.
struct Calls {
    QList<QPair<QString, bool>> status;
    int resets = 0;
    std::optional<QString> statusError;
    AccountActionResult reset = AccountActionResult::ok(QStringLiteral("Done."));
};

// The id is taken by value because the coroutine frame keeps its own copy across the suspension.
// The Calls object is held by pointer and must outlive the task.
QCoro::Task<AccountActionResult> doReset(Calls *c, QString)
{
    ++c->resets;
    co_await QCoro::sleepFor(1ms);
    AccountActionResult r = c->reset;
    co_return r;
}

QCoro::Task<void> doStatus(Calls *c, QString id, bool active)
{
    // Recorded before the suspension and the possible throw, so a failing call is counted too.
    c->status.append({id, active});
    co_await QCoro::sleepFor(1ms);
    if (c->statusError)
        throw pagora::Exception(*c->statusError);
}

struct Fixture {
    // Declared first and so destroyed last, after anchor and any child widgets it still owns,
    // because the callbacks point into it.
    Calls calls;
    QWidget anchor;
    QPointer<UserDetailsDialog> dialog;
    explicit Fixture(bool active, UserRole role = UserRole::student)
    {
        Profile p;
        p.id = QStringLiteral("u9");
        p.libraryId = QStringLiteral("2026lib09");
        p.fullName = QStringLiteral("Ayesha Khan");
        p.role = role;
        p.isActive = active;
        anchor.resize(1000, 800);
        anchor.show();
        dialog = new UserDetailsDialog(
            &anchor, p, [this](QString id) { return doReset(&calls, id); },
            [this](QString id, bool a) { return doStatus(&calls, id, a); }, QStringLiteral("Temp-Pass-1"));
        dialog->open();
    }
};

TEST(UserDetailsDialog, ShowsTheProfile)
{
    // Set before the fixture is built, so the address shown ends in campus.test. The ID is shown
    // in upper case while the address keeps the stored lower case.
    qputenv("PAGORA_MAIL_DOMAIN", "campus.test");
    Fixture f(false, UserRole::unknown);
    EXPECT_EQ(f.dialog->detail(QStringLiteral("Library ID")), QStringLiteral("2026LIB09"));
    EXPECT_EQ(f.dialog->detail(QStringLiteral("Assigned Role")), QStringLiteral("UNKNOWN"));
    EXPECT_EQ(f.dialog->detail(QStringLiteral("Internal Email")), QStringLiteral("2026lib09@campus.test"));
    EXPECT_EQ(f.dialog->detail(QStringLiteral("Department")), QStringLiteral("Not Specified"));
    EXPECT_EQ(f.dialog->detail(QStringLiteral("Batch / Year")), QStringLiteral("Not Specified"));
    EXPECT_EQ(f.dialog->detail(QStringLiteral("Account Status")), QStringLiteral("Inactive"));
    EXPECT_EQ(f.dialog->statusButton()->text(), QStringLiteral("Activate"));
}

TEST(UserDetailsDialog, ConfirmedActivationSwitchesTheCard)
{
    Fixture f(false);
    QSignalSpy changed(f.dialog.data(), &UserDetailsDialog::statusChanged);
    ConfirmOverlay *cancelled = f.dialog->toggleAccountStatus();
    EXPECT_EQ(cancelled->confirmButton()->text(), QStringLiteral("Confirm Activate"));
    // Cancelling must leave the callback uncalled, which is why the later count is 1 and not 2.
    cancelled->cancel();
    EXPECT_TRUE(f.calls.status.isEmpty());

    ConfirmOverlay *confirm = f.dialog->toggleAccountStatus();
    confirm->confirmButton()->click();
    // Checked before the event loop runs again, while the callback is still suspended.
    EXPECT_TRUE(f.dialog->isLoading());
    EXPECT_FALSE(f.dialog->editButton()->isEnabled());
    runUntil([&] { return !f.dialog->isLoading(); });
    ASSERT_EQ(f.calls.status.size(), 1);
    EXPECT_EQ(f.calls.status.front(), qMakePair(QStringLiteral("u9"), true));
    EXPECT_EQ(f.dialog->detail(QStringLiteral("Account Status")), QStringLiteral("Active"));
    EXPECT_EQ(f.dialog->statusButton()->text(), QStringLiteral("Deactivate"));
    EXPECT_EQ(changed.size(), 1);

    // The account is now active, so this toggle asks for deactivation and is refused. The banner
    // drops the leading "Exception: ", and neither the status nor the signal count moves.
    f.calls.statusError =
        QStringLiteral("Exception: Cannot modify or deactivate the last active Administrator account.");
    f.dialog->toggleAccountStatus()->confirmButton()->click();
    runUntil([&] { return !f.dialog->isLoading(); });
    EXPECT_EQ(f.dialog->errorMessage(),
              QStringLiteral("Cannot modify or deactivate the last active Administrator account."));
    EXPECT_EQ(f.dialog->detail(QStringLiteral("Account Status")), QStringLiteral("Active")) << "unchanged";
    EXPECT_EQ(changed.size(), 1);
}

TEST(UserDetailsDialog, ResetReportsMessageOrBanner)
{
    Fixture f(true);
    QSignalSpy reset(f.dialog.data(), &UserDetailsDialog::passwordReset);
    f.dialog->handleResetPassword()->confirmButton()->click();
    runUntil([&] { return !f.dialog->isLoading(); });
    ASSERT_EQ(reset.size(), 1);
    EXPECT_EQ(reset.front().front().toString(), QStringLiteral("Done."));
    EXPECT_EQ(f.dialog->errorMessage(), std::nullopt);

    // A failure with neither a message nor an error makes the dialog fall back to its own text.
    f.calls.reset = AccountActionResult{false, std::nullopt, std::nullopt};
    f.dialog->handleResetPassword()->confirmButton()->click();
    runUntil([&] { return !f.dialog->isLoading(); });
    EXPECT_EQ(f.dialog->errorMessage(), QStringLiteral("Password reset failed"));
    EXPECT_EQ(reset.size(), 1);
}

} // namespace
