#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace pagora::backend {

// JSON that keeps object keys in the order they were written (QJsonObject sorts them).
using OrderedJson = nlohmann::ordered_json;

// Any JSON text, bare scalars included; nullopt for an empty or malformed text.
std::optional<OrderedJson> parseOrderedJson(const QByteArray &text);

// The same on a worker thread, for bodies of a page or more.
QCoro::Task<std::optional<OrderedJson>> parseOrderedJsonAsync(QByteArray text);

// Compact text ({"a":1,"b":[2]}); indent >= 0 writes one member a line, indented by that
// many spaces per level. Text that is not valid UTF-8 is written with U+FFFD in its place.
QString orderedJsonText(const OrderedJson &value, int indent = -1);

// For code that wants Qt types; keys then lose their order.
QJsonValue toQJsonValue(const OrderedJson &value);

} // namespace pagora::backend
