// The Lottie module's player: rlottie (utils/lottie_animation).

#include "utils/lottie_animation.h"

#include <algorithm>
#include <rlottie.h>

namespace {

class RlottieAnimation final : public LottieAnimation {
public:
    explicit RlottieAnimation(std::unique_ptr<rlottie::Animation> animation) : m_animation(std::move(animation)) {}

    int frameCount() const override { return int(m_animation->totalFrame()); }
    double frameRate() const override { return m_animation->frameRate(); }
    double duration() const override { return m_animation->duration(); }

    void render(int frame, QImage& image) override {
        if (image.isNull()) return;
        // rlottie writes 32-bit pixels straight into the image's memory, so the image must have
        // four bytes a pixel. The line length in bytes is passed because rows may be padded.
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), size_t(image.width()),
                                 size_t(image.height()), size_t(image.bytesPerLine()));
        // A frame out of range is drawn as the nearest valid one. The upper bound is never below
        // 0, since the loader refuses an animation without frames.
        m_animation->renderSync(size_t(std::clamp(frame, 0, frameCount() - 1)), surface, true);
    }

private:
    std::unique_ptr<rlottie::Animation> m_animation;
};

}  // namespace

// The C linkage keeps the name as fromData looks it up. The caller owns the returned object;
// fromData wraps it in a unique_ptr at once.
extern "C" Q_DECL_EXPORT LottieAnimation* movaraLoadLottie(const QByteArray& data) {
    if (data.trimmed().isEmpty()) return nullptr;
    // No cache key: a broken file must not be remembered as good elsewhere.
    auto animation = rlottie::Animation::loadFromData(data.toStdString(), std::string(), std::string(), false);
    if (!animation || animation->totalFrame() == 0 || animation->frameRate() <= 0.0) return nullptr;
    size_t w = 0, h = 0;
    animation->size(w, h);
    if (w == 0 || h == 0) return nullptr;
    return new RlottieAnimation(std::move(animation));
}
