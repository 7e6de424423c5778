#pragma once
// What the client's course agenda and its day sheet make of the gym's
// lessons: the range a view shows and its title, the events of the week and
// month grids with the member's own state on each lesson, what a lesson pill
// has room for, the places text and the action of a lesson row, and the
// texts of a refused enrolment.
//
// A lesson is the backend's map: "id", "date", "start_time", "end_time",
// "course_id", "course_name", "course_type", "spots_available" (none: no
// limit), "user_status" ("enrolled", "waitlisted", else not booked),
// "bookable" (missing: true), "reconfirm_pending", "trainer_name",
// "facility_name". Ids are compared as text by the agenda and as whole
// numbers by the day sheet.

#include "widgets/calendar/calendar_event.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QRectF>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace course_booking {

// The grey of a lesson that can no longer be booked.
inline constexpr QRgb kPastGrey = 0xFF8A8F98;
// The orange of a moved lesson, a waiting list and a full lesson.
inline constexpr QRgb kMovedOrange = 0xFFFB923C;

struct AgendaRange {
    QDate first;
    QDate last;
};
// Week: the anchor's Monday to its Sunday. Month: the Monday on or before
// the 1st of the anchor's month, and 41 days later.
AgendaRange visibleRange(CalendarView view, const QDate& anchor);
// Month: "Marzo 2025". Week: "3 – 9 Mar 2025", or across two months
// "29 Dic – 4 Gen 2026" (the year of the last day). Names by language.
QString rangeLabel(CalendarView view, const QDate& anchor);
// Week: n weeks on. Month: the 1st of the month n months on.
QDate shiftAnchor(CalendarView view, const QDate& anchor, int n);
// "YYYY-MM-DD".
QString isoDay(const QDate& day);

// --- reading a lesson ----------------------------------------------------------------

// "date" read as a day (an ISO date, or the day of an ISO date-time); none otherwise.
std::optional<QDate> lessonDay(const QJsonObject& lesson);
QString lessonIdText(const QJsonObject& lesson);
std::optional<qint64> lessonId(const QJsonObject& lesson);
bool isBooked(const QJsonObject& lesson);
bool isWaiting(const QJsonObject& lesson);
bool isBookable(const QJsonObject& lesson);
// "spots_available" is present and below 1.
bool isFull(const QJsonObject& lesson);
// Booked and "reconfirm_pending".
bool timeChanged(const QJsonObject& lesson);
QString courseNameOf(const QJsonObject& lesson);
QColor lessonColor(const QJsonObject& lesson);

// --- the grids -------------------------------------------------------------------------

// "Prenotato", "In lista", none without "spots_available", "n liberi",
// or "Al completo".
std::optional<QString> pillSubtitle(const QJsonObject& lesson);
// The week grid's events, in list order; lessons without a day are left out.
QList<CalendarPlacedEvent> toPlaced(const QList<QJsonObject>& lessons);
// The month grid's dots: the course colour, grey when not bookable.
QList<CalendarCellEvent> toCells(const QList<QJsonObject>& lessons);

// What a lesson pill of a given height (logical px) shows under its name.
struct PillLines {
    bool trainer = false;             // the trimmed "trainer_name"
    std::optional<QString> third;     // "Passato" or the subtitle
};
PillLines pillLines(const CalendarPlacedEvent& event, double height);
// Where a pill drawn in `box` (logical px) puts its texts: the course name
// whole, on as many lines as the box has room for (whole words, a smaller
// size where they do not fit), then the lines of pillLines in the height
// left. A name that cannot fit even so is cut with "…" where its room ends
// or at a word too wide for its line, never broken inside a word
// (`titleCut`); the pill's tooltip and accessible text keep it whole.
// The state line ("Al completo") takes a smaller size, then a second line
// in whole words where the pill has room, then its short form ("Pieno"),
// before it is cut.
struct PillTextLine {
    QString text;
    QRectF rect;
    QFont font;
};
struct PillText {
    QRectF mark;  // where the booked / waiting mark goes (empty: none)
    QList<PillTextLine> title;
    std::optional<PillTextLine> trainer;
    QList<PillTextLine> third;  // the state line, on one or two lines
    bool titleCut = false;
};
PillText pillText(const CalendarPlacedEvent& event, const QRectF& box);
// The shorter word a pill too small for its state line shows ("Pieno" for
// "Al completo"); none for a state that has none.
std::optional<QString> shortState(const QString& state);
// The pill's colours: fill and border alphas of the lesson colour.
struct PillLook {
    QColor color;
    double fill = 0.20;
    double border = 0.45;
    bool dim = false;
    bool booked = false;
    bool waiting = false;
    bool moved = false;
};
PillLook pillLook(const CalendarPlacedEvent& event);

// Replaces the lesson with the same id text (none: nothing); true when replaced.
bool replaceLesson(QList<QJsonObject>& lessons, const QJsonObject& lesson);

// --- the day sheet -------------------------------------------------------------------

// Sorted by the text of "start_time" (missing first), stable.
QList<QJsonObject> sortedByStart(QList<QJsonObject> lessons);
// "Posti illimitati", "Al completo", "1 posto" or "n posti".
QString placesText(const QJsonObject& lesson);

enum class LessonControl { busy, waitingList, book, waitingBadge, reconfirm, cancel, bookedPast, waitingPast, past };
LessonControl controlFor(const QJsonObject& lesson, std::optional<qint64> busyLessonId);

// The text shown for a 400 refusal's "detail".
QString friendlyEnrollError(const std::optional<QString>& detail);
// A copy of the lesson with "user_status" set (none removes it) and its
// "spots_available" moved by `change` (never below 0) when it is a number.
QJsonObject patchedLesson(const QJsonObject& lesson, int change, const std::optional<QString>& status);

}  // namespace course_booking
