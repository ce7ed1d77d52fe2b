/*
 * Test code fills the public fields, and the overrides pass through one private coroutine, step(),
 * before they answer. Lists and counters are copied only after step() returns, so a caller gets
 * the values as they stand when its call is let go, not when it was made. The writing overrides
 * alter none of those fields; their text in calls is their only trace.
 */
#pragma once
// A sessions repository of plain values for the holder, screen and dialog tests: it records every
// call, answers on a later turn of the event loop and, while held, waits until released.

#include "async/exception.h"
#include "features/admin/repositories/sessions_repository.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QObject>
#include <QTimer>

class FakeSessionsGate : public QObject {
    Q_OBJECT
public:
    bool held = false;
    void release()
    {
        // Cleared before the signal, so a call that gets to the gate after this passes instead of
        // waiting for an opened() that has already gone out.
        held = false;
        emit opened();
    }
signals:
    void opened();
};

class FakeSessionsRepository : public SessionsRepository {
public:
    QList<LibrarySessionItem> sessions;
    QList<LibraryOpeningSchedule> schedules;
    SessionsMetrics metrics;
    std::optional<QString> failure; // every call fails with this message
    FakeSessionsGate gate;
    QStringList calls;
    // One entry for each fetchSessions call, in call order; the logged text leaves the filter out.
    QList<SessionFilter> filters;

    QCoro::Task<QList<LibrarySessionItem>> fetchSessions(SessionFilter filter) override
    {
        filters.append(filter);
        co_await step(QStringLiteral("fetchSessions"));
        QList<LibrarySessionItem> result = sessions;
        co_return result;
    }
    QCoro::Task<QList<LibraryOpeningSchedule>> fetchSchedules() override
    {
        co_await step(QStringLiteral("fetchSchedules"));
        QList<LibraryOpeningSchedule> result = schedules;
        co_return result;
    }
    QCoro::Task<SessionsMetrics> fetchSessionsMetrics() override
    {
        co_await step(QStringLiteral("fetchSessionsMetrics"));
        SessionsMetrics result = metrics;
        co_return result;
    }
    QCoro::Task<void> createSchedule(int day, QString open, QString close, bool active) override
    {
        // The flag prints as 0 or 1: day 3, 09:00:00 to 09:01:00, inactive, gives "createSchedule
        // 3 09:00:00 09:01:00 0".
        co_await step(QStringLiteral("createSchedule %1 %2 %3 %4").arg(day).arg(open, close).arg(active));
    }
    QCoro::Task<void> updateSchedule(QString id, int day, QString open, QString close, bool active) override
    {
        co_await step(
            QStringLiteral("updateSchedule %1 %2 %3 %4 %5").arg(id).arg(day).arg(open, close).arg(active));
    }
    QCoro::Task<void> deleteSchedule(QString id) override
    {
        co_await step(QStringLiteral("deleteSchedule ") + id);
    }
    QCoro::Task<void> createManualSession(QDateTime start, QDateTime end, SessionStatus status) override
    {
        // An unknown status is logged as PLANNED, so the text can't tell the two apart.
        co_await step(QStringLiteral("createManualSession %1 %2 %3")
                          .arg(SessionTimes::localText(start), SessionTimes::localText(end),
                               SessionStatuses::toDbString(status)));
    }
    QCoro::Task<void> updateSessionStatus(QString id, SessionStatus status) override
    {
        co_await step(
            QStringLiteral("updateSessionStatus %1 %2").arg(id, SessionStatuses::toDbString(status)));
    }
    QCoro::Task<void> deleteSession(QString id) override
    {
        co_await step(QStringLiteral("deleteSession ") + id);
    }
    QCoro::Task<void> generateUpcomingSessions(int days) override
    {
        co_await step(QStringLiteral("generateUpcomingSessions %1").arg(days));
    }
    QCoro::Task<void> expireReservations() override { co_await step(QStringLiteral("expireReservations")); }

    // Calls of that name, or that begin with the given name and arguments.
    int count(const QString &call) const
    {
        int n = 0;
        // The added space keeps "fetchSessions" from also counting "fetchSessionsMetrics".
        for (const QString &c : calls)
            n += (c == call || c.startsWith(call + QLatin1Char(' '))) ? 1 : 0;
        return n;
    }

private:
    QCoro::Task<void> step(QString call)
    {
        // Logged before the first suspension, so a call that is held or fails later is in the list
        // too.
        calls.append(call);
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
        // Looked at only after the timer turn, so releasing before then means no wait at all.
        if (gate.held)
            co_await qCoro(&gate, &FakeSessionsGate::opened);
        // Read last, so a test may set or clear the failure while a call is held.
        if (failure)
            throw pagora::Exception(*failure);
    }
};
