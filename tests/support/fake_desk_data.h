#pragma once
// The front desk and the nutrition practice of the demo gyms on the fake
// backend: each gym's members (with subscriptions, certificates close to
// their expiry and today's check-ins), trainers, appointments, plans,
// documents, membership cards, transfers, invites, day passes and turnstiles,
// the demo staff member's rights and shifts, and the demo nutritionist's
// clients, diet plans, agenda, availability and notes. Check-ins, certificate
// decisions, transfers, invites, shift requests and the nutritionist's plans
// change as the desk acts on them.

#include "support/fake_gym_world.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace fake {

class FakeGym;

// One member of a demo gym's desk, as the desk's lists show it.
struct DeskDemoMember {
    QString id;
    QString firstName;
    QString lastName;
    QString username;
    QString subscription;  // "" without a subscription
    QString plan;
    int planEndsInDays = 0;
    QString certificate;  // "valid", "expiring", "expired", "pending", "rejected", "missing"
    int certificateExpiresInDays = 0;
    bool waiverSigned = false;
};
// The members the desk of a demo gym lists, in its order: the gym's regular
// members in the demo world (the named ones first). With a fake gym: its
// world as it stands; without: the gym as a fresh backend starts it.
QList<DeskDemoMember> deskDemoMembers(FakeGym& gym, const QString& gymId);
QList<DeskDemoMember> deskDemoMembers(const QString& gymId);
// The large gym: Milano's members in every list (the desk's, the CRM's, the
// gym page's, the invitations'), a year of its payments, its month of
// lessons (the program's "--large-gym"; benchmarks; the soak). 0: the
// demo's own size. Set before Milano is first asked for.
void setLargeGymMembers(FakeGym& gym, int members);
// GET "/api/staff/members" of the Milano desk of a large gym of `total`
// members, as a fresh desk answers it.
QJsonArray largeGymDeskMembers(int total);

struct GymCall;

// Whether the caller may change things in a rights area ("payments",
// "sales", …): the owner always; a staff member when the rights
// "/api/staff/my-permissions" gives them hold "edit" for it (the owner's
// roles, else the demo's defaults); anyone else never.
bool staffMayEdit(const FakeGym& gym, const GymCall& call, const QString& area);

// The receptionists of the other demo gyms, with the demo password and the
// Milano desk's reception rights: "demo.staff.torino" (Sara Colombo,
// Movara Fitness Torino) and "demo.staff.bologna" (Giorgio Marchetti,
// Movara Fitness Bologna). The demo program adds them (each gym has its own
// desk and printer); tests keep to demo.staff.
void addDemoReceptions(FakeGym& gym);

// A personal-training pack request waiting at the gym's desk for its cash
// ({"id", "client_id", "client_name", "name", "sessions_total",
// "price_paid", "requested_at"}), as a member's request puts it there.
void addDeskPackRequest(FakeGym& gym, const QString& gymId, const QJsonObject& request);

// Registers the desk's ("/api/staff/…", "/api/kiosk/…", "/api/terminal/…",
// "/api/owner/staff-roles") and the nutritionist's routes on gym.
void addDeskAndPracticeDemoRoutes(FakeGym& gym);

}  // namespace fake
