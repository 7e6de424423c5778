// Automatic fiscal printing end to end: the program's hosted-database client
// on the fake backend's realtime endpoint, payments recorded at the desk
// through the backend's REST route, receipts printed by the fake fiscal
// printers and confirmed to the backend.

#include "services/fiscal_auto_print_service.h"
#include "services/local_printer_service.h"
#include "services/owner_service_fixture.h"
#include "services/rt_printer_drivers.h"
#include "core/http_client.h"
#include "platform/hosted_db.h"
#include "support/fake_card_payments.h"
#include "support/fake_fiscal_printers.h"
#include "support/fake_gym.h"
#include "support/fake_realtime.h"
#include "support/test_util.h"

#include <QHostAddress>
#include <QUuid>

namespace fiscalauto {
namespace {

using fake::FiscalPrinterKind;
using fake::PrinterFault;

QString confirmPath(const QString& id) { return QStringLiteral("/api/owner/payments/") + id + QStringLiteral("/fiscal-confirm"); }

// One desk computer: its own kept receipts and printing-desk files, the
// program's service on them, the events it reported.
struct Desk {
    QString keptPath;
    QString deskPath;
    std::unique_ptr<FiscalAutoPrintService> service;
    QList<FiscalAutoPrintEvent> events;
};

class FiscalAutoPrintRealtimeTest : public ownersvc::OwnerServiceTest {
protected:
    void SetUp() override {
        OwnerServiceTest::SetUp();
        if (HasFatalFailure()) return;
        owner = std::shared_ptr<OwnerService>(role.get(), [](OwnerService*) {});
        // The demo gym's printer: an Epson at 127.0.0.40.
        gymEpson = std::make_unique<fake::FakeFiscalPrinter>(FiscalPrinterKind::epson);
        ASSERT_TRUE(gymEpson->listen(QHostAddress(QStringLiteral("127.0.0.40"))));
        rt_printer::setPort(gymEpson->model(), gymEpson->port());
        hosted = std::make_unique<platform::DefaultHostedDb>(
            platform::HostedDbSettings{backend.baseUrl(), fake::FakeRealtime::defaultAnonKey()});
        ASSERT_TRUE(testsupport::run(hosted->start()));
        hosted->supabase().setRealtimeAuth(backend.gym().signIn(QStringLiteral("demo.owner"))->supabaseToken);
    }
    void TearDown() override {
        desks.clear();
        hosted.reset();
        rt_printer::setPort(QStringLiteral("epson_fp90"), 0);
        gymEpson.reset();
        owner.reset();
        OwnerServiceTest::TearDown();
    }

