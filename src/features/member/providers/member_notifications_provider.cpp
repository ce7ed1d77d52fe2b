/*
 * Supplies a member's notification list, unread count and preferences. The feed subscribes to
 * changes of the member's rows and rereads the list on each, and also when the subscription
 * succeeds or fails; without a realtime client it reads once. Its first result reaches the waiting
 * build() through a signal, later ones go straight to the state. Session and read numbers tell
 * current work from overtaken work, and a shared set of topics being left holds back a new
 * subscription until the old leave has ended. Preference edits show at once, are saved one after
 * another and fall back when a save fails.
 */
#include "features/member/providers/member_notifications_provider.h"

#include "async/detach.h"
#include "async/exception.h"
#include "backend_client/realtime.h"
#include "backend_client/supabase.h"
#include "core/services/backend_client_provider.h"
#include "core/services/vesko_notification.h"
#include "features/auth/providers/auth_notifier.h"

#include <QCoroSignal>
#include <QSet>

using pagora::backend::PostgresChangeEvent;
using pagora::backend::PostgresChangePayload;
using pagora::backend::RealtimeChannel;
using pagora::backend::RealtimeException;
using pagora::backend::RealtimeSubscribeStatus;
using pagora::backend::SupabaseClient;
using pagora::state::Lifetime;
using pagora::state::Ref;

namespace {

QString memberIdOf(const Ref &ref)
{
    // Selects only the id, so other changes to the profile do not matter to the dependants.
    // Without a profile the id is empty.
    return ref.watch(authProvider, [](const AuthState &s) { return s.profile ? s.profile->id : QString(); });
}

// Takes its arguments by value and touches no notifier, so it can finish after the feed that
// started it is destroyed.
QCoro::Task<void> leaveChannel(SupabaseClient *client, QPointer<RealtimeChannel> channel)
{
    if (!client || !channel)
        co_return;
    // Copied before the wait, because the channel may be gone afterwards and the topic is still
    // needed to clear the entry.
    const QString topic = channel->topic();
    MemberChannelLeaves::instance().pending.insert(topic);
    try {
        co_await client->realtime().removeChannel(channel.data());
    } catch (const std::exception &) {
    }
    // Runs after a failed removal too; otherwise a build waiting for this topic would never go on.
    MemberChannelLeaves::instance().pending.remove(topic);
    emit MemberChannelLeaves::instance().left();
}

QCoro::Task<void> waitForLeave(const QString &topic)
{
    // The signal names no topic and fires for every channel, so each wake-up checks the set again.
    while (MemberChannelLeaves::instance().pending.contains(topic)) {
        auto left = qCoro(&MemberChannelLeaves::instance(), &MemberChannelLeaves::left);
        co_await left;
    }
}

} // namespace

MemberChannelLeaves &MemberChannelLeaves::instance()
{
    static MemberChannelLeaves leaves;
    return leaves;
}

const pagora::state::Provider<std::shared_ptr<IMemberNotificationRepository>>
    memberNotificationRepositoryProvider(
        [](const Ref &ref) -> std::shared_ptr<IMemberNotificationRepository> {
            return std::make_shared<MemberNotificationRepository>(ref.watch(supabaseClientProvider));
        });

const pagora::state::AsyncNotifierProvider<MemberNotificationsFeedNotifier>
    memberNotificationsFeedProvider(Lifetime::AutoDispose);

MemberNotificationsFeedNotifier::~MemberNotificationsFeedNotifier()
{
    dropChannel();
}

void MemberNotificationsFeedNotifier::dropChannel()
{
    // The coroutine runs up to its first wait within this call, so the topic is already pending
    // when build() goes on to waitForLeave.
    if (m_channel)
        pagora::detach(leaveChannel(m_client, m_channel));
    m_channel = nullptr;
}

