/*
 * Sends notices to the desktop's notification service over asynchronous D-Bus calls and turns
 * clicks on them back into payloads. show() joins the bus if that is still outstanding, learns
 * whether bodies are read as markup, sends the notice and files the service's id in three hashes,
 * which cancel() and the two signal handlers then use. A scheduled notice takes the same path when
 * its timer fires. While a reply is awaited the object may be destroyed, turned off or told to
 * cancel, so show() checks its state again after each wait.
 */
#include "platform/freedesktop_notifications.h"

#include "core/clock.h"
#include "core/log.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

#include <qcoro/qcorodbuspendingcall.h>

namespace platform {

NotificationCenter::~NotificationCenter() = default;

namespace {

QDBusMessage notificationCall(const QString& service, const char* method) {
    return QDBusMessage::createMethodCall(service, QString::fromLatin1(FreedesktopNotifications::kPath),
                                          QString::fromLatin1(FreedesktopNotifications::kInterface),
                                          QString::fromLatin1(method));
}

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QString service, core::Clock* clock,
                                                   QObject* parent)
    : NotificationCenter(parent), m_bus(std::move(bus)), m_service(std::move(service)), m_clock(clock) {}

// The connection name here is one nobody registers, so m_bus stays disconnected until busReady()
// replaces it; QDBusConnection has no default constructor, so the member needs some value.
FreedesktopNotifications::FreedesktopNotifications(BusJoin join, QString service, core::Clock* clock, QObject* parent)
    : NotificationCenter(parent),
      m_bus(QStringLiteral("movara-notifications-not-joined")),
      m_join(std::move(join)),
      m_service(std::move(service)),
      m_clock(clock) {}

FreedesktopNotifications::~FreedesktopNotifications() {
    if (m_listening && m_bus.isConnected()) {
        const QString path = QString::fromLatin1(kPath), iface = QString::fromLatin1(kInterface);
        m_bus.disconnect(m_service, path, iface, QStringLiteral("ActionInvoked"), this,
                         SLOT(onActionInvoked(uint, QString)));
        m_bus.disconnect(m_service, path, iface, QStringLiteral("NotificationClosed"), this,
                         SLOT(onNotificationClosed(uint, uint)));
    }
}

// A QPointer turns null when its clock is destroyed, so a clock that was passed in and has since
// gone also falls back to the process's.
core::Clock& FreedesktopNotifications::clock() const { return m_clock ? *m_clock : core::Clock::instance(); }

void FreedesktopNotifications::turnOff(const QString& why) {
    // m_off is never cleared again, so one failure lasts for the rest of the object's life and is
    // logged once.
    if (m_off) return;
    m_off = true;
    core::logLine(QStringLiteral("[LocalNotif] desktop notifications are off: ") + why);
}

QCoro::Task<void> FreedesktopNotifications::initialize(QString defaultActionName) {
    // A second call returns here, and the label it brings is ignored.
    if (m_initialized) co_return;
    m_initialized = true;
    if (!defaultActionName.isEmpty()) m_defaultActionName = defaultActionName;
    if (m_join) co_return;  // listens once the bus is joined
    if (!m_bus.isConnected()) {
        turnOff(QStringLiteral("no session bus"));
        co_return;
    }
    listenForTaps();
    co_return;
}

// The slots are named by signature strings, so renaming them or changing their parameters breaks
// the connection at run time, not at build time. The destructor must undo the same two
// connections.
void FreedesktopNotifications::listenForTaps() {
    const QString path = QString::fromLatin1(kPath), iface = QString::fromLatin1(kInterface);
    m_bus.connect(m_service, path, iface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(m_service, path, iface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
    m_listening = true;
}

bool FreedesktopNotifications::busReady() {
    if (m_join) {
        const BusJoin join = std::move(m_join);
        // A moved-from std::function may still hold something, so it is emptied explicitly: an
        // empty m_join is what marks the bus as joined.
        m_join = nullptr;
        m_bus = join();
        if (!m_bus.isConnected()) {
            turnOff(QStringLiteral("no session bus"));
            return false;
        }
        // initialize() could not listen while the join was outstanding, so it is made up for here.
        // Without it, clicks would go unheard.
        if (m_initialized) listenForTaps();
    }
    return m_bus.isConnected();
}

QCoro::Task<bool> FreedesktopNotifications::bodyTakesMarkup() {
    if (m_bodyMarkup) co_return *m_bodyMarkup;
    const QPointer<FreedesktopNotifications> self(this);
    const QDBusPendingCall pending = m_bus.asyncCall(notificationCall(m_service, "GetCapabilities"));
    const QDBusMessage reply = co_await pending;
    // A service that does not say is taken to read markup: a shown "&amp;"
    // is better than a link nobody wrote.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return true;
    const bool markup = reply.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
    // Just a real answer is remembered. After a failed or empty reply the next notice asks again.
    if (self) self->m_bodyMarkup = markup;
    co_return markup;
}

QCoro::Task<void> FreedesktopNotifications::show(LocalNotice notice) {
    if (m_off || !busReady()) co_return;
    const QPointer<FreedesktopNotifications> self(this);
    // Numbers the shows of one id, so that cancel() can tell those sent before it from those sent
    // after. With sent at 3, a cancel sets cancelledUpTo to 3: show 3 drops out because 3 <= 3,
    // while a later show 4 goes ahead.
    const quint64 sequence = ++m_shows[notice.id].sent;
    const bool markup = co_await bodyTakesMarkup();
    // self has to be tested first, since the members may be read only while the object still
    // exists.
    if (!self || m_off || sequence <= m_shows.value(notice.id).cancelledUpTo) co_return;
    const QString body = markup ? notice.body.toHtmlEscaped() : notice.body;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("movara"));
    if (!notice.channelId.isEmpty()) hints.insert(QStringLiteral("x-movara-channel"), notice.channelId);
    if (!notice.sound.isEmpty()) hints.insert(QStringLiteral("sound-name"), notice.sound);
    QDBusMessage call = notificationCall(m_service, "Notify");
    // The order and the exact integer types form the D-Bus signature of Notify: the replaced id is
    // unsigned (0 asks for a new notification), and the timeout is a signed 32-bit value where -1
    // leaves the duration to the service. Actions alternate key and label, and "default" is the
    // key that onActionInvoked() accepts.
    call << QStringLiteral("Movara") << m_serviceIds.value(notice.id, 0u) << QString() << notice.title << body
         << QStringList{QStringLiteral("default"), m_defaultActionName} << hints << qint32(-1);
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self) co_return;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        turnOff(reply.errorName() + QStringLiteral(": ") + reply.errorMessage());
        co_return;
    }
    const uint serviceId = reply.arguments().constFirst().toUInt();
    if (sequence <= m_shows.value(notice.id).cancelledUpTo) {
        closeOnService(serviceId);  // cancelled while the service was still answering
        co_return;
    }
    // Two shows of one id that crossed: the later one stays, the other goes.
    const uint previous = m_serviceIds.value(notice.id, 0u);
    // Say two shows of id 7 both left with 0 as the replaced id, because neither had been
    // answered. The replies bring 41 and then 42: the second finds 41 on file, forgets and closes
    // it, and 42 remains.
    if (previous != 0 && previous != serviceId) {
        forgetServiceId(previous);
        closeOnService(previous);
    }
    m_serviceIds.insert(notice.id, serviceId);
    m_ourIds.insert(serviceId, notice.id);
    // When the service reuses the same id for a replacement, this overwrites the old payload, so a
    // click delivers that of the newest notice.
    m_payloads.insert(serviceId, notice.payload);
}

