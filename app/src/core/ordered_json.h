#pragma once
// Compact JSON whose object keys keep the order given (QJsonObject sorts
// them), for bodies and stored records whose key order is part of their
// form. Values are written with json::compact(); objects and arrays are put
// together from parts already written:
//   json::objectText({{"message", json::compact(text)}, {"history", json::arrayText(items)}})
// And the other way: the order in which a received text gives the keys of
// one of its objects, which QJsonDocument forgets.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace json {

QByteArray objectText(const QList<QPair<QString, QByteArray>>& members);
QByteArray arrayText(const QList<QByteArray>& items);

// The keys of the object reached from the top object of `text` through the
// object keys of `path`, in the order the text gives them (a repeated key
// where it comes last, as QJsonDocument keeps its last value): the keys the
// document finds a value under, each once (a key written with the bytes of a
// byte order mark first and no escape is left out, as the document finds
// nothing under it). Empty when the text is not valid JSON or the path does
// not lead to an object.
QStringList keysInOrder(const QByteArray& text, const QStringList& path);

}  // namespace json
