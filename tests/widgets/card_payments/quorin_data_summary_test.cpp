// The payouts ledger: row states and menus, chips, dates in local time,
// the receipt's VAT split, titles, method texts and file names, the A5 PDF
// read back, refund amounts and re-issue messages; and the ledger on the
// demo backend: its requests, a refund sent once (also when its answer is
// lost), a refusal keeping the dialog and its input, the re-issue, one local
// print per payment, the PDF saved under a free name, a refused link.

#include "widgets/load_error_view.h"
#include "widgets/card_payments/quorin_data_summary.h"

#include "../account_sheets_fixture.h"
#include "providers/session_providers.h"
#include "services/local_printer_service.h"
#include "services/money_intents.h"
#include "services/owner_service.h"
#include "services/rt_printer_drivers.h"
#include "support/fake_fiscal_printers.h"
#include "support/fake_backend.h"
#include "support/fake_card_payments.h"
#include "support/fake_gym.h"
#include "support/pdf_text.h"
#include "widgets/external_links.h"
#include "widgets/receipts/fiscal_receipt_block.h"
#include "widgets/receipts/receipt_actions.h"
#include "widgets/tinted_box.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QScrollArea>
#include <QBuffer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace quorin_data_summary_test {

using namespace quorin;
using testsupport::waitUntil;

// Each case feeds one ledger row to rowState and checks what is derived from the result: the menu
// entries in order, the source chip and the signed amount. The refund link between two rows needs
// the whole list, so it is checked separately after the loop.
TEST(QuorinLedgerRules, RowStatesMenusChipsAndAmounts) {
    const QJsonObject card{{"id", "p1"}, {"amount", 50}, {"source", "card"}, {"local_payment_id", "lp1"}};
    struct Case {
        const char* what;
        QJsonObject row;
        // True for the gym owner's ledger, false for the professional one, where menuValues must
        // stay empty whatever the row holds.
        bool owner;
        // The order counts, because the lists are compared as they stand: with both entries
        // present, "receipt" comes before "refund".
        QStringList menu;
        QString chip;
        QString amount;
    };
    // QJsonObject copies share their data until one is written, so these inserts change the copies
    // and leave card as the plain payment that the later checks still use.
    QJsonObject noLocal = card;
    noLocal.insert("local_payment_id", "");
    QJsonObject withReceipt = card;
    withReceipt.insert("receipt_url", "https://pay.stripe.com/r/1");
    // This row has a failed fiscal status and a receipt link but no id. It must offer neither
    // "retry_fiscal" nor "receipt", while its chip and amount still show normally.
    QJsonObject failedNoId{{"amount", 20}, {"fiscal_status", "failed"}, {"receipt_url", "https://x.test/r"}};
    const QList<Case> cases{
        {"a card payment of the gym", card, true, {"refund"}, "CARTA", QString::fromUtf8("+€50.00")},
        {"without the gym's payment id", noLocal, true, {}, "CARTA", QString::fromUtf8("+€50.00")},
        {"with a receipt: listed first", withReceipt, true, {"receipt", "refund"}, "CARTA", QString::fromUtf8("+€50.00")},
        {"professional mode: never a menu", withReceipt, false, {}, "CARTA", QString::fromUtf8("+€50.00")},
        {"refunded status", {{"id", "p2"}, {"amount", 30}, {"status", "refunded"}, {"local_payment_id", "l"}}, true, {}, "STORNO",
         QString::fromUtf8("-€30.00")},
        {"negative amount", {{"id", "p3"}, {"amount", -30}, {"local_payment_id", "l"}}, true, {}, "STORNO", QString::fromUtf8("-€30.00")},
        {"no source: stripe", {{"id", "p4"}, {"amount", 12.5}, {"local_payment_id", "l"}}, true, {"refund"}, "STRIPE",
         QString::fromUtf8("+€12.50")},
        {"failed fiscal receipt without id", failedNoId, true, {}, "STRIPE", QString::fromUtf8("+€20.00")},
        {"failed fiscal receipt", {{"id", "p5"}, {"amount", 20}, {"source", "cash"}, {"fiscal_status", "failed"}}, true, {"retry_fiscal"}, "CASSA",
         QString::fromUtf8("+€20.00")},
        {"to print", {{"id", "p6"}, {"amount", 20}, {"source", "pos"}, {"fiscal_status", "pending_local"}}, true, {"print_local"}, "POS",
         QString::fromUtf8("+€20.00")},
        {"a pending card payment", {{"id", "p7"}, {"amount", 20}, {"status", "pending"}, {"local_payment_id", "l"}, {"source", "bank"}}, true,
         {}, "BONIFICO", QString::fromUtf8("+€20.00")},
    };
    for (const Case& c : cases) {
        // The set of refunded ids is empty here, so a STORNO in this table comes from the row
        // itself: either its status is "refunded" or its amount is negative.
        const RowState s = rowState(c.row, {}, c.owner);
        EXPECT_EQ(menuValues(s), c.menu) << c.what;
        // A row without a source counts as "stripe": the outer toString takes its default when the
        // value is missing. The storno flag then overrides the source, so p2, which has no source,
        // shows STORNO and not STRIPE.
        EXPECT_EQ(sourceChipInfo(c.row.value("source").toString(c.row.contains("source") ? QString() : QStringLiteral("stripe")), s.storno).label,
                  c.chip)
            << c.what;
        // The sign follows the storno state and not just the number: a refunded row with amount 30
        // prints "-€30.00", and a row with -30 prints the same text with a single minus.
        EXPECT_EQ(amountText(c.row, s), c.amount) << c.what;
    }
    // A refund is a row of its own that points back through refund_of_payment_id. Here r1 names
    // p1, so refundedIds holds p1 and the original payment counts as refunded although none of its
    // own fields changed.
    const QList<QJsonObject> transfers{card, QJsonObject{{"id", "r1"}, {"amount", -50}, {"refund_of_payment_id", "p1"}}};
    const RowState refunded = rowState(card, refundedIds(transfers), true);
    EXPECT_TRUE(refunded.refunded);
    EXPECT_FALSE(refunded.canRefund) << "a refunded payment offers no refund";
    EXPECT_EQ(QStringList({menuLabel("receipt"), menuLabel("print_local"), menuLabel("refund"), menuLabel("retry_fiscal")}),
              QStringList({"Apri ricevuta", "Stampa scontrino", "Rimborsa", "Riemetti scontrino"}));
    // The state still records the receipt in professional mode. It is the menu that leaves it out,
    // so code that reads hasReceipt must not take it as a sign that a menu entry exists.
    EXPECT_TRUE(rowState(withReceipt, {}, false).hasReceipt);

    // Two statuses, "succeeded" and "recorded", share one label. A status the function has no
    // translation for, such as "sospeso", is shown as it came.
    for (const auto& [status, label] : QList<QPair<QString, QString>>{{"succeeded", "completato"}, {"recorded", "completato"},
                                                                     {"failed", "non riuscito"}, {"refunded", "rimborsato"},
                                                                     {"pending", "in attesa"}, {"canceled", "annullato"},
                                                                     {"processing", "in elaborazione"}, {"sospeso", "sospeso"}})
        EXPECT_EQ(localizedStatus(status), label);
    using fiscal_receipt::fiscalChipLook;
    EXPECT_EQ(fiscalChipLook("ok", "").text, QStringLiteral("SCONTRINO OK"));
    // A known receipt number replaces the general wording, so the chip stays short and names the
    // receipt.
    EXPECT_EQ(fiscalChipLook("ok", "12").text, QStringLiteral("SC. 12"));
    EXPECT_EQ(fiscalChipLook("failed", "").text, QStringLiteral("SC. MANCANTE"));
    EXPECT_EQ(fiscalChipLook("pending_local", "").text, QStringLiteral("DA STAMPARE"));
    EXPECT_EQ(fiscalChipLook("pending_local", "").color, QColor(0x25, 0x63, 0xEB));
    // An unknown fiscal status gives an empty chip text even when a receipt number is there; the
    // number alone must not suggest an issued receipt.
    EXPECT_TRUE(fiscalChipLook("altro", "5").text.isEmpty());
    EXPECT_EQ(fiscal_receipt::adeStatusLook("submitted").text, QStringLiteral("AdE OK"));
    // A status without a text of its own falls back to its upper-case form, so "sent" reads
    // "SENT".
    EXPECT_EQ(fiscal_receipt::adeStatusLook("sent").text, QStringLiteral("SENT"));
}

