/*
 * Plays the gym invitation flow on the fake backend, from the desk's search for a person to the
 * payment that makes them a member. One InviteStore, filled with two seeded invitations, is shared
 * by the handlers; a request finds its InviteRecord there, checks whose it is and how far it has
 * got, changes it in place and sends a status frame to both sides. An invitation goes pending,
 * accepted, paperwork confirmed, paid, and can be rejected while pending or cancelled until it is
 * paid. The notification routes registered earlier are wrapped, so the invitations' entries and
 * the earlier ones come out as one list.
 */
#include "support/fake_gym_invites.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"
#include "support/fake_plan_catalogue.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <memory>

namespace fake {

namespace {

// One invitation, holding copies of the gym's, sender's and invitee's names and of the plan as
// they were when it was sent. The JSON builders read these copies, so a later change to the plan
// or the account does not alter an invitation already sent.
struct InviteRecord {
    QString id;
    QString gymId;
    QString gymName;
    QString senderId;
    QString senderUsername;
    QString inviteeId;
    QString inviteeUsername;
    QString inviteeName;
    QJsonObject plan;  // "id", "name", "price", "billing_interval", "billing_type", "duration_months"
    QString message;
    // Status takes the values pending, accepted, completed, cancelled or rejected, and is what
    // decides whether the invitation is still open.
    QString status = QStringLiteral("pending");
    // Stage is the finer step shown to the invitee: pending, awaiting_paperwork, awaiting_payment,
    // completed. Cancelling or rejecting leaves it where it was, so a cancelled invitation can
    // still read awaiting_payment; code that acts on the stage must rule out those statuses as
    // well.
    QString stage = QStringLiteral("pending");
    // Empty until the desk confirms the paperwork, and sent as JSON null while empty. It doubles
    // as the mark that refuses a second confirmation.
    QString paperworkSignedAt;
    QString reason;
    QString createdAt;
};

// Someone the search finds who is not an account of the app (the desk's own people).
struct InvitePerson {
    const char* userId;
    const char* username;
    const char* name;
    const char* email;
    // Holds for gym g1 alone: the search reports membership only when the asking desk belongs to
    // g1.
    bool memberHere;
    bool otherGym;
};

const InvitePerson kInvitePeople[] = {
    {"u-inv-50", "sara.marini", "Sara Marini", "sara.marini@example.com", true, false},
    {"u-inv-51", "stefano.longo", "Stefano Longo", "stefano.longo@example.com", false, false},
    {"u-inv-52", "davide.neri", "Davide Neri", "davide.neri@example.com", false, true},
};

struct InviteNotification {
    QJsonObject row;
    bool read = false;
};

// The state the invitation handlers share, held through a shared_ptr that their lambdas copy, so
// it lives as long as the last of them.
struct InviteStore {
    QList<InviteRecord> invites;
    QHash<QString, QList<InviteNotification>> notifications;  // user id -> newest first
    QSet<QString> joined;  // "<gym id>/<user id>": became a member through an invitation
    // Numbers for new ids start at 100, which keeps inv-100 and later ones clear of the seeded
    // inv-51.
    int next = 100;
    int nextNotification = 1;

