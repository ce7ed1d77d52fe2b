/*
 * Follows a member's charges and clearance from the repository through the profile notifier to the
 * hub, charges and clearance screens, with most weight on loads that fail, overlap or meet a
 * change of member. FakeProfileRepository answers from maps keyed by member id and can delay or
 * fail a charges call, and ProfileState puts it and a signed-in member into a state container. The
 * first read of the provider starts a load, so answers are prepared before state() or settle() is
 * first called. The remaining tests hand finished states straight to the screens, apart from one
 * that runs the real repository with a client whose requests fail.
 */
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "core/services/app_cache_service.h"
#include "core/widgets/confirm_overlay.h"
#include "features/admin/repositories/clearance_repository.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/member/models/member_money.h"
#include "features/member/providers/member_profile_provider.h"
#include "features/member/screens/member_charges_screen.h"
#include "features/member/screens/member_clearance_screen.h"
#include "features/member/screens/member_profile_screen.h"
#include "features/member/widgets/member_tile.h"
#include "qt_print.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using pagora::testing::runTask;
using pagora::testing::runUntil;

namespace {

ChargeItem charge(const char *id, double amount, ChargeStatus status, int daysAgo = 0)
{
    ChargeItem c;
    c.id = QString::fromLatin1(id);
    c.amount = amount;
    c.status = status;
    c.reason = QStringLiteral("Late return");
    c.date = QDateTime::currentDateTime().addDays(-daysAgo);
    return c;
}

// The library ID is built from the id in lower case, so "12" gives "2025lib12"; the header test
// relies on this to see it shown in capitals.
Profile member(const QString &id, bool active = true)
{
    Profile p;
    p.id = id;
    p.libraryId = QStringLiteral("2025lib") + id;
    p.fullName = QStringLiteral("Member ") + id;
    p.role = UserRole::student;
    p.isActive = active;
    return p;
}

AuthState signedIn(const Profile &p)
{
    AuthState s;
    s.status = AuthStatus::authenticated;
    s.profile = p;
    return s;
}

// Without a status there is no clearance record, which reads as "not initiated". That differs from
// having no eligibility at all, which the notifier treats as a failed check.
ClearanceEligibility eligibility(const Profile &p, std::optional<ClearanceStatus> status = std::nullopt)
{
    ClearanceEligibility e;
    e.profile = p;
    if (status) {
        ClearanceRecord r;
        r.id = QStringLiteral("cl-") + p.id;
        r.status = *status;
        r.startedAt = QDateTime::currentDateTime();
        e.latestClearance = r;
    }
    return e;
}

// Answers per member; each call may wait and may fail.
struct FakeProfileRepository : MemberProfileRepository {
    // Reading a member without an entry creates a default one: an empty list of charges here, and
    // an empty optional for clearance, which then counts as unavailable.
    std::map<QString, QList<ChargeItem>> charges;
    std::map<QString, std::optional<ClearanceEligibility>> clearance;
    bool failCharges = false;
    QList<int> delays; // per charges call, popped from the front
    int chargeCalls = 0;

    QCoro::Task<QList<ChargeItem>> fetchMemberCharges(QString memberId, bool) override
    {
        ++chargeCalls;
        // The delay, the failure flag and the answer are all fixed before the first wait. A test
        // can therefore change them while a call is pending, and that call still returns what was
        // stored when it began.
        const int delay = delays.isEmpty() ? 0 : delays.takeFirst();
        const bool fail = failCharges;
        QList<ChargeItem> result = charges[memberId];
        if (delay > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
        if (fail)
            throw pagora::Exception(QStringLiteral("Failed to load charges: offline"));
        co_return result;
    }
    // This call neither waits nor throws; an empty optional is how the fake expresses a clearance
    // check that failed.
    QCoro::Task<std::optional<ClearanceEligibility>> fetchMemberClearance(QString memberId) override
    {
        std::optional<ClearanceEligibility> e = clearance[memberId];
        co_return e;
    }
};

struct ProfileState : ::testing::Test {
    void SetUp() override
    {
        // Timers and the waiting helpers need a Qt application object, so it has to exist before
        // anything else is set up.
        pagora::testing::ensureApplication();
        repo = std::make_shared<FakeProfileRepository>();
        // The fake is passed as a pointer to its interface, the type the provider hands out, while
        // repo keeps the concrete type so that tests can adjust its answers.
        c = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            authProvider.overrideWithState(signedIn(member(QStringLiteral("a")))),
            memberProfileRepositoryProvider.overrideWithValue(std::shared_ptr<MemberProfileRepository>(repo)),
        });
    }
    MemberProfileState state() { return c->read(memberProfileProvider); }
    // Also starts the first load if nothing has read the provider yet. A first read reports
    // loading, so the wait cannot end before that load has run.
    void settle()
    {
        runUntil([&] { return !state().isLoading; });
    }

