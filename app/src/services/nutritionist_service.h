#pragma once
// The nutritionist's facade over the backend: the practice bundle, the
// consultation agenda, availability and rate, clients and their diet plans,
// health and body data, notes, clients' change requests, profile and account.
// It holds the REST client and nothing else: no cache, no state.
//
// Every method sends one request through ApiClient (updateProfile sends two,
// one after the other). Nothing is caught unless a method says so: a failed
// request reaches the caller as the client's http::HttpError, a reply of the
// wrong shape as json::JsonTypeError. The notes and the account are the
// professional endpoints shared with trainers ("/api/trainer/notes",
// "/api/trainer/account"); the public profile is "/api/profile/…".

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class ApiClient;

class NutritionistService {
public:
    explicit NutritionistService(ApiClient& api);

    ApiClient& api() const { return m_api; }

    // ---- Practice data, agenda, availability and rate ----
    QCoro::Task<QJsonObject> getNutritionistData();
    QCoro::Task<QList<QJsonObject>> getAppointments();
    // startTime "HH:mm"; "notes" is sent only when given.
    QCoro::Task<QJsonObject> bookAppointment(const QString& clientId, const QString& date, int duration,
                                             const std::optional<QString>& notes, const QString& sessionType,
                                             const QString& startTime);
    // Sends {"notes": null}.
    QCoro::Task<QJsonObject> completeAppointment(const QString& appointmentId);
    // Records a consultation paid at the desk: {"method", "offer_id" only
    // when given, "idempotency_key"}. The same key on a repeated call (after
    // a lost answer) records nothing twice.
    QCoro::Task<QJsonObject> recordAppointmentPayment(const QString& appointmentId, const QString& method,
                                                      const std::optional<QString>& offerId, const QString& idempotencyKey);
    // The gym's offers that apply to paying this consultation:
    // "/api/owner/offers/applicable" with "trainer_id", "client_id",
    // "amount" (euros with a decimal point, 50 as "50.0") and "appointment_id".
    QCoro::Task<QJsonObject> applicableOffers(const QString& professionalId, const QString& clientId, qint64 amountCents,
                                              const QString& appointmentId);
    QCoro::Task<QList<QJsonObject>> getAvailability();
    // slots: {"day_of_week", "start_time", "end_time"} each.
    QCoro::Task<QJsonObject> setAvailability(const QList<QJsonObject>& slots);
    QCoro::Task<QJsonObject> getSessionRate();
    // None clears the rate (sent as null).
    QCoro::Task<QJsonObject> setSessionRate(std::optional<double> rate);

    // ---- Clients and diet planning ----
    QCoro::Task<QJsonObject> getClientDetail(const QString& clientId);
    QCoro::Task<QJsonObject> getClientWeeklyMealPlan(const QString& clientId);
    // dayOfWeek 0 (Monday) to 6; an empty meals list clears the day.
    QCoro::Task<QJsonObject> setClientWeeklyMealPlan(const QString& clientId, int dayOfWeek, const QJsonArray& meals);
    QCoro::Task<QJsonObject> assignDiet(int calories, int carbs, const QString& clientId, int fat, int protein);
    QCoro::Task<QJsonObject> getClientDietConsistency(const QString& clientId, const QString& period);
    QCoro::Task<QJsonObject> getClientWeightHistory(const QString& clientId, const QString& period);
    // body: the health profile form's object, sent unchanged.
    QCoro::Task<QJsonObject> updateHealthData(const QJsonObject& body);
    QCoro::Task<QJsonObject> setWeightGoal(const QString& clientId, double weightGoal);
    // The three optional measures are sent only when given.
    QCoro::Task<QJsonObject> addBodyComposition(std::optional<double> bodyFatPct, const QString& clientId,
                                                std::optional<double> fatMass, std::optional<double> leanMass,
                                                double weight);

    // ---- Notes, change requests, profile and account ----
    QCoro::Task<QList<QJsonObject>> getNotes();
    // No id: a new note (POST); an id: that note (PUT). The same body both ways.
    QCoro::Task<QJsonObject> saveNote(const QString& content, const std::optional<QString>& noteId,
                                      const QString& title);
    QCoro::Task<void> deleteNote(const QString& noteId);
    // The pending ones.
    QCoro::Task<QList<QJsonObject>> listDataChangeRequests();
    // decision: "approved" or "rejected".
    QCoro::Task<QJsonObject> respondToDataChangeRequest(const QString& requestId, const QString& decision);
    // The bio, then (only once it is saved) the specialties as one text
    // ("a, b"). A failed bio sends nothing more; a failed specialties request
    // leaves the new bio saved.
    QCoro::Task<void> updateProfile(QString bio, QString specialties);
    // "password" only when a new one is given. A refusal whose reply carries a
    // non-empty "detail" fails with a TrainerServiceError (a std::runtime_error)
    // holding that text.
    // The reply's "email_changed" tells whether the e-mail changed.
    QCoro::Task<QJsonObject> updateAccount(const QString& currentPassword, const QString& email,
                                           const std::optional<QString>& newPassword);
    // A new verification mail to the account's address.
    QCoro::Task<void> resendEmailVerification();

private:
    ApiClient& m_api;
};
