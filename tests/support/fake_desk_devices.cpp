/*
 * Answers the turnstile and card terminal routes from state held in memory for each fake gym.
 * addDeskDeviceRoutes() creates that state and shares it between the route handlers and a registry
 * keyed by the gym's address, so the functions at the end act on the very gates and payments the
 * routes report. It has to run before them: without an entry they change nothing and return false
 * or an empty list. A payment waits in "requires_payment_method", then moves through "processing"
 * to "succeeded", or ends as "canceled". Status reads, not elapsed time, complete it.
 */
#include "support/fake_desk_devices.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"

#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <cmath>
#include <memory>

namespace fake {

namespace desk_devices {

// Status reads after the tap before the reader reports the payment done.
constexpr int kReadsUntilSucceeded = 2;

// The behaviour fixes both what the list shows and how an open command is answered. The time stays
// empty until a gate has really opened.
struct Gate {
    QString id;
    QString name;
    FakeTurnstile::Behaviour behaviour = FakeTurnstile::Behaviour::opens;
    QString lastOpenedAt;
    // Only an offline gate is listed as such. One that never answers still looks online until
    // somebody tries to open it.
    bool online() const { return behaviour != FakeTurnstile::Behaviour::offline; }
};

struct Devices {
    QHash<QString, QList<Gate>> gates;  // gym id -> gates
    QList<TerminalPayment> payments;
    int nextPayment = 1;

    // Makes the demo gates on the first request for a gym. The test is for the key, not for an
    // empty list, so a gym that setTurnstiles() left without gates stays that way. The reference
    // points into the hash and should not be kept across another insert.
    QList<Gate>& gatesOf(const QString& gymId) {
        auto it = gates.find(gymId);
        if (it == gates.end()) {
            const bool torino = gymId == QLatin1String("g2");
            using B = FakeTurnstile::Behaviour;
            // The three gates cover three outcomes: opened, offline, and sent but unconfirmed. The
            // gym id starts each gate id, as in "g1-kiosk-corsi", so ids differ between gyms.
            QList<Gate> made{{gymId + QStringLiteral("-kiosk-ingresso"), QStringLiteral("Tornello ingresso"), B::opens, {}},
                             {gymId + QStringLiteral("-kiosk-spogliatoi"),
                              torino ? QStringLiteral("Varco piscina") : QStringLiteral("Varco spogliatoi"), B::offline, {}},
                             {gymId + QStringLiteral("-kiosk-corsi"), QStringLiteral("Porta sala corsi"), B::acknowledges, {}}};
            it = gates.insert(gymId, made);
        }
        return *it;
    }
    // Searches by id alone, across gyms. The pointer leads into the list, so use it before another
    // payment is appended.
    TerminalPayment* payment(const QString& id) {
        for (TerminalPayment& p : payments)
            if (p.id == id) return &p;
        return nullptr;
    }
};

using DevicesPtr = std::shared_ptr<Devices>;

QHash<const FakeGym*, DevicesPtr>& registry() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* all = new QHash<const FakeGym*, DevicesPtr>;
    return *all;
}

// A gym header wins over the account's first gym, and "g1" is the last resort.
QString gymOf(const GymCall& call) {
    if (const auto header = call.request.header("x-gym-id")) return QString::fromUtf8(*header);
    if (call.account && !call.account->gymIds.isEmpty()) return call.account->gymIds.value(0);
    return QStringLiteral("g1");
}

// The amount is in cents. A declined payment keeps its waiting status, so the error object is the
// only sign of the refusal.
QJsonObject paymentJson(const TerminalPayment& p) {
    QJsonObject out{{"id", p.id}, {"status", p.status}, {"amount", p.amountCents}, {"currency", "eur"}};
    if (!p.declineCode.isEmpty())
        out.insert("last_payment_error", QJsonObject{{"code", p.declineCode}, {"message", QStringLiteral("Carta rifiutata")}});
    return out;
}

}  // namespace desk_devices

