#pragma once
// The plain rules behind the trainer's plans page and settings: amounts as
// text (`eur`), amounts typed by the trainer, the texts of the offering,
// offer, pack and pack-client tiles and of the rate and commission rows,
// the pack clients kept from the trainer's packs, the weekly availability
// body, and the specialties text. No widgets: the views and their tests
// share them.
//
//   trainer_plans::eur(35) == "35";  trainer_plans::eur(35.5) == "35.50"
//   trainer_plans::readAmount(" 49,90 ") == 49.9

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace trainer_plans {

// An amount without decimals when whole, else with two (rounded), a dot as
// the separator and no thousands separators: 35 → "35", 0.5 → "0.50",
// 35.999 → "36.00".
QString eur(double value);
// A typed amount: blanks around it removed, every "," read as "."; none when
// what is left is not a finite number ("12,5,0", "", "abc").
std::optional<double> readAmount(const QString& typed);

// ---- the overview ----
// "personal"."stripe_connected" is exactly true.
bool stripeConnected(const std::optional<QJsonObject>& overview);
// "session_rate" as a number, else none.
std::optional<double> sessionRate(const QJsonObject& overview);
// "rate_set_by_gym" is exactly true.
bool rateSetByGym(const QJsonObject& overview);
// "gym" as an object, else none (absent, null or not an object).
std::optional<QJsonObject> gymOf(const QJsonObject& overview);
// "personal"."offerings" (absent: empty).
QList<QJsonObject> offeringsOf(const QJsonObject& overview);
// The entries of a JSON array that are objects, in order.
QList<QJsonObject> objectsIn(const QJsonValue& value);
// A value's text form ("" when absent or null; numbers without ".0").
QString textOf(const QJsonValue& value);

// ---- offering tiles ----
// "is_active" absent or true.
bool offeringActive(const QJsonObject& offering);
// "€" and the price with exactly two decimals (€49.99, €50.00, absent €0.00).
QString offeringPrice(const QJsonObject& offering);
// "/mese", "/trim.", "/quadr.", "/anno"; absent "/mese"; unknown none.
QString intervalSuffix(const QJsonObject& offering);
// "active_subscribers" (absent 0).
int subscribers(const QJsonObject& offering);

// ---- offer tiles ----
// "-10%", "-12.50%", "-€5".
QString offerDiscount(const QJsonObject& offer);
// "Su tutte le tue sessioni · codice X · fino al 2025-06-30".
QString offerDetail(const QJsonObject& offer);

// ---- pack tiles ----
QString packPrice(const QJsonObject& pack);
// "€45/sessione" (unit price, else price ÷ sessions, else 0).
QString packUnitPrice(const QJsonObject& pack);
// "10 sessioni · valido 90 giorni · Solo per te".
QString packDetail(const QJsonObject& pack);

// ---- pack clients ----
// The "clients" of the trainer's packs whose status is "active" (absent counts as active), in order.
QList<QJsonObject> activePackClients(const QJsonObject& packsReply);
QString packClientName(const QJsonObject& client);
// "3/10".
QString packClientCount(const QJsonObject& client);
// "Pacchetto 10 · 3/10 sessioni · scade il 30/06/2026" (the date in the user's format).
QString packClientDetail(const QJsonObject& client);

// ---- rate and commission rows ----
// "€35/h", "€42.50/h"; "Non impostata" at 0 or none.
QString rateValue(std::optional<double> rate);
// "La decide la palestra" / "Chiedi al titolare" when the gym sets it, else "La decidi tu".
QString rateSubtitle(bool setByGym, std::optional<double> rate);
// "30%", "27.50%"; "—" while the gym has not set it.
QString commissionValue(const QJsonObject& gym);
QString commissionSubtitle(const QJsonObject& gym);
// The rate field's first text: eur(rate) above 0, else empty.
QString rateFieldText(std::optional<double> rate);

// ---- availability ----
// One weekday: 0 = Monday … 6 = Sunday, its range as typed.
struct DaySlot {
    int day = 0;
    bool enabled = false;
    QString start = QStringLiteral("09:00");
    QString end = QStringLiteral("17:00");
    bool operator==(const DaySlot&) const = default;
};
// Seven days off, 09:00–17:00.
QList<DaySlot> defaultWeek();
// One {"day_of_week", "start_time", "end_time"} per enabled day, Monday first.
QList<QJsonObject> availabilityBody(const QList<DaySlot>& week);
// What the sheet's rate field asks for: nothing (empty), a valid rate, or a refusal.
struct RateInput {
    enum class Kind { none, valid, invalid } kind = Kind::none;
    double value = 0;
};
RateInput readRateField(const QString& typed);

// ---- specialties ----
// Split at ",", each part trimmed, empty parts dropped, in order.
QStringList splitSpecialties(const QString& text);
// The parts joined with ", "; "Nessuna" when none is left.
QString specialtiesValue(const std::optional<QString>& text);

}  // namespace trainer_plans
