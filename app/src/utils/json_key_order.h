#pragma once
// The order in which an object's keys were written. QJsonObject keeps its
// keys sorted, so where the sender's order carries meaning (the fields a
// client asked to change, in the order they were asked) it is read from the
// reply's bytes. Malformed input gives empty lists, never a throw.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace json_order {

// For a top-level JSON array: per element, the keys of its member `field`
// in written order (empty when the element or the member is not an object).
// Not an array: an empty list.
QList<QStringList> memberKeysInOrder(const QByteArray& json, const QString& field);

}  // namespace json_order
