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

    struct Outcome;
    enum class Operation { read, write, remove };

private:
    QCoro::Task<Outcome> runOnKeychainThread(Operation operation, QString key, QString value);

    QString m_service;
};

}  // namespace platform
