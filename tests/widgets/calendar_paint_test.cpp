#include "widgets/calendar_paint.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Draws `look` in a 60x24 box of a fresh image; true when the shape was
// painted (not copied from a kept image).
bool drawShape(const QByteArray& look) {
    QImage target(80, 40, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter p(&target);
    bool painted = false;
    calendar_paint::drawCachedShape(p, QRectF(4, 4, 60, 24), look, [&](QPainter& g, const QRectF& box) {
        painted = true;
        g.fillRect(box, Qt::red);
    });
    return painted;
}

}  // namespace

TEST(CalendarPaint, KeptShapesNotDrawnSinceAMarkAreLetGo) {
    // Looks of this run only: a repeated run finds none of them kept.
    static int run = 0;
    const QByteArray suffix = ':' + QByteArray::number(++run);
    const QByteArray shown = "calendar-paint-test:shown" + suffix;
    const QByteArray left = "calendar-paint-test:left" + suffix;
    EXPECT_TRUE(drawShape(shown));
    EXPECT_TRUE(drawShape(left));
    EXPECT_FALSE(drawShape(left)) << "a shape drawn again is copied from its kept image";
    const quint64 mark = calendar_paint::markShapesDrawnFromNow();
    EXPECT_FALSE(drawShape(shown));  // the page shown now draws it again
    const qint64 held = calendar_paint::keptShapeBytes();

    EXPECT_GE(calendar_paint::releaseShapesNotDrawnSince(mark), 1);
    EXPECT_LT(calendar_paint::keptShapeBytes(), held);
    EXPECT_FALSE(drawShape(shown)) << "drawn since the mark: kept";
    EXPECT_TRUE(drawShape(left)) << "not drawn since the mark: let go, painted anew";
    // A later mark does not bring back what an earlier release let go, and a
    // release of nothing drawn since an older mark keeps everything.
    EXPECT_EQ(calendar_paint::releaseShapesNotDrawnSince(mark), 0);
    EXPECT_FALSE(drawShape(left));
}
