#pragma once

#include "state/detail/node.h"
#include "state/override.h"
#include "state/ref.h"
#include "state/subscription.h"

#include <concepts>
#include <memory>
#include <vector>

namespace pagora::state {

// Owns the holders. The program has one; a test makes its own, with overrides.
class Container {
public:
    explicit Container(std::vector<Override> overrides = {});
    ~Container(); // disposes every holder
    Container(const Container &) = delete;
    Container &operator=(const Container &) = delete;

    // Current value (creates and builds the holder when needed). An auto-dispose
    // holder that nothing watches is dropped afterwards on the event loop.
    template <ProviderLike P> typename P::State read(const P &p);

    // Calls onValue(value) now and after every change until the subscription closes.
    template <ProviderLike P, class F>
    requires std::invocable<F &, const typename P::State &> Subscription watch(const P &p, F onValue);

    // Calls onChange(previous, next) after every change until the subscription closes.
    template <ProviderLike P, class F>
    requires std::invocable<F &, const typename P::State &, const typename P::State &>
        Subscription listen(const P &p, F onChange);

    // The notifier of a notifier holder; valid while the holder lives.
    template <NotifierProviderLike P> typename P::NotifierType &notifier(const P &p);

    // Marks the holder (or every member of a family) for recomputation: at once
    // when something watches it, otherwise at its next read.
    template <class P> void invalidate(const P &p);

    // Invalidates and reads.
    template <ProviderLike P> typename P::State refresh(const P &p);

    // Whether the holder currently exists in this container.
    template <ProviderLike P> bool exists(const P &p) const;

    // Drops now every auto-dispose holder that nothing watches.
    void disposeUnused();

    detail::ContainerCore &core() { return *m_core; }

private:
    std::shared_ptr<detail::ContainerCore> m_core;
};

template <ProviderLike P> typename P::State Container::read(const P &p)
{
    return detail::readIn(*m_core, p);
}

template <ProviderLike P, class F>
requires std::invocable<F &, const typename P::State &> Subscription Container::watch(const P &p, F onValue)
{
    auto node = p.obtain(*m_core);
    node->ensureFresh();
    auto fn = std::make_shared<F>(std::move(onValue));
    const quint64 id =
        node->addListener([fn](const typename P::State &, const typename P::State &next) { (*fn)(next); });
    Subscription sub(node, id);
    (*fn)(node->stateRef());
    return sub;
}

template <ProviderLike P, class F>
requires std::invocable<F &, const typename P::State &, const typename P::State &>
    Subscription Container::listen(const P &p, F onChange)
{
    auto node = p.obtain(*m_core);
    node->ensureFresh();
    const quint64 id = node->addListener(std::move(onChange));
    return Subscription(node, id);
}

template <NotifierProviderLike P> typename P::NotifierType &Container::notifier(const P &p)
{
    auto node = p.obtain(*m_core);
    auto &n = node->notifier();
    if (node->unused())
        m_core->scheduleDisposeCheck(node->key);
    return n;
}

template <class P> void Container::invalidate(const P &p)
{
    detail::invalidateIn(*m_core, p);
}

template <ProviderLike P> typename P::State Container::refresh(const P &p)
{
    invalidate(p);
    return read(p);
}

template <ProviderLike P> bool Container::exists(const P &p) const
{
    auto node = m_core->find(p.key());
    return node && !node->disposed;
}

} // namespace pagora::state
