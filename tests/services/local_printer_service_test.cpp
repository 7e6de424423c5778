/*
 * Prints fiscal receipts on fake printers and confirms them to a fake backend, checking that a
 * payment ends with one paper receipt and one recorded number. A print first looks for a kept
 * entry of that payment, reads its fiscal status from the backend, prints, then posts the number
 * the printer gave. What could not be confirmed stays in a JSON file keyed by payment id, which a
 * later service on the same path picks up; the tests build a new service to stand for a restart
 * and use another path for another desk. The second half drives the same printing from row changes
 * of the payments table, where the service must first find itself configured, on the right gym and
 * on the chosen desk.
 */
#include "services/fiscal_auto_print_service.h"
#include "services/fiscal_printer_fixture.h"
#include "services/local_printer_service.h"
#include "services/owner_service_fixture.h"
#include "support/fake_card_payments.h"
#include "support/fake_hosted_db.h"
#include "support/test_util.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>

#include <stdexcept>

namespace fiscaltest {
namespace {

using fake::FiscalPrinterKind;
using fake::PrinterFault;

// Used both to script a failing reply and to look up recorded requests, so the two cannot drift
// apart in spelling.
QString confirmPath(const QString& id) { return QStringLiteral("/api/owner/payments/") + id + QStringLiteral("/fiscal-confirm"); }

// The amount is a JSON number in euros. The defaults, pending_local and gym g1, make a row that
// automatic printing accepts, so a test changes just the field it is about.
QJsonObject paymentRow(const QString& id, double amount, const QString& status = QStringLiteral("pending_local")) {
    return QJsonObject{{"id", id},           {"amount", amount},         {"description", "Abbonamento mensile"},
                       {"payment_method", "cash"}, {"fiscal_status", status}, {"currency", "eur"}, {"gym_id", "g1"}};
}

// Holds what one desk needs: three fake printers, the owner service and the path of the kept
// receipts. The print services themselves are made inside the tests, so state passes between them
// through the file.
class LocalPrinterTest : public ownersvc::OwnerServiceTest {
protected:
    void SetUp() override {
        OwnerServiceTest::SetUp();
        // A failed ASSERT returns only from the function it stands in. Without this check the rest
        // of SetUp() would run on a base fixture that is not ready.
        if (HasFatalFailure()) return;
        trio = std::make_unique<FakePrinterTrio>();
        ASSERT_TRUE(trio->listening());
        keptPath = testsupport::freshDir(QStringLiteral("fiscal")) + QStringLiteral("/unconfirmed.json");
        // The base fixture owns the service in role; this pointer merely lends it to code that
        // wants a shared_ptr. The empty deleter prevents a second delete, so no copy may be used
        // after role is gone.
        owner = std::shared_ptr<OwnerService>(role.get(), [](OwnerService*) {});
    }
    void TearDown() override {
        trio.reset();
        // Dropped before the base teardown, because it points at an object the base fixture holds.
        owner.reset();
        OwnerServiceTest::TearDown();
    }