TEST(QuorinLedgerRules, LocalDatesMetaTextsAndTiles) {
    // The expected days depend on the local zone, so the test fixes it. The variable alone is not
    // enough: tzset makes the C library read it again.
    qputenv("TZ", "Europe/Rome");
    tzset();
    // 23:30 UTC on 5 January is 00:30 on the 6th in Rome.
    EXPECT_EQ(formatDate("2026-01-05T23:30:00Z"), QStringLiteral("6 gen"));
    EXPECT_EQ(formatDate("2026-01-05T23:30:00"), QStringLiteral("6 gen")) << "a time without a zone is UTC";
    // An explicit offset is honoured: 08:00 at +02:00 is 06:00 UTC, and Rome in July is also at
    // +02:00, so the day stays 1 July. The full form adds the year.
    EXPECT_EQ(formatFullDate("2026-07-01T08:00:00+02:00"), QStringLiteral("1 lug 2026"));
    // Text that is not a date gives an empty string and not a placeholder, which lets metaText
    // drop the date part.
    EXPECT_EQ(formatDate("ieri"), QString());
    EXPECT_EQ(formatDate(""), QString());
    const QJsonObject pending{{"status", "pending"}, {"created_at", "2026-01-05T10:00:00Z"}};
    EXPECT_EQ(metaText(pending, rowState(pending, {}, true)), QString::fromUtf8("5 gen · in attesa"));
    // With no readable date only the status is left, without the " · " separator, and the unknown
    // status passes through untranslated.
    const QJsonObject unparsable{{"status", "boh"}, {"created_at", "domani"}};
    EXPECT_EQ(metaText(unparsable, rowState(unparsable, {}, true)), QStringLiteral("boh"));
    // The appointment's day wins over the day the row was created: 10 February is shown and 5
    // January is not. A row without a status adds nothing after the date.
    const QJsonObject appointment{{"appointment_date", "2026-02-10T09:00:00Z"}, {"created_at", "2026-01-05T10:00:00Z"}};
    EXPECT_EQ(metaText(appointment, rowState(appointment, {}, true)), QStringLiteral("10 feb"));
    // The hyphen and the slash of the code become underscores, since a slash would be read as a
    // folder. 23:30 UTC on the 5th is already the 6th in Rome, hence 20260106.
    EXPECT_EQ(pdfFileName(QJsonObject{{"receipt_code", "RS-2026/07"}, {"created_at", "2026-01-05T23:30:00Z"}}),
              QStringLiteral("ricevuta_RS_2026_07_20260106.pdf"))
        << "the local day names the file";
    EXPECT_EQ(pdfFileName(QJsonObject{{"receipt_code", "RS-2026/07"}, {"created_at", "2026-01-05T10:00:00Z"}}),
              QStringLiteral("ricevuta_RS_2026_07_20260105.pdf"));
    EXPECT_EQ(pdfFileName(QJsonObject()), QStringLiteral("ricevuta_receipt.pdf"));
    // A code made up of replaced characters counts as no code and falls back to "receipt"; an
    // unreadable date leaves out the date part instead of adding an empty one.
    EXPECT_EQ(pdfFileName(QJsonObject{{"receipt_code", "//"}, {"created_at", "x"}}), QStringLiteral("ricevuta_receipt.pdf"));
    // The environment belongs to the whole process, so the zone is taken back and read again
    // before other tests run.
    qunsetenv("TZ");
    tzset();

    const QJsonObject payload{{"this_month_gym_revenue_stripe", 10}, {"this_month_gym_revenue_cash", 0},
                              {"gym_revenue_stripe", 120}, {"gym_revenue_cash", 45.5}, {"gym_revenue", "tanti"}};
    // With cash at 0 there is no split to show, so the subtitle is empty. The second pair, 120 and
    // 45.5, has both parts and prints them in the Italian price form.
    EXPECT_EQ(tileSubtitle(payload, "this_month_gym_revenue_stripe", "this_month_gym_revenue_cash"), QString());
    EXPECT_EQ(tileSubtitle(payload, "gym_revenue_stripe", "gym_revenue_cash"), QString::fromUtf8("Stripe 120,00 € · Cassa 45,50 €"));
    EXPECT_EQ(amountOf(payload, "gym_revenue"), 0.0) << "a text reads as 0";
    // A "transfers" value that is not an array reads as an empty list, so a malformed answer gives
    // a ledger without rows.
    EXPECT_TRUE(transfersOf(QJsonObject{{"transfers", "nessuna"}}).isEmpty());
}

