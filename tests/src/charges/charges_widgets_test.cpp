// The charges screen and its dialogs drawn offscreen: breakpoints, list and card states, the add
// dialog's checks and amount filter, the newest member search, the settle dialog's notes.
#include "async/exception.h"
#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "features/admin/screens/admin_charges_screen.h"
#include "features/admin/widgets/add_charge_dialog.h"
#include "features/admin/widgets/charge_details_dialog.h"
#include "features/admin/widgets/settle_charge_dialog.h"

#include <QComboBox>
#include <QCoroTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using pagora::state::AsyncValue;

namespace {

// The reason, amount and date are fixed, while the member, title and accession number are left
// unset, so tests that build on this row see the dialogs' fallback texts. The time is 14:05 so
// that a 12-hour display has something to convert.
ChargeItem charge(const QString &id, ChargeStatus status)
{
    ChargeItem c;
    c.id = id;
    c.reason = QStringLiteral("Damaged Book: spine");
    c.amount = 150.5;
    c.status = status;
    c.date = QDateTime(QDate(2026, 3, 5), QTime(14, 5));
    return c;
}

// The id is derived from the name, so "Asha Rao" becomes "id-Asha Rao" and a recorded request can
// be matched to the member who was selected. The library ID is in lower case, which makes any
// upper-casing in the display visible.
Profile member(const QString &name, UserRole role = UserRole::student, bool active = true)
{
    Profile p;
    p.id = QStringLiteral("id-") + name;
    p.libraryId = QStringLiteral("2025lib07");
    p.fullName = name;
    p.role = role;
    p.isActive = active;
    return p;
}

// The three flags switch on one after another as the width grows, and each threshold is checked
// one pixel below and at the switch. The second half repeats the 900 limit on a real screen.
TEST(ChargesScreen, BreakpointsOnEachAreasOwnWidth)
{
    struct Case {
        int width;
        AdminChargesScreen::Arrangement expected;
    };
    // The second threshold is 750 measured inside the filter's padding, so the outer width at
    // which it switches is 750 plus the padding on both sides. The other two thresholds take the
    // width as given.
    const int pad = 2 * AdminChargesScreen::filterPadding;
    const Case cases[] = {
        {699, {false, false, false}},     {700, {true, false, false}}, {749 + pad, {true, false, false}},
        {750 + pad, {true, true, false}}, {899, {true, true, false}},  {900, {true, true, true}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AdminChargesScreen::arrangementFor(c.width), c.expected) << c.width;

    AdminChargesScreen screen;
    screen.setCharges(AsyncValue<QList<ChargeItem>>::data({charge("a", ChargeStatus::unpaid)}));
    // Adding the page padding for both sides leaves exactly 899 for the list, one pixel short of
    // the table.
    screen.resize(899 + 2 * AdminChargesScreen::pagePadding, 800);
    screen.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.listState(), "cards");
    screen.resize(900 + 2 * AdminChargesScreen::pagePadding, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.listState(), "table");
}

TEST(ChargesScreen, ListAndMetricStates)
{
    AdminChargesScreen screen;
    EXPECT_EQ(screen.listState(), "loading");
    EXPECT_TRUE(screen.metricTexts().isEmpty());
    // A loaded list with no entries has to show as "empty", distinct from the "loading" state a
    // new screen starts in.
    screen.setCharges(AsyncValue<QList<ChargeItem>>::data({}));
    EXPECT_EQ(screen.listState(), "empty");
    screen.setCharges(AsyncValue<QList<ChargeItem>>::error(pagora::Exception(QStringLiteral("no client"))));
    EXPECT_EQ(screen.listState(), "error");

    // Three charges in total: 1 unpaid worth 50 and 2 settled worth 20.5. The texts below show the
    // amounts padded to two decimals and the singular "charge" for a count of one.
    ChargesSummary one{3, 1, 50, 2, 20.5};
    screen.setSummary(AsyncValue<ChargesSummary>::data(one));
    EXPECT_EQ(screen.metricTexts(),
              (QList<QStringList>{{"Outstanding Dues", "\u20B950.00", "1 unpaid charge"},
                                  {"Settled Payments", "\u20B920.50", "2 resolved records"},
                                  {"Total Recorded Charges", "3", "Lifetime incident ledger"}}));
    // Zero takes the plural form, so only a count of exactly one may drop the "s".
    screen.setSummary(AsyncValue<ChargesSummary>::data(ChargesSummary{}));
    EXPECT_EQ(screen.metricTexts()[0][2], "0 unpaid charges");
    // An error removes the metric texts altogether, so figures from the earlier summary do not
    // stay on screen beside a failed load.
    screen.setSummary(AsyncValue<ChargesSummary>::error(pagora::Exception(QStringLiteral("x"))));
    EXPECT_TRUE(screen.metricTexts().isEmpty());

    // Choosing "All Types" after "Lost Books" asks for no type.
    std::vector<std::optional<QString>> types;
    // The optional is stored as received, which keeps "no type" distinguishable from an empty type
    // string.
    QObject::connect(&screen, &AdminChargesScreen::typeSelected,
                     [&](std::optional<QString> t) { types.push_back(t); });
    // Calling the signal directly stands in for a user's choice. It does not move the picker's
    // current entry, so the screen has to go by the index it is handed: 1 gives "LOST", 0 gives no
    // type.
    screen.typePicker()->activated(1);
    screen.typePicker()->activated(0);
    EXPECT_EQ(types, (std::vector<std::optional<QString>>{QStringLiteral("LOST"), std::nullopt}));
}

// The charge has an accession number but no title and no member details, so each line must fall
// back on its own: a generic name, a dash for the library ID and the student role.
TEST(ChargeDetails, LinesForACopyWithoutTitle)
{
    QWidget anchor;
    ChargeItem c = charge("x", ChargeStatus::unknown);
    c.accessionNumber = QStringLiteral("PHY-0009");
    auto *dialog = new ChargeDetailsDialog(&anchor, c);
    const auto items = dialog->items();
    // The checks below index up to entry 4, so a shorter list must end the test here.
    ASSERT_GE(items.size(), 5);
    EXPECT_EQ(items[0], (std::pair<QString, QString>{"Member Name", "Library Patron"}));
    EXPECT_EQ(items[1].second, "\u2014 \u2022 Role: STUDENT");
    EXPECT_EQ(items[3], (std::pair<QString, QString>{"Associated Book", "Library Book (Acc: PHY-0009)"}));
    EXPECT_EQ(items[4].second, "March 5, 2026 \u2022 2:05 PM");
    // The settle dialog words the same missing member differently: "Patron" instead of "Library
    // Patron".
    EXPECT_EQ(SettleChargeDialog::borrowerText(c), "Patron (\u2014)");
}

// The dialog's callbacks write into this fixture's members through the captured pointer, so a
// dialog may call them only while the fixture is alive.
class AddChargeDialogTest : public ::testing::Test {
protected:
    // The record callback finishes without suspending, which lets a test check requests and
    // recorded right after submit() returns, without running the event loop.
    AddChargeDialog *make()
    {
        return new AddChargeDialog(
            &anchor,
            [this](QString text) -> QCoro::Task<QList<Profile>> {
                searches << text;
                // For a text without an entry, value() returns an empty list and does not insert
                // one.
                co_return results.value(text);
            },
            [this](AddChargeDialog::Request r) -> QCoro::Task<QString> {
                requests.push_back(r);
                co_return QStringLiteral("new-id");
            },
            [this] { ++recorded; });
    }
    QWidget anchor;
    QStringList searches;
    QMap<QString, QList<Profile>> results;
    std::vector<AddChargeDialog::Request> requests;
    int recorded = 0;
};

// One dialog is taken through the checks in order: the member first, then the fields, and the
// request only when both pass. Each step repairs just the fault that stopped the previous submit.
TEST_F(AddChargeDialogTest, ChecksInOrder)
{
    AddChargeDialog *d = make();
    d->submit();
    EXPECT_EQ(d->errorMessage(), "Please search and select an eligible member.");
    EXPECT_TRUE(d->fieldErrors().isEmpty()); // validators not run yet

    d->selectMember(member("Root", UserRole::admin));
    d->submit();
    EXPECT_EQ(d->errorMessage(), "Cannot record charges against Administrator accounts.");
    // The role is an allowed one here, so the refusal can come only from the inactive flag.
    d->selectMember(member("Gone", UserRole::student, false));
    d->submit();
    EXPECT_EQ(d->errorMessage(), "Cannot record charges against inactive member accounts.");

    d->selectMember(member("Asha Rao"));
    EXPECT_EQ(d->searchField()->text(), "Asha Rao (2025LIB07)");
    // This choice makes the custom reason required, which is why its message leads the three
    // below.
    d->reasonPicker()->setCurrentText(AddChargeDialog::otherReason);
    d->submit();
    EXPECT_EQ(d->fieldErrors(),
              (QStringList{"Please specify the custom reason.", "Amount is required.",
                           "Detailed notes are required for institutional accountability."}));
    // Both fields are now filled but still refused, with stricter messages: zero is not an amount,
    // and the notes count as four characters once trimmed. Five, as in "abcde" below, are enough.
    d->amountField()->setText(QStringLiteral("0.00"));
    d->notesField()->setPlainText(QStringLiteral(" abcd "));
    d->submit();
    EXPECT_EQ(d->fieldErrors(),
              (QStringList{"Please specify the custom reason.", "Enter an amount greater than \u20B90.00.",
                           "Please provide a more descriptive explanation."}));
    // None of the five refused submits may have reached the record callback.
    EXPECT_TRUE(requests.empty());

    d->customReasonField()->setText(QStringLiteral("  Locker key  "));
    d->amountField()->setText(QStringLiteral("50"));
    d->notesField()->setPlainText(QStringLiteral(" abcde "));
    // Blanks alone count as no accession number: the request must carry an empty optional, not an
    // empty string.
    d->accessionField()->setText(QStringLiteral("   "));
    d->open();
    d->submit();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].userId, "id-Asha Rao");
    EXPECT_DOUBLE_EQ(requests[0].amount, 50);
    EXPECT_EQ(requests[0].reason, "Locker key");
    EXPECT_EQ(requests[0].notes, "abcde");
    EXPECT_FALSE(requests[0].accessionNumber);
    EXPECT_EQ(recorded, 1);
}

