/*
 * Holds the plain values of the diagnostics: single checks, a snapshot of five of them, a
 * connectivity report and the facts about the running application. The one derived value,
 * overallStatus, is computed anew on each call, so it follows later changes to the checks.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

enum class DiagnosticHealthStatus { healthy, degraded, unavailable, unknown };

// "HEALTHY", "DEGRADED", "UNAVAILABLE", "UNKNOWN".
QString diagnosticHealthStatusName(DiagnosticHealthStatus status);

struct SubsystemHealthCheck {
    QString name;
    // Starts as unknown, so a counted check that was not filled in keeps the snapshot from being
    // healthy.
    DiagnosticHealthStatus status = DiagnosticHealthStatus::unknown;
    std::optional<std::chrono::microseconds> latency;
    QString message;
};

struct SystemHealthSnapshot {
    SubsystemHealthCheck internet;
    SubsystemHealthCheck supabaseApi;
    SubsystemHealthCheck authSession;
    SubsystemHealthCheck databaseRead;
    SubsystemHealthCheck pushNotification; // not counted in the overall status
    QDateTime completedAt;

    DiagnosticHealthStatus overallStatus() const;
};

struct ConnectivityDiagnosticReport {
    bool reachable = false;
    // Zero is also the starting value, so it does not prove that a time was measured.
    std::chrono::microseconds latency{0};
    std::optional<QString> host;
    std::optional<QString> failureReason;
    QDateTime completedAt;
};

struct EnvironmentMetadata {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
    QString platform; // "windows" on Windows, else the kernel type ("linux")
    QString osVersion;
    QString workspaceMode; // "ADMIN" or "LIBRARIAN"
    QString supabaseHost;
    bool pushSupported = false;
};
