#pragma once

#include "features/admin/repositories/circulation_repository.h"

#include <memory>
#include <state/state.h>

// The desk's loans query; every setter replaces the filter and so notifies, also with an equal value.
class LoanFilterNotifier : public pagora::state::Notifier<LoanFilter> {
public:
    LoanFilter build() override { return LoanFilter(); }
    void setStatus(std::optional<LoanStatus> status)
    {
        setState(state().copyWith(std::nullopt, status, !status, 0));
    }
    void setSearchQuery(const QString &query) { setState(state().copyWith(query, std::nullopt, false, 0)); }
    void setPage(int page) { setState(state().copyWith(std::nullopt, std::nullopt, false, page)); }
    void reset() { setState(build()); }
};

// The desk's reservations query, as LoanFilterNotifier; it starts on every status.
class ReservationFilterNotifier : public pagora::state::Notifier<ReservationFilter> {
public:
    ReservationFilter build() override { return ReservationFilter(); }
    void setStatus(std::optional<ReservationStatus> status)
    {
        setState(state().copyWith(std::nullopt, status, !status, 0));
    }
    void setSearchQuery(const QString &query) { setState(state().copyWith(query, std::nullopt, false, 0)); }
    void setPage(int page) { setState(state().copyWith(std::nullopt, std::nullopt, false, page)); }
    void reset() { setState(build()); }
};

// All kept for the rest of the run.
extern const pagora::state::Provider<std::shared_ptr<CirculationRepository>> circulationRepositoryProvider;
extern const pagora::state::NotifierProvider<LoanFilterNotifier> loanFilterProvider;
extern const pagora::state::FutureProvider<LoansResult> loansListProvider;
extern const pagora::state::NotifierProvider<ReservationFilterNotifier> reservationFilterProvider;
extern const pagora::state::FutureProvider<ReservationsResult> reservationsListProvider;
extern const pagora::state::FutureProvider<CirculationSummary> circulationSummaryProvider;
