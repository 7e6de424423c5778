/*
 * Calls the pack endpoints under separate path prefixes for clients, trainers, staff and owners,
 * with one request per method and no state beyond the ApiClient reference. The methods differ
 * mainly in how they treat absent values: some leave the key out of the body, others send an
 * explicit null. Accepting a client's request takes another way: pt_pack_requests sends it through
 * money_intents under a name derived from the request id, and settleGone later closes the accepts
 * whose outcome stayed unknown.
 */
#include "services/pt_pack_service.h"

#include "core/http_types.h"
#include "core/json.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

#include <QJsonArray>
#include <QSet>

namespace cr = client_replies;

namespace pt_pack_detail {

// Builds a path around one id, which goes through cr::seg while prefix and suffix are copied as
// they are. The prefix must therefore end with a slash and the suffix start with one:
// "/api/client/pt-packs/", an id and "/request".
QString under(const char* prefix, const QString& id, const char* suffix = "") {
    return QLatin1String(prefix) + cr::seg(id) + QLatin1String(suffix);
}

QJsonValue idList(const QStringList& ids) {
    QJsonArray list;
    for (const QString& id : ids) list.append(id);
    return list;
}

// A default QJsonValue is null, so a missing number still appears in the body as null, while 0
// stays the number 0.
QJsonValue numberOrNull(std::optional<double> value) { return value ? QJsonValue(*value) : QJsonValue(); }

QString deletedStatus(const http::HttpResponse& response) {
    const QJsonValue status = cr::objectBody(response).value(QLatin1String("status"));
    // A reply that names no status, or a null one, counts as a plain deletion; any other value is
    // returned as text for the caller to tell the outcomes apart.
    if (status.isUndefined() || status.isNull()) return QStringLiteral("deleted");
    return json::textOf(status);
}

}  // namespace pt_pack_detail

namespace pd = pt_pack_detail;

PtPackService::PtPackService(ApiClient& api) : m_api(api) {}

QCoro::Task<QList<QJsonObject>> PtPackService::catalogue() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/client/pt-packs/catalogue")));
}

QCoro::Task<QList<QJsonObject>> PtPackService::myPacks() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/client/pt-packs")));
}

QCoro::Task<QJsonObject> PtPackService::coverageFor(const QString& trainerId) {
    return cr::asObject(
        m_api.get(QStringLiteral("/api/client/pt-packs/coverage"), {{QStringLiteral("trainer_id"), trainerId}}));
}

QCoro::Task<QJsonObject> PtPackService::requestPack(const QString& packId, const std::optional<QString>& trainerId) {
    QJsonObject body;
    // Without a trainer the key is left out and the body is an empty object, not a null trainer.
    if (trainerId) body.insert(QStringLiteral("trainer_id"), *trainerId);
    return cr::asObject(m_api.post(pd::under("/api/client/pt-packs/", packId, "/request"), body));
}

QCoro::Task<void> PtPackService::cancelRequest(const QString& requestId) {
    return cr::asNothing(m_api.del(pd::under("/api/client/pt-packs/requests/", requestId)));
}

QCoro::Task<QJsonObject> PtPackService::trainerPlansForClient(const QString& trainerId) {
    return cr::asObject(m_api.get(pd::under("/api/client/trainers/", trainerId, "/plans")));
}

QCoro::Task<QJsonObject> PtPackService::trainerPacks() {
    return cr::asObject(m_api.get(QStringLiteral("/api/trainer/pt-packs")));
}

QCoro::Task<QList<QJsonObject>> PtPackService::deskCatalogue() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/staff/pt-packs")));
}

QCoro::Task<QList<QJsonObject>> PtPackService::pendingRequests() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/staff/pt-packs/requests")));
}

QCoro::Task<void> PtPackService::declineRequest(const QString& requestId) {
    return cr::asNothing(m_api.post(pd::under("/api/staff/pt-packs/requests/", requestId, "/decline")));
}

QCoro::Task<QList<QJsonObject>> PtPackService::clientPacksOf(const QString& clientId) {
    return cr::asObjectList(m_api.get(pd::under("/api/staff/clients/", clientId, "/pt-packs")));
}

QCoro::Task<QJsonObject> PtPackService::sellPack(const QString& packId, std::optional<double> amount,
                                                 const QString& clientId, const QString& paymentMethod,
                                                 const std::optional<QString>& trainerId,
                                                 const std::optional<QString>& idempotencyKey) {
    QJsonObject body{{"client_id", clientId}, {"method", paymentMethod}};
    if (trainerId) body.insert(QStringLiteral("trainer_id"), *trainerId);
    // The test is for presence, not for a non-zero value: an amount of 0 is sent as 0, and only a
    // missing one leaves the key out.
    if (amount) body.insert(QStringLiteral("amount"), *amount);
    // No key is made or kept here. A caller that wants a repeated sale recognised has to pass the
    // same key again.
    if (idempotencyKey) body.insert(QStringLiteral("idempotency_key"), *idempotencyKey);
    return cr::asObject(m_api.post(pd::under("/api/staff/pt-packs/", packId, "/sell"), body));
}

