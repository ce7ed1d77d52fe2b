// The date range picker offscreen: picking a span, the limits, OK and Cancel.
#include "core/widgets/app_button.h"
#include "features/admin/widgets/date_range_picker_dialog.h"

#include "qt_print.h"

#include <QApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A shown page of fixed size for the dialogs to open over; each test makes its own, so no dialog
// state carries over.
struct Window {
    Window()
    {
        page.resize(900, 700);
        page.show();
    }
    QWidget page;
};

// The limits are themselves allowed days. The cases below click just outside them, on 31 December
// 2019 and 17 March 2025.
const QDate first(2020, 1, 1);
const QDate last(2025, 3, 16);

TEST(DateRangePicker, ClicksPickStartThenEnd)
{
    struct Case {
        const char *label;
        QList<QDate> clicks;
        QDate start, end;
    };
    // A click completes the span only if a start is set, no end is set and the day is not before
    // the start. An earlier day replaces the start, and a click on a whole span drops both ends
    // and begins again. Ignored days leave the state as it was.
    const Case cases[] = {
        {"start then end", {QDate(2025, 3, 1), QDate(2025, 3, 10)}, QDate(2025, 3, 1), QDate(2025, 3, 10)},
        {"same day twice", {QDate(2025, 3, 5), QDate(2025, 3, 5)}, QDate(2025, 3, 5), QDate(2025, 3, 5)},
        {"earlier day restarts the start",
         {QDate(2025, 3, 10), QDate(2025, 3, 2)},
         QDate(2025, 3, 2),
         QDate()},
        {"click after a whole span starts anew",
         {QDate(2025, 3, 1), QDate(2025, 3, 10), QDate(2025, 2, 1)},
         QDate(2025, 2, 1),
         QDate()},
        {"day past the last one ignored",
         {QDate(2025, 3, 1), QDate(2025, 3, 17)},
         QDate(2025, 3, 1),
         QDate()},
        {"day before the first one ignored", {QDate(2019, 12, 31)}, QDate(), QDate()},
    };
    for (const Case &c : cases) {
        Window w;
        auto *d = new DateRangePickerDialog(&w.page, first, last, QDate(), QDate());
        d->open();
        // Calls pickDate directly, so days beyond the calendar's limits can be tried as well.
        for (const QDate &day : c.clicks)
            d->pickDate(day);
        EXPECT_EQ(d->start(), c.start) << c.label;
        EXPECT_EQ(d->end(), c.end) << c.label;
        // An unset QDate is invalid, so OK must be disabled in the cases that end with just a
        // start or with nothing.
        EXPECT_EQ(d->okButton()->isEnabled(), c.end.isValid()) << c.label;
        d->reject();
    }
}

TEST(DateRangePicker, InitialRangeClampedToLimits)
{
    Window w;
    auto *d = new DateRangePickerDialog(&w.page, first, last, QDate(2019, 5, 1), QDate(2026, 1, 1));
    EXPECT_EQ(d->start(), first);
    EXPECT_EQ(d->end(), last);
    EXPECT_EQ(d->calendar()->minimumDate(), first);
    EXPECT_EQ(d->calendar()->maximumDate(), last);
    // This dialog was never opened or closed, so it is deleted by hand while its page still
    // exists.
    delete d;
}

TEST(DateRangePicker, OkGivesTheSpanCancelGivesNothing)
{
    Window w;
    auto *d = new DateRangePickerDialog(&w.page, first, last, QDate(2025, 2, 14), QDate(2025, 3, 15));
    QSignalSpy picked(d, &DateRangePickerDialog::rangeSelected);
    d->open();
    // The dialog begins with a whole span, so this click discards it and sets a new start instead
    // of moving an end.
    d->pickDate(QDate(2025, 3, 3));
    d->okButton()->click(); // only a start: OK does nothing
    EXPECT_TRUE(d->isOpen());
    d->pickDate(QDate(2025, 3, 9));
    d->okButton()->click();
    // Lets pending events run before the spies are read.
    QApplication::processEvents();
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toDate(), QDate(2025, 3, 3));
    EXPECT_EQ(picked.at(0).at(1).toDate(), QDate(2025, 3, 9));

    auto *other = new DateRangePickerDialog(&w.page, first, last, QDate(2025, 2, 14), QDate(2025, 3, 15));
    QSignalSpy otherPicked(other, &DateRangePickerDialog::rangeSelected);
    QSignalSpy cancelled(other, &DateRangePickerDialog::cancelled);
    other->open();
    other->cancelButton()->click();
    QApplication::processEvents();
    // A complete span was set from the beginning, so this shows that Cancel holds back even a
    // valid choice.
    EXPECT_EQ(otherPicked.count(), 0);
    EXPECT_EQ(cancelled.count(), 1);
}

} // namespace
