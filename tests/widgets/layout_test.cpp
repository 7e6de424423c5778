/*
 * Builds small widget trees with the ui:: layout helpers, shows them and compares the resulting
 * geometry, fonts, visibility and grabbed pixels with values worked out by hand. The UI scale
 * behind UiScalePref::notifier() is state the tests share, so the fixture puts it back to 1.0
 * after each one. A scale change goes through changeScale, which sets that value, tells the
 * widgets, then rescales the layouts. Boxes, labels and buttons start without a parent and belong
 * to the host widget once its layout is set.
 */
#include "config/window_metrics.h"
#include "support/test_util.h"
#include "utils/ui_scale_pref.h"
#include "widgets/app_button.h"
#include "widgets/layout.h"
#include "widgets/search_field.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTest>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace layout_test {

class LayoutTest : public ::testing::Test {
protected:
    void TearDown() override { UiScalePref::notifier().setValue(1.0); }

    // The new value is stored before any event goes out, so a handler that reads the notifier
    // already sees it. Layouts are not widgets and get no event here, hence the separate
    // ui::rescale.
    static void changeScale(QWidget* root, double scale) {
        UiScalePref::notifier().setValue(scale);
        QList<QWidget*> all = root->findChildren<QWidget*>();
        // findChildren returns descendants only, so the root is added by hand.
        all.prepend(root);
        for (QWidget* w : all) {
            UiScaleChangeEvent event(scale);
            QCoreApplication::sendEvent(w, &event);
        }
        ui::rescale(root);
        // Changed sizes only post layout requests; running them here lets the caller read final
        // positions at once.
        QCoreApplication::processEvents();
    }
};

// The box has no parent: the caller must put it in a layout that is set on a widget, or delete it.
// Its fixed size keeps the layout from stretching it, so positions depend on gaps and paddings
// alone.
QWidget* fixedBox(int w, int h) {
    auto* box = new QWidget;
    box->setFixedSize(w, h);
    return box;
}

TEST_F(LayoutTest, RowsPlaceGapsAndPaddingsAsWritten) {
    QWidget host;
    QWidget* a = fixedBox(40, 20);
    QWidget* b = fixedBox(30, 20);
    QWidget* c = fixedBox(10, 10);
    auto* row = ui::hbox({a, ui::gap(12), b, ui::stretch(), c});
    ui::padding(row, 16, 10);
    host.setLayout(row);
    host.resize(300, 60);
    host.show();
    EXPECT_EQ(a->x(), 16);
    EXPECT_EQ(b->x(), 16 + 40 + 12);
    // QRect::right() is x + width - 1, so one is added to get the true edge, here 284.
    EXPECT_EQ(c->geometry().right() + 1, 300 - 16);  // the stretch pushes it to the end

    auto* column = ui::vbox({fixedBox(10, 30), ui::gap(6), fixedBox(10, 20)});
    ui::padding(column, 4, 8, 4, 2);
    QWidget other;
    other.setLayout(column);
    other.adjustSize();
    // The second and fourth padding values are the vertical ones: 8 above and 2 below, 66 in all.
    EXPECT_EQ(other.sizeHint().height(), 8 + 30 + 6 + 20 + 2);
}

TEST_F(LayoutTest, TextStyleOnALabel) {
    ui::TextStyle style = ui::TextStyle::of(12, 700, QColor(0x123456));
    style.letterSpacing = 1.1;
    QLabel* label = ui::text(QStringLiteral("Ore"), style);
    EXPECT_EQ(label->font().pixelSize(), 12);
    EXPECT_EQ(label->font().weight(), QFont::Bold);
    // QFont keeps spacing in 64ths of a pixel, so 1.1 reads back as 70/64 = 1.09375.
    EXPECT_NEAR(label->font().letterSpacing(), 1.1, 0.01);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x123456));
    delete label;
}

