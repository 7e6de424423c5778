// Diet log, weekly meal plan, targets, eaten meals, food search, custom meals and saved diets.
#include "services/client_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

#include "core/json.h"

namespace cr = client_replies;

namespace {


// Sends the requests for the diet log, weekly plan, food search, custom meals, saved diets and
// folders. Methods build a JSON body or query, m_api sends it, and a cr helper or a small lambda
// converts the reply. Whether a field is left out, sent as null or sent empty differs between
// methods and is part of each request's meaning. This helper supports that by turning an unset
// number into an explicit JSON null. No plan or meal is cached, so callers reload after a change.
QJsonValue mealNumberOrNull(std::optional<double> v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

// The reply object's "meal" object, which must be there.
QJsonObject requiredCustomMeal(const http::HttpResponse& response) {
    // A missing key yields Undefined here, which then goes to requireObject together with the
    // field's name.
    const QJsonValue meal = cr::objectBody(response).value(QLatin1String("meal"));
    return json::requireObject(meal, QStringLiteral("meal"));
}

// Holds the six fields that creating and updating share. serving_grams is left to the callers
// because they treat an unset value differently. The parameters are in alphabetical order with
// four doubles among them, so swapped numbers compile without complaint.
QJsonObject customMealFields(double calories, double carbs, const QString& description, double fat, const QString& name,
                       double protein) {
    return {{"name", name},       {"description", description}, {"calories", calories},
            {"protein", protein}, {"carbs", carbs},             {"fat", fat}};
}

}  // namespace

QCoro::Task<QJsonObject> ClientService::getDietLogForDate(const QString& date) {
    return cr::asObject(m_api.get(ApiConfig::dietLogForDate(date)));
}

QCoro::Task<QJsonObject> ClientService::getWeeklyMealPlan() {
    return cr::asObject(m_api.get(QStringLiteral("/api/client/weekly-meal-plan")));
}

// The four nutrition values and the day are all plain ints in alphabetical order, so check the
// argument order at each call. The idempotency key isn't generated here: a caller that resends
// must pass the same key again.
QCoro::Task<QJsonObject> ClientService::addMealToPlan(int calories, int carbs, int dayOfWeek, int fat,
                                                      const QString& mealName, const QString& mealType, int protein,
                                                      int alternativeIndex, const std::optional<QString>& description,
                                                      const std::optional<QString>& idempotencyKey) {
    // The description key is always in the body, while idempotency_key is absent when unset.
    QJsonObject body{{"day_of_week", dayOfWeek},
                     {"meal_type", mealType},
                     {"meal_name", mealName},
                     {"description", json::orNull(description)},
                     {"calories", calories},
                     {"protein", protein},
                     {"carbs", carbs},
                     {"fat", fat},
                     {"alternative_index", alternativeIndex}};
    // A resent add with the same key takes effect once.
    if (idempotencyKey) body.insert(QStringLiteral("idempotency_key"), *idempotencyKey);
    return cr::asObject(m_api.post(QStringLiteral("/api/client/weekly-meal-plan/add"), body));
}

QCoro::Task<QJsonObject> ClientService::updateMealInPlan(qint64 planMealId, int calories, int carbs,
                                                         const QString& description, int fat, const QString& mealName,
                                                         int protein) {
    // The path helper is named for deletion, but the same entry path serves this PATCH, and the
    // HTTP method tells them apart. All six fields are sent, so the caller must also supply the
    // values it doesn't want to change.
    return cr::asObject(m_api.patch(ApiConfig::weeklyMealPlanDelete(planMealId),
                                QJsonObject{{"meal_name", mealName},
                                            {"description", description},
                                            {"calories", calories},
                                            {"protein", protein},
                                            {"carbs", carbs},
                                            {"fat", fat}}));
}

QCoro::Task<QJsonObject> ClientService::deleteMealFromPlan(qint64 planMealId) {
    return cr::asObject(m_api.del(ApiConfig::weeklyMealPlanDelete(planMealId)));
}

// The day, meal type and index are sent together; the index only has meaning within that day and
// meal.
QCoro::Task<void> ClientService::setChosenAlternative(int dayOfWeek, const QString& mealType, int alternativeIndex) {
    return cr::asNothing(m_api.put(
        QStringLiteral("/api/client/diet/chosen-alternative"),
        QJsonObject{{"day_of_week", dayOfWeek}, {"meal_type", mealType}, {"alternative_index", alternativeIndex}}));
}

QCoro::Task<void> ClientService::setDietStructure(const QString& structure) {
    QJsonObject body{{"structure", structure}};
    // Two structures need an extra field: "single_day" sends source_day 0, and "per_day" sends
    // replicate false. Other values go out alone and unchecked. The caller can't choose another
    // source day.
    if (structure == QLatin1String("single_day")) body.insert(QStringLiteral("source_day"), 0);
    if (structure == QLatin1String("per_day")) body.insert(QStringLiteral("replicate"), false);
    return cr::asNothing(m_api.post(QStringLiteral("/api/client/diet/structure"), body));
}

// Takes no argument because the mode is fixed to "flexible"; there is no way to select another one
// through this method.
QCoro::Task<void> ClientService::setPlanMode() {
    return cr::asNothing(m_api.patch(QStringLiteral("/api/client/diet/settings"), QJsonObject{{"plan_mode", "flexible"}}));
}

QCoro::Task<QJsonObject> ClientService::selfAssignDiet(int calories, int carbs, int fat, int protein) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/diet/self-assign"),
                               QJsonObject{{"calories", calories}, {"protein", protein}, {"carbs", carbs}, {"fat", fat}}));
}

