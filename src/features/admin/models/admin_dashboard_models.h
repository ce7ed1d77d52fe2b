#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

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

// One audit row as the dashboard's activity list shows it.
struct RecentActivityItem {
    QString action; // an action code such as "ISSUE_BOOK"
    QString entityType;
    QString entityId;
    QDateTime timestamp; // now when missing or unreadable
    QJsonObject details; // empty unless the row holds an object

    // Raises pagora::Exception when "id", "admin_id", "action", "entity_type", "entity_id" or
    // "timestamp" is present but not text.
    static RecentActivityItem fromJson(const QJsonObject &row);
};
