// The pills' blocks: drawn once per colour, size and place in its day
// column and kept, so a week of like pills (and every repaint of it) copies
// pixels instead of filling paths; and it looks as the block drawn as paths.

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "widgets/calendar/agenda_blocks.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/calendar/week_lesson_pill.h"
#include "widgets/calendar_paint.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>
#include <algorithm>

namespace agenda_blocks_test {

// Ten one-hour pills of one colour down the Monday of a week, 08:00 to 17:00.
WeekGridConfig mondayOfLikePills(const QColor& color) {
    WeekGridConfig config;
    config.weekStart = QDate(2027, 3, 1);
    config.startHour = 7;
    config.endHour = 21;
    config.eventView = AgendaPill::view({});
    for (int hour = 8; hour < 18; ++hour) {
        CalendarPlacedEvent e;
        e.id = QStringLiteral("pt-%1").arg(hour);
        e.date = config.weekStart;
        e.title = QStringLiteral("Elena Marino");
        e.color = color;
        e.startMinute = hour * 60;
        e.endMinute = hour * 60 + 60;
        config.events.append(e);
    }
    return config;
}

int blocksDrawnByAPaintOf(QWidget& grid) {
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ClientColors::background());
    const int before = calendar_paint::stripedBlocksDrawn();
    grid.render(&image);
    return calendar_paint::stripedBlocksDrawn() - before;
}

// The blocks drawn by a grid's first paints, until no pill waits: a first
// paint that meets texts never laid out (the day labels and the hours of
// the process's first grid among them) leaves the pills past its share to
// the paints after it.
int blocksDrawnUntilNothingWaits(WeekCalendarGrid& grid) {
    int drawn = blocksDrawnByAPaintOf(grid);
    for (int paints = 1; !grid.waitingPills().isEmpty() && paints < 64; ++paints) drawn += blocksDrawnByAPaintOf(grid);
    EXPECT_TRUE(grid.waitingPills().isEmpty()) << "pills still wait after 64 paints";
    return drawn;
}

TEST(AgendaPillBlocks, AWeekOfLikePillsDrawsTheirBlockOnceAndARepaintNone) {
    // A colour of its own: no other test has kept its block.
    WeekCalendarGrid grid(mondayOfLikePills(QColor::fromRgb(0x5E, 0x81, 0x3C)));
    grid.resize(900, 56 + 14 * 56);
    ASSERT_EQ(grid.pillRect(QStringLiteral("pt-8")).value_or(QRectF()).height(),
              grid.pillRect(QStringLiteral("pt-17")).value_or(QRectF(0, 0, 0, -1)).height());
    EXPECT_EQ(blocksDrawnUntilNothingWaits(grid), 1) << "each pill's block was drawn as paths";
    EXPECT_EQ(blocksDrawnByAPaintOf(grid), 0) << "a repaint drew the blocks again";
}

// A course's lesson at the same hour every day of the week: the day columns
// stand at their own fractions of a pixel (a grid 900 wide), yet the lesson
// pills' block is drawn as paths once and copied into the other six days.
TEST(AgendaPillBlocks, AWeekOfLikeLessonsInColumnsAtFractionsOfAPixelDrawsTheBlockOnce) {
    WeekGridConfig config;
    config.weekStart = QDate(2027, 3, 1);
    config.startHour = 7;
    config.endHour = 21;
    // A colour of its own: no other test has kept its block.
    const QColor color = QColor::fromRgb(0x3C, 0x5E, 0x81);
    config.eventView.paint = [](QPainter& p, const QRectF& box, const CalendarPlacedEvent& e) { WeekLessonPill::paint(p, box, e, {}); };
    for (int day = 0; day < 7; ++day) {
        CalendarPlacedEvent e;
        e.id = QStringLiteral("yoga-%1").arg(day);
        e.date = config.weekStart.addDays(day);
        e.title = QStringLiteral("Yoga");
        e.color = color;
        e.startMinute = 18 * 60;
        e.endMinute = 19 * 60;
        config.events.append(e);
    }
    WeekCalendarGrid grid(config);
    grid.resize(900, 56 + 14 * 56);
    const double dayWidth = grid.gridGeometry().dayWidth;
    ASSERT_GT(std::abs(dayWidth - std::round(dayWidth)), 0.1) << "the columns stand on whole pixels: nothing to show";
    EXPECT_EQ(blocksDrawnUntilNothingWaits(grid), 1) << "a block was drawn as paths for each day's column";
    EXPECT_EQ(blocksDrawnByAPaintOf(grid), 0);
}

