#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Settings of the deployment, read from the process environment (never built in).
namespace DeploymentSettings {

// PAGORA_TEMPORARY_PASSWORD: the password new and reset accounts share. Unset or empty: none.
std::optional<QString> temporaryPassword();

// PAGORA_DEVELOPER_PASSCODE: the developer console's passcode while none is stored. Unset or
// empty (after trimming): none, and the console stays locked.
std::optional<QString> developerPasscode();

// PAGORA_MAIL_DOMAIN: the domain of the sign-in e-mail; "library.pagora.test" when unset.
QString mailDomain();

// The reachability probe addresses, in probe order: PAGORA_REACHABILITY_ENDPOINTS
// (comma separated), else the QSettings value "connectivity/endpoints", else three public ones.
QStringList reachabilityEndpoints();

} // namespace DeploymentSettings