TEST(QuorinReceiptRules, VatSplitTitlesMethodsAndRefundAmounts) {
    struct Vat {
        const char* what;
        QJsonObject row;
        QJsonObject payload;
        QStringList lines;
    };
    // The rate used when a row brings none of its own sits in the payload's tax_regime_meta and
    // applies to the whole ledger.
    const QJsonObject meta22{{"tax_regime_meta", QJsonObject{{"default_iva_rate", 22}}}};
    // Prices include VAT unless the payload says otherwise: 122 / 1.22 leaves 100 net and 22 tax,
    // while with prices_include_iva false 100 is the net and the total becomes 122. The rate is
    // cut to a whole number, so 22.9 counts as 22; unrounded it would give about 99.27 net. A
    // negative amount carries its minus through all three lines.
    const QList<Vat> vats{
        {"122 at 22 % included", {{"amount", 122}, {"iva_rate_percent", 22}}, {},
         {QString::fromUtf8("Imponibile 100,00 €"), QString::fromUtf8("IVA 22% 22,00 €"), QString::fromUtf8("Totale 122,00 €")}},
        {"100 at 22 % excluded", {{"amount", 100}, {"iva_rate_percent", 22}}, {{"prices_include_iva", false}},
         {QString::fromUtf8("Imponibile 100,00 €"), QString::fromUtf8("IVA 22% 22,00 €"), QString::fromUtf8("Totale 122,00 €")}},
        {"the default rate", {{"amount", 122}, {"iva_rate_percent", "22"}}, meta22,
         {QString::fromUtf8("Imponibile 100,00 €"), QString::fromUtf8("IVA 22% 22,00 €"), QString::fromUtf8("Totale 122,00 €")}},
        {"the row's 0 wins", {{"amount", 50}, {"iva_rate_percent", 0}}, meta22, {QString::fromUtf8("Esente IVA —"), QString::fromUtf8("Totale 50,00 €")}},
        {"22.9 is 22", {{"amount", 122}, {"iva_rate_percent", 22.9}}, {},
         {QString::fromUtf8("Imponibile 100,00 €"), QString::fromUtf8("IVA 22% 22,00 €"), QString::fromUtf8("Totale 122,00 €")}},
        {"no rate", {{"amount", 40}}, {}, {QString::fromUtf8("Totale 40,00 €")}},
        {"a storno", {{"amount", -122}, {"iva_rate_percent", 22}}, {},
         {QString::fromUtf8("Imponibile -100,00 €"), QString::fromUtf8("IVA 22% -22,00 €"), QString::fromUtf8("Totale -122,00 €")}},
    };
    for (const Vat& v : vats) {
        QStringList shown;
        // The formatter is passed in because the sheet and the PDF write prices differently:
        // "100,00 €" here, "EUR 100,00" in the PDF. Label and value are joined so that one
        // comparison covers text, figures and order.
        for (const AmountLine& l : amountLines(receiptOf(v.row, v.payload), sheetEur)) shown << l.label + QLatin1Char(' ') + l.value;
        EXPECT_EQ(shown, v.lines) << v.what;
    }
    // The regime is recognised in upper and in lower case, as "ASD" and "ssd" show. Another regime
    // or a null one falls back to the plain title.
    for (const auto& [regime, sheet, pdf] : QList<std::tuple<QJsonValue, QString, QString>>{
             {"ASD", "Ricevuta sportiva", "RICEVUTA SPORTIVA"}, {"ssd", "Ricevuta sportiva", "RICEVUTA SPORTIVA"},
             {"srl", "Ricevuta", "RICEVUTA"}, {QJsonValue(), "Ricevuta", "RICEVUTA"}}) {
        // The row is empty on purpose: without a receipt code the title has no suffix, and the
        // regime from the payload alone decides the wording.
        const Receipt r = receiptOf({}, QJsonObject{{"tax_regime_meta", QJsonObject{{"regime", regime}}}});
        EXPECT_EQ(receiptTitle(r, false), sheet);
        EXPECT_EQ(receiptTitle(r, true), pdf);
    }
    EXPECT_FALSE(isRicevutaSportivaRegime(std::nullopt));
    EXPECT_EQ(receiptTitle(receiptOf(QJsonObject{{"receipt_code", "RS-1"}}, {}), false), QString::fromUtf8("Ricevuta · RS-1"));
    // With no source given, a "card" method is put down to Stripe. The PDF names both, while the
    // sheet detail holds just the bracketed method.
    const Receipt stripeCard = receiptOf(QJsonObject{{"payment_method", "card"}}, {});
    EXPECT_EQ(pdfMethodText(stripeCard), QStringLiteral("Stripe (card)"));
    EXPECT_EQ(sheetMethodDetail(stripeCard), QStringLiteral("(card)"));
    // When the method merely repeats the provider's name there is no detail, which avoids "Stripe
    // (Stripe)".
    EXPECT_EQ(sheetMethodDetail(receiptOf(QJsonObject{{"payment_method", "Stripe"}}, {})), QString());
    EXPECT_EQ(pdfMethodText(receiptOf(QJsonObject{{"source", "cash"}}, {})), QStringLiteral("Contanti"));
    // The issuer's name falls back to gym_name; a display_name inside "issuer" takes precedence,
    // as the next line shows.
    EXPECT_EQ(receiptOf({}, QJsonObject{{"gym_name", "Movara"}}).issuerName, QStringLiteral("Movara"));
    EXPECT_EQ(receiptOf({}, QJsonObject{{"gym_name", "Movara"}, {"issuer", QJsonObject{{"display_name", "SSD"}}}}).issuerName, QStringLiteral("SSD"));

    struct Amount {
        const char* text;
        // Empty when the input is refused. A case has either cents or an error text, and both are
        // compared, so a refusal cannot carry an amount along with it.
        std::optional<qint64> cents;
        const char* error;
    };
    // The limit passed below is 50 euros, that is 5000 cents. "50.01" is 5001 and is refused as
    // too much, while "50.004" is refused for its form before the limit matters. A comma or a
    // point may separate the decimals, and spaces around the number are dropped.
    for (const Amount& a : {Amount{"12,50", 1250, ""}, Amount{" 7.5 ", 750, ""}, Amount{"50.004", std::nullopt, "Importo non valido"}, Amount{"49,99", 4999, ""},
                            Amount{"50.01", std::nullopt, "L'importo supera il pagamento originale (50,00 €)"},
                            Amount{"0", std::nullopt, "Importo non valido"}, Amount{"-5", std::nullopt, "Importo non valido"},
                            Amount{"dieci", std::nullopt, "Importo non valido"}}) {
        const RefundAmount r = partialRefundCents(QString::fromUtf8(a.text), 50);
        EXPECT_EQ(r.cents, a.cents) << a.text;
        EXPECT_EQ(r.error, QString::fromUtf8(a.error)) << a.text;
    }
    struct Reissue {
        QJsonObject reply;
        QString message;
        bool ok;
    };
    // The flag depends on status "ok" alone, so "skipped" fails although it brings a message. The
    // text comes from the receipt number or the reply's message, with a general sentence when
    // neither is there; an empty reply gets that sentence and still counts as not ok.
    for (const Reissue& r : QList<Reissue>{{{{"status", "ok"}, {"fiscal_receipt_number", "0012-0011"}}, "Scontrino emesso: N. 0012-0011", true},
                                           {{{"status", "ok"}, {"message", "Fatto"}}, "Fatto", true},
                                           {{{"status", "ok"}}, "Riemissione completata", true},
                                           {{{"status", "skipped"}, {"message", "Già emesso"}}, QString::fromUtf8("Già emesso"), false},
                                           {{}, "Riemissione completata", false}}) {
        const ReissueOutcome o = reissueOutcome(r.reply);
        EXPECT_EQ(o.message, r.message);
        EXPECT_EQ(o.ok, r.ok);
    }
}

TEST(QuorinReceiptRules, TheA5PdfReadsInOrder) {
    const QJsonObject t{{"id", "g1-card-t1"}, {"amount", 122}, {"description", "Abbonamento mensile Open"}, {"client_name", "Giulia Bianchi"},
                        {"created_at", "2026-01-05T10:00:00Z"}, {"payment_method", "card"}, {"iva_rate_percent", 22},
                        {"iva_category", "Servizi sportivi"}, {"receipt_code", "RS-2026/07"}};
    const QJsonObject payload{{"tax_regime_meta", QJsonObject{{"regime", "ssd"}, {"disclosure", "Corrispettivi specifici art. 148 TUIR."}}},
                              {"issuer", QJsonObject{{"display_name", "Movara Fit SSD"}, {"vat_number", "10293847561"}, {"address", "Corso Buenos Aires 12"}}}};
    // The builder returns the finished document as bytes, so the test reads it back from memory
    // without touching the disk.
    const QByteArray pdf = buildReceiptPdf(t, payload);
    ASSERT_EQ(testsupport::pdfPageCount(pdf), 1);
    const QString text = testsupport::pdfText(pdf);
    // The texts are searched in reading order, which catches swapped blocks as well as missing
    // ones. The first one joins the regime's upper-case title with the receipt code.
    const QList<qsizetype> at = testsupport::positionsInOrder(
        text, {QString::fromUtf8("RICEVUTA SPORTIVA · RS-2026/07"), "Movara Fit SSD", "P. IVA 10293847561", "Corso Buenos Aires 12", "Data",
               "5 gen 2026", "Cliente", "Giulia Bianchi", "Descrizione", "Categoria", "Metodo", "Stripe (card)", "Imponibile",
               "EUR 100,00", "IVA 22%", "EUR 22,00", "Totale", "EUR 122,00", "Corrispettivi spec", "Generato da Movara Fit", "ID g1-card-t1"});
    // A negative position means that the text was not found in its place. The message gives its
    // index in the list and the whole extracted text, which is needed to see what moved.
    for (int i = 0; i < at.size(); ++i) EXPECT_GE(at.at(i), 0) << i << "\n" << text.toStdString();
    // The buffer is declared before the document that reads from it, so it is destroyed after it.
    // Its data has to be set before open, since QBuffer ignores setData while it is open.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    ASSERT_EQ(doc.pageCount(), 1);
    // A5 is 148 × 210 mm; at 72 points per 25.4 mm that is 419.53 × 595.28 points. The tolerance
    // of 0.6 accepts sizes rounded to whole points, such as 420 × 595.
    EXPECT_NEAR(doc.pagePointSize(0).width(), 419.53, 0.6);
    EXPECT_NEAR(doc.pagePointSize(0).height(), 595.28, 0.6);
}

