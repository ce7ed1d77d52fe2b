#include "features/admin/models/charge_models.h"

#include "features/admin/utils/json_row.h"

using namespace json_row;

ChargeStatus ChargeStatuses::fromString(const std::optional<QString> &text)
{
    const QString upper = text.value_or(QString()).toUpper();
    if (upper == QLatin1String("UNPAID"))
        return ChargeStatus::unpaid;
    if (upper == QLatin1String("PAID"))
        return ChargeStatus::paid;
    return ChargeStatus::unknown;
}

ChargeItem ChargeItem::fromJson(const QJsonObject &row)
{
    ChargeItem c;
    c.id = requiredText(row, QStringLiteral("id"));
    requiredText(row, QStringLiteral("user_id"));
    requiredText(row, QStringLiteral("recorded_by_admin_id"));
    c.date = requiredInstant(row, QStringLiteral("date"));
    c.accessionNumber = optionalText(row, QStringLiteral("accession_number"));
    c.reason = optionalText(row, QStringLiteral("reason")).value_or(QStringLiteral("Charge"));
    c.adminNotes = optionalText(row, QStringLiteral("admin_notes"));
    c.status = ChargeStatuses::fromString(optionalText(row, QStringLiteral("status")));
    c.amount = json_row::amount(row.value(QStringLiteral("amount")));
    if (const auto member = embedded(row, QStringLiteral("profiles"))) {
        c.userFullName = optionalText(*member, QStringLiteral("full_name"));
        c.userLibraryId = optionalText(*member, QStringLiteral("library_id"));
        c.userRole = optionalText(*member, QStringLiteral("role"));
        optionalText(*member, QStringLiteral("department"));
        optionalText(*member, QStringLiteral("batch_year"));
    }
    if (const auto recorder = embedded(row, QStringLiteral("recorder")))
        c.recordedByName = optionalText(*recorder, QStringLiteral("full_name"));
    if (const auto copy = embedded(row, QStringLiteral("book_copies"))) {
        if (const auto title = embedded(*copy, QStringLiteral("book_titles")))
            c.bookTitle = optionalText(*title, QStringLiteral("title"));
    }
    return c;
}

ChargeFilter ChargeFilter::copyWith(std::optional<QString> search, StatusFn newStatus, TypeFn newType) const
{
    ChargeFilter f = *this;
    if (search)
        f.searchQuery = *search;
    if (newStatus)
        f.status = newStatus();
    if (newType)
        f.typeFilter = newType();
    return f;
}
