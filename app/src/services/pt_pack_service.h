#pragma once
// Personal-training packs from every side: the client (catalogue, own packs,
// coverage of a booking, purchase requests), the trainer (the packs of the
// trainer's clients), the front desk (catalogue, pending requests, a client's
// packs, selling at the counter) and the owner (creating, editing and
// deleting packs, trainers' session rates). It holds the REST client and
// nothing else.
//
// Every method sends exactly one request through ApiClient and catches
// nothing: a failed request reaches the caller as the client's
// http::HttpError, a reply of the wrong shape as json::JsonTypeError.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include <qcoro/qcorotask.h>

#include "services/money_intents.h"

#include <memory>

class ApiClient;

class PtPackService {
public:
    explicit PtPackService(ApiClient& api);

    ApiClient& api() const { return m_api; }

    // ---- Client ----
    QCoro::Task<QList<QJsonObject>> catalogue();
    QCoro::Task<QList<QJsonObject>> myPacks();
    // The reply's "covered" and "pack".
    QCoro::Task<QJsonObject> coverageFor(const QString& trainerId);
    // {"trainer_id"} when given, {} otherwise.
    QCoro::Task<QJsonObject> requestPack(const QString& packId, const std::optional<QString>& trainerId = std::nullopt);
    QCoro::Task<void> cancelRequest(const QString& requestId);
    QCoro::Task<QJsonObject> trainerPlansForClient(const QString& trainerId);

    // ---- Trainer ----
    // The reply's "gym" and "clients".
    QCoro::Task<QJsonObject> trainerPacks();

    // ---- Front desk ----
    QCoro::Task<QList<QJsonObject>> deskCatalogue();
    QCoro::Task<QList<QJsonObject>> pendingRequests();
    QCoro::Task<void> declineRequest(const QString& requestId);
    QCoro::Task<QList<QJsonObject>> clientPacksOf(const QString& clientId);
    // "trainer_id", "amount" and "idempotency_key" (the sale's one key, sent
    // again with every retry) only when given.
    QCoro::Task<QJsonObject> sellPack(const QString& packId, std::optional<double> amount, const QString& clientId,
                                      const QString& paymentMethod, const std::optional<QString>& trainerId,
                                      const std::optional<QString>& idempotencyKey = std::nullopt);

    // ---- Owner ----
    // Active and inactive packs.
    QCoro::Task<QList<QJsonObject>> ownerPacks();
    // An empty trainer list is sent as null (every trainer); the pack is created active.
    QCoro::Task<QJsonObject> createPack(const std::optional<QString>& description, const QString& name, int sessions,
                                        const QStringList& trainerIds, std::optional<int> validityDays, double price);
    // "validity_days" and "trainer_ids" only when given; "clear_trainers": true
    // only when clearTrainers is set (the pack then applies to every trainer);
    // clearValidity without days sends "validity_days": null (no expiry any more).
    QCoro::Task<QJsonObject> updatePack(const QString& packId, bool clearTrainers, const QString& description,
                                        bool active, const QString& name, double price, int sessions,
                                        const std::optional<QStringList>& trainerIds,
                                        std::optional<int> validityDays, bool clearValidity = false);
    // The reply's "status" as text, "deleted" when missing or null;
    // "deactivated": the pack had been sold and was only taken off sale.
    QCoro::Task<QString> deletePack(const QString& packId);
    // None clears the rate (sent as null).
    QCoro::Task<void> setTrainerSessionRate(const QString& trainerId, std::optional<double> rate);

private:
    ApiClient& m_api;
};

namespace pt_pack_requests {

// The money intent of taking a pack request's payment at the desk.
QString acceptIntent(const QString& requestId);

// "Incassato" on a pack request: accepted with its payment in cash under the
// intent's one key, kept in store until the backend confirmed or refused it.
// After a lost answer, a time-out or a 5xx the outcome is not known and the
// next acceptance sends the same key, so the backend records the payment once.
QCoro::Task<money_intents::Answer> acceptOnce(std::shared_ptr<ApiClient> api, MoneyIntentStore* store, QString requestId);

// The line a toast shows when the acceptance's outcome is not known.
QString unknownAcceptText();

// After a read of the pending requests (the desk's banner, the owner's card,
// a restart included): an acceptance not known whose request no longer waits
// was taken (a request leaves the list once answered, as "Verifica" reads
// it), so its intent ends instead of staying unsettled with no card to show
// it. One on the wire now is left to its sending. Answers how many ended.
int settleGone(MoneyIntentStore* store, const QList<QJsonObject>& pending);

}  // namespace pt_pack_requests
