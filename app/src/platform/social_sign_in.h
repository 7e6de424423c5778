#pragma once
// Sign in with Apple. The system's Apple ID credential sits behind one small
// layer; this desktop has none, so the default layer fails every request
// with an "unavailable" error (the sign-in action then shows its error
// toast). Tests install a layer that answers a credential or a cancellation.
// The button's action is `signInWithApple` (screens/auth/apple_sign_in).

#include "core/provider.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace platform {

struct AppleIdCredential {
    std::optional<QString> identityToken;
    std::optional<QString> givenName;
    std::optional<QString> familyName;
    std::optional<QString> email;
};

// The user cancelled, or the system refused; the text is shown in the error toast.
class AppleSignInError : public std::runtime_error {
public:
    explicit AppleSignInError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

class AppleSignIn {
public:
    virtual ~AppleSignIn() = default;
    // scopes: "email", "fullName"; nonce: the hashed nonce the token must carry.
    virtual QCoro::Task<AppleIdCredential> getAppleIdCredential(QStringList scopes, QString nonce) = 0;
};

// The layer the providers of new containers use: the installed one, else the
// platform's. Tests install theirs (nullptr restores the platform's).
void installAppleSignIn(std::shared_ptr<AppleSignIn> layer);
std::shared_ptr<AppleSignIn> installedAppleSignIn();

// The layer of this platform: Sign in with Apple is not available.
class UnavailableAppleSignIn final : public AppleSignIn {
public:
    QCoro::Task<AppleIdCredential> getAppleIdCredential(QStringList scopes, QString nonce) override;
};

}  // namespace platform

// The 65 characters a raw nonce is made of: digits, letters, "-", "." and "_".
QString appleNonceAlphabet();
// A raw nonce of `length` characters from a secure random source.
QString generateAppleNonce(int length = 32);
// The SHA-256 digest of the text's UTF-8 bytes as 64 lower-case hex digits.
QString sha256Hex(const QString& text);
// The given and family names, those present and non-empty, joined by a space; none when empty.
std::optional<QString> appleDisplayName(const platform::AppleIdCredential& credential);

// The system's Apple sign-in (the installed layer; tests may also override it).
extern const core::Provider<std::shared_ptr<platform::AppleSignIn>> appleSignInProvider;
