// The nutritionist's practice bundle, agenda, availability, rate, notes, change requests, profile and account.
#include "services/nutritionist_service.h"

#include "config/api_config.h"
#include "core/http_types.h"
#include "core/json.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"
#include "services/trainer_service_errors.h"
#include "utils/json_key_order.h"

namespace cr = client_replies;

// Maps each operation of the nutritionist's area to a backend request and hands the reply to a
// client_replies helper that gives it its result type. Most methods are plain functions that build
// the whole request before returning the helper's task, so their reference parameters are not
// needed afterwards. updateProfile differs: it is a coroutine that sends two requests in turn.
// Listing the change requests also goes back to the reply's raw text to recover the order of keys.
// Notes and account use the trainer routes, while most other calls go to nutritionist routes.
NutritionistService::NutritionistService(ApiClient& api) : m_api(api) {}

QCoro::Task<QJsonObject> NutritionistService::getNutritionistData() {
    return cr::asObject(m_api.get(QStringLiteral("/api/nutritionist/data")));
}

QCoro::Task<QList<QJsonObject>> NutritionistService::getAppointments() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/nutritionist/appointments")));
}

QCoro::Task<QJsonObject> NutritionistService::bookAppointment(const QString& clientId, const QString& date, int duration,
                                                              const std::optional<QString>& notes,
                                                              const QString& sessionType, const QString& startTime) {
    QJsonObject body{{"client_id", clientId},
                     {"date", date},
                     {"start_time", startTime},
                     {"duration", duration},
                     {"session_type", sessionType}};
    // Without notes the key is left out altogether; an empty text that is present is still sent.
    if (notes) body.insert(QStringLiteral("notes"), *notes);
    return cr::asObject(m_api.post(QStringLiteral("/api/nutritionist/book-appointment"), body));
}

// Completing sends "notes" as an explicit null, unlike booking, which omits the key when there is
// nothing to say.
QCoro::Task<QJsonObject> NutritionistService::completeAppointment(const QString& appointmentId) {
    return cr::asObject(m_api.post(ApiConfig::nutritionistAppointmentComplete(appointmentId),
                                   QJsonObject{{"notes", QJsonValue::Null}}));
}

// The key comes from the caller and is sent as given. A caller that repeats the same payment has
// to pass the same key again, since a new one would make it a different request.
QCoro::Task<QJsonObject> NutritionistService::recordAppointmentPayment(const QString& appointmentId, const QString& method,
                                                                      const std::optional<QString>& offerId,
                                                                      const QString& idempotencyKey) {
    QJsonObject body{{"method", method}};
    if (offerId) body.insert(QStringLiteral("offer_id"), *offerId);
    body.insert(QStringLiteral("idempotency_key"), idempotencyKey);
    return cr::asObjectOrEmpty(m_api.post(ApiConfig::nutritionistAppointmentRecordPayment(appointmentId), body));
}

QCoro::Task<QJsonObject> NutritionistService::applicableOffers(const QString& professionalId, const QString& clientId,
                                                               qint64 amountCents, const QString& appointmentId) {
    // A decimal number as the backend reads it: 50 → "50.0", 47.50 → "47.5".
    QString amount = QString::number(double(amountCents) / 100.0, 'f', 2);
    // Two decimals are written first, so at most one zero goes and a digit stays after the point:
    // 5000 cents give "50.00" and then "50.0", while 4725 give "47.25", which is left alone.
    if (amount.endsWith(QLatin1Char('0'))) amount.chop(1);
    // The professional's id travels as "trainer_id", for a nutritionist too.
    http::QueryParameters query{{QStringLiteral("trainer_id"), professionalId},
                                {QStringLiteral("client_id"), clientId},
                                {QStringLiteral("amount"), amount},
                                {QStringLiteral("appointment_id"), appointmentId}};
    return cr::asObject(m_api.get(QStringLiteral("/api/owner/offers/applicable"), std::move(query)));
}

QCoro::Task<QList<QJsonObject>> NutritionistService::getAvailability() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/nutritionist/availability")));
}

// The slots are sent together, in the order given, under one key. An empty list still sends an
// empty array rather than leaving "availability" out.
QCoro::Task<QJsonObject> NutritionistService::setAvailability(const QList<QJsonObject>& slots) {
    QJsonArray list;
    for (const QJsonObject& slot : slots) list.append(slot);
    return cr::asObject(m_api.post(QStringLiteral("/api/nutritionist/availability"), QJsonObject{{"availability", list}}));
}

QCoro::Task<QJsonObject> NutritionistService::getSessionRate() {
    return cr::asObject(m_api.get(QStringLiteral("/api/nutritionist/session-rate")));
}

// No rate is sent as null, which stays distinct from a rate of 0. The number goes out as given,
// without the conversion from cents that applicableOffers makes.
QCoro::Task<QJsonObject> NutritionistService::setSessionRate(std::optional<double> rate) {
    const QJsonValue value = rate ? QJsonValue(*rate) : QJsonValue(QJsonValue::Null);
    return cr::asObject(m_api.post(QStringLiteral("/api/nutritionist/session-rate"), QJsonObject{{"session_rate", value}}));
}

