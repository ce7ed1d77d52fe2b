// The circulation desk through the route table with its holders fixed: both tabs in every list
// state, the narrow forms, and each confirmation and dialog opened on the desk.
#include "features/admin/providers/circulation_provider.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_circulation_screen.h"
#include "features/admin/widgets/create_reservation_dialog.h"
#include "features/admin/widgets/issue_book_dialog.h"
#include "features/admin/widgets/renew_loan_dialog.h"
#include "features/admin/widgets/report_incident_dialog.h"
#include "features/admin/widgets/return_book_dialog.h"
#include "features/auth/providers/auth_notifier.h"
#include "sample_data.h"
#include "shots.h"

namespace {

using shots::Shot;

// One string serves as both the id and the library id, so loan() can copy who.id into userId and
// still point at the same member.
Profile member(const QString &name, const QString &id, UserRole role)
{
    Profile p;
    p.id = id;
    p.libraryId = id;
    p.fullName = name;
    p.role = role;
    p.isActive = true;
    p.department = QStringLiteral("Physics");
    return p;
}

// The name also serves as the id, which is why a reservation can use "Optics" as its titleId and
// match title("Optics").
BookTitle title(const QString &name, double price = 450)
{
    BookTitle t;
    t.id = name;
    t.title = name;
    t.author = QStringLiteral("E. Hecht");
    t.price = price;
    return t;
}

// The accession number doubles as the loan id. The due date is counted from a fixed 16 March 2026,
// not from today: dueInDays -5 gives 11 March and -9 gives 7 March.
Loan loan(const QString &accession, const QString &book, Profile who, LoanStatus status, int dueInDays)
{
    Loan l;
    l.id = accession;
    l.accessionNumber = accession;
    l.userId = who.id;
    l.issueDate = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
    // Faculty loans get no due date, so dueInDays has no effect for them and the row shows how an
    // open-ended loan is drawn.
    if (who.role != UserRole::faculty)
        l.dueDate = QDateTime(QDate(2026, 3, 16), QTime(10, 0)).addDays(dueInDays);
    l.status = status;
    l.profile = who;
    l.bookTitle = title(book);
    return l;
}

// The first row must stay an active loan with a due date, because the return, renew and incident
// dialogs are opened on loans().loans.first(). The other rows cover a faculty loan, a returned one
// and a lost one.
LoansResult loans()
{
    const Profile meera =
        member(QStringLiteral("Meera Nair"), QStringLiteral("2025lib31"), UserRole::student);
    const Profile ravi = member(QStringLiteral("Dr. Ravi Menon"), QStringLiteral("fac01"), UserRole::faculty);
    return {{loan(QStringLiteral("PHY-0012"), QStringLiteral("Optics"), meera, LoanStatus::active, 0),
             loan(QStringLiteral("CS-0104"), QStringLiteral("Database System Concepts"), ravi,
                  LoanStatus::active, 0),
             loan(QStringLiteral("MA-0007"), QStringLiteral("Linear Algebra Done Right"), meera,
                  LoanStatus::returned, -5),
             loan(QStringLiteral("EN-0031"), QStringLiteral("The Elements of Style"), meera, LoanStatus::lost,
                  -9)},
            45};
}

// One reservation for each of three statuses: ready, pending and fulfilled. The ready one comes
// first and is the one that the cancel confirmation is opened on.
ReservationsResult reservations()
{
    const Profile meera =
        member(QStringLiteral("Meera Nair"), QStringLiteral("2025lib31"), UserRole::student);
    const Profile arjun = member(QStringLiteral("Arjun Das"), QStringLiteral("2025lib12"), UserRole::student);
    Reservation ready;
    ready.id = QStringLiteral("r1");
    ready.titleId = QStringLiteral("Optics");
    ready.requestDate = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    ready.status = ReservationStatus::ready;
    ready.assignedCopy = QStringLiteral("PHY-0012");
    ready.expiresAt = QDateTime(QDate(2026, 3, 12), QTime(17, 30));
    ready.profile = meera;
    ready.bookTitle = title(QStringLiteral("Optics"));
    // Each later reservation starts as a copy of the one before, so whatever does not fit its
    // status has to be cleared by hand.
    Reservation first = ready;
    first.id = QStringLiteral("r2");
    first.status = ReservationStatus::pending;
    // A pending reservation holds no copy and has no pickup deadline yet, so both values copied
    // from the ready one are removed and a queue position is set instead.
    first.assignedCopy.reset();
    first.expiresAt.reset();
    first.queuePosition = 1;
    first.profile = arjun;
    Reservation done = first;
    done.id = QStringLiteral("r3");
    done.status = ReservationStatus::fulfilled;
    // A fulfilled reservation no longer waits in the queue. Its copy and deadline were already
    // cleared in the reservation it was copied from.
    done.queuePosition.reset();
    done.bookTitle = title(QStringLiteral("Database System Concepts"));
    return {{ready, first, done}, 3};
}

AuthState staff()
{
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = sample::admin();
    return auth;
}

// Fixes who is signed in, the workspace mode and the summary, and leaves both list providers to
// the caller. A shot that needs both lists goes through withLists; the list state shots fix one
// and vary the other.
Shot desk(const QString &location, QSize size = {1440, 900}, std::function<void(QWidget *)> prepare = {})
{
    Shot s;
    s.size = size;
    // The order matters: the summary is at index 2, and circulation_summary_loading erases it by
    // that index. Add new overrides after it or change the index there too.
    s.overrides = {authProvider.overrideWithState(staff()),
                   workspaceModeProvider.overrideWithState(AdminWorkspaceMode::librarian),
                   circulationSummaryProvider.overrideWithData(CirculationSummary{20, 318, 6, 3})};
    // Holds its own copy of the location, since the page is built after desk has returned.
    s.build = [location](pagora::state::Container &c) { return shots::routePage(c, location); };
    s.prepare = std::move(prepare);
    return s;
}

// Works on its own copy of the shot and appends at the end, so the positions set up in desk stay
// the same.
Shot withLists(Shot s)
{
    s.overrides.push_back(loansListProvider.overrideWithData(loans()));
    s.overrides.push_back(reservationsListProvider.overrideWithData(reservations()));
    return s;
}

// Checks the widget itself first, because findChild looks at descendants alone and would miss a
// page that already is the screen. Returns null when neither matches, and the confirmation shots
// call methods on the result directly.
AdminCirculationScreen *screenIn(QWidget *w)
{
    if (auto *screen = qobject_cast<AdminCirculationScreen *>(w))
        return screen;
    return w->findChild<AdminCirculationScreen *>();
}

// A repository that answers nothing: the dialogs are drawn in their first state.
class IdleRepository : public CirculationRepository {
public:
    // Each method finishes at once with an empty or default result, apart from the active loan
    // count. The co_return makes it a coroutine even though it awaits nothing.
    QCoro::Task<LoansResult> fetchLoans(LoanFilter) override { co_return LoansResult{}; }
    QCoro::Task<ReservationsResult> fetchReservations(ReservationFilter) override
    {
        co_return ReservationsResult{};
    }
    QCoro::Task<CirculationSummary> fetchCirculationSummary() override { co_return CirculationSummary{}; }
    QCoro::Task<QList<Profile>> searchBorrowers(QString) override { co_return {}; }
    // An empty optional reports that no such borrower exists, which is an answer and not a
    // failure.
    QCoro::Task<std::optional<Profile>> getBorrowerByLibraryId(QString) override { co_return std::nullopt; }
    // The one answer that is not empty: whichever member is asked about has one active loan.
    QCoro::Task<int> getUserActiveLoansCount(QString) override { co_return 1; }
    QCoro::Task<QList<BookTitle>> searchTitles(QString) override { co_return {}; }
    QCoro::Task<QList<CopySearchEntry>> searchCopies(QString) override { co_return {}; }
    QCoro::Task<std::optional<Loan>> activeLoanOfCopy(QString) override { co_return std::nullopt; }
    QCoro::Task<void> issueBook(QString, QString) override { co_return; }
    QCoro::Task<ReturnResult> returnBook(QString) override { co_return ReturnResult{}; }
    QCoro::Task<RenewalResult> renewLoan(QString) override { co_return RenewalResult{}; }
    QCoro::Task<QString> createReservation(QString, QString) override { co_return QString(); }
    QCoro::Task<void> cancelReservation(QString) override { co_return; }
    QCoro::Task<void> expireReservations() override { co_return; }
    QCoro::Task<void> markCopyLost(QString) override { co_return; }
    QCoro::Task<void> markCopyDamaged(QString, QString, std::optional<QString>, double) override
    {
        co_return;
    }
};

// The lambda fills the map by name. A name used twice would replace the earlier shot, so the names
// must stay distinct across what is registered.
const shots::ShotGroup group([](shots::Shots &m) {
    // The shot is built by a lambda called on the spot. It fixes the reservations list and leaves
    // loansListProvider unset, because that is the provider whose states are being varied.
    shots::addAsyncStates(
        m, "circulation_loans", loansListProvider,
        [] {
            Shot s = desk(QStringLiteral("/admin/circulation"));
            s.overrides.push_back(reservationsListProvider.overrideWithData(reservations()));
            return s;
        }(),
        LoansResult{}, loans());
    // The mirror of the call above: here the loans are fixed and the reservations vary, and the
    // route opens the other tab.
    shots::addAsyncStates(
        m, "circulation_reservations", reservationsListProvider,
        [] {
            Shot s = desk(QStringLiteral("/admin/reservations"));
            s.overrides.push_back(loansListProvider.overrideWithData(loans()));
            return s;
        }(),
        ReservationsResult{}, reservations());
    m["circulation_loans_cards"] = withLists(desk(QStringLiteral("/admin/circulation"), {900, 1100}));
    m["circulation_reservations_cards"] = withLists(desk(QStringLiteral("/admin/reservations"), {900, 1100}));
    m["circulation_summary_loading"] = [] {
        Shot s = withLists(desk(QStringLiteral("/admin/circulation")));
        // Removes the loaded summary that desk put at index 2, so that the loading one added next
        // is the single override for that provider. The two lists were appended after it, at 3 and
        // 4, and are not touched.
        s.overrides.erase(s.overrides.begin() + 2);
        s.overrides.push_back(circulationSummaryProvider.overrideWithValue(
            pagora::state::AsyncValue<CirculationSummary>::loading()));
        return s;
    }();
    m["circulation_expiry_confirm"] =
        withLists(desk(QStringLiteral("/admin/reservations"), {1440, 900},
                       [](QWidget *w) { screenIn(w)->openExpiryConfirmation(); }));
    // The reservation passed in comes from a fresh call, but its id is r1 each time, so it matches
    // the first row on the page.
    m["circulation_cancel_confirm"] =
        withLists(desk(QStringLiteral("/admin/reservations"), {1440, 900}, [](QWidget *w) {
            screenIn(w)->openCancelConfirmation(reservations().reservations.first());
        }));
    // One repository is shared by the dialog shots. Their lambdas capture the shared pointer by
    // value, which keeps it alive after this function has ended.
    const auto idle = std::make_shared<IdleRepository>();
    // Capturing by reference is fine here because the helper is used just within this function.
    // The open step it is given runs later, so that one must not hold references to locals.
    const auto dialog = [&](const char *name, std::function<void(QWidget *)> open) {
        m[QLatin1String(name)] =
            withLists(desk(QStringLiteral("/admin/circulation"), {1440, 900}, std::move(open)));
    };
    dialog("circulation_issue_dialog", [idle](QWidget *w) {
        auto *d = new IssueBookDialog(screenIn(w), idle, [] {});
        // The dialog is opened first and the borrower chosen afterwards. open() does not wait for
        // the dialog to close, so the next call acts on a dialog that is already showing.
        d->open();
        d->selectBorrower(
            member(QStringLiteral("Meera Nair"), QStringLiteral("2025lib31"), UserRole::student));
    });
    // The same dialog with no borrower chosen, for comparison with the shot above.
    dialog("circulation_issue_empty",
           [idle](QWidget *w) { (new IssueBookDialog(screenIn(w), idle, [] {}))->open(); });
    dialog("circulation_scan_sheet", [idle](QWidget *w) {
        auto *d = new IssueBookDialog(screenIn(w), idle, [] {});
        d->open();
        d->openQrScanner();
    });
    // Written out in full because the dialog helper fixes the size at 1440 by 900, while this one
    // needs a window 700 wide.
    m["circulation_scan_sheet_narrow"] =
        withLists(desk(QStringLiteral("/admin/circulation"), {700, 900}, [idle](QWidget *w) {
            auto *d = new IssueBookDialog(screenIn(w), idle, [] {});
            d->open();
            d->openQrScanner();
        }));
    dialog("circulation_return_dialog", [idle](QWidget *w) {
        (new ReturnBookDialog(screenIn(w), loans().loans.first(), idle, [] {}))->open();
    });
    // Passing std::nullopt instead of a loan opens the dialog with nothing selected, while the
    // shot above starts from a known loan.
    dialog("circulation_return_search",
           [idle](QWidget *w) { (new ReturnBookDialog(screenIn(w), std::nullopt, idle, [] {}))->open(); });
    dialog("circulation_renew_dialog", [idle](QWidget *w) {
        (new RenewLoanDialog(screenIn(w), loans().loans.first(), idle, [] {}))->open();
    });
    dialog("circulation_reservation_dialog",
           [idle](QWidget *w) { (new CreateReservationDialog(screenIn(w), idle, [] {}))->open(); });
    dialog("circulation_incident_dialog", [idle](QWidget *w) {
        (new ReportIncidentDialog(screenIn(w), loans().loans.first(), idle, [] {}))->open();
    });
    dialog("circulation_incident_damaged", [idle](QWidget *w) {
        auto *d = new ReportIncidentDialog(screenIn(w), loans().loans.first(), idle, [] {});
        d->open();
        // The type is changed after opening, so the shot shows the form as it looks once the user
        // has switched to damaged.
        d->setType(IncidentType::damaged);
    });
});

} // namespace
