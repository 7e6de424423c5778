#pragma once
// An in-memory secure credential store for tests: a map of key → value,
// counters of the calls, a switch that makes every call fail and one that
// keeps every call waiting (a keyring whose prompt nobody answers).

#include "core/result_slot.h"
#include "platform/secure_store.h"

#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace testsupport {

class MemorySecureStore : public platform::SecureStore {
public:
    ~MemorySecureStore() override;

    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<void> write(const QString& key, const QString& value) override;
    QCoro::Task<void> remove(const QString& key) override;

    // While failing, every call throws SecureStoreError and changes nothing (calls are still counted).
    void setFailing(bool failing) { m_failing = failing; }
    // Only the calls for this key fail (none: no key fails by itself).
    void setFailingKey(std::optional<QString> key) { m_failingKey = std::move(key); }
    // Reads answer after this long on the event loop (a keyring's first, slow
    // answer, whatever its length: nothing may depend on it; a test that looks
    // at a state while a read waits holds it with setSilent instead).
    void setReadDelayMs(int ms) { m_readDelayMs = ms; }
    // While silent, every call waits; answerWaiting() lets the waiting calls
    // go on, each then doing what it was asked (the store going fails them).
    void setSilent(bool silent) { m_silent = silent; }
    void answerWaiting();
    int waiting() const { return m_waiting; }

    int reads() const { return m_reads; }
    int writes() const { return m_writes; }
    int removes() const { return m_removes; }
    void resetCounters() { m_reads = m_writes = m_removes = 0; }

    // Direct access for assertions and set-up (not counted).
    const QMap<QString, QString>& entries() const { return m_entries; }
    std::optional<QString> value(const QString& key) const;
    void set(const QString& key, const QString& value) { m_entries.insert(key, value); }

private:
    void failIfFailing(const char* operation, const QString& key) const;
    QCoro::Task<void> waitIfSilent();

    QMap<QString, QString> m_entries;
    bool m_failing = false;
    std::optional<QString> m_failingKey;
    int m_readDelayMs = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_silent = false;
    int m_waiting = 0;
    std::shared_ptr<core::ResultSlot::State> m_answer = std::make_shared<core::ResultSlot::State>();
    int m_reads = 0;
    int m_writes = 0;
    int m_removes = 0;
};

}  // namespace testsupport
