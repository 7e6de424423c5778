// The edit mode's staging rules: drops back home, one change per lesson,
// the trainer clash test, refused drops, the "Per sempre" checks, the
// apply request's body for every reach and the answer's counts.

#include "screens/courses/lesson_edit_model.h"

#include "screens/courses/courses_calendar_model.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

namespace le = lesson_edit;

// Exercises the staging of lesson edits as plain data, with no window and no server. Each test
// builds lessons as JSON, wraps them as placed events, and drops or stages changes on a
// StagedEdits object. That object is then asked what the week shows, which drops clash, whether a
// permanent repeat is possible and which request body results. The state lives in the StagedEdits,
// so steps inside one test build on each other and their order matters, while separate tests share
// nothing but the constants and helpers.
const QDate kMonday(2030, 3, 4);  // far ahead of any clock: no drop is "in the past"
// Passed into drop() as the current time, so the verdicts about the past do not depend on the
// machine's clock. It is a Friday at noon, three days before kMonday: a drop at 11:45 on this date
// is already past.
const QDateTime kNow(QDate(2030, 3, 1), QTime(12, 0));

// An id that reads as a positive whole number is stored as a JSON number, any other as text,
// because toLongLong() gives 0 for text it cannot read. The end is computed from the start:
// "18:00" with 60 minutes is 1080 + 60 = 1140, so "19:00". Keep lessons ending before midnight,
// since formatHhmm() does not write 1440 as 24:00.
QJsonObject lessonAt(const QString& id, const QDate& day, const QString& start, int minutes, const QString& trainer,
                     const QString& course = QStringLiteral("Pilates")) {
    return QJsonObject{{"id", id.toLongLong() > 0 ? QJsonValue(id.toLongLong()) : QJsonValue(id)},
                       {"date", day.toString(Qt::ISODate)},
                       {"start_time", start},
                       {"end_time", courses_calendar::formatHhmm(CalendarPlacedEvent::minuteOfHhmm(start) + minutes)},
                       {"duration", minutes},
                       {"trainer_id", trainer},
                       {"course_name", course},
                       {"is_recurring", true}};
}

// Builds the event as the calendar holds it: the whole lesson and its course travel in the event's
// data, the course as JSON null when there is none. The event id is the lesson id turned to text,
// so the number 7 becomes "7", the key that find(), stage() and restore() are called with.
CalendarPlacedEvent eventOf(const QJsonObject& lesson, const QJsonObject& course = {}) {
    QJsonObject data{{"lesson", lesson}, {"course", course.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(course)}};
    return CalendarPlacedEvent::fromHhmm(lesson.value("id").toVariant().toString(), QDate::fromString(lesson.value("date").toString(), Qt::ISODate),
                                         lesson.value("course_name").toString(), std::nullopt, Qt::blue, data,
                                         lesson.value("start_time").toString(), lesson.value("end_time").toString());
}

// Minutes since midnight, the unit of the drops and slots here: h(18, 5) is 1085.
int h(int hour, int minute = 0) { return hour * 60 + minute; }

