#pragma once
// Group courses, their lessons and the courses bundle travel as plain JSON
// maps with the backend's snake_case keys; no class wraps them. These readers
// are the one place that knows each key's type and default, so every view of
// the courses calendar reads a lesson or a course the same way. None of them
// throws: a value of another JSON type reads as missing.

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace course_records {

// --- shared rules ---------------------------------------------------------------

// An id of any scalar JSON type as text ("" when missing, null, a list or a map).
QString idText(const QJsonValue& value);
// A lesson id cut to a whole number where a request needs one; none when it
// is missing or reads as no number (a numeric text counts).
std::optional<qint64> lessonIdNumber(const QJsonValue& value);
// A lesson id that names exactly one lesson in a request path: a JSON
// number without a fraction, or a text of decimal digits, of 1 or more;
// none for anything else ("12.5", "abc", "", 0, "-3", a map), so a
// request never goes out for a lesson the id does not name.
std::optional<qint64> wholeLessonId(const QJsonValue& value);
// True only for a JSON true.
bool isTrue(const QJsonValue& value);
// A whole number from a JSON number or a numeric text, truncated and clamped
// into int; none otherwise.
std::optional<int> wholeNumber(const QJsonValue& value);
// The text of a JSON string, none for anything else.
std::optional<QString> textOf(const QJsonValue& value);

// --- courses ---------------------------------------------------------------------

// "name", or "Corso" when it is missing or not a text.
QString courseName(const QJsonObject& course);
// "status": "active" when missing or not a text.
QString courseStatus(const QJsonObject& course);
// "course_type" as text, none when missing.
std::optional<QString> courseType(const QJsonObject& course);
// The weekdays of a weekly course (0 Monday … 6 Sunday): the numeric entries
// of "days_of_week" when it is a list, else "day_of_week" when it is a
// number, else none. Entries are taken modulo 7, never negative.
QList<int> courseDaysOfWeek(const QJsonObject& course);
// The courses indexed by their id as text (a later course with the same id wins).
QHash<QString, QJsonObject> coursesById(const QList<QJsonObject>& courses);

// --- lessons of the calendar ---------------------------------------------------

// "course_name", or "Corso".
QString lessonCourseName(const QJsonObject& lesson);
// "start_time" / "end_time" as text, none when missing.
std::optional<QString> lessonStart(const QJsonObject& lesson);
std::optional<QString> lessonEnd(const QJsonObject& lesson);
// "participant_count", 0 when missing.
int lessonParticipants(const QJsonObject& lesson);
// "max_capacity", none when missing or null.
std::optional<int> lessonCapacity(const QJsonObject& lesson);
// The lesson's "course_type", else its course's.
std::optional<QString> lessonCourseType(const QJsonObject& lesson, const std::optional<QJsonObject>& course);
// The lesson's "course_status", else its course's "status", as text; none when
// both are missing.
std::optional<QString> lessonCourseStatus(const QJsonObject& lesson, const std::optional<QJsonObject>& course);
// The lesson's day from "date" ("YYYY-MM-DD"); an invalid date when it does not read.
QDate lessonDate(const QJsonObject& lesson);

// --- lessons of one course's list ------------------------------------------------

// "time", else "start_time"; "" when both are missing.
QString listedLessonTime(const QJsonObject& lesson);

// --- the courses bundle ------------------------------------------------------------

struct CorsiOverview {
    int totalCourses = 0;
    int sessionsThisWeek = 0;
    int enrollmentsThisWeek = 0;
    int fillRatePercent = 0;
    bool operator==(const CorsiOverview&) const = default;
};

// What the courses calendar reads of a bundle: whatever of it can be read.
// A missing or mistyped "overview" gives zeros, "lessons" and "courses" keep
// only their map entries, a wrong type of either gives an empty list.
struct CorsiBundle {
    CorsiOverview overview;
    QList<QJsonObject> lessons;
    QList<QJsonObject> courses;
    QJsonValue gymOpeningHours;  // as sent; read with parseGymHours

    static CorsiBundle fromJson(const QJsonObject& json);
};

// --- request bodies ------------------------------------------------------------------

// The completion of a lesson: "engagement_level" always; "attendee_count"
// only when the participants text is not empty (its whole number, or null
// when it is not one); "notes" only when not empty. Texts are used as typed.
QJsonObject lessonCompletionBody(int engagement, const QString& attendeesText, const QString& notesText);
// The start of a lesson moved to a whole hour: {"time": "HH:00"}.
QJsonObject lessonHourBody(int hour);

}  // namespace course_records
