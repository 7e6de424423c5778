/*
 * Turns lesson and course records, together with the view, role and rights, into what the courses
 * calendar shows: date ranges, titles, events, banners and notices. Nothing is stored between
 * calls; each function works from its arguments and the interface language. The week and month
 * builders skip the same undated lessons and take their colour from the same helper, so both views
 * agree. A week event carries its lesson and course in its data, and pillTrainer and pillStatus
 * later read them back under the same keys.
 */
#include "screens/courses/courses_calendar_model.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/course_colors.h"
#include "core/http_types.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "l10n/status_words.h"
#include "models/course_records.h"
#include "models/staff_permissions.h"
#include "utils/api_error_text.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/home_panel.h"

#include <QJsonValue>
#include <algorithm>

namespace courses_calendar {

namespace {

using L = QLatin1StringView;
namespace lesson_rec = course_records;

// dayOfWeek runs from 1 (Monday) to 7 (Sunday), so a Wednesday goes back 2 days, a Sunday 6, and a
// Monday stays.
QDate mondayOf(const QDate& day) { return day.addDays(1 - day.dayOfWeek()); }

// None when the lesson's course is not in the map; the colour and the week event must then manage
// with the lesson alone.
std::optional<QJsonObject> courseOf(const QJsonObject& lesson, const QHash<QString, QJsonObject>& coursesById) {
    const auto it = coursesById.constFind(lesson_rec::idText(lesson.value(L("course_id"))));
    if (it == coursesById.constEnd()) return std::nullopt;
    return *it;
}

QColor lessonColor(const QJsonObject& lesson, const std::optional<QJsonObject>& course) {
    return colorForCourseType(lesson_rec::lessonCourseType(lesson, course));
}

}  // namespace

std::pair<QDate, QDate> visibleRange(CalendarView view, const QDate& anchor) {
    if (view == CalendarView::week) {
        const QDate start = mondayOf(anchor);
        return {start, start.addDays(6)};
    }
    // The month grid is always six full weeks, 42 days, because a month of 31 days that begins on
    // a Sunday needs 37 cells. For June 2025, which begins on a Sunday, the range is 26 May to 6
    // July.
    const QDate start = mondayOf(QDate(anchor.year(), anchor.month(), 1));
    return {start, start.addDays(41)};
}

QDate shiftAnchor(CalendarView view, const QDate& anchor, int step) {
    if (view == CalendarView::week) return anchor.addDays(7 * step);
    // Moves from the first of the month, since addMonths shortens a day the target month lacks: 31
    // January would become 28 February and then 28 March. The day of the anchor is therefore lost
    // in month view.
    const QDate first(anchor.year(), anchor.month(), 1);
    return first.addMonths(step);
}

QString rangeLabel(CalendarView view, const QDate& anchor) {
    if (view == CalendarView::month) return agendaMonthsFull().at(anchor.month() - 1) + QLatin1Char(' ') + QString::number(anchor.year());
    // Both ends come from visibleRange, so the title cannot drift from the days shown.
    const auto [start, end] = visibleRange(view, anchor);
    const QStringList months = agendaMonthsShort();
    const QString dash = QStringLiteral(" – ");
    // A week touches at most two months, so equal month numbers also mean the same year, and month
    // and year are written once.
    if (start.month() == end.month())
        return QString::number(start.day()) + dash + QString::number(end.day()) + QLatin1Char(' ') +
               months.at(start.month() - 1) + QLatin1Char(' ') + QString::number(start.year());
    // Only the year of the last day is written: the week from 29 December 2025 to 4 January 2026
    // ends in 2026.
    return QString::number(start.day()) + QLatin1Char(' ') + months.at(start.month() - 1) + dash +
           QString::number(end.day()) + QLatin1Char(' ') + months.at(end.month() - 1) + QLatin1Char(' ') +
           QString::number(end.year());
}

// Minutes since midnight as text: 605 gives "10:05". Hour and minute are clamped separately, so
// 1440 gives "23:00" and a negative value such as -30 gives "00:00".
QString formatHhmm(int minute) {
    const int h = std::clamp(minute / 60, 0, 23);
    const int m = std::clamp(minute % 60, 0, 59);
    return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

// Without a chosen facility everything passes. Otherwise an item with a facility must match it
// exactly, and one without depends on includeUnassigned alone.
bool Scope::contains(const QJsonObject& item) const {
    if (!facilityId) return true;
    const QString facility = lesson_rec::idText(item.value(L("facility_id")));
    if (!facility.isEmpty()) return facility == *facilityId;
    return includeUnassigned;
}

QList<QJsonObject> scoped(const QList<QJsonObject>& items, const Scope& scope) {
    QList<QJsonObject> out;
    out.reserve(items.size());
    for (const QJsonObject& item : items)
        if (scope.contains(item)) out.append(item);
    return out;
}

QList<CalendarPlacedEvent> lessonsToWeekEvents(const QList<QJsonObject>& lessons,
                                               const QHash<QString, QJsonObject>& coursesById) {
    QList<CalendarPlacedEvent> out;
    out.reserve(lessons.size());
    for (const QJsonObject& lesson : lessons) {
        const QDate date = lesson_rec::lessonDate(lesson);
        // A lesson without a valid date has no column to stand in and is left out.
        if (!date.isValid()) continue;
        const std::optional<QJsonObject> course = courseOf(lesson, coursesById);
        const int participants = lesson_rec::lessonParticipants(lesson);
        const std::optional<int> capacity = lesson_rec::lessonCapacity(lesson);
        std::optional<QString> subtitle;
        std::optional<double> fill;
        // A lesson without a capacity gets neither count nor fill. With capacity 0 the count still
        // shows, as "5/0", but the fill is skipped to avoid dividing by zero. The ratio is not
        // capped here: 12 of 10 gives 1.2.
        if (capacity) {
            subtitle = QString::number(participants) + QLatin1Char('/') + QString::number(*capacity);
            if (*capacity >= 1) fill = double(participants) / *capacity;
        }
        // An unknown course is stored as an explicit null, which pillStatus turns back into "no
        // course". The keys "lesson" and "course" must stay the same in both places.
        const QJsonObject data{{QStringLiteral("lesson"), lesson},
                               {QStringLiteral("course"), course ? QJsonValue(*course) : QJsonValue(QJsonValue::Null)}};
        // A missing start or end becomes midnight, so a lesson without times is still placed on
        // its day.
        out.append(CalendarPlacedEvent::fromHhmm(lesson_rec::idText(lesson.value(L("id"))), date, lesson_rec::lessonCourseName(lesson),
                                                 subtitle, lessonColor(lesson, course), data,
                                                 lesson_rec::lessonStart(lesson).value_or(QStringLiteral("00:00")),
                                                 lesson_rec::lessonEnd(lesson).value_or(QStringLiteral("00:00")), fill));
    }
    return out;
}

QList<CalendarCellEvent> lessonsToMonthEvents(const QList<QJsonObject>& lessons,
                                              const QHash<QString, QJsonObject>& coursesById) {
    QList<CalendarCellEvent> out;
    out.reserve(lessons.size());
    for (const QJsonObject& lesson : lessons) {
        const QDate date = lesson_rec::lessonDate(lesson);
        // Same test as in the week builder, so a lesson is present in both views or in neither.
        if (!date.isValid()) continue;
        out.append(CalendarCellEvent{lesson_rec::idText(lesson.value(L("id"))), date, lessonColor(lesson, courseOf(lesson, coursesById))});
    }
    return out;
}

// The trainer's name for an event, or none when it is blank or when the viewer is the trainer who
// gives the lesson. An empty userId matches nobody, so the name then stays visible.
std::optional<QString> pillTrainer(const CalendarPlacedEvent& event, const QString& role, const QString& userId) {
    const QJsonObject lesson = event.data.value(L("lesson")).toObject();
    const QString name = lesson_rec::textOf(lesson.value(L("trainer_name"))).value_or(QString()).trimmed();
    if (name.isEmpty()) return std::nullopt;
    if (role == QLatin1String("trainer") && !userId.isEmpty() && lesson_rec::idText(lesson.value(L("trainer_id"))) == userId)
        return std::nullopt;
    return name;
}

std::optional<QString> pillStatus(const CalendarPlacedEvent& event) {
    const QJsonObject lesson = event.data.value(L("lesson")).toObject();
    const QJsonValue course = event.data.value(L("course"));
    const auto status =
        lesson_rec::lessonCourseStatus(lesson, course.isObject() ? std::optional(course.toObject()) : std::nullopt);
    // An active course, or one without a status, needs no mark; any other status is shown in
    // words.
    if (!status || *status == QLatin1String("active")) return std::nullopt;
    return status_words::label(*status);
}

// Each cell gives a full label, a shorter one, the value as text and its colour.
QList<CalendarKpiCell> kpiCells(const lesson_rec::CorsiOverview& o) {
    return {
        {AppLang::t(QStringLiteral("Corsi totali")), AppLang::t(QStringLiteral("Corsi")), QString::number(o.totalCourses),
         AppColors::primary()},
        {AppLang::t(QStringLiteral("Sessioni sett.")), AppLang::t(QStringLiteral("Sessioni")),
         QString::number(o.sessionsThisWeek), QColor::fromRgba(0xFF60A5FA)},
        {AppLang::t(QStringLiteral("Partecipanti sett.")), AppLang::t(QStringLiteral("Partec.")),
         QString::number(o.enrollmentsThisWeek), ClientColors::success()},
        {AppLang::t(QStringLiteral("Riempimento")), AppLang::t(QStringLiteral("Riemp.")),
         QString::number(o.fillRatePercent) + QLatin1Char('%'), ClientColors::warning()},
    };
}

// Staff get no banners. The owner gets one banner for all waiting courses, and any other role gets
// one for each of their own courses that is pending or rejected, in the order of the list.
QList<ReviewBanner> reviewBanners(const QList<QJsonObject>& courses, const QString& role) {
    const QColor orange = QColor::fromRgba(0xFFFB923C);
    QList<ReviewBanner> out;
    if (role == QLatin1String("staff")) return out;
    if (role == QLatin1String("owner")) {
        QList<QJsonObject> pending;
        for (const QJsonObject& c : courses)
            if (lesson_rec::textOf(c.value(L("status"))) == QStringLiteral("pending")) pending.append(c);
        if (pending.isEmpty()) return out;
        ReviewBanner b;
        b.color = orange;
        // A single course is named in the text; from two on only the number is given. The whole
        // list travels with the banner either way, for the openPending action.
        b.text = pending.size() == 1
                     ? AppLang::tArgs(QString::fromUtf8("1 corso da approvare: «{c}»"),
                                      {{QStringLiteral("c"), lesson_rec::textOf(pending.first().value(L("name"))).value_or(QString())}})
                     : AppLang::tArgs(QStringLiteral("{n} corsi da approvare"), {{QStringLiteral("n"), int(pending.size())}});
        b.actionLabel = AppLang::t(QStringLiteral("Vedi"));
        b.action = ReviewBanner::Action::openPending;
        b.courses = pending;
        out.append(b);
        return out;
    }
    for (const QJsonObject& c : courses) {
        // Here the flag must be explicitly true, unlike in courseAccess, where a missing flag
        // counts as the viewer's own course.
        if (!lesson_rec::isTrue(c.value(L("is_owner")))) continue;
        const std::optional<QString> status = lesson_rec::textOf(c.value(L("status")));
        const QString name = lesson_rec::textOf(c.value(L("name"))).value_or(QString());
        // A waiting course gives the trainer nothing to press, so no action or label is set; only
        // a rejected one offers to be sent back.
        if (status == QStringLiteral("pending")) {
            ReviewBanner b;
            b.color = orange;
            b.text = AppLang::tArgs(QString::fromUtf8("«{c}» è in attesa dell'approvazione del titolare."), {{QStringLiteral("c"), name}});
            b.course = c;
            out.append(b);
        } else if (status == QStringLiteral("rejected")) {
            const QString note = lesson_rec::textOf(c.value(L("review_note"))).value_or(QString()).trimmed();
            ReviewBanner b;
            b.color = ClientColors::danger();
            b.pending = false;
            // The reason was trimmed above, so a note of spaces alone falls back to the sentence
            // without a reason.
            b.text = note.isEmpty()
                         ? AppLang::tArgs(QString::fromUtf8("«{c}» non è stato approvato dal titolare."), {{QStringLiteral("c"), name}})
                         : AppLang::tArgs(QString::fromUtf8("«{c}» non è stato approvato: {m}"),
                                          {{QStringLiteral("c"), name}, {QStringLiteral("m"), note}});
            b.actionLabel = AppLang::t(QStringLiteral("Rimanda"));
            b.action = ReviewBanner::Action::resubmit;
            b.course = c;
            out.append(b);
        }
    }
    return out;
}

QList<QJsonObject> lessonsOfDay(const QList<QJsonObject>& lessons, const QDate& day) {
    // Days are compared as text, so a lesson is found only when its date is written exactly as
    // isoDate writes it.
    const QString key = ::isoDate(day);
    QList<QJsonObject> out;
    for (const QJsonObject& l : lessons)
        if (lesson_rec::textOf(l.value(L("date"))) == key) out.append(l);
    // Starts are compared as text, which follows the clock as long as hours have two digits, as in
    // "09:00" before "10:00". A lesson without a start sorts first, and the stable sort keeps
    // lessons with equal starts in their incoming order.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return lesson_rec::lessonStart(a).value_or(QString()) < lesson_rec::lessonStart(b).value_or(QString());
    });
    return out;
}

