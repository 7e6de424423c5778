/*
 * Reads courses, lessons and the courses bundle out of loosely typed JSON, and builds two small
 * request bodies. The field readers rest on a few shared converters for ids, whole numbers and
 * texts, which return an empty result for unusable input; each reader then decides whether that
 * becomes a default, a fallback to another key or stays none. CorsiBundle::fromJson keeps lessons
 * and courses as raw objects, so their fields are read only when one of these functions is called
 * on them.
 */
#include "models/course_records.h"

#include "core/json.h"
#include "models/model_readers.h"

#include <QJsonArray>
#include <cmath>

namespace course_records {

namespace {

using L = QLatin1StringView;

// Keeps the order of the list and drops entries that are no objects, so an index here may differ
// from the one in the JSON.
QList<QJsonObject> mapEntries(const QJsonValue& value) {
    QList<QJsonObject> out;
    if (!value.isArray()) return out;
    const QJsonArray list = value.toArray();
    out.reserve(list.size());
    for (const QJsonValue& entry : list)
        if (entry.isObject()) out.append(entry.toObject());
    return out;
}

}  // namespace

QString idText(const QJsonValue& value) { return models::read::id(value).value_or(QString()); }

std::optional<qint64> lessonIdNumber(const QJsonValue& value) {
    if (const auto d = models::read::decimal(value)) {
        // The bound lies just under the qint64 limit of about 9.22e18, since converting a double
        // beyond it is undefined. Truncation goes toward zero: 12.7 gives 12.
        if (std::fabs(*d) > 9.0e18) return std::nullopt;
        return qint64(std::trunc(*d));
    }
    return std::nullopt;
}

std::optional<qint64> wholeLessonId(const QJsonValue& value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Up to 9.0e15, just under 2^53, a double holds every whole number exactly; above that,
        // neighbouring ids could merge into one.
        if (!std::isfinite(d) || std::trunc(d) != d || d < 1 || d > 9.0e15) return std::nullopt;
        return qint64(d);
    }
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok, 10);
    // toLongLong accepts a leading plus sign, so "+5" has to be refused separately. " 42 " passes
    // as 42 because the text was trimmed, and a number too large for the type clears ok.
    if (!ok || text.contains(QLatin1Char('+')) || n < 1) return std::nullopt;
    return qint64(n);
}

bool isTrue(const QJsonValue& value) { return value.isBool() && value.toBool(); }

std::optional<int> wholeNumber(const QJsonValue& value) {
    if (const auto d = models::read::decimal(value)) return json::clampToInt(*d);
    return std::nullopt;
}

std::optional<QString> textOf(const QJsonValue& value) { return models::read::text(value); }

QString courseName(const QJsonObject& course) { return textOf(course.value(L("name"))).value_or(QStringLiteral("Corso")); }

QString courseStatus(const QJsonObject& course) {
    return textOf(course.value(L("status"))).value_or(QStringLiteral("active"));
}

std::optional<QString> courseType(const QJsonObject& course) { return textOf(course.value(L("course_type"))); }

QList<int> courseDaysOfWeek(const QJsonObject& course) {
    QList<int> days;
    // Taking the remainder as a double first keeps the int conversion in range for huge values.
    // Adding 7 lifts negative remainders: 8 gives 1, and -1 gives 6.
    const auto weekday = [](double d) { return ((int(std::fmod(std::trunc(d), 7.0)) % 7) + 7) % 7; };
    const QJsonValue list = course.value(L("days_of_week"));
    if (list.isArray()) {
        for (const QJsonValue& v : list.toArray())
            if (v.isDouble() && std::isfinite(v.toDouble())) days.append(weekday(v.toDouble()));
        // A list decides alone, even when it is empty or holds no numbers; "day_of_week" is then
        // not consulted. Repeated days stay repeated.
        return days;
    }
    const QJsonValue single = course.value(L("day_of_week"));
    if (single.isDouble() && std::isfinite(single.toDouble())) days.append(weekday(single.toDouble()));
    return days;
}

// Courses whose id reads as "" share that one key, so check for an empty id before a lookup.
QHash<QString, QJsonObject> coursesById(const QList<QJsonObject>& courses) {
    QHash<QString, QJsonObject> out;
    out.reserve(courses.size());
    for (const QJsonObject& c : courses) out.insert(idText(c.value(L("id"))), c);
    return out;
}

