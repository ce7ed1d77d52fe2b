#pragma once

#include "features/admin/repositories/clearance_repository.h"

#include <memory>
#include <state/state.h>

// The three notifiers only hold a value; the clearance screen sets it with setState.
class ClearanceEligibilityQueryNotifier : public pagora::state::Notifier<QString> {
public:
    QString build() override { return QString(); }
};

class ClearanceFilterNotifier : public pagora::state::Notifier<QString> {
public:
    QString build() override { return QString(); }
};

class ClearanceStatusFilterNotifier : public pagora::state::Notifier<std::optional<ClearanceStatus>> {
public:
    std::optional<ClearanceStatus> build() override { return std::nullopt; }
};

extern const pagora::state::Provider<std::shared_ptr<ClearanceRepository>> clearanceRepositoryProvider;
extern const pagora::state::NotifierProvider<ClearanceEligibilityQueryNotifier>
    clearanceEligibilityQueryProvider;
// The look-up text as a Library ID, else as a profiles id; none for a blank text.
extern const pagora::state::FutureProvider<std::optional<ClearanceEligibility>> clearanceEligibilityProvider;
extern const pagora::state::NotifierProvider<ClearanceFilterNotifier> clearanceFilterProvider;
extern const pagora::state::NotifierProvider<ClearanceStatusFilterNotifier> clearanceStatusFilterProvider;
extern const pagora::state::FutureProvider<QList<ClearanceRecord>> clearanceRecordsProvider;
