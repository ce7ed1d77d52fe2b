/*
 * Builds the addresses of the web sites from the environment or a fallback, and hands web links to
 * the browser. openUrl() checks the link first, then calls the replacement opener if one is set,
 * else QDesktopServices; each failure shows a notice and returns false.
 */
#include "core/widgets/legal_url_launcher.h"

#include "core/services/vesko_notification.h"

#include <QDesktopServices>
#include <exception>

namespace {

LegalUrlLauncher::Opener &opener()
{
    static LegalUrlLauncher::Opener o;
    return o;
}

QString siteFrom(const char *env, const char *fallback)
{
    QString v = qEnvironmentVariable(env).trimmed();
    if (v.isEmpty())
        v = QString::fromLatin1(fallback);
    // Strips all trailing slashes, so a page path that starts with one can be appended directly;
    // makerSite() adds a single one back.
    while (v.endsWith(QLatin1Char('/')))
        v.chop(1);
    return v;
}

} // namespace

QString LegalUrlLauncher::productSite()
{
    return siteFrom("PAGORA_PRODUCT_SITE_URL", "https://pagora.example.org");
}

QString LegalUrlLauncher::makerSite()
{
    return siteFrom("PAGORA_MAKER_SITE_URL", "https://kovra.example.org") + QLatin1Char('/');
}

QString LegalUrlLauncher::productPage(const QString &path)
{
    return productSite() + path;
}

void LegalUrlLauncher::setOpenerForTesting(Opener o)
{
    opener() = std::move(o);
}

bool LegalUrlLauncher::openUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // The host check also turns down relative paths and links such as mailto, which parse as valid
    // URLs.
    if (text.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty()) {
        VeskoNotification::error(QStringLiteral("Unable to open the requested link."));
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        VeskoNotification::error(QStringLiteral("Unable to open the requested link."));
        return false;
    }
    try {
        // An empty opener means the system's browser. Exceptions derived from std::exception
        // become a notice below; others pass to the caller.
        const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
        if (!opened) {
            VeskoNotification::error(QStringLiteral("Could not open browser. Please visit: ") + text);
            return false;
        }
        return true;
    } catch (const std::exception &) {
        VeskoNotification::error(
            QStringLiteral("Unable to open link. Please check your network or browser settings."));
        return false;
    }
}
