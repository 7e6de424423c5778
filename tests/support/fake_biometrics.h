#pragma once
// A local authentication the tests drive: it says it is available when told
// so; each request takes the next scripted outcome (the default outcome when
// none is left), optionally after a delay on the installed clock, and is
// recorded.

#include "platform/biometrics.h"

#include <QList>
#include <QString>
#include <memory>

namespace testsupport {

class FakeBiometrics final : public platform::LocalAuthentication {
public:
    enum class Outcome { passed, refused, platformError, otherError };
    struct Step {
        Outcome outcome = Outcome::passed;
        qint64 delayMs = 0;
    };

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<bool> authenticate(platform::LocalAuthRequest request) override;

    void script(Step step) { m_steps.append(step); }
    Outcome defaultOutcome = Outcome::platformError;
    // What isAvailable answers (a desktop without local authentication: false).
    bool available = false;
    int availabilityQuestions = 0;
    QList<platform::LocalAuthRequest> requests;
    int finished = 0;

private:
    QList<Step> m_steps;
};

// Installs a FakeBiometrics as the process's layer for its lifetime.
class InstalledFakeBiometrics {
public:
    InstalledFakeBiometrics() : fake(std::make_shared<FakeBiometrics>()) { platform::installLocalAuthentication(fake); }
    ~InstalledFakeBiometrics() { platform::installLocalAuthentication(nullptr); }
    InstalledFakeBiometrics(const InstalledFakeBiometrics&) = delete;
    InstalledFakeBiometrics& operator=(const InstalledFakeBiometrics&) = delete;
    FakeBiometrics* operator->() const { return fake.get(); }

    std::shared_ptr<FakeBiometrics> fake;
};

}  // namespace testsupport
