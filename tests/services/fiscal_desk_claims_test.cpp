// Two desk computers of one gym, each with its own connection to the fake
// backend's realtime endpoint, its own kept receipts and its own claims:
// "Stampa scontrino" pressed on both for one payment in the same moment
// prints one receipt, and the desk that did not print tells the other's
// outcome; two computers asking to be the printing desk at once get one.

#include "services/fiscal_auto_print_service.h"
#include "services/fiscal_desk_claims.h"
#include "services/local_printer_service.h"
#include "services/owner_service_fixture.h"
#include "services/rt_printer_drivers.h"
#include "platform/hosted_db.h"
#include "support/fake_fiscal_printers.h"
#include "support/fake_gym.h"
#include "support/fake_realtime.h"
#include "support/test_util.h"

#include <QFile>
#include <QHostAddress>
#include <QSemaphore>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>

namespace deskclaims {
namespace {

// One simulated desk: a press goes into the printer, which asks the claims, which talk to the
// other desks over the hosted connection. The member order matters, since destruction runs
// backwards: the printer goes before the claims it looks up, and the claims before the connection
// whose raw pointer they captured.
struct DeskComputer {
    QString name;
    std::unique_ptr<platform::DefaultHostedDb> hosted;
    std::unique_ptr<FiscalDeskClaims> claims;
    std::shared_ptr<LocalPrinterService> printer;
    // Read through a callback at the moment the claims ask, so a test may change it after addDesk.
    bool printingDesk = false;  // by its own setting
};

// All desks share one owner service and one fake printer, so receipts and confirmations from
// either desk land in the same place and can be counted per payment. Connection, claims and kept
// receipts stay separate per desk.
class FiscalDeskClaimsTest : public ownersvc::OwnerServiceTest {
protected:
    void SetUp() override {
        OwnerServiceTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the next lines would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // The deleter does nothing because role keeps ownership; the shared_ptr exists for the
        // services that take one. It must therefore not be used once the base TearDown has run.
        owner = std::shared_ptr<OwnerService>(role.get(), [](OwnerService*) {});
        epson = std::make_unique<fake::FakeFiscalPrinter>(fake::FiscalPrinterKind::epson);
        ASSERT_TRUE(epson->listen(QHostAddress(QStringLiteral("127.0.0.40"))));
        // A print request carries an address and a model but no port, so the fake's port is
        // registered under its model. The setting lives outside the fixture, which is why TearDown
        // puts it back to 0.
        rt_printer::setPort(epson->model(), epson->port());
    }
    void TearDown() override {
        // Desks go first: their printers and claims still refer to the owner service, the fake
        // printer and the backend that the following lines take down.
        desks.clear();
        rt_printer::setPort(QStringLiteral("epson_fp90"), 0);
        epson.reset();
        owner.reset();
        OwnerServiceTest::TearDown();
    }

