/*
 * Plays the server side of a channel protocol over websockets for a fake gym. attach checks the
 * key, records the connection and feeds each incoming JSON object to onFrame, which keeps that
 * connection's list of joins. announce, broadcasts and presence then walk the same list of
 * connections and joins to decide who gets a frame. A join carries the gyms of its account, its
 * bindings and its presence, so what a client receives follows from its latest join or token.
 */
#include "support/fake_realtime.h"

#include "support/fake_gym.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace fake {

namespace {

const QString kPrefix = QStringLiteral("realtime:");

// Gives a JSON value the text form that filters and gym ids are compared in: the number 42 becomes
// "42" and true becomes "true". Null, arrays, objects and missing values become an empty string.
QString textOf(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// "column=eq.value": the row's column holds that value. An empty filter takes every row.
bool filterHolds(const QString& filter, const QJsonObject& record) {
    if (filter.isEmpty()) return true;
    const qsizetype eq = filter.indexOf(QLatin1String("=eq."));
    // Without "=eq." or without a column name before it, the filter takes no row, so another
    // operator such as "=gt." delivers nothing.
    if (eq <= 0) return false;
    // For "gym_id=eq.g1" the operator starts at 6, so the column is the first 6 characters and the
    // value starts at 10, giving "g1".
    return textOf(record.value(filter.left(eq))) == filter.mid(eq + 4);
}

void sendFrame(QWebSocket* socket, const QJsonObject& frame) {
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

}  // namespace

FakeRealtime::FakeRealtime(FakeGym& gym, QObject* parent) : QObject(parent), m_gym(gym) {}

FakeRealtime::~FakeRealtime() {
    for (const Connection& c : std::as_const(m_connections)) {
        // The handlers are cut off first because abort can emit disconnected, and that handler
        // would remove entries from m_connections while this loop walks it.
        disconnect(c.socket, nullptr, this, nullptr);
        c.socket->abort();
        delete c.socket;
    }
}

bool FakeRealtime::isRealtimePath(const QString& path) { return path == QLatin1String("/realtime/v1/websocket"); }

// The pointer leads into m_connections and holds only until that list changes, so look it up again
// instead of keeping it.
FakeRealtime::Connection* FakeRealtime::connectionOf(QWebSocket* socket) {
    for (Connection& c : m_connections)
        if (c.socket == socket) return &c;
    return nullptr;
}

void FakeRealtime::attach(QWebSocket* socket) {
    // The parent owns the socket from here on, which also covers a refused one that never enters
    // m_connections.
    socket->setParent(this);
    const QString key = QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded);
    if (key != m_anonKey) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("invalid apikey"));
        socket->deleteLater();
        return;
    }
    m_connections.append(Connection{socket, {}});
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
        // Looked up for every frame, not captured, because adding or removing a connection can
        // move the entries. Text that is not a JSON object is dropped without an answer or a
        // record.
        Connection* c = connectionOf(socket);
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (!c || !doc.isObject()) return;
        m_frames.append(doc.object());
        // Listeners hear of the frame before onFrame acts on it, so no reply to it has been sent
        // yet at this point.
        Q_EMIT frameReceived(doc.object());
        onFrame(*c, doc.object());
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        // The joins are copied out before the connection is removed, and the presence is dropped
        // last. That way the leave goes to the remaining members and not to the closed socket.
        QList<Join> gone;
        if (Connection* c = connectionOf(socket)) gone = c->joins;
        m_connections.removeIf([socket](const Connection& c) { return c.socket == socket; });
        for (const Join& j : std::as_const(gone)) dropPresence(j);
        // Deferred because the socket is still emitting the signal that runs this handler.
        socket->deleteLater();
    });
}

void FakeRealtime::reply(QWebSocket* socket, const QString& topic, const QString& ref, const QString& status,
                         const QJsonObject& response, const QString& joinRef) {
    QJsonObject frame{{"topic", topic},
                      {"event", "phx_reply"},
                      {"payload", QJsonObject{{"status", status}, {"response", response}}},
                      {"ref", ref}};
    // A frame that came without a join_ref is answered without the key.
    if (!joinRef.isEmpty()) frame.insert("join_ref", joinRef);
    sendFrame(socket, frame);
}

