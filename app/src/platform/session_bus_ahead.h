#pragma once
// The session bus, joined ahead of the first window.
//
// On a desktop platform (X11, Wayland) the toolkit's accessibility bridge
// joins the session bus in the main window's first show, on the UI thread,
// and the window is mapped only once the bus has answered: a socket, its
// authentication and a greeting with a running bus, and without one (no
// address in the environment: a virtual display, a bare window manager)
// D-Bus's autolaunch, which starts a `dbus-launch` and waits for its bus.
// Joined on a thread of its own from the top of `main`, while the libraries,
// the application object and the first steps are made, the show finds the
// connection made: the process has one session bus connection, and the
// toolkit hands it to whoever asks next.

#include <QString>
#include <QStringList>

#include <thread>

namespace platform {

// Whether a start with this command line and QT_QPA_PLATFORM value shows its
// window on a platform that joins the session bus (not the displayless ones:
// offscreen, minimal, a framebuffer, VNC).
bool platformJoinsSessionBus(const QStringList& arguments, const QString& platformVariable);

class SessionBusAhead {
public:
    // Starts joining the session bus on a thread of its own (once per
    // process; later calls do nothing). The calling thread is made Qt's
    // main thread first, should no Qt object have been made yet.
    static void start();
    // Waits up to `ms` until the join has ended; whether it has (at once
    // when no join was started).
    static bool waitUntilJoined(int ms);
    // The bus's unique name for this process's connection ("" when no bus
    // answered), and the thread the join ran on; both once joined.
    static QString joinedName();
    static std::thread::id joinedOn();
};

}  // namespace platform
