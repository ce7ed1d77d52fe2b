/*
 * Checks a typed passcode against the current one and replaces it on request. Both coroutines ask
 * currentDeveloperPasscode anew at each call, so a changed passcode counts from the next call on.
 * With no passcode, or an empty one, neither accepts any input.
 */
#include "features/admin/services/developer_gate.h"

#include "async/exception.h"

#include <QCoroTimer>
#include <QTimer>

DeveloperGate::DeveloperGate(std::shared_ptr<DeveloperPasscodeStore> store,
                             std::optional<QString> initialPasscode, std::chrono::milliseconds pause)
    : m_store(std::move(store)), m_initial(std::move(initialPasscode)), m_pause(pause)
{
}

QCoro::Task<bool> DeveloperGate::verify(QString input)
{
    const QString typed = input.trimmed();
    const std::shared_ptr<DeveloperPasscodeStore> store = m_store;
    const std::optional<QString> passcode = co_await currentDeveloperPasscode(*store, m_initial);
    QTimer pause;
    pause.setSingleShot(true);
    pause.setTimerType(Qt::PreciseTimer);
    pause.start(m_pause);
    // The pause runs before the comparison, for right and wrong input alike.
    co_await pause;
    const bool match = passcode && !passcode->isEmpty() && typed == *passcode;
    co_return match;
}

QCoro::Task<DeveloperGate::ChangeOutcome> DeveloperGate::change(QString current, QString next)
{
    // The local copy keeps the store alive through both waits; no member of the gate is read after
    // the first.
    const std::shared_ptr<DeveloperPasscodeStore> store = m_store;
    const std::optional<QString> passcode = co_await currentDeveloperPasscode(*store, m_initial);
    if (!passcode || passcode->isEmpty() || current.trimmed() != *passcode)
        co_return ChangeOutcome::wrongCurrent;
    QString failure;
    try {
        // Trimmed because verify trims its input: a space stored at either end could never be
        // matched.
        co_await store->write(next.trimmed());
    } catch (const std::exception &e) {
        failure = pagora::displayErrorText(e);
    }
    if (!failure.isEmpty())
        throw pagora::Exception(QStringLiteral("Passcode could not be saved: ") + failure);
    co_return ChangeOutcome::changed;
}
