/*
 * Keeps gym challenges and gym points in memory and answers the owner's routes for them, plus a
 * small payment page. One shared board per FakeGym holds everything: the route lambdas capture it,
 * and a registry keyed by the gym's address lets gymPointsBalance find the same board. Admin
 * routes check for an owner first, then fill the demo data if needed, then pick the caller's gym.
 * A capped, active challenge reserves points for its remaining winners, and editing, deactivating
 * or deleting it moves points between that reserve and the balance. Buying points takes two steps:
 * the checkout records a session, and paying that session credits its gym.
 */
#include "support/fake_gym_challenges.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <memory>

namespace fake {

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace gym_challenges_fake {

// One gym's share of the board. The balance counts free points only: what setAside computes for
// the challenges has already been taken out of it.
struct GymBoard {
    QList<QJsonObject> challenges;
    QList<QJsonObject> pending;
    qint64 balance = 0;
};

struct Board {
    // Looked up with operator[], so a gym without demo data gets an empty entry with balance 0
    // instead of an error.
    QHash<QString, GymBoard> byGym;
    bool seeded = false;
    // Entries stay after payment, so that the page can be opened again; the paid set tells the two
    // states apart.
    QHash<QString, QPair<QString, QString>> checkouts;  // session → (gym, pack key)
    QSet<QString> paid;
    int nextSession = 1;
};
using BoardPtr = std::shared_ptr<Board>;

// Keyed by address, so registering routes for a gym at an address seen before replaces the old
// board.
QHash<const FakeGym*, BoardPtr>& registry() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* boards = new QHash<const FakeGym*, BoardPtr>;
    return *boards;
}

// The last minute of the day with a fixed offset, whatever the season: 10 March 2025 gives
// "2025-03-10T23:59:00+01:00".
QString stamp(const QDate& day) { return day.toString(Qt::ISODate) + QStringLiteral("T23:59:00+01:00"); }

// Runs on first use and fills the board once. It assigns the lists and the balance outright, so it
// has to run before anything changes them. The dates are relative to the program clock's day at
// that moment.
void seed(Board& b) {
    if (b.seeded) return;
    b.seeded = true;
    const QDate today = core::currentDate();
    GymBoard& milano = b.byGym[QStringLiteral("g1")];
    // Free points on top of the reserves: challenge 501 holds (10 - 3) * 50 = 350 and 502 holds 25
    // * 20 = 500, while 503 (no cap) and 504 (inactive) hold none.
    milano.balance = 1200;
    milano.challenges = {
        QJsonObject{{"id", 501}, {"title", "Squat 100 kg"}, {"description", "Un squat completo con 100 kg, davanti a un trainer."},
                    {"active", true}, {"verification", "manual"}, {"target", QJsonValue::Null}, {"reward", 50}, {"max_winners", 10},
                    {"winners_count", 3}, {"ends_at", stamp(today.addDays(40))}, {"confirmers", QJsonArray{"t-202", "t-203"}}},
        QJsonObject{{"id", 502}, {"title", "10 allenamenti"}, {"description", "Dieci allenamenti registrati nel mese."},
                    {"active", true}, {"verification", "auto"}, {"target", 10}, {"reward", 20}, {"max_winners", 25},
                    {"winners_count", 0}, {"ends_at", today.addDays(20).toString(Qt::ISODate)}, {"confirmers", QJsonValue::Null}},
        QJsonObject{{"id", 503}, {"title", "Porta un amico"}, {"description", "Un amico che si iscrive con il tuo invito."},
                    {"active", true}, {"verification", "auto"}, {"target", 1}, {"reward", 30}, {"max_winners", QJsonValue::Null},
                    {"winners_count", 7}, {"ends_at", QJsonValue::Null}, {"confirmers", QJsonValue::Null}},
        QJsonObject{{"id", 504}, {"title", "Maratona di dicembre"}, {"description", "Venti lezioni di gruppo in un mese."},
                    {"active", false}, {"verification", "manual"}, {"target", QJsonValue::Null}, {"reward", 40}, {"max_winners", 12},
                    {"winners_count", 12}, {"ends_at", stamp(today.addDays(-15))}, {"confirmers", QJsonArray{"t-202"}}},
    };
    // Each request points to its challenge through challenge_id, which confirming and deleting
    // rely on.
    milano.pending = {
        QJsonObject{{"id", "cc-1"}, {"challenge_id", 501}, {"challenge_title", "Squat 100 kg"}, {"client_name", "Giulia Rossi"}, {"reward", 50}},
        QJsonObject{{"id", "cc-2"}, {"challenge_id", 501}, {"challenge_title", "Squat 100 kg"}, {"client_name", "Luca Ferrari"}, {"reward", 50}},
        QJsonObject{{"id", "cc-3"}, {"challenge_id", 501}, {"challenge_title", "Squat 100 kg"}, {"client_name", "Sara Colombo"}, {"reward", 50}},
    };
}

QJsonArray packs() {
    return {QJsonObject{{"key", "points_1000"}, {"points", 1000}, {"label", "Per iniziare"}, {"price_eur", 5}},
            QJsonObject{{"key", "points_5000"}, {"points", 5000}, {"label", "Il più scelto"}, {"price_eur", 20}},
            QJsonObject{{"key", "points_20000"}, {"points", 20000}, {"label", "Per tutto l'anno"}, {"price_eur", 60}}};
}

// An unknown key gives an empty object, which the checkout turns into a 400.
QJsonObject packByKey(const QString& key) {
    for (const QJsonValue& p : packs())
        if (p.toObject().value("key").toString() == key) return p.toObject();
    return {};
}

// Also covers a missing account, so gymOf, which dereferences the account, must only be called
// after this check.
bool isOwner(const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); }