void addDeskDeviceRoutes(FakeGym& gym) {
    using namespace desk_devices;
    auto devices = std::make_shared<Devices>();
    registry().insert(&gym, devices);

    gym.route("GET", "/api/kiosk/turnstiles", [devices](const GymCall& call) {
        QJsonArray out;
        for (const Gate& g : devices->gatesOf(gymOf(call)))
        {
            QJsonObject device{{"id", g.id}, {"online", g.online()},
                               {"last_opened_at", g.lastOpenedAt.isEmpty() ? QJsonValue() : QJsonValue(g.lastOpenedAt)}};
            if (!g.name.isEmpty()) device.insert("name", g.name);
            out.append(device);
        }
        return Reply::json(QJsonObject{{"devices", out}});
    });
    // Looks only among the gates of the caller's gym, so an id from another gym gets the 404.
    gym.route("POST", "/api/kiosk/turnstiles/open", [devices](const GymCall& call) {
        const QString id = call.request.jsonObject().value("device_id").toString();
        for (Gate& g : devices->gatesOf(gymOf(call))) {
            if (g.id != id) continue;
            switch (g.behaviour) {
            case FakeTurnstile::Behaviour::acknowledges:
                // A successful HTTP reply that still says "ok" is false. The opening time is left
                // alone because nothing confirmed that the gate moved.
                return Reply::json(QJsonObject{{"ok", false}, {"status", "sent"},
                                               {"message", QStringLiteral("Comando inviato, il varco non ha confermato")}});
            case FakeTurnstile::Behaviour::offline:
                return Reply::detail(409, QStringLiteral("%1 è offline: controlla la centralina").arg(g.name.isEmpty() ? QStringLiteral("Il varco") : g.name));
            case FakeTurnstile::Behaviour::noAnswer:
                return Reply::dropped();
            case FakeTurnstile::Behaviour::noVerdict:
                // Leaves out "ok" on purpose of this behaviour: the client gets a status but no
                // verdict, and no opening time is recorded.
                return Reply::json(QJsonObject{{"status", "opened"}});
            case FakeTurnstile::Behaviour::opens:
                break;
            }
            // Reached only by a gate that opens, since the other cases return from the switch.
            g.lastOpenedAt = core::currentDateTime().time().toString(QStringLiteral("HH:mm:ss"));
            return Reply::json(QJsonObject{{"ok", true}, {"status", "opened"}, {"message", QStringLiteral("Tornello aperto")}});
        }
        return Reply::detail(404, QStringLiteral("Tornello non trovato"));
    });

    gym.route("POST", "/api/terminal/process-custom-payment", [devices](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QJsonValue amount = body.value("amount");
        if (!amount.isDouble() || !std::isfinite(amount.toDouble()) || amount.toDouble() <= 0)
            return Reply::detail(422, QStringLiteral("Importo non valido"));
        if (body.value("currency").toString() != QLatin1String("eur"))
            return Reply::detail(422, QStringLiteral("Valuta non supportata"));
        TerminalPayment p;
        p.id = QStringLiteral("pi_demo_%1").arg(devices->nextPayment++);
        p.gymId = gymOf(call);
        // Euros become whole cents by rounding. 19.99 times 100 is slightly under 1999 in floating
        // point, and cutting it off would lose a cent.
        p.amountCents = qRound64(amount.toDouble() * 100.0);
        p.description = body.value("description").toString();
        p.metadata = body.value("metadata").toObject();
        p.status = QStringLiteral("requires_payment_method");
        devices->payments.append(p);
        return Reply::json(QJsonObject{{"payment_intent_id", p.id}, {"is_test_mode", true}, {"amount", p.amountCents},
                                       {"status", p.status}});
    });
    gym.route("POST", "/api/terminal/simulate-payment", [devices](const GymCall& call) {
        const QString gymId = gymOf(call);
        // Walks from the newest payment back, so with two waiting in one gym the later one gets
        // the tap.
        for (auto it = devices->payments.rbegin(); it != devices->payments.rend(); ++it) {
            if (it->gymId != gymId || it->status != QLatin1String("requires_payment_method")) continue;
            it->status = QStringLiteral("processing");
            it->readsAfterTap = 0;
            return Reply::json(QJsonObject{{"ok", true}, {"payment_intent_id", it->id}});
        }
        return Reply::detail(409, QStringLiteral("Nessun pagamento in attesa sul lettore"));
    });
    // Cancelling a payment that is already canceled succeeds again. Only a card already read or a
    // completed payment blocks it.
    gym.route("POST", "/api/terminal/cancel-payment", [devices](const GymCall& call) {
        TerminalPayment* p = devices->payment(call.request.jsonObject().value("payment_intent_id").toString());
        if (!p) return Reply::detail(404, QStringLiteral("Pagamento non trovato"));
        if (p->status == QLatin1String("succeeded")) return Reply::detail(409, QStringLiteral("Pagamento già completato"));
        // A card read by the reader is being charged: the reader no longer takes the payment back.
        if (p->status == QLatin1String("processing")) return Reply::detail(409, QStringLiteral("La carta è già stata letta"));
        p->status = QStringLiteral("canceled");
        return Reply::json(QJsonObject{{"ok", true}});
    });
    gym.route("GET", "/api/terminal/payment-status/:id", [devices](const GymCall& call) {
        TerminalPayment* p = devices->payment(call.param("id"));
        if (!p) return Reply::detail(404, QStringLiteral("Pagamento non trovato"));
        // The read itself moves the payment on. The counter goes up before the comparison, so the
        // first two reads after the tap still say "processing" and the third says "succeeded".
        // Reads in other states are not counted.
        if (p->status == QLatin1String("processing") && ++p->readsAfterTap > kReadsUntilSucceeded)
            p->status = QStringLiteral("succeeded");
        return Reply::json(paymentJson(*p));
    });
}