    // A computer at the gym's desk, joined on the gym's shared channel (joined: waits for it).
    DeskComputer& addDesk(const QString& name, bool joined = true) {
        auto d = std::make_unique<DeskComputer>();
        d->name = name;
        d->hosted = std::make_unique<platform::DefaultHostedDb>(
            platform::HostedDbSettings{backend.baseUrl(), fake::FakeRealtime::defaultAnonKey()});
        EXPECT_TRUE(testsupport::run(d->hosted->start()));
        d->hosted->supabase().setRealtimeAuth(backend.gym().signIn(QStringLiteral("demo.owner"))->supabaseToken);
        platform::HostedDb* db = d->hosted.get();
        // A random id per desk, because FiscalDeskClaims::thisComputer() gives the same id
        // throughout one process and would make both desks look like one. The gym id is the same
        // for all, which puts them on one channel.
        d->claims = std::make_unique<FiscalDeskClaims>(QStringLiteral("g1"), FiscalDeskClaims::Desk{QUuid::createUuid().toString(), name},
                                                       FiscalDeskClaims::channelsOf([db] { return db->supabaseOrNull(); }));
        DeskComputer* raw = d.get();
        d->claims->setPrintsWithoutChannel([raw] { return raw->printingDesk; });
        // desks.size() is read before the push, so the first desk keeps its receipts under
        // desk-claims-0 and the second under desk-claims-1. With a shared file, one desk could
        // learn of the other's receipt from disk instead of from the channel.
        d->printer = std::make_shared<LocalPrinterService>(
            owner, testsupport::freshDir(QStringLiteral("desk-claims-%1").arg(desks.size())) + QStringLiteral("/kept.json"));
        d->printer->setDeskClaims([raw] { return raw->claims.get(); });
        // A test that has the join refused passes false, since it cannot expect ready() to give
        // true.
        if (joined) { EXPECT_TRUE(testsupport::run(d->claims->ready())); }
        desks.push_back(std::move(d));
        return *desks.back();
    }
    // Sums the presence frames of all desks together; it does not tell which desk sent them. The
    // const_cast is there because realtime() is called on a const backend here; the frames are
    // just read.
    int presenceFrames() const {
        int n = 0;
        for (const QJsonObject& f : const_cast<fake::FakeBackend&>(backend).realtime().framesReceived()) n += f.value("event").toString() == QLatin1String("presence") ? 1 : 0;
        return n;
    }
    // The answers "held" the desks sent on the channel.
    int heldAnswers() const {
        // The answer is nested two payloads deep: a "broadcast" frame whose payload has event
        // "ack" and an inner payload with held true. An ack with held false or absent is not
        // counted.
        int n = 0;
        for (const QJsonObject& f : const_cast<fake::FakeBackend&>(backend).realtime().framesReceived()) {
            const QJsonObject p = f.value("payload").toObject();
            n += f.value("event").toString() == QLatin1String("broadcast") && p.value("event").toString() == QLatin1String("ack") &&
                         p.value("payload").toObject().value("held").toBool()
                     ? 1
                     : 0;
        }
        return n;
    }
    // Gives an empty string when the reply has no payment_id, so callers check it before printing.
    QString recordAtDesk(qint64 cents) {
        const QJsonObject reply = testsupport::run(owner->recordManualPayment(std::nullopt, QStringLiteral("Ingresso giornaliero"),
                                                                              QStringLiteral("cash"), cents,
                                                                              QUuid::createUuid().toString(QUuid::WithoutBraces)));
        return reply.value("payment_id").toString();
    }
    // The amount travels in euros as a double, so 1007 cents becomes 10.07, while the fake's roll
    // is compared in whole cents. Address and model are those of the fake printer in SetUp.
    LocalPrintRequest requestOf(const QString& id, qint64 cents) const {
        return LocalPrintRequest{id,
                                 QJsonObject{{"id", id},
                                             {"gym_id", "g1"},
                                             {"amount", double(cents) / 100.0},
                                             {"payment_method", "cash"},
                                             {"description", "Ingresso giornaliero"},
                                             {"fiscal_status", "pending_local"}},
                                 QStringLiteral("127.0.0.40"),
                                 QStringLiteral("epson_fp90")};
    }
    // Receipts are recognised by amount alone, so payments within one test need different amounts
    // for the count to mean anything.
    int receiptsOf(qint64 cents) const {
        int n = 0;
        for (const fake::PrintedReceipt& r : epson->roll()) n += r.cents == cents ? 1 : 0;
        return n;
    }
    // Counts calls from either desk, as both confirm through the shared owner service.
    QList<fake::RecordedRequest> confirms(const QString& id) const {
        return backend.requests(QStringLiteral("POST"), QStringLiteral("/api/owner/payments/") + id + QStringLiteral("/fiscal-confirm"));
    }

