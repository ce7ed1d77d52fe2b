#include "features/admin/developer_routes.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/config/deployment_settings.h"
#include "core/maintenance/maintenance_providers.h"
#include "core/services/diagnostic_log.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/make_label.h"
#include "features/admin/providers/developer_console_provider.h"
#include "features/admin/providers/sessions_provider.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_developer_screen.h"
#include "features/admin/screens/admin_settings_screen.h"
#include "features/admin/services/developer_gate.h"
#include "features/admin/utils/developer_console_rules.h"
#include "features/auth/providers/app_auth.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

using pagora::state::AsyncValue;
using pagora::state::Container;
using pagora::state::Subscription;

namespace {

MaintenancePreviewFactory &previewFactory()
{
    static MaintenancePreviewFactory f;
    return f;
}

AuditExplorerFactory &auditFactory()
{
    static AuditExplorerFactory f;
    return f;
}

template <class T> ConsoleArea<T> areaOf(const AsyncValue<T> &v)
{
    if (v.hasError() && !v.isLoading())
        return ConsoleArea<T>::failed(v.errorText());
    if (const T *value = v.valueOrNull(); value && !v.isLoading())
        return ConsoleArea<T>::of(*value);
    return {};
}

// The holders a tab keeps alive while it shows.
class TabWatches : public QObject {
public:
    using QObject::QObject;
    std::optional<Subscription> health;
    std::optional<Subscription> environment;
    std::optional<Subscription> maintenance;
};

QCoro::Task<void> unlock(std::shared_ptr<DeveloperGate> gate, QPointer<AdminDeveloperScreen> page,
                         QString typed)
{
    page->setGateVerifying(true);
    const bool ok = co_await gate->verify(typed);
    if (!page)
        co_return;
    page->finishGate(ok);
    if (ok)
        VeskoNotification::success(QStringLiteral("Developer access granted."));
}

QCoro::Task<void> probe(Container *c, QPointer<AdminDeveloperScreen> page)
{
    page->setProbeRunning(true);
    std::optional<ConnectivityDiagnosticReport> report;
    QString failure;
    try {
        const std::shared_ptr<DeveloperDiagnosticService> service =
            c->read(developerDiagnosticServiceProvider);
        report = co_await service->runConnectivityDiagnostics();
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    }
    if (!page)
        co_return;
    page->setProbeRunning(false);
    if (report) {
        page->setProbeReport(*report);
        VeskoNotification::success(QStringLiteral("Connectivity probe completed."));
    } else
        VeskoNotification::error(QStringLiteral("Diagnostic probe failed: ") + failure);
}

QCoro::Task<void> saveMaintenance(Container *c, QPointer<AdminDeveloperScreen> page, MaintenanceConfig config)
{
    page->setMaintenanceSaving(true);
    const AuthState auth = AppAuth::read(*c);
    std::optional<QString> actor;
    if (auth.user)
        actor = auth.user->id();
    QString failure;
    bool ok = false;
    try {
        co_await c->notifier(maintenanceConfigProvider).saveConfig(config, actor);
        ok = true;
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    }
    if (!page)
        co_return;
    if (ok) {
        page->maintenanceSaved();
        VeskoNotification::success(QStringLiteral("Maintenance settings saved successfully."));
    } else
        VeskoNotification::error(QStringLiteral("Failed to save maintenance settings: ") + failure);
    page->setMaintenanceSaving(false);
}

// The change-passcode dialog.
class PasscodeDialog : public DialogFrame {
public:
    PasscodeDialog(QWidget *anchor, std::shared_ptr<DeveloperGate> gate)
        : DialogFrame(anchor, QStringLiteral("Change Developer Passcode")), m_gate(std::move(gate))
    {
        setObjectName(QStringLiteral("admin_dev_passcode_dialog"));
        setClosesOnOutsideClick(false);
        auto *body = new QWidget;
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(makeLabel(
            QStringLiteral("This passcode is separate from your main administrator account password "
                           "and only protects the Developer page."),
            AppTheme::inter(13), AppColors::greyText, nullptr, Qt::AlignLeft, true));
        m_error = makeLabel({}, AppTheme::inter(13, QFont::Medium), AppColors::bannerErrorText, nullptr,
                            Qt::AlignLeft, true);
        m_error->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 8px; }")
                                   .arg(AppColors::bannerErrorFill.name()));
        m_error->hide();
        l->addWidget(m_error);
        auto field = [&](const QString &label, AppTextField *&f, QLabel *&err) {
            l->addWidget(makeLabel(label, AppTheme::inter(12, QFont::DemiBold), AppColors::greyText));
            f = new AppTextField(label, true);
            f->addVisibilityToggle();
            l->addWidget(f);
            err = makeLabel({}, AppTheme::inter(12), AppColors::errorRed);
            err->hide();
            l->addWidget(err);
        };
        field(QStringLiteral("Current Developer Passcode"), m_current, m_currentError);
        field(QStringLiteral("New Developer Passcode"), m_next, m_nextError);
        field(QStringLiteral("Confirm New Passcode"), m_confirm, m_confirmError);
        setBody(body);
        auto *cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
        auto *save = new AppButton(QStringLiteral("Save Passcode"));
        save->setObjectName(QStringLiteral("admin_dev_save_passcode"));
        addAction(cancel);
        addAction(save);
        QObject::connect(cancel, &AppButton::clicked, this, [this] { reject(); });
        QObject::connect(save, &AppButton::clicked, this, [this] { pagora::detach(submit(QPointer(this))); });
    }

