#pragma once
// The plans a demo gym sells, one record per plan: the owner's plan cards,
// the desk's enrolment and renewal, the client's gym page and subscription,
// the invitations and the member record all read their names, terms and
// prices from here, so a plan costs the same on every screen.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace fake {

struct CataloguePlan {
    QString id;
    QString name;
    QString description;
    int months = 1;
    qint64 priceCents = 0;  // the price of the whole term
    QStringList features;
    QString accessScope = QStringLiteral("full");  // "full", "corsi_only", "sala_pesi_only"
    bool morningOnly = false;                      // access 06:30-13:00 on weekdays
    bool active = true;
    int trialDays = 0;

    // The term in days as the desk sells it (a year is 365 days, a month 30).
    int durationDays() const { return months == 12 ? 365 : months * 30; }
    double priceEuros() const { return double(priceCents) / 100.0; }
    // "month", "quarter" or "year" for the terms that have a billing
    // interval of their own; empty for the others (they give their months).
    QString billingInterval() const;
};

// The catalogue of a gym: "g1" is the big gym in Milano; every other gym
// sells the same plans but the morning one. Inactive plans stay in the list.
QList<CataloguePlan> gymPlanCatalogue(const QString& gymId);
// The active plans only, in catalogue order.
QList<CataloguePlan> gymPlansOnSale(const QString& gymId);
// One plan by id, or by its exact name; nullptr when the gym has none.
const CataloguePlan* gymPlanById(const QString& gymId, const QString& id);
const CataloguePlan* gymPlanByName(const QString& gymId, const QString& name);

// The plan as the desk's plan list writes it (price in euros, duration in days).
QJsonObject deskPlanJson(const CataloguePlan& plan);
// The plan as the client's gym page writes it (price in euros, billing interval).
QJsonObject memberPlanJson(const CataloguePlan& plan);

}  // namespace fake
