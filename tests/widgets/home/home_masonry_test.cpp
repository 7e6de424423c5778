// The dashboard's masonry: pinned items, spans, the exhaustive search and
// its bounds, the remembered choice, the stretch pass, and the widget that
// measures each child at most once per width.

#include "widgets/home/home_masonry.h"

#include "config/window_metrics.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

using Item = HomeMasonryItem;

Item pinned(int column, int span = 1) {
    Item i;
    i.column = column;
    i.span = span;
    return i;
}

Item freeItem(QList<int> spans = {1}) {
    Item i;
    i.spans = spans;
    return i;
}

// Fixed natural heights (whatever the width) unless a width table is given.
struct Heights {
    QList<double> base{};
    QMap<QPair<int, int>, double> byWidth{};  // (item, rounded width) → height
    mutable QMap<QPair<int, int>, int> calls{};
    HomeMasonryEngine::Measure fn() const {
        return [this](int item, double width) {
            const QPair<int, int> key{item, int(std::lround(width))};
            ++calls[key];
            return byWidth.contains(key) ? byWidth.value(key) : base.value(item);
        };
    }
};

TEST(HomeMasonryEngine, GeometryAndTheColumnsOfPinnedItems) {
    HomeMasonryEngine e;
    e.setColumnWidths({397, 353, 354});
    EXPECT_DOUBLE_EQ(e.x(1), 417);
    EXPECT_DOUBLE_EQ(e.x(2), 790);
    EXPECT_DOUBLE_EQ(e.w(0, 3), 1144);
    EXPECT_DOUBLE_EQ(e.totalWidth(), 1144);
    EXPECT_EQ(e.columnAt(790.4), 2);
    EXPECT_EQ(e.columnAt(500), 0) << "no column starts there";

    // Beyond the last column → the last; the span cut to what is left; a span below 1 → 1.
    Heights h{{10, 20, 30}};
    const QList<QRectF> r = e.layout({pinned(7, 2), pinned(1, 5), pinned(0, 0)}, h.fn());
    EXPECT_EQ(r[0], QRectF(790, 0, 354, 10));
    EXPECT_EQ(r[1], QRectF(417, 30, 727, 20)) << "start 1 covers 1 and 2, below the first";
    EXPECT_EQ(r[2], QRectF(0, 0, 397, 50)) << "span 1, stretched to the longest column";
    EXPECT_FALSE(e.lastChoice().has_value()) << "only pinned items: no search";
}

TEST(HomeMasonryEngine, EmptyAndStackedColumns) {
    HomeMasonryEngine e;
    e.setColumnWidths({100, 100});
    Heights none;
    EXPECT_TRUE(e.layout({}, none.fn()).isEmpty());
    EXPECT_EQ(e.size(), QSizeF(220, 0));

    // The 20 px gap lies only between two items of one column.
    Heights h{{10, 10, 10}};
    const QList<QRectF> r = e.layout({pinned(0), pinned(0), pinned(1)}, h.fn());
    EXPECT_DOUBLE_EQ(r[0].top(), 0);
    EXPECT_DOUBLE_EQ(r[1].top(), 30);
    EXPECT_DOUBLE_EQ(r[2].top(), 0);
}

TEST(HomeMasonryEngine, FreeItemsSpreadAndTiesGoToTheEarlierCombination) {
    HomeMasonryEngine e;
    e.setColumnWidths({100, 100});
    Heights h{{50, 50}};
    const QList<QRectF> r = e.layout({freeItem(), freeItem()}, h.fn());
    EXPECT_DOUBLE_EQ(r[0].x(), 0);
    EXPECT_DOUBLE_EQ(r[1].x(), 120);
    ASSERT_TRUE(e.lastChoice());
    EXPECT_EQ(*e.lastChoice(), (HomeMasonryEngine::Choice{{0, 1}, {1, 1}}));

    // No usable span: the single candidate (0, 1).
    HomeMasonryEngine f;
    f.setColumnWidths({100, 100});
    Heights g{{40}};
    const QList<QRectF> only = f.layout({freeItem({0, 3, -1})}, g.fn());
    EXPECT_EQ(only[0], QRectF(0, 0, 100, 40));
    EXPECT_EQ(*f.lastChoice(), (HomeMasonryEngine::Choice{{0, 1}}));
}

