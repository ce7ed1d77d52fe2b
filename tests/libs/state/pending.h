#pragma once

// Test doubles: coroutines whose completion the test controls.

#include "async/exception.h"

#include <QCoroTask>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace pagora::state::test {

// Each next() call starts one pending computation; complete(i)/fail(i) resume it
// synchronously, so tests decide the order in which results arrive.
template <class T> class Pending {
public:
    struct Slot {
        std::coroutine_handle<> waiter;
        std::optional<T> value;
        std::exception_ptr error;
        bool settled = false;
    };

    struct Awaiter {
        std::shared_ptr<Slot> slot;
        bool await_ready() const noexcept { return slot->settled; }
        void await_suspend(std::coroutine_handle<> h) const noexcept { slot->waiter = h; }
        T await_resume() const
        {
            if (slot->error)
                std::rethrow_exception(slot->error);
            return *slot->value;
        }
    };

    QCoro::Task<T> next()
    {
        auto slot = std::make_shared<Slot>();
        m_slots.push_back(slot);
        Awaiter awaiter{slot}; // named: a temporary awaiter in co_await is miscompiled by GCC 12
        co_return co_await awaiter;
    }

    int calls() const { return int(m_slots.size()); }
    bool waiting(int i) const { return m_slots.at(i)->waiter && !m_slots.at(i)->settled; }

    void complete(int i, T value)
    {
        auto slot = m_slots.at(i);
        slot->value = std::move(value);
        settle(slot);
    }
    void fail(int i, const QString &message)
    {
        auto slot = m_slots.at(i);
        slot->error = std::make_exception_ptr(Exception(message));
        settle(slot);
    }

private:
    static void settle(const std::shared_ptr<Slot> &slot)
    {
        slot->settled = true;
        if (auto h = std::exchange(slot->waiter, nullptr))
            h.resume();
    }
    std::vector<std::shared_ptr<Slot>> m_slots;
};

} // namespace pagora::state::test
