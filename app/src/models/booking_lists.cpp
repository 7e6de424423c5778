/*
 * Merges JSON arrays of appointments, course bookings and facility bookings into one list ordered
 * by date and time, and turns booking and pack maps into the texts a screen shows. mergeBookings
 * keeps each source map beside its sort keys, and BookingRow::toJson builds the displayed row from
 * it on demand. The cancellation and badge functions read such rows, while the pack functions read
 * pack and catalogue maps directly. Nearly everything reads fields through listText, listNumber
 * and listWhole, so an absent or odd value becomes an empty text or 0 instead of an error;
 * requireMap is the exception and throws.
 */
#include "models/booking_lists.h"
#include "utils/number_text.h"

#include "core/json.h"
#include "l10n/app_lang.h"
#include "l10n/status_words.h"
#include "models/model_readers.h"
#include "utils/date_format_pref.h"

#include <QDateTime>
#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace booking_lists {

namespace {

using L = QLatin1StringView;
namespace rd = models::read;

// Null, absent, array and object values all give an empty text, so callers test isEmpty() to cover
// every form of "no value". Numbers and booleans are written out as text.
QString listText(const QJsonObject& row, L key) {
    const QJsonValue v = row.value(key);
    if (v.isString()) return v.toString();
    if (v.isDouble() || v.isBool()) return json::textOf(v);
    return QString();
}

// A number of the row (a numeric text counts), 0 when absent.
double listNumber(const QJsonObject& row, L key) { return rd::decimal(row.value(key)).value_or(0.0); }

// Cuts toward zero: 7.9 gives 7 and -0.5 gives 0. The clamp comes before the cast because
// converting a double outside int's range is undefined behaviour; infinities and NaN are turned to
// 0 first, since a clamp does not remove NaN.
int listWhole(const QJsonObject& row, L key) {
    const double d = listNumber(row, key);
    if (!std::isfinite(d)) return 0;
    return int(std::clamp(std::trunc(d), -1.0e9, 1.0e9));
}

// A price with no decimals ("185 €").
// A pack's price as the payment step writes it ("350,00 €"): one form for one figure.
QString packEuros(double value) { return number_text::priceOfEuros(std::isfinite(value) ? value : 0.0); }

// One bad element aborts the whole merge through this exception. Appointments and course bookings
// pass through here; facility bookings do not.
QJsonObject requireMap(const QJsonValue& v) {
    if (!v.isObject()) throw BookingListError("a booking that is not a map");
    return v.toObject();
}

}  // namespace

namespace {

// Applies listText's rule to a value already taken out of its map, which the merge needs because
// the time may come from either of two keys. A missing date or time becomes an empty text and so
// sorts first.
QString keyText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble() || v.isBool()) return json::textOf(v);
    return QString();
}

// The value an appointment row shows as its "time": "time", else "start_time".
QJsonValue appointmentTime(const QJsonObject& appointment) {
    // A null "time" falls through to "start_time" just as an absent one does.
    const QJsonValue time = appointment.value(L("time"));
    if (!time.isUndefined() && !time.isNull()) return time;
    const QJsonValue start = appointment.value(L("start_time"));
    // Null stands in for undefined because inserting an undefined value into a QJsonObject removes
    // the key; this way appointmentRow's result still holds "time".
    return start.isUndefined() ? QJsonValue(QJsonValue::Null) : start;
}

// A row of a course or facility booking starts as a copy of its kind's
// prototype, which holds every key in place: setting the values then
// replaces entries instead of inserting keys one by one.
const QJsonObject& rowPrototype(bool course) {
    // Built once and shared; each row copy detaches at its first write, so the prototype stays
    // unchanged. "status" and "can_cancel" are not overwritten by courseRow or facilityRow, so
    // these rows read as confirmed and cancellable whatever the booking says.
    static const QJsonObject courseKeys{{"id", QString()},           {"kind", "course"},        {"date", QJsonValue()},
                                        {"time", QJsonValue()},       {"session_type", QString()}, {"trainer_name", QString()},
                                        {"status", "confirmed"},     {"can_cancel", true},      {"lesson_id", QJsonValue()}};
    static const QJsonObject facilityKeys{{"id", QString()},          {"kind", "facility"},       {"date", QJsonValue()},
                                          {"time", QJsonValue()},      {"session_type", QString()}, {"trainer_name", QString()},
                                          {"status", "confirmed"},    {"can_cancel", true},       {"facility_booking_id", QJsonValue()}};
    return course ? courseKeys : facilityKeys;
}

// The prefix keeps ids of different kinds apart in the merged list: lesson 7 is "course_7",
// facility booking 7 is "facility_7". BookingRow::id and the row builders share these helpers, so
// both give the same id.
QString courseRowId(const QJsonObject& booking) { return QStringLiteral("course_") + json::textOf(booking.value(L("lesson_id"))); }
QString facilityRowId(const QJsonObject& booking) { return QStringLiteral("facility_") + json::textOf(booking.value(L("id"))); }

}  // namespace

