#include "embedding/view_controller.h"

#include <QCoreApplication>

#include <cstdio>

namespace embedding {

std::unique_ptr<ViewController> ViewController::create(int width, int height, Project project)
{
    std::unique_ptr<ViewController> controller(new ViewController);
    auto *view = new View;
    view->resize(width, height);
    auto engine = std::make_unique<Engine>(std::move(project), view);
    QString error;
    if (!engine->load(&error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
        delete view;
        return controller;
    }
    QObject::connect(engine.get(), &Engine::moduleFailed, [](int code) {
        std::fprintf(stderr, "The module's entry point failed with code %d.\n", code);
        std::fflush(stderr);
        QCoreApplication::exit(1);
    });
    controller->m_view = view;
    controller->m_engine = std::move(engine);
    controller->m_engine->start();
    return controller;
}

ViewController::~ViewController()
{
    // The module's widgets go first, while its channels still answer.
    delete m_view.data();
    m_engine.reset();
}

void ViewController::forceRedraw()
{
    if (m_view)
        m_view->requestFrame();
}

} // namespace embedding