    std::shared_ptr<FakeProfileRepository> repo;
    std::unique_ptr<pagora::state::Container> c;
};

TEST_F(ProfileState, FirstLoadAndTotals)
{
    const QString a = QStringLiteral("a");
    repo->charges[a] = {charge("1", 100.50, ChargeStatus::unpaid), charge("2", 20.0, ChargeStatus::unpaid),
                        charge("3", 50.0, ChargeStatus::paid), charge("4", 999, ChargeStatus::unknown)};
    repo->clearance[a] = eligibility(member(a));
    // The fake answers without waiting, yet the first read must still report loading and no
    // charges, not a half-filled state.
    EXPECT_TRUE(state().isLoading) << "the first reader sees the loading state";
    EXPECT_TRUE(state().charges.isEmpty());
    settle();
    EXPECT_EQ(state().charges.size(), 4);
    // Only unpaid charges count: 100.50 + 20.00 = 120.50. The paid 50 and the 999 with an unknown
    // status stay out of the sum.
    EXPECT_DOUBLE_EQ(state().totalUnpaidChargesAmount(), 120.5);
    EXPECT_FALSE(state().errorMessage);
    EXPECT_EQ(state().clearanceStatus(), ClearanceStatus::notInitiated);
}

TEST_F(ProfileState, FailedReadsAreNotShownAsSuccess)
{
    const QString a = QStringLiteral("a");
    repo->failCharges = true;
    // Makes the clearance check fail along with the charges, so nothing at all is held when the
    // error is reported.
    repo->clearance[a] = std::nullopt;
    settle();
    ASSERT_TRUE(state().errorMessage);
    EXPECT_TRUE(state().errorMessage->startsWith(MemberProfileNotifier::unavailablePrefix))
        << qPrintable(*state().errorMessage);
    EXPECT_TRUE(state().chargesUnavailable());
    EXPECT_TRUE(state().clearanceUnavailable());

    // The hub, the balance card and the clearance screen say so instead of "all clear".
    MemberProfileScreen hub;
    hub.setProfileState(state());
    EXPECT_NE(hub.chargesTile()->badge(), QStringLiteral("All cleared"));
    EXPECT_EQ(hub.chargesTile()->subtitle(), *state().errorMessage);
    MemberChargesScreen charges;
    charges.setProfileState(state());
    EXPECT_NE(charges.balanceTitle(), QStringLiteral("All Dues Cleared"));
    MemberClearanceScreen clearance;
    clearance.setProfileState(state());
    EXPECT_NE(clearance.banner().title, QStringLiteral("Clearance Not Initiated"));
    EXPECT_EQ(clearance.banner().text, *state().errorMessage);

    // A later good load clears it; a failure after that keeps the list with the offline note.
    repo->failCharges = false;
    repo->charges[a] = {charge("1", 10, ChargeStatus::unpaid)};
    repo->clearance[a] = eligibility(member(a), ClearanceStatus::pending);
    runTask(c->notifier(memberProfileProvider).refresh());
    EXPECT_FALSE(state().errorMessage);
    EXPECT_EQ(state().clearanceStatus(), ClearanceStatus::pending);
    // The same double failure as at the start, but now a charge and a pending clearance are held
    // from the good load.
    repo->failCharges = true;
    repo->clearance[a] = std::nullopt;
    runTask(c->notifier(memberProfileProvider).refresh());
    // With earlier data the message is the offline note instead of the "unavailable" one, and the
    // charges still count as available, so the screens can go on showing the held list.
    EXPECT_EQ(state().errorMessage, MemberProfileNotifier::offlineText);
    EXPECT_EQ(state().charges.size(), 1);
    EXPECT_EQ(state().clearanceStatus(), ClearanceStatus::pending) << "a failed check keeps the earlier one";
    EXPECT_FALSE(state().chargesUnavailable());
}

