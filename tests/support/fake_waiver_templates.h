#pragma once
// The gym's three waiver texts behind the fake backend. GET
// "/api/owner/waiver-templates" maps "adult", "minor" and "day" to
// {"is_custom", "version", "updated_at", "text"}; PUT
// "/api/owner/waiver-templates/<kind>" {"text"} saves the gym's own text
// (the version grows by one, "updated_at" is now) and {"reset": true} goes
// back to the platform's text. Owners only; an unknown kind is 404. The demo
// gym has its own adults' text (version 3) and the default for the others.

#include <QJsonObject>
#include <QString>

namespace fake {

class FakeGym;

void addWaiverTemplateRoutes(FakeGym& gym);
// Replaces the status of one kind (tests).
void setWaiverTemplateStatus(FakeGym& gym, const QString& kind, const QJsonObject& status);

}  // namespace fake
