// The trainer's home bundle, overviews, profile, settings and account, the
// plans and sessions the trainer sells, the public showcase and the client
// invite link.
#include "services/trainer_service.h"

#include "config/api_config.h"
#include "core/json.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"
#include "services/trainer_service_errors.h"

namespace cr = client_replies;

namespace trainer_errors {

// None when the failure carries no response (no connection, for instance), when the body is not a
// JSON object, or when "detail" is missing or null. A detail that is not a string still goes
// through json::textOf instead of being dropped.
std::optional<QString> detailOf(const http::HttpError& error) {
    if (!error.response() || !error.response()->data.isObject()) return std::nullopt;
    const QJsonValue detail = error.response()->data.toObject().value(QLatin1String("detail"));
    if (detail.isNull() || detail.isUndefined()) return std::nullopt;
    return json::textOf(detail);
}

// Awaits the request and passes a good response on unchanged. Only an HttpError is translated:
// with a non-empty detail the caller gets a TrainerServiceError carrying that text, otherwise the
// original error. Callers therefore have to handle both types.
QCoro::Task<http::HttpResponse> explained(QCoro::Task<http::HttpResponse> request) {
    try {
        http::HttpResponse response = co_await std::move(request);
        co_return response;
    } catch (const http::HttpError& e) {
        const std::optional<QString> detail = detailOf(e);
        if (detail && !detail->isEmpty()) throw TrainerServiceError(*detail);
        // Rethrows the same HttpError, so its response stays available to the caller.
        throw;
    }
}

}  // namespace trainer_errors

namespace trainer_service_detail {

// The boolean under key of a reply; the fallback when it is missing or null,
// a type error when it is something else.
bool flagOr(const QJsonObject& reply, const char* key, bool fallback) {
    const QJsonValue v = reply.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return fallback;
    // Nothing is coerced: a 1 or the string "true" raises the error instead of counting as true.
    if (!v.isBool())
        throw json::JsonTypeError(QStringLiteral("\"%1\": expected bool, got %2").arg(QLatin1String(key), json::typeName(v)));
    return v.toBool();
}

// An unset option is left out, while a set false is sent. With ask = false and enabled unset the
// body is {"ask": false}, so the request says nothing about enabled.
QJsonObject shareExercisesBody(std::optional<bool> ask, std::optional<bool> enabled) {
    QJsonObject body;
    if (enabled) body.insert(QStringLiteral("enabled"), *enabled);
    if (ask) body.insert(QStringLiteral("ask"), *ask);
    return body;
}

// Only the fields being changed are included, but the current password goes into every request. A
// field set to an empty string is still sent, since the test is whether it is set, not whether it
// has text.
QJsonObject accountBody(const QString& currentPassword, const TrainerService::AccountChanges& changes) {
    QJsonObject body;
    if (changes.username) body.insert(QStringLiteral("username"), *changes.username);
    if (changes.email) body.insert(QStringLiteral("email"), *changes.email);
    if (changes.password) body.insert(QStringLiteral("password"), *changes.password);
    body.insert(QStringLiteral("current_password"), currentPassword);
    return body;
}

QJsonObject offeringBody(const QString& description, const QString& interval, const QString& title, double price) {
    QJsonObject body{{"title", title}};
    // An empty description is omitted rather than sent as an empty string; the other three keys
    // are always present.
    if (!description.isEmpty()) body.insert(QStringLiteral("description"), description);
    body.insert(QStringLiteral("price"), price);
    body.insert(QStringLiteral("interval"), interval);
    return body;
}

// The array keeps the order of the list, and an empty list still yields an "items" key with an
// empty array.
QJsonObject showcaseBody(const QList<TrainerService::ShowcaseItem>& items) {
    QJsonArray list;
    for (const TrainerService::ShowcaseItem& item : items)
        list.append(QJsonObject{{"kind", item.kind}, {"source_id", item.sourceId}});
    return {{"items", list}};
}

// The result has one entry per key named here, and other members of the reply are ignored. QMap
// sorts by key, so iterating gives "allenati", "attivi", "attuali", not the order of this loop.
QMap<QString, QList<QJsonObject>> statMembers(const QJsonObject& reply) {
    QMap<QString, QList<QJsonObject>> out;
    for (const char* key : {"attuali", "allenati", "attivi"})
        out.insert(QLatin1String(key), cr::objectsUnder(reply, QLatin1String(key)));
    return out;
}

// Only the id passes through cr::seg; tail is appended as it stands. It must start with a slash,
// and variable parts in it must be encoded by the caller, as getTrainerShowcaseDetail does. Id
// "42" with "/offerings" gives "/api/trainers/42/offerings".
QString trainerPublicPath(const QString& trainerId, const QString& tail) {
    return QStringLiteral("/api/trainers/") + cr::seg(trainerId) + tail;
}

}  // namespace trainer_service_detail