private:
    static void show(QLabel *l, const std::optional<QString> &t)
    {
        l->setText(t.value_or(QString()));
        l->setVisible(t.has_value());
    }
    static QCoro::Task<void> submit(QPointer<PasscodeDialog> self)
    {
        const DeveloperConsoleRules::PasscodeChangeErrors e = DeveloperConsoleRules::validatePasscodeChange(
            self->m_current->text(), self->m_next->text(), self->m_confirm->text());
        show(self->m_currentError, e.current);
        show(self->m_nextError, e.next);
        show(self->m_confirmError, e.confirmation);
        if (!e.ok())
            co_return;
        self->setBusy(true);
        self->m_error->hide();
        const std::shared_ptr<DeveloperGate> gate = self->m_gate;
        std::optional<DeveloperGate::ChangeOutcome> outcome;
        QString failure;
        try {
            outcome = co_await gate->change(self->m_current->text(), self->m_next->text());
        } catch (const std::exception &ex) {
            failure = pagora::displayErrorText(ex);
        }
        if (!self)
            co_return;
        if (outcome == DeveloperGate::ChangeOutcome::changed) {
            self->closeNow(Accepted);
            VeskoNotification::success(QStringLiteral("Developer passcode changed successfully."));
            co_return;
        }
        self->setBusy(false);
        self->m_error->setText(outcome ? QStringLiteral("Current developer passcode is incorrect.")
                                       : failure);
        self->m_error->show();
    }

    std::shared_ptr<DeveloperGate> m_gate;
    QLabel *m_error;
    AppTextField *m_current, *m_next, *m_confirm;
    QLabel *m_currentError, *m_nextError, *m_confirmError;
};

