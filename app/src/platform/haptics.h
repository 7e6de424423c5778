#pragma once
// Tactile feedback. A device layer answers whether there is a vibration
// motor (and amplitude control) and carries out requests; this platform has
// neither a motor nor impact feedback, so the default layer answers "no
// motor" and does nothing. Each capability is asked once per process and
// cached. Fire-and-forget; UI thread only.

#include <QList>
#include <optional>

namespace platform {

enum class ImpactKind { light, medium, heavy };

class HapticsDevice {
public:
    virtual ~HapticsDevice() = default;
    virtual bool hasVibrator() = 0;
    virtual bool hasAmplitudeControl() = 0;
    // amplitude none: the device's default amplitude.
    virtual void vibrate(int ms, std::optional<int> amplitude) = 0;
    // Alternating wait and buzz durations (ms), starting with a wait.
    virtual void vibratePattern(const QList<int>& pattern) = 0;
    virtual void impact(ImpactKind kind) = 0;
};

// The layer of this platform: no motor, no impact feedback.
class NoHapticsDevice final : public HapticsDevice {
public:
    bool hasVibrator() override { return false; }
    bool hasAmplitudeControl() override { return false; }
    void vibrate(int, std::optional<int>) override {}
    void vibratePattern(const QList<int>&) override {}
    void impact(ImpactKind) override {}
};

}  // namespace platform

class Haptics {
public:
    static void light();         // 60 ms at 128, else a light impact
    static void medium();        // 100 ms at 180, else a medium impact
    static void heavy();         // 150 ms at 255, else a heavy impact
    static void restComplete();  // pattern 0, 240, 130, 240, else a heavy impact

    // Installs a device layer (nullptr: the platform's) and forgets the
    // cached capabilities. The caller keeps ownership.
    static void setDevice(platform::HapticsDevice* device);
};
