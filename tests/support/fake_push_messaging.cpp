/*
 * Answers permission, token and launch-message requests from plain fields that a test sets
 * beforehand, and builds push messages for the test to deliver. Requests complete without waiting
 * for anything, and a changed token is stored and then signalled.
 */
#include "support/fake_push_messaging.h"
#include "support/stable_hash.h"

namespace testsupport {

QCoro::Task<platform::PushPermission> FakePushMessaging::requestPermission() {
    ++permissionRequests;
    co_return permission;
}

QCoro::Task<std::optional<QString>> FakePushMessaging::getToken() { co_return std::optional<QString>(token); }

QCoro::Task<std::optional<platform::PushMessage>> FakePushMessaging::getInitialMessage() {
    std::optional<platform::PushMessage> m = initialMessage;
    // The launch message is handed out once; a second call gets nothing until a test sets it
    // again.
    initialMessage.reset();
    co_return m;
}

void FakePushMessaging::refreshToken(const QString& next) {
    // Stored before the signal, so a listener that calls getToken at once reads the new value.
    token = next;
    Q_EMIT tokenRefreshed(next);
}

platform::PushMessage FakePushMessaging::dataPush(const QMap<QString, QString>& data) {
    platform::PushMessage m;
    // The id depends on "type" alone: two pushes of one type share it even when their other data
    // differ.
    m.messageId = QStringLiteral("m-") + QString::number(testsupport::stableHash(data.value(QStringLiteral("type"))));
    m.data = data;
    return m;
}

platform::PushMessage FakePushMessaging::notificationPush(const QString& title, const QString& body,
                                                          const QMap<QString, QString>& data) {
    platform::PushMessage m = dataPush(data);
    m.hasNotification = true;
    m.title = title;
    m.body = body;
    return m;
}

}  // namespace testsupport