// Runs the ledger widget against the demo backend. Tests call open first, since it fills the
// ledger pointer that row and most other steps rely on. Links the widget opens end up in a list
// instead of a browser.
class QuorinLedgerTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        // What an earlier test's prints left on this computer.
        QFile::remove(UnconfirmedFiscalReceipts::defaultPath());
        // The opener notes the address before it answers, so a refused link is recorded too. It
        // reads refuseLinks at the moment of the call, which lets a test change its mind halfway.
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened << url.toString();
            return !refuseLinks;
        });
    }
    void TearDown() override {
        // The opener holds a pointer to this fixture and is global, so it has to go before the
        // fixture does; a later link would otherwise call into a destroyed object.
        setExternalUrlOpenerForTesting({});
        // Answers that a test left held are let go while the window and the session still exist,
        // before either is taken down.
        backend.releaseHeld();
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // Signs in, puts the ledger into the window and waits until its first load has ended. Ended
    // does not mean succeeded: after a failed load there is no payload, so callers check it before
    // they read rows. Since it installs a layout, it can be used once per window.
    QuorinDataSummary* open(const QString& user, bool owner) {
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns a pointer.
        EXPECT_TRUE(session->signIn(user));
        auto* column = new QVBoxLayout(window.get());
        ledger = owner ? QuorinDataSummary::owner(c(), window.get()) : QuorinDataSummary::professional(c(), window.get());
        column->addWidget(ledger);
        column->addStretch(1);
        EXPECT_TRUE(waitUntil([&] { return !ledger->loading(); }));
        settle();
        return ledger;
    }
    // Finds a loaded transaction by the end of its id, since the demo ids begin with a prefix for
    // the gym. The payload must be there; an empty object means no match.
    QJsonObject row(const QString& idEnding) const {
        for (const QJsonObject& t : transfersOf(*ledger->payload()))
            if (t.value("id").toString().endsWith(idEnding)) return t;
        return {};
    }
    // Lists the requests that the demo gym took on, not those that merely reached the server. A
    // scripted refusal or a dropped request counts in backend.count but does not appear here, and
    // the difference is how the tests prove that money moved once.
    QList<QJsonObject> sent(const QString& pathPart) {
        QList<QJsonObject> out;
        for (const QJsonObject& r : fake::cardPaymentRequests(backend.gym()))
            if (r.value("path").toString().contains(pathPart)) out << r;
        return out;
    }
    // The shown row of a transaction.
    QWidget* rowOf(const QString& id) const {
        for (QWidget* r : window->findChildren<QWidget*>(QStringLiteral("ledgerRow")))
            if (r->isVisible() && r->property("transactionId").toString() == id) return r;
        return nullptr;
    }
    // Clicks a box by its object name with a real mouse event. A missing box ends this helper but
    // not the calling test, which goes on to its next line.
    void tapBox(const QString& name) {
        auto* box = shown<TintedBox>(name);
        ASSERT_NE(box, nullptr) << name.toStdString();
        QTest::mouseClick(box, Qt::LeftButton);
        settle();
    }
    QStringList opened;
    bool refuseLinks = false;
    // Belongs to the window it was placed in, so it dangles after closeWindow until a new ledger
    // is assigned.
    QuorinDataSummary* ledger = nullptr;
};

TEST_F(QuorinLedgerTest, OwnerLedgerTilesRowsAndTheProfessionalsOwn) {
    open(QStringLiteral("demo.owner"), true);
    ASSERT_TRUE(ledger->payload());
    EXPECT_EQ(backend.count("GET", "/api/owner/payouts"), 1);
    EXPECT_EQ(shownText(QStringLiteral("ledgerHeading")), QStringLiteral("Transazioni recenti"));
    QStringList labels;
    // Tiles are read in the order the widget tree gives them, so this also checks that the month
    // stands before the total.
    for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("ledgerTileLabel"))) labels << l->text();
    EXPECT_EQ(labels, (QStringList{"QUESTO MESE", "TOTALE RICAVI"}));
    // The tiles' totals in the program's one price form ("16644,30 €"), never "€16644.30".
    const QList<QLabel*> amounts = window->findChildren<QLabel*>(QStringLiteral("ledgerTileAmount"));
    ASSERT_EQ(amounts.size(), 2);
    // The pattern wants digits without a thousands separator, a comma and two decimals, so
    // "16.644,30 €" would fail just like "€16644.30".
    static const QRegularExpression italianPrice(QString::fromUtf8("^-?\\d+,\\d\\d €$"));
    for (QLabel* l : amounts) EXPECT_TRUE(italianPrice.match(l->text()).hasMatch()) << l->text().toStdString();
    const QList<QJsonObject> transfers = transfersOf(*ledger->payload());
    // A condition for the next check: the scroll bar is permanent because the list holds more than
    // five transactions.
    EXPECT_GT(transfers.size(), 5);
    EXPECT_EQ(ledger->list()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << "more than 5 transactions";
    // The list may have built fewer row widgets than there are transactions, but not more.
    EXPECT_LE(ledger->builtRows(), transfers.size());
    // The refunded payment shows "RIMBORSATO" and has no refund in its menu.
    for (TintedBox* r : window->findChildren<TintedBox*>(QStringLiteral("ledgerRow"))) {
        if (!r->property("transactionId").toString().endsWith(QLatin1String("card-t6"))) continue;
        EXPECT_FALSE(r->property("menuValues").toStringList().contains("refund"));
        bool refundedChip = false;
        // A row can carry several pills of this name, so one match among them is enough.
        for (QWidget* w : r->findChildren<QWidget*>(QStringLiteral("fiscalPill")))
            refundedChip = refundedChip || w->property("pillText").toString() == QLatin1String("RIMBORSATO");
        EXPECT_TRUE(refundedChip);
    }
    shot(QStringLiteral("ledger-owner"));
}

TEST_F(QuorinLedgerTest, TheProfessionalsLedgerHasNoMenuAndNoSplit) {
    open(QStringLiteral("demo.trainer"), false);
    QStringList labels;
    // The professional mode has an endpoint of its own, so the owner's figures are not even
    // requested.
    EXPECT_EQ(backend.count("GET", "/api/professional/payouts"), 1);
    labels.clear();
    for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("ledgerTileLabel"))) labels << l->text();
    EXPECT_EQ(labels, (QStringList{"QUESTO MESE", "TOTALE"}));
    EXPECT_TRUE(window->findChildren<QWidget*>(QStringLiteral("ledgerRowMenu")).isEmpty());
    EXPECT_TRUE(window->findChildren<QWidget*>(QStringLiteral("ledgerTileSubtitle")).isEmpty());
}

