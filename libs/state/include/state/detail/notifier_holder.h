/*
 * Turns a notifier factory into a holder node that creates the object once, attaches it to itself
 * and publishes either a preset state or what build() gives. The definition base packs the factory
 * and the optional preset into a recipe; the node receives that recipe, or the one from an
 * override, when the container first needs it. Both nodes create, attach and then set the state,
 * but the asynchronous one hands build() to startAsync instead of storing its result directly.
 */
#pragma once

// The notifier recipe, the nodes of the two notifier holders and the
// definition base they share.

#include "async/exception.h"
#include "state/async_value.h"
#include "state/detail/holder_def.h"
#include "state/detail/provider_nodes.h"
#include "state/detail/value_node.h"
#include "state/lifetime.h"
#include "state/ref.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace pagora::state {

namespace detail {

template <class N, class S> struct NotifierRecipe {
    std::function<std::shared_ptr<N>()> create;
    // Applied again at every rebuild, so an invalidated holder goes back to this value whatever
    // the notifier's methods set in between.
    std::optional<S> initialState; // set: build() is skipped
};

template <class N, class S> class NotifierNode final : public ValueNode<S> {
public:
    NotifierNode(ContainerCore &core, Key key, Lifetime lifetime, NotifierRecipe<N, S> recipe)
        : ValueNode<S>(core, std::move(key), lifetime), m_recipe(std::move(recipe))
    {
    }
    N &notifier()
    {
        // The first build creates the object, so m_notifier is null until this has run.
        this->ensureFresh();
        return *m_notifier;
    }

protected:
    void doBuild(BuildReason) override
    {
        // Created once and kept across rebuilds, so references handed out earlier and the
        // notifier's own fields survive an invalidation. After a null result the next build calls
        // the factory again.
        if (!m_notifier)
            m_notifier = m_recipe.create();
        if (!m_notifier)
            throw Exception(QStringLiteral("Notifier factory returned no notifier"));
        // Attached before build() runs, because build() may use ref() or setState(). The node owns
        // the notifier, so the way back is weak to avoid an ownership cycle. The Ref is renewed to
        // carry the generation of this build.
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
        // A preset publishes no loading state and starts no coroutine.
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

// A holder whose node creates a notifier N with state S (plain or asynchronous).
template <class N, class S, class NodeT>
class NotifierHolderDef : public HolderDef<NodeT, NotifierRecipe<N, S>> {
    using Base = HolderDef<NodeT, NotifierRecipe<N, S>>;

public:
    using State = S;
    using NotifierType = N;
    using typename Base::Node;
    using typename Base::Recipe;

    // Only this constructor needs N to be default-constructible.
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
        // Keeps the definition's own factory, so the notifier's methods work on the preset state
        // as usual.
        return this->overrideRecipe(Recipe{this->m_spec->recipe.create, std::move(state)});
    }

protected:
    // For family members, whose spec already has a key made of the family definition and the
    // argument.
    explicit NotifierHolderDef(std::shared_ptr<const Spec<Recipe>> spec) : Base(std::move(spec)) {}
};

} // namespace detail
} // namespace pagora::state
