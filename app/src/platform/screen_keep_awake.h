#pragma once
// Keeping the screen awake while a video plays. Holders take a lease; while
// at least one lease is alive the screensaver and display sleep are held
// off. On Linux the desktop's org.freedesktop.ScreenSaver service does it
// over the session bus (Inhibit / UnInhibit); where there is no such
// service the lease is kept and a log line says the screen may sleep.
// Tests put a backend of their own in place.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace platform {

class KeepAwakeBackend {
public:
    virtual ~KeepAwakeBackend() = default;
    // Asks the system to hold the screen on; `done` gets the cookie (0 when refused).
    virtual void inhibit(const QString& reason, std::function<void(quint32 cookie)> done) = 0;
    virtual void uninhibit(quint32 cookie) = 0;
};

// The desktop's ScreenSaver service on the session bus.
std::unique_ptr<KeepAwakeBackend> createDBusKeepAwakeBackend();

class KeepAwakeLease;

// The process's keeper: counts the leases and inhibits once for all of them.
class ScreenKeepAwake : public QObject {
    Q_OBJECT
public:
    static ScreenKeepAwake& instance();
    // Replaces the backend (tests); nullptr restores the D-Bus one. Drops any inhibition held.
    static void setBackendForTesting(std::unique_ptr<KeepAwakeBackend> backend);

    std::unique_ptr<KeepAwakeLease> acquire(const QString& reason);
    int leaseCount() const { return m_leases; }
    bool isInhibited() const { return m_cookie != 0; }

private:
    friend class KeepAwakeLease;
    ScreenKeepAwake();
    void release();
    void setBackend(std::unique_ptr<KeepAwakeBackend> backend);

    std::unique_ptr<KeepAwakeBackend> m_backend;
    int m_leases = 0;
    quint32 m_cookie = 0;
    bool m_pending = false;
    quint64 m_generation = 0;
};

class KeepAwakeLease {
public:
    ~KeepAwakeLease();
    KeepAwakeLease(const KeepAwakeLease&) = delete;
    KeepAwakeLease& operator=(const KeepAwakeLease&) = delete;

private:
    friend class ScreenKeepAwake;
    KeepAwakeLease() = default;
};

}  // namespace platform
