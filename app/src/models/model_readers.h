#pragma once
// Forgiving readers for the home-bundle and workout models: a value of the
// wrong JSON type reads as missing, so one odd field never costs the whole
// bundle. Each reader says which JSON types it accepts.

#include "core/json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cmath>
#include <optional>

namespace models::read {

inline bool isAbsent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

// A JSON string; anything else is none.
inline std::optional<QString> text(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    return std::nullopt;
}

// An id of any scalar JSON type as text; missing, null, lists and maps are none.
inline std::optional<QString> id(const QJsonValue& v) {
    if (v.isString() || v.isDouble() || v.isBool()) return json::textOf(v);
    return std::nullopt;
}

inline std::optional<bool> flag(const QJsonValue& v) {
    if (v.isBool()) return v.toBool();
    return std::nullopt;
}

// Any JSON number, truncated toward zero.
inline std::optional<qint64> truncated(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return std::nullopt;
    return qint64(std::trunc(d));
}

// A JSON number without a fractional part.
inline std::optional<qint64> wholeNumber(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e18) return std::nullopt;
    return qint64(d);
}

// A JSON number, or a text that reads as one; anything else is none.
inline std::optional<double> decimal(const QJsonValue& v) {
    if (v.isDouble()) return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

inline std::optional<QJsonObject> object(const QJsonValue& v) {
    if (v.isObject()) return v.toObject();
    return std::nullopt;
}

}  // namespace models::read
