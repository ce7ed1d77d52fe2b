/*
 * Drives the screens as real Qt widgets and checks them through getters, signals and recorded
 * calls. The password and about screens get their work injected as coroutines that suspend
 * briefly, so a test sees the busy state first and then lets runUntil turn the event loop until
 * the result lands. Notices pass through one process-wide VeskoNotificationService, which the host
 * fixture resets before each of its tests. The reduced-motion flag, the link opener and the
 * translucency override are static as well, and whoever sets one has to put it back.
 */
#include "app/offline_status_tag.h"
#include "app/vesko_notification_host.h"
#include "async/exception.h"
#include "async/testing.h"
#include "backend_client/errors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/legal_url_launcher.h"

#include "features/about/about_vesko_screen.h"
#include "features/auth/screens/change_password_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/screens/member_change_password_screen.h"
#include "features/auth/screens/splash_screen.h"
#include "features/onboarding/onboarding_screen.h"

#include <QCoroTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using pagora::testing::runUntil;

// Leaving out the message keeps errorMessage empty, which is how the tests reach the branch for a
// status that carries no text of its own.
AuthState withStatus(AuthStatus status, std::optional<QString> message = std::nullopt)
{
    AuthState s;
    s.status = status;
    s.errorMessage = std::move(message);
    return s;
}

// ---------------------------------------------------------------- login

TEST(LoginScreen, BannerFollowsLocalMessageThenStatus)
{
    // An empty last value means no banner at all: an error without a message gets no fallback text
    // here, unlike on the splash screen. The inactive, profileMissing and unknownRole rows carry
    // no message and still get a fixed text. In the last row both sources have something to say,
    // and the local message wins over the status.
    const struct {
        std::optional<QString> local;
        AuthState state;
        std::optional<QString> shown;
    } cases[] = {
        {{}, withStatus(AuthStatus::unauthenticated), {}},
        {{}, withStatus(AuthStatus::authenticating), {}},
        {{},
         withStatus(AuthStatus::error, QStringLiteral("Invalid Library ID or password.")),
         QStringLiteral("Invalid Library ID or password.")},
        {{}, withStatus(AuthStatus::error), {}},
        {{},
         withStatus(AuthStatus::inactive),
         QStringLiteral("Your library account is inactive. Please contact the library administrator.")},
        {{},
         withStatus(AuthStatus::profileMissing),
         QStringLiteral("Your library account is not fully set up. Please contact the administrator.")},
        {{},
         withStatus(AuthStatus::unknownRole),
         QStringLiteral("Your account has an unrecognized role. Please contact the administrator.")},
        {QStringLiteral("Please enter both Library ID and password."), withStatus(AuthStatus::inactive),
         QStringLiteral("Please enter both Library ID and password.")},
    };
    // The choice is a static function, so it is checked without building a widget; the status name
    // in the output tells which row failed.
    for (const auto &c : cases)
        EXPECT_EQ(LoginScreen::bannerMessage(c.local, c.state), c.shown)
            << authStatusName(c.state.status).toStdString();
}

TEST(LoginScreen, SubmitNeedsBothValues)
{
    LoginScreen screen;
    QSignalSpy requested(&screen, &LoginScreen::signInRequested);
    screen.setAuthState(withStatus(AuthStatus::unauthenticated));

    // The row of spaces shows that a blank ID counts as missing: "   " is refused even though a
    // password is given.
    const struct {
        const char *id, *password;
    } empty[] = {{"STD-1", ""}, {"   ", "pw"}, {"", ""}};
    for (const auto &c : empty) {
        screen.libraryIdField()->setText(QString::fromLatin1(c.id));
        screen.passwordField()->setText(QString::fromLatin1(c.password));
        screen.submit();
        EXPECT_EQ(screen.shownBanner(), QStringLiteral("Please enter both Library ID and password.")) << c.id;
    }
    // Checked once after the loop, so it covers all the refused submits together.
    EXPECT_EQ(requested.count(), 0);

    // The ID goes out trimmed, "  STD-1 " becoming "STD-1", while spaces around the password are
    // kept because they may belong to it.
    screen.libraryIdField()->setText(QStringLiteral("  STD-1 "));
    screen.passwordField()->setText(QStringLiteral(" pw "));
    screen.submit();
    // ASSERT rather than EXPECT, because the next lines index requested[0] and must not run on an
    // empty spy.
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][0].toString(), QStringLiteral("STD-1"));
    EXPECT_EQ(requested[0][1].toString(), QStringLiteral(" pw ")); // the password as typed
    // The banner left by the last refused submit has to go once a valid one is sent.
    EXPECT_FALSE(screen.shownBanner());
}