QCoro::Task<QList<QJsonObject>> NutritionistService::getNotes() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/trainer/notes")));
}

// The presence of noteId chooses between changing that note (PUT) and adding one (POST). Both send
// title and content, so a caller changing one of them must pass the other as well.
QCoro::Task<QJsonObject> NutritionistService::saveNote(const QString& content, const std::optional<QString>& noteId,
                                                       const QString& title) {
    const QJsonObject body{{"title", title}, {"content", content}};
    if (noteId) return cr::asObject(m_api.put(ApiConfig::trainerNoteById(*noteId), body));
    return cr::asObject(m_api.post(QStringLiteral("/api/trainer/notes"), body));
}

QCoro::Task<void> NutritionistService::deleteNote(const QString& noteId) {
    return cr::asNothing(m_api.del(ApiConfig::trainerNoteById(noteId)));
}

namespace {

// Each request's "payload_keys": its payload's keys in the order the reply
// wrote them (the decoded object keeps them sorted).
QCoro::Task<QList<QJsonObject>> nutritionistRequestsInOrder(QCoro::Task<http::HttpResponse> request) {
    const http::HttpResponse response = co_await std::move(request);
    QList<QJsonObject> out = cr::objectsOf(cr::listBody(response), QStringLiteral("data change requests"));
    // The order can be read just from the raw bytes: a payload written as "weight", "age" decodes
    // as "age", "weight", and this gives back "weight", "age".
    const QList<QStringList> keys = json_order::memberKeysInOrder(response.bytes, QStringLiteral("payload"));
    // Keys and requests are paired by position, so differing counts could attach one request's
    // keys to another. In that case no request gets "payload_keys", and readers must be able to do
    // without it.
    if (keys.size() == out.size())
        for (qsizetype i = 0; i < out.size(); ++i) out[i].insert(QStringLiteral("payload_keys"), QJsonArray::fromStringList(keys.at(i)));
    co_return out;
}

}  // namespace

QCoro::Task<QList<QJsonObject>> NutritionistService::listDataChangeRequests() {
    // Only pending requests are asked for, so one that has been answered is not expected in this
    // list.
    http::QueryParameters query{{QStringLiteral("status"), QStringLiteral("pending")}};
    // This goes through getKeepingText rather than get because the key order is read from the
    // response's bytes.
    return nutritionistRequestsInOrder(
        m_api.getKeepingText(QStringLiteral("/api/nutritionist/data-change-requests"), std::move(query)));
}

QCoro::Task<QJsonObject> NutritionistService::respondToDataChangeRequest(const QString& requestId,
                                                                         const QString& decision) {
    // The id passes through cr::seg before it becomes part of the path, and the decision is sent
    // exactly as the caller gave it.
    return cr::asObject(m_api.post(QStringLiteral("/api/nutritionist/data-change-requests/") + cr::seg(requestId) +
                                       QStringLiteral("/respond"),
                                   QJsonObject{{"decision", decision}}));
}

namespace nutritionist_service_detail {

QJsonObject oneText(const char* key, const QString& text) { return QJsonObject{{QLatin1String(key), text}}; }

// The e-mail and the current password are part of every body. "password" means the new one and is
// present only when there is one to set, so changing just the e-mail leaves it out.
QJsonObject accountBody(const QString& currentPassword, const QString& email, const std::optional<QString>& newPassword) {
    QJsonObject body{{"email", email}, {"current_password", currentPassword}};
    if (newPassword) body.insert(QStringLiteral("password"), *newPassword);
    return body;
}

}  // namespace nutritionist_service_detail

// The texts are taken by value because this coroutine still needs specialties after its first
// wait. The service object must also live until the second post is made, since m_api is used again
// there.
QCoro::Task<void> NutritionistService::updateProfile(QString bio, QString specialties) {
    namespace d = nutritionist_service_detail;
    const QJsonObject bioBody = d::oneText("bio", bio);
    co_await m_api.post(QStringLiteral("/api/profile/bio"), bioBody);
    const QJsonObject specialtiesBody = d::oneText("specialties", specialties);
    // Reached only when the first post did not throw. If this one fails, the bio has already been
    // sent and is not taken back, so a caller that tries again sends both.
    co_await m_api.post(QStringLiteral("/api/profile/specialties"), specialtiesBody);
}

QCoro::Task<QJsonObject> NutritionistService::updateAccount(const QString& currentPassword, const QString& email,
                                                            const std::optional<QString>& newPassword) {
    // The professional account shared with trainers: a refusal explained by the server carries its text.
    return cr::asObject(trainer_errors::explained(m_api.put(
        QStringLiteral("/api/trainer/account"), nutritionist_service_detail::accountBody(currentPassword, email, newPassword))));
}

// The request carries no body or address, and the caller learns just that it ended or failed.
QCoro::Task<void> NutritionistService::resendEmailVerification() {
    return cr::asNothing(m_api.post(QStringLiteral("/api/auth/resend-verification")));
}
