// The money intents kit over the fake backend: what a sending ends as, and
// "Verifica" reading the payment book for the intent's own payment (applied,
// not applied, undecided when the reads cannot tell, still not known when a
// read fails) and settling the session's intent from it, never sending it
// again and never asking the backend about the key itself.

#include "services/money_intents.h"
#include "services/money_reads.h"

#include "services/owner_service_fixture.h"
#include "support/fake_desk_payments.h"
#include "support/test_util.h"

#include "core/box_store.h"

#include <QJsonArray>
#include <QDateTime>
#include <QTemporaryDir>

namespace money_intents_test {

using fake::Reply;

const QString kManual = QStringLiteral("/api/owner/payments/manual");
const QString kBook = QStringLiteral("/api/owner/payouts");
const QString kIntent = QStringLiteral("income/test");

class MoneyIntentsTest : public ownersvc::OwnerServiceTest {
protected:
    std::shared_ptr<ApiClient> sharedApi() {
        return std::shared_ptr<ApiClient>(api.get(), [](ApiClient*) {});
    }
    static QJsonObject income(double euros, const QString& description = QStringLiteral("Ingresso giornaliero")) {
        return QJsonObject{{"amount", euros}, {"method", "cash"}, {"description", description}};
    }
    // The reads that find that income (no member) in the payment book.
    money_intents::Reads reads(double euros, const QString& description = QStringLiteral("Ingresso giornaliero")) {
        return money_reads::paymentBook(sharedApi(), {{}, {}, qRound64(euros * 100), {QStringLiteral("cash")}, description});
    }
    money_intents::Answer sendIncome(MoneyIntentStore& into, double euros) {
        money_intents::Facts facts;
        facts.what = QStringLiteral("Incasso al banco");
        facts.amountCents = qRound64(euros * 100);
        testsupport::run(money_intents::prepare(&into, kIntent, reads(euros), facts));
        return testsupport::run(money_intents::send(sharedApi(), &into, QStringLiteral("POST"), kManual, kIntent, income(euros)));
    }
    money_intents::Answer sendIncome(double euros) { return sendIncome(store, euros); }
    money_intents::Answer verify(double euros) { return testsupport::run(money_intents::verify(&store, kIntent, reads(euros))); }
    // "Verifica" while the REST client retries a failed read on the program clock.
    money_intents::Answer verifyAdvancing(double euros) {
        testsupport::Pending<money_intents::Answer> found;
        testsupport::start(money_intents::verify(&store, kIntent, reads(euros)), found);
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return found.done; }, 250));
        return found.value.value_or(money_intents::Answer());
    }
    int keyReads() const {
        int n = 0;
        for (const fake::RecordedRequest& r : backend.requests()) n += r.path.contains(QLatin1String("idempotency"));
        return n;
    }

    MoneyIntentStore store;
};

