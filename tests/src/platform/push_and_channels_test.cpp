/*
 * Runs the push-notification service and the connectivity platform with no real host or backend
 * behind them. A revoker that counts its calls stands in for the backend, and a messenger owned by
 * the fixture plays the host side of the channels. Coroutines go through runTask, so each
 * expectation looks at finished work. The application object is ensured before a service or
 * messenger is used.
 */
#include "async/testing.h"
#include "core/platform/module_channels.h"
#include "core/services/connectivity_service.h"
#include "core/services/push_notification_service.h"
#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

class CountingRevoker : public DeviceTokenRevoker {
public:
    QCoro::Task<void> revokeDeviceToken(QString) override
    {
        ++calls;
        co_return;
    }
    int calls = 0;
};

// Installs a messenger for one test.
class ChannelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        ModuleChannels::setMessenger(&messenger);
    }
    // Clears the pointer while the messenger member is still alive, so ModuleChannels is not left
    // holding the address of a destroyed object.
    void TearDown() override { ModuleChannels::setMessenger(nullptr); }
    embedding::Messenger messenger;
};

} // namespace

TEST(PushNotificationServiceTest, NoPermissionNoTokenNoBackendCall)
{
    pagora::testing::ensureApplication();
    auto revoker = std::make_shared<CountingRevoker>();
    PushNotificationService service(revoker);
    pagora::testing::runTask(service.initialize());
    // The second call checks that repeating initialize does no harm.
    pagora::testing::runTask(service.initialize());
    EXPECT_TRUE(service.isInitialized());
    EXPECT_FALSE(pagora::testing::runTask(service.requestPermissions()));
    EXPECT_FALSE(pagora::testing::runTask(service.isPermissionGranted()));
    pagora::testing::runTask(service.registerToken(QStringLiteral("m1")));
    pagora::testing::runTask(service.revokeToken());
    EXPECT_EQ(revoker->calls, 0);
}

TEST_F(ChannelsTest, SettingsPageOpensThroughThePermissionHandlerAndFailuresAreIgnored)
{
    QStringList calls;
    messenger.setMethodHandler(
        ModuleChannels::permissionHandler,
        [&calls](const QString &method, const QVariant &, embedding::MethodReply reply) {
            calls << method;
            // Replies with an error after recording the call; an exception let through by
            // openNotificationSettings would fail the test.
            reply(embedding::MethodResult::error(QStringLiteral("x"), QStringLiteral("denied")));
        });
    PushNotificationService service(nullptr, &PushNotificationService::openSystemSettings);
    pagora::testing::runTask(service.openNotificationSettings());
    EXPECT_EQ(calls, QStringList{"openAppSettings"});
}

TEST_F(ChannelsTest, InterfaceKindsFromTheHostPlugin)
{
    HostConnectivityPlatform platform;
    // Must come before the handler is set, since the throw depends on nobody answering the
    // channel.
    EXPECT_THROW(pagora::testing::runTask(platform.checkConnectivity()), std::exception); // no plug-in
    messenger.setMethodHandler(ModuleChannels::connectivity, [](const QString &method, const QVariant &,
                                                                embedding::MethodReply reply) {
        // A method name other than "check" gets notImplemented, so the list also proves which
        // method was called.
        reply(method == QLatin1String("check") ? embedding::MethodResult::success(QStringList{"none"})
                                               : embedding::MethodResult::notImplemented());
    });
    EXPECT_EQ(pagora::testing::runTask(platform.checkConnectivity()), QStringList{"none"});
}
