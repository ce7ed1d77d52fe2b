#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The member notification repository's device-token operation (procedure revoke_device_token).
class DeviceTokenRevoker {
public:
    virtual ~DeviceTokenRevoker() = default;
    virtual QCoro::Task<void> revokeDeviceToken(QString token) = 0;
};

class IPushNotificationService {
public:
    virtual ~IPushNotificationService() = default;
    virtual QCoro::Task<void> initialize() = 0;
    virtual QCoro::Task<void> registerToken(QString memberId) = 0;
    virtual QCoro::Task<bool> requestPermissions() = 0;
    virtual QCoro::Task<bool> isPermissionGranted() = 0;
    virtual QCoro::Task<void> revokeToken() = 0;
    virtual QCoro::Task<void> openNotificationSettings() = 0;
};

// This desktop receives no push messages: no permission, no device token. Nothing raises.
class PushNotificationService : public IPushNotificationService {
public:
    // `openSettings` opens the system's settings page of the application (the permission
    // handler's openAppSettings); may be empty.
    PushNotificationService(std::shared_ptr<DeviceTokenRevoker> repository,
                            std::function<QCoro::Task<bool>()> openSettings = {});

    QCoro::Task<void> initialize() override;
    QCoro::Task<void> registerToken(QString memberId) override;
    QCoro::Task<bool> requestPermissions() override;
    QCoro::Task<bool> isPermissionGranted() override;
    QCoro::Task<void> revokeToken() override;
    QCoro::Task<void> openNotificationSettings() override;

    bool isInitialized() const { return m_initialized; }

    // The permission handler's openAppSettings through the host.
    static QCoro::Task<bool> openSystemSettings();

private:
    std::shared_ptr<DeviceTokenRevoker> m_repository;
    std::function<QCoro::Task<bool>()> m_openSettings;
    bool m_initialized = false;
    std::optional<QString> m_token; // never set on this platform
};

#include <state/state.h>

// revoke_device_token over the process's backend client.
class SupabaseDeviceTokenRevoker : public DeviceTokenRevoker {
public:
    QCoro::Task<void> revokeDeviceToken(QString token) override;
};

inline const auto pushNotificationServiceProvider =
    pagora::state::Provider<std::shared_ptr<IPushNotificationService>>(
        [](const pagora::state::Ref &) -> std::shared_ptr<IPushNotificationService> {
            return std::make_shared<PushNotificationService>(std::make_shared<SupabaseDeviceTokenRevoker>(),
                                                             &PushNotificationService::openSystemSettings);
        });

inline const auto notificationPermissionGrantedProvider = pagora::state::FutureProvider<bool>(
    [](const pagora::state::Ref &ref) -> QCoro::Task<bool> {
        const std::shared_ptr<IPushNotificationService> service = ref.watch(pushNotificationServiceProvider);
        const bool granted = co_await service->isPermissionGranted();
        co_return granted;
    },
    pagora::state::Lifetime::AutoDispose);