QCoro::Task<QList<QJsonObject>> PtPackService::ownerPacks() {
    return cr::asObjectList(
        m_api.get(QStringLiteral("/api/owner/pt-packs"), {{QStringLiteral("include_inactive"), QStringLiteral("true")}}));
}

QCoro::Task<QJsonObject> PtPackService::createPack(const std::optional<QString>& description, const QString& name,
                                                   int sessions, const QStringList& trainerIds,
                                                   std::optional<int> validityDays, double price) {
    // Every key is present on creation, with null for what was not given. An empty trainer list
    // also becomes null, not an empty array.
    const QJsonObject body{
        {"name", name},
        {"sessions", sessions},
        {"price", price},
        {"description", description ? QJsonValue(*description) : QJsonValue()},
        {"validity_days", validityDays ? QJsonValue(*validityDays) : QJsonValue()},
        {"trainer_ids", trainerIds.isEmpty() ? QJsonValue() : pd::idList(trainerIds)},
        {"is_active", true},
    };
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/pt-packs"), body));
}

QCoro::Task<QJsonObject> PtPackService::updatePack(const QString& packId, bool clearTrainers, const QString& description,
                                                   bool active, const QString& name, double price, int sessions,
                                                   const std::optional<QStringList>& trainerIds,
                                                   std::optional<int> validityDays, bool clearValidity) {
    // These four keys and "is_active" are sent on every update, so the caller must pass the
    // current values of those it does not mean to change; an empty description is sent as such.
    QJsonObject body{{"name", name}, {"sessions", sessions}, {"price", price}, {"description", description}};
    // Three outcomes: a number is sent, a null is sent, or the key is left out. A number wins over
    // the clear flag, so 90 together with clearValidity sends 90.
    if (validityDays) body.insert(QStringLiteral("validity_days"), *validityDays);
    else if (clearValidity) body.insert(QStringLiteral("validity_days"), QJsonValue::Null);
    // Unlike on creation, an empty list goes out as an empty array, and only a missing one omits
    // the key. The clear flag below is independent, so both keys can be in one body.
    if (trainerIds) body.insert(QStringLiteral("trainer_ids"), pd::idList(*trainerIds));
    if (clearTrainers) body.insert(QStringLiteral("clear_trainers"), true);
    body.insert(QStringLiteral("is_active"), active);
    return cr::asObject(m_api.patch(pd::under("/api/owner/pt-packs/", packId), body));
}

QCoro::Task<QString> PtPackService::deletePack(const QString& packId) {
    return cr::mapped<QString>(m_api.del(pd::under("/api/owner/pt-packs/", packId)), pd::deletedStatus);
}

QCoro::Task<void> PtPackService::setTrainerSessionRate(const QString& trainerId, std::optional<double> rate) {
    // A missing rate is sent as null rather than omitted, which keeps it distinct from a rate of
    // 0.
    return cr::asNothing(m_api.patch(pd::under("/api/owner/trainers/", trainerId, "/session-rate"),
                                     QJsonObject{{"session_rate", pd::numberOrNull(rate)}}));
}

namespace pt_pack_requests {

// The same request always gives the same name, which ties a repeated accept to the earlier one.
// With an empty id it yields the bare prefix that settleGone uses to list the accepts.
QString acceptIntent(const QString& requestId) { return QStringLiteral("pt-pack-request/") + requestId; }

// Resolves the accepts of unknown outcome whose request is no longer pending and returns how many
// it ended. With accepts a and b unknown and only b still pending, a is resolved and the result is
// 1. The list must be complete and freshly loaded: an empty one passed after a failed load would
// end every unknown accept.
int settleGone(MoneyIntentStore* store, const QList<QJsonObject>& pending) {
    if (!store) return 0;
    QSet<QString> waiting;
    for (const QJsonObject& r : pending) waiting.insert(acceptIntent(json::textOf(r.value(QLatin1String("id")))));
    int ended = 0;
    for (const QString& name : store->names(acceptIntent(QString()))) {
        // Accepts that are not in the unknown state are left alone, and so are those whose request
        // still waits, since their outcome is still open.
        if (!store->unknown(name) || waiting.contains(name)) continue;
        store->resolve(name);
        ++ended;
    }
    return ended;
}

// The intent name depends only on the request id, so calling this again for the same request uses
// the same entry in the store. The payment method is fixed to cash.
QCoro::Task<money_intents::Answer> acceptOnce(std::shared_ptr<ApiClient> api, MoneyIntentStore* store, QString requestId) {
    return money_intents::send(std::move(api), store, QStringLiteral("POST"),
                               pd::under("/api/staff/pt-packs/requests/", requestId, "/accept"), acceptIntent(requestId),
                               QJsonObject{{"method", "cash"}});
}

QString unknownAcceptText() {
    // The text continues the title after a colon, so the title must not end in punctuation of its
    // own.
    return money_intents::unknownTitle() +
           QString::fromUtf8(": premi «Verifica» sulla richiesta per sapere se l'incasso è registrato (non verrà registrato due volte).");
}

}  // namespace pt_pack_requests
