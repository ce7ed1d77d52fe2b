/*
 * Drives the dialog that registers a member, above all the race between ID proposals that are
 * still on their way and what the user does next. Two fake coroutines stand behind it: propose
 * answers with a library ID after a chosen delay, and create records the request and returns
 * success or an error. Opening the dialog already asks for a first proposal, and typing a year
 * asks again on each key. Tests therefore settle the dialog before they rely on the ID shown.
 */
#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "features/admin/widgets/register_user_dialog.h"
#include "qt_print.h"

#include <QComboBox>
#include <QCoroTimer>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using pagora::testing::runUntil;
using namespace std::chrono_literals;

// Proposals answer after a delay that shrinks as the typed year grows, so that the early
// keystrokes' answers arrive last.
struct Proposals {
    // Kept in the order of asking, not of answering.
    QList<QPair<UserRole, std::optional<QString>>> asked;
    // A negative value selects the delay that depends on the year's length; zero or more is used
    // as it is.
    std::chrono::milliseconds fixedDelay{-1};
};

// No year waits 100 ms, "2" waits 80 ms and "2025" waits 20 ms, so later keystrokes overtake
// earlier ones. The delay is chosen before the coroutine suspends, so changing fixedDelay affects
// only proposals asked afterwards.
QCoro::Task<QString> propose(Proposals *p, UserRole role, std::optional<QString> year)
{
    p->asked.append({role, year});
    const auto delay = p->fixedDelay.count() >= 0
                           ? p->fixedDelay
                           : std::chrono::milliseconds(20 * (5 - year.value_or(QString()).size()));
    co_await QCoro::sleepFor(delay);
    if (role == UserRole::faculty)
        co_return QStringLiteral("FAC07");
    co_return (year && !year->isEmpty() ? *year : QStringLiteral("2026")) + QStringLiteral("lib05");
}

struct Created {
    QList<RegistrationRequest> requests;
    std::optional<QString> error;
};

// A refusal comes back as a result with an error text, not as an exception. The error is read
// after the pause, so c must still exist then.
QCoro::Task<UserCreationResult> create(Created *c, RegistrationRequest r)
{
    c->requests.append(r);
    co_await QCoro::sleepFor(1ms);
    UserCreationResult result;
    if (c->error) {
        result.error = c->error;
        co_return result;
    }
    Profile p;
    p.libraryId = r.libraryId;
    p.fullName = r.fullName;
    result.user = p;
    result.success = true;
    co_return result;
}

// The callbacks point into proposals and created, which are declared before anchor and so are
// destroyed after it.
struct Fixture {
    Proposals proposals;
    Created created;
    QWidget anchor;
    QPointer<RegisterUserDialog> dialog;

    Fixture()
    {
        anchor.resize(900, 800);
        anchor.show();
        dialog = new RegisterUserDialog(
            &anchor, [this](UserRole role, std::optional<QString> y) { return propose(&proposals, role, y); },
            [this](RegistrationRequest r) { return create(&created, r); }, QStringLiteral("Temp-Pass-1"),
            2026);
        dialog->open();
    }
    // A dialog that has already been deleted counts as settled; otherwise the lambda would use a
    // null pointer.
    void settle()
    {
        runUntil([&] { return !dialog || !dialog->isGeneratingId(); });
    }
    // Sends real key events one at a time, so the dialog reacts to each partial year. A single
    // setText would change the text in one go and not create the overlapping proposals.
    void typeYear(const QString &text)
    {
        dialog->batchYearField()->setFocus();
        QTest::keyClicks(dialog->batchYearField(), text);
    }
};

TEST(RegisterUserDialog, OnlyTheLatestProposalLands)
{
    Fixture f;
    EXPECT_EQ(f.dialog->libraryIdField()->placeholderText(), QStringLiteral("Generating ID..."));
    f.settle();
    EXPECT_EQ(f.dialog->libraryIdField()->text(), QStringLiteral("2026LIB05"));

    f.typeYear(QStringLiteral("2025")); // four proposals: "2", "20", "202", "2025"; the first answers last
    f.settle();
    QTest::qWait(120); // any stale answer has arrived by now
    EXPECT_EQ(f.dialog->libraryIdField()->text(), QStringLiteral("2025LIB05"));
    // One proposal from opening the dialog plus one for each of the four keys.
    EXPECT_EQ(f.proposals.asked.size(), 5);
}

