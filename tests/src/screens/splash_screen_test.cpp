/*
 * Feeds one splash widget a run of auth states and checks when the error shows and which text it
 * carries.
 */
#include "async/testing.h"
#include "auth_states.h"
#include "features/auth/screens/splash_screen.h"

#include <gtest/gtest.h>

namespace {

using pagora::testing::runUntil;

TEST(SplashScreen, ShowsErrorOrProgress)
{
    SplashScreen splash;
    splash.setAuthState(withStatus(AuthStatus::initializing));
    EXPECT_FALSE(splash.showsError());
    splash.setAuthState(withStatus(AuthStatus::error, QStringLiteral("Backend service is unavailable.")));
    EXPECT_TRUE(splash.showsError());
    EXPECT_EQ(splash.errorText(), QStringLiteral("Backend service is unavailable."));
    // This state has no message, so the fixed text must replace the one shown before, not leave it
    // standing.
    splash.setAuthState(withStatus(AuthStatus::error));
    EXPECT_EQ(splash.errorText(), QStringLiteral("Failed to connect to the library system."));
    splash.setAuthState(withStatus(AuthStatus::authenticated));
    EXPECT_FALSE(splash.showsError());
}

} // namespace
