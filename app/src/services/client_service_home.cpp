// Home bundle, quests, onboarding, own workouts and splits, schedule and shared plans.
#include "services/client_service.h"

#include "config/api_config.h"
#include "core/http_client.h"
#include "core/json.h"
#include "core/ordered_worker.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

#include <any>
#include <memory>

namespace cr = client_replies;

namespace {

// Writes the answer only if one was given, so a skipped question leaves no key, neither null nor a
// default. Presence alone counts: a stored 0 or empty string is still written. The value type must
// convert to a QJsonValue, or the template does not compile for it.
template <typename T>
void putOnboardingAnswer(QJsonObject& body, const char* key, const std::optional<T>& value) {
    if (value) body.insert(QLatin1String(key), *value);
}



// The one place where the model's field names are tied to the backend's keys. A new question needs
// a line here; without it the answer would be collected but not sent. With nothing answered the
// result is an empty object.
QJsonObject onboardingBody(const ClientService::OnboardingAnswers& a) {
    QJsonObject body;
    putOnboardingAnswer(body, "fitness_goal", a.fitnessGoal);
    putOnboardingAnswer(body, "weight", a.weight);
    putOnboardingAnswer(body, "height_cm", a.heightCm);
    putOnboardingAnswer(body, "gender", a.gender);
    putOnboardingAnswer(body, "allergies", a.allergies);
    putOnboardingAnswer(body, "activity_level", a.activityLevel);
    putOnboardingAnswer(body, "date_of_birth", a.dateOfBirth);
    putOnboardingAnswer(body, "taste_preferences", a.tastePreferences);
    putOnboardingAnswer(body, "meal_frequency", a.mealFrequency);
    putOnboardingAnswer(body, "cooking_time_minutes", a.cookingTimeMinutes);
    putOnboardingAnswer(body, "occupation_type", a.occupationType);
    putOnboardingAnswer(body, "training_type", a.trainingType);
    putOnboardingAnswer(body, "session_duration_minutes", a.sessionDurationMinutes);
    putOnboardingAnswer(body, "daily_steps_bucket", a.dailyStepsBucket);
    putOnboardingAnswer(body, "training_experience", a.trainingExperience);
    return body;
}

}  // namespace

// There are two ways to the profile: take the model that came with the reply, or decode the JSON
// body when there is none. Callers get a value of their own in both cases.
QCoro::Task<ClientProfile> ClientService::getClientData() {
    const http::HttpResponse response = co_await m_api.get(QStringLiteral("/api/client/data"));
    // A year of calendar and a long diet log take milliseconds to read into
    // the model: that runs off the UI thread, which receives the ready value.
    // The response cache's entry check reads it there as it keeps the reply
    // (the model comes with the reply); without the cache, it is read here.
    // In order, so an older bundle's model never arrives after a newer one's.
    if (const auto* read = std::any_cast<std::shared_ptr<const ClientProfile>>(&response.model); read && *read)
        co_return ClientProfile(**read);
    // Reached when the reply carries no model of the expected type, or a null pointer to one. The
    // pointer form of any_cast reports a mismatch as null and does not throw, which makes this
    // fallback possible. The body check runs before the work is handed over.
    const QJsonObject root = cr::objectBody(response);
    // The object is captured by value, so the decoder owns what it reads and does not depend on
    // this frame or on the response.
    auto decode = [root] { return ClientProfile::fromJson(root); };
    // Execution pauses here until the worker has finished.
    ClientProfile profile = co_await core::inOrderOffThread(std::move(decode));
    co_return profile;
}

QCoro::Task<QJsonObject> ClientService::getLeaderboardData() {
    return cr::asObject(m_api.get(QStringLiteral("/api/leaderboard/data")));
}

// Although the path says "toggle", the body states the wanted state. Sending completed = true
// twice asks for the same result twice, so a caller passes the target state and not a change.
QCoro::Task<QJsonObject> ClientService::setQuestCompletion(int questIndex, bool completed) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/quest/toggle"),
                               QJsonObject{{"quest_index", questIndex}, {"completed", completed}}));
}

// Builds the request by hand because it sets its own timeouts, which the m_api.post calls used
// elsewhere here do not pass. The sending and the receiving limit both take kOnboardingTimeoutMs,
// so change that constant to alter the two together.
QCoro::Task<void> ClientService::completeOnboarding(const OnboardingAnswers& answers) {
    http::HttpClient& http = m_api.httpClient();
    http::RequestOptions o = http.makeRequest(QStringLiteral("POST"), QStringLiteral("/api/client/complete-onboarding"));
    o.body = http::Body(onboardingBody(answers));
    o.sendTimeoutMs = kOnboardingTimeoutMs;
    o.receiveTimeoutMs = kOnboardingTimeoutMs;
    // The options are moved into fetch and must not be read afterwards.
    return cr::asNothing(http.fetch(std::move(o)));
}

QCoro::Task<QJsonObject> ClientService::getClientWorkouts() {
    return cr::asObject(m_api.get(QStringLiteral("/api/client/workouts")));
}

QCoro::Task<QJsonObject> ClientService::getWorkoutDetail(const QString& workoutId) {
    return cr::asObject(m_api.get(ApiConfig::clientWorkoutDetail(workoutId)));
}