TEST(HomeMasonryEngine, AWideItemIsChosenWhenItEvensTheColumns) {
    HomeMasonryEngine e;
    e.setColumnWidths({100, 100});
    // Column 0 holds a tall pinned item; a short free item fits beside it,
    // and the last one is cheaper across both columns below.
    Heights h{{200, 200, 60}};
    h.byWidth[{2, 220}] = 40;
    const QList<QRectF> r = e.layout({pinned(0), freeItem(), freeItem({1, 2})}, h.fn());
    EXPECT_DOUBLE_EQ(r[1].x(), 120);
    EXPECT_DOUBLE_EQ(r[2].width(), 220);
    EXPECT_DOUBLE_EQ(r[2].top(), 220);
}

TEST(HomeMasonryEngine, TheStretchPassClosesGapsAboveWideItemsWithinItsBounds) {
    struct Case {
        double left;  // column 0's item; column 1's is 100
        double stretchedRight;
    } cases[] = {{300, 100}, {299, 299}, {100.3, 100}, {150, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        HomeMasonryEngine e;
        e.setColumnWidths({100, 100});
        Heights h{{c.left, 100, 50}};
        const QList<QRectF> r = e.layout({pinned(0), pinned(1), pinned(0, 2)}, h.fn());
        EXPECT_NEAR(r[1].height(), c.stretchedRight, 1e-9);
        EXPECT_DOUBLE_EQ(r[2].top(), c.left + 20);
        EXPECT_DOUBLE_EQ(r[0].height(), c.left) << "the tallest is never stretched";
    }
}

TEST(HomeMasonryEngine, ColumnEndsAndWideEndsAreStretchedOnlyWhenTheyShouldBe) {
    {  // Less than 1 px short: left alone; more: stretched to the longest.
        HomeMasonryEngine e;
        e.setColumnWidths({100, 100});
        Heights h{{100, 99.5}};
        EXPECT_DOUBLE_EQ(e.layout({pinned(0), pinned(1)}, h.fn())[1].height(), 99.5);
        Heights g{{100, 90}};
        EXPECT_DOUBLE_EQ(e.layout({pinned(0), pinned(1)}, g.fn())[1].height(), 100);
    }
    {  // A wide item at the end of both its columns grows to the longest column.
        HomeMasonryEngine e;
        e.setColumnWidths({100, 100, 100});
        Heights h{{300, 50}};
        const QList<QRectF> r = e.layout({pinned(2), pinned(0, 2)}, h.fn());
        EXPECT_DOUBLE_EQ(r[1].height(), 300);
    }
    {  // A wide item that does not end one of its columns keeps its height.
        HomeMasonryEngine e;
        e.setColumnWidths({100, 100});
        Heights h{{100, 50, 100}};
        const QList<QRectF> r = e.layout({pinned(0), pinned(0, 2), pinned(1)}, h.fn());
        EXPECT_DOUBLE_EQ(r[1].height(), 50);
        EXPECT_DOUBLE_EQ(r[2].top(), 190);
    }
}

TEST(HomeMasonryEngine, TheRememberedChoiceHoldsWithinItsMarginAndNewWidthsForgetIt) {
    HomeMasonryEngine e;
    e.setColumnWidths({100, 100});
    Heights h{{100, 100, 100}};
    e.layout({freeItem(), freeItem(), freeItem()}, h.fn());
    const HomeMasonryEngine::Choice first = *e.lastChoice();
    EXPECT_EQ(first, (HomeMasonryEngine::Choice{{0, 1}, {0, 1}, {1, 1}})) << "the first of the equal best";

    // Same heights: the fast path, nothing measured at other widths, memory untouched.
    const QList<double> tops = e.lastTops();
    const QList<double> heights = e.lastHeights();
    h.calls.clear();
    e.layout({freeItem(), freeItem(), freeItem()}, h.fn());
    EXPECT_TRUE(e.lastLayoutTookFastPath());
    EXPECT_EQ(e.lastTops(), tops);
    EXPECT_EQ(e.lastHeights(), heights);
    EXPECT_EQ(h.calls.size(), 3);

    // The first item grows by 30: the plain best would now move the second
    // item beside it, but the remembered arrangement scores within 140.
    Heights grown{{130, 100, 100}};
    e.layout({freeItem(), freeItem(), freeItem()}, grown.fn());
    EXPECT_FALSE(e.lastLayoutTookFastPath());
    EXPECT_EQ(*e.lastChoice(), first) << "within the margin the arrangement stays";

    Heights much{{600, 100, 100}};
    e.layout({freeItem(), freeItem(), freeItem()}, much.fn());
    EXPECT_EQ(*e.lastChoice(), (HomeMasonryEngine::Choice{{0, 1}, {1, 1}, {1, 1}})) << "far beyond the margin it moves";

    e.setColumnWidths({110, 100});
    EXPECT_FALSE(e.lastChoice().has_value());
}

TEST(HomeMasonryEngine, TheDashboardSetsStayWithinTheSearchBoundsAndMeasureOncePerWidth) {
    struct Case {
        QList<double> widths;
        QList<Item> items;
        long long combinations;
    } cases[] = {
        {{431, 353},
         {pinned(0, 2), pinned(0), pinned(0), pinned(0), pinned(1), pinned(1), freeItem(), freeItem(), freeItem(),
          freeItem(), freeItem(), freeItem({1, 2})},
         96},
        {{397, 353, 354},
         {pinned(0, 3), pinned(2), pinned(0), pinned(1), pinned(2), pinned(0), pinned(0), pinned(1), pinned(2),
          freeItem(), freeItem(), freeItem({1, 2, 3})},
         54},
    };
    for (const Case& c : cases) {
        HomeMasonryEngine e;
        e.setColumnWidths(c.widths);
        Heights h;
        for (int i = 0; i < c.items.size(); ++i) h.base << 120 + 37 * ((i * 7) % 5);
        e.layout(c.items, h.fn());
        EXPECT_EQ(e.lastCombinations(), c.combinations);
        for (auto it = h.calls.cbegin(); it != h.calls.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << "item " << it.key().first << " width " << it.key().second;
    }
}

// A child that counts its measurements.
class CountingChild : public QWidget {
public:
    explicit CountingChild(int perWidthFactor) : m_factor(perWidthFactor) {}
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        ++calls[w];
        return 20000 / std::max(1, w) * m_factor;
    }
    mutable QMap<int, int> calls;

private:
    int m_factor;
};

TEST(HomeMasonryWidget, PlacesItsChildrenAndMeasuresEachOncePerWidth) {
    WindowMetrics::setScale(1.0);
    HomeMasonry masonry({100, 100});
    QList<CountingChild*> kids;
    for (int i = 0; i < 4; ++i) {
        auto* k = new CountingChild(i + 1);
        kids << k;
        masonry.addItem(k, i == 0 ? pinned(0, 2) : freeItem({1, 2}));
    }
    for (CountingChild* k : kids) k->calls.clear();
    masonry.relayout();
    for (CountingChild* k : kids)
        for (int n : k->calls) EXPECT_EQ(n, 1);
    EXPECT_EQ(masonry.width(), 220);
    EXPECT_EQ(kids[0]->geometry(), QRect(0, 0, 220, 20000 / 220));
    int bottom = 0;
    for (CountingChild* k : kids) bottom = std::max(bottom, k->geometry().bottom() + 1);
    EXPECT_EQ(masonry.height(), bottom);
    // A hidden child leaves the layout.
    kids[3]->hide();
    masonry.relayout();
    EXPECT_EQ(masonry.engine().lastChoice()->size(), 2);
}

}  // namespace
