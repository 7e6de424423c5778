// The shift planner's rules apart from its views: periods and titles, the
// minute texts, the member colour, the drawn span and the shifts a shift
// with unreadable times leaves out, the planning right, the marquee's hits,
// paste, move and drop bodies, the editor's durations and body, the pill's
// classes, the member menu's groups, the request texts and the day order.

#include "screens/owner/shifts/owner_shift_pill.h"
#include "screens/owner/shifts/owner_shift_sheets.h"
#include "screens/owner/shifts/owner_shifts_model.h"
#include "screens/courses/courses_calendar_model.h"

#include "config/member_colors.h"
#include "core/http_types.h"
#include "l10n/app_lang.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace os = owner_shifts;
namespace cc = courses_calendar;

namespace {

// Malformed JSON, or a root that is not an object, gives an empty object and no error. A typo in a
// literal therefore reads as a shift without keys.
QJsonObject shiftMap(const char* json) { return QJsonDocument::fromJson(json).object(); }

// Keeps the order and the count of the array. An element that is not an object becomes an empty
// one, and text that does not parse gives an empty list.
QList<QJsonObject> shiftList(const char* json) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(json).array()) out.append(v.toObject());
    return out;
}

// Italian, or English as a trainer reads it, for one scope.
class Language {
public:
    // The initializers read the current role and language before the body changes them, so the
    // destructor has the real earlier values. Give the object a name: an unnamed temporary would
    // be destroyed, and its settings undone, at the end of its own statement.
    explicit Language(bool english) : m_role(AppLang::role()), m_language(AppLang::language()) {
        AppLang::setRoleSilently(QStringLiteral("trainer"));
        AppLang::setLanguage(english ? QStringLiteral("en") : QStringLiteral("it"));
    }
    // AppLang's settings outlive a test, so they are put back here, in the reverse order of the
    // constructor. Being a destructor, it also runs when a failed ASSERT returns early.
    ~Language() {
        AppLang::setLanguage(m_language);
        AppLang::setRoleSilently(m_role);
    }

private:
    QString m_role;
    QString m_language;
};

// Both ends of a range are inclusive, and weeks run from Monday to Sunday. The title names the
// month once when both ends share it, and carries only the year of the last day: 29 December 2025
// to 4 January 2026 ends in "2026".
TEST(ShiftPlannerPeriods, RangesTitlesAndMovesOfWeeksAndMonths) {
    struct Case {
        CalendarView view;
        QDate anchor;
        bool english;
        QDate from;
        QDate to;
        const char* title;
    };
    // Both month cases span 42 days, six whole weeks. June 2026 starts on a Monday and would fit
    // in five, yet its range still runs on to 12 July.
    const QList<Case> cases{
        {CalendarView::week, {2026, 3, 4}, false, {2026, 3, 2}, {2026, 3, 8}, "2 – 8 Mar 2026"},
        {CalendarView::week, {2026, 4, 1}, false, {2026, 3, 30}, {2026, 4, 5}, "30 Mar – 5 Apr 2026"},
        {CalendarView::week, {2025, 12, 31}, false, {2025, 12, 29}, {2026, 1, 4}, "29 Dic – 4 Gen 2026"},
        {CalendarView::week, {2025, 12, 31}, true, {2025, 12, 29}, {2026, 1, 4}, "29 Dec – 4 Jan 2026"},
        // A month whose 1st is a Monday starts there; otherwise on the Monday before.
        {CalendarView::month, {2026, 6, 15}, false, {2026, 6, 1}, {2026, 7, 12}, "Giugno 2026"},
        {CalendarView::month, {2026, 3, 20}, true, {2026, 2, 23}, {2026, 4, 5}, "March 2026"},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so the label below is built in the case's language and
        // the earlier one is back before the next case.
        const Language language(c.english);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(cc::visibleRange(c.view, c.anchor), std::pair(c.from, c.to));
        EXPECT_EQ(cc::rangeLabel(c.view, c.anchor), QString::fromUtf8(c.title));
    }
    // 31 January and one month on is the 1st of February, not 3 March.
    EXPECT_EQ(cc::shiftAnchor(CalendarView::month, QDate(2026, 1, 31), 1), QDate(2026, 2, 1));
    // A step of one week keeps the weekday: Monday 30 March less seven days is Monday 23 March.
    EXPECT_EQ(cc::shiftAnchor(CalendarView::week, QDate(2026, 3, 30), -1), QDate(2026, 3, 23));
}

