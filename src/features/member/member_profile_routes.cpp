/*
 * Builds the Profile tab and the pages reached from it, and wires each screen to the portal, the
 * state container and AppAuth. State flows in through watches that hand each new value to a
 * screen's setters; requests flow out as Qt signals whose slots push or close pages, or start
 * coroutines. Portal slots hold the portal through a QPointer and test it before use, while the
 * container is held by plain reference or pointer and so must outlive the pages. Reloads and
 * downloads run detached, so they track their screen with a QPointer too.
 */
#include "features/member/member_profile_routes.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "core/widgets/legal_url_launcher.h"
#include "features/about/about_vesko_screen.h"
#include "features/admin/services/file_saver_service.h"
#include "features/admin/utils/clearance_certificate_generator.h"
#include "features/auth/providers/app_auth.h"
#include "features/auth/screens/member_change_password_screen.h"
#include "features/member/member_portal.h"
#include "features/member/member_portal_tabs.h"
#include "features/member/providers/member_profile_provider.h"
#include "features/member/screens/member_charges_screen.h"
#include "features/member/screens/member_clearance_screen.h"
#include "features/member/screens/member_profile_screen.h"

#include <QPointer>

using pagora::state::Container;

namespace {

// Reloads the summary; the screen's refresh mark turns meanwhile.
template <class Screen> QCoro::Task<void> refreshSummary(Container *c, QPointer<Screen> screen)
{
    // The screen is tested again after the await because the member can close the page while the
    // reload is suspended; the first test proves nothing about the pointer afterwards. The reload
    // itself goes on without a screen.
    if (screen)
        screen->setRefreshing(true);
    co_await c->notifier(memberProfileProvider).refresh();
    if (screen)
        screen->setRefreshing(false);
}

// The record is taken by value so that it lives in the coroutine frame. The signal passes it by
// reference, and that reference need not be valid once the slot has returned and the save is still
// suspended.
QCoro::Task<void> downloadCertificate(Container *c, QPointer<MemberClearanceScreen> screen,
                                      ClearanceRecord record)
{
    try {
        const std::shared_ptr<FileSaverService> saver = c->read(fileSaverServiceProvider);
        const FileSaveResult result =
            co_await ClearanceCertificateGenerator::downloadCertificate(saver, record);
        // Both outcomes are announced only while the page exists, so a save that ends after the
        // page has closed stays silent. A result without a file name reads "... successfully to
        // Downloads!".
        if (screen) {
            if (result.success)
                VeskoNotification::success(
                    QStringLiteral("Clearance Certificate downloaded successfully to ") +
                    result.fileName.value_or(QStringLiteral("Downloads")) + QStringLiteral("!"));
            else
                VeskoNotification::error(
                    result.errorMessage.value_or(QStringLiteral("Failed to save certificate.")));
        }
    } catch (const std::exception &e) {
        if (screen)
            VeskoNotification::error(QStringLiteral("Failed to download certificate: ") +
                                     pagora::displayErrorText(e));
    }
    // Sits after the try block so that a success, a reported failure and a caught exception all
    // end the downloading state.
    if (screen)
        screen->setDownloading(false);
}

void openChangePassword(MemberPortal &portal)
{
    Container &c = portal.container();
    auto *page = new MemberChangePasswordScreen;
    // The page gets the update as a callback and needs no knowledge of the container. The
    // coroutine or result of the call is returned to the page, which handles the outcome.
    page->setUpdateAction(
        [&c](QString current, QString next) { return AppAuth::updateMemberPassword(c, current, next); });
    QPointer<MemberPortal> p(&portal);
    // Naming the page as context ends the connection with the page, so the raw page pointer is
    // valid whenever the slot runs. The bool is ignored: the page closes whichever value it
    // carries.
    QObject::connect(page, &MemberChangePasswordScreen::finished, page, [p, page](bool) {
        if (p)
            p->close(page);
    });
    portal.push(page);
}

void openAbout(MemberPortal &portal)
{
    auto *page = new AboutVeskoScreen(AboutVeskoScreen::buildVersion);
    QPointer<MemberPortal> p(&portal);
    QObject::connect(page, &AboutVeskoScreen::closeRequested, page, [p, page] {
        if (p)
            p->close(page);
    });
    portal.push(page);
}

} // namespace

QWidget *buildMemberChargesPage(MemberPortal &portal)
{
    Container &c = portal.container();
    auto *page = new MemberChargesScreen;
    // The callback keeps a raw page pointer, so the watch must not outlive the page; that is why
    // it is registered under the page's own Subscriptions.
    Subscriptions::of(page).add(
        c.watch(memberProfileProvider, [page](const MemberProfileState &s) { page->setProfileState(s); }));
    QPointer<MemberPortal> p(&portal);
    QObject::connect(page, &MemberChargesScreen::backRequested, page, [p, page] {
        if (p)
            p->close(page);
    });
    // The raw pointer turns into a QPointer as the coroutine is called, so from then on the page's
    // destruction is noticed.
    QObject::connect(page, &MemberChargesScreen::refreshRequested, page,
                     [&c, page] { pagora::detach(refreshSummary<MemberChargesScreen>(&c, page)); });
    return page;
}

