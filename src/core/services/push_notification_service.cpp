/*
 * Implements the notification service for a desktop without push: registration does nothing and
 * permission queries answer false. Revoking a token and opening the settings page are passed to
 * the injected collaborators, whose exceptions are swallowed. The backend revoker, in contrast,
 * reports failure by throwing, and revokeToken() absorbs that.
 */
#include "core/services/push_notification_service.h"

#include "async/exception.h"
#include "backend_client/supabase.h"
#include "core/platform/module_channels.h"

PushNotificationService::PushNotificationService(std::shared_ptr<DeviceTokenRevoker> repository,
                                                 std::function<QCoro::Task<bool>()> openSettings)
    : m_repository(std::move(repository)), m_openSettings(std::move(openSettings))
{
}

QCoro::Task<void> PushNotificationService::initialize()
{
    m_initialized = true;
    co_return;
}

QCoro::Task<void> PushNotificationService::registerToken(QString)
{
    co_return;
}

QCoro::Task<bool> PushNotificationService::requestPermissions()
{
    co_return false;
}

QCoro::Task<bool> PushNotificationService::isPermissionGranted()
{
    co_return false;
}

QCoro::Task<void> PushNotificationService::revokeToken()
{
    if (!m_token || m_token->isEmpty())
        co_return;
    const QString token = *m_token;
    // Forgotten before the wait, so a second call made meanwhile returns early. The local copy is
    // what gets sent, and a failed request does not bring the token back.
    m_token.reset();
    if (!m_repository)
        co_return;
    try {
        co_await m_repository->revokeDeviceToken(token);
    } catch (...) {
    }
}

QCoro::Task<void> PushNotificationService::openNotificationSettings()
{
    if (!m_openSettings)
        co_return;
    try {
        co_await m_openSettings();
    } catch (...) {
    }
}

QCoro::Task<bool> PushNotificationService::openSystemSettings()
{
    const embedding::MethodResult result =
        co_await ModuleChannels::invoke(ModuleChannels::permissionHandler, QStringLiteral("openAppSettings"));
    // A successful reply that carries false still counts as not opened.
    const bool opened = result.kind == embedding::MethodResult::Kind::Success && result.value.toBool();
    co_return opened;
}

QCoro::Task<void> SupabaseDeviceTokenRevoker::revokeDeviceToken(QString token)
{
    std::optional<QString> failure;
    try {
        // Held in a local so that it stays in the coroutine frame until execute() finishes.
        pagora::backend::QueryBuilder call = pagora::backend::Supabase::client()->rpc(
            QStringLiteral("revoke_device_token"), QJsonObject{{QStringLiteral("p_fcm_token"), token}});
        co_await call.execute();
    } catch (const std::exception &e) {
        failure = pagora::displayErrorText(e);
    }
    // Thrown after the handler has ended, so callers see one exception with the prefixed text.
    if (failure)
        throw pagora::Exception(QStringLiteral("Failed to revoke device token: ") + *failure);
}
