#pragma once

#include "core/maintenance/maintenance_models.h"
#include "core/services/connectivity_service.h"
#include "core/services/diagnostic_log.h"
#include "features/admin/models/developer_diagnostic_models.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class AppButton;
class AppTextField;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// A value a tab shows: loading, failed with a text, or there.
template <class T> struct ConsoleArea {
    bool loading = true;
    std::optional<QString> error;
    std::optional<T> value;

    static ConsoleArea of(T v) { return {false, std::nullopt, std::move(v)}; }
    static ConsoleArea failed(QString text) { return {false, std::move(text), std::nullopt}; }
};

// Everything the console shows and edits; lives as long as the page.
struct AdminDeveloperScreenState {
    bool isAuthenticated = false;
    bool isVerifyingGate = false;
    bool obscureGatePasscode = true;
    std::optional<QString> gateError;
    int selectedTabIndex = 0;
    bool isRunningConnectivityProbe = false;
    std::optional<ConnectivityDiagnosticReport> lastConnectivityReport;
    QString logSearchQuery;
    std::optional<DiagnosticSeverity> logSeverityFilter;

    bool maintenanceEnabled = false;
    QString maintenanceTitle;
    QString maintenanceMessage;
    std::optional<QDateTime> maintenanceStartTime;
    std::optional<QDateTime> maintenanceEndTime;
    bool isSavingMaintenance = false;
    bool hasUnsavedMaintenanceChanges = false;
    bool maintenanceFormInitialized = false;
};

// The passcode-locked developer console: lock screen, header, nine tabs. Passive: it shows what
// it is given and reports the user's requests.
class AdminDeveloperScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int tabCount = 9;
    static QString tabLabel(int index);

    explicit AdminDeveloperScreen(QWidget *parent = nullptr);

    const AdminDeveloperScreenState &state() const { return m_state; }

    // The outcome of unlockRequested.
    void setGateVerifying(bool verifying);
    void finishGate(bool unlocked);
    void lock();

    void setHealth(const ConsoleArea<SystemHealthSnapshot> &health);
    // The tab was left: its next showing starts from the loading card.
    void clearHealth();
    void clearEnvironment();
    void setConnectivityState(ConnectivityState state);
    void setProbeRunning(bool running);
    void setProbeReport(const ConnectivityDiagnosticReport &report);
    void setProbeTarget(const QString &host, const QString &secondary);
    void setEnvironment(const ConsoleArea<EnvironmentMetadata> &environment);
    void setLogs(const std::vector<DiagnosticLogEntry> &entries);

    // The saved configuration (none while loading); fills the form unless it has unsaved edits.
    void setMaintenanceConfig(const std::optional<MaintenanceConfig> &config);
    void setMaintenanceSaving(bool saving);
    // After a successful save: the next configuration refills the form.
    void maintenanceSaved();

    // Slots of the tabs built elsewhere (4: administrator accounts, 5: audit log explorer, 7 and 8:
    // the deletion tools). The screen takes ownership.
    void setTabContent(int index, QWidget *content);

    void selectTab(int index);

signals:
    void unlockRequested(const QString &passcode);
    void copySummaryRequested();
    void changePasscodeRequested();
    void locked();
    // A tab became visible (on unlock too), or stopped being (-1 when locked).
    void tabShown(int index);
    void healthRefreshRequested();
    void healthRetryRequested();
    void probeRequested();
    void environmentRefreshRequested();
    void exportLogsRequested();
    void clearLogsRequested();
    void copyLogEntryRequested(const DiagnosticLogEntry &entry);
    void maintenanceSaveRequested(const MaintenanceConfig &config);
    void maintenanceDiscardRequested();
    void maintenancePreviewRequested(const QString &title, const QString &message,
                                     const std::optional<QDateTime> &endTime);
    // Asks for a picked date and time; the answer comes through setMaintenanceTime.
    void maintenanceTimePickRequested(bool start, const std::optional<QDateTime> &current);
    // Save was refused before sending (the end is not after the start).
    void maintenanceSaveRefused(const QString &notice);

public:
    void setMaintenanceTime(bool start, const std::optional<QDateTime> &value);
    // Validates and, when valid, emits maintenanceSaveRequested with the configuration to save.
    // The end-before-start refusal comes back as false with its message in *notice.
    bool submitMaintenance(QString *notice);
    void discardMaintenance();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QWidget *buildLockScreen();
    QWidget *buildConsole();
    QWidget *buildHealthTab();
    QWidget *buildConnectivityTab();
    QWidget *buildLogsTab();
    QWidget *buildEnvironmentTab();
    QWidget *buildMaintenanceTab();
    void showUnlocked(bool unlocked);
    void refreshTabBar();
    void renderHealth();
    void renderProbe();
    void renderLogs();
    void renderMaintenance();
    void fillMaintenanceForm(const MaintenanceConfig &config);
    void markMaintenanceDirty();

    AdminDeveloperScreenState m_state;
    ConsoleArea<SystemHealthSnapshot> m_health;
    std::vector<DiagnosticLogEntry> m_logs;
    std::optional<MaintenanceConfig> m_savedConfig;
    ConnectivityState m_connectivity = ConnectivityState::checking;

    QStackedWidget *m_pages = nullptr;
    // lock screen
    AppTextField *m_passcode = nullptr;
    QLabel *m_gateError = nullptr;
    QLabel *m_passcodeHint = nullptr;
    AppButton *m_unlock = nullptr;
    // console
    QList<QWidget *> m_tabs;
    QStackedWidget *m_tabPages = nullptr;
    QList<QWidget *> m_tabSlots;
    // health
    QWidget *m_healthBody = nullptr;
    // connectivity
    QLabel *m_stateLabel = nullptr;
    QLabel *m_stateBadge = nullptr;
    AppButton *m_probe = nullptr;
    QWidget *m_probeResult = nullptr;
    QLabel *m_probeTarget = nullptr;
    QLabel *m_probeSecondary = nullptr;
    // environment
    QWidget *m_envBody = nullptr;
    // logs
    QLabel *m_logCount = nullptr;
    AppTextField *m_logSearch = nullptr;
    QComboBox *m_logSeverity = nullptr;
    QWidget *m_logList = nullptr;
    // maintenance
    QLabel *m_badge = nullptr;
    QWidget *m_enableRow = nullptr;
    QLabel *m_enableTitle = nullptr;
    QLabel *m_enableText = nullptr;
    QCheckBox *m_enable = nullptr;
    AppTextField *m_title = nullptr;
    AppTextField *m_message = nullptr;
    QLabel *m_titleError = nullptr;
    QLabel *m_messageError = nullptr;
    QLabel *m_startValue = nullptr;
    QLabel *m_endValue = nullptr;
    QWidget *m_startClear = nullptr;
    QWidget *m_endClear = nullptr;
    QWidget *m_schedule = nullptr;
    AppButton *m_discard = nullptr;
    AppButton *m_save = nullptr;
    bool m_filling = false;
};
