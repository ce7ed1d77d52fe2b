#pragma once

#include "features/member/models/member_profile_state.h"
#include "features/member/repositories/member_profile_repository.h"

#include <QCoroTask>
#include <state/state.h>

extern const pagora::state::Provider<std::shared_ptr<MemberProfileRepository>>
    memberProfileRepositoryProvider;

// The signed-in member's charges and clearance check; rebuilt (from loading) when the signed-in
// profile changes. Only the latest-started load writes the state.
class MemberProfileNotifier : public pagora::state::Notifier<MemberProfileState> {
public:
    static inline const QString notAuthenticated = QStringLiteral("User not authenticated");
    static inline const QString offlineText =
        QStringLiteral("Could not refresh account records. Showing offline data.");
    static inline const QString unavailablePrefix = QStringLiteral("Could not load account details: ");

    MemberProfileState build() override;
    QCoro::Task<void> loadProfileData(bool forceRefresh = false);
    QCoro::Task<void> refresh() { return loadProfileData(true); }

private:
    quint64 m_generation = 0;
};

extern const pagora::state::NotifierProvider<MemberProfileNotifier> memberProfileProvider;
