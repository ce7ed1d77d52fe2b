// The generate sessions and expire reservations dialogs offscreen over a fake repository.
#include "core/widgets/app_button.h"
#include "dialog_fixture.h"
#include "features/admin/widgets/expire_reservations_dialog.h"
#include "features/admin/widgets/generate_sessions_dialog.h"
#include "qt_print.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

using pagora::testing::runUntil;

namespace {

TEST(GenerateSessionsDays, TheDaysRule)
{
    struct Case {
        const char *text;
        std::optional<int> days;
    };
    // Both ends of the range, 1 and 90, are accepted and their neighbours 0 and 91 are not.
    // Leading zeros still read as decimal, outer spaces are ignored, and a number too long for an
    // int gives no value instead of a wrapped one.
    const Case cases[] = {{"", std::nullopt},   {"0", std::nullopt},
                          {"91", std::nullopt}, {"1", 1},
                          {"90", 90},           {"007", 7},
                          {" 14 ", 14},         {"123456789012345678901234567890", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(GenerateSessionsDialog::readDays(QLatin1String(c.text)), c.days) << c.text;
}

class RunDialogsTest : public SessionsDialogTest {};

TEST_F(RunDialogsTest, TheDaysFieldKeepsOnlyDigitsAlsoFromAPaste)
{
    auto *dialog = GenerateSessionsDialog::show(window.get(), *container);
    QLineEdit *field = dialog->daysField();
    EXPECT_EQ(field->text(), QStringLiteral("14"));
    // The minus sign and the decimal point go as well, so the digits 3, 0 and 5 close up to 305.
    field->setText(QStringLiteral(" 3a-0.5 "));
    EXPECT_EQ(field->text(), QStringLiteral("305"));
    field->setText(QStringLiteral("1"));
    field->setCursorPosition(1);
    // The raw text would be "1x2 y" with the cursor at 5; once the other characters are dropped
    // the cursor must sit after the last kept digit, at 2.
    field->insert(QStringLiteral("x2 y")); // as a paste does
    EXPECT_EQ(field->text(), QStringLiteral("12"));
    EXPECT_EQ(field->cursorPosition(), 2);
}

TEST_F(RunDialogsTest, InvalidDaysAreRefusedWithoutACall)
{
    auto *dialog = GenerateSessionsDialog::show(window.get(), *container);
    for (const char *text : {"", "0", "91", "99999999999999999999"}) {
        dialog->daysField()->setText(QLatin1String(text));
        dialog->generate();
        EXPECT_EQ(dialog->error(), QStringLiteral("Please enter a valid number of days between 1 and 90."))
            << text;
        EXPECT_FALSE(dialog->isBusy());
    }
    runUntil([] { return true; });
    // The fake logs a call as soon as it is made, so an empty list shows that none of the four
    // texts got through to the repository.
    EXPECT_TRUE(repo->calls.isEmpty());
}

TEST_F(RunDialogsTest, GenerationRunsTheNumberAsReadAndInvalidatesListAndCounters)
{
    // The holders' first reads are cleared from the log here, so fetches seen later come from the
    // invalidation after the run.
    watchHolders();
    // The dialog can be deleted once it has closed; a QPointer turns null then, where a plain
    // pointer would dangle.
    QPointer<GenerateSessionsDialog> dialog = GenerateSessionsDialog::show(window.get(), *container);
    QSignalSpy finished(dialog.data(), &ModalOverlay::finished);
    dialog->daysField()->setText(QStringLiteral("007"));
    // While the gate is held the call can't finish, so the checks up to release() see the running
    // state.
    repo->gate.held = true;
    dialog->generate();
    // A second press during the run must be dropped; the log below holds one generate call.
    dialog->generate();
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Generating..."));
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    EXPECT_FALSE(dialog->closeButton()->isEnabled());
    repo->gate.release();
    // The closing, the two fetches and the notice needn't arrive in the same turn, so the wait
    // covers all of them.
    runUntil([&] { return finished.size() == 1 && repo->calls.size() == 3 && !shown.isEmpty(); });
    EXPECT_EQ(finished[0][0].toInt(), ModalOverlay::Accepted);
    // "007" goes out as 7. The opening schedules are watched too, yet they aren't fetched again.
    EXPECT_EQ(repo->calls,
              (QStringList{"generateUpcomingSessions 7", "fetchSessions", "fetchSessionsMetrics"}));
    EXPECT_EQ(shown, QStringList{"Generated upcoming library sessions for the next 7 days."});
}

TEST_F(RunDialogsTest, AFailedGenerationKeepsTheFieldAndTheNextPressClearsTheBanner)
{
    repo->failure =
        QStringLiteral("Failed to generate upcoming sessions: PostgrestException(message: Staff only)");
    QPointer<GenerateSessionsDialog> dialog = GenerateSessionsDialog::show(window.get(), *container);
    dialog->daysField()->setText(QStringLiteral("30"));
    dialog->generate();
    runUntil([&] { return dialog->error().has_value(); });
    // The banner shows the exception's message as it is, with no prefix added.
    EXPECT_EQ(
        dialog->error(),
        QStringLiteral("Failed to generate upcoming sessions: PostgrestException(message: Staff only)"));
    EXPECT_EQ(dialog->daysField()->text(), QStringLiteral("30"));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Confirm & Generate"));
    // The failure is still set, so the second run fails too; holding it leaves time to see the
    // banner empty in between.
    repo->gate.held = true;
    dialog->generate();
    EXPECT_EQ(dialog->error(), std::nullopt);
    repo->gate.release();
    runUntil([&] { return dialog->error().has_value(); });
    dialog->reject();
    runUntil([&] { return !dialog; });
    // A failure is told in the banner alone, without a notice.
    EXPECT_TRUE(shown.isEmpty());

    // A new dialog starts from the default 14, not from the 30 typed into the one before.
    auto *again = GenerateSessionsDialog::show(window.get(), *container);
    EXPECT_EQ(again->daysField()->text(), QStringLiteral("14"));
    EXPECT_EQ(again->error(), std::nullopt);
}

TEST_F(RunDialogsTest, ExpiryRunsAndInvalidatesNothing)
{
    watchHolders();
    QPointer<ExpireReservationsDialog> dialog = ExpireReservationsDialog::show(window.get(), *container);
    EXPECT_EQ(dialog->title(), QStringLiteral("Process Reservation Expiry"));
    repo->gate.held = true;
    dialog->execute();
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Processing..."));
    repo->gate.release();
    runUntil([&] { return !dialog && !shown.isEmpty(); });
    runUntil([] { return true; });
    // All three holders are watched, so an invalidated one would have added its fetch after this
    // call.
    EXPECT_EQ(repo->calls, QStringList{"expireReservations"});
    EXPECT_EQ(shown,
              QStringList{"Reservation expiry processed successfully according to session schedules."});
}

TEST_F(RunDialogsTest, AFailedExpiryStaysOpenWithTheText)
{
    repo->failure = QStringLiteral("Failed to execute reservation expiry: offline");
    QPointer<ExpireReservationsDialog> dialog = ExpireReservationsDialog::show(window.get(), *container);
    dialog->execute();
    runUntil([&] { return dialog->error().has_value(); });
    EXPECT_EQ(dialog->error(), QStringLiteral("Failed to execute reservation expiry: offline"));
    EXPECT_TRUE(dialog->isOpen());
    // The button is enabled again, so the user can retry from the same dialog.
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());
}

} // namespace
