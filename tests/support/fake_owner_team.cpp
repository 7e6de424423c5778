/*
 * Adds the owner's team and commission routes to the fake gym backend, mostly by wrapping handlers
 * that are already registered. The generated answers are never edited at their source: an Overlay
 * shared by the route handlers records what changed in this run, and teamOf and commissionsFor lay
 * it over the generated rows on the way out. Writing routes check their input, then store a patch,
 * a list of gyms or a new row, and the next read shows it. Generated members become known only
 * when a team is listed, so the bundle, the commissions or the family route has to be read before
 * such a member can be changed.
 */
#include "support/fake_owner_team.h"

#include "core/wall_clock.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <cmath>
#include <memory>

namespace fake {

namespace owner_team {

// Works in both g1 and g2 from the start, without an entry in Overlay::gyms; the first change of
// gyms replaces that default.
const QString kSharedTrainer = QStringLiteral("g1-team-1");

// What this run changed on top of the generated data. The route handlers hold it through one
// shared pointer, so a change made by one route is seen by the others, and a second backend starts
// with an empty one.
struct Overlay {
    QHash<QString, QJsonObject> patches;    // member id → keys that replace the generated ones
    QHash<QString, QStringList> gyms;       // member id → gyms of work, when changed
    QHash<QString, QJsonObject> rows;       // member id → the member's row as last sent (with its home gym)
    QHash<QString, QString> homeGym;        // member id → the gym whose team generated it
    // Pending ids turned down: they vanish from the pending lists, and a second decision on them
    // answers 409.
    QSet<QString> rejected;
    QHash<QString, QJsonObject> approved;   // pending id → its row
    QHash<QString, QList<QJsonObject>> invited;  // gym id → created accounts
    QSet<QString> usedCodes;
    // Counts staff accounts and invite codes together, so after one invite code the first created
    // account gets number 2.
    int sequence = 0;
};
using OverlayPtr = std::shared_ptr<Overlay>;

bool isOwnerCall(const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); }

// The gym a call is about: the x-gym-id header counts only if the account has that gym, otherwise
// the account's first gym is used. Empty when there is no account or it has no gyms, which
// ownerOnly turns into a 404.
QString gymOfCall(const GymCall& call) {
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account && call.account->gymIds.contains(asked)) return asked;
    return call.account ? call.account->gymIds.value(0) : QString();
}

// A body that is not a JSON object reads as an empty object here, and one that is not an array as
// an empty array in listOf, so callers loop over nothing instead of failing.
QJsonObject bodyOf(const Reply& reply) { return QJsonDocument::fromJson(reply.body).object(); }
QJsonArray listOf(const Reply& reply) { return QJsonDocument::fromJson(reply.body).array(); }

// A saved choice of gyms wins over the shared trainer's default, which wins over the home gym
// alone. The result is a complete list, not an addition to the home gym.
QStringList gymsOf(const Overlay& o, const QString& id, const QString& home) {
    if (o.gyms.contains(id)) return o.gyms.value(id);
    if (id == kSharedTrainer) return {QStringLiteral("g1"), QStringLiteral("g2")};
    return {home};
}

// Rates for a few demo trainers; no value means that no rate is set, which dressed sends as null.
// The username tested is the generated one, because dressed asks before it applies the patches:
// renaming demo.trainer keeps the 40.
std::optional<double> defaultSessionRate(const QJsonObject& row) {
    const QString username = row.value("username").toString();
    if (username == QLatin1String("demo.trainer")) return 40.0;
    if (row.value("id").toString() == kSharedTrainer) return 35.0;
    if (username == QLatin1String("paolo.rinaldi")) return 30.0;
    return std::nullopt;
}

