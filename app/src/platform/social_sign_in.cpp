#include "platform/social_sign_in.h"

#include "core/log.h"
#include "core/provider_container.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "widgets/app_toast.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>

namespace platform {

namespace {
std::shared_ptr<AppleSignIn>& installedAppleSlot() {
    static std::shared_ptr<AppleSignIn> slot;
    return slot;
}
}  // namespace

void installAppleSignIn(std::shared_ptr<AppleSignIn> layer) { installedAppleSlot() = std::move(layer); }

std::shared_ptr<AppleSignIn> installedAppleSignIn() {
    if (installedAppleSlot()) return installedAppleSlot();
    return std::make_shared<UnavailableAppleSignIn>();
}

QCoro::Task<AppleIdCredential> UnavailableAppleSignIn::getAppleIdCredential(QStringList, QString) {
    throw AppleSignInError(QStringLiteral("Sign in with Apple non disponibile su questo computer"));
    co_return AppleIdCredential{};
}

}  // namespace platform

QString appleNonceAlphabet() {
    return QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-._");
}

QString generateAppleNonce(int length) {
    const QString alphabet = appleNonceAlphabet();
    QRandomGenerator* secure = QRandomGenerator::system();
    QString nonce;
    nonce.reserve(length);
    for (int i = 0; i < length; ++i) nonce.append(alphabet.at(int(secure->bounded(quint32(alphabet.size())))));
    return nonce;
}

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QString> appleDisplayName(const platform::AppleIdCredential& credential) {
    QStringList parts;
    if (credential.givenName && !credential.givenName->isEmpty()) parts << *credential.givenName;
    if (credential.familyName && !credential.familyName->isEmpty()) parts << *credential.familyName;
    const QString name = parts.join(QLatin1Char(' ')).trimmed();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

namespace {

QString appleErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("errore sconosciuto");
    }
}

}  // namespace

QCoro::Task<void> signInWithApple(QWidget* context, core::ProviderContainer& container) {
    QPointer<QWidget> view(context);
    ToastOptions errorToast;
    errorToast.isError = true;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<platform::AppleSignIn> apple = container.read(appleSignInProvider);
        const QString rawNonce = generateAppleNonce();
        const QStringList scopes{QStringLiteral("email"), QStringLiteral("fullName")};
        const platform::AppleIdCredential credential = co_await apple->getAppleIdCredential(scopes, sha256Hex(rawNonce));
        if (!credential.identityToken || credential.identityToken->isEmpty()) {
            if (view) showAppToast(view, QStringLiteral("Apple: identity token non disponibile"), errorToast);
            co_return;
        }
        const std::optional<QString> name = appleDisplayName(credential);
        co_await container.notifier(authProvider).loginWithApple(*credential.identityToken, name, rawNonce);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && view)
        showAppToast(view, QStringLiteral("Errore accesso Apple: ") + appleErrorText(failure), errorToast);
}

const core::Provider<std::shared_ptr<platform::AppleSignIn>> appleSignInProvider(
    [](core::Ref&) { return platform::installedAppleSignIn(); },
    {.name = "appleSignInProvider"});
