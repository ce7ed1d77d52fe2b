/*
 * Keeps the effective maintenance status current and lets an editor save the configuration. The
 * timer and the application's return to the foreground both lead to checkStatus(), which limits
 * how often it fetches and lets concurrent callers share one fetch. A background failure is only
 * logged and the held status stays, while a visible refresh() shows loading and then the result or
 * the error. Saving invalidates the status so that it is fetched anew. Code after an await first
 * tests that the notifier still exists.
 */
#include "core/maintenance/maintenance_providers.h"

#include "async/exception.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QPointer>
#include <QtDebug>

EffectiveMaintenanceStatusNotifier::EffectiveMaintenanceStatusNotifier(Timing timing)
    : m_timing(std::move(timing))
{
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { checkStatus(false); });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_lifecycle = QObject::connect(app, &QGuiApplication::applicationStateChanged, this,
                                       [this](Qt::ApplicationState s) {
                                           if (s == Qt::ApplicationActive && mounted())
                                               checkStatus(false);
                                       });
    }
}

QCoro::Task<MaintenanceStatusPtr> EffectiveMaintenanceStatusNotifier::build()
{
    m_timer.stop();
    m_timer.start(m_timing.period);
    QPointer<EffectiveMaintenanceStatusNotifier> self(this);
    // The callback may run after the notifier is gone, hence the guarded pointer.
    ref().onDispose([self] {
        if (self)
            self->m_timer.stop();
    });
    const std::shared_ptr<MaintenanceRepository> repository = ref().watch(maintenanceRepositoryProvider);
    // Set before the await, so checks that arrive while this first fetch runs fall within the
    // minimum gap.
    m_lastCheck = now();
    MaintenanceStatusPtr status = co_await repository->fetchEffectiveStatus();
    co_return status;
}

QCoro::Task<void> EffectiveMaintenanceStatusNotifier::checkStatus(bool force)
{
    const QDateTime started = now();
    // With a 15 s gap and a last check at 12:00:00, a call at 12:00:10 returns at once and one at
    // 12:00:15 goes on.
    if (!force && m_lastCheck && m_lastCheck->msecsTo(started) < m_timing.minimumGap.count())
        co_return;
    QPointer<EffectiveMaintenanceStatusNotifier> self(this);
    // Even a forced call joins a running fetch instead of starting another. The local shared
    // pointer keeps the signal's sender alive during the wait, and `done` is tested first because
    // a signal already emitted would never arrive.
    if (m_inFlight) {
        const std::shared_ptr<MaintenanceCheck> running = m_inFlight;
        if (!running->done)
            co_await qCoro(running.get(), &MaintenanceCheck::finished);
        if (self && m_inFlight == running)
            m_inFlight.reset();
        co_return;
    }
    const auto mark = std::make_shared<MaintenanceCheck>();
    m_inFlight = mark;
    std::optional<QString> failure;
    try {
        const std::shared_ptr<MaintenanceRepository> repository = ref().read(maintenanceRepositoryProvider);
        const MaintenanceStatusPtr status = co_await repository->fetchEffectiveStatus();
        if (self && mounted()) {
            // Moves on only after a success, so a failed check doesn't delay the next one.
            m_lastCheck = now();
            const MaintenanceStatusPtr *held = state().valueOrNull();
            // Compares pointers, not contents: the shared default status is not published again,
            // but a newly built status is, even with equal fields.
            if (!held || *held != status)
                setData(status);
        }
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    if (failure)
        qDebug().noquote() << QStringLiteral(
                                  "[EffectiveMaintenanceStatusNotifier] Background check failed: ") +
                                  *failure;
    // Set before the signal, so that a caller arriving from now on doesn't wait for it.
    mark->done = true;
    emit mark->finished();
    // Clears only its own mark; a newer check may have taken the place by now.
    if (self && m_inFlight == mark)
        m_inFlight.reset();
}

QCoro::Task<void> EffectiveMaintenanceStatusNotifier::refresh(bool showLoading)
{
    // With a value to keep on screen, a quiet refresh is just a forced check.
    if (!showLoading && state().hasValue()) {
        co_await checkStatus(true);
        co_return;
    }
    setState(pagora::state::AsyncValue<MaintenanceStatusPtr>::loading());
    QPointer<EffectiveMaintenanceStatusNotifier> self(this);
    m_lastCheck = now();
    std::exception_ptr failure;
    MaintenanceStatusPtr status;
    try {
        const std::shared_ptr<MaintenanceRepository> repository = ref().read(maintenanceRepositoryProvider);
        status = co_await repository->fetchEffectiveStatus();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !mounted())
        co_return;
    if (failure)
        setState(pagora::state::AsyncValue<MaintenanceStatusPtr>::error(failure));
    else
        setData(status);
}

QCoro::Task<MaintenanceConfig> MaintenanceConfigNotifier::build()
{
    const std::shared_ptr<MaintenanceRepository> repository = ref().watch(maintenanceRepositoryProvider);
    MaintenanceConfig config = co_await repository->fetchConfig();
    co_return config;
}

QCoro::Task<void> MaintenanceConfigNotifier::saveConfig(MaintenanceConfig config,
                                                        std::optional<QString> actingUserId)
{
    const std::shared_ptr<MaintenanceRepository> repository = ref().read(maintenanceRepositoryProvider);
    // A failure throws here, before anything is published or invalidated.
    co_await repository->updateConfig(config, actingUserId);
    setData(config);
    ref().invalidate(effectiveMaintenanceStatusProvider);
}
