#pragma once

#include "features/admin/models/book_models.h"
#include "features/auth/models/profile.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

enum class LoanStatus { active, returned, lost, unknown };

namespace LoanStatuses {
// Upper-cases the text: "ACTIVE", "RETURNED", "LOST"; anything else (and none) is unknown.
LoanStatus fromString(const std::optional<QString> &text);
// The text a status filter sends: unknown asks for "ACTIVE".
QString filterText(LoanStatus status);
} // namespace LoanStatuses

enum class ReservationStatus { pending, ready, fulfilled, expired, cancelled, unknown };

namespace ReservationStatuses {
// Upper-cases the text and compares it with the five stored texts; anything else is unknown.
ReservationStatus fromString(const std::optional<QString> &text);
// The text a status filter sends: unknown asks for "PENDING".
QString filterText(ReservationStatus status);
} // namespace ReservationStatuses

enum class IncidentType { lost, damaged };

// One row of "loans", with the embedded borrower and the lent copy's title when present.
struct Loan {
    QString id;
    QString accessionNumber;
    QString userId;
    QDateTime issueDate;              // local time
    std::optional<QDateTime> dueDate; // none: no due date (faculty)
    std::optional<QDateTime> returnDate;
    LoanStatus status = LoanStatus::unknown;
    std::optional<Profile> profile;
    std::optional<BookTitle> bookTitle;

    // Raises pagora::Exception for a row of the wrong shape: the whole read fails with it.
    static Loan fromJson(const QJsonObject &row);
};

// One row of "reservations"; the queue position is supplied by the reader.
struct Reservation {
    QString id;
    QString titleId;
    QString userId;
    QDateTime requestDate; // local time; orders the queue
    ReservationStatus status = ReservationStatus::unknown;
    std::optional<QString> assignedCopy;
    std::optional<QDateTime> expiresAt; // pickup deadline
    std::optional<int> queuePosition;   // 1-based place among the title's pending requests
    std::optional<Profile> profile;
    std::optional<BookTitle> bookTitle;

    static Reservation fromJson(const QJsonObject &row, std::optional<int> queuePosition = std::nullopt);
    // Keeps the old position when none is given.
    Reservation copyWith(std::optional<int> newQueuePosition = std::nullopt) const;
};

// The desk's loans query. No equality on purpose: every setter call is a new query.
struct LoanFilter {
    QString searchQuery;                                   // as typed; the query trims it
    std::optional<LoanStatus> status = LoanStatus::active; // none: every status
    int page = 0;                                          // zero-based
    int pageSize = 20;

    // clearStatus removes the status whatever `status` says.
    LoanFilter copyWith(std::optional<QString> searchQuery, std::optional<LoanStatus> status,
                        bool clearStatus, int page) const;
};

// The desk's reservations query. No equality on purpose, as LoanFilter.
struct ReservationFilter {
    QString searchQuery;
    std::optional<ReservationStatus> status; // none: every status
    int page = 0;
    int pageSize = 20;

    // As LoanFilter::copyWith; the copy's page size is always 20.
    ReservationFilter copyWith(std::optional<QString> searchQuery, std::optional<ReservationStatus> status,
                               bool clearStatus, int page) const;
};

// One page and the number of matching rows over all pages.
struct LoansResult {
    QList<Loan> loans;
    int count = 0;
};

struct ReservationsResult {
    QList<Reservation> reservations;
    int count = 0;
};

struct CirculationSummary {
    int activeLoans = 0;
    int availableCopies = 0;
    int todaysReturns = 0; // returned since local midnight
    int readyReservations = 0;
};

struct RenewalResult {
    QString message;
};

// The borrower whose READY reservation now holds a just-returned copy.
struct ReservationHandoff {
    std::optional<QString> fullName;
    std::optional<QString> libraryId;
};

struct ReturnResult {
    std::optional<ReservationHandoff> handoff;
};
