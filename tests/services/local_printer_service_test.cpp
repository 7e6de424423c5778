#include "services/fiscal_auto_print_service.h"
#include "services/fiscal_printer_fixture.h"
#include "services/local_printer_service.h"
#include "services/owner_service_fixture.h"
#include "support/fake_hosted_db.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>

#include <stdexcept>

namespace fiscaltest {
namespace {

using fake::FiscalPrinterKind;
using fake::PrinterFault;

QString confirmPath(const QString& id) { return QStringLiteral("/api/owner/payments/") + id + QStringLiteral("/fiscal-confirm"); }

QJsonObject paymentRow(const QString& id, double amount, const QString& status = QStringLiteral("pending_local")) {
    return QJsonObject{{"id", id},           {"amount", amount},         {"description", "Abbonamento mensile"},
                       {"payment_method", "cash"}, {"fiscal_status", status}, {"currency", "eur"}};
}

class LocalPrinterTest : public ownersvc::OwnerServiceTest {
protected:
    void SetUp() override {
        OwnerServiceTest::SetUp();
        if (HasFatalFailure()) return;
        trio = std::make_unique<FakePrinterTrio>();
        ASSERT_TRUE(trio->listening());
        keptPath = testsupport::freshDir(QStringLiteral("fiscal")) + QStringLiteral("/unconfirmed.json");
        owner = std::shared_ptr<OwnerService>(role.get(), [](OwnerService*) {});
    }
    void TearDown() override {
        trio.reset();
        owner.reset();
        OwnerServiceTest::TearDown();
    }

    LocalPrintResult printOn(FiscalPrinterKind kind, const QString& id, double amount) {
        LocalPrinterService printer(owner, keptPath);
        return testsupport::run(printer.printAndConfirm({id, paymentRow(id, amount), QStringLiteral("127.0.0.1"), fake::fiscalPrinterModel(kind)}));
    }
    QList<fake::RecordedRequest> confirms(const QString& id) const { return backend.requests(QStringLiteral("POST"), confirmPath(id)); }
    QJsonObject keptOnDisk() const {
        QFile file(keptPath);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    std::unique_ptr<FakePrinterTrio> trio;
    std::shared_ptr<OwnerService> owner;
    QString keptPath;
};

TEST_F(LocalPrinterTest, EachModelPrintsAndConfirmsTheNumberItsPrinterGave) {
    int n = 0;
    for (FiscalPrinterKind kind : kAllKinds) {
        SCOPED_TRACE(fake::fiscalPrinterModel(kind).toStdString());
        const QString id = QStringLiteral("pay-%1").arg(++n);
        const LocalPrintResult result = printOn(kind, id, 35.5);
        ASSERT_TRUE(result.ok) << result.error.value_or(QString()).toStdString();
        EXPECT_EQ(result.receiptNumber, QStringLiteral("0012-0001"));
        ASSERT_EQ((*trio)[kind].roll().size(), 1);
        EXPECT_EQ((*trio)[kind].roll()[0].cents, 3550);
        ASSERT_EQ(confirms(id).size(), 1);
        const QJsonObject body = confirms(id)[0].jsonObject();
        EXPECT_EQ(body.value("receipt_number").toString(), QStringLiteral("0012-0001"));
        EXPECT_EQ(body.value("emitted_at").toString(), QStringLiteral("2026-01-01T00:00:00.000Z"));
        EXPECT_EQ(body.value("raw_response").toObject().value("driver").toString(), fake::fiscalPrinterModel(kind));
    }
    EXPECT_TRUE(keptOnDisk().isEmpty()) << "nothing left to confirm";
}

TEST_F(LocalPrinterTest, APrinterFailureOrAnUnsupportedModelIsNeverConfirmed) {
    (*trio)[FiscalPrinterKind::rch].setFault(PrinterFault::paperOut);
    const LocalPrintResult paper = printOn(FiscalPrinterKind::rch, QStringLiteral("pay-1"), 10);
    EXPECT_FALSE(paper.ok);
    EXPECT_EQ(paper.error, QStringLiteral("Errore stampante RCH: Carta esaurita"));

    LocalPrinterService printer(owner, keptPath);
    const LocalPrintResult generic =
        testsupport::run(printer.printAndConfirm({QStringLiteral("pay-2"), paymentRow(QStringLiteral("pay-2"), 10),
                                                  QStringLiteral("127.0.0.1"), QStringLiteral("generic")}));
    EXPECT_FALSE(generic.ok);
    EXPECT_EQ(generic.error, QStringLiteral("Modello stampante non supportato"));
    EXPECT_TRUE(confirms(QStringLiteral("pay-1")).isEmpty());
    EXPECT_TRUE(confirms(QStringLiteral("pay-2")).isEmpty());
    EXPECT_TRUE(keptOnDisk().isEmpty());
}

TEST_F(LocalPrinterTest, APrintedReceiptWhoseConfirmFailedIsKeptAndOnlyConfirmedAgain) {
    const QString id = QStringLiteral("pay-9");
    backend.script(QStringLiteral("POST"), confirmPath(id), fake::Reply::detail(500, QStringLiteral("Database non raggiungibile")), 1);
    const LocalPrintResult first = printOn(FiscalPrinterKind::epson, id, 20);
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.error, QStringLiteral("Scontrino stampato (N. 0012-0001) ma salvataggio nel sistema fallito: Database non "
                                          "raggiungibile. Riprova \"Riconferma scontrino\"."));
    // On disk, read back: the number and what the printer said.
    const QJsonObject kept = keptOnDisk().value(id).toObject();
    EXPECT_EQ(kept.value("receipt_number").toString(), QStringLiteral("0012-0001"));
    EXPECT_EQ(kept.value("raw_response").toObject().value("z_rep_number").toInt(), 12);

