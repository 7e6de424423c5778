/*
 * Keeps one websocket channel to the backend alive and turns its text frames into Qt signals.
 * connect() waits for the TLS preparation and the session token, then openChannel() wires the
 * channel to this object; the wired callbacks carry the channel they came from, so those of a
 * replaced one are ignored. Frames go from onText() through the event queue to publish(). A
 * channel that closes, fails or cannot be written ends in channelLost(), which drops it and arms
 * the reconnect timer, while a silent one is replaced from the ping tick. The stopped, connecting
 * and disposed flags decide whether a new attempt may start.
 */
#include "services/websocket_service.h"

#include "config/api_config.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/log.h"
#include "platform/web_channel.h"
#include "services/storage_service.h"

#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

// --- FrameNotifier ---------------------------------------------------------------

void FrameNotifier::publish(const QJsonObject& frame) {
    // The signal hands out a reference to m_value, which is empty for the first emission and holds
    // the frame for the second. A directly connected listener that needs the frame after its slot
    // returns has to copy it, because the next publish overwrites it.
    m_value.reset();
    Q_EMIT changed(m_value);
    m_value = frame;
    Q_EMIT changed(m_value);
}

// Created on the first call and not deleted at exit, so objects destroyed late in the shutdown can
// still reach it.
FrameNotifier& checkinNotifier() {
    static FrameNotifier* notifier = new FrameNotifier();  // lives for the process
    return *notifier;
}

FrameNotifier& denialNotifier() {
    static FrameNotifier* notifier = new FrameNotifier();
    return *notifier;
}

// --- WebSocketService -------------------------------------------------------------

namespace {

using FrameSignal = void (WebSocketService::*)(const QJsonObject&);

// publish() looks a frame's type up here. A new typed stream needs both a signal in the header and
// a row in this table; a type without a row, such as "client_checkin", still reaches the listeners
// of messages.
const QHash<QString, FrameSignal>& typedStreams() {
    static const QHash<QString, FrameSignal> table{
        {QStringLiteral("new_message"), &WebSocketService::newMessages},
        {QStringLiteral("messages_read"), &WebSocketService::messagesRead},
        {QStringLiteral("messages_delivered"), &WebSocketService::messagesDelivered},
        {QStringLiteral("message_deleted"), &WebSocketService::messagesDeleted},
        {QStringLiteral("message_reacted"), &WebSocketService::messagesReacted},
        {QStringLiteral("message_poll_updated"), &WebSocketService::messagesPollUpdated},
        {QStringLiteral("message_post_liked"), &WebSocketService::messagesPostLiked},
        {QStringLiteral("group_updated"), &WebSocketService::groupUpdated},
        {QStringLiteral("group_read_watermark"), &WebSocketService::groupReadWatermarks},
        {QStringLiteral("gym_invite.received"), &WebSocketService::gymInvitesReceived},
        {QStringLiteral("gym_invite.status_changed"), &WebSocketService::gymInviteStatusChanged},
        {QStringLiteral("gate_result"), &WebSocketService::gateResults},
        {QStringLiteral("coop_invite"), &WebSocketService::coopInvites},
        {QStringLiteral("coop_accepted"), &WebSocketService::coopAccepted},
        {QStringLiteral("coop_declined"), &WebSocketService::coopDeclined},
        {QStringLiteral("coop_invite_failed"), &WebSocketService::coopInviteFailed},
        {QStringLiteral("coop_completed"), &WebSocketService::coopCompleted},
    };
    return table;
}

// The id goes out as a JSON string even when it looks like a number: coopFrame("coop_invite",
// "partner_id", "42") gives {"type":"coop_invite","partner_id":"42"}.
QJsonObject coopFrame(const char* type, const char* key, const QString& id) {
    return {{QStringLiteral("type"), QString::fromLatin1(type)}, {QString::fromLatin1(key), id}};
}

}  // namespace

WebSocketService::WebSocketService(StorageService& storage, core::Clock* clock, QObject* parent)
    : QObject(parent), m_storage(storage), m_clock(clock ? clock : &core::Clock::instance()) {
    m_pingTimer = m_clock->createTimer(this);
    m_pingTimer->setSingleShot(false);
    QObject::connect(m_pingTimer, &core::ClockTimer::timeout, this, [this] { onPingTick(); });
    m_reconnectTimer = m_clock->createTimer(this);
    // One shot, because each lost channel arms it again through scheduleReconnect(); a repeating
    // timer would keep firing while a channel is already up.
    m_reconnectTimer->setSingleShot(true);
    QObject::connect(m_reconnectTimer, &core::ClockTimer::timeout, this, [this] { connectInBackground(); });
    m_lastFrameAt = nowUs();
}