TEST(LoginScreen, LibraryIdIsUpperCasedAsTyped)
{
    LoginScreen screen;
    QSignalSpy requested(&screen, &LoginScreen::signInRequested);
    screen.show();
    // Real key events take the path of a user's typing, so the text is changed while it is being
    // entered and not only on submit.
    QTest::keyClicks(screen.libraryIdField(), QStringLiteral("2024lib07"));
    EXPECT_EQ(screen.libraryIdField()->text(), QStringLiteral("2024LIB07"));
    screen.passwordField()->setText(QStringLiteral("pw"));
    // Return in the password field submits by itself, and the signal must carry the upper-cased
    // ID, not only the field.
    QTest::keyClick(screen.passwordField(), Qt::Key_Return);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][0].toString(), QStringLiteral("2024LIB07"));
}

TEST(LoginScreen, BusyWhileAuthenticating)
{
    LoginScreen screen;
    QSignalSpy requested(&screen, &LoginScreen::signInRequested);
    screen.show();
    screen.libraryIdField()->setText(QStringLiteral("STD-1"));
    screen.passwordField()->setText(QStringLiteral("pw"));
    // submit() has not been called yet, so the lock tested here comes from the auth state alone
    // and not from a flag set when submitting.
    screen.setAuthState(withStatus(AuthStatus::authenticating));
    EXPECT_TRUE(screen.isBusy());
    EXPECT_FALSE(screen.libraryIdField()->isEnabled());
    EXPECT_FALSE(screen.passwordField()->isEnabled());
    EXPECT_FALSE(screen.forgotButton()->isEnabled());
    EXPECT_TRUE(screen.signInButton()->isLoading());
    // Both ways of submitting are tried with the two fields filled in, so missing values cannot be
    // what keeps the spy silent.
    screen.submit();
    QTest::keyClick(screen.passwordField(), Qt::Key_Return);
    EXPECT_EQ(requested.count(), 0);
    // A null pointer is how the screen refuses to open the sheet while it is busy.
    EXPECT_EQ(screen.openForgotPasswordSheet(), nullptr);

    // A final status has to unlock the form and bring up its own banner in the same call.
    screen.setAuthState(withStatus(AuthStatus::inactive));
    EXPECT_FALSE(screen.isBusy());
    EXPECT_TRUE(screen.passwordField()->isEnabled());
    EXPECT_EQ(screen.shownBanner(),
              QStringLiteral("Your library account is inactive. Please contact the library administrator."));
}

TEST(LoginScreen, HeaderHeightIsBounded)
{
    // The numbers fit 31 % of the window height, rounded and held between 205 and 260: 720 gives
    // 223.2 and so 223, 400 would give 124 and is raised to 205, 1000 would give 310 and is cut to
    // 260. The heights 661 and 839 sit right at the two bounds.
    const struct {
        int window, header;
    } cases[] = {{400, 205}, {720, 223}, {1000, 260}, {661, 205}, {839, 260}};
    for (const auto &c : cases)
        EXPECT_EQ(LoginScreen::headerHeightFor(c.window), c.header) << c.window;
}

TEST(LoginScreen, EyeTogglesHiddenPassword)
{
    LoginScreen screen;
    EXPECT_TRUE(screen.passwordHidden());
    screen.togglePasswordHidden();
    EXPECT_FALSE(screen.passwordHidden());
    // The flag alone would not prove that the field shows plain text, so the echo mode is checked
    // too.
    EXPECT_EQ(screen.passwordField()->echoMode(), QLineEdit::Normal);
}

// ---------------------------------------------------------------- splash

TEST(SplashScreen, ShowsErrorOrProgress)
{
    // One widget goes through the whole run, so each step also shows that nothing of the state
    // before it sticks.
    SplashScreen splash;
    splash.setAuthState(withStatus(AuthStatus::initializing));
    EXPECT_FALSE(splash.showsError());
    splash.setAuthState(withStatus(AuthStatus::error, QStringLiteral("Backend service is unavailable.")));
    EXPECT_TRUE(splash.showsError());
    EXPECT_EQ(splash.errorText(), QStringLiteral("Backend service is unavailable."));
    splash.setAuthState(withStatus(AuthStatus::error));
    EXPECT_EQ(splash.errorText(), QStringLiteral("Failed to connect to the library system."));
    splash.setAuthState(withStatus(AuthStatus::authenticated));
    EXPECT_FALSE(splash.showsError());
}

// ---------------------------------------------------------------- password changes

