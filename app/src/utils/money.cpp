/*
 * Converts between euro amounts and whole cents, refusing input it cannot represent instead of
 * rounding it into range. Typed text is read with integers alone; only the two functions that take
 * or give a double use floating point.
 */
#include "utils/money.h"

#include <cmath>
#include <limits>

namespace money {

std::optional<qint64> centsFromEuros(double euros) {
    if (!std::isfinite(euros)) return std::nullopt;
    // 0.29 * 100 is slightly below 29 as a double, so cutting would give 28.
    const double cents = std::round(euros * 100.0);
    // 2^62 keeps well inside qint64 and inside the doubles that hold integers exactly enough.
    constexpr double kLimit = 4611686018427387904.0;
    if (cents >= kLimit || cents <= -kLimit) return std::nullopt;
    return qint64(cents);
}

std::optional<qint64> centsFromText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) {
        negative = t.at(0) == QLatin1Char('-');
        ++i;
    }
    // One euro below the quotient leaves room for the cents added later. Tested after each digit,
    // it also keeps the next euros * 10 from overflowing.
    constexpr qint64 kMaxEuros = std::numeric_limits<qint64>::max() / 100 - 1;
    qint64 euros = 0;
    int intDigits = 0;
    // isDigit accepts digits of other scripts, for which subtracting '0' would give nonsense.
    for (; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128; ++i) {
        euros = euros * 10 + (t.at(i).unicode() - '0');
        if (euros > kMaxEuros) return std::nullopt;
        ++intDigits;
    }
    qint64 fraction = 0;
    int fracDigits = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('.') || t.at(i) == QLatin1Char(','))) {
        ++i;
        for (; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128; ++i) {
            if (++fracDigits > 2) return std::nullopt;
            fraction = fraction * 10 + (t.at(i).unicode() - '0');
        }
    }
    // "12," and ",5" pass as 1200 and 50 cents; a lone sign or comma does not.
    if (i != t.size() || (intDigits == 0 && fracDigits == 0)) return std::nullopt;
    // In "12,5" the 5 means 50 cents, giving 1250.
    if (fracDigits == 1) fraction *= 10;
    const qint64 cents = euros * 100 + fraction;
    return negative ? -cents : cents;
}

double eurosFromCents(qint64 cents) { return double(cents) / 100.0; }

QString formatCents(qint64 cents) {
    const bool negative = cents < 0;
    // Negated as unsigned, because the lowest qint64 has no positive counterpart.
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    const QString text = QString::number(magnitude / 100) + QLatin1Char(',') +
                         QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

}  // namespace money
