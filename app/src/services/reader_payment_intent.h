#pragma once
// A card payment put on the gym's reader for a desk money action (a renewal,
// a plan change), kept in the session's money intents under its own name
// ("renewal-card/<client>", "plan-change-card/<client>") from the moment its
// creation is sent until the reader settled it: paid (the action's own
// intent then takes over), cancelled, or refused before it reached the
// reader. A sheet opened again, or the program started again, while the
// payment may be live on the reader finds it there with its key and asks
// before it would start another one:
//
//   const QString key = reader_payment::begin(*store, name);            // the one key of this payment
//   reader_payment::markCreating(*store, name, {{"plan_id", …}});        // on the wire
//   reader_payment::markOnReader(*store, name, paymentIntentId, testMode); // created: live on the reader
//   reader_payment::end(*store, name);                                  // settled for good
//
//   // "Verifica" in a sheet that found it unsettled:
//   const reader_payment::Found f = co_await reader_payment::check(api, store, name, readStatus);
//
// check() reads what became of it: with a payment id, the reader's status
// says paid, waiting for a card (a declined card leaves it waiting) or
// cancelled. Without one (the creation's answer was lost) no read of the
// backend names the payment: "unseen", and the person looks at the reader
// and says whether a card was charged (notCharged: the same key goes again,
// which the backend may answer with the payment it made).

#include "services/money_intents.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class ApiClient;

namespace reader_payment {

using ReadStatus = std::function<QCoro::Task<QJsonObject>(QString paymentIntentId)>;

// The key of the payment kept under name (made now when there is none).
QString begin(MoneyIntentStore& store, const QString& name);
// Its creation is on the wire with what the sheet needs to take it up again (plan, amount).
void markCreating(MoneyIntentStore& store, const QString& name, const QJsonObject& body);
// Created: live on the reader under that id.
void markOnReader(MoneyIntentStore& store, const QString& name, const QString& paymentIntentId, bool testMode);
// The creation's answer was lost: a payment may be on the reader.
void markCreationUnknown(MoneyIntentStore& store, const QString& name);
// Paid and handed to the action, cancelled, or refused: the key ends.
void end(MoneyIntentStore& store, const QString& name);

// What the sheet keeps of the payment: its id once created, and whether the reader runs in test mode.
QString paymentIdOf(const MoneyIntentStore::Intent& intent);
bool testModeOf(const MoneyIntentStore::Intent& intent);

struct Found {
    enum class State {
        notCreated,  // no payment under the key: nothing was put on the reader (the key stays for the next one)
        waiting,     // on the reader, no card taken yet (or a card declined)
        succeeded,   // the card was charged
        canceled,    // taken off the reader: nothing charged (the key ended)
        unknown,     // the backend or the reader could not be read: still not known
        unseen,      // the creation's answer was lost: only the reader's own display can tell
    };
    State state = State::unknown;
    QString paymentIntentId;
    QString detail;  // unknown: what went wrong
};

// "Verifica" of the payment kept under name (see the top of this file).
QCoro::Task<Found> check(MoneyIntentStore* store, QString name, ReadStatus readStatus);
// The person looked at the reader after "unseen": no card was charged, so the
// payment may be put on the reader again, with the same key.
void notCharged(MoneyIntentStore& store, const QString& name);

}  // namespace reader_payment
