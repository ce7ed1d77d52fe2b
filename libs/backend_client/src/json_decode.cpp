#include "json_decode.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pagora::backend::detail {

DecodedJson decodeJson(QByteArray body)
{
    DecodedJson out;
    if (body.trimmed().isEmpty())
        return out;
    // Wrapping in brackets lets the document parser read bare scalars ("GEN-08", 3, null).
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return out;
    out.value = doc.array().at(0);
    out.ok = true;
    return out;
}

} // namespace pagora::backend::detail
