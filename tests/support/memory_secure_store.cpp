/*
 * Keeps credentials in a map behind coroutine calls that a test can hold, delay or make fail. Each
 * call is counted at once, copies its arguments, waits if the store is silent, then checks the
 * failure switches and only then touches the map. Suspended calls hold shared state of their own,
 * so they can learn that the store has gone.
 */
#include "support/memory_secure_store.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace testsupport {

MemorySecureStore::~MemorySecureStore() {
    *m_alive = false;
    // Calls held by silence learn of the end through the slot, delayed reads through the flag
    // above.
    m_answer->abandon();
}

void MemorySecureStore::answerWaiting() {
    m_answer->complete(QVariant(true));
    // Calls made while still silent after this wait on the new slot and need another
    // answerWaiting().
    m_answer = std::make_shared<core::ResultSlot::State>();
}

QCoro::Task<void> MemorySecureStore::waitIfSilent() {
    if (!m_silent) co_return;
    // The local copy stays valid when m_answer is replaced or the store is destroyed during the
    // wait.
    const std::shared_ptr<core::ResultSlot::State> answer = m_answer;
    ++m_waiting;
    co_await core::ResultSlot::waitOn(answer);
    // A store that went meanwhile answers with a failure, touching nothing of itself.
    if (!answer->value) throw platform::SecureStoreError(QStringLiteral("memory secure store: closed"));
    --m_waiting;
}

void MemorySecureStore::failIfFailing(const char* operation, const QString& key) const {
    // With no failing key set, the empty optional equals no key, not even an empty one.
    if (m_failing || m_failingKey == key)
        throw platform::SecureStoreError(QStringLiteral("memory secure store: %1 failed").arg(QLatin1StringView(operation)));
}

std::optional<QString> MemorySecureStore::value(const QString& key) const {
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend()) return std::nullopt;
    return *it;
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(const QString& key) {
    ++m_reads;
    // The parameter is a reference that may dangle once the coroutine suspends, so the copy comes
    // before the first wait.
    const QString wanted = key;
    co_await waitIfSilent();
    if (m_readDelayMs > 0) {
        // A store that went during the delay answers with a failure, touching
        // nothing of itself (the read may outlive the test that started it).
        const std::shared_ptr<bool> alive = m_alive;
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_readDelayMs));
        if (!*alive) throw platform::SecureStoreError(QStringLiteral("memory secure store: closed"));
    }
    // Checked after the waits, so a switch changed meanwhile applies to calls already pending.
    failIfFailing("read", wanted);
    co_return value(wanted);
}

QCoro::Task<void> MemorySecureStore::write(const QString& keyRef, const QString& valueRef) {
    ++m_writes;
    const QString key = keyRef;
    const QString value = valueRef;
    co_await waitIfSilent();
    failIfFailing("write", key);
    m_entries.insert(key, value);
}

QCoro::Task<void> MemorySecureStore::remove(const QString& keyRef) {
    ++m_removes;
    const QString key = keyRef;
    co_await waitIfSilent();
    failIfFailing("remove", key);
    m_entries.remove(key);
}

}  // namespace testsupport