QCoro::Task<QList<MemberNotification>> MemberNotificationsFeedNotifier::build()
{
    // Raised first, so that callbacks, reads and waits of an earlier build find themselves
    // outdated.
    const quint64 session = ++m_session;
    dropChannel();
    m_firstDone = false;
    m_first.reset();
    m_firstError.reset();
    const QString memberId = memberIdOf(ref());
    if (memberId.isEmpty())
        co_return QList<MemberNotification>{};
    m_memberId = memberId;
    m_repo = ref().watch(memberNotificationRepositoryProvider);
    m_client = m_repo->realtimeClient();
    QPointer<MemberNotificationsFeedNotifier> self(this);

    if (!m_client) {
        // No channel will prompt another read in this case, so this is the session's only one.
        startRead(50);
    } else {
        const QString topic = QStringLiteral("notifications:") + memberId;
        const QString socketTopic = QStringLiteral("realtime:") + topic;
        // The pending topic may be stored with or without the prefix, so both forms are waited
        // for, such as realtime:notifications:42 and notifications:42.
        co_await waitForLeave(socketTopic);
        co_await waitForLeave(topic);
        // The member may have changed during the waits, and a newer build then owns the channel
        // and the fields.
        if (!self || session != m_session)
            co_return QList<MemberNotification>{};
        RealtimeChannel *channel = m_client->realtime().channel(topic);
        m_channel = channel;
        // The payload is ignored: an insert, update or delete rereads the list without a limit.
        channel->onPostgresChanges(PostgresChangeEvent::all, QStringLiteral("public"),
                                   QStringLiteral("notifications"), QStringLiteral("user_id=eq.") + memberId,
                                   [self, session](const PostgresChangePayload &) {
                                       if (self && session == self->m_session)
                                           self->startRead(std::nullopt);
                                   });
        channel->subscribe(
            [self, session](RealtimeSubscribeStatus status, const std::optional<RealtimeException> &) {
                if (!self || session != self->m_session)
                    return;
                // Reading once subscribed, and not before, leaves no gap between the list and the
                // changes reported after it. After an error or timeout, a read limited to 50 still
                // lets build() finish.
                if (status == RealtimeSubscribeStatus::subscribed)
                    self->startRead(std::nullopt);
                else if (status == RealtimeSubscribeStatus::channelError ||
                         status == RealtimeSubscribeStatus::timedOut)
                    self->startRead(50);
            });
    }
    // The flag is the condition and not the signal, so a result that is already there is not
    // waited for.
    while (self && session == m_session && !m_firstDone) {
        auto delivered = qCoro(this, &MemberNotificationsFeedNotifier::delivered);
        co_await delivered;
    }
    if (!self || session != m_session)
        co_return QList<MemberNotification>{};
    if (m_firstError)
        throw pagora::Exception(*m_firstError);
    QList<MemberNotification> first = m_first.value_or(QList<MemberNotification>{});
    co_return first;
}

void MemberNotificationsFeedNotifier::startRead(std::optional<int> limit)
{
    pagora::detach(read(m_session, ++m_reads, limit));
}

QCoro::Task<void> MemberNotificationsFeedNotifier::read(quint64 session, quint64 generation,
                                                        std::optional<int> limit)
{
    QPointer<MemberNotificationsFeedNotifier> self(this);
    // Copies, because a new build() may replace the members while the fetch is waiting.
    const std::shared_ptr<IMemberNotificationRepository> repo = m_repo;
    const QString memberId = m_memberId;
    std::optional<QList<MemberNotification>> list;
    std::optional<QString> error;
    try {
        list = co_await repo->fetchNotifications(memberId, limit);
    } catch (const std::exception &e) {
        error = pagora::errorText(e);
    }
    // Only the newest read counts. If read 4 starts while read 3 is waiting, read 3 is dropped
    // whichever reply comes first, so an older list cannot replace a newer one.
    if (!self || session != m_session || generation != m_reads)
        co_return;
    if (!m_firstDone) {
        // The flag and the result must be set before the signal, because build() looks at them
        // when it wakes. It then returns the list or throws the error.
        m_firstDone = true;
        m_first = list;
        m_firstError = error;
        emit delivered();
        co_return;
    }
    if (list)
        setData(*list);
    else
        setState(pagora::state::AsyncValue<QList<MemberNotification>>::error(
            pagora::Exception(pagora::stripExceptionPrefix(*error))));
}

