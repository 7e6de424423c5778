// The calendar kit every agenda draws with: the overlap columns of a day,
// the time and colour helpers, the week grid's geometry and taps, its edit
// layer driven by real mouse events, the selection band, the month grid's
// weeks and dots, the toolbar's rows and the pills' layouts.

#include "config/course_colors.h"
#include "core/clock.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/calendar/agenda_blocks.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/calendar/calendar_kpi_strip.h"
#include "widgets/calendar/calendar_toolbar.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/calendar/week_lesson_pill.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Builds a placed event for the tests. The id doubles as the title, so a test can search for the
// spoken name of a pill by its id, and ids must differ within one list because the lookups go by
// id. Minutes are taken as given, without any check, which lets a test pass times outside the day.
CalendarPlacedEvent ev(const QString& id, int start, int end, const QDate& day = QDate(2026, 3, 2)) {
    CalendarPlacedEvent e;
    e.id = id;
    e.date = day;
    e.title = id;
    e.color = QColor(0x60, 0xA5, 0xFA);
    e.startMinute = start;
    e.endMinute = end;
    return e;
}

// Minutes since midnight, so h(9, 30) is 570. Nothing is clamped: h(25) gives 1500, and the
// geometry test needs exactly such a value past the end of the day.
constexpr int h(int hours, int minutes = 0) { return hours * 60 + minutes; }

