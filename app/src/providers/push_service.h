#pragma once
// The push service: registers this computer's push token with the backend
// (and removes it at sign-out), shows pushes that arrive while the program is
// in front as local notifications (never for the chat on screen, never while
// nobody is signed in), and routes a tapped push or tapped local notification
// to the right page for the signed-in role, switching the owner to another of
// his gyms first when the push belongs to it.
//
// One instance per program run (`fcmServiceProvider`); the static calls reach
// the live one. Nothing here throws to its callers: every failure is logged
// with "[FCM]" and dropped. No log line carries the push token, a push's
// payload or texts, or a username.
//
// Links carried by pushes open in the external browser only when they are
// https links of the backend's host or of the web host; anything else is
// ignored with a log line.

#include "core/provider.h"
#include "platform/push_messaging.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class ApiClient;
class LocalNotificationService;

// The routes a push opens for one role (none: the role has no such page).
struct PushRoutes {
    QString home;
    std::optional<QString> community;
    std::optional<QString> requests;
    QString profile;
    std::optional<QString> documents;
    QString courses;
};
// "owner", "trainer", "nutritionist", "staff"; anything else (or none) is a client.
PushRoutes pushRoutesFor(const std::optional<QString>& role);
QString coursesRouteFor(const std::optional<QString>& role);
std::optional<QString> staffDocumentsRoute(const std::optional<QString>& role);

class FcmService final : public QObject {
public:
    FcmService(core::ProviderContainer& container, std::shared_ptr<platform::PushMessaging> messaging,
               LocalNotificationService* notices);
    ~FcmService() override;

    // The live instance, or none.
    static FcmService* instance();

    // Set-up (first time: listeners, the launching push, permission, token)
    // or, once set up, a new registration of the current token under the
    // session of `api`. Never throws.
    QCoro::Task<void> init(std::shared_ptr<ApiClient> api);
    // Removes this computer's token from the backend (nothing before an init
    // or without a token). Never throws.
    QCoro::Task<void> unregister();
    bool isSetUp() const { return m_setUp; }

    // Routes the tap parked for a gym switch, if any, and forgets it.
    static void resumeAfterGymSwitch();
    void forgetParkedTap() { m_parked.reset(); }
    bool hasParkedTap() const { return m_parked.has_value(); }
    // A tapped local notification: its payload text (JSON of the push data).
    static void handleLocalNotificationPayload(const std::optional<QString>& payload);

    // The root navigation; none while there is no router (a tap is then lost).
    std::function<void(const QString& location)> navigate;
    // Opens an address in the external browser (the desktop's handler by default).
    std::function<void(const QUrl& url)> openExternal;

    // An https link of the backend's or the web host's own host.
    static bool isSafePushLink(const QUrl& url);

    void _handleForegroundMessage(const platform::PushMessage& message);
    void _handleMessageOpenedApp(const platform::PushMessage& message);
    void _deepLink(const QString& type, const QJsonObject& data);

private:
    QCoro::Task<void> _registerToken(QString token);
    void routePayload(const QString& payloadText);
    // Opens a push's link when it is one of ours; false when it was ignored.
    bool openLinkIfSafe(const QString& link);

    core::ProviderContainer& m_container;
    std::shared_ptr<platform::PushMessaging> m_messaging;
    LocalNotificationService* m_notices;
    std::shared_ptr<ApiClient> m_api;
    bool m_setUp = false;
    bool m_listening = false;
    std::optional<std::pair<QString, QJsonObject>> m_parked;
};

// The push messaging facility of the run (DesktopPushMessaging; tests override it).
extern const core::Provider<std::shared_ptr<platform::PushMessaging>> pushMessagingProvider;
extern const core::Provider<std::shared_ptr<FcmService>> fcmServiceProvider;