namespace trainer_svc = trainer_service_detail;

// ---- Home bundle, overviews and counters ----

QCoro::Task<TrainerProfile> TrainerService::getTrainerData() {
    // Like the methods below, this is no coroutine itself: it builds the request, then returns the
    // task that maps the reply. The arguments taken by reference are thus read before the method
    // returns.
    return cr::mapped<TrainerProfile>(m_api.get(QStringLiteral("/api/trainer/data")), [](const http::HttpResponse& r) {
        return TrainerProfile::fromJson(cr::objectBody(r));
    });
}

QCoro::Task<QJsonObject> TrainerService::getWeeklyOverview() {
    return cr::asObject(m_api.get(QStringLiteral("/api/trainer/weekly-overview")));
}

QCoro::Task<QJsonObject> TrainerService::getPlansOverview() {
    return cr::asObject(m_api.get(QStringLiteral("/api/trainer/plans-overview")));
}

QCoro::Task<QMap<QString, QList<QJsonObject>>> TrainerService::getMyClientStatMembers() {
    return cr::mapped<QMap<QString, QList<QJsonObject>>>(
        m_api.get(QStringLiteral("/api/trainer/client-stats-members")),
        [](const http::HttpResponse& r) { return trainer_svc::statMembers(cr::objectBody(r)); });
}

QCoro::Task<QJsonObject> TrainerService::getMyCommissions(const QString& period) {
    // The period is encoded so that a space or "&" in it stays part of the value and cannot begin
    // another parameter.
    return cr::asObject(
        m_api.get(QStringLiteral("/api/trainer/my-commissions?period=") + http::encodeQueryComponent(period)));
}

// ---- Profile, settings and account ----

QCoro::Task<void> TrainerService::saveBio(const QString& bio) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/profile/bio"), QJsonObject{{"bio", bio}}));
}

QCoro::Task<void> TrainerService::saveSpecialties(const QStringList& specialties) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/profile/specialties"),
                                    QJsonObject{{"specialties", QJsonArray::fromStringList(specialties)}}));
}

QCoro::Task<void> TrainerService::saveAvailability(const QList<QJsonObject>& availability) {
    // QJsonArray has no direct conversion from a list of objects, so the entries are copied one by
    // one, in order. An empty list is sent as an empty array.
    QJsonArray list;
    for (const QJsonObject& entry : availability) list.append(entry);
    return cr::asNothing(m_api.post(QStringLiteral("/api/trainer/availability"), QJsonObject{{"availability", list}}));
}

QCoro::Task<void> TrainerService::setSessionRate(double rate) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/trainer/session-rate"), QJsonObject{{"session_rate", rate}}));
}

// The result is the state the backend reports; the requested value stands in only when the reply
// leaves "enabled" out or null. It is captured by value because the reply is read after this
// method has returned.
QCoro::Task<bool> TrainerService::setViewAllClients(bool enabled) {
    return cr::mapped<bool>(
        m_api.patch(QStringLiteral("/api/trainer/me/settings/view-all-clients"), QJsonObject{{"enabled", enabled}}),
        [enabled](const http::HttpResponse& r) { return trainer_svc::flagOr(cr::objectBody(r), "enabled", enabled); });
}

QCoro::Task<TrainerService::ShareExercises> TrainerService::setShareExercises(std::optional<bool> ask,
                                                                              std::optional<bool> enabled) {
    return cr::mapped<ShareExercises>(
        m_api.patch(QStringLiteral("/api/trainer/me/settings/share-exercises"), trainer_svc::shareExercisesBody(ask, enabled)),
        [ask, enabled](const http::HttpResponse& r) {
            const QJsonObject reply = cr::objectBody(r);
            // The members are filled in the order enabled, ask, the reverse of the parameters.
            // Each falls back to the value requested, then to a default: with ask = false, enabled
            // unset and an empty reply, the result is enabled false, ask false. A false for an
            // option that was not requested may thus be the default rather than a reported state.
            return ShareExercises{trainer_svc::flagOr(reply, "enabled", enabled.value_or(false)),
                                  trainer_svc::flagOr(reply, "ask", ask.value_or(true))};
        });
}

