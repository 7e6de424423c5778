/*
 * Turns loosely typed fields of an exercise's JSON object into text, integers, a video link, a
 * type label and a colour. Both link functions read their fields through valueText, so a numeric
 * video_id serves as well as a textual one, and a missing field reads as empty text and leads to
 * the next choice. They differ in how they treat an absolute link.
 */
#include "utils/exercise_helpers.h"

#include "config/api_config.h"
#include "config/client_colors.h"
#include "l10n/app_lang.h"
#include "utils/video_links.h"

#include <QRegularExpression>
#include <cmath>

namespace exercise {

namespace {

bool helperRealText(const QString& text) { return !text.isEmpty() && text != QLatin1String("null"); }

}  // namespace

QString valueText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers go through qint64 because the plain double conversion keeps six
        // significant digits: 1200000 would become "1.2e+06". The 1e15 bound keeps the cast in
        // range; 2.5 takes the line below.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d);
    }
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return QString();
    }
}

std::optional<int> wholeNumber(const QJsonValue& value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        // Clamped before the cast, since converting a double outside int's range is undefined. The
        // fraction is cut towards zero, so -2.7 gives -2.
        return int(std::clamp(std::trunc(d), -2.0e9, 2.0e9));
    }
    if (value.isString()) {
        bool ok = false;
        // Tried before the double path so that integer text keeps its exact value: "2100000000"
        // stays as it is, while the same JSON number is clamped to 2000000000.
        const int v = value.toString().trimmed().toInt(&ok);
        if (ok) return v;
        // Reached for text such as "12.9", which gives 12, or "3e9", which gives 2000000000.
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d)) return int(std::clamp(std::trunc(d), -2.0e9, 2.0e9));
    }
    return std::nullopt;
}

bool isWholeNumberText(const QString& text) {
    // The text is not trimmed, so " 12" fails here although wholeNumber accepts it.
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d+$"));
    return re.match(text).hasMatch();
}

QString playerVideoUrl(const QJsonObject& e) {
    const QString url = valueText(e.value(QLatin1String("video_url")));
    // The literal text "null" counts as no link, so video_id still gets its turn.
    if (helperRealText(url)) return url.startsWith(QLatin1Char('/')) ? ApiConfig::baseUrl() + url : url;
    return ::exerciseVideoUrlFromId(valueText(e.value(QLatin1String("video_id"))));
}

std::optional<QString> catalogueVideoUrl(const QJsonObject& e) {
    const QString url = valueText(e.value(QLatin1String("video_url")));
    if (!url.isEmpty()) {
        if (!url.startsWith(QLatin1String("http"))) return ApiConfig::baseUrl() + url;
        if (::isDirectVideoUrl(url)) return url;
        // An absolute link that is not direct ends the search; video_id is not tried.
        return std::nullopt;
    }
    const QString id = valueText(e.value(QLatin1String("video_id")));
    if (!id.isEmpty()) return ApiConfig::baseUrl() + QStringLiteral("/static/videos/") + id + QStringLiteral(".mp4");
    return std::nullopt;
}

QString exerciseTypeLabel(const QString& type) {
    const QString key = type.trimmed().toLower();
    static const QList<QPair<QString, const char*>> table{
        {QStringLiteral("weight_reps"), "Peso & Rip."}, {QStringLiteral("cardio"), "Cardio"},
        {QStringLiteral("bodyweight"), "Corpo Libero"}, {QStringLiteral("forza"), "Forza"},
        {QStringLiteral("mobilità"), "Mobilità"},       {QStringLiteral("mobilita"), "Mobilità"},
        {QStringLiteral("pliometrico"), "Pliometrico"}, {QStringLiteral("isometrico"), "Isometrico"},
        {QStringLiteral("calistenia"), "Calistenia"}};
    for (const auto& [k, label] : table)
        if (k == key) return AppLang::t(QString::fromUtf8(label));
    if (type.isEmpty()) return type;
    // Works on the untrimmed original and is not translated: "yoga" gives "Yoga".
    return type.left(1).toUpper() + type.mid(1);
}

QColor difficultyColor(const QString& difficulty) {
    if (difficulty == QLatin1String("beginner")) return ClientColors::success();
    if (difficulty == QLatin1String("intermediate")) return ClientColors::warning();
    if (difficulty == QLatin1String("advanced")) return ClientColors::danger();
    return ClientColors::textSecondary();
}

}  // namespace exercise
