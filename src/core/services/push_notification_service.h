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
    PushNotificationService(std::shared_ptr<DeviceTokenRevoker> repository, std::function<QCoro::Task<bool>()> openSettings = {});

    QCoro::Task<void> initialize() override;
    QCoro::Task<void> registerToken(QString memberId) override;
    QCoro::Task<bool> requestPermissions() override;
    QCoro::Task<bool> isPermissionGranted() override;
    QCoro::Task<void> revokeToken() override;
    QCoro::Task<void> openNotificationSettings() override;

    bool isInitialized() const { return m_initialized; }

private:
    std::shared_ptr<DeviceTokenRevoker> m_repository;
    std::function<QCoro::Task<bool>()> m_openSettings;
    bool m_initialized = false;
    std::optional<QString> m_token; // never set on this platform
};