// Each expected pair is the event's column, counted from 0, and the number of columns its group
// shares. Two pairs with the same second number are drawn equally wide.
TEST(CalendarOverlap, ColumnsOfADay) {
    struct Case {
        const char* name;
        QList<CalendarPlacedEvent> events;
        // Compared with the events index by index, so both lists must have the same length.
        QList<OverlapColumn> expected;  // in input order
    };
    // In the first case b (09:30–11:00) overlaps a, so it takes column 1. c starts at 10:00 as a
    // ends and takes column 0 again, and d starts at 11:00, when all others have ended, so it
    // opens a group of its own with one column. In the last case b never meets c or d, yet its
    // width is a third: a joins all four into one group, and d needs a third column while a and c
    // are running.
    const QList<Case> cases{
        {"the documented example",
         {ev("a", h(9), h(10)), ev("b", h(9, 30), h(11)), ev("c", h(10), h(10, 30)), ev("d", h(11), h(12))},
         {{0, 2}, {1, 2}, {0, 2}, {0, 1}}},
        {"identical events side by side in input order", {ev("x", h(9), h(10)), ev("y", h(9), h(10)), ev("z", h(9), h(10))},
         {{0, 3}, {1, 3}, {2, 3}}},
        {"an event starting when another ends reuses its column", {ev("a", h(9), h(10)), ev("b", h(10), h(11))}, {{0, 1}, {0, 1}}},
        {"equal starts: the longer first", {ev("short", h(9), h(9, 30)), ev("long", h(9), h(11))}, {{1, 2}, {0, 2}}},
        {"a later overlap widens the whole group", {ev("a", h(8), h(12)), ev("b", h(8, 30), h(9)), ev("c", h(9, 15), h(9, 45)),
                                                     ev("d", h(9, 20), h(10))},
         {{0, 3}, {1, 3}, {1, 3}, {2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is keyed by id and has no order of its own, so the loop below goes through
        // the input again. An id missing from the hash would give a default column instead of an
        // error.
        const QHash<QString, OverlapColumn> columns = layoutOverlapColumns(c.events);
        for (int i = 0; i < c.events.size(); ++i) EXPECT_EQ(columns.value(c.events.at(i).id), c.expected.at(i)) << i;
    }
}

TEST(CalendarHelpers, TimesTextsAndColours) {
    struct Hhmm {
        int minutes;
        const char* text;
    };
    // Minutes below 0 are held at 00:00 and minutes above 1440 at 24:00. 1440 itself stays 24:00
    // and does not wrap to 00:00, so an event that ends at midnight reads as ending after it
    // starts.
    for (const Hhmm& c : {Hhmm{-5, "00:00"}, {1500, "24:00"}, {605, "10:05"}, {1440, "24:00"}, {0, "00:00"}})
        EXPECT_EQ(agendaHhmm(c.minutes), QString::fromLatin1(c.text)) << c.minutes;

    struct Minutes {
        std::optional<QString> text;
        int minutes;
    };
    // The reader is lenient: hours times 60 plus minutes, with an unreadable part counting as 0.
    // Minutes above 59 are not cut, so "7:75" is 420 + 75 = 495. Spaces around the parts are
    // ignored, a third part such as seconds is dropped, and a lone number is an hour.
    for (const Minutes& c : {Minutes{std::nullopt, 0}, {QStringLiteral("08"), 480}, {QStringLiteral("9"), 540},
                             {QStringLiteral("10:xx"), 600}, {QStringLiteral("7:75"), 495}, {QStringLiteral(""), 0},
                             {QStringLiteral(" 8 : 30 "), 510}, {QStringLiteral("10:30:15"), 630}, {QStringLiteral(":45"), 45}})
        EXPECT_EQ(agendaMinutes(c.text), c.minutes) << c.text.value_or(QStringLiteral("<none>")).toStdString();

    // Texts of hours and minutes, including what a backend should never send.
    struct FromHhmm {
        const char* start;
        const char* end;
        int startMinute;
        int endMinute;
    };
    // Stricter than agendaMinutes: "9" without a colon counts as 0 here, not as 540. Hours are
    // held to 0–23 and minutes to 0–59, so "25:00" becomes 23:00 (1380) and "08:99" becomes 08:59
    // (539). An end that is not after the start becomes start plus 30, as in 10:00–09:00 giving
    // 600 and 630, and the event starting at 23:45 stops at 1439, not at 1455.
    for (const FromHhmm& c : {FromHhmm{"10:00", "09:00", 600, 630}, {"23:45", "", 1425, 1439}, {"9", "10:00", 0, 600},
                              {"25:00", "26:30", 1380, 1410}, {"-1:00", "00:30", 0, 30}, {"", "", 0, 30},
                              {"18:30", "19:20", 1110, 1160}, {"ab:cd", "08:99", 0, 539}}) {
        const CalendarPlacedEvent e = CalendarPlacedEvent::fromHhmm("x", QDate(2026, 3, 2), "t", std::nullopt, Qt::red, {},
                                                                    QString::fromLatin1(c.start), QString::fromLatin1(c.end));
        EXPECT_EQ(e.startMinute, c.startMinute) << c.start << "-" << c.end;
        EXPECT_EQ(e.endMinute, c.endMinute) << c.start << "-" << c.end;
    }

    struct Placed {
        QJsonObject entry;
        int start;
        int end;
    };
    // The id is a number in the JSON, while the placed event carries it as the text "7".
    const QJsonObject base{{"id", 7}, {"date", "2025-03-04"}, {"title", "Riunione"}};
    // Works on a copy of base, so cases do not affect each other. Inserting a key that base
    // already has replaces its value, which is how the date cases below change the day.
    auto with = [&base](std::initializer_list<std::pair<const char*, QJsonValue>> more) {
        QJsonObject o = base;
        for (const auto& [k, v] : more) o.insert(QString::fromLatin1(k), v);
        return o;
    };
    // This path has other limits than fromHhmm: an event lasts at least 15 minutes and may end at
    // 1440. 10:00–10:05 therefore ends at 615, and so does an entry without an end. For
    // 23:50–23:55 the minimum would reach 1445, so the end is held at 1440 and the event keeps
    // just 10 minutes.
    for (const Placed& c : {Placed{with({{"start_time", "10:00"}, {"end_time", "10:05"}}), 600, 615},
                            Placed{with({{"start_time", "10:00"}}), 600, 615},
                            Placed{with({{"start_time", "10:00"}, {"end_time", "25:00"}}), 600, 1440},
                            Placed{with({{"start_time", "23:50"}, {"end_time", "23:55"}}), 1430, 1440}}) {
        const CalendarPlacedEvent e = agendaPlacedEvent(c.entry);
        EXPECT_EQ(e.startMinute, c.start);
        EXPECT_EQ(e.endMinute, c.end);
        EXPECT_EQ(e.id, QStringLiteral("7"));
        EXPECT_EQ(e.date, QDate(2025, 3, 4));
        // The whole entry travels with the event, so code that receives the event in a tap can
        // still read fields that have no member of their own.
        EXPECT_EQ(e.data, c.entry);
    }
    // The day: the first ten characters as an ISO date.
    struct Day {
        const char* text;
        QDate day;
    };
    // Slashes are accepted as separators, but the digits must fill their places: "25-3-4" and
    // "2025-3-04x" give no date. February 30 and the year 0 do not exist for QDate either. Every
    // failure is the null QDate, never a neighbouring day.
    for (const Day& c : {Day{"2025-03-04T10:00:00", QDate(2025, 3, 4)}, {"2025/03/04", QDate(2025, 3, 4)}, {"2025-02-30", QDate()},
                         {"0000-01-01", QDate()}, {"25-3-4", QDate()}, {"", QDate()}, {"2025-3-04x", QDate()}})
        EXPECT_EQ(agendaPlacedEvent(with({{"date", c.text}})).date, c.day) << c.text;
    // A colour and a title passed by the caller win over the entry: base says "Riunione", yet the
    // event is called "Corso". The subtitle still comes from the entry, and the fill ratio stays
    // unset.
    const CalendarPlacedEvent labelled = agendaPlacedEvent(with({{"subtitle", "Sala 2"}}), QColor(Qt::green), QStringLiteral("Corso"));
    EXPECT_EQ(labelled.title, QStringLiteral("Corso"));
    EXPECT_EQ(labelled.subtitle, std::optional<QString>(QStringLiteral("Sala 2")));
    EXPECT_EQ(labelled.color, QColor(Qt::green));
    EXPECT_FALSE(labelled.fillRatio);

    struct Kind {
        QJsonObject entry;
        QRgb color;
    };
    // is_private counts as true just for a JSON boolean: the text "true" gets the same colour as a
    // missing field. An entry without a kind falls back to amber, and a lesson takes the colour of
    // its course type, where "Yoga" and "yoga" must agree. The alpha byte FF is part of the
    // comparison, so the colours must be opaque.
    for (const Kind& c : {Kind{{{"kind", "pt"}}, 0xFF60A5FA}, {{{"kind", "nutrition"}}, 0xFF4ADE80},
                          {{{"kind", "busy"}, {"is_private", true}}, 0xFF9CA3AF},
                          {{{"kind", "busy"}, {"is_private", false}}, 0xFFA78BFA}, {{{"kind", "busy"}}, 0xFFA78BFA},
                          {{{"kind", "busy"}, {"is_private", "true"}}, 0xFFA78BFA}, {{}, 0xFFFBBF24},
                          {{{"kind", "lesson"}, {"course_type", "Yoga"}}, colorForCourseType(QStringLiteral("yoga")).rgba()}})
        EXPECT_EQ(agendaKindColor(c.entry).rgba(), c.color) << QJsonDocument(c.entry).toJson().toStdString();

    // The expected texts are Italian, and fromUtf8 is needed for the accented letter, which a
    // Latin-1 reading of the source bytes would break. The short date has no leading zeros.
    EXPECT_EQ(agendaDayLabel(QDate(2025, 3, 4)), QString::fromUtf8("Martedì 4 Mar"));
    EXPECT_EQ(agendaShortDate(QDate(2025, 3, 4)), QStringLiteral("4/3/2025"));
    EXPECT_EQ(courseTypeLabel(QStringLiteral("stretching")), QStringLiteral("Stretch"));
    // A type without a label of its own is shown as it came, so a new course type still has a
    // text.
    EXPECT_EQ(courseTypeLabel(QStringLiteral("boxe")), QStringLiteral("boxe"));
}

TEST(CalendarHelpers, GoogleCalendarLinkEncodesEveryValue) {
    // The title and the subtitle hold "&", "#" and "/" on purpose. Unencoded, "&" would end the
    // text parameter after "Yoga " and "#" would turn the rest of the link into a fragment.
    const QUrl url = googleCalendarEventUrl(QJsonObject{{"title", "Yoga & relax #1"}, {"date", "2025-03-04"},
                                                        {"start_time", "09:30"}, {"end_time", "10:30"},
                                                        {"subtitle", "Sala 2 / piano terra"}});
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.path(), QStringLiteral("/calendar/render"));
    const QUrlQuery query(url);
    // Fully decoded items compare with the plain texts. They keep the order of the link, so the
    // checks below fix the order of the parameters as well as their values.
    const auto items = query.queryItems(QUrl::FullyDecoded);
    // An assertion, because at(0) to at(3) below must not read past a shorter list.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(0), qMakePair(QStringLiteral("action"), QStringLiteral("TEMPLATE")));
    EXPECT_EQ(items.at(1), qMakePair(QStringLiteral("text"), QStringLiteral("Yoga & relax #1")));
    // Date and time lose their separators and gain seconds: 2025-03-04 and 09:30 become
    // 20250304T093000. No "Z" follows, so the time is not marked as UTC and stays the hour the
    // agenda shows.
    EXPECT_EQ(items.at(2), qMakePair(QStringLiteral("dates"), QStringLiteral("20250304T093000/20250304T103000")));
    EXPECT_EQ(items.at(3), qMakePair(QStringLiteral("details"), QStringLiteral("Sala 2 / piano terra")));
    // The raw query never carries a bare "&" or "#" of a value.
    EXPECT_FALSE(url.toString(QUrl::FullyEncoded).contains(QStringLiteral("relax #1")));
    // QJsonValue() is JSON null, so the two rounds cover a null subtitle and an empty text. In
    // both the details parameter must be left out altogether, not sent without a value.
    for (const QJsonValue& subtitle : {QJsonValue(), QJsonValue(QString())}) {
        QJsonObject e{{"title", "Pilates"}, {"date", "2025-03-04"}, {"start_time", "09:30"}, {"end_time", "10:30"}};
        if (!subtitle.isUndefined()) e.insert("subtitle", subtitle);
        EXPECT_FALSE(QUrlQuery(googleCalendarEventUrl(e)).hasQueryItem(QStringLiteral("details")));
    }
}

// A shown week grid from 07:00 to 21:00 starting on a Monday.
class WeekGridTest : public ::testing::Test {
protected:
    // The virtual clock has to be in place before a test builds its grid, because the long press
    // of the grid is timed by the installed clock.
    void SetUp() override { core::Clock::setInstance(&clock); }
    void TearDown() override {
        // The grid goes first, while the clock is still installed, so nothing it does on
        // destruction can run against another clock. The instance is then cleared because the
        // clock is a member of the fixture and dies with it.
        grid.reset();
        core::Clock::setInstance(nullptr);
    }
    // The default width is 56 px for the hour axis plus seven days of 100 px, so a shift of one
    // day is exactly 100 px in the tests below. The week start and the hours of the passed config
    // are overwritten. A test that needs other hours has to build its own grid.
    WeekCalendarGrid* show(WeekGridConfig config, int width = 56 + 7 * 100) {
        config.weekStart = monday;
        config.startHour = 7;
        config.endHour = 21;
        // A second call in the same test destroys the previous grid, so pointers and rectangles
        // taken from it must not be used afterwards.
        grid = std::make_unique<WeekCalendarGrid>(std::move(config));
        grid->resize(width, int(grid->sizeHint().height()));
        grid->show();
        // An EXPECT, since the ASSERT macros of gtest return without a value and cannot be used in
        // a function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get(), testsupport::kWaitMs));
        return grid.get();
    }
    // A point in widget coordinates. The x of pointFor is treated as the middle of the day's
    // column: stepping back half a day reaches its left edge, and xInDay then goes from 0 at the
    // left to 1 at the right. The default of 0.5 lands in the middle again.
    QPoint at(const QDate& day, int minute, double xInDay = 0.5) const {
        const QPointF p = grid->pointFor(day, minute);
        const double d = grid->gridGeometry().dayWidth;
        return QPointF(p.x() - d / 2 + xInDay * d, p.y()).toPoint();
    }
    // Wednesday of the shown week at noon, so the current day lies inside the grid whatever day
    // the tests are run on.
    core::VirtualClock clock{QDateTime(QDate(2026, 3, 4), QTime(12, 0)).toMSecsSinceEpoch()};
    const QDate monday{2026, 3, 2};
    std::unique_ptr<WeekCalendarGrid> grid;
};

// The grid shows 14 hours of 56 px each, from 07:00 to 21:00, and each event breaks one of its
// limits except "hour", which serves as the plain measure.
TEST_F(WeekGridTest, GeometryClampsEveryBoxIntoTheGrid) {
    WeekGridConfig config;
    config.events = {ev("short", h(9), h(9, 5), monday), ev("early", h(5), h(8), monday.addDays(1)),
                     ev("late", h(20, 30), h(23), monday.addDays(2)), ev("bad", h(25), h(26), monday.addDays(3)),
                     ev("outside", h(9), h(10), monday.addDays(7)), ev("hour", h(10), h(11), monday.addDays(4))};
    show(config);
    const auto g = grid->gridGeometry();
    EXPECT_DOUBLE_EQ(g.dayWidth, 100);
    EXPECT_FALSE(g.scrollsSideways);
    const double top = g.headerHeight;
    const double bottom = top + 14 * 56;
    // At 56 px an hour, 5 minutes would be under 5 px. The minimum of 15 minutes gives 56 / 4 = 14
    // px.
    EXPECT_NEAR(grid->pillRect("short")->height(), 14, 0.01) << "a 5-minute lesson is drawn 15 minutes tall";
    EXPECT_NEAR(grid->pillRect("hour")->height(), 56, 0.01);
    EXPECT_NEAR(grid->pillRect("hour")->width(), 92, 0.01) << "4 px on each side of the column";
    EXPECT_NEAR(grid->pillRect("early")->top(), top, 0.01) << "an event before the first hour starts at the top";
    // "late" runs two hours past the last row and "bad" lies wholly after midnight, at minutes
    // 1500 to 1560. Both still get a rectangle, held between the first and the last hour line.
    for (const char* id : {"late", "bad"}) {
        const QRectF r = *grid->pillRect(QString::fromLatin1(id));
        EXPECT_GE(r.top(), top - 0.01) << id;
        EXPECT_LE(r.bottom(), bottom + 0.01) << id << " never drawn below the grid";
    }
    EXPECT_FALSE(grid->pillRect("outside")) << "a day of another week is not drawn";

    // A narrow grid keeps days of 72 px and scrolls sideways.
    show(WeekGridConfig{}, 400);
    // 400 px less the 56 px axis leaves about 49 px a day, below the minimum of 72. Seven days of
    // 72 px plus the axis need 560 px, hence the sideways scroll.
    EXPECT_DOUBLE_EQ(grid->gridGeometry().dayWidth, 72);
    EXPECT_TRUE(grid->gridGeometry().scrollsSideways);
}

// Start and end are held to 0–24 before the rows are counted: -100000 to 20 gives 20 rows and 8 to
// 100020 gives 24 - 8 = 16. Hours that leave nothing, such as 30 to 40 or 12 to 5, still give one
// row, so the height of the grid never falls to zero.
TEST_F(WeekGridTest, HoursOutsideTheDayGiveAtMostADayOfRows) {
    struct Case {
        int startHour;
        int endHour;
        int rows;
    } cases[] = {{-100000, 20, 20}, {8, 100020, 16}, {30, 40, 1}, {12, 5, 1}, {0, 24, 24}, {7, 21, 14}};
    for (const Case& c : cases) {
        WeekGridConfig config;
        config.weekStart = monday;
        config.startHour = c.startHour;
        config.endHour = c.endHour;
        // Built directly, because show() would replace the hours under test with 7 and 21. The
        // geometry follows from the size alone, so the widget need not be visible.
        WeekCalendarGrid shown(config);
        shown.resize(56 + 7 * 100, int(shown.sizeHint().height()));
        EXPECT_DOUBLE_EQ(shown.gridGeometry().contentHeight, c.rows * 56.0) << c.startHour << "–" << c.endHour;
    }
}

TEST_F(WeekGridTest, ViewportDecidesWhetherTheAxesArePinned) {
    struct Case {
        std::optional<double> viewport;
        bool pinned;
    };
    // The hours take 14 * 56 = 784 px. A viewport of 2000 px holds them all, so there is nothing
    // to scroll and nothing to pin. 400 px is less than the content and pins the axes, while 50 px
    // is too little for a pinned layout and is treated like no viewport.
    for (const Case& c : {Case{std::nullopt, false}, {50.0, false}, {400.0, true}, {2000.0, false}}) {
        WeekGridConfig config;
        config.viewportHeight = c.viewport;
        show(config);
        // The -1 stands for "no viewport" in the failure message and is never passed to the grid.
        EXPECT_EQ(grid->gridGeometry().pinned, c.pinned) << c.viewport.value_or(-1);
    }
    WeekGridConfig config;
    config.viewportHeight = 300.0;
    config.events = {ev("evening", h(19), h(20), monday)};
    show(config);
    // 19:00 is 12 * 56 = 672 px below the first hour, far outside a viewport of 300 px. pillRect
    // answers for pills that are scrolled out of sight too, in coordinates that follow the offset.
    const double before = grid->pillRect("evening")->top();
    grid->setVerticalOffset(200);
    EXPECT_NEAR(grid->pillRect("evening")->top(), before - 200, 0.01) << "the body scrolls under the pinned header";
}

TEST_F(WeekGridTest, TapsOnFreeSpaceAndOnPills) {
    std::optional<std::pair<QDate, int>> empty;
    QStringList tapped;
    WeekGridConfig config;
    config.events = {ev("pilates", h(9), h(10), monday.addDays(2))};
    config.onEmptyTap = [&](const QDate& day, int minute) { empty = std::make_pair(day, minute); };
    config.eventView.onTap = [&](const CalendarPlacedEvent& e) { tapped.append(e.id); };
    show(config);
    // The point for 07:00 lies on the border with the header, so the click goes 10 px lower,
    // inside the first row. 10 px of 56 are 10.7 minutes, rounded to 11: 420 + 11 = 431. A tap
    // reports the plain minute and leaves any rounding to 15 to its receiver.
    QTest::mouseClick(grid.get(), Qt::LeftButton, Qt::NoModifier, at(monday.addDays(1), h(7)) + QPoint(0, 10));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->first, monday.addDays(1));
    EXPECT_EQ(empty->second, 431) << "10 px below 07:00 is 07:11";
    QTest::mouseClick(grid.get(), Qt::LeftButton, Qt::NoModifier, grid->pillRect("pilates")->center().toPoint());
    EXPECT_EQ(tapped, QStringList{"pilates"});
    EXPECT_EQ(empty->second, 431) << "a tap on a pill is not a tap on free space";
}

// The week grid paints its pills and hours itself, so a screen reader knows them through the
// accessible children tested here. Their names are matched as whole texts: changing the wording,
// the order of the parts or the dash breaks these checks.
TEST_F(WeekGridTest, ScreenReadersFindPillsAndHourCellsByNameAndPressThem) {
    std::optional<std::pair<QDate, int>> empty;
    QStringList tapped;
    WeekGridConfig config;
    CalendarPlacedEvent pilates = ev("pilates", h(9), h(10, 30), monday.addDays(2));
    pilates.title = QStringLiteral("Elena Marino");
    pilates.subtitle = QStringLiteral("€ 40");
    config.events = {pilates, ev("Studio", h(14), h(16), monday.addDays(3))};
    config.onEmptyTap = [&](const QDate& day, int minute) { empty = std::make_pair(day, minute); };
    config.eventView.onTap = [&](const CalendarPlacedEvent& e) { tapped.append(e.id); };
    // Lower than the 784 px of hours, so some rows are out of view, which the off-screen checks
    // further down need.
    config.viewportHeight = 300.0;
    show(config);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid.get());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->role(), QAccessible::Table);
    // Searches the children anew on each call, so it also finds the right items after the grid has
    // been given new events. It returns null if no child has exactly that name.
    const auto named = [&](const QString& name) -> QAccessibleInterface* {
        for (int i = 0; i < table->childCount(); ++i)
            if (QAccessibleInterface* c = table->child(i); c && c->text(QAccessible::Name) == name) return c;
        return nullptr;
    };
    // Hours that are scrolled out of view or lie under a pill count as well: 7 * 14 = 98.
    int cells = 0;
    for (int i = 0; i < table->childCount(); ++i) cells += table->child(i)->role() == QAccessible::Cell;
    EXPECT_EQ(cells, 7 * 14) << "an hour cell per day and hour of the grid";

    // Each row sets either tappedId or emptyTap. Both results are checked for each press, so a
    // pill that also reported free space, or a cell that also reported a pill, would fail.
    struct Case {
        const char* name;
        QAccessible::Role role;
        std::optional<QString> tappedId;
        std::optional<std::pair<QDate, int>> emptyTap;
    } cases[] = {
        {"Elena Marino, mercoledì 4 marzo, 09:00 – 10:30, € 40", QAccessible::Button, QStringLiteral("pilates"), {}},
        {"Studio, giovedì 5 marzo, 14:00 – 16:00", QAccessible::Button, QStringLiteral("Studio"), {}},
        {"lunedì 2 marzo, 07:00", QAccessible::Cell, {}, std::make_pair(monday, h(7))},
        {"mercoledì 4 marzo, 12:00", QAccessible::Cell, {}, std::make_pair(monday.addDays(2), h(12))},
        {"domenica 8 marzo, 20:00", QAccessible::Cell, {}, std::make_pair(monday.addDays(6), h(20))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so a result left by the previous press cannot pass for this one.
        tapped.clear();
        empty.reset();
        QAccessibleInterface* item = named(QString::fromUtf8(c.name));
        ASSERT_TRUE(item && item->isValid());
        EXPECT_EQ(item->role(), c.role);
        ASSERT_TRUE(item->actionInterface());
        // Pressing must reach the same callbacks as a mouse click. A cell has no point inside it
        // to report, so it gives the full hour: 12:00 gives 720.
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        if (c.tappedId) EXPECT_EQ(tapped, QStringList{*c.tappedId});
        else EXPECT_TRUE(tapped.isEmpty());
        EXPECT_EQ(empty, c.emptyTap);
    }

    // The pill's place is where it is drawn; an hour scrolled out of the body is off screen.
    QAccessibleInterface* elena = named(QString::fromUtf8("Elena Marino, mercoledì 4 marzo, 09:00 – 10:30, € 40"));
    // toAlignedRect rounds outwards to whole pixels, so the accessible rectangle covers the whole
    // painted pill. It is given in screen coordinates, as Qt expects, hence mapToGlobal.
    const QRect pill = grid->pillRect("pilates")->toAlignedRect();
    EXPECT_EQ(elena->rect(), QRect(grid->mapToGlobal(pill.topLeft()), pill.size()));
    EXPECT_FALSE(named(QString::fromUtf8("lunedì 2 marzo, 07:00"))->state().offscreen);
    // 20:00 begins 13 * 56 = 728 px below the first hour, beyond the 300 px of the viewport. The
    // cell stays in the table and is marked off screen instead of being removed.
    EXPECT_TRUE(named(QString::fromUtf8("lunedì 2 marzo, 20:00"))->state().offscreen);
    // An offset of 784 px would push every row out of the body. That 20:00 becomes visible shows
    // that the offset is held at the end of the content.
    grid->setVerticalOffset(14 * 56);
    EXPECT_TRUE(named(QString::fromUtf8("lunedì 2 marzo, 07:00"))->state().offscreen);
    EXPECT_FALSE(named(QString::fromUtf8("lunedì 2 marzo, 20:00"))->state().offscreen);

    // New events: the pills read them; a grid nobody taps has no hour cells.
    WeekGridConfig next;
    // This config carries no callbacks. setConfig replaces the old one as a whole, so the earlier
    // tap handlers go with it.
    next.weekStart = monday;
    next.events = {ev("yoga", h(8), h(9), monday)};
    grid->setConfig(next);
    QStringList items;
    for (int i = 0; i < table->childCount(); ++i)
        if (const auto role = table->child(i)->role(); role == QAccessible::Button || role == QAccessible::Cell)
            items.append(table->child(i)->text(QAccessible::Name));
    EXPECT_EQ(items, QStringList{QString::fromUtf8("yoga, lunedì 2 marzo, 08:00 – 09:00")});
    // Looked up again after setConfig, since the items found before it belong to events that are
    // no longer shown.
    QAccessibleInterface* yoga = named(items.value(0));
    ASSERT_TRUE(yoga && yoga->actionInterface());
    EXPECT_TRUE(yoga->actionInterface()->actionNames().isEmpty()) << "a pill nobody can tap offers no press";
}

