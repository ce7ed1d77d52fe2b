/*
 * Drives the about page with a scripted version lookup and a replaced link opener, so neither the
 * platform's app information nor a browser is involved. slowLookup answers or throws after a few
 * milliseconds, and the tests spin the event loop until the screen or the global flag reports the
 * end.
 */
#include "async/testing.h"
#include "core/widgets/legal_url_launcher.h"
#include "features/about/about_vesko_screen.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using pagora::testing::runUntil;

// Global because it has to outlive the screen: once the screen is deleted, nothing else can tell
// that the lookup went on to its end.
bool g_lookupAnswered = false;

// The arguments are taken by value, so the coroutine keeps its own copies across the wait.
QCoro::Task<AboutVeskoScreen::AppInfo> slowLookup(int ms, bool fail, AboutVeskoScreen::AppInfo info)
{
    QTimer t;
    t.start(ms);
    co_await t;
    g_lookupAnswered = true;
    if (fail)
        throw std::runtime_error("lookup failed");
    co_return info;
}

TEST(AboutVeskoScreen, VersionChip)
{
    const struct {
        bool fail;
        AboutVeskoScreen::AppInfo info;
        const char *shown;
    } cases[] = {
        {false, {QStringLiteral("2.0.1"), QStringLiteral("42")}, "Version 2.0.1 (Build 42)"},
        {true, {}, "Version 1.5.0 (Build 7)"},
        {false, {QStringLiteral("2.0.1"), QString()}, "Version 2.0.1 (Build 7)"},
        {false, {QString(), QStringLiteral("9")}, "Version 1.5.0 (Build 9)"},
    };
    // Each missing part falls back on its own: an empty build keeps 2.0.1 but shows 7, and a
    // failed lookup shows 1.5.0 and 7.
    for (const auto &c : cases) {
        AboutVeskoScreen screen([c] { return slowLookup(5, c.fail, c.info); });
        EXPECT_TRUE(screen.isLoading());
        EXPECT_EQ(screen.versionText(), QStringLiteral("Checking version..."));
        runUntil([&] { return !screen.isLoading(); });
        EXPECT_EQ(screen.versionText(), QString::fromLatin1(c.shown));
    }
}

TEST(AboutVeskoScreen, ClosingBeforeTheLookupAnswers)
{
    g_lookupAnswered = false;
    auto *screen = new AboutVeskoScreen([] {
        return slowLookup(10, false, {QStringLiteral("1"), QStringLiteral("2")});
    });
    // The lookup is still waiting on its timer at this point.
    delete screen;
    runUntil([] { return g_lookupAnswered; }); // the answer arrives for a closed screen and changes nothing
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST(AboutVeskoScreen, EachLinkOpensItsPageOncePerTap)
{
    QStringList opened;
    LegalUrlLauncher::setOpenerForTesting([&](const QUrl &u) {
        opened << u.toString();
        return true;
    });
    AboutVeskoScreen screen([] { return slowLookup(1, false, {QStringLiteral("1"), QStringLiteral("2")}); });
    screen.resize(800, 1400);
    screen.show();
    const QString site = LegalUrlLauncher::productSite();
    const struct {
        const char *object;
        QString url;
    } cases[] = {
        {"privacyTile", site + QStringLiteral("/privacy-policy.html")},
        {"termsTile", site + QStringLiteral("/terms-of-service/")},
        {"deletionTile", site + QStringLiteral("/account-deletion/")},
        {"kovra_website_button", LegalUrlLauncher::makerSite()},
    };
    for (const auto &c : cases) {
        opened.clear();
        auto *w = screen.findChild<QWidget *>(QString::fromLatin1(c.object));
        ASSERT_NE(w, nullptr) << c.object;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(opened, QStringList{c.url}) << c.object;
    }
    // The opener refers to the local list, so it is taken out before that list goes away.
    LegalUrlLauncher::setOpenerForTesting({});
    runUntil([&] { return !screen.isLoading(); });
}

} // namespace