// Handles one frame of connection c. Heartbeats come first since their topic lacks the channel
// prefix; other topics without it are refused. The remaining branches each end in a return, so the
// last line answers events that none of them took.
void FakeRealtime::onFrame(Connection& c, const QJsonObject& frame) {
    const QString topic = frame.value("topic").toString();
    const QString event = frame.value("event").toString();
    const QString ref = frame.value("ref").toString();
    const QString joinRef = frame.value("join_ref").toString();
    const QJsonObject payload = frame.value("payload").toObject();
    if (topic == QLatin1String("phoenix") && event == QLatin1String("heartbeat")) {
        ++m_heartbeats;
        // Counted even when left unanswered, so a test can see that the client keeps sending.
        if (m_heartbeatAnswers) reply(c.socket, topic, ref, QStringLiteral("ok"), {});
        return;
    }
    if (!topic.startsWith(kPrefix)) {
        reply(c.socket, topic, ref, QStringLiteral("error"), {{"reason", "unknown topic"}}, joinRef);
        return;
    }
    if (event == QLatin1String("phx_join")) {
        // Counts attempts, so refused joins are included.
        ++m_joins;
        const GymAccount* account = m_gym.accountForRealtimeToken(payload.value("access_token").toString());
        // A refusal set by the test wins over the token check. An unknown token always leaves a
        // refusal, so account is not null once the refusal check further down is passed.
        QString refusal = m_refusal;
        if (refusal.isEmpty() && !account) refusal = QStringLiteral("Invalid token");
        // 13 is the length of "fiscal-desks:". For "realtime:fiscal-desks:g1#2" the rest is
        // "g1#2", and the part before "#" gives gym "g1".
        if (refusal.isEmpty() && topic.startsWith(kPrefix + QStringLiteral("fiscal-desks:")) &&
            !account->gymIds.contains(topic.mid(kPrefix.size() + 13).section(QLatin1Char('#'), 0, 0)))
            refusal = QStringLiteral("Unauthorized: not a member of this gym");
        // A new join replaces the old one on this topic, keeping at most one join per topic and
        // connection. This happens before the refusal is answered, so a refused second join still
        // ends the first.
        for (const Join& j : std::as_const(c.joins))
            if (j.topic == topic) dropPresence(j);
        c.joins.removeIf([&](const Join& j) { return j.topic == topic; });
        if (!refusal.isEmpty()) {
            reply(c.socket, topic, ref, QStringLiteral("error"), {{"reason", refusal}}, joinRef);
            return;
        }
        // The join's reference falls back to the frame's own ref when no join_ref was sent.
        Join join{topic, joinRef.isEmpty() ? ref : joinRef, account->userId, account->gymIds, {}};
        const QJsonObject config = payload.value("config").toObject();
        join.self = config.value("broadcast").toObject().value("self").toBool();
        join.presenceKey = config.value("presence").toObject().value("key").toString();
        QJsonArray ids;
        const QJsonArray wanted = payload.value("config").toObject().value("postgres_changes").toArray();
        for (const QJsonValue& v : wanted) {
            const QJsonObject o = v.toObject();
            // Ids come from one counter starting at 1000 that presence also draws on, so no two
            // bindings share an id, even across connections.
            Binding b{m_nextId++, o.value("event").toString(), o.value("table").toString(), o.value("filter").toString()};
            join.bindings.append(b);
            QJsonObject answered{{"id", double(b.id)}, {"event", b.event}, {"schema", o.value("schema").toString()}, {"table", b.table}};
            if (!b.filter.isEmpty()) answered.insert("filter", b.filter);
            // Answered in the order asked, each with its new id. The client needs these to
            // recognise its bindings in the "ids" of later row changes.
            ids.append(answered);
        }
        // Stored before the replies go out, and the joined signal comes last, so a listener can
        // announce a row at once and this channel will get it.
        c.joins.append(join);
        reply(c.socket, topic, ref, QStringLiteral("ok"), {{"postgres_changes", ids}}, join.joinRef);
        sendFrame(c.socket, QJsonObject{{"topic", topic},
                                        {"event", "system"},
                                        {"payload", QJsonObject{{"status", "ok"},
                                                                {"message", "Subscribed to PostgreSQL"},
                                                                {"extension", "postgres_changes"},
                                                                {"channel", topic.mid(kPrefix.size())}}},
                                        {"ref", QJsonValue::Null}});
        // The new join has tracked nothing yet, so the state lists only the other joins of the
        // topic. A join without a presence key gets no state.
        if (!join.presenceKey.isEmpty())
            sendFrame(c.socket, QJsonObject{{"topic", topic}, {"event", "presence_state"}, {"payload", presenceOf(topic)},
                                            {"ref", QJsonValue::Null}});
        Q_EMIT joined(topic.mid(kPrefix.size()));
        return;
    }
    // Stays null when this connection has no join on the topic. It points into c.joins, so nothing
    // may be added or removed there while it is in use.
    Join* member = nullptr;
    for (Join& j : c.joins)
        if (j.topic == topic) member = &j;
    if (event == QLatin1String("broadcast")) {
        // A relayed broadcast gets no "ok" reply; only one from a connection that has not joined
        // is answered, with an error. The sender is left out by its socket, and a null skip leaves
        // nobody out.
        if (!member) {
            reply(c.socket, topic, ref, QStringLiteral("error"), {{"reason", "not joined"}}, joinRef);
            return;
        }
        // One order for every member: each frame is relayed as it comes.
        sendToTopic(topic, QStringLiteral("broadcast"), payload, member->self ? nullptr : c.socket);
        return;
    }
    if (event == QLatin1String("presence")) {
        if (!member || member->presenceKey.isEmpty()) {
            reply(c.socket, topic, ref, QStringLiteral("error"), {{"reason", "no presence"}}, joinRef);
            return;
        }
        // The old meta is kept for the "leaves" part of the diff, since the member's copy is
        // overwritten below.
        const QJsonObject old = member->meta;
        const QString key = member->presenceKey;
        QJsonObject meta = payload.value("payload").toObject();
        meta.insert("phx_ref", QString::number(m_nextId++));
        // Events other than "untrack" count as tracking. Untracking empties the meta, phx_ref
        // included, because an empty meta is what marks a join as not tracked.
        if (payload.value("event").toString() == QLatin1String("untrack")) meta = QJsonObject();
        member->meta = meta;
        // A first track fills only "joins", a second one puts the old meta in "leaves" and the new
        // one in "joins", and an untrack fills only "leaves".
        QJsonObject joins, leaves;
        if (!old.isEmpty()) leaves.insert(key, QJsonObject{{"metas", QJsonArray{old}}});
        if (!meta.isEmpty()) joins.insert(key, QJsonObject{{"metas", QJsonArray{meta}}});
        // The sender gets its reply first and then the diff too, as sendToTopic is called without
        // a skip.
        reply(c.socket, topic, ref, QStringLiteral("ok"), {}, joinRef);
        sendToTopic(topic, QStringLiteral("presence_diff"), QJsonObject{{"joins", joins}, {"leaves", leaves}});
        return;
    }
    if (event == QLatin1String("phx_leave")) {
        // The join is still in the list while its presence is dropped, so the leaver also receives
        // that diff, ahead of the reply.
        for (const Join& j : std::as_const(c.joins))
            if (j.topic == topic) dropPresence(j);
        c.joins.removeIf([&](const Join& j) { return j.topic == topic; });
        reply(c.socket, topic, ref, QStringLiteral("ok"), {}, joinRef);
        return;
    }
    if (event == QLatin1String("access_token")) {
        const GymAccount* account = m_gym.accountForRealtimeToken(payload.value("access_token").toString());
        for (Join& j : c.joins) {
            if (j.topic != topic) continue;
            // A known token changes the account in place and gets no reply. Bindings and presence
            // stay, and later row changes are checked against the new gyms.
            if (account) {
                j.userId = account->userId;
                j.gymIds = account->gymIds;
            } else {
                // A token the service does not know ends the channel.
                sendFrame(c.socket, QJsonObject{{"topic", topic}, {"event", "phx_close"}, {"payload", QJsonObject()},
                                                {"ref", joinRef}, {"join_ref", joinRef}});
            }
        }
        // Removed only after the loop, which holds references into c.joins.
        if (!account) c.joins.removeIf([&](const Join& j) { return j.topic == topic; });
        return;
    }
    reply(c.socket, topic, ref, QStringLiteral("error"), {{"reason", "unknown event"}}, joinRef);
}

