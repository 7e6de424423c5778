#pragma once
// The front desk's facade over the backend: one asynchronous method per REST
// call of the desk (members and their records, check-ins and turnstiles, day
// passes, certificates and waivers, remote signing and photo sessions,
// membership cards, enrolment and subscriptions, card payments, gym invites,
// transfers and the worker's own shifts). Several of its endpoints serve the
// owner too. It holds the REST client and nothing else: no cache, no state.
//
// Every method sends exactly one request through ApiClient and catches
// nothing: a failed request reaches the caller as the client's
// http::HttpError, a reply of the wrong shape as json::JsonTypeError. Every
// call acts on the gym the REST client has active. Values inserted into a
// path are percent-encoded as one segment; a typed search text is encoded as
// a query component.
//
// Result forms: QJsonObject — the reply must be an object; QList<QJsonObject>
// — the reply must be an array of objects (or, where a method says so, the
// array under one key of a reply object); void — the reply is not read.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class ApiClient;

class StaffService {
public:
    explicit StaffService(ApiClient& api);

    ApiClient& api() const { return m_api; }

    // ---- Members and member records ----
    QCoro::Task<QList<QJsonObject>> getMembers();
    QCoro::Task<QJsonObject> getMember(const QString& memberId);
    QCoro::Task<QList<QJsonObject>> searchFormerMembers(const QString& query);
    QCoro::Task<QJsonObject> reactivateMember(const QString& memberId);
    // "cancel_subscription=true" is sent only when cancelSubscription is true; never a body.
    QCoro::Task<QJsonObject> kickClientFromGym(const QString& clientId, bool cancelSubscription = false);
    QCoro::Task<QJsonObject> changeMemberUsername(const QString& memberId, const QString& newUsername);
    // The reply's "temporary_password" is the new password.
    QCoro::Task<QJsonObject> resetMemberPassword(const QString& memberId);
    // method: "email", "whatsapp" or "sms". A missing text is sent as null.
    QCoro::Task<QJsonObject> sendCredentials(const QString& clientId, const QString& method,
                                             const std::optional<QString>& name,
                                             const std::optional<QString>& temporaryPassword,
                                             const std::optional<QString>& username);
    QCoro::Task<QJsonObject> updateMemberPhone(const QString& memberId, const QString& phone);
    // fields: the registry form's map, sent unchanged.
    QCoro::Task<QJsonObject> updateClientAnagrafica(const QString& clientId, const QJsonObject& fields);
    // photo: a data URL (see registrationPhotoDataUrl).
    QCoro::Task<QJsonObject> updateRegistrationPhoto(const QString& memberId, const QString& photo);
    QCoro::Task<QJsonObject> getGymInfo();
    QCoro::Task<QList<QJsonObject>> getTrainers();
    QCoro::Task<QJsonObject> getTrainerSchedule(const QString& trainerId);
    QCoro::Task<QList<QJsonObject>> getAppointmentsToday();

    // ---- Check-ins, turnstiles and day passes ----
    // "?limit=" is appended only when a limit is given (0 included).
    QCoro::Task<QJsonObject> getCheckinsToday(std::optional<int> limit = std::nullopt);
    QCoro::Task<QJsonObject> checkIn(const QString& memberId);
    QCoro::Task<QJsonObject> getTurnstiles();
    QCoro::Task<QJsonObject> openTurnstile(const QString& deviceId);
    // The reply's "entries"; empty when missing or null.
    QCoro::Task<QList<QJsonObject>> getDayPassesToday();
    QCoro::Task<QJsonObject> getDayPassConfig();
    // pass: see DayPassForm::toJson.
    QCoro::Task<QJsonObject> createDayPass(const QJsonObject& pass);
    QCoro::Task<QList<QJsonObject>> searchDayVisitors(const QString& query);