TEST(ShiftPlannerMinutes, HhmmToMinutesAndEndMinute) {
    // The text wraps round the day in both directions: -30 + 1440 = 1410 is 23:30, and 2879 - 1440
    // = 1439 is 23:59. The remainder operator alone would leave -30 negative. Minutes 0 and 1440
    // give the same text, so it cannot tell the start of a day from its end.
    const QList<std::pair<int, const char*>> texts{{0, "00:00"}, {1440, "00:00"}, {-30, "23:30"}, {615, "10:15"}, {2879, "23:59"}};
    for (const auto& [m, text] : texts) EXPECT_EQ(os::hhmm(m), QString::fromLatin1(text)) << m;
    // Seconds are dropped: "22:00:59" is 22 × 60 = 1320. "24:00" is accepted as 1440, the end of
    // the day, but minutes above 59 are refused, as is a text without a colon.
    const QList<std::pair<const char*, std::optional<int>>> reads{
        {"09:30", 570}, {"22:00:59", 1320}, {"24:00", 1440}, {"9", std::nullopt}, {"", std::nullopt}, {"ab:cd", std::nullopt},
        {"10:75", std::nullopt}};
    // The optionals are compared whole, so an unreadable text cannot pass for minute 0.
    for (const auto& [text, m] : reads) EXPECT_EQ(os::toMinutes(QString::fromLatin1(text)), m) << text;
    struct End {
        const char* start;
        const char* end;
        std::optional<int> minute;
    };
    // The end is counted from midnight of the day the shift starts. An end that is not after the
    // start gets a day added: 06:00 after 22:00 is 360 + 1440 = 1800, and 09:00 to 09:00 is 540 +
    // 1440 = 1980, a full 24 hours. One unreadable time leaves no result.
    const QList<End> ends{{"09:00", "17:00", 1020}, {"22:00", "06:00", 1800}, {"09:00", "09:00", 1980}, {"22:00", "00:00", 1440},
                          {"9", "17:00", std::nullopt}};
    for (const End& e : ends) EXPECT_EQ(os::endMinuteOf(QString::fromLatin1(e.start), QString::fromLatin1(e.end)), e.minute) << e.start;
}

TEST(ShiftPlannerColours, OneColourPerMemberId) {
    // The colour depends on the id alone, so the exact values are pinned here. A null id and no id
    // at all share one colour. The leading FF is the alpha, which rgba() includes in the
    // comparison.
    const QList<std::pair<std::optional<QString>, QRgb>> cases{
        {QStringLiteral("a"), 0xFF818CF8}, {QStringLiteral("42"), 0xFF34D399}, {QString(), 0xFF38BDF8}, {std::nullopt, 0xFF38BDF8}};
    for (const auto& [id, rgb] : cases) EXPECT_EQ(memberColor(id).rgba(), rgb) << id.value_or("<none>").toStdString();
}

TEST(ShiftPlannerGrid, DrawnSpansAndShiftsWhoseTimesDoNotRead) {
    // Shift 3 has a start that does not read and shift 4 has none, so the week leaves out both.
    // Shift 1 carries a numeric id, which must come out as the text "1".
    const QList<QJsonObject> shifts = shiftList(R"([
        {"id": 1, "user_id": "u1", "date": "2026-03-02", "start_time": "22:00", "end_time": "06:00", "display_name": "Luca"},
        {"id": "2", "user_id": "u2", "date": "2026-03-02", "start_time": "09:00", "end_time": "09:00", "username": "sara"},
        {"id": "3", "user_id": "u2", "date": "2026-03-03", "start_time": "9", "end_time": "12:00"},
        {"id": "4", "user_id": "u2", "date": "2026-03-03", "end_time": "12:00"},
        {"id": "5", "date": "2026-03-04", "start_time": "23:50", "end_time": "23:55", "label": "Chiusura"}])");
    // The events keep the order of the shifts and are not sorted by start: the one at 22:00 comes
    // before the one at 09:00.
    const QList<CalendarPlacedEvent> events = os::weekEvents(shifts);
    // Stops the test here on a wrong count, because the at() calls below must not go past the end
    // of the list.
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events.at(0).id, "1");
    // The end is 1800 counted from the first midnight, cut to 1440 because the column shows one
    // day.
    EXPECT_EQ(std::pair(events.at(0).startMinute, events.at(0).endMinute), std::pair(1320, 1440));  // to midnight
    EXPECT_EQ(events.at(0).title, "Luca");
    EXPECT_EQ(std::pair(events.at(1).startMinute, events.at(1).endMinute), std::pair(540, 1440));  // 24 hours
    EXPECT_EQ(events.at(1).title, "sara");
    // After 23:45 the last quarter of the day.
    EXPECT_EQ(std::pair(events.at(2).startMinute, events.at(2).endMinute), std::pair(1425, 1440));
    // The title falls back from display_name to username and then to a question mark; this shift
    // has neither name.
    EXPECT_EQ(events.at(2).title, "?");
    EXPECT_EQ(events.at(2).subtitle, std::optional<QString>("Chiusura"));
    EXPECT_EQ(os::monthEvents(shifts).size(), 5);  // a dot per day whatever the times
}

