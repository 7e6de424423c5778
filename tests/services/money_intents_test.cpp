// The money intents kit over the fake backend: what a sending ends as, and
// "Verifica" reading back what became of a key (applied, refused, not
// applied, or still not known when the read itself fails) and settling the
// session's intent from it.

#include "services/money_intents.h"

#include "services/owner_service_fixture.h"
#include "support/fake_desk_payments.h"
#include "support/test_util.h"

#include "core/box_store.h"

#include <QJsonArray>
#include <QTemporaryDir>

namespace money_intents_test {

using fake::Reply;

const QString kManual = QStringLiteral("/api/owner/payments/manual");
const QString kIntent = QStringLiteral("income/test");

class MoneyIntentsTest : public ownersvc::OwnerServiceTest {
protected:
    std::shared_ptr<ApiClient> sharedApi() {
        return std::shared_ptr<ApiClient>(api.get(), [](ApiClient*) {});
    }
    static QJsonObject income(double euros) {
        return QJsonObject{{"amount", euros}, {"method", "cash"}, {"description", "Ingresso giornaliero"}};
    }
    money_intents::Answer sendIncome(double euros) {
        return testsupport::run(money_intents::send(sharedApi(), &store, QStringLiteral("POST"), kManual, kIntent, income(euros)));
    }
    money_intents::Answer verify() { return testsupport::run(money_intents::verify(sharedApi(), &store, kIntent)); }
    QString lookupPath(const QString& key) const { return QStringLiteral("/api/idempotency-keys/") + key; }

    MoneyIntentStore store;
};

// Each way a sending can go wrong, then "Verifica": the outcome read back
// from the backend's record of the key, and the intent settled from it.
TEST_F(MoneyIntentsTest, VerificaReadsWhatBecameOfTheKeyAndSettlesTheIntent) {
    enum class Fault { dropAfterApply, badGatewayAfterApply, dropBeforeHandling, serverError };
    struct Case {
        const char* name;
        Fault fault;
        money_intents::Outcome sent;      // what the sending ends as
        money_intents::Outcome verified;  // what "Verifica" finds
        int recorded;                     // incomes on the backend
    };
    using money_intents::Outcome;
    const QList<Case> cases = {
        {"applied, then the connection dropped", Fault::dropAfterApply, Outcome::unknown, Outcome::confirmed, 1},
        {"applied, then a 502", Fault::badGatewayAfterApply, Outcome::unknown, Outcome::confirmed, 1},
        {"dropped before the backend handled it", Fault::dropBeforeHandling, Outcome::unknown, Outcome::notApplied, 0},
        {"a 500 that took no effect", Fault::serverError, Outcome::unknown, Outcome::notApplied, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        backend.clearRandomFaults();
        const qsizetype before = fake::deskPaymentsRecorded(backend.gym()).size();
        switch (c.fault) {
        case Fault::dropAfterApply: backend.faultAfterApplying(QStringLiteral("POST"), kManual, fake::AfterApply::drop); break;
        case Fault::badGatewayAfterApply: backend.faultAfterApplying(QStringLiteral("POST"), kManual, fake::AfterApply::badGateway); break;
        case Fault::dropBeforeHandling: {
            fake::FaultMix mix;
            mix.rate = 1.0;
            mix.path = kManual;
            mix.dropBeforeWeight = 1;
            mix.dropAfterWeight = 0;
            mix.unavailableWeight = 0;
            backend.setRandomFaults(mix);
            break;
        }
        case Fault::serverError:
            backend.script(QStringLiteral("POST"), kManual, Reply::detail(500, QStringLiteral("Database non raggiungibile")), 1);
            break;
        }
        const money_intents::Answer sent = sendIncome(12.5);
        backend.clearRandomFaults();
        EXPECT_EQ(sent.outcome, c.sent);
        ASSERT_TRUE(store.unknown(kIntent)) << "a reply not known keeps the intent and its key";
        const QString key = store.find(kIntent)->key;
        const money_intents::Answer found = verify();
        EXPECT_EQ(found.outcome, c.verified) << found.detail.toStdString();
        const QList<fake::RecordedRequest> reads = backend.requests(QStringLiteral("GET"), lookupPath(key));
        EXPECT_EQ(reads.size(), 1) << "one read of the key";
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kManual), 1) << "a read, never a second sending";
        EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - before, c.recorded);
        if (c.verified == Outcome::confirmed) {
            EXPECT_FALSE(store.contains(kIntent)) << "confirmed: the intent ends";
            EXPECT_FALSE(found.reply.isEmpty()) << "with the first answer's body";
        } else {
            ASSERT_TRUE(store.contains(kIntent));
            EXPECT_EQ(store.state(kIntent), MoneyIntentStore::State::ready) << "not applied: offered again";
            EXPECT_EQ(store.find(kIntent)->key, key) << "with the same key";
            const money_intents::Answer again = sendIncome(12.5);
            EXPECT_TRUE(again.confirmed());
            EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - before, 1);
            EXPECT_FALSE(store.contains(kIntent));
        }
    }
}

