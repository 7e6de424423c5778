#pragma once
// The cameras behind the meal scanner: a list of the cameras present, one
// opened at a time delivering its pictures as images, a torch, and the
// current picture as a photo. The program uses Qt Multimedia; tests put a
// source of their own in its place (setCameraBackendFactoryForTesting).

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace platform {

struct CameraInfo {
    QString id;
    QString description;
    bool front = false;
};

class CameraBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraBackend() override = default;

    virtual QList<CameraInfo> cameras() = 0;
    // Opens the camera at that index of cameras(); false when it cannot start.
    virtual bool open(int index) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool hasTorch() const = 0;
    virtual void setTorch(bool on) = 0;
    virtual bool torchOn() const = 0;
    // The size of the pictures delivered (empty until the first one).
    virtual QSize previewSize() const = 0;
    // The current picture as a JPEG (empty when there is none).
    virtual QByteArray capturePhoto() = 0;

Q_SIGNALS:
    void frameReady(const QImage& frame);
    void errorOccurred(const QString& message);
};

using CameraBackendFactory = std::function<std::unique_ptr<CameraBackend>()>;

// A new backend: the test's when one is set, else Qt Multimedia's.
std::unique_ptr<CameraBackend> createCameraBackend();
// Replaces the backend (tests); an empty function restores Qt Multimedia's.
void setCameraBackendFactoryForTesting(CameraBackendFactory factory);

}  // namespace platform
