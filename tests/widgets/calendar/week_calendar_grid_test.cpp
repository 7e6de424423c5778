// The week grid's first paint of texts it has never drawn: it lays out at
// most its share of new lines, the pills past them come in the next turns
// (until every pill in view is drawn, then nothing more is asked for), and
// pills whose texts are known are drawn in one paint up to the paint's share
// of pills; a crowded week of known texts comes a few day columns a paint,
// each pill drawn once.

#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/calendar_paint.h"

#include "support/test_util.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace week_calendar_grid_test {

struct Tally : QObject {
    int paints = 0;
    QHash<QString, int> firstPaintOf;  // pill id → the paint that drew it first
    QHash<int, int> linesAtStart;      // paint → calendar_paint::linesLaidOut() as it began
    QHash<int, int> linesAtLastPill;   // paint → the same after its last pill
    int drawnIn(int paint) const {
        int n = 0;
        for (const int p : firstPaintOf) n += p == paint ? 1 : 0;
        return n;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) linesAtStart.insert(++paints, calendar_paint::linesLaidOut());
        return QObject::eventFilter(watched, event);
    }
};

constexpr int kPills = 63;

// Nine one-hour pills a day, each titled with a name no other test drew.
WeekGridConfig weekOfNewNames(const std::shared_ptr<Tally>& tally, std::shared_ptr<int> drawnThisPaint) {
    WeekGridConfig config;
    config.weekStart = QDate(2027, 3, 1);
    config.startHour = 7;
    config.endHour = 21;
    const QString fresh = QUuid::createUuid().toString(QUuid::Id128).left(8);
    for (int i = 0; i < kPills; ++i) {
        CalendarPlacedEvent e;
        e.id = QStringLiteral("p-%1").arg(i);
        e.date = config.weekStart.addDays(i / 9);
        e.title = QStringLiteral("Persona %1 %2").arg(fresh).arg(i);
        e.color = QColor(0x60, 0xA5, 0xFA);
        e.startMinute = (8 + i % 9) * 60;
        e.endMinute = e.startMinute + 60;
        config.events.append(e);
    }
    config.eventView.paint = [tally, drawnThisPaint](QPainter& p, const QRectF& box, const CalendarPlacedEvent& e) {
        calendar_paint::drawLine(p, box.adjusted(4, 2, -4, 0), e.title, calendar_paint::font(12, 700), Qt::black);
        if (!tally->firstPaintOf.contains(e.id)) tally->firstPaintOf.insert(e.id, tally->paints);
        tally->linesAtLastPill.insert(tally->paints, calendar_paint::linesLaidOut());
        ++*drawnThisPaint;
    };
    return config;
}

TEST(WeekCalendarGridFirstPaint, NewTextsComeOverTurnsAndKnownOnesInOnePaint) {
    auto tally = std::make_shared<Tally>();
    auto drawnThisPaint = std::make_shared<int>(0);
    WeekCalendarGrid grid(weekOfNewNames(tally, drawnThisPaint));
    grid.installEventFilter(tally.get());
    grid.resize(1200, 56 + 14 * 56);
    grid.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return tally->paints >= 1 && !tally->firstPaintOf.isEmpty(); }));
    const int first = tally->firstPaintOf.begin().value();
    const int drawnFirst = tally->drawnIn(first);
    EXPECT_GT(drawnFirst, 0);
    EXPECT_LT(drawnFirst, kPills) << "the first paint drew every pill of new names";
    EXPECT_LE(tally->linesAtLastPill.value(first) - tally->linesAtStart.value(first), WeekCalendarGrid::kNewLinesPerPaint + 2)
        << "the first paint laid out more than its share of new lines";

    // The rest come in the next turns, by day, and then nothing more is asked for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return tally->firstPaintOf.size() == kPills; }))
        << tally->firstPaintOf.size() << " of " << kPills << " pills drawn";
    EXPECT_TRUE(grid.waitingPills().isEmpty());
    EXPECT_LT(tally->firstPaintOf.value(QStringLiteral("p-0")), tally->firstPaintOf.value(QStringLiteral("p-62")))
        << "the first day's pills were not drawn before the last day's";
    const int paintsWhenDone = tally->paints;
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(tally->paints, paintsWhenDone) << "the grid kept asking for paints with every pill drawn";

    // Known texts: one paint draws every pill.
    *drawnThisPaint = 0;
    grid.repaint();
    EXPECT_EQ(*drawnThisPaint, kPills);
    EXPECT_TRUE(grid.waitingPills().isEmpty());
}

