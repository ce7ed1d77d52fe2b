#pragma once

#include <QtGlobal>

#include <memory>
#include <utility>

namespace pagora::state {

namespace detail {
class NodeBase;
}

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

} // namespace pagora::state