    std::shared_ptr<OwnerService> owner;
    std::unique_ptr<fake::FakeFiscalPrinter> epson;
    // Held by pointer so that a desk keeps its address when the vector grows: callbacks inside
    // each desk and the references returned by addDesk depend on it.
    std::vector<std::unique_ptr<DeskComputer>> desks;
};

// Both desks press "Stampa scontrino" for the same payment in one turn of
// the event loop (well within 50 ms of each other), for twenty payments,
// each desk first in turn; once also the same desk twice with the other.
TEST_F(FiscalDeskClaimsTest, TwoDesksPressingAtOnceForOnePaymentPrintOneReceipt) {
    DeskComputer& a = addDesk(QStringLiteral("Reception 1"));
    DeskComputer& b = addDesk(QStringLiteral("Reception 2"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return presenceFrames() >= 2; }));
    // Both desks must be able to use the channel before the first press; otherwise the rule for
    // desks without a channel would decide the outcome instead of the claims.
    ASSERT_TRUE(testsupport::waitUntil([&] { return a.claims->available() && b.claims->available(); }));
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        // Amounts run from 1000 to 1019, one per payment, so receiptsOf can tell the rounds apart.
        const qint64 cents = 1000 + i;
        const QString id = recordAtDesk(cents);
        ASSERT_FALSE(id.isEmpty());
        DeskComputer& first = i % 2 == 0 ? a : b;
        DeskComputer& second = i % 2 == 0 ? b : a;
        testsupport::Pending<LocalPrintResult> one, two, three;
        // start() does not wait for the result, so the second desk's press is under way before the
        // first has an outcome. Running them one after the other would not test the collision.
        testsupport::start(first.printer->printAndConfirm(requestOf(id, cents)), one);
        testsupport::start(second.printer->printAndConfirm(requestOf(id, cents)), two);
        // Round 7 is odd, so first is Reception 2: it presses twice while Reception 1 presses
        // once.
        if (i == 7) testsupport::start(first.printer->printAndConfirm(requestOf(id, cents)), three);
        ASSERT_TRUE(testsupport::waitUntil([&] { return one.done && two.done && (i != 7 || three.done); }));
        ASSERT_TRUE(one.value && two.value);
        EXPECT_EQ(receiptsOf(cents), 1) << "one receipt for the payment";
        EXPECT_EQ(confirms(id).size(), 1) << "confirmed once";
        // Either desk may win, so the results are sorted by outcome. If neither printed, printed
        // is two and its ok check fails; if both did, told is two and the check that it is not ok
        // fails.
        const LocalPrintResult& printed = one.value->ok ? *one.value : *two.value;
        const LocalPrintResult& told = one.value->ok ? *two.value : *one.value;
        // The desk that was told, not the one that printed; the printing desk is derived from it
        // below.
        DeskComputer& other = one.value->ok ? second : first;
        EXPECT_TRUE(printed.ok);
        EXPECT_FALSE(told.ok);
        EXPECT_EQ(told.state, LocalReceiptState::alreadyIssued) << told.error.value_or(QString()).toStdString();
        EXPECT_EQ(told.receiptNumber, printed.receiptNumber) << "the other desk's outcome is shown";
        const DeskComputer& printer = &other == &a ? b : a;
        // Just the start of the message is compared, up to the closing bracket after the receipt
        // number, so further text may follow.
        EXPECT_TRUE(told.error.value_or(QString()).startsWith(QStringLiteral("Scontrino già stampato dalla postazione «") + printer.name +
                                                              QStringLiteral("» (N. ") + printed.receiptNumber + QLatin1Char(')')))
            << "names the desk that printed and its number: " << told.error.value_or(QString()).toStdString();
        if (i == 7) {
            // The extra press gets the same answer whichever desk printed: a desk's own earlier
            // press counts as already issued too.
            ASSERT_TRUE(three.value);
            EXPECT_FALSE(three.value->ok);
            EXPECT_EQ(three.value->state, LocalReceiptState::alreadyIssued);
        }
    }
    // The whole roll is counted as well, which catches a stray receipt with an amount that no
    // round looked for.
    EXPECT_EQ(epson->roll().size(), 20);
}

