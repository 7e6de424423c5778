#pragma once
// A course's music links ("music_links"): playlist links to Spotify or
// YouTube and uploaded audio files. How a row names and switches a link, and
// how a link is recognised (its embed address), which the live class uses to
// tell a Spotify playlist from a YouTube one. Links stay as the trainer typed
// them; whoever opens one checks it first.

#include <QJsonObject>
#include <QString>
#include <optional>

namespace course_music {

// "type": "spotify" when missing or empty.
QString linkType(const QJsonObject& link);
bool isUploadedAudio(const QJsonObject& link);
// The name of an uploaded file's row: a non-blank "filename", else "title",
// else "Brano MP3" (translated).
QString audioRowName(const QJsonObject& link);
// A copy of the link with one key set.
QJsonObject withKey(const QJsonObject& link, const QString& key, const QString& value);
// The service after a tap on its label: "youtube" for a Spotify row, else "spotify".
QString switchedService(const QJsonObject& link);
// The embed address that recognises a link of that type, none when it is not
// a playlist, album, track or video link of the service.
std::optional<QString> embedUrl(const QString& url, const QString& type);

}  // namespace course_music
