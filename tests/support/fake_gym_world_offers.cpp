// The offers of the demo world: what the owner defines for each gym (a
// friend's discount, early renewal, students, the past Black Friday, a first
// PT session, New Year's open day, spring, welcome back, loyalty, a company
// agreement), which the owner's console, the desk's enrolment and renewals,
// the consultations and the automations all read, and how an offer takes its
// part off a price.
#include "support/fake_gym_world.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

namespace fake {

namespace world_offers {

// An ISO date with the last second of that day and no zone suffix: 9 March 2025 gives
// "2025-03-09T23:59:59". An invalid date would leave just the time part, so pass a valid one.
QString offerEndOfDay(const QDate& d) { return d.toString(Qt::ISODate) + QStringLiteral("T23:59:59"); }

}  // namespace world_offers

using world_offers::offerEndOfDay;

// Builds the list afresh from the gym's id, name, day, team and plans, so those must be filled in
// before the call; g.offers is not read. Ids are the gym's id, "-offer-" and a fixed suffix, which
// keeps them the same from run to run and apart between gyms.
QList<QJsonObject> worldOffers(const WorldGym& g) {
    const QString o = g.gymId + QStringLiteral("-offer-");
    // Counted from the world's own day, so these offers stay open whenever the tests run.
    // addMonths stops at the month's end: 31 December gives the last day of February.
    const QString inTwoMonths = offerEndOfDay(g.today.addMonths(2));
    // first() may not be called on an empty list, hence the test; a gym without a team gets an
    // empty id.
    const QString trainer = g.team.isEmpty() ? QString() : g.team.first().id;
    // Without a trainer the array stays empty rather than holding an entry with an empty id.
    const QJsonArray withTrainer = trainer.isEmpty() ? QJsonArray()
                                                     : QJsonArray{QJsonObject{{"trainer_id", trainer}, {"trainer_offering_id", QJsonValue::Null}}};
    const QJsonArray here{g.gymName};
    // plans.value(n) gives a default plan when the gym has fewer plans, so plan_id is then that
    // plan's id as a string, not null, and applicableOffers still compares it. The Black Friday
    // expiry is the latest 30 November before the current month: on 5 December 2025 it is 30
    // November 2025, on 10 June 2025 it is 30 November 2024. status and is_active are set
    // separately: the scheduled and the ended offer both have is_active true.
    QList<QJsonObject> offers{
        QJsonObject{{"id", QString(o + "amico")}, {"title", "Porta un amico"}, {"description", "Il tuo amico si iscrive, voi due risparmiate il 20%"},
                    {"discount_type", "percent"}, {"discount_value", 20}, {"coupon_code", "AMICO20"}, {"plan_id", g.plans.value(0).id},
                    {"offer_target", "plan"}, {"status", "active"}, {"first_time_only", true}, {"publish_to_feed", true}, {"is_active", true},
                    {"trainers", QJsonArray()}, {"max_redemptions", 100}, {"per_user_limit", 1}, {"expires_at", inTwoMonths},
                    {"discount_duration_months", 1}, {"redemptions_count", 23}, {"gym_ids", QJsonArray{g.gymId}}, {"gym_names", here},
                    {"all_gyms", false}},
        QJsonObject{{"id", QString(o + "rinnovo")}, {"title", "Rinnovo anticipato"}, {"description", "Rinnova l'annuale prima della scadenza: 30 € di sconto"},
                    {"discount_type", "fixed"}, {"discount_value", 30}, {"coupon_code", "RINNOVO30"},
                    {"plan_id", g.plans.value(3).id}, {"offer_target", "plan"}, {"status", "paused"}, {"first_time_only", false},
                    {"publish_to_feed", false}, {"is_active", false}, {"trainers", QJsonArray()}, {"max_redemptions", QJsonValue::Null},
                    {"per_user_limit", 1}, {"expires_at", QJsonValue::Null}, {"redemptions_count", 9},
                    {"gym_ids", QJsonArray{g.gymId}}, {"gym_names", here}, {"all_gyms", false}},
        QJsonObject{{"id", QString(o + "studenti")}, {"title", "Studenti universitari"}, {"description", "Con il libretto universitario, -10% sul piano e sulle sessioni PT"},
                    {"discount_type", "percent"}, {"discount_value", 10}, {"coupon_code", "STUDENTI10"}, {"plan_id", g.plans.value(0).id},
                    {"offer_target", "mixed"}, {"status", "active"}, {"first_time_only", false}, {"publish_to_feed", true}, {"is_active", true},
                    {"trainers", withTrainer}, {"max_redemptions", QJsonValue::Null}, {"per_user_limit", 12},
                    {"expires_at", QJsonValue::Null}, {"redemptions_count", 41}, {"gym_ids", QJsonArray{g.gymId}}, {"gym_names", here},
                    {"all_gyms", false}},
        QJsonObject{{"id", QString(o + "blackfriday")}, {"title", "Black Friday"}, {"description", "Annuale a 349 € per chi si iscrive entro domenica"},
                    {"discount_type", "fixed"}, {"discount_value", 100}, {"coupon_code", "BLACK100"}, {"plan_id", g.plans.value(3).id},
                    {"offer_target", "plan"}, {"status", "expired"}, {"first_time_only", true}, {"publish_to_feed", true}, {"is_active", false},
                    {"trainers", QJsonArray()}, {"max_redemptions", 50}, {"per_user_limit", 1},
                    {"expires_at", offerEndOfDay(QDate(g.today.year() - (g.today.month() < 12 ? 1 : 0), 11, 30))}, {"redemptions_count", 31},
                    {"gym_ids", QJsonArray{g.gymId}}, {"gym_names", here}, {"all_gyms", false}},
        QJsonObject{{"id", QString(o + "pt-prova")}, {"title", "Prima sessione PT"}, {"description", "La prima sessione con il trainer a metà prezzo"},
                    {"discount_type", "percent"}, {"discount_value", 50}, {"coupon_code", ""}, {"plan_id", QJsonValue::Null},
                    {"offer_target", "trainer"}, {"status", "scheduled"}, {"first_time_only", true}, {"publish_to_feed", false}, {"is_active", true},
                    {"trainers", withTrainer}, {"max_redemptions", 30}, {"per_user_limit", 1}, {"expires_at", inTwoMonths},
                    {"redemptions_count", 0}, {"gym_ids", QJsonArray{g.gymId}}, {"gym_names", here}, {"all_gyms", false}},
        QJsonObject{{"id", QString(o + "capodanno")}, {"title", "Open Day di Capodanno"}, {"description", "I primi 20 iscritti a -25€"},
                    {"discount_type", "fixed"}, {"discount_value", 25}, {"coupon_code", "NEWYEAR25"}, {"plan_id", g.plans.value(0).id},
                    {"offer_target", "plan"}, {"status", "ended"}, {"first_time_only", true}, {"publish_to_feed", false}, {"is_active", true},
                    {"trainers", QJsonArray()}, {"max_redemptions", 20}, {"per_user_limit", 1}, {"expires_at", inTwoMonths},
                    {"redemptions_count", 20}, {"gym_ids", QJsonArray{g.gymId}}, {"gym_names", here}, {"all_gyms", false}},
    };
    // The desk's offers beside the owner's: a spring discount on the quarterly
    // plan for everyone, and for members renewing a welcome back and a loyalty discount.
    offers.append(QJsonObject{{"id", QString(o + "primavera")}, {"title", "Primavera in forma"}, {"description", "Tre mesi di sala e corsi al 10% in meno"},
                              {"discount_type", "percent"}, {"discount_value", 10}, {"coupon_code", ""},
                              {"plan_id", g.plans.size() > 1 ? QJsonValue(g.plans.at(1).id) : QJsonValue::Null}, {"offer_target", "mixed"},
                              {"status", "active"}, {"first_time_only", false}, {"publish_to_feed", false}, {"is_active", true},
                              {"trainers", QJsonArray()}, {"max_redemptions", QJsonValue::Null}, {"per_user_limit", 1},
                              {"expires_at", inTwoMonths}, {"redemptions_count", 12}, {"gym_ids", QJsonArray{g.gymId}},
                              {"gym_names", here}, {"all_gyms", false}});
    // A null plan_id leaves the offer open to every plan, and the "renewal" target keeps it from
    // new members. This is the one offer that carries requires_approval.
    offers.append(QJsonObject{{"id", QString(o + "bentornato")}, {"title", "Bentornato in palestra"},
                              {"description", "Per chi torna dopo una pausa: 15% sul rinnovo"}, {"discount_type", "percent"},
                              {"discount_value", 15}, {"coupon_code", ""}, {"plan_id", QJsonValue::Null}, {"offer_target", "renewal"},
                              {"status", "active"}, {"first_time_only", false}, {"publish_to_feed", false}, {"is_active", true},
                              {"trainers", QJsonArray()}, {"max_redemptions", QJsonValue::Null}, {"per_user_limit", 1},
                              {"expires_at", QJsonValue::Null}, {"redemptions_count", 6}, {"gym_ids", QJsonArray{g.gymId}},
                              {"gym_names", here}, {"all_gyms", false}, {"requires_approval", true}});
    // min_price is in euros while plan prices are in cents, and the bound itself is excluded: a
    // plan at 30,00 € does not get this offer, one at 30,01 € does.
    offers.append(QJsonObject{{"id", QString(o + "fedelta")}, {"title", QString::fromUtf8("Fedeltà")},
                              {"description", QString::fromUtf8("7,50 € in meno sul rinnovo dei piani da più di 30 €")}, {"discount_type", "fixed"},
                              {"discount_value", 7.5}, {"coupon_code", "FEDELE7"}, {"plan_id", QJsonValue::Null}, {"offer_target", "renewal"},
                              {"status", "active"}, {"first_time_only", false}, {"publish_to_feed", false}, {"is_active", true},
                              {"trainers", QJsonArray()}, {"max_redemptions", QJsonValue::Null}, {"per_user_limit", 12},
                              {"expires_at", QJsonValue::Null}, {"redemptions_count", 18}, {"gym_ids", QJsonArray{g.gymId}},
                              {"gym_names", here}, {"all_gyms", false}, {"min_price", 30}});
    // For the staff of the companies the gym has an agreement with: 5 € off the first enrolment, whatever the plan.
    offers.append(QJsonObject{{"id", QString(o + "convenzione")}, {"title", "Convenzione aziendale"},
                              {"description", QString::fromUtf8("Per i dipendenti delle aziende convenzionate: 5 € in meno sull'iscrizione")},
                              {"discount_type", "fixed"}, {"discount_value", 5}, {"coupon_code", "AZIENDA5"}, {"plan_id", QJsonValue::Null},
                              {"offer_target", "plan"}, {"status", "active"}, {"first_time_only", true}, {"publish_to_feed", false},
                              {"is_active", true}, {"trainers", QJsonArray()}, {"max_redemptions", QJsonValue::Null}, {"per_user_limit", 1},
                              {"expires_at", QJsonValue::Null}, {"redemptions_count", 4}, {"gym_ids", QJsonArray{g.gymId}},
                              {"gym_names", here}, {"all_gyms", false}});
    // The order matters to readers of the list, since applicableOffers keeps it.
    return offers;
}

// Any type other than "percent" is worded as an amount in euros, and a missing value reads as 0.
QString offerDiscountText(const QJsonObject& offer) {
    // The locale is fixed so that the decimal comma does not depend on the machine's settings.
    const QLocale it(QLocale::Italian, QLocale::Italy);
    const double v = offer.value("discount_value").toDouble();
    // Up to four significant digits without trailing zeros: 20 gives "-20%", 12.5 gives "-12,5%".
    // Amounts in euros keep two decimals instead: 7.5 gives "-7,50 €".
    if (offer.value("discount_type").toString() == QLatin1String("percent")) return QStringLiteral("-%1%").arg(it.toString(v, 'g', 4));
    return QStringLiteral("-%1 €").arg(it.toString(v, 'f', 2));
}

// Takes and returns whole cents, while a fixed discount_value is in euros. Neither branch goes
// below zero, so a discount larger than the price makes it free.
qint64 offerDiscountedCents(const QJsonObject& offer, qint64 priceCents) {
    const double v = offer.value("discount_value").toDouble();
    // Rounded once, at the end, with halves going up: 10% off 4995 is 4495.5, which becomes 4496.
    if (offer.value("discount_type").toString() == QLatin1String("percent"))
        return std::max<qint64>(0, std::llround(double(priceCents) * (100 - v) / 100));
    // The discount is rounded to cents before it is subtracted: 7.5 becomes 750, so 3500 becomes
    // 2750, and 5 € off a price of 300 cents gives 0.
    return std::max<qint64>(0, priceCents - std::llround(v * 100));
}

// Filters g.offers, so that list must be set first; the result holds copies in the same order.
// With the offers of worldOffers and the first plan at 50 €, a new member gets the friend's, the
// student and the company offer; a renewing member gets the student, the welcome back and the
// loyalty offer.
QList<QJsonObject> applicableOffers(const WorldGym& g, const CataloguePlan& plan, bool newMember) {
    QList<QJsonObject> out;
    for (const QJsonObject& o : g.offers) {
        // Both are needed: is_active alone would let the scheduled and the ended offer through.
        // The choice goes by these two, not by expires_at or the redemption counts.
        if (o.value("status").toString() != QLatin1String("active") || !o.value("is_active").toBool()) continue;
        const QString target = o.value("offer_target").toString();
        // An offer on the trainer alone does not touch a plan's price; "mixed" ones cover the plan
        // too and stay.
        if (target == QLatin1String("trainer")) continue;
        if (target == QLatin1String("renewal") && newMember) continue;
        if (o.value("first_time_only").toBool() && !newMember) continue;
        // Null or absent means any plan. An empty string still counts as an id and matches only a
        // plan whose id is empty.
        if (o.value("plan_id").isString() && o.value("plan_id").toString() != plan.id) continue;
        // An absent min_price reads as 0, so a plan priced at 0 gets no offers at all.
        if (o.value("min_price").toDouble() * 100 >= double(plan.priceCents)) continue;
        out.append(o);
    }
    return out;
}

}  // namespace fake
