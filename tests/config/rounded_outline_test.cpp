// The kept pictures of outlined boxes draw what rounded_outline::paint draws,
// where they may be copied, and paint directly where they may not.
#include "config/rounded_outline.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The largest difference of one channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            worst = std::max({worst, std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                              std::abs(qBlue(la[x]) - qBlue(lb[x])), std::abs(qAlpha(la[x]) - qAlpha(lb[x]))});
    }
    return worst;
}

QImage canvas(double ratio) {
    QImage image(QSize(320, 240) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(0x1c, 0x1f, 0x26));
    return image;
}

struct Scene {
    double ratio = 1.0;
    double opacity = 1.0;
    QTransform transform{};
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
};

// Ten rows of one size, drawn by `draw`, in the scene's painter state.
QImage rows(const Scene& s, const std::function<void(QPainter&, const QRectF&)>& draw) {
    QImage image = canvas(s.ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(s.transform);
    p.setOpacity(s.opacity);
    p.setCompositionMode(s.mode);
    for (int i = 0; i < 10; ++i) draw(p, QRectF(QRect(8, 6 + i * 22, 280, 18)).adjusted(0.5, 0.5, -0.5, -0.5));
    return image;
}

TEST(RoundedOutlineStamps, DrawWhatPaintDrawsAndKeepOnePictureWhereACopyLandsOnWholePixels) {
    const QColor fill(255, 255, 255, 8), line(255, 255, 255, 40);
    const struct {
        const char* name;
        Scene scene;
        int kept;
    } cases[] = {
        {"plain", {}, 1},
        {"faded row", {.opacity = 0.55}, 1},
        {"moved by whole pixels", {.transform = QTransform::fromTranslate(13, 7)}, 1},
        {"moved by a quarter pixel", {.transform = QTransform::fromTranslate(0.25, 0.75)}, 1},
        {"pixel ratio 2", {.ratio = 2.0}, 1},
        {"pixel ratio 1.5: painted directly", {.ratio = 1.5}, 0},
        {"scaled: painted directly", {.transform = QTransform::fromScale(1.1, 1.0)}, 0},
        {"rotated: painted directly", {.transform = QTransform().rotate(3)}, 0},
        {"another composition: painted directly", {.mode = QPainter::CompositionMode_Plus}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rounded_outline::Stamps stamps;
        const QImage direct = rows(c.scene, [&](QPainter& p, const QRectF& box) { rounded_outline::paint(p, box, 6, fill, line, 1); });
        const QImage stamped = rows(c.scene, [&](QPainter& p, const QRectF& box) { stamps.paint(p, box, 6, fill, line, 1); });
        EXPECT_LE(largestDifference(direct, stamped), 1);
        EXPECT_EQ(stamps.kept(), c.kept);
        // Something was drawn at all: the rows differ from the bare canvas.
        EXPECT_GT(largestDifference(direct, canvas(c.scene.ratio)), 2);
    }
}

TEST(RoundedOutlineStamps, ANewLookOrSizeIsDrawnAnewAndTheOldestPicturesGo) {
    rounded_outline::Stamps stamps;
    const QColor line(255, 255, 255, 40);
    const struct {
        const char* name;
        QColor fill;
        QSizeF size;
        double opacity;
        int kept;
    } steps[] = {
        {"dark rows", QColor(255, 255, 255, 8), {280, 18}, 1.0, 1},
        {"again: the same picture", QColor(255, 255, 255, 8), {280, 18}, 1.0, 1},
        {"faded", QColor(255, 255, 255, 8), {280, 18}, 0.55, 2},
        {"light look", QColor(0, 0, 0, 8), {280, 18}, 1.0, 3},
        {"wider", QColor(0, 0, 0, 8), {300, 18}, 1.0, 4},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        QImage direct = canvas(1), stamped = canvas(1);
        const QRectF box(QPointF(4.5, 4.5), s.size);
        {
            QPainter p(&direct);
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(s.opacity);
            rounded_outline::paint(p, box, 6, s.fill, line, 1);
        }
        {
            QPainter p(&stamped);
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(s.opacity);
            stamps.paint(p, box, 6, s.fill, line, 1);
        }
        EXPECT_LE(largestDifference(direct, stamped), 1);
        EXPECT_EQ(stamps.kept(), s.kept);
    }
    // At most eight pictures are kept: the oldest go first.
    for (int w = 0; w < 20; ++w) {
        QImage image = canvas(1);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        stamps.paint(p, QRectF(0.5, 0.5, 100 + w, 18), 6, Qt::white, line, 1);
    }
    EXPECT_EQ(stamps.kept(), 8);
}

// The banded pictures are shared by the whole program: each test starts
// with none kept, whatever was painted before it (or in a pass before).
class RoundedOutlineBanded : public ::testing::Test {
protected:
    void SetUp() override { rounded_outline::forgetBandedPictures(); }
};

// A tall box (a card around a long list) painted in bands: its top and
// bottom copied from a short drawing of it, its middle row repeated. What
// lands is what drawing the whole box draws, wherever the box starts within
// a pixel; where copies could not land on whole pixels it is drawn whole.
TEST_F(RoundedOutlineBanded, ATallBoxLandsAsItsWholeDrawingAndKeepsOnePicture) {
    const QColor fill(255, 255, 255, 8), line(255, 255, 255, 40);
    const struct {
        const char* name;
        Scene scene;
        QRectF box;
        double radius, border;
        int drawn;  // new pictures
    } cases[] = {
        {"on whole pixels", {}, QRectF(8, 6, 280, 220), 16, 1, 1},
        {"from the middle of a pixel", {}, QRectF(8.5, 6.5, 279, 219), 16, 1, 1},
        {"moved by a quarter pixel, faded", {.opacity = 0.55, .transform = QTransform::fromTranslate(0.25, 0.75)}, QRectF(8, 6, 280, 220), 16, 1, 1},
        {"square, its border thicker than its corners", {}, QRectF(8, 6, 280, 220), 0, 6, 1},
        {"short: drawn whole", {}, QRectF(8, 6, 280, 40), 16, 1, 0},
        {"pixel ratio 2: drawn whole", {.ratio = 2.0}, QRectF(8, 6, 140, 110), 16, 1, 0},
        {"rotated: drawn whole", {.transform = QTransform().rotate(3)}, QRectF(8, 6, 280, 200), 16, 1, 0},
        {"another composition: drawn whole", {.mode = QPainter::CompositionMode_Plus}, QRectF(8, 6, 280, 220), 16, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The card's way: the fill over the whole box, the ring inside it.
        const auto card = [&](QPainter& p, const QRectF& box) {
            QPainterPath shape;
            shape.addRoundedRect(box, c.radius, c.radius);
            p.fillPath(shape, fill);
            QPainterPath ring;
            ring.setFillRule(Qt::OddEvenFill);
            ring.addRoundedRect(box, c.radius, c.radius);
            const double inner = std::max(0.0, c.radius - c.border);
            ring.addRoundedRect(box.adjusted(c.border, c.border, -c.border, -c.border), inner, inner);
            p.fillPath(ring, line);
        };
        const auto paintOnce = [&](const std::function<void(QPainter&)>& draw) {
            QImage image = canvas(c.scene.ratio);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.scene.transform);
            p.setOpacity(c.scene.opacity);
            p.setCompositionMode(c.scene.mode);
            draw(p);
            return image;
        };
        const QString look = QStringLiteral("test card ") + QString::fromLatin1(c.name);
        const int before = rounded_outline::bandedPicturesDrawn();
        const QImage whole = paintOnce([&](QPainter& p) { card(p, c.box); });
        const QImage banded = paintOnce([&](QPainter& p) { rounded_outline::banded(p, c.box, c.radius + c.border, look, card); });
        EXPECT_LE(largestDifference(whole, banded), 1);
        EXPECT_GT(largestDifference(whole, canvas(c.scene.ratio)), 2) << "something was drawn";
        EXPECT_EQ(rounded_outline::bandedPicturesDrawn() - before, c.drawn);
        // Drawn again: the same picture, the same pixels.
        const QImage again = paintOnce([&](QPainter& p) { rounded_outline::banded(p, c.box, c.radius + c.border, look, card); });
        EXPECT_EQ(rounded_outline::bandedPicturesDrawn() - before, c.drawn);
        EXPECT_EQ(again, banded);
    }
}

// paint() of a box taller than its corners goes through the bands and lands as
// the stroke-like ring over the fill would; a list's rows share one picture.
TEST_F(RoundedOutlineBanded, OutlinedRowsOfOneSizeShareOnePicture) {
    const QColor fill(0, 0, 0, 8), line(0, 0, 0, 40);
    const struct {
        const char* name;
        double radius, width;
    } cases[] = {{"thin outline", 12, 1}, {"square, its outline thicker than its corners", 0, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage direct = canvas(1), painted = canvas(1);
        const auto box = [](int i) { return QRectF(QRect(8, 6 + i * 76, 280, 70)).adjusted(3.5, 3.5, -3.5, -3.5); };
        {
            QPainter p(&direct);
            p.setRenderHint(QPainter::Antialiasing);
            for (int i = 0; i < 3; ++i) {
                QPainterPath shape;
                shape.addRoundedRect(box(i), c.radius, c.radius);
                p.fillPath(shape, fill);
                p.fillPath(rounded_outline::ring(box(i), c.radius, c.width), line);
            }
        }
        const int before = rounded_outline::bandedPicturesDrawn();
        {
            QPainter p(&painted);
            p.setRenderHint(QPainter::Antialiasing);
            for (int i = 0; i < 3; ++i) rounded_outline::paint(p, box(i), c.radius, fill, line, c.width);
        }
        EXPECT_LE(largestDifference(direct, painted), 1);
        EXPECT_EQ(rounded_outline::bandedPicturesDrawn() - before, 1);
    }
}

}  // namespace
