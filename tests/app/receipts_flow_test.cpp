// The desk's receipts in the whole program, as demo.staff uses them on the
// demo backend: "Impostazioni" → "Gestione" sets this desk's receipt
// printer, "Ricevute" opens the archive, a year and a month filter it, a
// receipt opens in the preview, turns black and white, is saved and printed
// on the chosen printer. With MOVARA_SCREENSHOT_DIR set each step is kept as
// a picture (scripts/screenshot-receipts, at 1440x900 and 1000x700).

#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "gym_app.h"
#include "screens/receipts/owner_receipts_screen.h"
#include "app_flow_fixture.h"
#include "support/fake_print_backend.h"
#include "support/pdf_text.h"
#include "support/program_theme.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/receipts/receipt_preview.h"
#include "widgets/receipts/receipt_print_service.h"
#include "widgets/receipts/receipt_printer_tile.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace receipts_flow_test {

class ReceiptsFlowTest : public testsupport::AppFlowTest {
protected:
    void SetUp() override {
        AppFlowTest::SetUp();
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        ReceiptPrintService::clearDefaultPrinter();
        printers = std::make_unique<testsupport::FakePrintBackend>(testsupport::freshDir(QStringLiteral("flow-print")));
    }
    void TearDown() override {
        closeApp();
        ReceiptPrintService::clearDefaultPrinter();
        printers.reset();
        AppFlowTest::TearDown();
    }

    std::unique_ptr<testsupport::FakePrintBackend> printers;
};

TEST_F(ReceiptsFlowTest, TheDeskSetsItsPrinterFiltersTheArchiveAndPrintsAReceiptInBlackAndWhite) {
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    // The window's size: 1440x900, or the pictures' (scripts/screenshot-receipts: 1000x700 too).
    const QStringList asked = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
    const QSize size = asked.size() == 2 ? QSize(asked[0].toInt(), asked[1].toInt()) : QSize(1440, 900);
    {
        ASSERT_TRUE(openAppAs(QStringLiteral("demo.staff"), size, [](const QString& at) { return at.startsWith(QStringLiteral("/staff/")); }));

        // "Impostazioni" → "Gestione": the printer of this desk.
        // (The page rebuilds as its data arrives: the tile is looked up afresh each time.)
        app->router()->go(QStringLiteral("/staff/settings"));
        QPointer<ReceiptPrinterTile> tile = waitShown<ReceiptPrinterTile>(QStringLiteral("receiptPrinterTile"));
        ASSERT_TRUE(tile);
        ASSERT_TRUE(until([&] { return !tile || !tile->loading(); }));
        press(QStringLiteral("receiptPrinterChoose"));
        auto* office = waitShown<KitPressable>(QStringLiteral("printerRow_Ufficio"));
        ASSERT_TRUE(office);
        keep(QStringLiteral("receipts-printer-sheet"));
        office->activate();
        ASSERT_TRUE(until([&] {
            tile = shown<ReceiptPrinterTile>(QStringLiteral("receiptPrinterTile"));
            return tile && tile->printer().has_value();
        }));
        keep(QStringLiteral("receipts-settings-printer"));

        // "Ricevute": the archive, a year, a month.
        press(QStringLiteral("staffSettingsReceipts"));
        auto* archive = waitShown<OwnerReceiptsScreen>(QStringLiteral("ownerReceiptsScreen"));
        ASSERT_TRUE(archive);
        ASSERT_TRUE(until([&] { return !archive->loading() && !archive->receipts().isEmpty(); }));
        keep(QStringLiteral("receipts-archive"));
        const int year = availableYears(archive->receipts()).value(1);
        press(QStringLiteral("receiptsChipYear%1").arg(year));
        press(QStringLiteral("receiptsChipMonth3"));
        ASSERT_FALSE(archive->shownReceipts().isEmpty());
        for (const ArchiveReceipt& r : archive->shownReceipts()) EXPECT_EQ(r.localDate.month(), 3);
        keep(QStringLiteral("receipts-archive-march"));

        // A receipt opens in the preview, turns black and white, is saved and printed.
        const ArchiveReceipt first = archive->shownReceipts().first();
        QListView* list = archive->listView();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        auto* preview = waitShown<ReceiptPreviewPage>(QStringLiteral("receiptPreview"));
        ASSERT_TRUE(preview);
        ASSERT_TRUE(until([&] { return preview->pagesShown() == 1; }));
        keep(QStringLiteral("receipts-preview"));
        press(QStringLiteral("receiptPreviewBw"));
        ASSERT_TRUE(until([&] { return preview->blackAndWhite() && !preview->busy() && preview->pagesShown() == 1; }));
        keep(QStringLiteral("receipts-preview-bw"));
        QTemporaryDir downloads;
        const testsupport::ScopedDownloadsFolder downloadsHere(downloads.path());
        press(QStringLiteral("receiptPreviewSave"));
        ASSERT_TRUE(until([&] { return testsupport::shownToastText().startsWith(QStringLiteral("PDF salvato: ")); }));
        EXPECT_TRUE(testsupport::shownToastText().endsWith(preview->fileName())) << testsupport::shownToastText().toStdString();
        const int jobs = int(printers->jobs().size());
        press(QStringLiteral("receiptPreviewPrint"));
        ASSERT_TRUE(until([&] { return printers->jobs().size() == jobs + 1; }));
        EXPECT_EQ(printers->jobs().last().printerUrl, testsupport::FakePrintBackend::office().url);
        EXPECT_TRUE(printers->jobs().last().jobName.endsWith(QStringLiteral("_bw")));
        EXPECT_EQ(testsupport::pdfPageCount(printers->jobs().last().pdf), 1);
        EXPECT_FALSE(first.id.isEmpty());
    }
}

}  // namespace receipts_flow_test