// Each way a sending can go wrong, then "Verifica": the payment book read
// for this income (a payment of that amount, method and description that
// was not there before the sending), and the intent settled from it.
TEST_F(MoneyIntentsTest, VerificaReadsThePaymentBookAndSettlesTheIntent) {
    enum class Fault { dropAfterApply, badGatewayAfterApply, dropBeforeHandling, serverError };
    struct Case {
        const char* name;
        Fault fault;
        money_intents::Outcome verified;  // what "Verifica" finds
        int recorded;                     // incomes on the backend
    };
    using money_intents::Outcome;
    const QList<Case> cases = {
        {"applied, then the connection dropped", Fault::dropAfterApply, Outcome::confirmed, 1},
        {"applied, then a 502", Fault::badGatewayAfterApply, Outcome::confirmed, 1},
        {"dropped before the backend handled it", Fault::dropBeforeHandling, Outcome::notApplied, 0},
        {"a 500 that took no effect", Fault::serverError, Outcome::notApplied, 0},
    };
    double euros = 12.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        euros += 1;  // another income each time: the book holds the earlier ones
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
        const money_intents::Answer sent = sendIncome(euros);
        backend.clearRandomFaults();
        EXPECT_TRUE(sent.unknown());
        ASSERT_TRUE(store.unknown(kIntent)) << "a reply not known keeps the intent and its key";
        const QString key = store.find(kIntent)->key;
        EXPECT_EQ(store.find(kIntent)->before.value("read"), QJsonValue(true)) << "the book was read before sending";
        EXPECT_GT(store.find(kIntent)->firstSentMs, 0);
        const money_intents::Answer found = verify(euros);
        EXPECT_EQ(found.outcome, c.verified) << found.detail.toStdString();
        EXPECT_EQ(backend.count(QStringLiteral("GET"), kBook), 2) << "one read before, one for \"Verifica\"";
        EXPECT_EQ(keyReads(), 0) << "no route of its own for the key";
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kManual), 1) << "a read, never a second sending";
        EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - before, c.recorded);
        if (c.verified == Outcome::confirmed) {
            EXPECT_FALSE(store.contains(kIntent)) << "confirmed: the intent ends";
            EXPECT_TRUE(found.fromReads);
            EXPECT_EQ(found.reply.value("amount").toDouble(), euros) << "with the payment the book shows";
            EXPECT_FALSE(found.reply.value("id").toString().isEmpty());
        } else {
            ASSERT_TRUE(store.contains(kIntent));
            EXPECT_EQ(store.state(kIntent), MoneyIntentStore::State::ready) << "not applied: offered again";
            EXPECT_EQ(store.find(kIntent)->key, key) << "with the same key";
            const money_intents::Answer again = sendIncome(euros);
            EXPECT_TRUE(again.confirmed());
            EXPECT_EQ(backend.requests(QStringLiteral("POST"), kManual).last().jsonObject().value("idempotency_key").toString(), key);
            EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - before, 1);
            EXPECT_FALSE(store.contains(kIntent));
        }
    }
}

// A read that fails leaves the outcome not known (not undecided: "Verifica"
// again later); a sending whose "before" could not be read cannot be told
// from an earlier payment of the same amount: undecided, and the person's
// choice settles it (applied ends it, not applied offers it again).
TEST_F(MoneyIntentsTest, AFailedReadKeepsItNotKnownAndNoSnapshotLeavesItToThePerson) {
    backend.faultAfterApplying(QStringLiteral("POST"), kManual, fake::AfterApply::drop);
    ASSERT_TRUE(sendIncome(30).unknown());
    const QString key = store.find(kIntent)->key;
    for (const Reply& failed : {Reply::detail(503, QStringLiteral("Service Unavailable")), Reply::dropped()}) {
        backend.script(QStringLiteral("GET"), kBook, failed, 100);  // every retry of the client too
        const money_intents::Answer found = verifyAdvancing(30);
        backend.clearScripts();
        EXPECT_TRUE(found.unknown()) << int(found.outcome);
        EXPECT_FALSE(found.undecided) << "a failed read decides nothing";
        EXPECT_TRUE(store.unknown(kIntent));
        EXPECT_EQ(store.find(kIntent)->key, key);
    }
    EXPECT_TRUE(verify(30).confirmed()) << "the book, once it can be read";
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 1);

    // The book could not be read before sending, and the sending was lost before the backend took it.
    for (const bool applied : {true, false}) {
        SCOPED_TRACE(applied ? "the person says it is recorded" : "the person says it is not");
        const double euros = applied ? 31 : 32;
        backend.script(QStringLiteral("GET"), kBook, Reply::detail(403, QStringLiteral("Non consentito")), 1);
        backend.script(QStringLiteral("POST"), kManual, Reply::dropped(), 1);
        ASSERT_TRUE(sendIncome(euros).unknown());
        EXPECT_EQ(store.find(kIntent)->before.value("read"), QJsonValue(false));
        const money_intents::Answer found = verify(euros);
        EXPECT_TRUE(found.unknown());
        EXPECT_TRUE(found.undecided) << "nothing in the book, and nothing to compare it with";
        EXPECT_TRUE(store.unknown(kIntent));
        const money_intents::Answer decided = money_intents::decide(&store, kIntent, applied);
        if (applied) {
            EXPECT_TRUE(decided.confirmed());
            EXPECT_FALSE(store.contains(kIntent));
        } else {
            EXPECT_TRUE(decided.notApplied());
            EXPECT_EQ(store.state(kIntent), MoneyIntentStore::State::ready);
            EXPECT_TRUE(sendIncome(euros).confirmed()) << "sent again, with its key";
        }
    }
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 2) << "30, then 32 after the person's answer";
    EXPECT_EQ(keyReads(), 0);
}

