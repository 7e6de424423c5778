#pragma once
// The spaces screen's reads on the fake backend: the owner's facilities of
// one activity type ("/api/owner/facilities/:typeId", with the changes the
// facility editor and the workspace saved, without deleted ones), and the
// rules and descriptions the demo gyms' spaces carry: Milano's pool open
// only to the "Open" plans, its padel courts at 24 € a turn and free with two
// plans (one court keeps its plan list as JSON text), a closed weekly row of
// its weights room; for the member, a sauna kept for one plan and plans with
// their billing period and features.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace fake {

class FakeGym;

// After the gym editor and facilities calendar routes, which it reads and wraps.
void addSpacesRoutes(FakeGym& gym);

// The description and plan rules of an owner's demo facility (by its id and its gym's plan ids prefix).
void addSpaceRules(QJsonObject& facility, const QString& gymId);
// The weekly rows of a demo facility with the closed row the backend keeps for it.
QJsonArray withClosedSpaceRow(const QString& facilityId, QJsonArray week);
// The keys the member's spaces read: plan rules, prices, a description.
void addMemberSpaceKeys(QJsonObject& facility);

}  // namespace fake
