/*
 * Looks up the module's loader by its exported name and gives the caller ownership of the
 * animation it returns.
 */
#include "utils/lottie_animation.h"

#include "core/modules.h"

std::unique_ptr<LottieAnimation> LottieAnimation::fromData(const QByteArray& data) {
    using Load = LottieAnimation*(const QByteArray&);
    auto* load = core::moduleFunction<Load>("AppLottie", "movaraLoadLottie");
    if (!load) return nullptr;
    return std::unique_ptr<LottieAnimation>(load(data));
}