    // The backend has the payment waiting for its receipt.
    void waiting(const QString& id) { fake::setPaymentFiscalStatus(backend.gym(), id, QStringLiteral("pending_local"), QStringLiteral("g1")); }
    // The requests built here share one address, so the model alone decides which of the three
    // printers gets the job.
    LocalPrintRequest requestFor(FiscalPrinterKind kind, const QString& id, double amount) const {
        return {id, paymentRow(id, amount), QStringLiteral("127.0.0.1"), fake::fiscalPrinterModel(kind)};
    }
    // Marks the payment as waiting on each call, even if it was confirmed before, so a repeat is
    // held back by the kept file and not by the backend status. Tests about the status itself must
    // call printAndConfirm() directly. The service lives for one call, which makes two calls
    // behave like a restart in between.
    LocalPrintResult printOn(FiscalPrinterKind kind, const QString& id, double amount, const QString& path = {}) {
        waiting(id);
        LocalPrinterService printer(owner, path.isEmpty() ? keptPath : path);
        return testsupport::run(printer.printAndConfirm(requestFor(kind, id, amount)));
    }
    // Counts attempts, not successes: a confirmation that was answered with an error is in the
    // list too.
    QList<fake::RecordedRequest> confirms(const QString& id) const { return backend.requests(QStringLiteral("POST"), confirmPath(id)); }
    // A missing file and a file holding an empty object both read as empty, so a test need not
    // know whether anything was ever written.
    QJsonObject keptOnDisk() const {
        QFile file(keptPath);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    std::unique_ptr<FakePrinterTrio> trio;
    std::shared_ptr<OwnerService> owner;
    QString keptPath;
};

// The whole good path, once for each printer, with a payment of its own so that neither status nor
// kept entry carries over.
TEST_F(LocalPrinterTest, EachModelPrintsAndConfirmsTheNumberItsPrinterGave) {
    int n = 0;
    for (FiscalPrinterKind kind : kAllKinds) {
        SCOPED_TRACE(fake::fiscalPrinterModel(kind).toStdString());
        const QString id = QStringLiteral("pay-%1").arg(++n);
        const LocalPrintResult result = printOn(kind, id, 35.5);
        ASSERT_TRUE(result.ok) << result.error.value_or(QString()).toStdString();
        // The printers count separately, so each first receipt is number 1 under closure 12:
        // 0012-0001.
        EXPECT_EQ(result.receiptNumber, QStringLiteral("0012-0001"));
        ASSERT_EQ((*trio)[kind].roll().size(), 1);
        // 35.5 euros must reach the printer as 3550 cents; the half euro would expose a conversion
        // that drops decimals.
        EXPECT_EQ((*trio)[kind].roll()[0].cents, 3550);
        ASSERT_EQ(confirms(id).size(), 1);
        const QJsonObject body = confirms(id)[0].jsonObject();
        EXPECT_EQ(body.value("receipt_number").toString(), QStringLiteral("0012-0001"));
        EXPECT_EQ(body.value("emitted_at").toString(), QStringLiteral("2026-01-01T00:00:00.000Z"));
        EXPECT_EQ(body.value("raw_response").toObject().value("driver").toString(), fake::fiscalPrinterModel(kind));
    }
    EXPECT_TRUE(keptOnDisk().isEmpty()) << "nothing left to confirm";
}

// In both cases it is certain that no paper came out, so there is nothing to confirm and nothing
// to keep, and the payment stays free for another try.
TEST_F(LocalPrinterTest, APrinterFailureOrAnUnsupportedModelIsNeverConfirmed) {
    (*trio)[FiscalPrinterKind::rch].setFault(PrinterFault::paperOut);
    const LocalPrintResult paper = printOn(FiscalPrinterKind::rch, QStringLiteral("pay-1"), 10);
    EXPECT_FALSE(paper.ok);
    EXPECT_EQ(paper.error, QStringLiteral("Errore stampante RCH: Carta esaurita"));

    LocalPrinterService printer(owner, keptPath);
    // The payment is made printable first, so the refusal can only come from the model.
    waiting(QStringLiteral("pay-2"));
    const LocalPrintResult generic =
        testsupport::run(printer.printAndConfirm({QStringLiteral("pay-2"), paymentRow(QStringLiteral("pay-2"), 10),
                                                  QStringLiteral("127.0.0.1"), QStringLiteral("generic")}));
    EXPECT_FALSE(generic.ok);
    EXPECT_EQ(generic.error, QStringLiteral("Modello stampante non supportato"));
    EXPECT_TRUE(confirms(QStringLiteral("pay-1")).isEmpty());
    EXPECT_TRUE(confirms(QStringLiteral("pay-2")).isEmpty());
    EXPECT_TRUE(keptOnDisk().isEmpty());
}

// Once paper is out, a failed confirmation must not lead to a second print. The number is kept and
// the later attempt repeats the confirmation alone.
TEST_F(LocalPrinterTest, APrintedReceiptWhoseConfirmFailedIsKeptAndOnlyConfirmedAgain) {
    const QString id = QStringLiteral("pay-9");
    // The final 1 limits the failure to one request; the next POST for this payment gets the
    // backend's normal answer.
    backend.script(QStringLiteral("POST"), confirmPath(id), fake::Reply::detail(500, QStringLiteral("Database non raggiungibile")), 1);
    const LocalPrintResult first = printOn(FiscalPrinterKind::epson, id, 20);
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.error, QStringLiteral("Scontrino stampato (N. 0012-0001) ma salvataggio nel sistema fallito: Database non "
                                          "raggiungibile. Riprova \"Riconferma scontrino\"."));
    // On disk, read back: the number and what the printer said.
    const QJsonObject kept = keptOnDisk().value(id).toObject();
    EXPECT_EQ(kept.value("receipt_number").toString(), QStringLiteral("0012-0001"));
    // The printer's own answer is kept beside the number, since a confirmation sent after a
    // restart has to carry raw_response as well. The 12 is the first half of 0012-0001.
    EXPECT_EQ(kept.value("raw_response").toObject().value("z_rep_number").toInt(), 12);

    // A later try (a new service, as after a restart): the same number is confirmed, the paper is not printed again.
    const LocalPrintResult second = printOn(FiscalPrinterKind::epson, id, 20);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.receiptNumber, QStringLiteral("0012-0001"));
    EXPECT_EQ(trio->operator[](FiscalPrinterKind::epson).receiptsPrinted(), 1);
    // The failed POST and the repeated one. Together with the single printed receipt above, this
    // shows that the second call went to the backend and not to the printer.
    ASSERT_EQ(confirms(id).size(), 2);
    EXPECT_EQ(confirms(id)[1].jsonObject().value("receipt_number").toString(), QStringLiteral("0012-0001"));
    EXPECT_FALSE(keptOnDisk().contains(id));

    // confirmPending sends what is kept and answers the ids that went through.
    const QString other = QStringLiteral("pay-10");
    backend.script(QStringLiteral("POST"), confirmPath(other), fake::Reply::detail(503, QStringLiteral("Riprova")), 1);
    EXPECT_FALSE(printOn(FiscalPrinterKind::custom, other, 5).ok);
    LocalPrinterService printer(owner, keptPath);
    // The answer holds just pay-10: pay-9 left the file when its second confirmation went through.
    EXPECT_EQ(testsupport::run(printer.confirmPending()), QStringList{other});
    EXPECT_EQ(confirms(other).size(), 2);
    EXPECT_EQ((*trio)[FiscalPrinterKind::custom].receiptsPrinted(), 1);
}

TEST_F(LocalPrinterTest, PrintsOnOnePrinterRunOneAtATimeInTheOrderTheyCame) {
    LocalPrinterService printer(owner, keptPath);
    // Each result slot has its own heap object, because the running call writes into it later and
    // a growing QList may move its elements.
    QList<std::shared_ptr<testsupport::Pending<LocalPrintResult>>> pending;
    const double amounts[] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
        const QString id = QStringLiteral("pay-q%1").arg(i);
        waiting(id);
        pending.append(std::make_shared<testsupport::Pending<LocalPrintResult>>());
        // Starts the print without waiting for it, so three jobs for one printer are open at the
        // same time.
        testsupport::start(printer.printAndConfirm({id, paymentRow(id, amounts[i]), QStringLiteral("127.0.0.1"),
                                                    QStringLiteral("epson_fp90")}),
                           *pending.last());
    }
    // Another printer is not held up by this one's queue.
    const LocalPrintResult other = printOn(FiscalPrinterKind::custom, QStringLiteral("pay-c"), 7);
    EXPECT_TRUE(other.ok);
    // The jobs advance only while the event loop runs, which is what this wait does.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const auto& p : pending)
            if (!p->done) return false;
        return true;
    }));
    const fake::FakeFiscalPrinter& epson = (*trio)[FiscalPrinterKind::epson];
    ASSERT_EQ(epson.requests().size(), 3);
    for (int i = 0; i < 3; ++i) {
        // A request notes how many answers had gone out when it arrived. The third one, index 2,
        // must find 2; a smaller number would mean that two jobs overlapped.
        EXPECT_EQ(epson.requests()[i].answeredAtArrival, i) << "request " << i << " came before the previous answer";
        // The different amounts reveal the order on paper: 1000, 2000, then 3000 cents.
        EXPECT_EQ(epson.roll()[i].cents, qint64(amounts[i] * 100));
        // Checked before the value is dereferenced below; a job that threw would have finished
        // without one.
        ASSERT_TRUE(pending[i]->value);
        EXPECT_EQ(pending[i]->value->receiptNumber, QStringLiteral("0012-000%1").arg(i + 1));
    }
}

