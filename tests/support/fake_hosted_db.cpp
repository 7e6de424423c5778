/*
 * Stands in for the hosted database: subscribing adds a shared record to the client's channel
 * list, deliver() searches that list and calls the subscriber back, and destroying the returned
 * handle takes the record out. The failure flags are tested before a token, channel or client is
 * stored, so a failed call leaves those as they were. A client exists only after initSupabase has
 * succeeded.
 */
#include "support/fake_hosted_db.h"

namespace testsupport {

namespace {

class FakeRealtimeChannel final : public platform::RealtimeChannel {
public:
    FakeRealtimeChannel(std::weak_ptr<QList<std::shared_ptr<FakeHostedDbClient::Channel>>> list,
                        std::shared_ptr<FakeHostedDbClient::Channel> channel)
        : m_list(std::move(list)), m_channel(std::move(channel)) {}
    ~FakeRealtimeChannel() override {
        // Compares pointers, so another open channel of the same name stays.
        if (auto list = m_list.lock()) list->removeAll(m_channel);
    }
    QString name() const override { return m_channel->name; }

private:
    // Weak, so a handle may outlive the client; its destructor then does nothing.
    std::weak_ptr<QList<std::shared_ptr<FakeHostedDbClient::Channel>>> m_list;
    std::shared_ptr<FakeHostedDbClient::Channel> m_channel;
};

}  // namespace

std::unique_ptr<platform::RealtimeChannel> FakeHostedDbClient::subscribe(
    const QString& name, const QList<platform::RealtimeBinding>& bindings,
    std::function<void(const platform::RealtimeChange&)> onChange) {
    if (m_realtimeFailing) throw platform::HostedDbError(QStringLiteral("fake realtime failure"));
    auto channel = std::make_shared<Channel>(Channel{name, bindings, std::move(onChange)});
    m_channels->append(channel);
    return std::make_unique<FakeRealtimeChannel>(m_channels, channel);
}

QStringList FakeHostedDbClient::openChannels() const {
    QStringList out;
    for (const auto& c : *m_channels) out << c->name;
    return out;
}

QList<platform::RealtimeBinding> FakeHostedDbClient::bindingsOf(const QString& name) const {
    for (const auto& c : *m_channels)
        if (c->name == name) return c->bindings;
    return {};
}

bool FakeHostedDbClient::deliver(const QString& name, const QString& event, const QString& table, const QJsonObject& record) {
    // Walks a copy, because the callback may open or close channels. The first matching binding
    // ends the search, so one call delivers at most once.
    for (const auto& c : QList<std::shared_ptr<Channel>>(*m_channels)) {
        if (c->name != name) continue;
        for (const platform::RealtimeBinding& b : c->bindings) {
            if (b.table != table || (b.event != event && b.event != QLatin1String("*"))) continue;
            const auto keep = c;
            keep->onChange(platform::RealtimeChange{table, event, record});
            return true;
        }
    }
    return false;
}


void FakeHostedDbClient::setRealtimeAuth(const QString& accessToken) {
    if (m_failing) throw platform::HostedDbError(QStringLiteral("fake realtime failure"));
    m_tokens.append(accessToken);
}

std::optional<QString> FakeHostedDbClient::realtimeAccessToken() const {
    if (m_tokens.isEmpty()) return std::nullopt;
    return m_tokens.last();
}

QCoro::Task<void> FakeHostedDb::initSupabase() {
    // Failed starts count too.
    ++m_initCalls;
    if (m_initFailing) throw platform::HostedDbError(QStringLiteral("fake start failure"));
    // A repeated start keeps the client with its tokens and channels.
    if (!m_client) m_client = std::make_unique<FakeHostedDbClient>();
    co_return;
}

}  // namespace testsupport
