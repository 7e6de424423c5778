#pragma once
// The client's upcoming bookings as the appointments sheet lists them, and
// the texts of its rows, cancel dialogs and personal-training packs. Three
// lists of the backend (appointments with professionals, course lesson
// bookings, facility bookings) become one list of rows with the same keys:
//
//   key            appointment           course booking            facility booking
//   "id"           the server's "id"     "course_" + "lesson_id"   "facility_" + "id"
//   "kind"         absent                "course"                  "facility"
//   "date"         "date"                "date"                    "date"
//   "time"         "time", else          "time"                    "start_time"
//                  "start_time"
//   "session_type" "session_type"        "course_name", else       "title" (not blank), else
//                                        "Corso di gruppo"         "facility_name", else "Struttura"
//   "trainer_name" "trainer_name"        "trainer_name" or ""      ""
//   "status"       "status"              "confirmed"               "confirmed"
//   "can_cancel"   "can_cancel"          true                      true
//   and            every other key       "lesson_id"               "facility_booking_id"
//
// Rows are sorted by date, then time, both compared as text.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace booking_lists {

// A list item that is not a map (the whole load fails).
class BookingListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QJsonObject appointmentRow(const QJsonObject& appointment);
QJsonObject courseRow(const QJsonObject& booking);
QJsonObject facilityRow(const QJsonObject& booking);

// One merged booking: the backend's item as it came, its kind and its sort
// keys. The row map of the table above is made only when asked for
// (toJson), so joining and sorting long lists copies no maps.
struct BookingRow {
    enum class Kind { Appointment, Course, Facility };
    Kind kind = Kind::Appointment;
    QJsonObject source;
    QString date;  // the row's "date" and "time" as texts (missing = "")
    QString time;

    // The row's "id" without making the row.
    QString id() const;
    QJsonObject toJson() const;
};

// The three lists joined (appointments, lessons, facilities) and sorted by
// "date", then "time", as texts; equal keys keep their order. Facility items
// that are not maps, or whose "status" is "canceled", are left out; an
// appointment or lesson item that is not a map throws.
QList<BookingRow> mergeBookings(const QJsonArray& appointments, const QJsonArray& courseBookings,
                                const QJsonArray& facilityBookings);

// "course", "facility" or "" (an appointment).
QString rowKind(const QJsonObject& row);
// Not "canceled", "cancelled" or "completed".
bool isActiveRow(const QJsonObject& row);
bool canCancel(const QJsonObject& row);
// "cancel_days_remaining" as a whole number, 0 when absent.
int cancelDaysRemaining(const QJsonObject& row);
bool paidWithPack(const QJsonObject& row);

// The line under an active appointment: "1 giorno rimasto per annullare",
// "n giorni rimasti per annullare", or "Cancellazione non più disponibile"
// (translated) when it cannot be cancelled.
QString cancelWindowLine(const QJsonObject& row);
// The refund note of the cancel dialog: the pack, the pre-authorisation or
// the card refund of a paid price; none otherwise.
std::optional<QString> refundNote(const QJsonObject& row);
// "Stai annullando proprio entro la finestra consentita." or
// "Hai ancora n giorno/giorni per annullare e ricevere un rimborso completo."
QString windowNote(int daysRemaining);
// "Sei sicuro di voler annullare l'appuntamento[ con T] del D?"
QString cancelQuestion(const QJsonObject& row);
// The badge of a status: the key of the look ("confirmed", "pending",
// "pending_trainer", "cancelled", "completed", or "" for another status)
// and its text (translated; another status by status_words::label).
struct StatusBadge {
    QString look;
    QString text;
};
StatusBadge statusBadge(const QString& status);

// --- personal-training packs ---------------------------------------------------

// The own packs without the canceled ones, in the server's order.
QList<QJsonObject> shownPacks(const QList<QJsonObject>& packs);
// The catalogue entries the client has not asked for ("request_id" absent).
QList<QJsonObject> requestableCatalogue(const QList<QJsonObject>& catalogue);
bool isPendingPack(const QJsonObject& pack);
bool isActivePack(const QJsonObject& pack);
// "Scaduto" for an expired pack, else "Sessioni esaurite" (translated).
QString inactivePackTag(const QJsonObject& pack);
// "{l}/{t} sessioni".
QString packSessionsText(const QJsonObject& pack);
// sessions_left / sessions_total in 0..1; 0 when the total is below 1.
double packProgress(const QJsonObject& pack);
// "scade il dd/mm/yyyy" (local day of "expires_at") or "senza scadenza".
QString packExpiryLabel(const QJsonObject& pack);
// The meta line of an own pack: the expiry, then " · con <trainer>".
QString packMetaLine(const QJsonObject& pack);
// "{n} sessioni · €{p} · in attesa: paga in reception".
QString pendingPackLine(const QJsonObject& pack);
// "{n} sessioni · valido {d} giorni | senza scadenza · con A, B | tutti i trainer".
QString cataloguePackMeta(const QJsonObject& entry);
// "€" and "price" with no decimals.
QString cataloguePrice(const QJsonObject& entry);
// "name", else "Pacchetto PT".
QString packName(const QJsonObject& pack);

}  // namespace booking_lists