// Malformed data is a programming error and is thrown, unlike a printer failure, which comes back
// as a result with ok false.
TEST_F(LocalPrinterTest, ARowOfTheWrongKindFailsTheCallAndFreesThePrinter) {
    LocalPrinterService printer(owner, keptPath);
    waiting(QStringLiteral("pay-x"));
    QJsonObject bad = paymentRow(QStringLiteral("pay-x"), 10);
    // The text "10" in place of the number 10. It is not converted, because a guessed amount could
    // end up on a fiscal receipt.
    bad.insert("amount", QStringLiteral("10"));
    EXPECT_THROW(testsupport::run(printer.printAndConfirm({QStringLiteral("pay-x"), bad, QStringLiteral("127.0.0.1"),
                                                           QStringLiteral("epson_fp90")})),
                 std::invalid_argument);
    EXPECT_TRUE(printOn(FiscalPrinterKind::epson, QStringLiteral("pay-y"), 10).ok);
}

// What the printer left unclear is kept on this computer, never printed
// again by itself and never confirmed with a number the printer did not give.
TEST_F(LocalPrinterTest, AnUnclearPrintIsKeptNeverPrintedAgainAndSettledByTheClerk) {
    // Ties a printer fault to the state the clerk's program must report and to the word stored for
    // it in the kept file. The stored word is read back after a restart, so renaming it would
    // orphan existing entries.
    struct Case {
        FiscalPrinterKind kind;
        PrinterFault fault;
        LocalReceiptState state;
        const char* stored;
    };
    // With noCounters the receipt is printed but its number is not given, and with printedThenLost
    // the answer never arrives. An HTTP 500 leaves the outcome equally unknown to the caller,
    // although the fake prints nothing in that case.
    const Case cases[] = {
        {FiscalPrinterKind::epson, PrinterFault::noCounters, LocalReceiptState::printedNoNumber, "printed_no_number"},
        {FiscalPrinterKind::custom, PrinterFault::noCounters, LocalReceiptState::printedNoNumber, "printed_no_number"},
        {FiscalPrinterKind::rch, PrinterFault::noCounters, LocalReceiptState::printedNoNumber, "printed_no_number"},
        {FiscalPrinterKind::epson, PrinterFault::printedThenLost, LocalReceiptState::unknown, "unknown"},
        {FiscalPrinterKind::custom, PrinterFault::printedThenLost, LocalReceiptState::unknown, "unknown"},
        {FiscalPrinterKind::rch, PrinterFault::printedThenLost, LocalReceiptState::unknown, "unknown"},
        {FiscalPrinterKind::epson, PrinterFault::http500, LocalReceiptState::unknown, "unknown"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("pay-u%1").arg(++n);
        SCOPED_TRACE(QString(fake::fiscalPrinterModel(c.kind) + QLatin1Char(' ') + QLatin1String(c.stored)).toStdString());
        fake::FakeFiscalPrinter& printer = (*trio)[c.kind];
        // The printers are shared by the cases, and the Epson has three of them, so the counts are
        // compared with this starting value.
        const int printedBefore = printer.receiptsPrinted();
        // The fault spoils one print; nothing here clears it, and the Epson's later check and
        // reprint go through.
        printer.setFault(c.fault);
        const LocalPrintResult first = printOn(c.kind, id, 25);
        EXPECT_FALSE(first.ok);
        EXPECT_EQ(first.state, c.state);
        EXPECT_EQ(first.error, localReceiptStateText(c.state));
        EXPECT_TRUE(confirms(id).isEmpty()) << "nothing confirmed without the printer's number";
        const QJsonObject kept = keptOnDisk().value(id).toObject();
        EXPECT_EQ(kept.value("state").toString(), QLatin1String(c.stored));
        // Without a number from the printer none may be stored, or a later start could confirm an
        // invented one.
        EXPECT_FALSE(kept.contains("receipt_number"));
        // verify() is given nothing but the payment id, in a service made after the print, so the
        // kept entry has to name the printer to ask.
        EXPECT_EQ(kept.value("printer_model").toString(), fake::fiscalPrinterModel(c.kind));

        // A second tap, a restart's pending confirmations: nothing printed, nothing confirmed.
        const int requestsAfter = int(printer.requests().size());
        // The backend has the payment waiting again at this point, so the kept entry is the one
        // thing that stops a second print.
        const LocalPrintResult again = printOn(c.kind, id, 25);
        EXPECT_EQ(again.state, c.state);
        LocalPrinterService service(owner, keptPath);
        EXPECT_TRUE(testsupport::run(service.confirmPending()).isEmpty());
        EXPECT_EQ(printer.requests().size(), requestsAfter);
        EXPECT_TRUE(confirms(id).isEmpty());

        // "Verifica": the Epson and the Custom tell their last receipt; the RCH cannot.
        const LastReceiptCheck check = testsupport::run(service.verify(id));
        if (c.kind == FiscalPrinterKind::rch) {
            EXPECT_FALSE(check.read);
            EXPECT_TRUE(check.error->contains(QStringLiteral("non permette di leggere l'ultimo scontrino")));
        } else if (c.fault != PrinterFault::http500) {
            ASSERT_TRUE(check.read) << check.error.value_or(QString()).toStdString();
            EXPECT_EQ(check.receiptNumber, printer.roll().last().number());
            EXPECT_EQ(check.cents, 2500);
        }
        // Reading the last receipt must not print. Up to here the payment has one paper, or none
        // after the HTTP 500.
        EXPECT_EQ(printer.receiptsPrinted(), printedBefore + (c.fault == PrinterFault::http500 ? 0 : 1));

        if (c.fault == PrinterFault::http500) {
            // "Non stampato: ristampa": the clerk saw no paper; it prints once more and is confirmed.
            const LocalPrintResult reprinted = testsupport::run(service.reprintNotPrinted(requestFor(c.kind, id, 25)));
            ASSERT_TRUE(reprinted.ok) << reprinted.error.value_or(QString()).toStdString();
            EXPECT_EQ(reprinted.receiptNumber, printer.roll().last().number());
        } else {
            // "Stampato: inserisci numero": only a number in the paper's form is confirmed.
            EXPECT_FALSE(testsupport::run(service.confirmTypedNumber(id, QStringLiteral("EPSON-1767225600000"))).ok);
            EXPECT_TRUE(confirms(id).isEmpty());
            const QString paper = printer.roll().last().number();
            // The blank in front stands for careless typing. It is trimmed, and the backend
            // receives the bare number, as checked below.
            const LocalPrintResult typed = testsupport::run(service.confirmTypedNumber(id, QStringLiteral(" ") + paper));
            ASSERT_TRUE(typed.ok) << typed.error.value_or(QString()).toStdString();
            ASSERT_EQ(confirms(id).size(), 1);
            EXPECT_EQ(confirms(id)[0].jsonObject().value("receipt_number").toString(), paper);
            // Marks the number as entered by a person, which tells it apart from one the printer
            // reported.
            EXPECT_EQ(confirms(id)[0].jsonObject().value("raw_response").toObject().value("source").toString(),
                      QStringLiteral("typed_from_paper"));
        }
        // Both ways out, reprinting and typing the number, remove the entry; otherwise the next
        // start would take up a settled payment again.
        EXPECT_FALSE(keptOnDisk().contains(id));
        EXPECT_EQ(printer.receiptsPrinted(), printedBefore + 1) << "one paper receipt for the payment";
    }
}

// Before any print the backend is asked again: a payment printed meanwhile
// (here or on another desk) is not printed a second time.
TEST_F(LocalPrinterTest, ThePaymentsFiscalStatusIsReadAgainBeforeEveryPrint) {
    const QString id = QStringLiteral("pay-s1");
    ASSERT_TRUE(printOn(FiscalPrinterKind::epson, id, 12).ok);
    LocalPrinterService printer(owner, keptPath);
    // Called directly and not through printOn(), which would set the payment back to waiting and
    // hide the issued status this test is about.
    const LocalPrintResult second = testsupport::run(printer.printAndConfirm(requestFor(FiscalPrinterKind::epson, id, 12)));
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.state, LocalReceiptState::alreadyIssued);
    EXPECT_EQ(second.error, QStringLiteral("Scontrino già emesso per questo pagamento (N. 0012-0001): non viene stampato di nuovo."));

    // Status unreadable, or a payment the backend does not know: nothing printed.
    const QString other = QStringLiteral("pay-s2");
    waiting(other);
    // The fiscal status is read from the payouts list, so failing that GET once leaves the service
    // without knowledge of the payment. It then prefers not to print.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/payouts"), fake::Reply::detail(503, QStringLiteral("Riprova")), 1);
    const LocalPrintResult unread = testsupport::run(printer.printAndConfirm(requestFor(FiscalPrinterKind::epson, other, 12)));
    EXPECT_EQ(unread.error, QStringLiteral("Impossibile verificare lo stato fiscale del pagamento: Riprova. Nulla è stato stampato."));
    // This payment was never set to waiting. Unknown to the backend means not printable, the same
    // as already issued.
    const LocalPrintResult unknownPayment =
        testsupport::run(printer.printAndConfirm(requestFor(FiscalPrinterKind::epson, QStringLiteral("pay-none"), 12)));
    EXPECT_FALSE(unknownPayment.ok);
    // Three refusals followed the first print and the roll still holds one receipt.
    EXPECT_EQ((*trio)[FiscalPrinterKind::epson].receiptsPrinted(), 1);
}