// A change action that records its arguments and fails or succeeds as told.
struct ChangeRecorder {
    // Every call adds two entries, so a size of 2 means one run of the change.
    QStringList calls;
    // Empty lets the change succeed; a text is thrown as the message of a pagora::Exception.
    std::optional<QString> failWith;
    // Set before a possible throw, so a test can wait for the end of a failing change as well.
    bool finished = false;
};

// The arguments are recorded before the first suspension, so a test can read them as soon as
// submit() returns. The 1 ms timer then forces a trip through the event loop, during which the
// screen must stay busy. The strings are taken by value and live in the coroutine's frame, but r
// is a bare pointer: the recorder has to outlive the coroutine, even when the screen does not.
QCoro::Task<void> recordChange(ChangeRecorder *r, QString first, QString second)
{
    r->calls << first << second;
    QTimer t;
    t.start(1);
    co_await t;
    r->finished = true;
    if (r->failWith)
        throw pagora::Exception(*r->failWith);
}

TEST(ChangePasswordScreen, Greeting)
{
    ChangePasswordScreen screen;
    // "Library Member" stands in only while no profile is set. A profile whose name is an empty
    // string is taken as it is, which gives "Welcome, !".
    EXPECT_EQ(screen.greeting(), QStringLiteral("Welcome, Library Member!"));
    Profile p;
    p.fullName = QString();
    screen.setProfile(p);
    EXPECT_EQ(screen.greeting(), QStringLiteral("Welcome, !"));
    p.fullName = QStringLiteral("Ada Obi");
    screen.setProfile(p);
    EXPECT_EQ(screen.greeting(), QStringLiteral("Welcome, Ada Obi!"));
}

TEST(ChangePasswordScreen, ValidatesBeforeChanging)
{
    // Each refused row is built to fail one rule. "short1" has letters and a digit but only 6
    // characters; "lettersonly" is long enough but has no digit; "Better123" and "Better124" are
    // both valid but differ. In the row with spaces, " Better123 " and "Better123  " match because
    // both are trimmed, and the trimmed text is what gets sent. The last row shows that an empty
    // current password does not block the change.
    const struct {
        const char *current, *next, *confirm;
        const char *message; // nullptr: the change runs
        const char *sentCurrent;
    } cases[] = {
        {"Temp1234", "", "", "Please enter a new password.", nullptr},
        {"Temp1234", "Temp1234", "Temp1234",
         "New password cannot be the same as your current temporary password.", nullptr},
        {"Temp1234", "short1", "short1", "New password must be at least 8 characters long.", nullptr},
        {"Temp1234", "lettersonly", "lettersonly", "New password must contain both letters and numbers.",
         nullptr},
        {"Temp1234", "Better123", "Better124", "New password and confirmation do not match.", nullptr},
        {"Temp1234", " Better123 ", "Better123  ", nullptr, "Temp1234"},
        {"", "Better123", "Better123", nullptr, ""},
    };
    for (const auto &c : cases) {
        // Declared before the screen, so it is destroyed after it; the action keeps a reference to
        // it.
        ChangeRecorder rec;
        ChangePasswordScreen screen;
        // value_or makes a missing current password visible in the record, where it could
        // otherwise not be told from an empty string.
        screen.setChangeAction([&rec](QString n, std::optional<QString> cur) {
            return recordChange(&rec, n, cur.value_or(QStringLiteral("<none>")));
        });
        screen.currentField()->setText(QString::fromLatin1(c.current));
        screen.newField()->setText(QString::fromLatin1(c.next));
        screen.confirmField()->setText(QString::fromLatin1(c.confirm));
        screen.submit();
        // A refused input has to stop before the action starts: the message is up, nothing is
        // recorded and the form stays usable.
        if (c.message) {
            EXPECT_EQ(screen.errorMessage(), QString::fromLatin1(c.message)) << c.next;
            EXPECT_TRUE(rec.calls.isEmpty());
            EXPECT_FALSE(screen.isBusy());
        } else {
            EXPECT_FALSE(screen.errorMessage()) << c.next;
            // No waiting is needed, since the action records its arguments before it suspends.
            // ASSERT guards the indexing below.
            ASSERT_EQ(rec.calls.size(), 2);
            EXPECT_EQ(rec.calls[0], QStringLiteral("Better123"));
            EXPECT_EQ(rec.calls[1],
                      *c.sentCurrent ? QString::fromLatin1(c.sentCurrent) : QStringLiteral("<none>"));
            EXPECT_TRUE(screen.isBusy());
            // Success keeps the screen busy until the router moves on.
            runUntil([&] { return rec.finished; });
            // finished is set inside the action, so one more pass over the events lets the screen
            // do what it still has queued before its busy state is checked again.
            QCoreApplication::processEvents();
            EXPECT_TRUE(screen.isBusy());
        }
    }
}

