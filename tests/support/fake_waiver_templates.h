#pragma once
// Each gym's three waiver texts behind the fake backend (the gym of
// "X-Gym-Id", else the gym identity signed in, else the caller's first gym). GET
// "/api/owner/waiver-templates" maps "adult", "minor" and "day" to
// {"is_custom", "version", "updated_at", "text"}; PUT
// "/api/owner/waiver-templates/<kind>" {"text"} saves the gym's own text
// (the version grows by one, "updated_at" is now) and {"reset": true} goes
// back to the platform's text. Owners only; an unknown kind is 404. Milano
// (g1) has its own adults' text (version 3); every other text of every gym
// is the platform's.

#include <QJsonObject>
#include <QString>

namespace fake {

class FakeGym;

void addWaiverTemplateRoutes(FakeGym& gym);
// Replaces the status of one kind of one gym (tests, demo data).
void setWaiverTemplateStatus(FakeGym& gym, const QString& kind, const QJsonObject& status, const QString& gymId = QStringLiteral("g1"));

}  // namespace fake
