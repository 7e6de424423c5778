/*
 * Builds a gym's plan list on the first request for it, keeps that list for the rest of the
 * process and answers the lookups from it. The searches by id, by name and by sale state walk the
 * same list in catalogue order. The two JSON writers then turn one plan into the shape a screen
 * reads, with cents turned into euros on the way out.
 */
#include "support/fake_plan_catalogue.h"

#include <QHash>

namespace fake {

namespace plan_catalogue_detail {

// Ids carry the gym's prefix, so the same plan has a different id in each gym, such as
// "g1-plan-open-1m". The rows fill CataloguePlan by position: the two flags after the scope are
// morningOnly and then active, and swapping them would still compile.
QList<CataloguePlan> buildCatalogue(const QString& gymId) {
    const QString p = gymId + QStringLiteral("-plan-");
    QList<CataloguePlan> plans{
        {p + "open-1m", "Open mensile", "Sala pesi e tutti i corsi, senza vincoli", 1, 4900,
         {"Accesso illimitato", "Tutti i corsi di gruppo", "Scheda con un trainer al mese"}, "full", false, true, 0},
        {p + "open-3m", "Open trimestrale", "Tre mesi di sala e corsi", 3, 13500,
         {"Accesso illimitato", "Tutti i corsi di gruppo", "Check-up iniziale"}, "full", false, true, 0},
        {p + "open-6m", "Open semestrale", "Sei mesi al prezzo di cinque", 6, 24900,
         {"Accesso illimitato", "Tutti i corsi di gruppo", "2 sessioni con un personal trainer"}, "full", false, true, 0},
        {p + "open-12m", "Open annuale", "Il più conveniente: tutto l'anno, anche a rate", 12, 44900,
         {"Accesso illimitato", "Tutti i corsi di gruppo", "Consulenza nutrizionale inclusa", "Asciugamano incluso"},
         "full", false, true, 7},
        {p + "corsi-1m", "Solo corsi", "Corsi di gruppo senza sala pesi", 1, 3900,
         {"Tutti i corsi di gruppo", "Prenotazione dall'app"}, "corsi_only", false, true, 0},
        {p + "mattina-1m", "Mattina", "Dal lunedì al venerdì fino alle 13:00", 1, 3500,
         {"Sala pesi 06:30–13:00", "Corsi del mattino"}, "full", true, true, 0},
        {p + "estate-2025", "Promo estate 2025", "Giugno–agosto a prezzo bloccato", 3, 9900, {"Accesso illimitato"},
         "full", false, false, 0},
        {p + "studenti-1m", "Studenti mensile", "Under 26 con tessera universitaria", 1, 3900,
         {"Accesso illimitato", "Tutti i corsi di gruppo"}, "full", false, true, 0},
        {p + "carnet-10", "Carnet 10 ingressi", "Dieci ingressi entro quattro mesi", 4, 9000,
         {"10 ingressi in sala o ai corsi"}, "full", false, true, 0},
    };
    // Removal goes by position, counted from 0: "mattina-1m" is the sixth row. A row added or
    // moved above it needs a new index here.
    if (gymId != QLatin1String("g1")) plans.removeAt(5);  // the smaller gyms sell no morning plan
    return plans;
}

const QList<CataloguePlan>& catalogueOf(const QString& gymId) {
    // Built once per gym and never changed: the references stay valid.
    static QHash<QString, QList<CataloguePlan>> built;
    auto it = built.find(gymId);
    // An id not met before gets a catalogue too, so no gym id comes back with an empty list.
    if (it == built.end()) it = built.insert(gymId, buildCatalogue(gymId));
    return *it;
}

}  // namespace plan_catalogue_detail

QString CataloguePlan::billingInterval() const {
    switch (months) {
    case 1: return QStringLiteral("month");
    case 3: return QStringLiteral("quarter");
    case 12: return QStringLiteral("year");
    // The terms of 4 and 6 months end here, and memberPlanJson then leaves "billing_interval" out.
    default: return {};
    }
}

QList<CataloguePlan> gymPlanCatalogue(const QString& gymId) { return plan_catalogue_detail::catalogueOf(gymId); }

QList<CataloguePlan> gymPlansOnSale(const QString& gymId) {
    QList<CataloguePlan> out;
    for (const CataloguePlan& p : plan_catalogue_detail::catalogueOf(gymId))
        if (p.active) out.append(p);
    return out;
}

const CataloguePlan* gymPlanById(const QString& gymId, const QString& id) {
    // Plans withdrawn from sale are found as well, so an old subscription can still be resolved.
    for (const CataloguePlan& p : plan_catalogue_detail::catalogueOf(gymId))
        if (p.id == id) return &p;
    return nullptr;
}

const CataloguePlan* gymPlanByName(const QString& gymId, const QString& name) {
    for (const CataloguePlan& p : plan_catalogue_detail::catalogueOf(gymId))
        if (p.name == name) return &p;
    return nullptr;
}

QJsonObject deskPlanJson(const CataloguePlan& plan) {
    // The yearly plan, for example, gives a price of 449.0 and 365 days, and the four-month carnet
    // 90.0 and 120 days.
    return {{"id", plan.id},
            {"name", plan.name},
            {"price", plan.priceEuros()},
            {"duration_days", plan.durationDays()},
            {"duration_months", plan.months},
            {"description", plan.description},
            {"is_active", plan.active}};
}

QJsonObject memberPlanJson(const CataloguePlan& plan) {
    QJsonObject out{{"id", plan.id},         {"name", plan.name},         {"price", plan.priceEuros()},
                    {"duration_months", plan.months}, {"currency", "eur"}};
    if (const QString interval = plan.billingInterval(); !interval.isEmpty()) out.insert("billing_interval", interval);
    return out;
}

}  // namespace fake
