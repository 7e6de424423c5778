// Receipt printing on this machine's printers: the default receipt printer
// (a stored one no longer installed, a refusal), the fetch by payment id with
// its loader, the link tried after a failed fetch, the question asked over
// the window when the asking view went away, and the printer tile.

#include "widgets/receipts/receipt_print_service.h"
#include "widgets/receipts/receipt_printer_tile.h"

#include "../account_sheets_fixture.h"
#include "core/prefs.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "support/read_failures.h"
#include "support/fake_backend.h"
#include "support/fake_print_backend.h"
#include "support/pdf_text.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QVBoxLayout>

namespace testsupport {
namespace {

// The id in this path has to match the default id of startPrint(), or the scripted reply would not
// meet the request.
const QString kPdfPath = QStringLiteral("/api/owner/payments/pay-777/ricevuta-pdf");

// A one-page A5 receipt with its number and amount as text.
QByteArray receiptPdf(const QString& number, const QString& amount) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The writer draws into this buffer, which appends to bytes, so the buffer must be open before
    // the painter starts on the writer.
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter p(&writer);
    QFont f = p.font();
    f.setPointSize(14);
    p.setFont(f);
    // At the writer's default 1200 dpi these baselines lie half an inch and one inch down the
    // drawing area, so the two lines stay apart and on one page.
    p.drawText(QPointF(300, 600), QStringLiteral("Ricevuta sportiva N. ") + number);
    p.drawText(QPointF(300, 1200), QStringLiteral("Totale ") + amount);
    // Ending the painter writes the closing part of the PDF; bytes is a complete document only
    // after this.
    p.end();
    return bytes;
}

// Shared ground for the printing and tile tests: a signed-in owner, fake printers that record
// their jobs, a view inside the window to ask from, and a good PDF scripted for the payment. A
// test that needs another reply clears the scripts first.
class ReceiptPrintingTest : public AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        // A fatal failure in the base SetUp() leaves only that function, so it is checked here
        // before going on with a half-built fixture.
        if (HasFatalFailure()) return;
        // The default printer is kept in the preferences, not in the fixture, so it is cleared
        // both before and after each test to keep one test's choice out of the next.
        ReceiptPrintService::clearDefaultPrinter();
        printers = std::make_unique<FakePrintBackend>(freshDir(QStringLiteral("print-jobs")));
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
        view = new QWidget(window.get());
        auto* column = new QVBoxLayout(window.get());
        column->addWidget(view);
        pdf = receiptPdf(QStringLiteral("2026/0042"), QStringLiteral("EUR 45,00"));
        backend.script(QStringLiteral("GET"), kPdfPath, fake::Reply::text(pdf, 200, "application/pdf"));
    }
    void TearDown() override {
        // The service is cleared, held replies are let go and the window is closed while the fake
        // printers still exist; the base class takes down its own part last.
        ReceiptPrintService::clearDefaultPrinter();
        backend.releaseHeld();
        closeWindow();
        printers.reset();
        AccountSheetsTest::TearDown();
    }

    // Starts the print without waiting for it; the outcome lands in result. A test that prints
    // twice must reset result in between, or the wait for done would end at once on the earlier
    // outcome.
    void startPrint(QWidget* over, std::optional<QString> link, std::optional<QString> id = QStringLiteral("pay-777")) {
        std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
        testsupport::start(ReceiptPrintService::tryPrintForPayment(*api, over, std::move(link), std::move(id)), result);
    }
    // Answers yes and waits for the end. A failed ASSERT here returns from this helper only, which
    // is why callers still check result.value before reading it. The check has two steps because
    // the awaited type is itself an optional.
    void answerPrint() {
        ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintYes")));
        press(QStringLiteral("receiptPrintYes"));
        ASSERT_TRUE(waitUntil([&] { return result.done; }));
    }
    // Finds the loader by its visible text, so a label that still exists but is hidden does not
    // count.
    bool loaderShown() const {
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == QStringLiteral("Caricamento ricevuta…")) return true;
        return false;
    }
    // Reads the preference itself, not getDefaultPrinter(), which also answers with nothing when
    // the stored printer is not installed. An empty string means that nothing is stored.
    QString storedPrinter() const { return core::Prefs().getString(QStringLiteral("receipt_printer_url")).value_or(QString()); }

    std::unique_ptr<FakePrintBackend> printers;
    QWidget* view = nullptr;
    QByteArray pdf;
    Pending<std::optional<ReceiptPrintResult>> result;
};