TEST_F(WeekGridTest, EditLayerMovesCopiesAndResizesWithTheMouse) {
    struct Report {
        QString kind;
        QDate day;
        int minute = 0;
    };
    // The callbacks append in the order of the calls. The size checks below therefore also prove
    // that one drag gives one report.
    QList<Report> reports;
    WeekGridConfig config;
    // "lesson" lasts 90 minutes and starts on the 15-minute raster. "odd" starts at 09:07, off the
    // raster, for the last part of the test.
    config.events = {ev("lesson", h(10), h(11, 30), monday.addDays(1)), ev("odd", h(9, 7), h(10, 7), monday.addDays(3))};
    config.onMove = [&](const CalendarPlacedEvent&, const QDate& d, int m) { reports.append({"move", d, m}); };
    config.onCopy = [&](const CalendarPlacedEvent&, const QDate& d, int m) { reports.append({"copy", d, m}); };
    // A resize keeps the day and the start, so it reports the new end alone and the day of the
    // report stays null.
    config.onResize = [&](const CalendarPlacedEvent&, int end) { reports.append({"resize", {}, end}); };
    show(config);
    // The small move of 3 px turns the press into a drag, so drag(p, p) is a drag that returns to
    // its origin and not a click. The modifier is given to the release alone: whether the drop is
    // a move or a copy is decided at that moment, not at the press.
    const auto drag = [this](const QPoint& from, const QPoint& to, Qt::KeyboardModifiers atDrop = Qt::NoModifier) {
        QTest::mousePress(grid.get(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(grid.get(), from + QPoint(0, 3));
        QTest::mouseMove(grid.get(), to);
        QTest::mouseRelease(grid.get(), Qt::LeftButton, atDrop, to);
    };
    // Used again for each drag below, even after a move has been reported. The grid reports a
    // change and does not apply it, so the pill stays on Tuesday at 10:00 until the owner passes
    // new events.
    const QPoint grab = grid->pillRect("lesson")->center().toPoint();

    // A grid that takes drops tells its hour cells to assistive technology (where a pill can go), none of them
    // pressable: nobody taps free space here.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid.get());
    ASSERT_TRUE(table);
    QAccessibleInterface* target = nullptr;
    int cells = 0;
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* c = table->child(i);
        if (!c || c->role() != QAccessible::Cell) continue;
        ++cells;
        EXPECT_TRUE(c->actionInterface() == nullptr || c->actionInterface()->actionNames().isEmpty()) << "a cell without a tap";
        if (c->text(QAccessible::Name) == QString::fromUtf8("mercoledì 4 marzo, 11:00")) target = c;
    }
    EXPECT_EQ(cells, 7 * 14) << "an hour cell per day and hour of the grid";
    ASSERT_TRUE(target);
    // The cell's rectangle is in screen coordinates. The point for 11:00 lies on the line between
    // two rows, so 10 px are added to be clearly inside the lower one.
    EXPECT_TRUE(target->rect().contains(grid->mapToGlobal(at(monday.addDays(2), h(11)) + QPoint(0, 10))))
        << "the cell is where Wednesday's 11:00 is drawn";

    // Back on its own place: nothing; with a modifier: a copy at that place.
    drag(grab, grab);
    EXPECT_TRUE(reports.isEmpty());
    // A move to the same place would change nothing and is dropped, but a copy to the same place
    // does create something, so it is reported.
    drag(grab, grab, Qt::ControlModifier);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.at(0).kind, QStringLiteral("copy"));
    EXPECT_EQ(reports.at(0).day, monday.addDays(1));
    EXPECT_EQ(reports.at(0).minute, h(10));

    // To Wednesday, one hour later: the ghost says where, snapped to 15 minutes.
    reports.clear();
    // 100 px to the right is one day. 62 px down are about 66 minutes, so the raw start would be
    // 11:06, which snaps to 11:00. The extra 6 px prove that there is snapping.
    const QPoint wednesday = grab + QPoint(100, 56 + 6);
    QTest::mousePress(grid.get(), Qt::LeftButton, Qt::NoModifier, grab);
    QTest::mouseMove(grid.get(), grab + QPoint(0, 3));
    QTest::mouseMove(grid.get(), wednesday);
    // The ghost exists while the button is held, so it is read between the last move and the
    // release. Its label keeps the length of 90 minutes: 11:00 to 12:30.
    ASSERT_TRUE(grid->ghost());
    EXPECT_EQ(grid->ghost()->label, QString::fromUtf8("Mer · 11:00–12:30"));
    EXPECT_EQ(grid->draggingId(), std::optional<QString>(QStringLiteral("lesson")));
    QTest::mouseRelease(grid.get(), Qt::LeftButton, Qt::NoModifier, wednesday);
    EXPECT_FALSE(grid->ghost());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.at(0).kind, QStringLiteral("move"));
    EXPECT_EQ(reports.at(0).day, monday.addDays(2));
    EXPECT_EQ(reports.at(0).minute, h(11));

    // Far right and far up: Sunday and the first hour.
    reports.clear();
    // The pointer leaves the widget far on both axes, and each axis is held on its own: the day at
    // the last column, the start at 07:00.
    drag(grab, grab + QPoint(2000, -2000));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.at(0).day, monday.addDays(6));
    EXPECT_EQ(reports.at(0).minute, h(7));
    // Far down: the end meets the last hour.
    reports.clear();
    drag(grab, grab + QPoint(0, 3000));
    ASSERT_EQ(reports.size(), 1);
    // The start is held so that the whole lesson still fits: 21:00 less 90 minutes is 19:30.
    // Holding the start alone at 21:00 would push the lesson out of the grid.
    EXPECT_EQ(reports.at(0).minute, h(21) - 90);

    // The bottom edge dragged above the start stops one snap step after it.
    reports.clear();
    const QRectF box = *grid->pillRect("lesson");
    // 3 px above the bottom lies in the strip that resizes. A press in the middle of the pill
    // moves it, as with grab above.
    const QPoint edge(int(box.center().x()), int(box.bottom() - 3));
    // 400 px up are more than seven hours, so the end would fall long before the start at 10:00.
    // It is held at 10:00 + 15 minutes, and a resize can never give an empty or reversed lesson.
    drag(edge, edge + QPoint(0, -400));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.at(0).kind, QStringLiteral("resize"));
    EXPECT_EQ(reports.at(0).minute, h(10, 15));

    // A start off the grid of 15 snaps on the first move; a press without a move reports nothing.
    reports.clear();
    const QPoint odd = grid->pillRect("odd")->center().toPoint();
    QTest::mousePress(grid.get(), Qt::LeftButton, Qt::NoModifier, odd);
    QTest::mouseRelease(grid.get(), Qt::LeftButton, Qt::NoModifier, odd);
    EXPECT_TRUE(reports.isEmpty());
    // The pointer returns to its origin, yet a move is reported, unlike with "lesson". 09:07 is
    // 547 minutes and the nearest step is 540, so the snapped start differs from the real one.
    drag(odd, odd);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.at(0).minute, h(9));
}

