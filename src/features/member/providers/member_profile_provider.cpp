/*
 * Loads the signed-in member's charges and clearance check into one state, and keeps older data on
 * show when a refresh fails. build() returns a blank state and queues loadProfileData(), which
 * starts both repository reads, awaits them in turn and merges what arrived. m_generation links
 * the two: a rebuild or a newer load raises it, and a load that finds its own number outdated
 * after its reads writes nothing more.
 */
#include "features/member/providers/member_profile_provider.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/app_cache_service.h"
#include "core/services/backend_client_provider.h"
#include "features/admin/providers/clearance_provider.h"
#include "features/auth/providers/auth_notifier.h"

#include <QPointer>
#include <QTimer>

using pagora::state::Ref;

const pagora::state::Provider<std::shared_ptr<MemberProfileRepository>>
    memberProfileRepositoryProvider([](const Ref &ref) -> std::shared_ptr<MemberProfileRepository> {
        return std::make_shared<SupabaseMemberProfileRepository>(ref.watch(supabaseClientProvider),
                                                                 ref.watch(clearanceRepositoryProvider),
                                                                 &AppCacheService::instance());
    });

const pagora::state::NotifierProvider<MemberProfileNotifier> memberProfileProvider;

MemberProfileState MemberProfileNotifier::build()
{
    // Selects the profile id alone, so a change of member restarts the notifier but other changes
    // of the auth state need not.
    ref().watch(authProvider, [](const AuthState &s) { return s.profile ? s.profile->id : QString(); });
    // Outdates loads begun for the previous member, whose late results then fail the check after
    // the reads.
    ++m_generation;
    QPointer<MemberProfileNotifier> self(this);
    // loadProfileData() works on state(), so it waits for the event loop, by when build() has
    // returned that state.
    QTimer::singleShot(0, this, [self] {
        if (self)
            pagora::detach(self->loadProfileData(false));
    });
    return MemberProfileState{};
}

QCoro::Task<void> MemberProfileNotifier::loadProfileData(bool forceRefresh)
{
    QPointer<MemberProfileNotifier> self(this);
    const AuthState auth = ref().read(authProvider);
    if (!auth.profile || auth.profile->id.isEmpty()) {
        update([](MemberProfileState s) {
            s.isLoading = false;
            s.errorMessage = notAuthenticated;
            return s;
        });
        co_return;
    }
    const QString memberId = auth.profile->id;
    const quint64 generation = ++m_generation;
    const bool hadData = state().chargesLoaded || state().clearanceEligibility.has_value();
    if (!hadData) {
        update([](MemberProfileState s) {
            s.isLoading = true;
            s.errorMessage.reset();
            return s;
        });
    }

    std::optional<QList<ChargeItem>> charges;
    std::optional<ClearanceEligibility> eligibility;
    std::optional<QString> failure;
    try {
        const std::shared_ptr<MemberProfileRepository> repository =
            ref().read(memberProfileRepositoryProvider);
        QCoro::Task<QList<ChargeItem>> chargesRead = repository->fetchMemberCharges(memberId, forceRefresh);
        QCoro::Task<std::optional<ClearanceEligibility>> clearanceRead =
            repository->fetchMemberClearance(memberId);
        // Caught separately so that clearanceRead is still awaited, and its result kept, when the
        // charges fail.
        try {
            charges = co_await chargesRead;
        } catch (const std::exception &e) {
            failure = pagora::displayErrorText(e);
        }
        eligibility = co_await clearanceRead;
        // An empty result counts as a failure too, but does not replace the charges' error.
        if (!eligibility && !failure)
            failure = QStringLiteral("the clearance check failed.");
    } catch (const std::exception &e) {
        failure = pagora::displayErrorText(e);
    }
    // self is tested first, because m_generation cannot be read once the notifier is gone.
    if (!self || generation != m_generation)
        co_return;
    update([&](MemberProfileState s) {
        s.isLoading = false;
        // Parts that failed keep their old value. If charges arrive but clearance fails, an
        // earlier clearance gives offlineText; without one the message is unavailablePrefix plus
        // the cause.
        if (charges) {
            s.charges = *charges;
            s.chargesLoaded = true;
        }
        if (eligibility)
            s.clearanceEligibility = eligibility;
        if (!failure)
            s.errorMessage.reset();
        else if (s.chargesLoaded && s.clearanceEligibility)
            s.errorMessage = offlineText;
        else
            s.errorMessage = unavailablePrefix + *failure;
        return s;
    });
}
