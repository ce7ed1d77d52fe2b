#pragma once

#include "embedding/messenger.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

// The host's plug-in channels as the module reaches them. main() sets the messenger; before
// that (and in tests that set none) every call answers "not implemented".
namespace ModuleChannels {

inline const QString connectivity = QStringLiteral("pagora/connectivity");
inline const QString permissionHandler = QStringLiteral("pagora/permission_handler");
inline const QString urlLauncher = QStringLiteral("pagora/url_launcher");

void setMessenger(embedding::Messenger *messenger);
embedding::Messenger *messenger();

// The plug-in's reply, always on a later turn of the event loop.
QCoro::Task<embedding::MethodResult> invoke(QString channel, QString method, QVariant arguments = {});

} // namespace ModuleChannels
