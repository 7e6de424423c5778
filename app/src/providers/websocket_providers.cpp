/*
 * Runs the live channel of a session. Building the provider creates the socket service and a
 * wiring object that connects it when the auth state becomes authenticated and disconnects it when
 * it becomes unauthenticated. Incoming frames turn into desktop notices, log lines or invalidated
 * invite lists, and new messages also restart the timer behind the delivered acknowledgement. Code
 * elsewhere reaches that timer through a process-wide slot or a per-container table, both of which
 * hold the wiring weakly. The live_frames helpers reduce loosely shaped frame fields to plain
 * notice text.
 */
#include "providers/websocket_providers.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "services/api_client.h"
#include "services/local_notification_service.h"
#include "services/open_chats.h"
#include "services/storage_service.h"
#include "services/system_wake_watcher.h"
#include "services/websocket_service.h"
#include "utils/api_error_text.h"

#include <QHash>
#include <QJsonDocument>
#include <QPointer>
#include <array>
#include <functional>

namespace {

constexpr qint64 kDeliveredAckDelayMs = 800;
constexpr qint64 kWakeKeepChannelMs = 20000;


QString wsCompactJson(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// A notice shown without awaiting it; a failure of the desktop is logged.
void showDetached(QCoro::Task<void> task) {
    // The task is passed as a parameter, not captured: parameters move into the coroutine frame,
    // whereas captures would die with this temporary lambda at the end of the statement.
    [](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            core::logLine(QStringLiteral("[LocalNotif] showing a live notice failed: ") +
                          apiErrorText(std::current_exception()));
        }
    }(std::move(task));
}

// The wiring of one provider build: subscriptions, acknowledgement timer, session follow-up.
class LiveChannelWiring final : public QObject {
public:
    LiveChannelWiring(core::ProviderContainer& container, std::shared_ptr<WebSocketService> service,
                      core::Clock& clock, QObject* parent)
        : QObject(parent), m_container(container), m_service(std::move(service)) {
        m_ackTimer = clock.createTimer(this);
        m_ackTimer->setSingleShot(true);
        QObject::connect(m_ackTimer, &core::ClockTimer::timeout, this, [this] { sendDeliveredAck(); });
    }

    // Follows the auth state. An authenticated state may arrive repeatedly, so each step on that
    // path has to bear being run again; wire does so by dropping its old subscriptions first.
    void onSession(const AuthState& state) {
        switch (state.status) {
        case AuthStatus::authenticated:
            // The token is handed over before connecting, so the attempt started on the next line
            // can already use it.
            if (state.user && !state.user->token.isEmpty()) m_service->ensureToken(state.user->token);
            connectDetached();
            wire();
            break;
        case AuthStatus::unauthenticated:
            unwire();
            // Without this stop, an acknowledgement scheduled just before sign-out would still be
            // posted up to 800 ms later.
            m_ackTimer->stop();
            m_service->disconnect();
            break;
        default:
            break;  // initial, loading, locked: the connection stays as it is
        }
    }

    void onWake() {
        // A wake while signed out or locked must not open the connection.
        if (m_container.read(authProvider).status != AuthStatus::authenticated) return;
        m_service->reconnectNow(kWakeKeepChannelMs);
        scheduleAck();
    }

    // Restarts the delay on each call, so a burst ends in one request: messages at 0, 500 and 900
    // ms give a single acknowledgement at 1700 ms.
    void scheduleAck() {
        m_ackTimer->stop();
        m_ackTimer->start(kDeliveredAckDelayMs);
    }

    // Silences the wiring without touching the connection; the provider's dispose callback shuts
    // the service down afterwards.
    void stop() {
        unwire();
        m_ackTimer->stop();
    }

private:
    void connectDetached() {
        // Sign-in does not wait for the connection. A failed attempt ends in the log instead of
        // reaching onSession.
        [](QCoro::Task<void> attempt) -> QCoro::Task<void> {
            try {
                co_await std::move(attempt);
            } catch (...) {
                core::logLine(QStringLiteral("[WS] connect failed: ") + apiErrorText(std::current_exception()));
            }
        }(m_service->connect());
    }

