/*
 * Prints receipts through the Epson, Custom and RCH drivers against fake printers and compares
 * both ends: the request and paper roll the printer holds, and the RtPrintOutcome the caller gets.
 * A test builds a payment with row(), sets a fault on the printer if it needs one, and only then
 * prints, since the fault must be in place when the request arrives. Timing tests start the print
 * without waiting for it, wait until the request is out, and then move the virtual clock. Parser
 * tests skip the network and feed reply text straight in. Throughout, a receipt number goes with
 * the printed state alone.
 */
#include "services/fiscal_printer_fixture.h"
#include "services/local_printer_service.h"

#include "core/http_client.h"
#include "core/json.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace fiscaltest {
namespace {

using fake::FiscalPrinterKind;
using fake::PrinterFault;

// Builds the payment a driver prints. An undefined amount leaves the "amount" key out, which is
// how a test gets a payment with no amount at all; a null payment method, by contrast, is stored
// as an explicit null.
QJsonObject row(const QJsonValue& amount, const QString& description = QStringLiteral("Abbonamento mensile"),
                const QJsonValue& method = QStringLiteral("cash")) {
    QJsonObject r{{"description", description}, {"payment_method", method}};
    if (!amount.isUndefined()) r.insert("amount", amount);
    return r;
}

// The model string doubles as the name in failure traces and as the value expected under "driver"
// in the raw outcome.
QString kindName(FiscalPrinterKind kind) { return fake::fiscalPrinterModel(kind); }

// Pins the exact bytes of each protocol from one payment, so a change in tag order, number format
// or whitespace shows here first. The same 12.5 goes out as 1250 cents for Epson, as the bare JSON
// number 12.5 for Custom and as 12.50 for RCH.
TEST_F(FiscalPrinterTest, BodiesReachEachPrinterOnOneLineInTheirOrderAndContentType) {
    // The rate of 10 must come out as department 2, and the upper-case "POS" as Epson type 2,
    // Custom POS and RCH carta, so the one row exercises the mappings as well as the layout.
    const QJsonObject r{{"description", "Abbonamento mensile"}, {"amount", 12.5}, {"payment_method", "POS"}, {"iva_rate_percent", 10}};
    struct Case {
        FiscalPrinterKind kind;
        QByteArray path;
        QByteArray contentType;
        QByteArray body;
    };
    // The Custom body puts "name" before "args" and "description" before "department". QJsonObject
    // keeps its keys sorted, so a body built by serialising one would come out in another order
    // and fail the byte comparison.
    const Case cases[] = {
        {FiscalPrinterKind::epson, "/cgi-bin/fpmate.cgi", "text/xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
         "<printerFiscalReceipt><beginFiscalReceipt operator=\"1\"/><printRecItem description=\"Abbonamento mensile\" quantity=\"1\" "
         "unitPrice=\"1250\" department=\"2\" justification=\"1\"/><printRecTotal description=\"CARTA\" payment=\"1250\" "
         "paymentType=\"2\"/><endFiscalReceipt/></printerFiscalReceipt></s:Body></s:Envelope>"},
        {FiscalPrinterKind::custom, "/api/v1/commands", "application/json; charset=utf-8",
         "{\"commands\":[{\"name\":\"OpenFiscalReceipt\",\"args\":{\"operator\":1}},{\"name\":\"PrintRecItem\",\"args\":"
         "{\"description\":\"Abbonamento mensile\",\"quantity\":1,\"unitPrice\":12.5,\"department\":2}},{\"name\":\"PrintRecTotal\","
         "\"args\":{\"description\":\"POS\",\"payment\":12.5,\"paymentType\":\"POS\"}},{\"name\":\"CloseFiscalReceipt\"}]}"},
        {FiscalPrinterKind::rch, "/RPC2", "text/xml",
         "<?xml version=\"1.0\"?><methodCall><methodName>printReceipt</methodName><params><param><value><struct><member><name>items"
         "</name><value><array><data><value><struct><member><name>description</name><value><string>Abbonamento mensile</string>"
         "</value></member><member><name>quantity</name><value><int>1</int></value></member><member><name>unitPrice</name><value>"
         "<double>12.50</double></value></member><member><name>department</name><value><int>2</int></value></member></struct>"
         "</value></data></array></value></member><member><name>payment</name><value><struct><member><name>type</name><value>"
         "<string>carta</string></value></member><member><name>amount</name><value><double>12.50</double></value></member>"
         "</struct></value></member></struct></value></param></params></methodCall>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kindName(c.kind).toStdString());
        const RtPrintOutcome out = print(c.kind, r);
        // An assertion rather than an expectation, because the optionals of the outcome are
        // dereferenced below and hold nothing useful after a failed print.
        ASSERT_TRUE(out.ok) << out.error.value_or(QString()).toStdString();
        const QList<fake::PrinterRequest> seen = printer(c.kind).requests();
        // One print is one request: a status query before it or a retry after it would raise this
        // count, and a retry could put a second receipt on paper.
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].method, "POST");
        EXPECT_EQ(seen[0].path, c.path);
        EXPECT_EQ(seen[0].header("content-type"), c.contentType);
        EXPECT_EQ(seen[0].body, c.body);
        ASSERT_EQ(printer(c.kind).roll().size(), 1);
        EXPECT_EQ(printer(c.kind).roll()[0].cents, 1250);
        // The number is the Z counter and the receipt counter, each padded to four digits and
        // joined by a dash: 12 and 1 give 0012-0001. The raw outcome keeps the two as plain
        // integers.
        EXPECT_EQ(*out.receiptNumber, QStringLiteral("0012-0001"));
        EXPECT_EQ(*out.emittedAt, QStringLiteral("2026-01-01T00:00:00.000Z"));  // this computer's (virtual) clock
        EXPECT_EQ(out.raw->value("driver").toString(), kindName(c.kind));
        EXPECT_EQ(out.raw->value("z_rep_number").toInt(), 12);
        EXPECT_EQ(out.raw->value("fiscal_receipt_number").toInt(), 1);
    }
}

