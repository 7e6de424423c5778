// The meal scanner with a camera of the test's making: codes drawn at test
// time (EAN from ZXing's writer, QR from libqrencode) are read from the
// frames, confirmed or rescanned; photos are taken or picked; the page
// without a camera reads a code from a picture file.

#include "widgets/media/camera_scanner.h"

#include "core/navigator_key.h"
#include "core/router.h"
#include "widgets/overlay_fixture.h"
#include "support/fake_camera.h"
#include "support/test_util.h"
#include "utils/barcode_reader.h"
#include "widgets/app_button.h"
#include "widgets/file_pickers.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using platform::CameraInfo;
using testsupport::FakeCamera;
using testsupport::waitUntil;

TEST(BarcodeReading, CodesDrawnAtTestTimeReadBackAndOnlyProductCodesPass) {
    // The last digit of an EAN is a check digit: here 28 + 3 x 25 = 103, and 7 brings it to 110. A
    // reader rejects a wrong one, so a changed number needs its own.
    const auto ean = readBarcodes(testsupport::linearBarcodeImage(QStringLiteral("8001234567897")));
    ASSERT_EQ(ean.size(), 1);
    EXPECT_EQ(ean[0].text, QStringLiteral("8001234567897"));
    EXPECT_EQ(ean[0].format, QStringLiteral("EAN-13"));
    const auto qr = readBarcodes(testsupport::qrCodeImage(QStringLiteral("https://movara.fit/p/42?x=é")));
    ASSERT_EQ(qr.size(), 1);
    EXPECT_EQ(qr[0].text, QStringLiteral("https://movara.fit/p/42?x=é"));
    EXPECT_EQ(qr[0].format, QStringLiteral("QRCode"));
    EXPECT_TRUE(readBarcodes(QImage()).isEmpty());

    // The length limits are tried from both sides: 7 fails, 8 passes, 14 passes, 15 fails. The
    // 14-digit row would need 1 as its check digit, so that digit plays no part here. The last row
    // has nine Arabic-Indic digits, a fitting length that fails because they are not 0 to 9,
    // though QChar::isDigit() would accept them.
    struct Case {
        const char* text;
        bool product;
    } cases[] = {{"8001234567897", true}, {"96385074", true},      {"12345678901234", true}, {"1234567", false},
                 {"123456789012345", false}, {"80012345A7893", false}, {"", false},      {"٣٤٥٦٧٨٩٠١", false}};
    for (const Case& c : cases) EXPECT_EQ(isProductBarcode(QString::fromUtf8(c.text)), c.product) << c.text;
}

