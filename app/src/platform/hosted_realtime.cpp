/*
 * Runs many realtime channels over one websocket, speaking JSON frames that carry a topic, an
 * event, a payload and a ref. Subscribing registers a channel record and opens the socket when
 * none is there; once the socket is up, the registered channels are joined and the service's
 * replies mark them joined or refused. Incoming frames are routed by topic to the channel's
 * callbacks. A lost socket resets the join state and schedules a reconnect, which joins again.
 * Callers hold a handle that knows the connection and a channel id; destroying it leaves the
 * channel, and the last one to go closes the socket. Listeners may end channels while they run, so
 * callbacks are copied before they are called.
 */
#include "platform/hosted_realtime.h"

#include "core/clock.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "platform/web_channel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace platform {

namespace {

const QString kTopicPrefix = QStringLiteral("realtime:");

void realtimeLog(const QString& line) { core::logLine(QStringLiteral("[REALTIME] ") + line); }

}  // namespace

// The record of one channel, kept in `m_channels` under its id. Its state is read from two fields:
// an empty `joinRef` means nothing is asked for, a set one with `joined` false means a join is on
// its way, and `joined` true means the service accepted it.
struct RealtimeConnection::Channel {
    quint64 id = 0;
    QString name;
    QList<RealtimeBinding> bindings;
    std::function<void(const RealtimeChange&)> onChange;
    QString joinRef;            // the ref of the join in flight or accepted (empty: not joining)
    QString joinToken;          // the token that join carried
    bool joined = false;
    bool refused = false;       // the last join was refused (waits for its retry or a new token)
    int attempts = 0;           // refused joins in a row
    QHash<qint64, int> bindingOfId;  // the service's id of each binding -> its index
    // Has the connection as parent, but `leave` deletes it earlier, together with the channel.
    core::ClockTimer* rejoinTimer = nullptr;
    QString topicName;          // name, or name + "#n" while another channel of that name is open
    // With the topic name "chat#2" this gives "realtime:chat#2", the text that incoming frames are
    // matched against.
    QString topic() const { return kTopicPrefix + topicName; }
    // A shared channel: messages and presence.
    bool shared = false;
    // Goes into the join's presence settings; stays empty for a channel of row changes.
    QString presenceKey;
    RealtimeSharedEvents events;
    QJsonObject tracked;                  // what this member shows (tracked again after each join)
    QHash<QString, QJsonArray> present;   // key -> metas
};

// The caller's end of a channel. It holds an id and a guarded pointer instead of the record, so it
// may outlive the connection: its calls then answer false and its destructor does nothing.
class RealtimeConnection::Handle final : public RealtimeChannel {
public:
    Handle(QPointer<RealtimeConnection> connection, quint64 id, QString name)
        : m_connection(std::move(connection)), m_id(id), m_name(std::move(name)) {}
    ~Handle() override {
        if (m_connection) m_connection->leave(m_id);
    }
    QString name() const override { return m_name; }
    bool send(const QString& event, const QJsonObject& payload) override {
        return m_connection && m_connection->sendMessage(m_id, event, payload);
    }
    bool track(const QJsonObject& meta) override { return m_connection && m_connection->trackMeta(m_id, meta); }
    bool isJoined() const override { return m_connection && m_connection->channelJoinedNow(m_id); }

private:
    QPointer<RealtimeConnection> m_connection;
    quint64 m_id;
    QString m_name;
};

// `m_url` is built from the two members `m_projectUrl` and `m_anonKey`, since the parameters are
// already moved from, so both must be declared before it in the class.
RealtimeConnection::RealtimeConnection(QString projectUrl, QString anonKey, core::Clock* clock, QObject* parent)
    : QObject(parent),
      m_projectUrl(std::move(projectUrl)),
      m_anonKey(std::move(anonKey)),
      m_url(socketUrl(m_projectUrl, m_anonKey)),
      m_clock(clock ? clock : &core::Clock::instance()) {
    m_heartbeatTimer = m_clock->createTimer(this);
    m_heartbeatTimer->setSingleShot(false);
    connect(m_heartbeatTimer, &core::ClockTimer::timeout, this, [this] { heartbeat(); });
    m_reconnectTimer = m_clock->createTimer(this);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &core::ClockTimer::timeout, this, [this] { openSocket(); });
}

