// The catalogue's details, edit and register dialogs offscreen, wired to a repository in memory.
#include "async/testing.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/transient_bar.h"
#include "fake_books_repository.h"
#include "features/admin/books_dialogs.h"
#include "features/admin/providers/books_provider.h"
#include "features/admin/utils/book_form_rules.h"
#include "features/admin/widgets/book_details_dialog.h"
#include "features/admin/widgets/book_form.h"
#include "features/admin/widgets/edit_book_dialog.h"
#include "features/admin/widgets/register_book_dialog.h"
#include "qt_print.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <state/container.h>

namespace {

using pagora::testing::runUntil;
using Why = ModalOverlay::CloseRequest;

// Text that does not parse gives an empty object, not an error, so a typing mistake in a literal
// behaves like "{}".
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The window is declared last and so is destroyed first. Dialogs still open in it go with it,
// while the container and the repository they were opened with still exist.
struct Fixture {
    std::shared_ptr<FakeBooksRepository> repo = std::make_shared<FakeBooksRepository>();
    std::unique_ptr<pagora::state::Container> c;
    QWidget window;

    Fixture()
    {
        c = std::make_unique<pagora::state::Container>(
            std::vector<pagora::state::Override>{booksRepositoryProvider.overrideWithValue(repo)});
        window.resize(1300, 900);
        window.show();
        window.activateWindow();
        // Key presses and focusWidget() depend on an active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// ---------------------------------------------------------------- details

TEST(BookDetailsText, Dates)
{
    // The tests run with TZ=Asia/Kolkata (UTC+05:30).
    const struct {
        const char *name;
        QJsonValue value;
        QString shown;
    } cases[] = {
        {"none", QJsonValue(QJsonValue::Null), "N/A"},
        {"bare date, as stored", QJsonValue(QStringLiteral("2025-03-05")), "05/03/2025"},
        {"instant late in the UTC day: the local day", QJsonValue(QStringLiteral("2025-03-04T20:00:00Z")),
         "05/03/2025"},
        {"instant with an offset and microseconds",
         QJsonValue(QStringLiteral("2025-03-04T20:00:00.123456+00:00")), "05/03/2025"},
        {"instant early in the UTC day", QJsonValue(QStringLiteral("2025-03-05T10:00:00+00:00")),
         "05/03/2025"},
        {"not a date", QJsonValue(QStringLiteral("soon")), "soon"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // 20:00 UTC on 4 March is 01:30 on 5 March at +05:30, so the local day is shown. 10:00 UTC
        // is 15:30 on the same day. A bare date is not shifted, and text that is no date is shown
        // unchanged.
        EXPECT_EQ(BookDetailsText::formatDate(c.value), c.shown);
    }
}

TEST(BookDetailsText, BorrowerNames)
{
    // Missing, null and empty names all end in the same placeholder. The library id is added in
    // brackets only where there is a name and an id.
    EXPECT_EQ(BookDetailsText::borrowerName(json("{}")), QStringLiteral("Library Member"));
    EXPECT_EQ(BookDetailsText::borrowerName(json(R"({"profiles": null})")), QStringLiteral("Library Member"));
    EXPECT_EQ(BookDetailsText::borrowerName(json(R"({"profiles": {"full_name": ""}})")),
              QStringLiteral("Library Member"));
    EXPECT_EQ(BookDetailsText::borrowerName(
                  json(R"({"profiles": {"full_name": "Amina", "library_id": "2025lib7"}})")),
              QStringLiteral("Amina (2025lib7)"));
    EXPECT_EQ(BookDetailsText::borrowerName(json(R"({"profiles": {"full_name": "Amina"}})")),
              QStringLiteral("Amina"));
}

TEST(BookDetailsDialog, ChipsPerStatus)
{
    const struct {
        CopyStatus status;
        // The chip of the present status is the one that cannot be pressed. Issued, reserved and
        // unknown have no chip here, so all three chips stay open for them.
        bool available, damaged, lost; // pressable
    } cases[] = {
        {CopyStatus::available, false, true, true}, {CopyStatus::issued, true, true, true},
        {CopyStatus::reserved, true, true, true},   {CopyStatus::lost, true, true, false},
        {CopyStatus::damaged, true, false, true},   {CopyStatus::unknown, true, true, true},
    };
    // One window serves all cases, so each dialog is closed and its deletion awaited before the
    // next one opens.
    Fixture f;
    for (const auto &c : cases) {
        SCOPED_TRACE(CopyStatuses::label(c.status).toStdString());
        QPointer<BookDetailsDialog> d = openBookDetails(*f.c, &f.window, testEntry(1, c.status));
        EXPECT_EQ(d->chipPressable(CopyStatus::available), c.available);
        EXPECT_EQ(d->chipPressable(CopyStatus::damaged), c.damaged);
        EXPECT_EQ(d->chipPressable(CopyStatus::lost), c.lost);
        // The selected mark must sit on the chip of the present status and on no other. For an
        // issued copy none of the three is marked.
        for (CopyStatus s : {CopyStatus::available, CopyStatus::damaged, CopyStatus::lost})
            EXPECT_EQ(d->chip(s)->property("selected").toBool(), s == c.status);
        d->reject();
        runUntil([&] { return d.isNull(); });
    }
}

TEST(BookDetailsDialog, AChipChangesTheStatusAtOnceAndShowsTheBar)
{
    Fixture f;
    QPointer<BookDetailsDialog> d = openBookDetails(*f.c, &f.window, testEntry(7));
    d->chip(CopyStatus::damaged)->click();
    // Checked straight after the click, without running the event loop: the dialog has to lock
    // itself before the answer arrives.
    EXPECT_TRUE(d->isChanging());
    EXPECT_FALSE(d->chipPressable(CopyStatus::lost));
    EXPECT_FALSE(d->editButton()->isEnabled());
    d->chip(CopyStatus::lost)->click(); // disabled while busy
    runUntil([&] { return !d->isChanging(); });
    // One call proves that the press on Lost during the change had no effect. The assertion also
    // guards the index below.
    ASSERT_EQ(f.repo->statusCalls.size(), 1);
    EXPECT_EQ(f.repo->statusCalls[0].first, QStringLiteral("GEN-07"));
    EXPECT_EQ(d->currentBook().status, CopyStatus::damaged);
    EXPECT_FALSE(d->chipPressable(CopyStatus::damaged));
    EXPECT_TRUE(d->chipPressable(CopyStatus::available));
    // Looked up on the window, since the bar belongs there and not to the dialog.
    TransientBar *bar = TransientBar::current(&f.window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Book status updated to Damaged."));
    EXPECT_EQ(bar->background(), AppColors::brandGreen);
    EXPECT_FALSE(d->errorText());
}

TEST(BookDetailsDialog, ACopyTakenByTheQueueShowsReserved)
{
    Fixture f;
    BookActionResult handedOff = BookActionResult::ok(QStringLiteral("Book status updated to Reserved."));
    // The repository may settle on another status than the one asked for. The dialog asks for
    // Available here and must show the status in the result, Reserved.
    handedOff.status = CopyStatus::reserved;
    f.repo->statusResult = handedOff;
    QPointer<BookDetailsDialog> d = openBookDetails(*f.c, &f.window, testEntry(5, CopyStatus::damaged));
    d->chip(CopyStatus::available)->click();
    runUntil([&] { return !d->isChanging(); });
    EXPECT_EQ(d->currentBook().status, CopyStatus::reserved);
    EXPECT_TRUE(d->chipPressable(CopyStatus::available)) << "Available is not the status now";
    ASSERT_NE(TransientBar::current(&f.window), nullptr);
    EXPECT_EQ(TransientBar::current(&f.window)->text(), QStringLiteral("Book status updated to Reserved."));
}

TEST(BookDetailsDialog, ARefusalShowsItsTextAndKeepsTheStatus)
{
    Fixture f;
    const QString refusal =
        QStringLiteral("Cannot mark book as Available while an active loan is outstanding. The book "
                       "must be returned via Circulation.");
    f.repo->statusResult = BookActionResult::fail(refusal);
    QPointer<BookDetailsDialog> d = openBookDetails(*f.c, &f.window, testEntry(3, CopyStatus::issued));
    d->chip(CopyStatus::available)->click();
    runUntil([&] { return !d->isChanging(); });
    EXPECT_EQ(d->errorText(), refusal);
    EXPECT_EQ(d->currentBook().status, CopyStatus::issued);
    // The refused status stays pressable, so the user can try again once the loan is closed.
    EXPECT_TRUE(d->chipPressable(CopyStatus::available));
}

TEST(BookDetailsDialog, CirculationBoxes)
{
    // The null due date is there to check the "N/A" text in both the box and the history.
    const QJsonObject loan = json(R"({"issue_date": "2025-03-05", "due_date": null, "status": "ACTIVE",
        "profiles": {"full_name": "Amina", "library_id": "2025LIB7"}})");
    // This profile has no library id, so the name must appear without brackets.
    const QJsonObject hold = json(R"({"expires_at": "2025-03-09", "profiles": {"full_name": "Yusuf"}})");
    const QJsonObject returned = json(R"({"issue_date": "2025-01-02", "return_date": "2025-01-10",
        "status": "RETURNED"})");
    const struct {
        const char *name;
        std::optional<QJsonObject> loan, hold;
        // An entry without a return date ends in "Due", one with it in "Returned". The returned
        // loan carries no profile and so falls back to "Library Member".
        QJsonArray history;
        QStringList texts;
    } cases[] = {
        {"loan",
         loan,
         std::nullopt,
         QJsonArray{loan},
         {"Currently Checked Out by Amina (2025LIB7)", "Issued: 05/03/2025  •  Due: N/A",
          "Amina (2025LIB7) • Issued 05/03/2025", "Due N/A"}},
        {"loan and hold: only the loan",
         loan,
         hold,
         QJsonArray{},
         {"Currently Checked Out by Amina (2025LIB7)", "Issued: 05/03/2025  •  Due: N/A"}},
        {"hold",
         std::nullopt,
         hold,
         QJsonArray{returned},
         {"Held for Reservation: Yusuf", "Hold Expires: 09/03/2025", "Library Member • Issued 02/01/2025",
          "Returned 10/01/2025"}},
        {"on shelf",
         std::nullopt,
         std::nullopt,
         QJsonArray{},
         {"No active loans or reservations. This book is on-shelf and available for circulation."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Set before the dialog opens, because the dialog reads the circulation on its own.
        f.repo->circulation = BookCirculationDetails{c.loan, c.hold, c.history};
        QPointer<BookDetailsDialog> d = openBookDetails(*f.c, &f.window, testEntry(1));
        // The texts stay empty until that read has been answered. Even a copy on the shelf gives
        // one line, so the wait ends in each case.
        runUntil([&] { return !d->circulationTexts().isEmpty(); });
        EXPECT_EQ(d->circulationTexts(), c.texts);
    }
}

TEST(BookDetailsDialog, AnEditReplacesTheShownEntryWithItsCategory)
{
    Fixture f;
    QPointer<BookDetailsDialog> d = openBookDetails(*f.c, &f.window, testEntry(4));
    d->editButton()->click();
    // The edit dialog is found as a child of the window and lies over the details dialog, which
    // stays open beneath it.
    QPointer<EditBookDialog> edit = f.window.findChild<EditBookDialog *>();
    ASSERT_TRUE(edit);
    // The picker has no categories to choose from before this, so the choice below has to wait.
    runUntil([&] { return edit->form()->categoriesLoaded(); });
    edit->form()->location->setText(QStringLiteral("Shelf B-2"));
    // The form's picker has no "All Categories" item, so index 1 is the second category.
    emit edit->form()->categoryPicker()->activated(1); // HAD
    edit->saveButton()->click();
    runUntil([&] { return edit.isNull(); });
    EXPECT_EQ(d->currentBook().location, QStringLiteral("Shelf B-2"));
    // The category shown is an object inside the entry. Replacing the id alone would leave the old
    // code on display.
    ASSERT_TRUE(d->currentBook().category);
    EXPECT_EQ(d->currentBook().category->code, QStringLiteral("HAD"));
    EXPECT_TRUE(d->isOpen());
}

// ---------------------------------------------------------------- edit

BookCatalogueEntry editable()
{
    // The language is left unset on purpose, so the tests can tell whether the form fills it in.
    // FAIR is neither the first condition nor the one at index 3, so choosing either of those is a
    // real change.
    BookCatalogueEntry e = testEntry(9);
    e.location = QStringLiteral("Shelf A-1");
    e.condition = QStringLiteral("FAIR");
    return e; // no language
}

struct Edit {
    Fixture f;
    QPointer<EditBookDialog> d;
    Edit()
    {
        d = openEditBook(*f.c, &f.window, editable());
        // The tests start from a fully loaded form, so a category arriving late cannot be mixed up
        // with a change by the user.
        runUntil([&] { return d->form()->categoriesLoaded(); });
    }
};

TEST(EditBookDialog, UnsavedChanges)
{
    const struct {
        const char *name;
        std::function<void(EditBookDialog *)> change;
        // Spaces around a text do not count as a change, and neither does a value typed back. The
        // price is compared as text: 250 for 250.00 is the same amount but still counts.
        bool unsaved;
    } cases[] = {
        {"untouched, the missing language left empty", [](EditBookDialog *) {}, false},
        {"a text edited and back",
         [](EditBookDialog *d) {
             d->form()->title->setText(QStringLiteral("Other"));
             d->form()->title->setText(QStringLiteral("Title 9"));
         },
         false},
        {"only spaces added",
         [](EditBookDialog *d) { d->form()->author->setText(QStringLiteral("  Author 9 ")); }, false},
        {"price 250.00 retyped as 250",
         [](EditBookDialog *d) { d->form()->price->setText(QStringLiteral("250")); }, true},
        {"condition only", [](EditBookDialog *d) { d->form()->condition->setCurrentIndex(0); }, true},
        {"category only", [](EditBookDialog *d) { emit d->form()->categoryPicker()->activated(2); }, true},
        {"location", [](EditBookDialog *d) { d->form()->location->setText(QStringLiteral("Stack 4")); },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Edit t;
        // The empty language is the starting value. A default filled in here would make an
        // untouched form look changed.
        EXPECT_EQ(t.d->form()->language->text(), QString());
        EXPECT_EQ(t.d->form()->price->text(), QStringLiteral("250.00"));
        c.change(t.d);
        EXPECT_EQ(t.d->hasUnsavedChanges(), c.unsaved);
    }
}

TEST(EditBookDialog, LeavingAsksOnlyWithUnsavedChanges)
{
    const struct {
        const char *name;
        bool changed;
        // Both buttons report the same reason, so the first word of the case name decides which
        // one is pressed.
        Why why;
    } cases[] = {
        {"Cancel, untouched", false, Why::button}, {"close button, changed", true, Why::button},
        {"Cancel, changed", true, Why::button},    {"outside click, changed", true, Why::outsideClick},
        {"Escape, changed", true, Why::escape},    {"Escape, untouched", false, Why::escape},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Edit t;
        // Two levels: the outer optional tells whether the dialog has closed at all, the inner one
        // whether it handed back an entry. Leaving without saving sets the outer and leaves the
        // inner empty.
        std::optional<std::optional<BookCatalogueEntry>> closed;
        QObject::connect(t.d, &EditBookDialog::closedWith, [&](const auto &e) { closed = e; });
        if (c.changed)
            t.d->form()->condition->setCurrentIndex(3);
        // The dialog widget covers the window with its panel inside, so a point near the corner is
        // outside the panel.
        if (c.why == Why::outsideClick)
            QTest::mouseClick(t.d, Qt::LeftButton, {}, QPoint(3, 3));
        else if (c.why == Why::escape)
            QTest::keyClick(t.d->form()->title, Qt::Key_Escape);
        else if (QString(c.name).startsWith("close"))
            static_cast<QToolButton *>(t.d->closeButton())->click();
        else
            t.d->cancelButton()->click();
        // Without changes the dialog closes with no question, and the checks on the confirmation
        // do not apply.
        if (!c.changed) {
            runUntil([&] { return t.d.isNull(); });
            ASSERT_TRUE(closed);
            EXPECT_FALSE(closed->has_value());
            continue;
        }
        QPointer<ConfirmOverlay> confirm = t.d->discardConfirmation();
        ASSERT_TRUE(confirm);
        EXPECT_EQ(confirm->title(), QStringLiteral("Discard Unsaved Changes?"));
        // The dialog must stay open under the question until it is answered.
        EXPECT_TRUE(t.d->isOpen());
        // A second request while asking opens no second confirmation.
        t.d->requestClose();
        EXPECT_EQ(t.f.window.findChildren<ConfirmOverlay *>().size(), 1);
    }
}

TEST(EditBookDialog, TheConfirmationKeepsOrDiscards)
{
    // A click outside the confirmation counts as "Keep Editing", so a stray click cannot throw the
    // changes away.
    for (const char *answer : {"Keep Editing", "outside click", "Discard"}) {
        SCOPED_TRACE(answer);
        Edit t;
        std::optional<std::optional<BookCatalogueEntry>> closed;
        QObject::connect(t.d, &EditBookDialog::closedWith, [&](const auto &e) { closed = e; });
        t.d->form()->title->setText(QStringLiteral("Changed"));
        t.d->cancelButton()->click();
        QPointer<ConfirmOverlay> confirm = t.d->discardConfirmation();
        ASSERT_TRUE(confirm);
        if (QString(answer) == QLatin1String("Discard"))
            confirm->confirmButton()->click();
        else if (QString(answer) == QLatin1String("Keep Editing"))
            confirm->cancelButton()->click();
        else
            QTest::mouseClick(confirm, Qt::LeftButton, {}, QPoint(3, 3));
        runUntil([&] { return confirm.isNull(); });
        if (QString(answer) == QLatin1String("Discard")) {
            runUntil([&] { return t.d.isNull(); });
            ASSERT_TRUE(closed);
            EXPECT_FALSE(closed->has_value());
        } else {
            // Gives a close that should not happen time to show itself before the dialog is
            // checked.
            QTest::qWait(20);
            ASSERT_TRUE(t.d);
            EXPECT_TRUE(t.d->isOpen());
            // Keeping means the typed text is still there, not only the dialog.
            EXPECT_EQ(t.d->form()->title->text(), QStringLiteral("Changed"));
        }
    }
}

TEST(EditBookDialog, WhileSavingOutsideClickAndEscapeCloseAtOnce)
{
    for (Why why : {Why::outsideClick, Why::escape}) {
        Edit t;
        // Holds the answer back so that the click or key arrives while the save is still running.
        t.f.repo->editDelayMs = 100;
        t.d->form()->title->setText(QStringLiteral("Changed"));
        t.d->saveButton()->click();
        ASSERT_TRUE(t.d->isBusy());
        EXPECT_FALSE(t.d->cancelButton()->isEnabled());
        EXPECT_FALSE(t.d->closeButton()->isEnabled());
        EXPECT_EQ(t.d->saveButton()->text(), QStringLiteral("Saving..."));
        // The key goes to whichever widget has the focus now, like a real key press; saving may
        // have moved it away from the title.
        if (why == Why::escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(t.d, Qt::LeftButton, {}, QPoint(3, 3));
        runUntil([&] { return t.d.isNull(); });
        // The title was changed, yet no question is asked: the changes are already on their way to
        // the repository.
        EXPECT_TRUE(t.f.window.findChildren<ConfirmOverlay *>().isEmpty());
        // The save still completes.
        runUntil([&] { return t.f.repo->edits.size() == 1; });
        // Longer than the 100 ms delay, so the save ends while the container and the repository
        // still exist.
        QTest::qWait(150);
    }
}

TEST(EditBookDialog, SaveSendsOnceAndFailuresStayInTheForm)
{
    Edit t;
    t.f.repo->editDelayMs = 30;
    t.f.repo->editFailure = QStringLiteral("duplicate key");
    t.d->form()->location->setText(QStringLiteral("Shelf C-3"));
    t.d->saveButton()->click();
    // Called directly because the button alone could stop a second click. This checks that
    // submit() itself refuses while busy.
    t.d->submit(); // a second press while saving
    runUntil([&] { return !t.d->isBusy(); });
    // The repository records failed calls too, so the count is one although nothing was saved.
    EXPECT_EQ(t.f.repo->edits.size(), 1);
    EXPECT_EQ(t.d->form()->banner(), QStringLiteral("Update failed: Exception: duplicate key"));
    EXPECT_EQ(t.d->form()->location->text(), QStringLiteral("Shelf C-3"));
    const BookEdit sent = t.f.repo->edits[0];
    EXPECT_EQ(sent.accessionNumber, QStringLiteral("GEN-09"));
    EXPECT_EQ(sent.language, QString()) << "a missing language is not filled in";
    EXPECT_EQ(sent.condition, QStringLiteral("FAIR"));
    // The field shows "250.00", and the repository gets the number.
    EXPECT_EQ(sent.price, 250);

    // The same dialog is used for the second attempt, which shows that a failure leaves it ready
    // to save again.
    t.f.repo->editFailure.reset();
    std::optional<BookCatalogueEntry> result;
    QObject::connect(t.d, &EditBookDialog::closedWith, [&](const auto &e) { result = e; });
    t.d->saveButton()->click();
    runUntil([&] { return t.d.isNull(); });
    // Set only if the dialog closed with an entry; closing without one would assign an empty
    // value.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->location, QStringLiteral("Shelf C-3"));
}

TEST(EditBookDialog, SubmitRules)
{
    const struct {
        const char *name;
        QString title, price;
        // An empty rule text means the field passes. A title of two spaces counts as empty, and
        // "12." is accepted as the price 12.
        QString titleRule, priceRule;
    } cases[] = {
        {"empty title", "  ", "1", "Title is required", ""},
        {"empty price", "T", "", "", "Price required"},
        {"valid", "T", "12.", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog and repository for each case, so that edits[0] belongs to this case.
        Edit t;
        t.d->form()->title->setText(c.title);
        t.d->form()->price->setText(c.price);
        t.d->submit();
        EXPECT_EQ(t.d->form()->ruleText(t.d->form()->title), c.titleRule);
        EXPECT_EQ(t.d->form()->ruleText(t.d->form()->price), c.priceRule);
        // Saving starts only when no rule is broken. A broken rule must stop it before the
        // repository is called.
        EXPECT_EQ(t.d->isBusy(), c.titleRule.isEmpty() && c.priceRule.isEmpty());
        if (t.d->isBusy()) {
            runUntil([&] { return t.d.isNull(); });
            EXPECT_EQ(t.f.repo->edits[0].price, 12);
        }
    }
}

// ---------------------------------------------------------------- price field and codes

TEST(PriceField, KeepsTheMatchingPrefixWhileTyping)
{
    const struct {
        // The text must stay digits, then perhaps a dot and up to two decimals. A character that
        // breaks this is dropped and typing goes on: "7..1" loses the second dot and ends as 7.1,
        // while ".5" loses its dot because no digit stands before it.
        const char *typed, *kept;
    } cases[] = {
        {"12.345", "12.34"}, {".5", "5"},   {"abc", ""},      {"-3", "3"},
        {"12.", "12."},      {"1a2", "12"}, {"0.00", "0.00"}, {"7..1", "7.1"},
    };
    Fixture f;
    QPointer<RegisterBookDialog> d = openRegisterBook(*f.c, &f.window);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        d->form()->price->clear();
        // Typed key by key, because setText() would give the field the whole text at once and
        // could lead to another result.
        QTest::keyClicks(d->form()->price, QString::fromUtf8(c.typed));
        EXPECT_EQ(d->form()->price->text(), QString::fromUtf8(c.kept));
    }
}

TEST(RegisterBookDialog, LocalCodes)
{
    const struct {
        const char *code;
        // The last number used: the code shows the next one with at least two digits. 7 gives 08,
        // and 99 gives 100 without being cut.
        int sequence;
        const char *shown;
    } cases[] = {{"GEN", 7, "GEN-08"}, {"GEN", 99, "GEN-100"}, {"FIQ", 9, "FIQ-10"}, {"FIQ", 0, "FIQ-01"}};
    for (const auto &c : cases)
        EXPECT_EQ(BookFormRules::localBookCode(QString::fromUtf8(c.code), c.sequence),
                  QString::fromUtf8(c.shown));
}

// ---------------------------------------------------------------- register

TEST(RegisterBookDialog, TakesTheFirstCategoryWithoutAPreview)
{
    Fixture f;
    QPointer<RegisterBookDialog> d = openRegisterBook(*f.c, &f.window);
    runUntil([&] { return d->form()->categoriesLoaded(); });
    EXPECT_EQ(d->form()->selectedCategoryId(), QStringLiteral("c1"));
    // The number is worked out from the category's own sequence, with no question to the
    // repository.
    EXPECT_EQ(d->codeCardText(), QStringLiteral("Assigned on submission: GEN-08"));
    // Leaves time for an unwanted preview request to be recorded before the list is checked.
    QTest::qWait(20);
    EXPECT_TRUE(f.repo->previewCalls.isEmpty());
}

TEST(RegisterBookDialog, ALatePreviewIsDropped)
{
    Fixture f;
    // The category chosen first answers last, so the answers arrive in the opposite order to the
    // choices.
    f.repo->previewDelayMs = {{QStringLiteral("c2"), 120}, {QStringLiteral("c3"), 40}};
    QPointer<RegisterBookDialog> d = openRegisterBook(*f.c, &f.window);
    runUntil([&] { return d->form()->categoriesLoaded(); });
    emit d->form()->categoryPicker()->activated(1); // B: HAD
    emit d->form()->categoryPicker()->activated(2); // C: FIQ
    // FIQ has no copies yet, so its local code is 01. It must replace HAD's at once and not wait
    // for the repository.
    EXPECT_EQ(d->shownCode(), QStringLiteral("FIQ-01")) << "C's local code until its preview arrives";
    // The code from the repository has a different form from the local one, so the test can tell
    // which of them is shown.
    runUntil([&] { return d->shownCode() == QLatin1String("FIQ-P1"); });
    QTest::qWait(150); // B's answer arrives now
    // Both requests were made. The dialog therefore has to compare a late answer with the present
    // choice and drop it.
    EXPECT_EQ(f.repo->previewCalls, (QStringList{QStringLiteral("c2"), QStringLiteral("c3")}));
    EXPECT_EQ(d->shownCode(), QStringLiteral("FIQ-P1"));
}

TEST(RegisterBookDialog, AnEmptyCategoryListStopsAtThePicker)
{
    Fixture f;
    // Emptied before the dialog opens, since the form loads the list by itself. categoriesLoaded()
    // still turns true for an empty list.
    f.repo->categoryList.clear();
    QPointer<RegisterBookDialog> d = openRegisterBook(*f.c, &f.window);
    runUntil([&] { return d->form()->categoriesLoaded(); });
    EXPECT_EQ(d->codeCardText(), QStringLiteral("Select a category to view the next sequence code"));
    d->form()->title->setText(QStringLiteral("T"));
    d->form()->author->setText(QStringLiteral("A"));
    d->submit();
    // Title and author are filled in, so the missing category is what stops the submission.
    EXPECT_EQ(d->form()->ruleText(d->form()->categoryPicker()), QStringLiteral("Please select a category"));
    EXPECT_FALSE(d->isBusy());
    EXPECT_TRUE(f.repo->registrations.isEmpty());
}

TEST(RegisterBookDialog, RegistersThenAnotherWithTheSameFields)
{
    Fixture f;
    QPointer<RegisterBookDialog> d = openRegisterBook(*f.c, &f.window);
    runUntil([&] { return d->form()->categoriesLoaded(); });
    d->form()->title->setText(QStringLiteral("Riyad as-Salihin"));
    d->form()->author->setText(QStringLiteral("An-Nawawi"));
    d->form()->location->setText(QStringLiteral("Shelf A-1"));
    // A price that ends in a dot is allowed in the field and is sent as 12.
    d->form()->price->setText(QStringLiteral("12."));
    d->registerButton()->click();
    ASSERT_TRUE(d->isBusy());
    EXPECT_EQ(d->registerButton()->text(), QStringLiteral("Registering..."));
    d->submit(); // ignored while busy
    runUntil([&] { return d->showsSuccess(); });
    // One registration, although submit() was called again while the first was running.
    ASSERT_EQ(f.repo->registrations.size(), 1);
    EXPECT_EQ(f.repo->registrations[0].price, 12);
    // The test does not type a language. A new book starts with English, whereas the edit form
    // leaves a missing language empty.
    EXPECT_EQ(f.repo->registrations[0].language, QStringLiteral("English"));
    EXPECT_EQ(f.repo->registrations[0].categoryId, QStringLiteral("c1"));

    d->anotherButton()->click();
    EXPECT_FALSE(d->showsSuccess());
    // The fields are kept as typed, down to the unfinished "12.", so several copies of one book
    // can be registered in a row.
    EXPECT_EQ(d->form()->title->text(), QStringLiteral("Riyad as-Salihin"));
    EXPECT_EQ(d->form()->price->text(), QStringLiteral("12."));
    // After a registration the local number may be out of date, so this time the dialog does ask
    // the repository for a preview.
    runUntil([&] { return d->shownCode() == QLatin1String("GEN-P8"); });
    d->registerButton()->click();
    runUntil([&] { return d->showsSuccess(); });
    EXPECT_EQ(f.repo->registrations.size(), 2);

    std::optional<BookCatalogueEntry> result;
    QObject::connect(d, &RegisterBookDialog::closedWith, [&](const auto &e) { result = e; });
    d->doneButton()->click();
    runUntil([&] { return d.isNull(); });
    ASSERT_TRUE(result);
    // The code comes from the registered entry and differs from the preview shown before, which
    // was only an estimate.
    EXPECT_EQ(result->accessionNumber, QStringLiteral("GEN-102"));
}

TEST(RegisterBookDialog, AnOutsideClickWhileRegisteringClosesAndTheHoldersStillRefresh)
{
    Fixture f;
    // Holding the subscription keeps the catalogue provider in use, so a refresh leads to a new
    // query. It has to live until the end of the test.
    auto sub = f.c->watch(bookCatalogueProvider, [](const auto &) {});
    // Waits for the first load, so that the second query can only come from the registration.
    runUntil([&] { return f.repo->queries.size() == 1; });
    QPointer<RegisterBookDialog> d = openRegisterBook(*f.c, &f.window);
    runUntil([&] { return d->form()->categoriesLoaded(); });
    d->form()->title->setText(QStringLiteral("T"));
    d->form()->author->setText(QStringLiteral("A"));
    d->registerButton()->click();
    ASSERT_TRUE(d->isBusy());
    QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
    runUntil([&] { return d.isNull(); });
    // The dialog is already gone here. The refresh after a registration must therefore not depend
    // on the dialog, or the list would miss the new copy.
    runUntil([&] { return f.repo->queries.size() == 2; });
    EXPECT_EQ(f.repo->registrations.size(), 1);
}

} // namespace
