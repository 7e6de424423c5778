#pragma once
// The one live connection to the backend's websocket ("/ws/<client ms>?token=…")
// and the typed streams of the frames it receives.
//
// Life of a connection: `connect` reads the session token and opens a channel;
// every 30 s the channel gets a "ping" (the backend answers "pong"); a channel
// silent for more than 75 s is replaced at the next ping; a channel that ends,
// fails or cannot be written is reopened 5 s later, again and again, until
// `disconnect`. `reconnectNow` replaces the channel at once (after a wake, a
// new token). Every callback of a replaced channel is ignored.
//
// Frames: text frames holding one JSON object with a "type". Anything else is
// dropped silently (it still counts as life on the channel); "pong" is
// dropped. Every other frame is published on `messages` and on the signal of
// its type; "client_checkin" and "client_denied" also go to checkinNotifier()
// and denialNotifier(), synchronously. The signals fire on the event-loop turn
// after the frame arrived, in arrival order, and outlive reconnects: listeners
// connect once (with a context object) for the whole life of the service.
//
// The session token is sent percent-encoded and never written to a log line:
// log lines name the address with the token as "***".

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

class StorageService;

namespace core {
class Clock;
class ClockTimer;
}  // namespace core
namespace platform {
class WebChannel;
}  // namespace platform

// The latest frame of one kind (desk check-ins and refusals). Publishing sets
// nothing, then the frame, so listeners hear every frame, two equal ones in a
// row included; listeners ignore the empty value.
class FrameNotifier final : public QObject {
    Q_OBJECT
public:
    const std::optional<QJsonObject>& value() const { return m_value; }
    void publish(const QJsonObject& frame);

Q_SIGNALS:
    void changed(const std::optional<QJsonObject>& value);

private:
    std::optional<QJsonObject> m_value;
};

// Process-wide: "client_checkin" frames.
FrameNotifier& checkinNotifier();
// Process-wide: "client_denied" frames.
FrameNotifier& denialNotifier();

class WebSocketService final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPingIntervalMs = 30000;
    static constexpr qint64 kReconnectDelayMs = 5000;
    static constexpr std::chrono::microseconds kDeadAfter{75000000};

    // Reads the session token from storage at each connect. Timers run on
    // clock (the process's clock when none is given).
    explicit WebSocketService(StorageService& storage, core::Clock* clock = nullptr, QObject* parent = nullptr);
    ~WebSocketService() override;

    // Opens a channel unless one exists or a connect already waits for the
    // token. Without a token it gives up quietly. Clears the stopped state.
    // A failing token read reaches the caller.
    QCoro::Task<void> connect();
    // Closes the channel and stops: no reconnect, no pings, until the next connect.
    void disconnect();
    // disconnect, then no stream signal ever again.
    void dispose();
    // Replaces the channel now, unless stopped, a connect waits for the token,
    // or the channel was opened less than keepIfOpenedWithinMs ago.
    void reconnectNow(qint64 keepIfOpenedWithinMs = 0);
    // One text frame on the channel; dropped without notice when there is none.
    void send(const QJsonObject& frame);
    // The session now holds `token` (a gym switch, a new sign-in): a channel
    // opened with another token is replaced at once, and a connect still
    // reading its token reads it again, so the connection never keeps the
    // previous identity. Nothing when stopped.
    void ensureToken(const QString& token);

    // More than 75 s between the last frame and now.
    static bool looksDead(std::chrono::microseconds lastFrameAt, std::chrono::microseconds now);

    void sendCoopInvite(const QString& partnerId);
    void sendCoopAccept(const QString& inviterId);
    void sendCoopDecline(const QString& inviterId);
    void sendCoopCompleted(const QString& partnerId);

    // A channel exists (opening or open).
    bool hasChannel() const { return !m_channel.isNull(); }
    // The channel's handshake is done.
    bool isOpen() const;
    bool isStopped() const { return m_stopped; }
    bool isConnecting() const { return m_connecting; }
    bool isDisposed() const { return m_disposed; }
    bool reconnectPending() const;
    // When the last frame (of any kind) arrived on the current channel.
    std::chrono::microseconds lastFrameAt() const { return m_lastFrameAt; }

    // The address of a channel for token at nowMs (the token percent-encoded).
    static QString addressFor(const QString& token, qint64 nowMs);
    // An address as log lines show it: the token's value replaced by "***".
    static QString redactedAddress(const QString& address);

Q_SIGNALS:
    // Every published frame.
    void messages(const QJsonObject& frame);
    // One signal per frame type.
    void newMessages(const QJsonObject& frame);               // "new_message"
    void messagesRead(const QJsonObject& frame);              // "messages_read"
    void messagesDelivered(const QJsonObject& frame);         // "messages_delivered"
    void messagesDeleted(const QJsonObject& frame);           // "message_deleted"
    void messagesReacted(const QJsonObject& frame);           // "message_reacted"
    void messagesPollUpdated(const QJsonObject& frame);       // "message_poll_updated"
    void messagesPostLiked(const QJsonObject& frame);         // "message_post_liked"
    void groupUpdated(const QJsonObject& frame);              // "group_updated"
    void groupReadWatermarks(const QJsonObject& frame);       // "group_read_watermark"
    void gymInvitesReceived(const QJsonObject& frame);        // "gym_invite.received"
    void gymInviteStatusChanged(const QJsonObject& frame);    // "gym_invite.status_changed"
    void gateResults(const QJsonObject& frame);               // "gate_result"
    void coopInvites(const QJsonObject& frame);               // "coop_invite"
    void coopAccepted(const QJsonObject& frame);              // "coop_accepted"
    void coopDeclined(const QJsonObject& frame);              // "coop_declined"
    void coopInviteFailed(const QJsonObject& frame);          // "coop_invite_failed"
    void coopCompleted(const QJsonObject& frame);             // "coop_completed"

private:
    void connectInBackground();
    void openChannel(const QString& token);
    void onText(platform::WebChannel* channel, const QString& text);
    void onBinary(platform::WebChannel* channel);
    // The channel ended, failed or could not be written.
    void channelLost(platform::WebChannel* channel, const QString& why);
    void dropChannel();
    void scheduleReconnect();
    void onPingTick();
    void publish(const QJsonObject& frame);
    std::chrono::microseconds nowUs() const;

    StorageService& m_storage;
    QPointer<core::Clock> m_clock;
    QPointer<platform::WebChannel> m_channel;
    core::ClockTimer* m_pingTimer = nullptr;
    core::ClockTimer* m_reconnectTimer = nullptr;
    bool m_stopped = false;
    bool m_connecting = false;
    bool m_disposed = false;
    // A failed attempt was logged; later failures stay quiet until a channel opens.
    bool m_failureLogged = false;
    bool m_channelWasOpen = false;
    // A connect waiting for its token read must read it again (the token changed meanwhile).
    bool m_rereadToken = false;
    // The token the current channel was opened with (kept in memory only, as the session store does).
    QString m_channelToken;
    std::chrono::microseconds m_openedAt{0};
    std::chrono::microseconds m_lastFrameAt{0};
};