const pagora::state::FutureProvider<int> memberUnreadNotificationCountProvider(
    [](const Ref &ref) -> QCoro::Task<int> {
        const QString memberId = memberIdOf(ref);
        if (memberId.isEmpty())
            co_return 0;
        const std::shared_ptr<IMemberNotificationRepository> repo =
            ref.watch(memberNotificationRepositoryProvider);
        const int count = co_await repo->fetchUnreadCount(memberId);
        co_return count;
    },
    Lifetime::AutoDispose);

const pagora::state::AsyncNotifierProvider<MemberNotificationPreferencesNotifier>
    memberNotificationPreferencesProvider(Lifetime::AutoDispose);

QCoro::Task<MemberNotificationPreferences> MemberNotificationPreferencesNotifier::build()
{
    const QString memberId = memberIdOf(ref());
    MemberNotificationPreferences prefs;
    if (!memberId.isEmpty()) {
        const std::shared_ptr<IMemberNotificationRepository> repo =
            ref().watch(memberNotificationRepositoryProvider);
        prefs = co_await repo->fetchPreferences(memberId);
    }
    // The set a failed save falls back to.
    m_saved = prefs;
    co_return prefs;
}

// An empty optional leaves its flag alone: passing only dueDates as false changes that one flag.
// Until the preferences have loaded, the call does nothing.
QCoro::Task<void> MemberNotificationPreferencesNotifier::updateCategoryPreference(
    std::optional<bool> reservations, std::optional<bool> dueDates, std::optional<bool> clearanceCharges,
    std::optional<bool> announcements)
{
    if (!state().hasValue())
        co_return;
    MemberNotificationPreferences next = state().value();
    if (reservations)
        next.reservationsEnabled = *reservations;
    if (dueDates)
        next.dueDatesEnabled = *dueDates;
    if (clearanceCharges)
        next.clearanceChargesEnabled = *clearanceCharges;
    if (announcements)
        next.announcementsEnabled = *announcements;
    co_await save(next);
}

QCoro::Task<void> MemberNotificationPreferencesNotifier::updatePushEnabled(bool value)
{
    if (!state().hasValue())
        co_return;
    MemberNotificationPreferences next = state().value();
    next.pushEnabled = value;
    co_await save(next);
}

QCoro::Task<void> MemberNotificationPreferencesNotifier::save(MemberNotificationPreferences next)
{
    // Without a member, build() gives defaults with an empty userId, and there is no row to save
    // them to.
    if (next.userId.isEmpty())
        co_return;
    QPointer<MemberNotificationPreferencesNotifier> self(this);
    // Shown before saving, so a second quick edit builds on this one; each save writes the whole
    // set.
    setData(next);
    // One signal wakes all the waiting saves; the first to run sets m_saving and the rest wait
    // again.
    while (self && m_saving) {
        auto finished = qCoro(this, &MemberNotificationPreferencesNotifier::saveFinished);
        co_await finished;
    }
    if (!self)
        co_return;
    m_saving = true;
    const std::shared_ptr<IMemberNotificationRepository> repo =
        ref().read(memberNotificationRepositoryProvider);
    std::optional<QString> failure;
    try {
        co_await repo->savePreferences(next);
    } catch (const std::exception &e) {
        failure = pagora::displayErrorText(e);
    }
    if (!self)
        co_return;
    // Cleared before saveFinished, or the woken saves would find it set and go back to waiting.
    // The signal follows a failure as well, so a failed save does not block the next.
    m_saving = false;
    if (failure) {
        VeskoNotification::error(*failure);
        MemberNotificationPreferences saved = m_saved;
        setData(saved);
    } else {
        // Moves forward only on success, so it stays the last set the backend delivered or
        // accepted.
        m_saved = next;
    }
    emit saveFinished();
}
