/*
 * Turns a count of leases into a single screensaver inhibition. The first acquire asks the
 * backend, which answers through a callback with a cookie; destroying a lease calls release, and
 * the last one gives the cookie back. While a request is unanswered m_pending is set, and leases
 * that come or go meanwhile are settled when the answer arrives. The count, cookie and flags have
 * no lock, so they belong to one thread.
 */
#include "platform/screen_keep_awake.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

class DBusKeepAwakeBackend : public KeepAwakeBackend {
public:
    void inhibit(const QString& reason, std::function<void(quint32)> done) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // isServiceRegistered blocks until the bus answers; if that query itself fails, value() is
        // false and the request also ends in done(0).
        if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService).value()) {
            core::logLine(QStringLiteral("[KeepAwake] no screensaver service on the session bus; the screen may sleep"));
            done(0);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
        call << QStringLiteral("Movara") << reason;
        // The watcher belongs to the application and captures only `done`, not this backend, so it
        // can outlive it.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), QCoreApplication::instance());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [done](QDBusPendingCallWatcher* w) {
            const QDBusPendingReply<uint> reply = *w;
            w->deleteLater();
            if (reply.isError()) {
                core::logLine(QStringLiteral("[KeepAwake] inhibit refused: ") + reply.error().message());
                done(0);
                return;
            }
            done(reply.value());
        });
    }
    void uninhibit(quint32 cookie) override {
        if (cookie == 0) return;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
        call << cookie;
        QDBusConnection::sessionBus().asyncCall(call, 2000);
    }
};

}  // namespace

std::unique_ptr<KeepAwakeBackend> createDBusKeepAwakeBackend() { return std::make_unique<DBusKeepAwakeBackend>(); }

ScreenKeepAwake::ScreenKeepAwake() : m_backend(createDBusKeepAwakeBackend()) {}

ScreenKeepAwake& ScreenKeepAwake::instance() {
    static ScreenKeepAwake keeper;
    return keeper;
}

void ScreenKeepAwake::setBackendForTesting(std::unique_ptr<KeepAwakeBackend> backend) {
    instance().setBackend(backend ? std::move(backend) : createDBusKeepAwakeBackend());
}

void ScreenKeepAwake::setBackend(std::unique_ptr<KeepAwakeBackend> backend) {
    // A cookie means something only to the backend that issued it, so it goes back before that
    // backend is replaced.
    if (m_cookie && m_backend) m_backend->uninhibit(m_cookie);
    m_cookie = 0;
    m_pending = false;
    // Marks requests still in flight as stale: their callbacks compare this number and leave the
    // new backend's state alone.
    ++m_generation;
    m_backend = std::move(backend);
    m_leases = 0;
}

std::unique_ptr<KeepAwakeLease> ScreenKeepAwake::acquire(const QString& reason) {
    ++m_leases;
    // With a request pending, a count going 1, 0, 1 sends no second Inhibit; the first answer then
    // serves the new lease.
    if (m_leases == 1 && !m_cookie && !m_pending && m_backend) {
        // Set before the call, because the backend may run the callback before inhibit returns.
        m_pending = true;
        const quint64 generation = m_generation;
        m_backend->inhibit(reason, [this, generation](quint32 cookie) {
            if (generation != m_generation) return;
            m_pending = false;
            if (m_leases > 0) {
                // A refusal stores 0, and nothing is asked again until the count has dropped to 0
                // and a new lease comes.
                m_cookie = cookie;
            } else if (cookie) {
                m_backend->uninhibit(cookie);  // every lease went while the answer was on its way
            }
        });
    }
    return std::unique_ptr<KeepAwakeLease>(new KeepAwakeLease());
}

void ScreenKeepAwake::release() {
    if (m_leases == 0) return;
    if (--m_leases > 0) return;
    if (m_cookie && m_backend) m_backend->uninhibit(m_cookie);
    m_cookie = 0;
}

KeepAwakeLease::~KeepAwakeLease() { ScreenKeepAwake::instance().release(); }

}  // namespace platform