// The kept block is the block: painted as a pill (no title, too short for
// the times) and drawn as paths, the pixels agree.
TEST(AgendaPillBlocks, TheKeptBlockLooksAsTheBlockDrawnAsPaths) {
    for (const bool light : {false, true}) {
        ClientColors::setLight(light);
        const QColor color = QColor::fromRgb(0x60, 0xA5, 0xFA);
        const QRectF box(12, 9, 96, 22);
        const auto paint = [&](bool asPill) {
            QImage image(QSize(130, 44), QImage::Format_ARGB32_Premultiplied);
            image.fill(ClientColors::background());
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            if (asPill) {
                CalendarPlacedEvent e;
                e.id = QStringLiteral("block");
                e.color = color;
                e.startMinute = 9 * 60;
                e.endMinute = 9 * 60 + 20;
                AgendaPill::paint(p, box, e);
            } else {
                calendar_paint::drawStripedBlock(p, box, colors::withAlpha(color, 0.18), color);
            }
            return image;
        };
        const QImage pill = paint(true);
        const QImage paths = paint(false);
        int worst = 0;
        for (int y = 0; y < pill.height(); ++y)
            for (int x = 0; x < pill.width(); ++x) {
                const QRgb a = pill.pixel(x, y), b = paths.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 2) << (light ? "light" : "dark");
        // The stripe is there, in the pill's colour.
        const QRgb stripe = pill.pixel(13, 20);
        EXPECT_LE(std::abs(qBlue(stripe) - color.blue()) + std::abs(qRed(stripe) - color.red()), 6) << (light ? "light" : "dark");
    }
    ClientColors::setLight(false);
}

// A block narrower than its two corners (a busy week's slivers) has its
// stripe drawn as arcs: it covers what the left end of a block twice the
// corner wide, cut at the stripe's width, covers.
TEST(AgendaPillBlocks, ASliversStripeIsTheCutEndOfItsBlock) {
    const QColor fill = QColor::fromRgb(0x20, 0x30, 0x40);
    const QColor stripe = QColor::fromRgb(0xF0, 0xA0, 0x20);
    for (const double width : {1.5, 2.0, 3.0, 4.0, 4.6, 5.0, 6.0, 9.0})
        for (const double height : {2.5, 14.0, 56.0}) {
            const QRectF box(5.25, 4.5, width, height);
            const auto paint = [&](bool asKit) {
                QImage image(QSize(24, 70), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::black);
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                if (asKit) {
                    calendar_paint::drawStripedBlock(p, box, fill, stripe);
                    return image;
                }
                const double r = std::min({6.0, box.width() / 2, box.height() / 2});
                p.setPen(Qt::NoPen);
                p.setBrush(fill);
                p.drawRoundedRect(box, r, r);
                QPainterPath end;
                end.addRoundedRect(QRectF(box.left(), box.top(), 2 * r, box.height()), r, r);
                QPainterPath cut;
                cut.addRect(QRectF(box.left(), box.top(), std::min(3.0, box.width()), box.height()));
                p.setBrush(stripe);
                p.drawPath(end.intersected(cut));
                return image;
            };
            const QImage kit = paint(true), reference = paint(false);
            int worst = 0;
            for (int y = 0; y < kit.height(); ++y)
                for (int x = 0; x < kit.width(); ++x) {
                    const QRgb a = kit.pixel(x, y), b = reference.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                }
            EXPECT_LE(worst, 12) << width << " x " << height;
        }
}

}  // namespace agenda_blocks_test
