#pragma once
// The gym owner's facade over the backend: one asynchronous method per REST
// call of the owner area, used by the owner data providers, the owner's
// screens and the screens of other roles that call owner endpoints. It holds
// the REST client and nothing else: no cache, no state, no timers. Every call
// acts on the gym the REST client has active ("X-Gym-Id").
//
// Every method sends exactly one request through ApiClient (the files and
// multipart calls too), so the session headers, time-outs, GET retry and 401
// handling apply. Nothing is caught: a failed request reaches the caller as
// http::HttpError, a reply of the wrong shape as json::JsonTypeError.
//
// Conventions of the arguments:
//  - ids are the backend's ids as text, each percent-encoded as one path segment;
//  - values written into a path's query ("?status=…") are program-made keys
//    (flags, dates, scopes) and are percent-encoded as query components;
//  - money is integer cents (`amountCents`); a body that carries euros as a
//    decimal number gets cents / 100;
//  - days are QDate and go on the wire as YYYY-MM-DD.
//
// The methods are split by area over owner_service_<area>.cpp.

#include "core/http_types.h"

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include <qcoro/qcorotask.h>

class ApiClient;

// The membership-card CSV of a sports body, as the export answers it.
struct TesseramentoCsvDownload {
    QByteArray bytes;    // the CSV file as received
    int rows = 0;        // member rows, header "x-tesseramento-rows" (0 when missing or not an integer)
    int incomplete = 0;  // members lacking required data, header "x-tesseramento-incomplete" (likewise)
};

class OwnerService {
public:
    explicit OwnerService(ApiClient& api);

    ApiClient& api() const { return m_api; }

    // ---- Bundles, owner data and the gym profile (owner_service_gym.cpp) ----
    QCoro::Task<QJsonObject> getDashboardBundle();
    QCoro::Task<QJsonObject> getFacilitiesBundle();
    // Carries the gym's turnstile device key ("settings"."device_api_key"):
    // the response cache never stores that field.
    QCoro::Task<QJsonObject> getSettingsBundle();
    QCoro::Task<QJsonObject> getOwnerData();
    // The reply's "gym_code"; empty when absent or null.
    QCoro::Task<QString> getGymCode();
    QCoro::Task<QJsonObject> getGymSettings();
    // Only the keys that change, one setting or a few at a time.
    QCoro::Task<void> updateGymSettings(const QJsonObject& settings);
    // A rename, confirmed with the owner's password.
    QCoro::Task<void> updateGymName(const QString& newName, const QString& password);
    // Removes the gym's cover picture (DELETE, no body).
    QCoro::Task<void> deleteGymCoverImage();
    QCoro::Task<QJsonObject> createGym(const QString& name);
    QCoro::Task<QJsonObject> getGymDeletePreview(const QString& gymId);
    // Empty when the reply is not an object.
    QCoro::Task<QJsonObject> deleteGym(const QString& gymId);

    // ---- The CRM's reads, automated messages and renewals due (owner_service_crm.cpp) ----
    QCoro::Task<QJsonObject> getCrmBundle();
    QCoro::Task<QList<QJsonObject>> getPipelineClients(const QString& status);
    QCoro::Task<QList<QJsonObject>> getSubscriptionPipelineClients(const QString& bucket);
    static constexpr int kRenewalsDueHorizonDays = 14;
    QCoro::Task<QJsonObject> getRenewalsDue(int horizonDays = kRenewalsDueHorizonDays);
    QCoro::Task<QJsonObject> generateWhatsappLink(const QString& phone, const QString& message);
    QCoro::Task<QJsonObject> createAutomatedMessage(const QJsonObject& message);
    QCoro::Task<void> updateAutomatedMessage(const QString& messageId, const QJsonObject& message);
    // The same with the builder's payload as JSON text (its keys keep their order).
    QCoro::Task<QJsonObject> createAutomatedMessage(const QByteArray& orderedJson);
    QCoro::Task<void> updateAutomatedMessage(const QString& messageId, const QByteArray& orderedJson);
    QCoro::Task<void> deleteAutomatedMessage(const QString& messageId);
    QCoro::Task<void> setAutomatedMessageEnabled(const QString& messageId, bool enabled);
    // The body the automation builder sends for a trigger and its threshold:
    // "trigger_config" is {"hours_before": n} for "upcoming_appointment",
    // {"days_threshold": n} for any other trigger, {} without a threshold.
    static QJsonObject automationTriggerConfig(const QString& triggerType, std::optional<int> threshold);