TEST_F(QuorinLedgerTest, AFailedLoadShowsTheStripAndAFailedReloadSaysSo) {
    // The script has to be in place before open, because the ledger loads as soon as it is built.
    // It covers one request, so the retry below gets the normal answer.
    backend.script("GET", "/api/owner/payouts", fake::Reply::text("bad gateway", 502), 1);
    open(QStringLiteral("demo.owner"), true);
    EXPECT_EQ(shownText(QStringLiteral("ledgerErrorText")), QStringLiteral("Impossibile caricare le transazioni: HTTP 502"));
    // The kit's load error, as a row in the strip.
    QWidget* retry = window->findChild<QWidget*>(QStringLiteral("ledgerRetry"));
    ASSERT_TRUE(retry);
    // The button's direct parent is checked, which ties the strip to the shared error view instead
    // of a look-alike built in the ledger.
    auto* error = qobject_cast<LoadErrorView*>(retry->parentWidget());
    ASSERT_TRUE(error) << "the strip holds a LoadErrorView";
    EXPECT_EQ(error->message(), QStringLiteral("Impossibile caricare le transazioni: HTTP 502"));
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        window->resize(size);
        shot(QStringLiteral("quorin-ledger-load-failed-%1x%2").arg(size.width()).arg(size.height()));
    }
    press(QStringLiteral("ledgerRetry"));
    // Both conditions are needed: a retry that failed again would also stop loading, but without a
    // payload.
    ASSERT_TRUE(waitUntil([&] { return !ledger->loading() && ledger->payload(); }));
    // This error carries a message from the backend, which replaces the bare "HTTP 502" form that
    // a body of plain text leads to.
    backend.script("GET", "/api/owner/payouts", fake::Reply::detail(500, QStringLiteral("Registro non disponibile")), 1);
    ledger->_load();
    ASSERT_TRUE(waitToast(QStringLiteral("Impossibile caricare le transazioni: Registro non disponibile")));
    EXPECT_TRUE(ledger->payload()) << "the old figures stay";
    // The strip is for a ledger with nothing to show. Once figures are loaded, a failed reload
    // speaks through the toast alone and no error text is on screen.
    EXPECT_EQ(shownText(QStringLiteral("ledgerErrorText")), QStringLiteral("<none>"));
}

TEST_F(QuorinLedgerTest, RefundIsSentOnceAndItsStornoRowFollows) {
    open(QStringLiteral("demo.owner"), true);
    const QJsonObject t1 = row("card-t1");
    ASSERT_FALSE(t1.isEmpty());
    // A refusal with a reply keeps the dialog and what was typed.
    ledger->_showRefundDialog(t1);
    ASSERT_TRUE(waitShown(QStringLiteral("refundConfirm")));
    shot(QStringLiteral("ledger-refund-dialog"));
    tapBox(QStringLiteral("refundPartial"));
    // One cent matters here: the payment is 49,00 €, and the dialog takes its limit from the row
    // it was opened with.
    shown<QLineEdit>(QStringLiteral("refundAmount"))->setText(QStringLiteral("50,01"));
    press(QStringLiteral("refundConfirm"));
    EXPECT_EQ(shownText(QStringLiteral("refundError")), QString::fromUtf8("L'importo supera il pagamento originale (49,00 €)"));
    EXPECT_TRUE(sent("/refund").isEmpty()) << "nothing is sent";
    // This refusal is scripted for a single request and bypasses the demo gym, so the second
    // confirmation goes through for real.
    backend.script("POST", "/api/owner/payments/lp-g1-t1/refund", fake::Reply::detail(400, QStringLiteral("Carta scaduta")), 1);
    shown<QLineEdit>(QStringLiteral("refundAmount"))->setText(QStringLiteral("12,50"));
    press(QStringLiteral("refundConfirm"));
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("refundError")) == QLatin1String("Carta scaduta"); }));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("refundAmount"))->text(), QStringLiteral("12,50"));
    ASSERT_NE(shown<AppActionButton>(QStringLiteral("refundConfirm")), nullptr);
    // A definite refusal means that no money moved, so the button must be usable again for another
    // try with the same input.
    EXPECT_TRUE(shown<AppActionButton>(QStringLiteral("refundConfirm"))->isShownEnabled());
    press(QStringLiteral("refundConfirm"));
    ASSERT_TRUE(waitToast(QString::fromUtf8("Rimborso inviato. La riga di storno apparirà tra pochi secondi.")));
    // Two requests reached the server, the refused one and the accepted one, but the gym took on
    // just the second, as the next check shows.
    ASSERT_EQ(backend.count("POST", "/api/owner/payments/lp-g1-t1/refund"), 2);
    const QList<QJsonObject> refunds = sent("/refund");
    ASSERT_EQ(refunds.size(), 1);
    QJsonObject refundSent = refunds.first().value("body").toObject();
    // Removing the random key first lets the rest of the body be compared exactly. 36 is the
    // length of a UUID written with its hyphens.
    EXPECT_EQ(refundSent.take("idempotency_key").toString().size(), 36) << "the refund carries its key";
    EXPECT_EQ(refundSent, (QJsonObject{{"amount_cents", 1250}, {"reason", "requested_by_customer"}}));
    // Counted before the clock moves, so that the reload can be told apart from the earlier load.
    // The test clock goes to 1900 ms, short of the 2 s delay, and then to 2100 ms, past it.
    const int loads = backend.count("GET", "/api/owner/payouts");
    clock.advance(1900);
    settle();
    EXPECT_EQ(backend.count("GET", "/api/owner/payouts"), loads) << "the reload waits 2 s";
    clock.advance(200);
    ASSERT_TRUE(waitUntil([&] { return backend.count("GET", "/api/owner/payouts") == loads + 1 && !ledger->loading(); }));
    bool storno = false;
    for (const QJsonObject& t : transfersOf(*ledger->payload()))
        storno = storno || t.value("refund_of_payment_id").toString() == t1.value("id").toString();
    EXPECT_TRUE(storno);
}

