/*
 * Turns Qt's reachability and transport medium into a list of kind names and signals when that
 * list changes. A single-shot timer leads to attach(), which connects both Qt change signals to
 * refresh(); refresh() maps the current values through kindsFor() and hands them to publish(). The
 * base class owns the list and changes it in publish() alone.
 */
#include "platform/connectivity.h"

#include "core/clock.h"
#include "core/log.h"

namespace platform {

Connectivity::Connectivity(QObject* parent) : QObject(parent) {}

Connectivity::~Connectivity() = default;

bool Connectivity::isOnline() const {
    // publish() keeps the list non-empty, which matters here: any_of over an empty list would
    // answer false, that is, offline.
    return std::any_of(m_kinds.cbegin(), m_kinds.cend(), [](const QString& k) { return k != QLatin1String("none"); });
}

void Connectivity::publish(const QStringList& kindsRef) {
    QStringList kinds = kindsRef;
    if (kinds.isEmpty()) kinds.append(QStringLiteral("other"));
    // The comparison depends on order. Since the list starts as "other", a first result of "other"
    // emits nothing.
    if (kinds == m_kinds) return;
    // Stored before the signal, so that a slot asking isOnline() or connectionKinds() already gets
    // the new state.
    m_kinds = std::move(kinds);
    Q_EMIT connectivityChanged(isOnline());
}

SystemConnectivity::SystemConnectivity(QObject* parent, core::Clock* clock) : Connectivity(parent) {
    (clock ? *clock : core::Clock::instance()).singleShot(kBackendDelayMs, this, [this] { attach(); });
}

void SystemConnectivity::attach() {
    using Feature = QNetworkInformation::Feature;
    m_asked = true;
    if (QNetworkInformation::loadDefaultBackend()) m_info = QNetworkInformation::instance();
    if (!m_info || !m_info->supports(Feature::Reachability)) {
        m_info = nullptr;
        static bool logged = false;
        if (!logged) {
            logged = true;
            core::logLine(QStringLiteral("[Connectivity] no network-information backend: assuming online"));
        }
        return;
    }
    connect(m_info, &QNetworkInformation::reachabilityChanged, this, [this] { refresh(); });
    connect(m_info, &QNetworkInformation::transportMediumChanged, this, [this] { refresh(); });
    // The connected signals tell only of later changes, so the present state is read once here.
    refresh();
}

void SystemConnectivity::refresh() {
    if (!m_info) return;
    const auto medium = m_info->supports(QNetworkInformation::Feature::TransportMedium)
                            ? m_info->transportMedium()
                            : QNetworkInformation::TransportMedium::Unknown;
    publish(kindsFor(m_info->reachability(), medium));
}

QStringList SystemConnectivity::kindsFor(QNetworkInformation::Reachability reachability,
                                         QNetworkInformation::TransportMedium medium) {
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    if (reachability == R::Disconnected) return {QStringLiteral("none")};
    switch (medium) {
    case M::Ethernet: return {QStringLiteral("ethernet")};
    case M::Cellular: return {QStringLiteral("mobile")};
    case M::WiFi: return {QStringLiteral("wifi")};
    case M::Bluetooth: return {QStringLiteral("bluetooth")};
    case M::Unknown: break;
    }
    return {QStringLiteral("other")};
}

}  // namespace platform