void FreedesktopNotifications::closeOnService(uint serviceId) {
    QDBusMessage call = notificationCall(m_service, "CloseNotification");
    call << serviceId;
    m_bus.asyncCall(call);  // a notification the service already forgot is no error of ours
}

QCoro::Task<void> FreedesktopNotifications::schedule(LocalNotice notice, QDateTime at) {
    if (m_off) co_return;
    const qint64 id = notice.id;
    // One timer is kept per id, so scheduling an id again replaces the earlier wait. take() gives
    // null for an unknown id, and deleting null does nothing.
    delete m_scheduled.take(id);
    // A time already past is shown at once: due at 10000 with the clock at 12000 gives -2000,
    // which is raised to 0.
    const qint64 delay = std::max<qint64>(0, at.toMSecsSinceEpoch() - clock().nowMs());
    core::ClockTimer* timer = clock().createTimer(this);
    timer->setSingleShot(true);
    m_scheduled.insert(id, timer);
    QObject::connect(timer, &core::ClockTimer::timeout, this, [this, timer, notice] {
        // The entry is removed only if it still points to this timer, so a newer one for the same
        // id is left in place. The timer is freed with deleteLater() because its own signal is
        // still being delivered.
        if (m_scheduled.value(notice.id) == timer) m_scheduled.remove(notice.id);
        timer->deleteLater();
        QCoro::Task<void> showing = show(notice);
        // A slot cannot await, so this small coroutine takes over the task and swallows what it
        // throws, as there is no caller left to receive it. It captures nothing, since the lambda
        // object is gone before the coroutine ends.
        [](QCoro::Task<void> t) -> QCoro::Task<void> {
            try {
                co_await std::move(t);
            } catch (...) {
            }
        }(std::move(showing));
    });
    timer->start(delay);
    co_return;
}

QCoro::Task<void> FreedesktopNotifications::cancel(qint64 id) {
    delete m_scheduled.take(id);
    // The contains() test keeps a cancel of an id never shown from adding an entry through
    // operator[].
    if (m_shows.contains(id)) m_shows[id].cancelledUpTo = m_shows.value(id).sent;
    const uint serviceId = m_serviceIds.value(id, 0u);
    if (serviceId == 0 || m_off || !m_bus.isConnected()) co_return;
    // The payload is dropped before the service is told to close, so a click that arrives in
    // between finds nothing and is ignored.
    forgetServiceId(serviceId);
    closeOnService(serviceId);
    co_return;
}

void FreedesktopNotifications::forgetServiceId(uint serviceId) {
    const auto ours = m_ourIds.constFind(serviceId);
    // The forward entry goes only when it still names this service id; otherwise a late close of a
    // replaced notification would erase its successor.
    if (ours != m_ourIds.constEnd() && m_serviceIds.value(ours.value()) == serviceId) m_serviceIds.remove(ours.value());
    m_ourIds.remove(serviceId);
    m_payloads.remove(serviceId);
}

void FreedesktopNotifications::onActionInvoked(uint serviceId, const QString& actionKey) {
    if (actionKey != QLatin1String("default")) return;
    const auto payload = m_payloads.constFind(serviceId);
    if (payload == m_payloads.constEnd()) return;  // not one of ours
    Q_EMIT tapped(payload.value());
}

void FreedesktopNotifications::onNotificationClosed(uint serviceId, uint /*reason*/) { forgetServiceId(serviceId); }

NotificationCenter& notificationCenter() {
    // Lives for the process; on the session bus from its first notice on.
    static FreedesktopNotifications* center = new FreedesktopNotifications(
        [] { return QDBusConnection::sessionBus(); }, QString::fromLatin1(FreedesktopNotifications::kService));
    return *center;
}

}  // namespace platform
