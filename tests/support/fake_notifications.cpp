/*
 * Serves the notification endpoints of the fake gym backend from in-memory demo data. Each handler
 * turns the calling account into a key, so that an owner's gym identities share one list, one set
 * of read marks and one set of preferences. A list is built from the demo rows on first use and
 * then kept; reading a notification adds its id to a separate set that is laid over the rows when
 * they are served. The handlers hold the state jointly through a shared pointer, so it lasts as
 * long as the routes do and starts afresh with each registration.
 */
#include "support/fake_notifications.h"

#include "core/wall_clock.h"
#include "support/fake_courses_data.h"
#include "support/fake_gym.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <memory>

namespace fake {

namespace {

const QString kNotifGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
const QString kNotifOwner = QStringLiteral("g1");  // the owner's brand account, Milano's identity

QString notifAgo(int minutes) {
    // Ages are relative to the application's clock at the moment of the call: 95 minutes means
    // 5700 seconds earlier, written in UTC with milliseconds.
    return core::currentDateTime().toUTC().addSecs(-qint64(minutes) * 60).toString(Qt::ISODateWithMs);
}

QJsonObject notifRow(const char* id, const char* type, const QString& message, int minutesAgo, bool read,
                     const QJsonObject& data = {}) {
    QJsonObject row{{"id", QString::fromLatin1(id)}, {"type", QString::fromLatin1(type)}, {"message", message},
                    {"read", read}, {"created_at", notifAgo(minutesAgo)}};
    // Rows without extra data have no "data" key at all, rather than an empty object.
    if (!data.isEmpty()) row.insert("data", data);
    return row;
}

// "data" as the JSON text of a map, as some senders store it.
QJsonObject notifWithTextData(QJsonObject row) {
    // Replaces the object with a string, so for n-601 a client receives {"member_name":"Paolo
    // Greco"} as text that it has to parse a second time.
    const QJsonObject data = row.value("data").toObject();
    row.insert("data", QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
    return row;
}

QJsonObject notifOfGym(QJsonObject row, const QString& gymId, const QString& gymName) {
    row.insert("gym_id", gymId);
    // An empty name leaves "gym_name" out, so a client also meets rows that carry just the gym's
    // id, such as n-702.
    if (!gymName.isEmpty()) row.insert("gym_name", gymName);
    return row;
}

// State shared by the route handlers. All four maps use the key that keyOf returns, so a handler
// must not look anything up under the caller's raw user id.
struct NotifState {
    QHash<QString, QList<QJsonObject>> lists;  // by the owning account's user id
    // Kept apart from the rows, whose own "read" flag stays as built; a notification counts as
    // read if either says so.
    QHash<QString, QSet<QString>> read;        // ids marked read since
    QHash<QString, QJsonObject> prefs;         // the preferences map, by account
    QHash<QString, QSet<QString>> mutedGyms;   // gym ids muted, by account
};

}  // namespace

// Builds the rows anew on each call, with times counted from that call. Within each list they run
// from newest to oldest, and a new row should keep that order because the routes do not sort. A
// username without demo data gets an empty list. The client's n-302 is not included here; the
// route adds it, as it needs the gym.
QList<QJsonObject> demoNotificationsFor(const QString& username) {
    if (username == QLatin1String("demo.client")) {
        return {notifRow("n-301", "friend_request", QStringLiteral("Chiara Esposito vuole aggiungerti agli amici"), 35, false),
                notifRow("n-305", "community_like", QStringLiteral("A Luca Moretti piace il tuo post sul circuito del martedì"),
                         95, false, {{"post_id", "p-101"}}),
                notifRow("n-299", "appointment_confirmed", QStringLiteral("Sessione con Marco Bianchi confermata per giovedì alle 18:30"),
                         60 * 26, true),
                notifRow("n-304", "chat_message", QStringLiteral("Sara Conti: Domani alle 6:30 ci sei?"), 60 * 30, true,
                         {{"conversation_id", "c-13"}}),
                notifRow("n-303", "gate_grace_warning",
                         QStringLiteral("Abbonamento scaduto ieri: puoi entrare ancora per 3 giorni, rinnova in reception"),
                         60 * 50, true),
                notifRow("n-300", "achievement", QStringLiteral("Traguardo raggiunto: 10 allenamenti completati questo mese!"),
                         60 * 24 * 4, true),
                notifRow("n-290", "gym_challenge", QStringLiteral("Sfida di gennaio: 20 allenamenti"), 60 * 24 * 5, false),
                notifRow("n-298", "welcome", QStringLiteral("Benvenuta in Movara Fitness Milano, Giulia!"), 60 * 24 * 16, true)};
    }
    if (username == QLatin1String("demo.trainer")) {
        return {notifRow("n-401", "appointment_pending",
                         QStringLiteral("Giulia Rossi chiede una sessione per giovedì alle 18:30"), 20, false),
                notifRow("n-402", "chat_message", QStringLiteral("Giulia Rossi: Ho finito la scheda di oggi 💪"), 60 * 3, true,
                         {{"conversation_id", "c-11"}}),
                notifRow("n-403", "course_approved", QStringLiteral("Il corso «Functional 45» è stato approvato"), 60 * 27, true),
                notifRow("n-404", "community_comment",
                         QStringLiteral("Sara Conti ha commentato il tuo post: «Ottimi consigli!»"), 60 * 30, true,
                         {{"post_id", "p-101"}, {"comment_id", "cm-1"}}),
                notifRow("n-405", "gym_transfer", QStringLiteral("Richiesta di trasferimento a Movara Fitness Torino"),
                         60 * 24 * 8, true)};
    }
    if (username == QLatin1String("demo.nutri")) {
        return {notifRow("n-501", "diet_self_change", QStringLiteral("Giulia Rossi ha modificato la sua dieta di martedì"), 45,
                         false, {{"client_id", kNotifGiulia}, {"client_name", "Giulia Rossi"}}),
                notifRow("n-502", "nutrition_appointment_booked",
                         QStringLiteral("Nuova visita nutrizionale prenotata per venerdì alle 10:00"), 60 * 5, true),
                notifRow("n-503", "nutrition_appointment_canceled",
                         QStringLiteral("Paolo Greco ha annullato la visita di lunedì"), 60 * 24 * 2, true)};
    }
    if (username == QLatin1String("demo.staff")) {
        return {notifWithTextData(notifRow("n-601", "gate_denied", QStringLiteral("Ingresso negato al tornello 1: abbonamento scaduto"),
                                           12, false, {{"member_name", "Paolo Greco"}})),
                notifRow("n-602", "certificate_pending", QStringLiteral("Nuovo certificato medico da verificare"), 60 * 2, false,
                         {{"client_id", "g1-m1"}}),
                notifRow("n-603", "course_pending", QStringLiteral("Marco Bianchi ha proposto il corso «Functional 45»"),
                         60 * 28, true),
                notifRow("n-604", "appointment_scheduled", QStringLiteral("Nuovo appuntamento in agenda domani alle 7:00"),
                         60 * 24 * 3, true)};
    }
    if (username == QLatin1String("demo.owner")) {
        return {notifOfGym(notifRow("n-701", "course_pending", QStringLiteral("Nuovo corso da approvare: «Yoga al tramonto»"),
                                    25, false),
                           QStringLiteral("g2"), QStringLiteral("Movara Fitness Torino")),
                notifOfGym(notifRow("n-702", "staff_password_reset_request",
                                    QStringLiteral("Luca Romano ha chiesto una nuova password"), 50, false,
                                    {{"staff_id", "e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04"}, {"staff_username", "demo.staff"}}),
                           kNotifOwner, QString()),
                notifOfGym(notifRow("n-703", "payment_info", QStringLiteral("Incasso di 49,00 € ricevuto da Giulia Rossi"),
                                    60 * 6, true),
                           kNotifOwner, QString()),
                notifOfGym(notifRow("n-704", "gym_invite_accepted",
                                    QStringLiteral("Francesca Ferrari ha accettato l'invito come nutrizionista"), 60 * 24 * 2, true),
                           kNotifOwner, QString()),
                notifOfGym(notifRow("n-705", "appointment_confirmed", QStringLiteral("Appuntamento confermato a Torino"),
                                    60 * 24 * 9, true),
                           QStringLiteral("g2"), QStringLiteral("Movara Fitness Torino"))};
    }
    return {};
}

// The handlers keep a reference to gym, so it must outlive them. They also dereference the call's
// account without a check and so rely on the routes being reached with a signed-in account.
void addNotificationRoutes(FakeGym& gym) {
    const auto state = std::make_shared<NotifState>();
    // The owner's gym identities see the owner's list.
    const auto keyOf = [&gym](const GymCall& call) -> std::pair<QString, QString> {
        const GymAccount& a = *call.account;
        // An account linked to a different account is resolved to that one, and both the key and
        // the username come from it. The username matters as well, because it selects the demo
        // rows. If the linked account can't be found, the caller's own identity is used.
        if (a.accountId && *a.accountId != a.userId)
            if (GymAccount* owner = gym.accountById(*a.accountId)) return {owner->userId, owner->username};
        return {call.account->userId, call.account->username};
    };
    const auto listOf = [&gym, state, keyOf](const GymCall& call) -> QList<QJsonObject>& {
        const auto [key, username] = keyOf(call);
        // Filled once per key, so the timestamps stay fixed between requests instead of moving
        // with the clock.
        if (!state->lists.contains(key)) {
            QList<QJsonObject> rows = demoNotificationsFor(username);
            if (username == QLatin1String("demo.client")) {
                QJsonObject moved = demoLessonMovedNotification(gym);
                if (!moved.isEmpty()) {
                    // The lesson notice is reshaped into a list row: it gets an id and a read
                    // flag, and its "body" text is copied to "message", the field the other rows
                    // use.
                    moved.insert("id", "n-302");
                    moved.insert("read", false);
                    moved.insert("message", moved.value("body"));
                    moved.insert("created_at", notifAgo(70));
                    // At 70 minutes old it belongs between the first row (35 minutes) and the
                    // second (95 minutes), hence index 1.
                    rows.insert(1, moved);
                }
            }
            state->lists.insert(key, rows);
        }
        // The reference points into the hash, and adding another account's list may invalidate it,
        // so callers use it at once and don't store it.
        return state->lists[key];
    };
    gym.route("GET", "/api/notifications", [state, listOf, keyOf](const GymCall& call) {
        const QSet<QString> read = state->read.value(keyOf(call).first);
        QJsonArray out;
        // Each row is copied, so setting "read" for the reply leaves the stored row untouched.
        for (QJsonObject row : listOf(call)) {
            if (read.contains(row.value("id").toString())) row.insert("read", true);
            out.append(row);
        }
        return Reply::json(out);
    });
    // Looks up the calling account itself, not the owner that keyOf may resolve to; the unread
    // counter is changed on this account.
    const auto accountOf = [&gym](const GymCall& call) { return gym.accountById(call.account->userId); };
    gym.route("POST", "/api/notifications/read-all", [state, listOf, keyOf, accountOf](const GymCall& call) {
        // This reference stays valid during the loop because listOf adds entries to the lists map,
        // not to this one.
        QSet<QString>& read = state->read[keyOf(call).first];
        for (const QJsonObject& row : listOf(call)) read.insert(row.value("id").toString());
        if (GymAccount* a = accountOf(call)) a->unreadNotifications = 0;
        return Reply::json(QJsonObject{{"ok", true}});
    });
    gym.route("POST", "/api/notifications/:id/read", [state, listOf, keyOf, accountOf](const GymCall& call) {
        const QString id = call.param("id");
        for (const QJsonObject& row : listOf(call)) {
            if (row.value("id").toString() != id) continue;
            QSet<QString>& read = state->read[keyOf(call).first];
            // The counter drops only for a notification that was unread until now. Marking n-301
            // twice lowers it once, and n-299, which is built as read, never lowers it. The floor
            // of 0 covers a counter that was already lower than the number of unread rows.
            if (!read.contains(id) && row.value("read") != QJsonValue(true))
                if (GymAccount* a = accountOf(call)) a->unreadNotifications = std::max(0, a->unreadNotifications - 1);
            read.insert(id);
            return Reply::json(QJsonObject{{"ok", true}});
        }
        // Ids are searched in the caller's own list, so one that belongs to another account gets a
        // 404 too.
        return Reply::detail(404, QStringLiteral("Notifica non trovata"));
    });

    // Preferences, kept per account for the run: {"gate_denied": {"muted": …}}.
    gym.route("GET", "/api/notifications/preferences", [state, keyOf](const GymCall& call) {
        // An account that has set nothing gets an empty object, and no entry is created for it.
        return Reply::json(state->prefs.value(keyOf(call).first));
    });
    gym.route("PUT", "/api/notifications/preferences", [state, keyOf](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString key = body.value("key").toString();
        // The value must be a real JSON boolean; 1 or "true" gets a 422. The key itself may be any
        // non-empty string, as it isn't checked against known notification types.
        if (key.isEmpty() || !body.value("muted").isBool()) return Reply::detail(422, QStringLiteral("key e muted richiesti"));
        QJsonObject& prefs = state->prefs[keyOf(call).first];
        // Replaces the entry for this key and leaves the others alone; the reply carries the whole
        // map, not just the change.
        prefs.insert(key, QJsonObject{{"muted", body.value("muted").toBool()}});
        return Reply::json(prefs);
    });
    // The gyms whose notifications an owner can mute; "is_current" marks the
    // gym the session works in.
    const auto gymList = [&gym, state, keyOf](const GymCall& call) {
        // The gyms come from the resolved owner, so a gym identity sees all of the owner's gyms,
        // while the current gym below is taken from the calling account. An unknown owner gives an
        // empty list.
        const GymAccount* owner = gym.accountById(keyOf(call).first);
        const QSet<QString> muted = state->mutedGyms.value(keyOf(call).first);
        // A gym identity works in its own gym; the brand account in its first one.
        QString current = call.account->gymIds.isEmpty() ? QString() : call.account->gymIds.first();
        if (call.account->gymIds.contains(call.account->userId)) current = call.account->userId;
        QJsonArray out;
        if (owner) {
            for (const QString& id : owner->gymIds) {
                const GymInfo* info = gym.gymById(id);
                // An id without a matching gym record is left out of the reply.
                if (!info) continue;
                out.append(QJsonObject{{"id", id}, {"name", info->name}, {"muted", muted.contains(id)},
                                       {"is_current", id == current}});
            }
        }
        return QJsonObject{{"gyms", out}};
    };
    gym.route("GET", "/api/notifications/gyms", [gymList](const GymCall& call) { return Reply::json(gymList(call)); });
    gym.route("PUT", "/api/notifications/gyms/:id", [&gym, state, keyOf, gymList](const GymCall& call) {
        const QString id = call.param("id");
        const GymAccount* owner = gym.accountById(keyOf(call).first);
        // Ownership is checked before the body, so a foreign gym id gets a 404 even when "muted"
        // is missing as well.
        if (!owner || !owner->gymIds.contains(id)) return Reply::detail(404, QStringLiteral("Palestra non trovata"));
        const QJsonValue muted = call.request.jsonObject().value("muted");
        if (!muted.isBool()) return Reply::detail(422, QStringLiteral("muted richiesto"));
        QSet<QString>& set = state->mutedGyms[keyOf(call).first];
        // Working on a set makes repeated requests harmless: muting a muted gym or unmuting an
        // unmuted one changes nothing, and the reply is the full updated list either way.
        if (muted.toBool()) set.insert(id);
        else set.remove(id);
        return Reply::json(gymList(call));
    });
}

}  // namespace fake
