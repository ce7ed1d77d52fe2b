/*
 * Declares the interface through which sessions and opening schedules are read and changed, and
 * its implementation on top of a Supabase client. Callers can hold the abstract type, so another
 * implementation can take its place. All operations are coroutines that give their result, or
 * raise their error, when awaited.
 */
#pragma once

#include "features/admin/models/session_models.h"

#include <QCoroTask>
#include <QDateTime>
#include <functional>

namespace pagora::backend {
// Only a pointer to it is stored, so the full client header stays out of this one.
class SupabaseClient;
}

// Opening schedules and dated sessions. Every failure raises pagora::Exception whose message
// is the operation's prefix followed by the caught error's text.
class SessionsRepository {
public:
    // Lets an implementation be deleted through a pointer to the interface.
    virtual ~SessionsRepository() = default;

    // Newest start first, at most 100.
    virtual QCoro::Task<QList<LibrarySessionItem>> fetchSessions(SessionFilter filter) = 0;
    // By day, then opening time.
    virtual QCoro::Task<QList<LibraryOpeningSchedule>> fetchSchedules() = 0;
    virtual QCoro::Task<SessionsMetrics> fetchSessionsMetrics() = 0;

    virtual QCoro::Task<void> createSchedule(int dayOfWeek, QString openingTime, QString closingTime,
                                             bool isActive) = 0;
    // Raises when no schedule has this id, whereas deleteSchedule ends quietly.
    virtual QCoro::Task<void> updateSchedule(QString id, int dayOfWeek, QString openingTime,
                                             QString closingTime, bool isActive) = 0;
    virtual QCoro::Task<void> deleteSchedule(QString id) = 0;
    // `endsAt` must be later than `startsAt`; equal times raise.
    virtual QCoro::Task<void> createManualSession(QDateTime startsAt, QDateTime endsAt,
                                                  SessionStatus status) = 0;
    // Raises when no session has this id, whereas deleteSession ends quietly.
    virtual QCoro::Task<void> updateSessionStatus(QString id, SessionStatus status) = 0;
    virtual QCoro::Task<void> deleteSession(QString id) = 0;

    // 1 to 90 days.
    virtual QCoro::Task<void> generateUpcomingSessions(int daysAhead) = 0;
    virtual QCoro::Task<void> expireReservations() = 0;
};

class SupabaseSessionsRepository : public SessionsRepository {
public:
    // `clock` gives the local now of the counters (the current time when empty).
    explicit SupabaseSessionsRepository(pagora::backend::SupabaseClient *client,
                                        std::function<QDateTime()> clock = {});

    QCoro::Task<QList<LibrarySessionItem>> fetchSessions(SessionFilter filter) override;
    QCoro::Task<QList<LibraryOpeningSchedule>> fetchSchedules() override;
    QCoro::Task<SessionsMetrics> fetchSessionsMetrics() override;
    QCoro::Task<void> createSchedule(int dayOfWeek, QString openingTime, QString closingTime,
                                     bool isActive) override;
    QCoro::Task<void> updateSchedule(QString id, int dayOfWeek, QString openingTime, QString closingTime,
                                     bool isActive) override;
    QCoro::Task<void> deleteSchedule(QString id) override;
    QCoro::Task<void> createManualSession(QDateTime startsAt, QDateTime endsAt,
                                          SessionStatus status) override;
    QCoro::Task<void> updateSessionStatus(QString id, SessionStatus status) override;
    QCoro::Task<void> deleteSession(QString id) override;
    QCoro::Task<void> generateUpcomingSessions(int daysAhead) override;
    QCoro::Task<void> expireReservations() override;

private:
    // Raises when nobody is signed in, so it never returns an empty id.
    QString signedInUserId() const;
    QCoro::Task<void> audit(QString adminId, const char *action, const char *entityType, QString entityId,
                            QJsonObject details);

    // Not owned and never deleted here; it must outlive the repository and its running tasks.
    pagora::backend::SupabaseClient *m_client;
    // May be empty, so test it before calling; fetchSessionsMetrics does.
    std::function<QDateTime()> m_clock;
};
