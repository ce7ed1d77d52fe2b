#pragma once
// The token secret, kept in the data folder.

#include <string>

namespace gw {

// Reads "<dataDir>/jwt_secret", creating it (and the folder) on first use with
// 48 random bytes as base64url, mode 0600. Throws std::runtime_error when the
// file cannot be read or written, or is readable by others.
std::string loadOrCreateSecret(const std::string &dataDir);

} // namespace gw
