/*
 * Turns a few named effects into vibration requests, or into a single impact when the device has
 * no motor. All calls share one process-wide state that holds the installed device and its cached
 * capabilities, which are asked for on first use.
 */
#include "platform/haptics.h"

namespace {

struct HapticsState {
    platform::NoHapticsDevice none;
    platform::HapticsDevice* device = nullptr;
    std::optional<bool> vibrator;
    std::optional<bool> amplitude;

    platform::HapticsDevice& active() { return device ? *device : none; }
    bool hasVibrator() {
        if (!vibrator) vibrator = active().hasVibrator();
        return *vibrator;
    }
    bool hasAmplitude() {
        if (!amplitude) amplitude = active().hasAmplitudeControl();
        return *amplitude;
    }
};

HapticsState& hapticsState() {
    static HapticsState state;
    return state;
}

void buzz(int ms, int amplitude, platform::ImpactKind fallback) {
    auto& s = hapticsState();
    const bool vibrator = s.hasVibrator();
    const bool withAmplitude = s.hasAmplitude();
    if (!vibrator) {
        s.active().impact(fallback);
        return;
    }
    std::optional<int> level;
    // Without amplitude control the level stays empty and the device uses its default: medium()
    // then asks for 100 ms with no level instead of 100 ms at 180.
    if (withAmplitude) level = amplitude;
    s.active().vibrate(ms, level);
}

}  // namespace

void Haptics::light() { buzz(60, 128, platform::ImpactKind::light); }
void Haptics::medium() { buzz(100, 180, platform::ImpactKind::medium); }
void Haptics::heavy() { buzz(150, 255, platform::ImpactKind::heavy); }

void Haptics::restComplete() {
    auto& s = hapticsState();
    const bool vibrator = s.hasVibrator();
    // The result is not needed here; the call just fills the cache.
    s.hasAmplitude();
    if (vibrator)
        s.active().vibratePattern({0, 240, 130, 240});
    else
        s.active().impact(platform::ImpactKind::heavy);
}

void Haptics::setDevice(platform::HapticsDevice* device) {
    auto& s = hapticsState();
    s.device = device;
    // The cached answers belong to the previous device, so they must go when it changes.
    s.vibrator.reset();
    s.amplitude.reset();
}
