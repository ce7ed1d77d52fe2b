#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

enum class ChargeStatus { unpaid, paid, unknown };

namespace ChargeStatuses {
// Upper-cases the text: "UNPAID", "PAID"; anything else (and none) is unknown.
ChargeStatus fromString(const std::optional<QString> &text);
} // namespace ChargeStatuses

// One row of "charges" with its embedded member, recorder and copy title.
struct ChargeItem {
    QString id;
    std::optional<QString> userFullName;
    std::optional<QString> userLibraryId; // as stored (lower case)
    std::optional<QString> userRole;
    std::optional<QString> accessionNumber;
    std::optional<QString> bookTitle;
    std::optional<QString> recordedByName;
    double amount = 0;
    QString reason;
    std::optional<QString> adminNotes;
    QDateTime date; // local time
    ChargeStatus status = ChargeStatus::unknown;

    // Raises pagora::Exception for a row of the wrong shape (see the column rules in the .cpp).
    static ChargeItem fromJson(const QJsonObject &row);
};

struct ChargesSummary {
    int totalCount = 0;
    int unpaidCount = 0;
    double unpaidAmount = 0;
    int paidCount = 0;
    double paidAmount = 0;
};

// The staff list's query. No equality on purpose: every setter is a change.
struct ChargeFilter {
    QString searchQuery;
    std::optional<ChargeStatus> status;
    std::optional<QString> typeFilter; // "ALL", "LOST", "DAMAGE", "MANUAL" or none

    using StatusFn = std::function<std::optional<ChargeStatus>()>;
    using TypeFn = std::function<std::optional<QString>()>;
    ChargeFilter copyWith(std::optional<QString> search = std::nullopt, StatusFn newStatus = {},
                          TypeFn newType = {}) const;
};
