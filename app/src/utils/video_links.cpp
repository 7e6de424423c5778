#include "utils/video_links.h"

#include "config/api_config.h"
#include "core/json.h"
#include "platform/hosted_db.h"

#include <QJsonValue>
#include <QUrl>

namespace {

QString& projectOverride() {
    static QString value;
    return value;
}

QString videoLinkText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // A whole number a double holds exactly is written without decimals.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) return QString::number(json::clampToInt64(d));
        return QString::number(d);
    }
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

}  // namespace

namespace VideoLinks {

QString hostedProjectUrl() {
    QString url = projectOverride().isEmpty() ? platform::HostedDbSettings::fromBuild().url : projectOverride();
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

void setHostedProjectUrl(const QString& url) {
    projectOverride() = url.trimmed();
}

QString hostedDomainSuffix() {
    return QStringLiteral("supabase.co");
}

}  // namespace VideoLinks

QString exerciseVideoUrlFromId(const std::optional<QString>& idOrUrl) {
    if (!idOrUrl) return {};
    const QString text = idOrUrl->trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        return {};
    }
    if (text.startsWith(QLatin1String("http"))) return text;
    if (text.startsWith(QLatin1Char('/'))) return ApiConfig::baseUrl() + text;
    const QString project = VideoLinks::hostedProjectUrl();
    if (project.isEmpty()) return {};
    return project + QStringLiteral("/storage/v1/object/public/videos/") + text + QStringLiteral(".mp4");
}

QString exerciseVideoUrlFrom(const QJsonObject& exercise) {
    const QString url = videoLinkText(exercise.value(QLatin1String("video_url"))).trimmed();
    if (!url.isEmpty()) {
        if (url.startsWith(QLatin1String("http"))) return url;
        if (url.startsWith(QLatin1Char('/'))) return ApiConfig::baseUrl() + url;
        return {};
    }
    const QJsonValue id = exercise.value(QLatin1String("video_id"));
    if (id.isUndefined() || id.isNull()) return exerciseVideoUrlFromId(std::nullopt);
    return exerciseVideoUrlFromId(videoLinkText(id));
}

bool isDirectVideoUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return false;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    const QString host = url.host().toLower();
    if (host.isEmpty()) return false;
    const QString path = url.path();
    const QString suffix = VideoLinks::hostedDomainSuffix();
    if ((host == suffix || host.endsWith(QLatin1Char('.') + suffix)) && path.contains(QLatin1String("/storage/v1/object/"))) {
        return true;
    }
    const QString lower = path.toLower();
    for (const char* ext : {".mp4", ".m4v", ".mov", ".webm", ".mkv", ".avi", ".m3u8"}) {
        if (lower.endsWith(QLatin1String(ext))) return true;
    }
    return false;
}

bool isVideoPageUrl(const QString& text) {
    const QUrl url(text.trimmed());
    const QString host = url.isValid() ? url.host().toLower() : QString();
    if (host.isEmpty()) return false;
    if (host == QLatin1String("youtu.be") || host.endsWith(QLatin1String(".youtu.be"))) return true;
    for (const char* label : {"youtube.", "instagram.", "tiktok.", "vimeo."}) {
        if (host.contains(QLatin1String(label))) return true;
    }
    return false;
}

std::optional<QString> videoUrlProblem(const QString& link) {
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty() || isDirectVideoUrl(trimmed)) return std::nullopt;
    if (isVideoPageUrl(trimmed)) {
        return QStringLiteral(
            "I link a YouTube, Instagram, TikTok o Vimeo non si possono riprodurre qui. Carica il file del video, "
            "oppure incolla un link diretto a un file .mp4.");
    }
    return QStringLiteral(
        "Il link non punta a un file video. Usa un link diretto (.mp4, .mov, .webm) oppure carica il video dal "
        "dispositivo.");
}