TEST_F(ProfileState, OnlyTheLatestStartedLoadWrites)
{
    const QString a = QStringLiteral("a");
    // The first load has to finish before delays is filled, or it would take the 300 ms meant for
    // the slow load.
    settle();
    repo->delays = {300, 0};
    repo->charges[a] = {charge("old", 1, ChargeStatus::unpaid)};
    // QCoro tasks start running when called, so this load has already copied the "old" list and is
    // waiting by the time the next statement replaces it.
    auto slow = c->notifier(memberProfileProvider).loadProfileData(true);
    repo->charges[a] = {charge("new", 2, ChargeStatus::unpaid), charge("new2", 3, ChargeStatus::paid)};
    runTask(c->notifier(memberProfileProvider).loadProfileData(true));
    EXPECT_EQ(state().charges.size(), 2);
    // Waits for the 300 ms load to finish. If it still wrote its result, the state would fall back
    // from two charges to the single old one.
    runTask(std::move(slow));
    EXPECT_EQ(state().charges.size(), 2) << "the older load finished last but was dropped";
}

TEST_F(ProfileState, AnotherMemberNeverSeesTheFirstMembersData)
{
    const QString a = QStringLiteral("a"), b = QStringLiteral("b");
    repo->charges[a] = {charge("a1", 75, ChargeStatus::unpaid)};
    repo->clearance[a] = eligibility(member(a), ClearanceStatus::approved);
    repo->clearance[b] = eligibility(member(b));
    // Held for the whole test so that the provider keeps a listener while the signed-in member
    // changes.
    auto sub = c->watch(memberProfileProvider, [](const MemberProfileState &) {});
    settle();
    ASSERT_EQ(state().charges.size(), 1);
    // Delays the next charges call by 200 ms. That leaves a window in which the first member's 75
    // would still be visible if it survived the switch.
    repo->delays = {200};
    c->notifier(authProvider).setState(AuthState::signedOut());
    c->notifier(authProvider).setState(signedIn(member(b)));
    EXPECT_TRUE(state().charges.isEmpty());
    EXPECT_FALSE(state().clearanceEligibility);
    settle();
    // The second member has no charges entry, so the finished load gives an empty list too; the
    // eligibility's profile id proves that the data really is the second member's.
    EXPECT_TRUE(state().charges.isEmpty());
    ASSERT_TRUE(state().clearanceEligibility);
    EXPECT_EQ(state().clearanceEligibility->profile.id, b);

    // With nobody signed in, a load ends with a message in the state and does not throw.
    c->notifier(authProvider).setState(AuthState::signedOut());
    runTask(c->notifier(memberProfileProvider).loadProfileData());
    EXPECT_EQ(state().errorMessage, MemberProfileNotifier::notAuthenticated);
}

TEST(MemberProfileRepository, AFailedChargesReadIsNotCached)
{
    pagora::testing::ensureApplication();
    // This test needs every request to fail, so the client points at a local port where no server
    // is expected.
    pagora::backend::SupabaseClient dead(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("anon"));
    auto clearance = std::make_shared<SupabaseClearanceRepository>(&dead);
    AppCacheService &cache = AppCacheService::instance();
    SupabaseMemberProfileRepository repo(&dead, clearance, &cache);
    // The cache instance is shared across the process. An id that no other test here uses keeps a
    // list cached elsewhere from being served in place of the expected failure.
    const QString id = QStringLiteral("m-cache-1");
    try {
        runTask(repo.fetchMemberCharges(id, false));
        // Reached only if the read returned normally, which would mean that a failure was passed
        // off as a list of charges.
        ADD_FAILURE() << "the failed read raised nothing";
    } catch (const pagora::Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Failed to load charges: ")))
            << qPrintable(e.message());
    }
    // A failed read must leave no entry behind; a stored empty list would later look like a member
    // who owes nothing.
    EXPECT_FALSE(cache.getEntry<QList<ChargeItem>>(SupabaseMemberProfileRepository::chargesKey(id)));

    // With a list held, a failed forced read serves it.
    const QList<ChargeItem> held{charge("h", 5, ChargeStatus::unpaid)};
    // Fills the cache by its normal route, under the repository's own key and for 300 s, with a
    // fetcher that returns the held list at once.
    runTask(cache.fetchWithCache<QList<ChargeItem>>(
        SupabaseMemberProfileRepository::chargesKey(id),
        [held]() -> QCoro::Task<QList<ChargeItem>> { co_return held; }, std::chrono::seconds(300)));
    const QList<ChargeItem> served = runTask(repo.fetchMemberCharges(id, true));
    ASSERT_EQ(served.size(), 1);
    EXPECT_EQ(served[0].id, QStringLiteral("h"));
}

