#pragma once
// The demo owner's gym as data: the gym of the demo world (fake_gym_world.h)
// under the names the owner's fakes use. A fake gym's routes read
// FakeGym::world(); buildOwnerDemoGym makes the same gym on its own (the
// sample files, the tests of the generator). Money is kept in integer
// cents; the bundles turn it into euros only when they are written.

#include "support/fake_gym_world.h"
#include "support/fake_plan_catalogue.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

namespace fake {

struct GymAccount;

// The gym's plans are the catalogue's (fake_plan_catalogue.h).
using OwnerDemoPlan = CataloguePlan;
using OwnerDemoMember = WorldMember;
using OwnerDemoTeamMember = WorldStaff;
using OwnerDemoGym = WorldGym;

// The demo data of one gym ("g1": the big one in Milano, 284 members; any
// other id: a smaller gym), as of `now`, outside any fake gym. The accounts
// join in: the gym's trainers, nutritionists and staff as the team, its
// clients as members.
std::shared_ptr<const OwnerDemoGym> buildOwnerDemoGym(const QString& gymId, const QString& gymName,
                                                      const QDateTime& now, const QList<GymAccount>& accounts);

// A one-page receipt PDF of text lines (Helvetica, no compression) on a page
// of width × height points; characters beyond ASCII become "?" ("€": "EUR").
QByteArray receiptPdfBytes(const QList<QString>& lines, int width, int height);

}  // namespace fake
