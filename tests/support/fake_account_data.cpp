/*
 * Registers the account, consent and invite routes on a fake gym and keeps the data that the gym
 * itself has no place for. One state object is made for each call of addAccountDemoRoutes, filled
 * with demo rows and shared by the route lambdas, so it lives as long as the last of them. Invites
 * and consents are read from that state, while names, passwords, e-mail and privacy settings are
 * written to the gym's own accounts, where later requests find them. The lambdas hold the gym by
 * reference, so it has to outlive its routes.
 */
#include "support/fake_account_data.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <memory>

namespace fake {

namespace {

// Memory behind the invite, consent and feedback routes. Consents and trainer links are keyed by
// user id, but an invite leads to a username, so the two kinds of lookup go through different gym
// methods.
struct AccountDemoState {
    QHash<QString, QString> invites;             // code -> trainer username
    QHash<QString, QList<QJsonObject>> consents;  // client user id -> consents, in the server's order
    QHash<QString, QStringList> trainersOf;      // client user id -> trainer user ids
    QList<QJsonObject> feedback;
    // Starts well above the seeded ids 11 to 13, so a consent made at run time cannot share an id
    // with a seeded one; revoking finds its row by this id.
    qint64 nextConsentId = 100;
};
using AccountStatePtr = std::shared_ptr<AccountDemoState>;

// The routes look consents up by the caller's user id, so the seeded rows appear just for the
// account that has exactly this id.
const char* kAccountDemoClientId = "3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01";
const char* kAccountDemoTrainerId = "7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02";
const char* kAccountDemoNutriId = "b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03";

// Takes the time from the program's own clock in UTC, which makes the ISO text end in Z like the
// seeded stamps, for example 2026-03-05T09:30:00Z.
QString accountNowStamp() { return core::currentDateTimeUtc().toString(Qt::ISODate); }

// Gives the demo client one row for each status. The consent check answers true for the
// professional of row 12 and false for those of rows 11 (pending) and 13 (revoked).
void seedDemoConsents(AccountDemoState& s) {
    s.consents.insert(QString::fromLatin1(kAccountDemoClientId),
                      {
                          QJsonObject{{"id", 11},
                                      {"professional_id", kAccountDemoNutriId},
                                      {"professional_name", "Francesca Ferrari"},
                                      {"professional_role", "nutritionist"},
                                      {"scopes", QJsonArray()},
                                      {"status", "pending"}},
                          QJsonObject{{"id", 12},
                                      {"professional_id", kAccountDemoTrainerId},
                                      {"professional_name", "Marco Bianchi"},
                                      {"professional_role", "trainer"},
                                      {"scopes", QJsonArray{"weight", "training_data", "medical_cert"}},
                                      {"status", "active"},
                                      {"granted_at", "2026-03-05T09:30:00Z"}},
                          QJsonObject{{"id", 13},
                                      {"professional_id", "c4d2a7e9-0b1f-4c3e-8d55-9a7e6f1b2c06"},
                                      {"professional_name", "Davide Conti"},
                                      {"professional_role", "both"},
                                      {"scopes", QJsonArray{"weight", "diet", "physique_photos"}},
                                      {"status", "revoked"},
                                      {"granted_at", "2025-11-18T16:05:00Z"},
                                      {"revoked_reason", "Fine del percorso di preparazione"}},
                      });
    // The code leads to a username, so the invite works once the gym has an account of that name;
    // until then its lookup ends in the 404.
    s.invites.insert(QString::fromLatin1(kDemoTrainerInviteCode), QStringLiteral("demo.trainer"));
}

// The part of a trainer's account that may be shown without a login. The gym name is JSON null
// both for a trainer without gyms and for a gym id the gym does not know, and the bio key is left
// out altogether for everyone but the demo trainer.
QJsonObject publicTrainer(const GymAccount& trainer, FakeGym& gym) {
    const GymInfo* home = trainer.gymIds.isEmpty() ? nullptr : gym.gymById(trainer.gymIds.first());
    QJsonObject map{{"id", trainer.userId}, {"name", trainer.fullName()}, {"picture", QJsonValue::Null},
                    {"gym_name", home ? QJsonValue(home->name) : QJsonValue(QJsonValue::Null)}};
    if (trainer.username == QLatin1String("demo.trainer"))
        map.insert("bio", QString::fromUtf8("Preparatore atletico da 12 anni: forza, ricomposizione corporea e rientro "
                                            "dagli infortuni. Programmi su misura e controllo settimanale dei progressi."));
    return map;
}

// Falls back to trainer for a missing account and for every role other than nutritionist, so a new
// consent always carries one of two role names.
QString roleOfProfessional(const GymAccount* a) {
    if (!a) return QStringLiteral("trainer");
    return a->role == QLatin1String("nutritionist") ? QStringLiteral("nutritionist") : QStringLiteral("trainer");
}

// Registers the public view of an invite and its acceptance by a client. Both resolve the code in
// the same way: code to username, username to account.
void addInviteRoutes(FakeGym& gym, const AccountStatePtr& s) {
    gym.route(
        "GET", "/api/public/trainer-invite/:code",
        [&gym, s](const GymCall& call) {
            const QString code = call.param(QStringLiteral("code"));
            // An unknown code gives an empty username here; whatever leads to no account is
            // answered by the 404 below.
            const GymAccount* trainer = gym.account(s->invites.value(code));
            if (!trainer) return Reply::detail(404, QStringLiteral("Invito non trovato"));
            return Reply::json(QJsonObject{{"code", code}, {"trainer", publicTrainer(*trainer, gym)}});
        },
        GymAccess::open);

    // Registered without GymAccess::open, unlike the route above, and it reads call.account at
    // once; opening it to callers without a login would leave that pointer with nothing to point
    // at.
    gym.route("POST", "/api/client/trainer-invite/accept", [&gym, s](const GymCall& call) {
        if (call.account->role != QLatin1String("client"))
            return Reply::detail(403, QStringLiteral("Solo gli account cliente possono accettare un invito"));
        const QString code = call.request.jsonObject().value(QLatin1String("code")).toString();
        const GymAccount* trainer = gym.account(s->invites.value(code));
        if (!trainer) return Reply::detail(404, QStringLiteral("Invito non trovato"));
        QStringList& trainers = s->trainersOf[call.account->userId];
        // Accepting the same invite twice leaves one entry and gives the same answer, so a
        // repeated request does no harm.
        if (!trainers.contains(trainer->userId)) trainers.append(trainer->userId);
        return Reply::json(QJsonObject{{"status", "accepted"}, {"trainer_id", trainer->userId}});
    });
}

// Registers listing, checking, granting and revoking of consents. They all work on the caller's
// own list, so a client can neither see nor change another client's consents.
void addConsentRoutes(FakeGym& gym, const AccountStatePtr& s) {
    gym.route("GET", "/api/client/consents", [s](const GymCall& call) {
        QJsonArray list;
        for (const QJsonObject& c : s->consents.value(call.account->userId)) list.append(c);
        return Reply::json(QJsonObject{{"consents", list}});
    });

    // Whether the client has an active consent for the professional (a pending one does not count).
    gym.route("GET", "/api/client/consent/check/:id", [s](const GymCall& call) {
        const QString professional = call.param(QStringLiteral("id"));
        bool active = false;
        for (const QJsonObject& c : s->consents.value(call.account->userId))
            active = active || (c.value(QLatin1String("professional_id")).toString() == professional &&
                                c.value(QLatin1String("status")).toString() == QLatin1String("active"));
        return Reply::json(QJsonObject{{"professional_id", professional}, {"has_consent", active}});
    });

    // Grants a consent, or renews the one the client already has for that professional, so there
    // is never a second row for the same pair. For the demo client, granting to the professional
    // of row 13 keeps id 13 and makes it active again, while a professional not in the list gets
    // id 100, the next one 101.
    gym.route("POST", "/api/client/consent", [&gym, s](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString professional = body.value(QLatin1String("professional_id")).toString();
        const QJsonValue scopes = body.value(QLatin1String("scopes"));
        // A missing scopes value is not an array and is refused; an empty array passes, which
        // grants a consent without any scope.
        if (professional.isEmpty() || !scopes.isArray())
            return Reply::detail(422, QStringLiteral("professional_id e scopes sono obbligatori"));
        // A reference into the state, so the edits below change the stored row. A copy of the list
        // would answer correctly and then forget the change.
        QList<QJsonObject>& list = s->consents[call.account->userId];
        for (QJsonObject& c : list) {
            if (c.value(QLatin1String("professional_id")).toString() != professional) continue;
            c.insert("scopes", scopes);
            c.insert("status", "active");
            c.insert("granted_at", accountNowStamp());
            // Without this a renewed consent would be active and still carry the reason for its
            // earlier end.
            c.remove(QStringLiteral("revoked_reason"));
            if (body.contains(QLatin1String("consent_text_version")))
                c.insert("consent_text_version", body.value(QLatin1String("consent_text_version")));
            return Reply::json(c);
        }
        // The professional need not be an account of the gym: the consent is stored all the same,
        // with the role trainer and without a professional_name.
        const GymAccount* pro = gym.accountById(professional);
        QJsonObject c{{"id", s->nextConsentId++},
                      {"professional_id", professional},
                      {"professional_role", roleOfProfessional(pro)},
                      {"scopes", scopes},
                      {"status", "active"},
                      {"granted_at", accountNowStamp()}};
        if (pro) c.insert("professional_name", pro->fullName());
        if (body.contains(QLatin1String("consent_text_version")))
            c.insert("consent_text_version", body.value(QLatin1String("consent_text_version")));
        list.append(c);
        return Reply::json(c);
    });

    gym.route("POST", "/api/client/consent/revoke", [s](const GymCall& call) {
        // A missing or non-numeric id becomes -1, which no stored row has, so it ends in the 404
        // below.
        const qint64 id = call.request.jsonObject().value(QLatin1String("consent_id")).toInteger(-1);
        // Rows are marked, not removed, so a revoked consent stays in the list and can be renewed
        // under the same id. The granted_at stamp is left as it was.
        for (QJsonObject& c : s->consents[call.account->userId]) {
            if (c.value(QLatin1String("id")).toInteger() != id) continue;
            c.insert("status", "revoked");
            c.insert("revoked_reason", "Revocato dal cliente");
            return Reply::json(c);
        }
        return Reply::detail(404, QStringLiteral("Consenso non trovato"));
    });
}

void addAccountRoutes(FakeGym& gym, const AccountStatePtr& s) {
    gym.route("POST", "/api/feedback", [s](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString message = body.value(QLatin1String("message")).toString().trimmed();
        if (message.isEmpty()) return Reply::detail(422, QStringLiteral("Il messaggio è vuoto"));
        // Counts UTF-16 units of the trimmed text, so exactly 5000 still pass; what is stored is
        // the body as it was sent, spaces included.
        if (message.size() > 5000) return Reply::detail(422, QStringLiteral("Messaggio troppo lungo"));
        QJsonObject kept = body;
        // Written after the copy of the body, so a user_id sent by the client is replaced by the
        // caller's real one.
        kept.insert("user_id", call.account->userId);
        s->feedback.append(kept);
        return Reply::json(QJsonObject{{"status", "ok"}, {"priority", false}});
    });

    gym.route("POST", "/api/auth/resend-verification", [](const GymCall& call) {
        if (call.account->email.isEmpty()) return Reply::detail(400, QStringLiteral("Nessun indirizzo email"));
        // Changes nothing in the account; the answer depends on emailVerified alone, which a
        // change of address below sets back to false.
        return Reply::json(QJsonObject{{"status", call.account->emailVerified ? "already_verified" : "sent"}});
    });

    // The client's own profile: one of {"name"}, {"email"},
    // {"current_password", "password"} or {"name", "bio"}.
    gym.route("PUT", "/api/client/profile", [&gym](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        GymAccount* a = gym.accountById(call.account->userId);
        if (!a) return Reply::detail(404, QStringLiteral("Account non trovato"));
        // A password change is handled first and returns, so name, bio or e-mail sent in the same
        // body are ignored.
        if (body.contains(QLatin1String("password"))) {
            const QString current = body.value(QLatin1String("current_password")).toString();
            const QString next = body.value(QLatin1String("password")).toString();
            if (current != a->password) return Reply::detail(400, QStringLiteral("La password attuale non è corretta"));
            // Eight characters are enough: a length of 7 is refused and 8 is accepted.
            if (next.size() < 8) return Reply::detail(400, QStringLiteral("La nuova password è troppo corta"));
            a->password = next;
            return Reply::json(QJsonObject{{"status", "ok"}});
        }
        if (body.contains(QLatin1String("name"))) {
            const QString name = body.value(QLatin1String("name")).toString().trimmed();
            if (name.isEmpty()) return Reply::detail(400, QStringLiteral("Lo username non può essere vuoto"));
            // The caller's own account is left out of the comparison, so a user may change just
            // the case of his name; for other accounts "Anna" and "anna" count as the same name.
            for (const GymAccount& other : gym.accounts())
                if (other.userId != a->userId && other.username.compare(name, Qt::CaseInsensitive) == 0)
                    return Reply::detail(409, QStringLiteral("Username già in uso"));
            a->username = name;
        }
        if (body.contains(QLatin1String("bio"))) a->bio = body.value(QLatin1String("bio")).toString();
        if (body.contains(QLatin1String("email"))) {
            const QString email = body.value(QLatin1String("email")).toString().trimmed();
            if (email.isEmpty() || !email.contains(QLatin1Char('@')))
                return Reply::detail(400, QStringLiteral("Indirizzo e-mail non valido"));
            a->email = email;
            // A new address starts unverified, so the resend route answers "sent" again instead of
            // "already_verified".
            a->emailVerified = false;
        }
        return Reply::json(QJsonObject{{"status", "ok"}});
    });

    // Who may write to the client.
    gym.route("GET", "/api/client/privacy", [&gym](const GymCall& call) {
        const GymAccount* a = gym.accountById(call.account->userId);
        return Reply::json(QJsonObject{{"privacy_mode", a ? a->privacyMode : QStringLiteral("public")}});
    });
    gym.route("POST", "/api/client/privacy", [&gym](const GymCall& call) {
        const QString mode = call.request.jsonObject().value(QLatin1String("mode")).toString();
        // The mode is checked before anything is stored, so a missing or misspelt one gives 400
        // and leaves the old setting in place.
        if (mode != QLatin1String("public") && mode != QLatin1String("private") && mode != QLatin1String("staff_only"))
            return Reply::detail(400, QStringLiteral("Modalità non valida"));
        if (GymAccount* a = gym.accountById(call.account->userId)) a->privacyMode = mode;
        return Reply::json(QJsonObject{{"status", "ok"}, {"privacy_mode", mode}});
    });

    // Whose exercise videos the client's workouts show.
    gym.route("PATCH", "/api/client/me/settings/exercise-videos", [&gym](const GymCall& call) {
        const QString source = call.request.jsonObject().value(QLatin1String("source")).toString();
        if (source != QLatin1String("own") && source != QLatin1String("trainer"))
            return Reply::detail(400, QStringLiteral("Origine non valida"));
        if (GymAccount* a = gym.accountById(call.account->userId)) a->exerciseVideoSource = source;
        return Reply::json(QJsonObject{{"status", "ok"}, {"source", source}});
    });

    // Everything the backend keeps about the account, for the data export.
    gym.route("GET", "/api/me/export-data", [&gym](const GymCall& call) {
        const GymAccount* a = gym.accountById(call.account->userId);
        if (!a) return Reply::detail(404, QStringLiteral("Account non trovato"));
        // A bio that was never set is exported as an empty text, so the key is always there.
        const QJsonObject account{{"id", a->userId},     {"username", a->username}, {"email", a->email},
                                  {"first_name", a->firstName}, {"last_name", a->lastName}, {"role", a->role},
                                  {"privacy_mode", a->privacyMode}, {"bio", a->bio.value_or(QString())}};
        return Reply::json(QJsonObject{{"exported_at", accountNowStamp()},
                                       {"account", account},
                                       {"gyms", QJsonArray::fromStringList(a->gymIds)},
                                       {"workouts", QJsonArray{}},
                                       {"meals", QJsonArray{}}});
    });

    // Erasing the account: a password, when given, must be the account's.
    gym.route("DELETE", "/api/me", [&gym](const GymCall& call) {
        const QJsonValue password = call.request.jsonObject().value(QLatin1String("password"));
        GymAccount* a = gym.accountById(call.account->userId);
        if (!a) return Reply::detail(404, QStringLiteral("Account non trovato"));
        // A body without a password, or with one that is not a string, skips this check.
        if (password.isString() && password.toString() != a->password)
            return Reply::detail(403, QStringLiteral("Password non corretta"));
        // The account stays in the gym, but its password becomes 16 random bytes written as 32 hex
        // digits, so the old one no longer logs in. The token of this call is revoked as well,
        // which ends the session that asked for the erasure.
        quint32 words[4];
        QRandomGenerator::global()->fillRange(words);
        a->password = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
        gym.revokeToken(call.token);
        return Reply::json(QJsonObject{{"status", "deleted"}});
    });
}

}  // namespace

// The state is filled before the first route exists, so no request can meet it empty. Each call
// makes a new state, so two gyms in one process do not share consents or invites.
void addAccountDemoRoutes(FakeGym& gym) {
    const AccountStatePtr state = std::make_shared<AccountDemoState>();
    seedDemoConsents(*state);
    addInviteRoutes(gym, state);
    addConsentRoutes(gym, state);
    addAccountRoutes(gym, state);
}

}  // namespace fake
