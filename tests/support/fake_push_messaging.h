#pragma once
// Push messaging for tests: a permission answer, a token that can change,
// and pushes delivered on demand in the foreground, as opened by a tap, or
// as the one that launched the program.

#include "platform/push_messaging.h"

#include <QStringList>

namespace testsupport {

class FakePushMessaging final : public platform::PushMessaging {
    Q_OBJECT
public:
    QCoro::Task<platform::PushPermission> requestPermission() override;
    QCoro::Task<std::optional<QString>> getToken() override;
    QCoro::Task<std::optional<platform::PushMessage>> getInitialMessage() override;

    // A new token, told to the listeners.
    void refreshToken(const QString& next);
    void deliverForeground(const platform::PushMessage& m) { Q_EMIT foregroundMessage(m); }
    void deliverOpened(const platform::PushMessage& m) { Q_EMIT messageOpenedApp(m); }
    // A data-only push.
    static platform::PushMessage dataPush(const QMap<QString, QString>& data);
    // A push with a notification part.
    static platform::PushMessage notificationPush(const QString& title, const QString& body,
                                                  const QMap<QString, QString>& data);

    platform::PushPermission permission = platform::PushPermission::authorized;
    // None by default, as on this desktop; tests that register set one.
    std::optional<QString> token;
    std::optional<platform::PushMessage> initialMessage;
    int permissionRequests = 0;
};

}  // namespace testsupport