TEST(ChangePasswordScreen, FailureShowsTextAndReenables)
{
    ChangeRecorder rec;
    rec.failWith = QStringLiteral(
        "Password was updated, but database clearance failed (boom). You remain locked out until the "
        "change is verified. Please retry or contact administrator.");
    ChangePasswordScreen screen;
    screen.setChangeAction([&rec](QString n, std::optional<QString>) { return recordChange(&rec, n, {}); });
    screen.newField()->setText(QStringLiteral("Better123"));
    screen.confirmField()->setText(QStringLiteral("Better123"));
    screen.submit();
    // Nothing is awaited between submit() and these checks: the form and the sign-out button must
    // lock in the call that starts the change.
    EXPECT_FALSE(screen.newField()->isEnabled());
    EXPECT_FALSE(screen.signOutButton()->isEnabled());
    screen.submit(); // ignored while busy
    runUntil([&] { return !screen.isBusy(); });
    // One run adds two entries; had the second submit got through, there would be 4.
    EXPECT_EQ(rec.calls.size(), 2);
    EXPECT_EQ(screen.errorMessage(), *rec.failWith);
    EXPECT_TRUE(screen.newField()->isEnabled());
    // The typed password survives the failure, so a retry needs no retyping.
    EXPECT_EQ(screen.newField()->text(), QStringLiteral("Better123"));
}

TEST(ChangePasswordScreen, ResultAfterCloseIsDropped)
{
    ChangeRecorder rec;
    rec.failWith = QStringLiteral("late");
    // On the heap so that it can be deleted while the change is still waiting on its timer. The
    // coroutine goes on without the screen and writes to rec, so the test may not return before
    // finished is set.
    auto *screen = new ChangePasswordScreen;
    screen->setChangeAction([&rec](QString n, std::optional<QString>) { return recordChange(&rec, n, {}); });
    screen->newField()->setText(QStringLiteral("Better123"));
    screen->confirmField()->setText(QStringLiteral("Better123"));
    screen->submit();
    delete screen;
    runUntil([&] { return rec.finished; }); // the failure lands on nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.calls.size(), 2);
}

// A backend error keeps its kind in the banner: only the generic prefix goes.
TEST(MemberChangePasswordScreen, BackendFailureTextIsShownWhole)
{
    MemberChangePasswordScreen screen;
    screen.setUpdateAction([](QString, QString) -> QCoro::Task<void> {
        // The pause moves the throw to a later turn of the event loop, so the failure reaches a
        // screen that is already busy, as a real one would.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw pagora::backend::NetworkException(QStringLiteral("Connection refused"));
    });
    screen.currentField()->setText(QStringLiteral("Current111"));
    screen.newField()->setText(QStringLiteral("Better123"));
    screen.confirmField()->setText(QStringLiteral("Better123"));
    screen.submit();
    runUntil([&] { return !screen.isBusy(); });
    EXPECT_EQ(screen.errorMessage(), QStringLiteral("NetworkException: Connection refused"));
}

TEST(MemberChangePasswordScreen, ValidatesAndReportsFailure)
{
    ChangeRecorder rec;
    rec.failWith = QStringLiteral("Current password is incorrect.");
    MemberChangePasswordScreen screen;
    // The order differs from ChangePasswordScreen: this action gets the current password first and
    // the new one second, while the other gets the new one first.
    screen.setUpdateAction([&rec](QString cur, QString next) { return recordChange(&rec, cur, next); });
    // The current field is still empty, so the first submit stops there although the new password
    // and its confirmation are fine.
    screen.newField()->setText(QStringLiteral("Better123"));
    screen.confirmField()->setText(QStringLiteral("Better123"));
    screen.submit();
    EXPECT_EQ(screen.errorMessage(), QStringLiteral("Please enter your current password."));
    // Now current and new are equal, which stops the second submit at the next rule, again without
    // starting the action.
    screen.currentField()->setText(QStringLiteral("Better123"));
    screen.submit();
    EXPECT_EQ(screen.errorMessage(),
              QStringLiteral("New password cannot be the same as your current password."));
    screen.currentField()->setText(QStringLiteral("Wrong111"));
    screen.submit();
    EXPECT_TRUE(screen.isBusy());
    EXPECT_FALSE(screen.backButton()->isEnabled());
    runUntil([&] { return !screen.isBusy(); });
    // The full list is compared, so it also proves that the two refused submits recorded nothing.
    EXPECT_EQ(rec.calls, (QStringList{QStringLiteral("Wrong111"), QStringLiteral("Better123")}));
    EXPECT_EQ(screen.errorMessage(), QStringLiteral("Current password is incorrect."));
    EXPECT_EQ(screen.currentField()->text(), QStringLiteral("Wrong111"));
    EXPECT_TRUE(screen.currentField()->isEnabled());
}

