// A stand-in for data/app.so. PAGORA_TEST_MODULE picks its behaviour:
//   "ok" (default)  records what it was given, calls one plug-in, shows a widget that
//                   records every paint together with whether its window was visible;
//   "fail"          returns 3 from the entry point;
//   "noroot"        returns 0 without any content;
//   "close"         prints the process facts to standard output, then closes the window
//                   once it has painted while visible.
#include "embedding/module.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTimer>

#include <QVariantList>
#include <QWidget>
#include <cstdio>

namespace {

class PaintRecorder : public QWidget {
public:
    bool closeWhenVisible = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (closeWhenVisible && window()->isVisible())
            QTimer::singleShot(0, window(), &QWidget::close);
        QVariantList paints = qApp->property("testModulePaints").toList();
        paints.push_back(window()->isVisible());
        qApp->setProperty("testModulePaints", paints);
        QPainter(this).fillRect(rect(), QColor(0x1E, 0x4F, 0xA3));
    }
};

} // namespace

extern "C" Q_DECL_EXPORT int pagora_module_main(embedding::ModuleHost *host)
{
    const QByteArray mode = qgetenv("PAGORA_TEST_MODULE");
    qApp->setProperty("testModuleRan", true);
    if (mode == "fail")
        return 3;
    qApp->setProperty("testModuleArguments", host->arguments());
    qApp->setProperty("testModuleAssets", host->assetsPath());
    host->messenger().invokeMethod(
        QStringLiteral("pagora/permission_handler"), QStringLiteral("openAppSettings"), {},
        [](embedding::MethodResult result) { qApp->setProperty("testModuleFirstCall", int(result.kind)); });
    if (mode == "noroot")
        return 0;
    auto *root = new PaintRecorder;
    if (mode == "close") {
        root->closeWhenVisible = true;
        std::printf("name=%s\nversion=%s\n", qUtf8Printable(QCoreApplication::applicationName()),
                    qUtf8Printable(QCoreApplication::applicationVersion()));
        for (const QString &argument : host->arguments())
            std::printf("arg=%s\n", qUtf8Printable(argument));
        std::fflush(stdout);
    }
    host->setRootWidget(root);
    return 0;
}
