#include "platform/keychain_secure_store.h"

#include "core/modules.h"

namespace platform {

KeychainSecureStore::KeychainSecureStore(const QString& service) : m_service(service) {}

KeychainSecureStore::~KeychainSecureStore() = default;

SecureStore& KeychainSecureStore::keychain() {
    if (!m_keychain) {
        using Make = SecureStore*(const QString&);
        auto* make = core::moduleFunction<Make>("AppKeychain", "movaraCreateKeychainStore");
        if (!make) throw SecureStoreError(QStringLiteral("keychain: the keychain module is missing"));
        m_keychain.reset(make(m_service));
    }
    return *m_keychain;
}

// Each operation copies its arguments and asks the keychain before its first
// suspension: operations run in the order they were asked for, and the
// caller's references need not outlive them.

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(const QString& keyRef) {
    const QString key = keyRef;
    QCoro::Task<std::optional<QString>> asked = keychain().read(key);
    co_return co_await std::move(asked);
}

QCoro::Task<void> KeychainSecureStore::write(const QString& keyRef, const QString& valueRef) {
    const QString key = keyRef;
    const QString value = valueRef;
    QCoro::Task<void> asked = keychain().write(key, value);
    co_await std::move(asked);
}

QCoro::Task<void> KeychainSecureStore::remove(const QString& keyRef) {
    const QString key = keyRef;
    QCoro::Task<void> asked = keychain().remove(key);
    co_await std::move(asked);
}

}  // namespace platform
