/*
 * Converts a pending completion to and from its stored JSON, accepting a stored record only if its
 * road is known and its payload has the needed fields.
 */
#include "models/workout_finish.h"

#include "utils/exercise_helpers.h"

#include <QJsonArray>
#include <algorithm>

namespace workout {

namespace {

// These names are the stored form and must match roadOf(), or saved records would no longer load.
const char* roadName(FinishRoad road) {
    switch (road) {
    case FinishRoad::trainer: return "trainer";
    case FinishRoad::coop: return "coop";
    case FinishRoad::solo: break;
    }
    return "solo";
}

std::optional<FinishRoad> roadOf(const QString& name) {
    if (name == QLatin1String("trainer")) return FinishRoad::trainer;
    if (name == QLatin1String("solo")) return FinishRoad::solo;
    if (name == QLatin1String("coop")) return FinishRoad::coop;
    return std::nullopt;
}

}  // namespace

QJsonObject PendingFinish::toJson() const {
    return {{QStringLiteral("road"), QString::fromLatin1(roadName(road))},
            {QStringLiteral("body"), body},
            {QStringLiteral("duration_seconds"), double(durationSeconds)}};
}

std::optional<PendingFinish> PendingFinish::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const std::optional<FinishRoad> road = roadOf(o.value(QLatin1String("road")).toString());
    const QJsonValue body = o.value(QLatin1String("body"));
    if (!road || !body.isObject()) return std::nullopt;
    PendingFinish p;
    p.road = *road;
    p.body = body.toObject();
    // Each of these fields must be present in usable form, since the payload is sent again as
    // stored and is not completed later.
    if (p.key().isEmpty() || !p.body.value(QLatin1String("exercises")).isArray() ||
        p.body.value(QLatin1String("date")).toString().isEmpty())
        return std::nullopt;
    // The length is not essential: a missing, unreadable or negative one becomes 0 and the record
    // is kept.
    p.durationSeconds = std::max(0, exercise::wholeNumber(o.value(QLatin1String("duration_seconds"))).value_or(0));
    return p;
}

}  // namespace workout
