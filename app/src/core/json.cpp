/*
 * Reads typed values out of JSON objects, converts numbers to integers within range, and parses
 * and writes JSON text. The strict readers share one failure helper that throws with the key and
 * both type names, while the lenient ones return the caller's default. Integer reading is layered
 * on number reading, with NaN as the internal sign for "no usable number". Id reading and the
 * lenient string reader share one value-to-text conversion, so a numeric id and its text form
 * compare equal.
 */
#include "core/json.h"

#include <QJsonDocument>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace json {

QString typeName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("bool");
    case QJsonValue::Double: return QStringLiteral("number");
    case QJsonValue::String: return QStringLiteral("string");
    case QJsonValue::Array: return QStringLiteral("array");
    case QJsonValue::Object: return QStringLiteral("object");
    case QJsonValue::Undefined: return QStringLiteral("missing");
    }
    return QStringLiteral("?");
}

namespace {
// Does not return, so a reader can convert the value right after its type check. A text value
// under "age" gives: "age": expected number, got string.
[[noreturn]] void fail(QLatin1StringView key, const char* expected, const QJsonValue& got) {
    throw JsonTypeError(QStringLiteral("\"%1\": expected %2, got %3").arg(key, QLatin1String(expected), typeName(got)));
}
bool absent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }
}  // namespace

QString textOf(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // The bound is 2^53, below which a double holds whole numbers exactly, so the cast loses
        // nothing: 42.0 becomes "42". Larger or fractional numbers take the shortest text that
        // reads back as the same double, so 1.5 stays "1.5".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.007199254740992e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default: return {};
    }
}

std::optional<QString> optId(const QJsonObject& o, QLatin1StringView key) {
    const auto v = o.value(key);
    if (absent(v)) return std::nullopt;
    return textOf(v);
}

QString idOr(const QJsonObject& o, QLatin1StringView key, const QString& def) { return optId(o, key).value_or(def); }

QString requireString(const QJsonObject& o, QLatin1StringView key) {
    const auto v = o.value(key);
    // Null fails here as well as a missing key; optString() returns none for both.
    if (!v.isString()) fail(key, "string", v);
    return v.toString();
}

std::optional<QString> optString(const QJsonObject& o, QLatin1StringView key) {
    const auto v = o.value(key);
    if (absent(v)) return std::nullopt;
    if (!v.isString()) fail(key, "string", v);
    return v.toString();
}

bool optBool(const QJsonObject& o, QLatin1StringView key, bool def) {
    const auto v = o.value(key);
    if (absent(v)) return def;
    if (!v.isBool()) fail(key, "bool", v);
    return v.toBool();
}

double requireNumber(const QJsonObject& o, QLatin1StringView key) {
    const auto v = o.value(key);
    if (!v.isDouble()) fail(key, "number", v);
    return v.toDouble();
}

std::optional<double> optNumber(const QJsonObject& o, QLatin1StringView key) {
    const auto v = o.value(key);
    if (absent(v)) return std::nullopt;
    if (!v.isDouble()) fail(key, "number", v);
    return v.toDouble();
}

QJsonArray optArray(const QJsonObject& o, QLatin1StringView key) {
    const auto v = o.value(key);
    if (absent(v)) return {};
    if (!v.isArray()) fail(key, "array", v);
    return v.toArray();
}

std::optional<QJsonObject> optObject(const QJsonObject& o, QLatin1StringView key) {
    const auto v = o.value(key);
    if (absent(v)) return std::nullopt;
    if (!v.isObject()) fail(key, "object", v);
    return v.toObject();
}

QJsonObject requireObject(const QJsonValue& v, const QString& what) {
    if (!v.isObject())
        throw JsonTypeError(QStringLiteral("%1: expected object, got %2").arg(what, typeName(v)));
    return v.toObject();
}

QString stringOr(const QJsonObject& o, QLatin1StringView key, const QString& def) {
    const auto v = o.value(key);
    if (v.isString()) return v.toString();
    // Numbers and booleans are accepted as text, so 42 gives "42"; null, arrays and objects fall
    // through to the default.
    if (v.isDouble() || v.isBool()) return textOf(v);
    return def;
}

double numberOr(const QJsonObject& o, QLatin1StringView key, double def) {
    const auto v = o.value(key);
    if (v.isDouble()) return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d)) return d;
    }
    return def;
}