// Date (now -30 to +365 days, initial date clamped) then time.
class ScheduleDialog : public DialogFrame {
public:
    ScheduleDialog(QWidget *anchor, const std::optional<QDateTime> &current,
                   std::function<void(QDateTime)> onPicked)
        : DialogFrame(anchor, QStringLiteral("Pick Date & Time")), m_onPicked(std::move(onPicked))
    {
        setObjectName(QStringLiteral("admin_dev_schedule_dialog"));
        auto *body = new QWidget;
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget;
        const QDate today = QDate::currentDate();
        m_calendar->setMinimumDate(today.addDays(-30));
        m_calendar->setMaximumDate(today.addDays(365));
        const QDateTime local = current ? current->toLocalTime() : QDateTime();
        QDate initial = current ? local.date() : today;
        initial = std::clamp(initial, m_calendar->minimumDate(), m_calendar->maximumDate());
        m_calendar->setSelectedDate(initial);
        l->addWidget(m_calendar);
        m_time = new QTimeEdit(current ? QTime(local.time().hour(), local.time().minute()) : QTime(0, 0));
        m_time->setDisplayFormat(QStringLiteral("HH:mm"));
        l->addWidget(m_time);
        setBody(body);
        auto *cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
        auto *ok = new AppButton(QStringLiteral("OK"));
        addAction(cancel);
        addAction(ok);
        QObject::connect(cancel, &AppButton::clicked, this, [this] { reject(); });
        QObject::connect(ok, &AppButton::clicked, this, [this] {
            const QTime t(m_time->time().hour(), m_time->time().minute(), 0);
            m_onPicked(QDateTime(m_calendar->selectedDate(), t));
            accept();
        });
    }

private:
    std::function<void(QDateTime)> m_onPicked;
    QCalendarWidget *m_calendar;
    QTimeEdit *m_time;
};

void openPreview(QWidget *page, const QString &title, const QString &message,
                 const std::optional<QDateTime> &end)
{
    auto *dialog = new DialogFrame(page);
    dialog->setObjectName(QStringLiteral("admin_dev_preview_dialog"));
    dialog->setMaximumCardSize(QSize(750, 840));
    QWidget *content = nullptr;
    if (previewFactory())
        content = previewFactory()(title, message, end);
    if (!content) {
        content = new QWidget;
        auto *l = new QVBoxLayout(content);
        l->setContentsMargins(28, 28, 28, 28);
        l->addWidget(makeLabel(QStringLiteral("ADMIN PREVIEW MODE — MEMBER VIEW"),
                               AppTheme::inter(12, QFont::Bold), AppColors::pendingAmber, nullptr,
                               Qt::AlignCenter));
        l->addWidget(makeLabel(title, AppTheme::inter(22, QFont::Bold), AppColors::ink, nullptr,
                               Qt::AlignCenter, true));
        l->addWidget(
            makeLabel(message, AppTheme::inter(14), AppColors::greyText, nullptr, Qt::AlignCenter, true));
        if (end && *end > QDateTime::currentDateTime())
            l->addWidget(makeLabel(
                QStringLiteral("Estimated Return in ") +
                    QString::number(QDateTime::currentDateTime().secsTo(*end) / 3600) + QStringLiteral(" h"),
                AppTheme::inter(13, QFont::Medium), AppColors::brandGreen, nullptr, Qt::AlignCenter));
    }
    auto *frame = new QWidget;
    auto *fl = new QVBoxLayout(frame);
    fl->setContentsMargins(8, 8, 8, 8);
    auto *close = new AppButton(QStringLiteral(""), AppButton::Variant::text);
    close->setIconName(QStringLiteral("close"));
    close->setToolTip(QStringLiteral("Close Preview"));
    fl->addWidget(close, 0, Qt::AlignRight);
    fl->addWidget(content, 1);
    dialog->setContent(frame);
    QObject::connect(close, &AppButton::clicked, dialog, [dialog] { dialog->reject(); });
    dialog->open();
}

} // namespace

void setMaintenancePreviewFactory(MaintenancePreviewFactory factory)
{
    previewFactory() = std::move(factory);
}

void setAuditExplorerFactory(AuditExplorerFactory factory)
{
    auditFactory() = std::move(factory);
}