// Amounts are judged after rounding to cents. 0.005 rounds up to one cent and prints, 0.004 rounds
// to zero and is refused just like 0, a negative amount or a missing one.
TEST_F(FiscalPrinterTest, AmountsTheProtocolsCarryAndAmountsNoneAccepts) {
    struct Case {
        QJsonValue amount;
        std::optional<QByteArray> epson, custom, rch;  // none: refused before any request
    };
    // 0.29 times 100 is slightly below 29 in a double, so cutting off the fraction would send 28
    // cents; the case holds the drivers to rounding. The comma after 40 in the Custom text is part
    // of the check: it rules out "40.0" or "40.00".
    const Case cases[] = {
        {12.5, QByteArray("unitPrice=\"1250\""), QByteArray("\"unitPrice\":12.5"), QByteArray("<double>12.50</double>")},
        {0.29, QByteArray("unitPrice=\"29\""), QByteArray("\"unitPrice\":0.29"), QByteArray("<double>0.29</double>")},
        {40, QByteArray("unitPrice=\"4000\""), QByteArray("\"unitPrice\":40,"), QByteArray("<double>40.00</double>")},
        {0.005, QByteArray("unitPrice=\"1\""), QByteArray("\"unitPrice\":0.01"), QByteArray("<double>0.01</double>")},
        {0.004, {}, {}, {}},
        {-5, {}, {}, {}},
        {0, {}, {}, {}},
        {QJsonValue(QJsonValue::Undefined), {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(json::compact(c.amount).toStdString());
        // Indexed by int(kind) below, so this order has to follow the enum's values: epson,
        // custom, rch. Reordering one without the other would compare a printer with another's
        // text.
        const std::optional<QByteArray> expected[] = {c.epson, c.custom, c.rch};
        for (FiscalPrinterKind kind : kAllKinds) {
            // The printers keep their requests from one case to the next, so a refusal is proved
            // by an unchanged count, not by an empty list.
            const int before = int(printer(kind).requests().size());
            const RtPrintOutcome out = print(kind, row(c.amount));
            const std::optional<QByteArray>& want = expected[int(kind)];
            if (want) {
                ASSERT_TRUE(out.ok) << kindName(kind).toStdString();
                EXPECT_TRUE(printer(kind).requests().last().body.contains(*want)) << printer(kind).requests().last().body.toStdString();
            } else {
                EXPECT_FALSE(out.ok);
                EXPECT_EQ(out.error, QStringLiteral("Importo non valido per lo scontrino"));
                EXPECT_EQ(out.errorCode, QStringLiteral("invalid_amount"));
                EXPECT_EQ(printer(kind).requests().size(), before) << "nothing is sent";
            }
        }
    }
    // Four of the eight amounts are accepted (12.5, 0.29, 40 and 0.005), and each leaves one
    // receipt on the Epson roll.
    EXPECT_EQ(epson().roll().size(), 4);
}

TEST_F(FiscalPrinterTest, ItemTextIsEscapedForTheXmlPrintersAndDefaultsWhenBlank) {
    // The text already contains "&amp;", which must become "&amp;amp;". An escaper that left
    // existing entities alone would print a bare "&" where the description had "&amp;". The
    // apostrophe stays as it is, since the attribute is delimited by double quotes.
    const QString tricky = QStringLiteral("Pack \"5\" <PT> & co &amp; l'extra");
    const QString escaped = QStringLiteral("Pack &quot;5&quot; &lt;PT&gt; &amp; co &amp;amp; l'extra");
    for (FiscalPrinterKind kind : kAllKinds) print(kind, row(10, tricky));
    EXPECT_TRUE(epson().requests().last().body.contains(("description=\"" + escaped + "\"").toUtf8()));
    EXPECT_TRUE(rch().requests().last().body.contains(("<string>" + escaped + "</string>").toUtf8()));
    // The expected text is the JSON string literal with its quotes, made by the project's own
    // serialiser, so Custom is held to JSON escaping and not to XML entities.
    EXPECT_TRUE(custom().requests().last().body.contains(json::compact(tricky)));
    // What reached the paper is the text itself.
    for (FiscalPrinterKind kind : kAllKinds) EXPECT_EQ(printer(kind).roll().last().itemText, tricky);

    // A null string and one of spaces alone both count as blank, so the default is chosen after
    // trimming, not by an emptiness test on the raw text.
    for (const QString& blank : {QString(), QStringLiteral("   ")})
        for (FiscalPrinterKind kind : kAllKinds) {
            print(kind, row(10, blank));
            EXPECT_EQ(printer(kind).roll().last().itemText, QStringLiteral("Servizio palestra"));
        }
    // The ampersand has to be replaced first. Done last, it would also hit the entities just
    // written, and a quote would end up as "&amp;quot;" instead of "&quot;".
    EXPECT_EQ(EpsonRtDriver::_escapeXmlAttr(QStringLiteral("a&\"<>'")), QStringLiteral("a&amp;&quot;&lt;&gt;'"));
}

TEST_F(FiscalPrinterTest, VatRatesChooseTheDepartment) {
    // 22, 10, 4 and 0 have departments 1 to 4, and a rate outside that list, such as 5, falls back
    // to 1. The fraction is dropped before the lookup: 10.9 counts as 10 and gives department 2,
    // where rounding to 11 would give the fallback. Zero is a real rate with its own department,
    // distinct from no rate.
    const std::pair<QJsonValue, int> cases[] = {{22, 1}, {10, 2}, {4, 3}, {0, 4}, {5, 1}, {10.9, 2}, {QJsonValue(QJsonValue::Null), 1}};
    for (const auto& [rate, department] : cases) {
        QJsonObject r = row(20);
        // The null entry in the table stands for a payment without the key at all, and that must
        // give department 1.
        if (!rate.isNull()) r.insert("iva_rate_percent", rate);
        for (FiscalPrinterKind kind : kAllKinds) {
            ASSERT_TRUE(print(kind, r).ok);
            EXPECT_EQ(printer(kind).roll().last().department, department) << kindName(kind).toStdString() << " rate " << rate.toDouble();
        }
    }
}

// Method names are matched without regard to the case of "POS", and the card names share one type
// per protocol. The protocols part ways on methods they don't know.
TEST_F(FiscalPrinterTest, PaymentMethodsChooseEachProtocolsPaymentType) {
    struct Case {
        QJsonValue method;
        QString epson, epsonLabel, custom, rch;
    };
    // For bank_transfer and for a null method, Custom sends OTHER and RCH altro, while Epson goes
    // to type 0 with the label CONTANTI, the same as cash. The label and the type are checked
    // together because the Epson request carries both.
    const Case cases[] = {
        {"cash", "0", "CONTANTI", "CASH", "contanti"},   {"pos", "2", "CARTA", "POS", "carta"},
        {"POS", "2", "CARTA", "POS", "carta"},           {"card_present", "2", "CARTA", "POS", "carta"},
        {"card", "2", "CARTA", "POS", "carta"},          {"bank_transfer", "0", "CONTANTI", "OTHER", "altro"},
        {QJsonValue(QJsonValue::Null), "0", "CONTANTI", "OTHER", "altro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(json::compact(c.method).toStdString());
        for (FiscalPrinterKind kind : kAllKinds) ASSERT_TRUE(print(kind, row(15, QStringLiteral("Ingresso"), c.method)).ok);
        EXPECT_EQ(epson().roll().last().paymentType, c.epson);
        EXPECT_TRUE(epson().requests().last().body.contains(("printRecTotal description=\"" + c.epsonLabel + "\"").toUtf8()));
        EXPECT_EQ(custom().roll().last().paymentType, c.custom);
        EXPECT_EQ(rch().roll().last().paymentType, c.rch);
    }
}

// A value of the wrong JSON type throws std::invalid_argument instead of coming back as a failed
// outcome. That keeps a mistake in the calling code apart from an amount that is a number but
// can't be printed, which is reported as invalid_amount.
TEST_F(FiscalPrinterTest, ValuesOfTheWrongKindAreTheCallersErrorAndSendNothing) {
    // The numbers in text, "10" and "22", are not converted although they could be read; only a
    // JSON number counts.
    const QJsonObject wrong[] = {
        QJsonObject{{"description", 5}, {"amount", 10}},
        QJsonObject{{"description", "x"}, {"amount", "10"}},
        QJsonObject{{"description", "x"}, {"amount", 10}, {"iva_rate_percent", "22"}},
    };
    for (const QJsonObject& r : wrong)
        for (FiscalPrinterKind kind : kAllKinds) EXPECT_THROW(print(kind, r), std::invalid_argument);
    // The type checks must come before the request is sent: a throw after that point would leave a
    // request here, and perhaps a receipt on paper.
    for (FiscalPrinterKind kind : kAllKinds) EXPECT_TRUE(printer(kind).requests().isEmpty());
}

// The address must be four decimal numbers from 0 to 255 without leading zeros, and nothing else.
// A string that merely contains a good address is refused whole, not trimmed or cut down to the
// valid part.
TEST_F(FiscalPrinterTest, OnlyADottedIpv4AddressIsEverReached) {
    // Each entry breaks the rule in its own way: a host name, a port and path after the address,
    // 256 above the range, three parts instead of four, a leading space, the leading zero of "01",
    // a path, IPv6, and a null string.
    const QString bad[] = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1:80/x"), QStringLiteral("256.1.1.1"),
                           QStringLiteral("1.2.3"), QStringLiteral(" 127.0.0.1"), QStringLiteral("127.0.0.01"),
                           QStringLiteral("127.0.0.1/../admin"), QStringLiteral("::1"), QString()};
    for (const QString& ip : bad)
        for (FiscalPrinterKind kind : kAllKinds) {
            const RtPrintOutcome out = print(kind, row(10), ip);
            EXPECT_FALSE(out.ok) << ip.toStdString();
            EXPECT_EQ(out.error, QStringLiteral("Indirizzo IP stampante non valido"));
            EXPECT_EQ(out.errorCode, QStringLiteral("invalid_ip"));
        }
    for (FiscalPrinterKind kind : kAllKinds) EXPECT_TRUE(printer(kind).requests().isEmpty());
    EXPECT_TRUE(rt_printer::isDottedIpv4(QStringLiteral("192.168.1.40")));
    // 255 is the highest value a part may have, the neighbour of the 256 refused above.
    EXPECT_TRUE(rt_printer::isDottedIpv4(QStringLiteral("10.0.0.255")));
}

// What decides the state is whether the printer's reply can be read as a refusal. If it can, the
// receipt is known not to be on paper; if the reply is an HTTP 500, bad UTF-8 or no valid answer,
// the state is unknown, and the error text starts with "Esito sconosciuto".
TEST_F(FiscalPrinterTest, PrinterFailuresComeBackAsOutcomesWithTheirCodesAndWhatBecameOfThePaper) {
    using S = RtPrintState;
    struct Case {
        FiscalPrinterKind kind;
        PrinterFault fault;
        QString error;
        // None and an empty string are different results. Epson's plain refusal carries an empty
        // code attribute and yields "", while Custom's has no code and yields none; comparing the
        // optionals keeps the two apart.
        std::optional<QString> code;
        RtPrintState state;
    };
    const Case cases[] = {
        {FiscalPrinterKind::epson, PrinterFault::paperOut, "Errore stampante Epson (code=EPTR_REC_EMPTY, status=2)", "EPTR_REC_EMPTY", S::notPrinted},
        {FiscalPrinterKind::custom, PrinterFault::paperOut, "Errore stampante Custom: Carta esaurita", "PAPER_END", S::notPrinted},
        {FiscalPrinterKind::rch, PrinterFault::paperOut, "Errore stampante RCH: Carta esaurita", "3", S::notPrinted},
        {FiscalPrinterKind::rch, PrinterFault::printerFault, "Errore stampante RCH: code -1", "-1", S::notPrinted},
        {FiscalPrinterKind::epson, PrinterFault::answerFalse, "Errore stampante Epson (code=, status=0)", "", S::notPrinted},
        {FiscalPrinterKind::custom, PrinterFault::answerFalse, "Errore stampante Custom: sconosciuto", std::nullopt, S::notPrinted},
        {FiscalPrinterKind::rch, PrinterFault::answerFalse, "La stampante RCH ha risposto che lo scontrino non è stato stampato",
         "not_printed", S::notPrinted},
        // After the request went out, a fault of the printer's server may hide a printed receipt.
        {FiscalPrinterKind::epson, PrinterFault::http500, "Esito sconosciuto: Stampante Epson ha risposto HTTP 500", "http_500", S::unknown},
        {FiscalPrinterKind::custom, PrinterFault::http500, "Esito sconosciuto: Stampante Custom ha risposto HTTP 500", "http_500", S::unknown},
        {FiscalPrinterKind::rch, PrinterFault::http500, "Esito sconosciuto: Stampante RCH ha risposto HTTP 500", "http_500", S::unknown},
        {FiscalPrinterKind::epson, PrinterFault::badUtf8, "Esito sconosciuto: Errore comunicazione con stampante: risposta non in UTF-8 valido", "unknown", S::unknown},
        {FiscalPrinterKind::custom, PrinterFault::badUtf8, "Esito sconosciuto: Errore comunicazione con stampante Custom: risposta non in UTF-8 valido", "unknown", S::unknown},
        {FiscalPrinterKind::rch, PrinterFault::badUtf8, "Esito sconosciuto: Errore comunicazione con stampante RCH: risposta non in UTF-8 valido", "unknown", S::unknown},
        {FiscalPrinterKind::rch, PrinterFault::notAnAnswer, "Esito sconosciuto: risposta RCH non valida", "parse_error", S::unknown},
        {FiscalPrinterKind::epson, PrinterFault::notAnAnswer, "Esito sconosciuto: risposta Epson non valida", "parse_error", S::unknown},
        {FiscalPrinterKind::custom, PrinterFault::notAnAnswer, "Esito sconosciuto: impossibile interpretare risposta Custom: illegal value", "parse_error", S::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(kindName(c.kind) + QLatin1Char(' ') + c.error).toStdString());
        // A fault set this way is used up by one print, so it is set again for each case and
        // doesn't leak into the next one.
        printer(c.kind).setFault(c.fault);
        const RtPrintOutcome out = print(c.kind, row(10));
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.state, c.state);
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(out.errorCode, c.code);
        EXPECT_FALSE(out.receiptNumber);
    }
    // The fake printers put nothing on paper for these faults, not even where the outcome is
    // unknown. The driver can't see the roll, so unknown means it can't tell, not that a receipt
    // exists.
    for (FiscalPrinterKind kind : kAllKinds) EXPECT_TRUE(printer(kind).roll().isEmpty());
    // The reply body of an HTTP failure is kept.
    custom().setFault(PrinterFault::http500);
    EXPECT_EQ(print(FiscalPrinterKind::custom, row(10)).raw->value("body").toString(), QStringLiteral("Internal Server Error"));
}

// Each printer prints and then loses its answer, answers without its
// counters, or answers too late: the paper is out and no number is ever
// made up for it.
TEST_F(FiscalPrinterTest, APrintWhoseAnswerIsLostBareOrLateNeverGetsAMadeUpNumber) {
    for (FiscalPrinterKind kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind).toStdString());
        // Error texts use the brand name, which differs from the model string that kindName gives.
        const QString brand = kind == FiscalPrinterKind::epson ? "Epson" : kind == FiscalPrinterKind::custom ? "Custom" : "RCH";

        // The printer says it succeeded but gives no counters. The outcome is not ok, yet its
        // state still says that paper came out, so a caller that looks at ok alone would take it
        // for a failed print and might print again.
        printer(kind).setFault(PrinterFault::noCounters);
        const RtPrintOutcome bare = print(kind, row(10));
        EXPECT_FALSE(bare.ok);
        EXPECT_EQ(bare.state, RtPrintState::printedNoNumber);
        EXPECT_EQ(bare.errorCode, QStringLiteral("no_number"));
        EXPECT_FALSE(bare.receiptNumber) << bare.receiptNumber.value_or(QString()).toStdString();
        EXPECT_TRUE(bare.error->startsWith(QStringLiteral("Stampato, numero non letto")));
        ASSERT_TRUE(bare.raw);
        // The key must be present with a null value. A missing key would read as undefined, for
        // which isNull() is false.
        EXPECT_TRUE(bare.raw->value("fiscal_receipt_number").isNull());

        printer(kind).setFault(PrinterFault::printedThenLost);
        const RtPrintOutcome lost = print(kind, row(10));
        EXPECT_FALSE(lost.ok);
        EXPECT_EQ(lost.state, RtPrintState::unknown);
        EXPECT_EQ(lost.errorCode, QStringLiteral("socket_error"));
        // Only the start of the text is compared here, whereas the timeout message further down is
        // compared whole.
        EXPECT_TRUE(lost.error->startsWith(QStringLiteral("Esito sconosciuto: la stampante ") + brand + QStringLiteral(" non ha risposto")))
            << lost.error->toStdString();
        EXPECT_FALSE(lost.receiptNumber);

        // For a late answer the print has to stay pending while the test moves the clock, so it is
        // started by hand instead of through print(). The driver is declared before the pending
        // result and therefore outlives it.
        printer(kind).setFault(PrinterFault::late);
        std::unique_ptr<RtPrinterDriver> driver = resolveDriverFor(printer(kind).model());
        testsupport::Pending<RtPrintOutcome> pending;
        testsupport::start(driver->printScontrino(row(10), QStringLiteral("127.0.0.1")), pending);
        ASSERT_TRUE(testsupport::waitUntil([&] { return printer(kind).lateCount() == 1; }));
        // Both ends must have got there: the printer holds its answer, and the client reports that
        // it is receiving. Moving the clock earlier could let the time limit fall while the
        // request was still going out, which is not the case under test.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return http::HttpClient::callsOnTheWireDescribed().join(QLatin1Char(' ')).contains(QStringLiteral("(receiving)"));
        }));
        clock.advance(5000);
        ASSERT_TRUE(testsupport::waitUntil([&] { return pending.done; }));
        printer(kind).releaseLate();  // the answer comes after the desk stopped waiting
        ASSERT_TRUE(pending.value);
        // The result is read after the late answer was released, and it must still be the
        // timeout's: an answer that comes too late neither changes the state nor supplies a
        // number.
        EXPECT_EQ(pending.value->state, RtPrintState::unknown);
        EXPECT_EQ(pending.value->error, QString(QStringLiteral("Esito sconosciuto: la stampante ") + brand + QStringLiteral(" non ha risposto (timeout)")));
        EXPECT_FALSE(pending.value->receiptNumber);

        EXPECT_EQ(printer(kind).receiptsPrinted(), 3) << "each of the three went on paper";
    }
}

