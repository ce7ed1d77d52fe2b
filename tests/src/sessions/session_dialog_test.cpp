// The manual session dialog offscreen over a fake repository (run with TZ=Asia/Kolkata).
#include "core/widgets/app_button.h"
#include "dialog_fixture.h"
#include "features/admin/widgets/session_dialog.h"
#include "qt_print.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QSignalSpy>

using pagora::testing::runUntil;

namespace {

class SessionDialogTest : public SessionsDialogTest {};

TEST_F(SessionDialogTest, ANewSessionMustEndAfterItStartsOnItsDate)
{
    auto *dialog = SessionDialog::show(window.get(), *container);
    EXPECT_EQ(dialog->title(), QStringLiteral("Add Manual Session"));
    EXPECT_EQ(dialog->selectedDate(), QDate::currentDate());
    EXPECT_EQ(dialog->status(), SessionStatus::planned);
    // Both times belong to the one selected date, so an end of 00:00 or 08:00 isn't carried over
    // to the next day but refused.
    for (const TimeOfDay end : {TimeOfDay{9, 0}, TimeOfDay{0, 0}, TimeOfDay{8, 0}}) {
        dialog->setStartTime({9, 0});
        dialog->setEndTime(end);
        dialog->submit();
        EXPECT_EQ(dialog->error(),
                  QStringLiteral("Session closing time must be strictly after starting time."));
        EXPECT_FALSE(dialog->isBusy());
    }
    runUntil([] { return true; });
    EXPECT_TRUE(repo->calls.isEmpty());
}

TEST_F(SessionDialogTest, CreatesAOneMinuteSessionAndInvalidatesTheListThenTheCounters)
{
    watchHolders();
    QPointer<SessionDialog> dialog = SessionDialog::show(window.get(), *container);
    QSignalSpy finished(dialog.data(), &ModalOverlay::finished);
    dialog->setSelectedDate(QDate(2025, 3, 5));
    // The day comes first: this is 5 March.
    EXPECT_EQ(dialog->dateBox()->text(), QStringLiteral("05/03/2025"));
    dialog->setEndTime({9, 1});
    dialog->statusPicker()->setCurrentIndex(1);
    dialog->submit();
    // No gate is needed here, as the fake answers on a later turn of the event loop and nothing
    // runs the loop before runUntil.
    EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("Saving..."));
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    runUntil([&] { return finished.size() == 1 && repo->calls.size() == 3 && !shown.isEmpty(); });
    // The start is the untouched default of 09:00. The fake logs local times without a zone, and
    // picker index 1 is ACTIVE.
    EXPECT_EQ(repo->calls,
              (QStringList{"createManualSession 2025-03-05T09:00:00.000 2025-03-05T09:01:00.000 ACTIVE",
                           "fetchSessions", "fetchSessionsMetrics"}));
    EXPECT_EQ(shown, QStringList{"Manual session scheduled successfully."});
}

TEST_F(SessionDialogTest, StatusModeChangesOnlyTheStatusAlsoPastMidnight)
{
    const QDateTime start(QDate(2025, 3, 5), QTime(22, 0), Qt::LocalTime);
    // Four hours from 22:00 end at 02:00 on 6 March, a clock time before the start. Status mode
    // must accept this, since it doesn't apply the rule for new sessions.
    const LibrarySessionItem overnight{"s9", start, start.addSecs(4 * 3600), true, SessionStatus::unknown,
                                       {}};
    QPointer<SessionDialog> dialog = SessionDialog::show(window.get(), *container, overnight);
    EXPECT_EQ(dialog->title(), QStringLiteral("Update Session Status"));
    EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("Update Status"));
    // Status mode builds no date box, so callers must expect null here.
    EXPECT_EQ(dialog->dateBox(), nullptr);
    EXPECT_EQ(dialog->statusPicker()->currentIndex(), -1); // unknown: nothing chosen
    // The three known statuses are offered; unknown isn't among them, hence the index of -1 above.
    EXPECT_EQ(dialog->statusPicker()->count(), 3);
    dialog->submit();
    runUntil([&] { return !dialog && !shown.isEmpty(); });
    // Submitting with nothing chosen still saves: the unknown status is written as PLANNED.
    EXPECT_EQ(repo->calls.value(0), QStringLiteral("updateSessionStatus s9 PLANNED"));
    EXPECT_EQ(shown, QStringList{"Session status updated successfully."});
}

TEST_F(SessionDialogTest, AFailureStaysInTheBannerWithTheValues)
{
    repo->failure = QStringLiteral("Failed to update session status: Exception: User not authenticated");
    const QDateTime start(QDate(2025, 3, 5), QTime(9, 0), Qt::LocalTime);
    QPointer<SessionDialog> dialog = SessionDialog::show(
        window.get(), *container,
        LibrarySessionItem{"s1", start, start.addSecs(3600), false, SessionStatus::active, {}});
    dialog->statusPicker()->setCurrentIndex(2);
    dialog->submit();
    runUntil([&] { return dialog->error().has_value(); });
    EXPECT_EQ(dialog->error(),
              QStringLiteral("Failed to update session status: Exception: User not authenticated"));
    // The choice at index 2 survives the failed save, although the record itself was active.
    EXPECT_EQ(dialog->status(), SessionStatus::completed);
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(SessionDialogTest, TheDatePickerOffersThirtyDaysBackToOneHundredTwentyAhead)
{
    // Built directly instead of through show(), to pass in a clock fixed at 5 March 2025; open()
    // must then be called by hand.
    auto *dialog = new SessionDialog(window.get(), *container, std::nullopt, [] {
        return QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::LocalTime);
    });
    dialog->open();
    dialog->pickDate();
    auto *picker = window->findChild<DatePickerDialog *>();
    ASSERT_TRUE(picker);
    // Five days back from 5 March is 28 February, and 25 more give 3 February. Forward, 30 June is
    // 117 days on, so day 120 is 3 July.
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2025, 2, 3));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2025, 7, 3));
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate(2025, 3, 5));
    // The last day on offer can itself be chosen.
    picker->calendar()->setSelectedDate(QDate(2025, 7, 3));
    picker->choose();
    EXPECT_EQ(dialog->selectedDate(), QDate(2025, 7, 3));
    EXPECT_EQ(dialog->dateBox()->text(), QStringLiteral("03/07/2025"));
}

} // namespace