// Puts a navigator into the overlay window and swaps the camera and the file dialog for answers
// held in members. A test sets those members, calls open(), then drives the page by clicks and
// frames; the scan's outcome arrives in result.
class ScannerTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        window->resize(1000, 700);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, window.get());
        column->addWidget(navigator);
        // A page beneath the scanner, so that closing the scanner has somewhere to return to.
        navigator->pushPage(new QLabel(QStringLiteral("Diario pasti")));
        globalNavigatorKey().attach(navigator);
        // Runs each time a backend is wanted and uses the camera list as it is then, so a test
        // without cameras has to clear the list before open(). The caller owns the backend; camera
        // is a borrowed pointer to the newest one and must not be used once that one is released.
        platform::setCameraBackendFactoryForTesting([this] {
            auto cam = std::make_unique<FakeCamera>(cameras, log);
            camera = cam.get();
            return cam;
        });
        // pickAnswer is read when the dialog is asked for, so it has to be set before the click.
        // An empty list stands for a cancelled dialog.
        setFileDialogForTesting([this](const FileDialogRequest&) { return pickAnswer; });
        settle();
    }
    void TearDown() override {
        // Both hooks capture this fixture and would outlive it, so they are emptied here. The
        // navigator is detached while it still exists, before the base class takes its turn.
        platform::setCameraBackendFactoryForTesting({});
        setFileDialogForTesting({});
        globalNavigatorKey().detach(navigator);
        OverlayWindowTest::TearDown();
    }
    LiveScannerPage* open() {
        testsupport::start(CameraScannerModal::show(window.get()), result);
        settle();
        // Null when the top page is not a scanner, which is why the tests assert the page before
        // using it.
        return qobject_cast<LiveScannerPage*>(navigator->topPage());
    }
    // A frame with the code, after the reader's pause.
    void show(const QImage& frame) {
        // Usable only after open(): until the factory has run, camera is null.
        clock.advance(200);
        camera->feed(frame);
        settle();
    }
    // Gives an empty string when no sheet is open, so a test can poll it without checking for the
    // label first.
    QString offeredCode() {
        auto* label = find<QLabel>(QStringLiteral("scannerCode"));
        return label ? label->text() : QString();
    }
    QString savedFile(const QImage& image, const char* name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // save() picks the format from the suffix, so the name needs one. The tests use PNG, which
        // loses nothing; the file goes with the temporary directory.
        image.save(path);
        return path;
    }
    QList<CameraInfo> cameras{{QStringLiteral("back"), QStringLiteral("Posteriore"), false},
                              {QStringLiteral("front"), QStringLiteral("Frontale"), true}};
    // Shared with the backends so that the events outlast them: a close is still in the log after
    // its camera has been destroyed, and one list shows the order across several cameras.
    std::shared_ptr<FakeCamera::Log> log = std::make_shared<FakeCamera::Log>();
    FakeCamera* camera = nullptr;
    core::Navigator* navigator = nullptr;
    // Two layers of optional: the outer one is filled when the task delivers, the inner one is
    // empty when the user left without a scan. Hence the tests check both before reading.
    testsupport::Pending<std::optional<ScanResult>> result;
    QStringList pickAnswer;
    QTemporaryDir dir;
};

TEST_F(ScannerTest, AProductCodeIsOfferedOnceConfirmedAndReturned) {
    LiveScannerPage* page = open();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->barcodeMode());
    EXPECT_TRUE(page->detectorRunning());
    EXPECT_EQ(log->events, (QStringList{"open:back"}));
    EXPECT_EQ(labelText(QStringLiteral("scannerTitle")), QStringLiteral("Scansiona Codice"));

    // A QR code and a 7-digit code open nothing.
    show(testsupport::qrCodeImage(QStringLiteral("https://movara.fit/p/42")));
    // Code128 takes digits of any number, so the picture is readable and the code is turned down
    // for its 7 digits, not for a failed read.
    show(testsupport::linearBarcodeImage(QStringLiteral("1234567"), QStringLiteral("Code128")));
    EXPECT_TRUE(offeredCode().isEmpty());
    EXPECT_TRUE(page->detectorRunning());

    // An EAN-13: the reader stops and the sheet offers it.
    show(testsupport::linearBarcodeImage(QStringLiteral("8001234567897")));
    ASSERT_TRUE(waitUntil([&] { return !offeredCode().isEmpty(); }));
    EXPECT_EQ(offeredCode(), QStringLiteral("8001234567897"));
    // While the sheet is up the reader is off and the camera closed, so no further frame can
    // replace the code being confirmed.
    EXPECT_FALSE(page->detectorRunning());
    EXPECT_EQ(log->events.last(), QStringLiteral("close"));

    // "Riscansiona": the reader starts again and the same code is offered again.
    clickOn(find<QWidget>(QStringLiteral("scannerRescan")));
    ASSERT_TRUE(waitUntil([&] { return page->detectorRunning(); }));
    // Rescanning forgets the last code; the same number can then be offered a second time, as the
    // next frame shows.
    EXPECT_FALSE(page->lastCode());
    settle();
    show(testsupport::linearBarcodeImage(QStringLiteral("8001234567897")));
    ASSERT_TRUE(waitUntil([&] { return !offeredCode().isEmpty(); }));

    clickOn(find<QWidget>(QStringLiteral("scannerConfirmButton")));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    ASSERT_TRUE(result.value && *result.value);
    const ScanResult scan = **result.value;
    EXPECT_EQ(scan.type, QStringLiteral("barcode"));
    EXPECT_EQ(scan.barcode, QStringLiteral("8001234567897"));
    // A barcode result carries no picture, and a photo result no barcode: a user of ScanResult can
    // tell them apart by type.
    EXPECT_FALSE(scan.imageBytes);
    EXPECT_EQ(log->events.last(), QStringLiteral("close"));  // the camera is released
}

