/*
 * Turns the JSON of plans, offers and personal-training packs into the texts and colours of their
 * cards, and the editors' forms into request bodies or inputs. Every function works from its
 * arguments alone; the only lasting data are two constant choice lists. Prices are read into whole
 * cents, calculated and formatted there, and turned back into euros only when a plan's or offer's
 * body is written. The body builders check first and stop at the first refusal, so a caller has to
 * look at the error fields before using the body. Gym ids are narrowed to the allowed ones before
 * they are compared or sent.
 */
#include "screens/owner/products/owner_products_rules.h"

#include "core/json.h"
#include "utils/access_windows.h"
#include "utils/money.h"
#include "utils/number_text.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace products {

namespace {

QString trimmedText(const QJsonValue& v) { return v.isString() ? v.toString().trimmed() : QString(); }

// Accepts a JSON number or a text with a comma or a dot as the decimal mark: "12,5" gives 12.5.
// "1.234,50" turns into "1.234.50" and gives none. Null, booleans and non-finite values give none
// as well, so callers choose their own fallback.
std::optional<double> numberOfValue(const QJsonValue& v) {
    if (v.isDouble()) return std::isfinite(v.toDouble()) ? std::optional<double>(v.toDouble()) : std::nullopt;
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

// Cents of a price field: none for empty, unreadable or negative text.
std::optional<qint64> priceCentsOf(const QString& text) {
    // Zero passes: a plan may cost nothing, while the pack functions, which need a positive price,
    // test for zero themselves.
    const std::optional<qint64> cents = money::centsFromText(text);
    if (!cents || *cents < 0) return std::nullopt;
    return cents;
}

// 1 and 12 are absent because priceLabel answers them before it asks here. A new length in
// planDurations needs its own case, or its label comes back empty.
QString monthsLabel(int months) {
    switch (months) {
    case 2: return QStringLiteral("Bimestrale");
    case 3: return QStringLiteral("Trimestrale");
    case 4: return QStringLiteral("Quadrimestrale");
    case 6: return QStringLiteral("Semestrale");
    default: return QString();
    }
}

// The two keys travel together. planBody and offerBody call this only when planSendsGyms or
// offerSendsGyms agrees.
void addGymKeys(QJsonObject& body, bool allGyms, const QStringList& ids) {
    body.insert(QStringLiteral("all_gyms"), allGyms);
    body.insert(QStringLiteral("gym_ids"), QJsonArray::fromStringList(ids));
}

// A QSet has no fixed iteration order; sorting gives the same list for the same selection every
// time.
QStringList sortedIds(const QSet<QString>& ids) {
    QStringList out(ids.begin(), ids.end());
    std::sort(out.begin(), out.end());
    return out;
}

// A whole number typed in a digits-only field; none when empty or unreadable.
std::optional<int> wholeNumber(const QString& text) {
    // toInt also fails on numbers beyond the int range, so "3000000000" gives none. A minus sign
    // is accepted, so callers that need a positive number check the range themselves.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

QString eurText(qint64 cents) { return number_text::price(cents); }

// Missing and unreadable values become 0. Where absent must differ from zero, as with annual_price
// and unit_price, the caller asks numberOfValue first.
qint64 centsOf(const QJsonValue& value) {
    const std::optional<double> d = numberOfValue(value);
    if (!d) return 0;
    return money::centsFromEuros(*d).value_or(0);
}

// Cuts toward zero rather than rounding, so 2.9 gives 2. Number texts work too: "12" gives 12.
std::optional<int> intOf(const QJsonValue& value) {
    const std::optional<double> d = numberOfValue(value);
    if (!d) return std::nullopt;
    return json::clampToInt(std::trunc(*d));
}

// --- plans ------------------------------------------------------------------------------

QString periodSuffix(int months, int instalments) {
    // A yearly plan names its instalments only from two up: 12 months in 3 gives "/anno · 3x", in
    // 1 just "/anno". A 6-month plan gives "/ 6 mesi".
    switch (months) {
    case 1: return QStringLiteral("/mese");
    case 12:
        return instalments < 2 ? QStringLiteral("/anno") : QStringLiteral("/anno · %1x").arg(instalments);
    default: return QStringLiteral("/ %1 mesi").arg(months);
    }
}

// No rate and a zero rate are different cases: without a rate the line stays empty, while 0 states
// the exemption.
QString vatLine(qint64 amountCents, std::optional<int> rate, bool pricesIncludeVat) {
    if (!rate) return QString();
    if (*rate == 0) return QStringLiteral("Esente IVA");
    const QString rateText = QString::number(*rate);
    if (pricesIncludeVat) {
        // The net is rounded and the VAT is what remains, so the two always add up to the shown
        // price. 4990 cents at 22 %: 4990 / 1.22 rounds to 4090 net, leaving 900 VAT.
        const qint64 net = std::llround(double(amountCents) / (1.0 + *rate / 100.0));
        return eurText(net) + QStringLiteral(" + ") + eurText(amountCents - net) + QStringLiteral(" IVA ") + rateText +
               QStringLiteral("%");
    }
    // Here the amount is net and the VAT goes on top: 4990 cents at 22 % give 1097.8, rounded to
    // 1098, and a total of 6088.
    const qint64 vat = std::llround(double(amountCents) * *rate / 100.0);
    return QStringLiteral("+ ") + eurText(vat) + QStringLiteral(" IVA ") + rateText + QStringLiteral("% · ") +
           eurText(amountCents + vat) + QStringLiteral(" tot");
}

QString subscribersText(int count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" abbonato") : QStringLiteral(" abbonati"));
}

PlanCardValues planCardValues(const QJsonObject& plan, std::optional<int> defaultVat, bool pricesIncludeVat) {
    PlanCardValues v;
    // Only a JSON true counts as active; a missing value, 1 or "true" leaves the plan inactive.
    v.active = plan.value(QLatin1String("is_active")).toBool(false) && plan.value(QLatin1String("is_active")).isBool();
    if (const std::optional<int> m = intOf(plan.value(QLatin1String("duration_months")))) {
        v.months = *m;
    } else {
        // Without a readable duration the billing type decides: missing, null or "monthly" means 1
        // month, anything else 12.
        const QJsonValue billing = plan.value(QLatin1String("billing_type"));
        v.months = billing.isUndefined() || billing.isNull() || billing.toString() == QLatin1String("monthly") ? 1 : 12;
    }
    const qint64 price = centsOf(plan.value(QLatin1String("price")));
    const QJsonValue annualValue = plan.value(QLatin1String("annual_price"));
    // A missing or unreadable annual price falls back to the base price, but a stored 0 is kept as
    // 0. The result matters only for 12-month plans, chosen below.
    const qint64 annual = numberOfValue(annualValue) ? centsOf(annualValue) : price;
    v.instalments = intOf(plan.value(QLatin1String("installment_count"))).value_or(1);
    v.subscribers = intOf(plan.value(QLatin1String("active_subscriptions"))).value_or(0);
    v.name = plan.value(QLatin1String("name")).toString();
    // The trimmed label only decides whether there is one; the card shows it as stored. A label of
    // spaces alone gives way to the text built from the access windows.
    const QString label = trimmedText(plan.value(QLatin1String("access_hours_label")));
    v.accessText = !label.isEmpty() ? plan.value(QLatin1String("access_hours_label")).toString()
                                    : formatAccessWindows(plan.value(QLatin1String("access_windows")));
    std::optional<int> rate = intOf(plan.value(QLatin1String("iva_rate_percent")));
    // The plan's own rate wins, and 0 counts as a rate: an exempt plan does not take the default.
    if (!rate) rate = defaultVat;
    const qint64 amount = v.months == 12 ? annual : price;
    v.amountText = eurText(amount);
    v.suffix = periodSuffix(v.months, v.instalments);
    v.vatLine = vatLine(amount, rate, pricesIncludeVat);
    v.subscribersText = subscribersText(v.subscribers);
    return v;
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The lengths must stay in step with priceLabel and monthsLabel.
const QList<std::pair<int, QString>>& planDurations() {
    static const QList<std::pair<int, QString>> list{{1, QStringLiteral("Mensile (1 mese)")},
                                                     {2, QStringLiteral("Bimestrale (2 mesi)")},
                                                     {3, QStringLiteral("Trimestrale (3 mesi)")},
                                                     {4, QStringLiteral("Quadrimestrale (4 mesi)")},
                                                     {6, QStringLiteral("Semestrale (6 mesi)")},
                                                     {12, QStringLiteral("Annuale (12 mesi)")}};
    return list;
}

// The entry without a value means the plan has no rate of its own: planBody sends it as null, and
// planCardValues then uses the default rate. It must not be merged with 0, which is the exemption.
const QList<std::pair<std::optional<int>, QString>>& vatChoices() {
    static const QList<std::pair<std::optional<int>, QString>> list{
        {std::nullopt, QStringLiteral("Eredita dal regime")}, {0, QStringLiteral("Esente (0%)")},
        {4, QStringLiteral("Ridotta 4%")},   {5, QStringLiteral("Ridotta 5%")},
        {10, QStringLiteral("Ridotta 10%")}, {22, QStringLiteral("Ordinaria 22%")}};
    return list;
}

QString priceLabel(int months) {
    if (months == 1) return QStringLiteral("Prezzo Mensile (€)");
    if (months == 12) return QStringLiteral("Prezzo Annuale (€)");
    return QStringLiteral("Prezzo ") + monthsLabel(months) + QStringLiteral(" (€)");
}

// Any other scope, the empty one included, reads as full access, in line with planBody, which
// sends "full" for an empty scope.
QString accessScopeNote(const QString& scope) {
    if (scope == QLatin1String("corsi_only"))
        return QStringLiteral("I clienti possono entrare con il QR solo da 30 min prima della loro prenotazione fino a fine "
                              "lezione (+ eventuale tolleranza del corso).");
    if (scope == QLatin1String("sala_pesi_only"))
        return QStringLiteral("Accesso libero alla sala pesi. La prenotazione dei corsi è bloccata: i clienti vengono invitati "
                              "a contattare lo staff per cambiare piano.");
    return QStringLiteral("Accesso libero alla sala pesi e prenotazione di tutti i corsi.");
}

// The form keeps three separate price texts and the duration picks the one that counts. planBody
// chooses the key it sends by the same test, so both must change together.
QString priceTextFor(const PlanForm& form) {
    if (form.months == 1) return form.monthlyPrice;
    if (form.months == 12) return form.annualPrice;
    return form.termPrice;
}

// An unfinished or unreadable price previews as 0; the refusal comes only from planBody.
qint64 previewCents(const PlanForm& form) { return priceCentsOf(priceTextFor(form)).value_or(0); }

namespace {

// An empty owner set means the limits are unknown and leaves the ids as they are; it does not mean
// that no gym is allowed.
QSet<QString> ownedGyms(QSet<QString> ids, const PlanForm& form) {
    if (!form.ownerGymIds.isEmpty()) ids.intersect(form.ownerGymIds);
    return ids;
}

}  // namespace

QStringList planGymIds(const PlanForm& form) { return sortedIds(ownedGyms(form.gymIds, form)); }

// An owner with one gym never sends the gym keys. A new plan sends them only for all gyms or for
// at least two chosen ones.
bool planSendsGyms(const PlanForm& form) {
    if (form.ownerGymCount <= 1) return false;
    const QSet<QString> ids = ownedGyms(form.gymIds, form);
    if (!form.editing) return form.allGyms || ids.size() > 1;
    // Both sides pass through the same filter, so a stored id outside the owner's gyms is no
    // change. With owned gyms a and b, stored {a, b, x} and chosen {a, b} compare equal and
    // nothing is sent.
    return form.allGyms != form.initialAllGyms || ids != ownedGyms(form.initialGymIds, form);
}

PlanBody planBody(const PlanForm& form) {
    PlanBody out;
    // The price is checked before anything is written, so a refused form returns priceError with
    // no keys in the body.
    const std::optional<qint64> cents = priceCentsOf(priceTextFor(form));
    if (!cents) {
        out.priceError = QStringLiteral("Inserisci un prezzo valido (es. 49,90)");
        return out;
    }
    QJsonObject& b = out.body;
    b.insert(QStringLiteral("name"), form.name);
    b.insert(QStringLiteral("description"), form.description);
    b.insert(QStringLiteral("duration_months"), form.months);
    // There are only two billing types: a 3-month plan also goes out as "annual". duration_months
    // holds the real length, which is why planCardValues reads it first.
    b.insert(QStringLiteral("billing_type"), form.months == 1 ? QStringLiteral("monthly") : QStringLiteral("annual"));
    b.insert(QStringLiteral("trial_period_days"), wholeNumber(form.trial).value_or(0));
    QJsonArray features;
    // Blank lines are dropped; the others are sent as typed, surrounding spaces included.
    for (const QString& line : form.features.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) features.append(line);
    b.insert(QStringLiteral("features"), features);
    // The key is sent even without a rate, as an explicit null, so an edit can go back to
    // inheriting.
    b.insert(QStringLiteral("iva_rate_percent"), form.vatRate ? QJsonValue(*form.vatRate) : QJsonValue(QJsonValue::Null));
    b.insert(QStringLiteral("iva_category"), form.vatCategory.trimmed());
    b.insert(QStringLiteral("access_scope"), form.accessScope.isEmpty() ? QStringLiteral("full") : form.accessScope);
    // Stored windows go back unchanged when the form says to keep them, whatever restrictHours
    // holds. Otherwise the form's windows go out, or an empty list when hours are not restricted.
    if (form.keepStoredWindows) b.insert(QStringLiteral("access_windows"), form.storedWindows);
    else b.insert(QStringLiteral("access_windows"), form.restrictHours ? form.windows : QJsonArray());
    if (planSendsGyms(form)) addGymKeys(b, form.allGyms, planGymIds(form));
    const double euros = money::eurosFromCents(*cents);
    // Exactly one price key is sent, matching the text priceTextFor read. "49,90" typed for a
    // 1-month plan travels as 4990 cents and leaves as monthly_price 49.9.
    if (form.months == 1) {
        b.insert(QStringLiteral("monthly_price"), euros);
    } else if (form.months == 12) {
        b.insert(QStringLiteral("annual_price"), euros);
        b.insert(QStringLiteral("installment_count"), form.instalments);
    } else {
        b.insert(QStringLiteral("term_price"), euros);
    }
    return out;
}

// --- offers ----------------------------------------------------------------------------

OfferCardState offerCardState(const QJsonObject& offer) {
    OfferCardState s;
    const QJsonValue active = offer.value(QLatin1String("is_active"));
    s.active = active.isBool() && active.toBool();
    const QJsonValue status = offer.value(QLatin1String("status"));
    // The stored status wins; only when it is missing or null does the is_active flag stand in, as
    // "active" or "draft".
    s.status = !status.isUndefined() && !status.isNull() ? json::textOf(status)
                                                         : (s.active ? QStringLiteral("active") : QStringLiteral("draft"));
    if (s.status == QLatin1String("active")) {
        s.pillLabel = QStringLiteral("Attiva");
        s.pillColor = kGreen;
    } else if (s.status == QLatin1String("scheduled")) {
        s.pillLabel = QStringLiteral("Programmata");
        s.pillColor = kGrey;
    } else if (s.status == QLatin1String("paused")) {
        s.pillLabel = QStringLiteral("In pausa");
        s.pillColor = kGrey;
    } else if (s.status == QLatin1String("expired")) {
        s.pillLabel = QStringLiteral("Scaduta");
        s.pillColor = kAmber;
    } else if (s.status == QLatin1String("ended")) {
        s.pillLabel = QStringLiteral("Esaurita");
        s.pillColor = kAmber;
    } else {
        // Reached by "draft" and by any status not listed above; the flag alone then picks the
        // pill.
        s.pillLabel = s.active ? QStringLiteral("Attiva") : QStringLiteral("Bozza");
        s.pillColor = s.active ? kGreen : kGrey;
    }
    // Tested before the flag: an expired offer whose is_active is still true gets "Riattiva", not
    // "Pausa".
    s.expired = s.status == QLatin1String("expired");
    if (s.expired) {
        s.actionLabel = QStringLiteral("Riattiva");
        s.actionColor = kGreen;
        s.actionRevives = true;
    } else if (s.active) {
        s.actionLabel = QStringLiteral("Pausa");
        s.actionColor = kYellow;
        s.actionPauses = true;
    } else {
        s.actionLabel = QStringLiteral("Attiva");
        s.actionColor = kGreen;
    }
    return s;
}

// A missing or null type counts as a percentage. The value is cut to a whole number, so 12.5 shows
// as "-12%", and a missing value as 0.
QString offerDiscountLabel(const QJsonObject& offer) {
    const QJsonValue type = offer.value(QLatin1String("discount_type"));
    const double value = numberOfValue(offer.value(QLatin1String("discount_value"))).value_or(0);
    const QString amount = QString::number(std::trunc(value), 'f', 0);
    const bool percent = type.isUndefined() || type.isNull() || type.toString() == QLatin1String("percent");
    return percent ? QString(QStringLiteral("-") + amount + QStringLiteral("%"))
                   : QString(QLatin1Char('-') + number_text::wholePrice(json::clampToInt64(std::trunc(value))));
}

QString offerHeaderPill(const QString& type, double value) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(value > 0)) return QString();
    const bool whole = std::floor(value) == value;
    if (type == QLatin1String("fixed"))
        return QLatin1Char('-') + (whole ? number_text::wholePrice(json::clampToInt64(value)) : number_text::priceOfEuros(value));
    // The decimal appears only when there is one: 20 gives "-20%" and 12.5 gives "-12.5%".
    return QStringLiteral("-") + (whole ? QString::number(value, 'f', 0) : QString::number(value, 'f', 1)) + QStringLiteral("%");
}

