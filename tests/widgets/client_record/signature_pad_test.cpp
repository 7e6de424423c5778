// The signature pad keeps no picture of its finished strokes: a pointer move
// repaints only the area its newest piece changed, from every stroke that
// crosses it. Painted move by move over a real pad, the picture must be the
// one a whole repaint gives, pixel for pixel, near the rounded corners too.

#include "widgets/client_record/waiver_signing_screen.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <cmath>
#include <gtest/gtest.h>

namespace signature_pad_test {

void padMouse(QWidget* pad, QEvent::Type type, const QPointF& at) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, at, pad->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(pad, &e);
}

QImage padPicture(SignaturePad& pad) {
    QImage image(pad.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    pad.render(&image, QPoint(), QRegion(pad.rect()), QWidget::DrawWindowBackground);
    return image;
}

// The largest difference of one colour channel between two pictures.
int padLargestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                                    std::abs(qAlpha(p) - qAlpha(q))});
            worst = std::max(worst, d);
        }
    return worst;
}

TEST(SignaturePadRepaint, MoveByMoveIsTheWholeRepaint) {
    SignaturePad pad;
    pad.resize(420, 180);
    // A first signature: two strokes, one of them through the top-left corner.
    const QList<QList<QPointF>> first{{{4, 30}, {10, 6}, {40, 20}, {80, 90}, {120, 60}},
                                      {{150, 120}, {190, 40}, {230, 140}, {270, 50}, {300, 130}}};
    for (const QList<QPointF>& s : first) {
        padMouse(&pad, QEvent::MouseButtonPress, s.first());
        for (qsizetype i = 1; i < s.size(); ++i) padMouse(&pad, QEvent::MouseMove, s.at(i));
        padMouse(&pad, QEvent::MouseButtonRelease, s.last());
    }
    ASSERT_EQ(pad.strokes().size(), 2);
    // The next stroke over the first ones, into the bottom-right corner; each move paints its damage only.
    QImage moved = padPicture(pad);
    padMouse(&pad, QEvent::MouseButtonPress, QPointF(60, 150));
    moved = padPicture(pad);  // a press repaints the whole pad
    int small = 0;
    for (int i = 1; i <= 88; ++i) {
        const QPointF at(60 + i * 4, i > 80 ? 150 + (i - 80) * 3 : 150 - 110 * std::abs(std::sin(i * 0.12)));
        padMouse(&pad, QEvent::MouseMove, at);
        const QRect damage = pad.moveDamageOnScreen();
        ASSERT_FALSE(damage.isEmpty()) << i;
        // The damage holds the new piece: the previous point and the new one.
        EXPECT_TRUE(damage.contains(at.toPoint())) << i;
        EXPECT_TRUE(damage.contains(pad.currentStroke().at(pad.currentStroke().size() - 2).toPoint())) << i;
        if (damage.width() * damage.height() < pad.width() * pad.height() / 10) ++small;
        QImage part(pad.size(), QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::transparent);
        pad.render(&part, damage.topLeft(), QRegion(damage), QWidget::DrawWindowBackground);  // drawn where it lies
        for (int y = damage.top(); y <= damage.bottom(); ++y)
            for (int x = damage.left(); x <= damage.right(); ++x) moved.setPixel(x, y, part.pixel(x, y));
    }
    EXPECT_GT(small, 80) << "a move repaints a small area, not the pad";
    EXPECT_LE(padLargestDifference(moved, padPicture(pad)), 1) << "move by move the pad shows what a whole repaint shows";
    // The ink is there at all: the signed pad is not the empty one.
    SignaturePad empty;
    empty.resize(pad.size());
    EXPECT_GT(padLargestDifference(padPicture(pad), padPicture(empty)), 100);
}

TEST(SignaturePadRepaint, TheDamageOfAPieceReachesItsInk) {
    struct Case {
        const char* what;
        SignatureStroke stroke;
        QRectF expected;  // logical, ink reach 2.5 around the last three points
    };
    const QList<Case> cases{
        {"no point", {}, QRectF()},
        {"one point", {{10, 10}}, QRectF(7.5, 7.5, 5, 5)},
        {"two points", {{10, 10}, {30, 20}}, QRectF(7.5, 7.5, 25, 15)},
        {"the last three of four", {{0, 0}, {10, 10}, {30, 20}, {20, 40}}, QRectF(7.5, 7.5, 25, 35)},
    };
    for (const Case& c : cases) EXPECT_EQ(SignaturePad::moveDamage(c.stroke), c.expected) << c.what;
}

}  // namespace signature_pad_test
