#pragma once

// Reactive state container.
//
// Holders are global definitions (providers) whose values live in a Container:
//
//   inline const auto counterProvider = pagora::state::Provider<int>([](const Ref &) { return 0; });
//   inline const auto booksProvider = pagora::state::FutureProvider<QList<Book>>(
//       [](const Ref &ref) -> QCoro::Task<QList<Book>> { co_return co_await ref.watch(repoProvider)->fetch();
//       });
//   inline const auto authProvider = pagora::state::NotifierProvider<AuthNotifier, AuthState>();
//
// A holder is created on first read, computed by its build function (which may
// watch other holders: a change of those rebuilds it), and tells its watchers
// only of real changes (operator== when the type has one, otherwise every new
// value counts). Everything runs on one thread (the GUI thread).

#include "async/exception.h"
#include "state/async_value.h"
#include "state/detail/node.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <concepts>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace pagora::state {

class Ref;
class Container;

// RAII handle of a watch/listen: closing (or destroying) it stops the callbacks,
// and an auto-dispose holder with no watcher left is dropped.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::NodeBase> node, quint64 id) : m_node(std::move(node)), m_id(id) {}
    Subscription(Subscription &&other) noexcept { *this = std::move(other); }
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            close();
            m_node = std::move(other.m_node);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { close(); }

    void close();
    bool active() const { return m_id != 0 && !m_node.expired(); }

private:
    std::weak_ptr<detail::NodeBase> m_node;
    quint64 m_id = 0;
};

// Replacement of a holder in one container (tests): made by a provider's
// overrideWith... functions and passed to Container's constructor.
class Override {
public:
    Override(detail::Key key, bool wholeFamily, std::shared_ptr<const void> recipe)
        : m_key(std::move(key)), m_wholeFamily(wholeFamily), m_recipe(std::move(recipe))
    {
    }
    const detail::Key &key() const { return m_key; }
    bool wholeFamily() const { return m_wholeFamily; }
    const void *recipe() const { return m_recipe.get(); }

private:
    detail::Key m_key;
    bool m_wholeFamily;
    std::shared_ptr<const void> m_recipe;
};

namespace detail {

// A holder whose state is a value of S.
template <class S> class ValueNode : public NodeBase {
public:
    using NodeBase::NodeBase;
    using Listener = std::function<void(const S &previous, const S &next)>;

    bool hasState() const { return m_state.has_value(); }
    const S &stateRef() const
    {
        if (!m_state)
            throw Exception(QStringLiteral("State holder has no value yet"));
        return *m_state;
    }

    // Stores every new state; watchers hear of it only when it differs from the
    // previous one. An equal state still reaches selected watches (its other parts
    // may have changed, e.g. a type compared by id only).
    void setState(S next)
    {
        if (disposed)
            return;
        if (building) {
            if (!m_deferred && m_state)
                m_beforeBuild = m_state;
            m_deferred = true;
            m_state = std::move(next);
            return;
        }
        std::optional<S> previous = std::move(m_state);
        m_state = std::move(next);
        if (previous)
            changedFrom(*previous);
    }

    quint64 addListener(Listener listener)
    {
        const quint64 id = core.nextListenerId();
        m_listeners.push_back({id, std::make_shared<Listener>(std::move(listener))});
        return id;
    }
    bool hasListeners() const override { return !m_listeners.empty(); }
    void removeListener(quint64 id) override
    {
        std::erase_if(m_listeners, [id](const auto &l) { return l.first == id; });
    }

protected:
    void flushDeferred() override
    {
        if (!m_deferred)
            return;
        m_deferred = false;
        std::optional<S> before = std::exchange(m_beforeBuild, std::nullopt);
        if (before && m_state)
            changedFrom(*before);
    }

private:
    void changedFrom(const S &previous)
    {
        if (!equalStates(previous, *m_state)) {
            announce(previous);
        } else {
            auto keep = shared_from_this();
            propagate(Propagation::SelectedOnly);
        }
    }

    void announce(const S &previous)
    {
        auto keep = shared_from_this();
        const quint64 serial = ++m_announcements;
        const S current = *m_state;
        propagate();
        auto listeners = m_listeners;
        for (const auto &[id, fn] : listeners) {
            // A newer change, made by a dependent or a listener, has told everyone already.
            if (disposed || serial != m_announcements)
                return;
            const bool stillThere = std::any_of(m_listeners.begin(), m_listeners.end(),
                                                [id = id](const auto &l) { return l.first == id; });
            if (stillThere)
                (*fn)(previous, current);
        }
    }

    std::optional<S> m_state;
    std::optional<S> m_beforeBuild;
    bool m_deferred = false;
    quint64 m_announcements = 0;
    std::vector<std::pair<quint64, std::shared_ptr<Listener>>> m_listeners;
};

template <class T> using SyncBuild = std::function<T(const Ref &)>;
template <class T> using AsyncBuild = std::function<QCoro::Task<T>(const Ref &)>;

// Definition data shared by the copies of one provider object.
template <class Recipe> struct Spec {
    Key key;
    Recipe recipe;
    Lifetime lifetime;
    // For a family member: turns a whole-family override into this member's recipe.
    std::function<Recipe(const void *familyRecipe)> bindFamily;
};

template <class Recipe> Recipe resolveRecipe(ContainerCore &core, const Spec<Recipe> &spec)
{
    if (const Override *ov = core.findOverride(spec.key)) {
        if (ov->wholeFamily())
            return spec.bindFamily(ov->recipe());
        return *static_cast<const Recipe *>(ov->recipe());
    }
    return spec.recipe;
}

template <class NodeT, class Recipe>
std::shared_ptr<NodeT> obtainNode(ContainerCore &core, const Spec<Recipe> &spec)
{
    if (auto found = core.find(spec.key))
        return std::static_pointer_cast<NodeT>(found);
    auto node = std::make_shared<NodeT>(core, spec.key, spec.lifetime, resolveRecipe(core, spec));
    core.nodes.emplace(spec.key, node);
    return node;
}

template <class T> class ProviderNode;
template <class T> class FutureNode;
template <class N, class S> class NotifierNode;
template <class N, class S> class AsyncNotifierNode;
template <class Member, class Arg, class FamilyRecipe, class Bind> class FamilyBase;

template <class T>
QCoro::Task<> driveAsync(std::weak_ptr<ValueNode<AsyncValue<T>>> weak, AsyncBuild<T> build, Ref ref,
                         quint64 generation);

} // namespace detail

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