    // A desk computer; printingDesk: chosen as the gym's printing desk (in its own file, read back).
    Desk& addDesk(bool printingDesk) {
        auto desk = std::make_unique<Desk>();
        const QString dir = testsupport::freshDir(QStringLiteral("fiscal-desk-%1").arg(desks.size()));
        desk->keptPath = dir + QStringLiteral("/printed_unconfirmed.json");
        desk->deskPath = dir + QStringLiteral("/printing_desk.json");
        if (printingDesk) { EXPECT_TRUE(FiscalPrintingDesk(desk->deskPath).set(QStringLiteral("g1"), true)); }
        auto printer = std::make_shared<LocalPrinterService>(owner, desk->keptPath);
        std::shared_ptr<OwnerService> o = owner;
        platform::HostedDb* db = hosted.get();
        Desk* d = desk.get();
        desk->service = FiscalAutoPrintService::withDelegates(
            [o]() { return o->getFiscalProviderConfig(); }, [d](const FiscalAutoPrintEvent& e) { d->events.append(e); },
            [printer](LocalPrintRequest r) { return printer->printAndConfirm(std::move(r)); },
            [db]() { return db->supabaseOrNull(); }, [printer]() { return printer->confirmPending(); },
            [o]() { return o->api().activeGymId(); },
            [path = desk->deskPath](const QString& gym) { return FiscalPrintingDesk(path).isPrintingDesk(gym); });
        desks.push_back(std::move(desk));
        return *desks.back();
    }
    // The printing desk's channels the backend has joined now ("fiscal-auto-print", "fiscal-auto-print#2", …).
    int printingChannels() const {
        int n = 0;
        for (const QString& name : const_cast<fake::FakeBackend&>(backend).realtime().joinedChannels())
            n += name.startsWith(QLatin1String("fiscal-auto-print")) ? 1 : 0;
        return n;
    }
    bool subscribed(int n = 1) {
        return testsupport::waitUntil([&] { return printingChannels() == n; });
    }
    // A cash payment recorded at the desk (the backend's manual payment route); its id.
    QString recordAtDesk(qint64 cents) {
        const QJsonObject reply = testsupport::run(owner->recordManualPayment(
            std::nullopt, QStringLiteral("Ingresso giornaliero"), QStringLiteral("cash"), cents, QUuid::createUuid().toString(QUuid::WithoutBraces)));
        return reply.value("payment_id").toString();
    }
    QList<fake::RecordedRequest> confirms(const QString& id) const { return backend.requests(QStringLiteral("POST"), confirmPath(id)); }
    // The row of a payment changes again (as an edit of the desk would) while it still waits.
    void changedAgain(const QString& id, qint64 cents) {
        backend.gym().announceRowChange(QStringLiteral("payments"), QStringLiteral("UPDATE"),
                                        QJsonObject{{"id", id},
                                                    {"gym_id", "g1"},
                                                    {"amount", double(cents) / 100.0},
                                                    {"payment_method", "cash"},
                                                    {"description", "Ingresso giornaliero"},
                                                    {"fiscal_status", "pending_local"}});
    }
    // The numbers on a printer's roll of the receipts of that amount.
    static QStringList numbersOn(const fake::FakeFiscalPrinter& printer, qint64 cents) {
        QStringList out;
        for (const fake::PrintedReceipt& r : printer.roll())
            if (r.cents == cents) out << r.number();
        return out;
    }
    QStringList numbersOf(qint64 cents) const { return numbersOn(*gymEpson, cents); }
    // Waits until the backend has the printing desk's n channels joined, after `joinsBefore` joins.
    bool subscribedAfter(int joinsBefore, int n) {
        return testsupport::waitUntil([&] {
            return backend.realtime().joinsReceived() >= joinsBefore + n &&
                   printingChannels() == n;
        });
    }