// Sends at most one frame to each join, however many of its bindings match, and returns the number
// of joins reached, not of connections. A row without a gym_id skips the gym check.
int FakeRealtime::announce(const QString& table, const QString& event, const QJsonObject& record) {
    int delivered = 0;
    const QString gym = textOf(record.value("gym_id"));
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    for (const Connection& c : std::as_const(m_connections)) {
        for (const Join& j : c.joins) {
            // Row security: a gym's rows reach that gym's accounts only.
            if (!gym.isEmpty() && !j.gymIds.contains(gym)) continue;
            QJsonArray ids;
            for (const Binding& b : j.bindings) {
                if (b.table != table || (b.event != event && b.event != QLatin1String("*"))) continue;
                if (!filterHolds(b.filter, record)) continue;
                // With bindings 1000 for "INSERT" and 1001 for "*" on the same table, an INSERT
                // yields one frame with ids [1000, 1001] and counts as one delivery.
                ids.append(double(b.id));
            }
            if (ids.isEmpty()) continue;
            const QJsonObject data{{"schema", "public"},   {"table", table},          {"type", event},
                                   {"record", record},     {"old_record", QJsonObject()}, {"commit_timestamp", stamp},
                                   {"errors", QJsonValue::Null}};
            sendFrame(c.socket, QJsonObject{{"topic", j.topic},
                                            {"event", "postgres_changes"},
                                            {"payload", QJsonObject{{"ids", ids}, {"data", data}}},
                                            {"ref", QJsonValue::Null}});
            ++delivered;
        }
    }
    return delivered;
}

