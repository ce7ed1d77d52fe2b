#pragma once

#include "features/admin/models/circulation_models.h"

#include <QCoroTask>
#include <QList>
#include <memory>
#include <optional>
#include <state/state.h>

enum class MyBooksTab { borrowed, reservations, history };

// The member's own circulation as My Books reads and changes it. The same operations as the
// portal's member repository, whose holder myBooksRepositoryProvider is meant to hand out.
class MyBooksRepository {
public:
    virtual ~MyBooksRepository() = default;
    // Raise "Failed to load active loans: ", "... reservations: ", "... loan history: " + cause.
    virtual QCoro::Task<QList<Loan>> fetchUserActiveLoans(QString userId, bool forceRefresh = false) = 0;
    virtual QCoro::Task<QList<Loan>> fetchUserLoanHistory(QString userId, bool forceRefresh = false) = 0;
    virtual QCoro::Task<QList<Reservation>> fetchUserReservations(QString userId,
                                                                  bool forceRefresh = false) = 0;
    // Raise the cause's text without a leading "Exception:".
    virtual QCoro::Task<void> cancelReservation(QString reservationId) = 0;
    virtual QCoro::Task<void> renewBook(QString loanId) = 0;
};

// Until the portal's member repository is connected here, every operation raises
// "My Books is not connected to the member repository.".
extern const pagora::state::Provider<std::shared_ptr<MyBooksRepository>> myBooksRepositoryProvider;

struct MyBooksState {
    bool isLoading = true;
    bool isActionInProgress = false;
    std::optional<QString> errorMessage;
    MyBooksTab selectedTab = MyBooksTab::borrowed;
    QList<Loan> activeLoans;
    QList<Reservation> reservations;
    QList<Loan> loanHistory;

    bool hasData() const
    {
        return !activeLoans.isEmpty() || !reservations.isEmpty() || !loanHistory.isEmpty();
    }
    // Pending and ready reservations.
    int openReservationCount() const;
};

// The signed-in member's loans, reservations and history; starts again for another member.
// Only the latest-started load writes the state.
class MyBooksNotifier : public pagora::state::Notifier<MyBooksState> {
public:
    static inline const QString noSession = QStringLiteral("User session not found. Please log in.");
    static inline const QString offlineText =
        QStringLiteral("Could not refresh latest loans. Showing offline records.");

    MyBooksState build() override;
    QCoro::Task<void> loadMyBooksData(bool forceRefresh = false, bool showLoadingIndicator = true);
    // Raise the repository's error; reload the lists after a success.
    QCoro::Task<void> renewBook(QString loanId);
    QCoro::Task<void> cancelReservation(QString reservationId);
    void switchTab(MyBooksTab tab);

private:
    QCoro::Task<void> act(bool renew, QString id);
    quint64 m_generation = 0;
};

extern const pagora::state::NotifierProvider<MyBooksNotifier> myBooksProvider;
