#pragma once

#include "features/admin/models/book_models.h"
#include "features/admin/models/circulation_models.h"
#include "features/auth/models/profile.h"

#include "backend_client/query.h"

#include <QCoroTask>
#include <QList>
#include <exception>
#include <optional>

namespace pagora::backend {
class SupabaseClient;
} // namespace pagora::backend
class AppCacheService;

// One result of the copy look-up: the copy and its title when the row embeds one.
struct CopySearchEntry {
    BookCopy copy;
    std::optional<BookTitle> title;
};

// The circulation desk's reads and writes. Writes raise pagora::Exception whose message is the
// text to show; reads raise what the backend client raises unless said otherwise.
class CirculationRepository {
public:
    virtual ~CirculationRepository() = default;

    virtual QCoro::Task<LoansResult> fetchLoans(LoanFilter filter) = 0;
    virtual QCoro::Task<ReservationsResult> fetchReservations(ReservationFilter filter) = 0;
    virtual QCoro::Task<CirculationSummary> fetchCirculationSummary() = 0;
    // At most 10 active, non-administrator accounts whose Library ID or full name contains the
    // text (ignoring case, matched literally); a blank text gives none without a request.
    virtual QCoro::Task<QList<Profile>> searchBorrowers(QString text) = 0;
    // The account whose Library ID equals the text ignoring case, of any role or activity.
    virtual QCoro::Task<std::optional<Profile>> getBorrowerByLibraryId(QString libraryId) = 0;
    virtual QCoro::Task<int> getUserActiveLoansCount(QString userId) = 0;
    virtual QCoro::Task<QList<BookTitle>> searchTitles(QString text) = 0;
    virtual QCoro::Task<QList<CopySearchEntry>> searchCopies(QString text) = 0;
    // The ACTIVE loan of one copy (matched exactly), or none.
    virtual QCoro::Task<std::optional<Loan>> activeLoanOfCopy(QString accessionNumber) = 0;

    virtual QCoro::Task<void> issueBook(QString accessionNumber, QString userId) = 0;
    virtual QCoro::Task<ReturnResult> returnBook(QString accessionNumber) = 0;
    virtual QCoro::Task<RenewalResult> renewLoan(QString loanId) = 0;
    virtual QCoro::Task<QString> createReservation(QString userId, QString titleId) = 0;
    virtual QCoro::Task<void> cancelReservation(QString reservationId) = 0;
    virtual QCoro::Task<void> expireReservations() = 0;
    virtual QCoro::Task<void> markCopyLost(QString accessionNumber) = 0;
    virtual QCoro::Task<void> markCopyDamaged(QString accessionNumber, QString reason,
                                              std::optional<QString> userId, double amount) = 0;
};

class SupabaseCirculationRepository : public CirculationRepository {
public:
    SupabaseCirculationRepository(pagora::backend::SupabaseClient *client, AppCacheService &cache);

    QCoro::Task<LoansResult> fetchLoans(LoanFilter filter) override;
    QCoro::Task<ReservationsResult> fetchReservations(ReservationFilter filter) override;
    // Raises on any failure (the desk hides its cards instead of showing zeros).
    QCoro::Task<CirculationSummary> fetchCirculationSummary() override;
    QCoro::Task<QList<Profile>> searchBorrowers(QString text) override;
    QCoro::Task<std::optional<Profile>> getBorrowerByLibraryId(QString libraryId) override;
    QCoro::Task<int> getUserActiveLoansCount(QString userId) override;
    // Raises on any failure (the dialog keeps the list it shows).
    QCoro::Task<QList<BookTitle>> searchTitles(QString text) override;
    QCoro::Task<QList<CopySearchEntry>> searchCopies(QString text) override;
    QCoro::Task<std::optional<Loan>> activeLoanOfCopy(QString accessionNumber) override;

    QCoro::Task<void> issueBook(QString accessionNumber, QString userId) override;
    QCoro::Task<ReturnResult> returnBook(QString accessionNumber) override;
    QCoro::Task<RenewalResult> renewLoan(QString loanId) override;
    QCoro::Task<QString> createReservation(QString userId, QString titleId) override;
    QCoro::Task<void> cancelReservation(QString reservationId) override;
    QCoro::Task<void> expireReservations() override;
    QCoro::Task<void> markCopyLost(QString accessionNumber) override;
    QCoro::Task<void> markCopyDamaged(QString accessionNumber, QString reason, std::optional<QString> userId,
                                      double amount) override;

    // The staff message for a backend refusal: the fixed text of the first known fragment
    // (case-sensitive), else the text without a leading "Exception:" and its blanks.
    static QString sanitizeErrorMessage(const QString &text);
    // As above on a caught failure: a backend error's message, else its text form.
    static QString sanitizeErrorMessage(const std::exception &e);

private:
    struct Drop {
        QString key;
        bool prefix = true;
    };
    // Calls one procedure; a failure is raised as pagora::Exception with the staff message.
    QCoro::Task<pagora::backend::QueryResult> call(QString procedure, QJsonObject params);
    // Drops the entries one after the other; a failure is logged, never raised.
    QCoro::Task<void> drop(QList<Drop> drops);
    QCoro::Task<std::optional<ReservationHandoff>> handoffFor(QString accessionNumber);

    pagora::backend::SupabaseClient *m_client;
    AppCacheService &m_cache;
};