// The signals are cut before the abort, so that closing the socket cannot call `onLost` on an
// object that is being destroyed.
RealtimeConnection::~RealtimeConnection() {
    if (m_socket) {
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
        delete m_socket.data();
    }
}

QUrl RealtimeConnection::socketUrl(const QString& projectUrl, const QString& anonKey) {
    QUrl url(projectUrl, QUrl::StrictMode);
    if (url.scheme() == QLatin1String("https")) url.setScheme(QStringLiteral("wss"));
    else if (url.scheme() == QLatin1String("http")) url.setScheme(QStringLiteral("ws"));
    else return {};
    // Trailing slashes go first, so a base path "/base/" gives "/base/realtime/v1/websocket"
    // without a double slash.
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QStringLiteral("/realtime/v1/websocket"));
    QUrlQuery query;
    // Encoded by hand because QUrlQuery takes its values as already encoded; a "&" or "%" in the
    // key would otherwise change the query.
    query.addQueryItem(QStringLiteral("apikey"), QString::fromLatin1(QUrl::toPercentEncoding(anonKey)));
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);
    return url;
}

// Shared by reconnects and rejoins: attempts 0, 1 and 2 wait 1, 2 and 5 seconds, and attempt 3 and
// later ones stay at 10 seconds.
qint64 RealtimeConnection::retryDelayMs(int attempt) {
    static constexpr qint64 delays[] = {1000, 2000, 5000, 10000};
    return delays[qBound(0, attempt, 3)];
}

// Brings open channels to a new token. Joined ones are told in place and refused ones try again at
// once. A join on its way is left alone: if it is refused, `onText` sees that `joinToken` differs
// and joins anew.
void RealtimeConnection::setAccessToken(const QString& token) {
    if (token == m_accessToken) return;
    m_accessToken = token;
    for (const std::shared_ptr<Channel>& c : std::as_const(m_channels)) {
        if (c->joined) {
            // `this->token()` is the method, not the parameter it shares a name with: an empty new
            // token sends the anonymous key instead.
            send(c->topic(), QStringLiteral("access_token"), QJsonObject{{QStringLiteral("access_token"), this->token()}},
                 nextRef(), c->joinRef);
        } else if (c->refused && m_open) {
            // A retry left running would send a second join after this one. With `attempts` back
            // at 0, the delays start from 1 second and a new refusal is logged again.
            c->rejoinTimer->stop();
            c->attempts = 0;
            join(*c);
        }
    }
}

// `addChannel` throws before anything is registered, so a failed call leaves no trace. The
// bindings must be set before `join`, which sends them.
std::unique_ptr<RealtimeChannel> RealtimeConnection::subscribe(const QString& name, const QList<RealtimeBinding>& bindings,
                                                               std::function<void(const RealtimeChange&)> onChange) {
    const std::shared_ptr<Channel> channel = addChannel(name);
    channel->bindings = bindings;
    channel->onChange = std::move(onChange);
    // While a socket is still connecting or a reconnect is due, nothing is started here:
    // `onConnected` will join this channel with the others.
    if (m_open) join(*channel);
    else if (!m_socket && !m_reconnectTimer->isActive()) openSocket();
    return std::make_unique<Handle>(QPointer<RealtimeConnection>(this), channel->id, name);
}

// Works like `subscribe`, but the record has no bindings; `shared` and the presence key must be in
// place before `join` reads them.
std::unique_ptr<RealtimeChannel> RealtimeConnection::subscribeShared(const QString& name, const QString& presenceKey,
                                                                     RealtimeSharedEvents events) {
    const std::shared_ptr<Channel> channel = addChannel(name);
    channel->shared = true;
    channel->presenceKey = presenceKey;
    channel->events = std::move(events);
    if (m_open) join(*channel);
    else if (!m_socket && !m_reconnectTimer->isActive()) openSocket();
    return std::make_unique<Handle>(QPointer<RealtimeConnection>(this), channel->id, name);
}

