#pragma once
// Small readers of exercise maps shared by the workout player, the builders
// and the catalogue: values as the player keeps them, the video link a
// player or the catalogue plays, type labels and difficulty colours (cardio
// and shared grants: utils/cardio.h; video addresses: utils/video_links.h).

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace exercise {

// A value as the text the player keeps: strings as they are, numbers in
// plain form, booleans "true"/"false", anything else "".
QString valueText(const QJsonValue& value);
// A whole number read from a number or numeric text; none otherwise.
std::optional<int> wholeNumber(const QJsonValue& value);
// The text is an optionally signed integer.
bool isWholeNumberText(const QString& text);

// What the player and its dialogs play: "video_url" when not empty, else the link of "video_id".
QString playerVideoUrl(const QJsonObject& exercise);
// The catalogue's rule: relative "video_url" on the base URL, absolute ones
// only when direct, else "video_id" under "/static/videos/"; none when nothing fits.
std::optional<QString> catalogueVideoUrl(const QJsonObject& exercise);

// The display label of an exercise type ("weight_reps" → "Peso & Rip.").
QString exerciseTypeLabel(const QString& type);
// beginner / intermediate / advanced → success / warning / error colour.
QColor difficultyColor(const QString& difficulty);

}  // namespace exercise