// Unlike the two other kinds, an appointment keeps all its own keys, status and "can_cancel"
// included; just a missing or null "time" is filled in.
QJsonObject appointmentRow(const QJsonObject& appointment) {
    QJsonObject row = appointment;
    const QJsonValue time = row.value(L("time"));
    if (time.isUndefined() || time.isNull()) row.insert(QStringLiteral("time"), appointmentTime(appointment));
    return row;
}

QJsonObject courseRow(const QJsonObject& booking) {
    const QString name = listText(booking, L("course_name"));
    const QJsonValue trainer = booking.value(L("trainer_name"));
    QJsonObject row = rowPrototype(true);
    row[QLatin1StringView("id")] = courseRowId(booking);
    row[QLatin1StringView("date")] = booking.value(L("date"));
    row[QLatin1StringView("time")] = booking.value(L("time"));
    row[QLatin1StringView("session_type")] = name.isEmpty() ? QStringLiteral("Corso di gruppo") : name;
    // A trainer that is not a text leaves the prototype's empty name in place, so readers find a
    // string here.
    if (trainer.isString()) row[QLatin1StringView("trainer_name")] = trainer;
    row[QLatin1StringView("lesson_id")] = booking.value(L("lesson_id"));
    return row;
}

QJsonObject facilityRow(const QJsonObject& booking) {
    const QString title = listText(booking, L("title"));
    const QString facility = listText(booking, L("facility_name"));
    // A title of blanks counts as missing and gives way to the facility's name, but a usable title
    // is shown untrimmed. With neither, the fixed word below is used.
    QString shown = title.trimmed().isEmpty() ? facility : title;
    if (shown.isEmpty()) shown = QStringLiteral("Struttura");
    QJsonObject row = rowPrototype(false);
    row[QLatin1StringView("id")] = facilityRowId(booking);
    row[QLatin1StringView("date")] = booking.value(L("date"));
    row[QLatin1StringView("time")] = booking.value(L("start_time"));
    row[QLatin1StringView("session_type")] = shown;
    row[QLatin1StringView("facility_booking_id")] = booking.value(L("id"));
    return row;
}

// Finds the id without building the whole row. For an appointment it is the text form of the
// stored id, so a numeric 12 gives "12", while toJson leaves the number as it is.
QString BookingRow::id() const {
    switch (kind) {
    case Kind::Course: return courseRowId(source);
    case Kind::Facility: return facilityRowId(source);
    case Kind::Appointment: break;
    }
    return listText(source, L("id"));
}

QJsonObject BookingRow::toJson() const {
    switch (kind) {
    case Kind::Course: return courseRow(source);
    case Kind::Facility: return facilityRow(source);
    case Kind::Appointment: break;
    }
    return appointmentRow(source);
}

QList<BookingRow> mergeBookings(const QJsonArray& appointments, const QJsonArray& courseBookings,
                                const QJsonArray& facilityBookings) {
    QList<BookingRow> rows;
    rows.reserve(appointments.size() + courseBookings.size() + facilityBookings.size());
    // The sort keys are taken before the map is moved into the row; reading them afterwards would
    // read a moved-from object.
    const auto add = [&rows](BookingRow::Kind kind, QJsonObject source, const QJsonValue& time) {
        BookingRow row;
        row.kind = kind;
        row.date = keyText(source.value(L("date")));
        row.time = keyText(time);
        row.source = std::move(source);
        rows.append(std::move(row));
    };
    for (const QJsonValue& v : appointments) {
        QJsonObject item = requireMap(v);
        // Read in a statement of its own: inside the call below, the order of evaluating the
        // arguments is unspecified, and the item could be moved away before its time is read. The
        // other two loops do the same.
        const QJsonValue time = appointmentTime(item);
        add(BookingRow::Kind::Appointment, std::move(item), time);
    }
    for (const QJsonValue& v : courseBookings) {
        QJsonObject item = requireMap(v);
        const QJsonValue time = item.value(L("time"));
        add(BookingRow::Kind::Course, std::move(item), time);
    }
    for (const QJsonValue& v : facilityBookings) {
        // An element that is not a map is skipped here, where the loops above would throw. Status
        // is also checked for this kind alone: a "canceled" facility booking is left out, while
        // appointments and courses stay whatever their status.
        if (!v.isObject()) continue;
        QJsonObject item = v.toObject();
        if (listText(item, L("status")) == QLatin1String("canceled")) continue;
        const QJsonValue time = item.value(L("start_time"));
        add(BookingRow::Kind::Facility, std::move(item), time);
    }
    // Compares texts, which matches time order for zero-padded values: "09:30" precedes "10:00",
    // but "9:30" would follow it. The stable sort keeps rows with equal date and time in the order
    // they were added: appointments, courses, facilities.
    std::stable_sort(rows.begin(), rows.end(), [](const BookingRow& a, const BookingRow& b) {
        const int byDate = a.date.compare(b.date);
        if (byDate != 0) return byDate < 0;
        return a.time.compare(b.time) < 0;
    });
    return rows;
}

