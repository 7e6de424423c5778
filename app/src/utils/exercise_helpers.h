#pragma once
// Small readers of exercise maps shared by the workout player, the builders
// and the catalogue: cardio detection and minutes, video links, type labels,
// difficulty colours and the trainer-shared exercise grants.

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace exercise {

// "is_cardio" true/"true" or false/"false" decide; otherwise the name, the
// muscle group and the "reps" text (minutes, km) tell a cardio exercise.
bool isCardioExercise(const QJsonObject& exercise);
// Whole minutes above 0: "duration_min", else minutes in the name or the
// duration keys, else minutes read from "reps" ("20 min"), else
// "default_duration" seconds when 120 or more (rounded), else 20.
int cardioMinutes(const QJsonObject& exercise);
// "30 min".
QString cardioLabel(int minutes);

// A value as the text the player keeps: strings as they are, numbers in
// plain form, booleans "true"/"false", anything else "".
QString valueText(const QJsonValue& value);
// A whole number read from a number or numeric text; none otherwise.
std::optional<int> wholeNumber(const QJsonValue& value);
// The text is an optionally signed integer.
bool isWholeNumberText(const QString& text);

// The playable link of a video id: "" for none, empty, "null", "none"; the
// id when it starts with "http"; base URL + id when it starts with "/";
// otherwise the hosted storage object "videos/<id>.mp4" (the backend's
// "/static/videos/<id>.mp4" when no hosted storage is configured).
QString exerciseVideoUrlFromId(const QString& videoId);
// "video_url" (trimmed; as it is with "http", base URL + it with "/", else "")
// or, without a "video_url" value, exerciseVideoUrlFromId of "video_id".
QString exerciseVideoUrlFrom(const QJsonObject& exercise);
// What the player and its dialogs play: "video_url" when not empty, else the link of "video_id".
QString playerVideoUrl(const QJsonObject& exercise);
// An http(s) link to a hosted-storage object or to a video file.
bool isDirectVideoUrl(const QString& link);
// The catalogue's rule: relative "video_url" on the base URL, absolute ones
// only when direct, else "video_id" under "/static/videos/"; none when nothing fits.
std::optional<QString> catalogueVideoUrl(const QJsonObject& exercise);

// The display label of an exercise type ("weight_reps" → "Peso & Rip.").
QString exerciseTypeLabel(const QString& type);
// beginner / intermediate / advanced → success / warning / error colour.
QColor difficultyColor(const QString& difficulty);

// The grant of the exercise (by "exercise_id", else by normalised name).
std::optional<QJsonObject> sharedGrantFor(const QList<QJsonObject>& grants, const QJsonObject& exercise);
bool isSharedGrantSaved(const QJsonObject& grant);

}  // namespace exercise
