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

namespace {

// Paints itself in a colour nothing else in its window uses.
class MarkedPart : public QWidget {
public:
    explicit MarkedPart(QWidget* parent) : QWidget(parent) {}
    static QColor colour() { return QColor(0xC0, 0x20, 0xA0); }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), colour());
    }
};

// The green card, counting its paints.
class CountedCard : public FilledCard {
public:
    using FilledCard::FilledCard;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        ++paints;
        FilledCard::paintEvent(e);
    }
};

// How many pixels of `picture` are in `colour`.
int pixelsIn(const QPixmap& picture, const QColor& colour) {
    const QImage image = picture.toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb()) ++n;
    return n;
}

}  // namespace

// The window without a layer, each way it is made: neither the layer nor
// anything it holds (a child, a child's child) is in the picture, and the
// page under the layer is, in its place.
TEST(WidgetPicture, TheWindowWithoutALayerHoldsNoneOfTheLayersChildren) {
    enum class Way { drawnAgain, aPartDrawnAgain, notDrawnYetCopied, notDrawnYetAfterAResize };
    const struct {
        Way way;
        const char* name;
    } cases[] = {
        {Way::drawnAgain, "the layer drawn, the window drawn again without it"},
        {Way::aPartDrawnAgain, "one part of the window drawn again without it"},
        {Way::notDrawnYetCopied, "the layer not drawn yet, copied from the window's last frame"},
        {Way::notDrawnYetAfterAResize, "the layer not drawn yet, the window resized since its last frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(400, 300);
        auto* card = new CountedCard(&window);  // green, at 50,50 120x80
        card->setGeometry(50, 50, 120, 80);
        auto* layer = new QWidget(&window);  // draws nothing of its own
        layer->setAttribute(Qt::WA_NoSystemBackground);
        layer->setGeometry(0, 0, 300, 200);
        auto* child = new MarkedPart(layer);
        child->setGeometry(100, 40, 60, 40);  // over the card
        auto* box = new QWidget(layer);
        box->setGeometry(10, 120, 100, 60);
        auto* grandchild = new MarkedPart(box);
        grandchild->setGeometry(0, 0, 50, 30);
        const bool layerDrawn = c.way == Way::drawnAgain || c.way == Way::aPartDrawnAgain;
        if (!layerDrawn) layer->hide();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The window's first frame: the page, and the layer with what it holds where it is shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return card->paints > 0 && (!layerDrawn || grandchild->paints > 0); }, 20000));
        if (!layerDrawn) {
            layer->show();
            if (c.way == Way::notDrawnYetAfterAResize) window.resize(420, 300);
        }

        const QPixmap picture = c.way == Way::aPartDrawnAgain ? ui::pictureWithoutPart(layer, QRect(0, 0, 300, 200))
                                                              : ui::pictureWithout(layer, layerDrawn);

        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size() / picture.devicePixelRatio(), layer->size());
        EXPECT_EQ(pixelsIn(picture, MarkedPart::colour()), 0) << "a part the layer holds is in the picture";
        const QImage image = picture.toImage();
        const double r = picture.devicePixelRatio();
        EXPECT_EQ(image.pixelColor(int(120 * r), int(60 * r)), QColor(0x12, 0x80, 0x40))
            << "the card under the layer's child, in its place";
        EXPECT_TRUE(layer->isVisible() && child->isVisible() && grandchild->isVisible()) << "all shown as before";
        EXPECT_FALSE(layer->isHidden());
    }
}