    // A later try (a new service, as after a restart): the same number is confirmed, the paper is not printed again.
    const LocalPrintResult second = printOn(FiscalPrinterKind::epson, id, 20);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.receiptNumber, QStringLiteral("0012-0001"));
    EXPECT_EQ(trio->operator[](FiscalPrinterKind::epson).receiptsPrinted(), 1);
    ASSERT_EQ(confirms(id).size(), 2);
    EXPECT_EQ(confirms(id)[1].jsonObject().value("receipt_number").toString(), QStringLiteral("0012-0001"));
    EXPECT_FALSE(keptOnDisk().contains(id));

    // confirmPending sends what is kept and answers the ids that went through.
    const QString other = QStringLiteral("pay-10");
    backend.script(QStringLiteral("POST"), confirmPath(other), fake::Reply::detail(503, QStringLiteral("Riprova")), 1);
    EXPECT_FALSE(printOn(FiscalPrinterKind::custom, other, 5).ok);
    LocalPrinterService printer(owner, keptPath);
    EXPECT_EQ(testsupport::run(printer.confirmPending()), QStringList{other});
    EXPECT_EQ(confirms(other).size(), 2);
    EXPECT_EQ((*trio)[FiscalPrinterKind::custom].receiptsPrinted(), 1);
}

TEST_F(LocalPrinterTest, PrintsOnOnePrinterRunOneAtATimeInTheOrderTheyCame) {
    LocalPrinterService printer(owner, keptPath);
    QList<std::shared_ptr<testsupport::Pending<LocalPrintResult>>> pending;
    const double amounts[] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
        const QString id = QStringLiteral("pay-q%1").arg(i);
        pending.append(std::make_shared<testsupport::Pending<LocalPrintResult>>());
        testsupport::start(printer.printAndConfirm({id, paymentRow(id, amounts[i]), QStringLiteral("127.0.0.1"),
                                                    QStringLiteral("epson_fp90")}),
                           *pending.last());
    }
    // Another printer is not held up by this one's queue.
    const LocalPrintResult other = printOn(FiscalPrinterKind::custom, QStringLiteral("pay-c"), 7);
    EXPECT_TRUE(other.ok);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const auto& p : pending)
            if (!p->done) return false;
        return true;
    }));
    const fake::FakeFiscalPrinter& epson = (*trio)[FiscalPrinterKind::epson];
    ASSERT_EQ(epson.requests().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(epson.requests()[i].answeredAtArrival, i) << "request " << i << " came before the previous answer";
        EXPECT_EQ(epson.roll()[i].cents, qint64(amounts[i] * 100));
        ASSERT_TRUE(pending[i]->value);
        EXPECT_EQ(pending[i]->value->receiptNumber, QStringLiteral("0012-000%1").arg(i + 1));
    }
}

TEST_F(LocalPrinterTest, ARowOfTheWrongKindFailsTheCallAndFreesThePrinter) {
    LocalPrinterService printer(owner, keptPath);
    QJsonObject bad = paymentRow(QStringLiteral("pay-x"), 10);
    bad.insert("amount", QStringLiteral("10"));
    EXPECT_THROW(testsupport::run(printer.printAndConfirm({QStringLiteral("pay-x"), bad, QStringLiteral("127.0.0.1"),
                                                           QStringLiteral("epson_fp90")})),
                 std::invalid_argument);
    EXPECT_TRUE(printOn(FiscalPrinterKind::epson, QStringLiteral("pay-y"), 10).ok);
}

// ---- automatic printing -----------------------------------------------------------------------

