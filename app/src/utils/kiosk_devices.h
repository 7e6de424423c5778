#pragma once
// The gym's turnstile devices as the device list reply describes them: the
// device id used in the device paths, the online state and the last-contact
// label against a reference time (the backend's "server_time" of the last
// load, else the local clock), the row's title and subtitle, and the
// facility choices of the device sheet (a facility no longer offered still
// shows, as "(non attiva)"). Pure functions of the records.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace kiosk {

// The device's "id" in text form (a number in decimal); none without one.
std::optional<QString> deviceId(const QJsonObject& device);
// The device's last contact, milliseconds since the epoch; none when missing or unreadable.
std::optional<qint64> lastSeenMs(const QJsonObject& device);
// How long a device may stay silent and still count as online: the contact
// interval × 2.5, rounded half away from zero (60 → 150 s, 45 → 113 s).
qint64 onlineLimitSeconds(int pingSeconds);
// Online when the last contact lies at most the limit before the reference
// (a contact after the reference counts as online); never seen: offline.
bool deviceOnline(const QJsonObject& device, qint64 referenceMs, int pingSeconds);
// "mai collegato", "ultimo contatto: adesso", "… 1 min fa", "… 12 min fa", "… 1 ora fa", "… 3 ore fa".
QString lastSeenLabel(const QJsonObject& device, qint64 referenceMs);
// The online state and the last-contact label together, from one reading
// of "last_seen" (what a list of many devices computes per row).
struct DeviceStatus {
    bool online = false;
    QString lastSeen;
};
DeviceStatus deviceStatus(const QJsonObject& device, qint64 referenceMs, int pingSeconds);
// The "name" trimmed, else "Tornello · " and the last 6 characters of the serial (or "—").
QString deviceTitle(const QJsonObject& device);
// The facility name (trimmed) and " · " before the last-contact label, or the label alone.
QString deviceSubtitle(const QJsonObject& device, qint64 referenceMs);
// The same with the last-contact label already made.
QString deviceSubtitle(const QJsonObject& device, const QString& lastSeenLabel);
// The facility choices for a device: the list given, and first, when the
// device's facility is not in it, that facility named "(non attiva)".
QList<QJsonObject> facilityChoices(const QList<QJsonObject>& facilities, const QJsonObject& device);

}  // namespace kiosk
