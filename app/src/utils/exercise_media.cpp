#include "utils/exercise_media.h"

#include "config/api_config.h"
#include "core/json.h"
#include "l10n/app_lang.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <cmath>

namespace exercise_media {

namespace {

using L = QLatin1StringView;

QString textAt(const QJsonObject& o, const char* key) { return json::textOf(o.value(L(key))); }

QString onBackend(const QString& path) { return ApiConfig::baseUrl() + path; }

std::optional<QString> staticVideoOf(const QString& videoId) {
    if (videoId.isEmpty()) return std::nullopt;
    return onBackend(QStringLiteral("/static/videos/") + videoId + QStringLiteral(".mp4"));
}

// Minutes written in a text: "20 min", "30'", "45 minuti".
std::optional<int> minutesIn(const QString& text) {
    static const QRegularExpression re(QStringLiteral("(\\d{1,3})\\s*(?:min|minuti|minutes|')"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int n = m.captured(1).toInt();
    return n > 0 ? std::optional<int>(n) : std::nullopt;
}

bool nameSoundsCardio(const QString& name) {
    static const QStringList words{QStringLiteral("tapis"),    QStringLiteral("cyclette"),  QStringLiteral("ellittica"),
                                   QStringLiteral("vogatore"), QStringLiteral("spinning"),  QStringLiteral("corsa"),
                                   QStringLiteral("camminata"), QStringLiteral("treadmill"), QStringLiteral("rowing"),
                                   QStringLiteral("stepper"),  QStringLiteral("bike"),      QStringLiteral("cardio"),
                                   QStringLiteral("assault"),  QStringLiteral("jogging")};
    const QString n = name.toLower();
    for (const QString& w : words)
        if (n.contains(w)) return true;
    return false;
}

}  // namespace

bool isDirectVideoUrl(const QString& link) {
    const QUrl url(link.trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    const QString path = url.path().toLower();
    if (path.contains(QLatin1String("/storage/v1/object/"))) return true;
    static const QStringList ends{".mp4", ".m4v", ".mov", ".webm", ".mkv", ".avi", ".m3u8"};
    for (const QString& e : ends)
        if (path.endsWith(e)) return true;
    return false;
}

std::optional<QString> videoUrlProblem(const QString& link) {
    const QString t = link.trimmed();
    if (t.isEmpty() || isDirectVideoUrl(t)) return std::nullopt;
    const QString host = QUrl(t.contains(QLatin1String("://")) ? t : QStringLiteral("https://") + t).host().toLower();
    static const QStringList sites{"youtube.com", "youtu.be", "instagram.com", "tiktok.com", "vimeo.com"};
    for (const QString& s : sites)
        if (host == s || host.endsWith(QLatin1Char('.') + s))
            return QStringLiteral("I link a YouTube, Instagram, TikTok o Vimeo non si possono riprodurre qui. Carica il "
                                  "file del video, oppure incolla un link diretto a un file .mp4.");
    return QStringLiteral("Il link non punta a un file video. Usa un link diretto (.mp4, .mov, .webm) oppure carica il "
                          "video dal dispositivo.");
}

std::optional<QString> exerciseVideoUrl(const QJsonObject& exercise) {
    const QString url = textAt(exercise, "video_url");
    if (!url.isEmpty()) {
        if (!url.startsWith(QLatin1String("http"))) return onBackend(url);
        if (isDirectVideoUrl(url)) return url;
        return std::nullopt;
    }
    return staticVideoOf(textAt(exercise, "video_id"));
}

std::optional<QString> previewVideoUrl(const QJsonObject& exercise) {
    const QString url = textAt(exercise, "video_url");
    if (!url.isEmpty()) return url.startsWith(QLatin1String("http")) ? url : onBackend(url);
    return staticVideoOf(textAt(exercise, "video_id"));
}

QString exerciseVideoUrlFromId(const std::optional<QString>& videoId) {
    if (!videoId) return {};
    const QString id = videoId->trimmed();
    const QString lower = id.toLower();
    if (id.isEmpty() || lower == QLatin1String("null") || lower == QLatin1String("none")) return {};
    if (id.startsWith(QLatin1String("http"))) return id;
    if (id.startsWith(QLatin1Char('/'))) return onBackend(id);
    return onBackend(QStringLiteral("/storage/v1/object/public/videos/") + id + QStringLiteral(".mp4"));
}

QString exerciseVideoUrlFrom(const QJsonObject& exercise) {
    const QJsonValue raw = exercise.value(L("video_url"));
    if (!raw.isUndefined() && !raw.isNull()) {
        const QString url = json::textOf(raw).trimmed();
        if (url.startsWith(QLatin1String("http"))) return url;
        if (url.startsWith(QLatin1Char('/'))) return onBackend(url);
        if (!url.isEmpty()) return {};
    }
    return exerciseVideoUrlFromId(json::optId(exercise, L("video_id")));
}

bool isCardioExercise(const QJsonObject& exercise) {
    const QJsonValue flag = exercise.value(L("is_cardio"));
    if (flag.isBool()) return flag.toBool();
    if (flag.isString()) {
        if (flag.toString() == QLatin1String("true")) return true;
        if (flag.toString() == QLatin1String("false")) return false;
    }
    if (textAt(exercise, "type").trimmed().toLower() == QLatin1String("cardio")) return true;
    QString muscle = textAt(exercise, "muscle");
    if (muscle.isEmpty()) muscle = textAt(exercise, "muscle_group");
    if (muscle.trimmed().toLower() == QLatin1String("cardio")) return true;
    if (minutesIn(textAt(exercise, "reps"))) return true;
    return nameSoundsCardio(textAt(exercise, "name"));
}

int cardioMinutes(const QJsonObject& exercise) {
    const QJsonValue d = exercise.value(L("duration_min"));
    if (d.isDouble() && d.toDouble() == std::floor(d.toDouble()) && d.toDouble() > 0 && d.toDouble() < 100000)
        return int(d.toDouble());
    if (auto m = minutesIn(textAt(exercise, "name"))) return *m;
    if (auto m = minutesIn(textAt(exercise, "reps"))) return *m;
    const QJsonValue secs = exercise.value(L("default_duration"));
    if (secs.isDouble() && secs.toDouble() >= 120 && secs.toDouble() < 1.0e7)
        return int(std::lround(secs.toDouble() / 60.0));
    return 20;
}

QString exerciseTypeLabel(const QString& type) {
    const QString key = type.trimmed().toLower();
    static const QList<QPair<QString, QString>> table{
        {"weight_reps", "Peso & Rip."}, {"cardio", "Cardio"},           {"bodyweight", "Corpo Libero"},
        {"forza", "Forza"},             {"mobilità", "Mobilità"},       {"mobilita", "Mobilità"},
        {"pliometrico", "Pliometrico"}, {"isometrico", "Isometrico"},   {"calistenia", "Calistenia"}};
    for (const auto& [k, label] : table)
        if (key == k) return AppLang::t(label);
    if (type.isEmpty()) return {};
    return type.left(1).toUpper() + type.mid(1);
}

QString formatDifficulty(const QString& difficulty) {
    if (difficulty == QLatin1String("beginner")) return AppLang::t(QStringLiteral("Principiante"));
    if (difficulty == QLatin1String("intermediate")) return AppLang::t(QStringLiteral("Intermedio"));
    if (difficulty == QLatin1String("advanced")) return AppLang::t(QStringLiteral("Avanzato"));
    return difficulty;
}

}  // namespace exercise_media

namespace exercise_media {

QStringList matchTokens(const QString& text) {
    static const QRegularExpression split(QStringLiteral("[^a-z\\x{00E0}-\\x{00F9}0-9]+"));
    QStringList out;
    for (const QString& piece : text.toLower().split(split, Qt::SkipEmptyParts))
        if (piece.size() >= 3) out.append(piece);
    return out;
}

int commonPrefix(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a.at(i) == b.at(i)) ++i;
    return int(i);
}

int catalogVideoMatchScore(const QString& target, const QString& candidate) {
    const QStringList a = matchTokens(target), b = matchTokens(candidate);
    if (a.isEmpty() || b.isEmpty()) return 0;
    int score = 0;
    for (const QString& x : a) {
        for (const QString& y : b) {
            if (x == y) {
                score += 10;
                break;
            }
            if (commonPrefix(x, y) >= 4) {
                score += 6;
                break;
            }
        }
    }
    return score;
}

}  // namespace exercise_media