// The demo's printers meet their faults by print: the plan's n-th print job,
// whatever came before; a fault set for the next print comes first.
TEST_F(FiscalPrinterTest, AFaultPlanMeetsTheNumberedPrintsOnly) {
    for (FiscalPrinterKind kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind).toStdString());
        // Keys count print jobs from 1, so job 2 prints and loses its answer, job 3 is refused and
        // job 5 prints without counters. Jobs 1, 4 and 6 have no entry and meet no planned fault.
        printer(kind).setFaultPlan({{2, PrinterFault::printedThenLost}, {3, PrinterFault::answerFalse}, {5, PrinterFault::noCounters}});
        // Index i stands for job i + 1. Only the printed state has a number: jobs 2 and 5 do reach
        // the paper, but without an answer or counters there is nothing to read one from.
        const struct {
            RtPrintState state;
            bool numbered;
        } expected[] = {{RtPrintState::printed, true},          {RtPrintState::unknown, false}, {RtPrintState::notPrinted, false},
                        {RtPrintState::printed, true},          {RtPrintState::printedNoNumber, false},
                        {RtPrintState::printed, true}};
        int held = 0;
        // Counts the answers the printer announces as held. The test needs this moment, because
        // releasing the answer before it is held would leave nothing to let go.
        QObject::connect(&printer(kind), &fake::FakeFiscalPrinter::answerHeld, &printer(kind), [&held] { ++held; });
        for (int i = 0; i < int(std::size(expected)); ++i) {
            SCOPED_TRACE(i + 1);
            if (i == 3) printer(kind).setFault(PrinterFault::late);  // before the plan's own (none) for the 4th
            std::unique_ptr<RtPrinterDriver> driver = resolveDriverFor(printer(kind).model());
            testsupport::Pending<RtPrintOutcome> pending;
            testsupport::start(driver->printScontrino(row(10 + i), QStringLiteral("127.0.0.1")), pending);
            if (i == 3) {
                ASSERT_TRUE(testsupport::waitUntil([&] { return held == 1; })) << "the late answer is said to be held";
                // The clock hasn't moved, so the held answer arrives within the time limit and job
                // 4 ends as a normal numbered print. The same fault followed by five seconds of
                // waiting gives unknown in the test above.
                printer(kind).releaseLate();
            }
            ASSERT_TRUE(testsupport::waitUntil([&] { return pending.done; }));
            ASSERT_TRUE(pending.value);
            EXPECT_EQ(pending.value->state, expected[i].state);
            EXPECT_EQ(pending.value->receiptNumber.has_value(), expected[i].numbered);
        }
        // The fourth job used a fault set by hand and still counts as a job, so the plan's fifth
        // entry meets the fifth print and not the sixth.
        EXPECT_EQ(printer(kind).printJobsRead(), 6);
        EXPECT_EQ(printer(kind).receiptsPrinted(), 5) << "all but the one answered false went on paper";
    }
}

