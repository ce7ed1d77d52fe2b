#pragma once

#include "embedding/messenger.h"
#include "embedding/module.h"
#include "embedding/plugin_registrar.h"

#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace embedding {

class View;

// What the engine loads. Paths are absolute.
struct Project {
    QString modulePath;
    QString assetsPath;
    QStringList arguments;
};

// Loads the module, runs its entry point and serves it as its ModuleHost. The module may
// keep that host for the life of the process, so it outlives the engine: once the engine
// ends, its channels answer NotImplemented and new content is discarded.
class Engine : public QObject {
    Q_OBJECT
public:
    Engine(Project project, View *view);
    ~Engine() override;

    // Loads the module and finds its entry point; false with a reason when either fails.
    bool load(QString *error);
    // Runs the entry point once the event loop turns, so plug-ins registered before that
    // already answer the module's first calls.
    void start();
    bool started() const { return m_started; }

    PluginRegistrar *pluginRegistrar(const QString &pluginName);
    // One shot: called after the next frame the view draws.
    void setNextFrameCallback(std::function<void()> callback);
    void reloadSystemFonts();

    ModuleHost *moduleHost() const;
    Messenger &messenger();
    void setRootWidget(QWidget *root);

signals:
    // The entry point returned `code` (non-zero).
    void moduleFailed(int code);

private:
    void runEntry();
    void onFrameDrawn();

    class Host;

    Project m_project;
    QPointer<View> m_view;
    QLibrary m_library;
    PagoraModuleMain m_entry = nullptr;
    Host *m_host; // never deleted: the module may hold it until the process ends
    std::map<QString, std::unique_ptr<PluginRegistrar>> m_registrars;
    std::function<void()> m_nextFrame;
    bool m_started = false;
};

} // namespace embedding
