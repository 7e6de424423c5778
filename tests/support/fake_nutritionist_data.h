#pragma once
// The demo nutritionist's practice on the fake backend (clients, diet plans,
// agenda, availability, rate, notes, change requests).

#include <QJsonObject>
#include <QList>

namespace fake {

class FakeGym;

// Registers the "/api/nutritionist/…" routes and the professional notes on gym.
void addNutritionistDemoRoutes(FakeGym& gym);

// The consultations paid at the desk on gym, in order: {"appointment_id",
// "method", "idempotency_key", "offer_id" when one was chosen}.
QList<QJsonObject> nutritionistDeskPayments(const FakeGym& gym);

}  // namespace fake
