#pragma once
// Display texts of person records coming from different endpoints
// (members, bookings, check-ins, staff lists).

#include <QJsonObject>
#include <QString>

// The first non-blank text of "name", "client_name", "member_name",
// "username" (trimmed), else the fallback.
QString staffLabel(const QJsonObject& record, const QString& fallback = QStringLiteral("Cliente"));
// "ospite da <guest_of>" for a guest, else "".
QString guestOfLabel(const QJsonObject& record);
// "ingresso giornaliero" (with " · <option>" for a named option) for a day pass, else "".
QString dayPassLabel(const QJsonObject& record);