// The one request in these methods wrapped in explained, so a refusal with a detail arrives as a
// TrainerServiceError whose text comes from the backend. The wrapper sits inside asObject because
// it works on the raw response.
QCoro::Task<QJsonObject> TrainerService::updateAccount(const QString& currentPassword, const AccountChanges& changes) {
    return cr::asObject(trainer_errors::explained(
        m_api.put(QStringLiteral("/api/trainer/account"), trainer_svc::accountBody(currentPassword, changes))));
}

QCoro::Task<void> TrainerService::resendEmailVerification() {
    return cr::asNothing(m_api.post(QStringLiteral("/api/auth/resend-verification")));
}

// ---- Offerings ----

QCoro::Task<QJsonObject> TrainerService::createOffering(const QString& description, const QString& interval,
                                                        const QString& title, double price) {
    return cr::asObject(
        m_api.post(QStringLiteral("/api/trainer/offerings"), trainer_svc::offeringBody(description, interval, title, price)));
}

// The body goes out as the caller built it, without the rules of offeringBody: an empty
// description is sent if the caller put one in.
QCoro::Task<QJsonObject> TrainerService::updateOffering(const QString& offeringId, const QJsonObject& body) {
    return cr::asObject(m_api.patch(QStringLiteral("/api/trainer/offerings/") + cr::seg(offeringId), body));
}

QCoro::Task<void> TrainerService::deleteOffering(const QString& offeringId) {
    return cr::asNothing(m_api.del(QStringLiteral("/api/trainer/offerings/") + cr::seg(offeringId)));
}

QCoro::Task<QList<QJsonObject>> TrainerService::getTrainerPublicOfferings(const QString& trainerId) {
    // The reply itself is read as the list here, whereas the showcase replies carry theirs under
    // "items".
    return cr::asObjectList(m_api.get(trainer_svc::trainerPublicPath(trainerId, QStringLiteral("/offerings"))));
}

// ---- Showcase ----

QCoro::Task<QList<QJsonObject>> TrainerService::getTrainerShowcase(const QString& trainerId) {
    return cr::asObjectsUnder(m_api.get(trainer_svc::trainerPublicPath(trainerId, QStringLiteral("/showcase"))),
                              QStringLiteral("items"));
}

// Sends the complete list in one PUT and returns the items from the reply, not the ones passed in,
// so callers should display the result.
QCoro::Task<QList<QJsonObject>> TrainerService::setMyShowcase(const QList<ShowcaseItem>& items) {
    return cr::asObjectsUnder(m_api.put(QStringLiteral("/api/trainer/showcase"), trainer_svc::showcaseBody(items)),
                              QStringLiteral("items"));
}

QCoro::Task<QJsonObject> TrainerService::getTrainerShowcaseDetail(const QString& trainerId, const QString& kind,
                                                                  const QString& itemId) {
    // Kind and item id are encoded separately, so a slash inside either cannot add a path level.
    // Kind "plan" and item "7" of trainer "42" give "/api/trainers/42/showcase/plan/7".
    return cr::asObject(m_api.get(
        trainer_svc::trainerPublicPath(trainerId, QStringLiteral("/showcase/") + cr::seg(kind) + QLatin1Char('/') + cr::seg(itemId))));
}

// ---- Client invite link ----

QCoro::Task<QJsonObject> TrainerService::getInviteLink() {
    return cr::asObject(m_api.get(QStringLiteral("/api/trainer/invite-link")));
}

// A POST without a body; the caller gets the reply object and should use it in place of a link
// fetched earlier.
QCoro::Task<QJsonObject> TrainerService::rotateInviteLink() {
    return cr::asObject(m_api.post(QStringLiteral("/api/trainer/invite-link/rotate")));
}

QCoro::Task<QList<QJsonObject>> TrainerService::getInviteLinkClients() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/trainer/invite-link/clients")));
}

QCoro::Task<void> TrainerService::removeInviteLinkClient(const QString& clientId) {
    return cr::asNothing(m_api.del(QStringLiteral("/api/trainer/invite-link/clients/") + cr::seg(clientId)));
}