    std::shared_ptr<OwnerService> owner;
    std::unique_ptr<fake::FakeFiscalPrinter> gymEpson;
    std::unique_ptr<platform::DefaultHostedDb> hosted;
    std::vector<std::unique_ptr<Desk>> desks;
};

TEST_F(FiscalAutoPrintRealtimeTest, APaymentRecordedAtTheDeskIsPrintedOnceAndItsNumberConfirmed) {
    Desk& desk = addDesk(true);
    ASSERT_TRUE(testsupport::run(desk.service->start()));
    ASSERT_TRUE(subscribed());
    EXPECT_EQ(backend.realtime().joinedBy(QStringLiteral("fiscal-auto-print")), QStringList{backend.gym().account("demo.owner")->userId});

    const QString id = recordAtDesk(2550);
    ASSERT_TRUE(testsupport::waitUntil([&] { return desk.events.size() == 1; }));
    EXPECT_TRUE(desk.events[0].ok) << desk.events[0].error.value_or(QString()).toStdString();
    EXPECT_EQ(desk.events[0].paymentId, id);
    ASSERT_EQ(gymEpson->receiptsPrinted(), 1);
    EXPECT_EQ(gymEpson->roll()[0].cents, 2550);
    EXPECT_EQ(desk.events[0].receiptNumber, gymEpson->roll()[0].number());
    EXPECT_EQ(fake::confirmedReceiptNumber(backend.gym(), id), gymEpson->roll()[0].number()) << "the number the printer gave";

    // The confirmation's own change, a replayed change of the row and a
    // reconnect of the channel print nothing more. The next payment, printed
    // after them, shows every one of them was handled.
    changedAgain(id, 2550);
    backend.realtime().closeAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.realtime().joinedChannels().isEmpty(); }));
    // Joined again after the reconnect delay.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(
        clock, [&] { return printingChannels() == 1; }));
    changedAgain(id, 2550);
    const QString next = recordAtDesk(1200);
    ASSERT_TRUE(testsupport::waitUntil([&] { return desk.events.size() == 2; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(desk.events[1].paymentId, next);
    EXPECT_EQ(gymEpson->receiptsPrinted(), 2);
    EXPECT_EQ(confirms(id).size(), 1);
    EXPECT_EQ(fake::fiscalConfirmationsTaken(backend.gym(), id), 1);
    EXPECT_EQ(fake::confirmedReceiptNumber(backend.gym(), next), gymEpson->roll()[1].number());
}

// The printer's faults: no number is ever confirmed that the printer did not
// give, and nothing whose paper may be out is printed again by a later change.
TEST_F(FiscalAutoPrintRealtimeTest, APrintersFaultNeverConfirmsAMadeUpNumberNorPrintsTwice) {
    struct Case {
        const char* name;
        PrinterFault fault;
        LocalReceiptState state;
        int paperAfterChange;  // receipts on paper for the payment once its row changed again
        bool confirmedAfterChange;
    };
    const Case cases[] = {
        {"answer lost", PrinterFault::printedThenLost, LocalReceiptState::unknown, 1, false},
        {"answer late", PrinterFault::late, LocalReceiptState::unknown, 1, false},
        {"no counters", PrinterFault::noCounters, LocalReceiptState::printedNoNumber, 1, false},
        // Nothing went on paper: the next change prints it, once.
        {"plain false", PrinterFault::answerFalse, LocalReceiptState::notPrinted, 1, true},
    };
    Desk& desk = addDesk(true);
    ASSERT_TRUE(testsupport::run(desk.service->start()));
    ASSERT_TRUE(subscribed());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desk.events.clear();
        const qint64 cents = 1000 + gymEpson->receiptsPrinted();
        gymEpson->setFault(c.fault);
        const QString id = recordAtDesk(cents);
        if (c.fault == PrinterFault::late) {
            // The printer holds its answer past the desk's 5 s.
            ASSERT_TRUE(testsupport::waitUntil([&] { return gymEpson->lateCount() == 1; }));
            ASSERT_TRUE(testsupport::waitUntil([&] {
                return http::HttpClient::callsOnTheWireDescribed().join(QLatin1Char(' ')).contains(QStringLiteral("(receiving)"));
            }));
            clock.advance(5000);
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return desk.events.size() == 1; }));
        if (c.fault == PrinterFault::late) gymEpson->releaseLate();
        EXPECT_FALSE(desk.events[0].ok);
        EXPECT_EQ(desk.events[0].state, c.state);
        EXPECT_FALSE(desk.events[0].receiptNumber);
        EXPECT_TRUE(confirms(id).isEmpty()) << "no number without the printer's own";

        // The row changes again; a payment after it shows the change was handled.
        changedAgain(id, cents);
        const QString sentinel = recordAtDesk(5);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (const FiscalAutoPrintEvent& e : desk.events)
                if (e.paymentId == sentinel) return true;
            return false;
        }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        const QStringList paper = numbersOf(cents);
        EXPECT_EQ(paper.size(), c.paperAfterChange);
        EXPECT_EQ(fake::fiscalConfirmationsTaken(backend.gym(), id), c.confirmedAfterChange ? 1 : 0);
        if (c.confirmedAfterChange) {
            EXPECT_EQ(fake::confirmedReceiptNumber(backend.gym(), id), paper.value(0)) << "the number the printer gave";
        } else {
            EXPECT_TRUE(confirms(id).isEmpty());
        }
        EXPECT_FALSE(fake::confirmedReceiptNumber(backend.gym(), sentinel).isEmpty());
    }
}

