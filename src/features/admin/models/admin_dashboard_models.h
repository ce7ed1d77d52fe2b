#pragma once

#include <QDateTime>
#include <QJsonObject>

// The library-wide figures of the administrator dashboard.
struct DashboardMetrics {
    int totalTitles = 0;
    int totalCopies = 0;
    int availableCopies = 0;
    int activeLoans = 0;
    int pendingReservations = 0;
    int readyReservations = 0;
    int unpaidChargesCount = 0;
    double unpaidChargesAmount = 0;
    int activeUsers = 0;
    QDateTime lastRefreshed; // local time the fetch began

    // The data of the persisted cache entry.
    QJsonObject toJson() const;
    // Raises pagora::Exception for a value of the wrong kind.
    static DashboardMetrics fromJson(const QJsonObject &json);
};
