/*
 * Turns loosely typed reply values and portion texts into plain numbers, with 0 standing for
 * anything unreadable. Both number readers change a decimal comma to a point before converting,
 * and scanNumber sends numbers and texts through the same rounding. The scan_reply helpers choose
 * which part of a reply to read and keep no state.
 */
#include "utils/scan_numbers.h"

#include "core/json.h"

#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <limits>

namespace {

// The limits are tested before the cast because converting a double outside int's range is
// undefined in C++. 2.5 gives 3, -2.5 gives -3 and 3e9 gives 2147483647; NaN and the infinities
// give 0 rather than a limit.
int scanRoundedClamped(double d) {
    if (!std::isfinite(d)) return 0;
    const double r = std::round(d);
    if (r >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(r);
}

}  // namespace

int scanNumber(const QJsonValue& value) {
    if (value.isDouble()) return scanRoundedClamped(value.toDouble());
    if (!value.isString()) return 0;
    // Digits with at most one decimal mark; a sign in front.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    QString text = value.toString().trimmed();
    if (!decimal.match(text).hasMatch()) return 0;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? scanRoundedClamped(d) : 0;
}

double gramsFromText(const QString& text) {
    // The lookahead stops a unit from matching the start of a longer word: "2 glasses" holds no
    // amount in grams. In "20 gr" the "g" alone fails because "r" follows, and the "gr" choice
    // then matches.
    static const QRegularExpression withUnit(QStringLiteral("(\\d+(?:[.,]\\d+)?)\\s*(?:g|gr|ml)(?![a-z])"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyNumber(QStringLiteral("\\d+(?:[.,]\\d+)?"));
    QRegularExpressionMatch m = withUnit.match(text);
    QString number;
    if (m.hasMatch()) number = m.captured(1);
    else {
        m = anyNumber.match(text);
        if (!m.hasMatch()) return 0;
        number = m.captured(0);
    }
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = number.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

namespace scan_reply {

QJsonObject mapOr(const QJsonObject& reply, const char* first, const char* second) {
    // An empty map still counts as found, so the second key is not tried.
    if (reply.value(QLatin1String(first)).isObject()) return reply.value(QLatin1String(first)).toObject();
    if (second && reply.value(QLatin1String(second)).isObject()) return reply.value(QLatin1String(second)).toObject();
    return reply;
}

QJsonValue firstOf(const QJsonObject& o, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        const QJsonValue v = o.value(QLatin1String(k));
        // Zero, false and the empty text count as present; the order of the keys is their
        // priority.
        if (!v.isUndefined() && !v.isNull()) return v;
    }
    return {};
}

QString textOr(const QJsonValue& v, const QString& fallback) {
    if (v.isUndefined() || v.isNull()) return fallback;
    return json::textOf(v);
}

}  // namespace scan_reply
