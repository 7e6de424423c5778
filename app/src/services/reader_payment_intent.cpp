/*
 * Records each step of a card payment as a change to one named intent in the MoneyIntentStore,
 * with the reader's payment id and test flag kept in that intent's body. Whether the id is there
 * decides how check() works: with it, the caller's callback is asked for the status; without it,
 * the intent's own state is the sole evidence.
 */
#include "services/reader_payment_intent.h"

#include "core/json.h"
#include "utils/api_error_text.h"

#include <QJsonValue>

namespace reader_payment {

namespace {

const QLatin1StringView kId("payment_intent_id");
const QLatin1StringView kTestMode("is_test_mode");

}  // namespace

QString begin(MoneyIntentStore& store, const QString& name) { return store.begin(name).key; }

void markCreating(MoneyIntentStore& store, const QString& name, const QJsonObject& body) {
    // Ensures an intent and its key exist under the name before it is marked as sent.
    store.begin(name);
    store.markSending(name, body);
}

void markOnReader(MoneyIntentStore& store, const QString& name, const QString& paymentIntentId, bool testMode) {
    const std::optional<MoneyIntentStore::Intent> held = store.find(name);
    if (!held) return;
    // Starts from the stored body, so what markCreating saved (plan, amount) stays beside the id.
    QJsonObject body = held->body;
    body.insert(kId, paymentIntentId);
    body.insert(kTestMode, testMode);
    // Kept as sent: until the reader settles it, nobody may start another one.
    store.markSending(name, body);
}

void markCreationUnknown(MoneyIntentStore& store, const QString& name) { store.markUnknown(name); }

void end(MoneyIntentStore& store, const QString& name) { store.resolve(name); }

QString paymentIdOf(const MoneyIntentStore::Intent& intent) { return json::textOf(intent.body.value(kId)); }

// A missing flag, or a value such as 1 or "true", reads as false.
bool testModeOf(const MoneyIntentStore::Intent& intent) { return intent.body.value(kTestMode) == QJsonValue(true); }

void notCharged(MoneyIntentStore& store, const QString& name) {
    if (store.contains(name)) store.markNotApplied(name);
}

// The name is taken by value because it is used again after the suspension; the store must outlive
// the whole check.
QCoro::Task<Found> check(MoneyIntentStore* store, QString name, ReadStatus readStatus) {
    Found found;
    const std::optional<MoneyIntentStore::Intent> held = store->find(name);
    if (!held) {
        found.state = Found::State::notCreated;
        co_return found;
    }
    const QString id = paymentIdOf(*held);
    if (id.isEmpty()) {
        // Never sent, or made ready again: nothing on the reader under the key yet.
        if (held->state == MoneyIntentStore::State::ready) {
            found.state = Found::State::notCreated;
            co_return found;
        }
        // While the request is in flight its answer may still bring an id; in the remaining states
        // none is expected.
        found.state = held->state == MoneyIntentStore::State::inFlight ? Found::State::unknown : Found::State::unseen;
        if (found.state == Found::State::unknown) found.detail = QStringLiteral("la richiesta al terminale è ancora in corso");
        co_return found;
    }
    found.paymentIntentId = id;
    QString status;
    try {
        QCoro::Task<QJsonObject> reading = readStatus(id);
        const QJsonObject reply = co_await std::move(reading);
        status = json::textOf(reply.value(QLatin1StringView("status")));
    } catch (...) {
        // The state keeps its default, unknown, and the intent is untouched, so the check can be
        // repeated.
        found.detail = apiErrorText(std::current_exception());
        co_return found;
    }
    if (status == QLatin1String("succeeded")) {
        // The intent stays in place here; the caller ends it once the action has taken the payment
        // over.
        found.state = Found::State::succeeded;
    } else if (status == QLatin1String("canceled")) {
        store->resolve(name);
        found.state = Found::State::canceled;
    } else if (status == QLatin1String("requires_payment_method") || status == QLatin1String("processing") ||
               status == QLatin1String("requires_confirmation") || status == QLatin1String("requires_action")) {
        found.state = Found::State::waiting;
    } else {
        found.detail = QStringLiteral("stato del terminale non riconosciuto");
    }
    co_return found;
}

}  // namespace reader_payment
