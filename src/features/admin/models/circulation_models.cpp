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

Loan Loan::fromJson(const QJsonObject &row)
{
    Loan loan;
    if (const auto member = embedded(row, QStringLiteral("profiles")))
        loan.profile = Profile::fromJson(*member);
    if (const auto copy = embedded(row, QStringLiteral("book_copies"))) {
        requiredText(*copy, QStringLiteral("accession_number"));
        requiredText(*copy, QStringLiteral("title_id"));
        if (const auto title = embedded(*copy, QStringLiteral("book_titles"))) {
            LoanBookTitle t;
            t.id = requiredText(*title, QStringLiteral("id"));
            t.title = requiredText(*title, QStringLiteral("title"));
            t.author = optionalText(*title, QStringLiteral("author"));
            loan.bookTitle = t;
        }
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