// A refund whose answer is lost: the dialog holds while it runs, then the row
// says "Esito non confermato" with "Verifica" and offers no refund; a ledger
// without the refund row offers it again with the same key, so the backend
// answers from memory; a 502 after the refund is the same. One refund each.
TEST_F(QuorinLedgerTest, ALostRefundAnswerIsVerifiedAndNeverRefundsTwice) {
    open(QStringLiteral("demo.owner"), true);
    const QJsonObject t2 = row("card-t2");
    const QString t2Id = t2.value("id").toString();
    const QString path = QStringLiteral("/api/owner/payments/lp-g1-t2/refund");
    // The backend carries out the refund and then drops the connection, so the money has moved and
    // the client cannot know it. Holding the answer as well keeps the dialog in its running state
    // long enough to be examined.
    backend.faultAfterApplying(QStringLiteral("POST"), path, fake::AfterApply::drop);
    backend.setAnswersHeld(true, path);
    ledger->_showRefundDialog(t2);
    ASSERT_TRUE(waitShown(QStringLiteral("refundConfirm")));
    shown(QStringLiteral("refundConfirm"))->activate();
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
    settle();
    // While the request runs, neither the button nor Escape may close the dialog, since closing
    // would look like a cancelled refund.
    EXPECT_FALSE(shown(QStringLiteral("refundCancel"))->isActive());
    QTest::keyClick(shown<QWidget>(QStringLiteral("refundDialog")), Qt::Key_Escape);
    settle();
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("refundDialog"))) << "held while \"Rimborso in corso…\"";
    const int loads = backend.count("GET", "/api/owner/payouts");
    // Holding is switched off first, so later requests are answered at once; the release then
    // frees the one already waiting.
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(waitToast(QStringLiteral("Esito del rimborso non confermato: premi «Verifica» sulla riga")));
    settle();
    EXPECT_EQ(shown<QWidget>(QStringLiteral("refundDialog")), nullptr);
    EXPECT_EQ(backend.count("GET", "/api/owner/payouts"), loads) << "no reload that would offer \"Rimborsa\" again";
    ASSERT_TRUE(rowOf(t2Id));
    EXPECT_EQ(rowOf(t2Id)->property("refundState").toString(), QStringLiteral("unknown"));
    EXPECT_TRUE(rowOf(t2Id)->property("menuValues").toStringList().contains(QStringLiteral("verify")));
    EXPECT_FALSE(rowOf(t2Id)->property("menuValues").toStringList().contains(QStringLiteral("refund")));
    shot(QStringLiteral("ledger-refund-unconfirmed"));
    // The row object was read before the refund and still looks refundable. What blocks the dialog
    // is the unsettled outcome kept for this payment, not the row's own fields.
    ledger->_showRefundDialog(t2);
    settle();
    EXPECT_EQ(shown<QWidget>(QStringLiteral("refundDialog")), nullptr) << "no second refund before the outcome is known";
    // The key of the first attempt, kept to prove that the repeat below reuses it.
    const QString key = backend.requests("POST", path).first().jsonObject().value("idempotency_key").toString();
    EXPECT_EQ(key.size(), 36);

    // "Verifica" before the refund row shows: not in the ledger, offered again with the same key.
    ledger->runAction(QStringLiteral("verify"), t2);
    ASSERT_TRUE(waitToast(QStringLiteral("Verificato: il rimborso non risulta, puoi ripeterlo.")));
    settle();
    ASSERT_TRUE(rowOf(t2Id));
    EXPECT_TRUE(rowOf(t2Id)->property("menuValues").toStringList().contains(QStringLiteral("refund")));
    ledger->_showRefundDialog(t2);
    ASSERT_TRUE(waitShown(QStringLiteral("refundConfirm")));
    press(QStringLiteral("refundConfirm"));
    ASSERT_TRUE(waitToast(QString::fromUtf8("Rimborso inviato. La riga di storno apparirà tra pochi secondi.")));
    // Two requests, yet one refund: the second carries the key of the first, so the backend
    // recognises it and repeats its answer instead of paying again.
    ASSERT_EQ(backend.count("POST", path), 2);
    EXPECT_EQ(backend.requests("POST", path).last().jsonObject().value("idempotency_key").toString(), key);
    EXPECT_TRUE(backend.requests("POST", path).last().duplicate) << "answered from the backend's memory";
    EXPECT_EQ(sent("lp-g1-t2/refund").size(), 1) << "one refund";
    settle();
    ASSERT_TRUE(rowOf(t2Id));
    // Between the accepted answer and the delayed reload the row has the state "applied", which
    // keeps the refund closed although no storno row is loaded yet.
    EXPECT_EQ(rowOf(t2Id)->property("refundState").toString(), QStringLiteral("applied"));
    // Past the 2 s delay. The state is cleared once the reload brings the refund's own row, which
    // then carries the information.
    clock.advance(2100);
    ASSERT_TRUE(waitUntil([&] { return !ledger->loading() && rowOf(t2Id) && rowOf(t2Id)->property("refundState").toString().isEmpty(); }));

    // Applied, then a 502: not a refusal; "Verifica" once the refund row is there.
    const QJsonObject t3 = row("card-t3");
    const QString t3Path = QStringLiteral("/api/owner/payments/") + t3.value("local_payment_id").toString() + QStringLiteral("/refund");
    backend.faultAfterApplying(QStringLiteral("POST"), t3Path, fake::AfterApply::badGateway);
    ledger->_showRefundDialog(t3);
    ASSERT_TRUE(waitShown(QStringLiteral("refundConfirm")));
    press(QStringLiteral("refundConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Esito del rimborso non confermato: premi «Verifica» sulla riga")));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("refundDialog")), nullptr) << "a 502 does not offer \"Conferma rimborso\" again";
    // Time for the refund row to appear in the backend's ledger; this is what makes the check
    // answer "registrato" here and not "non risulta" as for card-t2.
    clock.advance(2100);
    ledger->runAction(QStringLiteral("verify"), t3);
    ASSERT_TRUE(waitToast(QStringLiteral("Verificato: il rimborso risulta registrato.")));
    EXPECT_EQ(sent(t3Path).size(), 1);
}

// The window closed while a refund was on the wire: the ledger opened again
// shows it in progress, then, as soon as its answer lands, what became of
// it without a reload by hand: a lost answer "Esito non confermato" with
// "Verifica"; a refund taken its row, read 2 s later. One refund each.
TEST_F(QuorinLedgerTest, ALedgerOpenedAgainFollowsARefundSentBeforeTheWindowWent) {
    open(QStringLiteral("demo.owner"), true);
    const struct {
        const char* row;
        bool answerLost;
        const char* stateAfter;  // the row's refund state once the answer landed
    } cases[] = {{"card-t2", true, "unknown"}, {"card-t3", false, ""}};
    // The cases share one backend, and the second starts from the ledger that the first one opened
    // again.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.row);
        const QJsonObject t = row(QString::fromLatin1(k.row));
        const QString id = t.value("id").toString();
        const QString path = QStringLiteral("/api/owner/payments/") + t.value("local_payment_id").toString() + QStringLiteral("/refund");
        if (k.answerLost) backend.faultAfterApplying(QStringLiteral("POST"), path, fake::AfterApply::drop);
        backend.setAnswersHeld(true, path);
        ledger->_showRefundDialog(t);
        ASSERT_TRUE(waitShown(QStringLiteral("refundConfirm")));
        shown(QStringLiteral("refundConfirm"))->activate();
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
        // The ledger and its dialog are destroyed with the answer still held. The refund has to be
        // followed from outside the window, in the money intents that the session's providers
        // keep.
        closeWindow();
        // The ledger opened again in a new window.
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        auto* column = new QVBoxLayout(window.get());
        // Built by hand instead of through open, because the session is still signed in and must
        // stay the same for the pending refund to be known.
        ledger = QuorinDataSummary::owner(c(), window.get());
        column->addWidget(ledger);
        ASSERT_TRUE(waitUntil([&] { return !ledger->loading() && rowOf(id); }));
        // A refund still on the wire shows the same state as an accepted one: in both situations a
        // second one must not start.
        EXPECT_EQ(rowOf(id)->property("refundState").toString(), QStringLiteral("applied")) << "in progress: no second refund";
        backend.setAnswersHeld(false, path);
        backend.releaseHeld(path);
        // The 2 s delay counts from the answer, so the clock may move only after the refund has
        // left its in-flight state.
        ASSERT_TRUE(waitUntil([&] { return !c().read(moneyIntentsProvider)->inFlight(quorin::refundIntentName(id)); }));
        if (!k.answerLost) clock.advance(2100);  // its row follows
        ASSERT_TRUE(waitUntil([&] {
            return !ledger->loading() && rowOf(id) && rowOf(id)->property("refundState").toString() == QLatin1String(k.stateAfter);
        })) << "shows " << (rowOf(id) ? rowOf(id)->property("refundState").toString().toStdString() : "no row");
        if (k.answerLost) EXPECT_TRUE(rowOf(id)->property("menuValues").toStringList().contains(QStringLiteral("verify")));
        else EXPECT_TRUE(refundedIds(transfersOf(*ledger->payload())).contains(id)) << "the refund row read";
        EXPECT_EQ(sent(path).size(), 1) << "one refund";
    }
}