// A refusal read back is a refusal with its reason; a read that fails, a
// missing route (404) or an answer that says neither leave the outcome not
// known, the intent kept as it was, never "not applied".
TEST_F(MoneyIntentsTest, AFailedOrUnclearReadKeepsTheOutcomeNotKnown) {
    backend.faultAfterApplying(QStringLiteral("POST"), kManual, fake::AfterApply::drop);
    ASSERT_TRUE(sendIncome(30).unknown());
    const QString key = store.find(kIntent)->key;
    struct Case {
        const char* name;
        Reply reply;
    };
    const QList<Case> cases = {
        {"a 503", Reply::detail(503, QStringLiteral("Service Unavailable"))},
        {"no such route", Reply::detail(404, QStringLiteral("Not Found"))},
        {"neither applied nor not", Reply::json(QJsonObject{{"idempotency_key", key}})},
        {"applied without a status", Reply::json(QJsonObject{{"idempotency_key", key}, {"applied", true}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script(QStringLiteral("GET"), lookupPath(key), c.reply, 1);
        const money_intents::Answer found = verify();
        EXPECT_TRUE(found.unknown()) << int(found.outcome);
        EXPECT_TRUE(store.unknown(kIntent));
        EXPECT_EQ(store.find(kIntent)->key, key);
    }
    EXPECT_TRUE(verify().confirmed()) << "the backend's own record, once it can be read";
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 1);

    // Refused when sent, its answer lost: read back as the refusal it was.
    backend.script(QStringLiteral("POST"), kManual, Reply::detail(422, QStringLiteral("Importo non valido")), 1);
    backend.faultAfterApplying(QStringLiteral("POST"), kManual, fake::AfterApply::drop);
    ASSERT_TRUE(sendIncome(31).unknown());
    const money_intents::Answer refused = verify();
    EXPECT_TRUE(refused.refused());
    EXPECT_EQ(refused.detail, QStringLiteral("Importo non valido"));
    EXPECT_FALSE(store.contains(kIntent)) << "refused for good: the intent ends";
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 1);
}

// The program closed while an outcome was not known, and started again: the
// intent is read back from the disk with its key, still not known (one on the
// wire when the program went counts as not known too), and "Verifica" and the
// next sending use that key, so the backend records the money once.
TEST_F(MoneyIntentsTest, AnOutcomeNotKnownSurvivesARestartWithItsKey) {
    enum class Before { lostReply, droppedUnhandled, onTheWire };
    struct Case {
        const char* name;
        Before before;
        money_intents::Outcome verified;  // what "Verifica" finds after the restart
    };
    using money_intents::Outcome;
    const QList<Case> cases = {
        {"applied, its reply lost, then closed", Before::lostReply, Outcome::confirmed},
        {"dropped before it was handled, then closed", Before::droppedUnhandled, Outcome::notApplied},
        {"closed while it was on the wire", Before::onTheWire, Outcome::notApplied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const qsizetype recordedBefore = fake::deskPaymentsRecorded(backend.gym()).size();
        QString key;
        {
            core::BoxStore boxes(folder.path());
            MoneyIntentStore first(boxes.open(QStringLiteral("money_intents")));
            switch (c.before) {
            case Before::lostReply:
                backend.faultAfterApplying(QStringLiteral("POST"), kManual, fake::AfterApply::drop);
                ASSERT_TRUE(testsupport::run(money_intents::send(sharedApi(), &first, QStringLiteral("POST"), kManual, kIntent,
                                                                 income(40)))
                                .unknown());
                break;
            case Before::droppedUnhandled:
                backend.script(QStringLiteral("POST"), kManual, Reply::dropped(), 1);
                ASSERT_TRUE(testsupport::run(money_intents::send(sharedApi(), &first, QStringLiteral("POST"), kManual, kIntent,
                                                                 income(40)))
                                .unknown());
                break;
            case Before::onTheWire:
                first.begin(kIntent);
                first.markSending(kIntent, income(40));
                break;
            }
            ASSERT_TRUE(first.contains(kIntent));
            key = first.find(kIntent)->key;
        }  // the program goes: store and box closed

        core::BoxStore boxes(folder.path());
        MoneyIntentStore second(boxes.open(QStringLiteral("money_intents")));
        ASSERT_TRUE(second.contains(kIntent)) << "read back from the disk";
        EXPECT_TRUE(second.unknown(kIntent)) << "still not known after the restart, never ready";
        EXPECT_EQ(second.find(kIntent)->key, key);
        EXPECT_EQ(second.find(kIntent)->body, income(40)) << "what was sent, kept";
        EXPECT_EQ(second.names(), QStringList{kIntent});

        const money_intents::Answer found = testsupport::run(money_intents::verify(sharedApi(), &second, kIntent));
        EXPECT_EQ(found.outcome, c.verified) << found.detail.toStdString();
        EXPECT_EQ(backend.requests(QStringLiteral("GET"), lookupPath(key)).size(), 1) << "the key kept is the key read";
        if (c.verified == Outcome::notApplied) {
            ASSERT_EQ(second.state(kIntent), MoneyIntentStore::State::ready);
            const money_intents::Answer again = testsupport::run(
                money_intents::send(sharedApi(), &second, QStringLiteral("POST"), kManual, kIntent, income(40)));
            EXPECT_TRUE(again.confirmed());
            const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), kManual);
            ASSERT_FALSE(sent.isEmpty());
            EXPECT_EQ(sent.last().jsonObject().value("idempotency_key").toString(), key) << "sent again with the same key";
        }
        EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - recordedBefore, 1) << "recorded once";
        EXPECT_FALSE(second.contains(kIntent)) << "settled for good: the intent ends";
        // Ended on the disk too: a third start finds nothing to check.
        MoneyIntentStore third(boxes.open(QStringLiteral("money_intents")));
        EXPECT_FALSE(third.contains(kIntent));
    }
}

}  // namespace money_intents_test

