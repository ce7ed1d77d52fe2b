#pragma once

// Notifiers: holder logic in a class, with methods that change its state.

#include "async/exception.h"
#include "state/async_value.h"
#include "state/detail/notifier_holder.h"
#include "state/lifetime.h"
#include "state/ref.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

namespace pagora::state {

class NotifierBase : public QObject {
public:
    NotifierBase() = default;
    ~NotifierBase() override = default;

protected:
    // Access to the container; valid from the first build on.
    const Ref &ref() const { return m_ref; }
    // False once the holder was disposed (or before the first build).
    bool mounted() const { return !m_node.expired() && m_ref.mounted(); }

private:
    template <class, class> friend class detail::NotifierNode;
    template <class, class> friend class detail::AsyncNotifierNode;
    template <class> friend class Notifier;
    template <class> friend class AsyncNotifier;
    std::weak_ptr<detail::NodeBase> m_node;
    Ref m_ref;
};

// Holder logic with a synchronous state S. build() gives the initial state (and
// runs again after invalidation or a change of what it watched; the notifier
// object stays the same). Methods change the state with setState.
//
// A coroutine method that may outlive the container should check a
// QPointer<Self>(this) after each co_await.
template <class S> class Notifier : public NotifierBase {
public:
    using State = S; // the holder's state: NotifierProvider<N> takes it from here
    using StateType = S;
    virtual S build() = 0;

    // Current state; throws before the first build finished.
    const S &state() const
    {
        auto node = m_node.lock();
        if (!node)
            throw Exception(QStringLiteral("Notifier is not attached"));
        return static_cast<detail::ValueNode<S> &>(*node).stateRef();
    }
    bool hasState() const
    {
        auto node = m_node.lock();
        return node && static_cast<detail::ValueNode<S> &>(*node).hasState();
    }
    // Stores the state; watchers hear of it only when it differs from the previous one.
    void setState(S next)
    {
        if (auto node = m_node.lock())
            static_cast<detail::ValueNode<S> &>(*node).setState(std::move(next));
    }
    template <class F> void update(F &&f) { setState(std::forward<F>(f)(state())); }
};

// Holder logic with an asynchronous state: build() is a coroutine giving the
// first data; methods set AsyncValue states themselves.
template <class S> class AsyncNotifier : public NotifierBase {
public:
    using State = AsyncValue<S>; // the holder's state
    using StateType = AsyncValue<S>;
    virtual QCoro::Task<S> build() = 0;

    const AsyncValue<S> &state() const
    {
        auto node = m_node.lock();
        if (!node)
            throw Exception(QStringLiteral("Notifier is not attached"));
        return static_cast<detail::ValueNode<AsyncValue<S>> &>(*node).stateRef();
    }
    void setState(AsyncValue<S> next)
    {
        if (auto node = m_node.lock())
            static_cast<detail::ValueNode<AsyncValue<S>> &>(*node).setState(std::move(next));
    }
    void setData(S value) { setState(AsyncValue<S>::data(std::move(value))); }
};

namespace detail {

// The S of the Notifier<S> (or AsyncNotifier<S>) that N derives from.
template <class S> std::type_identity<S> notifierStateOf(const Notifier<S> *);
template <class S> std::type_identity<S> asyncNotifierDataOf(const AsyncNotifier<S> *);
template <class N>
using NotifierStateOf = typename decltype(notifierStateOf(static_cast<const N *>(nullptr)))::type;
template <class N>
using AsyncNotifierDataOf = typename decltype(asyncNotifierDataOf(static_cast<const N *>(nullptr)))::type;

} // namespace detail

// Holder of a Notifier N; its state is N's: NotifierProvider<AuthNotifier>.
// Default: N is default-constructed. NotifierProvider<N, S> names the same type
// (older spelling); S must then be N's state.
template <class N, class S = detail::NotifierStateOf<N>>
class NotifierProvider : public detail::NotifierHolderDef<N, S, detail::NotifierNode<N, S>> {
    static_assert(std::is_same_v<S, detail::NotifierStateOf<N>>,
                  "NotifierProvider<N, S>: S is not the state of N; write NotifierProvider<N>");
    using Base = detail::NotifierHolderDef<N, S, detail::NotifierNode<N, S>>;

public:
    using Base::Base;

private:
    template <class, class, class, class> friend class detail::FamilyBase;
    explicit NotifierProvider(std::shared_ptr<const detail::Spec<typename Base::Recipe>> spec)
        : Base(std::move(spec))
    {
    }
};

// Holder of an AsyncNotifier<S> N, state AsyncValue<S>: AsyncNotifierProvider<N>.
// AsyncNotifierProvider<N, S> names the same type (older spelling).
template <class N, class S = detail::AsyncNotifierDataOf<N>>
class AsyncNotifierProvider
    : public detail::NotifierHolderDef<N, AsyncValue<S>, detail::AsyncNotifierNode<N, S>> {
    static_assert(
        std::is_same_v<S, detail::AsyncNotifierDataOf<N>>,
        "AsyncNotifierProvider<N, S>: N is not an AsyncNotifier<S>; write AsyncNotifierProvider<N>");

public:
    using detail::NotifierHolderDef<N, AsyncValue<S>, detail::AsyncNotifierNode<N, S>>::NotifierHolderDef;
};

} // namespace pagora::state