class FiscalAutoPrintTest : public LocalPrinterTest {
protected:
    void SetUp() override {
        LocalPrinterTest::SetUp();
        if (HasFatalFailure()) return;
        // The demo gym's printer: an Epson at 127.0.0.40.
        gymEpson = std::make_unique<fake::FakeFiscalPrinter>(FiscalPrinterKind::epson);
        ASSERT_TRUE(gymEpson->listen(QHostAddress(QStringLiteral("127.0.0.40"))));
        rt_printer::setPort(gymEpson->model(), gymEpson->port());
        ASSERT_TRUE(testsupport::run(hosted.start()));
        service = makeService();
    }
    void TearDown() override {
        service.reset();
        rt_printer::setPort(QStringLiteral("epson_fp90"), 0);
        gymEpson.reset();
        LocalPrinterTest::TearDown();
    }

    std::unique_ptr<FiscalAutoPrintService> makeService() {
        auto printer = std::make_shared<LocalPrinterService>(owner, keptPath);
        std::shared_ptr<OwnerService> o = owner;
        testsupport::FakeHostedDb* db = &hosted;
        return FiscalAutoPrintService::withDelegates(
            [o]() { return o->getFiscalProviderConfig(); }, [this](const FiscalAutoPrintEvent& e) { events.append(e); },
            [printer](LocalPrintRequest r) { return printer->printAndConfirm(std::move(r)); },
            [db]() { return db->supabaseOrNull(); }, [printer]() { return printer->confirmPending(); });
    }
    bool deliver(const QString& event, const QJsonObject& row) {
        return hosted.fakeClient()->deliver(QStringLiteral("fiscal-auto-print"), event, QStringLiteral("payments"), row);
    }
    int configReads() const { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/owner/fiscal-provider")); }

    testsupport::FakeHostedDb hosted;
    std::unique_ptr<fake::FakeFiscalPrinter> gymEpson;
    std::unique_ptr<FiscalAutoPrintService> service;
    QList<FiscalAutoPrintEvent> events;
};

TEST_F(FiscalAutoPrintTest, AnInsertAndItsUpdatePrintOneReceiptAndConfirmItOnce) {
    ASSERT_TRUE(testsupport::run(service->start()));
    const QList<platform::RealtimeBinding> bindings = hosted.fakeClient()->bindingsOf(QStringLiteral("fiscal-auto-print"));
    ASSERT_EQ(bindings.size(), 2);
    EXPECT_EQ(bindings[0].event, QStringLiteral("UPDATE"));
    EXPECT_EQ(bindings[1].event, QStringLiteral("INSERT"));
    EXPECT_EQ(bindings[0].table, QStringLiteral("payments"));
    EXPECT_TRUE(bindings[0].filter.isEmpty());
    EXPECT_EQ(service->printerIp(), QStringLiteral("127.0.0.40"));

    ASSERT_TRUE(deliver(QStringLiteral("INSERT"), paymentRow(QStringLiteral("p1"), 45)));
    ASSERT_TRUE(deliver(QStringLiteral("UPDATE"), paymentRow(QStringLiteral("p1"), 45)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.size() == 1; }));
    EXPECT_TRUE(events[0].ok);
    EXPECT_EQ(events[0].paymentId, QStringLiteral("p1"));
    EXPECT_EQ(events[0].receiptNumber, QStringLiteral("0012-0001"));
    // Printed and confirmed: a later change of the row prints nothing.
    ASSERT_TRUE(deliver(QStringLiteral("UPDATE"), paymentRow(QStringLiteral("p1"), 45)));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(gymEpson->receiptsPrinted(), 1);
    EXPECT_EQ(confirms(QStringLiteral("p1")).size(), 1);
    EXPECT_EQ(events.size(), 1);
}

