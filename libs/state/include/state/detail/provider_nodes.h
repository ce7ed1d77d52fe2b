/*
 * Computes a holder's state from a build function: the plain node stores the returned value, while
 * the asynchronous one stores a loading state and lets a coroutine store data or an error later.
 * The generation taken at the start ties a result to the build that asked for it.
 */
#pragma once

// Nodes of the plain and the asynchronous holder, and the driver of an
// asynchronous computation.

#include "state/async_value.h"
#include "state/detail/holder_def.h"
#include "state/detail/value_node.h"
#include "state/ref.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <utility>

namespace pagora::state::detail {

template <class T> class ProviderNode final : public ValueNode<T> {
public:
    ProviderNode(ContainerCore &core, Key key, Lifetime lifetime, SyncBuild<T> build)
        : ValueNode<T>(core, std::move(key), lifetime), m_build(std::move(build))
    {
    }

protected:
    void doBuild(BuildReason) override
    {
        Ref ref(this->weak_from_this(), this->generation);
        this->setState(m_build(ref));
    }

private:
    SyncBuild<T> m_build;
};

// Takes build by value, so the callable and its captures live in the coroutine frame until the
// task ends.
template <class T>
QCoro::Task<> driveAsync(std::weak_ptr<ValueNode<AsyncValue<T>>> weak, AsyncBuild<T> build, Ref ref,
                         quint64 generation)
{
    std::optional<AsyncValue<T>> result;
    try {
        // Called inside the try, so a throw before any task is returned also becomes an error
        // state.
        QCoro::Task<T> task = build(ref);
        T value = co_await task;
        result = AsyncValue<T>::data(std::move(value));
    } catch (...) {
        result = AsyncValue<T>::error(std::current_exception());
    }
    // Locked only after the await, so a pending computation does not keep the node alive. A result
    // started at generation 3 is dropped if the node has reached 4.
    auto node = weak.lock();
    if (!node || node->disposed || node->dirty || node->generation != generation)
        co_return; // superseded (also by an invalidation waiting for the next read) or gone: dropped
    node->setState(std::move(*result));
}

template <class T> void startAsync(ValueNode<AsyncValue<T>> &node, BuildReason reason, AsyncBuild<T> build)
{
    AsyncValue<T> loading;
    if (node.hasState() && reason != BuildReason::First)
        loading = AsyncValue<T>().asLoadingFrom(node.stateRef(), reason == BuildReason::Refresh);
    // Must come before driveAsync: a QCoro task starts at once, and loading would overwrite the
    // data of a build that never suspends.
    node.setState(loading);
    auto weak = std::static_pointer_cast<ValueNode<AsyncValue<T>>>(node.shared_from_this());
    auto task =
        driveAsync<T>(weak, std::move(build), Ref(node.weak_from_this(), node.generation), node.generation);
    Q_UNUSED(task); // runs on by itself
}

template <class T> class FutureNode final : public ValueNode<AsyncValue<T>> {
public:
    FutureNode(ContainerCore &core, Key key, Lifetime lifetime, AsyncBuild<T> build)
        : ValueNode<AsyncValue<T>>(core, std::move(key), lifetime), m_build(std::move(build))
    {
    }

protected:
    void doBuild(BuildReason reason) override { startAsync<T>(*this, reason, m_build); }

private:
    AsyncBuild<T> m_build;
};

} // namespace pagora::state::detail
