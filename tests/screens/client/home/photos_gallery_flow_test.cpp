// The progress photos in the real program with the demo backend, reached
// from the client home's "Prima foto dei progressi"-style photo tile: the
// FRONT filter, a tagged file added, two photos compared with the overlay
// cursor, drawn on and saved through "Salva sul PC". With
// MOVARA_SCREENSHOT_DIR set it keeps the gallery in both looks, wide and
// compact: the months, a selection, the filter sheet, the tag sheet, the
// viewer, the comparison and a drawing over it.

#include "config/app_fonts.h"
#include "config/client_colors.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "gym_app.h"
#include "screens/client/home/home_screen.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/file_pickers.h"
#include "widgets/home/client_home_tour.h"
#include "widgets/home_motion.h"
#include "widgets/progress/photos_gallery_page.h"
#include "widgets/progress/photo_viewer.h"
#include "widgets/network_image.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/progress/photo_compare_view.h"
#include "widgets/shell/sidebar_kit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the photos gallery through the running app, signed in as a demo client, and checks the
// result in the widgets and in a saved file. SetUp builds the app on the session's container and
// leaves it on the home; from there openGallery leads to the page and compareFirstTwo from the
// page to the comparison. The helpers share the test clock and keep advancing it while they wait,
// so a step begins once the widget it needs is visible. A lookup that runs out of time gives null,
// which the tests assert on. TearDown clears the dialog hooks and the light look, as both outlive
// the fixture.
class PhotosFlowTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Fonts and theme are put in place only for a run that keeps pictures, and before the app
        // is built, so its widgets are created with them.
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
        // The tour is marked as seen before the sign-in, so that is already recorded when the home
        // opens.
        ClientHomeTour::markSeen(*session->prefs);
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        // A successful sign-in does not mean the home is open yet; the tests need its photo tile,
        // so the route is awaited too.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router()->location() == QStringLiteral("/home"); }));
    }
    void TearDown() override {
        // The test bodies install hooks that capture their own locals by reference, and those are
        // gone by now, so the hooks are emptied first.
        setFileDialogForTesting({});
        setPlanFileDialogsForTesting({});
        // The app goes before the theme and the session, because it was built on the session's
        // container and ran under that theme.
        app.reset();
        m_theme.reset();
        ClientColors::setLight(false);
        SessionTest::TearDown();
    }
    // Waits for a visible widget of type T anywhere in the app. A null name matches any object
    // name, and among several visible matches the last one in findChildren order wins.
    template <class T>
    T* shown(const QString& name = QString()) {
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
        // The page can be visible before its photos are, so the wait goes on until its state is
        // "photos". Its outcome is not returned: a non-null page tells only that the page
        // appeared.
        if (page) testsupport::waitUntilAdvancing(clock, [&] { return page->shownState() == QStringLiteral("photos"); });
        return page;
    }
    // Does nothing without the directory variable, so flows can call it freely. A failed ASSERT
    // here leaves only this helper, not the test that called it.
    void shot(const QString& name) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1500));
        EXPECT_TRUE(app->grab().save(QStringLiteral("%1/%2.png").arg(dir, name)));
    }
    // Selects the newest and the oldest dated photo shown and opens their comparison.
    PhotoCompareView* compareFirstTwo(PhotosGalleryPage* page) {
        const QList<PhotoMonthGroup> months = groupPhotosByMonth(page->shownPhotos());
        // With a single month the first and last groups would be the same, and the tap would land
        // on the photo just long-pressed.
        if (months.size() < 2) return nullptr;
        // The long press has to come first: it starts the selection, and the tap then adds the
        // second photo to it.
        page->longPressPhoto(months.first().photos.first());
        page->tapPhoto(months.last().photos.first());
        auto* compare = shown<AppActionButton>(QStringLiteral("photosCompare"));
        if (!compare || !compare->isShownEnabled()) return nullptr;
        compare->activate();
        return shown<PhotoCompareView>();
    }
    template <class T = QWidget>
    T* inView(PhotoCompareView* view, const QString& name) {
        // Searches below the comparison only, so a widget of the same name elsewhere in the app
        // cannot match.
        T* found = nullptr;
        testsupport::waitUntilAdvancing(clock, [&] {
            for (T* w : view->findChildren<T*>(name))
                if (w->isVisible()) found = w;
            return found != nullptr;
        });
        return found;
    }
    void press(PhotoCompareView* view, const QString& name) {
        QWidget* w = inView(view, name);
        ASSERT_TRUE(w) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // Draws one stroke from a quarter to three quarters of the width, with y as a fraction of the
    // height. On an 800 px wide surface it presses at x 200, moves in steps of 50 and ends at 600,
    // while the height wavers by up to 0.04 so the line is not straight.
    void drawAcross(QWidget* ink, double y) {
        QTest::mousePress(ink, Qt::LeftButton, {}, QPoint(ink->width() / 4, int(ink->height() * y)));
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(ink, QPoint(ink->width() / 4 + i * ink->width() / 16, int(ink->height() * (y + 0.02 * (i % 3)))));
        QTest::mouseRelease(ink, Qt::LeftButton, {}, QPoint(ink->width() * 3 / 4, int(ink->height() * y)));
    }
    bool picturesIn(PhotoCompareView* view) {
        return testsupport::waitUntilAdvancing(clock, [&] {
            int images = 0;
            // A visible picture that is not loaded weighs -100, so it outweighs the loaded ones:
            // two loaded and one pending give -98 and the wait goes on, while two loaded alone
            // give 2 and end it.
            for (NetImage* n : view->findChildren<NetImage*>())
                if (n->isVisible()) images += n->shown() == NetImage::Shown::image ? 1 : -100;
            return images >= 2;
        });
    }
    std::unique_ptr<GymApp> app;
    std::optional<testsupport::ProgramTheme> m_theme;
};