TEST_F(FiscalAutoPrintTest, RowsNotWaitingForALocalPrintPrintNothing) {
    ASSERT_TRUE(testsupport::run(service->start()));
    QJsonObject noId = paymentRow(QString(), 10);
    noId.remove("id");
    const QJsonObject rows[] = {paymentRow(QStringLiteral("p2"), 10, QStringLiteral("pending")),
                                paymentRow(QStringLiteral("p3"), 10, QStringLiteral("printed")),
                                paymentRow(QStringLiteral("p4"), 10, QStringLiteral("PENDING_LOCAL")),
                                paymentRow(QString(), 10), noId, QJsonObject()};
    for (const QJsonObject& r : rows) deliver(QStringLiteral("UPDATE"), r);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(gymEpson->requests().isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(FiscalAutoPrintTest, EachDormantCaseLogsWhyAndAnswersFalse) {
    struct Case {
        const char* name;
        std::optional<fake::Reply> config;
        bool hostedDown = false;
        bool realtimeFails = false;
        QString logged;
    };
    const Case cases[] = {
        {"config unreadable", fake::Reply::detail(500, "boom"), false, false, "getFiscalProviderConfig failed; staying dormant: "},
        {"another provider", fake::Reply::json(QJsonObject{{"fiscal_provider", "openapi"}}), false, false,
         "gym uses provider=openapi (not local_app), staying dormant"},
        {"no printer model",
         fake::Reply::json(QJsonObject{{"fiscal_provider", "local_app"},
                                       {"fiscal_provider_config_masked", QJsonObject{{"printer_ip", "127.0.0.40"}}}}),
         false, false, "provider=local_app but printer_ip/model missing, staying dormant"},
        {"masked not a map", fake::Reply::json(QJsonObject{{"fiscal_provider", "local_app"}, {"fiscal_provider_config_masked", "***"}}),
         false, false, "provider=local_app but printer_ip/model missing, staying dormant"},
        {"hosted database down", std::nullopt, true, false, "Supabase not initialised; staying dormant"},
        {"no realtime transport", std::nullopt, false, true, "realtime subscribe failed; staying dormant: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture logs;
        backend.clearScripts();
        if (c.config) backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/fiscal-provider"), *c.config);
        hosted.fakeClient()->setRealtimeFailing(c.realtimeFails);
        std::shared_ptr<OwnerService> o = owner;
        auto dormant = FiscalAutoPrintService::withDelegates(
            [o]() { return o->getFiscalProviderConfig(); }, [](const FiscalAutoPrintEvent&) {},
            [](LocalPrintRequest) -> QCoro::Task<LocalPrintResult> { co_return LocalPrintResult{}; },
            [this, c]() -> platform::HostedDbClient* { return c.hostedDown ? nullptr : hosted.supabaseOrNull(); });
        const int readsBefore = configReads();
        EXPECT_FALSE(testsupport::run(dormant->start()));
        EXPECT_FALSE(dormant->listening());
        EXPECT_EQ(logs.linesContaining(QStringLiteral("[fiscal] FiscalAutoPrintService: ") + c.logged).size(), 1) << logs.joined().toStdString();
        // Dormant until stopped: a second start reads nothing.
        EXPECT_FALSE(testsupport::run(dormant->start()));
        EXPECT_EQ(configReads(), readsBefore + 1);
        testsupport::run(dormant->stop());
        testsupport::run(dormant->start());
        EXPECT_EQ(configReads(), readsBefore + 2);
        EXPECT_FALSE(hosted.fakeClient()->openChannels().contains(QStringLiteral("fiscal-auto-print")));
    }
}

TEST_F(FiscalAutoPrintTest, AFailedPrintIsTriedAgainOnTheNextChange) {
    ASSERT_TRUE(testsupport::run(service->start()));
    gymEpson->setFault(PrinterFault::printerFault);
    deliver(QStringLiteral("INSERT"), paymentRow(QStringLiteral("p5"), 12));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.size() == 1; }));
    EXPECT_FALSE(events[0].ok);
    EXPECT_EQ(events[0].error, QStringLiteral("Errore stampante Epson (code=PRINTER ERROR, status=8)"));
    deliver(QStringLiteral("UPDATE"), paymentRow(QStringLiteral("p5"), 12));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.size() == 2; }));
    EXPECT_TRUE(events[1].ok);
    EXPECT_EQ(gymEpson->receiptsPrinted(), 1);
    EXPECT_EQ(confirms(QStringLiteral("p5")).size(), 1);
}

TEST_F(FiscalAutoPrintTest, AFailedConfirmNeverPrintsASecondReceipt) {
    const QString id = QStringLiteral("p6");
    backend.script(QStringLiteral("POST"), confirmPath(id), fake::Reply::detail(500, QStringLiteral("Errore interno")), 2);
    ASSERT_TRUE(testsupport::run(service->start()));
    deliver(QStringLiteral("INSERT"), paymentRow(id, 30));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.size() == 1; }));
    EXPECT_FALSE(events[0].ok);
    EXPECT_TRUE(events[0].error->contains(QStringLiteral("(N. 0012-0001)")));
    // The next change: only the confirmation goes (and fails again).
    deliver(QStringLiteral("UPDATE"), paymentRow(id, 30));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.size() == 2; }));
    EXPECT_FALSE(events[1].ok);
    // The desk is closed and opened again: the start confirms it.
    service.reset();
    service = makeService();
    ASSERT_TRUE(testsupport::run(service->start()));
    EXPECT_EQ(confirms(id).size(), 3);
    deliver(QStringLiteral("UPDATE"), paymentRow(id, 30));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(gymEpson->receiptsPrinted(), 1);
    EXPECT_EQ(events.size(), 2);
}

}  // namespace
}  // namespace fiscaltest
