// The bodies the exercise forms send: "Crea Esercizio" (cardio minutes and
// the video link) and "Modifica esercizio" (trimmed texts, duration, steps,
// an emptied link).

#include "screens/trainer/create_exercise_dialog.h"
#include "widgets/builder/exercise_detail_sheet.h"

#include <QJsonArray>
#include <gtest/gtest.h>

// Calls the two functions that build the request bodies directly, with no window or backend, and
// compares the JSON key by key. Creating takes minutes and sends seconds, while editing takes
// seconds as they are.
TEST(ExerciseFormsTest, CreateExerciseBody) {
    struct Case {
        const char* type;
        const char* minutes;
        const char* link;
        bool file;
        // In both optionals, nullopt means the key must be absent from the body, not present with
        // null.
        std::optional<int> duration;
        std::optional<QString> videoUrl;
    };
    // Minutes are held between 1 and 600 before conversion: "0" gives 60 s and "1000" gives 600 *
    // 60 = 36000 s. Text that is no number, or none at all, counts as 20 minutes, 1200 s. The
    // other types send no duration even with "45" typed.
    const Case cases[] = {
        {"cardio", "0", "", false, 60, std::nullopt},
        {"cardio", "1000", "", false, 36000, std::nullopt},
        {"cardio", "venti", "", false, 1200, std::nullopt},
        {"cardio", "", "", false, 1200, std::nullopt},
        {"cardio", " 45 ", "", false, 2700, std::nullopt},
        {"weight_reps", "45", " https://cdn.example.org/a.mp4 ", false, std::nullopt, QString("https://cdn.example.org/a.mp4")},
        {"bodyweight", "45", "clip.mov", true, std::nullopt, std::nullopt},  // a picked file: the field's name is not sent
    };
    for (const Case& c : cases) {
        const QJsonObject body = createExerciseBody(QStringLiteral("  Corsa "), QStringLiteral("cardio"), QString::fromLatin1(c.type),
                                                    QString::fromLatin1(c.minutes), QString::fromLatin1(c.link), c.file);
        EXPECT_EQ(body.value("name"), QJsonValue("  Corsa ")) << "sent as typed";
        EXPECT_EQ(body.value("type"), QJsonValue(QString::fromLatin1(c.type)));
        EXPECT_EQ(body.contains("default_duration"), c.duration.has_value()) << c.type << c.minutes;
        if (c.duration) { EXPECT_EQ(body.value("default_duration"), QJsonValue(*c.duration)) << c.minutes; }
        EXPECT_EQ(body.contains("video_url"), c.videoUrl.has_value()) << c.link;
        if (c.videoUrl) { EXPECT_EQ(body.value("video_url"), QJsonValue(*c.videoUrl)); }
    }
}

TEST(ExerciseFormsTest, EditExerciseBody) {
    ExerciseEditTexts t;
    t.name = QStringLiteral(" Squat ");
    t.muscle = QStringLiteral(" gambe ");
    t.description = QStringLiteral(" Scendi piano ");
    t.videoUrl = QStringLiteral("  ");
    t.durationText = QStringLiteral(" 90 ");
    // Steps are split at line breaks, and lines that are empty or only spaces are dropped, leaving
    // two.
    t.stepsText = QStringLiteral("Piedi larghi\n\n   \nScendi");
    t.type = QStringLiteral("Isometria");
    t.difficulty = QStringLiteral("advanced");
    QJsonObject body = exerciseEditBody(t);
    EXPECT_EQ(body.value("name"), QJsonValue("Squat"));
    EXPECT_EQ(body.value("muscle_group"), QJsonValue("gambe"));
    EXPECT_EQ(body.value("description"), QJsonValue("Scendi piano"));
    // isNull() is false for a missing key, so this also proves that the key is sent.
    EXPECT_TRUE(body.value("video_url").isNull()) << "an emptied link is sent as null";
    EXPECT_EQ(body.value("default_duration"), QJsonValue(90));
    EXPECT_EQ(body.value("steps"), QJsonValue(QJsonArray{"Piedi larghi", "Scendi"}));
    EXPECT_EQ(body.value("type"), QJsonValue("Isometria")) << "a stored type outside the list is kept";
    // Only the duration changes between rounds; empty or non-numeric text falls back to 60
    // seconds.
    for (const char* bad : {"", "abc"}) {
        t.durationText = QString::fromLatin1(bad);
        EXPECT_EQ(exerciseEditBody(t).value("default_duration"), QJsonValue(60)) << bad;
    }
}
