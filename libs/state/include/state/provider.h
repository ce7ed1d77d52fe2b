#pragma once

// Plain and asynchronous holders:
//
//   inline const auto counterProvider = Provider<int>([](const Ref &) { return 0; });
//   inline const auto booksProvider = FutureProvider<QList<Book>>(
//       [](const Ref &ref) -> QCoro::Task<QList<Book>> { co_return co_await ref.watch(repoProvider)->fetch();
//       });

#include "async/exception.h"
#include "state/async_value.h"
#include "state/detail/holder_def.h"
#include "state/detail/provider_nodes.h"
#include "state/lifetime.h"
#include "state/override.h"
#include "state/ref.h"

#include <QCoroTask>

#include <coroutine>
#include <memory>
#include <type_traits>
#include <utility>

namespace pagora::state {

// A value computed synchronously from other holders.
template <class T> class Provider : public detail::HolderDef<detail::ProviderNode<T>, detail::SyncBuild<T>> {
    using Base = detail::HolderDef<detail::ProviderNode<T>, detail::SyncBuild<T>>;

public:
    using State = T;
    using typename Base::Node;
    using typename Base::Recipe;

    template <class F>
    requires std::is_invocable_r_v<T, F &, const Ref &>
    explicit Provider(F build, Lifetime lifetime = Lifetime::KeepAlive)
        : Base(Recipe(std::move(build)), lifetime)
    {
    }

    Override overrideWithValue(T value) const
    {
        return overrideWith([value = std::move(value)](const Ref &) { return value; });
    }
    template <class F>
    requires std::is_invocable_r_v<T, F &, const Ref &> Override overrideWith(F build)
    const { return this->overrideRecipe(Recipe(std::move(build))); }

private:
    template <class, class, class, class> friend class detail::FamilyBase;
    explicit Provider(std::shared_ptr<const detail::Spec<Recipe>> spec) : Base(std::move(spec)) {}
};

// An AsyncValue<T> computed by a coroutine. Invalidation keeps the previous
// result visible while the new computation runs (isRefreshing); a change of a
// watched holder starts a computation that shows as loading (isReloading).
// The result of a superseded computation is dropped.
//
// The build function may take `const Ref &` or `Ref`: the Ref outlives the
// coroutine. Captures of the build lambda stay valid for the whole computation.
template <class T>
class FutureProvider : public detail::HolderDef<detail::FutureNode<T>, detail::AsyncBuild<T>> {
    using Base = detail::HolderDef<detail::FutureNode<T>, detail::AsyncBuild<T>>;

public:
    using State = AsyncValue<T>;
    using typename Base::Node;
    using typename Base::Recipe;

    template <class F>
    requires std::is_invocable_r_v<QCoro::Task<T>, F &, const Ref &> explicit FutureProvider(
        F build, Lifetime lifetime = Lifetime::KeepAlive)
        : Base(Recipe(std::move(build)), lifetime)
    {
    }

    // Fixed state for tests: data, error, or (a loading value) never completing.
    Override overrideWithValue(AsyncValue<T> value) const
    {
        return this->overrideRecipe([value](const Ref &) -> QCoro::Task<T> { return fixedTask(value); });
    }
    Override overrideWithData(T value) const
    {
        return overrideWithValue(AsyncValue<T>::data(std::move(value)));
    }
    template <class F>
    requires std::is_invocable_r_v<QCoro::Task<T>, F &, const Ref &> Override overrideWith(F build) const
    {
        return this->overrideRecipe(Recipe(std::move(build)));
    }

private:
    template <class, class, class, class> friend class detail::FamilyBase;
    explicit FutureProvider(std::shared_ptr<const detail::Spec<Recipe>> spec) : Base(std::move(spec)) {}

    // Completes with the value, fails with the error, or never completes (loading).
    static QCoro::Task<T> fixedTask(AsyncValue<T> value)
    {
        if (value.hasError() && !value.isLoading())
            value.rethrow();
        if (value.hasValue() && !value.isLoading())
            co_return value.value();
        co_await neverTask();
        throw Exception(QStringLiteral("unreachable"));
    }
    static QCoro::Task<> neverTask();
};

template <class T> QCoro::Task<> FutureProvider<T>::neverTask()
{
    // Suspends forever: the frame is released with its awaiting task.
    struct Never {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };
    Never never;
    co_await never;
}

} // namespace pagora::state
