/*
 * Reads the trainer's home bundle strictly, so that a caller gets either a complete profile or an
 * exception. TrainerProfile::fromJson goes through the bundle, passing client rows to
 * TrainerClient and schedule items to TrainerEvent; an error thrown in any of them ends the whole
 * parse. The helpers keep two cases apart: a missing or null key gives a default, while a present
 * value of the wrong type throws.
 */
#include "models/trainer_profile.h"

#include "core/json.h"

#include <QJsonArray>
#include <climits>
#include <cmath>

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace trainer_model_detail {

using json::JsonTypeError;

// QJsonObject::value returns undefined for a key that is not there, so both ways of leaving a
// value out are covered.
bool absent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

// Being noreturn, it lets the helpers go on after the call as if the value had passed the check.
[[noreturn]] void wrongType(QLatin1StringView key, const char* wanted, const QJsonValue& got) {
    throw JsonTypeError(QStringLiteral("\"%1\": expected %2, got %3")
                            .arg(QString(key), QLatin1String(wanted), json::typeName(got)));
}

// An id: a text or a number as text; missing or null gives the empty text.
QString idText(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (absent(v)) return {};
    if (!v.isString() && !v.isDouble()) wrongType(key, "id", v);
    return json::textOf(v);
}

// Absence has to be tested first: idText would turn it into an empty text, and "no id" could no
// longer be told from an empty one.
std::optional<QString> optIdText(const QJsonObject& o, QLatin1StringView key) {
    if (absent(o.value(key))) return std::nullopt;
    return idText(o, key);
}

// Callers pass the field's current value as the default, so the initialisers in the header remain
// the one place where defaults are set.
QString textOr(const QJsonObject& o, QLatin1StringView key, const QString& def) {
    return json::optString(o, key).value_or(def);
}

// A JSON number without a fractional part.
std::optional<qint64> optInteger(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (absent(v)) return std::nullopt;
    const double d = v.toDouble();
    if (!v.isDouble() || !std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) wrongType(key, "integer", v);
    return qint64(d);
}

int countOr(const QJsonObject& o, QLatin1StringView key) {
    const std::optional<qint64> n = optInteger(o, key);
    if (!n) return 0;
    // A value such as 3000000000 passes optInteger but not int, so it throws here instead of being
    // cut by the cast. Negative counts are let through.
    if (*n < INT_MIN || *n > INT_MAX) wrongType(key, "integer", o.value(key));
    return int(*n);
}

// The maps of a list under key, in order; missing or null gives none.
QList<QJsonObject> mapsUnder(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (absent(v)) return {};
    if (!v.isArray()) wrongType(key, "list", v);
    QList<QJsonObject> out;
    const QJsonArray list = v.toArray();
    out.reserve(list.size());
    // The index goes into the error text, so a bad second client is reported as "clients"[1].
    for (qsizetype i = 0; i < list.size(); ++i)
        out.append(json::requireObject(list.at(i), QStringLiteral("\"%1\"[%2]").arg(QString(key)).arg(i)));
    return out;
}

}  // namespace trainer_model_detail

TrainerClient TrainerClient::fromJson(const QJsonObject& json) {
    namespace d = trainer_model_detail;
    TrainerClient c;
    c.id = d::idText(json, QLatin1StringView("id"));
    c.name = d::textOr(json, QLatin1StringView("name"), c.name);
    c.status = d::textOr(json, QLatin1StringView("status"), c.status);
    c.lastSeen = d::textOr(json, QLatin1StringView("last_seen"), c.lastSeen);
    c.plan = d::textOr(json, QLatin1StringView("plan"), c.plan);
    c.isPrivate = json::optBool(json, QLatin1StringView("is_private"));
    c.profilePicture = json::optString(json, QLatin1StringView("profile_picture"));
    c.assignedSplit = json::optString(json, QLatin1StringView("assigned_split"));
    c.planExpiry = json::optString(json, QLatin1StringView("plan_expiry"));
    c.nextWorkoutTitle = json::optString(json, QLatin1StringView("next_workout_title"));
    c.nextWorkoutDate = json::optString(json, QLatin1StringView("next_workout_date"));
    c.weight = json::optNumber(json, QLatin1StringView("weight"));
    c.heightCm = json::optNumber(json, QLatin1StringView("height_cm"));
    c.trainerId = d::optIdText(json, QLatin1StringView("trainer_id"));
    c.viaLink = json::optBool(json, QLatin1StringView("via_link"));
    c.gymName = json::optString(json, QLatin1StringView("gym_name"));
    return c;
}

TrainerEvent TrainerEvent::fromJson(const QJsonObject& json) {
    namespace d = trainer_model_detail;
    // These calls are made only for the exception they throw on a wrong type; the values are
    // dropped.
    for (const char* key : {"date", "time", "title", "subtitle", "type", "course_id", "client_id"})
        (void)json::optString(json, QLatin1StringView(key));
    (void)d::optInteger(json, QLatin1StringView("duration"));
    (void)json::optBool(json, QLatin1StringView("completed"));
    return TrainerEvent{d::idText(json, QLatin1StringView("id"))};
}

TrainerProfile TrainerProfile::fromJson(const QJsonObject& json) {
    namespace d = trainer_model_detail;
    TrainerProfile p;
    p.id = d::idText(json, QLatin1StringView("id"));
    p.name = d::textOr(json, QLatin1StringView("name"), p.name);
    p.profilePicture = json::optString(json, QLatin1StringView("profile_picture"));
    p.bio = json::optString(json, QLatin1StringView("bio"));
    p.specialties = json::optString(json, QLatin1StringView("specialties"));
    // One malformed row fails the whole profile; rows are not skipped.
    for (const QJsonObject& row : d::mapsUnder(json, QLatin1StringView("clients")))
        p.clients.append(TrainerClient::fromJson(row));
    p.activeClients = d::countOr(json, QLatin1StringView("active_clients"));
    p.atRiskClients = d::countOr(json, QLatin1StringView("at_risk_clients"));
    // Workouts and splits stay raw: each element must be a map, but its keys are not looked at
    // here.
    p.workouts = d::mapsUnder(json, QLatin1StringView("workouts"));
    p.splits = d::mapsUnder(json, QLatin1StringView("splits"));
    p.viewAllClients = json::optBool(json, QLatin1StringView("view_all_clients"));
    p.shareCustomExercises = json::optBool(json, QLatin1StringView("share_custom_exercises"));
    // The last argument is the value for a missing key, and it has to agree with the initialiser
    // in the header.
    p.shareCustomExercisesAsk = json::optBool(json, QLatin1StringView("share_custom_exercises_ask"), true);

    // Checked, not kept.
    for (const QJsonObject& item : d::mapsUnder(json, QLatin1StringView("schedule"))) (void)TrainerEvent::fromJson(item);
    (void)json::optObject(json, QLatin1StringView("todays_workout"));
    (void)d::optInteger(json, QLatin1StringView("streak"));
    return p;
}
