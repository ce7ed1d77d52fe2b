/*
 * Adapts the embedding library's view controller and engine to the host's own interfaces. The
 * factory resolves the project's paths, creates the library's controller and wraps it; the wrapper
 * then forwards calls to it.
 */
#include "qt_engine.h"

#include <embedding/view_controller.h>

#include <QDir>

namespace host {

namespace {

class QtEngine : public Engine {
public:
    explicit QtEngine(embedding::Engine &engine) : m_engine(engine) {}

    void *pluginRegistrar(const std::string &pluginName) override
    {
        return m_engine.pluginRegistrar(QString::fromStdString(pluginName));
    }
    void setNextFrameCallback(std::function<void()> callback) override
    {
        m_engine.setNextFrameCallback(std::move(callback));
    }
    void reloadSystemFonts() override { m_engine.reloadSystemFonts(); }

private:
    // Borrowed from the library's controller, which must outlive this adapter.
    embedding::Engine &m_engine;
};

class QtViewController : public ViewController {
public:
    explicit QtViewController(std::unique_ptr<embedding::ViewController> controller)
        : m_controller(std::move(controller))
    {
        // Without an engine m_engine stays null, and engine() then returns null to the caller.
        if (m_controller->engine())
            m_engine = std::make_unique<QtEngine>(*m_controller->engine());
    }

    Engine *engine() override { return m_engine.get(); }
    // The handle must hold a QWidget pointer, since the platform layer casts it back to exactly
    // that type.
    NativeHandle viewHandle() override { return static_cast<QWidget *>(m_controller->view()); }
    void forceRedraw() override { m_controller->forceRedraw(); }
    std::optional<std::intptr_t> handleTopLevelWindowMessage(NativeHandle, const WindowMessage &) override
    {
        return std::nullopt; // the toolkit delivers the view's own events
    }

private:
    std::unique_ptr<embedding::ViewController> m_controller;
    // Declared after m_controller so that it is destroyed first, while the engine it refers to
    // still exists.
    std::unique_ptr<QtEngine> m_engine;
};

// With the folder "/opt/app", the path "..\data\x" becomes "/opt/data/x"; a path that is already
// absolute keeps its own root.
QString resolve(const QString &programFolder, const std::u16string &relative)
{
    QString path = QString::fromStdU16String(relative);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QDir(programFolder).absoluteFilePath(path));
}

} // namespace

ViewControllerFactory qtViewControllerFactory(const QString &programFolder)
{
    // The folder is captured by value because the factory can be called after the caller's string
    // is gone.
    return [programFolder](int width, int height,
                           const EngineProject &project) -> std::unique_ptr<ViewController> {
        embedding::Project loaded;
        loaded.modulePath = resolve(programFolder, project.modulePath);
        loaded.assetsPath = resolve(programFolder, project.assetsPath);
        for (const std::string &argument : project.entryPointArguments)
            loaded.arguments.push_back(QString::fromStdString(argument));
        return std::make_unique<QtViewController>(embedding::ViewController::create(width, height, loaded));
    };
}

} // namespace host