// Assembles the body from typed values, while createClientWorkout posts a ready body to the same
// address. Difficulty and duration are neighbouring strings, so an exchange would compile. The
// "image_url" key is present even without a cover; json::orNull supplies its value.
QCoro::Task<QJsonObject> ClientService::createWorkout(const QString& difficulty, const QString& duration,
                                                      const WorkoutBlocks& blocks, const std::optional<QString>& coverUrl,
                                                      const QString& title) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/workout/create"),
                               QJsonObject{{"title", title},
                                           {"duration", duration},
                                           {"difficulty", difficulty},
                                           {"exercises", blocksToJson(blocks)},
                                           {"image_url", json::orNull(coverUrl)}}));
}

QCoro::Task<QJsonObject> ClientService::createClientWorkout(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/workout/create"), body));
}

// The body is passed on unchanged, so the caller decides which fields it holds.
// deleteClientWorkout uses the same path and differs only in the HTTP method.
QCoro::Task<QJsonObject> ClientService::updateClientWorkout(const QString& workoutId, const QJsonObject& body) {
    return cr::asObject(m_api.put(ApiConfig::clientUpdateWorkout(workoutId), body));
}

QCoro::Task<void> ClientService::deleteClientWorkout(const QString& workoutId) {
    return cr::asNothing(m_api.del(ApiConfig::clientUpdateWorkout(workoutId)));
}

QCoro::Task<void> ClientService::activateWorkout(const QString& workoutId) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/client/workout/activate"), QJsonObject{{"workout_id", workoutId}}));
}

// The message is sent even when it is empty, but an empty item list leaves the "items" key out, so
// a request may consist of the message alone.
QCoro::Task<QJsonObject> ClientService::createPlanChangeRequest(const QJsonArray& items, const QString& message,
                                                                const QString& workoutId) {
    QJsonObject body{{"workout_id", workoutId}, {"message", message}};
    if (!items.isEmpty()) body.insert(QStringLiteral("items"), items);
    return cr::asObject(m_api.post(QStringLiteral("/api/client/plan-change-requests"), body));
}

QCoro::Task<QJsonObject> ClientService::completeCoopWorkout(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/schedule/complete-coop"), body));
}

QCoro::Task<void> ClientService::createSplit(const QString& name, const QJsonObject& schedule,
                                             const std::optional<QString>& coverUrl) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/client/split"),
                                QJsonObject{{"name", name}, {"schedule", schedule}, {"image_url", json::orNull(coverUrl)}}));
}

// Sends the whole split and not a difference: name, schedule and "image_url" are in the body on
// every call. To change the name alone, the caller still has to pass the current schedule and
// cover. Note that the cover comes before the name here, but last in createSplit.
QCoro::Task<void> ClientService::updateSplit(const QString& splitId, const std::optional<QString>& coverUrl,
                                             const QString& name, const QJsonObject& schedule) {
    return cr::asNothing(m_api.put(QStringLiteral("/api/client/split/") + cr::seg(splitId),
                               QJsonObject{{"name", name}, {"schedule", schedule}, {"image_url", json::orNull(coverUrl)}}));
}

QCoro::Task<void> ClientService::deleteSplit(const QString& splitId) {
    return cr::asNothing(m_api.del(QStringLiteral("/api/client/split/") + cr::seg(splitId)));
}

// The split is named in the path and there is no body; activateWorkout, by contrast, posts the
// workout id as a field.
QCoro::Task<void> ClientService::activateSplit(const QString& splitId) {
    return cr::asNothing(m_api.put(QStringLiteral("/api/client/split/") + cr::seg(splitId) + QStringLiteral("/activate")));
}

// "days" appears in two roles: as the query parameter that asks for 7 days, and as the key under
// which the reply holds its list.
QCoro::Task<QList<QJsonObject>> ClientService::getUpcomingSchedule() {
    return cr::asObjectsUnder(m_api.get(QStringLiteral("/api/client/schedule/upcoming"), {{"days", "7"}}),
                          QStringLiteral("days"));
}

// A day is never sent without a workout value: nullopt becomes the literal "rest", which marks a
// day off. An empty string is not nullopt and would be sent as it is.
QCoro::Task<void> ClientService::setDayWorkout(const QString& date, const std::optional<QString>& workoutId) {
    return cr::asNothing(m_api.put(QStringLiteral("/api/client/schedule/day"),
                               QJsonObject{{"date", date}, {"workout_id", workoutId.value_or(QStringLiteral("rest"))}}));
}

QCoro::Task<QJsonObject> ClientService::setCalendarReminders(qint64 eventId, bool enabled) {
    return cr::asObject(m_api.post(ApiConfig::calendarEventReminders(eventId), QJsonObject{{"enabled", enabled}}));
}

// The workout id is added only when given; the kind is required and passed on unchecked.
QCoro::Task<QJsonObject> ClientService::createPlanShareLink(const QString& kind, const std::optional<QString>& workoutId) {
    QJsonObject body{{"kind", kind}};
    if (workoutId) body.insert(QStringLiteral("workout_id"), *workoutId);
    return cr::asObject(m_api.post(QStringLiteral("/api/plans/share-link"), body));
}

QCoro::Task<QJsonObject> ClientService::getSharedPlan(const QString& token) {
    return cr::asObject(m_api.get(QStringLiteral("/api/plans/shared/") + cr::seg(token)));
}

// Uses the same token as getSharedPlan, which reads the plan with a GET; this POST to "/import" is
// the step that takes it over. It does not need the other call to come first.
QCoro::Task<QJsonObject> ClientService::importSharedPlan(const QString& token) {
    return cr::asObject(m_api.post(QStringLiteral("/api/plans/shared/") + cr::seg(token) + QStringLiteral("/import")));
}
