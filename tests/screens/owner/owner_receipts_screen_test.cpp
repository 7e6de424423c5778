// The receipts archive over the demo backend as the front desk uses it:
// two years of receipts filtered by year, month and range, deleting (a
// Stripe receipt refused at once, a refusal of the backend said and the list
// kept), a failed load with "Riprova"; and the receipt preview: the
// black-and-white version made once off the UI thread, saving without
// replacing, printing through the default printer or the dialog.

#include "screens/owner/owner_receipts_screen.h"

#include "core/provider_container.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"
#include "support/fake_backend.h"
#include "support/fake_print_backend.h"
#include "support/pdf_text.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/receipt_preview.h"
#include "widgets/receipt_print_service.h"

#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace testsupport {
namespace {

// Holds what the tests below share: a column layout on the window, which takes the screen or
// preview under test, and a fake print backend that records jobs. The archive tests go through
// openArchive and then compare what the screen shows with counts worked out from its full list of
// receipts.
class OwnerReceiptsTest : public AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // the lines below would go on with a window that may not have been made.
        if (HasFatalFailure()) return;
        // The default printer is set through static calls, outside the fixture's members, so it is
        // cleared both here and in TearDown. The print test counts on starting without one.
        ReceiptPrintService::clearDefaultPrinter();
        printers = std::make_unique<FakePrintBackend>(freshDir(QStringLiteral("archive-print")));
        // The window is the layout's parent and owns it, so the raw pointer is never deleted here.
        column = new QVBoxLayout(window.get());
    }
    void TearDown() override {
        ReceiptPrintService::clearDefaultPrinter();
        // The window goes before the fake printers, so no page is left open over a print backend
        // that has been destroyed.
        closeWindow();
        printers.reset();
        AccountSheetsTest::TearDown();
    }
    // Returns once loading() is false, which holds after a failed load as well as a good one, so
    // callers check error() themselves. It uses EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    OwnerReceiptsScreen* openArchive(const QString& user) {
        EXPECT_TRUE(session->signIn(user));
        auto* screen = new OwnerReceiptsScreen(c());
        column->addWidget(screen);
        EXPECT_TRUE(waitUntil([&] { return !screen->loading(); }));
        settle();
        return screen;
    }
    // Counts over receipts(), the full list, so the expected number does not depend on the filter
    // being tested. A month of 0 takes the whole year, and receipts that are not filterable() are
    // left out.
    int countIn(const OwnerReceiptsScreen& s, int year, int month = 0) const {
        int n = 0;
        for (const ArchiveReceipt& r : s.receipts())
            if (r.filterable() && r.localDate.year() == year && (month == 0 || r.localDate.month() == month)) ++n;
        return n;
    }
    // The index is into the shown rows, the numbering _onRowLongPress is given, and it holds only
    // while the filter and the list stay the same. The first match wins; -1 means none.
    int rowOf(const OwnerReceiptsScreen& s, const QString& source) const {
        const QList<ArchiveReceipt> shown = s.shownReceipts();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].source == source) return i;
        return -1;
    }

    std::unique_ptr<FakePrintBackend> printers;
    QVBoxLayout* column = nullptr;
};

TEST_F(OwnerReceiptsTest, TheDeskFiltersTwoYearsOfReceiptsByYearMonthAndRange) {
    OwnerReceiptsScreen* s = openArchive(QStringLiteral("demo.staff"));
    ASSERT_FALSE(s->error());
    const int all = int(s->receipts().size());
    ASSERT_GT(all, 200);
    EXPECT_EQ(s->countText(), receiptCountLabel(all));
    // With no filter the receipts that are not filterable() have rows too, so the model must match
    // the full list.
    EXPECT_EQ(s->listView()->model()->rowCount(), all);
    const QList<int> years = availableYears(s->receipts());
    // years[1] names the chip and gives the expected counts below, so a single year has to stop
    // the test here.
    ASSERT_GE(years.size(), 2);
    ASSERT_NE(shown<QWidget>(QStringLiteral("receiptsChipYear%1").arg(years[1])), nullptr);
    shot(QStringLiteral("receipts-archive-all"));

    // A year through its chip, then a month, then the year's chip again clears it.
    press(QStringLiteral("receiptsChipYear%1").arg(years[1]));
    EXPECT_EQ(s->countText(), receiptCountLabel(countIn(*s, years[1])));
    ASSERT_NE(shown<QWidget>(QStringLiteral("receiptsChipMonth3")), nullptr);
    press(QStringLiteral("receiptsChipMonth3"));
    EXPECT_EQ(s->countText(), receiptCountLabel(countIn(*s, years[1], 3)));
    // The count alone could match with the wrong rows, so each row's month is checked too.
    for (const ArchiveReceipt& r : s->shownReceipts()) EXPECT_EQ(r.localDate.month(), 3);
    shot(QStringLiteral("receipts-archive-month"));
    press(QStringLiteral("receiptsChipYear%1").arg(years[1]));
    // The full count shows that switching the year off dropped March with it.
    EXPECT_EQ(s->countText(), receiptCountLabel(all));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("receiptsChipAll"))->property("selected").toBool());

    // A range: the chip shows it; a day without receipts says so.
    const QDate day = s->receipts().first().localDate;
    // Both ends of a range are included: the same day twice still finds that day's receipt.
    s->setRange(day, day);
    EXPECT_EQ(s->countText(), QStringLiteral("1 ricevuta"));
    EXPECT_FALSE(s->filter().year);
    // This relies on the demo data having nothing on the day after its first listed receipt.
    s->setRange(day.addDays(1), day.addDays(1));
    EXPECT_EQ(s->countText(), QStringLiteral("0 ricevute"));
    EXPECT_EQ(shownText(QStringLiteral("receiptsEmpty")), QStringLiteral("Nessuna ricevuta nel periodo selezionato."));
    press(QStringLiteral("receiptsChipAll"));
    EXPECT_EQ(s->countText(), receiptCountLabel(all));
}

