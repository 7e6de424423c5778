#pragma once
// The demo nutritionist's practice on the fake backend (clients, diet plans,
// agenda, availability, rate, notes, change requests).

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace fake {

class FakeGym;

// Registers the "/api/nutritionist/…" routes and the professional notes on gym.
void addNutritionistDemoRoutes(FakeGym& gym);

// The consultations paid at the desk on gym, in order: {"appointment_id",
// "method", "idempotency_key", "amount_cents" (what was charged: the price,
// or the chosen offer's discounted price), "offer_id" when one was chosen}.
QList<QJsonObject> nutritionistDeskPayments(const FakeGym& gym);

// A week of consultations from a backend gone wrong, from monday on: starts of
// "-100000:00" (Monday) and "35791395:00" (Tuesday), a length of 1e300
// (Wednesday 09:00) and one sound consultation, Thursday 11:30 for 45 minutes
// (ids "h-early", "h-late", "h-long", "sound").
QJsonArray hostileWeekAppointments(QDate monday);

}  // namespace fake
