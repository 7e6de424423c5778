#pragma once
// Readers shared by every model's fromJson.
//
// Two families:
//  - strict readers (require*, opt*) that throw JsonTypeError when a value has
//    another JSON type than the one allowed: a model whose rules say "a wrong
//    type fails the whole parse" uses these, and its caller catches the error;
//  - lenient readers (*Or) that fall back to a default on a missing or wrong
//    value (numbers also from numeric text).
// Ids are always turned into text, whatever their JSON type.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <limits>
#include <optional>
#include <stdexcept>

namespace json {

class JsonTypeError : public std::runtime_error {
public:
    explicit JsonTypeError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The text form of any JSON value: a string as is, an integral number without
// decimals ("42"), other numbers in shortest form, booleans "true"/"false",
// null or undefined as the empty text, arrays and objects as compact JSON.
QString textOf(const QJsonValue& v);
// The JSON type of a value as a word for error texts ("object", "missing"…).
QString typeName(const QJsonValue& v);

// Id of any JSON type as text; none when missing or null.
std::optional<QString> optId(const QJsonObject& o, QLatin1StringView key);
QString idOr(const QJsonObject& o, QLatin1StringView key, const QString& def = {});

// --- strict ---
QString requireString(const QJsonObject& o, QLatin1StringView key);
std::optional<QString> optString(const QJsonObject& o, QLatin1StringView key);
bool optBool(const QJsonObject& o, QLatin1StringView key, bool def = false);
double requireNumber(const QJsonObject& o, QLatin1StringView key);
std::optional<double> optNumber(const QJsonObject& o, QLatin1StringView key);
QJsonArray optArray(const QJsonObject& o, QLatin1StringView key);            // missing/null → empty
std::optional<QJsonObject> optObject(const QJsonObject& o, QLatin1StringView key);
QJsonObject requireObject(const QJsonValue& v, const QString& what);

// --- lenient ---
QString stringOr(const QJsonObject& o, QLatin1StringView key, const QString& def = {});
double numberOr(const QJsonObject& o, QLatin1StringView key, double def = 0);
qint64 intOr(const QJsonObject& o, QLatin1StringView key, qint64 def = 0);
bool boolOr(const QJsonObject& o, QLatin1StringView key, bool def = false);
QJsonObject objectOr(const QJsonObject& o, QLatin1StringView key);
QJsonArray arrayOr(const QJsonObject& o, QLatin1StringView key);

// --- whole numbers from outside, never overflowing ---
// Truncated toward zero and clamped into [lo, hi]; not finite (NaN) gives lo
// when lo > 0, else 0 clamped into the range.
qint64 clampToInt64(double value, qint64 lo = std::numeric_limits<qint64>::min(),
                    qint64 hi = std::numeric_limits<qint64>::max());
int clampToInt(double value, int lo = std::numeric_limits<int>::min(), int hi = std::numeric_limits<int>::max());
// Rounded to the nearest whole number; none when not finite or outside
// what a qint64 holds (an amount that cannot be kept exactly is refused).
std::optional<qint64> roundedInt64(double value);

// A JSON value as text for optional-text fields: null/missing → std::nullopt.
inline QJsonValue orNull(const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

// Whether a value holds at most `levels` levels of lists and maps (a plain
// value none, {} or [] one). Stops looking past the limit.
bool nestedWithin(const QJsonValue& value, int levels);

// Parses text as JSON; none when it is not JSON.
std::optional<QJsonValue> parse(const QByteArray& bytes);
QByteArray compact(const QJsonValue& v);

}  // namespace json