// The caller builds the whole body, and no field is checked or added.
QCoro::Task<QJsonObject> ClientService::logMeal(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/diet/log"), body));
}

QCoro::Task<QJsonObject> ClientService::deleteDietLog(qint64 logId) {
    return cr::asObject(m_api.del(QStringLiteral("/api/client/diet/log/") + QString::number(logId)));
}

QCoro::Task<QList<QJsonObject>> ClientService::getRecentMeals() {
    // The query can sit in the path because it is constant and has no characters that need
    // escaping.
    return cr::asObjectsUnder(m_api.get(QStringLiteral("/api/client/diet/recent?limit=12")), QStringLiteral("meals"));
}

// The search text goes in as a parameter and not as part of the path. An empty text still causes a
// request.
QCoro::Task<QList<QJsonObject>> ClientService::searchFoods(const QString& query, int limit) {
    return cr::asObjectsUnder(
        m_api.get(QStringLiteral("/api/client/diet/food-search"), {{"q", query}, {"limit", QString::number(limit)}}),
        QStringLiteral("results"));
}

QCoro::Task<QJsonObject> ClientService::lookupBarcode(const QString& barcode) {
    return cr::asObject(m_api.get(ApiConfig::dietBarcode(barcode)));
}

QCoro::Task<QJsonObject> ClientService::scanMeal(const QByteArray& photo) {
    http::MultipartForm form;
    // The file name and type are fixed, so the bytes must already be a JPEG. Nothing here converts
    // or inspects them.
    form.files.append(http::FilePart{QStringLiteral("file"), QStringLiteral("meal.jpg"), photo, "image/jpeg"});
    // The form is moved into the upload, so it must not be used after this line.
    return cr::asObject(m_api.upload(QStringLiteral("/api/client/diet/scan"), std::move(form)));
}

QCoro::Task<QList<QJsonObject>> ClientService::listCustomMeals() {
    return cr::mapped<QList<QJsonObject>>(m_api.get(QStringLiteral("/api/client/custom-meals")),
                                      [](const http::HttpResponse& r) {
                                          // Reads the list through optArray and onlyObjects,
                                          // whereas getRecentMeals uses asObjectsUnder. The two
                                          // lists therefore don't share their handling of odd
                                          // replies.
                                          return cr::onlyObjects(json::optArray(cr::objectBody(r), QLatin1StringView("meals")));
                                      });
}

QCoro::Task<QJsonObject> ClientService::createCustomMeal(double calories, double carbs, const QString& description,
                                                         double fat, const QString& name, double protein,
                                                         std::optional<double> servingGrams) {
    QJsonObject body = customMealFields(calories, carbs, description, fat, name, protein);
    // A new meal always carries this key, as null when no serving size is known.
    body.insert(QStringLiteral("serving_grams"), mealNumberOrNull(servingGrams));
    // The result is the inner "meal" object, not the whole reply; updateCustomMeal does the same.
    return cr::mapped<QJsonObject>(m_api.post(QStringLiteral("/api/client/custom-meals"), body), requiredCustomMeal);
}