TEST_F(PhotosFlowTest, AClientFiltersAddsAPhotoComparesTwoDrawsAndSavesThePicture) {
    PhotosGalleryPage* page = openGallery();
    ASSERT_TRUE(page);
    // Only the FRONT photos.
    static_cast<KitPressable*>(shown<QWidget>(QStringLiteral("photosFilterEntry")))->activate();
    QWidget* sheet = shown<QWidget>(QStringLiteral("photosFilterSheet"));
    ASSERT_TRUE(sheet);
    // The chips share one object name, so the accessible name tells them apart.
    for (QWidget* w : sheet->findChildren<QWidget*>(QStringLiteral("photoChip")))
        if (w->accessibleName() == QLatin1String("FRONT")) static_cast<KitPressable*>(w)->activate();
    sheet->findChild<AppActionButton*>(QStringLiteral("photosFilterApply"))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->shownPhotos().size() == 4; }));

    // A new FRONT photo from a file.
    QTemporaryDir dir;
    // The temporary directory holds both this picture and the later export, and is deleted with
    // its contents when the test ends.
    const QString picture = dir.filePath(QStringLiteral("oggi.png"));
    QImage image(900, 1400, QImage::Format_RGB32);
    image.fill(QColor(0xB8, 0x9A, 0x7C));
    ASSERT_TRUE(image.save(picture));
    // Stands in for the system file dialog, so it must be set before the gallery source is
    // activated below.
    setFileDialogForTesting([picture](const FileDialogRequest&) { return QStringList{picture}; });
    shown<AppActionButton>(QStringLiteral("photosAdd"))->activate();
    SidebarNavItem* fromFile = shown<SidebarNavItem>(QStringLiteral("photosSourceGallery"));
    ASSERT_TRUE(fromFile);
    fromFile->activate();
    QWidget* tags = shown<QWidget>(QStringLiteral("photosTagSheet"));
    ASSERT_TRUE(tags);
    // The FRONT filter is still on, so the new photo needs this tag to be among those shown and
    // raise the count from 4 to 5.
    static_cast<KitPressable*>(tags->findChild<QWidget*>(QStringLiteral("photoTag-FRONT")))->activate();
    tags->findChild<AppActionButton*>(QStringLiteral("photosTagUpload"))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->shownPhotos().size() == 5; }));

    // Two photos compared with the overlay cursor, drawn on and saved.
    PhotoCompareView* view = compareFirstTwo(page);
    ASSERT_TRUE(view);
    ASSERT_TRUE(picturesIn(view));
    press(view, QStringLiteral("cmp-layout-overlay"));
    QWidget* frame = inView(view, QStringLiteral("cmp-overlay"));
    ASSERT_TRUE(frame);
    // A click at three tenths of the width moves the split there. The tolerance covers the
    // whole-pixel rounding: at 905 px the click lands on 271, which is 0.2994.
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() * 3 / 10, frame->height() / 2));
    EXPECT_NEAR(view->splitPosition(), 0.3, 0.01);
    press(view, QStringLiteral("cmp-pens"));
    QWidget* ink = inView(view, QStringLiteral("cmp-ink"));
    ASSERT_TRUE(ink);
    drawAcross(ink, 0.3);
    // One press, move and release makes one stroke, however many moves it has.
    ASSERT_EQ(view->ink().size(), 1);
    QString savedAs;
    PlanFileDialogs dialogs;
    // Receives the proposed file name and answers with a path in the temporary directory, keeping
    // it so the file can be read back.
    dialogs.savePath = [&](QWidget*, const QString&, const QString& name) {
        savedAs = dir.filePath(name);
        return savedAs;
    };
    setPlanFileDialogsForTesting(dialogs);
    press(view, QStringLiteral("cmp-share"));
    AppActionButton* save = shown<AppActionButton>(QStringLiteral("fileReadySave"));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->label(), QStringLiteral("Salva sul PC"));
    save->activate();
    // The file is read only once the export has ended.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !view->exporting(); }));
    EXPECT_TRUE(savedAs.endsWith(compareExportName(view->before(), view->after())));
    QFile file(savedAs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QImage png;
    ASSERT_TRUE(png.loadFromData(file.readAll(), "PNG"));
    // The picture is twice the stage in each direction, so an 800 by 600 stage gives 1600 by 1200.
    // This is compared while the view still exists, since going back destroys it.
    EXPECT_EQ(png.size(), view->stage()->size() * 2);

    // Back: the gallery with its selection as it was.
    press(view, QStringLiteral("cmp-back"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->findChildren<PhotoCompareView*>().isEmpty(); }));
    EXPECT_EQ(page->selectedIds().size(), 2);
}