QString lessonCourseName(const QJsonObject& lesson) {
    return textOf(lesson.value(L("course_name"))).value_or(QStringLiteral("Corso"));
}

std::optional<QString> lessonStart(const QJsonObject& lesson) { return textOf(lesson.value(L("start_time"))); }
std::optional<QString> lessonEnd(const QJsonObject& lesson) { return textOf(lesson.value(L("end_time"))); }

int lessonParticipants(const QJsonObject& lesson) { return wholeNumber(lesson.value(L("participant_count"))).value_or(0); }

// Stays none rather than 0, so a lesson without a stated limit can be told from one with no
// places.
std::optional<int> lessonCapacity(const QJsonObject& lesson) { return wholeNumber(lesson.value(L("max_capacity"))); }

std::optional<QString> lessonCourseType(const QJsonObject& lesson, const std::optional<QJsonObject>& course) {
    // Only a JSON string counts as the lesson's own type; a number falls through to the course.
    if (auto own = textOf(lesson.value(L("course_type")))) return own;
    if (course) return courseType(*course);
    return std::nullopt;
}

std::optional<QString> lessonCourseStatus(const QJsonObject& lesson, const std::optional<QJsonObject>& course) {
    const QJsonValue own = lesson.value(L("course_status"));
    if (!models::read::isAbsent(own)) return json::textOf(own);
    if (course) {
        // Reads the key directly instead of calling courseStatus, whose "active" default would
        // hide that no status was sent.
        const QJsonValue status = course->value(L("status"));
        if (!models::read::isAbsent(status)) return json::textOf(status);
    }
    return std::nullopt;
}

QDate lessonDate(const QJsonObject& lesson) {
    const auto text = textOf(lesson.value(L("date")));
    // The cut to ten characters lets a full date-time through: "2025-05-03T18:00:00" reads as 3
    // May 2025. An impossible day such as "2025-02-30" gives an invalid date.
    return text ? QDate::fromString(text->left(10), Qt::ISODate) : QDate();
}

QString listedLessonTime(const QJsonObject& lesson) {
    if (auto time = textOf(lesson.value(L("time")))) return *time;
    return textOf(lesson.value(L("start_time"))).value_or(QString());
}

CorsiBundle CorsiBundle::fromJson(const QJsonObject& json) {
    CorsiBundle b;
    // toObject gives an empty object for a missing or mistyped value, so each counter below falls
    // back to 0 without a check of its own.
    const QJsonObject o = json.value(L("overview")).toObject();
    b.overview.totalCourses = wholeNumber(o.value(L("total_courses"))).value_or(0);
    b.overview.sessionsThisWeek = wholeNumber(o.value(L("sessions_this_week"))).value_or(0);
    b.overview.enrollmentsThisWeek = wholeNumber(o.value(L("enrollments_this_week"))).value_or(0);
    b.overview.fillRatePercent = wholeNumber(o.value(L("fill_rate_percent"))).value_or(0);
    b.lessons = mapEntries(json.value(L("lessons")));
    b.courses = mapEntries(json.value(L("courses")));
    b.gymOpeningHours = json.value(L("gym_opening_hours"));
    return b;
}

QJsonObject lessonCompletionBody(int engagement, const QString& attendeesText, const QString& notesText) {
    QJsonObject body{{QStringLiteral("engagement_level"), engagement}};
    if (!attendeesText.isEmpty()) {
        bool ok = false;
        const qlonglong n = attendeesText.toLongLong(&ok);
        // An omitted key means nothing was typed, while null means the text was no number: "12"
        // sends 12, "abc" or a lone space sends null.
        body.insert(QStringLiteral("attendee_count"), ok ? QJsonValue(n) : QJsonValue(QJsonValue::Null));
    }
    if (!notesText.isEmpty()) body.insert(QStringLiteral("notes"), notesText);
    return body;
}

QJsonObject lessonHourBody(int hour) {
    // Pads to two digits, so 9 becomes "09:00". The hour is not range-checked here; pass 0 to 23.
    return QJsonObject{{QStringLiteral("time"), QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'))}};
}

}  // namespace course_records
