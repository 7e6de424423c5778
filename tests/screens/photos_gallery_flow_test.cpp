// The progress photos in the real program with the demo backend, reached
// from the client home's "Prima foto dei progressi"-style photo tile. With
// MOVARA_SCREENSHOT_DIR set it keeps the gallery in both looks, wide and
// compact: the months, a selection, the filter sheet and the tag sheet.

#include "config/app_fonts.h"
#include "config/client_colors.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "gym_app.h"
#include "screens/home_screen.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/file_pickers.h"
#include "widgets/home/client_home_tour.h"
#include "widgets/home/home_motion.h"
#include "widgets/progress/photos_gallery_page.h"
#include "widgets/progress/photo_viewer.h"
#include "widgets/network_image.h"
#include "widgets/sidebar_kit.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the whole application on the test clock, signed in as demo.client and standing on /home
// before the body starts. The single test enters the gallery through the home tile, photographs
// each of its views and goes back home, once for each look and size. Lookups go through the
// visible widget tree, so a pass has to leave no sheet, viewer or gallery page behind, or the next
// one could pick up the old widget. Without a request for pictures the body is skipped, but the
// fixture still starts and signs in.
class PhotosFlowTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The fonts and theme have to be in place before GymApp is built, so that its widgets are
        // created with them.
        if (testsupport::ProgramTheme::picturesWanted()) {
            AppFonts::install();
            m_theme.emplace();
        }
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1440, 900);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
        // Written to the session's preferences before the sign-in, because home opens as soon as
        // that succeeds.
        ClientHomeTour::markSeen(*session->prefs);
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router()->location() == QStringLiteral("/home"); }));
    }
    void TearDown() override {
        setFileDialogForTesting({});
        // The program goes first and the theme after it, so no widget outlives the theme it was
        // drawn with. The look is process-wide state, hence the return to dark for whichever test
        // runs next.
        app.reset();
        m_theme.reset();
        ClientColors::setLight(false);
        SessionTest::TearDown();
    }
    template <class T>
    T* shown(const QString& name = QString()) {
        // Cleared on each poll, since a widget seen in an earlier one may be gone by now. With
        // several visible matches the last one wins; after a timeout the result is null, which
        // callers have to check.
        T* found = nullptr;
        testsupport::waitUntilAdvancing(clock, [&] {
            found = nullptr;
            for (T* w : app->findChildren<T*>(name))
                if (w->isVisible()) found = w;
            return found != nullptr;
        });
        return found;
    }
    PhotosGalleryPage* openGallery() {
        QWidget* tile = shown<QWidget>(QStringLiteral("homePhotoTile"));
        if (!tile) return nullptr;
        // The named tile is only the content; the widget that reacts to a press is its parent.
        auto* press = qobject_cast<Pressable*>(tile->parentWidget());
        if (!press) return nullptr;
        press->activate();
        PhotosGalleryPage* page = shown<PhotosGalleryPage>();
        // The page exists before its photos have arrived, so this waits for the state that shows
        // them.
        if (page) testsupport::waitUntilAdvancing(clock, [&] { return page->shownState() == QStringLiteral("photos"); });
        return page;
    }
    void shot(const QString& name) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        // Lets animations run out before the grab. A failed ASSERT here leaves only this helper,
        // not the calling test.
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1500));
        EXPECT_TRUE(app->grab().save(QStringLiteral("%1/%2.png").arg(dir, name)));
    }
    // Declared before m_theme, so plain member destruction would drop the theme first; TearDown
    // resets both by hand to get the opposite order.
    std::unique_ptr<GymApp> app;
    std::optional<testsupport::ProgramTheme> m_theme;
};

TEST_F(PhotosFlowTest, TheGalleryInEachLookAndSize) {
    if (!testsupport::ProgramTheme::picturesWanted()) GTEST_SKIP() << "pictures only with MOVARA_SCREENSHOT_DIR";
    for (const bool light : {false, true}) {
        ClientColors::setLight(light);
        const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const QSize size : {QSize(1440, 900), QSize(700, 900)}) {
            app->resize(size);
            ASSERT_TRUE(testsupport::advanceQuietly(clock, 300));
            PhotosGalleryPage* page = openGallery();
            ASSERT_TRUE(page);
            // Gives "photos-dark-1440x900", to which each shot adds its view, so no two pictures
            // share a file name.
            const QString base = QStringLiteral("photos-%1-%2x%3").arg(look).arg(size.width()).arg(size.height());
            shot(base + QStringLiteral("-months"));
            const QList<PhotoMonthGroup> months = groupPhotosByMonth(page->shownPhotos());
            // value(0) yields an empty group when there are no months, so the check fails cleanly
            // instead of at(0) reading past the end. Two photos are needed: one to start the
            // selection, one to extend it.
            ASSERT_GE(months.value(0).photos.size(), 2);
            page->longPressPhoto(months.at(0).photos.at(0));
            page->tapPhoto(months.at(0).photos.at(1));
            shot(base + QStringLiteral("-selection"));
            page->endSelection();
            page->openFilterSheet();
            ASSERT_TRUE(shown<QWidget>(QStringLiteral("photosFilterSheet")));
            shot(base + QStringLiteral("-filters"));
            QTest::keyClick(shown<QWidget>(QStringLiteral("photosFilterSheet")), Qt::Key_Escape);
            // Waits for the sheet to be destroyed, not just hidden, as findChild also finds hidden
            // widgets.
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !app->findChild<QWidget*>(QStringLiteral("photosFilterSheet")); }));
            page->askTag();
            ASSERT_TRUE(shown<QWidget>(QStringLiteral("photosTagSheet")));
            shot(base + QStringLiteral("-tag"));
            shown<AppActionButton>(QStringLiteral("photosTagCancel"))->activate();
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !app->findChild<QWidget*>(QStringLiteral("photosTagSheet")); }));
            // A photo full screen over the gallery.
            PhotoViewer* viewer = page->openPhoto(1);
            ASSERT_TRUE(viewer);
            // Waits for the loaded picture, so that the shot does not catch a placeholder.
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
                return viewer->currentImage() && viewer->currentImage()->shown() == NetImage::Shown::image;
            }));
            shot(base + QStringLiteral("-viewer"));
            viewer->dismiss();
            // Asks the page rather than the viewer pointer, which may already dangle once the
            // viewer has closed.
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->viewer() == nullptr; }));
            page->findChild<AppActionIconButton*>(QStringLiteral("photosBack"))->activate();
            // The next pass looks the gallery up by type alone, so the old page must be gone
            // before the tile is pressed again.
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->findChildren<PhotosGalleryPage*>().isEmpty(); }));
        }
    }
}

}  // namespace
