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

QString day(int offset) { return core::currentDate().addDays(offset).toString(Qt::ISODate); }
QString clock(const QDateTime& t) { return t.time().toString(QStringLiteral("HH:mm")); }
QString u8(const char* text) { return QString::fromUtf8(text); }

const QList<MemberSeed>& milanoMembers() {
    static const QList<MemberSeed> seeds{
        {kClientUserId, "Giulia", "Rossi", "active", "Open annuale", 214, "valid", 190, true},
        {"m-101", "Matteo", "Colombo", "active", "Open mensile", 18, "valid", 240, true},
        {"m-102", "Sara", "Esposito", "active", "Open trimestrale", 51, "expiring", 12, true},
        {"m-103", "Davide", "Russo", "past_due", "Open mensile", -4, "valid", 160, true},
        {"m-104", "Chiara", "Gallo", "active", "Open annuale", 301, "expired", -9, true},
        {"m-105", "Federico", "Conti", "trialing", "Settimana prova", 5, "pending", 365, false},
        {"m-106", "Elena", "Marino", "active", "Open mensile", 22, "valid", 98, true},
        {"m-107", "Simone", "Greco", "expiring", "Open trimestrale", 3, "expiring", 5, true},
        {"m-108", "Martina", "Bruno", "active", "Studenti mensile", 27, "missing", 0, false},
        {"m-109", "Lorenzo", "Fontana", "canceled", "Open mensile", -20, "expired", -41, true},
        {"m-110", "Alice", "Caruso", "active", "Open annuale", 133, "valid", 212, true},
        {"m-111", "Riccardo", "Moretti", "manual", "Carnet 10 ingressi", 60, "valid", 75, true},
        {"m-112", "Valentina", "Barbieri", "active", "Open trimestrale", 64, "expiring", 20, true},
        {"m-113", "Tommaso", "Lombardi", "active", "Open mensile", 9, "valid", 310, true},
        {"m-114", "Beatrice", "Giordano", "expired", "Open mensile", -2, "rejected", 200, false},
        {"m-115", "Andrea", "Rinaldi", "active", "Open annuale", 250, "valid", 280, true},
        {"m-116", "Giorgia", "Mancini", "active", "Open mensile", 14, "expiring", 3, true},
        {"m-117", "Nicolò", "Serra", "unpaid", "Open mensile", -1, "valid", 120, true},
        {"m-118", "Camilla", "Vitale", "active", "Open trimestrale", 70, "valid", 150, true},
        {"m-119", "Pietro", "Ferri", nullptr, "", 0, "missing", 0, false},
        {"m-120", "Aurora", "Coppola", "active", "Studenti mensile", 11, "valid", 200, true},
        {"m-121", "Gabriele", "De Luca", "active", "Open mensile", 25, "pending", -15, true},
    };
    return seeds;
}

const QList<MemberSeed>& torinoMembers() {
    static const QList<MemberSeed> seeds{
        {"m-201", "Stefano", "Longo", "active", "Open mensile", 16, "valid", 180, true},
        {"m-202", "Irene", "Pellegrini", "active", "Open annuale", 280, "expiring", 8, true},
        {"m-203", "Marco", "Gentile", "past_due", "Open mensile", -6, "valid", 90, true},
        {"m-204", "Francesca", "Villa", "active", "Open trimestrale", 40, "expired", -3, true},
        {"m-205", "Luca", "Farina", nullptr, "", 0, "missing", 0, false},
        {"m-206", "Anna", "Cattaneo", "active", "Open mensile", 21, "valid", 260, true},
    };
    return seeds;
}

