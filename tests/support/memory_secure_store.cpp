#include "support/memory_secure_store.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace testsupport {

void MemorySecureStore::failIfFailing(const char* operation) const {
    if (m_failing)
        throw platform::SecureStoreError(QStringLiteral("memory secure store: %1 failed").arg(QLatin1StringView(operation)));
}

std::optional<QString> MemorySecureStore::value(const QString& key) const {
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend()) return std::nullopt;
    return *it;
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(const QString& key) {
    ++m_reads;
    const QString wanted = key;
    if (m_readDelayMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(m_readDelayMs));
    failIfFailing("read");
    co_return value(wanted);
}

QCoro::Task<void> MemorySecureStore::write(const QString& key, const QString& value) {
    ++m_writes;
    failIfFailing("write");
    m_entries.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(const QString& key) {
    ++m_removes;
    failIfFailing("remove");
    m_entries.remove(key);
    co_return;
}

}  // namespace testsupport
