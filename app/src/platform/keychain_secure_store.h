#pragma once
// The secure credential store of the program: QtKeychain over the desktop's
// Secret Service. Never falls back to a file in clear: when the keychain
// cannot answer, every call throws SecureStoreError.
//
// The keychain's jobs run on a thread of the store's own. Over libsecret a
// read is a chain of D-Bus round trips, each of which continues from the
// event loop of the thread that started it: on the UI thread every step
// waited behind the start-up's layout and painting. One keychain thread
// serves every store of the process (the keychain library queues its jobs
// on the thread it first ran on); it runs one job at a time, in the order
// they were asked for, and ends with the application.
//
// QtKeychain lives in the keychain module (platform/keychain_secure_store_qt,
// core/modules), loaded at the store's first operation, so the first window
// neither loads nor relocates it. Without the module every operation
// throws SecureStoreError.

#include "platform/secure_store.h"

#include <QString>
#include <memory>

namespace platform {

class KeychainSecureStore : public SecureStore {
public:
    // service: the name the entries are filed under in the keychain.
    explicit KeychainSecureStore(const QString& service = QStringLiteral("Movara"));
    ~KeychainSecureStore() override;

    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<void> write(const QString& key, const QString& value) override;
    QCoro::Task<void> remove(const QString& key) override;

    QString service() const { return m_service; }

private:
    // The module's store (made at the first operation); throws SecureStoreError without the module.
    SecureStore& keychain();

    QString m_service;
    std::unique_ptr<SecureStore> m_keychain;
};

}  // namespace platform
