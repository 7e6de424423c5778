// The front desk of the demo gyms on the fake backend: the members of each
// gym (Milano, Torino, the generated large gym), the desk each gym starts
// with and its small shared helpers, the other gyms' receptionists, and the
// registration of the desk's routes. The routes are in the parts:
// fake_desk_members (the members register, trainers, appointments),
// _entrances (check-ins, day passes), _documents (certificates, waivers,
// signing and photo sessions), _sports_cards (the sports body's cards),
// _sales (enrolment, plans, plan changes, training packs) and _shifts
// (transfers, the worker's shifts, rights).
#include "support/fake_desk_data.h"

#include "support/fake_desk_demo.h"
#include "support/fake_staff_roles.h"
#include "support/fake_waiver_templates.h"

#include "core/wall_clock.h"
#include "support/fake_demo_media.h"
#include "support/fake_desk_devices.h"
#include "support/fake_gym.h"
#include "support/fake_nutritionist_data.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTime>

#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>

namespace fake {

namespace desk_demo {

bool isDemoReception(const QString& username) {
    return username == kDemoStaff || username == QLatin1String("demo.staff.torino") || username == QLatin1String("demo.staff.bologna");
}

// The offset counts from the demo's current date and may be negative: day(-1) is yesterday, which
// is how the seeded requests stay recent whatever the date of the run.
QString day(int offset) { return core::currentDate().addDays(offset).toString(Qt::ISODate); }
QString clock(const QDateTime& t) { return t.time().toString(QStringLiteral("HH:mm")); }
QString u8(const char* text) { return QString::fromUtf8(text); }

QString fullName(const WorldMember& m) { return m.name(); }
QString usernameOf(const WorldMember& m) { return m.username; }

// A member's picture: the member's own, null for one without.
QJsonValue pictureOf(const WorldMember& m) { return m.picture.isEmpty() ? QJsonValue() : QJsonValue(m.picture); }

// The pointers lead into the world's own member list, so use them at once and do not hold them
// across a change to that list. The loop stops at whichever is smaller, the regular count or the
// list's size, and skips members who have left without moving the others.
QList<const WorldMember*> Desk::listed() const {
    QList<const WorldMember*> out;
    for (int i = 0; i < world->regularMembers && i < world->members.size(); ++i)
        if (!world->members.at(i).left) out.append(&world->members.at(i));
    return out;
}

// Filters by the member's flags, not by the position that listed() goes by. Someone who left, a
// guest or a day visitor gives nullptr just like an unknown id, so callers need one check only.
const WorldMember* Desk::seed(const QString& id) const {
    const WorldMember* m = world->member(id);
    if (!m || m->left || m->guest || m->dayVisitor) return nullptr;
    return m;
}

// seed() decides whether the desk serves this member. The second lookup is there because seed()
// hands out a const pointer and callers of this method want to write. The change lands in the
// shared world, not in a copy held by the desk.
WorldMember* Desk::memberToChange(const QString& id) { return seed(id) ? world->member(id) : nullptr; }

int Desk::placeOf(const WorldMember& m) const { return world->memberIndex(m.id) + 1; }

QDateTime addCheckin(Desk& desk, const WorldMember& m, const QDateTime& at) { return desk.world->addEntrance(m.id, at); }

// A day pass of today as the desk lists it.
QJsonObject dayPassEntry(const char* id, const QString& name, const QJsonValue& memberId, const char* optionId,
                         const char* optionName, const char* method, const QString& time) {
    // The name, the id and the option name each go out under two keys, and both must carry the
    // same value. A null member_id marks a visitor who is not a member. The option name is read as
    // UTF-8, while ids and the payment method are plain ASCII codes.
    return {{"id", QString::fromLatin1(id)},        {"day_pass_id", QString::fromLatin1(id)},
            {"name", name},                         {"member_name", name},
            {"member_id", memberId},               {"profile_picture", QJsonValue()},
            {"option_id", QString::fromLatin1(optionId)}, {"option_name", u8(optionName)},
            {"day_pass_option", u8(optionName)},   {"payment_method", QString::fromLatin1(method)},
            {"time", time}};
}

// Builds the desk's own state over a world that it shares and does not copy. For Milano it can
// also write to that world, by adding an entrance, so making a desk is not free of side effects.
// The enteredToday() check keeps a rebuilt desk from adding the entrance twice.
DeskPtr makeDesk(const std::shared_ptr<WorldGym>& world) {
    auto desk = std::make_shared<Desk>();
    desk->gymId = world->gymId;
    desk->gymName = world->gymName;
    desk->world = world;
    // Read once so that the passes below keep their distance from each other. At 10:00 they show
    // 09:05, 09:40 and 09:52.
    const QDateTime now = world->entrancesNow();
    // The other gyms start with empty lists of transfers, pack requests and day passes.
    if (desk->gymId == QLatin1String("g1")) {
        desk->transfers = {
            QJsonObject{{"id", "tr-31"},
                        {"client_id", "u-tr-31"},
                        {"client_name", "Irene Pellegrini"},
                        {"client_profile_picture", QJsonValue()},
                        {"from_gym", "Movara Fitness Torino"},
                        {"note", u8("Mi sono trasferita a Milano per lavoro, vorrei continuare qui.")},
                        {"requested_at", day(-1)}},
            QJsonObject{{"id", "tr-32"},
                        {"client_id", "u-tr-32"},
                        {"client_name", "Jacopo Sartori"},
                        {"client_profile_picture", QJsonValue()},
                        {"from_gym", "FitLab Monza"},
                        {"note", QString()},
                        {"requested_at", day(0)}}};
        // The client's name comes from the world, so it matches the member lists. An id the world
        // does not know gives an empty name, but the request is still listed.
        const auto packRequest = [&](const char* id, const char* memberId, const char* name, int sessions, double price, int ago) {
            const WorldMember* m = world->member(QString::fromLatin1(memberId));
            return QJsonObject{{"id", id}, {"client_name", m ? m->name() : QString()}, {"client_id", memberId},
                               {"name", name}, {"sessions_total", sessions}, {"price_paid", price}, {"requested_at", day(-ago)}};
        };
        desk->packRequests = {packRequest("ptr-41", "m-110", "Pacchetto 10 sessioni", 10, 450.0, 0),
                              packRequest("ptr-42", "m-101", "Pacchetto Prova 3", 3, 49.5, 1)};
        const WorldMember* tommaso = world->member(QStringLiteral("m-113"));
        desk->dayPasses = {dayPassEntry("dp-71", u8("Emma Ricciardi"), QJsonValue(), "dp-single", "Ingresso singolo", "cash",
                                        clock(now.addSecs(-60 * 55))),
                           dayPassEntry("dp-72", u8("Leonardo Pace"), QJsonValue(), "dp-course", "Ingresso + corso", "pos",
                                        clock(now.addSecs(-60 * 20)))};
        // A member who also bought a day pass: listed once, as the member.
        if (tommaso) {
            // The member id is what ties this pass to a person in the register. The two passes
            // above leave it null.
            desk->dayPasses.append(dayPassEntry("dp-73", tommaso->name(), QJsonValue(tommaso->id), "dp-single", "Ingresso singolo",
                                                "cash", clock(now.addSecs(-60 * 8))));
            // Back from his weeks away: the pass let him in this morning.
            if (!world->enteredToday(tommaso->id)) world->addEntrance(tommaso->id, now.addSecs(-60 * 8));
        }
    }
    return desk;
}

// The desks of each gym whose routes are in place (gone with its routes).
QHash<const FakeGym*, std::weak_ptr<Desks>>& desksOfGyms() {
    // Keyed by the gym's address. The weak pointers keep this map from prolonging the life of the
    // desks, so a found entry still has to be locked and tested before use.
    static QHash<const FakeGym*, std::weak_ptr<Desks>> all;
    return all;
}

// The order of the tests matters: the expiry date is read only after the missing, rejected and
// pending cases are out of the way. An expiry today leaves 0 days and reads "expiring", as does
// one in 30 days. With 31 days it is "valid", and yesterday's date gives -1, "expired".
QString certificateWord(const WorldMember& m) {
    if (m.certificate.isEmpty() || m.certificate == QLatin1String("rejected")) return QStringLiteral("missing");
    if (m.certificate == QLatin1String("pending")) return QStringLiteral("pending");
    const int daysLeft = int(core::currentDate().daysTo(m.certificateExpiry));
    if (daysLeft < 0) return QStringLiteral("expired");
    if (daysLeft <= 30) return QStringLiteral("expiring");
    return QStringLiteral("valid");
}

QString certState(const Desk&, const WorldMember& m) { return certificateWord(m); }

// Without a subscription the status and the end date go out as null, not as empty text or a stale
// date. The entrance and certificate state are worked out at each call, so the record follows
// changes in the world.
QJsonObject memberRecord(const Desk& desk, const WorldMember& m) {
    const bool subscribed = !m.subscription.isEmpty();
    return {{"id", m.id},
            {"name", fullName(m)},
            {"username", usernameOf(m)},
            {"email", m.email},
            {"profile_picture", pictureOf(m)},
            {"subscription_status", subscribed ? QJsonValue(m.subscription) : QJsonValue()},
            {"plan_name", m.planName(desk.world->plans)},
            {"subscription_end", subscribed ? QJsonValue(m.periodEnd.toString(Qt::ISODate)) : QJsonValue()},
            {"cert_state", certState(desk, m)},
            {"checked_in_today", desk.checkedIn(m.id)}};
}

QJsonArray members(const Desk& desk) {
    QJsonArray out;
    for (const WorldMember* m : desk.listed()) out.append(memberRecord(desk, *m));
    return out;
}

// The extra keys go in after "success", so an extra key of that name replaces the true set here.
Reply ok(const QJsonObject& extra) {
    QJsonObject body{{"success", true}};
    for (auto it = extra.begin(); it != extra.end(); ++it) body.insert(it.key(), it.value());
    return Reply::json(body);
}

}  // namespace desk_demo

// The user ids are fixed, so they are the same in each run. Each account holds exactly one gym,
// and Desks::of() falls back to it when a request carries no gym header.
void addDemoReceptions(FakeGym& gym) {
    const struct {
        const char* userId;
        const char* username;
        const char* first;
        const char* last;
        const char* gymId;
    } people[] = {{"c4e2a7d1-6f3b-4d8e-a519-2b7c0e9f3d07", "demo.staff.torino", "Sara", "Colombo", "g2"},
                  {"d8b1f5e3-2a6c-4e9d-b734-5c0a1e7f4b08", "demo.staff.bologna", "Giorgio", "Marchetti", "g3"}};
    for (const auto& p : people) {
        GymAccount a;
        a.userId = QString::fromLatin1(p.userId);
        a.username = QString::fromLatin1(p.username);
        a.password = QStringLiteral("demo1234");
        a.role = QStringLiteral("staff");
        a.firstName = QString::fromUtf8(p.first);
        a.lastName = QString::fromUtf8(p.last);
        // Built from the lower-cased first and last name, joined by a dot.
        a.email = a.firstName.toLower() + QLatin1Char('.') + a.lastName.toLower() + QStringLiteral("@example.com");
        a.gymIds = {QString::fromLatin1(p.gymId)};
        gym.addAccount(a);
    }
}

// Refuses unless a rule grants. The owner passes without a look at the rights, and roles other
// than staff stop before it. An area absent from the permissions reads as empty text, which is not
// "edit", so it is refused too.
bool staffMayEdit(const FakeGym& gym, const GymCall& call, const QString& area) {
    if (!call.account) return false;
    if (call.account->role == QLatin1String("owner")) return true;
    if (call.account->role != QLatin1String("staff")) return false;
    return desk_demo::myPermissions(gym, call).value("permissions").toObject().value(area).toString() == QLatin1String("edit");
}

void setLargeGymMembers(FakeGym& gym, int members) { gym.world().setLargeGym(members); }

// Works on a world of its own, with no fake gym and no routes. The temporary desk lives until the
// end of the return statement, long enough because the records are copied into the array.
QJsonArray largeGymDeskMembers(int total) {
    const std::shared_ptr<WorldGym> world =
        buildWorldGym(QStringLiteral("g1"), QStringLiteral("Movara Fitness Milano"), core::currentDateTime(), {}, total);
    return desk_demo::members(*desk_demo::makeDesk(world));
}

namespace desk_demo {

// certificateWord() folds a rejected certificate into "missing", so the rejected case is picked
// out first to keep the two apart. Day counts go negative once the date has passed: an expiry ten
// days ago gives -10. A 0 can mean today or no date at all, so read it together with the
// subscription or certificate word.
DeskDemoMember deskDemoMemberOf(const WorldGym& g, const WorldMember& m) {
    DeskDemoMember d;
    d.id = m.id;
    d.firstName = m.firstName;
    d.lastName = m.lastName;
    d.username = m.username;
    d.subscription = m.subscription;
    d.plan = m.planName(g.plans);
    d.planEndsInDays = m.subscription.isEmpty() ? 0 : int(g.today.daysTo(m.periodEnd));
    d.certificate = m.certificate == QLatin1String("rejected") ? QStringLiteral("rejected") : certificateWord(m);
    d.certificateExpiresInDays = m.certificateExpiry.isValid() ? int(g.today.daysTo(m.certificateExpiry)) : 0;
    d.waiverSigned = m.waiverSigned;
    return d;
}

}  // namespace desk_demo

// Reads the gym's shared world, so changes made through the routes show here. The gym id must be
// one the world can supply, since the result is used without a null check.
QList<DeskDemoMember> deskDemoMembers(FakeGym& gym, const QString& gymId) {
    QList<DeskDemoMember> out;
    const std::shared_ptr<WorldGym> g = gym.world().share(gymId);
    for (int i = 0; i < g->regularMembers; ++i)
        if (!g->members.at(i).left) out.append(desk_demo::deskDemoMemberOf(*g, g->members.at(i)));
    return out;
}

// Builds a separate world at each call, so nothing done to a running fake gym shows in it. The id
// doubles as the gym's name, which does no harm because the returned members carry no gym name.
QList<DeskDemoMember> deskDemoMembers(const QString& gymId) {
    const GymInfo info{gymId, gymId, std::nullopt};
    const std::shared_ptr<WorldGym> g = buildWorldGym(gymId, info.name, core::currentDateTime(), {});
    QList<DeskDemoMember> out;
    for (int i = 0; i < g->regularMembers; ++i) out.append(desk_demo::deskDemoMemberOf(*g, g->members.at(i)));
    return out;
}

// Needs the routes registered first. Without live desks for this gym the request is dropped
// silently.
void addDeskPackRequest(FakeGym& gym, const QString& gymId, const QJsonObject& request) {
    using namespace desk_demo;
    const std::shared_ptr<Desks> desks = desksOfGyms().value(&gym).lock();
    if (!desks) return;
    // A reference into the map, so that the assignment below stores the new desk. The rebuild
    // follows the same test as Desks::of(); otherwise the request could land on a desk that the
    // next call replaces.
    DeskPtr& desk = desks->byGym[gymId];
    if (!desk || desk->world != gym.world().share(gymId)) desk = makeDesk(gym.world().share(gymId));
    desk->packRequests.append(request);
}

// The first six families share one Desks object, so what one route changes the others see. The gym
// is kept as a plain pointer and must outlive the handlers that use it.
void addDeskAndPracticeDemoRoutes(FakeGym& gym) {
    using namespace desk_demo;
    const auto desks = std::make_shared<Desks>();
    desks->gym = &gym;
    // This entry is how addDeskPackRequest() finds the desks. Registering again for the same gym
    // replaces it.
    desksOfGyms().insert(&gym, desks);
    addMemberRoutes(gym, desks);
    addEntranceRoutes(gym, desks);
    addDocumentRoutes(gym, desks);
    addSportsCardRoutes(gym, desks);
    addSalesRoutes(gym, desks);
    addTransferAndShiftRoutes(gym, desks);
    addStaffRoleRoutes(gym);
    addWaiverTemplateRoutes(gym);
    addDeskDeviceRoutes(gym);
    addNutritionistDemoRoutes(gym);
}

}  // namespace fake