QWidget *buildDeveloperConsolePage(Container &c)
{
    auto *page = new AdminDeveloperScreen;
    QPointer<AdminDeveloperScreen> guard(page);
    auto &subs = Subscriptions::of(page);
    auto *watches = new TabWatches(page);
    std::shared_ptr<DeveloperPasscodeStore> store;
    try {
        store = c.read(developerPasscodeStoreProvider);
    } catch (...) {
        store = std::make_shared<KeychainDeveloperPasscodeStore>();
    }
    auto gate = std::make_shared<DeveloperGate>(store, DeploymentSettings::developerPasscode());
    Container *container = &c;

    const QStringList endpoints = DeploymentSettings::reachabilityEndpoints();
    page->setProbeTarget(QUrl(DeveloperDiagnosticService::probeUrl()).host(),
                         endpoints.size() > 1 ? QUrl(endpoints[1]).host() : QStringLiteral("none"));
    subs.add(c.watch(connectivityProvider, [page](ConnectivityState s) { page->setConnectivityState(s); }));
    subs.add(c.watch(diagnosticLogsProvider,
                     [page](const std::vector<DiagnosticLogEntry> &e) { page->setLogs(e); }));
    if (auditFactory())
        page->setTabContent(5, auditFactory()(c));

    QObject::connect(page, &AdminDeveloperScreen::unlockRequested, page,
                     [gate, guard](const QString &typed) { pagora::detach(unlock(gate, guard, typed)); });
    QObject::connect(page, &AdminDeveloperScreen::locked, page,
                     [] { VeskoNotification::info(QStringLiteral("Developer mode locked.")); });
    QObject::connect(page, &AdminDeveloperScreen::copySummaryRequested, page, [container] {
        const QString summary =
            container->read(developerDiagnosticServiceProvider)->generateSanitizedDiagnosticSummary();
        QGuiApplication::clipboard()->setText(summary);
        VeskoNotification::success(QStringLiteral("Sanitized diagnostic summary copied to clipboard."));
    });
    QObject::connect(page, &AdminDeveloperScreen::changePasscodeRequested, page,
                     [page, gate] { (new PasscodeDialog(page, gate))->open(); });
    QObject::connect(page, &AdminDeveloperScreen::tabShown, page, [container, page, watches](int index) {
        const bool unlocked = index >= 0;
        if (unlocked && !watches->maintenance)
            watches->maintenance = container->watch(maintenanceConfigProvider, [page](const auto &v) {
                page->setMaintenanceConfig(
                    v.valueOrNull() ? std::optional<MaintenanceConfig>(*v.valueOrNull()) : std::nullopt);
            });
        if (!unlocked)
            watches->maintenance.reset();
        if (index == 0 && !watches->health)
            watches->health =
                container->watch(systemHealthProvider, [page](const auto &v) { page->setHealth(areaOf(v)); });
        if (index != 0 && watches->health) {
            watches->health.reset();
            page->setHealth(ConsoleArea<SystemHealthSnapshot>{});
        }
        if (index == 3 && !watches->environment)
            watches->environment = container->watch(
                environmentMetadataProvider, [page](const auto &v) { page->setEnvironment(areaOf(v)); });
        if (index != 3)
            watches->environment.reset();
    });
    QObject::connect(page, &AdminDeveloperScreen::healthRefreshRequested, page, [container] {
        container->invalidate(systemHealthProvider);
        VeskoNotification::info(QStringLiteral("Refreshing subsystem diagnostics..."));
    });
    QObject::connect(page, &AdminDeveloperScreen::healthRetryRequested, page,
                     [container] { container->invalidate(systemHealthProvider); });
    QObject::connect(page, &AdminDeveloperScreen::environmentRefreshRequested, page,
                     [container] { container->invalidate(environmentMetadataProvider); });
    QObject::connect(page, &AdminDeveloperScreen::probeRequested, page,
                     [container, guard] { pagora::detach(probe(container, guard)); });
    QObject::connect(page, &AdminDeveloperScreen::exportLogsRequested, page, [] {
        QGuiApplication::clipboard()->setText(DiagnosticLogStore::instance().exportAllLogs());
        VeskoNotification::success(QStringLiteral("Sanitized logs exported and copied to clipboard."));
    });
    QObject::connect(page, &AdminDeveloperScreen::copyLogEntryRequested, page,
                     [](const DiagnosticLogEntry &e) {
                         QGuiApplication::clipboard()->setText(e.formatForExport());
                         VeskoNotification::info(QStringLiteral("Log entry copied."));
                     });
    QObject::connect(page, &AdminDeveloperScreen::clearLogsRequested, page, [container, page] {
        auto *confirm = new ConfirmOverlay(
            page, QStringLiteral("Clear Diagnostic Logs?"),
            QStringLiteral("This will purge the local bounded in-memory diagnostic buffer."),
            QStringLiteral("Cancel"), QStringLiteral("Clear"), true);
        QObject::connect(confirm, &ConfirmOverlay::confirmed, page, [container] {
            container->notifier(diagnosticLogsProvider).clear();
            VeskoNotification::info(QStringLiteral("Diagnostic logs cleared."));
        });
        confirm->open();
    });
    QObject::connect(page, &AdminDeveloperScreen::maintenanceSaveRequested, page,
                     [container, guard](const MaintenanceConfig &config) {
                         pagora::detach(saveMaintenance(container, guard, config));
                     });
    QObject::connect(page, &AdminDeveloperScreen::maintenanceSaveRefused, page,
                     [](const QString &notice) { VeskoNotification::error(notice); });
    QObject::connect(page, &AdminDeveloperScreen::maintenanceDiscardRequested, page, [page] {
        if (!page->state().hasUnsavedMaintenanceChanges)
            return;
        page->discardMaintenance();
        VeskoNotification::info(QStringLiteral("Unsaved maintenance changes reverted."));
    });
    QObject::connect(page, &AdminDeveloperScreen::maintenancePreviewRequested, page,
                     [page](const QString &t, const QString &m, const std::optional<QDateTime> &end) {
                         openPreview(page, t, m, end);
                     });
    QObject::connect(page, &AdminDeveloperScreen::maintenanceTimePickRequested, page,
                     [page, guard](bool start, const std::optional<QDateTime> &current) {
                         auto *dialog = new ScheduleDialog(page, current, [guard, start](QDateTime picked) {
                             if (guard)
                                 guard->setMaintenanceTime(start, picked);
                         });
                         dialog->open();
                     });
    return page;
}