namespace money_intents_test {

// A sheet opened again while the first sending is still on the wire, or
// after it was settled: its "Verifica" never takes a request the backend has
// not handled yet as not applied, and reads the key itself once the sending
// settled the intent meanwhile (applied: confirmed, not "not applied").
// unsettled() finds the intent sent and not settled, by name or under a prefix.
TEST_F(MoneyIntentsTest, AResumedVerificaNeverTakesAnIntentOnTheWireOrSettledMeanwhileAsNotApplied) {
    // On the wire, not handled yet: the request waits in front of the backend, then is dropped.
    backend.script(QStringLiteral("POST"), kManual, Reply::dropped().heldBack(), 1);
    testsupport::Pending<money_intents::Answer> sending;
    testsupport::start(money_intents::send(sharedApi(), &store, QStringLiteral("POST"), kManual, kIntent, income(9)), sending);
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kManual) == 1; }));
    ASSERT_TRUE(store.inFlight(kIntent));
    const QString first = store.find(kIntent)->key;
    ASSERT_TRUE(store.unsettled(kIntent));
    EXPECT_EQ(store.unsettled(QStringLiteral("income/"))->key, first) << "the first unsettled one under the prefix";
    EXPECT_FALSE(store.unsettled(QStringLiteral("income")));
    EXPECT_FALSE(store.unsettled(QStringLiteral("daypass/")));
    const money_intents::Answer onTheWire = verify();
    EXPECT_TRUE(onTheWire.unknown()) << "not handled yet is not \"not applied\"";
    EXPECT_TRUE(store.inFlight(kIntent));
    backend.releaseHeld(kManual);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sending.done; }));
    ASSERT_TRUE(sending.value && sending.value->unknown());
    EXPECT_TRUE(verify().notApplied()) << "dropped before it was handled";
    ASSERT_TRUE(sendIncome(9).confirmed());
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 1);

    // Applied and answered while a resumed sheet waits: the sending settles the
    // intent, and the resumed "Verifica" reads its key: confirmed.
    backend.setAnswersHeld(true, kManual);
    testsupport::Pending<money_intents::Answer> second;
    testsupport::start(money_intents::send(sharedApi(), &store, QStringLiteral("POST"), kManual, kIntent, income(11)), second);
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kManual) == 1; }));
    const std::optional<MoneyIntentStore::Intent> resumed = store.unsettled(kIntent);
    ASSERT_TRUE(resumed);
    backend.setAnswersHeld(false, kManual);
    backend.releaseHeld(kManual);
    ASSERT_TRUE(testsupport::waitUntil([&] { return second.done; }));
    ASSERT_TRUE(second.value && second.value->confirmed());
    EXPECT_FALSE(store.contains(kIntent));
    EXPECT_TRUE(verify().notApplied()) << "the store no longer holds it";
    const money_intents::Answer read = testsupport::run(money_intents::verifyKey(sharedApi(), &store, kIntent, resumed->key));
    EXPECT_TRUE(read.confirmed()) << "the key read back: applied";
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 2);
    EXPECT_EQ(backend.appliedKeys(QStringLiteral("POST"), kManual), 2);
}

}  // namespace money_intents_test
