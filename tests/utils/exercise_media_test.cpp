#include "utils/exercise_media.h"

#include "config/api_config.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace exercise_media;

TEST(ExerciseMediaTest, VideoLinksOfTheCatalogueAndThePreview) {
    const QString base = ApiConfig::baseUrl();
    struct Case {
        const char* what;
        QJsonObject exercise;
        std::optional<QString> catalogue;
        std::optional<QString> preview;
    };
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

TEST(ExerciseMediaTest, PastedLinksAndTheirProblems) {
    const QString site = QStringLiteral("I link a YouTube, Instagram, TikTok o Vimeo non si possono riprodurre qui. Carica "
                                        "il file del video, oppure incolla un link diretto a un file .mp4.");
    const QString other = QStringLiteral("Il link non punta a un file video. Usa un link diretto (.mp4, .mov, .webm) oppure "
                                         "carica il video dal dispositivo.");
    const QList<QPair<QString, std::optional<QString>>> cases{
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"https://x.org/v.mp4", std::nullopt},
        {"http://x.org/live/index.m3u8", std::nullopt},
        {"https://p.example.co/storage/v1/object/public/videos/abc", std::nullopt},
        {"https://www.youtube.com/watch?v=abc", site},
        {"youtu.be/abc", site},
        {"https://vimeo.com/123", site},
        {"https://x.org/page.html", other},
        {"ftp://x.org/v.mp4", other},
    };
    for (const auto& [link, problem] : cases) EXPECT_EQ(videoUrlProblem(link), problem) << link.toStdString();
}

TEST(ExerciseMediaTest, CardioTestAndMinutes) {
    struct Case {
        QJsonObject exercise;
        bool cardio;
        int minutes;
    };
    const Case cases[] = {
        {{{"is_cardio", true}, {"name", "Panca"}}, true, 20},
        {{{"is_cardio", "false"}, {"type", "cardio"}}, false, 20},
        {{{"type", " Cardio "}, {"default_duration", 900}}, true, 15},
        {{{"name", "Tapis roulant"}, {"duration_min", 35}}, true, 35},
        {{{"name", "Corsa 30 min"}}, true, 30},
        {{{"name", "Panca piana"}, {"reps", "12"}, {"default_duration", 60}}, false, 20},
        {{{"name", "Plank"}, {"reps", "2 min"}}, true, 2},
        {{{"muscle_group", "cardio"}}, true, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isCardioExercise(c.exercise), c.cardio) << QJsonDocument(c.exercise).toJson().constData();
        EXPECT_EQ(cardioMinutes(c.exercise), c.minutes) << QJsonDocument(c.exercise).toJson().constData();
    }
}

TEST(ExerciseMediaTest, TypeLabelsAndDifficulties) {
    EXPECT_EQ(exerciseTypeLabel(" CARDIO "), QString("Cardio"));
    EXPECT_EQ(exerciseTypeLabel("weight_reps"), QString("Peso & Rip."));
    EXPECT_EQ(exerciseTypeLabel("Compound"), QString("Compound"));
    EXPECT_EQ(exerciseTypeLabel("isolation"), QString("Isolation"));
    EXPECT_EQ(exerciseTypeLabel(""), QString());
    EXPECT_EQ(formatDifficulty("beginner"), QString("Principiante"));
    EXPECT_EQ(formatDifficulty("Advanced"), QString("Advanced"));
}