WebSocketService::~WebSocketService() {
    m_disposed = true;
    // The callbacks capture this, so they are cut before the members go away; a signal from the
    // channel during the teardown would otherwise run on a half-destroyed service.
    if (m_channel) QObject::disconnect(m_channel, nullptr, this, nullptr);
}

std::chrono::microseconds WebSocketService::nowUs() const {
    // m_clock is a QPointer and turns null if the given clock is destroyed first; the process's
    // clock then takes over. The result has millisecond steps: 1500 ms reads as 1500000 µs.
    const core::Clock& clock = m_clock ? *m_clock : core::Clock::instance();
    return std::chrono::microseconds(clock.nowMs() * 1000);
}

bool WebSocketService::looksDead(std::chrono::microseconds lastFrameAt, std::chrono::microseconds now) {
    // Exactly 75 s of silence still counts as alive. The test runs only on ping ticks 30 s apart,
    // so a channel silent since it was opened passes at 30 s and 60 s and is replaced at 90 s.
    return now - lastFrameAt > kDeadAfter;
}

bool WebSocketService::isOpen() const {
    return m_channel && m_channel->state() == QAbstractSocket::ConnectedState;
}

bool WebSocketService::reconnectPending() const { return m_reconnectTimer->isActive(); }

QString WebSocketService::addressFor(const QString& token, qint64 nowMs) {
    // Only the token is encoded, since a character such as "&" in it would otherwise end the
    // parameter: the token "a&b" at 1700 ms gives "/ws/1700?token=a%26b" after the base address.
    return ApiConfig::wsUrl() + QStringLiteral("/ws/") + QString::number(nowMs) + QStringLiteral("?token=") +
           http::encodeQueryComponent(token);
}

QString WebSocketService::redactedAddress(const QString& address) {
    // The value ends at the next "&" or "#", so what follows stays readable: "?token=abc&v=2"
    // becomes "?token=***&v=2". Text without a token passes unchanged, which lets channelLost()
    // run its error texts through here too.
    static const QRegularExpression token(QStringLiteral("([?&]token=)[^&#]*"));
    QString out = address;
    out.replace(token, QStringLiteral("\\1***"));
    return out;
}

QCoro::Task<void> WebSocketService::connect() {
    // m_channel stays null during both waits below, so m_connecting is what keeps a second call
    // from opening a second channel.
    if (m_channel || m_connecting || m_disposed) co_return;
    m_connecting = true;
    // Cleared before the waits, not after them, so that a disconnect() arriving meanwhile sets it
    // again and is seen by the last check.
    m_stopped = false;
    // The service can be deleted while this coroutine is suspended, so self is tested after each
    // wait before a member is touched.
    const QPointer<WebSocketService> self(this);
    // The first channel's TLS set-up runs on a worker thread, not in the
    // UI thread's turn that signs in.
    co_await platform::WebChannel::prepare();
    if (!self) co_return;
    std::optional<QString> token;
    try {
        // ensureToken() raises the flag when the token changes during the read. The value just
        // read may then be the old one, so storage is asked again, unless a stop has made the
        // token useless.
        do {
            m_rereadToken = false;
            token = co_await m_storage.getToken();
        } while (self && m_rereadToken && !m_stopped);
    } catch (...) {
        if (self) m_connecting = false;
        throw;
    }
    if (!self) co_return;
    m_connecting = false;
    // The conditions of the first check are tested again, because disconnect() or dispose() may
    // have run during the waits.
    if (!token || token->isEmpty() || m_stopped || m_channel || m_disposed) co_return;
    openChannel(*token);
}

void WebSocketService::connectInBackground() {
    QCoro::Task<void> attempt = connect();
    // The task is a parameter and not a capture: parameters are moved into the coroutine's own
    // frame, while the captures of this temporary lambda would be gone after the first suspension.
    // Nobody awaits the result, so the errors end here in the log.
    [](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            core::logLine(QStringLiteral("[WS] connect failed: ") + http::errorTextForLog(std::current_exception()));
        }
    }(std::move(attempt));
}