TEST(LessonEditModel, DropsStageMoveBackHomeAndReplaceOtherChanges) {
    const QJsonObject lesson = lessonAt("7", kMonday, "18:00", 60, "t1");
    const CalendarPlacedEvent e = eventOf(lesson);
    // The lessons a drop is tested against. The dragged lesson is among them, and its own old
    // place must not block its way back.
    const QList<QJsonObject> bundle{lesson};
    le::StagedEdits s;

    EXPECT_EQ(s.drop(e, kMonday.addDays(1), h(19), kNow, bundle).verdict, le::DropVerdict::staged);
    ASSERT_TRUE(s.find("7"));
    EXPECT_EQ(*s.find("7"), le::StagedEdit::move(kMonday.addDays(1), h(19)));
    // The week shows it there, its length kept.
    const QList<CalendarPlacedEvent> shown = s.applyTo({e});
    // The move carries a day and a start but no end, so the end has to follow from the lesson's
    // length: 19:00 plus 60 minutes is 20:00.
    EXPECT_EQ(shown.first().date, kMonday.addDays(1));
    EXPECT_EQ(shown.first().startMinute, h(19));
    EXPECT_EQ(shown.first().endMinute, h(20));
    // Dropped back on its own day and hour: nothing is left staged.
    EXPECT_EQ(s.drop(shown.first(), kMonday, h(18), kNow, bundle).verdict, le::DropVerdict::movedBack);
    // The event dropped here already stood on Tuesday at 19:00, so its home cannot be taken from
    // where it is shown. It has to come from the lesson's original date and start time.
    EXPECT_TRUE(s.isEmpty());

    // A trainer change, then a move: only the move stays (and the pill shows its own trainer).
    s.stage("7", le::StagedEdit::trainerChange("t2", "Sara Colombo"), e.data);
    s.drop(e, kMonday.addDays(2), h(9), kNow, bundle);
    // One entry per lesson: the drop took the place of the trainer change instead of adding to it,
    // which is why the count of reassigned lessons returns to 0.
    ASSERT_EQ(s.size(), 1);
    EXPECT_TRUE(s.find("7")->isMove());
    EXPECT_EQ(s.reassigned(), 0);
    // A move, then a trainer change: only the trainer change, the pill back home.
    s.stage("7", le::StagedEdit::trainerChange("t2", "Sara Colombo"), e.data);
    EXPECT_TRUE(s.find("7")->isTrainerChange());
    // The event passed in is the original one at 18:00. With the move replaced, applyTo() has no
    // new hour to lay over it.
    EXPECT_EQ(s.applyTo({e}).first().startMinute, h(18));
    EXPECT_EQ(s.moved(), 0);

    // Order: a change of a staged lesson keeps its place; restored and staged again it goes last.
    s.stage("8", le::StagedEdit::deletion(), {});
    s.stage("7", le::StagedEdit::deletion(), e.data);
    // Lesson 7 was still staged with its trainer change when 8 was added, so turning that change
    // into a deletion leaves it first.
    EXPECT_EQ(s.ids(), (QStringList{"7", "8"}));
    s.restore("7");
    s.stage("7", le::StagedEdit::deletion(), e.data);
    // restore() gives up the place in the list, so staging 7 again appends it behind 8.
    EXPECT_EQ(s.ids(), (QStringList{"8", "7"}));
    EXPECT_EQ(s.removed(), 2);
}