TEST_F(OwnerReceiptsTest, DeletingAskssFirstAndARefusalKeepsTheListAndSaysWhy) {
    OwnerReceiptsScreen* s = openArchive(QStringLiteral("demo.owner"));
    const int all = int(s->receipts().size());
    // Stripe: only the toast.
    s->_onRowLongPress(rowOf(*s, QStringLiteral("stripe")));
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Le ricevute Stripe non possono essere eliminate.")); }));
    // The toast is already up, so a missing confirm button means the refusal came without asking.
    EXPECT_EQ(shown(QStringLiteral("receiptDeleteConfirm")), nullptr);

    // The index stays good through the loop because a refused deletion leaves the list as it was.
    const int row = rowOf(*s, QStringLiteral("manual"));
    const QString id = s->shownReceipts()[row].id;
    const QString path = QStringLiteral("/api/owner/receipts/") + id;
    struct Refusal {
        fake::Reply reply;
        QString toast;
    };
    // A 400 with a detail is shown in the backend's own words. A plain-text 500 and a dropped
    // connection both give the general sentence, so "oops" never reaches the toast.
    const Refusal refusals[] = {{fake::Reply::detail(400, QStringLiteral("Ricevuta già trasmessa all'AdE")), QStringLiteral("Ricevuta già trasmessa all'AdE")},
                                {fake::Reply::text("oops", 500), QStringLiteral("Impossibile eliminare la ricevuta.")},
                                {fake::Reply::dropped(), QStringLiteral("Impossibile eliminare la ricevuta.")}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.toast.toStdString());
        // The script answers one request only, so after the loop the last deletion gets the
        // backend's normal reply.
        backend.script(QStringLiteral("DELETE"), path, r.reply, 1);
        s->_onRowLongPress(row);
        ASSERT_TRUE(waitShown(QStringLiteral("receiptDeleteConfirm")));
        press(QStringLiteral("receiptDeleteConfirm"));
        ASSERT_TRUE(waitToast(r.toast));
        EXPECT_EQ(s->receipts().size(), all) << "the row stays";
    }
    s->_onRowLongPress(row);
    ASSERT_TRUE(waitShown(QStringLiteral("receiptDeleteConfirm")));
    shot(QStringLiteral("receipts-archive-delete"));
    press(QStringLiteral("receiptDeleteConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Ricevuta eliminata.")));
    EXPECT_EQ(s->receipts().size(), all - 1);
    // The backend forgot it too.
    EXPECT_EQ(testsupport::run(c().read(ownerServiceProvider)->getReceipts()).size(), all - 1);
}

TEST_F(OwnerReceiptsTest, AFailedLoadOffersRiprova) {
    // Scripted before the screen exists, since it loads as it opens, and for one request, so the
    // retry gets the demo data. The detail is not shown: a fixed sentence is expected.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/receipts"), fake::Reply::detail(500, QStringLiteral("giù")), 1);
    OwnerReceiptsScreen* s = openArchive(QStringLiteral("demo.staff"));
    EXPECT_EQ(s->error(), QStringLiteral("Impossibile caricare le ricevute."));
    EXPECT_EQ(shownText(QStringLiteral("receiptsError")), QStringLiteral("Impossibile caricare le ricevute."));
    press(QStringLiteral("receiptsRetry"));
    // loading() is also false in the failed state before the retry starts, so the list must have
    // filled as well.
    ASSERT_TRUE(waitUntil([&] { return !s->loading() && !s->receipts().isEmpty(); }));
    EXPECT_FALSE(s->error());
}

// ---- the preview ----

