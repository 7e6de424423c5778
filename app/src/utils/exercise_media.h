#pragma once
// Reading an exercise map the way the trainer's workout tools need it: the
// playable video link under the rules of each view, the direct-video test
// of pasted links, whether an exercise is timed and for how many minutes,
// and the display words of its type and difficulty.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace exercise_media {

// True for an http(s) link to a hosted-storage object or to a file ending in
// .mp4, .m4v, .mov, .webm, .mkv, .avi or .m3u8 (query and fragment ignored).
bool isDirectVideoUrl(const QString& link);
// None for an empty or direct link; else the sentence telling what to do instead.
std::optional<QString> videoUrlProblem(const QString& link);

// The catalogue's link: a relative "video_url" on the backend, an absolute one
// only when direct (a page link gives none even with a "video_id"), else the
// backend's "/static/videos/<id>.mp4" for a "video_id"; none without either.
std::optional<QString> exerciseVideoUrl(const QJsonObject& exercise);
// The inline preview's link: like exerciseVideoUrl, but an absolute link is
// played as it is, direct or not.
std::optional<QString> previewVideoUrl(const QJsonObject& exercise);
// The link of any exercise from outside the catalogue (empty for none):
// "video_url" trimmed, absolute as is, "/…" on the backend, anything else
// none; without "video_url", exerciseVideoUrlFromId of "video_id".
QString exerciseVideoUrlFrom(const QJsonObject& exercise);
QString exerciseVideoUrlFromId(const std::optional<QString>& videoId);

// "is_cardio" true / "true" → timed, false / "false" → not; otherwise the
// type, the muscle, a minutes text in "reps" or a cardio word in the name.
bool isCardioExercise(const QJsonObject& exercise);
// Whole minutes above 0: "duration_min", a minutes text in "reps" or the name,
// "default_duration" of at least 120 s rounded to minutes, else 20.
int cardioMinutes(const QJsonObject& exercise);

// The label of an exercise type ("weight_reps" → "Peso & Rip."), through the
// translation table for the known ones; other types with a capital first letter.
QString exerciseTypeLabel(const QString& type);
// "Principiante", "Intermedio", "Avanzato" for the three exact keys, else the key.
QString formatDifficulty(const QString& difficulty);

}  // namespace exercise_media

namespace exercise_media {

// The words of a name the match score compares: lower-cased, split at every
// character outside a-z, à-ù and 0-9, pieces of at least 3 characters.
QStringList matchTokens(const QString& text);
// Leading UTF-16 code units two texts share.
int commonPrefix(const QString& a, const QString& b);
// How much a candidate's name resembles the target's: each target word
// scores 10 for the first equal candidate word or 6 for a 4-character
// common prefix, whichever of the two an earlier candidate word gives first.
int catalogVideoMatchScore(const QString& target, const QString& candidate);

}  // namespace exercise_media
