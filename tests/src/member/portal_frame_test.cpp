/*
 * Tests the frame around the member portal from small parts to the whole: the maintenance screen,
 * the gate that chooses between it and the portal, the tab shell, the page stack, and last the
 * complete route page over a state container. The early tests drive widgets directly with
 * hand-made statuses and a fixed clock, while PortalPage publishes statuses through the provider
 * and watches which widgets survive. QPointer is the usual probe, because it turns null once its
 * widget is deleted and so tells a kept widget from a rebuilt one. Animation tests wait in
 * runUntil for a condition; tests that only care about end states switch on reduced motion, a
 * static override that has to be cleared afterwards.
 */
#include "async/testing.h"
#include "core/config/app_assets.h"
#include "core/config/motion.h"
#include "core/maintenance/maintenance_models.h"
#include "core/maintenance/maintenance_providers.h"
#include "core/widgets/member_maintenance_screen.h"
#include "features/admin/screens/placeholder_page.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/member/member_portal.h"
#include "features/member/screens/member_dashboard_pages.h"
#include "features/member/screens/member_shell.h"
#include "features/member/widgets/member_bottom_navigation.h"
#include "features/member/widgets/member_maintenance_gate.h"
#include "features/member/widgets/member_page_stack.h"
#include "features/member/widgets/member_quick_access_card.h"
#include "features/member/widgets/member_tab_icons.h"
#include "qt_print.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono;
using pagora::state::AsyncValue;

