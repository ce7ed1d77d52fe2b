/*
 * Builds the My Books tab and wires it to the application state. State flows in through two
 * watches that update the page; user actions flow out as page signals, which call the notifier of
 * myBooksProvider or the portal. Renewing, cancelling and refreshing run as detached coroutines,
 * so they report their own outcome or guard against a page that has gone. The data is loaded again
 * at start, on request and on return to the foreground.
 */
#include "features/member/member_my_books_routes.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "features/auth/providers/app_auth.h"
#include "features/member/member_portal.h"
#include "features/member/member_portal_tabs.h"
#include "features/member/screens/member_my_books_screen.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

using pagora::state::Container;

namespace {

// The fallback is used only when nothing is left after the exception prefix and outer spaces are
// removed.
QString failureText(const std::exception &e, const QString &fallback)
{
    const QString text = pagora::stripExceptionPrefix(pagora::errorText(e)).trimmed();
    return text.isEmpty() ? fallback : text;
}

// Takes the loan by value, because the signal passes a reference that need not live until the
// coroutine resumes. The container is a plain pointer and must outlive the call.
QCoro::Task<void> renew(Container *c, Loan loan)
{
    const QString name = MemberMyBooksScreen::renewName(loan);
    try {
        co_await c->notifier(myBooksProvider).renewBook(loan.id);
        VeskoNotification::success(
            QStringLiteral("Loan for \"%1\" successfully renewed by 14 days!").arg(name));
    } catch (const std::exception &e) {
        // Caught here because the coroutine is detached and no caller awaits it to handle the
        // failure.
        VeskoNotification::error(failureText(e, QStringLiteral("Renewal failed.")));
    }
}

QCoro::Task<void> cancel(Container *c, Reservation r)
{
    const QString name = MemberMyBooksScreen::cancelName(r);
    try {
        co_await c->notifier(myBooksProvider).cancelReservation(r.id);
        VeskoNotification::info(QStringLiteral("Reservation for \"%1\" has been cancelled.").arg(name));
    } catch (const std::exception &e) {
        VeskoNotification::error(failureText(e, QStringLiteral("Failed to cancel reservation.")));
    }
}

// The page can be destroyed while the load is awaited, so the QPointer is tested again before the
// second use.
QCoro::Task<void> refresh(Container *c, QPointer<MemberMyBooksScreen> screen)
{
    if (screen)
        screen->setRefreshing(true);
    co_await c->notifier(myBooksProvider).loadMyBooksData(true, true);
    if (screen)
        screen->setRefreshing(false);
}

} // namespace

QWidget *buildMemberMyBooksTab(MemberPortal &portal, MemberShell *shell)
{
    // A reference to the portal's own container, so the lambdas below that capture it stay valid
    // after this function returns, as long as the container lives.
    Container &c = portal.container();
    // Created without a parent; the caller takes over the returned page.
    auto *page = new MemberMyBooksScreen;
    auto &subs = Subscriptions::of(page);
    // Both watch callbacks hold the bare page pointer, so the subscriptions are kept with the page
    // and must not outlast it.
    subs.add(c.watch(myBooksProvider, [page](const MyBooksState &s) { page->setState(s); }));
    subs.add(AppAuth::watch(c, [page](const AuthState &s) {
        // Without a loaded profile the page is treated as not faculty.
        page->setFaculty(s.profile && s.profile->role == UserRole::faculty);
    }));
    QPointer<MemberPortal> p(&portal);
    // Passing page as the context object in these connections ends them when the page is
    // destroyed.
    QObject::connect(page, &MemberMyBooksScreen::tabSelected, page,
                     [&c](MyBooksTab tab) { c.notifier(myBooksProvider).switchTab(tab); });
    QObject::connect(page, &MemberMyBooksScreen::retryRequested, page,
                     [&c] { pagora::detach(c.notifier(myBooksProvider).loadMyBooksData()); });
    auto doRefresh = [&c, page] { pagora::detach(refresh(&c, page)); };
    QObject::connect(page, &MemberMyBooksScreen::refreshRequested, page, doRefresh);
    // The shell sends this signal with a destination, so refreshes meant for other tabs must be
    // filtered out.
    QObject::connect(shell, &MemberShell::refreshRequested, page, [doRefresh](MemberNavDestination d) {
        if (d == MemberNavDestination::myBooks)
            doRefresh();
    });
    QObject::connect(page, &MemberMyBooksScreen::renewConfirmed, page,
                     [&c](const Loan &loan) { pagora::detach(renew(&c, loan)); });
    QObject::connect(page, &MemberMyBooksScreen::cancelConfirmed, page,
                     [&c](const Reservation &r) { pagora::detach(cancel(&c, r)); });
    QObject::connect(page, &MemberMyBooksScreen::exploreRequested, page, [p] {
        if (p)
            p->switchToExplore();
    });
    QObject::connect(page, &MemberMyBooksScreen::detailsRequested, page, [p](const BookTitle &title) {
        if (!p)
            return;
        QWidget *details = buildMemberBookDetailsPage(*p, title);
        // When no details page is built, a slot page with the book's title is pushed instead.
        p->push(details ? details : p->slotPage(title.title, QStringLiteral("MemberBookDetailsScreen")));
    });
    // After the first frame, and whenever the application comes back to the front.
    QTimer::singleShot(0, page,
                       [&c] { pagora::detach(c.notifier(myBooksProvider).loadMyBooksData(false, true)); });
    // The application object outlives the page, so the page as context is what removes this
    // connection. Changes to any state but active are ignored.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, page,
                     [&c](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             pagora::detach(c.notifier(myBooksProvider).loadMyBooksData(false, true));
                     });
    return page;
}