void WebSocketService::openChannel(const QString& token) {
    const QString address = addressFor(token, m_clock ? m_clock->nowMs() : core::Clock::instance().nowMs());
    // The token rides in the address: never in clear text over a network.
    if (!http::isSecureOrLoopback(QUrl(address, QUrl::TolerantMode))) {
        // Shares m_failureLogged with channelLost(), so repeated refusals write one line until a
        // channel connects. The return comes before m_channel is set, and nothing here arms the
        // reconnect timer.
        if (!m_failureLogged) core::logLine(QStringLiteral("[WS] clear-text address refused (ws outside this computer)"));
        m_failureLogged = true;
        return;
    }
    auto* channel = platform::WebChannel::make(this);
    m_channel = channel;
    m_channelToken = token;
    m_channelWasOpen = false;
    m_openedAt = nowUs();
    // The opening counts as a first sign of life, so silence is measured from here and a handshake
    // that hangs is also caught by the ping tick.
    m_lastFrameAt = m_openedAt;
    QObject::connect(channel, &platform::WebChannel::textMessageReceived, this,
                     [this, channel](const QString& text) { onText(channel, text); });
    QObject::connect(channel, &platform::WebChannel::binaryMessageReceived, this,
                     [this, channel](const QByteArray&) { onBinary(channel); });
    // One failure can raise both this signal and the error signal. The first to arrive clears
    // m_channel and cuts the connections, so a single reconnect is scheduled.
    QObject::connect(channel, &platform::WebChannel::disconnected, this,
                     [this, channel] { channelLost(channel, QStringLiteral("closed")); });
    QObject::connect(channel, &platform::WebChannel::errorOccurred, this,
                     [this, channel](QAbstractSocket::SocketError) { channelLost(channel, channel->errorString()); });
    QObject::connect(channel, &platform::WebChannel::connected, this, [this, channel, address] {
        if (channel != m_channel) return;
        m_failureLogged = false;
        // Tells channelLost() to report a lost connection and not a failed attempt.
        m_channelWasOpen = true;
        core::logLine(QStringLiteral("[WS] connected to ") + redactedAddress(address));
    });
    m_pingTimer->start(kPingIntervalMs);
    // Set up before opening: a failure reported during open() finds the channel current.
    channel->open(QUrl(address, QUrl::TolerantMode));
}

void WebSocketService::onText(platform::WebChannel* channel, const QString& text) {
    if (channel != m_channel) return;
    // Has to come before the early returns: on an idle connection the pongs may be the only
    // frames, and without this the channel would be taken for dead.
    m_lastFrameAt = nowUs();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return;
    const QJsonObject frame = doc.object();
    const QString type = frame.value(QLatin1String("type")).toString();
    if (type == QLatin1String("pong")) return;
    // Stream listeners hear the frame on the next turn; the two notifiers now.
    QMetaObject::invokeMethod(this, [this, frame] { publish(frame); }, Qt::QueuedConnection);
    if (type == QLatin1String("client_checkin")) checkinNotifier().publish(frame);
    if (type == QLatin1String("client_denied")) denialNotifier().publish(frame);
}

void WebSocketService::onBinary(platform::WebChannel* channel) {
    if (channel != m_channel) return;
    m_lastFrameAt = nowUs();  // life on the channel, but not a frame of ours
}

void WebSocketService::publish(const QJsonObject& frame) {
    // dispose() may have run since onText() queued this call. A frame already queued is still
    // delivered after a plain disconnect() or a change of channel.
    if (m_disposed) return;
    Q_EMIT messages(frame);
    const auto typed = typedStreams().constFind(frame.value(QLatin1String("type")).toString());
    // The typed signal follows the general one. A missing or non-text type reads as an empty
    // string, which has no row, so such a frame goes out on messages only.
    if (typed != typedStreams().constEnd()) Q_EMIT(this->*typed.value())(frame);
}