    void wire() {
        // Dropping the old subscriptions first keeps a second authenticated state from doubling
        // them, which would show each notice twice.
        unwire();
        WebSocketService* ws = m_service.get();
        m_frameSubs[0] = QObject::connect(ws, &WebSocketService::messages, this,
                                          [this](const QJsonObject& frame) { handleFrame(frame); });
        m_frameSubs[1] = QObject::connect(ws, &WebSocketService::newMessages, this,
                                          [this](const QJsonObject&) { scheduleAck(); });
        // Also acknowledges once per wiring, which covers messages that arrived while nothing was
        // subscribed.
        scheduleAck();
        m_frameSubs[2] = QObject::connect(ws, &WebSocketService::gymInvitesReceived, this, [this](const QJsonObject&) {
            m_container.invalidate(incomingGymInvitesProvider);
        });
        m_frameSubs[3] = QObject::connect(ws, &WebSocketService::gymInviteStatusChanged, this,
                                          [this](const QJsonObject&) {
                                              // A status change can concern either side of an
                                              // invite, so both the incoming and the outgoing list
                                              // are reloaded.
                                              m_container.invalidate(incomingGymInvitesProvider);
                                              m_container.invalidate(staffOutgoingInvitesProvider);
                                          });
    }

    void unwire() {
        // Only the stored frame subscriptions are cut; the timer and wake connections remain.
        // Slots never filled are false and are skipped, so calling this twice is harmless.
        for (QMetaObject::Connection& c : m_frameSubs) {
            if (c) QObject::disconnect(c);
            c = {};
        }
    }

    void sendDeliveredAck() {
        std::shared_ptr<ApiClient> api;
        try {
            // If the client cannot be read, this acknowledgement is simply dropped, because an
            // exception must not escape from a timer callback.
            api = m_container.read(apiClientProvider);
        } catch (...) {
            return;
        }
        // The coroutine owns its client and does not capture the wiring, so the request can finish
        // after the wiring is gone.
        [](std::shared_ptr<ApiClient> client) -> QCoro::Task<void> {
            try {
                co_await client->post(QStringLiteral("/api/messages/delivered"));
            } catch (...) {
                // Best effort: the next message or wake sends again.
            }
        }(std::move(api));
    }

    // Sorts a frame by its type; types not listed here are ignored. The notice service may be
    // null, in which case frames are still read but nothing is shown.
    void handleFrame(const QJsonObject& frame) {
        const QString type = json::textOf(frame.value(QLatin1String("type")));
        LocalNotificationService* notices = m_container.read(localNotificationsProvider);
        if (type == QLatin1String("notification") || type == QLatin1String("automated_message")) {
            // The fallback title applies only when extractText finds nothing. A title sent as an
            // empty string stays empty.
            const QString title = live_frames::extractText(frame.value(QLatin1String("title")))
                                      .value_or(QStringLiteral("Movara Fit"));
            std::optional<QString> body = live_frames::extractText(frame.value(QLatin1String("message")));
            // "body" is consulted only when "message" yields no value; an empty "message" counts
            // as a value and wins.
            if (!body) body = live_frames::extractText(frame.value(QLatin1String("body")));
            if (notices)
                showDetached(notices->show(title, body.value_or(QString()),
                                           wsCompactJson(QJsonObject{{QStringLiteral("type"), type}})));
        } else if (type == QLatin1String("client_checkin")) {
            // The service has published it to checkinNotifier already; no name in the log.
            core::logLine(QStringLiteral("[CHECKIN] check-in frame received"));
        } else if (type == QLatin1String("client_denied")) {
            core::logLine(QStringLiteral("[DENIAL] refusal frame received, reason=") +
                          json::textOf(frame.value(QLatin1String("reason"))));
        } else if (type == QLatin1String("new_message")) {
            const live_frames::ChatNotice notice = live_frames::chatNoticeFor(frame);
            // No notice for the conversation already on screen. The empty check comes first so
            // that a frame without an id is not silenced by matching an equally empty open-chat
            // id.
            if (!notice.conversationId.isEmpty() && notice.conversationId == currentOpenChatId()) return;
            const QJsonObject payload{{QStringLiteral("type"), QStringLiteral("chat_message")},
                                      {QStringLiteral("conversation_id"), notice.conversationId}};
            // Frames without a conversation id share the key "chat", while their payload keeps the
            // empty id.
            if (notices)
                showDetached(notices->showChatMessage(
                    notice.conversationId.isEmpty() ? QStringLiteral("chat") : notice.conversationId, notice.title,
                    notice.body, wsCompactJson(payload)));
        }
    }

