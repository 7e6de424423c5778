#pragma once
// Biometric unlock: the platform's local authentication behind one small
// layer, and `BiometricService`, which the login page's shortcut, the unlock
// page, the enrolment prompt and the settings ask. This desktop has no local
// authentication: the default layer says it has none and fails every request
// with a platform error, so `canUseBiometrics` answers false and nothing here
// ever turns the lock on. Tests install a layer of their own.

#include "core/provider.h"

#include <QString>
#include <memory>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace platform {

// What the app asks the platform's local authentication for.
struct LocalAuthRequest {
    QString reason;
    QString title = QStringLiteral("Sblocco biometrico");
    QString cancelLabel = QStringLiteral("Annulla");
    bool biometricOnly = false;        // the device password is accepted too
    bool stickyAuth = true;            // survives the app going to the background
    bool useErrorDialogs = true;       // the system's own error dialogs
    bool sensitiveTransaction = true;
};

// A failure the platform reports (no hardware, locked out, not enrolled,
// cancelled by the system). `code` is the platform's name for it.
class LocalAuthPlatformError : public std::runtime_error {
public:
    explicit LocalAuthPlatformError(QString code);
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

class LocalAuthentication {
public:
    virtual ~LocalAuthentication() = default;
    // True when the device can authenticate its user locally now (hardware
    // present and enrolled). Never throws: a failure answers false.
    virtual QCoro::Task<bool> isAvailable() = 0;
    // True when the user passed, false when they did not; platform failures
    // throw LocalAuthPlatformError.
    virtual QCoro::Task<bool> authenticate(LocalAuthRequest request) = 0;
};

// The layer the providers of new containers use: the installed one, else the
// platform's. Tests install theirs (nullptr restores the platform's).
void installLocalAuthentication(std::shared_ptr<LocalAuthentication> layer);
std::shared_ptr<LocalAuthentication> installedLocalAuthentication();

// The layer of this platform: never available; every request fails with "NotAvailable".
class UnavailableLocalAuthentication final : public LocalAuthentication {
public:
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<bool> authenticate(LocalAuthRequest request) override;
};

}  // namespace platform

class BiometricService {
public:
    explicit BiometricService(std::shared_ptr<platform::LocalAuthentication> platformAuth);

    // Whether the platform's layer can authenticate now: always false on this desktop.
    QCoro::Task<bool> canUseBiometrics();
    // Asks the platform with the reason shown in its dialog; a platform error
    // gives false, any other error reaches the caller.
    QCoro::Task<bool> authenticate(QString reason);

private:
    std::shared_ptr<platform::LocalAuthentication> m_platform;
};

// The platform's local authentication (the installed layer; tests may also override it).
extern const core::Provider<std::shared_ptr<platform::LocalAuthentication>> localAuthenticationProvider;
extern const core::Provider<std::shared_ptr<BiometricService>> biometricServiceProvider;