TEST_F(PhotosFlowTest, TheGalleryInEachLookAndSize) {
    if (!testsupport::ProgramTheme::picturesWanted()) GTEST_SKIP() << "pictures only with MOVARA_SCREENSHOT_DIR";
    // Two looks by two sizes make four rounds of seven pictures each. A round starts from the home
    // tile, so it must close all it opened before the next one.
    for (const bool light : {false, true}) {
        ClientColors::setLight(light);
        const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const QSize size : {QSize(1440, 900), QSize(700, 900)}) {
            app->resize(size);
            ASSERT_TRUE(testsupport::advanceQuietly(clock, 300));
            PhotosGalleryPage* page = openGallery();
            ASSERT_TRUE(page);
            const QString base = QStringLiteral("photos-%1-%2x%3").arg(look).arg(size.width()).arg(size.height());
            shot(base + QStringLiteral("-months"));
            const QList<PhotoMonthGroup> months = groupPhotosByMonth(page->shownPhotos());
            // value(0) gives an empty group when there are no months, so this fails cleanly before
            // at(0) could go out of range.
            ASSERT_GE(months.value(0).photos.size(), 2);
            page->longPressPhoto(months.at(0).photos.at(0));
            page->tapPhoto(months.at(0).photos.at(1));
            shot(base + QStringLiteral("-selection"));
            // The selection is dropped here so that compareFirstTwo later starts from none.
            page->endSelection();
            page->openFilterSheet();
            ASSERT_TRUE(shown<QWidget>(QStringLiteral("photosFilterSheet")));
            shot(base + QStringLiteral("-filters"));
            QTest::keyClick(shown<QWidget>(QStringLiteral("photosFilterSheet")), Qt::Key_Escape);
            // Waits for the sheet to be gone from the widget tree, not just hidden, before the
            // next one opens.
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !app->findChild<QWidget*>(QStringLiteral("photosFilterSheet")); }));
            page->askTag();
            ASSERT_TRUE(shown<QWidget>(QStringLiteral("photosTagSheet")));
            shot(base + QStringLiteral("-tag"));
            shown<AppActionButton>(QStringLiteral("photosTagCancel"))->activate();
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !app->findChild<QWidget*>(QStringLiteral("photosTagSheet")); }));
            // A photo full screen over the gallery.
            PhotoViewer* viewer = page->openPhoto(1);
            ASSERT_TRUE(viewer);
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
                // The viewer may have no current image at first, so the pointer is tested before
                // its state.
                return viewer->currentImage() && viewer->currentImage()->shown() == NetImage::Shown::image;
            }));
            shot(base + QStringLiteral("-viewer"));
            viewer->dismiss();
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->viewer() == nullptr; }));
            // The comparison (compact below 760 px), then the overlay with a drawing. The
            // shell holds the window at least 873 px wide (700 logical px come with a larger
            // interface scale): the comparison covers the window, so it is shown at 700.
            PhotoCompareView* view = compareFirstTwo(page);
            ASSERT_TRUE(view);
            if (size.width() < 760) {
                // An explicit minimum overrides the one the layout asks for, which lets the resize
                // reach 700.
                app->setMinimumSize(1, 1);
                app->resize(size);
                ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return view->compact(); }));
            }
            ASSERT_TRUE(picturesIn(view));
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !view->samplesLoading(); }));
            shot(base + QStringLiteral("-compare"));
            press(view, QStringLiteral("cmp-layout-overlay"));
            press(view, QStringLiteral("cmp-pens"));
            QWidget* ink = inView(view, QStringLiteral("cmp-ink"));
            ASSERT_TRUE(ink);
            drawAcross(ink, 0.35);
            // Another pen is chosen between the strokes, and the second runs lower, at 0.55
            // against 0.35, so the two do not cross.
            press(view, QStringLiteral("cmp-pen-3"));
            drawAcross(ink, 0.55);
            shot(base + QStringLiteral("-drawing"));
            press(view, QStringLiteral("cmp-back"));
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->findChildren<PhotoCompareView*>().isEmpty(); }));
            // Zero is Qt's unset value, so the layout's own minimum applies again in the next
            // round.
            app->setMinimumSize(0, 0);
            // Coming back from the comparison keeps the two photos selected, so the selection is
            // ended before leaving the page.
            page->endSelection();
            page->findChild<AppActionIconButton*>(QStringLiteral("photosBack"))->activate();
            // The old page must be gone, or the next openGallery could find it instead of the new
            // one.
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->findChildren<PhotosGalleryPage*>().isEmpty(); }));
        }
    }
}

}  // namespace
