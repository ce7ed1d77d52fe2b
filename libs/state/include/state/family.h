#pragma once

// Families: one holder per parameter value.

#include "state/detail/family_base.h"
#include "state/lifetime.h"
#include "state/notifier.h"
#include "state/override.h"
#include "state/provider.h"
#include "state/ref.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace pagora::state {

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

namespace detail {

// Arg of NotifierProviderFamily<N, Arg>, or of the older NotifierProviderFamily<N, S, Arg>.
template <class N, class... Params> struct NotifierFamilyArg {
    static_assert(sizeof...(Params) == 1 || sizeof...(Params) == 2, "write NotifierProviderFamily<N, Arg>");
};
template <class N, class Arg> struct NotifierFamilyArg<N, Arg> {
    using type = Arg;
};
template <class N, class S, class Arg> struct NotifierFamilyArg<N, S, Arg> {
    static_assert(
        std::is_same_v<S, NotifierStateOf<N>>,
        "NotifierProviderFamily<N, S, Arg>: S is not the state of N; write NotifierProviderFamily<N, Arg>");
    using type = Arg;
};

template <class N, class Arg>
using NotifierFamilyBase =
    FamilyBase<NotifierProvider<N>, Arg, std::function<std::shared_ptr<N>(const Arg &)>,
               BindCreate<typename NotifierProvider<N>::Recipe>>;

} // namespace detail

// One NotifierProvider<N> per parameter value: NotifierProviderFamily<N, Arg>
// (the older NotifierProviderFamily<N, S, Arg> is accepted too). The notifier is
// made from the parameter (default: N(arg)).
template <class N, class... Params>
class NotifierProviderFamily
    : public detail::NotifierFamilyBase<N, typename detail::NotifierFamilyArg<N, Params...>::type> {
public:
    using Arg = typename detail::NotifierFamilyArg<N, Params...>::type;
    using Member = NotifierProvider<N>;
    using Create = std::function<std::shared_ptr<N>(const Arg &)>;

    explicit NotifierProviderFamily(Lifetime lifetime = Lifetime::KeepAlive)
        : NotifierProviderFamily(Create([](const Arg &arg) { return std::make_shared<N>(arg); }), lifetime)
    {
    }
    explicit NotifierProviderFamily(Create create, Lifetime lifetime = Lifetime::KeepAlive)
        : detail::NotifierFamilyBase<N, Arg>(std::move(create), lifetime)
    {
    }

    // Another notifier for every member.
    Override overrideWith(Create create) const { return this->overrideEveryMember(std::move(create)); }
};

} // namespace pagora::state
