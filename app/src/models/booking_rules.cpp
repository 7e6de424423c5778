/*
 * Turns loosely typed JSON about professionals, offers and appointments into filtered lists,
 * prices, display texts and request bodies. Almost every JSON field passes through textOf or
 * numberOf first, so a missing or mistyped field becomes an empty text or no number instead of an
 * error. Clock times are converted to minutes since midnight by hmToMinutes, compared or added as
 * integers, and written back by minutesToHm; findSlotConflict and conflictMessage share rangeOf,
 * so the overlap test and its message read an appointment the same way. The three request bodies
 * start from commonBody and differ only in the professional's key, the payment method and the
 * offer. No booking data is kept between calls, but many texts depend on the language active in
 * AppLang.
 */
#include "models/booking_rules.h"
#include "utils/number_text.h"

#include "core/http_types.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "utils/calendar_names.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace booking {

namespace {

const QLatin1String kRole("role");
const QLatin1String kSubRole("sub_role");
const QLatin1String kNutritionistRole("nutritionist");
const QLatin1String kTrainerRole("trainer");

// A number with no decimals when whole, else with `decimals` decimals.
QString plainNumber(double v, int decimals) {
    // The 1e15 bound keeps the cast to qint64 in range and the whole number exact. With one
    // decimal, 15.0 gives "15" while 12.5 goes on to the fixed format.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    return number_text::fixed(v, decimals);
}

// Length in minutes of an existing appointment. The clamp to a million either way leaves ample
// room in an int for the start time that rangeOf adds.
int durationOf(const QJsonValue& v) {
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return 60;
    return json::clampToInt(v.toDouble(), -1000000, 1000000);
}

}  // namespace

QString textOf(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    // Booleans are turned into text as well; null, undefined, arrays and objects fall through to
    // the empty text.
    if (value.isDouble() || value.isBool()) return json::textOf(value);
    return {};
}

std::optional<double> numberOf(const QJsonValue& value) {
    if (value.isDouble() && std::isfinite(value.toDouble())) return value.toDouble();
    return std::nullopt;
}

QString professionalName(const QJsonObject& professional) {
    const QString name = textOf(professional.value(QLatin1String("name")));
    if (!name.isEmpty()) return name;
    return textOf(professional.value(QLatin1String("username")));
}

QString professionalRole(const QJsonObject& professional) {
    const QString role = textOf(professional.value(kRole));
    return role.isEmpty() ? QString(kTrainerRole) : role;
}

bool belongsToType(const QJsonObject& professional, const QString& type) {
    // Missing counts as the empty text here (the table of booking types).
    const QString role = textOf(professional.value(kRole));
    const QString subRole = textOf(professional.value(kSubRole));
    // A trainer whose sub-role is "nutritionist" is left out of training and appears under
    // nutrition, yet still matches the last return, which looks at the role alone.
    if (type == kTraining) return role == kTrainerRole && subRole != kNutritionistRole;
    if (type == kNutrition) return role == kNutritionistRole || subRole == kNutritionistRole;
    return role == kTrainerRole;
}

QList<QJsonObject> professionalsOfType(const QList<QJsonObject>& professionals, const QString& type) {
    QList<QJsonObject> out;
    for (const QJsonObject& p : professionals)
        if (belongsToType(p, type)) out << p;
    return out;
}

std::optional<double> minRateForType(const QList<QJsonObject>& professionals, const QString& type) {
    std::optional<double> lowest;
    for (const QJsonObject& p : professionalsOfType(professionals, type)) {
        const std::optional<double> rate = numberOf(p.value(QLatin1String("session_rate")));
        // Absent, non-numeric, zero and negative rates are skipped so they can't become the
        // minimum: rates of 0, 45 and 30 give 30. When no rate is left the result is empty, not 0.
        if (!rate || *rate <= 0) continue;
        if (!lowest || *rate < *lowest) lowest = rate;
    }
    return lowest;
}

