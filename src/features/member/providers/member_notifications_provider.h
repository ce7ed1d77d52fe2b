#pragma once

#include "features/member/repositories/member_notification_repository.h"

#include <QPointer>
#include <QSet>
#include <state/state.h>

namespace pagora::backend {
class RealtimeChannel;
}

extern const pagora::state::Provider<std::shared_ptr<IMemberNotificationRepository>>
    memberNotificationRepositoryProvider;

// Topics whose realtime channel is still being left: a new channel of a topic waits for that.
class MemberChannelLeaves : public QObject {
    Q_OBJECT
public:
    static MemberChannelLeaves &instance();
    QSet<QString> pending;

signals:
    void left();
};

// The signed-in member's notifications, newest first, kept current by a realtime channel while
// watched. The whole list is read once the channel has joined (and again after each change and
// each rejoin); a refused or timed-out join gives one read of the newest 50. A read overtaken by
// a newer one is dropped.
class MemberNotificationsFeedNotifier : public pagora::state::AsyncNotifier<QList<MemberNotification>> {
    Q_OBJECT
public:
    ~MemberNotificationsFeedNotifier() override;
    QCoro::Task<QList<MemberNotification>> build() override;

signals:
    void delivered();

private:
    void startRead(std::optional<int> limit);
    QCoro::Task<void> read(quint64 session, quint64 generation, std::optional<int> limit);
    void dropChannel();

    std::shared_ptr<IMemberNotificationRepository> m_repo;
    QString m_memberId;
    QPointer<pagora::backend::RealtimeChannel> m_channel;
    pagora::backend::SupabaseClient *m_client = nullptr;
    quint64 m_session = 0;
    quint64 m_reads = 0;
    bool m_firstDone = false;
    std::optional<QList<MemberNotification>> m_first;
    std::optional<QString> m_firstError;
};

extern const pagora::state::AsyncNotifierProvider<MemberNotificationsFeedNotifier>
    memberNotificationsFeedProvider;
extern const pagora::state::FutureProvider<int> memberUnreadNotificationCountProvider;

// Preferences of the signed-in member (defaults with an empty id while signed out). Changes show
// at once and are saved one after another; a failed save shows its error and restores the value
// last stored.
class MemberNotificationPreferencesNotifier
    : public pagora::state::AsyncNotifier<MemberNotificationPreferences> {
    Q_OBJECT
public:
    QCoro::Task<MemberNotificationPreferences> build() override;
    QCoro::Task<void> updateCategoryPreference(std::optional<bool> reservations, std::optional<bool> dueDates,
                                               std::optional<bool> clearanceCharges,
                                               std::optional<bool> announcements);
    QCoro::Task<void> updatePushEnabled(bool value);

signals:
    void saveFinished();

private:
    QCoro::Task<void> save(MemberNotificationPreferences next);

    MemberNotificationPreferences m_saved;
    bool m_saving = false;
};

extern const pagora::state::AsyncNotifierProvider<MemberNotificationPreferencesNotifier>
    memberNotificationPreferencesProvider;
