#pragma once
// The last zone of the owner dashboard, "Automazione": the gym's automated
// client messages with an on/off switch, delete and edit ("Modelli
// Messaggi", "+ Crea" opens the builder), and the log card with two pages,
// the messages sent ("Automazioni") and the gym's recent events ("Eventi").
// A log page builds its rows as they are scrolled into view: the ones that
// fill the page and half a page more come with the zone, a page more each
// time the list is scrolled to less than half a page from its end.
//
// The lists come from the dashboard bundle ("templates", "message_log",
// "activity_feed"); the zone keeps its own copy of the templates so that a
// switch or a delete shows at once and is put back when the request fails
// ("Errore: " toast). One switch request per automation at a time: its
// switch is disabled until the answer. Every change that went through
// reloads the bundle.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class OwnerDashboardContext;
class QWidget;

namespace automation_zone {

// The templates the zone shows now (the bundle's, with the changes made
// since it was loaded).
QList<QJsonObject> templates(OwnerDashboardContext& ctx);
// Whether the switch of an automation waits for its answer.
bool toggleBusy(OwnerDashboardContext& ctx, const QString& id);
int activityPage(OwnerDashboardContext& ctx);
void swipeActivityPage(OwnerDashboardContext& ctx, int step);

QCoro::Task<void> toggleTemplate(OwnerDashboardContext& ctx, QString id);
QCoro::Task<void> deleteTemplate(OwnerDashboardContext& ctx, QString id);
// Pushes the builder (on a record or new, with its tour or not) and reloads
// the dashboard after a save.
QCoro::Task<void> openBuilder(OwnerDashboardContext& ctx, std::optional<QJsonObject> tmpl, bool runTour);
// "+ Crea": with the zone's coach mark shown, the mark goes and the builder
// opens with its tour (the dashboard reloads when it closes, saved or not).
QCoro::Task<void> openBuilderFromCoach(OwnerDashboardContext& ctx);

QWidget* buildAutomationZone(OwnerDashboardContext& ctx);

}  // namespace automation_zone
