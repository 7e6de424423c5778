/*
 * Formats numbers, prices and durations in the active language, which is asked of AppLang on each
 * call, so a text made earlier keeps the form it had. Decimal values are scaled to whole units and
 * split with integer arithmetic; the helpers for trimmed values, signed steps and half hours build
 * on that result. Prices start from integer cents, and amounts in euros are converted to cents
 * first. Values that cannot be shown as a number become a dash.
 */
#include "utils/number_text.h"

#include "l10n/app_lang.h"
#include "utils/money.h"

#include <QChar>
#include <algorithm>
#include <cmath>

namespace number_text {

namespace {

QChar separator() { return AppLang::isEnglish() ? QLatin1Char('.') : QLatin1Char(','); }

const QString& dash() {
    static const QString d = QString::fromUtf8("\u2014");
    return d;
}

}  // namespace

// Works on the magnitude and puts the sign back last. With 1.0625 and 2 decimals, scale is 100,
// scaled is 106, whole is 1 and part is 6, padded to "06": "1,06" in Italian.
QString fixed(double value, int decimals) {
    if (!std::isfinite(value)) return dash();
    decimals = std::clamp(decimals, 0, 6);
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::round(std::fabs(value) * scale);
    // Keeps the cast to qint64 in range and the units exact. The limit applies after scaling, so
    // with 6 decimals it is already reached at 9e9.
    if (scaled >= 9.0e15) return QString::number(value, 'g', 6);
    const auto units = static_cast<qint64>(scaled);
    const auto whole = static_cast<qint64>(units / static_cast<qint64>(scale));
    QString text = QString::number(whole);
    if (decimals > 0) {
        const auto part = static_cast<qint64>(units % static_cast<qint64>(scale));
        text += separator() + QStringLiteral("%1").arg(part, decimals, 10, QLatin1Char('0'));
    }
    // The sign depends on the rounded units: -0.04 with 1 decimal has 0 units and shows "0,0"
    // without a minus.
    if (value < 0 && units != 0) text.prepend(QLatin1Char('-'));
    return text;
}

QString trimmed(double value, int maxDecimals) {
    if (!std::isfinite(value)) return dash();
    QString text = fixed(value, maxDecimals);
    const qsizetype at = text.indexOf(separator());
    if (at < 0) return text;
    qsizetype end = text.size();
    while (end > at + 1 && text.at(end - 1) == QLatin1Char('0')) --end;
    // The loop stops just after the separator, so a whole value such as "60,0" still ends in it
    // here and loses it too.
    if (end == at + 1) end = at;
    text.truncate(end);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString price(qint64 cents) {
    const bool negative = cents < 0;
    // Negating in unsigned arithmetic also works for the lowest qint64, whose positive counterpart
    // does not fit in a qint64. For -5 the magnitude is 5, giving "0,05" and then the sign.
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    const QString amount = QString::number(magnitude / 100) + separator() +
                           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (AppLang::isEnglish()) return sign + QString::fromUtf8("€") + amount;
    return sign + amount + QString::fromUtf8(" €");
}

QString wholePrice(qint64 euros) {
    const QString amount = QString::number(euros);
    // In English the minus goes before the currency sign, so mid(1) drops the one from the digits:
    // -5 becomes "-€5".
    if (AppLang::isEnglish()) return euros < 0 ? QString(QString::fromUtf8("-€") + amount.mid(1)) : QString(QString::fromUtf8("€") + amount);
    return amount + QString::fromUtf8(" €");
}

QString priceOfEuros(double euros) {
    const std::optional<qint64> cents = money::centsFromEuros(euros);
    return cents ? price(*cents) : dash();
}

QString pricePer(qint64 cents, const QString& italianUnit, const QString& englishUnit) {
    return price(cents) + QLatin1Char('/') + (AppLang::isEnglish() ? englishUnit : italianUnit);
}

QString duration(int minutes) {
    minutes = std::max(0, minutes);
    const bool en = AppLang::isEnglish();
    if (minutes < 60) return QString::number(minutes) + QStringLiteral(" min");
    // Whole and half hours only: 90 gives 1.5 and "1,5 ore", while 80 leaves a remainder of 20 and
    // falls through to "1 h 20 min".
    if (minutes % 30 == 0) {
        const double hours = minutes / 60.0;
        const bool one = minutes == 60;
        return trimmed(hours, 1) + (en ? (one ? QStringLiteral(" hour") : QStringLiteral(" hours"))
                                       : (one ? QStringLiteral(" ora") : QStringLiteral(" ore")));
    }
    return QString::number(minutes / 60) + QStringLiteral(" h ") + QString::number(minutes % 60) + QStringLiteral(" min");
}

QString signedStep(double value, int maxDecimals) {
    const QString text = trimmed(value, maxDecimals);
    // The test is on the text, so a small step that rounds to "0" gets no plus, and neither does
    // the dash.
    if (text.startsWith(QLatin1Char('-')) || text == QLatin1String("0") || !std::isfinite(value)) return text;
    return QLatin1Char('+') + text;
}

}  // namespace number_text