// Two desk computers of one owner on one backend, three gyms each with its
// printer (Epson, Custom, RCH); one computer is every gym's printing desk.
// 50 payments are recorded at the desk while the printers and the backend
// fail now and then; the clerk settles what stayed unclear with the
// receipt tools. In the end each payment has exactly one receipt on paper,
// confirmed once with the number its printer gave, and no number twice.
class TwoDesksTest : public FiscalAutoPrintRealtimeTest {
protected:
    struct Gym {
        QString id;
        FiscalPrinterKind kind;
        QString address;
        std::unique_ptr<fake::FakeFiscalPrinter> printer;
        std::unique_ptr<ApiClient> api;
        std::shared_ptr<OwnerService> owner;
    };
    struct Computer {
        QString dir;
        // Per gym: the service, its printer service and the events it reported.
        QList<std::shared_ptr<LocalPrinterService>> printers;
        std::vector<std::unique_ptr<FiscalAutoPrintService>> services;
        QList<FiscalAutoPrintEvent> events;
    };

    void SetUp() override {
        FiscalAutoPrintRealtimeTest::SetUp();
        if (HasFatalFailure()) return;
        backend.gym().account(QStringLiteral("demo.owner"))->gymIds.append(QStringLiteral("g3"));
        const std::tuple<const char*, FiscalPrinterKind, const char*, int, int> table[] = {
            {"g1", FiscalPrinterKind::epson, "127.0.0.40", 12, 0},
            {"g2", FiscalPrinterKind::custom, "127.0.0.41", 30, 100},
            {"g3", FiscalPrinterKind::rch, "127.0.0.42", 7, 500}};
        // The Epson of g1 is the fixture's; the others listen on the next addresses.
        for (const auto& [id, kind, address, zRep, last] : table) {
            Gym g{QString::fromLatin1(id), kind, QString::fromLatin1(address), nullptr, nullptr, nullptr};
            if (kind != FiscalPrinterKind::epson) {
                g.printer = std::make_unique<fake::FakeFiscalPrinter>(kind);
                ASSERT_TRUE(g.printer->listen(QHostAddress(g.address)));
                rt_printer::setPort(g.printer->model(), g.printer->port());
            }
            printerOf(g).setCounters(zRep, last);
            g.api = std::make_unique<ApiClient>(*storage, &clock);
            g.api->setActiveGymId(g.id);
            g.owner = std::make_shared<OwnerService>(*g.api);
            gyms.push_back(std::move(g));
        }
        // Each gym's fiscal configuration names its own printer.
        QHash<QString, QPair<QString, QString>> config;
        for (const Gym& g : gyms) config.insert(g.id, {g.address, fake::fiscalPrinterModel(g.kind)});
        std::shared_ptr<int> statusFailures = unreadStatuses;
        backend.setHandler([config, statusFailures](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            if (r.method == QLatin1String("GET") && r.path == QLatin1String("/api/owner/payouts") && *statusFailures > 0) {
                --*statusFailures;
                return fake::Reply::detail(503, QStringLiteral("Servizio non disponibile"));
            }
            if (r.method != QLatin1String("GET") || r.path != QLatin1String("/api/owner/fiscal-provider")) return std::nullopt;
            const auto it = config.constFind(QString::fromUtf8(r.header("x-gym-id").value_or(QByteArray())));
            if (it == config.constEnd()) return fake::Reply::detail(403, QStringLiteral("Palestra non tua"));
            return fake::Reply::json(QJsonObject{
                {"fiscal_provider", "local_app"},
                {"fiscal_provider_config_masked", QJsonObject{{"printer_ip", it->first}, {"printer_model", it->second}}}});
        });
    }
    void TearDown() override {
        computers.clear();
        for (Gym& g : gyms)
            if (g.printer) rt_printer::setPort(g.printer->model(), 0);
        gyms.clear();
        FiscalAutoPrintRealtimeTest::TearDown();
    }