QWidget *buildMemberClearancePage(MemberPortal &portal)
{
    Container &c = portal.container();
    auto *page = new MemberClearanceScreen;
    auto &subs = Subscriptions::of(page);
    subs.add(
        c.watch(memberProfileProvider, [page](const MemberProfileState &s) { page->setProfileState(s); }));
    // This screen draws on two sources: the summary from the profile holder and the signed-in
    // profile from the auth state. Each updates its own part, in whatever order they change.
    subs.add(AppAuth::watch(c, [page](const AuthState &s) { page->setProfile(s.profile); }));
    QPointer<MemberPortal> p(&portal);
    QObject::connect(page, &MemberClearanceScreen::backRequested, page, [p, page] {
        if (p)
            p->close(page);
    });
    QObject::connect(page, &MemberClearanceScreen::refreshRequested, page,
                     [&c, page] { pagora::detach(refreshSummary<MemberClearanceScreen>(&c, page)); });
    QObject::connect(
        page, &MemberClearanceScreen::downloadRequested, page,
        [&c, page](const ClearanceRecord &record) { pagora::detach(downloadCertificate(&c, page, record)); });
    return page;
}

// The shell is used as a signal sender, so it must be a live object here; with a null one Qt makes
// no connection and the shell's refresh would not reach this tab.
QWidget *buildMemberProfileTab(MemberPortal &portal, MemberShell *shell)
{
    Container &c = portal.container();
    auto *page = new MemberProfileScreen;
    auto &subs = Subscriptions::of(page);
    subs.add(AppAuth::watch(c, [page](const AuthState &s) { page->setProfile(s.profile); }));
    subs.add(
        c.watch(memberProfileProvider, [page](const MemberProfileState &s) { page->setProfileState(s); }));
    QPointer<MemberPortal> p(&portal);
    // One lambda serves both the screen's own refresh and the shell's, so the two behave alike. It
    // is copied into the shell's slot and does not depend on this function's frame.
    auto refresh = [&c, page] { pagora::detach(refreshSummary<MemberProfileScreen>(&c, page)); };
    QObject::connect(page, &MemberProfileScreen::refreshRequested, page, refresh);
    // The shell's signal carries the destination being refreshed, so requests for other tabs are
    // dropped here. With the page as context, the connection goes away with the tab even if the
    // shell lives on.
    QObject::connect(shell, &MemberShell::refreshRequested, page, [refresh](MemberNavDestination d) {
        if (d == MemberNavDestination::profile)
            refresh();
    });
    // The page is built when asked for, so each request pushes a new instance with its own
    // watches.
    QObject::connect(page, &MemberProfileScreen::chargesRequested, page, [p] {
        if (p)
            p->push(buildMemberChargesPage(*p));
    });
    QObject::connect(page, &MemberProfileScreen::clearanceRequested, page, [p] {
        if (p)
            p->push(buildMemberClearancePage(*p));
    });
    QObject::connect(page, &MemberProfileScreen::calendarRequested, page, [p] {
        if (!p)
            return;
        // The builder may return nullptr, which must not reach push; the slot page stands in for
        // it.
        QWidget *calendar = buildMemberCalendarPage(*p);
        p->push(calendar ? calendar
                         : p->slotPage(QStringLiteral("Library Sessions"),
                                       QStringLiteral("MemberCalendarScreen")));
    });
    QObject::connect(page, &MemberProfileScreen::cardRequested, page, [p] {
        if (p)
            p->openDigitalCard();
    });
    QObject::connect(page, &MemberProfileScreen::preferencesRequested, page, [p] {
        if (p)
            p->openNotificationPreferences();
    });
    QObject::connect(page, &MemberProfileScreen::changePasswordRequested, page, [p] {
        if (p)
            openChangePassword(*p);
    });
    QObject::connect(page, &MemberProfileScreen::aboutRequested, page, [p] {
        if (p)
            openAbout(*p);
    });
    QObject::connect(page, &MemberProfileScreen::privacyRequested, page, [] {
        LegalUrlLauncher::openUrl(LegalUrlLauncher::productPage(LegalUrlLauncher::privacyPolicyPath));
    });
    QObject::connect(page, &MemberProfileScreen::termsRequested, page, [] {
        LegalUrlLauncher::openUrl(LegalUrlLauncher::productPage(LegalUrlLauncher::termsOfServicePath));
    });
    // Signing out needs only the container, so it does not depend on the portal pointer.
    QObject::connect(page, &MemberProfileScreen::signOutConfirmed, page, [&c] { AppAuth::signOut(c); });
    return page;
}
