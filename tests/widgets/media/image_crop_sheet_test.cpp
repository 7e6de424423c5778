// The image crop page: its geometry, the crop it returns (checked on the
// pixels of the JPEG), the gesture limits, and the photo comparison's bare
// icon control.

#include "widgets/media/image_crop_sheet.h"

#include "core/navigator_key.h"
#include "core/router.h"
#include "widgets/overlay_fixture.h"
#include "support/test_util.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using image_crop::Geometry;
using testsupport::waitUntil;

TEST(ImageCropGeometry, TheCircleTheLimitsAndTheCut) {
    Geometry g{QSizeF(800, 600), QSizeF(300, 200), 1, QPointF()};
    EXPECT_DOUBLE_EQ(g.cropSize(), 480);
    EXPECT_DOUBLE_EQ(g.baseScale(), 2.4);
    EXPECT_EQ(g.drawnRect(), QRectF(40, 60, 720, 480));
    // At zoom 1 the image only moves along its longer side.
    EXPECT_EQ(g.clampOffset(QPointF(500, -80)), QPointF(120, 0));
    EXPECT_EQ(g.cutRect(QSize(300, 200)), QRect(50, 0, 200, 200));

    struct Case {
        double zoom;
        QPointF offset;
        QRect cut;
    } cases[] = {
        {2, {100, 0}, {79, 50, 100, 100}},   // t = 4.8: x0 = 79.17, side 100
        {2, {-240, -120}, {150, 75, 100, 100}},
        {6, {0, 0}, {133, 83, 33, 33}},
    };
    for (const Case& c : cases) {
        Geometry z = g;
        z.zoom = c.zoom;
        z.offset = c.offset;
        EXPECT_EQ(z.cutRect(QSize(300, 200)), c.cut) << c.zoom << " " << c.offset.x();
    }
    // The cut never leaves the pixels, even from an offset outside the limits.
    Geometry wild = g;
    wild.offset = QPointF(-5000, 5000);
    const QRect cut = wild.cutRect(QSize(300, 200));
    EXPECT_TRUE(QRect(0, 0, 300, 200).contains(cut)) << cut.x() << "," << cut.y() << " " << cut.width();
}

QByteArray quadrants(int w, int h) {
    // Left half red, right half blue; the bottom right quarter green.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::green);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ImageCropTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, window.get());
        column->addWidget(navigator);
        navigator->pushPage(new QLabel(QStringLiteral("Profilo")));
        globalNavigatorKey().attach(navigator);
        settle();
    }
    void TearDown() override {
        globalNavigatorKey().detach(navigator);
        OverlayWindowTest::TearDown();
    }
    ImageCropSheet* open(QByteArray bytes) {
        testsupport::start(showImageCropSheet(window.get(), std::move(bytes)), result);
        settle();
        return qobject_cast<ImageCropSheet*>(navigator->topPage());
    }
    core::Navigator* navigator = nullptr;
    testsupport::Pending<std::optional<QByteArray>> result;
};

TEST_F(ImageCropTest, FattoReturnsA600SquareJpegOfWhatLiesInsideTheCircle) {
    ImageCropSheet* sheet = open(quadrants(300, 200));
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return sheet->isDecoded(); }));
    settle();
    const QSizeF view = sheet->geometry().view;
    ASSERT_FALSE(view.isEmpty());

    // Moved fully to the left and zoomed 2x: the circle holds the right half's middle.
    sheet->beginGesture();
    sheet->updateGesture(QPointF(-4000, 0), 2.0);
    EXPECT_DOUBLE_EQ(sheet->geometry().zoom, 2.0);
    // A pinch beyond the limits stops at 6, and zooming out to 1 pulls the offset back in.
    sheet->beginGesture();
    sheet->updateGesture(QPointF(), 10.0);
    EXPECT_DOUBLE_EQ(sheet->geometry().zoom, 6.0);
    sheet->updateGesture(QPointF(), 0.01);
    EXPECT_DOUBLE_EQ(sheet->geometry().zoom, 1.0);
    EXPECT_LE(std::abs(sheet->geometry().offset.x()), (300 * sheet->geometry().baseScale() - sheet->geometry().cropSize()) / 2 + 1e-9);
    EXPECT_DOUBLE_EQ(sheet->geometry().offset.y(), 0);

    // A drag on the view all the way right: the left edge of the image under the circle (red).
    QWidget* cropView = sheet->cropView();
    QTest::mousePress(cropView, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(700, 100), cropView->mapToGlobal(QPointF(700, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cropView, &move);
    QTest::mouseRelease(cropView, Qt::LeftButton, Qt::NoModifier, QPoint(700, 100));
    EXPECT_GT(sheet->geometry().offset.x(), 0);

    // Two taps on "Fatto" in a row: one crop.
    QPointer<ImageCropSheet> alive(sheet);
    clickOn(sheet->doneButton());
    EXPECT_TRUE(!alive || alive->isBusy());
    if (alive) alive->finish();  // ignored: the crop is made once
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    ASSERT_TRUE(result.value && *result.value);
    const QByteArray jpeg = **result.value;
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
    const QImage out = QImage::fromData(jpeg, "JPEG");
    ASSERT_EQ(out.size(), QSize(600, 600));
    EXPECT_GT(qRed(out.pixel(300, 300)), 200);   // red: the left part of the image
    EXPECT_LT(qBlue(out.pixel(300, 300)), 60);
    EXPECT_NE(navigator->topPage(), alive.data());
}

TEST_F(ImageCropTest, UnreadableBytesKeepFattoOffAndClosingReturnsNothing) {
    ImageCropSheet* sheet = open(QByteArray("not an image at all"));
    ASSERT_TRUE(sheet);
    settle();
    EXPECT_FALSE(sheet->isDecoded());
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("imageCropProgress"))->isVisible());
    clickOn(sheet->doneButton());
    settle();
    EXPECT_FALSE(result.done);
    clickOn(sheet->findChild<QWidget*>(QStringLiteral("imageCropClose")));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_FALSE(result.value && *result.value);
}

TEST_F(ImageCropTest, ASmallSourceStillGivesA600Square) {
    ImageCropSheet* sheet = open(quadrants(40, 90));
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return sheet->isDecoded(); }));
    settle();
    sheet->finish();
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    ASSERT_TRUE(result.value && *result.value);
    EXPECT_EQ(QImage::fromData(**result.value, "JPEG").size(), QSize(600, 600));
}

TEST_F(ImageCropTest, TheBareIconButtonIsFadedAndInertWithoutAnAction) {
    int taps = 0;
    auto* active = new BareIconButton(AppIcons::redo, QStringLiteral("Annulla"), [&] { ++taps; }, 20, true, window.get());
    auto* inert = new BareIconButton(AppIcons::redo, QStringLiteral("Ripeti"), {}, 20, false, window.get());
    active->move(10, 10);
    inert->move(60, 10);
    active->show();
    inert->show();
    EXPECT_EQ(active->size(), QSize(38, 38));
    clickOn(active);
    clickOn(inert);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(inert->isActive());
    EXPECT_EQ(inert->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(active->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_LT(inert->iconColor().alpha(), 255);
    EXPECT_EQ(active->iconColor().alpha(), 255);
    // Flipped: the drawing is the unflipped one mirrored.
    auto* plain = new BareIconButton(AppIcons::redo, QString(), [] {}, 20, false, window.get());
    const QImage a = active->grab().toImage();
    const QImage b = plain->grab().toImage();
    EXPECT_EQ(a, b.mirrored(true, false));
    EXPECT_NE(a, b);
}

}  // namespace
