#include "backend_client/ordered_json.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

namespace pagora::backend {

std::optional<OrderedJson> parseOrderedJson(const QByteArray &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    OrderedJson value = OrderedJson::parse(text.constData(), text.constData() + text.size(), nullptr,
                                           /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QCoro::Task<std::optional<OrderedJson>> parseOrderedJsonAsync(QByteArray text)
{
    std::optional<OrderedJson> value =
        co_await QtConcurrent::run([](const QByteArray &t) { return parseOrderedJson(t); }, std::move(text));
    co_return value;
}

QString orderedJsonText(const OrderedJson &value, int indent)
{
    const std::string text = value.dump(indent, ' ', false, OrderedJson::error_handler_t::replace);
    return QString::fromStdString(text);
}

QJsonValue toQJsonValue(const OrderedJson &value)
{
    switch (value.type()) {
    case OrderedJson::value_t::null:
    case OrderedJson::value_t::discarded:
        return QJsonValue::Null;
    case OrderedJson::value_t::boolean:
        return value.get<bool>();
    case OrderedJson::value_t::number_integer:
        return static_cast<qint64>(value.get<std::int64_t>());
    case OrderedJson::value_t::number_unsigned: {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return static_cast<double>(n);
        return static_cast<qint64>(n);
    }
    case OrderedJson::value_t::number_float:
        return value.get<double>();
    case OrderedJson::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case OrderedJson::value_t::array: {
        QJsonArray out;
        for (const OrderedJson &item : value)
            out.append(toQJsonValue(item));
        return out;
    }
    case OrderedJson::value_t::object: {
        QJsonObject out;
        for (auto it = value.begin(); it != value.end(); ++it)
            out.insert(QString::fromStdString(it.key()), toQJsonValue(it.value()));
        return out;
    }
    case OrderedJson::value_t::binary:
        break;
    }
    return QJsonValue::Null;
}

} // namespace pagora::backend