TEST(MemberProfileScreen, HeaderTexts)
{
    // Initials come from the first two pieces between single spaces, so "Ada Grace Obi" gives AG.
    // The double space in "Ada  Obi" makes the second piece empty and leaves just A, and a blank
    // name falls back to MB.
    const struct {
        const char *name;
        const char *initials;
    } names[] = {
        {"Ada Grace Obi", "AG"}, {"Ada  Obi", "A"}, {"ada", "A"}, {"   ", "MB"}, {"Library Member", "LM"}};
    for (const auto &n : names)
        EXPECT_EQ(MemberProfileScreen::initials(QString::fromUtf8(n.name)), QString::fromLatin1(n.initials))
            << n.name;

    // With no profile set the header still shows complete fallback texts; the badge reads FACULTY
    // MEMBER until the student profile arrives.
    MemberProfileScreen hub;
    EXPECT_EQ(hub.displayName(), QStringLiteral("Library Member"));
    EXPECT_EQ(hub.roleBadge(), QStringLiteral("FACULTY MEMBER"));
    EXPECT_EQ(hub.libraryIdLine(), QStringLiteral("Library ID: -"));
    Profile p = member(QStringLiteral("12"));
    p.department = QStringLiteral("Physics");
    p.batchYear = QStringLiteral("2025");
    hub.setProfile(p);
    EXPECT_EQ(hub.roleBadge(), QStringLiteral("STUDENT MEMBER"));
    EXPECT_EQ(hub.libraryIdLine(), QStringLiteral("Library ID: 2025LIB12"));
    EXPECT_EQ(hub.departmentLine(), QStringLiteral("Physics • Batch 2025"));
    p.batchYear.reset();
    hub.setProfile(p);
    EXPECT_EQ(hub.departmentLine(), QStringLiteral("Physics"));
    // The batch year is only an addition to the department. On its own it gives an empty line, not
    // "Batch 2025".
    p.department.reset();
    p.batchYear = QStringLiteral("2025");
    hub.setProfile(p);
    EXPECT_EQ(hub.departmentLine(), QString());

    // A state made by hand has to say that loading is over and that charges were loaded, so the
    // tiles treat the list as a finished read.
    MemberProfileState s;
    s.isLoading = false;
    s.chargesLoaded = true;
    s.charges = {charge("1", 250.5, ChargeStatus::unpaid), charge("2", 9, ChargeStatus::paid)};
    s.clearanceEligibility = eligibility(p, ClearanceStatus::approved);
    hub.setProfileState(s);
    // The paid 9 is left out, so the badge names 250.50 alone.
    EXPECT_EQ(hub.chargesTile()->badge(), formatMemberRupees(250.5) + QStringLiteral(" pending"));
    EXPECT_EQ(hub.clearanceTile()->badge(), QStringLiteral("Approved & Cleared"));
    EXPECT_EQ(hub.clearanceTile()->subtitle(),
              QStringLiteral("Approved • Official certificate available for download"));
    // Digits are grouped the Indian way, the last three together and then pairs, so 123456.5
    // becomes 1,23,456.50 with two decimals.
    EXPECT_EQ(formatMemberRupees(123456.5), QStringLiteral("₹1,23,456.50"));

    // Sign-out asks first and signs out only once the dialog has closed.
    QSignalSpy out(&hub, &MemberProfileScreen::signOutConfirmed);
    hub.confirmSignOut();
    // The dialog is searched for from window(), which for this parentless screen is the screen
    // itself.
    auto *dialog = hub.window()->findChild<ConfirmOverlay *>(QStringLiteral("signOutDialog"));
    ASSERT_TRUE(dialog);
    dialog->cancel();
    // Waits until the dialog is gone before counting, so that a signal sent during its closing
    // would be caught as well.
    runUntil([&] { return !hub.window()->findChild<ConfirmOverlay *>(QStringLiteral("signOutDialog")); });
    EXPECT_EQ(out.size(), 0);
}