    // Held by reference, so the container has to outlive the wiring.
    core::ProviderContainer& m_container;
    std::shared_ptr<WebSocketService> m_service;
    core::ClockTimer* m_ackTimer = nullptr;
    // One entry per connection made in wire; a further subscription there needs a larger array, or
    // unwire will miss it.
    std::array<QMetaObject::Connection, 4> m_frameSubs;
};

// The process-wide acknowledgement slot: the wiring of the live provider, if any.
QPointer<LiveChannelWiring>& deliveredAckSlot() {
    // A QPointer turns null when the wiring is destroyed, so callers never meet a dangling
    // pointer. The latest build takes the slot.
    static QPointer<LiveChannelWiring> slot;
    return slot;
}

// The wiring of each container's live provider (a test runs two sessions side by side).
QHash<const core::ProviderContainer*, QPointer<LiveChannelWiring>>& containerWirings() {
    // The container's address serves only as a key and is not dereferenced. Looking up an unknown
    // container yields a null pointer.
    static QHash<const core::ProviderContainer*, QPointer<LiveChannelWiring>> wirings;
    return wirings;
}

}  // namespace

// Does nothing when no provider is live. With several containers it reaches the wiring built last;
// the overload below picks one by container.
void scheduleDeliveredAck() {
    if (LiveChannelWiring* wiring = deliveredAckSlot()) wiring->scheduleAck();
}

void scheduleDeliveredAck(core::ProviderContainer& container) {
    if (LiveChannelWiring* wiring = containerWirings().value(&container)) wiring->scheduleAck();
}

const core::Provider<LocalNotificationService*> localNotificationsProvider(
    [](core::Ref&) { return &LocalNotificationService::I(); }, {.name = "localNotificationsProvider"});

const core::Provider<std::shared_ptr<WebSocketService>> websocketServiceProvider(
    [](core::Ref& ref) {
        const std::shared_ptr<StorageService> storage = ref.read(storageServiceProvider);
        // The service reads the token from the store: the store outlives it.
        std::shared_ptr<WebSocketService> service(new WebSocketService(*storage, &ref.clock()),
                                                  [storage](WebSocketService* s) { delete s; });
        // Parented to the build's context, so the wiring goes away with the build that made it.
        auto* wiring = new LiveChannelWiring(ref.container(), service, ref.clock(), ref.context());
        const QPointer<LiveChannelWiring> live(wiring);
        deliveredAckSlot() = wiring;
        const core::ProviderContainer* owner = &ref.container();
        containerWirings().insert(owner, live);
        // The wiring is also the connection's context object, so its destruction ends the
        // connection and the raw capture cannot be used afterwards.
        QObject::connect(&SystemWakeWatcher::instance(), &SystemWakeWatcher::wakes, wiring,
                         [wiring](qint64) { wiring->onWake(); });
        // The callbacks capture the weak pointer, since they may run once the wiring is already
        // destroyed.
        ref.listen(authProvider, [live](const AuthState&, const AuthState& next) {
            if (live) live->onSession(next);
        });
        // The listener reports changes only, so a session that was already signed in is picked up
        // here. Other states need no action, as nothing is connected yet.
        const AuthState now = ref.read(authProvider);
        if (now.status == AuthStatus::authenticated) wiring->onSession(now);
        // The order matters: the subscriptions are cut and the lookups cleared before the service
        // is disposed, so nothing it emits while closing reaches the handlers.
        ref.onDispose([live, service, owner] {
            if (live) live->stop();
            // Only its own: another run's provider may have taken the slot since.
            if (deliveredAckSlot() == live) deliveredAckSlot() = nullptr;
            if (containerWirings().value(owner) == live) containerWirings().remove(owner);
            service->dispose();
        });
        return service;
    },
    {.name = "websocketServiceProvider"});

