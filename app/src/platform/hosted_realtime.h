#pragma once
// The realtime connection of the hosted database: one websocket per client
// ("<project>/realtime/v1/websocket?apikey=…&vsn=1.0.0", ws for http, wss for
// https) carrying every channel, in the service's channel protocol: JSON text
// frames {"topic", "event", "payload", "ref", "join_ref"}.
//
// - A channel "name" is the topic "realtime:name" (a second channel of a name
//   already open: "realtime:name#2", and so on). Joining sends "phx_join"
//   with {"config": {"postgres_changes": [{"event", "schema": "public",
//   "table", "filter"?}]}, "access_token"}; the "phx_reply" {"status": "ok",
//   "response": {"postgres_changes": [{"id", …}]}} gives each binding the id
//   the service numbers its changes with.
// - A row change arrives as "postgres_changes" {"ids": [...], "data":
//   {"type", "table", "record", …}} and goes to the channel's callback once,
//   on the UI thread; a change naming none of the channel's ids is dropped.
// - A heartbeat ("phoenix", "heartbeat") goes every 25 s; one still
//   unanswered when the next is due counts the connection as dead.
// - A lost connection (closed, failed, dead) is opened again after 1, 2, 5,
//   then every 10 s (afresh once a channel joined), and every channel joins
//   again. A refused join, and a
//   channel the service closes ("phx_error", "phx_close"), join again after
//   the same delays; a new access token goes to the joined channels
//   ("access_token") and joins the refused ones at once.
// - A shared channel (subscribeShared) joins with {"broadcast": {"self":
//   true}, "presence": {"key"}}: a message goes as "broadcast" {"type":
//   "broadcast", "event", "payload"} and comes back to every member, this
//   one too, in the service's one order; "track" ({"type": "presence",
//   "event": "track", "payload": meta}) shows this member to the others
//   (tracked again after every join), "presence_state" and "presence_diff"
//   ({"joins", "leaves"}: key -> {"metas": [...]}, each meta with its
//   "phx_ref") keep the members present.
// - Destroying a channel leaves it ("phx_leave"); with no channel left the
//   connection closes.
// - The apikey and the access token are never logged; log lines carry the
//   tag "[REALTIME]". A clear-text address outside this computer is refused
//   (subscribe throws).
//
// Time (heartbeats, delays) goes through core::Clock.

#include "platform/hosted_db.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace core {
class Clock;
class ClockTimer;
}  // namespace core

namespace platform {

class WebChannel;

class RealtimeConnection final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kHeartbeatIntervalMs = 25000;

    RealtimeConnection(QString projectUrl, QString anonKey, core::Clock* clock = nullptr, QObject* parent = nullptr);
    ~RealtimeConnection() override;

    // The websocket address for a project URL (empty when it is not http or https).
    static QUrl socketUrl(const QString& projectUrl, const QString& anonKey);
    // The delay before the n-th attempt in a row (0-based): 1, 2, 5, then 10 s.
    static qint64 retryDelayMs(int attempt);

    // The token the joins carry (the anonymous key until one is given).
    void setAccessToken(const QString& token);

    // Opens (or shares) the connection and joins the channel. Throws
    // HostedDbError for an address that cannot carry it.
    std::unique_ptr<RealtimeChannel> subscribe(const QString& name, const QList<RealtimeBinding>& bindings,
                                               std::function<void(const RealtimeChange&)> onChange);

    // A shared channel of messages and presence (see above).
    std::unique_ptr<RealtimeChannel> subscribeShared(const QString& name, const QString& presenceKey, RealtimeSharedEvents events);

    bool isConnected() const;
    // Connections lost or failed in a row (0 once a channel joins on one).
    int failedAttempts() const { return m_attempts; }
    // Channels whose join the service accepted, by name.
    QStringList joinedChannels() const;

Q_SIGNALS:
    void channelJoined(const QString& name);
    void channelRefused(const QString& name, const QString& reason);
    void connectionLost();

private:
    struct Channel;
    class Handle;
    friend class Handle;

    std::shared_ptr<Channel> addChannel(const QString& name);
    bool sendMessage(quint64 id, const QString& event, const QJsonObject& payload);
    bool trackMeta(quint64 id, const QJsonObject& meta);
    bool channelJoinedNow(quint64 id) const;
    void setPresent(quint64 id, const QHash<QString, QJsonArray>& present);
    void openSocket();
    void onConnected();
    void onText(const QString& text);
    void onLost(const QString& why);
    void scheduleReconnect();
    void join(Channel& channel);
    void scheduleRejoin(Channel& channel);
    void leave(quint64 id);
    void heartbeat();
    bool send(const QString& topic, const QString& event, const QJsonObject& payload, const QString& ref,
              const QString& joinRef = {});
    QString nextRef();
    QString token() const;
    Channel* channelOfTopic(const QString& topic, const QString& joinRef);

    QString m_projectUrl;
    QString m_anonKey;
    QUrl m_url;
    core::Clock* m_clock;
    QString m_accessToken;
    QPointer<WebChannel> m_socket;
    bool m_open = false;
    core::ClockTimer* m_heartbeatTimer = nullptr;
    core::ClockTimer* m_reconnectTimer = nullptr;
    QString m_pendingHeartbeat;
    int m_attempts = 0;
    quint64 m_ref = 0;
    quint64 m_nextChannelId = 1;
    bool m_lossLogged = false;
    QHash<quint64, std::shared_ptr<Channel>> m_channels;
};

}  // namespace platform
