#pragma once

// Ref: what a build function and a notifier use to reach the container.

#include "async/exception.h"
#include "state/detail/node.h"
#include "state/subscription.h"

#include <QString>

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace pagora::state {

// Anything the container can hold: has a State, a Node type and obtain().
template <class P>
concept ProviderLike = requires(const P &p, detail::ContainerCore &core)
{
    typename P::State;
    typename P::Node;
    {
        p.obtain(core)
        } -> std::same_as<std::shared_ptr<typename P::Node>>;
};

template <class P>
concept NotifierProviderLike = ProviderLike<P> && requires
{
    typename P::NotifierType;
};

template <class F>
concept FamilyLike = requires(const F &f)
{
    {
        f.familyDef()
        } -> std::same_as<const void *>;
};

// Access to the container from inside a build function or a notifier. A cheap
// handle: copy it freely. It belongs to one build of one holder: once that
// holder rebuilt or was disposed, mounted() is false and watch/read/listen throw
// (so a superseded computation cannot touch the container).
class Ref {
public:
    Ref() = default;
    Ref(std::weak_ptr<detail::NodeBase> node, quint64 generation)
        : m_node(std::move(node)), m_generation(generation)
    {
    }

    // Value of p; a change of p rebuilds this holder.
    template <ProviderLike P> typename P::State watch(const P &p) const;
    // Part of p chosen by select; only a change of that part rebuilds this holder.
    template <ProviderLike P, class F>
    auto watch(const P &p, F select) const
        -> std::decay_t<std::invoke_result_t<F, const typename P::State &>>;
    // Value of p without depending on it.
    template <ProviderLike P> typename P::State read(const P &p) const;
    // Calls onChange(previous, next) on every change of p until this holder
    // rebuilds or is disposed.
    template <ProviderLike P, class F> void listen(const P &p, F onChange) const;
    // The notifier of a notifier holder (no dependency).
    template <NotifierProviderLike P> typename P::NotifierType &notifier(const P &p) const;
    template <class P> void invalidate(const P &p) const;
    // Recomputes this holder (later build, same as invalidate from outside).
    void invalidateSelf() const;
    // Runs when this build ends: at a rebuild or at disposal.
    void onDispose(std::function<void()> hook) const;
    bool mounted() const;

private:
    std::shared_ptr<detail::NodeBase> live() const;
    std::weak_ptr<detail::NodeBase> m_node;
    quint64 m_generation = 0;
};

namespace detail {

template <class P> void invalidateIn(ContainerCore &core, const P &p)
{
    if constexpr (FamilyLike<P>) {
        for (const auto &node : core.nodesOf(p.familyDef()))
            node->invalidate();
    } else {
        if (auto node = core.find(p.key()))
            node->invalidate();
    }
}

template <ProviderLike P> typename P::State readIn(ContainerCore &core, const P &p)
{
    auto node = p.obtain(core);
    node->ensureFresh();
    typename P::State value = node->stateRef();
    if (node->unused())
        core.scheduleDisposeCheck(node->key);
    return value;
}

} // namespace detail

template <ProviderLike P> typename P::State Ref::watch(const P &p) const
{
    auto self = live();
    auto node = p.obtain(self->core);
    if (node.get() == self.get())
        throw Exception(QStringLiteral("A state holder cannot watch itself"));
    node->ensureFresh();
    node->addDependent(*self, {});
    return node->stateRef();
}

template <ProviderLike P, class F>
auto Ref::watch(const P &p, F select) const
    -> std::decay_t<std::invoke_result_t<F, const typename P::State &>>
{
    using R = std::decay_t<std::invoke_result_t<F, const typename P::State &>>;
    auto self = live();
    auto node = p.obtain(self->core);
    if (node.get() == self.get())
        throw Exception(QStringLiteral("A state holder cannot watch itself"));
    node->ensureFresh();
    auto last = std::make_shared<R>(select(node->stateRef()));
    std::weak_ptr<typename P::Node> weak = node;
    node->addDependent(*self, [weak, last, select]() mutable {
        auto n = weak.lock();
        if (!n || !n->hasState())
            return true;
        R now = select(n->stateRef());
        const bool changed = !detail::equalStates(now, *last);
        *last = std::move(now);
        return changed;
    });
    return *last;
}

template <ProviderLike P> typename P::State Ref::read(const P &p) const
{
    return detail::readIn(live()->core, p);
}

template <ProviderLike P, class F> void Ref::listen(const P &p, F onChange) const
{
    auto self = live();
    auto node = p.obtain(self->core);
    node->ensureFresh();
    const quint64 id = node->addListener(std::move(onChange));
    self->ownedSubscriptions.emplace_back(node, id);
}

template <NotifierProviderLike P> typename P::NotifierType &Ref::notifier(const P &p) const
{
    auto self = live();
    return p.obtain(self->core)->notifier();
}

template <class P> void Ref::invalidate(const P &p) const
{
    detail::invalidateIn(live()->core, p);
}

} // namespace pagora::state
