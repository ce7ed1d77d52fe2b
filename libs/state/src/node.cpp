/*
 * Keeps a graph of state holders current: deps lists the nodes a build watched, dependents the
 * nodes watching this one. A change arrives through propagate or invalidate; a node with watchers
 * rebuilds at once, while one without is only marked dirty and rebuilt by ensureFresh on the next
 * read. Each rebuild and disposal raises the generation, which cuts off Refs of earlier builds.
 * Nodes that lose their last user are checked again from a zero timer, not inside the call that
 * released them.
 */
#include "state/detail/node.h"
#include "state/container.h"
#include "state/override.h"
#include "state/ref.h"
#include "state/subscription.h"

#include <QTimer>

namespace pagora::state {

void Subscription::close()
{
    if (m_id == 0)
        return;
    // Cleared first, so a second close, such as the destructor's, returns early.
    const quint64 id = std::exchange(m_id, 0);
    auto node = m_node.lock();
    m_node.reset();
    if (!node)
        return;
    node->removeListener(id);
    if (node->unused() && !node->core.tearingDown)
        node->core.scheduleDisposeCheck(node->key);
}

// The generation test rejects a Ref kept from an earlier build: one made at generation 3 throws
// once rebuild has moved the node to 4.
std::shared_ptr<detail::NodeBase> Ref::live() const
{
    auto node = m_node.lock();
    if (!node || node->disposed || node->generation != m_generation)
        throw Exception(QStringLiteral("State holder used after its build ended"));
    return node;
}

bool Ref::mounted() const
{
    auto node = m_node.lock();
    return node && !node->disposed && node->generation == m_generation;
}

void Ref::invalidateSelf() const
{
    live()->invalidate();
}

void Ref::onDispose(std::function<void()> hook) const
{
    live()->disposeHooks.push_back(std::move(hook));
}

Container::Container(std::vector<Override> overrides)
    : m_core(std::make_shared<detail::ContainerCore>(std::move(overrides)))
{
}

Container::~Container() = default;

void Container::disposeUnused()
{
    m_core->disposeAllUnused();
}

namespace detail {

NodeBase::NodeBase(ContainerCore &c, Key k, Lifetime l) : core(c), key(std::move(k)), lifetime(l) {}

NodeBase::~NodeBase() = default;

void NodeBase::ensureFresh()
{
    if (disposed)
        throw Exception(QStringLiteral("State holder was disposed"));
    if (building)
        throw Exception(QStringLiteral("Circular dependency between state holders"));
    if (!built)
        rebuild(BuildReason::First);
    else if (dirty)
        rebuild(dirtyReason);
}

void NodeBase::rebuild(BuildReason reason)
{
    if (disposed)
        return;
    // A node never builds inside its own build: the request is noted and served once at the end,
    // however many came in.
    if (building) {
        rebuildPending = true;
        return;
    }
    auto keep = shared_from_this();
    // Raised before the hooks run, so a Ref of the build that ends is already unmounted inside
    // them.
    ++generation;
    runDisposeHooks();
    // The build collects its dependencies anew, and the old set shows which ones it gave up. If it
    // watched A and B and now watches only A, B forgets this node below.
    auto oldDeps = std::move(deps);
    deps.clear();
    building = true;
    dirty = false;
    std::exception_ptr failure;
    try {
        doBuild(built ? reason : BuildReason::First);
    } catch (...) {
        failure = std::current_exception();
    }
    building = false;
    for (const auto &entry : oldDeps) {
        NodeBase *dep = entry.first;
        if (deps.count(dep))
            continue;
        dep->dependents.erase(this);
        if (dep->unused() && !core.tearingDown)
            core.scheduleDisposeCheck(dep->key);
    }
    // A failed build leaves the node dirty, so the next read tries again; a pending request is
    // dropped and the caller gets the exception.
    if (failure) {
        dirty = true;
        dirtyReason = BuildReason::Dependency;
        rebuildPending = false;
        std::rethrow_exception(failure);
    }
    built = true;
    flushDeferred();
    if (rebuildPending && !disposed) {
        rebuildPending = false;
        rebuild(BuildReason::Dependency);
    }
}

// A node already dirty keeps its reason, so Refresh never replaces a waiting Dependency;
// dependencyChanged does overwrite Refresh.
void NodeBase::invalidate()
{
    if (disposed || !built)
        return;
    if (building) {
        rebuildPending = true;
        return;
    }
    if (hasWatchers()) {
        rebuild(BuildReason::Refresh);
    } else if (!dirty) {
        dirty = true;
        dirtyReason = BuildReason::Refresh;
    }
}

void NodeBase::dependencyChanged()
{
    if (disposed)
        return;
    if (building) {
        rebuildPending = true;
        return;
    }
    if (hasWatchers()) {
        rebuild(BuildReason::Dependency);
    } else {
        dirty = true;
        dirtyReason = BuildReason::Dependency;
    }
}

void NodeBase::addDependent(NodeBase &dependent, std::function<bool()> filter)
{
    dependents.insert(&dependent);
    dependent.deps[this].push_back(std::move(filter));
}

void NodeBase::propagate(Propagation which)
{
    auto keep = shared_from_this();
    // A copy, since a dependent's rebuild edits the set. The count test then skips nodes that have
    // left it, without touching their pointers.
    const std::vector<NodeBase *> targets(dependents.begin(), dependents.end());
    for (NodeBase *dependent : targets) {
        if (!dependents.count(dependent))
            continue;
        auto it = dependent->deps.find(this);
        if (it == dependent->deps.end())
            continue;
        bool changed = false;
        // No early exit: a select filter also stores the part it has just seen, so each one must
        // run. An empty filter is a plain watch and reacts only to Propagation::Everyone.
        for (auto &filter : it->second) {
            if (filter ? filter() : which == Propagation::Everyone)
                changed = true;
        }
        if (changed)
            dependent->dependencyChanged();
    }
}

void NodeBase::runDisposeHooks()
{
    auto hooks = std::move(disposeHooks);
    disposeHooks.clear();
    auto subs = std::move(ownedSubscriptions);
    ownedSubscriptions.clear();
    for (auto &hook : hooks) {
        try {
            hook();
        } catch (...) {
            // a failing hook must not stop the others
        }
    }
    subs.clear();
}

void NodeBase::dispose()
{
    if (disposed)
        return;
    auto keep = shared_from_this();
    disposed = true;
    ++generation;
    runDisposeHooks();
    for (const auto &entry : deps) {
        NodeBase *dep = entry.first;
        dep->dependents.erase(this);
        if (!core.tearingDown && dep->unused())
            core.scheduleDisposeCheck(dep->key);
    }
    deps.clear();
    // The links are plain pointers, so both directions are cut before the node can be freed.
    for (NodeBase *dependent : dependents)
        dependent->deps.erase(this);
    dependents.clear();
}

ContainerCore::ContainerCore(std::vector<Override> overrides)
    : m_overrides(std::move(overrides)), m_context(std::make_unique<QObject>())
{
}

ContainerCore::~ContainerCore()
{
    tearingDown = true;
    // Destroying the context cancels the queued zero timers, whose lambdas hold this.
    m_context.reset();
    auto all = std::move(nodes);
    nodes.clear();
    // The local map keeps the nodes alive until the last one has unlinked itself.
    for (auto &entry : all)
        entry.second->dispose();
    all.clear();
}

// An override for the exact key wins over one for its whole family.
const Override *ContainerCore::findOverride(const Key &key) const
{
    for (const auto &ov : m_overrides) {
        if (!ov.wholeFamily() && sameKey(ov.key(), key))
            return &ov;
    }
    if (key.arg) {
        for (const auto &ov : m_overrides) {
            if (ov.wholeFamily() && ov.key().def == key.def)
                return &ov;
        }
    }
    return nullptr;
}

void ContainerCore::scheduleDisposeCheck(const Key &key)
{
    if (tearingDown || !m_context)
        return;
    // The key is looked up again when the timer fires, so a node in use again by then stays.
    QTimer::singleShot(0, m_context.get(), [this, key] { disposeIfUnused(key); });
}

void ContainerCore::disposeIfUnused(const Key &key)
{
    auto it = nodes.find(key);
    if (it == nodes.end() || !it->second->unused())
        return;
    auto node = it->second;
    nodes.erase(it);
    node->dispose();
}

// Repeats until a pass finds nothing: disposing A can leave B, which only A watched, unused for
// the next pass.
void ContainerCore::disposeAllUnused()
{
    bool again = true;
    while (again) {
        again = false;
        std::vector<Key> unusedKeys;
        for (const auto &entry : nodes) {
            if (entry.second->unused())
                unusedKeys.push_back(entry.first);
        }
        for (const auto &key : unusedKeys) {
            disposeIfUnused(key);
            again = true;
        }
    }
}

std::vector<std::shared_ptr<NodeBase>> ContainerCore::nodesOf(const void *def) const
{
    std::vector<std::shared_ptr<NodeBase>> out;
    for (const auto &entry : nodes) {
        if (entry.first.def == def)
            out.push_back(entry.second);
    }
    return out;
}

std::shared_ptr<NodeBase> ContainerCore::find(const Key &key) const
{
    auto it = nodes.find(key);
    return it == nodes.end() ? nullptr : it->second;
}

} // namespace detail
} // namespace pagora::state
