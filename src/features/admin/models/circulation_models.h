#pragma once

#include "features/auth/models/profile.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

enum class LoanStatus { active, returned, lost, unknown };

namespace LoanStatuses {
// Upper-cases the text: "ACTIVE", "RETURNED", "LOST"; anything else (and none) is unknown.
LoanStatus fromString(const std::optional<QString> &text);
// The text a status filter sends: unknown asks for "ACTIVE".
QString filterText(LoanStatus status);
} // namespace LoanStatuses

// The title of a lent copy, as far as the loan row embeds it. The catalogue's own title record
// takes this place once it exists.
struct LoanBookTitle {
    QString id;
    QString title;
    std::optional<QString> author;
};

// One row of "loans", with the embedded borrower and the lent copy's title when present.
struct Loan {
    QString id;
    QString accessionNumber;
    QString userId;
    QDateTime issueDate;              // local time
    std::optional<QDateTime> dueDate; // none: no due date
    std::optional<QDateTime> returnDate;
    LoanStatus status = LoanStatus::unknown;
    std::optional<Profile> profile;
    std::optional<LoanBookTitle> bookTitle;

    // Raises pagora::Exception for a row of the wrong shape: the whole read fails with it.
    static Loan fromJson(const QJsonObject &row);
};