// The row with its gyms of work, its rate and the changes made in this run.
QJsonObject dressed(FakeGym& gym, const Overlay& o, QJsonObject row, const QString& home, const QString& shownGym) {
    const QString id = row.value("id").toString();
    const QStringList gyms = gymsOf(o, id, home);
    QJsonArray names;
    // A gym id that the backend does not know adds no name, so gym_names can be shorter than
    // gym_ids and the two should not be paired by index.
    for (const QString& g : gyms)
        if (const GymInfo* info = gym.gymById(g)) names.append(info->name);
    // The home gym stays the current one as long as the member still works there; otherwise it is
    // the first gym of the list. The gyms route answers current_gym_id by the same rule, and the
    // two must agree.
    const QString current = gyms.contains(home) ? home : gyms.value(0);
    const GymInfo* currentInfo = gym.gymById(current);
    row.insert("team_scope", gyms.size() > 1 ? "multi" : "single");
    row.insert("gym_ids", QJsonArray::fromStringList(gyms));
    row.insert("gym_names", names);
    row.insert("current_gym_id", current);
    row.insert("current_gym_name", currentInfo ? QJsonValue(currentInfo->name) : QJsonValue(QJsonValue::Null));
    // True only in the list of the member's current gym. The shared trainer with home g1 is shown
    // in g2 too, but there with "multi" and here = false.
    row.insert("here", current == shownGym);
    if (row.value("role").toString() == QLatin1String("staff")) row.insert("commission_rate", QJsonValue::Null);  // no commissions
    // A rate that came with the row is kept; the default only fills a missing key.
    if (!row.contains("session_rate")) {
        const std::optional<double> rate = row.value("role").toString() == QLatin1String("trainer") ? defaultSessionRate(row) : std::nullopt;
        row.insert("session_rate", rate ? QJsonValue(*rate) : QJsonValue(QJsonValue::Null));
    }
    // Patches go in last so that they win over the generated values and the defaults above. A
    // patched null counts as well: it clears a session rate that defaultSessionRate would
    // otherwise supply.
    const QJsonObject patch = o.patches.value(id);
    for (auto it = patch.begin(); it != patch.end(); ++it) row.insert(it.key(), it.value());
    return row;
}

double cents(double euros) { return std::round(euros * 100.0) / 100.0; }

// A commission row with its revenue split, at the member's current rate.
QJsonObject commissionRow(QJsonObject row, const QJsonObject& member, double scale) {
    // The incoming revenue covers appointments only, while the outgoing one includes
    // subscriptions. Passing a finished row through here again would add the subscriptions twice.
    const double appointments = cents(row.value("revenue").toDouble() * scale);
    const int sessions = int(std::lround(row.value("sessions").toDouble() * scale));
    const int clients = member.value("clients_count").toInt();
    const int subs = int(std::lround(clients * scale));
    // Subscriptions are derived from the client count at 12.50 for each client and month: 3
    // clients at scale 1 give 37.50.
    const double subRevenue = cents(subs * 12.5);
    // The member's rate comes first because it carries the changes of this run; the generated
    // row's rate serves only when the member has no such key. A null rate reads as 0.
    const double rate = member.contains("commission_rate") ? member.value("commission_rate").toDouble()
                                                           : row.value("commission_rate").toDouble();
    const double total = cents(appointments + subRevenue);
    // The due is the rate of the whole revenue, rounded to the cent (half up).
    const qint64 totalCents = std::llround(total * 100.0);
    // Whole rates stay in integer cents, so that half a cent rounds up exactly. Appointments of
    // 100.00 plus 37.50 make 13750 cents; at 25 percent that is (343750 + 50) / 100 = 3438, a due
    // of 34.38. A rate such as 12.5 takes the floating-point branch.
    const qint64 dueCents = rate == std::floor(rate) ? (totalCents * qint64(rate) + 50) / 100 : std::llround(totalCents * rate / 100.0);
    row.insert("revenue", total);
    row.insert("commission_rate", rate);
    row.insert("appt_revenue", appointments);
    row.insert("appt_count", sessions);
    row.insert("sub_revenue", subRevenue);
    row.insert("sub_count", subs);
    row.insert("client_count", clients);
    row.insert("total_revenue", total);
    row.insert("commission_due", double(dueCents) / 100.0);
    // The person as the member's record names them now (a real backend joins the user).
    if (member.contains("username")) row.insert("username", member.value("username"));
    if (member.value("name").isString()) row.insert("trainer_name", member.value("name"));
    return row;
}

