#pragma once
// The chat camera: a full-window page with the rear camera's live picture
// (the first camera when none faces back) and a shutter; the shot comes
// back as a JPEG at most 1200 px wide (quality 85). Without a camera the
// page says so and offers a picture file instead. Closing the page gives
// none. A camera that cannot be opened makes capturePhotoForChat fail; the
// chat says so ("Camera non disponibile").

#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace platform {
class CameraBackend;
}

class ChatCameraPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1200;
    static constexpr int kQuality = 85;

    explicit ChatCameraPage(QWidget* parent = nullptr);
    ~ChatCameraPage() override;

    bool noCamera() const { return m_noCamera; }
    bool cameraOpen() const { return m_open; }
    void shoot();
    void pickFile();
    void close();
    // A picture as the chat gets it: at most 1200 px wide, JPEG at 85.
    static QByteArray shrunkForChat(const QByteArray& bytes);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;

private:
    void start();

    std::unique_ptr<platform::CameraBackend> m_backend;
    QImage m_frame;
    bool m_started = false;
    bool m_open = false;
    bool m_noCamera = false;
    QWidget* m_noCameraPanel = nullptr;
    QWidget* m_shutter = nullptr;
};

// Raised when the camera cannot be opened.
class ChatCameraError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The photo's bytes, none when the user closed the page; throws ChatCameraError when the camera fails.
QCoro::Task<std::optional<QByteArray>> capturePhotoForChat(QWidget* context);
