#pragma once
// Compact JSON whose object keys keep the order given (QJsonObject sorts
// them), for bodies and stored records whose key order is part of their
// form. Values are written with json::compact(); objects and arrays are put
// together from parts already written:
//   json::objectText({{"message", json::compact(text)}, {"history", json::arrayText(items)}})

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace json {

QByteArray objectText(const QList<QPair<QString, QByteArray>>& members);
QByteArray arrayText(const QList<QByteArray>& items);

}  // namespace json
