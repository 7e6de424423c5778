// The cameras through Qt Multimedia. Part of the media module
// (core/modules): Qt Multimedia and the sound server's libraries are loaded
// when a camera is first wanted, not at every start.

#include "platform/camera_backend.h"

#include "core/log.h"

#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QImageWriter>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

using platform::CameraBackend;
using platform::CameraInfo;

// Holds one camera at a time. Frames go from the camera through m_session to m_sink, and the
// latest one is kept in m_last, which serves both the preview size and the photo.
class QtCameraBackend : public CameraBackend {
public:
    QList<CameraInfo> cameras() override {
        // The list is kept so that an index given to open() refers to the same order the caller
        // was shown, even if a device was plugged in since.
        m_devices = QMediaDevices::videoInputs();
        QList<CameraInfo> out;
        for (const QCameraDevice& d : m_devices)
            out.append({QString::fromUtf8(d.id()), d.description(), d.position() == QCameraDevice::FrontFace});
        return out;
    }
    bool open(int index) override {
        // The previous camera is closed before the index is checked, so a bad index also leaves no
        // camera open.
        close();
        if (m_devices.isEmpty()) m_devices = QMediaDevices::videoInputs();
        if (index < 0 || index >= m_devices.size()) return false;
        m_camera = std::make_unique<QCamera>(m_devices[index]);
        m_session.setCamera(m_camera.get());
        m_session.setVideoSink(&m_sink);
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            // A frame that cannot be converted still replaces m_last, leaving no picture until the
            // next good one, but it is not announced.
            m_last = frame.toImage();
            if (!m_last.isNull()) Q_EMIT frameReady(m_last);
        }, Qt::UniqueConnection);
        connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
            core::logLine(QStringLiteral("[Camera] error: ") + text);
            Q_EMIT errorOccurred(text);
        });
        m_camera->start();
        // The camera may become active only after start() returns, so the absence of an error also
        // counts as opened.
        return m_camera->isActive() || m_camera->error() == QCamera::NoError;
    }
    void close() override {
        if (!m_camera) return;
        m_camera->stop();
        // The session lets go of the camera before it is destroyed. Clearing m_last then keeps a
        // later capturePhoto() from returning a picture of the closed camera.
        m_session.setCamera(nullptr);
        m_camera.reset();
        m_last = QImage();
    }
    bool isOpen() const override { return m_camera != nullptr; }
    bool hasTorch() const override { return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn); }
    void setTorch(bool on) override {
        if (hasTorch()) m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    }
    bool torchOn() const override { return m_camera && m_camera->torchMode() == QCamera::TorchOn; }
    QSize previewSize() const override { return m_last.size(); }
    // Encodes the latest preview frame rather than taking a separate still, so the photo has the
    // preview's resolution.
    QByteArray capturePhoto() override {
        if (m_last.isNull()) return {};
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(92);
        writer.write(m_last.convertToFormat(QImage::Format_RGB32));
        return out;
    }
    ~QtCameraBackend() override { close(); }

private:
    QList<QCameraDevice> m_devices;
    std::unique_ptr<QCamera> m_camera;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    QImage m_last;
};

}  // namespace

// The C linkage keeps the name unmangled, because createCameraBackend() looks it up as text;
// renaming it here alone would leave the program with NoCameraBackend. The caller owns the
// returned object.
extern "C" Q_DECL_EXPORT CameraBackend* movaraCreateCameraBackend() { return new QtCameraBackend(); }
