#pragma once
// The connectivity monitor: whether the computer has a network now, which
// kinds of connection it has, and a signal when that changes. The request
// queue drains when it comes back.
//
// Connection kinds are the texts "wifi", "ethernet", "mobile", "bluetooth",
// "other"; a computer without a network reports the single kind "none".

#include <QNetworkInformation>
#include <QObject>
#include <QStringList>

namespace core {
class Clock;
}

namespace platform {

class Connectivity : public QObject {
    Q_OBJECT
public:
    ~Connectivity() override;

    // True unless the current kinds are only "none".
    bool isOnline() const;
    // The current kinds; never empty.
    QStringList connectionKinds() const { return m_kinds; }

Q_SIGNALS:
    // The kinds changed (the online flag may or may not have).
    void connectivityChanged(bool online);

protected:
    explicit Connectivity(QObject* parent = nullptr);
    // Sets the current kinds (an empty list counts as "other") and signals when they differ.
    void publish(const QStringList& kinds);

private:
    QStringList m_kinds{QStringLiteral("other")};
};

// The program's monitor, over Qt's network-information backend. Unknown,
// local-only and site reachability count as online (a backend on the local
// network or this machine is still reachable); only "disconnected" is offline.
// When no backend can be loaded it assumes online for the whole run and logs
// that once per process.
//
// The backend (a plug-in, and on a desktop with NetworkManager a question to
// the system bus) is loaded kBackendDelayMs after the monitor is made, not
// while the program starts: until then the monitor reports online, as it
// does without a backend, and then the real state (a change signal if it is
// offline).
class SystemConnectivity final : public Connectivity {
    Q_OBJECT
public:
    static constexpr qint64 kBackendDelayMs = 500;

    // The clock of the delay: the program's own unless one is given.
    explicit SystemConnectivity(QObject* parent = nullptr, core::Clock* clock = nullptr);

    // True once the backend has been asked for (loaded or found missing).
    bool backendAsked() const { return m_asked; }

    // The kinds for a reachability and transport medium.
    static QStringList kindsFor(QNetworkInformation::Reachability reachability,
                                QNetworkInformation::TransportMedium medium);

private:
    void attach();
    void refresh();
    QNetworkInformation* m_info = nullptr;
    bool m_asked = false;
};

}  // namespace platform