// The large gym's members after the demo ones, up to `total` in all: names,
// plans and certificates drawn from the index, so every run lists the same.
// The texts live as long as the process (the seeds point into them).
const QList<MemberSeed>& largeGymMembers(int total) {
    static QHash<int, QList<MemberSeed>> made;
    static std::deque<QByteArray> texts;
    const auto it = made.constFind(total);
    if (it != made.constEnd()) return *it;
    static const char* const first[] = {"Giulia", "Matteo", "Sara", "Davide", "Chiara", "Federico", "Elena", "Simone",
                                        "Martina", "Lorenzo", "Alice", "Riccardo", "Valentina", "Tommaso", "Beatrice",
                                        "Andrea", "Giorgia", "Nicolò", "Camilla", "Pietro", "Aurora", "Gabriele",
                                        "Ludovica", "Edoardo", "Sofia", "Francesco", "Noemi", "Alessio", "Greta", "Filippo"};
    static const char* const last[] = {"Rossi", "Colombo", "Esposito", "Russo", "Gallo", "Conti", "Marino", "Greco",
                                       "Bruno", "Fontana", "Caruso", "Moretti", "Barbieri", "Lombardi", "Giordano",
                                       "Rinaldi", "Mancini", "Serra", "Vitale", "Ferri", "Coppola", "De Luca", "Costa",
                                       "Ricci", "Marchetti", "Galli", "Leone", "Longo", "Martini", "Sala", "Testa"};
    struct Plan {
        const char* subscription;
        const char* name;
        int endsInDays;
    };
    static const Plan plans[] = {{"active", "Open mensile", 18},       {"active", "Open annuale", 214},
                                 {"active", "Open trimestrale", 51},   {"past_due", "Open mensile", -4},
                                 {"trialing", "Settimana prova", 5}, {"expiring", "Open trimestrale", 3},
                                 {"canceled", "Open mensile", -20},    {"manual", "Carnet 10 ingressi", 60},
                                 {"active", "Studenti mensile", 27}, {nullptr, "", 0}};
    struct Cert {
        const char* state;
        int expiresInDays;
    };
    static const Cert certs[] = {{"valid", 190}, {"valid", 240}, {"expiring", 12}, {"expired", -9},
                                 {"pending", 365}, {"missing", 0}, {"valid", 75}};
    QList<MemberSeed> seeds = milanoMembers();
    const auto keep = [](const QByteArray& text) {
        texts.push_back(text);
        return texts.back().constData();
    };
    const int demo = int(seeds.size());
    for (int n = 0; demo + n < total; ++n) {
        const Plan& plan = plans[(n * 7 + n / 10) % std::size(plans)];
        const Cert& cert = certs[(n * 3 + n / 7) % std::size(certs)];
        MemberSeed m{};
        m.id = keep(QByteArray("m-l") + QByteArray::number(n + 1).rightJustified(5, '0'));
        m.first = first[n % std::size(first)];
        m.last = last[(n / std::size(first) + n) % std::size(last)];
        m.subscription = plan.subscription;
        m.plan = plan.name;
        m.planEndsInDays = plan.endsInDays + n % 9;
        m.certificate = cert.state;
        m.certificateExpiresInDays = cert.expiresInDays + n % 11;
        m.waiverSigned = n % 13 != 0;
        seeds.append(m);
    }
    return *made.insert(total, seeds);
}

QString fullName(const MemberSeed& m) { return u8(m.first) + QLatin1Char(' ') + u8(m.last); }
QString usernameOf(const MemberSeed& m) {
    if (QLatin1String(m.id) == QLatin1String(kClientUserId)) return QStringLiteral("demo.client");
    return (u8(m.first) + QLatin1Char('.') + u8(m.last)).toLower().remove(QLatin1Char(' ')).replace(u8("ò"), u8("o"));
}

// A member's picture: the demo account's own, none for the others.
QJsonValue pictureOf(const MemberSeed& m) {
    const QString picture = demoAvatarOf(usernameOf(m));
    return picture.isEmpty() ? QJsonValue() : QJsonValue(picture);
}

void addCheckin(Desk& desk, const MemberSeed& m, const QDateTime& at) {
    desk.checkins.prepend(QJsonObject{{"id", QStringLiteral("c-%1").arg(desk.nextId++)},
                                      {"member_id", QString::fromLatin1(m.id)},
                                      {"member_name", fullName(m)},
                                      {"profile_picture", pictureOf(m)},
                                      {"time", clock(at)},
                                      {"method", "qr"}});
}