TEST(MemberChangePasswordScreen, SuccessClosesWithTrue)
{
    ChangeRecorder rec;
    MemberChangePasswordScreen screen;
    screen.resize(600, 700);
    screen.show();
    QSignalSpy finished(&screen, &MemberChangePasswordScreen::finished);
    screen.setUpdateAction([&rec](QString cur, QString next) { return recordChange(&rec, cur, next); });
    screen.currentField()->setText(QStringLiteral("Old12345"));
    screen.newField()->setText(QStringLiteral("Better123"));
    // The leading space is trimmed before the comparison, so this still matches the new password.
    screen.confirmField()->setText(QStringLiteral(" Better123"));
    screen.submit();
    // isDone() turns true ahead of the finished signal, and that gap is what lets the test look at
    // the confirmation and try another submit.
    runUntil([&] { return screen.isDone(); });
    EXPECT_TRUE(screen.confirmationShown());
    EXPECT_FALSE(screen.newField()->isEnabled());
    EXPECT_TRUE(finished.isEmpty()); // the page closes 300 ms later
    screen.submit();                 // nothing after success
    EXPECT_EQ(rec.calls.size(), 2);
    runUntil([&] { return !finished.isEmpty(); });
    EXPECT_EQ(finished[0][0].toBool(), true);
}

// ---------------------------------------------------------------- onboarding

TEST(OnboardingScreen, PagesSkipAndIndicator)
{
    // With reduced motion goToNextPage() lands at once, so the page can be checked on the next
    // line. The flag is static and is switched off again at the end, because the next test needs
    // the slide to take time.
    OnboardingScreen::setReduceMotion(true);
    OnboardingScreen screen;
    QSignalSpy completed(&screen, &OnboardingScreen::completed);
    screen.resize(800, 600);
    screen.show();
    EXPECT_TRUE(screen.skipVisible());
    EXPECT_EQ(screen.indicatorLabel(), QStringLiteral("Step 1 of 3"));
    screen.goToNextPage();
    EXPECT_EQ(screen.currentPage(), 1);
    EXPECT_EQ(screen.indicatorLabel(), QStringLiteral("Step 2 of 3"));
    screen.goToNextPage();
    EXPECT_EQ(screen.currentPage(), 2);
    EXPECT_FALSE(screen.skipVisible());
    EXPECT_EQ(screen.primaryButtonText(), QStringLiteral("Continue to Login"));
    // Reaching the last page is not enough; completed waits for one more press there.
    EXPECT_TRUE(completed.isEmpty());
    // Back from the last page brings Skip and Next back.
    QTest::keyClick(&screen, Qt::Key_Left);
    EXPECT_EQ(screen.currentPage(), 1);
    EXPECT_TRUE(screen.skipVisible());
    EXPECT_EQ(screen.primaryButtonText(), QStringLiteral("Next"));
    // The first call returns to the last page, the second is made on it and emits completed
    // instead of turning further.
    screen.goToNextPage();
    screen.goToNextPage();
    EXPECT_EQ(completed.count(), 1);
    OnboardingScreen::setReduceMotion(false);
}

TEST(OnboardingScreen, AnimatedSlideLandsOnNextPage)
{
    OnboardingScreen screen;
    screen.resize(800, 600);
    screen.show();
    screen.goToNextPage();
    // currentPage() keeps the old index until the slide has ended, so code that reads it during
    // the animation still sees the page being left.
    EXPECT_EQ(screen.currentPage(), 0); // still sliding
    runUntil([&] { return screen.currentPage() == 1; });
    EXPECT_EQ(screen.indicatorLabel(), QStringLiteral("Step 2 of 3"));
}

