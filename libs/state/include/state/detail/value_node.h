#pragma once

#include "async/exception.h"
#include "state/detail/node.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pagora::state::detail {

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

} // namespace pagora::state::detail