TEST(RegisterUserDialog, ASubmitDuringAProposalSendsTheProposalOfTheEnteredYear)
{
    Fixture f;
    f.settle();
    // Set after the first proposal has landed and before typing, so the answers for the new year
    // are still pending when submit is called.
    f.proposals.fixedDelay = 40ms;
    f.dialog->fullNameField()->setText(QStringLiteral("  Ayesha Khan "));
    f.typeYear(QStringLiteral("2024"));
    f.dialog->departmentField()->setText(QStringLiteral(" CS "));
    f.dialog->passwordField()->clear();
    ASSERT_EQ(f.dialog->libraryIdField()->text(), QStringLiteral("2026LIB05")) << "still the stale proposal";
    f.dialog->submit();
    EXPECT_TRUE(f.dialog->isSubmitting());
    EXPECT_FALSE(f.dialog->closeButton()->isEnabled());
    EXPECT_TRUE(f.created.requests.isEmpty()) << "nothing is sent before the proposal lands";
    runUntil([&] { return !f.created.requests.isEmpty(); });
    RegistrationRequest expected;
    // The request carries the ID in lower case although the field shows it in upper case, and the
    // name and department are trimmed.
    expected.libraryId = QStringLiteral("2024lib05");
    expected.fullName = QStringLiteral("Ayesha Khan");
    expected.role = UserRole::student;
    expected.department = QStringLiteral("CS");
    expected.batchYear = QStringLiteral("2024");
    expected.initialPassword = QStringLiteral("Temp-Pass-1"); // an emptied field sends the setting
    EXPECT_EQ(f.created.requests.front(), expected);
    runUntil([&] { return f.dialog.isNull(); });
}

TEST(RegisterUserDialog, HeaderCloseButtonClosesWithoutAResult)
{
    Fixture f;
    f.settle();
    int registered = 0;
    QObject::connect(f.dialog, &RegisterUserDialog::registered, [&] { ++registered; });
    // Stays empty until finished is emitted, so a dialog that vanished without reporting would
    // fail the comparison below.
    std::optional<int> result;
    QObject::connect(f.dialog, &ModalOverlay::finished, [&](int r) { result = r; });
    f.dialog->fullNameField()->setText(QStringLiteral("Ayesha Khan"));
    ASSERT_TRUE(f.dialog->closeButton()->isEnabled());
    QTest::mouseClick(f.dialog->closeButton(), Qt::LeftButton);
    runUntil([&] { return f.dialog.isNull(); });
    EXPECT_EQ(result, ModalOverlay::Rejected);
    EXPECT_EQ(registered, 0);
    EXPECT_TRUE(f.created.requests.isEmpty());
}

TEST(RegisterUserDialog, FacultyDropsStudyFieldsAndFailuresStayInTheBanner)
{
    Fixture f;
    f.settle();
    f.dialog->departmentField()->setText(QStringLiteral("CS"));
    f.typeYear(QStringLiteral("2025"));
    f.settle();
    // Changing the role has to clear and hide the study fields and also ask for a new ID. That
    // request carries no year at all, although 2025 had been typed just before.
    f.dialog->onRoleChanged(UserRole::faculty);
    EXPECT_TRUE(f.dialog->departmentField()->text().isEmpty());
    EXPECT_TRUE(f.dialog->batchYearField()->text().isEmpty());
    EXPECT_FALSE(f.dialog->departmentField()->isVisibleTo(f.dialog));
    f.settle();
    EXPECT_EQ(f.dialog->libraryIdField()->text(), QStringLiteral("FAC07"));
    EXPECT_EQ(f.proposals.asked.back(), qMakePair(UserRole::faculty, std::optional<QString>()));

    f.dialog->fullNameField()->setText(QStringLiteral("   "));
    f.dialog->submit();
    EXPECT_EQ(f.dialog->fullNameError()->text(), QStringLiteral("Full name is required"));
    EXPECT_TRUE(f.created.requests.isEmpty());

    // From here the creation fails. The dialog must stay open with the message unchanged in its
    // banner, so that the user can correct the entry.
    f.created.error = QStringLiteral("Library ID \"fac07\" is already registered.");
    f.dialog->fullNameField()->setText(QStringLiteral("Dr. Rao"));
    f.dialog->passwordField()->setText(QStringLiteral("  Own-Pass-9 "));
    f.dialog->submit();
    runUntil([&] { return !f.dialog->isSubmitting(); });
    // Stops the test if nothing was sent, because front() on an empty list is not allowed.
    ASSERT_EQ(f.created.requests.size(), 1);
    EXPECT_EQ(f.created.requests.front().department, std::nullopt);
    EXPECT_EQ(f.created.requests.front().initialPassword, QStringLiteral("Own-Pass-9"));
    EXPECT_EQ(f.dialog->errorMessage(), f.created.error);
    EXPECT_TRUE(f.dialog->isOpen());
}

TEST(RegisterUserDialog, YearIsCheckedAsTyped)
{
    Fixture f;
    // The first proposal is still pending here, so the year check must not wait for it.
    f.typeYear(QStringLiteral("25"));
    EXPECT_EQ(f.dialog->batchYearError()->text(), QStringLiteral("Must be a 4-digit year (e.g. 2026)"));
    // isHidden reports the label's own state, whether or not its parents are on screen.
    EXPECT_FALSE(f.dialog->batchYearError()->isHidden());
    f.dialog->batchYearField()->setText(QStringLiteral("2025"));
    EXPECT_TRUE(f.dialog->batchYearError()->isHidden());
    // Lets the last proposal land before the fixture is destroyed.
    f.settle();
}

} // namespace
