#pragma once
// /auth/v1: password and refresh grants, the user, logout.

#include <optional>
#include <string>
#include <string_view>

#include <libpq-fe.h>

#include "core/http.h"
#include "gw_types.h"

namespace gw {

// The refusal text for a new password, or nullopt when it is acceptable.
std::optional<std::string> checkNewPassword(std::string_view password, std::string_view temporaryPassword);

// The address sign-in failures are counted for: the socket's peer, or with
// trustProxyHeader the last X-Forwarded-For entry when there is one.
std::string clientAddress(const HttpRequest &req, bool trustProxyHeader);

// Auth error body: {"code","message","error_code","msg"} plus x-sb-error-code.
HttpResponse authError(int status, std::string_view code, std::string_view message);

class Auth {
public:
    Auth(const Settings &settings, const TokenVerifier &verifier);

    // `route` is the path after /auth/v1/ (e.g. "token"); `conn` is an idle
    // pool connection of the login role.
    HttpResponse handle(const HttpRequest &req, std::string_view route, PGconn *conn);

private:
    HttpResponse passwordGrant(const HttpRequest &req, PGconn *conn);
    HttpResponse refreshGrant(const HttpRequest &req, PGconn *conn);
    HttpResponse getUser(const Claims &claims, PGconn *conn);
    HttpResponse putUser(const HttpRequest &req, const Claims &claims, PGconn *conn);
    HttpResponse logout(const HttpRequest &req, const Claims &claims, PGconn *conn);

    // Verifies the bearer of a user endpoint; on failure fills `refusal`.
    std::optional<Claims> userBearer(const HttpRequest &req, PGconn *conn, HttpResponse &refusal);
    // The session object for a user and session, or an error answer.
    HttpResponse session(PGconn *conn, const std::string &userId, const std::string &sessionId,
                         const std::string &refreshToken);

    const Settings &settings_;
    const TokenVerifier &verifier_;
};

} // namespace gw
