// The member portal through its route: the shell with its Quick Access card, the maintenance
// screen in front of it, and the screen's staff preview.
#include "core/maintenance/maintenance_models.h"
#include "core/maintenance/maintenance_providers.h"
#include "core/services/push_notification_service.h"
#include "core/widgets/member_maintenance_screen.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/member/member_notifications_routes.h"
#include "features/member/member_portal.h"
#include "features/member/member_profile_routes.h"
#include "features/member/providers/member_notifications_provider.h"
#include "features/member/providers/member_profile_provider.h"
#include "features/member/providers/my_books_provider.h"
#include "features/member/screens/member_shell.h"
#include "shots.h"

#include <QCoroTimer>
#include <QJsonObject>
#include <stdexcept>

namespace {

using shots::Shot;

// Every signed-in state, clearance record and notification below is built on this one profile, so
// the id in userId fields matches the id in the auth state. Change the id here and they all
// follow.
Profile student()
{
    Profile p;
    p.id = QStringLiteral("00000000-0000-0000-0000-000000000112");
    p.libraryId = QStringLiteral("2025lib12");
    p.fullName = QStringLiteral("Amara Nwosu");
    p.role = UserRole::student;
    p.department = QStringLiteral("Computer Science");
    p.batchYear = QStringLiteral("2025");
    p.isActive = true;
    return p;
}

// Fills status and profile but leaves auth.user unset. The My Books shots need a user too, so they
// replace this override with one of their own.
pagora::state::Override signedInMember()
{
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = student();
    return authProvider.overrideWithState(auth);
}

// An empty end leaves endTime unset, which is how the shots ask for a window with no known finish.
// Title and message are filled even when active is false, so the flag alone tells the two cases
// apart.
MaintenanceStatusPtr window(bool active, std::optional<QDateTime> end)
{
    auto s = std::make_shared<EffectiveMaintenanceStatus>();
    s->isMaintenanceActive = active;
    s->title = QStringLiteral("Catalogue upgrade in progress");
    s->message = QStringLiteral("We are moving the catalogue to a faster server. Loans and due dates are "
                                "not affected.");
    s->endTime = end;
    return s;
}

// Title and notes are optional: a null pointer leaves the matching fields of the item unset. The
// accession number is derived from the id, so id "1" with a title gives ACC-101, while an item
// without a title gets no accession number.
ChargeItem charge(const char *id, double amount, ChargeStatus status, const char *reason, int daysAgo,
                  const char *title = nullptr, const char *notes = nullptr)
{
    ChargeItem c;
    c.id = QString::fromLatin1(id);
    c.amount = amount;
    c.status = status;
    c.reason = QString::fromUtf8(reason);
    // daysAgo counts back from the moment of the call, so 40 means forty days before the run and
    // the printed date moves with the day the shots are taken.
    c.date = QDateTime::currentDateTime().addDays(-daysAgo);
    if (title) {
        c.bookTitle = QString::fromUtf8(title);
        c.accessionNumber = QStringLiteral("ACC-10") + QString::fromLatin1(id);
    }
    if (notes)
        c.adminNotes = QString::fromUtf8(notes);
    return c;
}

// The two arguments are independent. Clearance decides whether a latest record exists and what it
// holds; withCharges decides the charge list together with the loan and debt counts.
MemberProfileState summary(std::optional<ClearanceStatus> clearance, bool withCharges)
{
    MemberProfileState s;
    s.isLoading = false;
    // Set even when no charges are added, so an empty list reads as an account without charges and
    // not as one whose charges have yet to arrive.
    s.chargesLoaded = true;
    if (withCharges)
        s.charges = {
            charge("1", 1250.5, ChargeStatus::unpaid, "Lost book replacement", 2, "Introduction to Optics"),
            charge("2", 40, ChargeStatus::unpaid, "Late return fine", 9, "Linear Algebra Done Right",
                   "Returned 8 days late"),
            charge("3", 15, ChargeStatus::paid, "Damaged spine", 40, "Organic Chemistry")};
    ClearanceEligibility e;
    e.profile = student();
    // These totals are written by hand and have to agree with the list above. Two charges are
    // unpaid, 1250.5 + 40 = 1290.5; the third, 15, is paid and is left out of both count and sum.
    e.activeLoanCount = withCharges ? 2 : 0;
    e.unpaidChargeCount = withCharges ? 2 : 0;
    e.unpaidAmount = withCharges ? 1290.5 : 0;
    // Without a clearance value latestClearance stays unset, which gives the "not initiated" shot.
    // The value is dereferenced only inside this branch.
    if (clearance) {
        ClearanceRecord r;
        r.id = QStringLiteral("cl-1");
        r.status = *clearance;
        r.startedAt = QDateTime::currentDateTime().addDays(-3);
        // Only an approved record has an end. It started three days ago and completed one day ago,
        // so completion falls after the start; pending and rejected records keep completedAt
        // unset.
        if (*clearance == ClearanceStatus::approved)
            r.completedAt = QDateTime::currentDateTime().addDays(-1);
        if (*clearance == ClearanceStatus::rejected)
            r.notes = QStringLiteral("two books are still on loan");
        e.latestClearance = r;
    }
    s.clearanceEligibility = e;
    return s;
}

// The base of nearly every shot in this group. Callers vary three things: the maintenance status,
// what is done to the built page, and the profile state. Leaving the last one out gives an account
// with no charges, loans or clearance.
Shot portal(MaintenanceStatusPtr status, std::function<void(QWidget *)> prepare = {},
            std::optional<MemberProfileState> profileState = std::nullopt)
{
    Shot s;
    s.size = {430, 860};
    // The order matters: the auth override must stay first, because the My Books shots overwrite
    // overrides[0]. Later additions are appended, which leaves these three positions as they are.
    s.overrides = {
        signedInMember(),
        effectiveMaintenanceStatusProvider.overrideWithState(
            pagora::state::AsyncValue<MaintenanceStatusPtr>::data(status)),
        memberProfileProvider.overrideWithState(profileState.value_or(summary(std::nullopt, false)))};
    // Only stored here. The page is made when the function is called with a container, and it goes
    // through the "/student" route, so what the route puts in front of the shell is part of the
    // picture.
    s.build = [](pagora::state::Container &c) { return shots::routePage(c, QStringLiteral("/student")); };
    s.prepare = std::move(prepare);
    return s;
}

// Six rows, newest first, from 1 hour to 120 hours (five days) old. The first three are unread and
// the last three read, so one list shows both looks.
QList<MemberNotification> sampleNotifications()
{
    const struct {
        const char *type, *title, *message;
        bool read;
        int hoursAgo;
    } rows[] = {
        {"RESERVATION_READY", "Your reservation is ready",
         "\"Introduction to Optics\" is waiting at the circulation desk. Collect it within 48 hours.", false,
         1},
        {"OVERDUE", "Book overdue", "\"Linear Algebra Done Right\" was due 3 days ago. Please return it.",
         false, 20},
        {"DUE_SOON", "Due tomorrow", "\"Organic Chemistry\" is due tomorrow. Renew online or return it.",
         false, 30},
        {"CHARGE_ADDED", "New charge recorded", "A late return fine of ₹40.00 was added to your account.",
         true, 50},
        {"CLEARANCE_APPROVED", "Clearance approved", "Your no-dues certificate is ready to download.", true,
         80},
        {"ANNOUNCEMENT", "Library closed on Friday", "The library is closed for the campus convocation.",
         true, 120},
    };
    QList<MemberNotification> list;
    int i = 0;
    for (const auto &r : rows) {
        MemberNotification n;
        // Counted up before use, so the ids run from "1" to "6" in row order.
        n.id = QString::number(++i);
        n.userId = student().id;
        n.type = QString::fromLatin1(r.type);
        n.title = QString::fromUtf8(r.title);
        // Decoded as UTF-8 because one message holds the rupee sign, which Latin-1 cannot carry.
        // The type strings are plain ASCII, so Latin-1 is enough for them.
        n.message = QString::fromUtf8(r.message);
        n.isRead = r.read;
        // The age is turned into negative seconds: 20 hours gives -72000.
        n.createdAt = QDateTime::currentDateTime().addSecs(-3600 * r.hoursAgo);
        list.append(n);
    }
    return list;
}

// The short code serves several fields at once: "ENG" becomes the title's id, the category's code
// and name, and, with a prefix, the category id "c-ENG". Titles given the same code therefore
// share an id.
BookTitle title(const char *name, const char *author, const char *code)
{
    BookTitle t;
    t.id = QString::fromLatin1(code);
    t.title = QString::fromUtf8(name);
    t.author = QString::fromUtf8(author);
    Category cat;
    cat.id = QStringLiteral("c-") + QString::fromLatin1(code);
    cat.code = QString::fromLatin1(code);
    cat.name = QString::fromLatin1(code);
    t.categoryId = cat.id;
    t.category = cat;
    return t;
}

// The tab only sets which list is selected. Loans, reservations and history are filled the same
// way for each tab, so the shots differ by selection and not by data.
MyBooksState shelf(MyBooksTab tab)
{
    // Read once so that all dates on the shelf are offsets from the same instant.
    const QDateTime now = QDateTime::currentDateTime();
    MyBooksState s;
    s.isLoading = false;
    s.selectedTab = tab;
    Loan a;
    a.id = QStringLiteral("l1");
    a.accessionNumber = QStringLiteral("ENG-0042");
    a.issueDate = now.addDays(-12);
    // 30 hours ahead, that is one day and six hours: still on time, but close to due.
    a.dueDate = now.addSecs(30 * 3600);
    a.status = LoanStatus::active;
    a.bookTitle = title("Engineering Mechanics", "R. C. Hibbeler", "ENG");
    // Starts as a copy of the first loan, so issue date and status carry over. Status stays active
    // although the due date is past; lateness has to be read from the date.
    Loan b = a;
    b.id = QStringLiteral("l2");
    b.accessionNumber = QStringLiteral("ECO-0107");
    // Three days and ten minutes ago, so the whole days late come to 3.
    b.dueDate = now.addDays(-3).addSecs(-600);
    b.bookTitle = title("Principles of Economics", "N. Gregory Mankiw", "ECO");
    s.activeLoans = {a, b};
    Reservation r;
    r.id = QStringLiteral("r1");
    r.status = ReservationStatus::ready;
    r.assignedCopy = QStringLiteral("CSE-0311");
    r.expiresAt = now.addDays(2);
    r.requestDate = now.addDays(-2);
    r.bookTitle = title("Introduction to Algorithms", "Cormen, Leiserson, Rivest, Stein", "CSE");
    // Copied from the ready reservation, then turned into a waiting one: the assigned copy must be
    // cleared, or a pending entry would still name CSE-0311, and a queue position takes its place.
    // Request and expiry dates carry over.
    Reservation q = r;
    q.id = QStringLiteral("r2");
    q.status = ReservationStatus::pending;
    q.assignedCopy.reset();
    q.queuePosition = 2;
    q.bookTitle = title("Macroeconomics", "Olivier Blanchard", "ECO");
    s.reservations = {r, q};
    Loan h = a;
    h.id = QStringLiteral("h1");
    h.status = LoanStatus::returned;
    h.returnDate = now.addDays(-20);
    s.loanHistory = {h};
    return s;
}

// Serves one shelf to the tab's own loads; or never answers (a load under way), or fails (the
// tab's load then keeps the shelf it holds and says it is offline).
struct ShotShelf : MyBooksRepository {
    enum class Mode { serve, hang, fail };
    explicit ShotShelf(MyBooksState s, Mode m = Mode::serve) : state(std::move(s)), mode(m) {}
    MyBooksState state;
    Mode mode;
    // Each fetch awaits this before it reads the shelf, so one mode governs all three lists. Serve
    // falls through and completes at once; hang waits an hour, longer than a shot should take;
    // fail throws, and the exception comes out at the co_await of the fetch, and from there at its
    // caller.
    QCoro::Task<void> answer()
    {
        if (mode == Mode::hang)
            co_await QCoro::sleepFor(std::chrono::hours(1));
        else if (mode == Mode::fail)
            throw std::runtime_error("Network is unreachable");
    }
    // User id and flag are ignored, so whoever asks gets the same rows. The list is copied out,
    // which keeps the stored shelf whole for a repeated load.
    QCoro::Task<QList<Loan>> fetchUserActiveLoans(QString, bool) override
    {
        co_await answer();
        QList<Loan> out = state.activeLoans;
        co_return out;
    }
    QCoro::Task<QList<Loan>> fetchUserLoanHistory(QString, bool) override
    {
        co_await answer();
        QList<Loan> out = state.loanHistory;
        co_return out;
    }
    QCoro::Task<QList<Reservation>> fetchUserReservations(QString, bool) override
    {
        co_await answer();
        QList<Reservation> out = state.reservations;
        co_return out;
    }
    // Cancelling and renewing complete at once in every mode and leave the shelf unchanged; they
    // are here to fulfil the interface.
    QCoro::Task<void> cancelReservation(QString) override { co_return; }
    QCoro::Task<void> renewBook(QString) override { co_return; }
};

// A namespace-scope object, so it is constructed without anyone calling it by name. The function
// given to it fills the table by shot name; assigning a name twice would replace the earlier shot,
// so names must be unique.
const shots::ShotGroup group([](shots::Shots &m) {
    m["member_shell"] = portal(window(false, std::nullopt));
    m["member_shell_quick_access"] = portal(window(false, std::nullopt), [](QWidget *w) {
        if (MemberPortal *p = MemberPortal::of(w)) {
            p->shell()->setUnreadCount(7);
            p->shell()->togglePlusCard();
        }
    });
    // Turns a page builder into a prepare step. The builder is copied into the returned function
    // because that function runs long after this call has ended, and the page itself is built only
    // once the portal exists. If no portal is found, the widget is left as it is.
    const auto open = [](std::function<QWidget *(MemberPortal &)> page) {
        return [page](QWidget *w) {
            if (MemberPortal *p = MemberPortal::of(w))
                p->push(page(*p));
        };
    };
    const auto profileTab = [](QWidget *w) {
        if (MemberPortal *p = MemberPortal::of(w))
            p->shell()->selectDestination(MemberNavDestination::profile);
    };
    m["member_profile_hub"] =
        portal(window(false, std::nullopt), profileTab, summary(ClearanceStatus::pending, true));
    // Uses the variant without charges, so the approved clearance stands beside zero loans and
    // zero debt. The pending shot above has two loans and 1290.5 unpaid.
    m["member_profile_hub_cleared"] =
        portal(window(false, std::nullopt), profileTab, summary(ClearanceStatus::approved, false));
    // Loading has ended with a message and nothing else: no charges and no clearance data. The
    // hub, charges and clearance error shots share it.
    MemberProfileState failed;
    failed.isLoading = false;
    failed.errorMessage =
        QStringLiteral("Could not load account details: Failed to load charges: Network error");
    m["member_profile_hub_unavailable"] = portal(window(false, std::nullopt), profileTab, failed);
    m["member_charges_data"] =
        portal(window(false, std::nullopt), open(buildMemberChargesPage), summary(std::nullopt, true));
    m["member_charges_empty"] =
        portal(window(false, std::nullopt), open(buildMemberChargesPage), summary(std::nullopt, false));
    // A default-constructed state stands for loading, which works because summary() and the failed
    // state both clear isLoading themselves. A changed default would alter this shot and the
    // clearance one below.
    m["member_charges_loading"] =
        portal(window(false, std::nullopt), open(buildMemberChargesPage), MemberProfileState{});
    m["member_charges_error"] = portal(window(false, std::nullopt), open(buildMemberChargesPage), failed);
    // No clearance record, yet two loans and two unpaid charges are present, so the page is shown
    // with something outstanding.
    m["member_clearance_not_initiated"] =
        portal(window(false, std::nullopt), open(buildMemberClearancePage), summary(std::nullopt, true));
    m["member_clearance_pending"] = portal(window(false, std::nullopt), open(buildMemberClearancePage),
                                           summary(ClearanceStatus::pending, true));
    m["member_clearance_rejected"] = portal(window(false, std::nullopt), open(buildMemberClearancePage),
                                            summary(ClearanceStatus::rejected, true));
    m["member_clearance_approved"] = portal(window(false, std::nullopt), open(buildMemberClearancePage),
                                            summary(ClearanceStatus::approved, false));
    m["member_clearance_loading"] =
        portal(window(false, std::nullopt), open(buildMemberClearancePage), MemberProfileState{});
    m["member_clearance_error"] = portal(window(false, std::nullopt), open(buildMemberClearancePage), failed);
    m["member_digital_card"] = portal(window(false, std::nullopt), [](QWidget *w) {
        if (MemberPortal *p = MemberPortal::of(w))
            p->openDigitalCard();
    });
    // A base only, not stored under a name of its own here. It goes to addAsyncStates with the
    // feed provider, an empty list and the six sample rows.
    Shot centre = portal(window(false, std::nullopt), open(buildMemberNotificationsPage));
    shots::addAsyncStates(m, "member_notifications", memberNotificationsFeedProvider, centre,
                          QList<MemberNotification>{}, sampleNotifications());
    Shot prefs = portal(window(false, std::nullopt), [](QWidget *w) {
        if (MemberPortal *p = MemberPortal::of(w))
            p->openNotificationPreferences();
    });
    // Only the due date setting is switched off; the others keep their defaults, so a mix of
    // stored and default values can show.
    MemberNotificationPreferences stored;
    stored.userId = student().id;
    stored.dueDatesEnabled = false;
    prefs.overrides.push_back(memberNotificationPreferencesProvider.overrideWithState(
        pagora::state::AsyncValue<MemberNotificationPreferences>::data(stored)));
    // The device permission is overridden apart from the stored preferences. Here it is refused
    // while the preferences have loaded, so the page shows both facts at once.
    prefs.overrides.push_back(notificationPermissionGrantedProvider.overrideWithValue(
        pagora::state::AsyncValue<bool>::data(false)));
    m["member_notification_preferences"] = prefs;
    const auto myBooksTab = [](QWidget *w) {
        if (MemberPortal *p = MemberPortal::of(w))
            p->shell()->selectDestination(MemberNavDestination::myBooks);
    };
    // The tab loads the shelf itself once shown: the repository decides what that load ends in,
    // so the shot shows the state the member would see (a signed-in member, never "no session").
    const auto books = [&](MyBooksState state, bool faculty, ShotShelf::Mode mode = ShotShelf::Mode::serve) {
        // The same shelf goes to the provider, as what the tab starts with, and to the repository,
        // as what its own load returns. Were they different, the picture would depend on whether
        // that load had finished.
        Shot s = portal(window(false, std::nullopt), myBooksTab);
        s.overrides.push_back(myBooksProvider.overrideWithState(state));
        s.overrides.push_back(myBooksRepositoryProvider.overrideWithValue(
            std::shared_ptr<MyBooksRepository>(std::make_shared<ShotShelf>(state, mode))));
        // Unlike the plain portal state, this one also carries a backend user, with the same id as
        // the profile.
        AuthState auth;
        auth.status = AuthStatus::authenticated;
        Profile p = student();
        if (faculty) {
            // Only role and library id change for faculty; name and id stay the student's, so the
            // two shots compare like with like.
            p.role = UserRole::faculty;
            p.libraryId = QStringLiteral("fac01");
        }
        auth.profile = p;
        auth.user = pagora::backend::User{QJsonObject{{QStringLiteral("id"), p.id}}};
        // Replaces the auth override that portal() put first instead of appending a second one for
        // the same provider. It depends on that position.
        s.overrides[0] = authProvider.overrideWithState(auth);
        // The route has to follow the role: a faculty profile is opened at "/faculty", replacing
        // the "/student" build set by portal().
        if (faculty) {
            s.build = [](pagora::state::Container &c) {
                return shots::routePage(c, QStringLiteral("/faculty"));
            };
        }
        return s;
    };
    m["member_my_books_student"] = books(shelf(MyBooksTab::borrowed), false);
    m["member_my_books_faculty"] = books(shelf(MyBooksTab::borrowed), true);
    m["member_my_books_reservations"] = books(shelf(MyBooksTab::reservations), false);
    m["member_my_books_history"] = books(shelf(MyBooksTab::history), false);
    // Needs both halves: the default state to start from, and a repository that does not answer,
    // since a load that finished would take the tab out of loading.
    m["member_my_books_loading"] = books(MyBooksState{}, false, ShotShelf::Mode::hang);
    // Loading is cleared and the lists stay empty; the repository serves the same empty lists, so
    // the tab's own load ends in the empty state as well.
    MyBooksState emptyShelf;
    emptyShelf.isLoading = false;
    m["member_my_books_empty"] = books(emptyShelf, false);
    // The shelf read earlier stays; the failed refresh says the records are offline.
    m["member_my_books_error"] = books(shelf(MyBooksTab::borrowed), false, ShotShelf::Mode::fail);
    // 3 h 5 min 9 s ahead, 11109 seconds, so hours, minutes and seconds all have a value. Counted
    // from when this table is filled, so the time left is a little shorter once the picture is
    // drawn.
    m["member_maintenance_live"] =
        portal(window(true, QDateTime::currentDateTime().addSecs(3 * 3600 + 5 * 60 + 9)));
    m["member_maintenance_no_end"] = portal(window(true, std::nullopt));
    // Built directly, without route or overrides, so no member is signed in. Its end time, 2730
    // seconds ahead, is worked out inside build and so counts from the creation of the screen.
    Shot preview;
    preview.size = {1100, 860};
    preview.build = [](pagora::state::Container &) {
        return new MemberMaintenanceScreen(QString(), QString(),
                                           QDateTime::currentDateTime().addSecs(45 * 60 + 30), true);
    };
    m["member_maintenance_preview"] = preview;
});

} // namespace