// Without the shared channel (the join refused) only the printing desk prints.
TEST_F(FiscalDeskClaimsTest, WithoutTheChannelOnlyThePrintingDeskPrints) {
    // Set before the desks exist, so that their very first join is refused.
    backend.realtime().setJoinsRefused(QStringLiteral("realtime unavailable"));
    DeskComputer& a = addDesk(QStringLiteral("Reception 1"), false);
    DeskComputer& b = addDesk(QStringLiteral("Reception 2"), false);
    a.printingDesk = true;
    // Waits until both joins have reached the backend, so the channel is missing because of the
    // refusal and not because nobody has asked yet.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.realtime().joinsReceived() >= 2; }));
    EXPECT_FALSE(a.claims->available());
    const QString id = recordAtDesk(1500);
    // The desk without the setting goes first, on a payment nobody has printed. Its refusal must
    // leave the payment printable, which the later print at the other desk shows.
    const LocalPrintResult refused = testsupport::run(b.printer->printAndConfirm(requestOf(id, 1500)));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.value_or(QString()).contains(QStringLiteral("postazione di stampa")));
    EXPECT_EQ(receiptsOf(1500), 0);
    const LocalPrintResult printed = testsupport::run(a.printer->printAndConfirm(requestOf(id, 1500)));
    EXPECT_TRUE(printed.ok) << printed.error.value_or(QString()).toStdString();
    EXPECT_EQ(receiptsOf(1500), 1);
}

// A desk that joins while another holds a claim learns of it from the holder.
TEST_F(FiscalDeskClaimsTest, ADeskThatJoinsLaterIsToldOfAHoldItDidNotSee) {
    DeskComputer& a = addDesk(QStringLiteral("Reception 1"));
    // Claimed before the second desk is created, so that desk cannot have seen the claim being
    // made.
    const FiscalDeskClaims::Claim held = testsupport::run(a.claims->claim(FiscalDeskClaims::printingDeskSubject()));
    ASSERT_EQ(held.verdict, FiscalDeskClaims::Verdict::won);
    DeskComputer& b = addDesk(QStringLiteral("Reception 2"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return b.claims->heldElsewhere(FiscalDeskClaims::printingDeskSubject()).has_value(); }))
        << "shown by the holder's presence";
    EXPECT_EQ(b.claims->heldElsewhere(FiscalDeskClaims::printingDeskSubject())->name, QStringLiteral("Reception 1"));
    testsupport::Pending<FiscalDeskClaims::Claim> asked;
    // Started rather than run to its end: a claim on something held elsewhere stays pending until
    // the holder releases it, and the release comes further down in this same test.
    testsupport::start(b.claims->claim(FiscalDeskClaims::printingDeskSubject()), asked);
    // Waiting for the answer first gives the next check its meaning: the request has reached the
    // holder, so a pending claim is really a refused one and not one still on its way.
    ASSERT_TRUE(testsupport::waitUntil([&] { return heldAnswers() == 1; })) << "the holder answers that it holds it";
    EXPECT_FALSE(asked.done) << "lost: the claim waits for the holder's release";
    EXPECT_FALSE(b.claims->holds(FiscalDeskClaims::printingDeskSubject()));
    // The release ends the other desk's wait, but with the verdict lost: a freed place does not
    // turn a waiting claim into a won one. To get it, that desk has to claim again.
    a.claims->release(FiscalDeskClaims::printingDeskSubject(), QJsonObject{{"ok", true}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return asked.done; }));
    ASSERT_TRUE(asked.value);
    EXPECT_EQ(asked.value->verdict, FiscalDeskClaims::Verdict::lost);
    EXPECT_EQ(asked.value->holder.name, QStringLiteral("Reception 1"));
}