// Two desk computers (each its own kept-receipts file) on one backend.
TEST_F(LocalPrinterTest, TwoDesksNeverBothConfirmAPaymentAndTheSecondConfirmationIsShownNotStored) {
    // A separate file is what makes a second desk here: it cannot see what the first desk has
    // kept, and the two share just the backend.
    const QString otherDesk = testsupport::freshDir(QStringLiteral("fiscal-desk-b")) + QStringLiteral("/unconfirmed.json");
    const QString id = QStringLiteral("pay-d1");
    // Desk A prints; desk B, a moment later, finds it issued and prints nothing.
    ASSERT_TRUE(printOn(FiscalPrinterKind::epson, id, 40).ok);
    LocalPrinterService deskB(owner, otherDesk);
    // Desk B has no entry for the payment, so the backend's status is what tells it that a receipt
    // exists.
    EXPECT_EQ(testsupport::run(deskB.printAndConfirm(requestFor(FiscalPrinterKind::epson, id, 40))).state, LocalReceiptState::alreadyIssued);
    EXPECT_EQ((*trio)[FiscalPrinterKind::epson].receiptsPrinted(), 1);

    // Desk B printed a payment while the backend was away; desk A printed it too meanwhile.
    const QString both = QStringLiteral("pay-d2");
    // One refused confirmation leaves desk B with a printed receipt that the backend knows nothing
    // about, which is how two papers for one payment can arise.
    backend.script(QStringLiteral("POST"), confirmPath(both), fake::Reply::detail(503, QStringLiteral("Riprova")), 1);
    EXPECT_EQ(printOn(FiscalPrinterKind::custom, both, 9, otherDesk).state, LocalReceiptState::printedUnconfirmed);
    // Desk A looks in its own file, finds nothing, and the backend still has the payment waiting,
    // so it prints and is confirmed first.
    ASSERT_TRUE(printOn(FiscalPrinterKind::epson, both, 9).ok);
    testsupport::LogCapture logs;
    const LocalPrintResult late = testsupport::run(deskB.printAndConfirm(requestFor(FiscalPrinterKind::custom, both, 9)));
    // The answer is conflict and not alreadyIssued, because paper did come out at this desk and
    // the clerk has to deal with it.
    EXPECT_EQ(late.state, LocalReceiptState::conflict);
    // Worded for the clerk: the paper printed here is the extra one, and how to void it.
    EXPECT_TRUE(late.error->startsWith(QStringLiteral("Scontrino in più: questo pagamento era già registrato con un altro scontrino, "
                                                      "quindi lo scontrino N. 0012-0001 appena stampato qui non vale.")))
        << late.error->toStdString();
    // What the desk does with the paper that is one too many: void it on the printer, by its number and day.
    EXPECT_TRUE(late.error->contains(QStringLiteral("Non darlo al cliente e annullalo sulla stampante fiscale con un documento di annullo "
                                                    "dello scontrino N. 0012-0001 del ")))
        << late.error->toStdString();
    // The sentence has to cover both papers: which one to void and which one the customer gets.
    EXPECT_TRUE(late.error->contains(QStringLiteral("consegna al cliente solo lo scontrino già registrato"))) << late.error->toStdString();
    // The Epson had already printed pay-d1, so this was its second receipt, 0012-0002. The custom
    // printer's 0012-0001 must not overwrite it.
    EXPECT_EQ(fake::confirmedReceiptNumber(backend.gym(), both), QStringLiteral("0012-0002")) << "desk A's confirmation stays";
    EXPECT_EQ(fake::fiscalConfirmationsTaken(backend.gym(), both), 1);
    // A conflict cannot be cured by sending the number again, so the entry is gone, with a log
    // line as the trace that remains.
    EXPECT_TRUE(testsupport::run(deskB.confirmPending()).isEmpty());
    EXPECT_EQ(logs.linesContaining(QStringLiteral("dropped from the kept receipts")).size(), 1);
}