TEST(ShiftPlannerRight, OnlyTheOwnerOrAnExplicitTrueMayPlan) {
    struct Case {
        const char* what;
        const char* role;
        // No value means that no bundle is there, which is not the same as an empty one: an empty
        // bundle refuses the right, a missing one leaves the previous answer standing.
        std::optional<QJsonObject> bundle;
        // Set against the expected answer in the cases where it must not count. A text "true" with
        // previous set to true has to give false, so a wrong fallback to the previous answer would
        // show.
        bool previous;
        bool plans;
    };
    // The owner's role is decided first and outranks even a bundle that says false. For the others
    // the key must hold a JSON boolean true; the text "true" and the number 1 do not count.
    const QList<Case> cases{
        {"owner without bundle", "owner", std::nullopt, false, true},
        {"owner refused by bundle", "owner", shiftMap(R"({"can_manage": false})"), false, true},
        {"staff with true", "staff", shiftMap(R"({"can_manage": true})"), false, true},
        {"staff without the key", "staff", shiftMap("{}"), true, false},
        {"staff with a text", "staff", shiftMap(R"({"can_manage": "true"})"), true, false},
        {"staff with 1", "trainer", shiftMap(R"({"can_manage": 1})"), true, false},
        {"staff with false", "staff", shiftMap(R"({"can_manage": false})"), true, false},
        {"no bundle keeps the previous", "staff", std::nullopt, true, true},
    };
    for (const Case& c : cases) EXPECT_EQ(os::canManage(QString::fromLatin1(c.role), c.bundle, c.previous), c.plans) << c.what;
}

TEST(ShiftPlannerMarquee, CellsHitDrawnSpansAndSkipBadKeys) {
    // Shift "e" is on the same day as the first cells and its end reads, but its start does not,
    // so no cell may hit it.
    const QList<QJsonObject> shifts = shiftList(R"([
        {"id": "a", "date": "2026-03-02", "start_time": "09:00", "end_time": "10:00"},
        {"id": "b", "date": "2026-03-02", "start_time": "10:00", "end_time": "12:00"},
        {"id": "c", "date": "2026-03-02", "start_time": "22:00", "end_time": "06:00"},
        {"id": "d", "date": "2026-03-03", "start_time": "09:30", "end_time": "11:00"},
        {"id": "e", "date": "2026-03-02", "start_time": "9", "end_time": "11:00"}])");
    struct Case {
        // Each good key is a date and an hour joined by a bar; hour 9 covers the minutes from 540
        // up to, but not including, 600.
        QSet<QString> cells;
        QStringList hits;
    };
    // Spans that only touch do not hit: "a" ends at 600 and is missed by hour 10, while "b" starts
    // at 600 and is missed by hour 9. The last case has keys with one part, with an hour that is
    // no number and with three parts; they are ignored without an error.
    const QList<Case> cases{
        {{"2026-03-02|9"}, {"a"}},
        {{"2026-03-02|10"}, {"b"}},
        {{"2026-03-02|23"}, {"c"}},
        {{"2026-03-02|9", "2026-03-03|10"}, {"a", "d"}},
        {{"2026-03-02", "2026-03-02|x", "2026-03-02|9|1"}, {}},
    };
    // The hits are compared as an ordered list. A QSet has no fixed order of iteration, so the
    // result must not follow the order of the cells.
    for (const Case& c : cases) EXPECT_EQ(os::shiftsInCells(c.cells, shifts), c.hits) << c.cells.values().join(',').toStdString();
}

