#pragma once
// The hosted database's realtime endpoint of the fake backend: websockets on
// "/realtime/v1/websocket?apikey=…&vsn=1.0.0" speaking the channel protocol
// the program's client speaks (platform/hosted_realtime.h): "phx_join" with
// the channel's "postgres_changes" and an access token, "phx_reply" with an
// id per binding, "postgres_changes" frames for the row changes the gym
// announces (FakeGym::announceRowChange), "heartbeat" on "phoenix",
// "access_token", "phx_leave".
//
// - Shared channels (a join with "broadcast" {"self"} and "presence"
//   {"key"}): a "broadcast" goes to every member of the topic, in the order
//   it came (the sender too when it asked for "self"); "presence" "track"
//   shows the member's meta to the others ("presence_diff"), a joiner gets
//   "presence_state", and a member that leaves, joins again or loses its
//   connection leaves the presence. A topic "fiscal-desks:<gym>" takes only
//   accounts of that gym.
// - A connection with another apikey is closed at once.
// - A join needs the realtime token of a sign-in; a row with a "gym_id"
//   reaches only accounts of that gym (the service's row security), and a
//   binding's filter "column=eq.value" must hold for the row.
// - Faults on demand: heartbeats unanswered, joins refused with a reason,
//   every connection closed.

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWebSocket;

namespace fake {

class FakeGym;

class FakeRealtime final : public QObject {
    Q_OBJECT
public:
    static QString defaultAnonKey() { return QStringLiteral("movara-demo-anon-key"); }

    explicit FakeRealtime(FakeGym& gym, QObject* parent = nullptr);
    ~FakeRealtime() override;

    static bool isRealtimePath(const QString& path);
    // Takes a websocket whose handshake asked for the realtime path.
    void attach(QWebSocket* socket);

    QString anonKey() const { return m_anonKey; }
    void setAnonKey(const QString& key) { m_anonKey = key; }

    // Sends the change to every joined channel whose bindings take it; how
    // many channels got it.
    int announce(const QString& table, const QString& event, const QJsonObject& record);

    // false: heartbeats get no reply (a link that died without closing).
    void setHeartbeatAnswers(bool answer) { m_heartbeatAnswers = answer; }
    // Non-empty: every join is refused with this reason until cleared.
    void setJoinsRefused(const QString& reason) { m_refusal = reason; }
    void closeAll();

    int connectionCount() const;
    // "name" of every joined channel (topic without "realtime:"), one entry per join, sorted.
    QStringList joinedChannels() const;
    // The user ids of the accounts whose channel `name` is joined now.
    QStringList joinedBy(const QString& name) const;
    int heartbeatsReceived() const { return m_heartbeats; }
    int joinsReceived() const { return m_joins; }
    // Every frame received, in order (the access tokens in them included).
    const QList<QJsonObject>& framesReceived() const { return m_frames; }

Q_SIGNALS:
    void joined(const QString& name);
    void frameReceived(const QJsonObject& frame);

private:
    struct Binding {
        qint64 id = 0;
        QString event;
        QString table;
        QString filter;
    };
    struct Join {
        QString topic{};
        QString joinRef{};
        QString userId{};
        QStringList gymIds{};
        QList<Binding> bindings{};
        bool self = false;         // its own broadcasts come back to it
        QString presenceKey{};
        QJsonObject meta{};          // tracked, with its "phx_ref" (empty: not tracked)
    };
    struct Connection {
        QWebSocket* socket = nullptr;
        QList<Join> joins;
    };

    void onFrame(Connection& c, const QJsonObject& frame);
    void reply(QWebSocket* socket, const QString& topic, const QString& ref, const QString& status,
               const QJsonObject& response, const QString& joinRef = {});
    Connection* connectionOf(QWebSocket* socket);
    // The presence of the joins of topic, as "presence_state" carries it.
    QJsonObject presenceOf(const QString& topic) const;
    void sendToTopic(const QString& topic, const QString& event, const QJsonObject& payload, const QWebSocket* skip = nullptr);
    // The join leaves the presence of its topic (when it was tracked).
    void dropPresence(const Join& join);

    FakeGym& m_gym;
    QString m_anonKey = defaultAnonKey();
    QList<Connection> m_connections;
    bool m_heartbeatAnswers = true;
    QString m_refusal;
    qint64 m_nextId = 1000;
    int m_heartbeats = 0;
    int m_joins = 0;
    QList<QJsonObject> m_frames;
};

}  // namespace fake
