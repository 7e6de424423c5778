// What the course agenda and its day sheet make of the gym's lessons: the
// visible ranges and their titles, the member's state on each pill, what a
// pill has room for, the places text and the action of a lesson row.

#include "widgets/booking/course_booking_model.h"

#include "config/course_colors.h"
#include "l10n/app_lang.h"
#include "widgets/calendar_paint.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QStringList>

namespace {

namespace cb = course_booking;

// Half a day column of the week at 1000x700 and at 1440x900 (logical px); 45
// minutes are 48 px.
constexpr double kHalfWidth = 57.3;
constexpr double kHalfWidthWide = 67.3;

// Builds a bookable-looking lesson: Wednesday 4 March 2026, 18:00 to 19:00, id 7, type yoga. It
// sets no places, no member state and no bookable flag, so lessonOf({}) is the plain case the
// tests start from.
QJsonObject lessonOf(std::initializer_list<QPair<QString, QJsonValue>> pairs) {
    QJsonObject o{{"id", 7}, {"date", "2026-03-04"}, {"start_time", "18:00"}, {"end_time", "19:00"}, {"course_type", "yoga"}};
    // insert replaces a key that is already there, so a pair can override a default. A
    // QJsonValue() leaves the key in place with a null value, which is how the tests below get a
    // lesson with a null start time or date.
    for (const auto& p : pairs) o.insert(p.first, p.second);
    return o;
}

TEST(CourseBookingModel, RangesTitlesAndShiftsOfTheWeekAndMonthViews) {
    struct Case {
        const char* name;
        CalendarView view;
        QDate anchor;
        QDate first;
        QDate last;
        // The titles hold an en dash, so they are kept as UTF-8 bytes here and turned into a
        // QString with fromUtf8 at the comparison.
        const char* title;
    } cases[] = {
        {"a Wednesday: its week from Monday", CalendarView::week, QDate(2025, 3, 5), QDate(2025, 3, 3), QDate(2025, 3, 9),
         "3 – 9 Mar 2025"},
        {"a week across the year", CalendarView::week, QDate(2025, 12, 31), QDate(2025, 12, 29), QDate(2026, 1, 4),
         "29 Dic – 4 Gen 2026"},
        {"a Sunday belongs to the week before", CalendarView::week, QDate(2026, 3, 8), QDate(2026, 3, 2), QDate(2026, 3, 8),
         "2 – 8 Mar 2026"},
        {"a month: six weeks from the Monday before the 1st", CalendarView::month, QDate(2026, 3, 18), QDate(2026, 2, 23),
         QDate(2026, 4, 5), "Marzo 2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ends of the range are inclusive: a week spans first to first + 6. For the month of
        // March 2026, which starts on a Sunday, the grid goes back to Monday 23 February and ends
        // 41 days later, on 5 April.
        const cb::AgendaRange r = cb::visibleRange(c.view, c.anchor);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.last, c.last);
        EXPECT_EQ(cb::rangeLabel(c.view, c.anchor), QString::fromUtf8(c.title));
    }
    // Next from the month of 31 January is February (the 1st); then the week of 1 February.
    const QDate next = cb::shiftAnchor(CalendarView::month, QDate(2026, 1, 31), 1);
    // Adding a calendar month to 31 January would give 28 February. The expected 1 February shows
    // that a month shift lands on the first day of the target month, whatever day it started from.
    EXPECT_EQ(next, QDate(2026, 2, 1));
    // 1 February 2026 is a Sunday, so its week began on Monday 26 January, in the month before.
    EXPECT_EQ(cb::visibleRange(CalendarView::week, next).first, QDate(2026, 1, 26));
    EXPECT_EQ(cb::shiftAnchor(CalendarView::month, QDate(2026, 1, 15), -1), QDate(2025, 12, 1));
    // A week shift moves by seven days and keeps the weekday: Thursday 15 January less 14 days is
    // Thursday 1 January.
    EXPECT_EQ(cb::shiftAnchor(CalendarView::week, QDate(2026, 1, 15), -2), QDate(2026, 1, 1));

    AppLang::setRoleSilently(QStringLiteral("client"));
    AppLang::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(cb::rangeLabel(CalendarView::week, QDate(2025, 12, 31)), QStringLiteral("29 Dec – 4 Jan 2026"));
    EXPECT_EQ(cb::rangeLabel(CalendarView::month, QDate(2026, 3, 1)), QStringLiteral("March 2026"));
    // The language is set through static calls and outlives this test, while the other tests here
    // expect Italian texts. The checks above are EXPECTs, which do not return on failure, so this
    // line is reached even when one of them fails.
    AppLang::setLanguage(QStringLiteral("it"));
}

TEST(CourseBookingModel, TheMembersStateOnEveryLessonOfTheGrids) {
    struct Case {
        const char* name;
        QJsonObject lesson;
        // No value means the pill has nothing to say about the lesson, as when there is no place
        // limit and the member is not in it. That differs from zero places, which reads "Al
        // completo".
        std::optional<QString> subtitle;
        bool grey;
    } cases[] = {
        {"booked wins over full", lessonOf({{"user_status", "enrolled"}, {"spots_available", 0}}), QStringLiteral("Prenotato"), false},
        {"on the waiting list", lessonOf({{"user_status", "waitlisted"}, {"spots_available", 0}}), QStringLiteral("In lista"), false},
        {"three free places", lessonOf({{"spots_available", 3}}), QStringLiteral("3 liberi"), false},
        {"no place limit", lessonOf({}), std::nullopt, false},
        {"full", lessonOf({{"spots_available", 0}}), QStringLiteral("Al completo"), false},
        {"past, waited for", lessonOf({{"user_status", "waitlisted"}, {"bookable", false}}), QStringLiteral("In lista"), true},
        {"another state is no booking", lessonOf({{"user_status", "offered"}, {"spots_available", 1}}), QStringLiteral("1 liberi"),
         false},
    };
    // Each lesson goes through the direct subtitle call and through both conversions, toPlaced and
    // toCells, so the same record cannot read differently depending on the grid that draws it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cb::pillSubtitle(c.lesson), c.subtitle);
        const QList<CalendarPlacedEvent> placed = cb::toPlaced({c.lesson});
        ASSERT_EQ(placed.size(), 1);
        EXPECT_EQ(placed.first().subtitle, c.subtitle);
        // The record's numeric id 7 becomes text in the placed event; the agenda tests look pills
        // up by this text id.
        EXPECT_EQ(placed.first().id, QStringLiteral("7"));
        const QList<CalendarCellEvent> cells = cb::toCells({c.lesson});
        ASSERT_EQ(cells.size(), 1);
        // The past grey replaces the colour of the course type even when the member is on the
        // waiting list, although the subtitle still says "In lista". Colour and text are decided
        // separately.
        EXPECT_EQ(cells.first().color, c.grey ? QColor::fromRgba(cb::kPastGrey) : colorForCourseType(QStringLiteral("yoga")));
        EXPECT_EQ(cb::pillLook(placed.first()).dim, c.grey);
    }
    // Missing times count as midnight; a lesson without a readable day is left out of both grids.
    const QList<CalendarPlacedEvent> placed =
        cb::toPlaced({lessonOf({{"start_time", QJsonValue()}, {"end_time", QJsonValue()}, {"course_name", QJsonValue()}}),
                      lessonOf({{"date", "domani"}}), lessonOf({{"date", QJsonValue()}})});
    // Three lessons go in and one comes out: "domani" does not parse as a date and the third date
    // is null. The size is asserted before first() is called, because first() on an empty list is
    // not allowed.
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(placed.first().startMinute, 0);
    // A null course name falls back to the word "Corso", so the pill is not left without a title.
    EXPECT_EQ(placed.first().title, QStringLiteral("Corso"));
    EXPECT_TRUE(cb::toCells({lessonOf({{"date", "domani"}})}).isEmpty());
}