TEST(ShiftPlannerPaste, OffsetsFromTheEarliestShiftAndTheMidnightWrap) {
    struct Case {
        const char* what;
        const char* clipboard;
        QDate day;
        // The raw minute of the target, not yet on a quarter. Paste goes to the nearest one: 607
        // becomes 600 (10:00), while 488 becomes 495 (08:15).
        int minute;
        bool cut;
        QList<QStringList> bodies;  // date, start, end
    };
    // The earliest shift lands on the target and the others keep their distance from it. In the
    // first case the second shift starts 1440 + 840 - 540 = 1740 minutes after the first, so 600 +
    // 1740 = 2340 is 15:00 on the next day. Lengths are kept as well: 4 hours 30 minutes from
    // 15:00 end at 19:30. Days are counted on the calendar, not as elapsed hours, so a clock
    // change between two shifts must not turn 08:15 into 07:15.
    const QList<Case> cases{
        {"Thursday 10:07", R"([{"id": "1", "user_id": "u", "date": "2026-03-02", "start_time": "09:00", "end_time": "13:00"},
                              {"id": "2", "user_id": "v", "date": "2026-03-03", "start_time": "14:00", "end_time": "18:30"}])",
         {2026, 3, 5}, 607, false, {{"2026-03-05", "10:00", "14:00"}, {"2026-03-06", "15:00", "19:30"}}},
        {"the night wrap", R"([{"id": "1", "date": "2026-03-02", "start_time": "20:00", "end_time": "22:00"},
                              {"id": "2", "date": "2026-03-02", "start_time": "22:00", "end_time": "06:00"}])",
         {2026, 3, 4}, 23 * 60, false, {{"2026-03-04", "23:00", "01:00"}, {"2026-03-05", "01:00", "09:00"}}},
        {"the spring daylight-saving week", R"([{"id": "1", "date": "2026-03-27", "start_time": "08:00", "end_time": "12:00"},
                              {"id": "2", "date": "2026-03-30", "start_time": "08:00", "end_time": "12:00"}])",
         {2026, 3, 28}, 8 * 60 + 8, true, {{"2026-03-28", "08:15", "12:15"}, {"2026-03-31", "08:15", "12:15"}}},
        {"an earlier one later in the clipboard", R"([{"id": "1", "date": "2026-03-03", "start_time": "08:00", "end_time": "09:00"},
                              {"id": "2", "date": "2026-03-03", "start_time": "07:00", "end_time": "08:00"}])",
         {2026, 3, 9}, 60, false, {{"2026-03-09", "02:00", "03:00"}, {"2026-03-09", "01:00", "02:00"}}},
        {"a start below midnight moves a day back", R"([{"id": "1", "date": "2026-03-03", "start_time": "23:00", "end_time": "23:30"},
                              {"id": "2", "date": "2026-03-04", "start_time": "01:00", "end_time": "02:00"}])",
         {2026, 3, 9}, 0, false, {{"2026-03-09", "00:00", "00:30"}, {"2026-03-09", "02:00", "03:00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QJsonObject> clip = shiftList(c.clipboard);
        // The steps come in clipboard order, even when the earliest shift, which sets the offsets,
        // stands later in it.
        const QList<os::PasteStep> steps = os::pastePlan(clip, c.day, c.minute, c.cut);
        // Must be an ASSERT: the loop below indexes the expected bodies by the position of the
        // step.
        ASSERT_EQ(steps.size(), c.bodies.size());
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QJsonObject& b = steps.at(i).body;
            // The extra parentheses keep the commas inside the braces from being read as
            // separators of the macro's arguments.
            EXPECT_EQ((QStringList{b.value("date").toString(), b.value("start_time").toString(), b.value("end_time").toString()}), c.bodies.at(i));
            // A cut moves the shift itself; a copy creates one with its person and texts.
            EXPECT_EQ(b.contains("user_id"), !c.cut);
            // The key must be there with an empty text. A missing key gives an undefined
            // QJsonValue, which is not equal to "".
            if (!c.cut) { EXPECT_EQ(b.value("label"), QJsonValue("")); }
        }
    }
    // An unreadable time is left out (the caller counts it skipped), never crashes.
    const QList<QJsonObject> bad = shiftList(R"([{"id": "1", "date": "2026-03-02", "start_time": "9", "end_time": "13:00"},
                                            {"id": "2", "date": "2026-03-02", "end_time": "13:00"}])");
    // Neither shift has a start that reads, so there is no earliest one to measure from and the
    // plan is empty.
    EXPECT_TRUE(os::pastePlan(bad, QDate(2026, 3, 5), 600, false).isEmpty());
}

TEST(ShiftPlannerDrop, FourHoursFromTheQuarterWithinTheDay) {
    // Drop goes down to the quarter, unlike paste, which takes the nearest: 22:59 is minute 1379
    // and becomes 1365, not 1380. The span is 240 minutes, cut at 1439: 1365 + 240 = 1605 ends at
    // 23:59. From 1380 only 59 minutes are left, less than the hour needed, so there is no span.
    const QList<std::pair<int, std::optional<std::pair<int, int>>>> cases{
        {10 * 60 + 7, std::pair(600, 840)},      // 10:00–14:00
        {21 * 60 + 30, std::pair(1290, 1439)},   // 21:30–23:59
        {22 * 60 + 50, std::pair(1365, 1439)},   // 22:45–23:59
        {22 * 60 + 59, std::pair(1365, 1439)},
        {23 * 60, std::nullopt},                 // no hour left before 23:59
        {23 * 60 + 40, std::nullopt},
    };
    for (const auto& [minute, span] : cases) {
        const std::optional<os::DropSpan> got = os::dropSpan(minute);
        // Turns the span into the pair form of the table; a missing span stays missing, so refusal
        // is compared too.
        EXPECT_EQ(got ? std::optional(std::pair(got->start, got->end)) : std::nullopt, span) << minute;
    }
    const QJsonObject shift = shiftMap(R"({"user_id": "u", "start_time": "22:00", "end_time": "06:00", "label": "Notte"})");
    // A move keeps the length of the shift and is not cut at 23:59 as a new drop is: eight hours
    // from 23:00 end at 07:00 on the next day.
    const std::optional<QJsonObject> moved = os::movedBody(shift, QDate(2026, 3, 6), 23 * 60);
    ASSERT_TRUE(moved);
    // The whole body is compared, so a move must send nothing besides the date and the two times.
    // The person and the label stay out of it.
    EXPECT_EQ(*moved, shiftMap(R"({"date": "2026-03-06", "start_time": "23:00", "end_time": "07:00"})"));
    // A duplicate creates a new shift, so its body has to carry the texts too. The source has no
    // note, and the copy sends an empty one.
    const std::optional<QJsonObject> copy = os::duplicateBody(shift, QDate(2026, 3, 6), 600);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->value("label"), QJsonValue("Notte"));
    EXPECT_EQ(copy->value("note"), QJsonValue(""));
    // Without a start that reads there is no length to keep, so no body is made.
    EXPECT_FALSE(os::movedBody(shiftMap(R"({"start_time": "9", "end_time": "10:00"})"), QDate(2026, 3, 6), 600));
}