QCoro::Task<QJsonObject> ClientService::updateCustomMeal(const QString& mealId, double calories, double carbs,
                                                         bool clearServing, const QString& description, double fat,
                                                         const QString& name, double protein,
                                                         std::optional<double> servingGrams) {
    QJsonObject body = customMealFields(calories, carbs, description, fat, name, protein);
    // Three cases: a given size such as 150 is sent as a number, an unset size with clearServing
    // sends null, and an unset size without it leaves the key out. Leaving it out keeps "not
    // changed" distinct from "remove". A given size wins over clearServing.
    if (servingGrams || clearServing) body.insert(QStringLiteral("serving_grams"), mealNumberOrNull(servingGrams));
    return cr::mapped<QJsonObject>(m_api.patch(ApiConfig::customMeal(mealId), body), requiredCustomMeal);
}

QCoro::Task<void> ClientService::deleteCustomMeal(const QString& mealId) {
    return cr::asNothing(m_api.del(ApiConfig::customMeal(mealId)));
}

QCoro::Task<QList<QJsonObject>> ClientService::listSavedDiets() {
    return cr::asObjectsUnder(m_api.get(QStringLiteral("/api/client/saved-diets")), QStringLiteral("diets"));
}

QCoro::Task<QJsonObject> ClientService::getSavedDiet(const QString& savedDietId) {
    return cr::asObject(m_api.get(ApiConfig::savedDiet(savedDietId)));
}

QCoro::Task<QJsonObject> ClientService::createSavedDietFromCurrent(const std::optional<QString>& name,
                                                                   const std::optional<QString>& imageUrl) {
    // Fields that are unset are left out, so with neither name nor image the body is an empty
    // object.
    QJsonObject body;
    if (name) body.insert(QStringLiteral("name"), *name);
    if (imageUrl) body.insert(QStringLiteral("image_url"), *imageUrl);
    return cr::asObject(m_api.post(QStringLiteral("/api/client/saved-diets"), body));
}

QCoro::Task<QJsonObject> ClientService::updateSavedDiet(const QString& savedDietId, const std::optional<QString>& imageUrl,
                                                        const std::optional<QString>& name, bool setImage) {
    QJsonObject body;
    if (name) body.insert(QStringLiteral("name"), *name);
    // imageUrl counts only when setImage is true and is otherwise ignored. With setImage true and
    // no URL, an empty string is sent.
    if (setImage) body.insert(QStringLiteral("image_url"), imageUrl.value_or(QString()));
    // The flag is always sent, so the server is told explicitly whether the image is part of the
    // update.
    body.insert(QStringLiteral("set_image"), setImage);
    return cr::asObject(m_api.patch(ApiConfig::savedDiet(savedDietId), body));
}

QCoro::Task<void> ClientService::deleteSavedDiet(const QString& savedDietId) {
    return cr::asNothing(m_api.del(ApiConfig::savedDiet(savedDietId)));
}

QCoro::Task<QJsonObject> ClientService::activateSavedDiet(const QString& savedDietId) {
    return cr::asObject(m_api.post(ApiConfig::savedDietActivate(savedDietId)));
}

QCoro::Task<QJsonObject> ClientService::refreshSavedDiet(const QString& savedDietId) {
    return cr::asObject(m_api.post(ApiConfig::savedDietRefresh(savedDietId)));
}

// Sends the complete list of folder ids given; an empty list goes out as an empty array and is not
// skipped.
QCoro::Task<void> ClientService::setSavedDietFolders(const QString& savedDietId, const QStringList& folderIds) {
    return cr::asNothing(
        m_api.post(ApiConfig::savedDietFolders(savedDietId), QJsonObject{{"folder_ids", QJsonArray::fromStringList(folderIds)}}));
}

QCoro::Task<QList<QJsonObject>> ClientService::listDietFolders() {
    return cr::mapped<QList<QJsonObject>>(m_api.get(QStringLiteral("/api/client/diet-folders")),
                                      [](const http::HttpResponse& r) {
                                          // A reply without content counts as having no folders.
                                          // The check has to come before listBody, which would
                                          // otherwise be given a value that is not an array.
                                          if (r.data.isNull() || r.data.isUndefined()) return QList<QJsonObject>();
                                          return cr::onlyObjects(cr::listBody(r));
                                      });
}

QCoro::Task<QJsonObject> ClientService::createDietFolder(const QString& name) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/diet-folders"), QJsonObject{{"name", name}}));
}

// Returns nothing, unlike createDietFolder, so the caller must apply the new name itself or reload
// the folders.
QCoro::Task<void> ClientService::updateDietFolder(const QString& folderId, const QString& name) {
    return cr::asNothing(m_api.put(ApiConfig::dietFolder(folderId), QJsonObject{{"name", name}}));
}

QCoro::Task<void> ClientService::deleteDietFolder(const QString& folderId) {
    return cr::asNothing(m_api.del(ApiConfig::dietFolder(folderId)));
}
