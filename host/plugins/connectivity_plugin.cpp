/*
 * Answers the "check" method with the kinds of connection in use at the moment of the call. The
 * system's network information is asked first, and a scan of the interfaces takes over when it has
 * no definite answer. Both paths give the same sort of list, with "none" as its single entry when
 * nothing is connected. No state is kept between calls.
 */
#include "native_plugins.h"

#include <embedding/plugin_registrar.h>

#include <QNetworkInformation>

namespace host {

namespace {

QString kindOf(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Wifi:
        return QStringLiteral("wifi");
    case QNetworkInterface::Ethernet:
        return QStringLiteral("ethernet");
    case QNetworkInterface::Phonet:
    case QNetworkInterface::Ieee80216:
        return QStringLiteral("mobile");
    case QNetworkInterface::Virtual:
    case QNetworkInterface::Ppp:
        return QStringLiteral("vpn");
    default:
        return QStringLiteral("other");
    }
}

QString kindOf(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return QStringLiteral("ethernet");
    case QNetworkInformation::TransportMedium::Cellular:
        return QStringLiteral("mobile");
    case QNetworkInformation::TransportMedium::WiFi:
        return QStringLiteral("wifi");
    case QNetworkInformation::TransportMedium::Bluetooth:
        return QStringLiteral("bluetooth");
    default:
        return QStringLiteral("other");
    }
}

QList<InterfaceFacts> systemInterfaces()
{
    QList<InterfaceFacts> facts;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        // Loopback is recognised by flag or by type, so an interface marked in just one of the two
        // ways is still left out of the result.
        facts.push_back(
            {i.type(), flags.testFlag(QNetworkInterface::IsUp), flags.testFlag(QNetworkInterface::IsRunning),
             flags.testFlag(QNetworkInterface::IsLoopBack) || i.type() == QNetworkInterface::Loopback,
             !i.addressEntries().isEmpty()});
    }
    return facts;
}

QStringList currentKinds()
{
    // The system's network information when a backend knows the state, else the interfaces.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QNetworkInformation *info = QNetworkInformation::instance();
        if (info && info->reachability() != QNetworkInformation::Reachability::Unknown) {
            // Just a definite disconnect ends here with "none"; reachability limited to the local
            // network still counts as connected.
            if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
                return {QStringLiteral("none")};
            // When the medium is unsupported or unknown, control falls through to the interface
            // scan although the system has reported some reachability.
            if (info->supports(QNetworkInformation::Feature::TransportMedium) &&
                info->transportMedium() != QNetworkInformation::TransportMedium::Unknown)
                return {kindOf(info->transportMedium())};
        }
    }
    return connectionKindsFrom(systemInterfaces());
}

} // namespace

// Works on plain facts rather than on live interfaces, so its result depends on the argument
// alone. Two running Ethernet interfaces and one Wi-Fi interface, each with an address, give
// {"ethernet", "wifi"}.
QStringList connectionKindsFrom(const QList<InterfaceFacts> &interfaces)
{
    QStringList kinds;
    for (const InterfaceFacts &i : interfaces) {
        // All four conditions must hold: an interface that is up but has no address yet does not
        // count.
        if (!i.up || !i.running || i.loopback || !i.hasAddress)
            continue;
        const QString kind = kindOf(i.type);
        if (!kinds.contains(kind))
            kinds.push_back(kind);
    }
    // Callers can rely on a list that is never empty.
    if (kinds.isEmpty())
        kinds.push_back(QStringLiteral("none"));
    return kinds;
}

void registerConnectivityPlugin(void *registrar)
{
    auto *r = static_cast<embedding::PluginRegistrar *>(registrar);
    r->messenger().setMethodHandler(
        r->channelName(), [](const QString &method, const QVariant &, embedding::MethodReply reply) {
            if (method == QLatin1String("check"))
                reply(embedding::MethodResult::success(currentKinds()));
            else
                reply(embedding::MethodResult::notImplemented());
        });
}

} // namespace host