// Two computers asking to be the printing desk in the same moment: one is.
TEST_F(FiscalDeskClaimsTest, TwoComputersAskingToBeThePrintingDeskAtOnceGetOne) {
    DeskComputer& a = addDesk(QStringLiteral("Reception 1"));
    DeskComputer& b = addDesk(QStringLiteral("Reception 2"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return presenceFrames() >= 2; }));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Fresh pendings each round, on the same two desks, so a later round also shows that the
        // previous release left the subject free.
        testsupport::Pending<FiscalDeskClaims::Claim> fromA, fromB;
        testsupport::start(a.claims->claim(FiscalDeskClaims::printingDeskSubject()), fromA);
        testsupport::start(b.claims->claim(FiscalDeskClaims::printingDeskSubject()), fromB);
        // The loser waits for the winner's release; the winner holds.
        ASSERT_TRUE(testsupport::waitUntil([&] { return a.claims->holds(FiscalDeskClaims::printingDeskSubject()) ||
                                                        b.claims->holds(FiscalDeskClaims::printingDeskSubject()); }));
        DeskComputer& winner = a.claims->holds(FiscalDeskClaims::printingDeskSubject()) ? a : b;
        DeskComputer& loser = &winner == &a ? b : a;
        EXPECT_FALSE(loser.claims->holds(FiscalDeskClaims::printingDeskSubject()));
        // The loser may learn who holds the place a little after the winner has it, so this is
        // waited for before the name is read.
        ASSERT_TRUE(testsupport::waitUntil([&] { return loser.claims->heldElsewhere(FiscalDeskClaims::printingDeskSubject()).has_value(); }));
        EXPECT_EQ(loser.claims->heldElsewhere(FiscalDeskClaims::printingDeskSubject())->name, winner.name);
        winner.claims->release(FiscalDeskClaims::printingDeskSubject());
        ASSERT_TRUE(testsupport::waitUntil([&] { return fromA.done && fromB.done; }));
        // Counted after both claims have ended: the sum is 1 when one won and the other lost, 2 if
        // both believed they had the place, 0 if nobody did.
        EXPECT_EQ((fromA.value->verdict == FiscalDeskClaims::Verdict::won ? 1 : 0) + (fromB.value->verdict == FiscalDeskClaims::Verdict::won ? 1 : 0), 1);
    }
}

// Two computers whose own setting makes each the printing desk open their
// consoles at once: one listens for the queue, the other stays dormant and
// names it; when the first closes, the other takes the place at its next start.
TEST_F(FiscalDeskClaimsTest, TwoComputersSetAsPrintingDeskStartTogetherAndOneListens) {
    DeskComputer& a = addDesk(QStringLiteral("Reception 1"));
    DeskComputer& b = addDesk(QStringLiteral("Reception 2"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return presenceFrames() >= 2; }));
    std::shared_ptr<OwnerService> o = owner;
    // Answers the provider request with the fake printer's address and model; nullopt leaves any
    // other request to the fake backend's usual replies.
    backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.method != QLatin1String("GET") || r.path != QLatin1String("/api/owner/fiscal-provider")) return std::nullopt;
        return fake::Reply::json(QJsonObject{{"fiscal_provider", "local_app"},
                                             {"fiscal_provider_config_masked", QJsonObject{{"printer_ip", "127.0.0.40"}, {"printer_model", "epson_fp90"}}}});
    });
    // Builds the service on a desk's own connection, printer and claims. The configuration, the
    // gym id and the constant true are the same for both, so the claim is what makes their starts
    // differ. Raw pointers into the desk are captured, so a service must be gone before its desk;
    // here they end with each round.
    auto serviceOf = [&](DeskComputer& d) {
        platform::HostedDb* db = d.hosted.get();
        std::shared_ptr<LocalPrinterService> printer = d.printer;
        auto service = FiscalAutoPrintService::withDelegates(
            [o]() { return o->getFiscalProviderConfig(); }, [](const FiscalAutoPrintEvent&) {},
            [printer](LocalPrintRequest r) { return printer->printAndConfirm(std::move(r)); }, [db]() { return db->supabaseOrNull(); },
            [printer]() { return printer->confirmPending(); }, []() { return std::optional<QString>(QStringLiteral("g1")); },
            [](const QString&) { return true; });
        FiscalDeskClaims* claims = d.claims.get();
        service->setDeskClaims([claims](const QString&) { return claims; });
        return service;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<FiscalAutoPrintService> onA = serviceOf(a), onB = serviceOf(b);
        testsupport::Pending<bool> startedA, startedB;
        testsupport::start(onA->start(), startedA);
        testsupport::start(onB->start(), startedB);
        // Unlike a bare claim, start() finishes on the losing desk while the winner still holds
        // the place; it gives false instead of waiting for the release.
        ASSERT_TRUE(testsupport::waitUntil([&] { return startedA.done && startedB.done; }));
        ASSERT_TRUE(startedA.value && startedB.value);
        // As integers, true and false add up to 1; 0 would mean nobody listens and 2 that both do.
        EXPECT_EQ(int(*startedA.value) + int(*startedB.value), 1) << "one printing desk";
        FiscalAutoPrintService& dormant = *startedA.value ? *onB : *onA;
        DeskComputer& holder = *startedA.value ? a : b;
        EXPECT_TRUE(dormant.otherDeskPrints());
        EXPECT_EQ(dormant.printingDeskName(), holder.name);
        EXPECT_TRUE(holder.claims->holds(FiscalDeskClaims::printingDeskSubject()));
        // The listening one closes: its place is free for the next start.
        (*startedA.value ? onA : onB).reset();
        DeskComputer& other = *startedA.value ? b : a;
        // The release reaches the other desk over the channel, so the next round waits for it.
        // Starting sooner, that desk could still see the old holder.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !other.claims->heldElsewhere(FiscalDeskClaims::printingDeskSubject()); }));
    }
}

}  // namespace
}  // namespace deskclaims

