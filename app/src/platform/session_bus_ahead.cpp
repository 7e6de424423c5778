#include "platform/session_bus_ahead.h"

#include <QDBusConnection>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

struct BusJoinState {
    std::mutex mutex;
    std::condition_variable ended;
    bool started = false;
    bool joined = false;
    QString name;
    std::thread::id on;
};

BusJoinState& busJoinState() {
    static BusJoinState* state = new BusJoinState;  // lives for the process (the thread may end after main)
    return *state;
}

QString platformNamed(const QStringList& arguments, const QString& platformVariable) {
    // Qt's own option ("-platform name") wins over the variable.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("-platform") || a == QLatin1String("--platform")) return arguments[i + 1];
    }
    return platformVariable;
}

}  // namespace

bool platformJoinsSessionBus(const QStringList& arguments, const QString& platformVariable) {
    // "name:option=value", and a list of fallbacks ("wayland;xcb"): the first one is tried first.
    const QString named = platformNamed(arguments, platformVariable).section(QLatin1Char(';'), 0, 0);
    const QString name = named.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    if (name.isEmpty()) return true;  // the desktop's own (X11 or Wayland)
    return name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
}

void SessionBusAhead::start() {
    BusJoinState& state = busJoinState();
    {
        const std::lock_guard lock(state.mutex);
        if (state.started) return;
        state.started = true;
    }
    // The first thread that makes a Qt object becomes Qt's main thread: this
    // one, before the join's thread makes any.
    QThread::currentThread();
    std::thread([&state] {
        // The toolkit keeps the connection for the process; the UI thread's
        // first call (the accessibility bridge's) gets this same one.
        const QDBusConnection bus = QDBusConnection::sessionBus();
        const QString name = bus.isConnected() ? bus.baseService() : QString();
        const std::lock_guard lock(state.mutex);
        state.joined = true;
        state.name = name;
        state.on = std::this_thread::get_id();
        state.ended.notify_all();
    }).detach();
}

bool SessionBusAhead::waitUntilJoined(int ms) {
    BusJoinState& state = busJoinState();
    std::unique_lock lock(state.mutex);
    return state.ended.wait_for(lock, std::chrono::milliseconds(ms), [&state] { return !state.started || state.joined; });
}

QString SessionBusAhead::joinedName() {
    BusJoinState& state = busJoinState();
    const std::lock_guard lock(state.mutex);
    return state.name;
}

std::thread::id SessionBusAhead::joinedOn() {
    BusJoinState& state = busJoinState();
    const std::lock_guard lock(state.mutex);
    return state.on;
}

}  // namespace platform
