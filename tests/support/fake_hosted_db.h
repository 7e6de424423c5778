#pragma once
// A hosted database layer for tests: its start succeeds or fails on demand,
// and its client records every realtime token it was given.

#include "platform/hosted_db.h"

#include <QStringList>
#include <memory>

namespace testsupport {

class FakeHostedDbClient final : public platform::HostedDbClient {
public:
    QString projectUrl() const override { return QStringLiteral("https://fake-project.supabase.test"); }
    QString anonKey() const override { return QStringLiteral("fake-anon-key"); }
    void setRealtimeAuth(const QString& accessToken) override;
    std::optional<QString> realtimeAccessToken() const override;

    // Records each channel; deliver() delivers a change to the open ones.
    std::unique_ptr<platform::RealtimeChannel> subscribe(const QString& name,
                                                         const QList<platform::RealtimeBinding>& bindings,
                                                         std::function<void(const platform::RealtimeChange&)> onChange) override;
    // The names of the channels open now, in the order they were opened.
    QStringList openChannels() const;
    // The bindings a channel was opened with (empty when it is not open).
    QList<platform::RealtimeBinding> bindingsOf(const QString& name) const;
    // Delivers a change to the open channel `name` when one of its bindings
    // has that event and table; false when none took it.
    bool deliver(const QString& name, const QString& event, const QString& table, const QJsonObject& record = {});
    // While set, subscribe throws HostedDbError.
    void setRealtimeFailing(bool failing) { m_realtimeFailing = failing; }

    // While failing, setRealtimeAuth throws HostedDbError (nothing is recorded).
    void setFailing(bool failing) { m_failing = failing; }
    // Every token given, in order.
    const QStringList& realtimeTokens() const { return m_tokens; }

    struct Channel {
        QString name;
        QList<platform::RealtimeBinding> bindings;
        std::function<void(const platform::RealtimeChange&)> onChange;
    };

private:
    bool m_failing = false;
    bool m_realtimeFailing = false;
    QStringList m_tokens;
    std::shared_ptr<QList<std::shared_ptr<Channel>>> m_channels = std::make_shared<QList<std::shared_ptr<Channel>>>();
};

class FakeHostedDb final : public platform::HostedDb {
public:
    QCoro::Task<void> initSupabase() override;

    // While set, initSupabase throws HostedDbError("fake start failure") and makes no client.
    void setInitFailing(bool failing) { m_initFailing = failing; }
    int initCalls() const { return m_initCalls; }
    // The client once initSupabase succeeded (whether or not the layer is ready), else nullptr.
    FakeHostedDbClient* fakeClient() { return m_client.get(); }
    // The realtime tokens given so far (empty before a client exists).
    QStringList realtimeTokens() const { return m_client ? m_client->realtimeTokens() : QStringList(); }

protected:
    platform::HostedDbClient* client() override { return m_client.get(); }

private:
    bool m_initFailing = false;
    int m_initCalls = 0;
    std::unique_ptr<FakeHostedDbClient> m_client;
};

}  // namespace testsupport
