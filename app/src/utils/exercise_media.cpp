/*
 * Chooses an exercise's video link and display words, and scores how alike two exercise names are.
 * The two link functions share one fallback, a backend file named after video_id, and part ways
 * only on absolute links that are not direct. For the score, matchTokens cuts both names into
 * words, catalogVideoMatchScore compares them pair by pair, and commonPrefix lets different
 * endings of a word still count.
 */
#include "utils/exercise_media.h"

#include "config/api_config.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "utils/video_links.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <cmath>

namespace exercise_media {

namespace {

using L = QLatin1StringView;

QString textAt(const QJsonObject& o, const char* key) { return json::textOf(o.value(L(key))); }

// Plain joining with no slash added, so a stored path has to bring its own.
QString onBackend(const QString& path) { return ApiConfig::baseUrl() + path; }

std::optional<QString> staticVideoOf(const QString& videoId) {
    if (videoId.isEmpty()) return std::nullopt;
    return onBackend(QStringLiteral("/static/videos/") + videoId + QStringLiteral(".mp4"));
}

}  // namespace

std::optional<QString> exerciseVideoUrl(const QJsonObject& exercise) {
    const QString url = textAt(exercise, "video_url");
    if (!url.isEmpty()) {
        if (!url.startsWith(QLatin1String("http"))) return onBackend(url);
        if (::isDirectVideoUrl(url)) return url;
        return std::nullopt;
    }
    return staticVideoOf(textAt(exercise, "video_id"));
}

std::optional<QString> previewVideoUrl(const QJsonObject& exercise) {
    const QString url = textAt(exercise, "video_url");
    if (!url.isEmpty()) return url.startsWith(QLatin1String("http")) ? url : onBackend(url);
    return staticVideoOf(textAt(exercise, "video_id"));
}

QString exerciseTypeLabel(const QString& type) {
    const QString key = type.trimmed().toLower();
    static const QList<QPair<QString, QString>> table{
        {"weight_reps", "Peso & Rip."}, {"cardio", "Cardio"},           {"bodyweight", "Corpo Libero"},
        {"forza", "Forza"},             {"mobilità", "Mobilità"},       {"mobilita", "Mobilità"},
        {"pliometrico", "Pliometrico"}, {"isometrico", "Isometrico"},   {"calistenia", "Calistenia"}};
    // The accented and unaccented spellings of "mobilità" are separate keys with one label,
    // because the comparison does not fold accents.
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
    // The class lists no capitals, so the text must be lower-cased before the split. "Panca piana
    // 30°" gives "panca" and "piana"; "30" is dropped as too short.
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
    // Each target word adds to the score at most once, so the highest score is 10 times the number
    // of target words, and swapping the two names can change the result. Target "Panca piana"
    // against "Panca inclinata" scores 10: "panca" is equal, "piana" matches nothing.
    for (const QString& x : a) {
        for (const QString& y : b) {
            // Equality is tested before the prefix, since equal words of four or more characters
            // would also pass the prefix test and earn only 6.
            if (x == y) {
                score += 10;
                break;
            }
            // "manubri" and "manubrio" share seven characters and score 6. Three-letter words can
            // score by equality alone.
            if (commonPrefix(x, y) >= 4) {
                score += 6;
                break;
            }
        }
    }
    return score;
}

}  // namespace exercise_media
