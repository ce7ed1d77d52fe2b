#pragma once

#include <QPixmap>
#include <QString>

// Where the module's assets live (fonts, images). main sets it from the host; without
// that, PAGORA_ASSETS_DIR, then data/assets or assets beside the program are tried.
class AppAssets {
public:
    static void setPath(const QString &path);
    static QString path();
    // "assets/images/app_icon.png" or "images/app_icon.png" under the assets folder;
    // a null pixmap when the file is missing or unreadable.
    static QPixmap image(const QString &assetName);
    // The file of such an asset name; empty without an assets folder or for a name holding "..".
    static QString filePath(const QString &assetName);
};
