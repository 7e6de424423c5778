#pragma once
// The live connection tied to the session.
//
// `websocketServiceProvider` owns the one WebSocketService of the run. Built
// on first read (the root app reads it at start), it
//  - connects when the session is signed in, with the session's token, and
//    replaces the channel whenever the token changes (a gym switch, another
//    sign-in): the connection never keeps the previous identity;
//  - disconnects at sign-out (status unauthenticated); initial, loading and
//    locked leave the connection as it is;
//  - after a system wake while signed in replaces a channel older than 20 s
//    and acknowledges deliveries;
//  - handles every frame once: local notifications for "notification",
//    "automated_message" and "new_message" (none for the chat on screen,
//    `currentOpenChatId`), the received and changed gym invitations reload
//    `incomingGymInvitesProvider` / `staffOutgoingInvitesProvider`, and each
//    "new_message" restarts the delivery acknowledgement.
// Each (re)wiring cancels the previous subscriptions first, so signing out
// and in again leaves exactly one subscription per kind.
//
// Desk check-ins and refusals reach `checkinNotifier()` / `denialNotifier()`
// from the service itself, once per frame; this wiring does not publish them
// again.
//
// Delivery acknowledgement: `scheduleDeliveredAck()` (re)starts an 800 ms
// timer whose end sends one POST "/api/messages/delivered" (no body; its
// outcome ignored). A burst of messages gives one POST, 800 ms after the
// last. The open chat calls it for each incoming message it shows. Without a
// live provider it does nothing.
//
// Other screens listen to the service's typed signals (with a context):
//   auto ws = container.read(websocketServiceProvider);
//   connect(ws.get(), &WebSocketService::coopInvites, this, [this](const QJsonObject& f) { … });

#include "core/provider.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <memory>
#include <optional>

namespace core {
class ProviderContainer;
}
class LocalNotificationService;
class WebSocketService;

extern const core::Provider<std::shared_ptr<WebSocketService>> websocketServiceProvider;

// The local notification service the live frames and pushes show through
// (the process's; tests override it with one over a fake desktop).
extern const core::Provider<LocalNotificationService*> localNotificationsProvider;

// (Re)starts the 800 ms delivery acknowledgement timer; nothing without a
// live websocketServiceProvider.
void scheduleDeliveredAck();
// The same for the live provider of one container (nothing before it is built).
void scheduleDeliveredAck(core::ProviderContainer& container);

namespace live_frames {

// The text of a frame value: a text as it is; of an object its "content",
// else "text", else "body", else "message"; other values as their text form;
// none for a missing or null value.
std::optional<QString> extractText(const QJsonValue& value);

// What the notification of a "new_message" frame shows.
struct ChatNotice {
    QString conversationId;  // empty when the frame names none
    QString title;
    QString body;
};
ChatNotice chatNoticeFor(const QJsonObject& frame);

}  // namespace live_frames
