#pragma once
// What the courses calendar makes of a courses bundle, apart from drawing
// it: the visible period and its title, the scope of a facility, the week's
// placed lessons and the month's dots, the labels of a pill, the four key
// figures, the approval banners and the lessons of a day. Plain functions
// of their inputs, so the screen only arranges views.

#include "widgets/calendar/calendar_event.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <exception>
#include <optional>
#include <utility>

namespace course_records {
struct CorsiOverview;
}
struct StaffPermissions;

namespace courses_calendar {

// The first and last day shown: the Monday-to-Sunday week of the anchor, or
// the six weeks (42 days) from the Monday on or before the anchor's 1st.
std::pair<QDate, QDate> visibleRange(CalendarView view, const QDate& anchor);
// The anchor one period earlier (step −1) or later (+1): a week, or the 1st
// of the month before or after.
QDate shiftAnchor(CalendarView view, const QDate& anchor, int step);
// "Marzo 2026"; "2 – 8 Mar 2026"; "30 Mar – 5 Apr 2026" (English month names
// in English).
QString rangeLabel(CalendarView view, const QDate& anchor);
// A minute of the day as "HH:MM", hours limited to 0..23 and minutes to 0..59.
QString formatHhmm(int minute);

// Whether a lesson or course belongs to the shown facility: everything
// without a facility; with one, its "facility_id" must match, and an item
// without a facility is shown only when unassigned items are included.
struct Scope {
    std::optional<QString> facilityId;
    bool includeUnassigned = false;
    bool contains(const QJsonObject& item) const;
};
QList<QJsonObject> scoped(const QList<QJsonObject>& items, const Scope& scope);

// The week's events: one per lesson whose "date" reads; data is
// {"lesson": …, "course": … or null}.
QList<CalendarPlacedEvent> lessonsToWeekEvents(const QList<QJsonObject>& lessons,
                                               const QHash<QString, QJsonObject>& coursesById);
QList<CalendarCellEvent> lessonsToMonthEvents(const QList<QJsonObject>& lessons,
                                              const QHash<QString, QJsonObject>& coursesById);

// The trainer shown on a pill: the lesson's "trainer_name", none when empty
// or when a trainer looks at a lesson of their own.
std::optional<QString> pillTrainer(const CalendarPlacedEvent& event, const QString& role, const QString& userId);
// The approval status shown on a pill: the lesson's "course_status", else the
// course's "status"; none when missing or "active".
std::optional<QString> pillStatus(const CalendarPlacedEvent& event);

// The four key figures of the courses calendar.
QList<CalendarKpiCell> kpiCells(const course_records::CorsiOverview& overview);

// One approval banner above the calendar.
struct ReviewBanner {
    enum class Action { none, openPending, resubmit };
    QColor color;
    bool pending = true;  // the clock icon; false: the cross
    QString text;
    QString actionLabel;  // empty: no action
    Action action = Action::none;
    QJsonObject course;          // the course to resubmit
    QList<QJsonObject> courses;  // the courses awaiting approval (owner)
};
// Owners get one banner for the courses awaiting approval, staff none, a
// trainer one per own course waiting or refused.
QList<ReviewBanner> reviewBanners(const QList<QJsonObject>& courses, const QString& role);

// The lessons of a day ("date" equal to the day's ISO text), sorted by their
// "start_time" text.
QList<QJsonObject> lessonsOfDay(const QList<QJsonObject>& lessons, const QDate& day);

// Whether the signed-in user may change a course (its lessons, their times,
// completions and cancellations, its live class, its edits), and why not:
// the owner always; a staff member with the courses area at edit; anyone
// else the own courses only ("is_owner" true, or absent or null: the
// backend marks every course of a trainer's bundle). Every view of a
// course asks this one rule and offers nothing that changes it otherwise.
enum class CourseAccess { change, notYours, viewOnly };
CourseAccess courseAccess(const QString& role, const StaffPermissions& rights, const QJsonObject& course);
// The notice of a read-only course: "Questo corso non è tuo — solo lettura."
// or "Puoi vedere i corsi ma non modificarli — solo lettura."; empty for change.
QString readOnlyNotice(CourseAccess access);

// The text shown for a failed request: the reply's "detail" (a map reply)
// or the reply's text, when not empty; else the fallback ("Errore: {e}"
// with the error's text when none is given).
QString friendlyError(std::exception_ptr error, const std::optional<QString>& fallback = std::nullopt);

}  // namespace courses_calendar