// Prefers the server's own explanation, then the caller's fallback, then a general sentence built
// from the error.
QString friendlyError(std::exception_ptr error, const std::optional<QString>& fallback) {
    const QString otherwise =
        fallback ? *fallback : AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(error)}});
    try {
        // An exception_ptr can be inspected only by throwing it again. A null one must not be
        // rethrown, so it skips to the general text.
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        // A request that got no response has no body to read and ends with the general text.
        if (e.response()) {
            const QJsonValue body = e.response()->data;
            QString text;
            if (body.isObject()) {
                const QJsonValue detail = body.toObject().value(L("detail"));
                // An object without a usable "detail" adds no text, so its raw JSON is not shown
                // to the user. A detail that is not a string is turned into text.
                if (!detail.isNull() && !detail.isUndefined()) text = json::textOf(detail);
            } else if (body.isString()) {
                text = body.toString();
            } else if (!body.isNull() && !body.isUndefined()) {
                text = json::textOf(body);
            }
            if (!text.isEmpty()) return text;
        }
    } catch (...) {
    }
    return otherwise;
}

// The owner may change every course, and staff depend on their edit right for courses, whoever
// owns the course. Only the remaining roles are judged by the course's is_owner flag.
CourseAccess courseAccess(const QString& role, const StaffPermissions& rights, const QJsonObject& course) {
    if (role == QLatin1String("owner")) return CourseAccess::change;
    if (role == QLatin1String("staff")) return rights.canEdit(QStringLiteral("courses")) ? CourseAccess::change : CourseAccess::viewOnly;
    const QJsonValue own = course.value(QLatin1String("is_owner"));
    // A record that does not carry the flag, or has it null, counts as the viewer's own; only a
    // present value that is not true makes it read-only.
    const bool owns = own.isUndefined() || own.isNull() || lesson_rec::isTrue(own);
    return owns ? CourseAccess::change : CourseAccess::notYours;
}

// Empty when the viewer may change the course, so an empty text means there is no notice to show.
QString readOnlyNotice(CourseAccess access) {
    switch (access) {
    case CourseAccess::change: return {};
    case CourseAccess::notYours: return AppLang::t(QString::fromUtf8("Questo corso non è tuo — solo lettura."));
    case CourseAccess::viewOnly: return AppLang::t(QString::fromUtf8("Puoi vedere i corsi ma non modificarli — solo lettura."));
    }
    // Reached only by a value outside the enumerators; the switch has no default, which lets a
    // compiler warn when a new access kind is not handled.
    return {};
}

}  // namespace courses_calendar
