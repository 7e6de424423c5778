// The desk's own side on the fake backend: the transfer requests from other
// gyms, the worker's shifts (a late one ending after midnight) with swap
// and absence requests, the colleagues who may cover them, and the rights
// the worker has at the desk.
#include "support/fake_desk_demo.h"

#include "core/wall_clock.h"
#include "support/fake_staff_roles.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

namespace fake::desk_demo {

// Rights come from three sources, tried in order: the role editor's result for this username, then
// the fixed reduced set for an account that is not the demo reception, then the reception set. A
// result from staffMemberRights is returned as it is and never merged with the fixed sets below.
QJsonObject myPermissions(const FakeGym& gym, const GymCall& call) {
    // The rights the owner's roles give the member: a change in the role editor takes effect here.
    if (const std::optional<QJsonObject> fromRoles = staffMemberRights(gym, call.account->username)) return *fromRoles;
    // Without rights from the role editor, such an account can only view clients and edit
    // check-ins, and its role list is empty rather than absent.
    if (!isDemoReception(call.account->username))
        return {{"permissions", QJsonObject{{"clients", "view"}, {"checkin", "edit"}}}, {"roles", QJsonArray()}};
    return {{"permissions", QJsonObject{{"clients", "edit"},
                                        {"documents", "edit"},
                                        {"sales", "edit"},
                                        {"payments", "view"},
                                        {"checkin", "edit"},
                                        {"courses", "view"},
                                        {"community", "none"},
                                        {"gym_profile", "none"}}},
            {"roles", QJsonArray{QJsonObject{{"name", "Reception"}, {"color", "#4F8EF7"}}}}};
}

// The worker's shift of a day, or none: the desk's reception shifts (one
// late shift a week ends after midnight) and the trainer's weight-room shifts.
std::optional<QJsonObject> shiftOfDay(const Desk& desk, const GymCall& call, const QDate& d) {
    // Every role other than "staff" falls into the trainer branch below, so the caller must rule
    // out accounts that work no shifts. myShifts does this with its worker flag.
    const bool staff = call.account->role == QLatin1String("staff");
    if (d.dayOfWeek() == 7) return std::nullopt;  // the gym is closed on Sunday
    QJsonObject shift;
    if (staff) {
        // The day of the month picks the shift: even days are mornings, odd days evenings. A
        // Friday on an odd day becomes the late shift, so Friday the 13th runs from 16:00 to 00:30
        // and Friday the 14th from 06:30 to 14:00.
        const bool morning = d.day() % 2 == 0;
        const bool late = !morning && d.dayOfWeek() == 5;
        // The id is built from the date alone, so repeated calls give the same id for the same
        // day. Shifts are not stored anywhere; desk.shiftRequests is keyed by this id, and
        // changing its form would detach the requests from their shifts.
        shift.insert("id", QString(QStringLiteral("sh-") + d.toString(Qt::ISODate)));
        shift.insert("start_time", QString::fromLatin1(morning ? "06:30" : "16:00"));
        shift.insert("end_time", QString::fromLatin1(morning ? "14:00" : (late ? "00:30" : "22:00")));
        // The shift keeps the date it starts on. This flag tells a reader that an end_time of
        // 00:30, earlier than the start, belongs to the following day.
        shift.insert("ends_next_day", late);
        shift.insert("label", QString::fromLatin1(morning ? "Reception mattina" : (late ? "Reception sera e chiusura" : "Reception sera")));
        shift.insert("area", QStringLiteral("Reception"));
        if (late) shift.insert("note", QStringLiteral("Chiusura cassa e allarme a fine turno."));
    } else {
        const int dow = d.dayOfWeek();
        // Trainers work on Monday, Wednesday, Friday and Saturday; other days have no shift, which
        // is not an error.
        if (dow != 1 && dow != 3 && dow != 5 && dow != 6) return std::nullopt;
        const bool saturday = dow == 6;
        shift.insert("id", QString(QStringLiteral("tsh-") + d.toString(Qt::ISODate)));
        shift.insert("start_time", QString::fromLatin1(saturday ? "09:00" : "16:00"));
        shift.insert("end_time", QString::fromLatin1(saturday ? "13:00" : "20:00"));
        shift.insert("ends_next_day", false);
        shift.insert("label", QStringLiteral("Sala pesi"));
        shift.insert("area", QStringLiteral("Assistenza in sala"));
    }
    shift.insert("date", d.toString(Qt::ISODate));
    // The worker's own shift carries no free-text name: the card is theirs.
    shift.insert("assignee_name", QString());
    shift.insert("gym_name", desk.gymName);
    shift.insert("is_recurring", true);
    shift.insert("gym_owner_id", desk.gymId);
    return shift;
}

// Builds the worker's shifts between the query's from and to, both included, and the colleagues
// for a swap. The first call for a worker also writes two demo requests into the desk, which is
// why the desk is not const. The request route calls this method too, for the colleagues alone.
QJsonObject myShifts(Desk& desk, const GymCall& call) {
    // A missing or unreadable date becomes an invalid QDate. The loop below then does not run, and
    // the reply has an empty shift list instead of an error status.
    const QDate from = QDate::fromString(call.request.queryValue("from").value_or(QString()), Qt::ISODate);
    const QDate to = QDate::fromString(call.request.queryValue("to").value_or(QString()), Qt::ISODate);
    const QString role = call.account->role;
    const bool worker = role == QLatin1String("staff") || role == QLatin1String("trainer");
    // The demo starts with a pending swap on the next shift and an approved
    // absence on a later one.
    if (worker && !desk.seededShiftRequests.contains(call.account->userId)) {
        // Marking the user first makes the seeding happen once per desk and user. Without it, a
        // seeded request that the worker has withdrawn would come back with the next call.
        desk.seededShiftRequests.insert(call.account->userId);
        QList<QJsonObject> ahead;
        // Collects the next three shifts from tomorrow on, looking at most six days ahead. If
        // today is Sunday, staff get Monday, Tuesday and Wednesday, so the swap lands on Monday
        // and the absence on Wednesday; a trainer gets Monday, Wednesday and Friday.
        for (QDate d = core::currentDate().addDays(1); ahead.size() < 3 && d <= core::currentDate().addDays(6); d = d.addDays(1))
            if (const std::optional<QJsonObject> shift = shiftOfDay(desk, call, d)) ahead.append(*shift);
        const bool staff = role == QLatin1String("staff");
        if (!ahead.isEmpty())
            desk.shiftRequests.insert(ahead.first().value("id").toString(),
                                      QJsonObject{{"id", QStringLiteral("rq-%1").arg(desk.nextId++)},
                                                  {"status", "pending"},
                                                  {"kind", "swap"},
                                                  {"target_username", staff ? "chiara.fabbri" : "sara.colombo"},
                                                  {"target_name", staff ? "Chiara Fabbri" : "Sara Colombo"}});
        // The absence goes on the third shift found, so the one between stays free of seeded
        // requests. Being approved rather than pending, it does not stop a new request for that
        // shift.
        if (ahead.size() >= 3)
            desk.shiftRequests.insert(ahead.at(2).value("id").toString(),
                                      QJsonObject{{"id", QStringLiteral("rq-%1").arg(desk.nextId++)},
                                                  {"status", "approved"},
                                                  {"kind", "absence"}});
    }
    QJsonArray shifts;
    // For other roles, or when to lies before from, the loop body never runs and the list stays
    // empty.
    for (QDate d = from; worker && d.isValid() && to.isValid() && d <= to; d = d.addDays(1)) {
        std::optional<QJsonObject> shift = shiftOfDay(desk, call, d);
        if (!shift) continue;
        const QString id = shift->value("id").toString();
        // The stored request is added to the freshly built shift at reply time, so a request that
        // was added or withdrawn shows in the next list without further bookkeeping.
        if (desk.shiftRequests.contains(id)) shift->insert("request", desk.shiftRequests.value(id));
        shifts.append(*shift);
    }
    QJsonArray colleagues;
    if (role == QLatin1String("staff")) {
        colleagues = {QJsonObject{{"id", "st-302"}, {"name", "Chiara Fabbri"}, {"username", "chiara.fabbri"},
                                  {"gym_ids", QJsonArray{desk.gymId}}},
                      QJsonObject{{"id", "st-303"}, {"name", "Roberto Sala"}, {"username", "roberto.sala"},
                                  {"gym_ids", QJsonArray{desk.gymId}}},
                      // Works only at the other gym: not offered for a swap here.
                      QJsonObject{{"id", "st-404"}, {"name", "Elisa Neri"}, {"username", "elisa.neri"},
                                  {"gym_ids", QJsonArray{desk.gymId == QLatin1String("g2") ? "g1" : "g2"}}}};
    } else if (role == QLatin1String("trainer")) {
        // The last entry has no gym_ids key, unlike the two before it, so readers of this list
        // cannot count on the key being there.
        colleagues = {QJsonObject{{"id", "g1-team-1"}, {"name", "Sara Colombo"}, {"username", "sara.colombo"},
                                  {"gym_ids", QJsonArray{desk.gymId}}},
                      QJsonObject{{"id", "g1-team-2"}, {"name", "Davide Marino"}, {"username", "davide.marino"},
                                  {"gym_ids", QJsonArray{desk.gymId}}},
                      QJsonObject{{"id", "g1-team-4"}, {"name", "Matteo Conti"}, {"username", "matteo.conti"}}};
    }
    return {{"shifts", shifts}, {"colleagues", colleagues}, {"can_manage", false}, {"in_team", worker}};
}

// The handlers look up the desk on each call, so they all work on the same transfers and shift
// requests. The permissions handler keeps a reference to gym, which must therefore live as long as
// its routes.
void addTransferAndShiftRoutes(FakeGym& gym, const DesksPtr& desks) {
    gym.route("GET", "/api/staff/pending-transfers", [desks](const GymCall& call) {
        QJsonArray out;
        for (const QJsonObject& t : desks->of(call).transfers) out.append(t);
        return Reply::json(out);
    });
    // Approving and rejecting share this handler because either decision just takes the transfer
    // off the pending list. An unknown id removes nothing and still answers 204, so a repeated
    // decision succeeds.
    const auto decideTransfer = [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        desk.transfers.removeIf([&](const QJsonObject& t) { return t.value("id").toString() == call.param("id"); });
        return Reply::empty(204);
    };
    gym.route("POST", "/api/staff/approve-transfer/:id", decideTransfer);
    gym.route("POST", "/api/staff/reject-transfer/:id", decideTransfer);
    gym.route("GET", "/api/staff/my-shifts", [desks](const GymCall& call) { return Reply::json(myShifts(desks->of(call), call)); });
    // Here the id in the path is the shift's, while the DELETE route below takes the id of the
    // request itself. The checks run before anything is stored by this handler: kind, then the
    // swap's target, then an open request.
    gym.route("POST", "/api/staff/my-shifts/:id/request", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QJsonObject body = call.request.jsonObject();
        const QString kind = body.value("kind").toString();
        if (kind != QLatin1String("swap") && kind != QLatin1String("absence"))
            return Reply::detail(422, QStringLiteral("Tipo di richiesta non valido"));
        if (kind == QLatin1String("swap") && body.value("target_user_id").toString().isEmpty())
            return Reply::detail(422, QStringLiteral("Scegli chi copre il turno"));
        // Only a pending request blocks a new one; an approved one is replaced by the insert
        // below. A shift without a request yields an empty status and passes.
        const QJsonValue pending = desk.shiftRequests.value(call.param("id")).value("status");
        if (pending.toString() == QLatin1String("pending"))
            return Reply::detail(409, QStringLiteral("C'è già una richiesta in attesa per questo turno"));
        QString target, targetName;
        // Turns the chosen colleague's id into the username and name that the request shows. An id
        // found in no entry leaves both empty: the swap is still stored, with an empty
        // target_username and no target_name.
        for (const QJsonValue& c : myShifts(desk, call).value("colleagues").toArray())
            if (c.toObject().value("id").toString() == body.value("target_user_id").toString()) {
                target = c.toObject().value("username").toString();
                targetName = c.toObject().value("name").toString();
            }
        QJsonObject request{{"id", QStringLiteral("rq-%1").arg(desk.nextId++)}, {"status", "pending"}, {"kind", kind}};
        if (kind == QLatin1String("swap")) request.insert("target_username", target);
        if (kind == QLatin1String("swap") && !targetName.isEmpty()) request.insert("target_name", targetName);
        // Storing under the shift's id allows one request per shift and lets myShifts find it.
        desk.shiftRequests.insert(call.param("id"), request);
        return Reply::json(request);
    });
    gym.route("DELETE", "/api/staff/my-shifts/requests/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        // The map is keyed by shift id, so the request's own id has to be searched among the
        // values. Returning right after the erase matters, as the iterator is no longer valid
        // then.
        for (auto it = desk.shiftRequests.begin(); it != desk.shiftRequests.end(); ++it) {
            if (it.value().value("id").toString() != call.param("id")) continue;
            desk.shiftRequests.erase(it);
            return Reply::empty(204);
        }
        return Reply::detail(404, QStringLiteral("Richiesta non trovata"));
    });
    gym.route("GET", "/api/staff/my-permissions", [&gym](const GymCall& call) {
        // Trainers and owners are refused here too; only the "staff" role has desk rights to ask
        // for.
        if (call.account->role != QLatin1String("staff")) return Reply::detail(403, QStringLiteral("Solo per lo staff"));
        return Reply::json(myPermissions(gym, call));
    });
}

}  // namespace fake::desk_demo
