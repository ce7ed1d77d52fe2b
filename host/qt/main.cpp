#include "core/host_main.h"
#include "plugins/native_plugins.h"
#include "qt/qt_engine.h"
#include "qt/qt_platform.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The module gets the command line as given, before the toolkit takes its own options.
    std::vector<std::string> arguments(argv, argv + argc);

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pagora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PAGORA_HOST_VERSION));
    // The window decides when the program ends (it posts the quit when closed).
    QGuiApplication::setQuitOnLastWindowClosed(false);

    host::QtPlatform platform(std::move(arguments));
    return host::runHost(platform, host::qtViewControllerFactory(QCoreApplication::applicationDirPath()),
                         host::nativePlugins());
}