    // ---- Certificates, waivers, remote sessions and membership cards ----
    // "expiration_date" (YYYY-MM-DD) is sent only when given.
    QCoro::Task<QJsonObject> uploadCertificate(const QString& memberId, const QString& fileData,
                                               const QString& fileName,
                                               const std::optional<QString>& expirationDate = std::nullopt);
    QCoro::Task<void> approveCertificate(qint64 certificateId);
    QCoro::Task<void> rejectCertificate(qint64 certificateId, const QString& reason);
    // Keyed by the client (approve and reject by the certificate's own id).
    QCoro::Task<QJsonObject> updateCertificateExpiry(const QString& clientId, const QString& date);
    QCoro::Task<void> deleteCertificate(const QString& clientId);
    QCoro::Task<QList<QJsonObject>> getMembersWithDocuments();
    QCoro::Task<QJsonObject> getWaiverTemplate();
    QCoro::Task<QJsonObject> getWaiver(const QString& waiverId);
    // Replies carry "url" and "token"; a poll's "status" is "signed" with
    // "signature_data" (signing) or "uploaded" with "photo_data" (photo) once done.
    QCoro::Task<QJsonObject> createSigningSession(const QString& clientName, const QString& waiverText);
    QCoro::Task<QJsonObject> pollSigningSession(const QString& sessionId);
    // Sends the body {}.
    QCoro::Task<QJsonObject> createPhotoSnapSession();
    QCoro::Task<QJsonObject> pollPhotoSnapSession(const QString& sessionId);
    QCoro::Task<QJsonObject> getMembersTesseramento();
    // card: see MembershipCardForm::toJson.
    QCoro::Task<QJsonObject> emitTessera(const QJsonObject& card);
    QCoro::Task<QJsonObject> patchTessera(const QString& cardId, const QJsonObject& card);
    QCoro::Task<QJsonObject> getEpsRegistry();

    // ---- Enrolment, subscriptions and card payment ----
    // enrolment: see EnrolmentForm::toJson.
    QCoro::Task<QJsonObject> onboardClient(const QJsonObject& enrolment);
    // Fails when the reply is not an array of objects.
    QCoro::Task<QList<QJsonObject>> getSubscriptionPlans();
    // The same endpoint; any reply that is not an array gives an empty list.
    QCoro::Task<QList<QJsonObject>> getGymSubscriptionPlans();
    QCoro::Task<QJsonObject> getSubscriptionBuckets();
    QCoro::Task<QJsonObject> subscribeClient(const QString& clientId, const QString& planId);
    QCoro::Task<QJsonObject> previewSubscriptionChange(const QString& clientId, const QString& planId);
    // The reply's "amount_due" is what the desk collects ("pos": on the card reader).
    // With the change's one "idempotency_key" for every sending.
    QCoro::Task<QJsonObject> changeSubscription(const QString& clientId, const QString& planId,
                                                const QString& paymentMethod, const QString& idempotencyKey);
    // amount in euros; the currency is always "eur". The reply carries
    // "payment_intent_id" and "is_test_mode".
    // "idempotency_key": the payment's one key, so a creation sent again
    // after a lost reply is answered with the payment already on the reader.
    QCoro::Task<QJsonObject> processTerminalPayment(const QString& description, const QJsonObject& metadata,
                                                    double amount, const QString& idempotencyKey);
    // The reply's "status": "succeeded", "canceled" or a state still in progress.
    QCoro::Task<QJsonObject> getTerminalPaymentStatus(const QString& paymentIntentId);
    // Takes a payment off the reader ({"payment_intent_id"}); the reply is not read.
    QCoro::Task<void> cancelTerminalPayment(const QString& paymentIntentId);
    // Asks the backend to present a test card on the reader (no body).
    QCoro::Task<void> simulateTerminalPayment();

    // ---- Gym invites, transfers and own shifts ----
    // The reply's "results"; a reply without it fails.
    QCoro::Task<QList<QJsonObject>> searchUsersToInvite(const QString& query);
    // "message" is sent only when given and not empty.
    QCoro::Task<QJsonObject> sendGymInvite(const QString& inviteeId, const std::optional<QString>& message,
                                           const QString& planId);
    // The reply's "invites"; a reply without it fails.
    QCoro::Task<QList<QJsonObject>> getOutgoingGymInvites();
    QCoro::Task<void> cancelGymInvite(const QString& inviteId);
    QCoro::Task<QJsonObject> confirmGymInvitePaperwork(const QString& inviteId);
    QCoro::Task<QList<QJsonObject>> getPendingTransfers();
    QCoro::Task<void> approveTransfer(const QString& transferId);
    // Always sends {"note": ""}.
    QCoro::Task<void> rejectTransfer(const QString& transferId);
    // from, to: YYYY-MM-DD.
    QCoro::Task<QJsonObject> getMyShifts(const QString& from, const QString& to);
    // "target_user_id" only when given, "message" only when not empty.
    QCoro::Task<QJsonObject> requestShiftChange(const QString& shiftId, const QString& kind, const QString& message,
                                                const std::optional<QString>& targetUserId);
    QCoro::Task<void> withdrawShiftRequest(const QString& requestId);

private:
    ApiClient& m_api;
};
