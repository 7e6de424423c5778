#include "utils/exercise_helpers.h"

#include "config/api_config.h"
#include "config/client_colors.h"
#include "l10n/app_lang.h"
#include "platform/hosted_db.h"

#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace exercise {

namespace {

QString lowered(const QJsonObject& e, const char* key) { return valueText(e.value(QLatin1String(key))).trimmed().toLower(); }

bool realText(const QString& text) { return !text.isEmpty() && text != QLatin1String("null"); }

// Words that name a cardio machine or activity, Italian and English.
const QStringList& cardioWords() {
    static const QStringList words{
        QStringLiteral("tapis"),     QStringLiteral("treadmill"), QStringLiteral("corsa"),     QStringLiteral("running"),
        QStringLiteral("jogging"),   QStringLiteral("cyclette"),  QStringLiteral("bike"),      QStringLiteral("spinning"),
        QStringLiteral("ellittica"), QStringLiteral("elliptical"), QStringLiteral("vogatore"), QStringLiteral("rowing"),
        QStringLiteral("rower"),     QStringLiteral("stepper"),   QStringLiteral("camminata"), QStringLiteral("walking"),
        QStringLiteral("cardio"),    QStringLiteral("salto della corda"), QStringLiteral("jump rope"),
        QStringLiteral("air bike"),  QStringLiteral("ski erg")};
    return words;
}

// "20 min", "20'", "20min": the minutes; none otherwise.
std::optional<int> minutesIn(const QString& text) {
    static const QRegularExpression re(QStringLiteral("(\\d+)\\s*(?:min|minuti|minutes|')"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int v = m.captured(1).toInt();
    return v > 0 ? std::optional<int>(v) : std::nullopt;
}

}  // namespace

QString valueText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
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
        return int(std::clamp(std::trunc(d), -2.0e9, 2.0e9));
    }
    if (value.isString()) {
        bool ok = false;
        const int v = value.toString().trimmed().toInt(&ok);
        if (ok) return v;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d)) return int(std::clamp(std::trunc(d), -2.0e9, 2.0e9));
    }
    return std::nullopt;
}

bool isWholeNumberText(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d+$"));
    return re.match(text).hasMatch();
}

bool isCardioExercise(const QJsonObject& e) {
    const QJsonValue flag = e.value(QLatin1String("is_cardio"));
    if (flag.isBool()) return flag.toBool();
    if (flag.isString()) {
        const QString f = flag.toString().trimmed().toLower();
        if (f == QLatin1String("true")) return true;
        if (f == QLatin1String("false")) return false;
    }
    if (lowered(e, "type") == QLatin1String("cardio")) return true;
    for (const char* key : {"muscle_group", "muscle"})
        if (lowered(e, key) == QLatin1String("cardio")) return true;
    const QString name = lowered(e, "name");
    for (const QString& w : cardioWords())
        if (name.contains(w)) return true;
    const QString reps = lowered(e, "reps");
    return minutesIn(reps).has_value() || reps.contains(QLatin1String("km"));
}

int cardioMinutes(const QJsonObject& e) {
    const QJsonValue dm = e.value(QLatin1String("duration_min"));
    if (dm.isDouble() && dm.toDouble() == std::floor(dm.toDouble()) && dm.toDouble() > 0) return int(dm.toDouble());
    for (const char* key : {"duration_minutes", "minutes"}) {
        const auto v = wholeNumber(e.value(QLatin1String(key)));
        if (v && *v > 0) return *v;
    }
    if (const auto m = minutesIn(valueText(e.value(QLatin1String("name"))))) return *m;
    if (const auto m = minutesIn(valueText(e.value(QLatin1String("duration"))))) return *m;
    if (const auto m = minutesIn(valueText(e.value(QLatin1String("reps"))))) return *m;
    if (const auto s = wholeNumber(e.value(QLatin1String("default_duration"))); s && *s >= 120)
        return int(std::lround(*s / 60.0));
    return 20;
}

QString cardioLabel(int minutes) { return QString::number(minutes) + QStringLiteral(" min"); }

