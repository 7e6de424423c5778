#pragma once
// A hosted database layer for tests: its start succeeds or fails on demand,
// and its client records every realtime token it was given.

#include "platform/hosted_db.h"

#include <QStringList>

namespace testsupport {

class FakeHostedDbClient final : public platform::HostedDbClient {
public:
    QString projectUrl() const override { return QStringLiteral("https://fake-project.supabase.test"); }
    QString anonKey() const override { return QStringLiteral("fake-anon-key"); }
    void setRealtimeAuth(const QString& accessToken) override;
    std::optional<QString> realtimeAccessToken() const override;

    // While failing, setRealtimeAuth throws HostedDbError (nothing is recorded).
    void setFailing(bool failing) { m_failing = failing; }
    // Every token given, in order.
    const QStringList& realtimeTokens() const { return m_tokens; }

private:
    bool m_failing = false;
    QStringList m_tokens;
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