// Zero-padding month and day gives the ten-character form that findSlotConflict compares with and
// that commonBody sends. The date should be valid, as nothing here checks it.
QString isoDay(const QDate& day) {
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString slashDate(const QDate& day) {
    return QStringLiteral("%1/%2/%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

QString shortDate(const QDate& day) {
    using namespace calendar_names;
    if (!day.isValid()) return {};
    const bool english = AppLang::isEnglish();
    return weekday(day.dayOfWeek(), english, Form::abbreviated, Case::capitalised) + QLatin1Char(' ') +
           QString::number(day.day()) + QLatin1Char(' ') + month(day.month(), english, Form::abbreviated, Case::capitalised);
}

// Builds up to three parts, each optional: an invalid day, a blank time or a blank name drops its
// part, and a space is added only when something precedes it. The language lists start at 0 while
// Qt counts weekdays and months from 1, hence the subtractions.
QString bookedWhen(const QDate& day, const QString& time, const QString& who) {
    QString out;
    if (day.isValid())
        out = AppLang::weekdays().value(day.dayOfWeek() - 1).toLower() + QLatin1Char(' ') + QString::number(day.day()) +
              QLatin1Char(' ') + AppLang::months().value(day.month() - 1);
    // Five characters drop the seconds, so "17:00:00" is shown as "17:00".
    const QString hhmm = time.trimmed().left(5);
    if (!hhmm.isEmpty()) out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + AppLang::t(QStringLiteral("alle {t}")).replace(QStringLiteral("{t}"), hhmm);
    if (!who.trimmed().isEmpty())
        out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + AppLang::t(QStringLiteral("con {n}")).replace(QStringLiteral("{n}"), who.trimmed());
    return out;
}

std::optional<QString> longDate(const QString& isoDateTime) {
    const QString text = isoDateTime.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QDate day = QDate::fromString(text, Qt::ISODate);
    // The date-time parse is only a fallback for text that the plain date parser can't read; if
    // both fail there is no date.
    if (!day.isValid()) {
        const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!when.isValid()) return std::nullopt;
        // A time with a zone is read in UTC; a bare one as written.
        day = when.timeSpec() == Qt::LocalTime ? when.date() : when.toUTC().date();
    }
    if (!day.isValid()) return std::nullopt;
    const QStringList months = AppLang::months();
    return QString::number(day.day()) + QLatin1Char(' ') + months.value(day.month() - 1) + QLatin1Char(' ') +
           QString::number(day.year());
}

std::optional<int> hmToMinutes(const QString& text) {
    // The pattern is anchored only at the start, so seconds or other trailing text are ignored. It
    // is static so that it is compiled once.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt() * 60 + m.captured(2).toInt();
}

QString minutesToHm(int minutes) {
    // The quotient truncated toward zero, both remainders taken non-negative.
    const int hours = ((minutes / 60) % 24 + 24) % 24;
    // The remainder in C++ keeps the sign of the dividend, so 60 is added and the remainder taken
    // again to avoid negative digits.
    const int rest = (minutes % 60 + 60) % 60;
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}

QString rateLabel(const QJsonValue& rate) {
    const std::optional<double> r = numberOf(rate);
    if (!r || *r <= 0) return AppLang::t(QStringLiteral("Disponibile"));
    return number_text::pricePer(centsOf(*r), QStringLiteral("ora"), QStringLiteral("h"));
}

QString discountChip(const QJsonObject& offer) {
    const double value = numberOf(offer.value(QLatin1String("discount_value"))).value_or(0);
    const QString type = textOf(offer.value(QLatin1String("discount_type"))).toLower();
    // Checked before the type, so a missing, zero or negative value shows no chip whatever the
    // type says.
    if (value <= 0) return {};
    if (type == QLatin1String("percent")) return QLatin1Char('-') + plainNumber(value, 1) + QLatin1Char('%');
    if (type == QLatin1String("fixed")) return QLatin1Char('-') + number_text::price(centsOf(value));
    return {};
}

double sessionPrice(std::optional<double> rate, int minutes) {
    if (!rate || *rate == 0) return 0;
    // The result isn't rounded here; a rate of 40 for 90 minutes gives 60.
    return *rate * minutes / 60.0;
}

// Reads type and value as discountChip does, so the two agree on which offers count. An unknown
// type leaves the price unchanged. On a price of 40, 15 percent gives 34, while a fixed 50 gives
// -10 and is raised to 0.
double discountedPrice(double price, const std::optional<QJsonObject>& offer) {
    if (!offer || price <= 0) return price;
    const QString type = textOf(offer->value(QLatin1String("discount_type"))).toLower();
    const double value = numberOf(offer->value(QLatin1String("discount_value"))).value_or(0);
    if (value <= 0) return price;
    double out = price;
    if (type == QLatin1String("percent")) out = price * (1.0 - value / 100.0);
    else if (type == QLatin1String("fixed")) out = price - value;
    return out < 0 ? 0 : out;
}

qint64 centsOf(double euros) {
    // Amounts up to 9.0e15 become at most 9.0e17 cents, which fits a qint64; beyond that, or for
    // NaN and infinity, the result is 0 because the rounded value might not be representable. An
    // amount of 0.125 gives 13 cents.
    if (!std::isfinite(euros) || std::fabs(euros) > 9.0e15) return 0;
    return qint64(std::llround(euros * 100.0));
}

QString intervalLabel(const QString& interval) {
    if (interval == QLatin1String("monthly")) return AppLang::t(QStringLiteral("al mese"));
    if (interval == QLatin1String("trimester")) return AppLang::t(QStringLiteral("ogni 3 mesi"));
    if (interval == QLatin1String("quadrimester")) return AppLang::t(QStringLiteral("ogni 4 mesi"));
    if (interval == QLatin1String("yearly")) return AppLang::t(QStringLiteral("all'anno"));
    return {};
}

namespace {

// The start and end of an existing appointment, in minutes.
std::optional<std::pair<int, int>> rangeOf(const QJsonObject& appointment) {
    const std::optional<int> s = hmToMinutes(textOf(appointment.value(QLatin1String("start_time"))));
    if (!s) return std::nullopt;
    const std::optional<int> e = hmToMinutes(textOf(appointment.value(QLatin1String("end_time"))));
    // A readable "end_time" wins over "duration". A start of 09:30 with neither field gives 570 to
    // 630, using the default hour.
    return std::make_pair(*s, e ? *e : *s + durationOf(appointment.value(QLatin1String("duration"))));
}

}  // namespace

std::optional<QJsonObject> findSlotConflict(const QList<QJsonObject>& candidates, const QString& date,
                                            const QString& time, int duration) {
    const std::optional<int> start = hmToMinutes(time);
    if (!start || date.isEmpty()) return std::nullopt;
    const int end = *start + duration;
    for (const QJsonObject& c : candidates) {
        const QString status = textOf(c.value(QLatin1String("status"))).toLower();
        // Both spellings of cancelled are accepted, and the status was lowercased above, so letter
        // case doesn't matter.
        if (status == QLatin1String("cancelled") || status == QLatin1String("canceled") ||
            status == QLatin1String("declined") || status == QLatin1String("rejected"))
            continue;
        const QString day = textOf(c.value(QLatin1String("date")));
        // Only the first ten characters are compared, so a stored date followed by a time still
        // matches. The date passed in must therefore be exactly "YYYY-MM-DD", or nothing matches.
        if (day.size() < 10 || day.left(10) != date) continue;
        const std::optional<std::pair<int, int>> range = rangeOf(c);
        if (!range) continue;
        // Strict comparisons let back-to-back appointments pass. A new 10:00 to 11:00 (600 to 660)
        // clashes with 09:30 to 10:30, as 600 < 630 and 570 < 660, but not with one starting at
        // 11:00, as 660 < 660 is false.
        if (*start < range->second && range->first < end) return c;
    }
    return std::nullopt;
}

QString conflictMessage(const QJsonObject& conflict, const QString& time, int duration) {
    const std::optional<int> start = hmToMinutes(time);
    // An unreadable time is shown as it was given, without a range; the existing appointment's
    // start gets the same treatment below.
    const QString newRange = start ? minutesToHm(*start) + QChar(0x2013) + minutesToHm(*start + duration) : time;
    const bool nutrition = textOf(conflict.value(QLatin1String("_kind"))) == QLatin1String("nutrition");
    QString who = textOf(conflict.value(QLatin1String("trainer_name")));
    if (who.isEmpty()) who = textOf(conflict.value(QLatin1String("nutritionist_name")));
    const std::optional<std::pair<int, int>> range = rangeOf(conflict);
    const QString oldRange = range ? minutesToHm(range->first) + QChar(0x2013) + minutesToHm(range->second)
                                   : textOf(conflict.value(QLatin1String("start_time")));
    return QStringLiteral("Il nuovo appuntamento (") + newRange + QStringLiteral(") si sovrappone a quello che hai già con il ") +
           (nutrition ? QStringLiteral("nutrizionista") : QStringLiteral("trainer")) +
           (who.isEmpty() ? QString() : QLatin1Char(' ') + who) + QStringLiteral(" (") + oldRange +
           QStringLiteral(") nello stesso giorno. Vuoi prenotare comunque?");
}

QString bookingErrorReason(std::exception_ptr error) {
    try {
        // Rethrowing lets the handlers below choose by the error's real type. The null test must
        // come first, because rethrowing a null exception_ptr is undefined behaviour.
        if (error) std::rethrow_exception(error);
        return QStringLiteral("errore sconosciuto");
    } catch (const http::HttpError& e) {
        if (!e.response()) return QStringLiteral("connessione assente o lenta");
        const QJsonValue body = e.response()->data;
        if (body.isObject()) {
            const QJsonObject map = body.toObject();
            const QJsonValue detail = map.value(QLatin1String("detail"));
            // A "detail" list holds validation entries, and only the first is reported. An entry
            // with "loc" ["body", "date"] names the last element, "date", as the field; a "loc" of
            // fewer than two elements gives the message alone.
            if (detail.isArray() && !detail.toArray().isEmpty() && detail.toArray().first().isObject()) {
                const QJsonObject entry = detail.toArray().first().toObject();
                const QJsonValue msgValue = entry.value(QLatin1String("msg"));
                const QString msg = msgValue.isUndefined() || msgValue.isNull() ? QStringLiteral("campo non valido")
                                                                                : textOf(msgValue);
                const QJsonValue loc = entry.value(QLatin1String("loc"));
                if (loc.isArray() && loc.toArray().size() >= 2)
                    return AppLang::tArgs(QStringLiteral("Campo \"{f}\" non valido: {m}"),
                                          {{"f", textOf(loc.toArray().last())}, {"m", msg}});
                return msg;
            }
            // The first non-blank string wins, in this order. A "detail" of another type is passed
            // over, and if no key fits, the status code is reported.
            for (const char* key : {"detail", "message", "error"}) {
                const QJsonValue v = map.value(QLatin1String(key));
                if (v.isString() && !v.toString().trimmed().isEmpty()) return v.toString();
            }
        }
        return QStringLiteral("errore ") + QString::number(e.response()->statusCode) + QStringLiteral(" dal server");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("errore sconosciuto");
    }
}

namespace {

// The caller chooses the id key instead of the request's own flag, which is what lets
// packBookingBody insist on a trainer.
QJsonObject commonBody(const BookingRequest& r, bool asNutritionist) {
    QJsonObject body;
    body.insert(asNutritionist ? QStringLiteral("nutritionist_id") : QStringLiteral("trainer_id"), r.professionalId);
    body.insert(QStringLiteral("date"), isoDay(r.date));
    body.insert(QStringLiteral("start_time"), r.time);
    body.insert(QStringLiteral("duration"), r.duration);
    body.insert(QStringLiteral("notes"), r.notes.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.notes));
    return body;
}

}  // namespace

QJsonObject bookingBody(const BookingRequest& r) {
    QJsonObject body = commonBody(r, r.nutritionist);
    // A missing or zero rate makes the session free, and a payment method already chosen is then
    // sent as null. The key itself is present either way.
    const bool free = !r.sessionRate || *r.sessionRate == 0;
    body.insert(QStringLiteral("payment_method"), free || !r.paymentMethod ? QJsonValue(QJsonValue::Null)
                                                                           : QJsonValue(*r.paymentMethod));
    return body;
}

QJsonObject packBookingBody(const BookingRequest& r) {
    // Passing false sends "trainer_id" even when the request is marked as a nutritionist's.
    QJsonObject body = commonBody(r, false);
    body.insert(QStringLiteral("payment_method"), QJsonValue(QJsonValue::Null));
    return body;
}

QJsonObject checkoutBody(const BookingRequest& r) {
    QJsonObject body = commonBody(r, r.nutritionist);
    // An offer left in the request is dropped for a nutritionist, and the key is omitted instead
    // of being sent as null.
    if (r.offerId && !r.nutritionist) body.insert(QStringLiteral("offer_id"), *r.offerId);
    return body;
}

}  // namespace booking
