#pragma once
// The day pass of the desk's enrolment wizard without its views: a visitor
// who trains for one day ("Accesso giornaliero"). Day mode lives in the
// wizard's own state (enrolment::WizardState) and has three steps — data and
// entry type, the daily waiver, payment — checked here; the views and the
// requests are the wizard's (screens/desk/staff_enrolment_wizard).
//
//   enrolment::enterDayMode(s);
//   enrolment::applyDayConfig(s, reply);          // GET /api/staff/day-pass/config
//   if (auto refusal = enrolment::dayNext(s, isOwner, core::currentDate())) toast(*refusal);
//   const QJsonObject body = enrolment::dayPassForm(s).toJson();
//
// Prices are euros as the configuration sends them (VAT included).

#include "services/staff_enrolment.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace enrolment {

enum DayStep { kDayData = 0, kDayWaiver = 1, kDayPayment = 2 };
inline constexpr int kDayStepCount = 3;
// "Dati e ingresso", "Liberatoria", "Pagamento".
QString dayStepTitle(int step);

// Enters day mode (the wizard then loads the configuration when it holds none).
void enterDayMode(WizardState& s);
// Back to the full registration with the typed fields kept; a payment method
// the registration does not know ("pos") becomes "cash".
void leaveDayMode(WizardState& s);

// A configuration received: kept, with its daily waiver text, and the entry
// type settled (the chosen id when still offered, else the first priced, else
// the first option).
void applyDayConfig(WizardState& s, const QJsonObject& config);
// The configuration's "options" (maps only), empty without one.
QList<QJsonObject> dayOptions(const WizardState& s);
// The chosen entry type: the option whose id (as text) is the chosen one,
// else the first option; none without options.
std::optional<QJsonObject> dayOption(const WizardState& s);
// The chosen entry type's price; none when it has none.
std::optional<double> dayPrice(const WizardState& s);
// An entry tile's price line: "prezzo da impostare", "gratuito" or "€ 12,00".
QString dayOptionPriceLabel(const QJsonObject& option);
// The option's price, none when null, absent or not a number.
std::optional<double> optionPrice(const QJsonObject& option);
// A configuration is held and its "legal_ack_at" is null or absent.
bool dayLegalNoticeDue(const WizardState& s);
// A configuration is held and its "configured" is not true.
bool dayPriceHintDue(const WizardState& s);

// Whole years from the birth date text ("YYYY-MM-DD" or a full ISO date-time) to today; none when unreadable.
std::optional<int> ageFromDob(const QString& birthDate, const QDate& today);
// Why "Avanti" cannot leave the current day step (a toast), or none.
std::optional<QString> dayNextRefusal(const WizardState& s, bool owner, const QDate& today);
// "Avanti" in day mode: the step advances when there is no refusal.
std::optional<QString> dayNext(WizardState& s, bool owner, const QDate& today);
// Why "Registra ingresso" cannot send (the signature no longer matches the text), or none.
std::optional<QString> daySubmitRefusal(const WizardState& s);

// A former visitor: "Ricciardi Emma".
QString dayVisitorName(const QJsonObject& visitor);
// "3 ingressi · ultimo 04/05/2026 · +39 347 …".
QString dayVisitorLine(const QJsonObject& visitor);
// A server time stamp as local "dd/MM/yyyy"; "—" when absent or unreadable.
QString dayOf(const QJsonValue& stamp);
// Copies a former visitor into the form (and links their account when they had one).
void useDayVisitor(WizardState& s, const QJsonObject& visitor);

struct DaySummaryRow {
    QString label, value, key;
};
// The payment step's summary, in order ("Cliente" … "Liberatoria").
QList<DaySummaryRow> daySummaryRows(const WizardState& s);

// The body of POST /api/staff/day-pass.
staff_forms::DayPassForm dayPassForm(const WizardState& s);

// The lines of the result dialog.
struct DayPassResultText {
    QString headline;  // "Rossi Anna entra oggi con «Ingresso singolo» · € 12,00 · Contanti."
    QString visits;    // "Prima volta qui." / "Era già venuto/a 2 volte."
    QString account;
};
DayPassResultText dayPassResultText(const QJsonObject& reply, const QString& fullName);

}  // namespace enrolment
