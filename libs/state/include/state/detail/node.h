#pragma once

// Internals of the state container: the dependency graph and the
// per-container store. Not for direct use.

#include "state/detail/key.h"
#include "state/lifetime.h"

#include <QObject>
#include <QtGlobal>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace pagora::state {

class Subscription;
class Override;

namespace detail {

enum class BuildReason {
    First,      // nothing kept
    Refresh,    // invalidate/refresh: the previous result stays visible
    Dependency, // a watched holder changed
};

template <class S> bool equalStates(const S &a, const S &b)
{
    if constexpr (std::equality_comparable<S>)
        return a == b;
    else
        return false;
}

class ContainerCore;

class NodeBase : public std::enable_shared_from_this<NodeBase> {
public:
    NodeBase(ContainerCore &core, Key key, Lifetime lifetime);
    virtual ~NodeBase();
    NodeBase(const NodeBase &) = delete;
    NodeBase &operator=(const NodeBase &) = delete;

    ContainerCore &core;
    const Key key;
    const Lifetime lifetime;

    quint64 generation = 0;
    bool built = false;
    bool dirty = false;
    BuildReason dirtyReason = BuildReason::Refresh;
    bool building = false;
    bool rebuildPending = false;
    bool disposed = false;

    // Holders this one watched during its current build; each filter tells
    // whether the watched part changed (no filter: every change counts).
    std::map<NodeBase *, std::vector<std::function<bool()>>> deps;
    std::set<NodeBase *> dependents;
    std::vector<std::function<void()>> disposeHooks;
    std::vector<Subscription> ownedSubscriptions;

    // Builds when never built or marked stale; throws on a dependency cycle.
    void ensureFresh();
    void rebuild(BuildReason reason);
    void invalidate();
    // Adds the edge dependent -> this.
    void addDependent(NodeBase &dependent, std::function<bool()> filter);
    bool hasWatchers() const { return hasListeners() || !dependents.empty(); }
    bool unused() const { return lifetime == Lifetime::AutoDispose && !hasWatchers() && !building; }

    virtual bool hasListeners() const = 0;
    virtual void removeListener(quint64 id) = 0;

    // Tears down: dispose hooks, owned subscriptions, edges to watched holders.
    void dispose();

protected:
    virtual void doBuild(BuildReason reason) = 0;
    // Tells listeners about a change made while building (once, after the build).
    virtual void flushDeferred() = 0;
    enum class Propagation {
        Everyone,     // a change: every dependent
        SelectedOnly, // an equal new state: dependents whose selected part changed
    };
    // Marks dependents stale or rebuilds them; called after every new state.
    void propagate(Propagation which = Propagation::Everyone);

private:
    void dependencyChanged();
    void runDisposeHooks();
};

class ContainerCore {
public:
    explicit ContainerCore(std::vector<Override> overrides);
    ~ContainerCore();

    const Override *findOverride(const Key &key) const;
    // Disposes the holder later on the event loop if it is still unused then.
    void scheduleDisposeCheck(const Key &key);
    void disposeIfUnused(const Key &key);
    void disposeAllUnused();
    std::vector<std::shared_ptr<NodeBase>> nodesOf(const void *def) const;
    std::shared_ptr<NodeBase> find(const Key &key) const;
    quint64 nextListenerId() { return ++m_listenerIds; }

    std::map<Key, std::shared_ptr<NodeBase>, KeyLess> nodes;
    bool tearingDown = false;

private:
    std::vector<Override> m_overrides;
    std::unique_ptr<QObject> m_context; // deferred disposal checks die with the core
    quint64 m_listenerIds = 0;
};

} // namespace detail
} // namespace pagora::state