// Nothing is queued: an ended channel, one of row changes, or one not joined yet answers false and
// the message is dropped.
bool RealtimeConnection::sendMessage(quint64 id, const QString& event, const QJsonObject& payload) {
    const auto it = m_channels.constFind(id);
    if (it == m_channels.constEnd() || !(*it)->shared || !(*it)->joined) return false;
    return send((*it)->topic(), QStringLiteral("broadcast"),
                QJsonObject{{QStringLiteral("type"), QStringLiteral("broadcast")}, {QStringLiteral("event"), event},
                            {QStringLiteral("payload"), payload}},
                nextRef(), (*it)->joinRef);
}

// The meta is stored before the joined check. False on a shared channel that is not joined
// therefore means "later": `onText` sends the stored meta when the join is accepted.
bool RealtimeConnection::trackMeta(quint64 id, const QJsonObject& meta) {
    const auto it = m_channels.constFind(id);
    if (it == m_channels.constEnd() || !(*it)->shared) return false;
    (*it)->tracked = meta;
    if (!(*it)->joined) return false;
    return send((*it)->topic(), QStringLiteral("presence"),
                QJsonObject{{QStringLiteral("type"), QStringLiteral("presence")}, {QStringLiteral("event"), QStringLiteral("track")},
                            {QStringLiteral("payload"), meta}},
                nextRef(), (*it)->joinRef);
}

bool RealtimeConnection::channelJoinedNow(quint64 id) const {
    const auto it = m_channels.constFind(id);
    return it != m_channels.constEnd() && (*it)->joined;
}

// Takes an id because the channel may have ended by now. `present` must not refer to the record's
// own hash, since the listener may end the channel and destroy it; the presence branch of `onText`
// passes a local copy.
void RealtimeConnection::setPresent(quint64 id, const QHash<QString, QJsonArray>& present) {
    const auto it = m_channels.constFind(id);
    if (it == m_channels.constEnd()) return;
    (*it)->present = present;
    const auto onPresence = (*it)->events.onPresence;  // the listener may end the channel
    if (onPresence) onPresence(present);
}

std::shared_ptr<RealtimeConnection::Channel> RealtimeConnection::addChannel(const QString& name) {
    if (!m_url.isValid() || m_url.isEmpty()) throw HostedDbError(QStringLiteral("Realtime address is not valid"));
    // The address carries the key and the frames carry the access token, so this check stands
    // before any socket is made.
    if (!http::isSecureOrLoopback(m_url))
        throw HostedDbError(QStringLiteral("Realtime refused: clear-text address outside this computer"));
    auto channel = std::make_shared<Channel>();
    channel->id = m_nextChannelId++;
    channel->name = name;
    // One topic per channel on the connection: a second channel of a name
    // already open (two views of one conversation) gets a topic of its own.
    channel->topicName = name;
    // With "chat" and "chat#2" open, a third "chat" finds both taken and becomes "chat#3". The
    // name of a channel that has ended is free again.
    for (int n = 2;; ++n) {
        bool taken = false;
        for (const std::shared_ptr<Channel>& c : std::as_const(m_channels)) taken = taken || c->topicName == channel->topicName;
        if (!taken) break;
        channel->topicName = name + QLatin1Char('#') + QString::number(n);
    }
    channel->rejoinTimer = m_clock->createTimer(this);
    channel->rejoinTimer->setSingleShot(true);
    // The timer finds its channel by id when it fires. It does nothing while the connection is
    // down, because `onConnected` joins the registered channels itself.
    const quint64 id = channel->id;
    connect(channel->rejoinTimer, &core::ClockTimer::timeout, this, [this, id] {
        const auto it = m_channels.constFind(id);
        if (it != m_channels.constEnd() && m_open) join(**it);
    });
    m_channels.insert(id, channel);
    return channel;
}

// True from the finished websocket handshake until the loss; a socket that is still connecting
// does not count.
bool RealtimeConnection::isConnected() const { return m_open; }

// Lists names, not topics, so two joined channels of one name appear twice.
QStringList RealtimeConnection::joinedChannels() const {
    QStringList out;
    for (const std::shared_ptr<Channel>& c : m_channels)
        if (c->joined) out << c->name;
    out.sort();
    return out;
}

QString RealtimeConnection::token() const { return m_accessToken.isEmpty() ? m_anonKey : m_accessToken; }

// One counter serves joins, messages and heartbeats and is not reset by a reconnect, so a late
// reply cannot match a newer request.
QString RealtimeConnection::nextRef() { return QString::number(++m_ref); }

