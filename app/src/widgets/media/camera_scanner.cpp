/*
 * Runs a full-page camera view that ends with a product barcode, a photo's bytes or nothing.
 * Frames from the one camera backend reach onFrame, which keeps the latest for painting and, in
 * barcode mode, has it read for codes; a code found stops the camera and goes through a
 * confirmation sheet. Both modes share that backend, so the one in use must release it before the
 * other opens it. The mode, camera and busy flags are the page's state, and refreshControls turns
 * them into what is shown. Results leave through closeWith, and the functions at the end open the
 * page and await its result.
 */
#include "widgets/media/camera_scanner.h"

#include "l10n/app_lang.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "utils/barcode_reader.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/file_pickers.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/round_glyph_button.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The live reader looks at a picture at most this often.
constexpr qint64 kDecodeEveryMs = 150;

QColor accent() { return AppColors::primary(); }

// Encodes in memory. The image is first brought to a format without transparency, which JPEG
// cannot hold. An empty array means that nothing was written, and pickFromGallery takes it as no
// picture.
QByteArray jpegOf(const QImage& image, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image.convertToFormat(QImage::Format_RGB32));
    return out;
}

// One segment of the mode switch.
class ModeSegment : public KitPressable {
public:
    ModeSegment(const QString& label, AppGlyph glyph, QWidget* parent) : KitPressable(parent), m_label(label), m_glyph(glyph) {
        setFixedHeight(px(36));
        setMinimumWidth(px(104));
    }
    void setActive(bool active) {
        m_active = active;
        update();
    }
    bool active() const { return m_active; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_active) {
            p.setPen(Qt::NoPen);
            p.setBrush(accent());
            // A corner radius of half the height rounds the ends fully, giving the active segment
            // a pill shape.
            p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        QFont f = ui::TextStyle::of(13, m_active ? 800 : 600).font();
        p.setFont(f);
        const double icon = pxF(16);
        const double textW = QFontMetricsF(f).horizontalAdvance(m_label);
        const double total = icon + pxF(6) + textW;
        // Icon, gap and label are centred as one group: at scale 1, a label 50 wide in a segment
        // of 104 makes 16 + 6 + 50 = 72, so the icon starts at 16.
        const double x = (width() - total) / 2;
        paintGlyph(p, QRectF(x, (height() - icon) / 2, icon, icon), m_glyph, Qt::white);
        p.setPen(Qt::white);
        p.drawText(QRectF(x + icon + pxF(6), 0, textW + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }

private:
    QString m_label;
    AppGlyph m_glyph;
    bool m_active = false;
};

// The shutter: a white ring around an accent disc (grey with a spinner while busy).
class Shutter : public KitPressable {
public:
    explicit Shutter(QWidget* parent) : KitPressable(parent) {
        setObjectName(QStringLiteral("scannerShutter"));
        setFixedSize(px(72), px(72));
        m_spin = new AppLoop(this, 900);
        connect(m_spin, &AppLoop::tick, this, [this] { update(); });
    }
    void setBusy(bool busy) {
        m_busy = busy;
        busy ? m_spin->start() : m_spin->stop();
        // isActive depends on m_busy, so the cursor has to be worked out again when that changes.
        updateCursor();
        update();
    }
    bool isActive() const override { return !m_busy && hasPressAction(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double ring = pxF(4);
        p.setPen(QPen(Qt::white, ring));
        p.setBrush(Qt::NoBrush);
        // A pen is drawn centred on its path, so the circle is inset by half the ring's width.
        // With a ring of 4 the inset is 2 and the stroke covers 0 to 4 from the edge, with nothing
        // cut off.
        p.drawEllipse(QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
        const QRectF disc = QRectF(rect()).adjusted(pxF(9), pxF(9), -pxF(9), -pxF(9));
        p.setPen(Qt::NoPen);
        // Without a camera to take from it is drawn faded, with no spinner.
        if (!isEnabled()) p.setOpacity(0.35);
        p.setBrush(m_busy || !isEnabled() ? QColor(0xFF6B6B6B) : accent());
        p.drawEllipse(disc);
        const double s = pxF(24);
        if (m_busy) paintKitSpinner(p, QRectF(disc.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), Qt::white, pxF(2.5), m_spin->phase());
        else paintGlyph(p, QRectF(disc.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), AppIcons::camera, Qt::white);
    }

private:
    bool m_busy = false;
    AppLoop* m_spin;
};

}  // namespace

// Builds the controls of both modes once and leaves it to refreshControls to show those that
// apply. With photoOnly the page starts in photo mode and its mode switch stays hidden. No camera
// is opened here; that waits for the first showEvent.
LiveScannerPage::LiveScannerPage(QWidget* parent, bool photoOnly)
    : QWidget(parent), m_backend(platform::createCameraBackend()), m_photoOnly(photoOnly), m_barcodeMode(!photoOnly) {
    setObjectName(QStringLiteral("liveScannerPage"));
    // paintEvent fills the whole page with black first, so Qt need not clear the background before
    // each frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_backend.get(), &platform::CameraBackend::frameReady, this, [this](const QImage& frame) { onFrame(frame); });

    // The button actions below hold this guarded pointer, which turns null when the page is
    // destroyed, so an action run after that does nothing.
    QPointer<LiveScannerPage> self(this);
    // Top bar: close, title, torch.
    m_topBar = new QWidget(this);
    auto* close = new RoundGlyphButton(40, QColor(255, 255, 255, 40), Qt::transparent, AppIcons::close, 20, m_topBar);
    close->setObjectName(QStringLiteral("scannerClose"));
    close->setAccessibleName(QStringLiteral("Chiudi"));
    close->setOnPressed([self] {
        if (self) popRoute(self);
    });
    m_title = ui::text(QString(), ui::TextStyle::of(16, 800, Qt::white));
    m_title->setObjectName(QStringLiteral("scannerTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_torch = new RoundGlyphButton(40, QColor(255, 255, 255, 40), Qt::transparent, AppIcons::special, 20, m_topBar);
    m_torch->setObjectName(QStringLiteral("scannerTorch"));
    m_torch->setAccessibleName(QStringLiteral("Torcia"));
    m_torch->setOnPressed([self] {
        if (self) self->toggleTorch();
    });
    auto* bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(px(16), px(12), px(16), px(12));
    bar->addWidget(close);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_torch);

    // Mode switch.
    m_modeSwitch = new QWidget(this);
    m_modeSwitch->setObjectName(QStringLiteral("scannerModeSwitch"));
    auto* modes = new QHBoxLayout(m_modeSwitch);
    modes->setContentsMargins(px(4), px(4), px(4), px(4));
    modes->setSpacing(px(4));
    auto* barcode = new ModeSegment(QStringLiteral("Barcode"), AppIcons::qrCode, m_modeSwitch);
    barcode->setObjectName(QStringLiteral("scannerModeBarcode"));
    barcode->setOnPressed([self] {
        // The mode change is a coroutine that nobody awaits. A press on the mode already active is
        // ignored, so its camera is not restarted.
        if (self && !self->m_barcodeMode) platform::runDetached(self->enterBarcodeMode());
    });
    auto* photo = new ModeSegment(QStringLiteral("Foto"), AppIcons::camera, m_modeSwitch);
    photo->setObjectName(QStringLiteral("scannerModePhoto"));
    photo->setOnPressed([self] {
        if (self && self->m_barcodeMode) platform::runDetached(self->enterPhotoMode());
    });
    modes->addWidget(barcode);
    modes->addWidget(photo);

    // Barcode mode: the camera switch.
    m_barcodeControls = new QWidget(this);
    auto* bc = new QHBoxLayout(m_barcodeControls);
    bc->setContentsMargins(0, 0, 0, 0);
    auto* switchCam = new RoundGlyphButton(52, QColor(255, 255, 255, 51), Qt::transparent, AppIcons::redo, 22, m_barcodeControls);
    switchCam->setObjectName(QStringLiteral("scannerSwitchCamera"));
    switchCam->setAccessibleName(QStringLiteral("Cambia fotocamera"));
    switchCam->setOnPressed([self] {
        if (self) self->switchDetectorCamera();
    });
    bc->addStretch();
    bc->addWidget(switchCam);
    bc->addStretch();

    // Photo mode: gallery, shutter, camera switch.
    m_photoControls = new QWidget(this);
    auto* pc = new QHBoxLayout(m_photoControls);
    pc->setContentsMargins(px(36), 0, px(36), 0);
    auto* gallery = new RoundGlyphButton(52, QColor(255, 255, 255, 51), Qt::transparent, AppIcons::gallery, 22, m_photoControls);
    gallery->setObjectName(QStringLiteral("scannerGallery"));
    gallery->setAccessibleName(QStringLiteral("Galleria"));
    gallery->setOnPressed([self] {
        if (self) platform::runDetached(self->pickFromGallery());
    });
    auto* shutter = new Shutter(m_photoControls);
    shutter->setOnPressed([self] {
        if (self) platform::runDetached(self->capturePhoto());
    });
    m_shutter = shutter;
    auto* flip = new RoundGlyphButton(52, QColor(255, 255, 255, 51), Qt::transparent, AppIcons::redo, 22, m_photoControls);
    flip->setObjectName(QStringLiteral("scannerFlipCamera"));
    flip->setAccessibleName(QStringLiteral("Cambia fotocamera"));
    flip->setOnPressed([self] {
        if (self) platform::runDetached(self->flipPhotoCamera());
    });
    pc->addWidget(gallery);
    pc->addStretch();
    pc->addWidget(shutter);
    pc->addStretch();
    pc->addWidget(flip);

    // Without a camera: the notice and the way to read a code from a file.
    m_noCameraPanel = new QWidget(this);
    m_noCameraPanel->setObjectName(QStringLiteral("scannerNoCamera"));
    auto* nc = new QVBoxLayout(m_noCameraPanel);
    nc->setContentsMargins(px(24), px(20), px(24), px(20));
    nc->setSpacing(px(8));
    auto* icon = new AppGlyphIcon(AppIcons::camera, 34, QColor(255, 255, 255, 200));
    nc->addWidget(icon, 0, Qt::AlignHCenter);
    auto* heading = ui::text(QStringLiteral("Nessuna fotocamera disponibile"), ui::TextStyle::of(16, 800, Qt::white));
    heading->setAlignment(Qt::AlignCenter);
    nc->addWidget(heading);
    m_notice = ui::text(QString(), ui::TextStyle::of(13, 400, QColor(255, 255, 255, 190)));
    m_notice->setObjectName(QStringLiteral("scannerNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    nc->addWidget(m_notice);
    auto* fromFile = new PrimaryButton(QStringLiteral("Scegli un'immagine"), [self] {
        if (self) platform::runDetached(self->decodeFromFile());
    });
    fromFile->setObjectName(QStringLiteral("scannerFromFile"));
    fromFile->setIcon(AppIcons::gallery);
    // Photo mode without a camera: the gallery is the one way to a picture.
    auto* fromGallery = new PrimaryButton(AppLang::t(QStringLiteral("Scegli dalla galleria")), [self] {
        if (self) platform::runDetached(self->pickFromGallery());
    });
    fromGallery->setObjectName(QStringLiteral("scannerPickGallery"));
    fromGallery->setIcon(AppIcons::gallery);
    nc->addSpacing(px(6));
    nc->addWidget(fromFile, 0, Qt::AlignHCenter);
    nc->addWidget(fromGallery, 0, Qt::AlignHCenter);
    m_noCameraPanel->hide();

    // Has to come last: it reaches for the title, both control rows, the notice and the two
    // buttons of the panel, and all of them must exist by then.
    refreshControls();
}

LiveScannerPage::~LiveScannerPage() {
    // Covers the ways out that skip closeWith, such as the close button, where the camera may
    // still be open.
    m_closed = true;
    if (m_backend) m_backend->close();
}

void LiveScannerPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page can be hidden and shown again; only the first show starts a camera.
    if (m_started) return;
    m_started = true;
    if (m_photoOnly) {
        initCamera();  // the photo camera starts by itself when first shown
        refreshControls();
        return;
    }
    startDetector();  // the reader starts by itself when first shown
}

// Opens the reader's camera: the first one facing the wanted way, else the first in the list. With
// a back and a front camera and m_detectorFront set, index is 1; with a back camera alone it falls
// to 0. The list is read anew on each start, so m_noCamera follows what is connected at that
// moment.
void LiveScannerPage::startDetector() {
    if (m_closed) return;
    const QList<platform::CameraInfo> cams = m_backend->cameras();
    m_noCamera = cams.isEmpty();
    int index = -1;
    for (int i = 0; i < cams.size(); ++i)
        if (cams[i].front == m_detectorFront) { index = i; break; }
    if (index < 0 && !cams.isEmpty()) index = 0;
    // With no camera index stays -1 and open() is not called. A camera that refuses to open leaves
    // m_detectorRunning false while m_noCamera stays false, so the panel for a missing camera is
    // not shown.
    m_detectorRunning = index >= 0 && m_backend->open(index);
    refreshControls();
}

void LiveScannerPage::stopDetector() {
    // The backend is closed only if the reader opened it, since the photo camera uses the same
    // one.
    if (m_detectorRunning) m_backend->close();
    m_detectorRunning = false;
    // Dropping the last frame leaves the page black instead of showing a still picture that looks
    // live.
    m_frame = QImage();
    update();
}

// Opens the photo camera, choosing by m_useFront as startDetector does by m_detectorFront. The
// list is kept in m_cameras after the first successful look, and flipPhotoCamera counts on it. The
// callers here don't use the return value: they go on with refreshControls, which reads
// m_photoCameraOpen and m_noCamera.
bool LiveScannerPage::initCamera() {
    if (m_cameras.isEmpty()) m_cameras = m_backend->cameras();
    if (m_cameras.isEmpty()) {
        m_noCamera = true;
        return false;
    }
    int index = -1;
    for (int i = 0; i < m_cameras.size(); ++i)
        if (m_cameras[i].front == m_useFront) { index = i; break; }
    if (index < 0) index = 0;
    if (!m_backend->open(index)) return false;
    m_photoCameraOpen = true;
    return true;
}

// The photo side's counterpart of stopDetector, harmless when the photo camera is not open. It
// asks for no repaint; after a mode change or a flip, refreshControls does that.
void LiveScannerPage::releasePhotoCamera() {
    if (m_photoCameraOpen) m_backend->close();
    m_photoCameraOpen = false;
    m_frame = QImage();
}

// Each frame is kept and painted, but only some are read for codes. With frames 33 ms apart, those
// at 33, 66, 99 and 132 ms after a reading are only shown, and the one at 165 ms is read.
void LiveScannerPage::onFrame(const QImage& frame) {
    m_frame = frame;
    update();
    if (!m_barcodeMode || !m_detectorRunning || m_busy) return;
    const qint64 now = core::Clock::instance().monotonicMs();
    if (now - m_lastDecodeMs < kDecodeEveryMs) return;
    // Noted before the reading starts, so the interval runs from start to start and the time a
    // reading takes counts towards it.
    m_lastDecodeMs = now;
    onBarcodeDetected(readBarcodes(frame));
}

// Takes the first code of the frame and drops it unless it is a product barcode. While a sheet is
// open or the page is busy nothing is offered, and the code offered last is not offered again
// until m_lastCode is cleared.
void LiveScannerPage::onBarcodeDetected(const QList<DecodedCode>& codes) {
    if (m_busy || m_confirming || codes.isEmpty()) return;
    const QString value = codes.first().text;
    if (value.isEmpty() || !isProductBarcode(value)) return;
    if (m_lastCode && *m_lastCode == value) return;
    offerCode(value);
}

// Shared by the live reader and decodeFromFile. The camera stops before the sheet opens, so no
// further frame is read behind it; showConfirmation starts it again if the user does not confirm.
void LiveScannerPage::offerCode(const QString& code) {
    m_lastCode = code;
    stopDetector();
    platform::runDetached(showConfirmation(code));
}

// The code is taken by value because the coroutine goes on after offerCode has returned. The part
// up to the first wait runs at once, so m_confirming is already set when the caller continues.
QCoro::Task<void> LiveScannerPage::showConfirmation(QString code) {
    QPointer<LiveScannerPage> self(this);
    m_confirming = true;
    AppSheetOptions options;
    options.shapeRadius = 20;
    options.centerOnDesktop = false;
    std::function<QWidget*(const DialogRoute<QString>&)> build = [code](const DialogRoute<QString>& route) -> QWidget* {
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("scannerConfirm"));
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(px(24), px(22), px(24), px(24));
        column->setSpacing(0);
        column->addWidget(new AppGlyphIcon(AppIcons::qrCode, 34, accent()), 0, Qt::AlignHCenter);
        column->addSpacing(px(10));
        auto* title = ui::text(QStringLiteral("Codice rilevato"), ui::TextStyle::of(15, 700, Qt::white));
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        column->addSpacing(px(8));
        ui::TextStyle big = ui::TextStyle::of(26, 800, accent());
        big.letterSpacing = 2;
        auto* value = ui::text(code, big);
        value->setObjectName(QStringLiteral("scannerCode"));
        value->setAlignment(Qt::AlignCenter);
        column->addWidget(value);
        column->addSpacing(px(20));
        // Popping the route closes the sheet and makes this string the answer awaited below.
        auto* rescan = new AppActionButton(QStringLiteral("Riscansiona"), [route] { route.pop(QStringLiteral("rescan")); });
        rescan->setObjectName(QStringLiteral("scannerRescan"));
        auto* confirm = new AppActionButton(QStringLiteral("Conferma"), [route] { route.pop(QStringLiteral("confirm")); },
                                            AppActionVariant::primary);
        confirm->setObjectName(QStringLiteral("scannerConfirmButton"));
        auto* row = new QHBoxLayout;
        row->setSpacing(px(12));
        row->addWidget(rescan, 1);
        row->addWidget(confirm, 1);
        column->addLayout(row);
        return body;
    };
    const std::optional<QString> answer = co_await showAppBottomSheet<QString>(this, std::move(build), QColor(0xFF1A1A1A), options);
    // The page may have been destroyed or closed while the sheet was open, so self is checked
    // before any member is touched.
    if (!self || self->m_closed) co_return;
    self->m_confirming = false;
    // Only this answer ends the page. The other button gives "rescan" and a dismissed sheet gives
    // no value; both go on to scanning again.
    if (answer && *answer == QLatin1String("confirm")) {
        ScanResult result;
        result.type = QStringLiteral("barcode");
        result.barcode = code;
        self->closeWith(result);
        co_return;
    }
    // "Riscansiona" or the sheet dismissed: the same code may be offered again.
    if (self->m_busy) co_return;
    self->m_lastCode.reset();
    // The mode is checked again because starting the reader outside barcode mode would take the
    // shared camera from the photo side. With no camera, after a code read from a file, there is
    // nothing to restart.
    if (self->m_barcodeMode && !self->m_noCamera) self->startDetector();
}

// The one way out with a result. m_closed is set first, so a second call returns at once and
// startDetector refuses to open the camera again. Stopping both sides is fine whichever was in
// use, as each closes only what it opened. The result travels as a QVariant and is unpacked by
// whoever awaits the route.
void LiveScannerPage::closeWith(const ScanResult& result) {
    if (m_closed) return;
    m_closed = true;
    stopDetector();
    releasePhotoCamera();
    popRoute(this, QVariant::fromValue(result));
}

// The mode flag changes first, so a late frame is not read for codes, and the reader lets go of
// the backend before initCamera opens it. The second refresh is needed because only then is it
// known whether a camera opened, which decides whether the shutter can be pressed.
QCoro::Task<void> LiveScannerPage::enterPhotoMode() {
    if (m_switching) co_return;
    m_switching = true;
    m_barcodeMode = false;
    refreshControls();
    stopDetector();
    initCamera();
    m_switching = false;
    refreshControls();
    co_return;
}

QCoro::Task<void> LiveScannerPage::enterBarcodeMode() {
    if (m_switching) co_return;
    m_switching = true;
    m_barcodeMode = true;
    // A code seen before the switch to photo mode may be offered again after coming back.
    m_lastCode.reset();
    refreshControls();
    releasePhotoCamera();  // the photo camera goes before the reader starts again
    startDetector();
    m_switching = false;
    refreshControls();
    co_return;
}

// Needs at least two cameras in the list that initCamera filled. The current one is released
// before the other is opened, as the backend is shared, and the refresh at the end enables the
// shutter only if that opening succeeded.
QCoro::Task<void> LiveScannerPage::flipPhotoCamera() {
    if (m_switching || m_cameras.size() <= 1) co_return;
    m_switching = true;
    m_useFront = !m_useFront;
    refreshControls();
    releasePhotoCamera();
    initCamera();
    m_switching = false;
    refreshControls();
    co_return;
}

void LiveScannerPage::switchDetectorCamera() {
    if (!m_barcodeMode || m_noCamera) return;
    // The choice is kept even if the reader is not running now, and the next startDetector uses
    // it.
    m_detectorFront = !m_detectorFront;
    if (m_detectorRunning) {
        stopDetector();
        startDetector();
    }
}

// Which flag tells that the camera is open depends on the mode. The icon's colour is read back
// from the backend after the request, so a torch that did not switch on is not shown as lit.
void LiveScannerPage::toggleTorch() {
    const bool running = m_barcodeMode ? m_detectorRunning : m_photoCameraOpen;
    if (running && m_backend->hasTorch()) m_backend->setTorch(!m_backend->torchOn());
    m_torch->setInk(running && m_backend->torchOn() ? accent() : QColor(Qt::white));
}

// Waits for nothing itself: without an open camera, or before the first frame has arrived, a press
// is ignored. If the backend throws or returns no bytes, the page stays open and the shutter can
// be pressed again.
QCoro::Task<void> LiveScannerPage::capturePhoto() {
    if (m_busy || !m_photoCameraOpen || m_frame.isNull()) co_return;
    m_busy = true;
    refreshControls();
    // The backend hands back the bytes directly, so the event loop does not run until it is done.
    // A mere update() would show the dimmed busy state too late; repaint() draws it now.
    repaint();
    QByteArray bytes;
    try {
        bytes = m_backend->capturePhoto();
    } catch (...) {
        bytes.clear();
    }
    if (!bytes.isEmpty()) {
        ScanResult result;
        result.type = QStringLiteral("photo");
        result.imageBytes = bytes;
        closeWith(result);
        co_return;
    }
    m_busy = false;
    refreshControls();
}

// Only for photo mode. A cancelled choice, an exception, empty data and a file that is no image
// all end with empty bytes, and the page is then usable again.
QCoro::Task<void> LiveScannerPage::pickFromGallery() {
    if (m_busy || m_barcodeMode) co_return;
    m_busy = true;
    refreshControls();
    std::optional<PickedMedia> picked;
    try {
        picked = pickImageCompat(85, 1280);
    } catch (...) {
        picked.reset();
    }
    QByteArray bytes;
    if (picked && !picked->bytes.isEmpty()) {
        // At most 1280 wide, JPEG at quality 85 (what a phone's picker hands over).
        const QImage image = QImage::fromData(picked->bytes);
        // The picture is encoded again even when it needs no scaling: 4000 x 3000 becomes 1280 x
        // 960, while 800 x 600 keeps its size. A file Qt cannot read leaves bytes empty.
        if (!image.isNull()) bytes = jpegOf(image.width() > 1280 ? image.scaledToWidth(1280, Qt::SmoothTransformation) : image, 85);
    }
    if (!bytes.isEmpty()) {
        ScanResult result;
        result.type = QStringLiteral("photo");
        result.imageBytes = bytes;
        closeWith(result);
        co_return;
    }
    m_busy = false;
    refreshControls();
}

// Reads a code from a chosen picture, which works without a camera. Unlike the live reader it goes
// through the codes found until one is a product barcode, and it offers that one even if it was
// the last offered. Cancelling the choice changes nothing; the other failures are told in the
// notice and the page stays.
QCoro::Task<void> LiveScannerPage::decodeFromFile() {
    if (m_busy || m_confirming) co_return;
    std::optional<PickedMedia> picked;
    try {
        picked = pickImageCompat(100);
    } catch (...) {
        picked.reset();
    }
    if (!picked) co_return;
    const QImage image = QImage::fromData(picked->bytes);
    if (image.isNull()) {
        m_notice->setText(QStringLiteral("Il file scelto non è un'immagine leggibile."));
        co_return;
    }
    for (const DecodedCode& code : readBarcodes(image)) {
        if (isProductBarcode(code.text)) {
            offerCode(code.text);
            co_return;
        }
    }
    m_notice->setText(QStringLiteral("Nessun codice a barre di un prodotto trovato nell'immagine. Provane un'altra."));
}

// Sets the controls from the flags alone, so it can be called any number of times and has to be
// called after a flag changes. It opens and closes no camera.
void LiveScannerPage::refreshControls() {
    m_title->setText(m_photoOnly ? AppLang::t(QStringLiteral("Scatta foto"))
                                 : (m_barcodeMode ? QStringLiteral("Scansiona Codice") : QStringLiteral("Scansiona Pasto")));
    m_modeSwitch->setVisible(!m_photoOnly);
    if (auto* b = findChild<ModeSegment*>(QStringLiteral("scannerModeBarcode"))) b->setActive(m_barcodeMode);
    if (auto* p = findChild<ModeSegment*>(QStringLiteral("scannerModePhoto"))) p->setActive(!m_barcodeMode);
    m_barcodeControls->setVisible(m_barcodeMode && !m_noCamera);
    m_photoControls->setVisible(!m_barcodeMode);
    // No camera open: the shutter takes nothing, so it cannot be pressed
    // (and never turns a spinner); the flip has nothing to switch to.
    const bool canShoot = m_photoCameraOpen && !m_noCamera;
    m_shutter->setEnabled(canShoot);
    // The constructor stores a Shutter in m_shutter, which makes this cast valid. Busy counts only
    // with a camera open, so choosing from the gallery without one turns no spinner.
    static_cast<Shutter*>(m_shutter)->setBusy(m_busy && canShoot);
    if (auto* flip = findChild<QWidget*>(QStringLiteral("scannerFlipCamera"))) flip->setVisible(!m_noCamera);
    m_torch->setEnabled(m_barcodeMode ? !m_noCamera : m_photoCameraOpen);
    m_torch->setInk(m_backend->torchOn() ? accent() : QColor(Qt::white));
    // Before the first show no camera has been looked for, so the panel waits for m_started.
    m_noCameraPanel->setVisible(m_noCamera && m_started);
    if (m_photoOnly) {
        m_notice->setText(AppLang::t(QStringLiteral("Questo computer non ha una fotocamera collegata: scegli una foto dalla galleria.")));
    } else if (m_notice->text().isEmpty() || m_notice->property("mode").toBool() != m_barcodeMode) {
        // The property remembers the mode the notice was written for. A message from
        // decodeFromFile therefore survives a refresh in the same mode, and gives way to the
        // standard text once the mode changes.
        m_notice->setProperty("mode", m_barcodeMode);
        m_notice->setText(m_barcodeMode ? QStringLiteral("Questo computer non ha una fotocamera collegata. Puoi leggere il "
                                                          "codice a barre da una foto dell'etichetta.")
                                        : QStringLiteral("Questo computer non ha una fotocamera collegata: scegli una foto "
                                                          "del pasto dalla galleria."));
    }
    m_noCameraPanel->findChild<QWidget*>(QStringLiteral("scannerFromFile"))->setVisible(m_barcodeMode);
    m_noCameraPanel->findChild<QWidget*>(QStringLiteral("scannerPickGallery"))->setVisible(!m_barcodeMode);
    // Texts and visibility have just changed, and with them the size hints the layout is computed
    // from.
    layoutControls();
    update();
}

void LiveScannerPage::resizeEvent(QResizeEvent*) { layoutControls(); }

// Places the parts by hand, from the bottom up. At scale 1 and a height of 800, bottom is 776, the
// control row starts at 700 and the mode switch ends 14 above it, at 686.
void LiveScannerPage::layoutControls() {
    m_topBar->setGeometry(0, 0, width(), px(64));
    const QSize modeSize = m_modeSwitch->sizeHint();
    const int bottom = height() - px(24);
    const int controlsH = px(76);
    const int controlsTop = bottom - controlsH;
    m_barcodeControls->setGeometry(0, controlsTop, width(), controlsH);
    m_photoControls->setGeometry(0, controlsTop, width(), controlsH);
    m_modeSwitch->setGeometry((width() - modeSize.width()) / 2, controlsTop - px(14) - modeSize.height(), modeSize.width(),
                              modeSize.height());
    const int panelW = std::min(width() - px(40), px(420));
    // The width is fixed before the height is asked for, because the notice wraps and its height
    // depends on the width. A page 390 wide gives a panel of 350, one 1000 wide gives 420.
    m_noCameraPanel->setFixedWidth(panelW);
    m_noCameraPanel->adjustSize();
    const int panelH = m_noCameraPanel->sizeHint().height();
    // The panel sits 40 above the middle but not higher than 70, which clears the top bar's 64.
    // With a height of 800 and a panel of 200 it starts at 300 - 40 = 260.
    m_noCameraPanel->setGeometry((width() - panelW) / 2, std::max(px(70), (height() - panelH) / 2 - px(40)), panelW, panelH);
    // On a low window the panel can overlap the control rows, and being on top keeps its buttons
    // within reach.
    m_noCameraPanel->raise();
}

// Paints from back to front: black, the camera picture, the gradients, the guide, the switch's
// pill and the busy veil. The child widgets are drawn over all of it.
void LiveScannerPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), Qt::black);
    // The picture scaled to cover the page.
    if (!m_frame.isNull()) {
        // What exceeds the page is cut evenly on both sides. A 640 x 480 frame on a page of 400 x
        // 800 grows to about 1067 x 800 and is drawn from x = -333.
        const QSizeF scaled = QSizeF(m_frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height()), m_frame);
    }
    // Gradients behind the bars.
    QLinearGradient top(0, 0, 0, px(110));
    top.setColorAt(0, QColor(0, 0, 0, 170));
    top.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(0, 0, width(), px(110)), top);
    QLinearGradient low(0, height() - px(220), 0, height());
    low.setColorAt(0, QColor(0, 0, 0, 0));
    low.setColorAt(1, QColor(0, 0, 0, 190));
    p.fillRect(QRectF(0, height() - px(220), width(), px(220)), low);

    if (!m_noCameraPanel->isVisible()) {
        // The centre frame: a guide only, the whole picture is read.
        const QSizeF frame = m_barcodeMode ? QSizeF(px(280), px(160)) : (m_photoOnly ? QSizeF(px(270), px(360)) : QSizeF(px(260), px(260)));
        // Raised 30 above the middle, away from the controls at the bottom.
        const QRectF box((width() - frame.width()) / 2, (height() - frame.height()) / 2 - px(30), frame.width(), frame.height());
        const double radius = pxF(m_barcodeMode ? 16 : 20);
        if (m_barcodeMode) {
            p.setPen(QPen(accent(), std::max(1.0, pxF(AppBorder::emphasisWidth()))));
        } else {
            p.setPen(QPen(QColor(255, 255, 255, 102), std::max(0.5, pxF(AppBorder::width()))));
        }
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, radius, radius);
        if (m_barcodeMode) {
            // Four L-shaped marks, each in a 20 x 20 box flush with a corner.
            const double w = pxF(20);
            p.setPen(QPen(accent(), pxF(3), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // Draws one mark as a line from a to b to c, where b is the corner itself. The points
            // count from the top left of the mark's own box: for the first mark they are (0, 20),
            // (0, 0) and (20, 0) at scale 1.
            auto mark = [&](QPointF origin, QPointF a, QPointF b, QPointF c) {
                QPainterPath path(origin + a);
                path.lineTo(origin + b);
                path.lineTo(origin + c);
                p.drawPath(path);
            };
            mark(box.topLeft(), {0, w}, {0, 0}, {w, 0});
            mark(QPointF(box.right() - w, box.top()), {0, 0}, {w, 0}, {w, w});
            mark(QPointF(box.right() - w, box.bottom() - w), {0, w}, {w, w}, {w, 0});
            mark(QPointF(box.left(), box.bottom() - w), {0, 0}, {0, w}, {w, w});
        }
        p.setPen(Qt::white);
        p.setFont(ui::TextStyle::of(13, 600).font());
        const QString guide = m_photoOnly ? AppLang::t(QStringLiteral("Inquadra tutto il corpo"))
                                          : (m_barcodeMode ? QStringLiteral("Inquadra il codice a barre") : QStringLiteral("Inquadra il pasto"));
        p.drawText(box, Qt::AlignCenter, guide);
    }
    // The mode switch's pill.
    if (!m_photoOnly) {
        // The background of the mode switch is painted here from the widget's geometry, so it
        // follows whatever layoutControls has set.
        const QRectF pill = QRectF(m_modeSwitch->geometry());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 38));
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    }
    if (m_busy) {
        // Darkens what the page itself has painted; the buttons are children drawn afterwards and
        // keep their brightness.
        p.fillRect(rect(), QColor(0, 0, 0, 115));
    }
}

