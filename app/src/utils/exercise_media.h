#pragma once
// Reading an exercise map the way the trainer's workout tools need it: the
// playable video link under the catalogue's and the preview's rules, the
// display words of its type and difficulty, and the match score of two
// exercise names. (Direct-video tests and the cardio rules are
// utils/video_links and utils/cardio.)

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace exercise_media {

// The catalogue's link: a relative "video_url" on the backend, an absolute one
// only when direct (a page link gives none even with a "video_id"), else the
// backend's "/static/videos/<id>.mp4" for a "video_id"; none without either.
std::optional<QString> exerciseVideoUrl(const QJsonObject& exercise);
// The inline preview's link: like exerciseVideoUrl, but an absolute link is
// played as it is, direct or not.
std::optional<QString> previewVideoUrl(const QJsonObject& exercise);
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
