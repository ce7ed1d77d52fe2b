#pragma once

#include "state/detail/key.h"

#include <memory>
#include <utility>

namespace pagora::state {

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

} // namespace pagora::state
