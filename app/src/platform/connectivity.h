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
class SystemConnectivity final : public Connectivity {
    Q_OBJECT
public:
    explicit SystemConnectivity(QObject* parent = nullptr);

    // The kinds for a reachability and transport medium.
    static QStringList kindsFor(QNetworkInformation::Reachability reachability,
                                QNetworkInformation::TransportMedium medium);

private:
    void refresh();
    QNetworkInformation* m_info = nullptr;
};

}  // namespace platform
