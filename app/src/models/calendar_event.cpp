#include "models/calendar_event.h"

#include "models/model_readers.h"

CalendarEvent CalendarEvent::fromJson(const QJsonObject& json) {
    namespace rd = models::read;
    CalendarEvent e;
    e.id = rd::wholeNumber(json.value(QLatin1StringView("id")));
    if (auto date = rd::text(json.value(QLatin1StringView("date")))) e.date = std::move(*date);
    if (auto title = rd::text(json.value(QLatin1StringView("title")))) e.title = std::move(*title);
    if (auto type = rd::text(json.value(QLatin1StringView("type")))) e.type = std::move(*type);
    e.completed = rd::flag(json.value(QLatin1StringView("completed"))).value_or(false);
    e.details = rd::text(json.value(QLatin1StringView("details")));
    e.courseId = rd::id(json.value(QLatin1StringView("course_id")));
    e.appointmentId = rd::id(json.value(QLatin1StringView("appointment_id")));
    e.remindersMuted = rd::flag(json.value(QLatin1StringView("reminders_muted")));
    if (const auto with = rd::object(json.value(QLatin1StringView("with_user")))) {
        e.withUserId = rd::id(with->value(QLatin1StringView("id")));
        e.withUserUsername = rd::text(with->value(QLatin1StringView("username")));
        e.withUserPicture = rd::text(with->value(QLatin1StringView("profile_picture")));
    }
    return e;
}