// A server error may pass, so the entry stays; a 404 will not change by repeating, so the entry is
// dropped.
TEST_F(LocalPrinterTest, KeptReceiptsTheBackendRefusesForGoodAreDroppedAndAFailedWriteIsToldToTheClerk) {
    const QString id = QStringLiteral("pay-k1");
    backend.script(QStringLiteral("POST"), confirmPath(id), fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    EXPECT_FALSE(printOn(FiscalPrinterKind::epson, id, 10).ok);
    ASSERT_TRUE(keptOnDisk().contains(id));
    // Signed in at another gym: the payment is not found there. Dropped once, not retried at every start.
    backend.script(QStringLiteral("POST"), confirmPath(id), fake::Reply::detail(404, QStringLiteral("Pagamento non trovato")), 1);
    testsupport::LogCapture logs;
    LocalPrinterService printer(owner, keptPath);
    EXPECT_TRUE(testsupport::run(printer.confirmPending()).isEmpty());
    EXPECT_FALSE(keptOnDisk().contains(id));
    EXPECT_EQ(logs.linesContaining(QStringLiteral("confirmation refused for good (HTTP 404) for payment=pay-k1")).size(), 1);
    EXPECT_TRUE(testsupport::run(printer.confirmPending()).isEmpty());
    // One POST ended in the 500 and one in the 404. The second confirmPending() added none, since
    // the entry had left the file.
    EXPECT_EQ(confirms(id).size(), 2);

    // The kept-receipts file cannot be written (its folder is a file): the clerk is told.
    const QString blocked = testsupport::freshDir(QStringLiteral("fiscal-blocked")) + QStringLiteral("/file");
    {
        // A plain file stands where the folder should be, so creating kept.json beneath it fails
        // whatever rights the user running the tests has.
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    (*trio)[FiscalPrinterKind::custom].setFault(PrinterFault::noCounters);
    const LocalPrintResult unremembered = printOn(FiscalPrinterKind::custom, QStringLiteral("pay-k2"), 10, blocked + QStringLiteral("/kept.json"));
    // The failed write does not change the state. It adds a warning to the error text, because
    // after a restart nothing here would remember this receipt.
    EXPECT_EQ(unremembered.state, LocalReceiptState::printedNoNumber);
    EXPECT_TRUE(unremembered.error->contains(QStringLiteral("non è riuscito ad annotare lo scontrino"))) << unremembered.error->toStdString();
    // The clerk's short sentence keeps the warning.
    const QString told = localPrintFailureText(unremembered.state, unremembered.error);
    // The short form replaces the long state text but must carry over whatever was appended to it,
    // or the clerk would miss that the receipt was not noted down.
    EXPECT_TRUE(told.startsWith(QStringLiteral("Stampato senza numero: registralo con \"Riconferma scontrino\". Attenzione: "))) << told.toStdString();
}

// What the clerk reads after a print that ended without a confirmed receipt:
// an unclear one in one short sentence naming the tool, a failure as it came.
TEST(LocalPrintFailureTextTest, AnUnclearPrintIsOneShortSentenceAndAFailureKeepsItsError) {
    // For the two unclear states the error is the full state text and gets replaced by a short
    // one. For notPrinted the error is passed on behind a prefix, and a missing error still yields
    // a readable sentence.
    const struct {
        LocalReceiptState state;
        std::optional<QString> error;
        QString told;
    } cases[] = {
        {LocalReceiptState::unknown, localReceiptStateText(LocalReceiptState::unknown),
         QStringLiteral("Esito sconosciuto: non ristampare, usa \"Riconferma scontrino\".")},
        {LocalReceiptState::printedNoNumber, localReceiptStateText(LocalReceiptState::printedNoNumber),
         QStringLiteral("Stampato senza numero: registralo con \"Riconferma scontrino\".")},
        {LocalReceiptState::notPrinted, QStringLiteral("Errore stampante RCH: Carta esaurita"),
         QStringLiteral("Errore stampa: Errore stampante RCH: Carta esaurita")},
        {LocalReceiptState::notPrinted, std::nullopt, QStringLiteral("Errore stampa: sconosciuto")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told.toStdString());
        EXPECT_EQ(localPrintFailureText(c.state, c.error), c.told);
    }
}

// A gym without an entry counts as not chosen, so a new computer stays silent until somebody
// decides. That keeps two desks from printing by default.
TEST(FiscalPrintingDeskTest, TheChoiceIsKeptPerGymInAFileReadBack) {
    const QString path = testsupport::freshDir(QStringLiteral("fiscal-desk")) + QStringLiteral("/desk.json");
    FiscalPrintingDesk desk(path);
    EXPECT_FALSE(desk.isPrintingDesk(QStringLiteral("g1"))) << "no computer prints until one is chosen";
    ASSERT_TRUE(desk.set(QStringLiteral("g1"), true));
    ASSERT_TRUE(desk.set(QStringLiteral("g2"), true));
    // Switching g2 on and off again checks that the off is written as well, and that it leaves g1
    // alone.
    ASSERT_TRUE(desk.set(QStringLiteral("g2"), false));
    // A second object on the same path knows nothing but the file, which is how a restart is
    // imitated.
    FiscalPrintingDesk again(path);
    EXPECT_TRUE(again.isPrintingDesk(QStringLiteral("g1")));
    EXPECT_FALSE(again.isPrintingDesk(QStringLiteral("g2")));
    EXPECT_FALSE(again.isPrintingDesk(QString()));
    // An empty gym id is refused with false, so a choice made while no gym is known is not
    // reported as stored.
    EXPECT_FALSE(desk.set(QString(), true));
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
        // The port is registered per model outside the fixture and would outlast it, so TearDown()
        // sets it back to 0.
        rt_printer::setPort(gymEpson->model(), gymEpson->port());
        ASSERT_TRUE(testsupport::run(hosted.start()));
        service = makeService();
    }
    void TearDown() override {
        // The service goes first because its delegates hold this fixture, the hosted database and
        // the event list. events is declared after service, so leaving it to the destructor would
        // destroy the list while the service still lived.
        service.reset();
        rt_printer::setPort(QStringLiteral("epson_fp90"), 0);
        gymEpson.reset();
        LocalPrinterTest::TearDown();
    }

    // Builds the service as a desk would after starting: a new print service over the same kept
    // file. Printing and confirming pending receipts share that one print service. Calling this a
    // second time within a test is the restart.
    std::unique_ptr<FiscalAutoPrintService> makeService() {
        auto printer = std::make_shared<LocalPrinterService>(owner, keptPath);
        std::shared_ptr<OwnerService> o = owner;
        testsupport::FakeHostedDb* db = &hosted;
        return FiscalAutoPrintService::withDelegates(
            [o]() { return o->getFiscalProviderConfig(); }, [this](const FiscalAutoPrintEvent& e) { events.append(e); },
            [printer](LocalPrintRequest r) { return printer->printAndConfirm(std::move(r)); },
            [db]() { return db->supabaseOrNull(); }, [printer]() { return printer->confirmPending(); },
            []() -> std::optional<QString> { return QStringLiteral("g1"); }, [](const QString& gym) { return gym == QLatin1String("g1"); });
    }
    // A row change of a payment the backend has waiting.
    bool deliverWaiting(const QString& event, const QJsonObject& row) {
        // The backend must have the payment waiting before the change arrives, since the status is
        // read again before printing.
        waiting(row.value("id").toString());
        return deliver(event, row);
    }
    // Leaves the backend status as it is, so a payment that was confirmed stays confirmed when a
    // later change of its row comes in.
    bool deliver(const QString& event, const QJsonObject& row) {
        return hosted.fakeClient()->deliver(QStringLiteral("fiscal-auto-print"), event, QStringLiteral("payments"), row);
    }
    // Counts since the start of the test, so tests compare it with an earlier reading.
    int configReads() const { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/owner/fiscal-provider")); }

    testsupport::FakeHostedDb hosted;
    std::unique_ptr<fake::FakeFiscalPrinter> gymEpson;
    std::unique_ptr<FiscalAutoPrintService> service;
    QList<FiscalAutoPrintEvent> events;
};

// A new payment often shows up as an insert followed at once by an update, and both rows say
// pending_local. The two must lead to one print.
TEST_F(FiscalAutoPrintTest, AnInsertAndItsUpdatePrintOneReceiptAndConfirmItOnce) {
    ASSERT_TRUE(testsupport::run(service->start()));
    const QList<platform::RealtimeBinding> bindings = hosted.fakeClient()->bindingsOf(QStringLiteral("fiscal-auto-print"));
    ASSERT_EQ(bindings.size(), 2);
    EXPECT_EQ(bindings[0].event, QStringLiteral("UPDATE"));
    EXPECT_EQ(bindings[1].event, QStringLiteral("INSERT"));
    EXPECT_EQ(bindings[0].table, QStringLiteral("payments"));
    // The filter keeps other gyms' rows from being sent at all; the service also checks each row,
    // as a later test shows.
    EXPECT_EQ(bindings[0].filter, QStringLiteral("gym_id=eq.g1")) << "the gym's payments only";
    EXPECT_EQ(bindings[1].filter, QStringLiteral("gym_id=eq.g1"));
    EXPECT_EQ(service->printerIp(), QStringLiteral("127.0.0.40"));

    ASSERT_TRUE(deliverWaiting(QStringLiteral("INSERT"), paymentRow(QStringLiteral("p1"), 45)));
    // Sent without waiting for the first print, so the service has to recognise a payment it is
    // already working on.
    ASSERT_TRUE(deliver(QStringLiteral("UPDATE"), paymentRow(QStringLiteral("p1"), 45)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.size() == 1; }));
    EXPECT_TRUE(events[0].ok);
    EXPECT_EQ(events[0].paymentId, QStringLiteral("p1"));
    EXPECT_EQ(events[0].receiptNumber, QStringLiteral("0012-0001"));
    // Printed and confirmed: a later change of the row prints nothing.
    ASSERT_TRUE(deliver(QStringLiteral("UPDATE"), paymentRow(QStringLiteral("p1"), 45)));
    // There is no event to wait for when nothing should happen, so the test lets all activity
    // settle before it counts.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(gymEpson->receiptsPrinted(), 1);
    EXPECT_EQ(confirms(QStringLiteral("p1")).size(), 1);
    EXPECT_EQ(events.size(), 1);
}

// The status is compared exactly, capitals included, and a row without a usable id is ignored
// because nothing could be confirmed for it.
TEST_F(FiscalAutoPrintTest, RowsNotWaitingForALocalPrintPrintNothing) {
    ASSERT_TRUE(testsupport::run(service->start()));
    // A missing id and an empty one are different JSON, so both are in the list, along with a row
    // that has no fields at all.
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
    // Describes one reason to stay dormant. An absent config leaves the backend's normal answer in
    // place, and the defaults for gym and printingDesk suit the cases that fail for another
    // reason.
    struct Case {
        const char* name;
        std::optional<fake::Reply> config;
        bool hostedDown = false;
        bool realtimeFails = false;
        QString logged;
        std::optional<QString> gym = QStringLiteral("g1");
        bool printingDesk = true;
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
        {"no active gym", std::nullopt, false, false, "no active gym, staying dormant", std::nullopt},
        {"another desk prints", std::nullopt, false, false, "this computer is not the printing desk of gym=g1, staying dormant",
         QStringLiteral("g1"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture logs;
        // The replies scripted below have no count, so one left from the previous case could
        // answer in this one. The realtime switch is set in each round for the same reason.
        backend.clearScripts();
        if (c.config) backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/fiscal-provider"), *c.config);
        hosted.fakeClient()->setRealtimeFailing(c.realtimeFails);
        std::shared_ptr<OwnerService> o = owner;
        auto dormant = FiscalAutoPrintService::withDelegates(
            [o]() { return o->getFiscalProviderConfig(); }, [](const FiscalAutoPrintEvent&) {},
            [](LocalPrintRequest) -> QCoro::Task<LocalPrintResult> { co_return LocalPrintResult{}; },
            [this, c]() -> platform::HostedDbClient* { return c.hostedDown ? nullptr : hosted.supabaseOrNull(); }, {},
            [c]() { return c.gym; }, [c](const QString&) { return c.printingDesk; });
        const int readsBefore = configReads();
        EXPECT_FALSE(testsupport::run(dormant->start()));
        EXPECT_FALSE(dormant->listening());
        // True for the last case alone: a desk that is silent because another one prints must be
        // distinguishable from a misconfigured one.
        EXPECT_EQ(dormant->otherDeskPrints(), !c.printingDesk);
        EXPECT_EQ(logs.linesContaining(QStringLiteral("[fiscal] FiscalAutoPrintService: ") + c.logged).size(), 1) << logs.joined().toStdString();
        // Dormant until stopped: a second start reads nothing.
        EXPECT_FALSE(testsupport::run(dormant->start()));
        // Two starts, one read of the configuration. This holds in the cases without a gym or a
        // database too, so the reading is not skipped there.
        EXPECT_EQ(configReads(), readsBefore + 1);
        testsupport::run(dormant->stop());
        // stop() clears the dormant state, so this start reads the configuration again. That is
        // the way to pick up changed settings.
        testsupport::run(dormant->start());
        EXPECT_EQ(configReads(), readsBefore + 2);
        // A start that gave up, even at the subscription itself, must not leave a channel open
        // that would still deliver rows.
        EXPECT_FALSE(hosted.fakeClient()->openChannels().contains(QStringLiteral("fiscal-auto-print")));
    }
}

// A printer error that is certain to have produced no paper may be retried. The service must not
// mark the payment as done after the first attempt.
TEST_F(FiscalAutoPrintTest, AFailedPrintIsTriedAgainOnTheNextChange) {
    ASSERT_TRUE(testsupport::run(service->start()));
    gymEpson->setFault(PrinterFault::printerFault);
    deliverWaiting(QStringLiteral("INSERT"), paymentRow(QStringLiteral("p5"), 12));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.size() == 1; }));
    EXPECT_FALSE(events[0].ok);
    EXPECT_EQ(events[0].error, QStringLiteral("Errore stampante Epson (code=PRINTER ERROR, status=8)"));
    // The fault applied to the first print, so this change prints normally and the roll ends with
    // one receipt.
    deliver(QStringLiteral("UPDATE"), paymentRow(QStringLiteral("p5"), 12));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.size() == 2; }));
    EXPECT_TRUE(events[1].ok);
    EXPECT_EQ(gymEpson->receiptsPrinted(), 1);
    EXPECT_EQ(confirms(QStringLiteral("p5")).size(), 1);
}

