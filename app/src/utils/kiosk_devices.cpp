/*
 * Reads the JSON records of the device list and turns them into an online flag, Italian labels and
 * list choices for the screen. No state is kept: the caller passes the reference time, so the same
 * record and time give the same answer. Both the online flag and the contact label start from
 * lastSeenMs, and deviceStatus parses the timestamp once for the two of them.
 */
#include "utils/kiosk_devices.h"

#include "core/json.h"
#include "utils/server_time.h"

#include <QJsonValue>
#include <cmath>

namespace kiosk {

namespace {

// A value of another JSON type, such as a number or null, counts as missing; an empty string comes
// back as a value, not as none.
std::optional<QString> kioskText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

bool kioskOnlineSince(std::optional<qint64> seen, qint64 referenceMs, int pingSeconds) {
    if (!seen) return false;
    // Whole seconds, cut toward zero.
    const qint64 elapsed = (referenceMs - *seen) / 1000;
    // With pings every 60 s the limit is 150: a contact 150.9 s old is cut to 150 and is still
    // online, one 151 s old is not.
    return elapsed <= onlineLimitSeconds(pingSeconds);
}

QString kioskSeenLabel(std::optional<qint64> seen, qint64 referenceMs) {
    if (!seen) return QStringLiteral("mai collegato");
    const qint64 minutes = (referenceMs - *seen) / 60000;
    // Also covers a contact later than the reference, where the difference is negative.
    if (minutes <= 0) return QStringLiteral("ultimo contatto: adesso");
    if (minutes < 60) return QString(QStringLiteral("ultimo contatto: ") + QString::number(minutes) + QStringLiteral(" min fa"));
    // Hours are cut, not rounded: 119 minutes read as 1 hour, 120 as 2. There is no larger unit,
    // so three days read as 72 hours.
    const qint64 hours = minutes / 60;
    if (hours == 1) return QStringLiteral("ultimo contatto: 1 ora fa");
    return QString(QStringLiteral("ultimo contatto: ") + QString::number(hours) + QStringLiteral(" ore fa"));
}

}  // namespace

std::optional<QString> deviceId(const QJsonObject& device) {
    const QJsonValue v = device.value(QStringLiteral("id"));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    const QString text = json::textOf(v);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<qint64> lastSeenMs(const QJsonObject& device) {
    const std::optional<QString> seen = kioskText(device, "last_seen");
    if (!seen || seen->isEmpty()) return std::nullopt;
    return serverTimeMs(*seen);
}

qint64 onlineLimitSeconds(int pingSeconds) { return std::llround(double(pingSeconds) * 2.5); }

bool deviceOnline(const QJsonObject& device, qint64 referenceMs, int pingSeconds) {
    return kioskOnlineSince(lastSeenMs(device), referenceMs, pingSeconds);
}

QString lastSeenLabel(const QJsonObject& device, qint64 referenceMs) { return kioskSeenLabel(lastSeenMs(device), referenceMs); }

DeviceStatus deviceStatus(const QJsonObject& device, qint64 referenceMs, int pingSeconds) {
    const std::optional<qint64> seen = lastSeenMs(device);
    return {kioskOnlineSince(seen, referenceMs, pingSeconds), kioskSeenLabel(seen, referenceMs)};
}

QString deviceTitle(const QJsonObject& device) {
    const QString name = kioskText(device, "name").value_or(QString()).trimmed();
    if (!name.isEmpty()) return name;
    // The dash stands in only when the serial is not a string; "AB12345678" is cut to "345678".
    QString serial = kioskText(device, "hw_serial").value_or(QStringLiteral("—"));
    if (serial.size() > 6) serial = serial.right(6);
    return QStringLiteral("Tornello · ") + serial;
}

QString deviceSubtitle(const QJsonObject& device, qint64 referenceMs) { return deviceSubtitle(device, lastSeenLabel(device, referenceMs)); }

QString deviceSubtitle(const QJsonObject& device, const QString& lastSeenLabel) {
    const QString facility = kioskText(device, "facility_name").value_or(QString()).trimmed();
    return facility.isEmpty() ? lastSeenLabel : facility + QStringLiteral(" · ") + lastSeenLabel;
}

QList<QJsonObject> facilityChoices(const QList<QJsonObject>& facilities, const QJsonObject& device) {
    QList<QJsonObject> out = facilities;
    const std::optional<QString> chosen = kioskText(device, "facility_id");
    if (!chosen || chosen->isEmpty()) return out;
    // The ids in the list are compared in text form, so a numeric 7 matches a device's "7".
    for (const QJsonObject& f : facilities)
        if (json::textOf(f.value(QStringLiteral("id"))) == *chosen) return out;
    const QString name = kioskText(device, "facility_name").value_or(QString());
    QJsonObject gone;
    gone.insert(QStringLiteral("id"), *chosen);
    gone.insert(QStringLiteral("name"), QString((name.isEmpty() ? QStringLiteral("Struttura") : name) + QStringLiteral(" (non attiva)")));
    out.prepend(gone);
    return out;
}

}  // namespace kiosk