TEST_F(ScannerTest, TheSameCodeIsOfferedOnceWhileTheSheetIsOpenAndAnEan8Passes) {
    LiveScannerPage* page = open();
    ASSERT_TRUE(page);
    // Handed straight to the page, past camera and decoder, so that the second call can arrive
    // while the sheet is open, when real frames no longer would.
    page->onBarcodeDetected({{QStringLiteral("96385074"), QStringLiteral("EAN-8")}});
    settle();
    ASSERT_TRUE(waitUntil([&] { return offeredCode() == QStringLiteral("96385074"); }));
    // Compared with itself rather than with 1, so the check is that the repeat adds no sheet,
    // however many widgets bear the name.
    const int sheets = int(window->findChildren<QWidget*>(QStringLiteral("scannerConfirm")).size());
    page->onBarcodeDetected({{QStringLiteral("96385074"), QStringLiteral("EAN-8")}});
    settle();
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("scannerConfirm")).size(), sheets);
    // The close control gives no result.
    clickOn(find<QWidget>(QStringLiteral("scannerRescan")));
    settle();
    clickOn(find<QWidget>(QStringLiteral("scannerClose")));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    // Closing still finishes the task, so done is true while the scan is absent. A caller waiting
    // on the scanner is not left hanging.
    EXPECT_FALSE(result.value && *result.value);
}

TEST_F(ScannerTest, PhotoModeTakesAPictureAndSwitchingReleasesTheCameraFirst) {
    LiveScannerPage* page = open();
    ASSERT_TRUE(page);
    clickOn(find<QWidget>(QStringLiteral("scannerModePhoto")));
    settle();
    EXPECT_FALSE(page->barcodeMode());
    EXPECT_EQ(labelText(QStringLiteral("scannerTitle")), QStringLiteral("Scansiona Pasto"));
    // The close stands between the two opens: the reader's camera is given back before the photo
    // mode asks for the same device.
    EXPECT_EQ(log->events, (QStringList{"open:back", "close", "open:back"}));

    // The shutter does nothing before a picture arrives.
    clickOn(find<QWidget>(QStringLiteral("scannerShutter")));
    settle();
    EXPECT_FALSE(result.done);
    // A press that takes nothing must not leave the page busy, or the later presses would be
    // ignored.
    EXPECT_FALSE(page->isBusy());

    // Flip to the front camera and back to barcode mode: the photo camera goes before the reader starts.
    clickOn(find<QWidget>(QStringLiteral("scannerFlipCamera")));
    settle();
    EXPECT_TRUE(page->usesFrontCamera());
    // The first three events were checked above, so mid(3) holds what the flip added, and mid(5)
    // further down what the next switch added.
    EXPECT_EQ(log->events.mid(3), (QStringList{"close", "open:front"}));
    clickOn(find<QWidget>(QStringLiteral("scannerModeBarcode")));
    settle();
    // The reader opens the back camera although the front one was in use: the flip does not carry
    // over to barcode mode.
    EXPECT_EQ(log->events.mid(5), (QStringList{"close", "open:back"}));
    clickOn(find<QWidget>(QStringLiteral("scannerModePhoto")));
    settle();

    // A failed capture leaves the page usable; a good one returns the bytes.
    QImage meal(640, 480, QImage::Format_RGB32);
    meal.fill(QColor(0xC0, 0x70, 0x30));
    camera->feed(meal);
    // The picture has already arrived, so the shutter is live and it is the capture itself that
    // fails. The second press, on the same camera, proves that the failure was not final.
    camera->failCapture = true;
    clickOn(find<QWidget>(QStringLiteral("scannerShutter")));
    settle();
    EXPECT_FALSE(result.done);
    EXPECT_FALSE(page->isBusy());
    camera->failCapture = false;
    clickOn(find<QWidget>(QStringLiteral("scannerShutter")));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    ASSERT_TRUE(result.value && *result.value);
    EXPECT_EQ((*result.value)->type, QStringLiteral("photo"));
    EXPECT_FALSE((*result.value)->barcode);
    ASSERT_TRUE((*result.value)->imageBytes);
    // Decoding the bytes shows that they are a whole picture, and 640 x 480 that one below the
    // width limit keeps its size.
    EXPECT_EQ(QImage::fromData(*(*result.value)->imageBytes).size(), QSize(640, 480));
}