namespace CameraScannerModal {

namespace {

// Opens the page in one of two ways and waits for its end. Both give the ScanResult that closeWith
// passed to popRoute, or no value if the page was left without one.
QCoro::Task<std::optional<ScanResult>> showScannerPage(QWidget* context, LiveScannerPage* page) {
    // Asked for from a sheet or dialog, the page covers the window above it
    // (a page pushed on the navigator would open under the sheet, out of reach).
    OverlayHost* host = OverlayRoute::of(context) ? OverlayHost::of(context) : nullptr;
    if (host && host->isMounted()) {
        OverlayEntryOptions entry;
        entry.modal = true;
        entry.dismissOnBarrierTap = true;  // Escape closes it, as Back closes the pushed page
        // The page takes the host's whole area instead of being placed like a dialog.
        entry.placement = [](const QRect& area, QWidget*) { return area; };
        auto* route = new OverlayRoute(host, page);
        // The entry can outlive the route object, so the callback holds a guarded pointer and does
        // nothing once the route is gone.
        entry.onDismiss = [route = QPointer<OverlayRoute>(route)] {
            if (route) route->close();
        };
        host->insert(page, entry);
        const std::optional<QVariant> value = co_await route->result();
        std::optional<ScanResult> out;
        // A dismissed page has no value, and anything that is not a ScanResult is treated the same
        // way.
        if (value && value->canConvert<ScanResult>()) out = value->value<ScanResult>();
        co_return out;
    }
    const AppRoute route = AppAnim::fadePageRoute(page);
    const std::optional<ScanResult> result = co_await pushRoute<ScanResult>(rootNavigator(), route);
    co_return result;
}

}  // namespace

// Opens the page in barcode mode, from where the user can switch to photos, so the caller has to
// look at the result's type.
QCoro::Task<std::optional<ScanResult>> show(QWidget* context) {
    auto* page = new LiveScannerPage();
    std::optional<ScanResult> result = co_await showScannerPage(context, page);
    co_return result;
}

// Opens the page for photos only, so a result from here has the type "photo".
QCoro::Task<std::optional<ScanResult>> showPhoto(QWidget* context) {
    auto* page = new LiveScannerPage(nullptr, true);
    std::optional<ScanResult> result = co_await showScannerPage(context, page);
    co_return result;
}

// Keeps a second press from opening a second scanner. The flag is tested and set before the first
// wait, so a call made while the page is open returns no value at once. The pointer is shared, so
// the flag is still there to be cleared when the scanner closes, even if its other owner has gone.
QCoro::Task<std::optional<ScanResult>> showOnce(QWidget* context, std::shared_ptr<bool> open) {
    if (!open || *open) co_return std::nullopt;
    *open = true;
    const std::optional<ScanResult> result = co_await show(context);
    *open = false;
    co_return result;
}

}  // namespace CameraScannerModal
