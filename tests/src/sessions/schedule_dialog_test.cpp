// The opening schedule dialog offscreen over a fake repository.
#include "core/widgets/app_button.h"
#include "dialog_fixture.h"
#include "features/admin/widgets/schedule_dialog.h"
#include "qt_print.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QToolButton>

using pagora::testing::runUntil;

namespace {

TEST(ScheduleTimeText, ParseAndFormat)
{
    struct Case {
        const char *text;
        TimeOfDay expected;
    };
    // Seconds are dropped and single digits are accepted. Hours and minutes aren't checked for
    // range, so 25:70 comes back unchanged. Text without a colon, or with a part that isn't a
    // number, gives 09:00 as a whole: "10:xx" doesn't keep its 10.
    const Case cases[] = {{"08:30:45", {8, 30}},  {"17:00", {17, 0}}, {"9:5", {9, 5}},
                          {"25:70:00", {25, 70}}, {"0800", {9, 0}},   {"", {9, 0}},
                          {"ab:30", {9, 0}},      {"10:xx", {9, 0}}};
    for (const auto &c : cases)
        EXPECT_EQ(ScheduleDialog::parseTimeOfDay(QLatin1String(c.text)), c.expected) << c.text;
    // Seconds are written as 00 whatever the stored text held, so an edit of 08:30:45 saves
    // 08:30:00.
    EXPECT_EQ(ScheduleDialog::formatTimeOfDay({9, 5}), QStringLiteral("09:05:00"));
    EXPECT_EQ(ScheduleDialog::formatTimeOfDay({17, 30}), QStringLiteral("17:30:00"));
}

class ScheduleDialogTest : public SessionsDialogTest {};

TEST_F(ScheduleDialogTest, RefusesAClosingTimeNotAfterTheOpening)
{
    auto *dialog = ScheduleDialog::show(window.get(), *container);
    EXPECT_EQ(dialog->title(), QStringLiteral("Add Weekly Schedule"));
    // Equal, midnight and one minute early. Midnight counts as the start of the day, so 00:00
    // can't serve as a closing time after 09:00.
    for (const TimeOfDay closing : {TimeOfDay{9, 0}, TimeOfDay{0, 0}, TimeOfDay{8, 59}}) {
        dialog->setOpeningTime({9, 0});
        dialog->setClosingTime(closing);
        dialog->submit();
        EXPECT_EQ(dialog->error(), QStringLiteral("Closing time must be strictly after opening time."));
        EXPECT_FALSE(dialog->isBusy());
    }
    runUntil([] { return true; });
    EXPECT_TRUE(repo->calls.isEmpty());
}

TEST_F(ScheduleDialogTest, CreatesWithTheFormValuesAndInvalidatesTheSchedules)
{
    watchHolders();
    QPointer<ScheduleDialog> dialog = ScheduleDialog::show(window.get(), *container);
    QSignalSpy finished(dialog.data(), &ModalOverlay::finished);
    // The picker counts from 0 and the stored day from 1, so index 2 is sent as day 3.
    dialog->dayPicker()->setCurrentIndex(2);
    // One minute after the default opening of 09:00 is the shortest span that passes.
    dialog->setClosingTime({9, 1});
    dialog->activeSwitch()->setChecked(false);
    repo->gate.held = true;
    dialog->submit();
    dialog->submit(); // ignored while saving
    EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("Saving..."));
    EXPECT_FALSE(dialog->closeButton()->isEnabled());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    // Closing is refused during a save, and the false return tells the caller so.
    EXPECT_FALSE(dialog->reject());
    repo->gate.release();
    runUntil([&] { return finished.size() == 1; });
    EXPECT_EQ(finished[0][0].toInt(), ModalOverlay::Accepted);
    // The refetch is awaited apart from finished, since it may come in a later turn.
    runUntil([&] { return repo->count("fetchSchedules") == 1; });
    // Only the schedules are read again; the session list and the counters don't depend on this
    // save.
    EXPECT_EQ(repo->calls, (QStringList{"createSchedule 3 09:00:00 09:01:00 0", "fetchSchedules"}));
    runUntil([&] { return !shown.isEmpty(); });
    EXPECT_EQ(shown, QStringList{"Opening schedule created successfully."});
}

TEST_F(ScheduleDialogTest, EditingReadsTheStoredTimesAndKeepsValuesOnFailure)
{
    watchHolders();
    // Set after the holders' first reads, because the fake would fail those with it too.
    repo->failure = QStringLiteral("Failed to update opening schedule: Exception: User not authenticated");
    QPointer<ScheduleDialog> dialog = ScheduleDialog::show(
        window.get(), *container, LibraryOpeningSchedule{"h7", 2, "08:30:45", "bad", false});
    EXPECT_EQ(dialog->title(), QStringLiteral("Edit Opening Schedule"));
    EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("Update Schedule"));
    EXPECT_EQ(dialog->openingTime(), (TimeOfDay{8, 30}));
    EXPECT_EQ(dialog->closingTime(), (TimeOfDay{9, 0})); // unreadable
    EXPECT_FALSE(dialog->activeSwitch()->isChecked());
    dialog->setClosingTime({12, 0});
    dialog->dayPicker()->setCurrentIndex(4);
    dialog->submit();
    runUntil([&] { return dialog->error().has_value(); });
    EXPECT_EQ(dialog->error(),
              QStringLiteral("Failed to update opening schedule: Exception: User not authenticated"));
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("Update Schedule"));
    EXPECT_EQ(dialog->dayOfWeek(), 5);
    // Index 4 became day 5 and the untouched opening lost its seconds. No fetchSchedules follows,
    // so a failed save invalidates nothing.
    EXPECT_EQ(repo->calls, QStringList{"updateSchedule h7 5 08:30:00 12:00:00 0"});
    EXPECT_TRUE(shown.isEmpty());

    // The same dialog is saved again with the values it kept, this time with success.
    repo->failure.reset();
    repo->gate.held = true;
    dialog->submit();
    EXPECT_EQ(dialog->error(), std::nullopt); // cleared while the new save runs
    repo->gate.release();
    runUntil([&] { return !dialog && !shown.isEmpty(); });
    EXPECT_EQ(shown, QStringList{"Schedule updated successfully."});
}

TEST_F(ScheduleDialogTest, TheTimePickerSetsOnlyOnConfirmAndAnOutsideClickKeepsTheDialog)
{
    QPointer<ScheduleDialog> dialog = ScheduleDialog::show(window.get(), *container);
    EXPECT_FALSE(dialog->closesOnOutsideClick());
    // The argument false chooses the closing time: the picker opens on 17:00, and closingTime() is
    // what changes.
    dialog->pickTime(false);
    auto *picker = window->findChild<TimePickerDialog *>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->editor()->time(), QTime(17, 0));
    picker->editor()->setTime(QTime(18, 45));
    picker->reject();
    // The rejected picker must be gone before the next one opens, or findChild could return the
    // old one below.
    runUntil([&] { return !window->findChild<TimePickerDialog *>(); });
    EXPECT_EQ(dialog->closingTime(), (TimeOfDay{17, 0}));
    dialog->pickTime(false);
    picker = window->findChild<TimePickerDialog *>();
    picker->editor()->setTime(QTime(18, 45));
    picker->choose();
    // The choice is applied within choose() itself; no event loop runs before this check.
    EXPECT_EQ(dialog->closingTime(), (TimeOfDay{18, 45}));
    EXPECT_EQ(dialog->closingBox()->text(), systemTimeText({18, 45}));
}

} // namespace
