// The kit gallery shows each control in its states; its screenshot is kept
// when MOVARA_SCREENSHOT_DIR names a folder.

#include "screens/dev/kit_gallery.h"

#include "config/app_theme.h"

#include "support/program_theme.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds the whole gallery with animations off, checks a few named controls by their state, then
// renders it to an image. The theme is declared before the gallery and therefore outlives it.
TEST(KitGalleryTest, ShowsTheControlsInTheirStatesAndRendersAScreenshot) {
    AppAnim::setEnabled(false);
    testsupport::ProgramTheme theme;  // as in the program
    KitGallery gallery;
    gallery.resize(1100, 1400);
    gallery.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery, testsupport::kWaitMs));
    const auto buttons = gallery.findChildren<AppActionButton*>();
    EXPECT_GE(buttons.size(), 8);
    // One busy button among them is enough, while the disabled look is read from the single button
    // with that object name.
    bool busy = false, disabledShown = false;
    for (AppActionButton* b : buttons) {
        busy |= b->isBusy();
        if (b->objectName() == QLatin1String("galleryDisabledButton")) disabledShown = !b->isShownEnabled();
    }
    EXPECT_TRUE(busy);
    EXPECT_TRUE(disabledShown);
    ASSERT_TRUE(gallery.findChild<AppDropdown*>(QStringLiteral("galleryDropdown")));
    EXPECT_EQ(gallery.findChild<AppDropdown*>(QStringLiteral("galleryDropdown"))->shownText(), QStringLiteral("Lunedì"));

    const QImage shot = gallery.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Not one flat colour: the controls are drawn.
    QSet<QRgb> colours;
    // Every seventh pixel both ways is enough: at 1100 by 1400 that makes 158 columns by 200 rows,
    // 31,600 samples. Text and controls bring in far more than 20 colours, an empty page just one.
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
    const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/kit-gallery.png")));
    }
    // The animation setting is static and shared with later tests in the process.
    AppAnim::setEnabled(true);
}

}  // namespace