// Does nothing when a socket exists or no channel is left, so a reconnect timer that fires late
// does no harm.
void RealtimeConnection::openSocket() {
    if (m_socket || m_channels.isEmpty()) return;
    auto* socket = WebChannel::make(this);
    m_socket = socket;
    m_open = false;
    // The handlers compare their socket with `m_socket`, so a late signal of a replaced socket
    // cannot touch the state of the new one.
    connect(socket, &WebChannel::connected, this, [this, socket] {
        if (socket == m_socket) onConnected();
    });
    connect(socket, &WebChannel::textMessageReceived, this, [this, socket](const QString& text) {
        if (socket == m_socket) onText(text);
    });
    connect(socket, &WebChannel::disconnected, this, [this, socket] {
        if (socket == m_socket) onLost(QStringLiteral("closed"));
    });
    // One failure can raise both an error and a disconnect. The first to arrive clears `m_socket`
    // in `onLost`, so the loss is handled once.
    connect(socket, &WebChannel::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
        if (socket == m_socket) onLost(socket->errorString());
    });
    socket->open(m_url);
}

// `m_attempts` is left as it is here: an open socket alone does not reset the reconnect delays, an
// accepted join does.
void RealtimeConnection::onConnected() {
    m_open = true;
    m_lossLogged = false;
    m_pendingHeartbeat.clear();
    m_heartbeatTimer->start(kHeartbeatIntervalMs);
    // The query is removed because it holds the key.
    realtimeLog(QStringLiteral("connected to ") + m_url.toString(QUrl::RemoveQuery));
    for (const std::shared_ptr<Channel>& c : std::as_const(m_channels)) join(*c);
}

// Reached from a disconnect, a socket error or a missed heartbeat. The whole state is reset before
// any listener runs, so a listener that subscribes or ends channels finds a consistent connection.
void RealtimeConnection::onLost(const QString& why) {
    const bool wasOpen = m_open;
    m_open = false;
    m_heartbeatTimer->stop();
    m_pendingHeartbeat.clear();
    // `m_socket` is cleared and the signals are cut before the abort, which could otherwise lead
    // back into this method.
    if (WebChannel* socket = m_socket) {
        m_socket = nullptr;
        disconnect(socket, nullptr, this, nullptr);
        if (socket->state() != QAbstractSocket::UnconnectedState) socket->abort();
        socket->deleteLater();
    }
    // The ids are gathered first and the listeners called afterwards, because a listener that ends
    // a channel changes `m_channels`, which must not happen during the loop over it.
    QList<quint64> sharedJoined;
    for (const std::shared_ptr<Channel>& c : std::as_const(m_channels)) {
        if (c->shared && c->joined) sharedJoined.append(c->id);
        c->joined = false;
        c->joinRef.clear();
        // Single rejoins are pointless without a socket; `onConnected` joins the channels again.
        c->rejoinTimer->stop();
        c->present.clear();
    }
    for (const quint64 id : std::as_const(sharedJoined)) {
        const auto it = m_channels.constFind(id);  // a listener may have ended another channel
        if (it == m_channels.constEnd()) continue;
        const auto onJoined = (*it)->events.onJoined;
        if (onJoined) onJoined(false);
    }
    // Keeps a long outage from filling the log. Losing an open connection logs "connection lost",
    // the first failed retry logs "cannot connect" and sets the flag, and further failures stay
    // silent until a connection succeeds.
    if (wasOpen || !m_lossLogged) {
        m_lossLogged = !wasOpen;
        realtimeLog(QString::fromLatin1(wasOpen ? "connection lost (" : "cannot connect (") + why + QLatin1Char(')'));
    }
    if (wasOpen) Q_EMIT connectionLost();
    scheduleReconnect();
}

// Counts up with each call, so repeated failures wait 1, 2, 5 and then 10 seconds. With no
// channels left the connection stays down.
void RealtimeConnection::scheduleReconnect() {
    if (m_channels.isEmpty()) return;
    m_reconnectTimer->start(retryDelayMs(m_attempts++));
}

