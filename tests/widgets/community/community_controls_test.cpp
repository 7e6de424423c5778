// The community's centred column paints its hairline edges (over 1024 px)
// without the shared worker threads: the raster engine hands a blend over
// many rows to Qt's global thread pool and waits for it, so a reply read or
// a picture decoded there held the UI thread in the feed's paint. With every
// thread of that pool busy, the column still paints at once, the same edges
// in the same colour, only over the rows the paint shows.

#include "config/client_colors.h"
#include "widgets/community/community_controls.h"
#include "support/shared_pool_held.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>



TEST(CommunityColumnEdges, ATallColumnPaintsWhileTheSharedWorkerThreadsAreBusyAndLooksTheSame) {
    QWidget window;
    window.resize(1300, 4000);
    auto* column = new CommunityColumn(&window);
    column->setGeometry(350, 0, 600, 4000);
    const QColor background(0x10, 0x12, 0x16);

    struct Case {
        const char* name;
        QRect painted;  // in the column
    };
    const Case cases[] = {
        {"the whole of a tall column", QRect(0, 0, 600, 4000)},
        {"a band in the middle", QRect(0, 1000, 600, 900)},
        {"a short strip", QRect(0, 10, 600, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage shot(column->size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(background);
        const int bandsBefore = column->edgeBandsPainted();
        {
            testsupport::SharedPoolHeld held;
            ASSERT_TRUE(held.allRunning()) << "the pool's threads did not start";
            column->render(&shot, c.painted.topLeft(), QRegion(c.painted), QWidget::RenderFlags());
            EXPECT_FALSE(held.timedOut()) << "the paint waited for the busy worker threads";
            held.release();
        }
        const int rows = c.painted.height();
        const int band = CommunityColumn::edgeBandRows(1.0);
        EXPECT_EQ(column->edgeBandsPainted() - bandsBefore, (rows + band - 1) / band) << "bands only over the rows painted";

        // Both edges in the border colour over what lies under them, the inside untouched, nothing outside the rows.
        QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
        expected.fill(background);
        {
            QPainter p(&expected);
            p.fillRect(QRect(0, 0, 1, 1), ClientColors::border());
        }
        const QRgb edge = expected.pixel(0, 0);
        ASSERT_NE(edge, background.rgba()) << "the border colour shows over the background";
        for (int y : {c.painted.top(), c.painted.center().y(), c.painted.bottom()}) {
            EXPECT_EQ(shot.pixel(0, y), edge) << "left edge at " << y;
            EXPECT_EQ(shot.pixel(column->width() - 1, y), edge) << "right edge at " << y;
            EXPECT_EQ(shot.pixel(1, y), background.rgba()) << "inside at " << y;
            EXPECT_EQ(shot.pixel(column->width() - 2, y), background.rgba()) << "inside at " << y;
        }
        if (c.painted.bottom() + 1 < column->height()) {
            EXPECT_EQ(shot.pixel(0, c.painted.bottom() + 1), background.rgba()) << "below the rows painted";
        }
    }
    // At a pixel ratio of 2 a band keeps to the same device rows.
    EXPECT_EQ(CommunityColumn::edgeBandRows(2.0) * 2, CommunityColumn::kEdgeBandDeviceRows);
    EXPECT_EQ(CommunityColumn::edgeBandRows(1.0), CommunityColumn::kEdgeBandDeviceRows);
}