    // ---- Payments, renewals, receipts and fiscal registration (owner_service_payments.cpp) ----
    QCoro::Task<QJsonObject> renewSubscription(const QString& clientId, const QString& planId,
                                               const QString& paymentMethod = QStringLiteral("cash"),
                                               const std::optional<QString>& stripePaymentIntentId = std::nullopt,
                                               const std::optional<QString>& offerId = std::nullopt,
                                               const std::optional<QString>& idempotencyKey = std::nullopt);
    // Without a client the query has no "client_id".
    QCoro::Task<QJsonObject> getApplicableOffers(const QString& planId,
                                                 const std::optional<QString>& clientId = std::nullopt);
    // A charge sent again after a lost reply carries the key of its first sending ("idempotency_key").
    QCoro::Task<QJsonObject> recordManualPayment(const std::optional<QString>& clientId, const QString& description,
                                                 const QString& method, qint64 amountCents,
                                                 const std::optional<QString>& idempotencyKey = std::nullopt);
    // idempotencyKey: the link's own key (one link for one renewal however often it is asked for).
    QCoro::Task<QJsonObject> createRenewalCheckout(const QString& clientId, const QString& planId,
                                                   const std::optional<QString>& idempotencyKey = std::nullopt);
    QCoro::Task<QJsonObject> getRenewalCheckoutStatus(const QString& sessionId);
    // Empty when the reply is not a list.
    QCoro::Task<QList<QJsonObject>> getReceipts();
    QCoro::Task<void> deleteReceipt(const QString& receiptId);
    // The receipt PDF; empty bytes when the reply has no body.
    QCoro::Task<http::BytesReply> getReceiptPdfBytes(const QString& paymentId);
    // A partial refund sends "amount_cents"; a full refund (none) only the
    // reason; with the refund's one "idempotency_key" for every sending.
    QCoro::Task<QJsonObject> refundPayment(const QString& paymentId, std::optional<qint64> amountCents,
                                           const QString& reason, const QString& idempotencyKey);
    // The refund's body without its key.
    static QJsonObject refundBody(std::optional<qint64> amountCents, const QString& reason);
    QCoro::Task<QJsonObject> getFiscalProviderConfig();
    // All three keys always present; none is sent as null. "local_app" (a
    // printer on the gym's network) takes {"printer_ip", "printer_model"}.
    QCoro::Task<QJsonObject> saveFiscalProviderConfig(const std::optional<QJsonObject>& providerConfig,
                                                      const QString& provider,
                                                      const std::optional<QString>& rtSerialNumber);
    QCoro::Task<QJsonObject> fiscalAdeSummary();
    QCoro::Task<QJsonObject> fiscalAdePushDaily();
    QCoro::Task<QJsonObject> confirmLocalFiscalPrint(const QString& paymentId, const std::optional<QString>& emittedAt,
                                                     const std::optional<QJsonObject>& rawResponse,
                                                     const QString& receiptNumber);
    // The payment's fiscal keys as the backend has them now ("fiscal_status",
    // "fiscal_receipt_number"): its row of the payment book; an error when the
    // book does not hold it.
    QCoro::Task<QJsonObject> paymentFiscalStatus(QString paymentId);
    QCoro::Task<QJsonObject> refiscalizePayment(const QString& paymentId);
    // The fiscal spreadsheet (xlsx) of the days from..to.
    QCoro::Task<http::BytesReply> fiscalExportXlsx(const QDate& from, const QDate& to);