// Replaces the gym's whole list, which also forgets earlier opening times. Ids are taken as given,
// with no gym prefix added.
void setTurnstiles(FakeGym& gym, const QString& gymId, const QList<FakeTurnstile>& turnstiles) {
    const auto it = desk_devices::registry().constFind(&gym);
    if (it == desk_devices::registry().constEnd()) return;
    QList<desk_devices::Gate> gates;
    for (const FakeTurnstile& t : turnstiles) gates.append({t.id, t.name, t.behaviour, {}});
    (*it)->gates.insert(gymId, gates);
}

// Works only on a waiting payment. A refused card leaves it waiting, so another card can be
// presented, and an approved one clears the earlier decline.
bool presentCard(FakeGym& gym, const QString& paymentIntentId, bool approved) {
    const auto it = desk_devices::registry().constFind(&gym);
    if (it == desk_devices::registry().constEnd()) return false;
    TerminalPayment* p = (*it)->payment(paymentIntentId);
    if (!p || p->status != QLatin1String("requires_payment_method")) return false;
    if (approved) {
        p->status = QStringLiteral("processing");
        p->readsAfterTap = 0;
        p->declineCode.clear();
    } else {
        p->declineCode = QStringLiteral("card_declined");
    }
    return true;
}

// Unlike the cancel route, this returns false for a payment already canceled. The client learns of
// the change at its next status read.
bool cancelOnReader(FakeGym& gym, const QString& paymentIntentId) {
    const auto it = desk_devices::registry().constFind(&gym);
    if (it == desk_devices::registry().constEnd()) return false;
    TerminalPayment* p = (*it)->payment(paymentIntentId);
    if (!p || p->status != QLatin1String("requires_payment_method")) return false;
    p->status = QStringLiteral("canceled");
    return true;
}

// Returns a copy, so payments that change later do not show in it.
QList<TerminalPayment> terminalPayments(const FakeGym& gym) {
    const auto it = desk_devices::registry().constFind(&gym);
    return it == desk_devices::registry().constEnd() ? QList<TerminalPayment>() : (*it)->payments;
}

}  // namespace fake
