#pragma once

#include "features/member/models/member_explore_models.h"
#include "features/member/models/member_home_models.h"
#include "features/member/repositories/member_home_repository.h"

#include <QDateTime>
#include <functional>
#include <state/state.h>

// The member portal's one repository, for the run (a new client gives a new one).
extern const pagora::state::Provider<std::shared_ptr<MemberHomeRepository>> memberHomeRepositoryProvider;

// The home tab's state: live status, day strip and the two title rows. Loads at creation.
class MemberHomeNotifier : public pagora::state::Notifier<MemberHomeState> {
public:
    using Clock = std::function<QDateTime()>;
    explicit MemberHomeNotifier(Clock clock = {}) : m_clock(std::move(clock)) {}

    MemberHomeState build() override;
    QCoro::Task<void> loadHomeData(bool forceRefresh = false);
    // From the sessions of the last load; fetches nothing.
    void refreshLiveStatus();
    // The start of that local day.
    void selectDate(const QDateTime &date);

private:
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    Clock m_clock;
    QList<LibrarySessionItem> m_sessions;
};

extern const pagora::state::NotifierProvider<MemberHomeNotifier> memberHomeProvider;

// The explore tab's category, for the run.
class MemberExploreFilterNotifier : public pagora::state::Notifier<MemberExploreFilter> {
public:
    MemberExploreFilter build() override { return {}; }
    // A repeat of the current category changes nothing.
    void selectCategory(const std::optional<QString> &categoryId);
};

extern const pagora::state::NotifierProvider<MemberExploreFilterNotifier> memberExploreFilterProvider;

// The explore tab's titles of the current category, page by page, for the run. A first-page
// load supersedes every earlier load; a next page waits for nothing and is refused while any
// load runs.
class MemberExploreBooksNotifier : public pagora::state::Notifier<MemberExploreBooksState> {
public:
    MemberExploreBooksState build() override;
    QCoro::Task<void> loadFirstPage(bool forceRefresh = false);
    QCoro::Task<void> loadNextPage();
    QCoro::Task<void> refresh() { return loadFirstPage(true); }

    int requestToken() const { return m_requestToken; }

private:
    int m_requestToken = 0;
    bool m_firstPageInFlight = false;
};

extern const pagora::state::NotifierProvider<MemberExploreBooksNotifier> memberExploreBooksProvider;

// The rail's categories, read once per run.
extern const pagora::state::FutureProvider<QList<Category>> memberExploreCategoriesProvider;

// The member search's copies per trimmed text (page 0 of 30), while watched.
extern const pagora::state::FutureProviderFamily<BookCatalogueResult, QString> memberCatalogSearchProvider;

// Fast Reserve's titles per text as typed (the first explore page of the trimmed text), while
// watched.
extern const pagora::state::FutureProviderFamily<QList<BookTitle>, QString> memberQuickReserveSearchProvider;
