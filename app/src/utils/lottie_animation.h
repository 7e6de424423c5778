#pragma once
// A Lottie animation, drawn frame by frame into an image. The player
// (rlottie) lives in the Lottie module (utils/lottie_animation_rlottie,
// core/modules), loaded when the first animation is read: the sign-in page
// shows none, so a start neither loads nor relocates it.

#include <QByteArray>
#include <QImage>
#include <memory>

class LottieAnimation {
public:
    virtual ~LottieAnimation() = default;

    // The animation a Lottie document holds; null when the data holds none
    // that can be played (no frames, no frame rate, no size) or the module
    // is missing.
    static std::unique_ptr<LottieAnimation> fromData(const QByteArray& data);

    virtual int frameCount() const = 0;
    virtual double frameRate() const = 0;
    // Seconds, once through.
    virtual double duration() const = 0;
    // Draws frame (0 … frameCount() - 1) over the whole of image (ARGB32
    // premultiplied), its proportions kept.
    virtual void render(int frame, QImage& image) = 0;
};
