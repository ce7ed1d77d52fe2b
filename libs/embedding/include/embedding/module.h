#pragma once

#include "embedding/messenger.h"

#include <QStringList>

class QWidget;

namespace embedding {

// What the host offers the module for the life of the process.
class ModuleHost {
public:
    virtual ~ModuleHost() = default;

    // The program's command-line arguments, without the program name, as UTF-8 text.
    virtual QStringList arguments() const = 0;
    // Folder of the module's assets (data/assets beside the program).
    virtual QString assetsPath() const = 0;
    // Channels of the registered native plug-ins.
    virtual Messenger &messenger() = 0;
    // The view's content. The host owns it from here on and shows the window on the
    // first frame this widget paints.
    virtual void setRootWidget(QWidget *root) = 0;
};

} // namespace embedding

#define PAGORA_MODULE_ENTRY_NAME "pagora_module_main"

// The module's entry point, exported by data/app.so. Runs on the GUI thread after the
// application object exists and before the event loop starts; returns 0 on success.
extern "C" int pagora_module_main(embedding::ModuleHost *host);
using PagoraModuleMain = int (*)(embedding::ModuleHost *);
