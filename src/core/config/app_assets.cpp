/*
 * Turns asset names into files under one root folder. path() searches for that root on each call
 * unless setPath stored one; filePath joins the name to it, and image loads the result.
 */
#include "core/config/app_assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString g_path;
}

void AppAssets::setPath(const QString &path)
{
    g_path = path;
}

QString AppAssets::path()
{
    // A stored path is returned without a check that it exists; storing an empty one brings the
    // search back.
    if (!g_path.isEmpty())
        return g_path;
    const QString env = qEnvironmentVariable("PAGORA_ASSETS_DIR");
    if (!env.isEmpty() && QFileInfo(env).isDir())
        return env;
    const QString base = QCoreApplication::applicationDirPath();
    for (const QString &candidate : {base + QStringLiteral("/data/assets"), base + QStringLiteral("/assets"),
                                     base + QStringLiteral("/../data/assets")}) {
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
    return {};
}

QString AppAssets::filePath(const QString &assetName)
{
    QString name = assetName;
    // "assets/images/x.png" becomes "images/x.png"; 7 is the prefix's length.
    if (name.startsWith(QLatin1String("assets/")))
        name = name.mid(7);
    const QString root = path();
    if (root.isEmpty() || name.contains(QLatin1String("..")))
        return {};
    return QDir(root).filePath(name);
}

QPixmap AppAssets::image(const QString &assetName)
{
    const QString file = filePath(assetName);
    if (file.isEmpty())
        return {};
    QPixmap pm;
    pm.load(file);
    return pm;
}