namespace live_frames {

// Returns nullopt for "nothing there", so callers can try another field, and an empty string for a
// field that is present but empty. In an object the first key present decides, even when null:
// {"content": null, "text": "Hi"} gives an empty string, not "Hi".
std::optional<QString> extractText(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (value.isString()) return value.toString();
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (const char* key : {"content", "text", "body", "message"}) {
            const QJsonValue v = o.value(QLatin1String(key));
            if (!v.isUndefined()) return v.isNull() ? QString() : json::textOf(v);
        }
        return std::nullopt;
    }
    return json::textOf(value);
}

// Builds the notice from the frame's own fields first and from the nested message second. Unlike
// the title in handleFrame, an empty sender name is replaced here too.
ChatNotice chatNoticeFor(const QJsonObject& frame) {
    ChatNotice notice;
    const QJsonValue message = frame.value(QLatin1String("message"));
    notice.conversationId = json::textOf(frame.value(QLatin1String("conversation_id")));
    if (notice.conversationId.isEmpty() && message.isObject())
        notice.conversationId = json::textOf(message.toObject().value(QLatin1String("conversation_id")));
    notice.title = live_frames::extractText(frame.value(QLatin1String("sender_name"))).value_or(QString());
    if (notice.title.isEmpty()) notice.title = QStringLiteral("Nuovo messaggio");
    std::optional<QString> preview = extractText(frame.value(QLatin1String("text")));
    // A present but empty "text" blocks this fallback, leaving the body to the media labels below.
    if (!preview) preview = extractText(message);
    QString body = preview.value_or(QString());
    const QString mediaType =
        message.isObject() ? json::textOf(message.toObject().value(QLatin1String("media_type"))) : QString();
    // Workout, split and diet labels replace any text that came along. The other media types get a
    // label only when there is no text, so a captioned image shows its caption.
    if (mediaType == QLatin1String("workout")) {
        body = QStringLiteral("🏋️ Workout");
    } else if (mediaType == QLatin1String("split")) {
        body = QStringLiteral("🗓️ Split");
    } else if (mediaType == QLatin1String("diet")) {
        body = QStringLiteral("🥗 Dieta");
    } else if (body.isEmpty()) {
        static const QHash<QString, QString> byMedia{
            {QStringLiteral("image"), QStringLiteral("📷 Foto")},
            {QStringLiteral("video"), QStringLiteral("🎥 Video")},
            {QStringLiteral("voice"), QStringLiteral("🎙️ Messaggio vocale")},
            {QStringLiteral("gif"), QStringLiteral("GIF")},
            {QStringLiteral("sticker"), QStringLiteral("Sticker")},
            {QStringLiteral("document"), QStringLiteral("📄 Documento")},
            {QStringLiteral("poll"), QStringLiteral("📊 Sondaggio")},
            {QStringLiteral("contact"), QStringLiteral("👤 Contatto")},
            {QStringLiteral("post"), QStringLiteral("📌 Post")},
        };
        // An unknown or missing media type finds no entry and leaves the body empty.
        body = byMedia.value(mediaType);
    }
    // The limit counts UTF-16 units before the dots: 100 units pass unchanged, while 140 are cut
    // to 100 and end up as 103.
    if (body.size() > 100) body = body.left(100) + QStringLiteral("...");
    notice.body = body;
    return notice;
}

}  // namespace live_frames
