/*
 * Renders the mark into an image and checks its pixels against the ink of the light and the dark
 * look, then checks that a change of look alters the next render of an existing widget. The look
 * is a static setting, so the fixture returns it to dark after each test.
 */
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "widgets/account/auth_mark.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

QImage renderMark(AuthMark& mark) {
    mark.resize(mark.sizeHint());
    QImage image(mark.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    mark.render(&image);
    return image;
}

class AuthMarkTest : public ::testing::Test {
protected:
    void TearDown() override { ClientColors::setLight(false); }
};

TEST_F(AuthMarkTest, DrawnInThePrimaryInkOfEachLook) {
    const struct {
        bool light;
        QRgb ink;
    } rows[] = {{true, 0xFF141414}, {false, 0xFFF5F5F5}};
    for (const auto& r : rows) {
        ClientColors::setLight(r.light);
        AuthMark mark;
        EXPECT_EQ(mark.sizeHint(), QSize(48, 40));
        const QImage image = renderMark(mark);
        // The box is 48 by 40, or 1920 pixels, so more than 480 of them must be opaque.
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                // Edge pixels may be partly transparent through smoothing, so just the fully
                // opaque ones are compared.
                if (qAlpha(px) < 255) continue;
                ++opaque;
                EXPECT_EQ(px, r.ink) << "light=" << r.light << " at " << x << "," << y;
                // Stops at the first wrong pixel, which would otherwise be followed by a failure
                // for each of the rest.
                if (px != r.ink) return;
            }
        // The mark covers a good part of its box.
        EXPECT_GT(opaque, image.width() * image.height() / 4) << "light=" << r.light;
    }
}

TEST_F(AuthMarkTest, ColourChangeRepaintsTheSameWidget) {
    AuthMark mark;
    const QImage dark = renderMark(mark);
    ClientColors::setLight(true);
    const QImage light = renderMark(mark);
    EXPECT_NE(dark, light);
}

}  // namespace