TEST(CourseBookingModel, APillShowsWhatItsHeightHasRoomFor) {
    // 56 px an hour: 30, 45, 60 and 75 minutes.
    struct Case {
        const char* name;
        // At 56 px an hour the heights follow from the length: 30 minutes are 28 px, 45 are 42, 60
        // are 56 and 75 are 70.
        double height;
        bool withTrainer;
        bool trainerLine;
        bool thirdLine;
    } cases[] = {
        {"30 minutes: the name only", 28, true, false, false},
        {"45 minutes: name and state", 42, true, false, true},
        {"60 minutes with a trainer: name and trainer", 56, true, true, false},
        {"60 minutes without a trainer: name and state", 56, false, false, true},
        {"75 minutes with a trainer: all three", 70, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject lesson = lessonOf({{"spots_available", 4}});
        // The trainer is added for the flagged cases alone, because the two 60-minute cases differ
        // in nothing else: with a trainer the second line goes to the trainer and the state drops
        // out, without one the state takes that room.
        if (c.withTrainer) lesson.insert("trainer_name", "  Sara Colombo ");
        const cb::PillLines lines = cb::pillLines(cb::toPlaced({lesson}).first(), c.height);
        EXPECT_EQ(lines.trainer, c.trainerLine);
        EXPECT_EQ(lines.third.has_value(), c.thirdLine);
        if (c.thirdLine) { EXPECT_EQ(*lines.third, QStringLiteral("4 liberi")); }
    }
    // A past lesson without the member says "Passato"; a booked one keeps its state.
    EXPECT_EQ(cb::pillLines(cb::toPlaced({lessonOf({{"bookable", false}})}).first(), 70).third, QStringLiteral("Passato"));
    // Both lessons are past and 70 px high, so room is not what separates them. The member's own
    // booking takes precedence over "Passato".
    EXPECT_EQ(cb::pillLines(cb::toPlaced({lessonOf({{"bookable", false}, {"user_status", "enrolled"}})}).first(), 70).third,
              QStringLiteral("Prenotato"));
    // A booked lesson is filled stronger; a moved one carries the clock.
    const cb::PillLook booked = cb::pillLook(cb::toPlaced({lessonOf({{"user_status", "enrolled"}, {"reconfirm_pending", true}})}).first());
    // The booked fill of 0.42 is compared below with 0.20 for a plain lesson, so a change to
    // either value has to be made here as well.
    EXPECT_DOUBLE_EQ(booked.fill, 0.42);
    EXPECT_DOUBLE_EQ(booked.border, 0.90);
    EXPECT_TRUE(booked.moved);
    EXPECT_DOUBLE_EQ(cb::pillLook(cb::toPlaced({lessonOf({})}).first()).fill, 0.20);
}

// Every line of a pill's name fits its rect, and its rect lies inside the pill.
void expectLinesFit(const cb::PillText& text, const QRectF& box) {
    for (const cb::PillTextLine& line : text.title) {
        SCOPED_TRACE(line.text.toStdString());
        // The width is measured with the line's own font, because a line may be set in a smaller
        // size than its neighbours. The 0.01 px allows for rounding in the floating-point widths.
        EXPECT_LE(calendar_paint::textWidth(line.text, line.font), line.rect.width() + 0.01);
        EXPECT_GE(line.rect.left(), box.left());
        EXPECT_LE(line.rect.right(), box.right());
        EXPECT_LE(line.rect.bottom(), box.bottom());
    }
}


TEST(CourseBookingModel, APillsNameReadsWholeOnTheLinesItsBoxHasRoomFor) {
    // The boxes of the week grid (64 px an hour): a day column of the
    // booking dialog (147 px), half of one when two lessons meet; 45 and
    // 60 minutes.
    struct Case {
        const char* name;
        QString title;
        // At 64 px an hour a 60-minute lesson is 64 px high and a 45-minute one 48. The widths go
        // from the full 147 px column down to 57 px, where a name of three words still has to read
        // whole.
        QSizeF box;
        bool booked;
    } cases[] = {
        {"a short name on one line", QStringLiteral("Hatha yoga"), {147, 64}, false},
        {"two words on two lines of half a column", QStringLiteral("Pilates reformer"), {72, 48}, false},
        {"three words in a narrow column", QStringLiteral("Stretching e mobilità"), {100, 48}, false},
        {"beside the booked mark", QStringLiteral("Spinning del mattino"), {100, 48}, true},
        {"a long name in half a column", QStringLiteral("Total body conditioning"), {72, 64}, false},
        {"a long word in half a column", QStringLiteral("Postural training"), {72, 48}, false},
        {"three words in half of the narrow page's column", QStringLiteral("Spinning del mattino"), {57, 47}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject lesson = lessonOf({{"course_name", c.title}, {"trainer_name", "Sara Colombo"}});
        if (c.booked) lesson.insert("user_status", "enrolled");
        // The box starts at (10, 20) and not at the origin, so line rects worked out without the
        // pill's position would fall outside it and fail expectLinesFit.
        const QRectF box(QPointF(10, 20), c.box);
        const cb::PillText text = cb::pillText(cb::toPlaced({lesson}).first(), box);
        EXPECT_FALSE(text.titleCut);
        QStringList lines;
        for (const cb::PillTextLine& line : text.title) lines << line.text;
        // Joining the lines with blanks gives the title back only if each break fell between
        // words. "Spinnin" over "g" would join to "Spinnin g" and fail.
        EXPECT_EQ(lines.join(QLatin1Char(' ')), c.title) << "whole words on each line: " << lines.join(QLatin1Char('|')).toStdString();
        expectLinesFit(text, box);
        EXPECT_EQ(!text.mark.isEmpty(), c.booked);
        if (text.trainer) { EXPECT_LE(text.trainer->rect.bottom(), box.bottom()); }
    }

    // A name on one line keeps the trainer line of a 60-minute pill; one on
    // two lines gives it up to the name.
    const QJsonObject oneLine = lessonOf({{"course_name", "Yoga"}, {"trainer_name", "Sara Colombo"}});
    // Same box as the two-line name that follows, 115 by 56 px, so the number of lines the name
    // takes is what decides whether the trainer is shown.
    EXPECT_TRUE(cb::pillText(cb::toPlaced({oneLine}).first(), QRectF(0, 0, 115, 56)).trainer.has_value());
    const QJsonObject twoLines = lessonOf({{"course_name", "Stretching e mobilità"}, {"trainer_name", "Sara Colombo"}});
    const cb::PillText two = cb::pillText(cb::toPlaced({twoLines}).first(), QRectF(0, 0, 115, 56));
    EXPECT_EQ(two.title.size(), 2);
    EXPECT_FALSE(two.trainer.has_value());

    // A word wider than half a column is never broken across lines
    // ("Spinnin" over "g"): the name is cut with "…" at that word.
    for (const QSizeF size : {QSizeF(40, 48), QSizeF(44, 64)}) {
        const QJsonObject spinning = lessonOf({{"course_name", "Spinning del mattino"}});
        const cb::PillText text = cb::pillText(cb::toPlaced({spinning}).first(), QRectF(QPointF(0, 0), size));
        EXPECT_TRUE(text.titleCut) << size.width();
        ASSERT_FALSE(text.title.isEmpty());
        const QStringList words{QStringLiteral("Spinning"), QStringLiteral("del"), QStringLiteral("mattino")};
        // The loop stops before the last line, which carries the "…" and may hold a shortened
        // word. The lines above it may contain nothing but complete words of the name.
        for (qsizetype i = 0; i + 1 < text.title.size(); ++i)
            for (const QString& w : text.title[i].text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                EXPECT_TRUE(words.contains(w)) << "a piece of a word: " << w.toStdString();
        EXPECT_TRUE(text.title.last().text.endsWith(QChar(0x2026))) << text.title.last().text.toStdString();
        expectLinesFit(text, QRectF(QPointF(0, 0), size));
    }

    // A name that cannot fit is cut on its last line, and says so.
    const QJsonObject tooLong = lessonOf({{"course_name", "Allenamento funzionale ad alta intensità"}});
    const QRectF tiny(0, 0, 40, 20);
    const cb::PillText cut = cb::pillText(cb::toPlaced({tooLong}).first(), tiny);
    EXPECT_TRUE(cut.titleCut);
    // A box 20 px high has room for a single line, so the cut has to happen on the first line and
    // there is no second one to spill into.
    ASSERT_EQ(cut.title.size(), 1);
    EXPECT_TRUE(cut.title.first().text.endsWith(QChar(0x2026))) << cut.title.first().text.toStdString();
    expectLinesFit(cut, tiny);
}

// The state line of a pill half a day column wide (two lessons at the same
// hour: half of the dialog's 147 px column and of the narrow page's 131 px
// one; 60 and 45 minutes) reads whole: a smaller size, then a second line
// in whole words.
TEST(CourseBookingModel, APillsStateLineReadsWholeInHalfAColumn) {
    struct Case {
        const char* name;
        QJsonObject lesson;
        QString state;
    } cases[] = {
        {"a full lesson", lessonOf({{"spots_available", 0}}), QStringLiteral("Al completo")},
        {"a booked one", lessonOf({{"user_status", "enrolled"}, {"spots_available", 3}}), QStringLiteral("Prenotato")},
        {"on the waiting list", lessonOf({{"user_status", "waitlisted"}, {"spots_available", 0}}), QStringLiteral("In lista")},
        {"places left", lessonOf({{"spots_available", 12}}), QStringLiteral("12 liberi")},
        {"a past one", lessonOf({{"bookable", false}}), QStringLiteral("Passato")},
    };
    // 73 and 65 px are the halves of the 147 and 131 px columns, rounded down. The last size keeps
    // the narrower width and takes 16 px off the height, which makes it the tightest for the state
    // line.
    for (const QSizeF size : {QSizeF(73, 64), QSizeF(65, 64), QSizeF(65, 48)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(int(size.width())) + "x" + std::to_string(int(size.height())));
            // The case is copied before the name is added, because the same array is used again
            // for the next size.
            QJsonObject lesson = c.lesson;
            lesson.insert("course_name", "Yoga");
            const QRectF box(QPointF(10, 20), size);
            const cb::PillText text = cb::pillText(cb::toPlaced({lesson}).first(), box);
            ASSERT_FALSE(text.third.isEmpty());
            QStringList lines;
            for (const cb::PillTextLine& line : text.third) {
                lines << line.text;
                EXPECT_LE(calendar_paint::textWidth(line.text, line.font), line.rect.width() + 0.01) << line.text.toStdString();
                EXPECT_TRUE(box.contains(line.rect)) << line.text.toStdString();
            }
            // The state may take one line or two, but joined it must be the full text: "Al
            // completo" may break at its blank, and a short form such as "Pieno" is not accepted
            // at these sizes with a one-word name.
            EXPECT_EQ(lines.join(QLatin1Char(' ')), c.state) << lines.join(QLatin1Char('|')).toStdString();
        }
    }
}

// A 45-minute lesson beside another one at the narrow window: half a
// column, a name on two lines, one line left for the state. It reads whole,
// or as its short form, never cut.
TEST(CourseBookingModel, AHalfWidthPillWithATwoLineNameReadsItsStateWholeOrShort) {
    struct Case {
        const char* name;
        QJsonObject lesson;
        QString state;
    } cases[] = {
        {"a full lesson", lessonOf({{"spots_available", 0}}), QStringLiteral("Pieno")},
        {"on the waiting list", lessonOf({{"user_status", "waitlisted"}, {"spots_available", 0}}), QStringLiteral("In lista")},
        {"a past one", lessonOf({{"bookable", false}}), QStringLiteral("Passato")},
    };
    for (const QSizeF size : {QSizeF(kHalfWidth, 48), QSizeF(kHalfWidthWide, 48)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(size.width()) + "x" + std::to_string(int(size.height())));
            QJsonObject lesson = c.lesson;
            lesson.insert("course_name", "Total Body");
            // The trainer is a further candidate for the one line left under the name; the checks
            // below show that the state gets a line all the same.
            lesson.insert("trainer_name", "Chiara");
            const QRectF box(QPointF(10, 20), size);
            const cb::PillText text = cb::pillText(cb::toPlaced({lesson}).first(), box);
            // This is a precondition of the case and not its result. If the name fitted on one
            // line, the state would have more room and the short form would go untested, so the
            // test stops here.
            ASSERT_EQ(text.title.size(), 2) << "the name takes two lines";
            ASSERT_FALSE(text.third.isEmpty());
            QStringList lines;
            for (const cb::PillTextLine& line : text.third) {
                lines << line.text;
                EXPECT_LE(calendar_paint::textWidth(line.text, line.font), line.rect.width() + 0.01) << line.text.toStdString();
            }
            // Of the three states only "Al completo" changes, to "Pieno". "In lista" and "Passato"
            // are expected in full in the same single line.
            EXPECT_EQ(lines.join(QLatin1Char(' ')), c.state) << lines.join(QLatin1Char('|')).toStdString();
        }
    }
    // Where there is room the state keeps its whole words.
    const cb::PillText wide = cb::pillText(cb::toPlaced({lessonOf({{"spots_available", 0}, {"course_name", "Total Body"}})}).first(),
                                           QRectF(0, 0, 140, 48));
    ASSERT_FALSE(wide.third.isEmpty());
    EXPECT_EQ(wide.third.first().text, QStringLiteral("Al completo"));
    EXPECT_EQ(cb::shortState(QStringLiteral("Al completo")), QStringLiteral("Pieno"));
    // No value means there is no shorter wording, so a caller has to fall back to the full text,
    // as the agenda test does with value_or.
    EXPECT_EQ(cb::shortState(QStringLiteral("12 liberi")), std::nullopt);
}

TEST(CourseBookingModel, EveryLessonRowHasItsPlacesAndItsAction) {
    using C = cb::LessonControl;
    struct Case {
        const char* name;
        QJsonObject lesson;
        C control;
        QString places;
    } cases[] = {
        {"full: the waiting list", lessonOf({{"spots_available", 0}}), C::waitingList, QStringLiteral("Al completo")},
        {"free: book", lessonOf({{"spots_available", 5}}), C::book, QStringLiteral("5 posti")},
        {"one place", lessonOf({{"spots_available", 1}}), C::book, QStringLiteral("1 posto")},
        {"no limit", lessonOf({}), C::book, QStringLiteral("Posti illimitati")},
        {"waiting", lessonOf({{"user_status", "waitlisted"}, {"spots_available", 0}}), C::waitingBadge, QStringLiteral("Al completo")},
        {"moved: confirm", lessonOf({{"user_status", "enrolled"}, {"reconfirm_pending", true}}), C::reconfirm,
         QStringLiteral("Posti illimitati")},
        {"booked: cancel", lessonOf({{"user_status", "enrolled"}, {"spots_available", 2}}), C::cancel, QStringLiteral("2 posti")},
        {"past and booked, even moved", lessonOf({{"user_status", "enrolled"}, {"reconfirm_pending", true}, {"bookable", false}}),
         C::bookedPast, QStringLiteral("Posti illimitati")},
        {"past and waiting", lessonOf({{"user_status", "waitlisted"}, {"bookable", false}}), C::waitingPast,
         QStringLiteral("Posti illimitati")},
        {"past", lessonOf({{"bookable", false}, {"spots_available", 3}}), C::past, QStringLiteral("3 posti")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the id of the lesson whose request is running; no value means
        // none is. The control then depends on the record alone: with a booking, the past comes
        // before the pending confirmation, and that comes before cancelling.
        EXPECT_EQ(cb::controlFor(c.lesson, std::nullopt), c.control);
        EXPECT_EQ(cb::placesText(c.lesson), c.places);
        // A running request outranks the other states, past ones included: each case turns busy
        // for id 7 and keeps its own control for id 8.
        EXPECT_EQ(cb::controlFor(c.lesson, 7), C::busy) << "its request runs";
        EXPECT_EQ(cb::controlFor(c.lesson, 8), c.control) << "another lesson's request";
    }
    EXPECT_EQ(cb::controlFor(lessonOf({{"id", "7"}}), 7), C::busy) << "an id as text names the same lesson";

    // Changes patch the places, never below zero; a lesson without a limit keeps none.
    const QJsonObject booked = cb::patchedLesson(lessonOf({{"spots_available", 5}}), -1, QStringLiteral("enrolled"));
    // The second argument is a change and not a new total: 5 places and -1 leave 4.
    EXPECT_EQ(booked.value("spots_available").toInt(), 4);
    EXPECT_EQ(booked.value("user_status").toString(), QStringLiteral("enrolled"));
    // No value for the state clears the booking. The freed place takes the count from 0 to 1,
    // which also checks the singular "1 posto".
    const QJsonObject freed = cb::patchedLesson(lessonOf({{"spots_available", 0}, {"user_status", "enrolled"}}), 1, std::nullopt);
    EXPECT_EQ(cb::placesText(freed), QStringLiteral("1 posto"));
    EXPECT_FALSE(cb::isBooked(freed));
    // One place is given back to a lesson that has no count. It must not turn into a lesson with
    // exactly one place.
    EXPECT_EQ(cb::placesText(cb::patchedLesson(lessonOf({}), 1, std::nullopt)), QStringLiteral("Posti illimitati"));
    // Joining the waiting list of a full lesson also passes -1, and the count stays at 0 where
    // plain arithmetic would give -1.
    EXPECT_EQ(cb::patchedLesson(lessonOf({{"spots_available", 0}}), -1, QStringLiteral("waitlisted")).value("spots_available").toInt(), 0);

    // A day's lessons by start, the one without a start first.
    QStringList starts;
    for (const QJsonObject& l : cb::sortedByStart({lessonOf({{"start_time", "18:30"}}), lessonOf({{"start_time", "09:00"}}),
                                                   lessonOf({{"start_time", QJsonValue()}})}))
        starts << l.value("start_time").toString();
    // A null start time reads as an empty string, which sorts ahead of "09:00". The lessons were
    // passed in as 18:30, 09:00 and none, so the order seen here comes from the sort.
    EXPECT_EQ(starts, (QStringList{QString(), "09:00", "18:30"}));

    // The server's English detail is the lookup key and the Italian text is what the member reads.
    // A detail that is not known and a missing one share the general refusal, so raw server text
    // does not reach the screen.
    const struct {
        std::optional<QString> detail;
        const char* shown;
    } refusals[] = {{QStringLiteral("Already enrolled in this lesson"), "Sei già prenotato a questa lezione"},
                    {QStringLiteral("Already on waitlist for this lesson"), "Sei già in lista d'attesa"},
                    {QStringLiteral("Class is full and waitlist is disabled"), "Classe piena e lista d'attesa non disponibile"},
                    {QStringLiteral("Lesson already started"), "Impossibile prenotare questa lezione"},
                    {std::nullopt, "Impossibile prenotare questa lezione"}};
    for (const auto& r : refusals) EXPECT_EQ(cb::friendlyEnrollError(r.detail), QString::fromUtf8(r.shown));
}

}  // namespace
