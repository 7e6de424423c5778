/*
 * Supplies the Apple sign-in layer together with the nonce and name helpers for it. The installed
 * layer sits in one process-wide slot, which appleSignInProvider reads when it builds its value; a
 * layer installed later does not change a value already built. An empty slot yields a layer whose
 * requests fail.
 */
#include "platform/social_sign_in.h"

#include "core/log.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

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
    // The co_return below is never reached but makes this a coroutine, so the error is kept in the
    // task and surfaces at co_await, not at the call.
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
    // bounded excludes its upper limit, so the index runs from 0 to 64.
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
    // A given name of blanks passes the check above; trimming here turns it into no name.
    const QString name = parts.join(QLatin1Char(' ')).trimmed();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

const core::Provider<std::shared_ptr<platform::AppleSignIn>> appleSignInProvider(
    [](core::Ref&) { return platform::installedAppleSignIn(); },
    {.name = "appleSignInProvider"});
