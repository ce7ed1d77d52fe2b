/*
 * Keeps the member's loans, reservations and history in one state and runs renewals and
 * cancellations against it. build() queues a first load; renewBook() and cancelReservation() both
 * go through act(), which reloads the lists after a success. A load replaces all three lists
 * together or none of them. m_generation lets a newer load or a rebuild overrule one still waiting
 * for its reads.
 */
#include "features/member/providers/my_books_provider.h"

#include "async/detach.h"
#include "async/exception.h"
#include "features/auth/providers/auth_notifier.h"

#include <QPointer>
#include <QTimer>

using pagora::state::Ref;

namespace {

// Stands in until the portal's member repository is connected.
class UnconnectedMyBooksRepository : public MyBooksRepository {
    static pagora::Exception unconnected()
    {
        return pagora::Exception(QStringLiteral("My Books is not connected to the member repository."));
    }

public:
    // These overrides are plain functions, not coroutines, so the exception leaves the call itself
    // and no task is returned to await.
    QCoro::Task<QList<Loan>> fetchUserActiveLoans(QString, bool) override { throw unconnected(); }
    QCoro::Task<QList<Loan>> fetchUserLoanHistory(QString, bool) override { throw unconnected(); }
    QCoro::Task<QList<Reservation>> fetchUserReservations(QString, bool) override { throw unconnected(); }
    QCoro::Task<void> cancelReservation(QString) override { throw unconnected(); }
    QCoro::Task<void> renewBook(QString) override { throw unconnected(); }
};

} // namespace

const pagora::state::Provider<std::shared_ptr<MyBooksRepository>>
    myBooksRepositoryProvider([](const Ref &) -> std::shared_ptr<MyBooksRepository> {
        return std::make_shared<UnconnectedMyBooksRepository>();
    });

const pagora::state::NotifierProvider<MyBooksNotifier> myBooksProvider;

int MyBooksState::openReservationCount() const
{
    // Of one pending, one ready and one reservation in another status, the result is 2.
    int n = 0;
    for (const Reservation &r : reservations)
        if (r.status == ReservationStatus::pending || r.status == ReservationStatus::ready)
            ++n;
    return n;
}

MyBooksState MyBooksNotifier::build()
{
    ref().watch(authProvider, [](const AuthState &s) { return s.user ? s.user->id() : QString(); });
    // A load still running for the previous member now holds an old number and cannot write its
    // lists.
    ++m_generation;
    QPointer<MyBooksNotifier> self(this);
    // Runs after build() has returned, since the load reads and updates the state that build()
    // supplies.
    QTimer::singleShot(0, this, [self] {
        if (self)
            pagora::detach(self->loadMyBooksData());
    });
    return MyBooksState{};
}

QCoro::Task<void> MyBooksNotifier::loadMyBooksData(bool forceRefresh, bool showLoadingIndicator)
{
    QPointer<MyBooksNotifier> self(this);
    const AuthState auth = ref().read(authProvider);
    if (!auth.user) {
        update([](MyBooksState s) {
            s.isLoading = false;
            s.errorMessage = noSession;
            return s;
        });
        co_return;
    }
    const QString userId = auth.user->id();
    const quint64 generation = ++m_generation;
    // Taken before the reads, as it decides two things: whether a loading indicator may show, and
    // whether a failure is worded as offline data or as the plain cause.
    const bool hadData = state().hasData();
    if (showLoadingIndicator && !hadData)
        update([](MyBooksState s) {
            s.isLoading = true;
            s.errorMessage.reset();
            return s;
        });
    std::optional<QString> failure;
    QList<Loan> active, history;
    QList<Reservation> reservations;
    try {
        const std::shared_ptr<MyBooksRepository> repo = ref().read(myBooksRepositoryProvider);
        // QCoro tasks start when called, so the three reads overlap instead of running one after
        // another.
        QCoro::Task<QList<Loan>> a = repo->fetchUserActiveLoans(userId, forceRefresh);
        QCoro::Task<QList<Reservation>> r = repo->fetchUserReservations(userId, forceRefresh);
        QCoro::Task<QList<Loan>> h = repo->fetchUserLoanHistory(userId, forceRefresh);
        // Each awaited, so that no read is left running unobserved; the first failure counts.
        try {
            active = co_await a;
        } catch (const std::exception &e) {
            failure = pagora::stripExceptionPrefix(pagora::errorText(e));
        }
        try {
            reservations = co_await r;
        } catch (const std::exception &e) {
            if (!failure)
                failure = pagora::stripExceptionPrefix(pagora::errorText(e));
        }
        try {
            history = co_await h;
        } catch (const std::exception &e) {
            if (!failure)
                failure = pagora::stripExceptionPrefix(pagora::errorText(e));
        }
    } catch (const std::exception &e) {
        // Reached when the repository cannot be had or a fetch call throws before giving back its
        // task, as the unconnected repository does.
        failure = pagora::stripExceptionPrefix(pagora::errorText(e));
    }
    // The notifier may have been destroyed during the awaits, so self is checked before the member
    // is read.
    if (!self || generation != m_generation)
        co_return;
    update([&](MyBooksState s) {
        s.isLoading = false;
        // One failure discards the other results as well. If loans and history arrive but
        // reservations fail, the three lists stay as they were, so they never mix two loads.
        if (failure) {
            s.errorMessage = hadData ? offlineText : *failure;
        } else {
            s.activeLoans = active;
            s.reservations = reservations;
            s.loanHistory = history;
            s.errorMessage.reset();
        }
        return s;
    });
}

// Shared path of both actions. isActionInProgress stays set from the call until the reload has
// ended, so the lists are up to date when it clears.
QCoro::Task<void> MyBooksNotifier::act(bool renew, QString id)
{
    QPointer<MyBooksNotifier> self(this);
    update([](MyBooksState s) {
        s.isActionInProgress = true;
        return s;
    });
    try {
        const std::shared_ptr<MyBooksRepository> repo = ref().read(myBooksRepositoryProvider);
        if (renew)
            co_await repo->renewBook(id);
        else
            co_await repo->cancelReservation(id);
    } catch (...) {
        // Clears the flag before the error goes on to the caller; otherwise the state would show
        // an action in progress for good.
        if (self)
            update([](MyBooksState s) {
                s.isActionInProgress = false;
                return s;
            });
        throw;
    }
    if (!self)
        co_return;
    // Forces a refresh because cached lists may predate the change, and shows no loading
    // indicator. A failed reload ends up in errorMessage and is not raised, as the action itself
    // succeeded.
    co_await loadMyBooksData(true, false);
    if (self)
        update([](MyBooksState s) {
            s.isActionInProgress = false;
            return s;
        });
}

QCoro::Task<void> MyBooksNotifier::renewBook(QString loanId)
{
    // Hands on act()'s task directly; the id is copied into act()'s own coroutine frame, so it
    // outlives this call.
    return act(true, loanId);
}

QCoro::Task<void> MyBooksNotifier::cancelReservation(QString reservationId)
{
    return act(false, reservationId);
}

void MyBooksNotifier::switchTab(MyBooksTab tab)
{
    // Choosing the current tab again causes no state update.
    if (tab == state().selectedTab)
        return;
    update([tab](MyBooksState s) {
        s.selectedTab = tab;
        return s;
    });
}