namespace {

// The settings page's own password change: current, new and confirmation.
class SettingsPasswordDialog : public DialogFrame {
public:
    SettingsPasswordDialog(QWidget *anchor, Container *c)
        : DialogFrame(anchor, QStringLiteral("Change Administrator Password")), m_c(c)
    {
        setObjectName(QStringLiteral("settings_password_dialog"));
        setClosesOnOutsideClick(false);
        setMaximumCardWidth(480);
        auto *body = new QWidget;
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(
            makeLabel(QStringLiteral("Your current password is required to verify identity before saving "
                                     "changes."),
                      AppTheme::inter(13), AppColors::greyText, nullptr, Qt::AlignLeft, true));
        m_error = makeLabel({}, AppTheme::inter(13, QFont::Medium), AppColors::bannerErrorText, nullptr,
                            Qt::AlignLeft, true);
        m_error->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 8px; }")
                                   .arg(AppColors::bannerErrorFill.name()));
        m_error->hide();
        l->addWidget(m_error);
        auto field = [&](const QString &label, const QString &hint, AppTextField *&f, QLabel *&err) {
            l->addWidget(makeLabel(label, AppTheme::inter(12, QFont::DemiBold), AppColors::greyText));
            f = new AppTextField(hint, true);
            f->addVisibilityToggle();
            l->addWidget(f);
            err = makeLabel({}, AppTheme::inter(12), AppColors::errorRed);
            err->hide();
            l->addWidget(err);
        };
        field(QStringLiteral("Current Password"), QStringLiteral("Enter your current password"), m_current,
              m_currentError);
        field(QStringLiteral("New Password"), QStringLiteral("Minimum 6 characters"), m_next, m_nextError);
        field(QStringLiteral("Confirm New Password"), QStringLiteral("Re-enter your new password"), m_confirm,
              m_confirmError);
        setBody(body);
        auto *cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
        auto *save = new AppButton(QStringLiteral("Update Password"));
        save->setObjectName(QStringLiteral("settings_update_password"));
        setBusyText(QStringLiteral("Verifying & Saving..."));
        addAction(cancel);
        addAction(save);
        QObject::connect(cancel, &AppButton::clicked, this, [this] { reject(); });
        QObject::connect(save, &AppButton::clicked, this, [this] { pagora::detach(submit(QPointer(this))); });
    }

