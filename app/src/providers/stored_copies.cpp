/*
 * Checks the JSON shape of a cached copy before a provider uses it; a mismatch throws, which sends
 * swrFetch on without the copy.
 */
#include "providers/stored_copies.h"

#include "core/json.h"

namespace stored_copy {

QJsonObject storedObject(const QJsonValue& raw) {
    if (!raw.isObject()) throw json::JsonTypeError(QStringLiteral("stored copy is not an object"));
    return raw.toObject();
}

QJsonArray storedList(const QJsonValue& raw) {
    if (!raw.isArray()) throw json::JsonTypeError(QStringLiteral("stored copy is not a list"));
    return raw.toArray();
}

// One item of another type rejects the whole list, while an empty array gives an empty list.
QList<QJsonObject> storedObjects(const QJsonValue& raw) {
    QList<QJsonObject> out;
    for (const QJsonValue& item : storedList(raw)) {
        if (!item.isObject()) throw json::JsonTypeError(QStringLiteral("stored list item is not an object"));
        out.append(item.toObject());
    }
    return out;
}

}  // namespace stored_copy
