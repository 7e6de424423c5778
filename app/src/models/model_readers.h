#pragma once
// Readers for the home-bundle and workout models. Each reader says which
// JSON types it accepts.
//  - models::read: forgiving, a value of the wrong JSON type reads as missing
//    (for the fields whose rules say wrong values read as defaults);
//  - models::strict: missing and null read as missing, any other JSON type
//    than the one allowed throws json::JsonTypeError naming the key (for the
//    models whose rules say a wrong type fails the whole parse).
// Whole numbers never overflow: they are clamped into the field's range.

#include "core/json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QJsonArray>
#include <cmath>
#include <limits>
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

namespace models::strict {

[[noreturn]] inline void wrongType(QLatin1StringView key, const char* expected, const QJsonValue& got) {
    throw json::JsonTypeError(
        QStringLiteral("\"%1\": expected %2, got %3").arg(key, QLatin1String(expected), json::typeName(got)));
}

inline std::optional<QString> text(const QJsonValue& v, QLatin1StringView key) {
    if (read::isAbsent(v)) return std::nullopt;
    if (!v.isString()) wrongType(key, "text", v);
    return v.toString();
}

inline std::optional<bool> flag(const QJsonValue& v, QLatin1StringView key) {
    if (read::isAbsent(v)) return std::nullopt;
    if (!v.isBool()) wrongType(key, "a flag", v);
    return v.toBool();
}

inline std::optional<QJsonObject> object(const QJsonValue& v, QLatin1StringView key) {
    if (read::isAbsent(v)) return std::nullopt;
    if (!v.isObject()) wrongType(key, "a map", v);
    return v.toObject();
}

inline std::optional<QJsonArray> list(const QJsonValue& v, QLatin1StringView key) {
    if (read::isAbsent(v)) return std::nullopt;
    if (!v.isArray()) wrongType(key, "a list", v);
    return v.toArray();
}

// Any JSON number.
inline std::optional<double> number(const QJsonValue& v, QLatin1StringView key) {
    if (read::isAbsent(v)) return std::nullopt;
    if (!v.isDouble()) wrongType(key, "a number", v);
    return v.toDouble();
}

// A JSON number without a fractional part, clamped into [lo, hi].
inline std::optional<qint64> integer(const QJsonValue& v, QLatin1StringView key,
                                     qint64 lo = std::numeric_limits<qint64>::min(),
                                     qint64 hi = std::numeric_limits<qint64>::max()) {
    if (read::isAbsent(v)) return std::nullopt;
    if (!v.isDouble()) wrongType(key, "an integer", v);
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d)) wrongType(key, "an integer", v);
    return json::clampToInt64(d, lo, hi);
}

// Any JSON number truncated toward zero, clamped into int.
inline std::optional<int> truncatedInt(const QJsonValue& v, QLatin1StringView key) {
    const std::optional<double> d = number(v, key);
    if (!d) return std::nullopt;
    return json::clampToInt(*d);
}

}  // namespace models::strict
