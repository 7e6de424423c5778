/*
 * Runs one Apple sign-in as a coroutine, from nonce to login. Whatever throws on the way, from the
 * provider read to the login call, lands in one handler and ends as an error toast after it.
 */
#include "screens/auth/apple_sign_in.h"

#include "core/provider_container.h"
#include "platform/social_sign_in.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "widgets/app_toast.h"

#include <QPointer>
#include <QWidget>

namespace {

// An exception_ptr shows its type only when rethrown; what does not derive from std::exception
// gets the fixed text.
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
    // The widget may be destroyed while a co_await is suspended; the pointer then reads null and
    // the toast is skipped.
    QPointer<QWidget> view(context);
    ToastOptions errorToast;
    errorToast.isError = true;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<platform::AppleSignIn> apple = container.read(appleSignInProvider);
        const QString rawNonce = generateAppleNonce();
        const QStringList scopes{QStringLiteral("email"), QStringLiteral("fullName")};
        const platform::AppleIdCredential credential = co_await apple->getAppleIdCredential(scopes, sha256Hex(rawNonce));
        // A credential without a token throws nothing, so it is reported here, before any login.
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