    fake::FakeFiscalPrinter& printerOf(const Gym& g) { return g.printer ? *g.printer : *gymEpson; }

    Computer& addComputer(bool printingDesk) {
        auto c = std::make_unique<Computer>();
        c->dir = testsupport::freshDir(QStringLiteral("desk-computer-%1").arg(computers.size()));
        const QString deskPath = c->dir + QStringLiteral("/printing_desk.json");
        for (const Gym& g : gyms)
            if (printingDesk) { EXPECT_TRUE(FiscalPrintingDesk(deskPath).set(g.id, true)); }
        for (const Gym& g : gyms) c->printers.append(std::make_shared<LocalPrinterService>(g.owner, c->dir + QStringLiteral("/kept.json")));
        computers.push_back(std::move(c));
        startServices(*computers.back());
        return *computers.back();
    }
    // The computer's services, one per gym, started afresh (as after a restart).
    void startServices(Computer& c) {
        c.services.clear();
        const QString deskPath = c.dir + QStringLiteral("/printing_desk.json");
        platform::HostedDb* db = hosted.get();
        for (int i = 0; i < int(gyms.size()); ++i) {
            std::shared_ptr<OwnerService> o = gyms[size_t(i)].owner;
            std::shared_ptr<LocalPrinterService> printer = c.printers[i];
            Computer* cp = &c;
            c.services.push_back(FiscalAutoPrintService::withDelegates(
                [o]() { return o->getFiscalProviderConfig(); }, [cp](const FiscalAutoPrintEvent& e) { cp->events.append(e); },
                [printer](LocalPrintRequest r) { return printer->printAndConfirm(std::move(r)); },
                [db]() { return db->supabaseOrNull(); }, [printer]() { return printer->confirmPending(); },
                [o]() { return o->api().activeGymId(); },
                [deskPath](const QString& gym) { return FiscalPrintingDesk(deskPath).isPrintingDesk(gym); }));
            testsupport::run(c.services.back()->start());
        }
    }
    int eventsFor(const Computer& c, const QString& id) const {
        int n = 0;
        for (const FiscalAutoPrintEvent& e : c.events) n += e.paymentId == id ? 1 : 0;
        return n;
    }
    QJsonObject rowOf(const QString& id, const Gym& g, qint64 cents) const {
        return QJsonObject{{"id", id}, {"gym_id", g.id}, {"amount", double(cents) / 100.0}, {"payment_method", "cash"},
                           {"description", "Ingresso giornaliero"}, {"fiscal_status", "pending_local"}};
    }

    std::vector<Gym> gyms;
    std::vector<std::unique_ptr<Computer>> computers;
    // The next this many reads of a payment's fiscal status fail (503).
    std::shared_ptr<int> unreadStatuses = std::make_shared<int>(0);
};