TEST(MemberChargesScreen, TabsTotalsAndLines)
{
    MemberProfileState s;
    s.isLoading = false;
    s.chargesLoaded = true;
    // Two unpaid, one paid and one unknown charge. The unknown one appears in neither tab and not
    // in the balance, which is 100 + 50.5 = 150.50.
    s.charges = {charge("u1", 100, ChargeStatus::unpaid, 1), charge("u2", 50.5, ChargeStatus::unpaid, 2),
                 charge("p1", 20, ChargeStatus::paid, 3), charge("x", 7, ChargeStatus::unknown)};
    MemberChargesScreen screen;
    screen.setProfileState(s);
    EXPECT_EQ(screen.balanceTitle(), QStringLiteral("Outstanding Liabilities"));
    EXPECT_EQ(screen.balanceBadge(), QStringLiteral("2 Pending"));
    EXPECT_EQ(screen.balanceFigure(), QStringLiteral("₹150.50"));
    // Unpaid comes first, then paid, in the same order as the tab indexes used by selectTab.
    EXPECT_EQ(screen.tabCounts(), (QList<int>{2, 1}));
    ASSERT_EQ(screen.shownCharges().size(), 2);
    EXPECT_EQ(screen.shownCharges()[0].id, QStringLiteral("u1"));
    screen.selectTab(1);
    EXPECT_EQ(screen.shownCharges().size(), 1);
    // New data may empty the other tab, but it must not move the member away from the one they
    // chose.
    s.charges = {charge("p1", 20, ChargeStatus::paid)};
    screen.setProfileState(s);
    EXPECT_EQ(screen.selectedTab(), 1) << "the tab stays";
    EXPECT_EQ(screen.balanceTitle(), QStringLiteral("All Dues Cleared"));
    EXPECT_EQ(screen.balanceBadge(), QStringLiteral("Clear"));
    EXPECT_EQ(screen.balanceFigure(), QStringLiteral("₹0.00"));
    screen.selectTab(0);
    EXPECT_EQ(screen.emptyTitle(), QStringLiteral("No Outstanding Charges"));
    // The title goes by the amount owed and the tab count by the number of records. An unpaid
    // charge of 0 therefore shows cleared dues beside a count of 1.
    s.charges = {charge("z", 0, ChargeStatus::unpaid)};
    screen.setProfileState(s);
    EXPECT_EQ(screen.balanceTitle(), QStringLiteral("All Dues Cleared"));
    EXPECT_EQ(screen.tabCounts(), (QList<int>{1, 0}));

    // The line needs an accession number and is absent without one. A missing title is replaced by
    // the word "Book".
    ChargeItem c = charge("b", 1, ChargeStatus::paid);
    EXPECT_FALSE(MemberChargesScreen::bookLine(c));
    c.accessionNumber = QStringLiteral("ACC-7");
    EXPECT_EQ(MemberChargesScreen::bookLine(c), QStringLiteral("Book • Acc #ACC-7"));
    c.bookTitle = QStringLiteral("Optics");
    EXPECT_EQ(MemberChargesScreen::bookLine(c), QStringLiteral("Optics • Acc #ACC-7"));
}