TEST(OnboardingScreen, DraggingThePagerTurnsThePage)
{
    OnboardingScreen screen;
    screen.resize(800, 600);
    screen.show();
    auto *pager = screen.findChild<OnboardingPager *>();
    ASSERT_NE(pager, nullptr);
    const QPoint start(600, 200);
    QTest::mousePress(pager, Qt::LeftButton, {}, start);
    // Built by hand so that the left button is held during the move while no button changes, which
    // is what a drag looks like to the pager. The global position is mapped from the same local
    // point, so the two agree.
    QMouseEvent move(QEvent::MouseMove, QPointF(start - QPoint(200, 0)),
                     pager->mapToGlobal(QPointF(start - QPoint(200, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(pager, &move);
    // Let go 200 px left of the start, a quarter of the 800 px window, which is far enough to turn
    // the page.
    QTest::mouseRelease(pager, Qt::LeftButton, {}, start - QPoint(200, 0));
    runUntil([&] { return screen.currentPage() == 1; });
    // A short drag springs back.
    QTest::mousePress(pager, Qt::LeftButton, {}, start);
    // 20 px is too short to turn the page, so the pager has to settle on page 1 again.
    QTest::mouseRelease(pager, Qt::LeftButton, {}, start - QPoint(20, 0));
    runUntil([&] { return pager->current() == 1; });
    EXPECT_EQ(screen.currentPage(), 1);
}

// ---------------------------------------------------------------- about

bool g_lookupAnswered = false;

// Plays the version lookup: after ms milliseconds it returns info or throws. The flag is set
// before either outcome, so a test can wait for the answer even when no screen is left to ask.
// info is taken by value because it is needed after the suspension.
QCoro::Task<AboutVeskoScreen::AppInfo> slowLookup(int ms, bool fail, AboutVeskoScreen::AppInfo info)
{
    QTimer t;
    t.start(ms);
    co_await t;
    g_lookupAnswered = true;
    if (fail)
        throw std::runtime_error("lookup failed");
    co_return info;
}

TEST(AboutVeskoScreen, VersionChip)
{
    // The version falls back to 1.5.0 and the build to 7, each on its own: "2.0.1" with an empty
    // build gives "Version 2.0.1 (Build 7)", and only a failed lookup replaces both.
    const struct {
        bool fail;
        AboutVeskoScreen::AppInfo info;
        const char *shown;
    } cases[] = {
        {false, {QStringLiteral("2.0.1"), QStringLiteral("42")}, "Version 2.0.1 (Build 42)"},
        {true, {}, "Version 1.5.0 (Build 7)"},
        {false, {QStringLiteral("2.0.1"), QString()}, "Version 2.0.1 (Build 7)"},
        {false, {QString(), QStringLiteral("9")}, "Version 1.5.0 (Build 9)"},
    };
    for (const auto &c : cases) {
        AboutVeskoScreen screen([c] { return slowLookup(5, c.fail, c.info); });
        // The constructor starts the lookup, and its timer cannot fire before the event loop runs,
        // so the loading text is certain to be up here.
        EXPECT_TRUE(screen.isLoading());
        EXPECT_EQ(screen.versionText(), QStringLiteral("Checking version..."));
        runUntil([&] { return !screen.isLoading(); });
        EXPECT_EQ(screen.versionText(), QString::fromLatin1(c.shown));
    }
}

TEST(AboutVeskoScreen, ClosingBeforeTheLookupAnswers)
{
    // An earlier lookup may have left the flag set, and then the wait below would end at once.
    g_lookupAnswered = false;
    auto *screen = new AboutVeskoScreen([] {
        return slowLookup(10, false, {QStringLiteral("1"), QStringLiteral("2")});
    });
    // The event loop has not run since the constructor, so the lookup is still pending when the
    // screen goes.
    delete screen;
    runUntil([] { return g_lookupAnswered; }); // the answer arrives for a closed screen and changes nothing
    QCoreApplication::processEvents();
    // There is no screen left to inspect; getting here without a crash is the result.
    SUCCEED();
}

TEST(AboutVeskoScreen, EachLinkOpensItsPageOncePerTap)
{
    QStringList opened;
    // Takes the place of the real opener, so a tap records its address and reports success without
    // starting a browser.
    LegalUrlLauncher::setOpenerForTesting([&](const QUrl &u) {
        opened << u.toString();
        return true;
    });
    AboutVeskoScreen screen([] { return slowLookup(1, false, {QStringLiteral("1"), QStringLiteral("2")}); });
    screen.resize(800, 1400);
    screen.show();
    const QString site = LegalUrlLauncher::productSite();
    const struct {
        // Widgets are found by object name, so renaming one in the screen breaks its row here.
        const char *object;
        QString url;
    } cases[] = {
        {"privacyTile", site + QStringLiteral("/privacy-policy.html")},
        {"termsTile", site + QStringLiteral("/terms-of-service/")},
        {"deletionTile", site + QStringLiteral("/account-deletion/")},
        {"kovra_website_button", LegalUrlLauncher::makerSite()},
    };
    for (const auto &c : cases) {
        opened.clear();
        auto *w = screen.findChild<QWidget *>(QString::fromLatin1(c.object));
        ASSERT_NE(w, nullptr) << c.object;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, 10));
        // Compared with a list of exactly one address, so a second opening fails as well as a
        // wrong page.
        EXPECT_EQ(opened, QStringList{c.url}) << c.object;
    }
    // The static opener still refers to the local list, so it is reset before that list goes out
    // of scope.
    LegalUrlLauncher::setOpenerForTesting({});
    runUntil([&] { return !screen.isLoading(); });
}

// ---------------------------------------------------------------- notices

struct HostFixture : ::testing::Test {
    // The service is shared by the whole process, so it is reset before a host is built; a notice
    // left by an earlier test could otherwise turn up in this one.
    void SetUp() override
    {
        VeskoNotificationService::instance().resetForTesting();
        window.resize(800, 600);
        host = new VeskoNotificationHost(new QWidget, &window);
        host->resize(800, 600);
        window.show();
    }
    QWidget window;
    VeskoNotificationHost *host = nullptr;
};

TEST_F(HostFixture, NewerNoticeReplacesAndOwnsTheTimer)
{
    using namespace std::chrono_literals;
    auto &service = VeskoNotificationService::instance();
    // The first notice is set to last 120 ms and the second 1500 ms. The 300 ms wait further down
    // lies between the two: long enough for the first timer to do harm if it were still running,
    // short enough for the second notice to be up.
    service.emitNotice(QStringLiteral("Failed"), VeskoNotificationType::error, 120ms);
    runUntil([&] { return host->currentItem().has_value(); });
    EXPECT_EQ(host->currentItem()->message, QStringLiteral("Failed"));
    service.emitNotice(QStringLiteral("Saved"), VeskoNotificationType::success, 1500ms);
    runUntil([&] { return host->currentItem() && host->currentItem()->message == QStringLiteral("Saved"); });
    // The error's 120 ms timer no longer fires: the success notice is still up after it.
    QTest::qWait(300);
    ASSERT_TRUE(host->currentItem());
    EXPECT_EQ(host->currentItem()->message, QStringLiteral("Saved"));
    // From here the second notice's own timer has to take it down, and its card goes with it.
    runUntil([&] { return !host->currentItem(); });
    EXPECT_EQ(host->card(), nullptr);
}

TEST_F(HostFixture, CloseControlPlaysReverseBeforeDismissing)
{
    VeskoNotification::info(QStringLiteral("Switched to Librarian Mode"));
    runUntil([&] { return host->card() != nullptr; });
    FloatingNotificationCard *card = host->card();
    // Waits for the entrance to finish, so the close starts from a card that is fully shown.
    runUntil([&] { return card->progress() >= 1.0; });
    // The cross is clicked as a region of the card, so the event goes to the card at the centre of
    // that rectangle.
    QTest::mouseClick(card, Qt::LeftButton, {}, card->closeButtonRect().center());
    EXPECT_TRUE(card->isClosing());
    EXPECT_TRUE(host->currentItem().has_value()); // still shown while the entrance runs backwards
    runUntil([&] { return !host->currentItem(); });
}

TEST_F(HostFixture, LongMessagesAreCutToTwoLines)
{
    // 80 words make 399 characters once the last space is trimmed, far more than two lines of a
    // 420 px card can hold.
    const QString longText = QString(QStringLiteral("word ")).repeated(80).trimmed();
    FloatingNotificationCard card(
        {QStringLiteral("notif_1_0"), longText, VeskoNotificationType::warning, std::chrono::seconds(4)});
    // The line breaks depend on the width, so it is set before the lines are read.
    card.setCardWidth(420);
    const QStringList lines = card.displayLines();
    ASSERT_EQ(lines.size(), 2);
    // U+2026 is the ellipsis that marks the cut; the short message below must come back whole and
    // without it.
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    FloatingNotificationCard shortCard({QStringLiteral("notif_2_0"), QStringLiteral("Saved"),
                                        VeskoNotificationType::success, std::chrono::seconds(3)});
    EXPECT_EQ(shortCard.displayLines(), QStringList{QStringLiteral("Saved")});
}

// Without a compositing manager the windows' transparent pixels show black: there
// both are cut to their outline and painted opaque from the first frame.
struct NoticeWindowFixture : HostFixture {
    // nullopt lifts the override and leaves the choice to the display again. It is done here and
    // not at the end of the test because a failed ASSERT leaves the test body early.
    void TearDown() override { NoticeWindows::setTranslucentForTesting(std::nullopt); }
};

TEST_F(NoticeWindowFixture, CutToTheOutlineWhereTheDisplayCannotBlend)
{
    using FNC = FloatingNotificationCard;
    for (const bool translucent : {false, true}) {
        SCOPED_TRACE(translucent ? "translucent" : "opaque");
        // Set before the card, the notice and the offline tag of this round are asked for, so they
        // appear under the mode being tested.
        NoticeWindows::setTranslucentForTesting(translucent);
        const VeskoNotificationItem item{QStringLiteral("notif_1_0"), QStringLiteral("Saved"),
                                         VeskoNotificationType::success, std::chrono::seconds(3)};

        // First frame of the entrance: faded out where blending works, opaque where it doesn't.
        FNC fresh(item);
        fresh.setCardWidth(300);
        // Where the card rests inside its widget: kShadowMargin is left free around it for the
        // shadow.
        const QRect freshCard(FNC::kShadowMargin, FNC::kShadowMargin, 300, FNC::kCardHeight);
        // This card was never shown, so grab() paints it at the very start of its entrance.
        EXPECT_EQ(fresh.grab().toImage().pixelColor(freshCard.center() - QPoint(0, 10)).alpha(),
                  translucent ? 0 : 255);
        if (!translucent) { // the mask follows the slide from above
            EXPECT_LT(fresh.mask().boundingRect().top(), freshCard.top() - 10);
        }

        VeskoNotification::info(QStringLiteral("Switched to Librarian Mode"));
        runUntil([&] { return host->card() != nullptr; });
        FNC *card = host->card();
        runUntil([&] { return card->progress() >= 1.0; });
        EXPECT_EQ(card->isOpaque(), !translucent);
        host->setOffline(true);
        OfflineStatusTag *tag = host->offlineTag();
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->isOpaque(), !translucent);

        if (translucent) {
            EXPECT_TRUE(card->mask().isEmpty()); // room for the shadow
            EXPECT_TRUE(tag->mask().isEmpty());
        } else {
            const QRect shape(FNC::kShadowMargin, FNC::kShadowMargin, card->width() - 2 * FNC::kShadowMargin,
                              FNC::kCardHeight);
            const QRegion mask = card->mask();
            // manhattanLength() adds the x and y differences, so a corner may be 1 px off on both
            // axes but not 2.
            EXPECT_LE((mask.boundingRect().topLeft() - shape.topLeft()).manhattanLength(), 2);
            EXPECT_LE((mask.boundingRect().bottomRight() - shape.bottomRight()).manhattanLength(), 2);
            EXPECT_TRUE(mask.contains(card->closeButtonRect().center())); // the cross still takes clicks
            EXPECT_FALSE(mask.contains(shape.topLeft() + QPoint(1, 1)));  // rounded corner
            // The tag's mask moves with its entrance, so the outline is compared only once its top
            // is within 1 px of the resting place.
            runUntil([&] {
                return !tag->mask().isEmpty() &&
                       tag->mask().boundingRect().top() >= OfflineStatusTag::kMargin - 1;
            });
            const QRect pill = tag->rect().adjusted(OfflineStatusTag::kMargin, OfflineStatusTag::kMargin,
                                                    -OfflineStatusTag::kMargin, -OfflineStatusTag::kMargin);
            EXPECT_TRUE(tag->mask().contains(pill.center()));
            // The widget's corner lies in the margin outside the pill, and the point below, 2 px
            // inside the pill's own corner, is cut away by the rounding.
            EXPECT_FALSE(tag->mask().contains(QPoint(0, 0)));
            EXPECT_FALSE(tag->mask().contains(pill.topLeft() + QPoint(2, 2)));
        }
        // The next round needs an empty host: with this card still up, its wait for a card would
        // end at once on one made under the other mode.
        host->setOffline(false);
        runUntil([&] { return tag->isHidden(); });
        host->dismissCurrent();
        VeskoNotificationService::instance().resetForTesting();
    }
}

TEST_F(HostFixture, OfflinePillFollowsTheAnswer)
{
    EXPECT_EQ(host->offlineTag(), nullptr); // nothing while online
    host->setOffline(true);
    OfflineStatusTag *tag = host->offlineTag();
    ASSERT_NE(tag, nullptr);
    // Pulsing starts within setOffline(true), whereas being shown is waited for.
    EXPECT_TRUE(tag->isPulsing());
    runUntil([&] { return tag->isShowing(); });
    host->setOffline(false);
    // The tag is hidden and not deleted when the connection returns, so the pointer stays usable,
    // and the pulse must have stopped by then.
    runUntil([&] { return !tag->isShowing() && tag->isHidden(); });
    EXPECT_FALSE(tag->isPulsing());
}

} // namespace