TEST(ShiftEditorRules, DurationsAndTheBodySent) {
    const Language italian(false);
    struct Case {
        const char* start;
        const char* end;
        int minutes;
        bool nextDay;
        const char* line;
    };
    // An end at 00:00 closes the day of the start and does not count as the next day, even for
    // 00:00 to 00:00 with its 1440 minutes. The hours keep one decimal and a tie goes up: 15
    // minutes are exactly 0.25 hours and show as 0,3, where rounding ties to even would give 0,2.
    const QList<Case> cases{
        {"09:00", "09:00", 1440, true, "Termina il giorno dopo · 24,0h"},
        {"22:00", "00:00", 120, false, "Durata 2,0h"},
        {"00:00", "00:00", 1440, false, "Durata 24,0h"},
        {"22:00", "06:00", 480, true, "Termina il giorno dopo · 8,0h"},
        {"09:00", "09:14", 14, false, "Durata 0,2h"},
        {"09:00", "09:15", 15, false, "Durata 0,3h"},
        {"22:00", "02:00", 240, true, "Termina il giorno dopo · 4,0h"},
    };
    for (const Case& c : cases) {
        // The std::string in the middle makes the concatenation possible; two plain character
        // pointers cannot be added.
        SCOPED_TRACE(c.start + std::string("-") + c.end);
        EXPECT_EQ(os::editorDuration(c.start, c.end), c.minutes);
        EXPECT_EQ(os::editorEndsNextDay(c.start, c.end), c.nextDay);
        EXPECT_EQ(os::editorDurationLine(c.start, c.end), QString::fromUtf8(c.line));
    }
    EXPECT_EQ(os::editorDateText(QDate(2026, 1, 5)), "Lun 5/1/2026");

    // The label has spaces around it and the assignee is nothing but spaces: the body must hold
    // "Sala" and an empty text. The until date is set while the repetition is off, so the
    // comparison of the whole body also proves that repeat_until is then left out.
    os::EditorDraft draft;
    draft.memberId = "u7";
    draft.date = QDate(2026, 3, 5);
    draft.start = "07:00";
    draft.end = "13:00";
    draft.label = "  Sala  ";
    draft.assignee = "   ";
    draft.until = QDate(2026, 6, 30);
    const os::EditorResult single = os::editorResult(draft, false, "this", false);
    EXPECT_EQ(single.body, shiftMap(R"({"user_id": "u7", "date": "2026-03-05", "start_time": "07:00", "end_time": "13:00",
                                   "label": "Sala", "assignee_name": "", "note": "", "repeat_weekly": false})"));
    draft.repeat = true;
    EXPECT_EQ(os::editorResult(draft, false, "this", false).body.value("repeat_until"), QJsonValue("2026-06-30"));
    draft.until.reset();
    // A repetition without a last day is allowed: the key is absent, not empty, and repeat_weekly
    // stays true.
    EXPECT_FALSE(os::editorResult(draft, false, "this", false).body.contains("repeat_until"));
    EXPECT_EQ(os::editorResult(draft, false, "this", false).body.value("repeat_weekly"), QJsonValue(true));
    // An existing shift: no repetition keys; "date" only with "this".
    EXPECT_FALSE(os::editorResult(draft, true, "future", false).body.contains("date"));
    EXPECT_FALSE(os::editorResult(draft, true, "future", false).body.contains("repeat_weekly"));
    EXPECT_TRUE(os::editorResult(draft, true, "this", false).body.contains("date"));
    // With the last argument true the body is empty, although the draft is filled in.
    EXPECT_TRUE(os::editorResult(draft, true, "all", true).body.isEmpty());
}

