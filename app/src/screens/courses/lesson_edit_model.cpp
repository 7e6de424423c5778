/*
 * Reads lesson and course JSON into days and minutes, keeps the staged changes, and builds the
 * request body and user texts from them. A drop goes through clash(), which looks up the trainer's
 * day in a LessonIndex, and ends in stage() or restore(). Order, edits and pill data share the
 * same lesson ids, so stage(), restore() and clear() must change all three together. Input that
 * cannot be read gives an empty value or a default, not an error. The clash test sees staged
 * lessons where they now stand, while the recurrence checks read the original dates from the pill
 * data.
 */
#include "screens/courses/lesson_edit_model.h"

#include "core/json.h"
#include "l10n/app_lang.h"
#include "models/course_records.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace lesson_edit {

namespace {

using L = QLatin1StringView;
namespace lesson_rec = course_records;

// "YYYY-MM-DD", alone or at the start of a date-time ("…T10:00", "… 10:00").
// Read by hand: the clash test reads every lesson of a busy week per drop.
QDate editDayOf(const QJsonValue& value) {
    if (!value.isString()) return {};
    const QString text = value.toString();
    // The length test comes first because at() needs an index inside the text.
    if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-')) return {};
    // With more than ten characters the eleventh must separate a time, so "2026-03-05T10:00" is
    // read and "2026-03-051" is refused.
    if (text.size() > 10 && text.at(10) != QLatin1Char('T') && text.at(10) != QLatin1Char(' ')) return {};
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < lengths[p]; ++i) {
            const QChar c = text.at(starts[p] + i);
            // Compared with '0' to '9' by hand, because the digits of other scripts would give
            // wrong values in the subtraction below.
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
            parts[p] = parts[p] * 10 + (c.unicode() - '0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);  // invalid for 2026-02-30
}

// A number of "HH:MM" read as a whole number, 0 when it is none.
int editClockPart(QStringView part) {
    bool ok = false;
    // A part that is no number counts as 0, so "10:xx" reads as 10:00; the caller still checks the
    // range.
    const int n = part.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The course's weekdays (0 Monday … 6 Sunday) from its "days_of_week" list:
// numbers taken as whole numbers; no list, no days.
QList<int> editCourseDays(const QJsonObject& course) {
    QList<int> out;
    const QJsonValue list = course.value(L("days_of_week"));
    if (!list.isArray()) return out;
    // Entries that are not finite numbers are skipped; the rest keep the list's order, duplicates
    // included.
    for (const QJsonValue& v : list.toArray())
        if (v.isDouble() && std::isfinite(v.toDouble())) out.append(json::clampToInt(v.toDouble()));
    return out;
}

// Qt counts 1 Monday to 7 Sunday. An invalid date has day 0 and would give -1, which is why a
// lesson's own date is tested with isValid() before it comes here.
int editWeekday(const QDate& day) { return day.dayOfWeek() - 1; }

// A missing or wrongly typed part becomes an empty object, so the readers after it meet missing
// keys and take their defaults.
QJsonObject editLessonOf(const QJsonObject& pill) { return pill.value(L("lesson")).toObject(); }
QJsonObject editCourseOf(const QJsonObject& pill) { return pill.value(L("course")).toObject(); }

// 00:00 to 24:00: an hour or minute past them is no time of a day.
bool editWithinTheDay(int hour, int minute) {
    return hour >= 0 && minute >= 0 && minute < 60 && (hour < 24 || (hour == 24 && minute == 0));
}

QString editTwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

// --- StagedEdit ---------------------------------------------------------------------------

StagedEdit StagedEdit::deletion() {
    StagedEdit e;
    e.remove = true;
    return e;
}

// isMove() needs both the day and the minute. The trainer fields stay empty, so staging a move
// over a trainer change discards that change.
StagedEdit StagedEdit::move(const QDate& day, int startMinute) {
    StagedEdit e;
    e.date = day;
    e.startMinute = startMinute;
    return e;
}

// The name is for display; editsJson() sends the id alone.
StagedEdit StagedEdit::trainerChange(const QString& id, const QString& name) {
    StagedEdit e;
    e.trainerId = id;
    e.trainerName = name;
    return e;
}

// --- readers -------------------------------------------------------------------------------

std::optional<Slot> originalSlot(const QJsonObject& lesson) {
    const QDate day = editDayOf(lesson.value(L("date")));
    if (!day.isValid()) return std::nullopt;
    const QJsonValue start = lesson.value(L("start_time"));
    if (!start.isString()) return std::nullopt;
    const QString text = start.toString();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // "18" without a colon is no start time, whereas "18:" passes and reads as 18:00.
    if (colon < 0) return std::nullopt;
    const QStringView rest = QStringView(text).mid(colon + 1);
    const qsizetype next = rest.indexOf(QLatin1Char(':'));
    // Cuts off seconds: "18:30:00" leaves "30", and the slot's minute becomes 18 * 60 + 30 = 1110.
    const QStringView minutePart = next < 0 ? rest : rest.left(next);
    const int hour = editClockPart(QStringView(text).left(colon));
    const int minute = editClockPart(minutePart);
    if (!editWithinTheDay(hour, minute)) return std::nullopt;
    return Slot{day, hour * 60 + minute};
}

std::optional<int> slotMinutes(const std::optional<QString>& timeSlot) {
    if (!timeSlot) return std::nullopt;
    // Upper case lets "pm" and "am" match the suffix test below.
    const QString text = timeSlot->trimmed().toUpper();
    if (text.isEmpty()) return std::nullopt;
    const QStringList pieces = text.split(QLatin1Char(' '));
    const QStringList clock = pieces.first().split(QLatin1Char(':'));
    bool ok = false;
    int hour = clock.first().toInt(&ok);
    // Unlike the minute, an unreadable hour rejects the whole text; "18:xx" still gives 1080.
    if (!ok) return std::nullopt;
    int minute = 0;
    if (clock.size() > 1) {
        bool minuteOk = false;
        const int m = clock.at(1).toInt(&minuteOk);
        if (minuteOk) minute = m;
    }
    // Tested before the 12 is added, so that a huge hour cannot overflow the int.
    if (!editWithinTheDay(hour, minute)) return std::nullopt;
    if (pieces.size() > 1) {
        // 12 is the exception on both sides: "6:30 PM" becomes 18:30, "12:15 PM" stays 12:15 and
        // "12:15 AM" becomes 0:15.
        if (pieces.at(1) == QLatin1String("PM") && hour != 12) hour += 12;
        else if (pieces.at(1) == QLatin1String("AM") && hour == 12) hour = 0;
    }
    // Tested again because the suffix can push the hour out of the day: "13:00 PM" becomes 25 and
    // gives none.
    if (!editWithinTheDay(hour, minute)) return std::nullopt;
    return hour * 60 + minute;
}

// --- LessonIndex ----------------------------------------------------------------------------


LessonIndex::LessonIndex(const QList<QJsonObject>& lessons) {
    m_entries.reserve(lessons.size());
    for (const QJsonObject& l : lessons) {
        Entry e;
        e.id = lesson_rec::idText(l.value(L("id")));
        e.trainer = lesson_rec::idText(l.value(L("trainer_id")));
        // A lesson without a readable slot still gets an entry, since a staged move can give it a
        // place that clash() must consider.
        e.slot = originalSlot(l);
        // A lesson longer than a day covers the day all the same (and never overflows a clash test).
        e.length = std::clamp(lesson_rec::wholeNumber(l.value(L("duration"))).value_or(60), 0, 24 * 60);
        e.course = lesson_rec::textOf(l.value(L("course_name"))).value_or(QStringLiteral("Corso"));
        // The index this entry will have, as the append at the end of the loop is the one place
        // that grows the list.
        const int position = int(m_entries.size());
        // With duplicate ids the first lesson keeps the position; later ones are still entries and
        // can still clash by trainer and day.
        if (!m_positions.contains(e.id)) m_positions.insert(e.id, position);
        // Being listed here guarantees a slot, and clash() dereferences it without a test. It must
        // run before the entry is moved away below.
        if (e.slot && !e.trainer.isEmpty()) m_byTrainerDay[qMakePair(e.trainer, e.slot->day.toJulianDay())].append(position);
        m_entries.append(std::move(e));
    }
}

const LessonIndex::Entry* LessonIndex::find(const QString& id) const {
    // The pointer leads into m_entries, so it must not outlive the index.
    const int position = m_positions.value(id, -1);
    return position < 0 ? nullptr : &m_entries.at(position);
}

QList<int> LessonIndex::ownOnDay(const QString& trainer, const QDate& day) const {
    return m_byTrainerDay.value(qMakePair(trainer, day.toJulianDay()));
}

// --- StagedEdits ---------------------------------------------------------------------------

const StagedEdit* StagedEdits::find(const QString& lessonId) const {
    // The pointer leads into the hash; do not keep it across stage(), restore() or clear().
    const auto it = m_edits.constFind(lessonId);
    return it == m_edits.constEnd() ? nullptr : &*it;
}

void StagedEdits::stage(const QString& lessonId, const StagedEdit& edit, const QJsonObject& pillData) {
    // The id is appended the first time only, while the edit and pill data below are replaced each
    // time. That keeps a changed lesson at its place in the request.
    if (!m_edits.contains(lessonId)) m_order.append(lessonId);
    m_edits.insert(lessonId, edit);
    m_pills.insert(lessonId, pillData);
}

void StagedEdits::restore(const QString& lessonId) {
    // An id that is not staged leaves everything as it is, so drop() can call this without asking
    // first.
    if (!m_edits.remove(lessonId)) return;
    m_pills.remove(lessonId);
    m_order.removeOne(lessonId);
}

void StagedEdits::clear() {
    m_order.clear();
    m_edits.clear();
    m_pills.clear();
}

// The three counts use tests that exclude each other, so an edit is counted under one kind at
// most.
int StagedEdits::moved() const {
    return int(std::count_if(m_edits.cbegin(), m_edits.cend(), [](const StagedEdit& e) { return e.isMove(); }));
}

int StagedEdits::removed() const {
    return int(std::count_if(m_edits.cbegin(), m_edits.cend(), [](const StagedEdit& e) { return e.remove; }));
}

int StagedEdits::reassigned() const {
    return int(std::count_if(m_edits.cbegin(), m_edits.cend(), [](const StagedEdit& e) { return e.isTrainerChange(); }));
}

QList<CalendarPlacedEvent> StagedEdits::applyTo(QList<CalendarPlacedEvent> events) const {
    if (m_edits.isEmpty()) return events;
    for (CalendarPlacedEvent& e : events) {
        const StagedEdit* s = find(e.id);
        if (!s || !s->isMove()) continue;
        // The length must be taken before the start is overwritten.
        const int length = e.endMinute - e.startMinute;
        e.date = *s->date;
        e.startMinute = *s->startMinute;
        // The end stops at 23:59: a 60 minute lesson moved to 23:30 (1410) would end at 1470 and
        // is shown ending at 1439.
        e.endMinute = std::clamp(*s->startMinute + length, 0, 1439);
    }
    return events;
}

std::optional<QString> StagedEdits::clash(const CalendarPlacedEvent& event, const QDate& day, int minute,
                                          const LessonIndex& bundle) const {
    const QJsonObject lesson = editLessonOf(event.data);
    const StagedEdit* own = find(event.id);
    // A staged trainer change counts already, so the lesson is tested against the new trainer's
    // day.
    const QString trainer = own && own->isTrainerChange() ? *own->trainerId : lesson_rec::idText(lesson.value(L("trainer_id")));
    // Without a trainer there is nobody to be double-booked.
    if (trainer.isEmpty()) return std::nullopt;
    const int length = event.endMinute - event.startMinute;
    // The first clashing lesson in bundle order: the trainer's lessons that
    // stay on the day, and every staged one wherever it now stands.
    int first = -1;
    const auto consider = [&](int position, const Slot& slot, int otherLength) {
        // Strict comparisons let lessons touch: a drop at 600 lasting 60 does not clash with a
        // lesson at 660, but one at 659 does. Only slots on the same day are compared.
        if (slot.day != day || !(minute < slot.minute + otherLength && slot.minute < minute + length)) return;
        if (first < 0 || position < first) first = position;
    };
    for (int position : bundle.ownOnDay(trainer, day)) {
        const LessonIndex::Entry& e = bundle.at(position);
        // Staged lessons are left to the next loop, because their own slot or trainer here may be
        // out of date.
        if (e.id == event.id || m_edits.contains(e.id)) continue;
        consider(position, *e.slot, e.length);
    }
    // This goes through all staged lessons, not just those of the day, since a move can bring one
    // in from another date.
    for (const QString& id : m_order) {
        if (id == event.id) continue;
        const int position = bundle.positionOf(id);
        if (position < 0) continue;
        const LessonIndex::Entry& e = bundle.at(position);
        const StagedEdit& staged = m_edits[id];
        // A staged deletion frees its time for the dropped lesson.
        if (staged.remove) continue;
        if ((staged.isTrainerChange() ? *staged.trainerId : e.trainer) != trainer) continue;
        // A trainer change keeps the lesson's own slot, which may be missing; such a lesson cannot
        // clash.
        const std::optional<Slot> slot = staged.isMove() ? std::optional<Slot>(Slot{*staged.date, *staged.startMinute}) : e.slot;
        if (slot) consider(position, *slot, e.length);
    }
    if (first < 0) return std::nullopt;
    return bundle.at(first).course;
}

DropResult StagedEdits::drop(const CalendarPlacedEvent& event, const QDate& day, int minute, const QDateTime& now,
                             const LessonIndex& bundle) {
    const QJsonObject lesson = editLessonOf(event.data);
    if (lesson_rec::isTrue(lesson.value(L("completed")))) return {DropVerdict::completed, {}};
    const QDate target(day.year(), day.month(), day.day());
    const QDateTime start(target, QTime(0, 0).addSecs(qint64(minute) * 60));
    // A start exactly at now is still accepted.
    if (start < now) return {DropVerdict::past, {}};
    // Tested before the return to the own slot, so a lesson cannot go back where another staged
    // lesson of its trainer now stands.
    if (const std::optional<QString> course = clash(event, target, minute, bundle)) return {DropVerdict::clash, *course};
    // Back on its original slot there is no move left to send; restore() also drops a trainer
    // change staged for the lesson.
    if (originalSlot(lesson) == std::optional<Slot>(Slot{target, minute})) {
        restore(event.id);
        return {DropVerdict::movedBack, {}};
    }
    stage(event.id, StagedEdit::move(target, minute), event.data);
    return {DropVerdict::staged, {}};
}

bool StagedEdits::touchesRecurring() const {
    for (const QString& id : m_order) {
        const QJsonObject pill = m_pills.value(id);
        const QJsonObject lesson = editLessonOf(pill);
        if (lesson_rec::isTrue(lesson.value(L("is_recurring")))) return true;
        const QDate day = editDayOf(lesson.value(L("date")));
        // The weekday is that of the date before the change, since that is the one the weekly
        // course put it on.
        if (day.isValid() && editCourseDays(editCourseOf(pill)).contains(editWeekday(day))) return true;
    }
    return false;
}

std::optional<QDate> StagedEdits::anchor() const {
    std::optional<QDate> latest;
    for (const QString& id : m_order) {
        const QDate day = editDayOf(editLessonOf(m_pills.value(id)).value(L("date")));
        // Days before the changes are compared, not the staged targets.
        if (day.isValid() && (!latest || day > *latest)) latest = day;
    }
    return latest;
}

std::optional<QString> StagedEdits::foreverBlockedReason() const {
    for (const QString& id : m_order) {
        const StagedEdit& edit = m_edits[id];
        if (!edit.isMove()) continue;
        const QJsonObject pill = m_pills.value(id);
        const QJsonObject lesson = editLessonOf(pill);
        const QJsonObject course = editCourseOf(pill);
        const QList<int> days = editCourseDays(course);
        const QDate day = editDayOf(lesson.value(L("date")));
        // A lesson off its course's weekdays does not block the choice, nor does one whose date
        // cannot be read.
        if (!day.isValid() || !days.contains(editWeekday(day))) continue;
        QString name = lesson_rec::textOf(lesson.value(L("course_name"))).value_or(QString());
        if (name.isEmpty()) name = lesson_rec::textOf(course.value(L("name"))).value_or(QStringLiteral("Corso"));
        const int newWeekday = editWeekday(*edit.date);
        // For a course on days 0 and 2, moving the Monday lesson to Wednesday is blocked; moving
        // it to Friday passes this test.
        if (newWeekday != editWeekday(day) && days.contains(newWeekday))
            return AppLang::tArgs(
                QString::fromUtf8("\"Per sempre\" non è disponibile: {c} si tiene già nel giorno scelto. Usa una durata."),
                {{QStringLiteral("c"), name}});
        // The course has one time for all its days. If that time cannot be read, the test below is
        // skipped.
        const std::optional<int> regular = slotMinutes(lesson_rec::textOf(course.value(L("time_slot"))));
        // With days 0 and 2 at 18:00 (1080), a move to 19:00 (1140) is blocked; a course with a
        // single day may change its hour.
        if (days.size() > 1 && regular && *regular != *edit.startMinute)
            return AppLang::tArgs(QString::fromUtf8("\"Per sempre\" non è disponibile: {c} si tiene in più giorni con un solo "
                                                    "orario, quindi non si può cambiare l'ora di un giorno soltanto. Usa una durata."),
                                  {{QStringLiteral("c"), name}});
    }
    return std::nullopt;
}

QJsonArray StagedEdits::editsJson() const {
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    QJsonArray out;
    for (const QString& id : m_order) {
        const StagedEdit& e = m_edits[id];
        QJsonObject edit;
        bool isNumber = false;
        // toLongLong() alone would also take surrounding spaces or a plus sign. An id too long for
        // 64 bits leaves isNumber false and is sent as text, digits intact.
        const qlonglong number = whole.match(id).hasMatch() ? id.toLongLong(&isNumber) : 0;
        edit.insert(QStringLiteral("lesson_id"), isNumber ? QJsonValue(number) : QJsonValue(id));
        if (e.remove) {
            edit.insert(QStringLiteral("action"), QStringLiteral("cancel"));
        } else if (e.isMove()) {
            edit.insert(QStringLiteral("action"), QStringLiteral("move"));
            edit.insert(QStringLiteral("date"), e.date->toString(QStringLiteral("yyyy-MM-dd")));
            // 1110 gives 1110 / 60 = 18 and 1110 % 60 = 30, sent as "18:30"; the padding makes
            // 9:05 "09:05".
            edit.insert(QStringLiteral("time"), QString(editTwoDigits(*e.startMinute / 60) + QLatin1Char(':') + editTwoDigits(*e.startMinute % 60)));
        } else {
            edit.insert(QStringLiteral("action"), QStringLiteral("reassign"));
            edit.insert(QStringLiteral("trainer_id"), e.trainerId.value_or(QString()));
        }
        out.append(edit);
    }
    return out;
}

// --- the request and its answer -------------------------------------------------------------

QJsonObject applyEditsBody(const StagedEdits& edits, const Reach& reach) {
    QJsonObject body{{QStringLiteral("edits"), edits.editsJson()}};
    // With no reach set none of the keys is added, and the body holds the edits alone.
    if (reach.forever) body.insert(QStringLiteral("repeat_forever"), true);
    else if (reach.repeatDays) body.insert(QStringLiteral("repeat_days"), *reach.repeatDays);
    else if (reach.until) body.insert(QStringLiteral("repeat_until"), reach.until->toString(QStringLiteral("yyyy-MM-dd")));
    return body;
}

ApplyCounts readApplyReply(const QJsonValue& body) {
    // A reply that is not an object reads as an empty one and gives zero counts.
    const QJsonObject map = body.toObject();
    ApplyCounts counts;
    counts.applied = lesson_rec::wholeNumber(map.value(L("applied"))).value_or(0);
    counts.repeated = lesson_rec::wholeNumber(map.value(L("repeated"))).value_or(0);
    // "skipped" is a list whose entries are counted; anything but an array counts as 0.
    counts.skipped = int(map.value(L("skipped")).toArray().size());
    return counts;
}

QString applyToastText(const ApplyCounts& counts) {
    if (counts.skipped > 0)
        return AppLang::tArgs(QStringLiteral("{n} modifiche applicate, {s} saltate per conflitti di orario"),
                              {{QStringLiteral("n"), counts.changed()}, {QStringLiteral("s"), counts.skipped}});
    return AppLang::tArgs(QStringLiteral("{n} modifiche applicate"), {{QStringLiteral("n"), counts.changed()}});
}

// Two skipped and none changed is an error; two skipped with one changed is not.
bool applyToastIsError(const ApplyCounts& counts) { return counts.skipped > 0 && counts.changed() == 0; }

QString editBannerText(int staged) {
    if (staged <= 0)
        return AppLang::t(QString::fromUtf8("Modalità modifica: trascina una lezione per spostarla, toccala per eliminarla."));
    if (staged == 1) return AppLang::t(QStringLiteral("1 modifica in sospeso. Premi Fine per confermare."));
    return AppLang::tArgs(QStringLiteral("{n} modifiche in sospeso. Premi Fine per confermare."), {{QStringLiteral("n"), staged}});
}

QString pillQuestion(const StagedEdit* staged) {
    if (!staged)
        return AppLang::t(QString::fromUtf8("Cosa vuoi fare con questa lezione? La modifica diventa effettiva solo quando premi Fine."));
    if (staged->remove) return AppLang::t(QString::fromUtf8("Questa lezione è segnata come eliminata."));
    // Deletion and move are ruled out in turn, so what remains is taken as a trainer change.
    if (staged->isMove()) return AppLang::t(QString::fromUtf8("Questa lezione è stata spostata."));
    return AppLang::t(QString::fromUtf8("Il trainer di questa lezione è stato cambiato."));
}

}  // namespace lesson_edit
