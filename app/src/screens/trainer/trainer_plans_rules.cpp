/*
 * Turns the JSON of the trainer's plans page into the texts and numbers it shows, and typed text
 * back into amounts. The functions keep no state of their own: they work on the objects passed in,
 * with the wording going through AppLang. Fields are read leniently through a few small helpers,
 * so a missing or wrongly typed value becomes a default or an empty result instead of an error.
 * Amounts typed by the user go through readAmount, which checks the form but leaves limits to its
 * callers.
 */
#include "screens/trainer/trainer_plans_rules.h"
#include "utils/number_text.h"

#include "core/json.h"
#include "l10n/app_lang.h"
#include "utils/date_format_pref.h"

#include <QJsonValue>
#include <cmath>

namespace trainer_plans {

namespace {

// Decoded as UTF-8 because some of the texts contain characters outside ASCII, such as the middle
// dot.
QString planText(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// None for a missing field, a null or a number sent as a string, so callers can tell "not given"
// from a real 0.
std::optional<double> planNumberAt(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

double planNumberOr(const QJsonObject& o, const char* key, double fallback) { return planNumberAt(o, key).value_or(fallback); }

// Truncated towards zero; huge values are held at the int range.
int planWhole(double d) {
    // Converting a double outside the int range is undefined behaviour, so both ends are handled
    // before the cast. 3.9 gives 3 and -3.9 gives -3. NaN would pass both tests; the callers here
    // take their numbers from planNumberAt, which lets only finite ones through.
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483648.0) return -2147483647 - 1;
    return int(std::trunc(d));
}

// A null counts as missing, but an empty string, 0 or false counts as present. That is why callers
// also test texts for emptiness.
bool planPresent(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

QString planJoined(const QStringList& parts) { return parts.join(QStringLiteral(" · ")); }

}  // namespace

QString eur(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    // Whole amounts lose their decimals: 50 gives "50", while 49.9 goes on to the two-decimal
    // form. The 1e15 bound keeps the cast well within the range of qint64.
    if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
    return number_text::fixed(value, 2);
}

// Accepts comma or point as the decimal mark: "49,99" gives 49.99. Thousands separators are not
// understood: "1.234,50" becomes "1.234.50" and gives none, and "1,234" is read as 1.234. Zero and
// negative numbers are returned, so callers test the sign themselves.
std::optional<double> readAmount(const QString& typed) {
    QString text = typed.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

QString textOf(const QJsonValue& value) { return json::textOf(value); }

// Keeps the order and drops entries that are not objects, so a position in the result may differ
// from the one in the array.
QList<QJsonObject> objectsIn(const QJsonValue& value) {
    QList<QJsonObject> out;
    if (!value.isArray()) return out;
    for (const QJsonValue& v : value.toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

bool stripeConnected(const std::optional<QJsonObject>& overview) {
    if (!overview) return false;
    // toObject() gives an empty object when "personal" is missing, so the chain ends in false.
    // Only a real true counts, not 1 or "true".
    const QJsonValue v = overview->value(QLatin1String("personal")).toObject().value(QLatin1String("stripe_connected"));
    return v.isBool() && v.toBool();
}

std::optional<double> sessionRate(const QJsonObject& overview) { return planNumberAt(overview, "session_rate"); }

bool rateSetByGym(const QJsonObject& overview) {
    const QJsonValue v = overview.value(QLatin1String("rate_set_by_gym"));
    return v.isBool() && v.toBool();
}

std::optional<QJsonObject> gymOf(const QJsonObject& overview) {
    const QJsonValue v = overview.value(QLatin1String("gym"));
    if (!v.isObject()) return std::nullopt;
    return v.toObject();
}

QList<QJsonObject> offeringsOf(const QJsonObject& overview) {
    return objectsIn(overview.value(QLatin1String("personal")).toObject().value(QLatin1String("offerings")));
}

// ---- offering tiles ----

bool offeringActive(const QJsonObject& offering) {
    const QJsonValue v = offering.value(QLatin1String("is_active"));
    // The default is the opposite of the other flags: a missing or non-boolean value counts as
    // active. The editor relies on this when it passes an empty object for a new plan.
    return !v.isBool() || v.toBool();
}

QString offeringPrice(const QJsonObject& offering) {
    return number_text::priceOfEuros(planNumberOr(offering, "price", 0));
}

QString intervalSuffix(const QJsonObject& offering) {
    const QJsonValue v = offering.value(QLatin1String("interval"));
    // Only a missing or null interval is taken as monthly. An unknown key, or a value that is not
    // a string, gets no suffix at the end.
    if (v.isUndefined() || v.isNull()) return QStringLiteral("/mese");
    const QString interval = v.toString();
    if (interval == QLatin1String("monthly")) return QStringLiteral("/mese");
    if (interval == QLatin1String("trimester")) return QStringLiteral("/trim.");
    if (interval == QLatin1String("quadrimester")) return QStringLiteral("/quadr.");
    if (interval == QLatin1String("yearly")) return QStringLiteral("/anno");
    return QString();
}

int subscribers(const QJsonObject& offering) { return planWhole(planNumberOr(offering, "active_subscribers", 0)); }

// ---- offers ----

QString offerDiscount(const QJsonObject& offer) {
    const double value = planNumberOr(offer, "discount_value", 0);
    // Any type other than "percent", including a missing one, is treated as an amount in euros. A
    // percent value of 20 gives "-20%".
    if (offer.value(QLatin1String("discount_type")).toString() == QLatin1String("percent"))
        return QStringLiteral("-") + eur(value) + QStringLiteral("%");
    return QStringLiteral("-") + number_text::priceOfEuros(value);
}

QString offerDetail(const QJsonObject& offer) {
    QStringList parts;
    parts.append(planPresent(offer, "trainer_offering_id") ? planText("Su un tuo piano personale") : planText("Su tutte le tue sessioni"));
    const QString code = planPresent(offer, "coupon_code") ? textOf(offer.value(QLatin1String("coupon_code"))) : QString();
    if (!code.isEmpty()) parts.append(QStringLiteral("codice ") + code);
    const QString expires = planPresent(offer, "expires_at") ? textOf(offer.value(QLatin1String("expires_at"))) : QString();
    // Ten characters keep the YYYY-MM-DD part of an ISO timestamp and cut off the time.
    if (!expires.isEmpty()) parts.append(QStringLiteral("fino al ") + expires.left(10));
    return planJoined(parts);
}

// ---- packs ----

namespace {

int planPackSessions(const QJsonObject& pack) { return planWhole(planNumberOr(pack, "sessions", 0)); }

double planPackUnit(const QJsonObject& pack) {
    // A unit price in the reply wins, even when it is 0. Otherwise it is derived: a price of 200
    // for 8 sessions gives 25. With fewer than one session the result is 0, which avoids dividing
    // by zero.
    if (const std::optional<double> unit = planNumberAt(pack, "unit_price")) return *unit;
    const int sessions = planPackSessions(pack);
    return sessions >= 1 ? planNumberOr(pack, "price", 0) / sessions : 0;
}

}  // namespace

QString packPrice(const QJsonObject& pack) { return number_text::priceOfEuros(planNumberOr(pack, "price", 0)); }

QString packUnitPrice(const QJsonObject& pack) {
    return number_text::priceOfEuros(planPackUnit(pack)) + (AppLang::isEnglish() ? QStringLiteral("/session") : QStringLiteral("/sessione"));
}

QString packDetail(const QJsonObject& pack) {
    QStringList parts;
    parts.append(AppLang::tArgs(QStringLiteral("{n} sessioni"), {{QStringLiteral("n"), planPackSessions(pack)}}));
    const std::optional<double> validity = planNumberAt(pack, "validity_days");
    // Missing, zero, negative and fractional values below 1 all end up under 1 and read as "no
    // expiry".
    const int days = validity ? planWhole(*validity) : 0;
    if (days < 1) parts.append(planText("senza scadenza"));
    else parts.append(AppLang::tArgs(QStringLiteral("valido {d} giorni"), {{QStringLiteral("d"), days}}));
    // Only the presence of the field matters; the ids in it are not looked at.
    parts.append(planPresent(pack, "trainer_ids") ? planText("Solo per te") : planText("Tutti i trainer"));
    return planJoined(parts);
}

// ---- pack clients ----

QList<QJsonObject> activePackClients(const QJsonObject& packsReply) {
    QList<QJsonObject> out;
    for (const QJsonObject& c : objectsIn(packsReply.value(QLatin1String("clients")))) {
        const QJsonValue status = c.value(QLatin1String("status"));
        // A client without a status counts as active. An explicit null is not undefined, so it is
        // compared as text like any other value.
        if (status.isUndefined() || textOf(status) == QLatin1String("active")) out.append(c);
    }
    return out;
}

QString packClientName(const QJsonObject& client) {
    const QString name = planPresent(client, "client_name") ? textOf(client.value(QLatin1String("client_name"))) : QString();
    // The general word replaces only a missing or null name; an empty string is returned as it is.
    return planPresent(client, "client_name") ? name : planText("Cliente");
}

// Sessions left over the total, such as "3/10"; a missing number counts as 0.
QString packClientCount(const QJsonObject& client) {
    return QString::number(planWhole(planNumberOr(client, "sessions_left", 0))) + QLatin1Char('/') +
           QString::number(planWhole(planNumberOr(client, "sessions_total", 0)));
}

QString packClientDetail(const QJsonObject& client) {
    QStringList parts;
    const QString pack = planPresent(client, "name") ? textOf(client.value(QLatin1String("name"))) : QString();
    if (!pack.isEmpty()) parts.append(pack);
    parts.append(AppLang::tArgs(QStringLiteral("{l}/{t} sessioni"),
                                {{QStringLiteral("l"), planWhole(planNumberOr(client, "sessions_left", 0))},
                                 {QStringLiteral("t"), planWhole(planNumberOr(client, "sessions_total", 0))}}));
    const QString expires = planPresent(client, "expires_at") ? textOf(client.value(QLatin1String("expires_at"))) : QString();
    // Unlike the pack's name, which is left out when empty, the expiry always adds a part: the
    // date or "no expiry".
    if (!expires.isEmpty())
        parts.append(AppLang::tArgs(QStringLiteral("scade il {d}"), {{QStringLiteral("d"), formatIsoDate(expires)}}));
    else parts.append(planText("senza scadenza"));
    return planJoined(parts);
}

// ---- rate and commission ----

QString rateValue(std::optional<double> rate) {
    // A rate of 0 or below reads the same as no rate at all.
    if (rate && *rate > 0) return number_text::priceOfEuros(*rate) + QStringLiteral("/h");
    return planText("Non impostata");
}

QString rateSubtitle(bool setByGym, std::optional<double> rate) {
    if (!setByGym) return planText("La decidi tu");
    // When the gym decides but has given no rate above 0, the trainer is told to ask the owner.
    return rate && *rate > 0 ? planText("La decide la palestra") : planText("Chiedi al titolare");
}

QString commissionValue(const QJsonObject& gym) {
    const std::optional<double> rate = planNumberAt(gym, "commission_rate");
    // Here 0 is a real value and shows as "0%"; only a missing or non-numeric rate gives the dash.
    return rate ? eur(*rate) + QStringLiteral("%") : QStringLiteral("—");
}

QString commissionSubtitle(const QJsonObject& gym) {
    return planNumberAt(gym, "commission_rate") ? planText("La percentuale delle sessioni che la palestra gira a te · la decide la palestra")
                                            : planText("Non ancora impostata dalla palestra");
}

// Blank for no rate, so the dialog opens with an empty field instead of a 0 to be deleted.
QString rateFieldText(std::optional<double> rate) { return rate && *rate > 0 ? eur(*rate) : QString(); }

// ---- availability ----

QList<DaySlot> defaultWeek() {
    // One slot per day, numbered 0 to 6 in order; the hours and the enabled flag keep the defaults
    // of DaySlot.
    QList<DaySlot> week;
    for (int i = 0; i < 7; ++i) {
        DaySlot slot;
        slot.day = i;
        week.append(slot);
    }
    return week;
}

QList<QJsonObject> availabilityBody(const QList<DaySlot>& week) {
    QList<QJsonObject> out;
    // Days that are switched off are left out rather than sent as closed, so a week with none
    // enabled gives an empty list.
    for (const DaySlot& slot : week)
        if (slot.enabled)
            out.append(QJsonObject{{"day_of_week", slot.day}, {"start_time", slot.start}, {"end_time", slot.end}});
    return out;
}

RateInput readRateField(const QString& typed) {
    RateInput input;
    // A blank field is its own case and returns the default RateInput, apart from invalid input
    // such as "0" or "abc". The value is set only for valid input: "35,5" gives 35.5.
    if (typed.trimmed().isEmpty()) return input;
    const std::optional<double> value = readAmount(typed);
    if (!value || *value <= 0) {
        input.kind = RateInput::Kind::invalid;
        return input;
    }
    input.kind = RateInput::Kind::valid;
    input.value = *value;
    return input;
}

// ---- specialties ----

QStringList splitSpecialties(const QString& text) {
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        // Empty parts are dropped, so "yoga, , pilates," gives two entries. Order and duplicates
        // are kept.
        if (!trimmed.isEmpty()) out.append(trimmed);
    }
    return out;
}

QString specialtiesValue(const std::optional<QString>& text) {
    const QStringList parts = splitSpecialties(text.value_or(QString()));
    // Joining the trimmed parts again evens out the spacing: "yoga ,pilates" shows as "yoga,
    // pilates". Text with nothing but commas and spaces counts as none.
    return parts.isEmpty() ? planText("Nessuna") : parts.join(QStringLiteral(", "));
}

}  // namespace trainer_plans