QString rowKind(const QJsonObject& row) { return listText(row, L("kind")); }

// Both spellings of the cancelled status count as inactive. A row without a status counts as
// active.
bool isActiveRow(const QJsonObject& row) {
    const QString status = listText(row, L("status"));
    return status != QLatin1String("canceled") && status != QLatin1String("cancelled") && status != QLatin1String("completed");
}

// Needs a real boolean true; a number 1 or the text "true" does not allow cancelling.
bool canCancel(const QJsonObject& row) { return row.value(L("can_cancel")).toBool(false) && row.value(L("can_cancel")).isBool(); }

int cancelDaysRemaining(const QJsonObject& row) { return listWhole(row, L("cancel_days_remaining")); }

bool paidWithPack(const QJsonObject& row) { return listText(row, L("payment_method")) == QLatin1String("pt_pack"); }

QString cancelWindowLine(const QJsonObject& row) {
    if (!canCancel(row)) return AppLang::t(QStringLiteral("Cancellazione non più disponibile"));
    const int n = cancelDaysRemaining(row);
    if (n == 1) return QStringLiteral("1 giorno rimasto per annullare");
    return QString::number(n) + QStringLiteral(" giorni rimasti per annullare");
}

// The first match wins, so a session paid with a pack gets the pack's note even when its payment
// status is "paid". A paid booking with a price of 0 or none gets no note, as there is no amount
// to name.
std::optional<QString> refundNote(const QJsonObject& row) {
    if (paidWithPack(row)) return AppLang::t(QStringLiteral("La sessione tornerà disponibile nel tuo pacchetto PT."));
    const QString payment = listText(row, L("payment_status"));
    if (payment == QLatin1String("authorized"))
        return QStringLiteral("La pre-autorizzazione verrà annullata. Nessun importo è stato addebitato sulla tua carta.");
    const double price = listNumber(row, L("price"));
    if (payment == QLatin1String("paid") && price > 0)
        return QStringLiteral("L'importo di ") + number_text::priceOfEuros(price) +
               QStringLiteral(" verrà rimborsato sulla tua carta entro 5-10 giorni lavorativi.");
    return std::nullopt;
}

// A missing day count is read as 0 by cancelDaysRemaining, and so leads to this first text, which
// names no number.
QString windowNote(int daysRemaining) {
    if (daysRemaining <= 0) return AppLang::t(QStringLiteral("Stai annullando proprio entro la finestra consentita."));
    return QStringLiteral("Hai ancora ") + QString::number(daysRemaining) + QLatin1Char(' ') +
           (daysRemaining == 1 ? QStringLiteral("giorno") : QStringLiteral("giorni")) +
           QStringLiteral(" per annullare e ricevere un rimborso completo.");
}

QString cancelQuestion(const QJsonObject& row) {
    QString q = QStringLiteral("Sei sicuro di voler annullare l'appuntamento");
    const QString trainer = listText(row, L("trainer_name"));
    if (!trainer.isEmpty()) q += QStringLiteral(" con ") + trainer;
    q += QStringLiteral(" del ") + listText(row, L("date")) + QLatin1Char('?');
    return q;
}

// Folds both cancelled spellings into "cancelled", so code choosing a style by the first field
// handles one. An unknown status leaves that field empty and takes its label from status_words.
StatusBadge statusBadge(const QString& status) {
    if (status == QLatin1String("confirmed")) return {status, AppLang::t(QStringLiteral("Confermato"))};
    if (status == QLatin1String("pending")) return {status, AppLang::t(QStringLiteral("In attesa"))};
    if (status == QLatin1String("pending_trainer")) return {status, AppLang::t(QStringLiteral("In attesa del trainer"))};
    if (status == QLatin1String("cancelled") || status == QLatin1String("canceled"))
        return {QStringLiteral("cancelled"), AppLang::t(QStringLiteral("Annullato"))};
    if (status == QLatin1String("completed")) return {status, AppLang::t(QStringLiteral("Completato"))};
    return {QString(), status_words::label(status)};
}

// --- packs -----------------------------------------------------------------------------

QList<QJsonObject> shownPacks(const QList<QJsonObject>& packs) {
    QList<QJsonObject> out;
    for (const QJsonObject& p : packs)
        if (listText(p, L("status")) != QLatin1String("canceled")) out.append(p);
    return out;
}

