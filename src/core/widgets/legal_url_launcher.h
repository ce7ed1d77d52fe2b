#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opens web pages in the user's browser and reports failures as error notices.
class LegalUrlLauncher {
public:
    // Paths on the product's web site.
    static inline const QString privacyPolicyPath = QStringLiteral("/privacy-policy.html");
    static inline const QString termsOfServicePath = QStringLiteral("/terms-of-service/");
    static inline const QString accountDeletionPath = QStringLiteral("/account-deletion/");

    // Answers whether the page was handed to the browser.
    static bool openUrl(const QString &url);

    // The product's web pages (env PAGORA_PRODUCT_SITE_URL) and the maker's site
    // (env PAGORA_MAKER_SITE_URL); build defaults otherwise.
    static QString productSite();
    static QString makerSite();
    static QString productPage(const QString &path);

    // Tests: replace the system opener; it answers success, or throws for an error.
    using Opener = std::function<bool(const QUrl &)>;
    static void setOpenerForTesting(Opener opener);
};