// The program closed while an outcome was not known, and started again: the
// intent is read back from the disk with its key, what was read before, its
// facts and the time of its first sending, still not known (one on the
// wire when the program went counts as not known too), and "Verifica" reads
// the book for it, so the backend records the money once.
TEST_F(MoneyIntentsTest, AnOutcomeNotKnownSurvivesARestartWithItsKeyAndItsSnapshot) {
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
                ASSERT_TRUE(sendIncome(first, 40).unknown());
                break;
            case Before::droppedUnhandled:
                backend.script(QStringLiteral("POST"), kManual, Reply::dropped(), 1);
                ASSERT_TRUE(sendIncome(first, 40).unknown());
                break;
            case Before::onTheWire:
                testsupport::run(money_intents::prepare(&first, kIntent, reads(40), {}));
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
        EXPECT_EQ(second.find(kIntent)->before.value("read"), QJsonValue(true)) << "what was read before, kept";
        EXPECT_GT(second.find(kIntent)->firstSentMs, 0);
        EXPECT_EQ(second.names(), QStringList{kIntent});

        const money_intents::Answer found = testsupport::run(money_intents::verify(&second, kIntent, reads(40)));
        EXPECT_EQ(found.outcome, c.verified) << found.detail.toStdString();
        if (c.verified == Outcome::notApplied) {
            ASSERT_EQ(second.state(kIntent), MoneyIntentStore::State::ready);
            const money_intents::Answer again = sendIncome(second, 40);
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
        // The next case's income is another one: the book's earlier rows are its "before".
        backend.clearRequests();
    }
    EXPECT_EQ(keyReads(), 0);
}

// A sheet opened again while the first sending is still on the wire, or
// after it was settled: its "Verifica" never takes a request the backend has
// not handled yet as not applied, and reads the book for the intent as it
// was kept once the sending settled it meanwhile (applied: confirmed).
// unsettled() finds the intent sent and not settled, by name or under a prefix.
TEST_F(MoneyIntentsTest, AResumedVerificaNeverTakesAnIntentOnTheWireOrSettledMeanwhileAsNotApplied) {
    // On the wire, not handled yet: the request waits in front of the backend, then is dropped.
    testsupport::run(money_intents::prepare(&store, kIntent, reads(9), {}));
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
    const money_intents::Answer onTheWire = verify(9);
    EXPECT_TRUE(onTheWire.unknown()) << "not handled yet is not \"not applied\"";
    EXPECT_TRUE(store.inFlight(kIntent));
    backend.releaseHeld(kManual);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sending.done; }));
    ASSERT_TRUE(sending.value && sending.value->unknown());
    EXPECT_TRUE(verify(9).notApplied()) << "dropped before it was handled";
    ASSERT_TRUE(sendIncome(9).confirmed());
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 1);

    // Applied and answered while a resumed sheet waits: the sending settles the
    // intent, and the resumed "Verifica" reads the book for what it kept: confirmed.
    testsupport::run(money_intents::prepare(&store, kIntent, reads(11), {}));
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
    EXPECT_TRUE(verify(11).notApplied()) << "the store no longer holds it";
    const money_intents::Answer read = testsupport::run(money_intents::verifyKept(&store, *resumed, reads(11)));
    EXPECT_TRUE(read.confirmed()) << "the book read for it: applied";
    EXPECT_FALSE(store.contains(kIntent)) << "reads of a kept copy settle nothing in the store";
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 2);
    EXPECT_EQ(backend.appliedKeys(QStringLiteral("POST"), kManual), 2);
    EXPECT_EQ(keyReads(), 0);
}