TEST_F(OwnerReceiptsTest, ThePreviewConvertsOnceSavesWithoutReplacingAndPrints) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    const QList<QJsonObject> rows = testsupport::run(c().read(ownerServiceProvider)->getReceipts());
    ASSERT_FALSE(rows.isEmpty());
    QJsonObject noCode;
    // There is no break, so the last receipt without a receipt_code is the one used.
    for (const QJsonObject& r : rows)
        if (!r.contains("receipt_code")) noCode = r;
    ASSERT_FALSE(noCode.isEmpty());
    const QByteArray pdf = testsupport::run(c().read(ownerServiceProvider)->getReceiptPdfBytes(noCode.value("id").toString())).bytes;
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    auto* page = new ReceiptPreviewPage(pdf, noCode.value("client_name").toString(), QStringLiteral("Ricevuta sportiva"));
    column->addWidget(page);
    ASSERT_TRUE(waitUntil([&] { return page->pagesShown() == 1; }));
    shot(QStringLiteral("receipt-preview-colour"));

    // Black and white: made once, page by page, grey.
    page->_toggleBw();
    // The toggle returns before the conversion is done, so the test has to wait for the page to
    // stop being busy.
    EXPECT_TRUE(page->busy());
    ASSERT_TRUE(waitUntil([&] { return page->blackAndWhite() && !page->busy(); }));
    EXPECT_EQ(pdfPageCount(page->activeBytes()), 1);
    // From here the switch takes effect at once in both directions, with no waiting, because the
    // converted version is kept; conversions() stays at 1.
    page->_toggleBw();
    EXPECT_FALSE(page->blackAndWhite());
    page->_toggleBw();
    EXPECT_TRUE(page->blackAndWhite());
    EXPECT_EQ(page->conversions(), 1);
    EXPECT_EQ(page->fileName(), QStringLiteral("Ricevuta_sportiva_bw.pdf"));
    ASSERT_TRUE(waitUntil([&] { return page->pagesShown() == 1; }));
    shot(QStringLiteral("receipt-preview-bw"));

    // Saved twice: the second never replaces the first.
    QTemporaryDir downloads;
    // Set before the first save, so that the files land in an empty folder and the first one gets
    // the plain name.
    qputenv("XDG_DOWNLOAD_DIR", downloads.path().toUtf8());
    page->_toggleBw();  // back to colour
    QStringList saved;
    for (int i = 0; i < 2; ++i) {
        page->_save();
        ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("PDF salvato: ")) && !saved.contains(toastText()); }));
        // "PDF salvato: " is 13 characters long, so what remains is the path of the file.
        saved << toastText().mid(13);
    }
    qunsetenv("XDG_DOWNLOAD_DIR");
    EXPECT_EQ(QFileInfo(saved[0]).fileName(), QStringLiteral("Ricevuta_sportiva.pdf"));
    EXPECT_EQ(QFileInfo(saved[1]).fileName(), QStringLiteral("Ricevuta_sportiva (2).pdf"));
    QFile first(saved[0]);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // Read after the second save: the first file still holds the original colour bytes, neither
    // replaced nor re-encoded.
    EXPECT_EQ(first.readAll(), pdf);

    // Print: no default printer yet, "No, stampa ora" goes to the dialog.
    page->_print();
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrinterPromptNo")));
    press(QStringLiteral("receiptPrinterPromptNo"));
    ASSERT_TRUE(waitUntil([&] { return printers->jobs().size() == 1; }));
    EXPECT_TRUE(printers->jobs()[0].viaDialog);
    // Looks for the client's name in the text of the printed PDF, to show that this receipt was
    // the one sent.
    EXPECT_TRUE(pdfText(printers->jobs()[0].pdf).contains(noCode.value("client_name").toString()));
    // A refusing default printer is said.
    ReceiptPrintService::setDefaultPrinter(FakePrintBackend::office());
    // The refusal is tied to the printer's url. With a default printer set, _print goes to it
    // without the earlier question.
    printers->setRefusing(FakePrintBackend::office().url, true);
    page->_print();
    ASSERT_TRUE(waitToast(QStringLiteral("Stampa: La stampante predefinita ha rifiutato il lavoro.")));
}

TEST(ReceiptPreviewNames, UnsafeRunsBecomeOneUnderscore) {
    // The space and the slash are apart, so each gives its own underscore.
    EXPECT_EQ(receiptPdfFileName(QStringLiteral("Ricevuta 12/2026"), false), QStringLiteral("Ricevuta_12_2026.pdf"));
    // Two spaces become one underscore, and so do the seven characters between a and b. The true
    // adds _bw before the extension.
    EXPECT_EQ(receiptPdfFileName(QStringLiteral("Ricevuta  a:*?\"<>|b"), true), QStringLiteral("Ricevuta_a_b_bw.pdf"));
    EXPECT_EQ(receiptPdfFileName(QStringLiteral("Ricevuta sportiva"), false), QStringLiteral("Ricevuta_sportiva.pdf"));
}

}  // namespace
}  // namespace testsupport