// ---------------------------------------------------------------- plain holders

namespace detail {

// What every holder definition shares: its spec (identity key, recipe, lifetime),
// how the container finds its node, and how an override replaces the recipe.
template <class NodeT, class RecipeT> class HolderDef {
public:
    using Node = NodeT;
    using Recipe = RecipeT;

    std::shared_ptr<Node> obtain(ContainerCore &core) const { return obtainNode<Node>(core, *m_spec); }
    const Key &key() const { return m_spec->key; }

protected:
    HolderDef(Recipe recipe, Lifetime lifetime) : m_spec(std::make_shared<Spec<Recipe>>())
    {
        auto spec = std::const_pointer_cast<Spec<Recipe>>(m_spec);
        spec->key.def = spec.get();
        spec->recipe = std::move(recipe);
        spec->lifetime = lifetime;
    }
    explicit HolderDef(std::shared_ptr<const Spec<Recipe>> spec) : m_spec(std::move(spec)) {}

    Override overrideRecipe(Recipe recipe) const
    {
        return Override(m_spec->key, false, std::make_shared<const Recipe>(std::move(recipe)));
    }

    std::shared_ptr<const Spec<Recipe>> m_spec;
};

} // namespace detail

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

// ---------------------------------------------------------- asynchronous holders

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

// ------------------------------------------------------------------- notifiers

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
    // Replaces the state; watchers hear of it only when it differs.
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
template <class N, class S> struct NotifierRecipe {
    std::function<std::shared_ptr<N>()> create;
    std::optional<S> initialState; // set: build() is skipped
};

// A holder whose node creates a notifier N with state S (plain or asynchronous).
template <class N, class S, class NodeT>
class NotifierHolderDef : public HolderDef<NodeT, NotifierRecipe<N, S>> {
    using Base = HolderDef<NodeT, NotifierRecipe<N, S>>;

public:
    using State = S;
    using NotifierType = N;
    using typename Base::Node;
    using typename Base::Recipe;

    explicit NotifierHolderDef(Lifetime lifetime = Lifetime::KeepAlive)
        : NotifierHolderDef([] { return std::make_shared<N>(); }, lifetime)
    {
    }
    explicit NotifierHolderDef(std::function<std::shared_ptr<N>()> create,
                               Lifetime lifetime = Lifetime::KeepAlive)
        : Base(Recipe{std::move(create), std::nullopt}, lifetime)
    {
    }

    // Another notifier (e.g. a fake subclass of N).
    Override overrideWith(std::function<std::shared_ptr<N>()> create) const
    {
        return this->overrideRecipe(Recipe{std::move(create), std::nullopt});
    }
    // The usual notifier, starting from `state` without running build().
    Override overrideWithState(S state) const
    {
        return this->overrideRecipe(Recipe{this->m_spec->recipe.create, std::move(state)});
    }

protected:
    explicit NotifierHolderDef(std::shared_ptr<const Spec<Recipe>> spec) : Base(std::move(spec)) {}
};

} // namespace detail