// The header chooses among the account's own gyms; a missing header or a gym outside that list
// falls back to the first one.
QString gymOf(const GymCall& call) {
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    return call.account->gymIds.value(0);
}

// Challenge ids are numbers and request ids are strings; going through QVariant turns both into
// text, so 501 matches the route parameter "501".
QString idOf(const QJsonObject& o) { return o.value("id").toVariant().toString(); }

// The points a challenge holds back for the winners still to come.
qint64 setAside(const QJsonObject& c) {
    if (!c.value("active").toBool()) return 0;
    const QJsonValue max = c.value("max_winners");
    // A null cap means unlimited winners, for which no finite reserve can be computed.
    if (!max.isDouble()) return 0;
    // With a cap of 10, 3 winners and a reward of 50, 7 places are left and 350 points are held.
    // Clamping at 0 keeps a full challenge from yielding a negative reserve.
    const qint64 left = std::max<qint64>(0, qint64(max.toDouble()) - qint64(c.value("winners_count").toDouble()));
    return left * qint64(c.value("reward").toDouble());
}

int indexById(const QList<QJsonObject>& list, const QString& id) {
    for (int i = 0; i < list.size(); ++i)
        if (idOf(list.at(i)) == id) return i;
    return -1;
}

Reply ownerOnly() { return Reply::detail(403, QStringLiteral("Solo per il titolare")); }

QByteArray page(const QString& body) {
    return "<!doctype html><html lang=\"it\"><meta charset=\"utf-8\"><title>Pagamento punti</title>" + body.toUtf8() + "</html>";
}

}  // namespace gym_challenges_fake