// Joins the generated commission rows to the team by member id. The team has to come from teamOf,
// since its patched rows supply the current rate and name and decide who is still listed.
QJsonArray commissionsFor(const QJsonArray& generated, const QJsonArray& team, double scale) {
    QHash<QString, QJsonObject> byId;
    for (const QJsonValue& v : team) byId.insert(v.toObject().value("id").toString(), v.toObject());
    QJsonArray out;
    QSet<QString> seen;
    for (const QJsonValue& v : generated) {
        const QString id = v.toObject().value("trainer_id").toString();
        if (!byId.contains(id)) continue;  // moved to other gyms
        seen.insert(id);
        out.append(commissionRow(v.toObject(), byId.value(id), scale));
    }
    for (const QJsonValue& v : team) {  // members who came from another gym or were approved in this run
        const QJsonObject m = v.toObject();
        const QString id = m.value("id").toString();
        // Staff without a generated row get none, as they earn no commission. Skipping the ids
        // already seen keeps a member from appearing twice.
        if (seen.contains(id) || m.value("role").toString() == QLatin1String("staff")) continue;
        // Starts from no appointments, so only subscriptions count: a member with 4 clients who
        // came from another gym shows 50.00 at scale 1, a newly invited one with no clients shows
        // 0.
        const QJsonObject fresh{{"trainer_id", id}, {"trainer_name", m.value("name")}, {"role", m.value("role")},
                                {"revenue", 0}, {"sessions", 0}};
        out.append(commissionRow(fresh, m, scale));
    }
    return out;
}

// Builds a gym's team in four passes: generated members, approved requests, created accounts, then
// members whose home is another gym. The listed set keeps a member from being added again by the
// approved pass or the last one. It also writes to the overlay, and this is how generated members
// become known to the other routes.
QJsonArray teamOf(FakeGym& gym, Overlay& o, const QJsonArray& generated, const QString& gymId) {
    QJsonArray out;
    QSet<QString> listed;
    for (const QJsonValue& v : generated) {
        const QJsonObject row = v.toObject();
        const QString id = row.value("id").toString();
        // The home is set at the first sight of a member and not overwritten here, so a later
        // listing under another gym does not move them.
        if (!o.homeGym.contains(id)) o.homeGym.insert(id, gymId);
        const QString home = o.homeGym.value(id);
        // Remembered before the check below on purpose: a member who no longer works here must
        // still be in rows, or the gym they moved to could not show them.
        o.rows.insert(id, row);
        if (!gymsOf(o, id, home).contains(gymId)) continue;
        out.append(dressed(gym, o, row, home, gymId));
        listed.insert(id);
    }
    for (auto it = o.approved.begin(); it != o.approved.end(); ++it) {
        if (listed.contains(it.key()) || o.homeGym.value(it.key()) != gymId) continue;
        out.append(dressed(gym, o, it.value(), gymId, gymId));
        listed.insert(it.key());
    }
    for (const QJsonObject& row : o.invited.value(gymId)) {
        out.append(dressed(gym, o, row, gymId, gymId));
        listed.insert(row.value("id").toString());
    }
    // Members of the owner's other gyms who also work here.
    for (auto it = o.rows.begin(); it != o.rows.end(); ++it) {
        const QString home = o.homeGym.value(it.key());
        if (listed.contains(it.key()) || home == gymId || !gymsOf(o, it.key(), home).contains(gymId)) continue;
        out.append(dressed(gym, o, it.value(), home, gymId));
        listed.insert(it.key());
    }
    return out;
}

// A name as a login: lower-case ASCII letters and digits joined by dots.
QString loginOf(const QString& name) {
    QString out;
    // Decomposing splits an accented letter into its base letter and a mark; the mark is not ASCII
    // and drops out. "Zoë D'Angelo" becomes "zoe.dangelo", with the apostrophe dropped too.
    // Leading spaces add no dot, and a run of spaces adds one.
    for (const QChar c : name.normalized(QString::NormalizationForm_D)) {
        if (c.isLetterOrNumber() && c.unicode() < 128) out.append(c.toLower());
        else if (c.isSpace() && !out.endsWith(QLatin1Char('.')) && !out.isEmpty()) out.append(QLatin1Char('.'));
    }
    while (out.endsWith(QLatin1Char('.'))) out.chop(1);
    // A name without any ASCII letter or digit would leave an empty login, hence the fallback.
    return out.isEmpty() ? QStringLiteral("staff") : out;
}

// True for members seen in a team listing, approved requests and created accounts. A generated
// member whose team has not been listed yet is unknown, and the routes that test this answer 404
// for them.
bool knownMember(const Overlay& o, const QString& id) {
    if (o.rows.contains(id) || o.approved.contains(id)) return true;
    for (const QList<QJsonObject>& list : o.invited)
        for (const QJsonObject& row : list)
            if (row.value("id").toString() == id) return true;
    return false;
}

