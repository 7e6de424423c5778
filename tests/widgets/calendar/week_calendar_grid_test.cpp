// The week grid's first paint of texts it has never drawn: it lays out at
// most its share of new lines, the pills past them come in the next turns
// (until every pill in view is drawn, then nothing more is asked for), and
// pills whose texts are known are all drawn in one paint.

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

}  // namespace week_calendar_grid_test
