#pragma once

// What the holder definitions are made of: the spec (identity key, recipe,
// lifetime) shared by copies of one definition, and the base they share.

#include "state/detail/node.h"
#include "state/lifetime.h"
#include "state/override.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <utility>

namespace pagora::state {

class Ref;

namespace detail {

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

template <class Member, class Arg, class FamilyRecipe, class Bind> class FamilyBase;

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
} // namespace pagora::state
