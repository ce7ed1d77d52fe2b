#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>

namespace embedding {
class ModuleHost;
}

// The module's start-up above core: StartupSequence's steps around the backend client's set-up.
namespace AppStartup {

// Steps 1 to 3 (StartupSequence::begin).
void begin(embedding::ModuleHost *host);
// Steps 4 to 8: the configuration, the backend client (step 5) and the frame that createFrame
// builds on the next turn of the event loop (handed to the host).
QCoro::Task<void> finish(embedding::ModuleHost *host, std::function<QWidget *()> createFrame);

} // namespace AppStartup
