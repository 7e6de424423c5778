#pragma once
// Exercise video addresses and pasted video links: the rules that turn an
// exercise record or a video id into a playable address, and the checks
// that tell a direct video file from a page of a video platform.

#include <QJsonObject>
#include <QString>
#include <optional>

namespace VideoLinks {

// The hosted database project whose public bucket "videos" keeps exercise
// videos (the build setting MOVARA_SUPABASE_URL unless overridden).
QString hostedProjectUrl();
// Overrides the project URL for this process; the empty text restores the build setting.
void setHostedProjectUrl(const QString& url);
// The domain suffix of the hosted storage's hosts ("supabase.co").
QString hostedDomainSuffix();

}  // namespace VideoLinks

// The playable address of a video id or link: empty, "null" or "none" give
// the empty text; "http…" is kept; "/…" goes after the backend base URL;
// anything else is a storage id (…/storage/v1/object/public/videos/<id>.mp4).
// With no hosted project configured a storage id gives the empty text.
QString exerciseVideoUrlFromId(const std::optional<QString>& idOrUrl);
// The playable address of an exercise record ("video_url", else "video_id").
QString exerciseVideoUrlFrom(const QJsonObject& exercise);
// A link the player opens directly: http(s), a host, and a hosted-storage
// object or a path ending in a video file extension.
bool isDirectVideoUrl(const QString& text);
// A link to a page of YouTube, Instagram, TikTok or Vimeo.
bool isVideoPageUrl(const QString& text);
// The message for a pasted link that cannot be played (returned as written,
// not translated), or none for an acceptable or empty link.
std::optional<QString> videoUrlProblem(const QString& link);
