/*
 * Holds the charge list's filter and declares the providers that read it. Each setter copies the
 * current filter with one part replaced, so search text, status and type add up instead of
 * displacing each other.
 */
#pragma once

#include "features/admin/repositories/charges_repository.h"

#include <state/state.h>

// The staff list's query; every setter replaces the filter and so notifies, also with an equal value.
class ChargeFilterNotifier : public pagora::state::Notifier<ChargeFilter> {
public:
    ChargeFilter build() override { return ChargeFilter(); }
    void setSearchQuery(const QString &query) { setState(state().copyWith(query)); }
    void setStatus(std::optional<ChargeStatus> status)
    {
        // The function wrapper separates "set to none" from "not given": setStatus(std::nullopt)
        // passes a function returning none, which clears the status.
        setState(state().copyWith(std::nullopt, [status] { return status; }));
    }
    void setTypeFilter(std::optional<QString> type)
    {
        // The empty {} leaves the status alone.
        setState(state().copyWith(std::nullopt, {}, [type] { return type; }));
    }
};

extern const pagora::state::Provider<std::shared_ptr<ChargesRepository>> chargesRepositoryProvider;
extern const pagora::state::NotifierProvider<ChargeFilterNotifier> chargesFilterProvider;
extern const pagora::state::FutureProvider<QList<ChargeItem>> chargesListProvider;
extern const pagora::state::FutureProvider<ChargesSummary> chargesSummaryProvider;
