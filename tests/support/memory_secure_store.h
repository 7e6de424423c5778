#pragma once
// An in-memory secure credential store for tests: a map of key → value,
// counters of the calls, and a switch that makes every call fail.

#include "platform/secure_store.h"

#include <QMap>
#include <QString>

namespace testsupport {

class MemorySecureStore : public platform::SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<void> write(const QString& key, const QString& value) override;
    QCoro::Task<void> remove(const QString& key) override;

    // While failing, every call throws SecureStoreError and changes nothing (calls are still counted).
    void setFailing(bool failing) { m_failing = failing; }
    // Reads answer after this long on the event loop (a keyring's first, slow answer).
    void setReadDelayMs(int ms) { m_readDelayMs = ms; }

    int reads() const { return m_reads; }
    int writes() const { return m_writes; }
    int removes() const { return m_removes; }
    void resetCounters() { m_reads = m_writes = m_removes = 0; }

    // Direct access for assertions and set-up (not counted).
    const QMap<QString, QString>& entries() const { return m_entries; }
    std::optional<QString> value(const QString& key) const;
    void set(const QString& key, const QString& value) { m_entries.insert(key, value); }

private:
    void failIfFailing(const char* operation) const;

    QMap<QString, QString> m_entries;
    bool m_failing = false;
    int m_readDelayMs = 0;
    int m_reads = 0;
    int m_writes = 0;
    int m_removes = 0;
};

}  // namespace testsupport