// A press can become a move without any movement of the pointer, so no mouseMove is sent here. The
// hold is measured by the virtual clock, and advancing it takes the place of waiting: 299 ms must
// do nothing and the next one must start the move.
TEST_F(WeekGridTest, LongPressStartsAMoveOnVirtualTime) {
    QList<int> moves;
    WeekGridConfig config;
    config.events = {ev("lesson", h(10), h(11), monday)};
    config.onMove = [&](const CalendarPlacedEvent&, const QDate&, int m) { moves.append(m); };
    show(config);
    const QPoint grab = grid->pillRect("lesson")->center().toPoint();
    QTest::mousePress(grid.get(), Qt::LeftButton, Qt::NoModifier, grab);
    clock.advance(299);
    EXPECT_FALSE(grid->ghost());
    clock.advance(1);
    ASSERT_TRUE(grid->ghost()) << "300 ms of pressing begins the move";
    // The lesson starts on a full hour, so snapping leaves its place unchanged and the drop has
    // nothing to report.
    QTest::mouseRelease(grid.get(), Qt::LeftButton, Qt::NoModifier, grab);
    EXPECT_TRUE(moves.isEmpty()) << "and released in place it reports nothing";
}

// The callback receives the cells as a set of keys and a flag: false for a band, true for a single
// click, which adds to what is already selected.
TEST_F(WeekGridTest, RightButtonBandSelectsCellsAndClicksOpenTheMenu) {
    QList<std::pair<QSet<QString>, bool>> selections;
    WeekGridConfig config;
    config.onCellsSelected = [&](const QSet<QString>& cells, bool additive) { selections.append({cells, additive}); };
    show(config);
    // From Monday 09:00 to Tuesday, ending exactly on the 11:00 line.
    const QPoint from = at(monday, h(9), 0.5);
    // The lower end lies exactly on the line where the 11:00 row begins. A band that merely
    // touches a row does not take it, so the hours are 9 and 10, on both days.
    const QPoint to = at(monday.addDays(1), h(11), 0.5);
    QTest::mousePress(grid.get(), Qt::RightButton, Qt::NoModifier, from);
    QTest::mouseMove(grid.get(), to);
    QTest::mouseRelease(grid.get(), Qt::RightButton, Qt::NoModifier, to);
    ASSERT_EQ(selections.size(), 1);
    // A key is the ISO date, a bar and the hour without a leading zero. Code that builds keys by
    // hand must write "|9", not "|09".
    const QSet<QString> expected{"2026-03-02|9", "2026-03-02|10", "2026-03-03|9", "2026-03-03|10"};
    EXPECT_EQ(selections.at(0).first, expected);
    EXPECT_FALSE(selections.at(0).second);
    // A click selects the cell under it, additively.
    QTest::mouseClick(grid.get(), Qt::RightButton, Qt::NoModifier, at(monday.addDays(4), h(15, 30)));
    ASSERT_EQ(selections.size(), 2);
    EXPECT_EQ(selections.at(1).first, QSet<QString>{"2026-03-06|15"});
    EXPECT_TRUE(selections.at(1).second);
    // A left drag never starts a band.
    QTest::mousePress(grid.get(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(grid.get(), to);
    QTest::mouseRelease(grid.get(), Qt::LeftButton, Qt::NoModifier, to);
    // Still the two selections from before: the same path that made a band with the right button
    // gives nothing with the left.
    EXPECT_EQ(selections.size(), 2);
    EXPECT_EQ(WeekCalendarGrid::cellKey(QDate(2025, 3, 7), 9), QStringLiteral("2025-03-07|9"));
}

TEST(MonthGrid, WeeksDotsAndTaps) {
    // Fixes today as 18 March 2026, a day of the month shown, for the check of the today mark
    // below.
    core::VirtualClock clock(QDateTime(QDate(2026, 3, 18), QTime(9, 0)).toMSecsSinceEpoch());
    core::Clock::setInstance(&clock);
    struct Case {
        QDate month;
        QDate first;
        int days;
    };
    // Weeks start on Monday and are shown whole, and there are at least five. February 2027 starts
    // on a Monday and fills exactly four weeks, yet gets 35 days. March 2026 starts on a Sunday: 6
    // days before it plus its 31 make 37, so six weeks are needed. The day within the passed month
    // does not matter.
    for (const Case& c : {Case{QDate(2027, 2, 10), QDate(2027, 2, 1), 35}, {QDate(2026, 3, 31), QDate(2026, 2, 23), 42},
                          {QDate(2026, 6, 1), QDate(2026, 6, 1), 35}, {QDate(2026, 8, 1), QDate(2026, 7, 27), 42}}) {
        const QList<QDate> days = MonthCalendarGrid::gridDays(c.month);
        EXPECT_EQ(days.size(), c.days) << c.month.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(days.first(), c.first);
        EXPECT_EQ(days.first().dayOfWeek(), 1);
    }
    // March 2026 is shown from 23 February to 5 April. "next" on 2 April is inside that range
    // though outside the month, while "far" on 20 May lies beyond the last cell.
    QList<CalendarCellEvent> entries;
    for (int i = 0; i < 15; ++i) entries.append({QString::number(i), QDate(2026, 3, 12), Qt::red});
    entries.append({"next", QDate(2026, 4, 2), Qt::blue});
    entries.append({"far", QDate(2026, 5, 20), Qt::blue});
    QList<QDate> taps;
    MonthCalendarGrid grid(QDate(2026, 3, 5), entries, [&](const QDate& d) { taps.append(d); });
    grid.resize(900, grid.heightForWidth(900));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid, testsupport::kWaitMs));
    EXPECT_FALSE(grid.isCompact());
    auto busy = grid.dayContent(QDate(2026, 3, 12));
    EXPECT_EQ(busy.count, 15);
    // A wide cell shows up to 12 dots and counts the rest in overflow: 15 - 12 = 3. count stays
    // the full number in any layout.
    EXPECT_EQ(busy.dots, 12);
    EXPECT_EQ(busy.overflow, 3);
    EXPECT_FALSE(grid.dayContent(QDate(2026, 4, 2)).inMonth);
    EXPECT_EQ(grid.dayContent(QDate(2026, 4, 2)).count, 1);
    EXPECT_TRUE(grid.dayContent(QDate(2026, 3, 18)).today);
    EXPECT_FALSE(grid.cellRect(QDate(2026, 5, 20))) << "a day outside the shown weeks has no cell";
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.cellRect(QDate(2026, 4, 2))->center().toPoint());
    EXPECT_EQ(taps, QList<QDate>{QDate(2026, 4, 2)}) << "a day of the next month still answers";
    // Narrowing the same widget must switch its layout without new entries. The compact cell shows
    // 6 dots, so the overflow grows to 15 - 6 = 9.
    grid.resize(600, grid.heightForWidth(600));
    EXPECT_TRUE(grid.isCompact());
    busy = grid.dayContent(QDate(2026, 3, 12));
    EXPECT_EQ(busy.dots, 6);
    EXPECT_EQ(busy.overflow, 9);
    core::Clock::setInstance(nullptr);
}

