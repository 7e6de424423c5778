#pragma once
// The front desk's devices behind the fake backend, as the backend reaches
// them: each gym's turnstiles and its card reader.
//
// Turnstiles (GET "/api/kiosk/turnstiles" {"devices": [{"id", "name",
// "online", "last_opened_at"}]}, POST "/api/kiosk/turnstiles/open"
// {"device_id"}), each with the behaviour of its controller: it opens
// ({"ok": true, "message"}), it only acknowledges the command ({"ok": false,
// "status": "sent", "message"}), it is offline (409 with a "detail"), no
// answer comes (the connection is closed), or 200 without "ok". An unknown id is 404. Each
// gym starts with an entrance that opens, an offline locker gate and a
// courses-room door that only acknowledges.
//
// Card reader: POST "/api/terminal/process-custom-payment" {"amount" (euros),
// "description", "currency": "eur", "metadata"} puts a payment on the reader
// ("requires_payment_method"; the amount is kept in integer cents, a missing,
// non-finite or non-positive amount or another currency is 422). POST
// "/api/terminal/simulate-payment" is the card tapped on the reader: the
// newest waiting payment goes "processing" and reports "succeeded" from the
// third status read after the tap. POST "/api/terminal/cancel-payment"
// {"payment_intent_id"} cancels a payment still waiting for a card (a card
// already read, the payment processing or paid, is 409).
// GET "/api/terminal/payment-status/<id>" answers {"id", "status",
// "amount"} (404 for an unknown id), with "last_payment_error" {"code",
// "message"} after a declined card (the payment stays waiting for a card,
// as a real reader's does).

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace fake {

class FakeGym;

struct TerminalPayment {
    QString id;
    QString gymId;
    qint64 amountCents = 0;
    QString description;
    QJsonObject metadata;
    QString status;       // requires_payment_method, processing, succeeded, canceled
    int readsAfterTap = -1;  // -1: not tapped
    QString declineCode;     // the last card presented was declined ("card_declined")
};

struct FakeTurnstile {
    enum class Behaviour { opens, acknowledges, offline, noAnswer, noVerdict };
    QString id;
    QString name;  // empty: sent without "name"
    Behaviour behaviour = Behaviour::opens;
};

// Replaces the turnstiles of a gym (tests: each device's behaviour).
void setTurnstiles(FakeGym& gym, const QString& gymId, const QList<FakeTurnstile>& turnstiles);

// Registers the turnstile and card-reader routes; the payments of every gym
// are readable through terminalPayments (for tests: what the reader holds).
void addDeskDeviceRoutes(FakeGym& gym);
QList<TerminalPayment> terminalPayments(const FakeGym& gym);
// A card presented on the reader for that payment (tests: the client at the
// desk while the program is away): approved, it goes as the simulated tap
// does; declined, it stays waiting for a card. False when the payment is
// not waiting for one.
bool presentCard(FakeGym& gym, const QString& paymentIntentId, bool approved);
// The payment cancelled on the reader itself (tests: the desk presses the
// reader's own cancel key). False when it is not waiting for a card.
bool cancelOnReader(FakeGym& gym, const QString& paymentIntentId);

}  // namespace fake