TEST_F(FiscalAutoPrintTest, AFailedConfirmNeverPrintsASecondReceipt) {
    const QString id = QStringLiteral("p6");
    // Two failures are scripted: one for the confirmation after the print and one for the repeat
    // on the next change. The third attempt gets through.
    backend.script(QStringLiteral("POST"), confirmPath(id), fake::Reply::detail(500, QStringLiteral("Errore interno")), 2);
    ASSERT_TRUE(testsupport::run(service->start()));
    deliverWaiting(QStringLiteral("INSERT"), paymentRow(id, 30));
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
    // Checked straight after start() without a further wait, so the start must finish sending the
    // kept receipts before it returns.
    EXPECT_EQ(confirms(id).size(), 3);
    deliver(QStringLiteral("UPDATE"), paymentRow(id, 30));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(gymEpson->receiptsPrinted(), 1);
    // Neither the confirmation made by the start nor the change after it is reported as an event,
    // so the two failures remain the full list.
    EXPECT_EQ(events.size(), 2);
}

// The row's own gym is compared as well, because the fake delivers rows whatever the subscription
// filter says.
TEST_F(FiscalAutoPrintTest, OnlyTheConfiguredGymsPaymentsArePrinted) {
    ASSERT_TRUE(testsupport::run(service->start()));
    QJsonObject otherGym = paymentRow(QStringLiteral("p-g2"), 10);
    otherGym.insert("gym_id", "g2");
    QJsonObject noGym = paymentRow(QStringLiteral("p-none"), 10);
    noGym.remove("gym_id");
    testsupport::LogCapture logs;
    // Both payments are set waiting under g1 in the backend, so the status check would let them
    // pass; what stops them is the gym in the row, or its absence.
    deliverWaiting(QStringLiteral("INSERT"), otherGym);
    deliverWaiting(QStringLiteral("INSERT"), noGym);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(gymEpson->requests().isEmpty());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(logs.linesContaining(QStringLiteral("payment=p-g2 of gym=g2 is not for the printer of gym=g1, not printed")).size(), 1);
    // A payment of the right gym prints at once, which proves that the service was listening and
    // the earlier silence was a decision.
    deliverWaiting(QStringLiteral("INSERT"), paymentRow(QStringLiteral("p-g1"), 10));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.size() == 1; }));
    EXPECT_TRUE(events[0].ok);
}

