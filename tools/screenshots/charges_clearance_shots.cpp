// The charges ledger and the clearance desk inside the staff shell, with their holders fixed.
#include "async/exception.h"
#include "features/admin/providers/charges_provider.h"
#include "features/admin/providers/clearance_provider.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_charges_screen.h"
#include "features/admin/screens/admin_clearance_screen.h"
#include "features/admin/widgets/add_charge_dialog.h"
#include "features/admin/widgets/settle_charge_dialog.h"
#include "features/auth/providers/auth_notifier.h"
#include "sample_data.h"
#include "shots.h"

#include <QCoreApplication>

namespace {

using pagora::state::AsyncValue;
using shots::Shot;

// The id does double duty: "12" becomes the row's id and also the tail of the library id, giving
// 2025lib12. An accession or title passed as std::nullopt stays unset in the row, which is how the
// ID card charge ends up with neither.
ChargeItem charge(const QString &id, const QString &name, const QString &reason, double amount,
                  ChargeStatus status, std::optional<QString> accession, std::optional<QString> title,
                  int daysAgo)
{
    ChargeItem c;
    c.id = id;
    c.userFullName = name;
    c.userLibraryId = QStringLiteral("2025lib") + id;
    c.userRole = QStringLiteral("STUDENT");
    c.reason = reason;
    c.amount = amount;
    c.status = status;
    c.accessionNumber = std::move(accession);
    c.bookTitle = std::move(title);
    c.recordedByName = QStringLiteral("Amara Okafor");
    // The date counts back from the moment of the call, so daysAgo 3 is three days before the run,
    // and the drawn date moves with the calendar.
    c.date = QDateTime::currentDateTime().addDays(-daysAgo);
    return c;
}

// The amounts have to agree with the summary that chargesPage fixes by hand. The two unpaid rows
// give 450 + 1200 = 1650 and the two paid rows give 150 + 275.5 = 425.5. Changing a row here means
// changing those totals as well.
QList<ChargeItem> ledger()
{
    QList<ChargeItem> l{
        charge("12", "Meera Nair", "Damaged Book: water damage", 450, ChargeStatus::unpaid, "PHY-0012",
               "Concepts of Physics", 1),
        charge("07", "Rohan Das", "Lost Book: Organic Chemistry", 1200, ChargeStatus::unpaid, "CHE-0007",
               std::nullopt, 3),
        charge("21", "Asha Rao", "Lost ID Card Replacement", 150, ChargeStatus::paid, std::nullopt,
               std::nullopt, 6),
        charge("33", "Vikram Shah", "Damaged Book Fee", 275.5, ChargeStatus::paid, "LIT-0033",
               "Wings of Fire", 12),
    };
    // Row 0 is the one that the settle and details shots open, so the notes go on it. It also has
    // to stay unpaid for the settle dialog to make sense.
    l[0].adminNotes = QStringLiteral("Spine torn, pages 40-60 stained.");
    return l;
}

// Settling always refused, for the dialog's banner.
class RefusingCharges : public ChargesRepository {
public:
    QCoro::Task<QList<ChargeItem>> fetchCharges(ChargeFilter) override { co_return QList<ChargeItem>(); }
    QCoro::Task<ChargesSummary> fetchChargesSummary() override { co_return ChargesSummary(); }
    QCoro::Task<QString> createManualCharge(QString, double, QString, QString,
                                            std::optional<QString>) override
    {
        // The throw happens inside a coroutine, so the task holds the exception and the caller
        // meets it when it awaits.
        throw pagora::Exception(QStringLiteral("Book copy not found."));
        // Never reached, but the keyword is what makes this function a coroutine. Without it the
        // exception would leave the call itself instead of travelling in the task.
        co_return QString();
    }
    QCoro::Task<void> settleCharge(QString, QString) override
    {
        throw pagora::Exception(QStringLiteral("Charge is already settled."));
        co_return;
    }
};

// The common base for both groups of pages here: a signed-in admin working in librarian mode.
// Callers append their own overrides to the returned shot, and prepare is left empty for them to
// fill.
Shot staffPage(const QString &location, QSize size = {1280, 800})
{
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = sample::admin();
    Shot s;
    s.size = size;
    s.overrides = {authProvider.overrideWithState(auth),
                   workspaceModeProvider.overrideWithState(AdminWorkspaceMode::librarian)};
    // The location is captured by value because build is called after this function has returned
    // and its argument may be gone.
    s.build = [location](pagora::state::Container &c) { return shots::routePage(c, location); };
    return s;
}

// Fixes the summary and the repository but leaves chargesListProvider alone, so that each caller
// decides which state the list is in.
Shot chargesPage(QSize size = {1280, 800})
{
    Shot s = staffPage(QStringLiteral("/admin/charges"), size);
    s.overrides.push_back(chargesSummaryProvider.overrideWithValue(
        AsyncValue<ChargesSummary>::data(ChargesSummary{4, 2, 1650, 2, 425.5})));
    s.overrides.push_back(chargesRepositoryProvider.overrideWithValue(std::make_shared<RefusingCharges>()));
    return s;
}

// A two-character id completes the last group of the UUID: ten zeros plus "31" make the twelve
// digits it needs. A longer or shorter id would break that form.
ClearanceRecord record(const QString &id, const QString &name, ClearanceStatus status, int daysAgo,
                       std::optional<QString> notes = std::nullopt)
{
    ClearanceRecord r;
    r.id = QStringLiteral("6f1c2d3e-0000-4000-8000-0000000000") + id;
    r.userFullName = name;
    r.userLibraryId = QStringLiteral("2025lib") + id;
    r.userRole = QStringLiteral("STUDENT");
    r.status = status;
    // Starts one day before the completion set below: with daysAgo 2 the record starts three days
    // ago and completes two days ago.
    r.startedAt = QDateTime::currentDateTime().addDays(-daysAgo - 1);
    // A pending record keeps completedAt unset, since nothing has been decided yet.
    if (status != ClearanceStatus::pending)
        r.completedAt = QDateTime::currentDateTime().addDays(-daysAgo);
    r.approvedByName = QStringLiteral("Amara Okafor");
    r.notes = std::move(notes);
    return r;
}

// Callers rely on positions here: records 0 and 1 are both approved and are the two that get
// ticked. Three of the five records are approved, and one each is rejected and pending.
QList<ClearanceRecord> history()
{
    return {
        record("31", "Meera Nair", ClearanceStatus::approved, 0),
        record("56", "Kabir Mehta", ClearanceStatus::approved, 2),
        record("12", "Rohan Das", ClearanceStatus::rejected, 4, QStringLiteral("Lab clearance slip missing")),
        record("57", "Isha Verma", ClearanceStatus::approved, 5),
        record("40", "Arjun Pillai", ClearanceStatus::pending, 6)};
}

// The member is fixed and has the library id 2025lib31, the same one that record("31", ...)
// produces, so the latest clearance and the first history row belong to the person looked up. The
// counts and the amount are taken as given, so the caller must keep them consistent.
ClearanceEligibility verdict(int loans, int charges, double amount, std::optional<ClearanceRecord> newest)
{
    ClearanceEligibility v;
    v.profile.id = QStringLiteral("u31");
    v.profile.libraryId = QStringLiteral("2025lib31");
    v.profile.fullName = QStringLiteral("Meera Nair");
    v.profile.role = UserRole::student;
    v.profile.department = QStringLiteral("Physics");
    v.profile.batchYear = QStringLiteral("2025");
    v.profile.isActive = true;
    v.activeLoanCount = loans;
    v.unpaidChargeCount = charges;
    v.unpaidAmount = amount;
    v.latestClearance = std::move(newest);
    return v;
}

// Both the eligibility and the history are set as loaded data. The optional lets a caller show
// loaded data with no member found, which differs from loading. The prepare step may be left out.
Shot clearancePage(std::optional<ClearanceEligibility> v, std::function<void(QWidget *)> prepare = {})
{
    Shot s = staffPage(QStringLiteral("/admin/clearance"), {1280, 1000});
    s.overrides.push_back(clearanceEligibilityProvider.overrideWithValue(
        AsyncValue<std::optional<ClearanceEligibility>>::data(std::move(v))));
    s.overrides.push_back(
        clearanceRecordsProvider.overrideWithValue(AsyncValue<QList<ClearanceRecord>>::data(history())));
    s.prepare = std::move(prepare);
    return s;
}

// Returns the first descendant of type W, or null when there is none. The page itself is not
// considered. The callers below use the result without checking it, so the route must really build
// that screen.
template <class W> W *find(QWidget *page)
{
    return page->findChild<W *>();
}

// Constructing this object at namespace scope hands over the lambda during static initialisation,
// so nothing in this file has to be called by name.
const shots::ShotGroup group([](shots::Shots &m) {
    shots::addAsyncStates(m, "charges_wide", chargesListProvider, chargesPage(), QList<ChargeItem>(),
                          ledger());
    shots::addAsyncStates(m, "charges_narrow", chargesListProvider, chargesPage({760, 1000}),
                          QList<ChargeItem>(), ledger());

    // Base for the three dialog shots: the ledger is loaded, so the rows are there behind the
    // dialog.
    Shot add = chargesPage();
    add.overrides.push_back(
        chargesListProvider.overrideWithValue(AsyncValue<QList<ChargeItem>>::data(ledger())));
    add.prepare = [](QWidget *page) {
        emit find<AdminChargesScreen>(page)->addChargeRequested();
        // Runs any pending events before the search, so a dialog whose opening was queued exists
        // by the time it is looked up.
        QCoreApplication::processEvents();
        // The search starts at the window, because the dialog need not be a descendant of the
        // page. If none is open, the shot simply shows the page.
        if (auto *d = page->window()->findChild<AddChargeDialog *>())
            d->submit();
    };
    m["charges_add_dialog"] = add;

    // Copying keeps the size, the overrides and the build step, so just prepare has to be
    // replaced.
    Shot settle = add;
    settle.prepare = [](QWidget *page) {
        // The temporary list lives until this statement ends, which is long enough for slots
        // called directly. Queued slots get copies of their arguments.
        emit find<AdminChargesScreen>(page)->settleRequested(ledger()[0]);
        QCoreApplication::processEvents();
        if (auto *d = page->window()->findChild<SettleChargeDialog *>())
            d->submit();
    };
    m["charges_settle_dialog"] = settle;

    Shot details = add;
    details.prepare = [](QWidget *page) {
        emit find<AdminChargesScreen>(page)->detailsRequested(ledger()[0]);
    };
    m["charges_details_dialog"] = details;

    m["clearance_blocked"] = clearancePage(verdict(1, 1, 120, std::nullopt));
    // No loans and no charges, but an earlier rejection on record: the old verdict and the present
    // eligibility differ.
    m["clearance_ready"] =
        clearancePage(verdict(0, 0, 0, record("31", "Meera Nair", ClearanceStatus::rejected, 3)));
    m["clearance_approved_ticks"] = clearancePage(verdict(0, 0, 0, history()[0]), [](QWidget *page) {
        auto *screen = find<AdminClearanceScreen>(page);
        // Ticking goes by id. history() builds a new list on each call, but the ids are constant,
        // so they match the rows already on the page.
        screen->setRecordTicked(history()[0].id, true);
        screen->setRecordTicked(history()[1].id, true);
    });
    m["clearance_bulk_run"] = clearancePage(verdict(0, 0, 0, history()[0]), [](QWidget *page) {
        auto *screen = find<AdminClearanceScreen>(page);
        screen->toggleSelectAll();
        // The 3 in this text equals the number of approved records in history(). The text is set
        // by hand, and no certificates are generated.
        screen->setBulkProgress(QStringLiteral("Generating 2 of 3 certificates..."));
    });
});

} // namespace