namespace deskid {
namespace {

// Points the application data folder at a fresh folder while it lives.
class DataHomeMoved {
public:
    // QStandardPaths reads XDG_DATA_HOME on Linux, so the change must come before a path is asked
    // for. A variable that was unset is put back as empty, which Qt treats like unset.
    explicit DataHomeMoved(const QString& folder) : m_before(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", folder.toUtf8());
    }
    ~DataHomeMoved() { qputenv("XDG_DATA_HOME", m_before); }
    DataHomeMoved(const DataHomeMoved&) = delete;
    DataHomeMoved& operator=(const DataHomeMoved&) = delete;

private:
    QByteArray m_before;
};

// Holds the desk id's writer thread while it lives (a slow disk).
class WriterHeld {
public:
    // The task blocks on the semaphore and so occupies the pool's thread, leaving later writes
    // queued behind it. This holds back the write as long as the pool runs one thread. The task
    // captures this, hence no copies.
    WriterHeld() {
        FiscalDeskClaims::deskIdWriter().start([this] { m_go.acquire(); });
    }
    // Lets the writer go even when a failed ASSERT leaves the test early; otherwise the pool's
    // thread would stay blocked.
    ~WriterHeld() { release(); }
    WriterHeld(const WriterHeld&) = delete;
    WriterHeld& operator=(const WriterHeld&) = delete;
    // May be called again, as the destructor does after an explicit release: m_held makes sure a
    // single permit is given.
    void release() {
        if (m_held) m_go.release();
        m_held = false;
    }

private:
    QSemaphore m_go;
    bool m_held = true;
};

TEST(FiscalDeskIdTest, ANewIdIsUsedAtOnceKeptAllTheRunAndWrittenOnTheWritersThread) {
    const QString folder = testsupport::freshDir(QStringLiteral("desk-id"));
    const DataHomeMoved moved(folder);
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/fiscal/desk_id");
    // Proves that the move took effect before an id is made, so the test does not touch the real
    // desk id of the machine it runs on.
    ASSERT_TRUE(path.startsWith(folder)) << path.toStdString();
    WriterHeld held;
    const FiscalDeskClaims::Desk first = FiscalDeskClaims::thisComputer();
    // Asked while the writer is still held, so the equal id can come from memory alone, not from
    // the file.
    const FiscalDeskClaims::Desk again = FiscalDeskClaims::thisComputer();
    EXPECT_FALSE(first.id.isEmpty());
    EXPECT_EQ(again.id, first.id) << "the same desk all the run, before the file has it";
    EXPECT_FALSE(first.name.isEmpty());
    EXPECT_FALSE(QFile::exists(path)) << "written by the caller, not by the writer";
    // Must come before waitForDone, which would otherwise sit out its 30 seconds behind the
    // blocked task and give false.
    held.release();
    ASSERT_TRUE(FiscalDeskClaims::deskIdWriter().waitForDone(30000));
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The file holds the bare id: a trailing newline or other extra text would fail this
    // comparison.
    EXPECT_EQ(QString::fromUtf8(in.readAll()), first.id);
    EXPECT_EQ(FiscalDeskClaims::thisComputer().id, first.id);
}

}  // namespace
}  // namespace deskid