// A print whose answer the printer lost: the row says "ESITO SCONOSCIUTO",
// offers "Riconferma scontrino" instead of a second print, and the clerk
// settles it with "Verifica" and the printer's own last number.
TEST_F(QuorinLedgerTest, ALostPrintAnswerIsSettledWithRiconfermaNeverPrintedTwice) {
    open(QStringLiteral("demo.owner"), true);
    fake::FakeFiscalPrinter epson(fake::FiscalPrinterKind::epson);
    ASSERT_TRUE(epson.listen(QHostAddress(QStringLiteral("127.0.0.40"))));
    // The port override is global and keyed by printer model. It points the driver at the fake
    // printer's own port and is set back to 0 at the end, so that later tests do not reach for a
    // printer that is gone.
    rt_printer::setPort(epson.model(), epson.port());
    epson.setFault(fake::PrinterFault::printedThenLost);
    const QJsonObject t3 = row("card-t3");
    ledger->runAction(QStringLiteral("print_local"), t3);
    ASSERT_TRUE(waitToast(QStringLiteral("Esito sconosciuto: non ristampare, usa \"Riconferma scontrino\".")));
    EXPECT_EQ(epson.receiptsPrinted(), 1);
    // Hides the fixture's method of the same name: this one matches the end of the id and returns
    // the box type, without asking whether the row is visible.
    const auto rowOf = [&](const QString& ending) -> TintedBox* {
        for (TintedBox* r : window->findChildren<TintedBox*>(QStringLiteral("ledgerRow")))
            if (r->property("transactionId").toString().endsWith(ending)) return r;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("card-t3")) != nullptr; }));
    const QStringList values = rowOf(QStringLiteral("card-t3"))->property("menuValues").toStringList();
    EXPECT_TRUE(values.contains(QStringLiteral("reconfirm_local")));
    EXPECT_FALSE(values.contains(QStringLiteral("print_local"))) << "no second print from the list";
    bool unknownPill = false;
    for (QWidget* w : rowOf(QStringLiteral("card-t3"))->findChildren<QWidget*>(QStringLiteral("fiscalPill")))
        unknownPill = unknownPill || w->property("pillText").toString() == QLatin1String("ESITO SCONOSCIUTO");
    EXPECT_TRUE(unknownPill);
    // A tap on "Stampa scontrino" of a row loaded before: refused, nothing printed.
    ledger->runAction(QStringLiteral("print_local"), t3);
    // The refusal uses the same words as the toast already shown, so waiting for the text would
    // succeed too early. The test waits for the printing flag to rise and fall instead.
    ASSERT_TRUE(ledger->printing(t3.value("id").toString()));
    ASSERT_TRUE(waitUntil([&] { return !ledger->printing(t3.value("id").toString()); }));
    EXPECT_EQ(toastText(), QStringLiteral("Esito sconosciuto: non ristampare, usa \"Riconferma scontrino\"."));
    // Still the one request of the first print: the second tap was refused before the printer was
    // contacted.
    EXPECT_EQ(epson.requests().size(), 1);

    ledger->runAction(QStringLiteral("reconfirm_local"), t3);
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("reconfirmVerify")) != nullptr; }));
    EXPECT_EQ(shownText(QStringLiteral("reconfirmHeadline")), QStringLiteral("Esito sconosciuto"));
    // Asks the printer for its last receipt. The clerk compares its number and amount with the
    // payment before linking the two.
    press(QStringLiteral("reconfirmVerify"));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("reconfirmUseLast")) != nullptr; }));
    EXPECT_EQ(shownText(QStringLiteral("reconfirmLastReceipt")), QString::fromUtf8("Ultimo scontrino sulla stampante: N.\u00a00012-0001 · 129,00\u00a0€"))
        << "the number and the amount keep to their N. and €";
    press(QStringLiteral("reconfirmUseLast"));
    ASSERT_TRUE(waitToast(QStringLiteral("Scontrino registrato: N. 0012-0001")));
    // The confirmation records the number of the paper that already exists, which settles the row
    // without printing.
    ASSERT_EQ(sent("/fiscal-confirm").size(), 1);
    EXPECT_EQ(sent("/fiscal-confirm").first().value("body").toObject().value("receipt_number").toString(), QStringLiteral("0012-0001"));
    EXPECT_EQ(row("card-t3").value("fiscal_status").toString(), QStringLiteral("ok"));
    EXPECT_EQ(epson.receiptsPrinted(), 1) << "one paper receipt";
    rt_printer::setPort(epson.model(), 0);
}

TEST_F(QuorinLedgerTest, ReissuePrintOncePdfUnderAFreeNameAndRefusedLinks) {
    open(QStringLiteral("demo.owner"), true);
    const QJsonObject t2 = row("card-t2");
    ledger->runAction(QStringLiteral("retry_fiscal"), t2);
    ASSERT_TRUE(waitToast(QStringLiteral("Scontrino emesso: N. 0012-0012")));
    ASSERT_EQ(sent("/refiscalize").size(), 1);
    QJsonObject reissueBody = sent("/refiscalize").first().value("body").toObject();
    EXPECT_EQ(reissueBody.take("idempotency_key").toString().size(), 36) << "the reissue's one key";
    // Apart from the key the body is empty; the payment is named by the path.
    EXPECT_EQ(reissueBody, QJsonObject());
    ASSERT_TRUE(waitUntil([&] { return !ledger->loading(); }));
    EXPECT_EQ(row("card-t2").value("fiscal_status").toString(), QStringLiteral("ok"));
    // The copy in t2 still says "failed" although the receipt has since been issued, as on a
    // screen that was not reloaded.
    ledger->runAction(QStringLiteral("retry_fiscal"), t2);
    ASSERT_TRUE(waitToast(QString::fromUtf8("Lo scontrino di questo pagamento è già stato emesso")));

    // The gym's Epson printer at 127.0.0.40: paper out first, then one receipt for two taps.
    fake::FakeFiscalPrinter epson(fake::FiscalPrinterKind::epson);
    ASSERT_TRUE(epson.listen(QHostAddress(QStringLiteral("127.0.0.40"))));
    rt_printer::setPort(epson.model(), epson.port());
    // The fault is used up by one print, so the next tap succeeds without changing the printer
    // again.
    epson.setFault(fake::PrinterFault::paperOut);
    const QJsonObject t3 = row("card-t3");
    ledger->runAction(QStringLiteral("print_local"), t3);
    ASSERT_TRUE(waitToast(QStringLiteral("Errore stampa: Errore stampante Epson (code=EPTR_REC_EMPTY, status=2)")));
    // A failed print produced no receipt, so there is nothing to confirm to the backend.
    EXPECT_TRUE(sent("/fiscal-confirm").isEmpty());
    // The second call arrives while the first is still printing and is dropped, so two quick taps
    // give one receipt and one confirmation.
    ledger->runAction(QStringLiteral("print_local"), t3);
    ledger->runAction(QStringLiteral("print_local"), t3);
    ASSERT_TRUE(waitToast(QStringLiteral("Scontrino stampato: N. 0012-0001")));
    EXPECT_EQ(epson.receiptsPrinted(), 1) << "one print per payment at a time";
    ASSERT_EQ(sent("/fiscal-confirm").size(), 1);
    EXPECT_EQ(sent("/fiscal-confirm").first().value("body").toObject().value("receipt_number").toString(), QStringLiteral("0012-0001"));
    // The row changed at once; a tap on a row loaded before the print (a reload that failed) prints nothing.
    EXPECT_EQ(row("card-t3").value("fiscal_status").toString(), QStringLiteral("ok"));
    // The reload after the print has to finish first, so that the stale copy in t3 is judged
    // against the current ledger.
    ASSERT_TRUE(waitUntil([&] { return !ledger->loading(); }));
    ledger->runAction(QStringLiteral("print_local"), t3);
    ASSERT_TRUE(waitToast(QStringLiteral("Scontrino già emesso per questo pagamento (N. 0012-0001): non viene stampato di nuovo.")));
    EXPECT_EQ(epson.receiptsPrinted(), 1);
    EXPECT_EQ(sent("/fiscal-confirm").size(), 1);
    rt_printer::setPort(epson.model(), 0);

    // The PDF twice: the second never replaces the first.
    QTemporaryDir downloads;
    // Sends downloads into the temporary folder while it is in scope. Declared after the folder,
    // it is undone before the folder is deleted.
    const testsupport::ScopedDownloadsFolder downloadsHere(downloads.path());
    const QJsonObject t1 = row("card-t1");
    QStringList saved;
    for (int i = 0; i < 2; ++i) {
        ledger->_downloadReceiptPdf(t1);
        // Both toasts begin alike, and the first may still be showing during the second round, so
        // a text already collected does not count.
        ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("PDF salvato: ")) && !saved.contains(toastText()); }));
        saved << toastText();
    }
    // "PDF salvato: " is 13 characters long; what follows is the path of the saved file.
    const QString first = saved.at(0).mid(13), second = saved.at(1).mid(13);
    EXPECT_TRUE(second.endsWith(QStringLiteral(" (2).pdf"))) << second.toStdString();
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_NE(testsupport::pdfText(file.readAll()).indexOf(QStringLiteral("Abbonamento mensile Open")), -1);
    EXPECT_TRUE(QFileInfo::exists(second));

    // Links only through the web-link check; a refusal says so.
    ledger->_openReceipt(QStringLiteral("javascript:alert(1)"));
    ASSERT_TRUE(waitToast(QStringLiteral("Impossibile aprire la ricevuta")));
    // The script address was refused before it got to the opener, which would have recorded it.
    EXPECT_TRUE(opened.isEmpty());
    refuseLinks = true;
    ledger->runAction(QStringLiteral("receipt"), t1);
    // Here the opener was called and then declined: a proper web address passes the check and is
    // handed over unchanged.
    EXPECT_EQ(opened, QStringList{t1.value("receipt_url").toString()});
}

