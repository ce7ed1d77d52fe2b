#include "embedding/engine.h"

#include "embedding/view.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace embedding {

class Engine::Host : public ModuleHost {
public:
    Host(const Project &project, View *view)
        : m_arguments(project.arguments), m_assets(project.assetsPath), m_view(view)
    {
    }

    QStringList arguments() const override { return m_arguments; }
    QString assetsPath() const override { return m_assets; }
    Messenger &messenger() override { return m_messenger; }
    void setRootWidget(QWidget *root) override
    {
        if (m_view)
            m_view->setRootWidget(root);
        else if (root)
            root->deleteLater();
    }

    void detach()
    {
        m_view = nullptr;
        m_messenger.clear();
    }

private:
    QStringList m_arguments;
    QString m_assets;
    QPointer<View> m_view;
    Messenger m_messenger;
};

Engine::Engine(Project project, View *view)
    : m_project(std::move(project)), m_view(view), m_host(new Host(m_project, view))
{
    if (m_view)
        connect(m_view, &View::frameDrawn, this, &Engine::onFrameDrawn);
}

Engine::~Engine()
{
    // The library stays loaded for the process too: objects the module left behind still
    // refer to its code.
    m_host->detach();
    m_registrars.clear();
}

bool Engine::load(QString *error)
{
    if (!QFileInfo(m_project.modulePath).isFile()) {
        if (error)
            *error = QStringLiteral("module not found: %1").arg(m_project.modulePath);
        return false;
    }
    m_library.setFileName(m_project.modulePath);
    if (!m_library.load()) {
        if (error)
            *error = m_library.errorString();
        return false;
    }
    m_entry = reinterpret_cast<PagoraModuleMain>(m_library.resolve(PAGORA_MODULE_ENTRY_NAME));
    if (!m_entry) {
        if (error)
            *error = QStringLiteral("entry point %1 not found in %2")
                         .arg(QLatin1String(PAGORA_MODULE_ENTRY_NAME), m_project.modulePath);
        return false;
    }
    return true;
}

ModuleHost *Engine::moduleHost() const
{
    return m_host;
}

Messenger &Engine::messenger()
{
    return m_host->messenger();
}

void Engine::setRootWidget(QWidget *root)
{
    m_host->setRootWidget(root);
}

void Engine::start()
{
    if (m_started || !m_entry)
        return;
    m_started = true;
    QTimer::singleShot(0, this, &Engine::runEntry);
}

void Engine::runEntry()
{
    const int code = m_entry(m_host);
    if (code != 0)
        emit moduleFailed(code);
}

PluginRegistrar *Engine::pluginRegistrar(const QString &pluginName)
{
    auto &slot = m_registrars[pluginName];
    if (!slot)
        slot = std::make_unique<PluginRegistrar>(pluginName, m_host->messenger(), m_view.data(),
                                                 m_project.arguments);
    return slot.get();
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    m_nextFrame = std::move(callback);
}

void Engine::onFrameDrawn()
{
    if (!m_nextFrame)
        return;
    auto callback = std::move(m_nextFrame);
    m_nextFrame = nullptr;
    callback();
}

void Engine::reloadSystemFonts()
{
    // The toolkit reads system fonts itself; redraw so the view picks them up.
    if (m_view)
        m_view->requestFrame();
}

} // namespace embedding
