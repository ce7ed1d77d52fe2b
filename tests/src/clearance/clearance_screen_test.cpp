// The clearance desk drawn offscreen: the three card states, the checklist, the guards of each
// action, the reject prompt and the bulk button's labels over ticked rows.
#include "async/exception.h"
#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "features/admin/screens/admin_clearance_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using pagora::state::AsyncValue;

namespace {

// Builds the answer of a look-up for one fixed member, so the screen can be tested without a
// backend. Leaving out the last argument gives a member who has no clearance record.
ClearanceEligibility verdict(int loans, int charges, double amount, bool active,
                             std::optional<ClearanceStatus> newest = std::nullopt)
{
    ClearanceEligibility v;
    v.profile.id = QStringLiteral("u1");
    v.profile.libraryId = QStringLiteral("2025lib31");
    v.profile.fullName = QStringLiteral("Meera Nair");
    v.profile.role = UserRole::student;
    v.profile.isActive = active;
    v.activeLoanCount = loans;
    v.unpaidChargeCount = charges;
    v.unpaidAmount = amount;
    if (newest) {
        ClearanceRecord r;
        r.id = QStringLiteral("k1");
        r.status = *newest;
        r.startedAt = QDateTime::currentDateTime();
        v.latestClearance = r;
    }
    return v;
}

// Name and Library ID are derived from the id: "1" gives "Member 1" and "2025lib1". The ids must
// differ within a list, because ticks are kept by id.
ClearanceRecord record(const QString &id, ClearanceStatus status)
{
    ClearanceRecord r;
    r.id = id;
    r.status = status;
    r.userFullName = QStringLiteral("Member ") + id;
    r.userLibraryId = QStringLiteral("2025lib") + id;
    r.startedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    return r;
}

using Eligibility = AsyncValue<std::optional<ClearanceEligibility>>;

TEST(ClearanceScreen, CardStatesAndChecklist)
{
    // The setters take the place of the providers here: each call hands the screen a new value,
    // and the card must follow at once, without the event loop running.
    AdminClearanceScreen screen;
    EXPECT_EQ(screen.resultState(), "none");
    screen.setEligibility(Eligibility::data(verdict(1, 1, 120, true)));
    EXPECT_EQ(screen.resultState(), "blocked");
    EXPECT_EQ(screen.checklistDetails(),
              (QStringList{"1 active book(s) currently unreturned.",
                           "\u20B9120.00 outstanding across 1 charge(s).", "Active patron account."}));
    // Open dues stop an approval but not a rejection, which is the usual answer to them. There is
    // no download button either, so the accessor can return null and must be checked before use.
    EXPECT_FALSE(screen.approveButton()->isEnabled());
    EXPECT_TRUE(screen.rejectButton()->isEnabled());
    EXPECT_EQ(screen.downloadButton(), nullptr);

    // An earlier rejection leaves the card ready, as if the member had never been decided on.
    screen.setEligibility(Eligibility::data(verdict(0, 0, 0, true, ClearanceStatus::rejected)));
    EXPECT_EQ(screen.resultState(), "ready");
    EXPECT_TRUE(screen.approveButton()->isEnabled());
    EXPECT_EQ(screen.approveButton()->text(), "Approve Clearance");

    screen.setEligibility(Eligibility::data(verdict(0, 0, 0, true, ClearanceStatus::approved)));
    EXPECT_EQ(screen.resultState(), "approved");
    EXPECT_EQ(screen.approveButton()->text(), "Already Approved");
    EXPECT_FALSE(screen.approveButton()->isEnabled());
    ASSERT_NE(screen.downloadButton(), nullptr);

    // No loans and no charges, yet the card is blocked: an inactive account is enough by itself.
    // Its line comes last in the checklist.
    screen.setEligibility(Eligibility::data(verdict(0, 0, 0, false)));
    EXPECT_EQ(screen.resultState(), "blocked");
    EXPECT_EQ(screen.checklistDetails().last(), "Account is deactivated in directory.");

    // Text goes into the field before the empty answer arrives, so this is a look-up that found
    // nobody, unlike the untouched screen above, which reports none.
    screen.lookupField()->setText(QStringLiteral("nobody"));
    screen.setEligibility(Eligibility::data(std::nullopt));
    EXPECT_EQ(screen.resultState(), "notFound");
    screen.setEligibility(Eligibility::error(pagora::Exception(QStringLiteral("x"))));
    EXPECT_EQ(screen.resultState(), "error");
    screen.setEligibility(Eligibility::loading());
    EXPECT_EQ(screen.resultState(), "loading");
}

// Three kinds of work can be running: a decision, a single download and a bulk download. For each
// in turn the test starts other actions and expects no signal, then clears the state and moves on.
TEST(ClearanceScreen, ActionsWaitForTheRunningOne)
{
    AdminClearanceScreen screen;
    int approvals = 0, downloads = 0, bulks = 0;
    QStringList refusals;
    QObject::connect(&screen, &AdminClearanceScreen::approveRequested, [&] { ++approvals; });
    QObject::connect(&screen, &AdminClearanceScreen::downloadRequested, [&] { ++downloads; });
    QObject::connect(&screen, &AdminClearanceScreen::bulkDownloadRequested, [&] { ++bulks; });
    QObject::connect(&screen, &AdminClearanceScreen::refused, [&](const QString &m) { refusals << m; });
    screen.setEligibility(Eligibility::data(verdict(0, 0, 0, true)));
    // The rows have to be loaded first, because the bulk download sends only ticked rows that are
    // in the current list.
    screen.setRecords(AsyncValue<QList<ClearanceRecord>>::data(
        {record("1", ClearanceStatus::approved), record("2", ClearanceStatus::pending)}));

    screen.setProcessing(true);
    screen.approve();
    screen.downloadSingle(record("1", ClearanceStatus::approved));
    // Ticking still works while a decision runs. Without this tick the bulk download would have
    // nothing to send, and its silence would prove nothing about the guard. The tick also stays
    // for the accepted run at the end.
    screen.setRecordTicked(QStringLiteral("1"), true);
    screen.startBulkDownload();
    EXPECT_EQ(approvals + downloads + bulks, 0);
    screen.setProcessing(false);

    screen.setDownloadingRecordId(QStringLiteral("1"));
    screen.approve();
    screen.downloadSingle(record("1", ClearanceStatus::approved));
    EXPECT_EQ(approvals + downloads, 0);
    screen.setDownloadingRecordId(std::nullopt);

    // The progress text serves as the flag too: while it is set it replaces the button's label and
    // disables the button, and an empty value ends the run.
    screen.setBulkProgress(QStringLiteral("Generating 1 of 2 certificates..."));
    EXPECT_EQ(screen.bulkButtonText(), "Generating 1 of 2 certificates...");
    EXPECT_FALSE(screen.bulkButtonEnabled());
    screen.downloadSingle(record("1", ClearanceStatus::approved));
    screen.startBulkDownload();
    EXPECT_EQ(downloads + bulks, 0);
    screen.setBulkProgress(std::nullopt);

    // Nothing is running now, so this refusal comes from the record's status. It is reported
    // through the signal, and the count of one download further down shows that no request went
    // out.
    screen.downloadSingle(record("2", ClearanceStatus::pending));
    EXPECT_EQ(refusals, QStringList{"Only approved clearance records can generate a certificate."});
    // The same three calls now go through exactly once each, which confirms that the earlier
    // silence came from the guards.
    screen.approve();
    screen.downloadSingle(record("1", ClearanceStatus::approved));
    screen.startBulkDownload();
    EXPECT_EQ(approvals, 1);
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(bulks, 1);

    // A look-up starts without the previous member's refusal.
    screen.setActionError(
        QStringLiteral("Cannot approve clearance: user has unpaid charges or penalty fees that "
                       "must be settled."));
    // The old refusal is gone as soon as the look-up is submitted, before any answer has arrived.
    screen.submitLookup(QStringLiteral(" 2025LIB32 "));
    EXPECT_FALSE(screen.actionError());
}

TEST(ClearanceScreen, BulkLabelsCountOnlyLoadedApprovedTicks)
{
    AdminClearanceScreen screen;
    const QList<ClearanceRecord> all{record("1", ClearanceStatus::approved),
                                     record("2", ClearanceStatus::approved),
                                     record("3", ClearanceStatus::rejected)};
    screen.setRecords(AsyncValue<QList<ClearanceRecord>>::data(all));
    EXPECT_EQ(screen.bulkButtonText(), "Bulk Download Certificates");
    EXPECT_FALSE(screen.bulkButtonEnabled());
    // Select all ticks just the approved rows, two of the three, since a rejected record has no
    // certificate to save.
    screen.toggleSelectAll();
    EXPECT_EQ(screen.bulkButtonText(), "Bulk Download (2)");
    EXPECT_TRUE(screen.bulkButtonEnabled());
    // Another status: the ticked rows are not loaded, so neither counted nor sent.
    screen.setRecords(AsyncValue<QList<ClearanceRecord>>::data({record("3", ClearanceStatus::rejected)}));
    EXPECT_EQ(screen.bulkButtonText(), "Bulk Download Certificates");
    EXPECT_FALSE(screen.bulkButtonEnabled());
    // The ticks themselves survive the change of list. Both ids are still held while the label
    // counts none, so the number on the button and the size of the selection can differ.
    EXPECT_EQ(screen.selectedRecordIds().size(), 2);
    screen.setRecords(AsyncValue<QList<ClearanceRecord>>::data(all));
    // With the full list back, both approved rows are still ticked, so this toggle clears them
    // instead of adding more.
    screen.toggleSelectAll();
    EXPECT_TRUE(screen.selectedRecordIds().isEmpty());
}

TEST(ClearanceScreen, RejectionNeedsAReason)
{
    // The prompt is searched for among the window's children, so the screen needs a shown parent
    // window. The window also owns the screen and deletes it.
    QWidget window;
    window.resize(900, 700);
    auto *screen = new AdminClearanceScreen(&window);
    screen->resize(900, 700);
    window.show();
    QStringList reasons;
    QObject::connect(screen, &AdminClearanceScreen::rejectRequested,
                     [&](const ClearanceEligibility &, const QString &r) { reasons << r; });
    screen->setEligibility(Eligibility::data(verdict(1, 0, 0, true)));
    screen->openRejectDialog();
    // Lets pending events run, so that the prompt is in place before its fields are looked up.
    QCoreApplication::processEvents();
    auto *reason = window.findChild<QPlainTextEdit *>(QStringLiteral("rejectReason"));
    auto *confirm = window.findChild<AppButton *>(QStringLiteral("confirmRejection"));
    ASSERT_TRUE(reason && confirm);
    // Spaces alone do not count as a reason: no signal is sent, and the prompt stays open for
    // another try.
    reason->setPlainText(QStringLiteral("   "));
    confirm->click();
    EXPECT_TRUE(reasons.isEmpty());
    EXPECT_TRUE(confirm->isVisible());
    // The reason is trimmed before it is sent, so the receiver gets "Lab slip missing" without the
    // outer spaces.
    reason->setPlainText(QStringLiteral("  Lab slip missing "));
    confirm->click();
    EXPECT_EQ(reasons, QStringList{"Lab slip missing"});
}

} // namespace
