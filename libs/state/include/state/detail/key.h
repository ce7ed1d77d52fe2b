#pragma once

// Identity of a holder in a container.

#include <functional>
#include <memory>
#include <utility>

namespace pagora::state::detail {

// Parameter of a family member, compared by value.
struct ArgBase {
    virtual ~ArgBase() = default;
    virtual bool less(const ArgBase &other) const = 0;
};

template <class A> struct ArgHolder final : ArgBase {
    explicit ArgHolder(A v) : value(std::move(v)) {}
    bool less(const ArgBase &other) const override
    {
        return value < static_cast<const ArgHolder &>(other).value;
    }
    A value;
};

// Identity of a holder: its definition and, for a family member, the parameter.
struct Key {
    const void *def = nullptr;
    std::shared_ptr<const ArgBase> arg;
};

struct KeyLess {
    bool operator()(const Key &a, const Key &b) const
    {
        if (a.def != b.def)
            return std::less<const void *>()(a.def, b.def);
        if (!a.arg || !b.arg)
            return !a.arg && b.arg;
        return a.arg->less(*b.arg);
    }
};

inline bool sameKey(const Key &a, const Key &b)
{
    KeyLess less;
    return !less(a, b) && !less(b, a);
}

} // namespace pagora::state::detail