TEST(ShiftPillLayout, ClassesByTheRoomOfTheBox) {
    CalendarPlacedEvent e;
    e.title = QStringLiteral("Luca Romano");
    e.subtitle = QStringLiteral("Reception");
    e.startMinute = 540;
    e.endMinute = 1020;
    // The stored duration of 450 minutes differs on purpose from the 480 between the two times: a
    // text of 7,5 hours below shows that the stored figure is used.
    e.data = shiftMap(R"({"start_time": "09:00", "end_time": "17:00", "duration_minutes": 450,
                     "request": {"status": "pending"}})");
    // Narrow: the person and the start in shorter forms that fit whole.
    const os::PillLayout narrow40 = os::shiftPillLayout(e, 40, 120);
    EXPECT_TRUE(narrow40.tiny);
    EXPECT_EQ(narrow40.name, QStringLiteral("LR"));
    EXPECT_EQ(narrow40.timeLines, (QStringList{"09:00", "17:00"}));
    EXPECT_EQ(narrow40.timeSize, 9) << "the times in the smaller size";
    EXPECT_TRUE(narrow40.nameSuffix.isEmpty());
    EXPECT_FALSE(narrow40.dotBelow);
    EXPECT_EQ(os::shiftPillLayout(e, 60, 120).name, QStringLiteral("Luca"));
    const os::PillLayout narrow28 = os::shiftPillLayout(e, 28, 120);
    EXPECT_EQ(narrow28.name, QStringLiteral("LR"));
    EXPECT_TRUE(narrow28.pendingDot && narrow28.dotBelow) << "the initials first, the dot under them";
    EXPECT_TRUE(narrow28.timeLines.isEmpty());
    EXPECT_EQ(os::shiftPillLayout(e, 16, 120).name, QString()) << "not even the initials fit";
    // A low box has no room for lines under the name, so the start moves into the suffix behind
    // it. When both do not fit in the width, the name is shortened before the start is dropped.
    const os::PillLayout short26 = os::shiftPillLayout(e, 140, 26);
    EXPECT_TRUE(short26.isShort);
    EXPECT_TRUE(short26.timeLines.isEmpty());
    EXPECT_EQ(short26.name + short26.nameSuffix, QStringLiteral("Luca · 09:00")) << "the first name makes room for the start";
    EXPECT_EQ(os::shiftPillLayout(e, 200, 26).name + os::shiftPillLayout(e, 200, 26).nameSuffix, QStringLiteral("Luca Romano · 09:00"));
    EXPECT_TRUE(short26.label.isEmpty() && short26.duration.isEmpty());
    // At the same width the height decides: 80 leaves room for start and end on two lines, 36 only
    // for the start.
    const os::PillLayout twoLines = os::shiftPillLayout(e, 60, 80);
    EXPECT_EQ(twoLines.timeLines, (QStringList{"09:00 –", "17:00"}));
    const os::PillLayout oneLine = os::shiftPillLayout(e, 60, 36);
    EXPECT_EQ(oneLine.timeLines, QStringList{"09:00"});
    const os::PillLayout big = os::shiftPillLayout(e, 140, 120);
    EXPECT_EQ(big.timeLines, QStringList{"09:00–17:00"});
    EXPECT_EQ(big.label, "Reception");
    EXPECT_EQ(big.labelLines, QStringList{"Reception"});
    // A label too wide for one line goes over two, word by word; a word too wide for the pill leaves it out.
    e.subtitle = QStringLiteral("Sala pesi");
    EXPECT_EQ(os::shiftPillLayout(e, 44, 120).labelLines, (QStringList{"Sala", "pesi"}));
    e.subtitle = QStringLiteral("Amministrazione");
    EXPECT_TRUE(os::shiftPillLayout(e, 44, 120).label.isEmpty());
    // Puts the label back for the calls further down. The layout in "big" is a separate object
    // made before these changes, so it still describes the first label.
    e.subtitle = QStringLiteral("Reception");
    EXPECT_EQ(big.duration, "Durata 7,5h");
    EXPECT_TRUE(big.pendingDot);
    EXPECT_TRUE(os::shiftPillLayout(e, 95, 120).duration.isEmpty());  // below 96 wide
    EXPECT_TRUE(os::shiftPillLayout(e, 140, 89).duration.isEmpty());  // below 90 high
    // Only the data change; startMinute and endMinute still say 09:00 to 17:00. The text
    // 22:00–06:00 therefore comes from the data, and the +1 goes with ends_next_day. The request
    // is gone with the old data, and so is the dot.
    e.data = shiftMap(R"({"start_time": "22:00", "end_time": "06:00", "ends_next_day": true})");
    EXPECT_EQ(os::shiftPillLayout(e, 140, 120).timeLines, QStringList{"22:00–06:00 +1"});
    EXPECT_FALSE(os::shiftPillLayout(e, 140, 120).pendingDot);

    // Whole hours have no decimal here: 480 gives "8", where the editor's line writes "8,0h". 20
    // minutes are 0.33 hours and give "0,3".
    const QList<std::pair<int, const char*>> hours{{480, "8"}, {450, "7,5"}, {20, "0,3"}, {90, "1,5"}};
    for (const auto& [m, text] : hours) EXPECT_EQ(os::hoursText(m), QString::fromLatin1(text)) << m;
}

TEST(ShiftMemberMenu, GroupsByRoleFromSevenMembers) {
    const Language italian(false);
    struct Case {
        const char* what;
        const char* team;
        bool grouped;
        QStringList groups;
    };
    // Grouping needs both seven members and more than one group: six in three roles stay flat, and
    // so do seven in one. The unknown role "x" counts as a trainer, and sub_role "nutritionist"
    // outranks the role "trainer". Groups without members are left out.
    const QList<Case> cases{
        {"6 in three roles",
         R"([{"role": "owner"}, {"role": "staff"}, {"role": "staff"}, {"role": "trainer"}, {"role": "trainer"}, {"role": "trainer"}])",
         false, {"Titolare", "Staff", "Trainer"}},
        {"7 trainers", R"([{"role": "trainer"}, {"role": "x"}, {"role": "trainer"}, {"role": "trainer"}, {"role": "trainer"},
                         {"role": "trainer"}, {"role": "trainer"}])", false, {"Trainer"}},
        {"owner and 6", R"([{"role": "trainer"}, {"role": "owner"}, {"role": "trainer"}, {"role": "trainer"}, {"role": "trainer"},
                          {"role": "trainer"}, {"role": "trainer"}])", true, {"Titolare", "Trainer"}},
        {"sub role nutritionist", R"([{"role": "trainer", "sub_role": "nutritionist"}, {"role": "nutritionist"}, {"role": "staff"}])",
         false, {"Staff", "Nutrizionisti"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QJsonObject> team = shiftList(c.team);
        EXPECT_EQ(os::menuIsGrouped(team), c.grouped);
        QStringList labels;
        // The groups are built whether or not the menu shows them, and in an order of their own:
        // the owner comes first even when the team list starts with a trainer.
        for (const os::MemberGroup& g : os::memberGroups(team)) labels.append(g.label);
        EXPECT_EQ(labels, c.groups);
    }
    // These labels are for one person, hence the singular where the group has the plural. A member
    // with sub_role "both" is given both names, and one without a role is shown as a trainer.
    const QList<std::pair<const char*, const char*>> roles{
        {R"({"role": "owner"})", "Titolare"}, {R"({"role": "staff"})", "Staff"}, {R"({"role": "trainer", "sub_role": "both"})", "Trainer · Nutrizionista"},
        {R"({"role": "nutritionist"})", "Nutrizionista"}, {R"({"role": "trainer"})", "Trainer"}, {R"({})", "Trainer"}};
    for (const auto& [member, label] : roles) EXPECT_EQ(os::roleLabel(shiftMap(member)), QString::fromUtf8(label)) << member;
}