// A screen reader finds the month's days as cells of a table, in the order
// shown, each said in words with its entries, placed where it is painted;
// a press hands the day to the agenda as a tap does; new entries are told.
TEST(MonthGridAccessible, ScreenReadersFindEachDaySaidInWordsAndPressIt) {
    core::VirtualClock clock(QDateTime(QDate(2026, 3, 18), QTime(9, 0)).toMSecsSinceEpoch());
    core::Clock::setInstance(&clock);
    QList<CalendarCellEvent> entries{{"a", QDate(2026, 3, 12), Qt::red}, {"b", QDate(2026, 3, 12), Qt::red}, {"c", QDate(2026, 3, 2), Qt::blue}};
    QList<QDate> taps;
    MonthCalendarGrid grid(QDate(2026, 3, 5), entries, [&](const QDate& d) { taps.append(d); });
    grid.resize(900, grid.heightForWidth(900));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid, testsupport::kWaitMs));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->role(), QAccessible::Table);
    const QList<QDate> days = MonthCalendarGrid::gridDays(QDate(2026, 3, 5));
    // One child per day, in the order of gridDays. The checks below rely on it, as they use the
    // index of a day in that list as the index of its cell.
    ASSERT_EQ(table->childCount(), days.size());
    struct Case {
        QDate day;
        const char* name;
    };
    // The name puts today's mark right after the date and the note for a day outside the month at
    // the end. One entry takes the singular "impegno", and a day without entries is said to have
    // none instead of staying silent.
    for (const Case& c : {Case{QDate(2026, 3, 12), "giovedì 12 marzo 2026, 2 impegni"},
                          Case{QDate(2026, 3, 2), "lunedì 2 marzo 2026, 1 impegno"},
                          Case{QDate(2026, 3, 18), "mercoledì 18 marzo 2026, oggi, nessun impegno"},
                          Case{QDate(2026, 4, 1), "mercoledì 1 aprile 2026, nessun impegno, fuori dal mese"}}) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        QAccessibleInterface* cell = table->child(int(days.indexOf(c.day)));
        ASSERT_TRUE(cell && cell->isValid());
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(cell->rect(), QRect(grid.mapToGlobal(grid.cellRect(c.day)->toAlignedRect().topLeft()), grid.cellRect(c.day)->toAlignedRect().size()));
        // The way back from a screen position must give the very same interface object, not just
        // an equal one, since pointers are compared.
        EXPECT_EQ(table->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
        ASSERT_TRUE(cell->actionInterface());
        cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(taps.last(), c.day);
    }
    // One tap for each of the four presses. Checking the last tap alone would miss a press that
    // reports twice.
    EXPECT_EQ(taps.size(), 4);
    // New entries: the cells read them.
    grid.setEntries({{"d", QDate(2026, 3, 18), Qt::green}});
    EXPECT_EQ(table->child(int(days.indexOf(QDate(2026, 3, 18))))->text(QAccessible::Name),
              QString::fromUtf8("mercoledì 18 marzo 2026, oggi, 1 impegno"));
    EXPECT_EQ(table->child(int(days.indexOf(QDate(2026, 3, 12))))->text(QAccessible::Name),
              QString::fromUtf8("giovedì 12 marzo 2026, nessun impegno"));
    // A grid nobody can tap offers no press.
    grid.setOnDayTap({});
    // An empty callback takes away the press but not the cell: the action interface is still
    // there, with no action names to offer.
    EXPECT_TRUE(table->child(0)->actionInterface()->actionNames().isEmpty());
    core::Clock::setInstance(nullptr);
}

