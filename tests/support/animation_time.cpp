#include "support/animation_time.h"

#include "support/test_util.h"

namespace testsupport {

AnimationTime::AnimationTime() { install(); }

AnimationTime::~AnimationTime() { uninstall(); }

void AnimationTime::start() {
    m_startedAt = m_now;
    QAnimationDriver::start();
}

bool AnimationTime::advance(qint64 ms) {
    // Animations started by posted calls (and the start Qt itself posts) join first.
    if (!waitUntilQuiet()) return false;
    m_now += ms;
    if (isRunning()) QAnimationDriver::advance();
    return waitUntilQuiet();
}

}  // namespace testsupport
