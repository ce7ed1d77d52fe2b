#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace embedding {
class ModuleHost;
}

// The module's numbered start-up steps, each written to the start-up log. No step is fatal.
// Step 5 (the backend client) sits above this layer: AppStartup runs it between the two
// calls below.
namespace StartupSequence {

// The start call that hands the frame to the host (named in steps 7 and 8).
inline const QString startCall = QStringLiteral("setRootWidget");

struct BackendSettings {
    QString url;
    QString anonKey; // never logged
};

// Steps 1 to 3: the log, the plug-in channels and the assets folder.
void begin(embedding::ModuleHost *host);
// Step 4: the environment file and the resolved configuration; then the toolkit error hook.
BackendSettings configure(embedding::ModuleHost *host);
// Steps 6 to 8: the frame that createFrame builds on the next turn of the event loop
// (handed to the host).
void handOver(embedding::ModuleHost *host, std::function<QWidget *()> createFrame);

} // namespace StartupSequence
