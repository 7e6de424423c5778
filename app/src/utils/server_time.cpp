#include "utils/server_time.h"

#include "core/clock.h"
#include "core/json.h"
#include "l10n/app_lang.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& serverTimeOffsetPattern() {
    static const QRegularExpression re(QStringLiteral("[+-]\\d{2}:?\\d{2}$"));
    return re;
}

// Qt rounds a fraction longer than milliseconds to the nearest millisecond;
// cutting it to three digits rounds down instead.
const QRegularExpression& serverTimeLongFraction() {
    static const QRegularExpression re(QStringLiteral("([.,]\\d{3})\\d+"));
    return re;
}

}  // namespace

std::optional<QDateTime> parseServerTime(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    QString s = *text;
    if (!s.endsWith(QLatin1Char('Z')) && !serverTimeOffsetPattern().match(s).hasMatch())
        s += QLatin1Char('Z');
    s.replace(serverTimeLongFraction(), QStringLiteral("\\1"));
    const QDateTime parsed = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    return parsed.toLocalTime();
}

QString relativeTimeLabel(const std::optional<QString>& text) {
    const auto time = parseServerTime(text);
    if (!time) return {};
    const bool en = AppLang::isEnglish();
    const qint64 ageMs = core::Clock::instance().nowMs() - time->toMSecsSinceEpoch();
    constexpr qint64 minuteMs = 60 * 1000;
    constexpr qint64 hourMs = 60 * minuteMs;
    constexpr qint64 dayMs = 24 * hourMs;
    if (ageMs < minuteMs) return en ? QStringLiteral("now") : QStringLiteral("ora");
    if (ageMs < hourMs) return QString::number(ageMs / minuteMs) + QStringLiteral("min");
    if (ageMs < dayMs) return QString::number(ageMs / hourMs) + QLatin1Char('h');
    const qint64 days = ageMs / dayMs;
    if (days <= 6) return QString::number(days) + (en ? QStringLiteral("d") : QStringLiteral("g"));
    if (days < 30) return QString::number(days / 7) + (en ? QStringLiteral("w") : QStringLiteral(" sett"));
    return QString::number(days / 30) + (en ? QStringLiteral("mo") : QStringLiteral(" mesi"));
}

qint64 serverTimeSortKey(const QJsonObject& item) {
    const auto time = parseServerTime(json::textOf(item.value(QLatin1String("created_at"))));
    return time ? time->toMSecsSinceEpoch() : 0;
}