TEST_F(ReceiptPrintingTest, WithoutAnInstalledDefaultPrinterTheReceiptGoesThroughTheDialog) {
    // The empty entry is the case with nothing stored; the other names a printer that the fake
    // does not list.
    const QString stored[] = {QString(), QStringLiteral("Stampante_Dismessa")};
    for (const QString& url : stored) {
        SCOPED_TRACE(url.toStdString());
        if (url.isEmpty()) ReceiptPrintService::clearDefaultPrinter();
        else ReceiptPrintService::setDefaultPrinter(SystemPrinter{url, url, false});
        result.reset();
        // Jobs add up over both passes of the loop, so the new one is counted against the number
        // before it.
        const int before = int(printers->jobs().size());
        startPrint(view, std::nullopt);
        answerPrint();
        ASSERT_TRUE(result.value && *result.value);
        EXPECT_TRUE((*result.value)->success);
        EXPECT_TRUE((*result.value)->usedSystemDialog);
        ASSERT_EQ(printers->jobs().size(), before + 1);
        EXPECT_TRUE(printers->jobs().last().viaDialog);
        EXPECT_EQ(printers->jobs().last().jobName, QStringLiteral("Ricevuta sportiva"));
        EXPECT_EQ(storedPrinter(), url) << "a printer gone is not forgotten by itself";
    }
    // A listing that fails counts as no default printer.
    ReceiptPrintService::setDefaultPrinter(FakePrintBackend::office());
    // The office printer is stored, yet with no listing to find it in it is not offered as the
    // default. The diagnostic call is the one that carries the reason.
    printers->setListingFails(true);
    EXPECT_FALSE(ReceiptPrintService::getDefaultPrinter());
    EXPECT_EQ(ReceiptPrintService::listPrintersDiagnostic().error, QStringLiteral("il servizio di stampa non risponde"));
}

TEST_F(ReceiptPrintingTest, TheDefaultPrinterGetsTheReceiptItselfOrSaysItRefusedIt) {
    ReceiptPrintService::setDefaultPrinter(FakePrintBackend::office());
    startPrint(view, std::nullopt);
    // The loader may come and go between two looks at the window. One request counted on the path
    // is then accepted as proof that the fetch took place.
    EXPECT_TRUE(waitUntil([&] { return loaderShown(); }) || backend.count(QStringLiteral("GET"), kPdfPath) == 1);
    answerPrint();
    EXPECT_FALSE(loaderShown());
    ASSERT_TRUE(result.value && *result.value);
    EXPECT_TRUE((*result.value)->success);
    EXPECT_FALSE((*result.value)->usedSystemDialog);
    EXPECT_EQ(printers->dialogsShown(), 0);
    ASSERT_EQ(printers->jobs().size(), 1);
    const PrintJob& job = printers->jobs().first();
    EXPECT_EQ(job.printerUrl, FakePrintBackend::office().url);
    // The recorded job is checked twice: the PDF it was given for the receipt's own words, and the
    // file laid out for the printer for its page count.
    const QString text = pdfText(job.pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("2026/0042"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("EUR 45,00")));
    QFile laidOut(job.file);
    ASSERT_TRUE(laidOut.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdfPageCount(laidOut.readAll()), 1);

    // The same stored printer now refuses. The outcome is a failure with its own sentence, and the
    // choice stays stored, so one refusal does not cost the user the setting.
    printers->setRefusing(FakePrintBackend::office().url, true);
    result.reset();
    startPrint(view, std::nullopt);
    answerPrint();
    ASSERT_TRUE(result.value && *result.value);
    EXPECT_FALSE((*result.value)->success);
    EXPECT_EQ((*result.value)->error, QStringLiteral("La stampante predefinita ha rifiutato il lavoro."));
    EXPECT_EQ(storedPrinter(), FakePrintBackend::office().url);
}

