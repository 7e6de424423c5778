/*
 * Checks how the JSON of an exercise becomes a video link, once for the catalogue and once for the
 * preview, and how type and difficulty codes become labels.
 */
#include "utils/exercise_media.h"

#include "config/api_config.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using exercise_media::exerciseTypeLabel;
using exercise_media::exerciseVideoUrl;
using exercise_media::formatDifficulty;
using exercise_media::previewVideoUrl;

TEST(ExerciseMediaTest, VideoLinksOfTheCatalogueAndThePreview) {
    const QString base = ApiConfig::baseUrl();
    struct Case {
        const char* what;
        QJsonObject exercise;
        std::optional<QString> catalogue;
        std::optional<QString> preview;
    };
    // The two functions part ways on a page link: the preview returns it, while the catalogue
    // gives nothing and doesn't fall back to the video id. A direct link passes unchanged even
    // with an upper-case extension and a query. An id may be text or a number, so 7 becomes
    // /static/videos/7.mp4 on the backend.
    const Case cases[] = {
        {"relative link on the backend", {{"video_url", "/media/a.mp4"}}, base + "/media/a.mp4", base + "/media/a.mp4"},
        {"direct absolute link", {{"video_url", "https://cdn.example.org/x.MOV?t=1"}}, QString("https://cdn.example.org/x.MOV?t=1"),
         QString("https://cdn.example.org/x.MOV?t=1")},
        {"page link: none, even with a video id", {{"video_url", "https://youtube.com/watch?v=1"}, {"video_id", "v1"}},
         std::nullopt, QString("https://youtube.com/watch?v=1")},
        {"only a video id", {{"video_id", "abc"}}, base + "/static/videos/abc.mp4", base + "/static/videos/abc.mp4"},
        {"numeric video id", {{"video_id", 7}}, base + "/static/videos/7.mp4", base + "/static/videos/7.mp4"},
        {"nothing", {{"name", "Squat"}}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exerciseVideoUrl(c.exercise), c.catalogue) << c.what;
        EXPECT_EQ(previewVideoUrl(c.exercise), c.preview) << c.what;
    }
}

// Type labels ignore outer spaces and letter case, and an empty type stays empty. A difficulty
// without a translation comes back as it was given.
TEST(ExerciseMediaTest, TypeLabelsAndDifficulties) {
    EXPECT_EQ(exerciseTypeLabel(" CARDIO "), QString("Cardio"));
    EXPECT_EQ(exerciseTypeLabel("weight_reps"), QString("Peso & Rip."));
    EXPECT_EQ(exerciseTypeLabel("Compound"), QString("Compound"));
    EXPECT_EQ(exerciseTypeLabel("isolation"), QString("Isolation"));
    EXPECT_EQ(exerciseTypeLabel(""), QString());
    EXPECT_EQ(formatDifficulty("beginner"), QString("Principiante"));
    EXPECT_EQ(formatDifficulty("Advanced"), QString("Advanced"));
}