// "Riemetti scontrino" tapped twice sends once; an answer lost after the
// backend issued the receipt is "Esito non confermato", the row offers
// "Verifica riemissione" and no second reissue, and the check reads the row.
TEST_F(QuorinLedgerTest, AReissueIsSentOnceAndALostAnswerIsVerifiedFromTheRow) {
    open(QStringLiteral("demo.owner"), true);
    const QJsonObject t2 = row("card-t2");
    const QString id = t2.value("id").toString();
    const QString path = QStringLiteral("/api/owner/payments/") + id + QStringLiteral("/refiscalize");
    // The receipt is issued and only the answer goes missing, so sending again could issue a
    // second one. The way out is to read the row.
    backend.faultAfterApplying(QStringLiteral("POST"), path, fake::AfterApply::drop);
    ledger->runAction(QStringLiteral("retry_fiscal"), t2);
    ledger->runAction(QStringLiteral("retry_fiscal"), t2);
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); })) << toastText().toStdString();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 1) << "a double tap sends once";
    ASSERT_TRUE(waitUntil([&] { return rowOf(id) && rowOf(id)->property("menuValues").toStringList().contains("verify_reissue"); }));
    EXPECT_FALSE(rowOf(id)->property("menuValues").toStringList().contains("retry_fiscal")) << "no second reissue before the check";
    // The stale copy still offers the reissue. The unsettled outcome stops it, which the unchanged
    // request count below confirms.
    ledger->runAction(QStringLiteral("retry_fiscal"), t2);  // a row loaded before
    ledger->runAction(QStringLiteral("verify_reissue"), t2);
    // Matches up to the closing count and leaves the last digits of the receipt number open.
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Verificato: scontrino emesso, N. 0012-")); })) << toastText().toStdString();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 1) << "read, never sent again";
    EXPECT_EQ(sent("/refiscalize").size(), 1) << "one receipt issued";
    ASSERT_TRUE(waitUntil([&] { return rowOf(id) && !rowOf(id)->property("menuValues").toStringList().contains("verify_reissue"); }));
}

// A reissue lost before the backend took it: "Verifica riemissione" finds the
// receipt still failed and offers it again, which goes with the same key.
TEST_F(QuorinLedgerTest, AReissueNotTakenIsOfferedAgainWithTheSameKey) {
    open(QStringLiteral("demo.owner"), true);
    const QJsonObject t2 = row("card-t2");
    const QString id = t2.value("id").toString();
    const QString path = QStringLiteral("/api/owner/payments/") + id + QStringLiteral("/refiscalize");
    // Unlike a fault after applying, this script drops the request without passing it to the gym,
    // so the receipt really is still missing.
    backend.script(QStringLiteral("POST"), path, fake::Reply::dropped(), 1);
    ledger->runAction(QStringLiteral("retry_fiscal"), t2);
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); })) << toastText().toStdString();
    ledger->runAction(QStringLiteral("verify_reissue"), t2);
    ASSERT_TRUE(waitToast(QStringLiteral("Verificato: lo scontrino non risulta emesso, puoi riemetterlo.")));
    ASSERT_TRUE(waitUntil([&] { return rowOf(id) && rowOf(id)->property("menuValues").toStringList().contains("retry_fiscal"); }));
    // The row is read afresh, as after a real tap on the reloaded list.
    ledger->runAction(QStringLiteral("retry_fiscal"), row("card-t2"));
    ASSERT_TRUE(waitToast(QStringLiteral("Scontrino emesso: N. 0012-0012")));
    const QList<fake::RecordedRequest> posts = backend.requests(QStringLiteral("POST"), path);
    ASSERT_EQ(posts.size(), 2);
    // The key outlives the failed attempt. Had the first request been applied after all, the
    // backend could match the repeat to it instead of issuing twice.
    EXPECT_EQ(posts.at(0).jsonObject().value("idempotency_key"), posts.at(1).jsonObject().value("idempotency_key"));
    EXPECT_EQ(sent("/refiscalize").size(), 1);
}

TEST_F(QuorinLedgerTest, TheReceiptSheetShowsTheReceiptAndItsButtons) {
    open(QStringLiteral("demo.owner"), true);
    ledger->_showReceiptSheet(row("card-t1"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("receiptSheet")));
    settle();
    // The first 17 characters are exactly "Ricevuta sportiva"; a receipt code may follow after the
    // separator.
    EXPECT_EQ(shownText(QStringLiteral("receiptTitle")).left(17), QStringLiteral("Ricevuta sportiva"));
    EXPECT_EQ(shownText(QStringLiteral("receiptIssuer")), QStringLiteral("Movara Fit SSD a r.l."));
    EXPECT_EQ(shownText(QStringLiteral("fiscalReceiptNumber")), QStringLiteral("N. 0012-0007"));
    EXPECT_NE(shown<QWidget>(QStringLiteral("adeStatusPill")), nullptr);
    EXPECT_NE(shown<AppActionButton>(QStringLiteral("receiptOpenStripe")), nullptr);
    // This payment has a hosted card receipt, so that button is offered and the one for an issued
    // receipt is absent.
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("receiptOpenIssued")), nullptr);
    shot(QStringLiteral("ledger-receipt-sheet"));
    press(QStringLiteral("receiptOpenStripe"));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_TRUE(opened.first().startsWith(QStringLiteral("https://pay.stripe.com/receipts/")));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("receiptSheet")), nullptr) << "the sheet closes first";
}

}  // namespace quorin_data_summary_test
