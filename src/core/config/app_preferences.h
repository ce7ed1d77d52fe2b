#pragma once

#include <QSettings>
#include <memory>

// The workstation's key-value preferences ("Pagora"/"Pagora", shared with the sign-in and
// cache stores). Tests point it at a file of their own.
class AppPreferences {
public:
    static std::unique_ptr<QSettings> open();
    // An INI file used instead of the platform store; empty restores the default.
    static void setFileForTesting(const QString &path);
};
