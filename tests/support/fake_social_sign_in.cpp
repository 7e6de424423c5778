/*
 * Answers sign-in requests from state the test sets beforehand: each request is logged first, so
 * cancelled ones are recorded too, then it throws or returns a copy of the credential.
 */
#include "support/fake_social_sign_in.h"

namespace testsupport {

QCoro::Task<platform::AppleIdCredential> FakeAppleSignIn::getAppleIdCredential(QStringList scopes, QString nonce) {
    requests.append({scopes, nonce});
    if (cancelled) throw platform::AppleSignInError(QStringLiteral("The user canceled the authorization attempt."));
    co_return platform::AppleIdCredential(credential);
}

void FakeAppleSignIn::succeedWith(const QString& subject, const QString& email, std::optional<QString> givenName,
                                  std::optional<QString> familyName) {
    cancelled = false;
    // Starting from an empty credential keeps a name or email of an earlier call from showing up
    // in this one.
    credential = platform::AppleIdCredential{};
    credential.identityToken = QStringLiteral("fake-apple:") + subject + QLatin1Char(':') + email;
    credential.givenName = std::move(givenName);
    credential.familyName = std::move(familyName);
    if (!email.isEmpty()) credential.email = email;
}

void FakeAppleSignIn::cancel() { cancelled = true; }

}  // namespace testsupport