TEST_F(ScannerTest, WithoutACameraThePageSaysSoAndReadsTheCodeFromAPicture) {
    cameras.clear();
    LiveScannerPage* page = open();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->noCamera());
    ASSERT_TRUE(find<QWidget>(QStringLiteral("scannerNoCamera")));
    EXPECT_TRUE(labelText(QStringLiteral("scannerNotice")).contains(QStringLiteral("non ha una fotocamera")));

    // A picture with only a QR code: said so, nothing offered.
    pickAnswer = {savedFile(testsupport::qrCodeImage(QStringLiteral("MOVARA-42")), "qr.png")};
    clickOn(find<QWidget>(QStringLiteral("scannerFromFile")));
    settle();
    EXPECT_TRUE(offeredCode().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return labelText(QStringLiteral("scannerNotice")).startsWith(QStringLiteral("Nessun codice a barre")); }))
        << labelText(QStringLiteral("scannerNotice")).toStdString();

    pickAnswer = {savedFile(testsupport::linearBarcodeImage(QStringLiteral("036000291452"), QStringLiteral("UPC-A")), "label.png")};
    clickOn(find<QWidget>(QStringLiteral("scannerFromFile")));
    ASSERT_TRUE(waitUntil([&] { return !offeredCode().isEmpty(); }));
    // A UPC-A code is an EAN-13 with a leading 0, and a reader may give it either way:
    // 036000291452 or 0036000291452. Comparing the end accepts both.
    EXPECT_TRUE(offeredCode().endsWith(QStringLiteral("036000291452")));
    clickOn(find<QWidget>(QStringLiteral("scannerConfirmButton")));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    ASSERT_TRUE(result.value && *result.value);
    EXPECT_EQ((*result.value)->type, QStringLiteral("barcode"));
}