QList<QJsonObject> requestableCatalogue(const QList<QJsonObject>& catalogue) {
    QList<QJsonObject> out;
    for (const QJsonObject& e : catalogue) {
        // An entry that already carries a request id is left out; a null id counts as no request.
        const QJsonValue request = e.value(L("request_id"));
        if (request.isUndefined() || request.isNull()) out.append(e);
    }
    return out;
}

QString packName(const QJsonObject& pack) {
    const QString name = listText(pack, L("name"));
    return name.isEmpty() ? QStringLiteral("Pacchetto PT") : name;
}

namespace {
// A pack without a status counts as active, which isActivePack and inactivePackTag both rely on.
QString packStatus(const QJsonObject& pack) {
    const QString s = listText(pack, L("status"));
    return s.isEmpty() ? QStringLiteral("active") : s;
}
}  // namespace

bool isPendingPack(const QJsonObject& pack) { return packStatus(pack) == QLatin1String("pending"); }
bool isActivePack(const QJsonObject& pack) { return packStatus(pack) == QLatin1String("active"); }

// Meant for packs that are neither pending nor active: any status but "expired", those two
// included, yields the used-up text.
QString inactivePackTag(const QJsonObject& pack) {
    return packStatus(pack) == QLatin1String("expired") ? AppLang::t(QStringLiteral("Scaduto"))
                                                       : AppLang::t(QStringLiteral("Sessioni esaurite"));
}

QString packSessionsText(const QJsonObject& pack) {
    return AppLang::tArgs(QStringLiteral("{l}/{t} sessioni"), {{QStringLiteral("l"), listWhole(pack, L("sessions_left"))},
                                                               {QStringLiteral("t"), listWhole(pack, L("sessions_total"))}});
}

double packProgress(const QJsonObject& pack) {
    const int total = listWhole(pack, L("sessions_total"));
    // Guards the division and covers a missing total. Dividing as doubles keeps the fraction: 3 of
    // 10 gives 0.3, and 12 of 10 is held at 1.0.
    if (total < 1) return 0.0;
    return std::clamp(double(listWhole(pack, L("sessions_left"))) / double(total), 0.0, 1.0);
}

QString packExpiryLabel(const QJsonObject& pack) {
    const QString text = listText(pack, L("expires_at"));
    // Tries the form with milliseconds first, then plain ISO. A text neither can read is shown as
    // having no expiry, like an absent one.
    QDateTime at = text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid() && !text.isEmpty()) at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid()) return AppLang::t(QStringLiteral("senza scadenza"));
    // The day is taken after converting to local time: 23:30 UTC falls on the next day in a zone
    // two hours ahead.
    const QDate day = at.toLocalTime().date();
    return AppLang::tArgs(QStringLiteral("scade il {d}"), {{QStringLiteral("d"), formatDisplayDate(day)}});
}

QString packMetaLine(const QJsonObject& pack) {
    QString line = packExpiryLabel(pack);
    const QString trainer = listText(pack, L("trainer_name"));
    if (!trainer.isEmpty()) line += QStringLiteral(" · ") + QStringLiteral("con ") + trainer;
    return line;
}

QString pendingPackLine(const QJsonObject& pack) {
    return AppLang::tArgs(QStringLiteral("{n} sessioni · {p} · in attesa: paga in reception"),
                          {{QStringLiteral("n"), listWhole(pack, L("sessions_total"))},
                           {QStringLiteral("p"), packEuros(listNumber(pack, L("price_paid")))}});
}

QString cataloguePackMeta(const QJsonObject& entry) {
    QStringList parts;
    parts.append(AppLang::tArgs(QStringLiteral("{n} sessioni"), {{QStringLiteral("n"), listWhole(entry, L("sessions"))}}));
    // Tested through rd::decimal because listWhole gives 0 for a missing value, which would look
    // like a validity of 0 days. A numeric text counts as a validity too.
    const QJsonValue validity = entry.value(L("validity_days"));
    if (rd::decimal(validity))
        parts.append(AppLang::tArgs(QStringLiteral("valido {d} giorni"), {{QStringLiteral("d"), listWhole(entry, L("validity_days"))}}));
    else
        parts.append(AppLang::t(QStringLiteral("senza scadenza")));
    // Empty and non-text names are dropped, and a list with none left, or no list at all, reads as
    // open to all trainers.
    QStringList trainers;
    for (const QJsonValue& v : entry.value(L("trainer_names")).toArray())
        if (v.isString() && !v.toString().isEmpty()) trainers.append(v.toString());
    parts.append(trainers.isEmpty() ? AppLang::t(QStringLiteral("tutti i trainer"))
                                    : QStringLiteral("con ") + trainers.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral(" · "));
}

QString cataloguePrice(const QJsonObject& entry) { return packEuros(listNumber(entry, L("price"))); }

}  // namespace booking_lists