void addGymChallengeRoutes(FakeGym& gym) {
    using namespace gym_challenges_fake;
    BoardPtr board = std::make_shared<Board>();
    registry().insert(&gym, board);

    gym.route("GET", "/api/gym-challenges/admin", [board](const GymCall& call) {
        if (!isOwner(call)) return ownerOnly();
        seed(*board);
        QJsonArray out;
        for (const QJsonObject& c : board->byGym[gymOf(call)].challenges) out.append(c);
        return Reply::json(QJsonObject{{"challenges", out}});
    });
    gym.route("GET", "/api/gym-challenges/admin/pending", [board](const GymCall& call) {
        if (!isOwner(call)) return ownerOnly();
        seed(*board);
        QJsonArray out;
        for (const QJsonObject& p : board->byGym[gymOf(call)].pending) out.append(p);
        return Reply::json(QJsonObject{{"requests", out}});
    });
    gym.route("POST", "/api/gym-challenges/completions/:id/confirm", [board](const GymCall& call) {
        if (!isOwner(call)) return ownerOnly();
        seed(*board);
        GymBoard& g = board->byGym[gymOf(call)];
        const int i = indexById(g.pending, call.param("id"));
        if (i < 0) return Reply::detail(404, QStringLiteral("Richiesta non trovata"));
        // Approved or refused, the request leaves the list, so answering it a second time gives
        // 404. A body without "approve" counts as a refusal.
        const QJsonObject done = g.pending.takeAt(i);
        if (call.request.jsonObject().value("approve").toBool()) {
            const int c = indexById(g.challenges, done.value("challenge_id").toVariant().toString());
            // One more winner shrinks a capped challenge's reserve by one reward (501: 350 to 300)
            // while the balance stays put, which is how the points get spent.
            if (c >= 0) g.challenges[c].insert("winners_count", g.challenges[c].value("winners_count").toInt() + 1);
        }
        return Reply::json(QJsonObject{{"ok", true}});
    });
    gym.route("PUT", "/api/gym-challenges/:id", [board](const GymCall& call) {
        if (!isOwner(call)) return ownerOnly();
        seed(*board);
        GymBoard& g = board->byGym[gymOf(call)];
        const int i = indexById(g.challenges, call.param("id"));
        if (i < 0) return Reply::detail(404, QStringLiteral("Sfida non trovata"));
        const QJsonObject body = call.request.jsonObject();
        // Edits go to a copy, so a refused request leaves both the challenge and the balance
        // untouched.
        QJsonObject next = g.challenges.at(i);
        // Keys missing from the body keep their stored value; the checks below therefore look at
        // the merged result, and a body without a title still passes.
        for (auto it = body.constBegin(); it != body.constEnd(); ++it) next.insert(it.key(), it.value());
        if (next.value("title").toString().trimmed().isEmpty()) return Reply::detail(400, QStringLiteral("Il titolo è obbligatorio"));
        if (next.value("max_winners").isDouble() && next.value("max_winners").toInt() < next.value("winners_count").toInt())
            return Reply::detail(400, QStringLiteral("Il numero di vincitori è inferiore a quelli già premiati"));
        // An empty string or null clears the end date; contains() keeps a body that doesn't
        // mention it from doing so.
        if (body.value("ends_at").toString().isEmpty() && body.contains("ends_at")) next.insert("ends_at", QJsonValue::Null);
        // Only the change in the reserve is charged. Raising 501's cap from 10 to 20 needs 850 -
        // 350 = 500 and leaves 700 of 1200; a cap of 40 would need 1500 and gets the 409. A lower
        // cap gives a negative delta, which refunds points.
        const qint64 delta = setAside(next) - setAside(g.challenges.at(i));
        if (delta > g.balance)
            return Reply::detail(409, QStringLiteral("Punti insufficienti: servono altri %1 punti, il saldo è di %2.").arg(delta).arg(g.balance));
        g.balance -= delta;
        g.challenges[i] = next;
        return Reply::json(next);
    });
    gym.route("POST", "/api/gym-challenges/:id/deactivate", [board](const GymCall& call) {
        if (!isOwner(call)) return ownerOnly();
        seed(*board);
        GymBoard& g = board->byGym[gymOf(call)];
        const int i = indexById(g.challenges, call.param("id"));
        if (i < 0) return Reply::detail(404, QStringLiteral("Sfida non trovata"));
        // Must come before "active" is cleared, since an inactive challenge has no reserve to give
        // back. For the same reason a repeated call adds 0.
        g.balance += setAside(g.challenges.at(i));
        g.challenges[i].insert("active", false);
        return Reply::json(QJsonObject{{"ok", true}});
    });
    gym.route("DELETE", "/api/gym-challenges/:id", [board](const GymCall& call) {
        if (!isOwner(call)) return ownerOnly();
        seed(*board);
        GymBoard& g = board->byGym[gymOf(call)];
        const int i = indexById(g.challenges, call.param("id"));
        if (i < 0) return Reply::detail(404, QStringLiteral("Sfida non trovata"));
        const QJsonObject gone = g.challenges.takeAt(i);
        // The removed copy still has its active flag and counts, so its reserve can be worked out
        // after removal.
        g.balance += setAside(gone);
        // Drops the requests that would otherwise refer to a challenge no longer there; deleting
        // 501 removes all three demo ones.
        g.pending.removeIf([&](const QJsonObject& p) { return p.value("challenge_id").toVariant().toString() == idOf(gone); });
        return Reply::empty();
    });

    gym.route("GET", "/api/gym-points/balance", [board](const GymCall& call) {
        if (!isOwner(call)) return ownerOnly();
        seed(*board);
        return Reply::json(QJsonObject{{"balance", board->byGym[gymOf(call)].balance}});
    });
    gym.route("GET", "/api/gym-points/packs", [](const GymCall& call) {
        if (!isOwner(call)) return ownerOnly();
        return Reply::json(QJsonObject{{"packs", packs()}});
    });
    gym.route("POST", "/api/gym-points/checkout", [board](const GymCall& call) {
        if (!isOwner(call)) return ownerOnly();
        const QString key = call.request.jsonObject().value("pack").toString();
        if (packByKey(key).isEmpty()) return Reply::detail(400, QStringLiteral("Pacchetto non valido"));
        const QString session = QStringLiteral("pts-%1").arg(board->nextSession++);
        // The gym is fixed here because the payment page is an open route, where the call may
        // carry no account.
        board->checkouts.insert(session, {gymOf(call), key});
        // Reusing the request's Host header makes the link lead back to the address and port the
        // client reached.
        const QString host = QString::fromLatin1(call.request.header("host").value_or("127.0.0.1"));
        return Reply::json(QJsonObject{{"checkout_url", QStringLiteral("http://%1/demo/gym-points-checkout/%2").arg(host, session)}});
    });
    // The payment page on loopback: "Paga" adds the pack's points, as the payment provider's confirmation would.
    gym.route(
        "GET", "/demo/gym-points-checkout/:session",
        [board](const GymCall& call) {
            const QString session = call.param("session");
            const auto it = board->checkouts.constFind(session);
            if (it == board->checkouts.constEnd()) return Reply::text(page("<p>Link non valido.</p>"), 404, "text/html; charset=utf-8");
            const QJsonObject pack = packByKey(it->second);
            QString body = QStringLiteral("<h1>Punti palestra</h1><p>%1 punti · € %2</p>")
                               .arg(pack.value("points").toInt())
                               .arg(pack.value("price_eur").toDouble(), 0, 'f', 2);
            if (board->paid.contains(session)) body += QStringLiteral("<p>Pagamento completato.</p>");
            else body += QStringLiteral("<form method=\"post\" action=\"/demo/gym-points-checkout/%1/pay\"><button type=\"submit\">Paga</button></form>").arg(session);
            return Reply::text(page(body), 200, "text/html; charset=utf-8");
        },
        GymAccess::open);
    gym.route(
        "POST", "/demo/gym-points-checkout/:session/pay",
        [board](const GymCall& call) {
            const QString session = call.param("session");
            const auto it = board->checkouts.constFind(session);
            if (it == board->checkouts.constEnd()) return Reply::text(page("<p>Link non valido.</p>"), 404, "text/html; charset=utf-8");
            // A page paid twice adds its points once.
            if (!board->paid.contains(session)) {
                // The checkout itself doesn't seed, so this may be the first use of the demo data;
                // seeding later would overwrite the credited balance with 1200.
                seed(*board);
                board->paid.insert(session);
                board->byGym[it->first].balance += packByKey(it->second).value("points").toInt();
            }
            return Reply::text(page("<p>Pagamento completato.</p>"), 200, "text/html; charset=utf-8");
        },
        GymAccess::open);
}

// Reads the balance without a request, seeding first so that the demo gym reports its 1200 even
// before any route was called. A gym without these routes, or an unknown gymId, gives 0, and
// value() adds no entry for it.
qint64 gymPointsBalance(FakeGym& gym, const QString& gymId) {
    const auto it = gym_challenges_fake::registry().constFind(&gym);
    if (it == gym_challenges_fake::registry().constEnd()) return 0;
    gym_challenges_fake::seed(**it);
    return (*it)->byGym.value(gymId).balance;
}

}  // namespace fake