TEST_F(ReceiptPrintingTest, AFailedFetchByIdFallsBackToTheLinkOrSaysSo) {
    // Takes away the good reply scripted in SetUp(), so that the fetch by id meets the 500.
    backend.clearScripts();
    backend.script(QStringLiteral("GET"), kPdfPath, fake::Reply::detail(500, QStringLiteral("errore")));
    const QString linkPath = QStringLiteral("/api/owner/ricevute/2026-0042.pdf");
    backend.script(QStringLiteral("GET"), linkPath, fake::Reply::text(pdf, 200, "application/pdf"));
    // The link is passed as a full address, while the backend scripts and counts requests by path
    // alone.
    startPrint(view, backend.baseUrl() + linkPath);
    // A failed fetch does not end the print when there is a link: the question still appears, and
    // only a yes leads to the download. That is why the count is 0 before answerPrint() and 1
    // after it.
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintYes")));
    EXPECT_FALSE(loaderShown()) << "the loader closed after the failed fetch";
    EXPECT_EQ(backend.count(QStringLiteral("GET"), linkPath), 0) << "the link is downloaded after the answer";
    answerPrint();
    EXPECT_EQ(backend.count(QStringLiteral("GET"), linkPath), 1);
    ASSERT_TRUE(result.value && *result.value);
    EXPECT_TRUE((*result.value)->success);
    EXPECT_TRUE(pdfText(printers->jobs().last().pdf).contains(QStringLiteral("2026/0042")));

    // No link: said, not silent.
    result.reset();
    // With neither a PDF nor a link there is nothing to ask about, so the test waits for the end
    // directly; answerPrint() would wait for a button that does not come.
    startPrint(view, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    ASSERT_TRUE(result.value && *result.value);
    EXPECT_EQ((*result.value)->error, QStringLiteral("Impossibile scaricare la ricevuta dal server."));
    EXPECT_EQ(shown(QStringLiteral("receiptPrintYes")), nullptr);
}

// A receipt that cannot be fetched says why (a time-out, a server out of
// reach, or the fixed sentence for any other failure), the words the
// caller's toast shows; nothing is asked or printed.
TEST_F(ReceiptPrintingTest, AFetchThatFailsSaysWhyInItsToastText) {
    // Each case pairs a scripted reply with the text expected for it; the sentence passed in is
    // the one for failures without words of their own.
    const QList<testsupport::ReadFailure> cases = testsupport::readFailures(QStringLiteral("Impossibile scaricare la ricevuta dal server."));
    for (const testsupport::ReadFailure& one : cases) {
        SCOPED_TRACE(one.name);
        backend.clearScripts();
        backend.script(QStringLiteral("GET"), kPdfPath, one.reply);
        result.reset();
        startPrint(view, std::nullopt);
        // This wait takes the test clock and moves it on, since one of the failures is a time-out.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return result.done; }));
        ASSERT_TRUE(result.value && *result.value);
        EXPECT_FALSE((*result.value)->success);
        EXPECT_EQ((*result.value)->error, one.text);
        EXPECT_EQ(shown(QStringLiteral("receiptPrintYes")), nullptr);
        EXPECT_TRUE(printers->jobs().isEmpty()) << "nothing printed";
    }
}

TEST_F(ReceiptPrintingTest, AViewGoneDuringTheFetchLeavesTheQuestionToItsWindow) {
    backend.clearScripts();
    // Holding the reply back keeps the fetch open, so the view can be deleted in the middle of it.
    backend.script(QStringLiteral("GET"), kPdfPath, fake::Reply::text(pdf, 200, "application/pdf").heldBack());
    startPrint(view, std::nullopt);
    // Without this wait the view might be deleted before the request went out, which would be a
    // different case.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), kPdfPath));
    delete view;  // the row that asked was rebuilt by a reload
    // The fixture's pointer is cleared because the widget is gone; the window itself stays and is
    // where the question must now appear.
    view = nullptr;
    backend.releaseHeld();
    answerPrint();
    ASSERT_TRUE(result.value && *result.value);
    EXPECT_TRUE((*result.value)->success);
    EXPECT_EQ(printers->jobs().size(), 1);
}

TEST_F(ReceiptPrintingTest, NoOrADismissedDialogPrintsNothing) {
    startPrint(view, std::nullopt);
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintNo")));
    press(QStringLiteral("receiptPrintNo"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    // A no gives no outcome at all, neither a success nor an error, so a caller can tell it from a
    // print that failed.
    EXPECT_FALSE(result.value && *result.value);
    // Here the user says yes and then dismisses the system dialog. Unlike a no, this does give an
    // outcome, with its own error text. The dialog is used because no default printer is stored.
    printers->setDialogAccepts(false);
    result.reset();
    startPrint(view, std::nullopt);
    answerPrint();
    ASSERT_TRUE(result.value && *result.value);
    EXPECT_EQ((*result.value)->error, QStringLiteral("Stampa annullata."));
    EXPECT_TRUE(printers->jobs().isEmpty());
}

// ---- the tile ----

class ReceiptPrinterTileTest : public ReceiptPrintingTest {
protected:
    // Gives the view its layout, so call it once per test: Qt does not replace a layout that a
    // widget already has. Another tile goes in through view->layout().
    ReceiptPrinterTile* showTile() {
        auto* tile = new ReceiptPrinterTile(view);
        view->setLayout(new QVBoxLayout());
        view->layout()->addWidget(tile);
        tile->show();
        // The tile reads its printer after it is built, so its texts and buttons are looked at
        // only when loading is over.
        EXPECT_TRUE(waitUntil([&] { return !tile->loading(); }));
        settle();
        return tile;
    }
    // Collects the visible rows anywhere in the window by their name prefix. An empty list is also
    // how the tests know that the sheet is closed.
    QList<QWidget*> sheetRows() const {
        QList<QWidget*> rows;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && w->objectName().startsWith(QStringLiteral("printerRow_"))) rows.append(w);
        return rows;
    }
    QString selectedRow() const {
        for (QWidget* w : sheetRows())
            if (w->property("selected").toBool()) return w->objectName();
        return QString();
    }
};

TEST_F(ReceiptPrinterTileTest, ChoosingChangingAndRemovingThePrinter) {
    // A printer that is stored but not installed reads as none chosen: the tile offers the choice
    // and no removal, while the preference itself stays as it was.
    ReceiptPrintService::setDefaultPrinter(SystemPrinter{QStringLiteral("Stampante_Dismessa"), QStringLiteral("Vecchia"), false});
    ReceiptPrinterTile* tile = showTile();
    EXPECT_EQ(shownText(QStringLiteral("receiptPrinterStatus")),
              QStringLiteral("Nessuna stampante predefinita: la prima ricevuta apre la finestra di stampa."));
    ASSERT_NE(shown(QStringLiteral("receiptPrinterChoose")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("receiptPrinterRemove")), nullptr);

    press(QStringLiteral("receiptPrinterChoose"));
    ASSERT_TRUE(waitUntil([&] { return sheetRows().size() == 2; }));
    EXPECT_TRUE(selectedRow().isEmpty()) << "the stored printer is not installed";
    shot(QStringLiteral("receipt-printer-sheet"));
    // "Annulla" changes nothing.
    press(QStringLiteral("receiptPrinterCancel"));
    ASSERT_TRUE(waitUntil([&] { return sheetRows().isEmpty(); }));
    EXPECT_EQ(storedPrinter(), QStringLiteral("Stampante_Dismessa"));

    press(QStringLiteral("receiptPrinterChoose"));
    ASSERT_TRUE(waitUntil([&] { return sheetRows().size() == 2; }));
    KitPressable* office = nullptr;
    for (QWidget* w : sheetRows())
        if (w->objectName() == QStringLiteral("printerRow_Ufficio")) office = qobject_cast<KitPressable*>(w);
    // Fails both when the row is missing and when it is not a KitPressable, since the cast gives
    // null for another type.
    ASSERT_TRUE(office);
    office->activate();
    // The tile takes up the choice some time after the row is activated, so the stored value and
    // the texts are read only once it holds a printer.
    ASSERT_TRUE(waitUntil([&] { return tile->printer().has_value(); }));
    settle();
    EXPECT_EQ(storedPrinter(), FakePrintBackend::office().url);
    EXPECT_EQ(shownText(QStringLiteral("receiptPrinterStatus")), QStringLiteral("Predefinita: Ufficio"));
    ASSERT_NE(shown(QStringLiteral("receiptPrinterRemove")), nullptr);
    ASSERT_NE(shown(QStringLiteral("receiptPrinterChange")), nullptr);
    shot(QStringLiteral("receipt-printer-tile"));

    press(QStringLiteral("receiptPrinterChange"));
    ASSERT_TRUE(waitUntil([&] { return sheetRows().size() == 2; }));
    EXPECT_EQ(selectedRow(), QStringLiteral("printerRow_Ufficio"));
    press(QStringLiteral("receiptPrinterCancel"));
    ASSERT_TRUE(waitUntil([&] { return sheetRows().isEmpty(); }));

    // Removal takes effect within the press: the tile and the preference are both checked with no
    // wait in between.
    press(QStringLiteral("receiptPrinterRemove"));
    EXPECT_FALSE(tile->printer());
    EXPECT_TRUE(storedPrinter().isEmpty());
    ASSERT_NE(shown(QStringLiteral("receiptPrinterChoose")), nullptr);
}

// A page that rebuilds while the sheet is open (its data arrived) replaces
// the tile: the choice is still kept and the new tile shows it.
TEST_F(ReceiptPrinterTileTest, AChoiceMadeWhileThePageRebuiltIsKeptAndShownOnTheNewTile) {
    // A QPointer, so the pointer becomes null by itself when the tile is deleted.
    QPointer<ReceiptPrinterTile> first = showTile();
    press(QStringLiteral("receiptPrinterChoose"));
    ASSERT_TRUE(waitUntil([&] { return sheetRows().size() == 2; }));
    auto* rebuilt = new ReceiptPrinterTile(view);
    view->layout()->addWidget(rebuilt);
    rebuilt->show();
    // The new tile finishes loading while no printer is stored. It can therefore show the later
    // choice only by being told of it, not by having read it at the start.
    ASSERT_TRUE(waitUntil([&] { return !rebuilt->loading(); }));
    // The tile that opened the sheet goes while the sheet is still open; the row is activated only
    // after this.
    delete first.data();
    KitPressable* office = nullptr;
    for (QWidget* w : sheetRows())
        if (w->objectName() == QStringLiteral("printerRow_Ufficio")) office = qobject_cast<KitPressable*>(w);
    ASSERT_TRUE(office);
    office->activate();
    ASSERT_TRUE(waitUntil([&] { return rebuilt->printer().has_value(); }));
    EXPECT_EQ(storedPrinter(), FakePrintBackend::office().url);
    EXPECT_EQ(shownText(QStringLiteral("receiptPrinterStatus")), QStringLiteral("Predefinita: Ufficio"));
}

TEST_F(ReceiptPrinterTileTest, NoPrintersOrAFailedListingIsSaidAndChangesNothing) {
    showTile();
    // Set after showTile(), so the tile itself loaded from a working listing and only the opening
    // of the sheet meets the failure.
    printers->setListingFails(true);
    press(QStringLiteral("receiptPrinterChoose"));
    ASSERT_TRUE(waitToast(QStringLiteral("Enumerazione stampanti fallita: il servizio di stampa non risponde")));
    printers->setListingFails(false);
    // An empty listing is not a failed one and has its own message. The wait below looks at the
    // start of the toast, so the earlier toast cannot satisfy it.
    printers->setPrinters({});
    press(QStringLiteral("receiptPrinterChoose"));
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Nessuna stampante trovata")); }));
    EXPECT_TRUE(sheetRows().isEmpty());
    EXPECT_TRUE(storedPrinter().isEmpty());
}

}  // namespace
}  // namespace testsupport