// Replaces one key and keeps the member's other patches; inserting a fresh object instead would
// lose, for example, an earlier change of commission when the session rate is set.
void patchMember(Overlay& o, const QString& id, const QString& key, const QJsonValue& value) {
    QJsonObject patch = o.patches.value(id);
    patch.insert(key, value);
    o.patches.insert(id, patch);
}

}  // namespace owner_team

// Call it after the routes it wraps are registered. The handlers for the bundle, pending trainers,
// commissions and change of username are called without a test for presence, while those for the
// commission rate, the shift permissions and the approved trainers may be absent.
void addOwnerTeamRoutes(FakeGym& gym) {
    namespace ot = owner_team;
    auto o = std::make_shared<ot::Overlay>();
    FakeGym* g = &gym;
    // Guards a handler: 403 unless the caller is an owner, then 404 without a gym. Handlers
    // wrapped in it can therefore use call.account and gymOfCall without checking them again.
    const auto ownerOnly = [](FakeGym::RouteHandler answer) {
        return [answer](const GymCall& call) {
            if (!ot::isOwnerCall(call)) return Reply::detail(403, QStringLiteral("Owners only"));
            if (ot::gymOfCall(call).isEmpty()) return Reply::detail(404, QStringLiteral("No gym"));
            return answer(call);
        };
    };

    // Fetched before the route below is registered on the same path, so that the wrapper calls the
    // earlier handler and not itself. The other "Before" handlers follow the same order.
    const FakeGym::RouteHandler bundleBefore = gym.routeHandler("GET", "/api/owner/dashboard-bundle");
    gym.route("GET", "/api/owner/dashboard-bundle", [o, g, bundleBefore](const GymCall& call) {
        Reply reply = bundleBefore(call);
        if (reply.status != 200 || !ot::isOwnerCall(call)) return reply;
        const QString gymId = ot::gymOfCall(call);
        QJsonObject bundle = ot::bodyOf(reply);
        QJsonArray pending;
        for (const QJsonValue& v : bundle.value("pending_trainers").toArray()) {
            const QString id = v.toObject().value("id").toString();
            if (o->rejected.contains(id)) continue;
            if (o->approved.contains(id)) continue;
            o->homeGym.insert(id, gymId);
            // Someone still waiting for a decision must not pass knownMember, which would let
            // their rates or gyms be changed before approval.
            o->rows.remove(id);
            pending.append(v);
        }
        const QJsonArray team = ot::teamOf(*g, *o, bundle.value("trainers").toArray(), gymId);
        bundle.insert("trainers", team);
        bundle.insert("pending_trainers", pending);
        // Uses the team just built, not the generated one, so that the rates in the bundle's
        // commissions match its trainers. The bundle shows one month, hence the scale of 1.
        bundle.insert("commissions", ot::commissionsFor(bundle.value("commissions").toArray(), team, 1.0));
        return Reply::json(bundle);
    });

    const FakeGym::RouteHandler pendingBefore = gym.routeHandler("GET", "/api/owner/pending-trainers");
    gym.route("GET", "/api/owner/pending-trainers", [o, pendingBefore](const GymCall& call) {
        Reply reply = pendingBefore(call);
        if (reply.status != 200) return reply;
        QJsonArray out;
        for (const QJsonValue& v : ot::listOf(reply)) {
            const QString id = v.toObject().value("id").toString();
            if (!o->rejected.contains(id) && !o->approved.contains(id)) out.append(v);
        }
        return Reply::json(out);
    });

    // Approving keeps the pending row as a team member of the gym; both answer the member's id.
    const auto decide = [o](bool approve) {
        return [o, approve](const GymCall& call) {
            const QString id = call.param("id");
            // Tested before the form of the id, so a request that was already decided answers 409
            // whichever way the second decision goes.
            if (o->rejected.contains(id) || o->approved.contains(id))
                return Reply::detail(409, QStringLiteral("Richiesta già gestita"));
            if (!id.contains(QLatin1String("-pending-"))) return Reply::detail(404, QStringLiteral("Richiesta non trovata"));
            if (approve) {
                QJsonObject row{{"id", id}};
                const QString gymId = ot::gymOfCall(call);
                o->homeGym.insert(id, gymId);
                const bool big = gymId == QLatin1String("g1");
                row.insert("username", big ? "irene.vitale" : "ettore.serra");
                row.insert("name", big ? "Irene Vitale" : "Ettore Serra");
                row.insert("role", "trainer");
                row.insert("sub_role", "istruttore");
                row.insert("email", QString(row.value("username").toString() + QStringLiteral("@movara-demo.it")));
                row.insert("profile_picture", QJsonValue::Null);
                row.insert("commission_rate", 25);
                row.insert("can_manage_shifts", false);
                row.insert("is_active", true);
                row.insert("clients_count", 0);
                o->approved.insert(id, row);
            } else {
                o->rejected.insert(id);
            }
            return Reply::json(QJsonObject{{"id", id}, {"status", approve ? "approved" : "rejected"}});
        };
    };
    gym.route("POST", "/api/owner/approve-trainer/:id", ownerOnly(decide(true)));
    gym.route("POST", "/api/owner/reject-trainer/:id", ownerOnly(decide(false)));

    const FakeGym::RouteHandler commissionsBefore = gym.routeHandler("GET", "/api/owner/commissions");
    gym.route("GET", "/api/owner/commissions", ownerOnly([o, g, commissionsBefore, bundleBefore](const GymCall& call) {
        const QString period = call.request.queryValue("period").value_or(QString());
        static const QStringList periods{"month", "last_month", "year", "all"};
        if (!periods.contains(period)) return Reply::detail(422, QStringLiteral("Periodo non valido"));
        Reply reply = commissionsBefore(call);
        if (reply.status != 200) return reply;
        const QString gymId = ot::gymOfCall(call);
        // Takes the generated bundle from the earlier handler, because teamOf expects rows that
        // have not been dressed yet.
        Reply bundleReply = bundleBefore(call);
        const QJsonArray team = ot::teamOf(*g, *o, ot::bodyOf(bundleReply).value("trainers").toArray(), gymId);
        // The demo keeps two months of payments: a year and all time read as so many months like this one.
        const QDate today = core::currentDate();
        // In March the year counts as 3 months, so 10 clients give 30 subscriptions, or 375.00.
        // The floor of 1 keeps an invalid date, whose month is 0, from wiping out the amounts.
        // "last_month" is not scaled, as the earlier handler already answers for that period.
        const double scale = period == QLatin1String("year") ? std::max(1, today.month()) : period == QLatin1String("all") ? 14.0 : 1.0;
        return Reply::json(ot::commissionsFor(ot::listOf(reply), team, scale));
    }));

    // The settings keep their copy of the rate too.
    const FakeGym::RouteHandler rateBefore = gym.routeHandler("PUT", "/api/owner/trainers/:trainerId/commission");
    gym.route("PUT", "/api/owner/trainers/:trainerId/commission", ownerOnly([o, rateBefore](const GymCall& call) {
        const QString id = call.param("trainerId");
        const QJsonValue rate = call.request.jsonObject().value("commission_rate");
        if (!rate.isDouble() || rate.toDouble() < 0 || rate.toDouble() > 100)
            return Reply::detail(422, QStringLiteral("La commissione va da 0 a 100"));
        if (!ot::knownMember(*o, id)) return Reply::detail(404, QStringLiteral("Trainer non trovato"));
        // The earlier handler goes first and its refusal is returned as it is; the patch is stored
        // only after it succeeds, so the two copies of the rate cannot drift apart.
        if (rateBefore) {
            const Reply before = rateBefore(call);
            if (before.status / 100 != 2) return before;
        }
        ot::patchMember(*o, id, "commission_rate", rate.toDouble());
        return Reply::json(QJsonObject{{"trainer_id", id}, {"commission_rate", rate.toDouble()}});
    }));

    gym.route("PATCH", "/api/owner/trainers/:id/session-rate", ownerOnly([o](const GymCall& call) {
        const QString id = call.param("id");
        const QJsonObject body = call.request.jsonObject();
        // A missing key is an error, whereas an explicit null is valid and removes the rate.
        if (!body.contains("session_rate")) return Reply::detail(422, QStringLiteral("session_rate mancante"));
        const QJsonValue rate = body.value("session_rate");
        if (!rate.isNull() && (!rate.isDouble() || rate.toDouble() < 0))
            return Reply::detail(422, QStringLiteral("Tariffa non valida"));
        if (!ot::knownMember(*o, id)) return Reply::detail(404, QStringLiteral("Trainer non trovato"));
        ot::patchMember(*o, id, "session_rate", rate);
        return Reply::json(QJsonObject{{"trainer_id", id}, {"session_rate", rate}});
    }));

    gym.route("PUT", "/api/owner/trainers/:id/gyms", ownerOnly([o](const GymCall& call) {
        const QString id = call.param("id");
        QStringList wanted;
        for (const QJsonValue& v : call.request.jsonObject().value("gym_ids").toArray()) {
            if (!v.isString()) return Reply::detail(422, QStringLiteral("gym_ids: testi"));
            if (!call.account->gymIds.contains(v.toString())) return Reply::detail(403, QStringLiteral("Palestra non tua"));
            // Repeated ids are dropped and the order is kept, which matters because the first gym
            // becomes the current one when the home is not in the list.
            if (!wanted.contains(v.toString())) wanted.append(v.toString());
        }
        if (wanted.isEmpty()) return Reply::detail(422, QStringLiteral("Almeno una palestra"));
        if (!ot::knownMember(*o, id)) return Reply::detail(404, QStringLiteral("Trainer non trovato"));
        QString home = o->homeGym.value(id);
        if (!wanted.contains(home)) {  // the member now belongs to the first gym left
            home = wanted.first();
        }
        o->gyms.insert(id, wanted);
        // homeGym itself is left unchanged. With home g1, saving [g2] answers g2 as current, and
        // saving [g2, g1] later answers g1 again.
        const QString current = wanted.contains(o->homeGym.value(id)) ? o->homeGym.value(id) : home;
        return Reply::json(QJsonObject{{"gym_ids", QJsonArray::fromStringList(wanted)}, {"current_gym_id", current}});
    }));

    gym.route("POST", "/api/owner/invite-staff", ownerOnly([o](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString name = body.value("name").toString().trimmed();
        const QString role = body.value("role").toString();
        if (name.isEmpty()) return Reply::detail(422, QStringLiteral("Il nome è obbligatorio"));
        if (role != QLatin1String("staff") && role != QLatin1String("trainer"))
            return Reply::detail(422, QStringLiteral("Ruolo non valido"));
        const QString gymId = ot::gymOfCall(call);
        ++o->sequence;
        // The number keeps logins of people with the same name apart: two accounts named "Anna
        // Blu" created in a row become "anna.blu1" and "anna.blu2".
        const QString username = ot::loginOf(name) + QString::number(o->sequence);
        const QString password = QStringLiteral("Mv-%1-%2").arg(4000 + o->sequence * 137).arg(QChar(u'K' + o->sequence % 10));
        const QString id = gymId + QStringLiteral("-invited-") + QString::number(o->sequence);
        QJsonObject row{{"id", id}, {"username", username}, {"name", name}, {"role", role},
                        {"sub_role", role == QLatin1String("staff") ? "reception" : "istruttore"},
                        {"email", QJsonValue::Null}, {"profile_picture", QJsonValue::Null},
                        {"commission_rate", role == QLatin1String("trainer") ? QJsonValue(30) : QJsonValue(QJsonValue::Null)},
                        {"can_manage_shifts", false}, {"is_active", true}, {"clients_count", 0}};
        // Stored under the gym of the call; teamOf reads this list in the order of creation.
        o->invited[gymId].append(row);
        o->homeGym.insert(id, gymId);
        return Reply::json(QJsonObject{{"id", id}, {"username", username}, {"temporary_password", password}, {"role", role}});
    }));

    gym.route("POST", "/api/owner/trainer-invites", ownerOnly([o](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString role = body.value("role").toString();
        if (role != QLatin1String("staff") && role != QLatin1String("trainer"))
            return Reply::detail(422, QStringLiteral("Ruolo non valido"));
        ++o->sequence;
        static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        QString code;
        // The code depends only on the sequence number, so a run that makes the same calls gets
        // the same codes. The unsigned 32-bit arithmetic wraps by definition.
        quint32 seed = 2654435761u * quint32(o->sequence) + 97u;
        for (int i = 0; i < 8; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The alphabet has exactly 32 characters, leaving out I, O, 0 and 1; the modulus must
            // change with it.
            code.append(QLatin1Char(alphabet[(seed >> 16) % 32]));
        }
        o->usedCodes.insert(code);
        return Reply::json(QJsonObject{{"code", code}, {"role", role}, {"label", body.value("label")},
                                       {"expires_in_days", 7}, {"max_uses", 1}});
    }));

    // The planner's right and the desk's credentials change the member's row too.
    const FakeGym::RouteHandler shiftsBefore = gym.routeHandler("POST", "/api/owner/shifts/permissions");
    // Not wrapped in ownerOnly, so the earlier handler decides on calls by others. The overlay is
    // touched only for an owner, a known member and a true boolean value.
    gym.route("POST", "/api/owner/shifts/permissions", [o, shiftsBefore](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString id = body.value("member_id").toString();
        Reply reply = shiftsBefore ? shiftsBefore(call) : Reply::detail(404, QStringLiteral("Membro non trovato nel team"));
        const bool inTeam = ot::isOwnerCall(call) && ot::knownMember(*o, id) && body.value("can_manage_shifts").isBool();
        if (reply.status == 404 && inTeam)  // a member the planner does not list yet
            reply = Reply::json(QJsonObject{{"member_id", id}, {"can_manage_shifts", body.value("can_manage_shifts")}});
        // Runs after the 404 above has been replaced, so a member known only to the overlay gets
        // the patch too.
        if (reply.status / 100 == 2 && inTeam) ot::patchMember(*o, id, "can_manage_shifts", body.value("can_manage_shifts"));
        return reply;
    });
    const FakeGym::RouteHandler usernameBefore = gym.routeHandler("POST", "/api/staff/change-member-username");
    gym.route("POST", "/api/staff/change-member-username", [o, usernameBefore](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString id = body.value("member_id").toString();
        const QString username = body.value("new_username").toString().trimmed();
        if (ot::knownMember(*o, id)) {
            if (username.size() < 3) return Reply::detail(400, QStringLiteral("Username troppo corto"));
            for (auto it = o->rows.begin(); it != o->rows.end(); ++it)
                if (it.key() != id && it.value().value("username").toString() == username)
                    return Reply::detail(409, QStringLiteral("Username già in uso"));
        }
        Reply reply = usernameBefore(call);
        // Patched only once the earlier handler has accepted the name; commissionRow then picks it
        // up through the dressed member.
        if (reply.status / 100 == 2 && ot::knownMember(*o, id)) ot::patchMember(*o, id, "username", username);
        return reply;
    });

    // Who works in which of the owner's gyms: one block per gym of the
    // account, with the members as each gym's team lists them.
    const FakeGym::RouteHandler teamListBefore = gym.routeHandler("GET", "/api/owner/approved-trainers");
    gym.route("GET", "/api/owner/team/family", ownerOnly([o, g, teamListBefore](const GymCall& call) {
        const QString inUse = ot::gymOfCall(call);
        QJsonArray blocks;
        for (const QString& gymId : call.account->gymIds) {
            // Each gym is asked with a copy of the request whose x-gym-id names that gym, so the
            // earlier handler answers for it while the original call, from which inUse was read,
            // stays as it was.
            RecordedRequest asked = call.request;
            asked.headers.removeIf([](const QPair<QByteArray, QByteArray>& h) { return h.first == "x-gym-id"; });
            asked.headers.append({"x-gym-id", gymId.toUtf8()});
            GymCall inGym{asked, call.params, call.account, call.token};
            const Reply listed = teamListBefore ? teamListBefore(inGym) : Reply::json(QJsonArray());
            QJsonArray members;
            // Listing one gym also fills the overlay for the next: once g1 has been listed, the
            // shared trainer appears in g2's block through the last pass of teamOf.
            for (const QJsonValue& v : ot::teamOf(*g, *o, ot::listOf(listed), gymId)) {
                QJsonObject m = v.toObject();
                m.insert("can_share", m.value("role").toString() != QLatin1String("staff"));
                members.append(m);
            }
            const GymInfo* info = g->gymById(gymId);
            blocks.append(QJsonObject{{"gym_id", gymId}, {"gym_name", info ? info->name : QString()},
                                      {"is_current", gymId == inUse}, {"members", members}});
        }
        return Reply::json(blocks);
    }));
}

}  // namespace fake
