#pragma once

#include "core/engine_api.h"

#include <QList>
#include <QNetworkInterface>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <optional>
#include <vector>

namespace host {

// The nine native plug-ins in registration order; each entry takes an
// embedding::PluginRegistrar.
std::vector<PluginEntry> nativePlugins();

void registerAppLinksPlugin(void *registrar);
void registerConnectivityPlugin(void *registrar);
void registerPermissionHandlerPlugin(void *registrar);
void registerUrlLauncherPlugin(void *registrar);
// A plug-in this build does not offer: every method answers "not implemented".
void registerUnimplementedPlugin(void *registrar);

// The link the program was started with: the first argument that is an absolute URI with a
// scheme of two or more letters other than "file".
std::optional<QString> initialLinkFrom(const QStringList &arguments);

// An address argument of the URL launcher: a text or {"url": text}. None when the argument
// has another shape; the address is valid when it parses strictly and has a scheme.
std::optional<QUrl> launchAddressFrom(const QVariant &arguments);

struct InterfaceFacts {
    QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool hasAddress = false;
};
// Kinds of the interfaces that carry traffic, in order, each once; {"none"} when there is none.
QStringList connectionKindsFrom(const QList<InterfaceFacts> &interfaces);

} // namespace host