// The rows a payment of the book must be, and the snapshot that tells a new
// one from the others (a row without a snapshot counts only from a few
// minutes before the first sending).
TEST(MoneyReadsTest, APaymentMatchesByMemberAmountMethodAndDescriptionAndIsNewAgainstTheSnapshot) {
    const QJsonObject row{{"id", "p1"}, {"client_id", "c1"}, {"client_name", "Giulia Bianchi"}, {"amount", 49.0},
                          {"payment_method", "cash"}, {"description", "Rinnovo Open"}, {"created_at", "2026-03-05T10:00:00Z"}};
    using money_reads::PaymentMatch;
    EXPECT_TRUE(money_reads::paymentMatches(row, PaymentMatch{"c1", "", 4900, {}, {}}));
    EXPECT_TRUE(money_reads::paymentMatches(row, PaymentMatch{"", "giulia bianchi", 4900, {"cash"}, {}})) << "by name, any case";
    EXPECT_FALSE(money_reads::paymentMatches(row, PaymentMatch{"c2", "Giulia Bianchi", 4900, {}, {}})) << "another member by id";
    EXPECT_FALSE(money_reads::paymentMatches(row, PaymentMatch{"c1", "", 4800, {}, {}})) << "another amount";
    EXPECT_FALSE(money_reads::paymentMatches(row, PaymentMatch{"c1", "", 4900, {"pos"}, {}})) << "another method";
    EXPECT_FALSE(money_reads::paymentMatches(row, PaymentMatch{"c1", "", 4900, {}, "Ingresso"})) << "another description";
    EXPECT_FALSE(money_reads::paymentMatches(row, PaymentMatch{"", "", 4900, {}, {}})) << "a payment without a member is not a member's";
    QJsonObject note = row;
    note.insert("refund_of_payment_id", "p0");
    EXPECT_FALSE(money_reads::paymentMatches(note, PaymentMatch{"c1", "", 4900, {}, {}})) << "a credit note is no payment";

    const qint64 sent = QDateTime::fromString("2026-03-05T10:01:00Z", Qt::ISODate).toMSecsSinceEpoch();
    const QJsonObject seen{{"read", true}, {"ids", QJsonArray{"p1"}}};
    const QJsonObject none{{"read", true}, {"ids", QJsonArray{}}};
    const QJsonObject unread{{"read", false}};
    using Kind = money_intents::Finding::Kind;
    EXPECT_EQ(money_reads::findNew({row}, seen, sent, "id", "created_at").kind, Kind::notApplied) << "there before";
    EXPECT_EQ(money_reads::findNew({row}, none, sent, "id", "created_at").kind, Kind::applied) << "new since";
    EXPECT_EQ(money_reads::findNew({}, none, sent, "id", "created_at").kind, Kind::notApplied);
    EXPECT_EQ(money_reads::findNew({row}, unread, sent, "id", "created_at").kind, Kind::applied) << "a minute before: clocks differ";
    EXPECT_EQ(money_reads::findNew({row}, unread, sent + 10 * 60 * 1000, "id", "created_at").kind, Kind::undecided)
        << "well before the sending, and no snapshot to rule it out";
    EXPECT_EQ(money_reads::findNew({}, unread, sent, "id", "created_at").kind, Kind::undecided);
}

}  // namespace money_intents_test