// Unreadable text gives 0, a value for which offerHeaderPill shows nothing. offerBody does not use
// this reading; it parses the text itself and reports an error.
double readDiscount(const QString& text) {
    bool ok = false;
    const double d = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

QString monthsText(int months) { return months == 1 ? QStringLiteral("1 mese") : QString::number(months) + QStringLiteral(" mesi"); }

QString offerDurationHint(const std::optional<QString>& planId, const QString& discountType,
                          std::optional<int> durationMonths, const QList<QJsonObject>& plans) {
    // The order matters: a fixed discount ignores the duration, and the discount's own duration
    // comes before the plan's.
    if (discountType == QLatin1String("fixed"))
        return QStringLiteral("Sconto fisso: applicato una volta sul primo pagamento del piano.");
    if (durationMonths)
        return QStringLiteral("Sconto attivo per ") + monthsText(*durationMonths) +
               QStringLiteral(" — definito alla creazione, non modificabile.");
    // Stays empty when no plan is chosen or none matches; the duration lookup below then finds
    // nothing and the general sentence is used.
    QJsonObject plan;
    if (planId)
        for (const QJsonObject& p : plans)
            if (json::textOf(p.value(QLatin1String("id"))) == *planId) {
                plan = p;
                break;
            }
    const std::optional<int> months = intOf(plan.value(QLatin1String("duration_months")));
    if (!months || *months <= 0) return QStringLiteral("Lo sconto copre l'intera durata del piano.");
    return QStringLiteral("Lo sconto copre l'intera durata del piano (") + monthsText(*months) + QStringLiteral(").");
}

// The last second of the day, so the chosen day still counts in full: 5 March 2026 gives
// "2026-03-05T23:59:59". The text carries no time zone.
QString expiryText(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T23:59:59"); }

// Counts from the given day: 5 March 2026 plus 30 days expires at the end of 4 April.
QString reviveExpiry(const QDate& localToday, int days) { return expiryText(localToday.addDays(days)); }

std::optional<QSet<QString>> reachableGyms(const QString& target, const std::optional<QString>& planId,
                                           const QList<QJsonObject>& plans, const std::optional<QString>& currentGym) {
    // None means there is no limit, which is not the same as an empty set. offerGymIds leaves the
    // choice alone for none and intersects with a set, so an empty set would remove every gym.
    if (target == QLatin1String("trainer") || !planId) return std::nullopt;
    QSet<QString> out;
    for (const QJsonObject& p : plans) {
        if (json::textOf(p.value(QLatin1String("id"))) != *planId) continue;
        for (const QJsonValue& id : p.value(QLatin1String("gym_ids")).toArray()) out.insert(json::textOf(id));
        break;
    }
    // The current gym is reachable even if the plan does not list it, or if the plan was not
    // found.
    if (currentGym) out.insert(*currentGym);
    return out;
}

QStringList offerGymIds(const OfferForm& form) {
    QSet<QString> ids = form.gymIds;
    if (form.reachable) ids.intersect(*form.reachable);
    return sortedIds(ids);
}

bool offerSendsGyms(const OfferForm& form) {
    if (form.ownerGymCount <= 1) return false;
    const QStringList ids = offerGymIds(form);
    if (!form.editing) return form.allGyms || ids.size() > 1;
    // The stored ids are compared unfiltered, unlike in planSendsGyms. With stored {a, b} and only
    // a reachable, {a} is to be sent, which differs, so the gym keys go out although the user
    // changed nothing.
    const QSet<QString> sent(ids.begin(), ids.end());
    return form.allGyms != form.initialAllGyms || sent != form.initialGymIds;
}

OfferBody offerBody(const OfferForm& form) {
    OfferBody out;
    // "mixed" sets both flags, so such an offer needs trainers and, when new, a plan too.
    const bool trainers = form.target == QLatin1String("trainer") || form.target == QLatin1String("mixed");
    const bool plan = form.target != QLatin1String("trainer");
    if (trainers && form.trainerIds.isEmpty()) {
        out.refusal = QStringLiteral("Seleziona almeno un trainer");
        return out;
    }
    // Only a new offer must have a plan. An edited one may lack it, and then plan_id is simply
    // left out of the body.
    if (!form.editing && plan && !form.planId) {
        out.refusal = QStringLiteral("Crea prima un piano di abbonamento");
        return out;
    }
    const QString valueText = form.discountValue.trimmed();
    double value = 0;
    if (!valueText.isEmpty()) {
        // Percentages are parsed as cents too, which gives them the same comma handling and limits
        // as prices: "12,5" becomes 1250 and then 12.5. Zero is accepted; empty text has its own
        // message.
        const std::optional<qint64> cents = money::centsFromText(valueText);
        if (!cents || *cents < 0) {
            out.discountError = QStringLiteral("Inserisci uno sconto valido (es. 20 o 12,5)");
            return out;
        }
        value = money::eurosFromCents(*cents);
    } else {
        out.discountError = QStringLiteral("Inserisci il valore dello sconto");
        return out;
    }
    QJsonObject& b = out.body;
    b.insert(QStringLiteral("title"), form.title);
    b.insert(QStringLiteral("description"), form.description);
    b.insert(QStringLiteral("discount_type"), form.discountType);
    b.insert(QStringLiteral("discount_value"), value);
    b.insert(QStringLiteral("coupon_code"), form.coupon.toUpper());
    if (plan && form.planId) b.insert(QStringLiteral("plan_id"), *form.planId);
    b.insert(QStringLiteral("offer_target"), form.target);
    b.insert(QStringLiteral("first_time_only"), form.firstTimeOnly);
    b.insert(QStringLiteral("publish_to_feed"), form.publish);
    // An edit sends the current state back, so saving does not switch the offer on or off. A new
    // offer is marked active only when it is published; otherwise the key is left out.
    if (form.editing) b.insert(QStringLiteral("is_active"), form.currentlyActive);
    else if (form.publish) b.insert(QStringLiteral("is_active"), true);
    QJsonArray list;
    // Ids still held by the form are ignored when the target has no trainers; the list is then
    // sent empty.
    if (trainers)
        for (const QString& id : form.trainerIds)
            list.append(QJsonObject{{QStringLiteral("trainer_id"), id}, {QStringLiteral("trainer_offering_id"), QJsonValue::Null}});
    b.insert(QStringLiteral("trainers"), list);
    // An empty limit is sent as null, whereas a typed 0 is sent as 0.
    const std::optional<int> max = form.maxRedemptions.trimmed().isEmpty() ? std::nullopt : wholeNumber(form.maxRedemptions);
    const std::optional<int> perUser = form.perUser.trimmed().isEmpty() ? std::nullopt : wholeNumber(form.perUser);
    b.insert(QStringLiteral("max_redemptions"), max ? QJsonValue(*max) : QJsonValue(QJsonValue::Null));
    b.insert(QStringLiteral("per_user_limit"), perUser ? QJsonValue(*perUser) : QJsonValue(QJsonValue::Null));
    b.insert(QStringLiteral("expires_at"), form.expiry ? QJsonValue(expiryText(*form.expiry)) : QJsonValue(QJsonValue::Null));
    if (offerSendsGyms(form)) addGymKeys(b, form.allGyms, offerGymIds(form));
    return out;
}

std::optional<QString> failedGymsText(const QJsonObject& answer) {
    QJsonArray entries = answer.value(QLatin1String("gyms_failed")).toArray();
    // Failures may stand at the top level, under "sharing", or in both. They are joined in that
    // order without removing duplicates, and a missing key reads as an empty list.
    for (const QJsonValue& e : answer.value(QLatin1String("sharing")).toObject().value(QLatin1String("gyms_failed")).toArray())
        entries.append(e);
    if (entries.isEmpty()) return std::nullopt;
    QStringList lines;
    for (const QJsonValue& e : entries) {
        if (!e.isObject()) continue;
        const QJsonObject o = e.toObject();
        lines.append(json::textOf(o.value(QLatin1String("gym"))) + QStringLiteral(": ") +
                     json::textOf(o.value(QLatin1String("detail"))));
    }
    return QStringLiteral("Non applicato in:\n") + lines.join(QLatin1Char('\n'));
}

// --- personal-training packs ------------------------------------------------------------

QString ptPackScopeLabel(const QJsonObject& pack, const QList<QJsonObject>& team) {
    const QJsonArray ids = pack.value(QLatin1String("trainer_ids")).toArray();
    // An empty or missing list means every trainer, not none.
    if (ids.isEmpty()) return QStringLiteral("Tutti i trainer");
    QStringList names;
    for (const QJsonValue& idValue : ids) {
        const QString id = json::textOf(idValue);
        QString name;
        for (const QJsonObject& m : team)
            if (json::textOf(m.value(QLatin1String("id"))) == id) {
                name = m.value(QLatin1String("username")).toString();
                break;
            }
        // An id not found in the team, or found without a username, still gets a generic name, so
        // the text has one entry per id.
        names.append(name.isEmpty() ? QStringLiteral("Trainer") : name);
    }
    return names.join(QStringLiteral(", "));
}

PtPackLines ptPackLines(const QJsonObject& pack, const QList<QJsonObject>& team) {
    PtPackLines l;
    l.name = pack.value(QLatin1String("name")).toString();
    const QJsonValue active = pack.value(QLatin1String("is_active"));
    // The opposite default to plans and offers: a pack is active unless is_active is a JSON false,
    // so a missing value counts as active.
    l.active = !(active.isBool() && !active.toBool());
    const int sessions = intOf(pack.value(QLatin1String("sessions"))).value_or(0);
    const qint64 price = centsOf(pack.value(QLatin1String("price")));
    const QJsonValue unitValue = pack.value(QLatin1String("unit_price"));
    // A stored unit price wins, even 0. Otherwise it is worked out and rounded: 35000 cents over
    // 12 sessions give 2917. Fewer than one session gives 0 and avoids the division.
    const qint64 unit = numberOfValue(unitValue) ? centsOf(unitValue) : (sessions < 1 ? 0 : std::llround(double(price) / sessions));
    l.figures = QString::number(sessions) + QStringLiteral(" sessioni · ") + eurText(price) + QStringLiteral(" · ") +
                eurText(unit) + QStringLiteral("/sessione");
    const std::optional<int> validity = intOf(pack.value(QLatin1String("validity_days")));
    // A missing validity and one below 1 day both read as no expiry.
    const QString validityText = !validity || *validity < 1 ? QStringLiteral("senza scadenza")
                                                            : QStringLiteral("valido %1 giorni").arg(*validity);
    l.detail = validityText + QStringLiteral(" · ") + ptPackScopeLabel(pack, team);
    l.sold = intOf(pack.value(QLatin1String("sold_count"))).value_or(0);
    l.soldLabel = l.sold == 1 ? QStringLiteral("venduto") : QStringLiteral("venduti");
    return l;
}

// Unreadable text becomes 0, which packUnitHint and ptPackInput both treat as not valid.
int packSessions(const QString& text) { return wholeNumber(text).value_or(0); }

QString packUnitHint(const QString& sessions, const QString& price) {
    const int n = packSessions(sessions);
    const std::optional<qint64> cents = priceCentsOf(price);
    // No hint until both fields hold positive values, which also keeps the division below from
    // meeting a zero. 10000 cents over 3 sessions then give 3333.
    if (n <= 0 || !cents || *cents <= 0) return QString();
    return eurText(std::llround(double(*cents) / n)) + QStringLiteral(" a sessione");
}

PtPackInput ptPackInput(const PtPackForm& form) {
    // The fields are filled even when the form is refused, with 0 for an unreadable price or
    // session count; they may be used only while error is not set.
    PtPackInput in;
    in.name = form.name.trimmed();
    in.sessions = packSessions(form.sessions);
    const std::optional<qint64> cents = priceCentsOf(form.price);
    in.priceCents = cents.value_or(0);
    const QString validity = form.validity.trimmed();
    std::optional<int> days;
    if (!validity.isEmpty()) days = wholeNumber(validity);
    // Only the first failure is reported, in the order name, sessions, price, validity. An empty
    // validity is allowed and leaves the days unset; a typed one must be a whole number from 1 up.
    if (in.name.isEmpty()) in.error = QStringLiteral("Inserisci un nome");
    else if (in.sessions <= 0) in.error = QStringLiteral("Le sessioni devono essere almeno 1");
    else if (!cents || *cents <= 0) in.error = QStringLiteral("Inserisci un prezzo valido");
    else if (!validity.isEmpty() && (!days || *days < 1)) in.error = QStringLiteral("Validità non valida (giorni interi, almeno 1)");
    in.validityDays = days;
    // Unset days alone cannot tell "never had a validity" from "remove it". This flag marks the
    // second case: an edited pack that had a validity and whose field is now empty.
    in.clearValidity = form.editing && form.hadValidity && validity.isEmpty();
    const QString description = form.description.trimmed();
    if (!description.isEmpty()) in.description = description;
    return in;
}

}  // namespace products