TEST(MemberClearanceScreen, BannersChecksAndOneDownloadAtATime)
{
    ClearanceRecord r;
    r.status = ClearanceStatus::rejected;
    r.notes = QStringLiteral("lost copy");
    // The notes are set into the sentence after a colon. Without notes the colon must go too, as
    // the next case shows.
    EXPECT_EQ(MemberClearanceScreen::bannerFor(ClearanceStatus::rejected, r).text,
              QStringLiteral(
                  "Clearance cannot be approved due to outstanding obligations: lost copy. Please review "
                  "the requirements below."));
    r.notes = QString();
    EXPECT_EQ(MemberClearanceScreen::bannerFor(ClearanceStatus::rejected, r).text,
              QStringLiteral("Clearance cannot be approved due to outstanding obligations. Please review the "
                             "requirements below."));
    r.status = ClearanceStatus::approved;
    r.completedAt = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
    EXPECT_TRUE(
        MemberClearanceScreen::bannerFor(ClearanceStatus::approved, r).text.contains("March 5, 2026"));
    // An approved record may lack a completion date; the banner then uses a fixed phrase in place
    // of the date.
    r.completedAt.reset();
    EXPECT_TRUE(
        MemberClearanceScreen::bannerFor(ClearanceStatus::approved, r).text.contains("Recently Cleared"));
    // The pending banner does not depend on a record, so it also works when none is passed.
    EXPECT_EQ(MemberClearanceScreen::bannerFor(ClearanceStatus::pending, std::nullopt).title,
              QStringLiteral("Clearance Under Review"));

    const Profile p = member(QStringLiteral("56"));
    ClearanceEligibility e = eligibility(p);
    // The checks come in a fixed order: loans, dues, account. Wording follows the count, so 1
    // gives "loan" and "record" while 3 loans and 2 records take the plural.
    const struct {
        const char *name;
        int loans, unpaid;
        double amount;
        bool active;
        QStringList details;
    } cases[] = {
        {"all clear",
         0,
         0,
         0,
         true,
         {"Zero active loans on record", "No outstanding fines on record",
          "Member account is active and verified"}},
        {"one of each, inactive",
         1,
         1,
         40,
         false,
         {"1 active loan pending return", "₹40.00 in pending dues (1 record)",
          "Account is currently inactive"}},
        {"plurals",
         3,
         2,
         50.5,
         true,
         {"3 active loans pending return", "₹50.50 in pending dues (2 records)",
          "Member account is active and verified"}},
    };
    for (const auto &c : cases) {
        e.activeLoanCount = c.loans;
        e.unpaidChargeCount = c.unpaid;
        e.unpaidAmount = c.amount;
        QStringList details;
        // The account check follows the profile passed as the second argument. The one inside e
        // stays active throughout, yet the inactive case must still report an inactive account.
        for (const auto &check : MemberClearanceScreen::checksFor(e, member(QStringLiteral("56"), c.active)))
            details << check.detail;
        EXPECT_EQ(details, c.details) << c.name;
    }
    QStringList noEligibility;
    for (const auto &check : MemberClearanceScreen::checksFor(std::nullopt, p))
        noEligibility << check.detail;
    // Without eligibility, loans and dues read as zero. Only these two lines are compared; the
    // account line is left out.
    EXPECT_EQ(noEligibility.mid(0, 2),
              (QStringList{"Zero active loans on record", "No outstanding fines on record"}));

    MemberClearanceScreen screen;
    MemberProfileState s;
    s.isLoading = false;
    s.chargesLoaded = true;
    s.clearanceEligibility = eligibility(p, ClearanceStatus::pending);
    screen.setProfileState(s);
    // A pending clearance offers no certificate; the offer appears once the status is approved.
    EXPECT_FALSE(screen.certificateOffered());
    s.clearanceEligibility = eligibility(p, ClearanceStatus::approved);
    screen.setProfileState(s);
    ASSERT_TRUE(screen.certificateOffered());
    // The record made by eligibility() carries no name or library ID, so the screen has to fill
    // both in from the member's profile before the certificate is made.
    EXPECT_EQ(screen.certificateRecord()->userLibraryId, p.libraryId);
    EXPECT_EQ(screen.certificateRecord()->userFullName, p.fullName);
    QSignalSpy downloads(&screen, &MemberClearanceScreen::downloadRequested);
    screen.requestDownload();
    // The second request is ignored while the first is still open, so a double tap asks for one
    // download.
    screen.requestDownload();
    EXPECT_EQ(downloads.size(), 1);
    // The screen does not learn by itself that a download has ended. Whoever handles
    // downloadRequested has to call this, or further requests stay blocked.
    screen.setDownloading(false);
    screen.requestDownload();
    EXPECT_EQ(downloads.size(), 2);
}

} // namespace