TEST(CalendarToolbar, RowsByWidthAndTheViewSwitch) {
    QList<CalendarView> chosen;
    CalendarToolbarConfig config;
    config.view = CalendarView::week;
    config.periodLabel = QStringLiteral("2 – 8 Mar 2026");
    config.onViewChanged = [&](CalendarView v) { chosen.append(v); };
    CalendarToolbar toolbar(config, new QWidget(), nullptr);
    toolbar.show();
    struct Case {
        int width;
        bool twoRows;
        bool wide;
    };
    // Each pair sits on both sides of a limit: below 820 px the toolbar needs two rows, and from
    // 1000 px the navigator is wide. Between them it has one row and the narrow navigator.
    for (const Case& c : {Case{819, true, false}, {820, false, false}, {999, false, false}, {1000, false, true}}) {
        toolbar.resize(c.width, toolbar.heightForWidth(c.width));
        EXPECT_EQ(toolbar.isTwoRows(), c.twoRows) << c.width;
        EXPECT_EQ(toolbar.isWideNavigator(), c.wide) << c.width;
    }
    // The buttons are found by their object names, so renaming them breaks this test although
    // nothing visible changes.
    auto* week = toolbar.findChild<KitPressable*>(QStringLiteral("calendarWeekButton"));
    auto* month = toolbar.findChild<KitPressable*>(QStringLiteral("calendarMonthButton"));
    ASSERT_TRUE(week && month);
    EXPECT_EQ(week->toolTip(), QStringLiteral("Settimana"));
    EXPECT_EQ(month->toolTip(), QStringLiteral("Mese"));
    // The toolbar was built with the week view, so this activates the segment that is already
    // chosen. The toolbar passes it on and leaves it to the receiver to ignore a repeated choice.
    week->activate();
    month->activate();
    EXPECT_EQ(chosen, (QList<CalendarView>{CalendarView::week, CalendarView::month}))
        << "the segment of the view shown still reports";
}

