#include "features/admin/models/circulation_models.h"

#include "features/admin/utils/json_row.h"

using namespace json_row;

LoanStatus LoanStatuses::fromString(const std::optional<QString> &text)
{
    const QString upper = text.value_or(QString()).toUpper();
    if (upper == QLatin1String("ACTIVE"))
        return LoanStatus::active;
    if (upper == QLatin1String("RETURNED"))
        return LoanStatus::returned;
    if (upper == QLatin1String("LOST"))
        return LoanStatus::lost;
    return LoanStatus::unknown;
}

QString LoanStatuses::filterText(LoanStatus status)
{
    switch (status) {
    case LoanStatus::returned:
        return QStringLiteral("RETURNED");
    case LoanStatus::lost:
        return QStringLiteral("LOST");
    case LoanStatus::active:
    case LoanStatus::unknown:
        break;
    }
    return QStringLiteral("ACTIVE");
}

ReservationStatus ReservationStatuses::fromString(const std::optional<QString> &text)
{
    const QString upper = text.value_or(QString()).toUpper();
    static const std::pair<const char *, ReservationStatus> known[] = {
        {"PENDING", ReservationStatus::pending},     {"READY", ReservationStatus::ready},
        {"FULFILLED", ReservationStatus::fulfilled}, {"EXPIRED", ReservationStatus::expired},
        {"CANCELLED", ReservationStatus::cancelled},
    };
    for (const auto &[stored, status] : known)
        if (upper == QLatin1String(stored))
            return status;
    return ReservationStatus::unknown;
}

QString ReservationStatuses::filterText(ReservationStatus status)
{
    switch (status) {
    case ReservationStatus::ready:
        return QStringLiteral("READY");
    case ReservationStatus::fulfilled:
        return QStringLiteral("FULFILLED");
    case ReservationStatus::expired:
        return QStringLiteral("EXPIRED");
    case ReservationStatus::cancelled:
        return QStringLiteral("CANCELLED");
    case ReservationStatus::pending:
    case ReservationStatus::unknown:
        break;
    }
    return QStringLiteral("PENDING");
}

namespace {

// The catalogue's title reader. Some neighbours embed the title without its category column;
// such a title reads with an empty category id instead of failing the row.
BookTitle titleOf(QJsonObject title)
{
    if (!title.contains(QLatin1String("category_id")))
        title.insert(QStringLiteral("category_id"), QString());
    return BookTitle::fromJson(title);
}

} // namespace

Loan Loan::fromJson(const QJsonObject &row)
{
    Loan loan;
    if (const auto member = embedded(row, QStringLiteral("profiles")))
        loan.profile = Profile::fromJson(*member);
    if (const auto copy = embedded(row, QStringLiteral("book_copies"))) {
        BookCopy::fromJson(*copy);
        if (const auto title = embedded(*copy, QStringLiteral("book_titles")))
            loan.bookTitle = titleOf(*title);
    }
    loan.id = requiredText(row, QStringLiteral("id"));
    loan.accessionNumber = requiredText(row, QStringLiteral("accession_number"));
    loan.userId = requiredText(row, QStringLiteral("user_id"));
    requiredText(row, QStringLiteral("issued_by_admin_id"));
    loan.issueDate = requiredInstant(row, QStringLiteral("issue_date"));
    loan.dueDate = optionalInstant(row, QStringLiteral("due_date"));
    loan.returnDate = optionalInstant(row, QStringLiteral("return_date"));
    loan.status = LoanStatuses::fromString(optionalText(row, QStringLiteral("status")));
    return loan;
}

Reservation Reservation::fromJson(const QJsonObject &row, std::optional<int> queuePosition)
{
    Reservation r;
    if (const auto member = embedded(row, QStringLiteral("profiles")))
        r.profile = Profile::fromJson(*member);
    if (const auto title = embedded(row, QStringLiteral("book_titles")))
        r.bookTitle = titleOf(*title);
    r.id = requiredText(row, QStringLiteral("id"));
    r.titleId = requiredText(row, QStringLiteral("title_id"));
    r.userId = requiredText(row, QStringLiteral("user_id"));
    r.requestDate = requiredInstant(row, QStringLiteral("request_date"));
    r.status = ReservationStatuses::fromString(optionalText(row, QStringLiteral("status")));
    r.assignedCopy = optionalText(row, QStringLiteral("assigned_copy"));
    r.expiresAt = optionalInstant(row, QStringLiteral("expires_at"));
    r.queuePosition = queuePosition;
    return r;
}

Reservation Reservation::copyWith(std::optional<int> newQueuePosition) const
{
    Reservation copy = *this;
    if (newQueuePosition)
        copy.queuePosition = newQueuePosition;
    return copy;
}

LoanFilter LoanFilter::copyWith(std::optional<QString> newSearch, std::optional<LoanStatus> newStatus,
                                bool clearStatus, int newPage) const
{
    LoanFilter copy = *this;
    if (newSearch)
        copy.searchQuery = *newSearch;
    if (clearStatus)
        copy.status.reset();
    else if (newStatus)
        copy.status = newStatus;
    copy.page = newPage;
    return copy;
}

ReservationFilter ReservationFilter::copyWith(std::optional<QString> newSearch,
                                              std::optional<ReservationStatus> newStatus, bool clearStatus,
                                              int newPage) const
{
    ReservationFilter copy = *this;
    if (newSearch)
        copy.searchQuery = *newSearch;
    if (clearStatus)
        copy.status.reset();
    else if (newStatus)
        copy.status = newStatus;
    copy.page = newPage;
    copy.pageSize = 20;
    return copy;
}
