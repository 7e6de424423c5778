#pragma once
// The secure credential store of the program: QtKeychain over the desktop's
// Secret Service. Never falls back to a file in clear: when the keychain
// cannot answer, every call throws SecureStoreError.

#include "platform/secure_store.h"

#include <QString>

namespace platform {

class KeychainSecureStore : public SecureStore {
public:
    // service: the name the entries are filed under in the keychain.
    explicit KeychainSecureStore(const QString& service = QStringLiteral("Movara"));

    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<void> write(const QString& key, const QString& value) override;
    QCoro::Task<void> remove(const QString& key) override;

    QString service() const { return m_service; }

private:
    QString m_service;
};

}  // namespace platform
