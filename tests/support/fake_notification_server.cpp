/*
 * Plays the service side of the desktop notification protocol over D-Bus. Incoming calls arrive at
 * the exported slots, which record them and keep the map of live notices up to date. Signals go
 * out as hand-built messages on the same connection, since the class declares no Qt signals for
 * them.
 */
#include "support/fake_notification_server.h"

#include <QDBusMessage>
#include <QUuid>

namespace testsupport {

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
}  // namespace

// The unique connection name gives each instance its own connection within the process. It must be
// initialised before m_bus, which connects under it.
FakeNotificationServer::FakeNotificationServer(const QString& serviceName, QObject* parent)
    : QObject(parent),
      m_connectionName(QStringLiteral("fake-notifications-") + QUuid::createUuid().toString(QUuid::Id128)),
      m_serviceName(serviceName),
      m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)) {
    // The object is exported before the name is claimed, so a client that sees the name finds the
    // object there.
    m_registered = m_bus.isConnected() && m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
                   m_bus.registerService(serviceName);
}

FakeNotificationServer::~FakeNotificationServer() {
    if (m_bus.isConnected()) {
        m_bus.unregisterService(m_serviceName);
        m_bus.unregisterObject(kPath);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
}

uint FakeNotificationServer::Notify(const QString& app_name, uint replaces_id, const QString& /*app_icon*/,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int expire_timeout) {
    Notice n;
    // An id is reused only while its notice is live. After 1 is closed, replacing 1 yields a fresh
    // id, such as 2.
    n.id = (replaces_id != 0 && live.contains(replaces_id)) ? replaces_id : m_nextId++;
    n.replacesId = replaces_id;
    n.appName = app_name;
    n.summary = summary;
    n.body = body;
    n.actions = actions;
    n.hints = hints;
    n.expireTimeout = expire_timeout;
    live.insert(n.id, n);
    notifyCalls.append(n);
    return n.id;
}

void FakeNotificationServer::CloseNotification(uint id) {
    closeCalls.append(id);
    // Closing the same id twice records two calls but emits one signal.
    if (live.remove(id) > 0) emitClosed(id, 3);
}

QStringList FakeNotificationServer::GetCapabilities() {
    ++capabilityCalls;
    return capabilities;
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& spec_version) {
    vendor = QStringLiteral("Movara tests");
    version = QStringLiteral("1");
    spec_version = QStringLiteral("1.2");
    return QStringLiteral("fake-notifications");
}

void FakeNotificationServer::invokeAction(uint id, const QString& actionKey) {
    // The id isn't checked against the live map, so a test can also invoke an action on a closed
    // notice.
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
    signal << id << actionKey;
    m_bus.send(signal);
}

void FakeNotificationServer::closeFromService(uint id, uint reason) {
    live.remove(id);
    // Unlike CloseNotification, this emits even if the id was not live.
    emitClosed(id, reason);
}

void FakeNotificationServer::emitClosed(uint id, uint reason) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("NotificationClosed"));
    signal << id << reason;
    m_bus.send(signal);
}

}  // namespace testsupport