// Every case starts from an empty StagedEdits and drops one lesson into the same week, so a
// verdict depends on the row alone and not on the rows before it.
TEST(LessonEditModel, RefusedDropsStageNothing) {
    struct Case {
        const char* what;
        QJsonObject lesson;
        QDate day;
        int minute;
        le::DropVerdict verdict;
        // The course named by a clash, empty for the other verdicts.
        QString course;
    };
    QJsonObject held = lessonAt("1", kMonday, "09:00", 60, "t1");
    // The target of this lesson, Tuesday at 10:00, is free and lies ahead, so the completed flag
    // is the sole reason left to refuse the drop.
    held.insert("completed", true);
    const QJsonObject nine = lessonAt("2", kMonday.addDays(2), "09:00", 60, "t1", "Total body");
    const QJsonObject moving = lessonAt("3", kMonday, "12:00", 60, "t1");
    // Another facility does not lift the clash, since the rule follows the trainer: this lesson
    // runs from 18:00 to 18:45 and a drop at 18:15 would need the same trainer in both rooms.
    const QJsonObject otherRoom = [&] {
        QJsonObject l = lessonAt("4", kMonday.addDays(3), "18:00", 45, "t1", "Spinning");
        l.insert("facility_id", "sala-bike");
        return l;
    }();
    const QJsonObject otherTrainer = lessonAt("5", kMonday.addDays(4), "09:00", 60, "t2", "Yoga");
    // The rows around the 09:00 lesson pin the edges of the overlap test. It fills 09:00 to 10:00,
    // so a 60-minute drop at 10:00 or at 08:00 merely touches it and is staged, while one at 09:30
    // shares half an hour and clashes.
    const QList<Case> cases{
        {"a lesson already held", held, kMonday.addDays(1), h(10), le::DropVerdict::completed, {}},
        {"into the past", moving, kNow.date().addDays(-1), h(10), le::DropVerdict::past, {}},
        {"earlier today", moving, kNow.date(), h(11, 45), le::DropVerdict::past, {}},
        {"right after a 60-minute lesson at 09:00", moving, kMonday.addDays(2), h(10), le::DropVerdict::staged, {}},
        {"half an hour into it", moving, kMonday.addDays(2), h(9, 30), le::DropVerdict::clash, QStringLiteral("Total body")},
        {"ending as it starts", moving, kMonday.addDays(2), h(8), le::DropVerdict::staged, {}},
        {"over a lesson in another room", moving, kMonday.addDays(3), h(18, 15), le::DropVerdict::clash, QStringLiteral("Spinning")},
        {"over another trainer's lesson", moving, kMonday.addDays(4), h(9), le::DropVerdict::staged, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        le::StagedEdits s;
        const le::DropResult r = s.drop(eventOf(c.lesson), c.day, c.minute, kNow, {held, nine, moving, otherRoom, otherTrainer});
        EXPECT_EQ(r.verdict, c.verdict);
        EXPECT_EQ(r.clashingCourse, c.course);
        // A refused drop must leave no trace, otherwise it would be sent along with the valid
        // changes later.
        EXPECT_EQ(s.isEmpty(), c.verdict != le::DropVerdict::staged);
    }
}

// Asks clash() directly, which tests a place without staging anything. It answers with the course
// name of the lesson in the way, or with nothing when the place is free.
TEST(LessonEditModel, TheClashTestReadsTheStagedWeek) {
    const QJsonObject a = lessonAt("1", kMonday, "09:00", 60, "t1", "Pilates");
    const QJsonObject b = lessonAt("2", kMonday.addDays(1), "18:00", 60, "t1", "Functional");
    le::StagedEdits s;
    // The other lesson moved away frees its hour; moved here it takes this one.
    s.stage("2", le::StagedEdit::move(kMonday, h(12)), eventOf(b).data);
    // Lesson 2 stands on Tuesday at 18:00 in the list passed in, yet its staged move to Monday at
    // 12:00 counts, so Tuesday is free.
    EXPECT_FALSE(s.clash(eventOf(a), kMonday.addDays(1), h(18), {a, b}));
    // The reverse: nothing in the passed list stands on Monday at 12:00, the blocker is there
    // through its staged move alone.
    EXPECT_EQ(s.clash(eventOf(a), kMonday, h(12), {a, b}), std::optional<QString>(QStringLiteral("Functional")));
    // A deleted lesson blocks nothing; another trainer's lesson neither.
    s.stage("2", le::StagedEdit::deletion(), eventOf(b).data);
    // The deletion replaced the move, so lesson 2 would be back on Tuesday at 18:00 if the
    // deletion were not taken into account.
    EXPECT_FALSE(s.clash(eventOf(a), kMonday.addDays(1), h(18), {a, b}));
    s.stage("2", le::StagedEdit::trainerChange("t9", "Elena Greco"), eventOf(b).data);
    EXPECT_FALSE(s.clash(eventOf(a), kMonday.addDays(1), h(18), {a, b}));
    // The moved lesson's own new trainer is the one tested.
    s.stage("1", le::StagedEdit::trainerChange("t9", "Elena Greco"), eventOf(a).data);
    // Both lessons now have the staged trainer t9. Reading t1 from the lesson's JSON would miss
    // this clash.
    EXPECT_TRUE(s.clash(eventOf(a), kMonday.addDays(1), h(18), {a, b}));
    // A lesson without a trainer clashes with nothing; one missing "duration" lasts 60.
    QJsonObject free = a;
    free.remove("trainer_id");
    // A fresh StagedEdits keeps the changes staged above out of this check.
    EXPECT_FALSE(le::StagedEdits().clash(eventOf(free), kMonday.addDays(1), h(18), {a, b}));
    QJsonObject noLength = b;
    noLength.remove("duration");
    // The last blocked minute and the first free one: 18:59 still falls inside 18:00 to 19:00,
    // while 19:00 touches its end.
    EXPECT_TRUE(le::StagedEdits().clash(eventOf(a), kMonday.addDays(1), h(18, 59), {a, noLength}));
    EXPECT_FALSE(le::StagedEdits().clash(eventOf(a), kMonday.addDays(1), h(19), {a, noLength}));
}

TEST(LessonEditModel, SlotsAndTheForeverChecks) {
    EXPECT_EQ(le::slotMinutes(QStringLiteral("6:30 PM")), std::optional<int>(1110));
    // Twelve is the odd hour of the 12-hour clock: 12 AM counts as hour 0, giving 15, while 12 PM
    // stays 12, giving 12 * 60 + 15 = 735.
    EXPECT_EQ(le::slotMinutes(QStringLiteral("12:15 AM")), std::optional<int>(15));
    EXPECT_EQ(le::slotMinutes(QStringLiteral("12:15 PM")), std::optional<int>(735));
    EXPECT_EQ(le::slotMinutes(QStringLiteral("18:00")), std::optional<int>(1080));
    // Spaces around the text are dropped and a lone number counts as a full hour: 7 * 60 = 420.
    EXPECT_EQ(le::slotMinutes(QStringLiteral(" 7 ")), std::optional<int>(420));
    EXPECT_EQ(le::slotMinutes(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(le::slotMinutes(QStringLiteral("ore 7")), std::nullopt);
    EXPECT_EQ(le::slotMinutes(std::nullopt), std::nullopt);
    // The day comes from "date" and the minute from "start_time", so the 18:00 inside the date is
    // ignored. The seconds are dropped as well: 18 * 60 + 5 = 1085.
    EXPECT_EQ(le::originalSlot(QJsonObject{{"date", "2030-03-04T18:00:00"}, {"start_time", "18:05:00"}}),
              std::optional<le::Slot>(le::Slot{kMonday, h(18, 5)}));
    // Stricter than slotMinutes(): a lesson start without a colon gives no slot, where a course
    // slot accepts a bare hour.
    EXPECT_EQ(le::originalSlot(QJsonObject{{"date", "2030-03-04"}, {"start_time", "18"}}), std::nullopt);
    EXPECT_EQ(le::originalSlot(QJsonObject{{"date", "2030-02-30"}, {"start_time", "18:00"}}), std::nullopt);
    // Hours no day holds are refused, never multiplied past an int.
    struct Hostile {
        // The same text goes through both readers, which differ for the last two rows. The first
        // row shows the overflow: 35791395 * 60 is 2147483700, just above the largest 32-bit int,
        // 2147483647. 24:00 is accepted as the end of the day, one minute more is not.
        const char* text;
        std::optional<int> slot;    // as a course's "time_slot"
        std::optional<int> start;   // as a lesson's "start_time"
    } hostile[] = {
        {"35791395:00", std::nullopt, std::nullopt},
        {"2147483647:00 PM", std::nullopt, std::nullopt},
        {"-1:00", std::nullopt, std::nullopt},
        {"18:75", std::nullopt, std::nullopt},
        {"24:00", 1440, 1440},
        {"24:01", std::nullopt, std::nullopt},
        {"13:00 PM", std::nullopt, 780},
        {"11:59 PM", 1439, 660},  // a lesson start reads no "PM": its minutes count as 0
    };
    for (const Hostile& c : hostile) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(le::slotMinutes(QString::fromLatin1(c.text)), c.slot);
        const std::optional<le::Slot> slot = le::originalSlot(QJsonObject{{"date", "2030-03-04"}, {"start_time", c.text}});
        // Compares the minute alone, or the absence of a slot, since the date is the same valid
        // one in every row.
        EXPECT_EQ(slot ? std::optional<int>(slot->minute) : std::nullopt, c.start);
    }

    // A course on Monday and Wednesday at 18:00.
    const QJsonObject course{{"name", "Pilates"}, {"days_of_week", QJsonArray{0, 2}}, {"time_slot", "18:00"}};
    QJsonObject monday = lessonAt("1", kMonday, "18:00", 60, "t1", "Pilates");
    // Without this flag the lesson counts as recurring only through its course: Monday is day 0 of
    // days_of_week and 18:00 is the course's hour.
    monday.remove("is_recurring");
    const QJsonObject pill{{"lesson", monday}, {"course", course}};
    struct Case {
        const char* what;
        QDate day;
        int minute;
        const char* reason;  // empty: "Per sempre" is offered
    };
    // A course has one time slot for all its days, which decides each row. Monday to Wednesday
    // would land on a day it already has. A new hour for Monday alone cannot be stored while
    // Wednesday keeps 18:00. Monday to Tuesday swaps just the day, so it can hold for good.
    const QList<Case> cases{
        {"Monday to Wednesday", kMonday.addDays(2), h(18),
         "\"Per sempre\" non è disponibile: Pilates si tiene già nel giorno scelto. Usa una durata."},
        {"Monday 18:00 to 19:00", kMonday, h(19),
         "\"Per sempre\" non è disponibile: Pilates si tiene in più giorni con un solo orario, quindi non si può cambiare l'ora "
         "di un giorno soltanto. Usa una durata."},
        {"Monday to Tuesday at the same hour", kMonday.addDays(1), h(18), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        le::StagedEdits s;
        // Staged directly instead of dropped, so no clash or past check stands between the row and
        // the reason under test.
        s.stage("1", le::StagedEdit::move(c.day, c.minute), pill);
        const QString reason = QString::fromUtf8(c.reason);
        EXPECT_EQ(s.foreverBlockedReason(), reason.isEmpty() ? std::nullopt : std::optional<QString>(reason));
        EXPECT_TRUE(s.touchesRecurring()) << "a Monday lesson of a Monday course";
        // The anchor is the staged lesson's original date, not the target day of the row.
        EXPECT_EQ(s.anchor(), std::optional<QDate>(kMonday)) << "the day before the change";
    }
    // A lesson off the course's days is no part of its pattern.
    le::StagedEdits extra;
    const QJsonObject friday{{"date", kMonday.addDays(4).toString(Qt::ISODate)}, {"start_time", "18:00"}};
    // Wednesday at 19:00 changes both day and hour and lands on a course day. It still blocks
    // nothing, because the lesson itself stands on a Friday, outside days 0 and 2.
    extra.stage("9", le::StagedEdit::move(kMonday.addDays(2), h(19)), QJsonObject{{"lesson", friday}, {"course", course}});
    EXPECT_EQ(extra.foreverBlockedReason(), std::nullopt);
    EXPECT_FALSE(extra.touchesRecurring());
    // The anchor is the latest day among the staged lessons; deletions count.
    extra.stage("1", le::StagedEdit::deletion(), pill);
    // The Monday deletion was staged last, yet Friday remains the anchor: the latest date counts,
    // not the latest change.
    EXPECT_EQ(extra.anchor(), std::optional<QDate>(kMonday.addDays(4)));
}

TEST(LessonEditModel, TheApplyBodyForEveryReach) {
    le::StagedEdits s;
    const QJsonObject a = lessonAt("42", kMonday, "18:00", 60, "t1");
    s.stage("42", le::StagedEdit::move(kMonday.addDays(1), h(7, 30)), eventOf(a).data);
    // Staged with empty data, as is the next one: the request needs no more than the id and the
    // change itself.
    s.stage("lesson-x", le::StagedEdit::deletion(), {});
    s.stage("-3", le::StagedEdit::trainerChange("g1-team-2", "Davide Marino"), {});
    // The entries follow the order of staging. Ids that read as whole numbers, negative ones
    // included, are sent as numbers and others as text. A trainer change sends the trainer's id
    // and leaves out the name, which serves display alone.
    const QJsonArray edits{QJsonObject{{"lesson_id", 42}, {"action", "move"}, {"date", "2030-03-05"}, {"time", "07:30"}},
                           QJsonObject{{"lesson_id", "lesson-x"}, {"action", "cancel"}},
                           QJsonObject{{"lesson_id", -3}, {"action", "reassign"}, {"trainer_id", "g1-team-2"}}};
    struct Case {
        const char* what;
        // Holds an end date, a number of days and the flag for ever. Left empty, it means that
        // nothing repeats.
        le::Reach reach;
        QJsonObject extra;
    };
    // At most one repeat key is sent, chosen in this order: the flag for ever, then the number of
    // days, then the date. The 30-day row has a date too, and the date is not sent.
    const QList<Case> cases{
        {"these lessons only", {}, {}},
        {"a month (30 days)", {kMonday.addDays(31), 30, false}, {{"repeat_days", 30}}},
        {"a picked date", {QDate(2030, 5, 17), std::nullopt, false}, {{"repeat_until", "2030-05-17"}}},
        {"for ever", {std::nullopt, std::nullopt, true}, {{"repeat_forever", true}}},
        {"for ever wins over a horizon", {kMonday.addDays(7), 7, true}, {{"repeat_forever", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject expected{{"edits", edits}};
        for (auto it = c.extra.begin(); it != c.extra.end(); ++it) expected.insert(it.key(), it.value());
        EXPECT_EQ(le::applyEditsBody(s, c.reach), expected);
    }
}

// Runs each reply through readApplyReply() and on to the toast. What changed is applied plus
// repeated, so 2 and 5 give 7, and what was skipped is the length of its array whatever the items
// are. A reply or field of the wrong type counts as 0, but the text "2" still reads as 2.
TEST(LessonEditModel, TheAnswerCountsAndTheTexts) {
    struct Case {
        QJsonValue reply;
        int changed;
        int skipped;
        const char* toast;
        // The toast is an error when nothing changed and something was skipped. A partial success,
        // 4 changed and 2 skipped, is not one, and neither is an empty answer.
        bool error;
    };
    const QList<Case> cases{
        {QJsonObject{{"applied", 0}, {"repeated", 0}, {"skipped", QJsonArray{QJsonObject{{"lesson_id", 1}}}}}, 0, 1,
         "0 modifiche applicate, 1 saltate per conflitti di orario", true},
        {QJsonObject{{"applied", 2}, {"repeated", 5}}, 7, 0, "7 modifiche applicate", false},
        {QJsonObject{{"applied", 1}, {"repeated", 3}, {"skipped", QJsonArray{1, 2}}}, 4, 2,
         "4 modifiche applicate, 2 saltate per conflitti di orario", false},
        {QJsonArray{1, 2}, 0, 0, "0 modifiche applicate", false},
        {QJsonObject{{"applied", "2"}, {"skipped", "molti"}}, 2, 0, "2 modifiche applicate", false},
    };
    for (const Case& c : cases) {
        const le::ApplyCounts counts = le::readApplyReply(c.reply);
        EXPECT_EQ(counts.changed(), c.changed) << c.toast;
        EXPECT_EQ(counts.skipped, c.skipped) << c.toast;
        EXPECT_EQ(le::applyToastText(counts), QString::fromUtf8(c.toast));
        EXPECT_EQ(le::applyToastIsError(counts), c.error) << c.toast;
    }
    EXPECT_EQ(le::editBannerText(0), QString::fromUtf8("Modalità modifica: trascina una lezione per spostarla, toccala per eliminarla."));
    EXPECT_EQ(le::editBannerText(1), QStringLiteral("1 modifica in sospeso. Premi Fine per confermare."));
    EXPECT_EQ(le::editBannerText(3), QStringLiteral("3 modifiche in sospeso. Premi Fine per confermare."));
    // Kept in a variable because pillQuestion() takes the address of the staged change.
    const le::StagedEdit removed = le::StagedEdit::deletion();
    EXPECT_EQ(le::pillQuestion(&removed), QString::fromUtf8("Questa lezione è segnata come eliminata."));
}

}  // namespace