// Forty pills a day of one title and time each: texts every paint knows.
WeekGridConfig crowdedWeek(const QDate& monday, const std::shared_ptr<QHash<QString, int>>& draws,
                           std::shared_ptr<int> drawnThisPaint) {
    WeekGridConfig config;
    config.weekStart = monday;
    config.startHour = 7;
    config.endHour = 21;
    for (int i = 0; i < 7 * 40; ++i) {
        CalendarPlacedEvent e;
        e.id = QStringLiteral("c-%1").arg(i);
        e.date = config.weekStart.addDays(i / 40);
        e.title = QStringLiteral("Lezione");
        e.color = QColor(0x4A, 0xDE, 0x80);
        e.startMinute = (8 + i % 10) * 60;
        e.endMinute = e.startMinute + 60;
        config.events.append(e);
    }
    config.eventView.paint = [draws, drawnThisPaint](QPainter& p, const QRectF& box, const CalendarPlacedEvent& e) {
        calendar_paint::drawLine(p, box.adjusted(4, 2, -4, 0), e.title, calendar_paint::font(12, 700), Qt::black);
        ++(*draws)[e.id];
        ++*drawnThisPaint;
    };
    return config;
}

TEST(WeekCalendarGridFirstPaint, ACrowdedWeekOfKnownTextsComesAColumnAtATimeEachPillOnce) {
    constexpr int kPerDay = 40;
    constexpr int kAll = 7 * kPerDay;
    auto draws = std::make_shared<QHash<QString, int>>();
    auto drawnThisPaint = std::make_shared<int>(0);
    auto tally = std::make_shared<Tally>();
    const QDate first(2027, 3, 8);
    WeekCalendarGrid grid(crowdedWeek(first, draws, drawnThisPaint));
    grid.resize(1200, 56 + 14 * 56);
    grid.show();
    // Every text known and every pill drawn once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return draws->size() == kAll && grid.waitingPills().isEmpty(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());

    // The next week, of the same texts: its first paint draws whole columns up to its share.
    draws->clear();
    *drawnThisPaint = 0;
    grid.installEventFilter(tally.get());
    grid.setConfig(crowdedWeek(first.addDays(7), draws, drawnThisPaint));
    grid.repaint();
    const int drawnFirst = *drawnThisPaint;
    EXPECT_GE(drawnFirst, WeekCalendarGrid::kPillsPerPaint) << "the first paint stopped before its share";
    EXPECT_LT(drawnFirst, WeekCalendarGrid::kPillsPerPaint + kPerDay) << "the first paint drew " << drawnFirst << " of " << kAll;
    EXPECT_EQ(drawnFirst % kPerDay, 0) << "the first paint stopped inside a day column";
    EXPECT_FALSE(grid.waitingPills().isEmpty());

    // The rest come in the next turns, and no pill is drawn twice on the way.
    ASSERT_TRUE(testsupport::waitUntil([&] { return draws->size() == kAll && grid.waitingPills().isEmpty(); }))
        << draws->size() << " of " << kAll << " pills drawn";
    EXPECT_GE(tally->paints, 1 + (kAll - 1) / WeekCalendarGrid::kPillsPerPaint);
    int twice = 0;
    for (const int n : std::as_const(*draws)) twice += n > 1 ? 1 : 0;
    EXPECT_EQ(twice, 0) << "pills drawn again by the paints that brought the rest";
    EXPECT_EQ(*drawnThisPaint, kAll);
    const int paintsWhenDone = tally->paints;
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(tally->paints, paintsWhenDone) << "the grid kept asking for paints with every pill drawn";

    // Drawn once, the week comes whole: in a repaint and in a new description of the same week.
    for (const bool redescribed : {false, true}) {
        *drawnThisPaint = 0;
        if (redescribed) grid.setConfig(crowdedWeek(first.addDays(7), draws, drawnThisPaint));
        grid.repaint();
        EXPECT_EQ(*drawnThisPaint, kAll) << (redescribed ? "described again" : "repainted");
        EXPECT_TRUE(grid.waitingPills().isEmpty());
    }
}

}  // namespace week_calendar_grid_test