TEST_F(TwoDesksTest, FiftyPaymentsWithFaultsGiveExactlyOneReceiptEachConfirmedWithThePrintersNumber) {
    Computer& deskA = addComputer(true);
    Computer& deskB = addComputer(false);
    for (const auto& s : deskA.services) EXPECT_TRUE(s->listening());
    for (const auto& s : deskB.services) EXPECT_TRUE(s->otherDeskPrints());
    ASSERT_TRUE(subscribed(3)) << "the printing desk listens for each gym; the other computer does not";

    // What goes wrong with payment i (by i % 10; the rest goes well).
    enum class Fault { none, printerLost, printerLate, printerNoCounters, printerFalse, confirmLost, confirmBadGateway, statusUnread };
    const Fault plan[10] = {Fault::none,        Fault::printerLost,      Fault::confirmLost,  Fault::printerNoCounters, Fault::none,
                            Fault::printerLate, Fault::confirmBadGateway, Fault::printerFalse, Fault::statusUnread,      Fault::none};
    struct Payment {
        QString id;
        int gym;
        qint64 cents;
        Fault fault;
    };
    QList<Payment> payments;
    QHash<int, int> faults;
    for (int i = 0; i < 50; ++i) {
        const int gi = i % 3;
        Gym& g = gyms[size_t(gi)];
        fake::FakeFiscalPrinter& printer = printerOf(g);
        const Fault fault = plan[i % 10];
        ++faults[int(fault)];
        const QString anyDeskPayment = QStringLiteral("/api/owner/payments/pay-desk-*");
        switch (fault) {
        case Fault::printerLost: printer.setFault(PrinterFault::printedThenLost); break;
        case Fault::printerLate: printer.setFault(PrinterFault::late); break;
        case Fault::printerNoCounters: printer.setFault(PrinterFault::noCounters); break;
        case Fault::printerFalse: printer.setFault(PrinterFault::answerFalse); break;
        case Fault::confirmLost: backend.faultAfterApplying(QStringLiteral("POST"), anyDeskPayment, fake::AfterApply::drop); break;
        case Fault::confirmBadGateway: backend.faultAfterApplying(QStringLiteral("POST"), anyDeskPayment, fake::AfterApply::badGateway); break;
        case Fault::statusUnread: *unreadStatuses = 1; break;
        case Fault::none: break;
        }
        const qint64 cents = 1000 + i;  // each payment's amount is its own: its paper is found on the roll by it
        const QJsonObject reply = testsupport::run(g.owner->recordManualPayment(
            std::nullopt, QStringLiteral("Ingresso giornaliero"), QStringLiteral("cash"), cents, QUuid::createUuid().toString(QUuid::WithoutBraces)));
        const QString id = reply.value("payment_id").toString();
        ASSERT_FALSE(id.isEmpty());
        if (fault == Fault::printerLate) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return printer.lateCount() == 1; }));
            ASSERT_TRUE(testsupport::waitUntil([&] {
                return http::HttpClient::callsOnTheWireDescribed().join(QLatin1Char(' ')).contains(QStringLiteral("(receiving)"));
            }));
            clock.advance(5000);
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return eventsFor(deskA, id) == 1; })) << i;
        if (fault == Fault::printerLate) printer.releaseLate();
        payments.append({id, gi, cents, fault});
    }
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    int okAtOnce = 0;
    for (const FiscalAutoPrintEvent& e : deskA.events) okAtOnce += e.ok ? 1 : 0;
    EXPECT_EQ(backend.afterApplyFaultsLeft(), 0);
    EXPECT_EQ(*unreadStatuses, 0);
    EXPECT_TRUE(deskB.events.isEmpty()) << "the other computer printed nothing by itself";

    // The clerk settles what stayed unclear, from the paper: a number read
    // off it ("Stampato: inserisci numero"), or no paper ("Non stampato: ristampa").
    int typed = 0, reprinted = 0;
    for (const Payment& p : payments) {
        const Gym& g = gyms[size_t(p.gym)];
        LocalPrinterService& printer = *deskA.printers[p.gym];
        const std::optional<UnconfirmedFiscalReceipts::Entry> kept = printer.kept(p.id);
        if (!kept || (kept->state != LocalReceiptState::unknown && kept->state != LocalReceiptState::printedNoNumber)) continue;
        const QStringList paper = numbersOn(printerOf(g), p.cents);
        if (paper.size() == 1) {
            EXPECT_TRUE(testsupport::run(printer.confirmTypedNumber(p.id, paper[0])).ok);
            ++typed;
        } else {
            EXPECT_TRUE(testsupport::run(printer.reprintNotPrinted({p.id, rowOf(p.id, g, p.cents), g.address, fake::fiscalPrinterModel(g.kind)})).ok);
            ++reprinted;
        }
    }
    // The printing desk starts again: the receipts printed and not confirmed are confirmed.
    const int joinsBefore = backend.realtime().joinsReceived();
    int confirmsSent = 0;
    for (const Payment& p : payments) confirmsSent += int(confirms(p.id).size());
    startServices(deskA);
    int resentOnStart = -confirmsSent;
    for (const Payment& p : payments) resentOnStart += int(confirms(p.id).size());
    ASSERT_TRUE(subscribedAfter(joinsBefore, 3));
    // Payments on which nothing was printed change again: they print now.
    int printedOnChange = 0;
    for (const Payment& p : payments) {
        if (!fake::confirmedReceiptNumber(backend.gym(), p.id).isEmpty()) continue;
        const int before = eventsFor(deskA, p.id);
        backend.gym().announceRowChange(QStringLiteral("payments"), QStringLiteral("UPDATE"), rowOf(p.id, gyms[size_t(p.gym)], p.cents));
        ASSERT_TRUE(testsupport::waitUntil([&] { return eventsFor(deskA, p.id) == before + 1; })) << p.id.toStdString();
        ++printedOnChange;
    }
    ASSERT_TRUE(testsupport::waitUntilQuiet());

    // The other computer's clerk taps "Stampa scontrino" on every row of a list
    // read before the prints: each is found issued, nothing is printed.
    int paperBefore = 0;
    for (const Gym& g : gyms) paperBefore += printerOf(g).receiptsPrinted();
    for (const Payment& p : payments) {
        const Gym& g = gyms[size_t(p.gym)];
        const LocalPrintResult stale = testsupport::run(
            deskB.printers[p.gym]->printAndConfirm({p.id, rowOf(p.id, g, p.cents), g.address, fake::fiscalPrinterModel(g.kind)}));
        EXPECT_EQ(stale.state, LocalReceiptState::alreadyIssued) << p.id.toStdString();
    }
    int paperAfter = 0;
    for (const Gym& g : gyms) paperAfter += printerOf(g).receiptsPrinted();
    EXPECT_EQ(paperAfter, paperBefore);

    // Exactly one receipt per payment, confirmed once with its printer's number; no number twice.
    QSet<QString> numbers;
    int perPrinter[3] = {0, 0, 0};
    for (const Payment& p : payments) {
        SCOPED_TRACE(p.id.toStdString());
        const QStringList paper = numbersOn(printerOf(gyms[size_t(p.gym)]), p.cents);
        ASSERT_EQ(paper.size(), 1) << "one receipt on paper";
        EXPECT_EQ(fake::fiscalConfirmationsTaken(backend.gym(), p.id), 1);
        EXPECT_EQ(fake::confirmedReceiptNumber(backend.gym(), p.id), paper[0]) << "the number the printer gave";
        numbers.insert(gyms[size_t(p.gym)].id + paper[0]);
        ++perPrinter[p.gym];
    }
    int total = 0;
    for (const Gym& g : gyms) total += printerOf(g).receiptsPrinted();
    EXPECT_EQ(total, 50);
    QSet<QString> allNumbers;
    for (const Gym& g : gyms)
        for (const fake::PrintedReceipt& r : printerOf(g).roll()) allNumbers.insert(r.number());
    EXPECT_EQ(allNumbers.size(), 50) << "no number twice, on any printer";
    std::printf("[two desks] 50 payments: %d printed and confirmed at once; faults: printer lost %d, late %d, no counters %d, "
                "false %d, confirmation lost %d, 502 %d, status unread %d; settled by the clerk: %d numbers typed, %d reprinted; "
                "printed on a later change: %d; confirmations sent again by the restarted desk: %d; receipts Epson %d, Custom %d, RCH %d; "
                "stale taps on the other desk: 50, printed 0\n",
                okAtOnce, faults[int(Fault::printerLost)], faults[int(Fault::printerLate)], faults[int(Fault::printerNoCounters)],
                faults[int(Fault::printerFalse)], faults[int(Fault::confirmLost)], faults[int(Fault::confirmBadGateway)],
                faults[int(Fault::statusUnread)], typed, reprinted, printedOnChange, resentOnStart, perPrinter[0], perPrinter[1], perPrinter[2]);
}

}  // namespace
}  // namespace fiscalauto
