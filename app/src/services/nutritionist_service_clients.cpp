// The nutritionist's clients: records, weekly meal plans, targets, consistency, weight, health and body data.
#include "services/nutritionist_service.h"

#include "config/api_config.h"
#include "core/http_types.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace nutritionist_clients_detail {
// Appends with "?", so the path passed in must not already carry a query. Only the period is
// encoded here: "month" gives the path followed by "?period=month".
QString withPeriod(const QString& path, const QString& period) {
    return path + QStringLiteral("?period=") + http::encodeQueryComponent(period);
}
}  // namespace nutritionist_clients_detail

// Not a coroutine: the path is built from clientId before this returns, and the caller receives
// asObject's task. Written with co_await instead, the reference parameter would have to outlive
// the request.
QCoro::Task<QJsonObject> NutritionistService::getClientDetail(const QString& clientId) {
    return cr::asObject(m_api.get(ApiConfig::nutritionistClientDetail(clientId)));
}

QCoro::Task<QJsonObject> NutritionistService::getClientWeeklyMealPlan(const QString& clientId) {
    return cr::asObject(m_api.get(ApiConfig::nutritionistClientWeeklyMealPlan(clientId)));
}

// Posts to the same path that getClientWeeklyMealPlan reads. The client's id travels twice, in the
// path and in the body, and an empty meals list is still sent, as [].
QCoro::Task<QJsonObject> NutritionistService::setClientWeeklyMealPlan(const QString& clientId, int dayOfWeek,
                                                                      const QJsonArray& meals) {
    return cr::asObject(m_api.post(ApiConfig::nutritionistClientWeeklyMealPlan(clientId),
                                   QJsonObject{{"client_id", clientId}, {"day_of_week", dayOfWeek}, {"meals", meals}}));
}

// The four amounts are all ints, so a swapped pair still compiles. assignDiet(2000, 250, id, 60,
// 150) sends calories 2000, carbs 250, fat 60 and protein 150.
QCoro::Task<QJsonObject> NutritionistService::assignDiet(int calories, int carbs, const QString& clientId, int fat,
                                                         int protein) {
    return cr::asObject(m_api.post(
        QStringLiteral("/api/nutritionist/assign_diet"),
        QJsonObject{{"client_id", clientId}, {"calories", calories}, {"protein", protein}, {"carbs", carbs}, {"fat", fat}}));
}

QCoro::Task<QJsonObject> NutritionistService::getClientDietConsistency(const QString& clientId, const QString& period) {
    return cr::asObject(
        m_api.get(nutritionist_clients_detail::withPeriod(ApiConfig::nutritionistClientDietConsistency(clientId), period)));
}

QCoro::Task<QJsonObject> NutritionistService::getClientWeightHistory(const QString& clientId, const QString& period) {
    return cr::asObject(
        m_api.get(nutritionist_clients_detail::withPeriod(ApiConfig::nutritionistClientWeightHistory(clientId), period)));
}

// Unlike the neighbouring posts, this adds no "client_id": whatever identifies the client has to
// be in the body already.
QCoro::Task<QJsonObject> NutritionistService::updateHealthData(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/nutritionist/client/health-data"), body));
}

QCoro::Task<QJsonObject> NutritionistService::setWeightGoal(const QString& clientId, double weightGoal) {
    return cr::asObject(m_api.post(QStringLiteral("/api/nutritionist/client/weight-goal"),
                                   QJsonObject{{"client_id", clientId}, {"weight_goal", weightGoal}}));
}

// Presence decides what is sent, not the value: a measure given as 0.0 goes out, an empty optional
// leaves its key out. Weight 80 with only fatMass 16 sends "client_id", "weight" 80 and "fat_mass"
// 16; the missing measures are not worked out from the others.
QCoro::Task<QJsonObject> NutritionistService::addBodyComposition(std::optional<double> bodyFatPct, const QString& clientId,
                                                                 std::optional<double> fatMass,
                                                                 std::optional<double> leanMass, double weight) {
    QJsonObject body{{"client_id", clientId}, {"weight", weight}};
    if (bodyFatPct) body.insert(QStringLiteral("body_fat_pct"), *bodyFatPct);
    if (fatMass) body.insert(QStringLiteral("fat_mass"), *fatMass);
    if (leanMass) body.insert(QStringLiteral("lean_mass"), *leanMass);
    return cr::asObject(m_api.post(QStringLiteral("/api/nutritionist/client/body-composition"), body));
}
