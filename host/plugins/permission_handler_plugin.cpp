/*
 * Answers the request to open the settings page with a successful reply of false, which tells the
 * caller that nothing was opened, and reports other methods as not implemented.
 */
#include "native_plugins.h"

#include <embedding/plugin_registrar.h>

namespace host {

void registerPermissionHandlerPlugin(void *registrar)
{
    auto *r = static_cast<embedding::PluginRegistrar *>(registrar);
    r->messenger().setMethodHandler(
        r->channelName(), [](const QString &method, const QVariant &, embedding::MethodReply reply) {
            // No per-application settings page on this desktop: nothing opens.
            if (method == QLatin1String("openAppSettings"))
                reply(embedding::MethodResult::success(false));
            else
                reply(embedding::MethodResult::notImplemented());
        });
}

} // namespace host
