#pragma once
// Our layer for push messaging (the backend sends pushes for chats,
// community activity, appointments, courses, certificates and gym matters).
//
// The calls the push service needs: ask permission to show notifications,
// read this computer's push token and hear when it changes, hear pushes that
// arrive while the program is in front, pushes the user opened, and the push
// that started the program. A push is a data map of texts with an optional
// notification part.
//
// This desktop has no push service: `DesktopPushMessaging` grants the
// permission (notifications are shown by the program itself), reports no
// token and never delivers a push, so nothing is registered with the backend
// while tapped local notifications still route the same way. Tests use
// `FakePushMessaging` (tests/support), which delivers messages on demand.

#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform {

struct PushMessage {
    QString messageId;
    // The notification part, when the push has one.
    bool hasNotification = false;
    QString title;
    QString body;
    QMap<QString, QString> data;
};

enum class PushPermission { authorized, denied, notDetermined, provisional };
// "authorized", "denied", "notDetermined", "provisional".
QString pushPermissionText(PushPermission p);

class PushMessaging : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PushMessaging() override;

    virtual QCoro::Task<PushPermission> requestPermission() = 0;
    // This computer's current token, none when there is none.
    virtual QCoro::Task<std::optional<QString>> getToken() = 0;
    // The push whose tap started the program, once; none otherwise.
    virtual QCoro::Task<std::optional<PushMessage>> getInitialMessage() = 0;

Q_SIGNALS:
    void tokenRefreshed(const QString& token);
    void foregroundMessage(const platform::PushMessage& message);
    void messageOpenedApp(const platform::PushMessage& message);
};

class DesktopPushMessaging final : public PushMessaging {
    Q_OBJECT
public:
    using PushMessaging::PushMessaging;
    QCoro::Task<PushPermission> requestPermission() override;
    QCoro::Task<std::optional<QString>> getToken() override;
    QCoro::Task<std::optional<PushMessage>> getInitialMessage() override;
};

// The name of this platform as the backend's device registration expects
// it: "macos", "linux", "windows" (the system the program runs on).
QString devicePlatformName();

}  // namespace platform