// A row change is not a reason to print when the last outcome is unknown: the paper may already be
// lying in the printer.
TEST_F(FiscalAutoPrintTest, AnUnclearPrintIsNeverPrintedAgainOnTheNextChange) {
    ASSERT_TRUE(testsupport::run(service->start()));
    gymEpson->setFault(PrinterFault::printedThenLost);
    deliverWaiting(QStringLiteral("INSERT"), paymentRow(QStringLiteral("p-lost"), 18));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(events[0].state, LocalReceiptState::unknown);
    EXPECT_EQ(events[0].error, localReceiptStateText(LocalReceiptState::unknown));
    deliver(QStringLiteral("UPDATE"), paymentRow(QStringLiteral("p-lost"), 18));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // A restart of the desk: still not printed again, nothing confirmed.
    service.reset();
    service = makeService();
    ASSERT_TRUE(testsupport::run(service->start()));
    deliver(QStringLiteral("UPDATE"), paymentRow(QStringLiteral("p-lost"), 18));
    // The second change before the restart gave no event, since the count was still 1. The new
    // service has no such memory, so it asks the kept file and reports the unknown state once
    // more.
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events[1].state, LocalReceiptState::unknown);
    // Counts requests rather than receipts: after the first print the Epson was not contacted
    // again, not even to ask.
    EXPECT_EQ(gymEpson->requests().size(), 1);
    EXPECT_TRUE(confirms(QStringLiteral("p-lost")).isEmpty());
}