// Keys are sent one at a time because setText() would bypass a line edit's validator. In "1.2.3"
// the second point is refused and the 3 still lands, giving "1.23"; in "12.345" the 5 would be a
// third decimal and is dropped.
TEST_F(AddChargeDialogTest, AmountFieldKeepsDigitsAndTwoDecimals)
{
    AddChargeDialog *d = make();
    struct Case {
        const char *typed;
        const char *kept;
    };
    const Case cases[] = {{"12.345", "12.34"}, {"12a", "12"}, {"-5", "5"}, {"x", ""}, {"1.2.3", "1.23"}};
    for (const Case &c : cases) {
        // Without clearing, the text kept from the previous case would stand in front of the new
        // keys.
        d->amountField()->clear();
        QTest::keyClicks(d->amountField(), QLatin1String(c.typed));
        EXPECT_EQ(d->amountField()->text(), QLatin1String(c.kept)) << c.typed;
    }
}

TEST_F(AddChargeDialogTest, OnlyTheNewestSearchLands)
{
    AddChargeDialog *d = new AddChargeDialog(
        &anchor,
        [](QString text) -> QCoro::Task<QList<Profile>> {
            // The first search answers last.
            if (text == QLatin1String("as"))
                co_await QCoro::sleepFor(std::chrono::milliseconds(80));
            // The profile is named after the query, so the result shows which search it answers.
            co_return QList<Profile>{member(text)};
        },
        [](AddChargeDialog::Request) -> QCoro::Task<QString> { co_return QString(); });
    d->searchField()->setText(QStringLiteral("as"));
    d->searchField()->setText(QStringLiteral("ash"));
    pagora::testing::runUntil([&] { return !d->searchResults().isEmpty(); });
    // The wait is longer than the 80 ms delay of the older search, so an answer to "as" would have
    // had time to replace the list.
    QTest::qWait(150);
    ASSERT_EQ(d->searchResults().size(), 1);
    EXPECT_EQ(d->searchResults()[0].fullName, "ash");
    // A blank query empties the list at once; no event loop runs before the check.
    d->searchField()->setText(QStringLiteral("   "));
    EXPECT_TRUE(d->searchResults().isEmpty());
}

