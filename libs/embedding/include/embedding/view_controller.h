#pragma once

#include "embedding/engine.h"
#include "embedding/view.h"

#include <memory>

namespace embedding {

// Owns the engine and its view.
class ViewController {
public:
    // A controller with a running engine and a view of the given size, or one with neither
    // when the module cannot be loaded (the reason goes to standard error).
    static std::unique_ptr<ViewController> create(int width, int height, Project project);
    ~ViewController();

    Engine *engine() const { return m_engine.get(); }
    View *view() const { return m_view; }
    void forceRedraw();

private:
    ViewController() = default;

    QPointer<View> m_view;
    std::unique_ptr<Engine> m_engine;
};

} // namespace embedding
