#pragma once
// The platform's secure credential store. The program uses the keychain
// (QtKeychain over the desktop's Secret Service); tests use an in-memory fake.
// There is no fallback that writes a secret in clear: a store that cannot
// answer reports SecureStoreError.

#include <QString>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace platform {

// The key the session token is kept under (the session store and the
// background refresh read the same entry).
inline constexpr const char* kSessionTokenKey = "jwt_token";

class SecureStoreError : public std::runtime_error {
public:
    explicit SecureStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class SecureStore {
public:
    virtual ~SecureStore() = default;
    // The value under key, or none when there is none. Throws SecureStoreError when the store fails.
    virtual QCoro::Task<std::optional<QString>> read(const QString& key) = 0;
    // Throws SecureStoreError when the value could not be stored.
    virtual QCoro::Task<void> write(const QString& key, const QString& value) = 0;
    // Removing a missing key is not an error. Throws SecureStoreError when the store fails.
    virtual QCoro::Task<void> remove(const QString& key) = 0;
};

}  // namespace platform
