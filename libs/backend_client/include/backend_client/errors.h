#pragma once

#include <QJsonValue>
#include <QString>
#include <exception>
#include <string>

namespace pagora::backend {

// Base of every error the backend client raises. what() is the UTF-8 form of toString(),
// so pagora::errorText() shows the same text.
class BackendException : public std::exception {
public:
    const QString &message() const noexcept { return m_message; }
    // HTTP status of the answer; 0 when no answer arrived.
    int status() const noexcept { return m_status; }
    virtual QString toString() const = 0;
    const char *what() const noexcept override;

protected:
    BackendException(QString message, int status);
    void finish(); // computes what() once the derived fields are set

private:
    QString m_message;
    int m_status;
    std::string m_what;
};

// A request to tables or procedures that the backend refused.
// toString(): "PostgrestException(message: M, code: C, details: D, hint: H)".
class PostgrestException : public BackendException {
public:
    PostgrestException(QString message, QString code, QJsonValue details, QJsonValue hint, int status);

    const QString &code() const noexcept { return m_code; }
    // details and hint as sent (text, object, array or null) and as display text.
    const QJsonValue &detailsJson() const noexcept { return m_details; }
    const QJsonValue &hintJson() const noexcept { return m_hint; }
    QString details() const;
    QString hint() const;
    QString toString() const override;

private:
    QString m_code;
    QJsonValue m_details;
    QJsonValue m_hint;
};

// A refusal of the auth service. code is the service's error code ("invalid_credentials").
// toString(): "AuthException(message: M, statusCode: S, code: C)".
class AuthException : public BackendException {
public:
    AuthException(QString message, int status, QString code = {});
    const QString &code() const noexcept { return m_code; }
    QString toString() const override;

private:
    QString m_code;
};

// A function call that failed: a status outside 200..299, a relay error, or no connection
// (status 0, details = the connection error's text, no reason phrase).
// toString(): "FunctionException(status: S, details: D, reasonPhrase: R)".
class FunctionException : public BackendException {
public:
    FunctionException(int status, QJsonValue details, QString reasonPhrase, bool relayError = false);
    const QJsonValue &details() const noexcept { return m_details; }
    const QString &reasonPhrase() const noexcept { return m_reasonPhrase; }
    bool isRelayError() const noexcept { return m_relay; }
    QString toString() const override;

private:
    QJsonValue m_details;
    QString m_reasonPhrase;
    bool m_relay;
};

// A realtime channel that could not subscribe, timed out or was closed by the server.
// toString(): "RealtimeException(message: M, status: S)" where S is the channel status text.
class RealtimeException : public BackendException {
public:
    RealtimeException(QString message, QString channelStatus);
    const QString &channelStatus() const noexcept { return m_channelStatus; }
    QString toString() const override;

private:
    QString m_channelStatus;
};

// No answer at all: connection refused, DNS, time-out, TLS. Not an auth or table refusal.
// toString(): "NetworkException: <reason>".
class NetworkException : public BackendException {
public:
    explicit NetworkException(QString message);
    QString toString() const override;
};

// An answer that could not be read (malformed JSON where JSON was expected).
// toString(): "FormatException: <reason>".
class FormatException : public BackendException {
public:
    FormatException(QString message, int status);
    QString toString() const override;
};

// Misuse of the client: not initialised, an address or key that cannot be used.
// toString(): "ClientException: <reason>".
class ClientException : public BackendException {
public:
    explicit ClientException(QString message);
    QString toString() const override;
};

// Display text of a JSON value: strings bare, null as "null", others as compact JSON.
QString jsonDisplay(const QJsonValue &value);

} // namespace pagora::backend