TEST(CalendarKpiStrip, InlineOnlyOnWideWindowsAndWhenItFits) {
    const QList<CalendarKpiCell> cells{{"Corsi totali", "Corsi", "12", Qt::red},
                                       {"Sessioni sett.", "Sessioni", "31", Qt::blue},
                                       {"Partecipanti sett.", "Partec.", "412", Qt::green},
                                       {"Riempimento", "Riemp.", "78%", Qt::yellow}};
    // The widths depend on the font of the machine, so they are measured and the cases are set
    // around them instead of using fixed pixels.
    const int full = CalendarKpiStrip::naturalWidth(cells, false);
    const int shortened = CalendarKpiStrip::naturalWidth(cells, true);
    // The cases below need the short labels to be narrower. At full - 1 the long form misses by
    // one pixel and the short one must still fit.
    ASSERT_LT(shortened, full);
    QWidget window;
    auto* strip = new CalendarKpiStrip(cells, 900, &window);
    window.show();
    struct Case {
        int window;
        int strip;
        CalendarKpiStrip::Form form;
    };
    // Two conditions apply. The window of 899 px is one below the 900 passed to the constructor,
    // so the strip uses tiles. In a window of 1200 px its own width decides: the full labels if
    // they fit, then the short ones, and tiles once even those are one pixel too wide.
    for (const Case& c : {Case{899, 890, CalendarKpiStrip::Form::tiles}, {1200, full, CalendarKpiStrip::Form::inlineFull},
                          {1200, full - 1, CalendarKpiStrip::Form::inlineShort},
                          {1200, shortened - 1, CalendarKpiStrip::Form::tiles}}) {
        // The window gets its size before the strip, because the form depends on both and the
        // strip must find the new window width when its own geometry changes.
        window.resize(c.window, 200);
        strip->setGeometry(0, 0, c.strip, 60);
        EXPECT_EQ(strip->form(), c.form) << c.window << " / " << c.strip;
    }
}

