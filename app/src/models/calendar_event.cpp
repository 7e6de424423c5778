/*
 * Turns one JSON object into a calendar entry, reading texts, flags and the entry's own id through
 * the strict readers and linked ids through the lenient ones. A value that is not delivered leaves
 * the member's default or an empty optional.
 */
#include "models/calendar_event.h"

#include "models/model_readers.h"

CalendarEvent CalendarEvent::fromJson(const QJsonObject& json) {
    using L = QLatin1StringView;
    namespace rd = models::read;
    namespace st = models::strict;
    CalendarEvent e;
    e.id = st::integer(json.value(L("id")), L("id"));
    // Assigned only when the reader returns a value, so title and type otherwise keep the struct's
    // defaults and date stays empty.
    if (auto date = st::text(json.value(L("date")), L("date"))) e.date = std::move(*date);
    if (auto title = st::text(json.value(L("title")), L("title"))) e.title = std::move(*title);
    if (auto type = st::text(json.value(L("type")), L("type"))) e.type = std::move(*type);
    e.completed = st::flag(json.value(L("completed")), L("completed")).value_or(false);
    e.details = st::text(json.value(L("details")), L("details"));
    // Ids become text whatever their JSON type.
    e.courseId = rd::id(json.value(L("course_id")));
    e.appointmentId = rd::id(json.value(L("appointment_id")));
    // Kept optional, unlike completed: an unset flag stays distinct from false.
    e.remindersMuted = st::flag(json.value(L("reminders_muted")), L("reminders_muted"));
    // "with_user" that is not a map means no other person.
    if (const auto with = rd::object(json.value(L("with_user")))) {
        e.withUserId = rd::id(with->value(L("id")));
        e.withUserUsername = st::text(with->value(L("username")), L("username"));
        e.withUserPicture = st::text(with->value(L("profile_picture")), L("profile_picture"));
        // A name of spaces alone leaves withUserName unset instead of storing an empty text.
        if (const auto name = rd::text(with->value(L("name"))); name && !name->trimmed().isEmpty()) e.withUserName = name->trimmed();
    }
    return e;
}