TEST(ShiftPeople, NamedByTheirNameWithTheUsernameOnlyAsAFallback) {
    // The hash is keyed by the id of the shift, so a member's shifts have to be found by the
    // user_id inside the values. That is how u2, who has no name of her own, gets "Sara Colombo"
    // before her username is tried.
    const QHash<QString, QJsonObject> shifts{{"s1", shiftMap(R"({"id": "s1", "user_id": "u2", "display_name": "Sara Colombo", "username": "sara.colombo"})")}};
    // A name made only of spaces counts as missing: u3 has no shift either and falls through to
    // the username.
    const QList<std::pair<const char*, const char*>> members{
        {R"({"id": "u1", "name": "Davide Marino", "username": "davide.marino"})", "Davide Marino"},
        {R"({"id": "u2", "username": "sara.colombo"})", "Sara Colombo"},  // the name her shifts' blocks show
        {R"({"id": "u3", "name": "  ", "username": "luca.romano"})", "luca.romano"},
        {R"({"id": "u4"})", "?"}};
    for (const auto& [member, shown] : members) EXPECT_EQ(os::memberName(shiftMap(member), shifts), QString::fromUtf8(shown)) << member;
    const QList<std::pair<const char*, const char*>> requests{
        {R"({"requester_name": "Luca Romano", "requester_username": "demo.staff"})", "Luca Romano"},
        {R"({"requester_username": "demo.staff"})", "demo.staff"},
        {R"({})", "?"}};
    for (const auto& [request, shown] : requests) EXPECT_EQ(os::requesterName(shiftMap(request)), QString::fromUtf8(shown)) << request;
    const Language italian(false);
    EXPECT_EQ(os::requestBadge(shiftMap(R"({"kind": "swap", "target_name": "Davide Marino", "target_username": "davide.marino"})")),
              "Cambio con Davide Marino");
}

TEST(ShiftRequests, BadgeShiftLineAndKind) {
    // Zero gives no text at all, and the cap starts above 99: 99 is still written out, 100 is not.
    const QList<std::pair<int, const char*>> badges{{0, ""}, {7, "7"}, {99, "99"}, {100, "99+"}, {250, "99+"}};
    for (const auto& [n, text] : badges) EXPECT_EQ(os::badgeText(n), QString::fromLatin1(text)) << n;
    const QJsonObject night = shiftMap(R"({"kind": "swap", "target_username": "davide.marino", "shift": {"date": "2026-01-05",
        "start_time": "22:00", "end_time": "06:00", "ends_next_day": true, "label": "Sala"}})");
    {
        // The inner block ends the Italian scope before the English one begins below.
        const Language italian(false);
        EXPECT_EQ(os::requestShiftLine(night), QString::fromUtf8("5 Gen · 22:00–06:00 (+1) · Sala"));
        EXPECT_EQ(os::requestBadge(night), "Cambio con davide.marino");
        // A request without a shift object gets a sentence of its own instead of a line of blanks.
        EXPECT_EQ(os::requestShiftLine(shiftMap(R"({"kind": "absence"})")), "Turno non trovato");
        EXPECT_EQ(os::requestBadge(shiftMap(R"({"kind": "swap"})")), "Cambio con ?");
        EXPECT_EQ(os::requestBadge(shiftMap(R"({"kind": "absence"})")), "Assenza");
        // A date that does not parse is shown as it came, and an empty label adds no separator at
        // the end.
        EXPECT_EQ(os::requestShiftLine(shiftMap(R"({"shift": {"date": "domani", "start_time": "09:00", "end_time": "13:00", "label": ""}})")),
                  QString::fromUtf8("domani · 09:00–13:00"));
    }
    const Language english(true);
    // Only the name of the month is translated; the label is the user's own text and stays as it
    // is.
    EXPECT_EQ(os::requestShiftLine(night), QString::fromUtf8("5 Jan · 22:00–06:00 (+1) · Sala"));
}