// Holder of a Notifier N with state S. Default: N is default-constructed.
template <class N, class S>
class NotifierProvider : public detail::NotifierHolderDef<N, S, detail::NotifierNode<N, S>> {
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

// Holder of an AsyncNotifier N with state AsyncValue<S>.
template <class N, class S>
class AsyncNotifierProvider
    : public detail::NotifierHolderDef<N, AsyncValue<S>, detail::AsyncNotifierNode<N, S>> {
public:
    using detail::NotifierHolderDef<N, AsyncValue<S>, detail::AsyncNotifierNode<N, S>>::NotifierHolderDef;
};

// -------------------------------------------------------------------- families

namespace detail {

// What every family shares: the recipe with its lifetime, making the member for
// one argument, and the override that replaces the recipe of every member.
// Bind::apply(recipe, arg) turns the family recipe into that member's recipe.
template <class Member, class Arg, class FamilyRecipe, class Bind> class FamilyBase {
public:
    Member operator()(const Arg &arg) const
    {
        auto spec = std::make_shared<Spec<typename Member::Recipe>>();
        spec->key = Key{m_def.get(), std::make_shared<const ArgHolder<Arg>>(arg)};
        spec->recipe = Bind::apply(m_def->recipe, arg);
        spec->lifetime = m_def->lifetime;
        spec->bindFamily = [arg](const void *familyRecipe) {
            return Bind::apply(*static_cast<const FamilyRecipe *>(familyRecipe), arg);
        };
        return Member(std::move(spec));
    }
    const void *familyDef() const { return m_def.get(); }

protected:
    FamilyBase(FamilyRecipe recipe, Lifetime lifetime)
        : m_def(std::make_shared<Def>(Def{std::move(recipe), lifetime}))
    {
    }
    Override overrideEveryMember(FamilyRecipe recipe) const
    {
        return Override(Key{m_def.get(), nullptr}, true,
                        std::make_shared<const FamilyRecipe>(std::move(recipe)));
    }

private:
    struct Def {
        FamilyRecipe recipe;
        Lifetime lifetime;
    };
    std::shared_ptr<const Def> m_def;
};

// A member recipe that calls the family build with the member's argument.
template <class Recipe> struct BindBuild {
    template <class Build, class Arg> static Recipe apply(Build build, Arg arg)
    {
        return [build = std::move(build), arg = std::move(arg)](const Ref &ref) { return build(ref, arg); };
    }
};

// A notifier recipe that makes the notifier from the member's argument.
template <class Recipe> struct BindCreate {
    template <class Create, class Arg> static Recipe apply(Create create, Arg arg)
    {
        return {[create = std::move(create), arg = std::move(arg)] { return create(arg); }, std::nullopt};
    }
};

} // namespace detail

// One Provider<T> per parameter value: `family(arg)` names the member for arg.
// Arg needs operator<. Members share the family's lifetime.
template <class T, class Arg>
class ProviderFamily : public detail::FamilyBase<Provider<T>, Arg, std::function<T(const Ref &, const Arg &)>,
                                                 detail::BindBuild<typename Provider<T>::Recipe>> {
public:
    using Member = Provider<T>;
    using FamilyRecipe = std::function<T(const Ref &, const Arg &)>;

    template <class F>
    requires std::is_invocable_r_v<T, F &, const Ref &, const Arg &>
    explicit ProviderFamily(F build, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderFamily::FamilyBase(FamilyRecipe(std::move(build)), lifetime)
    {
    }

    // Replaces the build of every member.
    template <class F>
    requires std::is_invocable_r_v<T, F &, const Ref &, const Arg &> Override overrideWith(F build)
    const { return this->overrideEveryMember(FamilyRecipe(std::move(build))); }
};

// One FutureProvider<T> per parameter value. The build coroutine may take the
// parameter as `const Arg &` or by value: it stays valid for the whole computation.
template <class T, class Arg>
class FutureProviderFamily
    : public detail::FamilyBase<FutureProvider<T>, Arg,
                                std::function<QCoro::Task<T>(const Ref &, const Arg &)>,
                                detail::BindBuild<typename FutureProvider<T>::Recipe>> {
public:
    using Member = FutureProvider<T>;
    using FamilyRecipe = std::function<QCoro::Task<T>(const Ref &, const Arg &)>;

    template <class F>
    requires std::is_invocable_r_v<QCoro::Task<T>, F &, const Ref &,
                                   const Arg &> explicit FutureProviderFamily(F build,
                                                                              Lifetime lifetime =
                                                                                  Lifetime::KeepAlive)
        : FutureProviderFamily::FamilyBase(FamilyRecipe(std::move(build)), lifetime)
    {
    }

    template <class F>
    requires std::is_invocable_r_v<QCoro::Task<T>, F &, const Ref &, const Arg &>
        Override overrideWith(F build) const
    {
        return this->overrideEveryMember(FamilyRecipe(std::move(build)));
    }
};

// One NotifierProvider<N, S> per parameter value; the notifier is made from the
// parameter (default: N(arg)).
template <class N, class S, class Arg>
class NotifierProviderFamily
    : public detail::FamilyBase<NotifierProvider<N, S>, Arg, std::function<std::shared_ptr<N>(const Arg &)>,
                                detail::BindCreate<typename NotifierProvider<N, S>::Recipe>> {
public:
    using Member = NotifierProvider<N, S>;
    using Create = std::function<std::shared_ptr<N>(const Arg &)>;

    explicit NotifierProviderFamily(Lifetime lifetime = Lifetime::KeepAlive)
        : NotifierProviderFamily(Create([](const Arg &arg) { return std::make_shared<N>(arg); }), lifetime)
    {
    }
    explicit NotifierProviderFamily(Create create, Lifetime lifetime = Lifetime::KeepAlive)
        : NotifierProviderFamily::FamilyBase(std::move(create), lifetime)
    {
    }

    // Another notifier for every member.
    Override overrideWith(Create create) const { return this->overrideEveryMember(std::move(create)); }
};

// ------------------------------------------------------------------- container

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

// ============================================================ implementation

namespace detail {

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

template <class T>
QCoro::Task<> driveAsync(std::weak_ptr<ValueNode<AsyncValue<T>>> weak, AsyncBuild<T> build, Ref ref,
                         quint64 generation)
{
    std::optional<AsyncValue<T>> result;
    try {
        QCoro::Task<T> task = build(ref);
        T value = co_await task;
        result = AsyncValue<T>::data(std::move(value));
    } catch (...) {
        result = AsyncValue<T>::error(std::current_exception());
    }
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

template <class N, class S> class NotifierNode final : public ValueNode<S> {
public:
    NotifierNode(ContainerCore &core, Key key, Lifetime lifetime, NotifierRecipe<N, S> recipe)
        : ValueNode<S>(core, std::move(key), lifetime), m_recipe(std::move(recipe))
    {
    }
    N &notifier()
    {
        this->ensureFresh();
        return *m_notifier;
    }

protected:
    void doBuild(BuildReason) override
    {
        if (!m_notifier)
            m_notifier = m_recipe.create();
        if (!m_notifier)
            throw Exception(QStringLiteral("Notifier factory returned no notifier"));
        m_notifier->m_node = this->weak_from_this();
        m_notifier->m_ref = Ref(this->weak_from_this(), this->generation);
        if (m_recipe.initialState)
            this->setState(*m_recipe.initialState);
        else
            this->setState(m_notifier->build());
    }

private:
    NotifierRecipe<N, S> m_recipe;
    std::shared_ptr<N> m_notifier;
};

template <class N, class S> class AsyncNotifierNode final : public ValueNode<AsyncValue<S>> {
public:
    AsyncNotifierNode(ContainerCore &core, Key key, Lifetime lifetime,
                      NotifierRecipe<N, AsyncValue<S>> recipe)
        : ValueNode<AsyncValue<S>>(core, std::move(key), lifetime), m_recipe(std::move(recipe))
    {
    }
    N &notifier()
    {
        this->ensureFresh();
        return *m_notifier;
    }

protected:
    void doBuild(BuildReason reason) override
    {
        if (!m_notifier)
            m_notifier = m_recipe.create();
        if (!m_notifier)
            throw Exception(QStringLiteral("Notifier factory returned no notifier"));
        m_notifier->m_node = this->weak_from_this();
        m_notifier->m_ref = Ref(this->weak_from_this(), this->generation);
        if (m_recipe.initialState) {
            this->setState(*m_recipe.initialState);
            return;
        }
        // The lambda holds the notifier, so it outlives its own build coroutine.
        startAsync<S>(*this, reason, [n = m_notifier](const Ref &) { return n->build(); });
    }

private:
    NotifierRecipe<N, AsyncValue<S>> m_recipe;
    std::shared_ptr<N> m_notifier;
};

template <class P> const void *defOf(const P &p)
{
    if constexpr (FamilyLike<P>)
        return p.familyDef();
    else
        return nullptr;
}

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

// ----------------------------------------------------------------- Ref methods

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

// ----------------------------------------------------------- Container methods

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
