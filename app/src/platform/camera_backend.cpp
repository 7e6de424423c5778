#include "platform/camera_backend.h"

#include "core/modules.h"

namespace platform {

namespace {

CameraBackendFactory& testFactory() {
    static CameraBackendFactory factory;
    return factory;
}

// Without the media module there is no camera to offer.
class NoCameraBackend final : public CameraBackend {
public:
    QList<CameraInfo> cameras() override { return {}; }
    bool open(int) override { return false; }
    void close() override {}
    bool isOpen() const override { return false; }
    bool hasTorch() const override { return false; }
    void setTorch(bool) override {}
    bool torchOn() const override { return false; }
    QSize previewSize() const override { return {}; }
    QByteArray capturePhoto() override { return {}; }
};

}  // namespace

std::unique_ptr<CameraBackend> createCameraBackend() {
    if (testFactory()) return testFactory()();
    // Qt Multimedia lives in the media module, loaded on the first camera.
    if (auto* make = core::moduleFunction<CameraBackend*()>("AppMedia", "movaraCreateCameraBackend"))
        return std::unique_ptr<CameraBackend>(make());
    return std::make_unique<NoCameraBackend>();
}

void setCameraBackendFactoryForTesting(CameraBackendFactory factory) { testFactory() = std::move(factory); }

}  // namespace platform