// A day pass of today as the desk lists it.
QJsonObject dayPassEntry(const char* id, const char* name, const QJsonValue& memberId, const char* optionId,
                         const char* optionName, const char* method, const QString& time) {
    return {{"id", QString::fromLatin1(id)},        {"day_pass_id", QString::fromLatin1(id)},
            {"name", u8(name)},                    {"member_name", u8(name)},
            {"member_id", memberId},               {"profile_picture", QJsonValue()},
            {"option_id", QString::fromLatin1(optionId)}, {"option_name", u8(optionName)},
            {"day_pass_option", u8(optionName)},   {"payment_method", QString::fromLatin1(method)},
            {"time", time}};
}

DeskPtr makeDesk(const QString& gymId, const QString& gymName, int members) {
    auto desk = std::make_shared<Desk>();
    desk->gymId = gymId;
    desk->gymName = gymName;
    desk->seeds = gymId == QLatin1String("g2") ? torinoMembers()
                  : members > 0                ? largeGymMembers(members)
                                               : milanoMembers();
    for (const MemberSeed& m : desk->seeds) {
        const QString id = QString::fromLatin1(m.id);
        const QString state = QLatin1String(m.certificate);
        if (state == QLatin1String("missing")) continue;
        desk->certApproval.insert(id, state == QLatin1String("pending")    ? QStringLiteral("pending")
                                      : state == QLatin1String("rejected") ? QStringLiteral("rejected")
                                                                           : QStringLiteral("approved"));
        desk->certExpiry.insert(id, day(m.certificateExpiresInDays));
    }
    // Today's entrances so far, oldest first: the last one a few minutes ago
    // (before the morning opening, a whole day's entrances up to the evening).
    QDateTime now = core::currentDateTime();
    if (now.time() < QTime(7, 0)) now = QDateTime(now.date(), QTime(21, 30));
    const int minutesAgo[] = {262, 231, 204, 171, 139, 118, 96, 71, 47, 29, 12, 4};
    int i = 0;
    for (int ago : minutesAgo) {
        const MemberSeed& m = desk->seeds.at((i * 3 + 1) % desk->seeds.size());
        ++i;
        const QDateTime at = now.addSecs(-60 * ago);
        if (at.date() != now.date() || desk->checkedIn(QString::fromLatin1(m.id))) continue;
        addCheckin(*desk, m, at);
    }
    if (gymId != QLatin1String("g2")) {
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
        desk->packRequests = {QJsonObject{{"id", "ptr-41"}, {"client_name", "Alice Caruso"}, {"client_id", "m-110"},
                                          {"name", "Pacchetto 10 sessioni"}, {"sessions_total", 10}, {"price_paid", 450.0},
                                          {"requested_at", day(0)}},
                              QJsonObject{{"id", "ptr-42"}, {"client_name", "Matteo Colombo"}, {"client_id", "m-101"},
                                          {"name", "Pacchetto Prova 3"}, {"sessions_total", 3}, {"price_paid", 49.5},
                                          {"requested_at", day(-1)}}};
        desk->dayPasses = {dayPassEntry("dp-71", "Emma Ricciardi", QJsonValue(), "dp-single", "Ingresso singolo", "cash",
                                        clock(now.addSecs(-60 * 55))),
                           dayPassEntry("dp-72", "Leonardo Pace", QJsonValue(), "dp-course", "Ingresso + corso", "pos",
                                        clock(now.addSecs(-60 * 20))),
                           // A member who also bought a day pass: listed once, as the member.
                           dayPassEntry("dp-73", "Tommaso Lombardi", QJsonValue("m-113"), "dp-single", "Ingresso singolo",
                                        "cash", clock(now.addSecs(-60 * 8)))};
    }
    return desk;
}

// The desks of each gym whose routes are in place (gone with its routes).
QHash<const FakeGym*, std::weak_ptr<Desks>>& desksOfGyms() {
    static QHash<const FakeGym*, std::weak_ptr<Desks>> all;
    return all;
}