// Two desk programs of one gym on one backend: only the one chosen as the
// printing desk prints; the other stays dormant and says so.
TEST_F(FiscalAutoPrintTest, OfTwoDesksOnlyThePrintingDeskPrints) {
    const QString otherKept = testsupport::freshDir(QStringLiteral("fiscal-desk-2")) + QStringLiteral("/unconfirmed.json");
    // The second desk gets a working print service and its own kept file, so it would be able to
    // print. The delegate answering false below is the one thing that keeps it dormant.
    auto otherPrinter = std::make_shared<LocalPrinterService>(owner, otherKept);
    std::shared_ptr<OwnerService> o = owner;
    testsupport::FakeHostedDb* db = &hosted;
    QList<FiscalAutoPrintEvent> otherEvents;
    auto other = FiscalAutoPrintService::withDelegates(
        [o]() { return o->getFiscalProviderConfig(); }, [&otherEvents](const FiscalAutoPrintEvent& e) { otherEvents.append(e); },
        [otherPrinter](LocalPrintRequest r) { return otherPrinter->printAndConfirm(std::move(r)); }, [db]() { return db->supabaseOrNull(); },
        [otherPrinter]() { return otherPrinter->confirmPending(); }, []() -> std::optional<QString> { return QStringLiteral("g1"); },
        [](const QString&) { return false; });
    ASSERT_TRUE(testsupport::run(service->start()));
    EXPECT_FALSE(testsupport::run(other->start()));
    EXPECT_TRUE(other->otherDeskPrints());
    // The dormant desk does not subscribe at all, so it never receives a row it would have to
    // ignore.
    EXPECT_EQ(hosted.fakeClient()->openChannels().count(QStringLiteral("fiscal-auto-print")), 1);
    for (int i = 0; i < 5; ++i) deliverWaiting(QStringLiteral("INSERT"), paymentRow(QStringLiteral("p-two-%1").arg(i), 10 + i));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.size() == 5; }));
    // Five events are in, but a late print by the other desk would come after them, so activity
    // has to settle before the receipts are counted.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(gymEpson->receiptsPrinted(), 5);
    EXPECT_TRUE(otherEvents.isEmpty());
    for (int i = 0; i < 5; ++i) {
        const QString id = QStringLiteral("p-two-%1").arg(i);
        EXPECT_EQ(fake::fiscalConfirmationsTaken(backend.gym(), id), 1) << id.toStdString();
        // The loop index works for the roll too because receipts come out in the order the
        // payments were delivered.
        EXPECT_EQ(fake::confirmedReceiptNumber(backend.gym(), id), gymEpson->roll()[i].number()) << "the number the printer gave";
    }
}

}  // namespace
}  // namespace fiscaltest
