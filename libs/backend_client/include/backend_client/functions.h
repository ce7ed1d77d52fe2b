#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace pagora::backend {

class SupabaseClient;

struct FunctionResponse {
    int status = 0;
    QJsonValue data; // decoded JSON, or the body as a JSON string when it is not JSON
    QByteArray raw;  // body as received
    QString contentType;
};

struct InvokeOptions {
    QByteArray method = "POST";
    QList<QPair<QByteArray, QByteArray>> headers{};
};

// Functions: POST /functions/v1/<name> with the user's token (or the anonymous key).
//   auto r = co_await client.functions().invoke("admin-create-user", body);
// Any status outside 200..299, a relay error or no connection raises FunctionException.
class FunctionsClient {
public:
    explicit FunctionsClient(SupabaseClient *client) : m_client(client) {}
    QCoro::Task<FunctionResponse> invoke(QString name, QJsonValue body = {}, InvokeOptions options = {});

private:
    SupabaseClient *m_client;
};

} // namespace pagora::backend
