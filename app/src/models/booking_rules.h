#pragma once
// The rules of booking an appointment with a professional, apart from any
// view: which professionals a booking type lists, prices and discounts, the
// texts of rates, dates and money, the overlap of a new appointment with the
// client's others, the request bodies and the reason shown when a booking
// fails. Every reader accepts any JSON and never throws.

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <exception>
#include <optional>

namespace booking {

// The booking types of the type selector.
inline const QString kTraining = QStringLiteral("training");
inline const QString kNutrition = QStringLiteral("nutrition");
inline const QString kCourse = QStringLiteral("course");
inline const QString kFacility = QStringLiteral("facility");

// A scalar as text (ids, times): texts as they are, numbers in their plain
// form, anything else empty.
QString textOf(const QJsonValue& value);
// A JSON number (none for anything else).
std::optional<double> numberOf(const QJsonValue& value);

// "name", else "username", else empty.
QString professionalName(const QJsonObject& professional);
// "role", "trainer" when missing.
QString professionalRole(const QJsonObject& professional);
// Whether a professional belongs to a booking type: "training" takes trainers
// whose sub-role is not "nutritionist", "nutrition" takes the role or the
// sub-role "nutritionist", any other key takes the role "trainer".
bool belongsToType(const QJsonObject& professional, const QString& type);
QList<QJsonObject> professionalsOfType(const QList<QJsonObject>& professionals, const QString& type);
// The lowest "session_rate" above 0 of the type's professionals.
std::optional<double> minRateForType(const QList<QJsonObject>& professionals, const QString& type);

// "YYYY-MM-DD".
QString isoDay(const QDate& day);
// "DD/MM/YYYY".
QString slashDate(const QDate& day);
// "Lun 5 Gen" (English "Mon 5 Jan" when English is active).
QString shortDate(const QDate& day);
// "5 marzo 2026" (English month names when English is active); none for a
// missing or unreadable date. Only the calendar day of the text is read.
std::optional<QString> longDate(const QString& isoDateTime);

// When and with whom an appointment was booked, for its confirmation:
// "martedì 5 gennaio alle 17:00 con Sara Colombo" (the weekday and month of
// the language in use; no "con …" without a name).
QString bookedWhen(const QDate& day, const QString& time, const QString& who);

// Minutes since midnight of a text that begins with H:MM or HH:MM (9:30,
// 09:30 and 09:30:00 give 570; not bounded); none otherwise.
std::optional<int> hmToMinutes(const QString& text);
// HH:MM of a number of minutes, the hours taken modulo 24 (1470 gives 00:30).
QString minutesToHm(int minutes);

// A professional's price per hour: "Disponibile" without a rate above 0,
// else "40€/ora" or "37.50€/ora".
QString rateLabel(const QJsonValue& rate);
// The offer's chip: "-15%", "-12.5%", "-€5.00"; empty when there is none.
QString discountChip(const QJsonObject& offer);
// Rate × minutes / 60; 0 without a rate.
double sessionPrice(std::optional<double> rate, int minutes);
// The price after the offer's discount ("percent" or "fixed", any case), never below 0.
double discountedPrice(double price, const std::optional<QJsonObject>& offer);
// Euro cents of an amount, halves away from zero.
qint64 centsOf(double euros);
// The label of a plan interval (translated); empty for an unknown one.
QString intervalLabel(const QString& interval);

// The first of the candidates that overlaps a new appointment on `date`
// ("YYYY-MM-DD") from `time` for `duration` minutes: not cancelled, declined
// or rejected, on the same day, with a readable start; the end from
// "end_time", else the start plus "duration" (60 when that is no number).
// Intervals that only touch do not overlap. None when the time is unreadable.
std::optional<QJsonObject> findSlotConflict(const QList<QJsonObject>& candidates, const QString& date,
                                            const QString& time, int duration);
// The overlap dialog's sentence for a conflict (its "_kind" says
// "nutrition" or a trainer), shown as written.
QString conflictMessage(const QJsonObject& conflict, const QString& time, int duration);

// The short reason shown after "Impossibile prenotare: ": the first
// validation message (naming its field), the reply's "detail", "message" or
// "error", "errore <status> dal server", "connessione assente o lenta", or
// the error's own text when it is not an HTTP error.
QString bookingErrorReason(std::exception_ptr error);

// The request bodies of a booking.
struct BookingRequest {
    QString professionalId;
    bool nutritionist = false;
    QDate date;
    QString time;
    int duration = 60;
    QString notes;
    std::optional<double> sessionRate;
    std::optional<QString> paymentMethod;
    std::optional<QString> offerId;  // the wizard's offer
};
// The booking request: "trainer_id" or "nutritionist_id", "date",
// "start_time", "duration", "notes" (null when empty) and "payment_method"
// (null for a free session).
QJsonObject bookingBody(const BookingRequest& request);
// A booking against a pack: the trainer's body with "payment_method" null.
QJsonObject packBookingBody(const BookingRequest& request);
// The card checkout: the same keys without "payment_method", with
// "offer_id" for a trainer when the wizard has an offer.
QJsonObject checkoutBody(const BookingRequest& request);

}  // namespace booking
