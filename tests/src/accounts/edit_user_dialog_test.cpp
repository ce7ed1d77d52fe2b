/*
 * Drives the dialog that edits a member, with a recording coroutine in place of the real save.
 * Each test opens the dialog through the fixture, fills in fields, calls handleSave and then runs
 * the event loop until the save has ended. What reached the callback is read from the shared Saved
 * record, and errors are read from the dialog itself. A successful save deletes the dialog, so its
 * QPointer turning null is the sign of completion.
 */
#include "async/exception.h"
#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "features/admin/widgets/edit_user_dialog.h"
#include "qt_print.h"

#include <QCoroTimer>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using pagora::testing::runUntil;
using namespace std::chrono_literals;

struct Saved {
    QString id, name;
    std::optional<QString> department, year;
    int calls = 0;
    std::optional<QString> failWith;
};

// Stores the arguments before it suspends, so a save that fails still leaves them to be checked.
// The short sleep makes the save truly asynchronous, which lets a test see isSaving() while it is
// pending. The exception is thrown only after that pause.
QCoro::Task<void> record(Saved *s, QString id, QString name, std::optional<QString> d,
                         std::optional<QString> y)
{
    ++s->calls;
    s->id = id;
    s->name = name;
    s->department = d;
    s->year = y;
    co_await QCoro::sleepFor(1ms);
    if (s->failWith)
        throw pagora::Exception(*s->failWith);
}

Profile profileOf(UserRole role)
{
    Profile p;
    p.id = QStringLiteral("u1");
    p.libraryId = role == UserRole::faculty ? QStringLiteral("fac03") : QStringLiteral("2026lib05");
    p.fullName = QStringLiteral("Old Name");
    p.role = role;
    // Set for faculty as well, so that the faculty test can prove the department is not sent back.
    p.department = QStringLiteral("CS");
    return p;
}

// The callback keeps the address of saved, which is declared before anchor and therefore destroyed
// after it.
struct Fixture {
    Saved saved;
    QWidget anchor;
    QPointer<EditUserDialog> dialog;
    explicit Fixture(UserRole role)
    {
        anchor.resize(900, 700);
        anchor.show();
        dialog = new EditUserDialog(
            &anchor, profileOf(role),
            [this](QString id, QString n, std::optional<QString> d, std::optional<QString> y) {
                return record(&saved, id, n, d, y);
            },
            2026);
        dialog->open();
    }
};

TEST(EditUserDialog, StudentFieldsAndLockedTexts)
{
    Fixture f(UserRole::student);
    EXPECT_EQ(f.dialog->headerLine(), QStringLiteral("Library ID: 2026LIB05"));
    EXPECT_EQ(f.dialog->notice(),
              QStringLiteral("Library ID (2026LIB05) and institutional role (STUDENT) cannot "
                             "be modified here for security."));
    EXPECT_EQ(f.dialog->departmentField()->text(), QStringLiteral("CS"));
    EXPECT_TRUE(f.dialog->batchYearField()->text().isEmpty());

    // One year below the accepted range, which starts at 1950. The error appears as soon as the
    // text changes, and handleSave then stops before the callback.
    f.dialog->batchYearField()->setText(QStringLiteral("1949"));
    EXPECT_EQ(f.dialog->batchYearError()->text(), QStringLiteral("Enter a valid year"));
    f.dialog->handleSave();
    EXPECT_EQ(f.saved.calls, 0);

    f.dialog->batchYearField()->setText(QStringLiteral(" 2024 "));
    f.dialog->fullNameField()->setText(QStringLiteral(" New Name "));
    // The banner is expected without the leading "Exception: ", while name and year arrive
    // trimmed.
    f.saved.failWith = QStringLiteral("Exception: User profile not found.");
    f.dialog->handleSave();
    EXPECT_TRUE(f.dialog->isSaving());
    runUntil([&] { return !f.dialog->isSaving(); });
    EXPECT_EQ(f.saved.name, QStringLiteral("New Name"));
    EXPECT_EQ(f.saved.year, QStringLiteral("2024"));
    EXPECT_EQ(f.dialog->errorMessage(), QStringLiteral("User profile not found."));

    // The same dialog is used again after the failure. With failWith still set, the next save
    // would fail too and the wait for the dialog to vanish would not end well.
    f.saved.failWith.reset();
    QString announced;
    QObject::connect(f.dialog, &EditUserDialog::saved, [&](const QString &n) { announced = n; });
    f.dialog->handleSave();
    runUntil([&] { return f.dialog.isNull(); });
    EXPECT_EQ(announced, QStringLiteral("New Name"));
}

TEST(EditUserDialog, FacultyKeepsOnlyTheName)
{
    Fixture f(UserRole::faculty);
    EXPECT_EQ(f.dialog->departmentField(), nullptr);
    f.dialog->fullNameField()->setText(QStringLiteral("   "));
    f.dialog->handleSave();
    EXPECT_EQ(f.dialog->fullNameError()->text(), QStringLiteral("Full name is required"));
    EXPECT_EQ(f.saved.calls, 0);
    f.dialog->fullNameField()->setText(QStringLiteral("Dr. Rao"));
    f.dialog->handleSave();
    // A count of exactly one also shows that the earlier attempt with a blank name was not sent
    // late.
    runUntil([&] { return f.saved.calls == 1 && f.dialog.isNull(); });
    EXPECT_EQ(f.saved.department, std::nullopt) << "the stored department of a faculty account is dropped";
    EXPECT_EQ(f.saved.year, std::nullopt);
}

} // namespace
