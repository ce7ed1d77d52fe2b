/*
 * Opens a new settings object per call, on the test file if one is set, else on QSettings' default
 * store.
 */
#include "app/app_preferences.h"

namespace {
QString g_file;
}

std::unique_ptr<QSettings> AppPreferences::open()
{
    if (!g_file.isEmpty())
        return std::make_unique<QSettings>(g_file, QSettings::IniFormat);
    return std::make_unique<QSettings>();
}

void AppPreferences::setFileForTesting(const QString &path)
{
    g_file = path;
}