TEST(ShiftDaySheet, SortedByStartWithTheirSubtitles) {
    const QList<QJsonObject> shifts = shiftList(R"([
        {"id": "1", "date": "2026-03-05", "start_time": "14:00", "end_time": "22:00", "label": "Sera"},
        {"id": "2", "date": "2026-03-05", "start_time": "08:30", "end_time": "12:00", "label": ""},
        {"id": "3", "date": "2026-03-06", "start_time": "07:00", "end_time": "09:00"},
        {"id": "4", "date": "2026-03-05", "start_time": "22:00", "end_time": "06:00", "ends_next_day": true}])");
    // Shift 3 has the earliest start of the list but belongs to the next day, so the filter by
    // date must drop it.
    const QList<QJsonObject> day = os::shiftsOfDay(shifts, QDate(2026, 3, 5));
    QStringList ids;
    for (const QJsonObject& s : day) ids.append(s.value("id").toString());
    EXPECT_EQ(ids, (QStringList{"2", "1", "4"}));
    // The empty label leaves no separator behind the times.
    EXPECT_EQ(os::daySheetSubtitle(day.at(0)), QString::fromUtf8("08:30–12:00"));
    EXPECT_EQ(os::daySheetSubtitle(day.at(1)), QString::fromUtf8("14:00–22:00 · Sera"));
    EXPECT_EQ(os::daySheetSubtitle(day.at(2)), QString::fromUtf8("22:00–06:00 (+1)"));
}

TEST(ShiftPlannerFigures, KpiCellsAndTheirAbsentValues) {
    const Language italian(false);
    const QList<CalendarKpiCell> full = os::kpiCells(shiftMap(R"({"shifts_count": 31, "hours_planned": 176.5, "members_today": 5,
                                                            "members_total": 8, "coverage_gap_hours": 2, "pending_requests": 2})"));
    QStringList values;
    for (const CalendarKpiCell& c : full) values.append(c.value);
    // The order of the cells is part of what is checked. The third joins two figures,
    // members_today and members_total.
    EXPECT_EQ(values, (QStringList{"31", "176,5", "5/8", "2"}));
    EXPECT_EQ(full.at(1).caption, "Ore pianificate");
    EXPECT_EQ(full.at(1).shortCaption, std::optional<QString>("Ore"));
    values.clear();
    for (const CalendarKpiCell& c : os::kpiCells(QJsonObject())) values.append(c.value);
    // Absent counts and hours read as 0, but the last cell shows a dash, which keeps "not known"
    // apart from "none".
    EXPECT_EQ(values, (QStringList{"0", "0", "0/0", QString::fromUtf8("—")}));
    // Figures no int holds are clamped, never wrapped to a negative one.
    values.clear();
    // In C++ the conversion of a double outside the range of int is undefined, so the limit has to
    // apply before the cast. The lower limit is that of int and not zero, hence -2147483648 in the
    // third cell.
    for (const CalendarKpiCell& c : os::kpiCells(shiftMap(R"({"shifts_count": 1e300, "members_today": -1e300, "members_total": 8})")))
        values.append(c.value);
    EXPECT_EQ(values, (QStringList{"2147483647", "0", "-2147483648/8", QString::fromUtf8("—")}));
    // The count is read from inside "overview" here, while kpiCells takes a map with the figures
    // at the top level.
    EXPECT_EQ(os::pendingRequests(shiftMap(R"({"overview": {"pending_requests": 1e300}})")), 2147483647);
    EXPECT_EQ(os::badgeText(os::pendingRequests(shiftMap(R"({"overview": {"pending_requests": 1e300}})"))), "99+");
    // A negative count gives no badge, just as zero does.
    EXPECT_EQ(os::badgeText(os::pendingRequests(shiftMap(R"({"overview": {"pending_requests": -1e300}})"))), "");
}

TEST(ShiftPlannerErrors, TheServersDetailTextOrTheActionsOwn) {
    const Language italian(false);
    // Wraps an HttpError in an exception_ptr without a throw. The static type is kept, so the code
    // under test can rethrow it and catch it as an HttpError.
    const auto failure = [](int status, const QJsonValue& body) {
        http::HttpResponse response;
        response.statusCode = status;
        response.data = body;
        return std::make_exception_ptr(http::HttpError(http::ErrorKind::badResponse, {}, response, QStringLiteral("failed")));
    };
    // Only a "detail" that is a text is shown as it came. The cases below have a list as detail, a
    // body that is no object and an exception that is no HttpError; each falls back to the general
    // sentence.
    EXPECT_EQ(os::errorText(failure(400, QJsonObject{{"detail", "Turno sovrapposto"}})), "Turno sovrapposto");
    EXPECT_EQ(os::errorText(failure(422, QJsonObject{{"detail", QJsonArray{"x"}}})), "Operazione non riuscita. Riprova.");
    EXPECT_EQ(os::errorText(failure(500, QJsonValue("oops"))), "Operazione non riuscita. Riprova.");
    EXPECT_EQ(os::errorText(std::make_exception_ptr(std::runtime_error("offline"))), "Operazione non riuscita. Riprova.");
}

}  // namespace
