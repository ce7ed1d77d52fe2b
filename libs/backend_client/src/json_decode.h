#pragma once

#include <QByteArray>
#include <QJsonValue>

namespace pagora::backend::detail {

struct DecodedJson {
    QJsonValue value;
    bool ok = false; // false for an empty or malformed body
};

// Any JSON text, bare scalars included. Runs on a worker thread.
DecodedJson decodeJson(QByteArray body);

} // namespace pagora::backend::detail
