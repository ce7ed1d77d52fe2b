#include "embedding/module.h"

#include <QLabel>

// Placeholder entry point until the start-up sequence lands.
extern "C" int pagora_module_main(embedding::ModuleHost *host)
{
    auto *label = new QLabel(QStringLiteral("Pagora"));
    label->setAlignment(Qt::AlignCenter);
    host->setRootWidget(label);
    return 0;
}