private:
    static void show(QLabel *l, const std::optional<QString> &t)
    {
        l->setText(t.value_or(QString()));
        l->setVisible(t.has_value());
    }
    static QCoro::Task<void> submit(QPointer<SettingsPasswordDialog> self)
    {
        const DeveloperConsoleRules::PasswordErrors e = DeveloperConsoleRules::validateOwnPassword(
            self->m_current->text(), self->m_next->text(), self->m_confirm->text());
        show(self->m_currentError, e.current);
        show(self->m_nextError, e.next);
        show(self->m_confirmError, e.confirmation);
        if (!e.ok())
            co_return;
        self->setBusy(true);
        self->m_error->hide();
        Container *c = self->m_c;
        QString failure;
        bool ok = false;
        try {
            co_await AppAuth::updateMemberPassword(*c, self->m_current->text().trimmed(),
                                                   self->m_next->text().trimmed());
            ok = true;
        } catch (const std::exception &ex) {
            failure = DeveloperConsoleRules::withoutExceptionPrefix(pagora::errorText(ex));
        }
        if (!self)
            co_return;
        if (ok) {
            self->closeNow(Accepted);
            VeskoNotification::success(QStringLiteral("Administrator password updated successfully."));
            co_return;
        }
        self->setBusy(false);
        self->m_error->setText(failure);
        self->m_error->show();
    }

    Container *m_c;
    QLabel *m_error;
    AppTextField *m_current, *m_next, *m_confirm;
    QLabel *m_currentError, *m_nextError, *m_confirmError;
};

} // namespace

QWidget *buildSettingsPage(Container &c)
{
    auto *page = new AdminSettingsScreen;
    auto &subs = Subscriptions::of(page);
    subs.add(AppAuth::watch(c, [page](const AuthState &s) { page->setProfile(s.profile); }));
    subs.add(c.watch(workspaceModeProvider, [page](AdminWorkspaceMode m) { page->setMode(m); }));
    subs.add(c.watch(openingSchedulesProvider, [page](const AsyncValue<QList<LibraryOpeningSchedule>> &v) {
        SettingsHours hours;
        hours.loading = v.isLoading() && !v.hasValue() && !v.hasError();
        if (v.hasError() && !v.hasValue())
            hours.error = v.errorText();
        if (const auto *rows = v.valueOrNull())
            hours.rows = *rows;
        page->setHours(hours);
    }));
    Container *container = &c;
    QObject::connect(page, &AdminSettingsScreen::modeChosen, page, [container](AdminWorkspaceMode mode) {
        container->notifier(workspaceModeProvider).setMode(mode);
        VeskoNotification::info(mode == AdminWorkspaceMode::admin
                                    ? QStringLiteral("Default view set to Admin.")
                                    : QStringLiteral("Default view set to Librarian."));
    });
    QObject::connect(page, &AdminSettingsScreen::changePasswordRequested, page,
                     [page, container] { (new SettingsPasswordDialog(page, container))->open(); });
    return page;
}
