#pragma once
// A camera for the scanner tests: a list of cameras given by the test, and
// pictures the test hands in as frames of the open camera. Also pictures of
// codes made at test time: QR codes (libqrencode) and EAN/UPC barcodes
// (ZXing's writer).

#include "platform/camera_backend.h"

#include <QImage>
#include <QPointer>

namespace testsupport {

class FakeCamera : public platform::CameraBackend {
    Q_OBJECT
public:
    struct Log {
        QStringList events;  // "open:<id>", "close", "torch:on" …
    };
    FakeCamera(QList<platform::CameraInfo> cams, std::shared_ptr<Log> log) : m_cams(std::move(cams)), m_log(std::move(log)) {}

    QList<platform::CameraInfo> cameras() override { return m_cams; }
    bool open(int index) override;
    void close() override;
    bool isOpen() const override { return m_open >= 0; }
    bool hasTorch() const override { return isOpen(); }
    void setTorch(bool on) override;
    bool torchOn() const override { return m_torch; }
    QSize previewSize() const override { return m_last.size(); }
    QByteArray capturePhoto() override;

    // Hands a picture to the page as the open camera's frame (nothing when closed).
    void feed(const QImage& frame);
    bool failCapture = false;

private:
    QList<platform::CameraInfo> m_cams;
    std::shared_ptr<Log> m_log;
    int m_open = -1;
    bool m_torch = false;
    QImage m_last;
};

// A QR code of the text, `module` pixels per module, with a quiet zone, on a grey card.
QImage qrCodeImage(const QString& text, int module = 6);
// A 1-D barcode of the digits ("EAN-13", "EAN-8", "UPC-A"), on a grey card.
QImage linearBarcodeImage(const QString& digits, const QString& format = QStringLiteral("EAN-13"));

}  // namespace testsupport
