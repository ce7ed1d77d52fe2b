/*
 * Gives a channel a handler that replies to every call, so callers receive a definite "not
 * implemented" answer rather than waiting without a reply.
 */
#include "native_plugins.h"

#include <embedding/plugin_registrar.h>

namespace host {

void registerUnimplementedPlugin(void *registrar)
{
    auto *r = static_cast<embedding::PluginRegistrar *>(registrar);
    r->messenger().setMethodHandler(r->channelName(),
                                    [](const QString &, const QVariant &, embedding::MethodReply reply) {
                                        reply(embedding::MethodResult::notImplemented());
                                    });
}

} // namespace host
