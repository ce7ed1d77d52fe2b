#include "core/config/app_preferences.h"

namespace {
QString g_file;
}

std::unique_ptr<QSettings> AppPreferences::open()
{
    if (!g_file.isEmpty())
        return std::make_unique<QSettings>(g_file, QSettings::IniFormat);
    // Named store: without an organisation name Qt reports every read as an access error.
    return std::make_unique<QSettings>(QStringLiteral("Pagora"), QStringLiteral("Pagora"));
}

void AppPreferences::setFileForTesting(const QString &path)
{
    g_file = path;
}
