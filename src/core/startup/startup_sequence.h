#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>

namespace embedding {
class ModuleHost;
}

// The module's numbered start-up steps, each written to the start-up log. No step is fatal.
namespace StartupSequence {

// The start call that hands the frame to the host (named in steps 7 and 8).
inline const QString startCall = QStringLiteral("setRootWidget");

// Steps 1 to 3: the log, the plug-in channels and the assets folder.
void begin(embedding::ModuleHost *host);
// Steps 4 to 8: the environment file, the configuration, the error hook, the backend client
// and the frame that createFrame builds on the next turn of the event loop (handed to the host).
QCoro::Task<void> finish(embedding::ModuleHost *host, std::function<QWidget *()> createFrame);

} // namespace StartupSequence
