/*
 * Puts local authentication behind a replaceable layer and reduces its answers to yes or no for
 * the rest of the program. The provider takes the installed layer or the unavailable one, and
 * BiometricService forwards each question to it. The slot is read when a layer is requested, so a
 * later install does not change services that already hold one.
 */
#include "platform/biometrics.h"

namespace platform {

// The base class is initialised first and copies the code into its message; only then is the
// string moved into m_code.
LocalAuthPlatformError::LocalAuthPlatformError(QString code)
    : std::runtime_error(QStringLiteral("local authentication failed: %1").arg(code).toStdString()),
      m_code(std::move(code)) {}

namespace {
std::shared_ptr<LocalAuthentication>& installedLocalAuthSlot() {
    static std::shared_ptr<LocalAuthentication> slot;
    return slot;
}
}  // namespace

void installLocalAuthentication(std::shared_ptr<LocalAuthentication> layer) { installedLocalAuthSlot() = std::move(layer); }

std::shared_ptr<LocalAuthentication> installedLocalAuthentication() {
    if (installedLocalAuthSlot()) return installedLocalAuthSlot();
    return std::make_shared<UnavailableLocalAuthentication>();
}

QCoro::Task<bool> UnavailableLocalAuthentication::isAvailable() { co_return false; }

QCoro::Task<bool> UnavailableLocalAuthentication::authenticate(LocalAuthRequest) {
    throw LocalAuthPlatformError(QStringLiteral("NotAvailable"));
    // The co_return makes this function a coroutine, so the exception travels in the task and
    // reaches whoever awaits it instead of leaving the call itself.
    co_return false;
}

}  // namespace platform

BiometricService::BiometricService(std::shared_ptr<platform::LocalAuthentication> platformAuth)
    : m_platform(std::move(platformAuth)) {}

QCoro::Task<bool> BiometricService::canUseBiometrics() {
    // The local copy keeps the layer alive during the wait, even if this service is destroyed
    // meanwhile.
    const std::shared_ptr<platform::LocalAuthentication> layer = m_platform;
    try {
        co_return co_await layer->isAvailable();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> BiometricService::authenticate(QString reason) {
    const std::shared_ptr<platform::LocalAuthentication> layer = m_platform;
    platform::LocalAuthRequest request;
    request.reason = std::move(reason);
    try {
        co_return co_await layer->authenticate(std::move(request));
    } catch (const platform::LocalAuthPlatformError&) {
        // Only a platform error counts as a refusal here, unlike canUseBiometrics(), which turns
        // every exception into false.
        co_return false;
    }
}

const core::Provider<std::shared_ptr<platform::LocalAuthentication>> localAuthenticationProvider(
    [](core::Ref&) { return platform::installedLocalAuthentication(); },
    {.name = "localAuthenticationProvider"});

const core::Provider<std::shared_ptr<BiometricService>> biometricServiceProvider(
    [](core::Ref& ref) { return std::make_shared<BiometricService>(ref.read(localAuthenticationProvider)); },
    {.name = "biometricServiceProvider"});