void WebSocketService::channelLost(platform::WebChannel* channel, const QString& why) {
    if (channel != m_channel) return;
    const bool wasOpen = m_channelWasOpen;
    dropChannel();
    if (m_stopped) return;
    // One line per lost connection, and one for a run of failed attempts.
    if (wasOpen || !m_failureLogged) {
        // Losing an open channel leaves the flag false, so the first failed retry is logged as
        // well and the later ones are quiet: one loss followed by three failed retries writes two
        // lines.
        m_failureLogged = !wasOpen;
        core::logLine(QString::fromLatin1(wasOpen ? "[WS] connection lost (" : "[WS] cannot connect (") +
                      redactedAddress(why) + QStringLiteral("); retrying every 5 s"));
    }
    scheduleReconnect();
}

void WebSocketService::dropChannel() {
    m_pingTimer->stop();
    platform::WebChannel* channel = m_channel;
    // Cleared, and the signals cut, before close(), so that whatever close() emits cannot come
    // back as a loss and arm the reconnect timer. The object goes with deleteLater() because this
    // often runs inside one of the channel's own signals.
    m_channel = nullptr;
    m_channelToken.clear();
    if (!channel) return;
    QObject::disconnect(channel, nullptr, this, nullptr);
    if (channel->state() != QAbstractSocket::UnconnectedState) channel->close();
    channel->deleteLater();
}

void WebSocketService::scheduleReconnect() {
    m_reconnectTimer->stop();
    m_reconnectTimer->start(kReconnectDelayMs);
}

void WebSocketService::onPingTick() {
    if (looksDead(m_lastFrameAt, nowUs())) {
        core::logLine(QStringLiteral("[WS] no frame for more than 75 s; reconnecting"));
        reconnectNow();
        return;
    }
    send(QJsonObject{{QStringLiteral("type"), QStringLiteral("ping")}});
}

void WebSocketService::reconnectNow(qint64 keepIfOpenedWithinMs) {
    // A connect in progress will open a fresh channel by itself, so none is started beside it.
    if (m_stopped || m_connecting || m_disposed) return;
    // The age counts from the opening, handshake included: with 10000, a channel opened 4 s ago is
    // kept and one opened 12 s ago is replaced.
    if (m_channel && nowUs() - m_openedAt < std::chrono::milliseconds(keepIfOpenedWithinMs)) return;
    dropChannel();
    m_reconnectTimer->stop();
    connectInBackground();
}

// The argument is only compared, not used to connect: the new attempt reads the token from
// storage, so the new one has to be stored before this call. Without a channel there is nothing to
// replace, and the next connect reads storage anyway.
void WebSocketService::ensureToken(const QString& token) {
    if (m_stopped || m_disposed) return;
    if (m_connecting) {
        m_rereadToken = true;
        return;
    }
    if (m_channel && m_channelToken != token) {
        core::logLine(QStringLiteral("[WS] session token changed; reconnecting"));
        reconnectNow();
    }
}

void WebSocketService::send(const QJsonObject& frame) {
    platform::WebChannel* channel = m_channel;
    if (!channel) return;
    switch (channel->state()) {
    case QAbstractSocket::ConnectedState:
        break;
    case QAbstractSocket::UnconnectedState:
        // The channel has closed but its signal was not handled here yet; treating it as a loss
        // starts the reconnect now.
        channelLost(channel, QStringLiteral("send on a closed channel"));
        return;
    default:
        return;  // still opening: the frame is lost, as any frame sent while disconnected
    }
    const QString text = QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
    // Even an empty object is sent as "{}", so a result of 0 cannot be a successful send of an
    // empty text.
    if (channel->sendTextMessage(text) <= 0) channelLost(channel, QStringLiteral("send failed"));
}

void WebSocketService::disconnect() {
    // Stays set until the next connect(), and also makes a connect still waiting for its token
    // give up.
    m_stopped = true;
    m_reconnectTimer->stop();
    dropChannel();
}

void WebSocketService::dispose() {
    disconnect();
    // Nothing clears this flag, so a later connect() returns at once and frames still in the queue
    // are not published.
    m_disposed = true;
}

void WebSocketService::sendCoopInvite(const QString& partnerId) { send(coopFrame("coop_invite", "partner_id", partnerId)); }

void WebSocketService::sendCoopAccept(const QString& inviterId) { send(coopFrame("coop_accept", "inviter_id", inviterId)); }

void WebSocketService::sendCoopDecline(const QString& inviterId) {
    send(coopFrame("coop_decline", "inviter_id", inviterId));
}

void WebSocketService::sendCoopCompleted(const QString& partnerId) {
    send(coopFrame("coop_completed", "partner_id", partnerId));
}