// The same dialog is submitted twice, first against a failing callback and then against a working
// one, which shows that a failure leaves it usable for another try.
TEST(SettleDialog, NotesAndFailure)
{
    QWidget anchor;
    QStringList sent;
    bool fail = true;
    auto *d = new SettleChargeDialog(
        &anchor, charge("c9", ChargeStatus::unpaid), [&](QString id, QString notes) -> QCoro::Task<void> {
            // The call is noted before the throw, so a failed attempt is visible in the list too.
            sent << id + "|" + notes;
            if (fail)
                throw pagora::Exception(QStringLiteral("Charge is already settled."));
            co_return;
        });
    d->open();
    // Notes of blanks alone are replaced by the standard text "Settled at library desk"; other
    // notes are sent trimmed.
    d->notesField()->setPlainText(QStringLiteral("   "));
    d->submit();
    EXPECT_EQ(sent, QStringList{"c9|Settled at library desk"});
    EXPECT_EQ(d->errorMessage(), "Charge is already settled.");
    EXPECT_FALSE(d->isSubmitting());
    // The callback captured this flag by reference, so changing it here affects the dialog that
    // already exists.
    fail = false;
    d->notesField()->setPlainText(QStringLiteral("  Receipt #4120 "));
    d->submit();
    EXPECT_EQ(sent.last(), "c9|Receipt #4120");
}

} // namespace