// Sends a fresh join from the record alone, so it serves the first join, a retry and a reconnect
// alike. The new `joinRef` makes answers to an earlier join count for nothing.
void RealtimeConnection::join(Channel& channel) {
    QJsonArray changes;
    // The order of this list matters: the reply names the service's ids by position.
    for (const RealtimeBinding& b : std::as_const(channel.bindings)) {
        QJsonObject one{{QStringLiteral("event"), b.event}, {QStringLiteral("schema"), QStringLiteral("public")},
                        {QStringLiteral("table"), b.table}};
        if (!b.filter.isEmpty()) one.insert(QStringLiteral("filter"), b.filter);
        changes.append(one);
    }
    // "self" is on for shared channels, so a sender gets its own messages back in the order the
    // service relays them.
    const QJsonObject config{{QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("self"), channel.shared}}},
                             {QStringLiteral("presence"), QJsonObject{{QStringLiteral("key"), channel.presenceKey}}},
                             {QStringLiteral("postgres_changes"), changes}};
    channel.joined = false;
    channel.refused = false;
    // The ids belong to one join; the next accepted reply fills the map again.
    channel.bindingOfId.clear();
    channel.joinRef = nextRef();
    channel.joinToken = token();
    send(channel.topic(), QStringLiteral("phx_join"),
         QJsonObject{{QStringLiteral("config"), config}, {QStringLiteral("access_token"), token()}}, channel.joinRef,
         channel.joinRef);
}

// Leaves `joinRef` alone: the callers clear it first, so that the waiting channel counts as not
// joining.
void RealtimeConnection::scheduleRejoin(Channel& channel) {
    channel.joined = false;
    channel.rejoinTimer->start(retryDelayMs(channel.attempts++));
}

// Taking the record out first makes a second call for the same id harmless, while the local
// pointer keeps the record alive to the end of the method.
void RealtimeConnection::leave(quint64 id) {
    const std::shared_ptr<Channel> channel = m_channels.take(id);
    if (!channel) return;
    delete channel->rejoinTimer;
    channel->rejoinTimer = nullptr;
    // A join still on its way is left too, as the service may yet accept it. An empty `joinRef`
    // means there is nothing to leave.
    if (m_open && !channel->joinRef.isEmpty())
        send(channel->topic(), QStringLiteral("phx_leave"), QJsonObject(), nextRef(), channel->joinRef);
    if (!m_channels.isEmpty()) return;
    // Nothing listens any more: the connection goes too.
    m_reconnectTimer->stop();
    m_attempts = 0;
    m_heartbeatTimer->stop();
    m_open = false;
    if (WebChannel* socket = m_socket) {
        m_socket = nullptr;
        disconnect(socket, nullptr, this, nullptr);
        socket->close();
        socket->deleteLater();
    }
}

// A beat must be answered before the next tick. If beat 7 is still pending then, the socket is
// given up through `onLost`, even though it reported no error itself.
void RealtimeConnection::heartbeat() {
    if (!m_open) return;
    if (!m_pendingHeartbeat.isEmpty()) {
        // The last one went unanswered for a whole interval: the link is dead.
        onLost(QStringLiteral("heartbeat not answered"));
        return;
    }
    m_pendingHeartbeat = nextRef();
    send(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), QJsonObject(), m_pendingHeartbeat);
}

// Answers false before the handshake is done and queues nothing. True means that the socket
// accepted the text, not that the service received it.
bool RealtimeConnection::send(const QString& topic, const QString& event, const QJsonObject& payload, const QString& ref,
                              const QString& joinRef) {
    WebChannel* socket = m_socket;
    if (!socket || !m_open) return false;
    QJsonObject frame{{QStringLiteral("topic"), topic}, {QStringLiteral("event"), event}, {QStringLiteral("payload"), payload},
                      {QStringLiteral("ref"), ref}};
    if (!joinRef.isEmpty()) frame.insert(QStringLiteral("join_ref"), joinRef);
    return socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact))) > 0;
}

// An empty `joinRef` matches on the topic alone. A given one must be that of the current join, so
// a late close of an earlier join finds no channel.
RealtimeConnection::Channel* RealtimeConnection::channelOfTopic(const QString& topic, const QString& joinRef) {
    for (const std::shared_ptr<Channel>& c : std::as_const(m_channels))
        if (c->topic() == topic && (joinRef.isEmpty() || c->joinRef == joinRef)) return c.get();
    return nullptr;
}