    // Returns a pointer into the list, or nullptr for an unknown id. Appending to the list may
    // move its records, so use the pointer within one request and never keep it across an append.
    InviteRecord* find(const QString& id) {
        for (InviteRecord& r : invites)
            if (r.id == id) return &r;
        return nullptr;
    }
};
using InviteStorePtr = std::shared_ptr<InviteStore>;

QString inviteStamp() { return core::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// The desk acts for the first gym of its account, even if the account has several. An account with
// no gym gives an empty string, not a crash.
QString gymOfCall(const GymCall& call) { return call.account->gymIds.value(0); }

// An invitation counts as open while pending or accepted. This one test decides what blocks a
// second invitation, what can be cancelled and what the invitee's list shows, so a new status has
// to be placed here too.
bool inProgress(const InviteRecord& r) {
    return r.status == QLatin1String("pending") || r.status == QLatin1String("accepted");
}

// The plan as the invitation carries it, from a desk plan ("duration_days").
QJsonObject invitePlanOf(const QJsonObject& deskPlan) {
    // The day count is rounded down to the nearest offered length, and a missing or non-numeric
    // count is taken as 30. So 30 or 60 days give 1 month, billed monthly with interval "mese";
    // 100 days give 3, "one_time" with "3 mesi"; 365 give 12, "one_time" with "anno".
    const int days = deskPlan.value("duration_days").toInt(30);
    const int months = days >= 365 ? 12 : days >= 180 ? 6 : days >= 120 ? 4 : days >= 90 ? 3 : 1;
    QJsonObject plan{{"id", deskPlan.value("id")},
                     {"name", deskPlan.value("name")},
                     {"price", deskPlan.value("price")},
                     {"billing_type", months == 1 ? "monthly" : "one_time"},
                     {"duration_months", months}};
    plan.insert("billing_interval", months == 1    ? QStringLiteral("mese")
                                    : months == 12 ? QStringLiteral("anno")
                                                   : QStringLiteral("%1 mesi").arg(months));
    return plan;
}

// The desk's view of an invitation. Unlike the invitee's view it always carries the message, even
// when empty, and leaves out the stage.
QJsonObject staffJson(const InviteRecord& r) {
    return QJsonObject{{"id", r.id},
                       {"status", r.status},
                       {"paperwork_signed_at", r.paperworkSignedAt.isEmpty() ? QJsonValue() : QJsonValue(r.paperworkSignedAt)},
                       {"invitee_id", r.inviteeId},
                       {"invitee_username", r.inviteeUsername},
                       {"invitee_name", r.inviteeName},
                       {"invitee_profile_picture", QJsonValue()},
                       {"plan_id", r.plan.value("id")},
                       {"plan_name", r.plan.value("name")},
                       {"message", r.message},
                       {"created_at", r.createdAt}};
}

QJsonObject clientJson(const InviteRecord& r) {
    QJsonObject gym{{"id", r.gymId}, {"name", r.gymName}, {"logo", QJsonValue()}, {"cover_image", QJsonValue()}};
    // Address, city and bio are filled in for these two gyms; for another gym the keys are absent
    // rather than null.
    if (r.gymId == QLatin1String("g1")) {
        gym.insert("address", QStringLiteral("Via Tortona 31"));
        gym.insert("city", QStringLiteral("Milano"));
        gym.insert("bio", QStringLiteral("Sala pesi, corsi e piscina nel cuore di Tortona. Aperti dalle 6 alle 23."));
    } else if (r.gymId == QLatin1String("g-navigli")) {
        gym.insert("address", QStringLiteral("Alzaia Naviglio Grande 66"));
        gym.insert("city", QStringLiteral("Milano"));
        gym.insert("bio", QStringLiteral("Functional training e boxe sul Naviglio."));
    }
    QJsonObject out{{"id", r.id},
                    {"status", r.status},
                    {"stage", r.stage},
                    {"paperwork_signed_at", r.paperworkSignedAt.isEmpty() ? QJsonValue() : QJsonValue(r.paperworkSignedAt)},
                    {"gym", gym},
                    {"plan", r.plan},
                    {"sender_username", r.senderUsername},
                    {"created_at", r.createdAt}};
    if (!r.message.isEmpty()) out.insert("message", r.message);
    return out;
}

// The steps several routes have in common. The methods are const yet change the store and the
// accounts, because they reach both through a pointer and a reference. The gym is held by
// reference and must outlive this object.
class InviteRoutes {
public:
    InviteRoutes(FakeGym& gym, InviteStorePtr store) : m_gym(gym), m_store(std::move(store)) {}

    // The status frame to the invitee and to every staff member and owner of the gym.
    void statusChanged(const InviteRecord& r) const {
        QJsonObject frame{{"type", "gym_invite.status_changed"},
                          {"invite_id", r.id},
                          {"status", r.status},
                          {"paperwork_signed_at", r.paperworkSignedAt.isEmpty() ? QJsonValue() : QJsonValue(r.paperworkSignedAt)}};
        // A reason exists only after a rejection that gave one; otherwise the key is left out of
        // the frame.
        if (!r.reason.isEmpty()) frame.insert("reason", r.reason);
        m_gym.sendFrameToUser(r.inviteeId, frame);
        // The invitee was served just above, so the loop skips them: someone who is both the
        // invitee and staff of the gym gets the frame once, not twice.
        for (const GymAccount& a : m_gym.accounts())
            if ((a.role == QLatin1String("staff") || a.role == QLatin1String("owner")) && a.gymIds.contains(r.gymId) &&
                a.userId != r.inviteeId)
                m_gym.sendFrameToUser(a.userId, frame);
    }

    // Adds an entry to the invitee's own list, ahead of older ones, and raises the unread count if
    // they have an app account. For a desk person without an account the entry is kept and no
    // count changes. The "read" inside the row is only a starting value, since the list route
    // overwrites it from the separate flag.
    void notify(const InviteRecord& r, const char* type, const QString& message) const {
        QJsonObject row{{"id", QStringLiteral("n-gi-%1").arg(m_store->nextNotification++)},
                        {"type", type},
                        {"title", r.gymName},
                        {"message", message},
                        {"body", message},
                        {"read", false},
                        {"created_at", inviteStamp()},
                        {"data", QJsonObject{{"invite_id", r.id}, {"gym_id", r.gymId}, {"gym_name", r.gymName}}}};
        m_store->notifications[r.inviteeId].prepend({row, false});
        if (GymAccount* a = m_gym.accountById(r.inviteeId)) ++a->unreadNotifications;
    }

    // Finds people by their whole username or email, ignoring letter case and outer spaces:
    // "SARA.MARINI" matches, "sara" finds nobody. Fewer than three characters give an empty list,
    // not an error.
    QJsonArray search(const GymCall& call) const {
        const QString q = call.request.queryValue("q").value_or(QString()).trimmed();
        const QString gymId = gymOfCall(call);
        QJsonArray out;
        if (q.size() < 3) return out;
        // True if this gym has an open invitation for the person. Invitations from other gyms, and
        // those completed, cancelled or rejected, do not count.
        const auto invited = [&](const QString& userId) {
            for (const InviteRecord& r : m_store->invites)
                if (r.gymId == gymId && r.inviteeId == userId && inProgress(r)) return true;
            return false;
        };
        for (const InvitePerson& p : kInvitePeople) {
            if (q.compare(QLatin1String(p.username), Qt::CaseInsensitive) != 0 &&
                q.compare(QLatin1String(p.email), Qt::CaseInsensitive) != 0)
                continue;
            const QString id = QString::fromLatin1(p.userId);
            out.append(QJsonObject{{"user_id", id},
                                   {"username", p.username},
                                   {"name", QString::fromUtf8(p.name)},
                                   {"profile_picture", QJsonValue()},
                                   {"is_member_of_this_gym", p.memberHere && gymId == QLatin1String("g1")},
                                   {"is_already_invited", invited(id)},
                                   {"has_gym", p.otherGym}});
        }
        for (const GymAccount& a : m_gym.accounts()) {
            if (a.role != QLatin1String("client")) continue;
            if (q.compare(a.username, Qt::CaseInsensitive) != 0 && q.compare(a.email, Qt::CaseInsensitive) != 0) continue;
            // App accounts count as this gym's members once an invitation made them so.
            const bool member = m_store->joined.contains(gymId + QLatin1Char('/') + a.userId);
            bool other = false;
            // Any gym other than the asking one sets "has_gym". With gyms g1 and g2, a desk of g1
            // sees true; with g1 alone it sees false.
            for (const QString& g : a.gymIds) other = other || g != gymId;
            out.append(QJsonObject{{"user_id", a.userId},
                                   {"username", a.username},
                                   {"name", a.fullName()},
                                   {"profile_picture", a.profilePicture ? QJsonValue(*a.profilePicture) : QJsonValue()},
                                   {"is_member_of_this_gym", member},
                                   {"is_already_invited", invited(a.userId)},
                                   {"has_gym", other}});
        }
        return out;
    }

    // Checks everything before touching the store, so a refused request uses up no id and leaves
    // no entry. The answers come in a fixed order: 422 for a malformed body, 404 for an unknown
    // plan, 404 for an unknown person, 409 for a member or an open invitation, then 201.
    Reply send(const GymCall& call) const {
        const QJsonObject body = call.request.jsonObject();
        const QString inviteeId = body.value("invitee_id").toString();
        const QString planId = body.value("plan_id").toString();
        if (inviteeId.isEmpty() || planId.isEmpty())
            return Reply::detail(422, QStringLiteral("invitee_id e plan_id sono obbligatori"));
        if (body.contains("message") && !body.value("message").isString())
            return Reply::detail(422, QStringLiteral("message deve essere un testo"));
        const QString message = body.value("message").toString();
        // QString::size counts UTF-16 units, so an emoji outside the basic plane uses two of the
        // 200.
        if (message.size() > 200) return Reply::detail(422, QStringLiteral("Il messaggio supera i 200 caratteri"));
        const QString gymId = gymOfCall(call);
        QJsonObject deskPlan;
        // The plan is looked up by calling the desk's own plans route with this same call, so the
        // invitation sees the plans that route lists for the caller. The handler is fetched on
        // each request, so the plans route may be registered after these ones. Without that route,
        // or without a matching id, deskPlan stays empty and the answer is 404.
        if (FakeGym::RouteHandler plans = m_gym.routeHandler("GET", "/api/staff/subscription-plans")) {
            const Reply reply = plans(call);
            for (const QJsonValue& v : QJsonDocument::fromJson(reply.body).array())
                if (v.toObject().value("id").toString() == planId) deskPlan = v.toObject();
        }
        if (deskPlan.isEmpty()) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        InviteRecord r;
        r.gymId = gymId;
        const GymInfo* info = m_gym.gymById(gymId);
        r.gymName = info ? info->name : QStringLiteral("Palestra");
        if (const GymAccount* a = m_gym.accountById(inviteeId)) {
            r.inviteeUsername = a->username;
            r.inviteeName = a->fullName();
        } else {
            for (const InvitePerson& p : kInvitePeople)
                if (inviteeId == QLatin1String(p.userId)) {
                    r.inviteeUsername = QString::fromLatin1(p.username);
                    r.inviteeName = QString::fromUtf8(p.name);
                }
        }
        // An empty username means neither the accounts nor the desk's people held this id.
        if (r.inviteeUsername.isEmpty()) return Reply::detail(404, QStringLiteral("Utente non trovato"));
        // Needed beside the next check: a completed invitation is no longer in progress, so
        // without the joined set the same gym could invite a person who has already paid.
        if (m_store->joined.contains(gymId + QLatin1Char('/') + inviteeId))
            return Reply::detail(409, QStringLiteral("L'utente è già membro di questa palestra"));
        // A cancelled or rejected invitation does not stand in the way, so the gym may invite the
        // person again.
        for (const InviteRecord& other : m_store->invites)
            if (other.gymId == gymId && other.inviteeId == inviteeId && inProgress(other))
                return Reply::detail(409, QStringLiteral("Invito già inviato a questo utente"));
        r.id = QStringLiteral("inv-%1").arg(m_store->next++);
        r.senderId = call.account->userId;
        r.senderUsername = call.account->username;
        r.inviteeId = inviteeId;
        r.plan = invitePlanOf(deskPlan);
        r.message = message;
        r.createdAt = inviteStamp();
        // The store takes a copy. The lines below read the local r, which is still equal to it,
        // and must not be used to change the stored invitation.
        m_store->invites.append(r);
        notify(r, "gym_invite_received", r.gymName + QStringLiteral(" ti ha invitato a iscriverti"));
        m_gym.sendFrameToUser(inviteeId, QJsonObject{{"type", "gym_invite.received"}, {"invite_id", r.id}, {"gym_name", r.gymName}});
        return Reply::json(QJsonObject{{"invite_id", r.id}, {"status", r.status}}, 201);
    }

    // The invitation of the signed-in staff member's gym, or the answer why not.
    std::pair<InviteRecord*, std::optional<Reply>> staffInvite(const GymCall& call) const {
        InviteRecord* r = m_store->find(call.param("id"));
        if (!r || r->gymId != gymOfCall(call)) return {nullptr, Reply::detail(404, QStringLiteral("Invito non trovato"))};
        return {r, std::nullopt};
    }

    // The signed-in person's invitation: 410 once it is no longer available.
    std::pair<InviteRecord*, std::optional<Reply>> clientInvite(const GymCall& call) const {
        InviteRecord* r = m_store->find(call.param("id"));
        if (!r || r->inviteeId != call.account->userId)
            return {nullptr, Reply::detail(404, QStringLiteral("Invito non trovato"))};
        if (r->status == QLatin1String("cancelled"))
            return {nullptr, Reply::detail(410, QStringLiteral("La palestra ha annullato l'invito"))};
        if (r->status == QLatin1String("rejected"))
            return {nullptr, Reply::detail(410, QStringLiteral("Hai rifiutato questo invito"))};
        return {r, std::nullopt};
    }

    // Each gym shows a different mix: g1 offers both methods, g2 only the online card, and the
    // others, such as g-navigli, only the POS. An unavailable method stays in the list with its
    // reason, so the list always has two entries.
    QJsonObject paymentOptions(const InviteRecord& r) const {
        QJsonObject online{{"method", "online_card"}, {"available", true}};
        QJsonObject pos{{"method", "pos"}, {"available", true}};
        if (r.gymId == QLatin1String("g2")) {
            pos.insert("available", false);
            pos.insert("reason_unavailable", QStringLiteral("La reception di Torino non ha ancora un lettore POS"));
        } else if (r.gymId != QLatin1String("g1")) {
            online.insert("available", false);
            online.insert("reason_unavailable", QStringLiteral("Pagamenti online non attivi per questa palestra"));
        }
        const QJsonObject plan{{"name", r.plan.value("name")},
                               {"price", r.plan.value("price")},
                               {"billing_type", r.plan.value("billing_type")},
                               {"duration_months", r.plan.value("duration_months")}};
        return QJsonObject{{"gym", QJsonObject{{"id", r.gymId}, {"name", r.gymName}}},
                           {"plan", plan},
                           {"methods", QJsonArray{online, pos}}};
    }

    // Does not check the stage, so the caller must have done so. The person becomes a member in
    // two places: the joined set, which the search and the sending check read, and the account's
    // gyms, where the gym goes last and only if absent, so the account's first gym stays first.
    void complete(InviteRecord& r) const {
        r.status = QStringLiteral("completed");
        r.stage = QStringLiteral("completed");
        m_store->joined.insert(r.gymId + QLatin1Char('/') + r.inviteeId);
        if (GymAccount* a = m_gym.accountById(r.inviteeId))
            if (!a->gymIds.contains(r.gymId)) a->gymIds.append(r.gymId);
        statusChanged(r);
    }

    FakeGym& m_gym;
    InviteStorePtr m_store;
};

// Seeds one invitation waiting at the desk of g1 and one waiting for the demo client. They are put
// straight into the list without notify, so they start with no notification entry and no effect on
// the unread count.
void seedInvites(InviteStore& store) {
    InviteRecord waiting;
    waiting.id = QStringLiteral("inv-51");
    waiting.gymId = QStringLiteral("g1");
    waiting.gymName = QStringLiteral("Movara Fitness Milano");
    waiting.senderId = QStringLiteral("e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04");
    waiting.senderUsername = QStringLiteral("demo.staff");
    waiting.inviteeId = QStringLiteral("u-inv-51");
    waiting.inviteeUsername = QStringLiteral("stefano.longo");
    waiting.inviteeName = QStringLiteral("Stefano Longo");
    // Both lookups are dereferenced without a test: this plan id must exist in the plan catalogue.
    waiting.plan = invitePlanOf(deskPlanJson(*gymPlanById(waiting.gymId, QStringLiteral("g1-plan-open-1m"))));
    waiting.createdAt = core::currentDateTimeUtc().addDays(-2).toString(Qt::ISODateWithMs);
    store.invites.append(waiting);

    InviteRecord incoming;
    incoming.id = QStringLiteral("gi-31");
    incoming.gymId = QStringLiteral("g-navigli");
    incoming.gymName = QStringLiteral("Officina Fitness Navigli");
    incoming.senderUsername = QStringLiteral("reception.navigli");
    incoming.inviteeId = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
    incoming.inviteeUsername = QStringLiteral("demo.client");
    incoming.inviteeName = QStringLiteral("Giulia Rossi");
    // Written by hand in the shape invitePlanOf gives a 30-day plan: monthly, "mese", 1 month.
    incoming.plan = QJsonObject{{"id", "nav-open"}, {"name", "Open Functional"}, {"price", 49.5},
                                {"billing_type", "monthly"}, {"billing_interval", "mese"}, {"duration_months", 1}};
    incoming.message = QStringLiteral("Ciao Giulia! Prima settimana di boxe gratis se ti iscrivi entro domenica.");
    incoming.createdAt = core::currentDateTimeUtc().addDays(-1).toString(Qt::ISODateWithMs);
    store.invites.append(incoming);
}

}  // namespace

// Call this after the notification routes are registered, because their handlers are looked up
// once, here. The lambdas keep the store alive through shared pointers but refer to the gym
// itself, which must outlive them.
void addGymInviteRoutes(FakeGym& gym) {
    auto store = std::make_shared<InviteStore>();
    seedInvites(*store);
    auto routes = std::make_shared<InviteRoutes>(gym, store);

    gym.route("GET", "/api/staff/search-users-to-invite",
              [routes](const GymCall& call) { return Reply::json(QJsonObject{{"results", routes->search(call)}}); });
    gym.route("POST", "/api/staff/gym-invite", [routes](const GymCall& call) { return routes->send(call); });
    gym.route("GET", "/api/staff/gym-invites", [store](const GymCall& call) {
        // "status=pending" means still open, so accepted invitations are listed too. With another
        // value or none, all of the gym's invitations come back, closed ones included.
        const bool pending = call.request.queryValue("status").value_or(QString()) == QLatin1String("pending");
        QJsonArray out;
        for (const InviteRecord& r : store->invites)
            if (r.gymId == gymOfCall(call) && (!pending || inProgress(r))) out.append(staffJson(r));
        return Reply::json(QJsonObject{{"invites", out}});
    });
    gym.route("POST", "/api/staff/gym-invite/:id/cancel", [routes](const GymCall& call) {
        auto [r, refused] = routes->staffInvite(call);
        if (refused) return *refused;
        // An accepted invitation can still be cancelled, even with its paperwork confirmed; only
        // completed, cancelled and rejected ones get the 409.
        if (!inProgress(*r)) return Reply::detail(409, QStringLiteral("L'invito non è più annullabile"));
        r->status = QStringLiteral("cancelled");
        routes->statusChanged(*r);
        return Reply::json(QJsonObject{{"invite_id", r->id}, {"status", r->status}});
    });
    gym.route("POST", "/api/staff/gym-invite/:id/confirm-paperwork", [routes](const GymCall& call) {
        auto [r, refused] = routes->staffInvite(call);
        if (refused) return *refused;
        // Status stays accepted from here until payment. Only the stage and the signing time move,
        // and the timestamp test below is what stops a second confirmation from notifying the
        // person twice.
        if (r->status != QLatin1String("accepted"))
            return Reply::detail(409, QStringLiteral("L'invito non è stato ancora accettato"));
        if (!r->paperworkSignedAt.isEmpty()) return Reply::detail(409, QStringLiteral("Documenti già confermati"));
        r->paperworkSignedAt = inviteStamp();
        r->stage = QStringLiteral("awaiting_payment");
        routes->notify(*r, "gym_invite_paperwork_done",
                       QStringLiteral("Documenti confermati: scegli come pagare l'iscrizione a ") + r->gymName);
        routes->statusChanged(*r);
        return Reply::json(QJsonObject{{"invite_id", r->id}, {"paperwork_signed_at", r->paperworkSignedAt}});
    });

    gym.route("GET", "/api/client/gym-invites", [store](const GymCall& call) {
        QJsonArray out;
        for (const InviteRecord& r : store->invites)
            if (r.inviteeId == call.account->userId && inProgress(r)) out.append(clientJson(r));
        return Reply::json(QJsonObject{{"invites", out}});
    });
    gym.route("GET", "/api/client/gym-invite/:id", [routes](const GymCall& call) {
        auto [r, refused] = routes->clientInvite(call);
        return refused ? *refused : Reply::json(clientJson(*r));
    });
    gym.route("POST", "/api/client/gym-invite/:id/accept", [routes](const GymCall& call) {
        auto [r, refused] = routes->clientInvite(call);
        if (refused) return *refused;
        // Also catches a completed invitation, which clientInvite lets through.
        if (r->status != QLatin1String("pending")) return Reply::detail(409, QStringLiteral("Invito già accettato"));
        r->status = QStringLiteral("accepted");
        r->stage = QStringLiteral("awaiting_paperwork");
        routes->statusChanged(*r);
        return Reply::json(QJsonObject{{"status", r->status}, {"stage", r->stage}});
    });
    gym.route("POST", "/api/client/gym-invite/:id/reject", [routes](const GymCall& call) {
        auto [r, refused] = routes->clientInvite(call);
        if (refused) return *refused;
        if (r->status != QLatin1String("pending")) return Reply::detail(409, QStringLiteral("Invito già accettato"));
        const QJsonValue reason = call.request.jsonObject().value("reason");
        // The reason may be left out, but an explicit null is neither undefined nor a string and
        // gets the 422.
        if (!reason.isUndefined() && !reason.isString()) return Reply::detail(422, QStringLiteral("reason deve essere un testo"));
        r->status = QStringLiteral("rejected");
        // Set before statusChanged, which copies it into the frame. A missing reason becomes an
        // empty string and is left out there.
        r->reason = reason.toString();
        routes->statusChanged(*r);
        return Reply::json(QJsonObject{{"status", r->status}});
    });
    gym.route("GET", "/api/client/gym-invite/:id/payment-options", [routes](const GymCall& call) {
        auto [r, refused] = routes->clientInvite(call);
        if (refused) return *refused;
        // The stage alone is enough here: clientInvite has already turned away cancelled and
        // rejected invitations, and a completed one has moved on to the stage "completed".
        if (r->stage != QLatin1String("awaiting_payment"))
            return Reply::detail(409, QStringLiteral("I documenti non sono ancora stati confermati"));
        return Reply::json(routes->paymentOptions(*r));
    });
    gym.route("POST", "/api/client/gym-invite/:id/start-online-checkout", [routes](const GymCall& call) {
        auto [r, refused] = routes->clientInvite(call);
        if (refused) return *refused;
        if (r->stage != QLatin1String("awaiting_payment"))
            return Reply::detail(409, QStringLiteral("I documenti non sono ancora stati confermati"));
        // Asks the same paymentOptions the person was shown, so the refusal matches it: for
        // g-navigli the checkout answers 409 with the reason listed there.
        for (const QJsonValue& m : routes->paymentOptions(*r).value("methods").toArray())
            if (m.toObject().value("method") == QLatin1String("online_card") && !m.toObject().value("available").toBool())
                return Reply::detail(409, m.toObject().value("reason_unavailable").toString());
        // The link is built from the Host header so that it leads back to the address and port the
        // client used; the fallback has no port.
        const QString host = QString::fromLatin1(call.request.header("host").value_or("127.0.0.1"));
        return Reply::json(QJsonObject{{"checkout_url", QStringLiteral("http://%1/demo/gym-invite-checkout/%2").arg(host, r->id)}});
    });
    // The card page on loopback: "Paga" completes the invitation as the payment provider's webhook would.
    gym.route(
        "GET", "/demo/gym-invite-checkout/:id",
        [store](const GymCall& call) {
            // These two pages are open routes: they find the invitation by the id in the path and
            // do not read call.account, which the staff and client handlers rely on.
            const InviteRecord* r = store->find(call.param("id"));
            if (!r) return Reply::text("<!doctype html><p>Link non valido.</p>", 404, "text/html; charset=utf-8");
            QByteArray html = "<!doctype html><html lang=\"it\"><meta charset=\"utf-8\"><title>Pagamento</title><h1>" +
                              r->gymName.toHtmlEscaped().toUtf8() + "</h1><p>" +
                              r->plan.value("name").toString().toHtmlEscaped().toUtf8() + "</p>";
            if (r->status == QLatin1String("completed")) html += "<p>Pagamento completato.</p>";
            else html += "<form method=\"post\" action=\"/demo/gym-invite-checkout/" + r->id.toUtf8() +
                         "/pay\"><button type=\"submit\">Paga</button></form>";
            return Reply::text(html + "</html>", 200, "text/html; charset=utf-8");
        },
        GymAccess::open);
    gym.route(
        "POST", "/demo/gym-invite-checkout/:id/pay",
        [routes, store](const GymCall& call) {
            InviteRecord* r = store->find(call.param("id"));
            // Both tests are needed. An invitation cancelled after the paperwork keeps the stage
            // awaiting_payment, and only its status stops the payment. A second press of "Paga"
            // finds the stage "completed" and gets the 404, so membership is granted once.
            if (!r || r->stage != QLatin1String("awaiting_payment") || r->status != QLatin1String("accepted"))
                return Reply::text("<!doctype html><p>Link non valido.</p>", 404, "text/html; charset=utf-8");
            routes->complete(*r);
            return Reply::text("<!doctype html><p>Pagamento completato.</p>", 200, "text/html; charset=utf-8");
        },
        GymAccess::open);

    // The notification list carries the invitations' entries before the others.
    const FakeGym::RouteHandler list = gym.routeHandler("GET", "/api/notifications");
    const FakeGym::RouteHandler readOne = gym.routeHandler("POST", "/api/notifications/:id/read");
    const FakeGym::RouteHandler readAll = gym.routeHandler("POST", "/api/notifications/read-all");
    gym.route("GET", "/api/notifications", [store, list](const GymCall& call) {
        QJsonArray out;
        for (const InviteNotification& n : store->notifications.value(call.account->userId)) {
            QJsonObject row = n.row;
            row.insert("read", n.read);
            out.append(row);
        }
        if (list) {
            const Reply rest = list(call);
            // If the earlier handler fails, its answer is passed on whole and the invitation
            // entries collected above are dropped.
            if (rest.status != 200) return rest;
            for (const QJsonValue& v : QJsonDocument::fromJson(rest.body).array()) out.append(v);
        }
        return Reply::json(out);
    });
    gym.route("POST", "/api/notifications/:id/read", [&gym, store, readOne](const GymCall& call) {
        // Uses operator[] to get the stored list itself; value(), as in the list route, returns a
        // copy, and a read mark set on it would be lost.
        for (InviteNotification& n : store->notifications[call.account->userId]) {
            if (n.row.value("id").toString() != call.param("id")) continue;
            // The count drops only on the first read, and not below zero: with 3 unread, reading
            // an entry gives 2, and reading it again leaves 2.
            if (!n.read)
                if (GymAccount* a = gym.accountById(call.account->userId)) a->unreadNotifications = std::max(0, a->unreadNotifications - 1);
            n.read = true;
            return Reply::json(QJsonObject{{"ok", true}});
        }
        // An id not among this person's invitation entries belongs to the earlier handler, which
        // answers for its own notifications.
        return readOne ? readOne(call) : Reply::detail(404, QStringLiteral("Notifica non trovata"));
    });
    gym.route("POST", "/api/notifications/read-all", [store, readAll](const GymCall& call) {
        // Marks the invitation entries first, then hands the call on so that the earlier handler
        // can deal with its own; its reply is the one sent.
        for (InviteNotification& n : store->notifications[call.account->userId]) n.read = true;
        return readAll ? readAll(call) : Reply::json(QJsonObject{{"ok", true}});
    });
}

}  // namespace fake
