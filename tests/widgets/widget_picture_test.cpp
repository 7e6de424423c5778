// A widget's picture for an animation: it shows the widget and leaves the
// resizes waiting in a hidden page of the same window waiting (the page
// lays itself out when it is shown, not while another part is drawn).

#include "widgets/widget_picture.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Counts the resizes it is sent.
class CountingPage : public QWidget {
public:
    using QWidget::QWidget;
    int resizes = 0;

protected:
    void resizeEvent(QResizeEvent* e) override {
        ++resizes;
        QWidget::resizeEvent(e);
    }
};

// Paints itself in one colour.
class FilledCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x12, 0x80, 0x40)); }
};

}  // namespace

TEST(WidgetPicture, DrawsTheWidgetAndLeavesAHiddenPagesResizeWaiting) {
    QWidget window;
    window.resize(400, 300);
    auto* page = new CountingPage(&window);
    page->setGeometry(0, 0, 400, 300);
    page->hide();
    auto* card = new FilledCard(&window);
    card->setGeometry(50, 50, 120, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The hidden page is resized while hidden: its resize waits until it shows.
    page->resize(250, 300);
    ASSERT_TRUE(page->testAttribute(Qt::WA_PendingResizeEvent));
    const int before = page->resizes;

    const QPixmap picture = ui::widgetPicture(card);

    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), card->size());
    const QImage image = picture.toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(0x12, 0x80, 0x40));
    EXPECT_EQ(page->resizes, before) << "the hidden page was laid out while the card was drawn";
    EXPECT_TRUE(page->testAttribute(Qt::WA_PendingResizeEvent));
    EXPECT_TRUE(card->isVisible()) << "the card is shown as before";

    // Shown later, the page gets its waiting resize.
    page->show();
    EXPECT_GT(page->resizes, before);
    EXPECT_EQ(page->width(), 250);
}

// A shown card whose part is drawn through a graphics effect (a faded part,
// a shadowed part: Qt draws those on their own, as pictures of their own):
// the hidden page's resize still waits.
TEST(WidgetPicture, APartDrawnThroughAnEffectLeavesAHiddenPagesResizeWaiting) {
    enum class Effect { fade, shadow };
    for (const Effect effect : {Effect::fade, Effect::shadow}) {
        SCOPED_TRACE(effect == Effect::fade ? "fade" : "shadow");
        QWidget window;
        window.resize(400, 300);
        auto* page = new CountingPage(&window);
        page->setGeometry(0, 0, 400, 300);
        page->hide();
        auto* card = new QWidget(&window);
        card->setGeometry(0, 0, 400, 300);
        auto* part = new FilledCard(card);
        part->setGeometry(50, 50, 120, 80);
        if (effect == Effect::fade) {
            auto* fade = new QGraphicsOpacityEffect(part);
            fade->setOpacity(0.5);
            part->setGraphicsEffect(fade);
        } else {
            auto* shadow = new QGraphicsDropShadowEffect(part);
            shadow->setBlurRadius(12);
            part->setGraphicsEffect(shadow);
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(part->isVisible());
        page->resize(250, 300);
        ASSERT_TRUE(page->testAttribute(Qt::WA_PendingResizeEvent));
        const int before = page->resizes;

        const QPixmap picture = ui::widgetPicture(card);

        ASSERT_FALSE(picture.isNull());
        const QImage image = picture.toImage();
        const QColor middle = image.pixelColor(110 * image.width() / 400, 90 * image.height() / 300);
        EXPECT_GT(middle.alpha(), 0) << "the part is drawn";
        EXPECT_NE(middle.rgb() & 0xFFFFFF, 0u) << "the part is drawn";
        EXPECT_EQ(page->resizes, before) << "the hidden page was laid out while the card was drawn";
        EXPECT_TRUE(page->testAttribute(Qt::WA_PendingResizeEvent));
        page->show();
        EXPECT_GT(page->resizes, before);
        EXPECT_EQ(page->width(), 250);
    }
}

TEST(WidgetPicture, NoWidgetOrNoSizeIsANullPicture) {
    EXPECT_TRUE(ui::widgetPicture(nullptr).isNull());
    QWidget empty;
    empty.resize(0, 0);
    EXPECT_TRUE(ui::widgetPicture(&empty).isNull());
}

// What a layer lies on: the window's children under it, in their places,
// within the rectangle asked for; neither the layer nor what lies above it;
// a hidden page's resize stays waiting.
TEST(WidgetPicture, WhatLiesBelowALayerIsTheChildrenUnderItInTheirPlaces) {
    QWidget window;
    window.resize(400, 300);
    auto* page = new CountingPage(&window);
    page->setGeometry(0, 0, 400, 300);
    page->hide();
    auto* card = new FilledCard(&window);  // green, at 50,50 120x80
    card->setGeometry(50, 50, 120, 80);
    auto* layer = new QWidget(&window);
    layer->setGeometry(window.rect());
    layer->setAutoFillBackground(true);
    QPalette red = layer->palette();
    red.setColor(QPalette::Window, Qt::red);
    layer->setPalette(red);
    auto* above = new QWidget(&window);  // red, over the card
    above->setGeometry(100, 60, 40, 40);
    above->setAutoFillBackground(true);
    above->setPalette(red);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    page->resize(250, 300);
    const int before = page->resizes;

    const QRect part(40, 40, 200, 100);
    const QPixmap picture = ui::pictureBelow(layer, part);

    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), part.size());
    const QImage image = picture.toImage();
    const double r = picture.devicePixelRatio();
    auto at = [&](int x, int y) { return image.pixelColor(int((x - part.x()) * r), int((y - part.y()) * r)); };
    EXPECT_EQ(at(60, 60), QColor(0x12, 0x80, 0x40)) << "the card under the layer, in its place";
    EXPECT_EQ(at(120, 80), QColor(0x12, 0x80, 0x40)) << "what lies above the layer is not drawn";
    EXPECT_NE(at(200, 120), QColor(Qt::red)) << "the layer itself is not drawn";
    EXPECT_NE(at(200, 120), QColor(0x12, 0x80, 0x40)) << "the card ends where it ends";
    EXPECT_EQ(page->resizes, before) << "the hidden page was laid out while the picture was drawn";
    EXPECT_TRUE(page->testAttribute(Qt::WA_PendingResizeEvent));

    EXPECT_TRUE(ui::pictureBelow(nullptr, part).isNull());
    EXPECT_TRUE(ui::pictureBelow(layer, QRect(500, 500, 10, 10)).isNull()) << "outside the parent";
}
