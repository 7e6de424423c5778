#pragma once
// Parses of a stored copy of the response cache for the data providers'
// swrFetch: each throws json::JsonTypeError on a copy of another shape, which
// then counts as absent.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace stored_copy {

QJsonObject storedObject(const QJsonValue& raw);
QJsonArray storedList(const QJsonValue& raw);
// Every item taken as an object.
QList<QJsonObject> storedObjects(const QJsonValue& raw);

}  // namespace stored_copy
