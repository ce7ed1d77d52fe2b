/*
 * Checks addresses and opens them through the desktop's handler for their scheme. Both methods
 * share one parsing step, and each path through the handler replies exactly once.
 */
#include "native_plugins.h"

#include <embedding/plugin_registrar.h>

#include <QDesktopServices>

namespace host {

std::optional<QUrl> launchAddressFrom(const QVariant &arguments)
{
    QString text;
    // The type is compared exactly, so numbers and other values that could convert to text are
    // refused.
    if (arguments.typeId() == QMetaType::QString)
        text = arguments.toString();
    else if (arguments.typeId() == QMetaType::QVariantMap &&
             arguments.toMap().value(QStringLiteral("url")).typeId() == QMetaType::QString)
        text = arguments.toMap().value(QStringLiteral("url")).toString();
    else
        return std::nullopt;
    // Text that fails to parse still returns a value, an invalid QUrl. This keeps a malformed
    // address apart from an argument of the wrong shape, which gives none.
    return QUrl(text, QUrl::StrictMode);
}

namespace {

bool launchable(const QUrl &url)
{
    return url.isValid() && !url.scheme().isEmpty();
}

} // namespace

void registerUrlLauncherPlugin(void *registrar)
{
    auto *r = static_cast<embedding::PluginRegistrar *>(registrar);
    r->messenger().setMethodHandler(
        r->channelName(), [](const QString &method, const QVariant &arguments, embedding::MethodReply reply) {
            const bool canLaunch = method == QLatin1String("canLaunch");
            if (!canLaunch && method != QLatin1String("launch")) {
                reply(embedding::MethodResult::notImplemented());
                return;
            }
            const std::optional<QUrl> url = launchAddressFrom(arguments);
            if (!url) {
                reply(embedding::MethodResult::error(QStringLiteral("bad_args"),
                                                     QStringLiteral("Expected an address as text.")));
                return;
            }
            if (canLaunch) {
                // An address without a scheme, such as "example/page", is a plain false here,
                // while "launch" reports the same address as an error.
                reply(embedding::MethodResult::success(launchable(*url)));
                return;
            }
            if (!launchable(*url)) {
                reply(embedding::MethodResult::error(
                    QStringLiteral("bad_args"),
                    QStringLiteral("Not a launchable address: %1").arg(url->toString())));
                return;
            }
            // The reply carries the result of openUrl, so a refusal by the desktop arrives as
            // success(false), not as an error.
            reply(embedding::MethodResult::success(QDesktopServices::openUrl(*url)));
        });
}

} // namespace host