QJsonObject FakeRealtime::presenceOf(const QString& topic) const {
    QJsonObject state;
    for (const Connection& c : m_connections)
        for (const Join& j : c.joins) {
            if (j.topic != topic || j.meta.isEmpty()) continue;
            // Members sharing a presence key, such as one key on two connections, are gathered
            // under it as several metas. The array is a copy, so it has to be inserted again after
            // the append.
            QJsonArray metas = state.value(j.presenceKey).toObject().value("metas").toArray();
            metas.append(j.meta);
            state.insert(j.presenceKey, QJsonObject{{"metas", metas}});
        }
    return state;
}

// A connection has at most one join per topic, so each one gets the frame once. skip names a
// socket to leave out.
void FakeRealtime::sendToTopic(const QString& topic, const QString& event, const QJsonObject& payload, const QWebSocket* skip) {
    for (const Connection& c : std::as_const(m_connections)) {
        if (c.socket == skip) continue;
        for (const Join& j : c.joins)
            if (j.topic == topic)
                sendFrame(c.socket, QJsonObject{{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", QJsonValue::Null}});
    }
}

// Only tells the topic; the join itself is not changed. Callers take it out of the list
// themselves.
void FakeRealtime::dropPresence(const Join& join) {
    if (join.meta.isEmpty()) return;
    const QJsonObject leaves{{join.presenceKey, QJsonObject{{"metas", QJsonArray{join.meta}}}}};
    sendToTopic(join.topic, QStringLiteral("presence_diff"), QJsonObject{{"joins", QJsonObject()}, {"leaves", leaves}});
}

void FakeRealtime::closeAll() {
    // A copy is walked because a closing socket's disconnected handler removes its entry from
    // m_connections.
    const QList<Connection> all = m_connections;
    for (const Connection& c : all) c.socket->close(QWebSocketProtocol::CloseCodeGoingAway);
}

int FakeRealtime::connectionCount() const { return int(m_connections.size()); }

QStringList FakeRealtime::joinedChannels() const {
    QStringList out;
    for (const Connection& c : m_connections)
        for (const Join& j : c.joins) out << j.topic.mid(kPrefix.size());
    out.sort();
    return out;
}

// One entry per join in connection order, so an account joined on two connections appears twice.
QStringList FakeRealtime::joinedBy(const QString& name) const {
    QStringList out;
    for (const Connection& c : m_connections)
        for (const Join& j : c.joins)
            if (j.topic == kPrefix + name) out << j.userId;
    return out;
}

}  // namespace fake
