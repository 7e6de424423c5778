#pragma once
// One entry of the client's calendar in the home bundle.

#include <QJsonObject>
#include <QString>
#include <optional>

struct CalendarEvent {
    std::optional<qint64> id;
    QString date;
    QString title = QStringLiteral("Senza titolo");
    QString type = QStringLiteral("event");
    bool completed = false;
    std::optional<QString> details;
    std::optional<QString> courseId;
    std::optional<QString> appointmentId;
    std::optional<bool> remindersMuted;
    // The other person, from "with_user" when it is a map.
    std::optional<QString> withUserId;
    std::optional<QString> withUserUsername;
    // Their name ("name"), when the backend gives one.
    std::optional<QString> withUserName;
    std::optional<QString> withUserPicture;

    // Throws json::JsonTypeError when a text, the integer "id" or a flag has
    // another JSON type; ids of the course, appointment and person become
    // text whatever their type; "with_user" that is not a map is no person.
    static CalendarEvent fromJson(const QJsonObject& json);
    bool operator==(const CalendarEvent&) const = default;
};
