#pragma once
// The full-window camera page of the meal log: reads a product barcode from
// the live picture (confirmed in a sheet), or takes a meal photo with the
// camera or from the gallery, and hands the outcome back as a ScanResult.
// Without a camera it says so and offers to read the code from a picture
// file instead. Its texts are fixed Italian texts.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "platform/camera_backend.h"

struct DecodedCode;

struct ScanResult {
    std::optional<QByteArray> imageBytes;  // type "photo" only
    std::optional<QString> barcode;        // type "barcode" only
    QString type;                          // "barcode" or "photo"
};
Q_DECLARE_METATYPE(ScanResult)

namespace CameraScannerModal {
// Pushes the page over the whole window (over the open sheet when asked
// for from one); completes when it closes (none
// unless a code was confirmed or a photo taken or picked).
QCoro::Task<std::optional<ScanResult>> show(QWidget* context);
// show(), unless the scanner its caller asked for is still open (*open is
// true while it is): then none at once, so a second press opens nothing.
QCoro::Task<std::optional<ScanResult>> showOnce(QWidget* context, std::shared_ptr<bool> open);
// The page in photo mode only ("Scatta foto": a photo of the camera, or one
// from the gallery); none when closed without one.
QCoro::Task<std::optional<ScanResult>> showPhoto(QWidget* context);
}  // namespace CameraScannerModal

class LiveScannerPage : public QWidget {
    Q_OBJECT
public:
    // photoOnly: starts with the photo camera and offers no barcode reader.
    explicit LiveScannerPage(QWidget* parent = nullptr, bool photoOnly = false);
    ~LiveScannerPage() override;

    bool barcodeMode() const { return m_barcodeMode; }
    bool photoOnly() const { return m_photoOnly; }
    bool isBusy() const { return m_busy; }
    bool isSwitching() const { return m_switching; }
    std::optional<QString> lastCode() const { return m_lastCode; }
    bool detectorRunning() const { return m_detectorRunning; }
    bool photoCameraOpen() const { return m_photoCameraOpen; }
    bool usesFrontCamera() const { return m_useFront; }
    // No camera was found (the page shows so and offers a picture file).
    bool noCamera() const { return m_noCamera; }
    platform::CameraBackend* backend() const { return m_backend.get(); }

    // One detection event of the live reader (its codes in order).
    void onBarcodeDetected(const QList<DecodedCode>& codes);
    QCoro::Task<void> enterPhotoMode();
    QCoro::Task<void> enterBarcodeMode();
    QCoro::Task<void> flipPhotoCamera();
    void switchDetectorCamera();
    void toggleTorch();
    QCoro::Task<void> capturePhoto();
    QCoro::Task<void> pickFromGallery();
    // Without a camera: reads the code out of a chosen picture file.
    QCoro::Task<void> decodeFromFile();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startDetector();
    void stopDetector();
    bool initCamera();
    void releasePhotoCamera();
    void onFrame(const QImage& frame);
    void offerCode(const QString& code);
    QCoro::Task<void> showConfirmation(QString code);
    void closeWith(const ScanResult& result);
    void refreshControls();
    void layoutControls();

    std::unique_ptr<platform::CameraBackend> m_backend;
    bool m_photoOnly = false;
    bool m_barcodeMode = true;
    bool m_busy = false;
    std::optional<QString> m_lastCode;
    bool m_detectorRunning = false;
    bool m_detectorFront = false;
    bool m_photoCameraOpen = false;
    QList<platform::CameraInfo> m_cameras;  // found the first time photo mode opened a camera
    bool m_useFront = false;
    bool m_switching = false;
    bool m_noCamera = false;
    bool m_confirming = false;
    bool m_closed = false;
    bool m_started = false;
    qint64 m_lastDecodeMs = -1000000;
    QImage m_frame;

    QWidget* m_topBar = nullptr;
    class QLabel* m_title = nullptr;
    class RoundGlyphButton* m_torch = nullptr;
    QWidget* m_modeSwitch = nullptr;
    QWidget* m_barcodeControls = nullptr;
    QWidget* m_photoControls = nullptr;
    QWidget* m_shutter = nullptr;
    QWidget* m_noCameraPanel = nullptr;
    class QLabel* m_notice = nullptr;
};
