/*
 * Picks the link the program was started with out of its command line once, at registration, and
 * answers both link queries with that stored value.
 */
#include "native_plugins.h"

#include <embedding/plugin_registrar.h>

#include <QRegularExpression>

namespace host {

std::optional<QString> initialLinkFrom(const QStringList &arguments)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+$"));
    for (const QString &argument : arguments) {
        // Strict parsing turns text with characters not allowed in a URL into an invalid one,
        // skipped here along with relative paths and plain options.
        const QUrl url(argument, QUrl::StrictMode);
        if (!url.isValid() || url.isRelative())
            continue;
        const QString name = url.scheme();
        // A drive path such as "C:/x" parses with the one-letter scheme "c", so the length rule
        // keeps it from passing as a link.
        if (name.size() < 2 || !scheme.match(name).hasMatch() ||
            name.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
            continue;
        return argument;
    }
    return std::nullopt;
}

void registerAppLinksPlugin(void *registrar)
{
    auto *r = static_cast<embedding::PluginRegistrar *>(registrar);
    const std::optional<QString> link = initialLinkFrom(r->arguments());
    r->messenger().setMethodHandler(
        r->channelName(), [link](const QString &method, const QVariant &, embedding::MethodReply reply) {
            // One instance receives no further links: the latest is the initial one.
            if (method == QLatin1String("getInitialLink") || method == QLatin1String("getLatestLink"))
                reply(embedding::MethodResult::success(link ? QVariant(*link) : QVariant()));
            else
                reply(embedding::MethodResult::notImplemented());
        });
}

} // namespace host
