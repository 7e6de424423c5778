#pragma once
// The owner's edit mode of the courses calendar, apart from its views:
// changes of lessons staged locally (a move to another day and hour, a
// deletion, another trainer), how the week looks with them, the checks a
// drop must pass (a lesson already held, a start in the past, the trainer
// teaching something else then), what the wizard is told about them and
// the one request that applies them all. Plain values and functions, so
// the screen only shows them and a benchmark can time a drop.

#include "widgets/calendar/calendar_event.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace lesson_edit {

// One staged change of one lesson: exactly one of a deletion, a move (day
// and start minute) or a trainer change (id and the label its pill shows).
struct StagedEdit {
    bool remove = false;
    std::optional<QDate> date;
    std::optional<int> startMinute;
    std::optional<QString> trainerId;
    std::optional<QString> trainerName;

    static StagedEdit deletion();
    static StagedEdit move(const QDate& day, int startMinute);
    static StagedEdit trainerChange(const QString& id, const QString& name);
    bool isMove() const { return !remove && date.has_value() && startMinute.has_value(); }
    bool isTrainerChange() const { return !remove && trainerId.has_value(); }
    bool operator==(const StagedEdit&) const = default;
};

// Where a lesson stands before any change: its "date" (a date or the date
// part of a date-time) and the minute of its "start_time" (hour × 60 plus
// minute, a part that is no number counting as 0); none without a date,
// with a start of fewer than two parts or outside 00:00–24:00.
struct Slot {
    QDate day;
    int minute = 0;
    bool operator==(const Slot&) const = default;
};
std::optional<Slot> originalSlot(const QJsonObject& lesson);

// The minute of a course's "time_slot": "18:00", "6:30 PM" (1110),
// "12:15 AM" (15); none for a blank text, an hour that is no number or a
// time outside 00:00–24:00 ("35791395:00", "2147483647:00 PM").
std::optional<int> slotMinutes(const std::optional<QString>& timeSlot);

// The bundle's lessons read once for the clash test: each lesson's id,
// trainer, own slot, length ("duration", 60 when missing) and course name,
// and the lessons of each trainer by day. Built when a bundle arrives, so a
// drop looks at the few lessons that can clash instead of reading them all.
class LessonIndex {
public:
    struct Entry {
        QString id;
        QString trainer;
        std::optional<Slot> slot;
        int length = 60;
        QString course;
    };
    LessonIndex() = default;
    explicit LessonIndex(const QList<QJsonObject>& lessons);
    int size() const { return int(m_entries.size()); }
    const Entry* find(const QString& id) const;
    // Positions (bundle order) of the trainer's lessons whose own slot is on the day.
    QList<int> ownOnDay(const QString& trainer, const QDate& day) const;
    const Entry& at(int position) const { return m_entries.at(position); }
    int positionOf(const QString& id) const { return m_positions.value(id, -1); }

private:
    QList<Entry> m_entries;
    QHash<QString, int> m_positions;
    QHash<QPair<QString, qint64>, QList<int>> m_byTrainerDay;  // (trainer, Julian day)
};

// Why a dropped lesson is not staged.
enum class DropVerdict { staged, movedBack, completed, past, clash };
struct DropResult {
    DropVerdict verdict = DropVerdict::staged;
    QString clashingCourse;  // with DropVerdict::clash
};

// How far the changes reach: these lessons only (nothing set), until a
// date, for a number of days from the anchor, or for ever.
struct Reach {
    std::optional<QDate> until;
    std::optional<int> repeatDays;
    bool forever = false;
};

// The staged changes in the order they were first made (a change of a
// lesson already staged keeps its place; restoring and staging it again puts
// it last), each with the pill data ({"lesson", "course"}) it was made from.
class StagedEdits {
public:
    int size() const { return int(m_order.size()); }
    bool isEmpty() const { return m_order.isEmpty(); }
    const QStringList& ids() const { return m_order; }
    const StagedEdit* find(const QString& lessonId) const;
    QJsonObject pillData(const QString& lessonId) const { return m_pills.value(lessonId); }

    void stage(const QString& lessonId, const StagedEdit& edit, const QJsonObject& pillData);
    void restore(const QString& lessonId);
    void clear();

    int moved() const;
    int removed() const;
    int reassigned() const;

    // The week's events with the staged moves applied (the end follows the
    // start, kept within the day); deleted and reassigned lessons stay put.
    QList<CalendarPlacedEvent> applyTo(QList<CalendarPlacedEvent> events) const;

    // The course the event's trainer already teaches when it would start
    // at that day and minute, among the bundle's lessons as they stand with
    // the staged changes (touching lessons do not clash); none when free.
    std::optional<QString> clash(const CalendarPlacedEvent& event, const QDate& day, int minute, const LessonIndex& bundle) const;
    std::optional<QString> clash(const CalendarPlacedEvent& event, const QDate& day, int minute,
                                 const QList<QJsonObject>& bundleLessons) const {
        return clash(event, day, minute, LessonIndex(bundleLessons));
    }
    // A pill dropped at a day and minute: refused for a lesson already held,
    // a start before now or a clash; restored when it lands on its own slot;
    // otherwise staged as a move (which replaces a trainer change).
    DropResult drop(const CalendarPlacedEvent& event, const QDate& day, int minute, const QDateTime& now, const LessonIndex& bundle);
    DropResult drop(const CalendarPlacedEvent& event, const QDate& day, int minute, const QDateTime& now,
                    const QList<QJsonObject>& bundleLessons) {
        return drop(event, day, minute, now, LessonIndex(bundleLessons));
    }

    // Some staged lesson belongs to a weekly course ("is_recurring", or its
    // weekday is one of the course's "days_of_week").
    bool touchesRecurring() const;
    // The latest day the staged lessons had before the changes.
    std::optional<QDate> anchor() const;
    // Why "Per sempre" cannot be offered for the staged moves; none when it can.
    std::optional<QString> foreverBlockedReason() const;

    // The edits of the apply request, in staged order.
    QJsonArray editsJson() const;

private:
    QStringList m_order;
    QHash<QString, StagedEdit> m_edits;
    QHash<QString, QJsonObject> m_pills;
};

// The body of POST "/api/schedule/lessons/apply-edits": {"edits": …} and at
// most one reach key ("repeat_forever", else "repeat_days", else
// "repeat_until" as "YYYY-MM-DD").
QJsonObject applyEditsBody(const StagedEdits& edits, const Reach& reach);

// What the server says it did: lessons changed, later dates changed too,
// dates skipped for a clash.
struct ApplyCounts {
    int applied = 0;
    int repeated = 0;
    int skipped = 0;
    int changed() const { return applied + repeated; }
};
ApplyCounts readApplyReply(const QJsonValue& body);
// "{n} modifiche applicate", with ", {s} saltate per conflitti di orario"
// when dates were skipped (an error when nothing changed).
QString applyToastText(const ApplyCounts& counts);
bool applyToastIsError(const ApplyCounts& counts);

// The hint under the toolbar in edit mode, by the number of staged changes.
QString editBannerText(int staged);
// The question of a tapped pill, by its staged change (none staged: null).
QString pillQuestion(const StagedEdit* staged);

}  // namespace lesson_edit
