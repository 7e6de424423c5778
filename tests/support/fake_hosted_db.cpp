#include "support/fake_hosted_db.h"

namespace testsupport {

void FakeHostedDbClient::setRealtimeAuth(const QString& accessToken) {
    if (m_failing) throw platform::HostedDbError(QStringLiteral("fake realtime failure"));
    m_tokens.append(accessToken);
}

std::optional<QString> FakeHostedDbClient::realtimeAccessToken() const {
    if (m_tokens.isEmpty()) return std::nullopt;
    return m_tokens.last();
}

QCoro::Task<void> FakeHostedDb::initSupabase() {
    ++m_initCalls;
    if (m_initFailing) throw platform::HostedDbError(QStringLiteral("fake start failure"));
    if (!m_client) m_client = std::make_unique<FakeHostedDbClient>();
    co_return;
}

}  // namespace testsupport
