#pragma once
// A small freedesktop notification service of our own, for tests: it owns
// a name on the session bus (the test's private bus) on a connection of its
// own, answers Notify, CloseNotification, GetCapabilities and
// GetServerInformation like a desktop's service, and can say that a
// notification was clicked or closed.

#include <QDBusConnection>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace testsupport {

class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        uint id = 0;
        uint replacesId = 0;
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    // Registers under serviceName; isRegistered() tells whether that worked.
    explicit FakeNotificationServer(const QString& serviceName, QObject* parent = nullptr);
    ~FakeNotificationServer() override;
    bool isRegistered() const { return m_registered; }

    // The user clicks (action "default") or the service closes a notification.
    void invokeAction(uint id, const QString& actionKey = QStringLiteral("default"));
    void closeFromService(uint id, uint reason = 1);

    // What GetCapabilities answers (a service that draws markup in bodies adds "body-markup").
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")};
    int capabilityCalls = 0;
    QMap<uint, Notice> live;  // on screen, by the service's id
    QList<Notice> notifyCalls;
    QList<uint> closeCalls;

public Q_SLOTS:
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expire_timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& spec_version);

private:
    void emitClosed(uint id, uint reason);

    QString m_connectionName;
    QString m_serviceName;
    QDBusConnection m_bus;
    bool m_registered = false;
    uint m_nextId = 1;
};

}  // namespace testsupport