QString exerciseVideoUrlFromId(const QString& rawId) {
    const QString id = rawId.trimmed();
    const QString low = id.toLower();
    if (id.isEmpty() || low == QLatin1String("null") || low == QLatin1String("none")) return QString();
    if (id.startsWith(QLatin1String("http"))) return id;
    if (id.startsWith(QLatin1Char('/'))) return ApiConfig::baseUrl() + id;
    const auto settings = platform::HostedDbSettings::fromBuild();
    if (!settings.url.isEmpty()) {
        QString base = settings.url;
        while (base.endsWith(QLatin1Char('/'))) base.chop(1);
        return base + QStringLiteral("/storage/v1/object/public/videos/") +
               QString::fromUtf8(QUrl::toPercentEncoding(id + QStringLiteral(".mp4")));
    }
    return ApiConfig::baseUrl() + QStringLiteral("/static/videos/") +
           QString::fromUtf8(QUrl::toPercentEncoding(id)) + QStringLiteral(".mp4");
}

QString exerciseVideoUrlFrom(const QJsonObject& e) {
    const QJsonValue raw = e.value(QLatin1String("video_url"));
    if (raw.isString()) {
        const QString url = raw.toString().trimmed();
        if (url.startsWith(QLatin1String("http"))) return url;
        if (url.startsWith(QLatin1Char('/'))) return ApiConfig::baseUrl() + url;
        return QString();
    }
    return exerciseVideoUrlFromId(valueText(e.value(QLatin1String("video_id"))));
}

QString playerVideoUrl(const QJsonObject& e) {
    const QString url = valueText(e.value(QLatin1String("video_url")));
    if (realText(url)) return url.startsWith(QLatin1Char('/')) ? ApiConfig::baseUrl() + url : url;
    return exerciseVideoUrlFromId(valueText(e.value(QLatin1String("video_id"))));
}

bool isDirectVideoUrl(const QString& link) {
    const QUrl url(link.trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    const QString path = url.path().toLower();
    if (path.contains(QLatin1String("/storage/v1/object/"))) return true;
    for (const char* ext : {".mp4", ".m4v", ".mov", ".webm", ".mkv", ".avi", ".m3u8"})
        if (path.endsWith(QLatin1String(ext))) return true;
    return false;
}

std::optional<QString> catalogueVideoUrl(const QJsonObject& e) {
    const QString url = valueText(e.value(QLatin1String("video_url")));
    if (!url.isEmpty()) {
        if (!url.startsWith(QLatin1String("http"))) return ApiConfig::baseUrl() + url;
        if (isDirectVideoUrl(url)) return url;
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
    return type.left(1).toUpper() + type.mid(1);
}

QColor difficultyColor(const QString& difficulty) {
    if (difficulty == QLatin1String("beginner")) return ClientColors::success();
    if (difficulty == QLatin1String("intermediate")) return ClientColors::warning();
    if (difficulty == QLatin1String("advanced")) return ClientColors::danger();
    return ClientColors::textSecondary();
}

namespace {
QString normalisedName(const QJsonValue& v) {
    static const QRegularExpression ws(QStringLiteral("\\s+"));
    return valueText(v).trimmed().toLower().replace(ws, QStringLiteral(" "));
}
}  // namespace

std::optional<QJsonObject> sharedGrantFor(const QList<QJsonObject>& grants, const QJsonObject& e) {
    const QString id = valueText(e.value(QLatin1String("exercise_id")));
    if (!id.isEmpty()) {
        for (const QJsonObject& g : grants)
            if (valueText(g.value(QLatin1String("exercise_id"))) == id) return g;
        return std::nullopt;
    }
    const QString name = normalisedName(e.value(QLatin1String("name")));
    for (const QJsonObject& g : grants)
        if (normalisedName(g.value(QLatin1String("name"))) == name) return g;
    return std::nullopt;
}

bool isSharedGrantSaved(const QJsonObject& grant) {
    const QJsonValue v = grant.value(QLatin1String("saved_exercise_id"));
    return !v.isUndefined() && !v.isNull();
}

}  // namespace exercise
