#pragma once

// What the three family kinds share.

#include "state/detail/holder_def.h"
#include "state/detail/key.h"
#include "state/lifetime.h"
#include "state/override.h"

#include <memory>
#include <optional>
#include <utility>

namespace pagora::state {

class Ref;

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
} // namespace pagora::state