    // ---- Card terminal and payout account (owner_service_terminal.cpp) ----
    QCoro::Task<QJsonObject> getTerminalStatus();
    QCoro::Task<QJsonObject> getTerminalTestMode();
    QCoro::Task<QJsonObject> importTerminalReader(const QJsonObject& request);
    QCoro::Task<QJsonObject> registerTerminalReader(const QJsonObject& request);
    QCoro::Task<QJsonObject> createTerminalLocation(const QJsonObject& request);
    // The reply's "payment_intent_id" names the card payment.
    QCoro::Task<QJsonObject> processTerminalPayment(const QString& currency, const QString& description,
                                                    const QJsonObject& metadata, qint64 amountCents,
                                                    const std::optional<QString>& idempotencyKey = std::nullopt);
    QCoro::Task<QJsonObject> getTerminalPaymentStatus(const QString& paymentIntentId);
    QCoro::Task<void> cancelTerminalPayment(const QString& paymentIntentId);
    QCoro::Task<void> simulateTerminalPayment();
    // Sends "business_type" when given and "stripe_email" trimmed when not
    // blank; with neither the POST has no body.
    QCoro::Task<QJsonObject> startStripeOnboard(const std::optional<QString>& businessType,
                                                const std::optional<QString>& email);
    QCoro::Task<QJsonObject> getStripeDashboard();
    QCoro::Task<QJsonObject> disconnectStripe();
    static constexpr int kStripeRefundBackfillDays = 180;
    QCoro::Task<QJsonObject> backfillStripeRefunds();
    QCoro::Task<QJsonObject> backfillStripeCustomerEmails();
    QCoro::Task<QJsonObject> backfillStripeTaxRates();
    QCoro::Task<QJsonObject> syncStripeBranding();

    // ---- Membership plans and offers (owner_service_plans.cpp) ----
    QCoro::Task<QList<QJsonObject>> getSubscriptionPlans(bool includeInactive = true);
    QCoro::Task<QJsonObject> createPlan(const QJsonObject& plan);
    // Empty when the reply is not an object.
    QCoro::Task<QJsonObject> updatePlan(const QString& planId, const QJsonObject& changes);
    // everywhere: in every gym of the owner.
    QCoro::Task<void> deletePlan(const QString& planId, bool everywhere);
    QCoro::Task<QJsonObject> createPlanTemplates();
    QCoro::Task<QList<QJsonObject>> getOffers();
    QCoro::Task<QJsonObject> createOffer(const QJsonObject& offer);
    // Empty when the reply is not an object.
    QCoro::Task<QJsonObject> updateOffer(const QString& offerId, const QJsonObject& changes);
    QCoro::Task<void> deleteOffer(const QString& offerId, bool everywhere);
    QCoro::Task<QJsonObject> getOfferRedemptions(const QString& offerId);

    // ---- Gym challenges and gym points (owner_service_challenges.cpp) ----
    QCoro::Task<QList<QJsonObject>> getAdminGymChallenges();
    QCoro::Task<QList<QJsonObject>> getGymChallengePending();
    // approve false rejects the completion.
    QCoro::Task<void> confirmGymChallengeCompletion(const QString& completionId, bool approve);
    QCoro::Task<QJsonObject> updateGymChallenge(const QString& challengeId, const QJsonObject& challenge);
    QCoro::Task<void> deactivateGymChallenge(const QString& challengeId);
    QCoro::Task<void> deleteGymChallenge(const QString& challengeId);
    QCoro::Task<QList<QJsonObject>> getGymChallengeTrainers();
    // The reply's "balance" without its fraction; 0 when absent or null.
    QCoro::Task<qint64> getGymPointsBalance();
    QCoro::Task<QList<QJsonObject>> getGymPointsPacks();

    // ---- Facilities and activity types (owner_service_facilities.cpp) ----
    // A null reply body gives an empty list.
    QCoro::Task<QList<QJsonObject>> getFacilitiesFlat();
    QCoro::Task<QList<QJsonObject>> getFacilities(const QString& activityTypeId);
    QCoro::Task<QJsonObject> createFacility(const QJsonObject& facility);
    QCoro::Task<void> updateFacility(const QString& facilityId, const QJsonObject& changes);
    QCoro::Task<void> deleteFacility(const QString& facilityId);
    // The slots exactly as received.
    QCoro::Task<QJsonArray> getFacilityAvailability(const QString& facilityId);
    QCoro::Task<void> setFacilityAvailability(const QString& facilityId, const QJsonObject& availability);
    // The objects of the reply list (other elements dropped); a null body gives an empty list.
    QCoro::Task<QList<QJsonObject>> getFacilityInside(const QString& facilityId);
    QCoro::Task<QList<QJsonObject>> getActivityTypes();
    QCoro::Task<QJsonObject> createActivityType(const QJsonObject& activityType);
    QCoro::Task<void> deleteActivityType(const QString& activityTypeId);