qint64 clampToInt64(double value, qint64 lo, qint64 hi) {
    if (lo > hi) std::swap(lo, hi);
    // NaN compares false with everything and would slip past both bounds below to the cast. With
    // lo 5 and hi 10 it gives 5.
    if (std::isnan(value)) return std::clamp<qint64>(0, lo, hi);
    const double t = std::trunc(value);
    // 2^63 is the first double beyond qint64: compare in double before converting.
    if (t <= double(lo)) return lo;
    // For the largest qint64, double(hi) rounds up to 2^63, so the comparison must include
    // equality: 2^63 itself returns hi here instead of reaching a cast that cannot hold it.
    // Infinities also end at a bound.
    if (t >= double(hi)) return hi;
    return qint64(t);
}

int clampToInt(double value, int lo, int hi) { return int(clampToInt64(value, lo, hi)); }

std::optional<qint64> roundedInt64(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double r = std::round(value);
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // The limits are uneven because -2^63 fits a qint64 and 2^63 does not. Halves round away from
    // zero: 2.5 gives 3 and -2.5 gives -3.
    if (r >= kLimit || r < -kLimit) return std::nullopt;
    return qint64(r);
}

qint64 intOr(const QJsonObject& o, QLatin1StringView key, qint64 def) {
    // NaN stands for a missing or unusable value, which keeps it apart from a real 0. The 9.2e18
    // limit lies just under 2^63, so the cast below stays in range; it drops the fraction, and
    // "12.9" gives 12.
    const double d = numberOr(o, key, std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18) return def;
    return qint64(d);
}

bool boolOr(const QJsonObject& o, QLatin1StringView key, bool def) {
    const auto v = o.value(key);
    if (v.isBool()) return v.toBool();
    // No conversion takes place: the number 1 and the text "true" both give the default.
    return def;
}

// A missing key and a value of another type both give an empty object, so a caller cannot tell
// these cases apart.
QJsonObject objectOr(const QJsonObject& o, QLatin1StringView key) { return o.value(key).toObject(); }
QJsonArray arrayOr(const QJsonObject& o, QLatin1StringView key) { return o.value(key).toArray(); }

bool nestedWithin(const QJsonValue& value, int levels) {
    if (!value.isArray() && !value.isObject()) return true;
    // A container uses up one level itself. With levels 1, [1] passes, but [[1]] fails because its
    // inner list arrives here with 0; this also bounds the recursion.
    if (levels < 1) return false;
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray())
            if (!nestedWithin(v, levels - 1)) return false;
    } else {
        const QJsonObject o = value.toObject();
        for (auto it = o.constBegin(); it != o.constEnd(); ++it)
            if (!nestedWithin(it.value(), levels - 1)) return false;
    }
    return true;
}

std::optional<QJsonValue> parse(const QByteArray& bytes) {
    QJsonParseError err{};
    // An object or an array is parsed as it is: a large reply is not copied
    // whole to be wrapped.
    qsizetype first = 0;
    while (first < bytes.size() && (bytes.at(first) == ' ' || bytes.at(first) == '\t' || bytes.at(first) == '\n' ||
                                    bytes.at(first) == '\r'))
        ++first;
    if (first < bytes.size() && (bytes.at(first) == '{' || bytes.at(first) == '[')) {
        const auto doc = QJsonDocument::fromJson(bytes, &err);
        if (err.error != QJsonParseError::NoError) return std::nullopt;
        if (doc.isObject()) return QJsonValue(doc.object());
        if (doc.isArray()) return QJsonValue(doc.array());
        return std::nullopt;
    }
    // Wrap so that scalars (a bare "text" or 42) parse too.
    const QByteArray wrapped = "[" + bytes + "]";
    const auto doc = QJsonDocument::fromJson(wrapped, &err);
    // Exactly one element is required, since the added brackets would make a list of other input:
    // "1,2" gives two elements and blank input none, and both are refused. The text null succeeds
    // and returns a JSON null, which differs from std::nullopt.
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) return std::nullopt;
    return doc.array().at(0);
}

QByteArray compact(const QJsonValue& v) {
    if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    // QJsonDocument takes only an object or an array at the top, so a scalar is written inside a
    // list and the brackets are cut off: "[42]" becomes "42".
    QJsonArray wrap{v};
    QByteArray s = QJsonDocument(wrap).toJson(QJsonDocument::Compact);
    return s.mid(1, s.size() - 2);
}

}  // namespace json
