#pragma once
// A consultation of the nutritionist's agenda, opened by a tap on its pill:
// a dialog with "Quando", "Stato" and, for a priced one, "Pagamento", and the
// actions "Chiudi", "Registra pagamento" (priced and still to be paid) and
// "Completa" (booked for today or earlier).
//
// "Completa" posts the completion; "Registra pagamento" looks up the gym's
// applicable offers (a failed lookup goes on at the full price), offers them,
// asks how the money was taken ("Contanti" / "POS / Carta"; in a gym whose
// payment mode is "manual" a confirmation and cash) and posts the payment with
// the method and the chosen offer as a money intent of the session: one
// idempotency key, kept on disk, the same over retries until the backend
// answered definitely. A toast says it is recorded only after the backend
// confirmed it, with the amount the backend says it charged (the price when
// no offer was chosen); the agenda then reloads. A lost answer, a time-out or a 5xx
// is "Esito non confermato": the consultation then offers "Verifica" (a read
// of the agenda: paid settles it, still to be paid offers the payment again
// with the same key) instead of "Registra pagamento". One
// completion or payment runs per consultation at a time (ConsultationFlows):
// opened meanwhile, it offers neither action. A consultation with nothing
// left to do says so instead of showing "Chiudi" alone.

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class ConsultationFlows;
class QWidget;

namespace appointment_detail {

// "scheduled", a readable "date" not after today.
bool canComplete(const QJsonObject& appointment, const QDate& today);
// A price above 0 and "payment_status" "pending".
bool canRecordPayment(const QJsonObject& appointment);
// The same, also counting what this run already did and what is running.
bool canComplete(const QJsonObject& appointment, const QDate& today, const ConsultationFlows& flows);
bool canRecordPayment(const QJsonObject& appointment, const ConsultationFlows& flows);
// "Martedì 3 Mar · 15:00 · 60 min"; without "duration" it ends with the
// time; an unreadable date leaves the start time alone.
QString whenText(const QJsonObject& appointment);
// Why a booked consultation of a later day has no "Completa" yet: "Potrai
// segnarla come completata da martedì 3 mar, il giorno della consulenza.";
// none for any other.
std::optional<QString> laterNote(const QJsonObject& appointment, const QDate& today);
// What a consultation offering nothing but "Chiudi" says: "Consulenza
// completata e pagata: non c'è altro da fare.", "Consulenza completata: non
// c'è altro da fare." (free, or a payment state other than paid), else "Non
// ci sono azioni per questa consulenza.".
QString nothingLeftText(bool completed, bool paid);
// "Completata" or "Prenotata".
QString statusText(const QJsonObject& appointment);
// "€50 · da incassare", "€47.50 · pagato", the state as received otherwise;
// none when the price is not above 0. A paid one shows what the backend
// charged ("amount_paid": €35 after an offer on €50), else its price.
std::optional<QString> paymentText(const QJsonObject& appointment);
// A payment the backend confirmed in this run: "€35 · pagato" with the amount
// it confirmed charging, "Pagato" when it told none.
QString confirmedPaymentText(std::optional<qint64> chargedCents);
// What the clerk is told while the payment's outcome is not known.
QString unknownPaymentText();
// "client_name", else the fallback.
QString clientName(const QJsonObject& appointment, const QString& fallback);

}  // namespace appointment_detail

// The dialog; its actions run over `agenda`, and every step after a prompt
// or a request stops quietly once the agenda is no longer shown.
QCoro::Task<void> showAppointmentDetail(QWidget* agenda, core::ProviderContainer& container, QJsonObject appointment);
QCoro::Task<void> completeAppointment(QWidget* agenda, core::ProviderContainer& container, QJsonObject appointment);
// "Verifica" of a payment whose outcome is not known.
QCoro::Task<void> verifyAppointmentPayment(QWidget* agenda, core::ProviderContainer& container, QJsonObject appointment);
QCoro::Task<void> recordAppointmentPayment(QWidget* agenda, core::ProviderContainer& container, QJsonObject appointment);