// Separates a connection that never opened from a request that went out and got no reply. In the
// first case nothing can have been printed; in the second the paper may be out.
TEST_F(FiscalPrinterTest, ARefusedConnectionIsNotPrintedAndASilentPrinterIsUnknownAfterFiveSeconds) {
    for (FiscalPrinterKind kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind).toStdString());
        const QString brand = kind == FiscalPrinterKind::epson ? "Epson" : kind == FiscalPrinterKind::custom ? "Custom" : "RCH";
        printer(kind).setFault(PrinterFault::refuse);
        const RtPrintOutcome refused = print(kind, row(10));
        // A connection lost after printing carries the same socket_error code but the unknown
        // state. Whoever decides whether to print again must therefore go by the state, not by the
        // code.
        EXPECT_EQ(refused.errorCode, QStringLiteral("socket_error"));
        EXPECT_EQ(refused.state, RtPrintState::notPrinted);
        EXPECT_TRUE(refused.error->startsWith(QStringLiteral("Stampante ") + brand + QStringLiteral(" non raggiungibile: "))) << refused.error->toStdString();

        printer(kind).setFault(PrinterFault::silence);
        std::unique_ptr<RtPrinterDriver> driver = resolveDriverFor(printer(kind).model());
        testsupport::Pending<RtPrintOutcome> pending;
        testsupport::start(driver->printScontrino(row(10), QStringLiteral("127.0.0.1")), pending);
        // The request has to be out before the clock moves, since the test is about a printer that
        // took the request and then stayed silent.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return http::HttpClient::callsOnTheWireDescribed().join(QLatin1Char(' ')).contains(QStringLiteral("(receiving)"));
        }));
        clock.advance(4999);  // the due timers fire inside advance
        QCoreApplication::processEvents();
        // One millisecond short of the limit the print must still be waiting, and the next
        // millisecond ends it. Together the two steps pin the limit at exactly 5000 ms.
        EXPECT_FALSE(pending.done);
        clock.advance(1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return pending.done; }));
        ASSERT_TRUE(pending.value);
        EXPECT_EQ(pending.value->error, QString(QStringLiteral("Esito sconosciuto: la stampante ") + brand + QStringLiteral(" non ha risposto (timeout)")));
        EXPECT_EQ(pending.value->errorCode, QStringLiteral("timeout"));
        EXPECT_EQ(pending.value->state, RtPrintState::unknown) << "the request was out: the paper may be too";
        EXPECT_EQ(http::HttpClient::callsOnTheWire(), 0) << "the print's client is closed";
    }
}