// Sorts a frame by its event. Text that is not a JSON object is ignored, and missing fields read
// as empty values, which then match no branch or no channel.
void RealtimeConnection::onText(const QString& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) return;
    const QJsonObject frame = doc.object();
    const QString topic = frame.value(QLatin1String("topic")).toString();
    const QString event = frame.value(QLatin1String("event")).toString();
    const QString ref = frame.value(QLatin1String("ref")).toString();
    const QString joinRef = frame.value(QLatin1String("join_ref")).toString();
    const QJsonObject payload = frame.value(QLatin1String("payload")).toObject();

    if (event == QLatin1String("phx_reply")) {
        if (topic == QLatin1String("phoenix")) {
            // Only the reply to the latest beat counts; an older ref leaves the pending one in
            // place.
            if (ref == m_pendingHeartbeat) m_pendingHeartbeat.clear();
            return;
        }
        // The answer to a join: the ref is the join's.
        for (const std::shared_ptr<Channel>& c : std::as_const(m_channels)) {
            // Replies to messages, tracked metas and outdated joins arrive as the same event. They
            // carry other refs than the current join, or find the channel already joined, and are
            // passed over.
            if (c->topic() != topic || c->joinRef != ref || c->joined) continue;
            if (payload.value(QLatin1String("status")).toString() == QLatin1String("ok")) {
                const QJsonArray ids = payload.value(QLatin1String("response")).toObject().value(QLatin1String("postgres_changes")).toArray();
                // For two bindings answered with the ids 71 and 72, the map becomes 71 -> 0 and 72
                // -> 1. Entries beyond the bindings, or without a numeric id, are skipped.
                for (int i = 0; i < ids.size(); ++i) {
                    const QJsonObject one = ids.at(i).toObject();
                    // Matched by position, as the join listed them.
                    if (i < c->bindings.size() && one.value(QLatin1String("id")).isDouble())
                        c->bindingOfId.insert(json::clampToInt64(one.value(QLatin1String("id")).toDouble()), i);
                }
                c->joined = true;
                c->refused = false;
                c->attempts = 0;
                // The link works: the delays of a later loss start afresh (a service that
                // takes connections and closes them at once keeps the growing delays).
                m_attempts = 0;
                const QString name = c->name;  // a listener may end the channel
                realtimeLog(QStringLiteral("joined ") + name);
                if (c->shared && !c->tracked.isEmpty())
                    send(c->topic(), QStringLiteral("presence"),
                         QJsonObject{{QStringLiteral("type"), QStringLiteral("presence")},
                                     {QStringLiteral("event"), QStringLiteral("track")},
                                     {QStringLiteral("payload"), c->tracked}},
                         nextRef(), c->joinRef);
                // Copied before the signal: `c` refers into `m_channels`, and a slot of
                // `channelJoined` may already have removed the channel.
                const auto onJoined = c->shared ? c->events.onJoined : std::function<void(bool)>();
                Q_EMIT channelJoined(name);
                if (onJoined) onJoined(true);
            } else {
                const QString reason = payload.value(QLatin1String("response")).toObject().value(QLatin1String("reason")).toString();
                c->refused = true;
                // Must come before the new attempt: `join` sets a ref of its own, and a channel
                // waiting for its retry has to show none.
                c->joinRef.clear();
                // Logged for the first refusal in a row only; the retries after it are silent.
                if (c->attempts == 0) realtimeLog(QStringLiteral("join of ") + c->name + QStringLiteral(" refused: ") + reason);
                // A token given while the join was on its way: join with it now.
                if (c->joinToken != token()) join(*c);
                else scheduleRejoin(*c);
                const QString name = c->name;  // a listener may end the channel
                Q_EMIT channelRefused(name, reason);
            }
            // The loop must not go on from here, since the listeners may have changed
            // `m_channels`.
            return;
        }
        return;
    }
    if (event == QLatin1String("phx_error") || event == QLatin1String("phx_close")) {
        Channel* c = channelOfTopic(topic, joinRef);
        // A second closing frame for the same join ends here. Otherwise "phx_error" followed by
        // "phx_close" would restart the timer with the next, longer delay.
        if (!c || c->joinRef.isEmpty()) return;
        realtimeLog(QStringLiteral("channel ") + c->name + QStringLiteral(" closed by the service; joining again"));
        // Read before `scheduleRejoin` clears `joined`, so that the listener hears false only if
        // the channel had been joined.
        const bool wasShared = c->shared && c->joined;
        const auto onJoined = c->events.onJoined;
        c->joinRef.clear();
        c->present.clear();
        scheduleRejoin(*c);
        if (wasShared && onJoined) onJoined(false);
        return;
    }
    // The payload wraps the sender's event and payload in the shape that `sendMessage` builds.
    if (event == QLatin1String("broadcast")) {
        Channel* c = channelOfTopic(topic, QString());
        if (!c || !c->joined || !c->shared) return;
        const auto onMessage = c->events.onMessage;  // the listener may end the channel
        if (onMessage) onMessage(payload.value(QLatin1String("event")).toString(), payload.value(QLatin1String("payload")).toObject());
        return;
    }
    if (event == QLatin1String("presence_state") || event == QLatin1String("presence_diff")) {
        Channel* c = channelOfTopic(topic, QString());
        if (!c || !c->joined || !c->shared) return;
        // A full state starts from nothing and replaces what was known; a diff is applied to a
        // copy of the last known members.
        QHash<QString, QJsonArray> present = event == QLatin1String("presence_state") ? QHash<QString, QJsonArray>() : c->present;
        const auto metasOf = [](const QJsonValue& v) { return v.toObject().value(QLatin1String("metas")).toArray(); };
        const auto refOf = [](const QJsonValue& meta) { return meta.toObject().value(QLatin1String("phx_ref")).toString(); };
        if (event == QLatin1String("presence_state")) {
            for (auto it = payload.constBegin(); it != payload.constEnd(); ++it)
                if (!metasOf(it.value()).isEmpty()) present.insert(it.key(), metasOf(it.value()));
        } else {
            // Metas are matched by their "phx_ref". If a key holds r1 and r2 and r1 leaves, r2 is
            // kept; the key goes when its last meta does.
            const QJsonObject leaves = payload.value(QLatin1String("leaves")).toObject();
            for (auto it = leaves.constBegin(); it != leaves.constEnd(); ++it) {
                QJsonArray kept;
                QStringList gone;
                for (const QJsonValue& m : metasOf(it.value())) gone << refOf(m);
                for (const QJsonValue& m : present.value(it.key()))
                    if (!gone.contains(refOf(m))) kept.append(m);
                if (kept.isEmpty()) present.remove(it.key());
                else present.insert(it.key(), kept);
            }
            // New metas are added to those the key still has, so one key can stand for several
            // members at once.
            const QJsonObject joins = payload.value(QLatin1String("joins")).toObject();
            for (auto it = joins.constBegin(); it != joins.constEnd(); ++it) {
                QJsonArray metas = present.value(it.key());
                for (const QJsonValue& m : metasOf(it.value())) metas.append(m);
                if (!metas.isEmpty()) present.insert(it.key(), metas);
            }
        }
        setPresent(c->id, present);
        return;
    }
    // Row changes reach the callback only while the channel is joined, because the ids are known
    // from the accepted join.
    if (event == QLatin1String("postgres_changes")) {
        Channel* c = channelOfTopic(topic, QString());
        if (!c || !c->joined) return;
        const QJsonObject data = payload.value(QLatin1String("data")).toObject();
        const RealtimeChange change{data.value(QLatin1String("table")).toString(), data.value(QLatin1String("type")).toString(),
                                    data.value(QLatin1String("record")).toObject()};
        // With the ids 71 and 72 known, a frame for [72] is delivered and one for [90] is dropped.
        // A frame for [71, 72] matches two bindings but calls the callback once.
        bool ours = false;
        for (const QJsonValue& id : payload.value(QLatin1String("ids")).toArray())
            if (id.isDouble() && c->bindingOfId.contains(json::clampToInt64(id.toDouble()))) ours = true;
        if (!ours) return;
        // The callback may end the channel (and this connection's last use).
        const std::function<void(const RealtimeChange&)> onChange = c->onChange;
        if (onChange) onChange(change);
        return;
    }
    // "system" and the like carry nothing the channels use.
}

}  // namespace platform
