#pragma once
// Qt's own animations (QVariantAnimation, QPropertyAnimation: the program's
// fades and slides through AppAnim) on time that moves only when the test
// moves it. While an AnimationTime lives, every animation of the process
// stands still between calls to advance(), so a test can look at the middle
// of a transition however slow the machine is.

#include <QAnimationDriver>

namespace testsupport {

class AnimationTime : public QAnimationDriver {
public:
    AnimationTime();
    ~AnimationTime() override;
    AnimationTime(const AnimationTime&) = delete;
    AnimationTime& operator=(const AnimationTime&) = delete;

    // Moves the animations on by ms and lets their steps run; false when the
    // program did not go quiet around the step.
    [[nodiscard]] bool advance(qint64 ms);
    using QAnimationDriver::advance;  // the driver's own step, as Qt calls it

    qint64 elapsed() const override { return m_now - m_startedAt; }

protected:
    void start() override;

private:
    qint64 m_now = 0;
    qint64 m_startedAt = 0;
};

}  // namespace testsupport