// Runs the reply parsers on fixed texts, without printers or clock. A number needs a clear success
// and two usable counters; a clear success without them is printedNoNumber, a clear refusal is
// notPrinted, and whatever can't be understood is unknown.
TEST_F(FiscalPrinterTest, RepliesAreReadAsEachProtocolAnswers) {
    using S = RtPrintState;
    struct Case {
        const char* name;
        RtPrintOutcome (*parse)(const QString&);
        QByteArray body;
        RtPrintState state;
        // Holds the expected receipt number when the state is printed, and the expected error text
        // otherwise.
        QString numberOrError;
        std::optional<QString> code;
    };
    const QString noNumber = QStringLiteral("Stampato, numero non letto: la stampante non ha indicato il numero dello scontrino");
    // Padding is a minimum width, not a cut: Z 12345 with receipt 7 gives 12345-0007. For Epson a
    // missing success attribute is unknown, but a value other than true, such as "yes", is a
    // refusal, with "?" for a missing status. Custom's ok must be a JSON boolean, so the text
    // "true" decides nothing, and a counter given as text is not used. RCH replies may have
    // whitespace between tags, and a web page that happens to mention RCH is no answer.
    const Case cases[] = {
        {"epson counters", &parseEpsonFiscalResponse, fake::fiscal_replies::epsonSuccess(12, 7), S::printed, "0012-0007", {}},
        {"epson long counters", &parseEpsonFiscalResponse, fake::fiscal_replies::epsonSuccess(12345, 7), S::printed, "12345-0007", {}},
        {"epson no counters", &parseEpsonFiscalResponse, "<response success=\"true\" code=\"\" status=\"2\"/>", S::printedNoNumber, noNumber, "no_number"},
        {"epson counter not digits", &parseEpsonFiscalResponse,
         "<response success=\"true\"><fiscalReceiptNumber>x7</fiscalReceiptNumber><zRepNumber>12</zRepNumber></response>",
         S::printedNoNumber, noNumber, "no_number"},
        {"epson one counter", &parseEpsonFiscalResponse,
         "<response success=\"true\"><fiscalReceiptNumber>7</fiscalReceiptNumber></response>", S::printedNoNumber, noNumber, "no_number"},
        {"epson no success", &parseEpsonFiscalResponse, "<response/>", S::unknown, "Esito sconosciuto: risposta Epson non valida", "parse_error"},
        {"epson success other", &parseEpsonFiscalResponse, "<response success=\"yes\" code=\"E1\"/>", S::notPrinted,
         "Errore stampante Epson (code=E1, status=?)", "E1"},
        {"custom counters", &parseCustomQ3xResponse, fake::fiscal_replies::customSuccess(12, 7), S::printed, "0012-0007", {}},
        {"custom ok only", &parseCustomQ3xResponse, "{\"ok\": true}", S::printedNoNumber, noNumber, "no_number"},
        {"custom counter text", &parseCustomQ3xResponse, "{\"ok\": true, \"result\": {\"receiptNumber\": \"7\", \"zCounter\": 12}}",
         S::printedNoNumber, noNumber, "no_number"},
        {"custom ok text", &parseCustomQ3xResponse, "{\"ok\": \"true\"}", S::unknown, "Esito sconosciuto: risposta Custom senza esito", "parse_error"},
        {"custom false", &parseCustomQ3xResponse, "{\"ok\": false}", S::notPrinted, "Errore stampante Custom: sconosciuto", {}},
        {"custom code number", &parseCustomQ3xResponse, "{\"ok\": false, \"error\": \"Carta\", \"code\": 17}", S::notPrinted,
         "Errore stampante Custom: Carta", "17"},
        {"custom list", &parseCustomQ3xResponse, "[1, 2]", S::unknown, "Esito sconosciuto: risposta Custom non valida", "parse_error"},
        {"rch counters", &parseRchPrintfResponse, fake::fiscal_replies::rchSuccess(12, 7), S::printed, "0012-0007", {}},
        {"rch answer without counters", &parseRchPrintfResponse,
         "<methodResponse>\n <params><param><value><boolean>1</boolean></value></param></params></methodResponse>", S::printedNoNumber,
         noNumber, "no_number"},
        {"rch false", &parseRchPrintfResponse,
         "<methodResponse><params> <param><value><boolean>0</boolean></value></param></params></methodResponse>", S::notPrinted,
         "La stampante RCH ha risposto che lo scontrino non è stato stampato", "not_printed"},
        {"rch fault", &parseRchPrintfResponse, fake::fiscal_replies::rchFault(12, "Giornale pieno"), S::notPrinted,
         "Errore stampante RCH: Giornale pieno", "12"},
        {"rch fault spaced", &parseRchPrintfResponse,
         "<methodResponse><fault>\n<value> <struct>\n <member><name>faultCode</name> <value><int>-1</int></value></member></struct></value></fault></methodResponse>",
         S::notPrinted, "Errore stampante RCH: code -1", "-1"},
        {"rch empty", &parseRchPrintfResponse, "", S::unknown, "Esito sconosciuto: risposta RCH non valida", "parse_error"},
        {"rch web page", &parseRchPrintfResponse, "<html>RCH xml ok</html>", S::unknown, "Esito sconosciuto: risposta RCH non valida", "parse_error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RtPrintOutcome out = c.parse(QString::fromUtf8(c.body));
        const bool ok = c.state == S::printed;
        EXPECT_EQ(out.ok, ok);
        EXPECT_EQ(out.state, c.state);
        // Compares whichever of the two fields the state calls for; an absent optional becomes an
        // empty string and so fails against the expected text without being dereferenced.
        EXPECT_EQ(ok ? out.receiptNumber.value_or(QString()) : out.error.value_or(QString()), c.numberOrError);
        if (!ok) { EXPECT_FALSE(out.receiptNumber) << "no number but the printer's"; }
        EXPECT_EQ(out.errorCode, c.code);
        ASSERT_TRUE(out.raw);
        // Where paper came out, the printer's own reply is kept word for word, which is the one
        // trace of the receipt when its number couldn't be read.
        if (c.state == S::printed || c.state == S::printedNoNumber) { EXPECT_EQ(out.raw->value("body").toString(), QString::fromUtf8(c.body)); }
    }
    // A Custom failure keeps the whole reply.
    const RtPrintOutcome failed = parseCustomQ3xResponse(QStringLiteral("{\"ok\": false, \"error\": \"x\", \"extra\": 1}"));
    // For a refused Custom print the parsed reply itself becomes the raw outcome, so fields the
    // parser doesn't know, such as "extra", can still be looked up by name.
    EXPECT_EQ(failed.raw->value("extra").toInt(), 1);
}

// "Verifica" takes the printer's last receipt for this payment's: only
// counters a printer keeps make a number (whole, not negative, at most six
// digits); anything else is "not told", never a receipt such as "0000--003".
TEST_F(FiscalPrinterTest, ALastReceiptIsANumberOnlyWithCountersAPrinterKeeps) {
    const QString customNone = QStringLiteral("La stampante Custom non ha indicato l'ultimo scontrino");
    const QString epsonNone = QStringLiteral("La stampante Epson non ha indicato l'ultimo scontrino");
    struct Case {
        const char* name;
        RtLastReceipt (*parse)(const QString&);
        const char* body;
        QString numberOrError;
    };
    // The limits are tested from both sides: 999999 passes and 1000000 doesn't, receipt 0 passes
    // and -3 doesn't. 7.5 must not be cut to 7, and 1e300 must be refused although it is a valid
    // JSON number. Good counters don't help when ok is false, and a seven-digit Epson counter is
    // refused in the same way.
    const Case cases[] = {
        {"custom counters", &parseCustomLastReceipt, R"({"ok": true, "result": {"zCounter": 12, "receiptNumber": 7, "amount": 10.04}})",
         "0012-0007"},
        {"custom six digits", &parseCustomLastReceipt, R"({"ok": true, "result": {"zCounter": 999999, "receiptNumber": 0}})", "999999-0000"},
        {"custom negative receipt", &parseCustomLastReceipt, R"({"ok": true, "result": {"zCounter": 0, "receiptNumber": -3}})", customNone},
        {"custom negative z", &parseCustomLastReceipt, R"({"ok": true, "result": {"zCounter": -1, "receiptNumber": 3}})", customNone},
        {"custom fraction", &parseCustomLastReceipt, R"({"ok": true, "result": {"zCounter": 12, "receiptNumber": 7.5}})", customNone},
        {"custom seven digits", &parseCustomLastReceipt, R"({"ok": true, "result": {"zCounter": 1000000, "receiptNumber": 7}})", customNone},
        {"custom huge", &parseCustomLastReceipt, R"({"ok": true, "result": {"zCounter": 1e300, "receiptNumber": 7}})", customNone},
        {"custom text", &parseCustomLastReceipt, R"({"ok": true, "result": {"zCounter": "12", "receiptNumber": 7}})", customNone},
        {"custom refused", &parseCustomLastReceipt, R"({"ok": false, "result": {"zCounter": 12, "receiptNumber": 7}})", customNone},
        {"epson counters", &parseEpsonLastReceipt,
         R"(<response success="true"><zRepNumber>12</zRepNumber><fiscalReceiptNumber>7</fiscalReceiptNumber></response>)", "0012-0007"},
        {"epson negative", &parseEpsonLastReceipt,
         R"(<response success="true"><zRepNumber>12</zRepNumber><fiscalReceiptNumber>-7</fiscalReceiptNumber></response>)", epsonNone},
        {"epson seven digits", &parseEpsonLastReceipt,
         R"(<response success="true"><zRepNumber>1234567</zRepNumber><fiscalReceiptNumber>7</fiscalReceiptNumber></response>)", epsonNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RtLastReceipt last = c.parse(QString::fromUtf8(c.body));
        // Both expected errors start with "La stampante" and a receipt number never does, so the
        // expected text itself says which kind of case this is.
        const bool told = !c.numberOrError.startsWith(QLatin1String("La stampante"));
        EXPECT_EQ(last.ok, told);
        EXPECT_EQ(told ? last.receiptNumber.value_or(QString()) : last.error.value_or(QString()), c.numberOrError);
        if (!told) { EXPECT_FALSE(last.receiptNumber); }
        if (told) { EXPECT_TRUE(LocalPrinterService::isReceiptNumber(*last.receiptNumber)) << "a number the clerk could type"; }
    }
    // A printed receipt's reply with such counters is printed without a number, never given one.
    const RtPrintOutcome negative = parseCustomQ3xResponse(QStringLiteral(R"({"ok": true, "result": {"zCounter": 0, "receiptNumber": -3}})"));
    // The last-receipt parser refuses the same counters with an error, but here ok is true and
    // paper came out, so the result must say printed without a number and not notPrinted.
    EXPECT_EQ(negative.state, RtPrintState::printedNoNumber);
    EXPECT_FALSE(negative.receiptNumber);
}

TEST_F(FiscalPrinterTest, TheStubRefusesOutsideDevelopmentAndCountsUpWhenAskedFor) {
    // Model names are matched exactly, including case: "Epson_fp90" is not the Epson driver. An
    // unknown or empty model still gets a driver, the stub, so the refusal comes when printing and
    // not when choosing.
    const std::pair<QString, QString> models[] = {{"epson_fp90", "Epson FP-90III / FP-81"}, {"custom_q3x", "Custom Q3X / Q3X-W"},
                                                  {"rch_printf", "RCH PRINT!F"},            {"generic", "Stub (sviluppo)"},
                                                  {"Epson_fp90", "Stub (sviluppo)"},        {"", "Stub (sviluppo)"}};
    for (const auto& [model, label] : models) EXPECT_EQ(resolveDriverFor(model)->label(), label) << model.toStdString();

    std::unique_ptr<RtPrinterDriver> stub = resolveDriverFor(QStringLiteral("generic"));
    const RtPrintOutcome refused = testsupport::run(stub->printScontrino(row(10), QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, QStringLiteral("Modello stampante non supportato"));
    EXPECT_EQ(refused.errorCode, QStringLiteral("unsupported_model"));
    EXPECT_FALSE(refused.receiptNumber);

    // The same stub object that has just refused now prints, so the switch is consulted at each
    // print and not fixed when the driver is created.
    rt_printer::setStubAllowed(true);
    // The stub checks neither the address nor the amount: text that is no address, an empty one
    // and an amount of -1 all succeed, where the real drivers would refuse them.
    const RtPrintOutcome first = testsupport::run(stub->printScontrino(row(10), QStringLiteral("not an ip")));
    const RtPrintOutcome second = testsupport::run(stub->printScontrino(row(-1), QString()));
    ASSERT_TRUE(first.ok && second.ok);
    // The starting value is read, not assumed; the test fixes only that the next print is one
    // higher. A sequence of 3 would give STUB-0003-0003, the same padded number standing in both
    // places.
    const int n = first.raw->value("stub_sequence").toInt();
    const QString pad = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(*first.receiptNumber, QString(QStringLiteral("STUB-") + pad + QLatin1Char('-') + pad));
    EXPECT_EQ(second.raw->value("stub_sequence").toInt(), n + 1);
    EXPECT_EQ(second.raw->value("amount").toInt(), -1);
    // row() sets no currency, yet isNull() demands that the key be there with an explicit null.
    EXPECT_TRUE(second.raw->value("currency").isNull());
    // Neither the refused nor the successful stub prints may reach a printer, not even the first
    // one, which was given 127.0.0.1.
    for (FiscalPrinterKind kind : kAllKinds) EXPECT_TRUE(printer(kind).requests().isEmpty());
}

}  // namespace
}  // namespace fiscaltest
