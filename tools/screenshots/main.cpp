// Renders the main screens offscreen, one PNG per shot name. The shots live in the *_shots.cpp
// files, one per area, each in a container of its own.
#include "core/config/app_assets.h"
#include "core/config/motion.h"
#include "core/theme/app_theme.h"
#include "shots.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMap>
#include <QPainter>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Lets the event loop run for the given time, so that timers, layouts, paints and animations
// proceed. A plain sleep would block them all.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The program's logo: an open book in mint on a forest-green rounded tile.
QImage drawLogo(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before painting; the corners
    // outside the rounded tile stay transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, AppColors::brandGreen);
    g.setColorAt(1, AppColors::forestGreen);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    // The icon takes 64% of the width with 18% on either side. The top margin is 16% and leaves
    // 20% below, so it sits a little above the middle.
    MaterialIcons::paint(p, QRectF(size * 0.18, size * 0.16, size * 0.64, size * 0.64),
                         QStringLiteral("auto_stories"), AppColors::mint);
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // Must happen before QApplication is constructed, as that is when the platform plugin is
    // chosen. A value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString out = QStringLiteral("build/screenshots");
    QStringList names;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        // An option that needs a value but comes last falls through to the shot names and is then
        // reported as an unknown screen.
        if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == QLatin1String("--logos") && i + 1 < args.size()) {
            // Writes the logo images of the assets folder.
            AppTheme::loadFonts(QStringLiteral(PAGORA_SOURCE_ASSETS));
            const QString dir = args[++i];
            QDir().mkpath(dir);
            // Ends the program at once, ignoring later arguments. The second image is not
            // attempted when the first cannot be saved.
            const bool ok = drawLogo(512).save(QDir(dir).filePath(QStringLiteral("app_icon.png"))) &&
                            drawLogo(256).save(QDir(dir).filePath(QStringLiteral("windows_icon.PNG")), "PNG");
            return ok ? 0 : 1;
        } else if (args[i] == QLatin1String("--list")) {
            for (const QString &n : shots::all().keys())
                std::printf("%s\n", qPrintable(n));
            return 0;
        } else
            names << args[i];
    }
    if (AppAssets::path().isEmpty())
        AppAssets::setPath(QStringLiteral(PAGORA_SOURCE_ASSETS));
    AppTheme::loadFonts(AppAssets::path());
    AppTheme::apply(app);
    Motion::setReduceMotionForTesting(true); // still frames

    const shots::Shots &all = shots::all();
    if (names.isEmpty())
        names = all.keys();
    QDir().mkpath(out);
    int failures = 0;
    for (const QString &name : names) {
        if (!all.contains(name)) {
            std::fprintf(stderr, "unknown screen: %s\n", qPrintable(name));
            ++failures;
            continue;
        }
        const shots::Shot &shot = all[name];
        // Declared before the window: the page and its subscriptions go first.
        pagora::state::Container container(shot.overrides);
        QWidget window;
        window.resize(shot.size);
        QWidget *page = shot.build(container);
        if (!page) {
            std::fprintf(stderr, "%s: no page\n", qPrintable(name));
            ++failures;
            continue;
        }
        // The window now owns the page and destroys it when it goes out of scope, ahead of the
        // container.
        page->setParent(&window);
        page->setGeometry(QRect(QPoint(0, 0), shot.size));
        window.show();
        // Gives the page time to lay out and receive its first data before prepare reaches into
        // it. The longer wait afterwards is for dialogs and page changes that prepare has started.
        settle(50);
        if (shot.prepare)
            shot.prepare(page);
        settle(900);
        const QString file = QDir(out).filePath(name + QStringLiteral(".png"));
        // grab() paints the window and its child widgets, so a dialog shows up only if it lives
        // inside this window.
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(file));
        }
    }
    // One failed shot does not stop the others, but it does make the exit code 1.
    return failures == 0 ? 0 : 1;
}