namespace {

// Only the role varies between cases, because it is what lets an admin past the gate while
// students and faculty are held back.
AuthState signedIn(UserRole role)
{
    AuthState s;
    s.status = AuthStatus::authenticated;
    Profile p;
    p.id = QStringLiteral("m-1");
    p.libraryId = QStringLiteral("2025lib12");
    p.fullName = QStringLiteral("Ada Obi");
    p.role = role;
    p.isActive = true;
    s.profile = p;
    return s;
}

// Each call allocates a new object, so two statuses with equal fields still differ as pointers.
// The tests use this to show that widgets react to the decision and the texts, not to pointer
// identity.
MaintenanceStatusPtr status(bool active, std::optional<QDateTime> end = std::nullopt,
                            QString title = QStringLiteral("Upgrade"))
{
    auto s = std::make_shared<EffectiveMaintenanceStatus>();
    s->isMaintenanceActive = active;
    s->title = title;
    s->message = QStringLiteral("Back tonight");
    s->endTime = end;
    return s;
}

TEST(MemberMaintenanceScreen, CountdownBoxes)
{
    // The hours box appears only from one full hour on, so 59:59 gives two boxes and 3 h 5 min 9 s
    // gives three, each padded to two digits. Hours are not folded into days, so 100 h stays
    // "100". Fractions of a second are cut: 59 min 59.999 s still reads 59:59 instead of rounding
    // up to a full hour.
    const struct {
        const char *name;
        milliseconds left;
        QStringList boxes;
    } cases[] = {
        {"59:59", 59min + 59s, {"59", "59"}},
        {"3:05:09", 3h + 5min + 9s, {"03", "05", "09"}},
        {"100 h", 100h, {"100", "00", "00"}},
        {"just under an hour", 59min + 59s + 999ms, {"59", "59"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MemberMaintenanceScreen::countdownBoxesFor(c.left), c.boxes) << c.name;

    // One instant serves both the end times and the frozen clock, so the time left in each case is
    // exact however long the test takes.
    const QDateTime now = QDateTime::currentDateTime();
    // Boxes and timer are separate expectations. Any end time, even a past one, keeps the timer
    // running, while the boxes need at least a whole second left; 0.8 s therefore shows none.
    const struct {
        const char *name;
        std::optional<QDateTime> end;
        bool shown;
        bool timer;
    } shown[] = {
        {"no end time", std::nullopt, false, false},
        {"0.8 s left", now.addMSecs(800), false, true},
        {"already past", now.addSecs(-30), false, true},
        {"3 hours left", now.addSecs(3 * 3600 + 5 * 60 + 9), true, true},
    };
    for (const auto &c : shown) {
        MemberMaintenanceScreen screen(QString(), QString(), c.end, false);
        screen.setClock([now] { return now; });
        EXPECT_EQ(screen.countdownShown(), c.shown) << c.name;
        EXPECT_EQ(screen.timerRunning(), c.timer) << c.name;
        // An end 30 s in the past must read as zero left, not as minus 30 s.
        EXPECT_GE(screen.remaining(), 0ms) << c.name;
    }
}

TEST(MemberMaintenanceScreen, DefaultsPreviewAndEndTimeChanges)
{
    const QDateTime end = QDateTime::currentDateTime().addSecs(3600);
    MemberMaintenanceScreen screen(QString(), QString(), end, true);
    EXPECT_EQ(screen.title(), MemberMaintenanceScreen::defaultTitle);
    EXPECT_EQ(screen.message(), MemberMaintenanceScreen::defaultMessage);
    EXPECT_NE(screen.findChild<QWidget *>(QStringLiteral("previewBanner")), nullptr);
    QSignalSpy checks(&screen, &MemberMaintenanceScreen::checkRequested);
    // Emitting clicked by name through the meta-object needs neither the button's type nor a shown
    // window.
    QMetaObject::invokeMethod(screen.findChild<QWidget *>(QStringLiteral("checkButton")), "clicked");
    EXPECT_EQ(checks.size(), 1);

    // The same end time leaves the countdown alone; a new one restarts it; none stops it.
    int calls = 0;
    // This clock counts its own readings, which reveals whether setStatus recomputed the
    // countdown. It stands still at 120 s before the first end time.
    screen.setClock([&calls, end] {
        ++calls;
        return end.addSecs(-120);
    });
    // Zeroed after the clock is installed, so that only readings caused by setStatus are counted.
    calls = 0;
    screen.setStatus(QStringLiteral("Later"), QStringLiteral("Soon"), end);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(screen.title(), QStringLiteral("Later"));
    // The clock says end minus 120 s and the new end is end plus 600 s, so 720 s remain: 12
    // minutes, 0 seconds and no hours box.
    screen.setStatus(QStringLiteral("Later"), QStringLiteral("Soon"), end.addSecs(600));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(screen.countdownBoxes(), (QStringList{"12", "00"}));
    screen.setStatus(QString(), QString(), std::nullopt);
    EXPECT_FALSE(screen.timerRunning());
    EXPECT_FALSE(screen.countdownShown());

    MemberMaintenanceScreen plain(QStringLiteral("T"), QStringLiteral("M"), std::nullopt, false);
    EXPECT_EQ(plain.findChild<QWidget *>(QStringLiteral("previewBanner")), nullptr);
}

TEST(MemberMaintenanceGate, Decision)
{
    const auto active = AsyncValue<MaintenanceStatusPtr>::data(status(true));
    const auto inactive = AsyncValue<MaintenanceStatusPtr>::data(status(false));
    const auto none = AsyncValue<MaintenanceStatusPtr>::loading();
    auto refreshing = AsyncValue<MaintenanceStatusPtr>::data(status(true));
    // memberGateStatus returns the status to display, or null to let the member through. Only an
    // active window in loaded data holds a non-admin back; loading and error both let the member
    // in, so a failed status fetch does not lock the portal.
    const struct {
        const char *name;
        AuthState auth;
        AsyncValue<MaintenanceStatusPtr> value;
        bool maintenance;
    } cases[] = {
        {"admin during maintenance", signedIn(UserRole::admin), active, false},
        {"student during maintenance", signedIn(UserRole::student), active, true},
        {"faculty during maintenance", signedIn(UserRole::faculty), active, true},
        {"no profile: the status decides", AuthState::signedOut(), active, true},
        {"first status still loading", signedIn(UserRole::student), none, false},
        {"inactive window", signedIn(UserRole::student), inactive, false},
        {"failed first fetch", signedIn(UserRole::student),
         AsyncValue<MaintenanceStatusPtr>::error(pagora::Exception(QStringLiteral("down"))), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(memberGateStatus(c.auth, c.value) != nullptr, c.maintenance) << c.name;
}

TEST(MemberMaintenanceGate, SwapsOnlyWhenTheDecisionChanges)
{
    int built = 0;
    // The gate takes over each widget the factory returns: the portal is deleted further down
    // without any delete in this test. The counter shows how often a portal was really built.
    MemberMaintenanceGate gate([&built] {
        ++built;
        return new QWidget;
    });
    // A null status stands for "no maintenance". Repeating it must neither call the factory again
    // nor replace the child.
    gate.setStatus(nullptr);
    QPointer<QWidget> portal = gate.child();
    gate.setStatus(nullptr);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(gate.child(), portal.data());

    const QDateTime end = QDateTime::currentDateTime().addSecs(3600);
    gate.setStatus(status(true, end));
    EXPECT_TRUE(portal.isNull()) << "the portal goes while the maintenance screen shows";
    QPointer<MemberMaintenanceScreen> screen = gate.maintenanceScreen();
    ASSERT_TRUE(screen);
    // A fresh status object with the same decision has to reach the screen already shown: the
    // title changes while the widget stays the same.
    gate.setStatus(status(true, end, QStringLiteral("Still upgrading")));
    EXPECT_EQ(gate.maintenanceScreen(), screen.data());
    EXPECT_EQ(screen->title(), QStringLiteral("Still upgrading"));

    gate.setStatus(nullptr);
    EXPECT_TRUE(screen.isNull());
    EXPECT_EQ(built, 2) << "the portal is built afresh";
}

// Turns motion on for each test whatever the machine prefers. The override outlives the fixture
// object, so TearDown clears it for the tests that follow.
struct ShellTest : ::testing::Test {
    void SetUp() override { Motion::setReduceMotionForTesting(false); }
    void TearDown() override { Motion::setReduceMotionForTesting(std::nullopt); }
};

TEST_F(ShellTest, PlusToggleMidAnimation)
{
    MemberShell shell;
    shell.resize(400, 800);
    shell.show();
    shell.togglePlusCard();
    EXPECT_TRUE(shell.plusOpening());
    // Waits until the card is partly open, past 0.3 of the full 1.0, so that the next toggle
    // interrupts a running animation.
    pagora::testing::runUntil([&] { return shell.plusValue() > 0.3; });
    shell.togglePlusCard(); // while opening: closes
    EXPECT_FALSE(shell.plusOpening());
    const qreal closingFrom = shell.plusValue();
    // A drop of 0.05 shows that closing is under way. The assertion after it guards the premise:
    // from zero, the third toggle would only test an ordinary opening.
    pagora::testing::runUntil([&] { return shell.plusValue() < closingFrom - 0.05; });
    ASSERT_GT(shell.plusValue(), 0.0) << "still closing";
    shell.togglePlusCard(); // while closing: opens again from where it stands
    EXPECT_TRUE(shell.plusOpening());
    // plusOpening holds only while the card is moving up, so a finished opening is a value of 1.0
    // with the flag already false.
    pagora::testing::runUntil([&] { return shell.plusValue() >= 1.0 && !shell.plusOpening(); });
    EXPECT_TRUE(shell.plusCardShown());
    // One tick for each togglePlusCard call, including the two that interrupted an animation.
    EXPECT_EQ(shell.hapticTicks(), 3);

    // A tap on the dimmed area closes it.
    QTest::mouseClick(shell.dimmingLayer(), Qt::LeftButton, {}, QPoint(10, 10));
    pagora::testing::runUntil([&] { return !shell.plusCardShown(); });
    EXPECT_EQ(shell.plusValue(), 0.0);
}

TEST_F(ShellTest, TabsKeepTheirPagesAndChoosingOneClosesTheCard)
{
    MemberShell shell;
    shell.resize(400, 800);
    shell.show();
    // The pointer is kept so that the page can later be compared with what the shell returns for
    // the tab.
    auto *books = new QWidget;
    shell.setTabPage(MemberNavDestination::myBooks, books);
    EXPECT_TRUE(qobject_cast<PlaceholderPage *>(shell.tabPage(MemberNavDestination::home)))
        << "a tab without its screen shows the slot";

    // With reduced motion the card opens and closes within the call, so the checks below need no
    // waiting. TearDown clears this setting too.
    Motion::setReduceMotionForTesting(true);
    shell.togglePlusCard();
    EXPECT_TRUE(shell.plusCardShown());
    QSignalSpy changes(&shell, &MemberShell::destinationChanged);
    // The click goes through the bar's own area for the tab instead of calling selectDestination,
    // so hit testing and the closing of the card are covered together.
    QTest::mouseClick(shell.navigation(), Qt::LeftButton, {},
                      shell.navigation()->itemRect(MemberNavDestination::myBooks).center());
    EXPECT_FALSE(shell.plusCardShown());
    EXPECT_EQ(shell.currentDestination(), MemberNavDestination::myBooks);
    EXPECT_TRUE(books->isVisible());

    shell.selectDestination(MemberNavDestination::home);
    EXPECT_FALSE(books->isVisible());
    shell.selectDestination(MemberNavDestination::myBooks);
    EXPECT_EQ(shell.tabPage(MemberNavDestination::myBooks), books) << "kept, not rebuilt";
    shell.switchToExplore();
    EXPECT_EQ(shell.currentDestination(), MemberNavDestination::explore);
    // The four changes are the tap on My Books, the return to Home, My Books again, and Explore
    // through switchToExplore.
    EXPECT_EQ(changes.size(), 4);
    shell.selectDestination(MemberNavDestination::explore);
    EXPECT_EQ(changes.size(), 4) << "the current tab again changes nothing";

    // Without a safe-area inset the bar sits 16 px above the bottom edge.
    EXPECT_EQ(shell.navigation()->bottomMargin(), 16);
    // QRect::bottom() is the last row inside the rectangle, hence the plus one. The bar widget
    // itself reaches the shell's lower edge, so the 16 px margin lies within it.
    EXPECT_EQ(shell.navigation()->geometry().bottom() + 1, shell.height());
    QSignalSpy refresh(&shell, &MemberShell::refreshRequested);
    // The key is sent to a tab page, yet it is the shell that must announce the refresh.
    QTest::keyClick(books, Qt::Key_F5);
    EXPECT_EQ(refresh.size(), 1);
}

TEST_F(ShellTest, TabIconsFollowTheSelection)
{
    // Points the assets at the source folder and empties the icon cache first, so the images
    // loaded below do not depend on what ran earlier in this process.
    AppAssets::setPath(QStringLiteral(PAGORA_SOURCE_ASSETS));
    SinglePlayGifIcon::resetCacheForTesting();
    MemberShell shell;
    shell.resize(400, 800);
    shell.show();
    MemberBottomNavigation *nav = shell.navigation();
    // Both helpers yield null when a tab carries the other kind of icon, which is what the
    // assertions in the loop check.
    const auto gif = [&](MemberNavDestination d) { return qobject_cast<SinglePlayGifIcon *>(nav->icon(d)); };
    const auto profile = [&] {
        return qobject_cast<MorphingIcon *>(nav->icon(MemberNavDestination::profile));
    };

    struct Case {
        MemberNavDestination tab;
        QString asset; // empty: the morphing person
    } cases[] = {
        {MemberNavDestination::home, "assets/icons/home.gif"},
        {MemberNavDestination::explore, "assets/icons/explore.gif"},
        {MemberNavDestination::myBooks, "assets/icons/mybook.gif"},
        {MemberNavDestination::profile, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MemberBottomNavigation::assetIcon(c.tab), c.asset)
            << MemberNavDestinations::toString(c.tab).toStdString();
        if (c.asset.isEmpty()) {
            ASSERT_TRUE(profile());
            continue;
        }
        ASSERT_TRUE(gif(c.tab)) << MemberNavDestinations::toString(c.tab).toStdString();
        auto load = SinglePlayGifIcon::load(c.asset);
        // done only says that loading has ended, not that it succeeded. Whether images came out is
        // told by frames, which is why it is asserted separately.
        pagora::testing::runUntil([&] { return load->done; });
        ASSERT_TRUE(load->frames) << "read from the assets folder: " << c.asset.toStdString();
        // Over the tab's item, inside the bar.
        EXPECT_TRUE(nav->itemRect(c.tab).contains(nav->icon(c.tab)->geometry()));
    }

    // The opening tab plays its image up to the middle frame; the others rest dimmed on frame 0.
    SinglePlayGifIcon *home = gif(MemberNavDestination::home);
    SinglePlayGifIcon *explore = gif(MemberNavDestination::explore);
    // With a middle frame above 1, "at the middle" and "at rest on frame 0" are clearly different
    // states; the waits below would prove little otherwise.
    ASSERT_GT(home->midFrame(), 1);
    pagora::testing::runUntil([&] { return home->currentFrame() == home->midFrame(); });
    EXPECT_EQ(home->opacity(), 1.0);
    EXPECT_EQ(explore->currentFrame(), 0);
    EXPECT_DOUBLE_EQ(explore->opacity(), 0.55);
    EXPECT_DOUBLE_EQ(profile()->opacity(), 0.55);

    // A tap on the icon reaches the bar: Explore plays, Home plays on to its end and rests.
    QTest::mouseClick(nav, Qt::LeftButton, {}, nav->icon(MemberNavDestination::explore)->geometry().center());
    EXPECT_EQ(shell.currentDestination(), MemberNavDestination::explore);
    EXPECT_TRUE(explore->isSelected());
    EXPECT_FALSE(home->isSelected());
    EXPECT_EQ(explore->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(home->opacity(), 0.55);
    EXPECT_GE(home->currentFrame(), home->midFrame()) << "on from the middle, not back to the start";
    // Reaching frame 0 from the middle or later means that Home played its second half and
    // returned to its resting frame.
    pagora::testing::runUntil([&] { return home->currentFrame() == 0; });
    pagora::testing::runUntil([&] { return explore->currentFrame() == explore->midFrame(); });

    // The current tab again restarts nothing.
    shell.selectDestination(MemberNavDestination::explore);
    EXPECT_EQ(explore->currentFrame(), explore->midFrame());

    // Profile's filled person rises; Explore plays out.
    shell.selectDestination(MemberNavDestination::profile);
    EXPECT_TRUE(profile()->isSelected());
    EXPECT_FALSE(explore->isSelected());
    // The selected flag flips at once while the fill takes time, so the flag is asserted directly
    // and the fill is awaited: up to 1.0 here, back down to 0.0 after leaving the tab.
    pagora::testing::runUntil([&] { return profile()->fill() >= 1.0; });
    pagora::testing::runUntil([&] { return explore->currentFrame() == 0; });
    shell.selectDestination(MemberNavDestination::home);
    EXPECT_FALSE(profile()->isSelected());
    pagora::testing::runUntil([&] { return profile()->fill() <= 0.0; });
}

TEST(MemberQuickAccess, BadgeText)
{
    // Zero gives no text at all, 99 is the last count written exactly, and everything from 100 on
    // is capped at "99+".
    const struct {
        int count;
        const char *text;
    } cases[] = {{0, ""}, {7, "7"}, {99, "99"}, {100, "99+"}, {250, "99+"}};
    for (const auto &c : cases)
        EXPECT_EQ(quickAccessBadgeText(c.count), QString::fromLatin1(c.text)) << c.count;
}

TEST(MemberPageStack, PagesCloseByBackKeysAndAreDeleted)
{
    QWidget window;
    auto *base = new QWidget;
    auto *stack = new MemberPageStack(base, &window);
    window.resize(400, 600);
    // The window has no layout, so the stack does not follow its size and is resized by hand.
    stack->resize(400, 600);
    window.show();
    int closed = 0;
    QPointer<QWidget> first = new QWidget;
    QPointer<QWidget> second = new QWidget;
    // Only the first page gets a closing callback, so closed must end at 1 although two pages are
    // closed.
    stack->push(first, [&closed] { ++closed; });
    stack->push(second);
    EXPECT_EQ(stack->top(), second.data());
    EXPECT_FALSE(base->isVisible());
    EXPECT_EQ(MemberPageStack::of(second), stack);

    // Escape and Alt+Left both act as back keys, and each removes just the top page; the base
    // reappears only when the last one is gone.
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_EQ(stack->top(), first.data());
    QTest::keyClick(first, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(stack->depth(), 0);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(base->isVisible());
    // Closed pages are deleted through a posted event. Delivering it here by hand lets the two
    // pointers below be checked without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    // With no page left, closeTop reports false and leaves the base alone.
    EXPECT_FALSE(stack->closeTop());

    // Pages still open when the stack goes are deleted with it.
    QPointer<QWidget> open = new QWidget;
    stack->push(open);
    delete stack;
    EXPECT_TRUE(open.isNull());
}

// The route's page over a container: the gate follows the status holder.
struct PortalPage : ::testing::Test {
    // Both providers begin with a given state, so a test chooses the member and the first status
    // itself. The container must exist before the page, which is built on a reference to it.
    void start(AuthState auth, AsyncValue<MaintenanceStatusPtr> first)
    {
        container = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            authProvider.overrideWithState(std::move(auth)),
            effectiveMaintenanceStatusProvider.overrideWithState(std::move(first)),
        });
        page.reset(buildMemberPortalPage(
            *container, [] { return nullptr; }, false));
        page->resize(420, 820);
    }
    // Sets new data on the provider's notifier, so the gate is exercised through its subscription
    // and not by a direct setStatus call.
    void publish(MaintenanceStatusPtr s)
    {
        container->notifier(effectiveMaintenanceStatusProvider).setData(s);
    }
    // Looked up afresh on every call, so tests need not hold a pointer across a publish that
    // replaces widgets.
    MemberMaintenanceGate *gate() const { return page->findChild<MemberMaintenanceGate *>(); }
    MemberPortal *portal() const { return MemberPortal::of(page.get()); }

    // Declared before page on purpose: members are destroyed in reverse order, so the page goes
    // first, while the container it refers to still exists.
    std::unique_ptr<pagora::state::Container> container;
    std::unique_ptr<QWidget> page;
};

TEST_F(PortalPage, TabsSurviveAnUnchangedStatusAndMaintenanceRebuildsThem)
{
    start(signedIn(UserRole::student), AsyncValue<MaintenanceStatusPtr>::loading());
    EXPECT_TRUE(qobject_cast<StudentDashboardScreen *>(page.get()));
    QPointer<MemberShell> shell = portal()->shell();
    ASSERT_TRUE(shell) << "the member is let through while the first status loads";
    // Leaves Home so that a rebuilt shell also shows by its tab, since a new one starts at Home.
    shell->selectDestination(MemberNavDestination::profile);

    publish(status(false));
    publish(status(false)); // a new pointer, the same decision
    EXPECT_EQ(portal()->shell(), shell.data());
    EXPECT_EQ(shell->currentDestination(), MemberNavDestination::profile);

    // Entering maintenance deletes the shell, and leaving it builds another, so the member's
    // chosen tab is lost on the way.
    publish(status(true));
    EXPECT_TRUE(shell.isNull());
    ASSERT_NE(gate()->maintenanceScreen(), nullptr);
    publish(status(false));
    ASSERT_TRUE(portal()->shell());
    EXPECT_EQ(portal()->shell()->currentDestination(), MemberNavDestination::home);
}

TEST_F(PortalPage, QuickAccessPagesAndRoutes)
{
    start(signedIn(UserRole::student), AsyncValue<MaintenanceStatusPtr>::data(status(false)));
    MemberShell *shell = portal()->shell();
    // This fixture has no TearDown of its own, so the last statement of the test clears the
    // override.
    Motion::setReduceMotionForTesting(true);
    shell->togglePlusCard();
    // Emitting the card's signal directly tests what the portal does with an entry, apart from the
    // card's own hit testing.
    emit shell->quickAccessCard()->entryTapped(MemberQuickAccessCard::Entry::notifications);
    EXPECT_FALSE(shell->plusCardShown()) << "closed at once";
    // The route's page is itself the stack, so its depth tells how many pages lie over the shell.
    auto *stack = qobject_cast<MemberPageStack *>(page.get());
    EXPECT_EQ(stack->depth(), 1);
    shell->togglePlusCard();
    EXPECT_TRUE(shell->plusCardShown());
    stack->closeTop();
    EXPECT_FALSE(shell->plusCardShown()) << "returning from the page closes the card at once";

    emit shell->reserveRequested();
    // A route that names a tab must also clear whatever reserveRequested opened; otherwise the
    // chosen tab would stay hidden beneath it.
    portal()->openRoute(QStringLiteral("/member/my-books"));
    EXPECT_EQ(stack->depth(), 0);
    EXPECT_EQ(shell->currentDestination(), MemberNavDestination::myBooks);
    portal()->openRoute(QStringLiteral("/member/profile"));
    EXPECT_EQ(shell->currentDestination(), MemberNavDestination::profile);
    Motion::setReduceMotionForTesting(std::nullopt);
}

} // namespace