    // ---- Shifts (owner_service_shifts.cpp) ----
    // from, to: days as YYYY-MM-DD (wireDate).
    QCoro::Task<QJsonObject> getShiftsBundle(const QString& from, const QString& to);
    QCoro::Task<QJsonObject> getShiftRequests();
    QCoro::Task<QJsonObject> createShift(const QJsonObject& shift);
    // scope: which shifts of a series ("this": the one shift).
    QCoro::Task<QJsonObject> updateShift(const QString& shiftId, const QJsonObject& changes,
                                         const QString& scope = QStringLiteral("this"));
    QCoro::Task<void> cancelShift(const QString& shiftId, const QString& scope = QStringLiteral("this"));
    QCoro::Task<QJsonObject> copyShiftWeek(const QDate& sourceWeekStart, const QDate& targetWeekStart);
    // The note goes only when given and not empty.
    QCoro::Task<QJsonObject> decideShiftRequest(const QString& requestId, bool approve,
                                                const std::optional<QString>& note = std::nullopt);
    QCoro::Task<void> setShiftPermission(const QString& memberId, bool canManageShifts);
    // A minute of the day as a shift time "HH:MM"; minutes past midnight wrap
    // into the same day (1530 -> "01:30").
    static QString shiftTimeText(int minuteOfDay);

    // ---- Team, trainers and commissions (owner_service_team.cpp) ----
    QCoro::Task<QList<QJsonObject>> getApprovedTrainers();
    QCoro::Task<QList<QJsonObject>> getPendingTrainers();
    QCoro::Task<void> approveTrainer(const QString& trainerId);
    QCoro::Task<void> rejectTrainer(const QString& trainerId);
    QCoro::Task<QList<QJsonObject>> getCommissions(const QString& period);
    // rate: the commission rate as the backend keeps it (a decimal number).
    QCoro::Task<void> setCommissionRate(const QString& trainerId, double rate);
    // The label goes only when given and not empty.
    QCoro::Task<QJsonObject> createTrainerInvite(const std::optional<QString>& label, const QString& role);
    // The reply's "temporary_password" is the caller's to show once; nothing keeps it.
    QCoro::Task<QJsonObject> inviteStaff(const QJsonObject& staff);
    QCoro::Task<QList<QJsonObject>> getFamilyTeam();
    QCoro::Task<QJsonObject> setTrainerGyms(const QString& trainerId, const QStringList& gymIds);

    // ---- Desk settings, kiosks, e-mail and membership-card files (owner_service_desk.cpp) ----
    QCoro::Task<QJsonObject> getWaiverTemplates();
    QCoro::Task<QJsonObject> saveWaiverTemplate(const QString& templateId, const QString& text);
    QCoro::Task<QJsonObject> resetWaiverTemplate(const QString& templateId);
    QCoro::Task<QJsonObject> saveDayPassConfig(const QJsonObject& config);
    QCoro::Task<void> updateShowerSettings(const QJsonObject& settings);
    // The reply's "device_api_key" is the gym's new turnstile device key.
    QCoro::Task<QJsonObject> generateDeviceKey();
    QCoro::Task<QJsonObject> listKioskDevices();
    // No facility is sent as an empty "facility_id"; the name goes trimmed.
    QCoro::Task<void> updateKioskDevice(const QString& deviceId, const std::optional<QString>& facilityId,
                                        const QString& name);
    QCoro::Task<void> deleteKioskDevice(const QString& deviceId);
    QCoro::Task<QJsonObject> mintKioskPairCode();
    QCoro::Task<QJsonObject> getSmtpSettings();
    QCoro::Task<QJsonObject> updateSmtpSettings(const QJsonObject& settings);
    QCoro::Task<QJsonObject> testSmtpSettings();
    // provider: "google" or "microsoft".
    QCoro::Task<QJsonObject> getSmtpOAuthAuthorizeUrl(const QString& provider);
    QCoro::Task<void> disconnectSmtpOAuth();
    // One multipart part "file" with the bytes under fileName, ordinary time-outs.
    QCoro::Task<QJsonObject> tesseramentoImportCsv(const QByteArray& bytes, const QString& fileName);
    // Fails when the reply has no body.
    QCoro::Task<TesseramentoCsvDownload> tesseramentoExportCsv(const QString& epsCode, const QString& filter);

private:
    ApiClient& m_api;
};
