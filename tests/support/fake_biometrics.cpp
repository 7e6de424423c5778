/*
 * Plays back scripted authentication results: a call is recorded first, waits out its step's delay
 * if there is one, then answers or throws as the step says.
 */
#include "support/fake_biometrics.h"

#include "core/clock.h"

#include <stdexcept>

namespace testsupport {

QCoro::Task<bool> FakeBiometrics::isAvailable() {
    ++availabilityQuestions;
    co_return available;
}

QCoro::Task<bool> FakeBiometrics::authenticate(platform::LocalAuthRequest request) {
    requests.append(request);
    Step step;
    step.outcome = defaultOutcome;
    if (!m_steps.isEmpty()) step = m_steps.takeFirst();
    if (step.delayMs > 0) co_await core::Clock::instance().sleep(step.delayMs);
    // Counted after the delay but before a throw, so requests.size() minus finished is the number
    // still waiting.
    ++finished;
    switch (step.outcome) {
    case Outcome::passed: co_return true;
    case Outcome::refused: co_return false;
    case Outcome::platformError: throw platform::LocalAuthPlatformError(QStringLiteral("UserCancel"));
    case Outcome::otherError: throw std::runtime_error("local authentication broke");
    }
    co_return false;
}

}  // namespace testsupport
