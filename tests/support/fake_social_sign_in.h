#pragma once
// A Sign in with Apple the tests drive: it answers the set credential (an
// identity token in the fake backend's "fake-apple:<subject>:<email>" form),
// or fails like a cancelled dialog, and records every request.

#include "platform/social_sign_in.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace testsupport {

class FakeAppleSignIn final : public platform::AppleSignIn {
public:
    QCoro::Task<platform::AppleIdCredential> getAppleIdCredential(QStringList scopes, QString nonce) override;

    // The next answers: a credential for subject/email, or the user's cancellation.
    void succeedWith(const QString& subject, const QString& email, std::optional<QString> givenName = std::nullopt,
                     std::optional<QString> familyName = std::nullopt);
    void cancel();

    platform::AppleIdCredential credential;
    bool cancelled = false;
    struct Request {
        QStringList scopes;
        QString nonce;
    };
    QList<Request> requests;
};

// Installs a FakeAppleSignIn as the process's layer for its lifetime.
class InstalledFakeAppleSignIn {
public:
    InstalledFakeAppleSignIn() : fake(std::make_shared<FakeAppleSignIn>()) { platform::installAppleSignIn(fake); }
    ~InstalledFakeAppleSignIn() { platform::installAppleSignIn(nullptr); }
    InstalledFakeAppleSignIn(const InstalledFakeAppleSignIn&) = delete;
    InstalledFakeAppleSignIn& operator=(const InstalledFakeAppleSignIn&) = delete;
    FakeAppleSignIn* operator->() const { return fake.get(); }

    std::shared_ptr<FakeAppleSignIn> fake;
};

}  // namespace testsupport
