// How the media pieces look together: a course page with its trailer poster
// over twenty exercise cards whose clips play, the full-window trailer
// player, and the favourite sheet, at a wide and a compact window size.
// The pictures are kept when MOVARA_SCREENSHOT_DIR names a folder.

#include "config/app_theme.h"
#include "config/client_colors.h"
#include "core/clock.h"
#include "support/program_theme.h"
#include "support/test_util.h"
#include "support/test_video.h"
#include "utils/cardio.h"
#include "widgets/app_anim.h"
#include "widgets/media/trailer_player.h"
#include "widgets/media/video_overlay_button.h"
#include "widgets/media/video_player.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Does nothing when the variable is unset or empty, so an ordinary run writes no files. Otherwise
// missing folders are created, and a picture that cannot be saved fails the test without stopping
// it.
void keepScreenshot(const QImage& shot, const QString& name) {
    const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QLatin1Char('/') + name));
}

// Builds one card: a clip with a button over it, then the name and a detail line. The card has no
// parent yet; the page's layout adopts it later.
QWidget* exerciseCard(const QString& video, const QJsonObject& exercise) {
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("exerciseCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector names the card itself, so the background and rounded corners do not cascade to
    // the labels and the clip inside.
    card->setStyleSheet(QStringLiteral("#exerciseCard { background: %1; border-radius: 14px; }").arg(ClientColors::surface().name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 12);
    auto* clip = new VideoClip;
    clip->setFixedHeight(150);
    clip->setSource(video);
    // The action is a coroutine that ends at once, as only the button's looks matter here.
    auto* change = new VideoOverlayButton(QStringLiteral("Cambia video"), []() -> QCoro::Task<void> { co_return; });
    // This layout sits on the clip itself, so the button lies over the picture. The stretch pushes
    // it right and the alignment keeps it at the top.
    auto* overlay = new QHBoxLayout(clip);
    overlay->setContentsMargins(8, 8, 8, 8);
    overlay->addStretch();
    overlay->addWidget(change, 0, Qt::AlignTop);
    column->addWidget(clip);
    auto* name = new QLabel(exercise.value("name").toString());
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 600;").arg(ClientColors::textPrimary().name()));
    const QString reps = exercise.value("reps").toString();
    bool count = false;
    // Only the success flag is wanted, not the number. "12" converts and becomes "12 ripetizioni",
    // while a text such as 45" does not convert and is shown as it stands.
    reps.toInt(&count);
    // The cardio test comes first, so an exercise it accepts shows its minutes and not the raw
    // text.
    const QString detail = isCardioExercise(exercise) ? cardioLabel(cardioMinutes(exercise))
                                                      : (count ? reps + QStringLiteral(" ripetizioni") : reps);
    auto* sub = new QLabel(detail);
    sub->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(ClientColors::textSecondary().name()));
    column->addWidget(name);
    column->addWidget(sub);
    return card;
}

class MediaScreensTest : public ::testing::Test {
protected:
    // The program's time limits (a poster's wait for its first frame) run on
    // a clock that stands still: a frame decoded slowly on a busy machine is
    // still waited for.
    void SetUp() override {
        // Set before any widget exists, so that whatever asks for the time gets the still clock.
        core::Clock::setInstance(&clock);
        // With animations off, a grabbed picture shows a settled state and not a step on the way
        // to it.
        AppAnim::setEnabled(false);
        theme.emplace();
        dir = testsupport::freshDir(QStringLiteral("media_screens"));
        // Later pixel checks rest on these values: red 230 passes the limit of 180 and blue 40
        // stays under 90. The 16:9 frame also decides where the full-window player shows black.
        video = testsupport::writeTestVideo(dir, QStringLiteral("squat.y4m"), 50, QSize(160, 90), QColor(230, 120, 40));
    }
    void TearDown() override {
        // Delivers pending deferred deletions while the theme and the clock are still in place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        theme.reset();
        AppAnim::setEnabled(true);
        // The clock is a member of this fixture, so the global pointer must be dropped before the
        // fixture dies.
        core::Clock::setInstance(nullptr);
    }
    core::VirtualClock clock;
    std::optional<testsupport::ProgramTheme> theme;
    QString dir;
    QString video;
};

TEST_F(MediaScreensTest, ACoursePageWithItsTrailerAndTwentyPlayingExerciseCards) {
    // Names and reps are paired by index, and the loop below runs to a literal 20. Both arrays
    // need at least that many entries.
    const char* names[] = {"Squat", "Affondi", "Tapis roulant", "Panca piana", "Vogatore", "Stacco rumeno", "Cyclette",
                           "Plank", "Jumping jack", "Military press", "Ellittica", "Crunch", "Corsa", "Hip thrust",
                           "Trazioni", "Spinning", "Curl bilanciere", "Camminata", "Dip", "Stepper"};
    // Plain counts, minutes, hours, seconds and the "<t>" forms are mixed so that the different
    // detail texts appear on one page.
    const char* reps[] = {"12", "10", "20 min", "8", "5 min 40 s", "10", "<t> 15", "45\"", "30", "8", "25 min", "15",
                          "10'", "12", "6", "<t> 20,45", "10", "1h", "10", "12 min"};
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(size.width());
        QScrollArea page;
        page.setWidgetResizable(true);
        page.setStyleSheet(QStringLiteral("QScrollArea { background: %1; border: none; }").arg(ClientColors::background().name()));
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("coursePage"));
        content->setStyleSheet(QStringLiteral("#coursePage { background: %1; }").arg(ClientColors::background().name()));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(28, 24, 28, 24);
        column->setSpacing(16);
        auto* title = new QLabel(QStringLiteral("Functional Training · Trailer del corso"));
        title->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: 700; background: transparent;")
                                 .arg(ClientColors::textPrimary().name()));
        column->addWidget(title);
        TrailerPoster::Options poster;
        poster.url = video;
        poster.height = 200;
        poster.cornerRadius = 16;
        poster.onTap = [] {};
        auto* trailer = new TrailerPoster(poster);
        column->addWidget(trailer);
        auto* grid = new QGridLayout;
        grid->setSpacing(14);
        // The wide page gets 4 columns and 5 full rows. The compact one gets 3 columns and 7 rows,
        // the last with two cards. With 4 columns, card 7 lands in row 1, column 3.
        const int columns = size.width() >= 1200 ? 4 : 3;
        for (int i = 0; i < 20; ++i) {
            grid->addWidget(exerciseCard(video, {{"name", names[i]}, {"reps", reps[i]}}), i / columns, i % columns);
        }
        // Until here the grid belongs to no widget. Adding it gives the cards to the page content,
        // which is what lets findChildren reach their clips.
        column->addLayout(grid);
        page.setWidget(content);
        page.resize(size);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, testsupport::kWaitMs));
        const auto clips = content->findChildren<VideoClip*>();
        ASSERT_EQ(clips.size(), 20);
        // Waiting for all twenty would not end: clips outside the view must not play, and the
        // decoder budget caps the rest. Three playing clips and a finished poster are enough.
        ASSERT_TRUE(waitUntil([&] {
            int playing = 0;
            for (VideoClip* c : clips) playing += c->state() == VideoClip::State::Playing;
            return playing >= 3 && trailer->isLoaded();
        })) << "the clips play and the poster has its frame; clip states (Empty, Waiting, Starting, Playing, Paused, Failed): "
            << [&] {
                   QStringList states;
                   for (VideoClip* c : clips) states << QString::number(int(c->state())) + (c->isOnScreen() ? "" : "off");
                   return states.join(' ').toStdString();
               }()
            << "; poster loaded: " << trailer->isLoaded();
        int playing = 0, offScreenPlaying = 0;
        // No events run during this loop, so both counts describe the same moment.
        for (VideoClip* c : clips) {
            playing += c->state() == VideoClip::State::Playing;
            offScreenPlaying += (c->state() == VideoClip::State::Playing && !c->isOnScreen());
        }
        EXPECT_LE(playing, VideoDecoderBudget::instance().capacity());
        EXPECT_EQ(offScreenPlaying, 0);
        // A poster also counts as loaded when its video gave no picture, so the frame needs a
        // check of its own.
        EXPECT_TRUE(trailer->hasFrame());
        // The first card's clip shows the video's orange.
        const QPoint inClip = clips.first()->mapTo(&page, QPoint(40, 100));
        // Declared outside the wait so that the picture that passed the colour check is the one
        // saved.
        QImage shot;
        EXPECT_TRUE(waitUntil([&] {
            shot = page.grab().toImage();
            const QColor seen = shot.pixelColor(inClip);
            return seen.red() > 180 && seen.blue() < 90;
        }));
        // The width in the name keeps the two sizes apart, as in media-course-1440.png and
        // media-course-1000.png.
        keepScreenshot(shot, QStringLiteral("media-course-%1.png").arg(size.width()));
    }
}

TEST_F(MediaScreensTest, TheFullWindowTrailerPlayer) {
    // Both sizes are taller than 16:9. At 1440 by 900 the picture is 810 high and leaves 45 black
    // pixels above; at 1000 by 700 it leaves about 69. Row 3 is therefore in the black band each
    // time.
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        TrailerPlayerPage page(video);
        page.resize(size);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, testsupport::kWaitMs));
        // The player is tested for null on each poll, before it is asked for its first frame.
        ASSERT_TRUE(waitUntil([&] { return page.player() && page.player()->hasFirstFrame(); }));
        // The picture in the middle (frames keep coming while it plays).
        QImage shot;
        EXPECT_TRUE(waitUntil([&] {
            shot = page.grab().toImage();
            return shot.pixelColor(size.width() / 2, size.height() / 2).red() > 180;
        }));
        // Letterboxed: black above the 16:9 picture where the window is taller.
        if (size.height() * 16 > size.width() * 9) { EXPECT_EQ(shot.pixelColor(size.width() / 2, 3), QColor(Qt::black)); }
        keepScreenshot(shot, QStringLiteral("trailer-player-%1.png").arg(size.width()));
    }
}

}  // namespace