TEST_F(LayoutTest, UiScaleChangeReappliesLogicalSizes) {
    QWidget host;
    auto* button = new AppActionButton(QStringLiteral("Ok"), [] {});
    QLabel* label = ui::text(QStringLiteral("Titolo"), ui::TextStyle::of(20, 600));
    QWidget* a = fixedBox(10, 10);
    QWidget* b = fixedBox(10, 10);
    auto* column = ui::vbox({button, label, ui::hbox({a, ui::gap(20), b, ui::stretch()}), ui::stretch()});
    ui::padding(column, 10);
    host.setLayout(column);
    host.resize(400, 300);
    host.show();
    EXPECT_EQ(button->height(), 34);
    EXPECT_EQ(b->x() - a->geometry().right() - 1, 20);

    // Everything was built at 1.0 and must follow at 1.5: height 34 to 51, font 20 to 30, gap 20
    // to 30, padding 10 to 15.
    changeScale(&host, 1.5);
    EXPECT_EQ(button->height(), 51);
    EXPECT_GE(button->width(), 144);
    EXPECT_EQ(label->font().pixelSize(), 30);
    EXPECT_EQ(b->x() - a->geometry().right() - 1, 30);
    EXPECT_EQ(button->x(), 15);
}

// A clear scroll area shows the page under it everywhere, and puts no style
// sheet machinery over its content (the content keeps the application style).
TEST_F(LayoutTest, AClearScrollAreaShowsThePageBeneathWithTheApplicationStyle) {
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette red = page.palette();
    red.setColor(QPalette::Window, QColor(200, 30, 30));
    page.setPalette(red);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    auto* label = new QLabel(QStringLiteral("Contenuto"));
    inner->addWidget(label);
    inner->addStretch();
    scroll->setWidget(content);
    // Comes after setWidget, which turns on the content's background fill; cleared earlier, the
    // content would be filled again.
    ui::clearScrollArea(scroll);
    column->addWidget(scroll);
    page.resize(300, 200);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, testsupport::kWaitMs));
    const QImage shot = page.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(200, 30, 30)) << "the frame's edge";
    EXPECT_EQ(shot.pixelColor(150, 150), QColor(200, 30, 30)) << "under the content";
    EXPECT_EQ(scroll->frameShape(), QFrame::NoFrame);
    // A style sheet on a widget or its ancestors makes style() return a wrapper, so comparing
    // pointers detects one.
    EXPECT_EQ(content->style(), QApplication::style());
    EXPECT_EQ(label->style(), QApplication::style());
}

// A view shown before its layout takes it never opens as a window of its
// own, and shows once it has its place; hidden stays hidden, in any order.
TEST_F(LayoutTest, AViewShownBeforeItHasAParentShowsInItsPlaceNotAsAWindow) {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    page.show();
    auto* shown = new QWidget;
    auto* hidden = new QWidget;
    auto* shownAfterHiding = new QWidget;
    // A widget without a parent is a top-level window, so a plain show() here would open it on
    // screen.
    ui::setShown(shown, true);
    ui::setShown(hidden, false);
    ui::setShown(shownAfterHiding, false);
    ui::setShown(shownAfterHiding, true);
    for (QWidget* w : {shown, hidden, shownAfterHiding}) EXPECT_FALSE(w->isVisible()) << "opened as a window";
    for (QWidget* w : {shown, hidden, shownAfterHiding}) column->addWidget(w);
    // The page is already visible, and a layout shows a child added to a visible parent through a
    // queued call, so the event loop has to run first.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown->isVisible() && shownAfterHiding->isVisible(); }));
    // Read after the other two have appeared, when a wrongly queued show would have had its turn
    // as well.
    EXPECT_FALSE(hidden->isVisible());
    ui::setShown(shown, false);
    EXPECT_FALSE(shown->isVisible());
    ui::setShown(shown, true);
    EXPECT_TRUE(shown->isVisible());
}

}  // namespace layout_test