TEST(CalendarPills, WhatFitsInABox) {
    CalendarPlacedEvent e = ev("l", h(9), h(10));
    e.fillRatio = 0.5;
    // 24 px high with a fill ratio and no subtitle: the compact title and the bar only.
    WeekLessonPill::Layout l = WeekLessonPill::layout(e, QSizeF(120, 24), {});
    EXPECT_TRUE(l.compact);
    EXPECT_TRUE(l.showBar);
    EXPECT_FALSE(l.showTime);
    EXPECT_FALSE(l.showTrainer);
    // Room for everything: trainer, time, bar, and the subtitle beside the bar.
    e.subtitle = QStringLiteral("9/14");
    // The braces hold the trainer's name and then the status. Without a status there is no badge.
    l = WeekLessonPill::layout(e, QSizeF(120, 70), {QStringLiteral("Chiara Galli"), std::nullopt});
    EXPECT_FALSE(l.compact);
    EXPECT_TRUE(l.showTrainer);
    EXPECT_TRUE(l.showTime);
    EXPECT_TRUE(l.showBar);
    EXPECT_TRUE(l.subtitleBesideBar);
    // Waiting for approval: the badge and the dim look.
    l = WeekLessonPill::layout(e, QSizeF(120, 56), {std::nullopt, QStringLiteral("pending")});
    EXPECT_TRUE(l.dim);
    EXPECT_EQ(l.badge, std::optional<QString>(QStringLiteral("Da approvare")));
    EXPECT_TRUE(l.showBadge);
    // The status is a code and the badge its Italian label: "rejected" takes the same path as
    // "pending" and gets a different text.
    EXPECT_EQ(WeekLessonPill::layout(e, QSizeF(120, 56), {std::nullopt, QStringLiteral("rejected")}).badge,
              std::optional<QString>(QStringLiteral("Rifiutato")));
    EXPECT_EQ(WeekLessonPill::timeWindow(ev("t", h(9, 30), h(10, 20))), QString::fromUtf8("09:30 – 10:20"));

    struct Agenda {
        double height;
        bool compact;
        bool time;
        bool subtitle;
    };
    CalendarPlacedEvent a = ev("a", h(9), h(10));
    a.subtitle = QStringLiteral("Sala 1");
    // The private flag is read from the entry carried in data, so an event without that entry
    // cannot be shown as private.
    a.data = QJsonObject{{"is_private", true}};
    // Details appear as the height grows. At 27 px the pill is compact, at 31 px it is not but has
    // no room for the time, which comes at 32 px, and the subtitle follows at 50 px. 31 and 49 are
    // the last heights before each step, so moving a limit by one pixel fails here.
    for (const Agenda& c : {Agenda{27, true, false, false}, {31, false, false, false}, {32, false, true, false},
                            {49, false, true, false}, {50, false, true, true}}) {
        const AgendaPill::Layout al = AgendaPill::layout(a, c.height);
        EXPECT_EQ(al.compact, c.compact) << c.height;
        EXPECT_EQ(al.showTime, c.time) << c.height;
        EXPECT_EQ(al.showSubtitle, c.subtitle) << c.height;
        // The private mark does not depend on the room: it holds at each height, the compact one
        // included.
        EXPECT_TRUE(al.isPrivate);
    }
}

TEST(AgendaEventRow, SecondaryLineAndLock) {
    AgendaEventRow both(QJsonObject{{"title", "Riunione"}, {"subtitle", "Sala pesi"}, {"is_private", true},
                                    {"start_time", "10:00"}, {"end_time", "11:00"}},
                        Qt::red, QStringLiteral("Impegno"));
    // The label passed to the row comes first, then the subtitle, joined by a middle dot.
    EXPECT_EQ(both.secondaryText(), QString::fromUtf8("Impegno · Sala pesi"));
    EXPECT_TRUE(both.isPrivate());
    AgendaEventRow none(QJsonObject{{"start_time", "10:00"}}, Qt::red);
    // With neither label nor subtitle the line is empty, without a lone separator. A missing title
    // likewise gives an empty text, not a placeholder.
    EXPECT_EQ(none.secondaryText(), QString());
    EXPECT_EQ(none.titleText(), QString());
}

}  // namespace