QString certState(const Desk& desk, const MemberSeed& m) {
    const QString id = QString::fromLatin1(m.id);
    const QString approval = desk.certApproval.value(id);
    if (approval.isEmpty() || approval == QLatin1String("rejected")) return QStringLiteral("missing");
    if (approval == QLatin1String("pending")) return QStringLiteral("pending");
    const int daysLeft = int(core::currentDate().daysTo(QDate::fromString(desk.certExpiry.value(id), Qt::ISODate)));
    if (daysLeft < 0) return QStringLiteral("expired");
    if (daysLeft <= 30) return QStringLiteral("expiring");
    return QStringLiteral("valid");
}

QJsonObject memberRecord(const Desk& desk, const MemberSeed& m) {
    const QString id = QString::fromLatin1(m.id);
    // A plan given at the desk is active from today for a month.
    const bool given = desk.planOf.contains(id);
    return {{"id", id},
            {"name", fullName(m)},
            {"username", usernameOf(m)},
            {"email", QString(usernameOf(m) + QStringLiteral("@example.com"))},
            {"profile_picture", pictureOf(m)},
            {"subscription_status", given ? QJsonValue(QStringLiteral("active"))
                                    : m.subscription ? QJsonValue(QString::fromLatin1(m.subscription))
                                                     : QJsonValue()},
            {"plan_name", desk.planOf.value(id, u8(m.plan))},
            {"subscription_end", given ? QJsonValue(day(30)) : m.subscription ? QJsonValue(day(m.planEndsInDays)) : QJsonValue()},
            {"cert_state", certState(desk, m)},
            {"checked_in_today", desk.checkedIn(id)}};
}

QJsonArray members(const Desk& desk) {
    QJsonArray out;
    for (const MemberSeed& m : desk.seeds)
        if (!desk.removedMembers.contains(QString::fromLatin1(m.id))) out.append(memberRecord(desk, m));
    return out;
}

Reply ok(const QJsonObject& extra) {
    QJsonObject body{{"success", true}};
    for (auto it = extra.begin(); it != extra.end(); ++it) body.insert(it.key(), it.value());
    return Reply::json(body);
}

}  // namespace desk_demo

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
        a.email = a.firstName.toLower() + QLatin1Char('.') + a.lastName.toLower() + QStringLiteral("@example.com");
        a.gymIds = {QString::fromLatin1(p.gymId)};
        gym.addAccount(a);
    }
}

bool staffMayEdit(const FakeGym& gym, const GymCall& call, const QString& area) {
    if (!call.account) return false;
    if (call.account->role == QLatin1String("owner")) return true;
    if (call.account->role != QLatin1String("staff")) return false;
    return desk_demo::myPermissions(gym, call).value("permissions").toObject().value(area).toString() == QLatin1String("edit");
}

void setLargeGymMembers(FakeGym& gym, int members) {
    if (const desk_demo::DesksPtr desks = desk_demo::desksOfGyms().value(&gym).lock()) desks->largeGymMembers = std::max(0, members);
}

QJsonArray largeGymDeskMembers(int total) {
    const desk_demo::DeskPtr desk = desk_demo::makeDesk(QStringLiteral("g1"), QStringLiteral("Movara Fitness Milano"), total);
    return desk_demo::members(*desk);
}

QList<DeskDemoMember> deskDemoMembers(const QString& gymId) {
    using namespace desk_demo;
    QList<DeskDemoMember> out;
    for (const MemberSeed& m : gymId == QLatin1String("g2") ? torinoMembers() : milanoMembers()) {
        DeskDemoMember d;
        d.id = QString::fromLatin1(m.id);
        d.firstName = u8(m.first);
        d.lastName = u8(m.last);
        d.username = usernameOf(m);
        d.subscription = m.subscription ? QString::fromLatin1(m.subscription) : QString();
        d.plan = u8(m.plan);
        d.planEndsInDays = m.planEndsInDays;
        d.certificate = QString::fromLatin1(m.certificate);
        d.certificateExpiresInDays = m.certificateExpiresInDays;
        d.waiverSigned = m.waiverSigned;
        out.append(d);
    }
    return out;
}

void addDeskAndPracticeDemoRoutes(FakeGym& gym) {
    using namespace desk_demo;
    const auto desks = std::make_shared<Desks>();
    desks->gym = &gym;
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