TEST_F(ScannerTest, AGalleryPickReturnsAJpegAtMost1280Wide) {
    cameras.clear();  // photo mode still takes a picture from the gallery
    LiveScannerPage* page = open();
    ASSERT_TRUE(page);
    clickOn(find<QWidget>(QStringLiteral("scannerModePhoto")));
    settle();
    // No camera: no flip to press, and the front camera is not in use.
    EXPECT_FALSE(find<QWidget>(QStringLiteral("scannerFlipCamera")));
    EXPECT_FALSE(page->usesFrontCamera());
    // The cancelled dialog: no result, and the page must be ready for the second pick.
    pickAnswer = {};
    clickOn(find<QWidget>(QStringLiteral("scannerGallery")));
    settle();
    EXPECT_FALSE(result.done);
    EXPECT_FALSE(page->isBusy());
    // Twice the limit and more, to force scaling with the shape kept: 1300 x 1280 / 2600 = 640.
    QImage big(2600, 1300, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    pickAnswer = {savedFile(big, "piatto.png")};
    clickOn(find<QWidget>(QStringLiteral("scannerGallery")));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    ASSERT_TRUE(result.value && *result.value && (*result.value)->imageBytes);
    const QByteArray bytes = *(*result.value)->imageBytes;
    // The two bytes a JPEG starts with. The picked file was a PNG, so the page encodes the picture
    // anew instead of passing the file on.
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
    EXPECT_EQ(QImage::fromData(bytes).size(), QSize(1280, 640));
}

TEST_F(ScannerTest, ThePhotoOnlyPageStartsTheCameraOrWithoutOneOffersTheGallery) {
    const struct {
        bool withCameras;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        if (!c.withCameras) cameras.clear();
        // The log is shared by both rows; emptied here, it shows what this page alone did.
        log->events.clear();
        // Belongs to this row, and the page reports into it, so the row has to wait for done
        // before it ends.
        testsupport::Pending<std::optional<ScanResult>> shot;
        testsupport::start(CameraScannerModal::showPhoto(window.get()), shot);
        settle();
        auto* page = qobject_cast<LiveScannerPage*>(navigator->topPage());
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->photoOnly());
        EXPECT_FALSE(page->barcodeMode());
        EXPECT_EQ(labelText(QStringLiteral("scannerTitle")), QStringLiteral("Scatta foto"));
        EXPECT_FALSE(find<QWidget>(QStringLiteral("scannerModeSwitch"))) << "no barcode reader to switch to";
        EXPECT_EQ(page->noCamera(), !c.withCameras);
        EXPECT_EQ(bool(find<QWidget>(QStringLiteral("scannerNoCamera"))), !c.withCameras);
        QByteArray bytes;
        if (c.withCameras) {
            EXPECT_EQ(log->events, QStringList{"open:back"}) << "the photo camera starts at once";
            QImage body(600, 800, QImage::Format_RGB32);
            body.fill(QColor(0xB0, 0x90, 0x70));
            camera->feed(body);
            clickOn(find<QWidget>(QStringLiteral("scannerShutter")));
        } else {
            EXPECT_TRUE(labelText(QStringLiteral("scannerNotice")).contains(QStringLiteral("scegli una foto dalla galleria")));
            // The shutter has nothing to take: it cannot be pressed and turns no spinner.
            QWidget* shutter = find<QWidget>(QStringLiteral("scannerShutter"));
            ASSERT_TRUE(shutter);
            // Checked as disabled first, then clicked all the same: neither the button nor a press
            // on it may start a capture.
            EXPECT_FALSE(shutter->isEnabled());
            clickOn(shutter);
            settle();
            EXPECT_FALSE(page->isBusy());
            EXPECT_FALSE(shot.done);
            EXPECT_FALSE(find<QWidget>(QStringLiteral("scannerFlipCamera")));
            // The panel offers the gallery itself.
            auto* fromGallery = find<PrimaryButton>(QStringLiteral("scannerPickGallery"));
            ASSERT_TRUE(fromGallery);
            EXPECT_EQ(fromGallery->accessibleLabel(), QStringLiteral("Scegli dalla galleria"));
            EXPECT_FALSE(find<QWidget>(QStringLiteral("scannerFromFile"))) << "no barcode to read in photo mode";
            QImage body(900, 1200, QImage::Format_RGB32);
            body.fill(QColor(0x70, 0x90, 0xB0));
            pickAnswer = {savedFile(body, "posa.png")};
            clickOn(fromGallery);
        }
        // Both ways, shutter and gallery, meet here and must give the same kind of result.
        ASSERT_TRUE(waitUntil([&] { return shot.done; }));
        ASSERT_TRUE(shot.value && *shot.value && (*shot.value)->imageBytes);
        EXPECT_EQ((*shot.value)->type, QStringLiteral("photo"));
        EXPECT_FALSE(QImage::fromData(*(*shot.value)->imageBytes).isNull());
        // Lets the finished page go before the next row looks up widgets by the same names.
        settle();
    }
}

}  // namespace
