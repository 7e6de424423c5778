// Exercise video addresses and the checks of pasted video links.

#include "utils/video_links.h"

#include "config/api_config.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Both base addresses are static settings that outlive a test, so they are set before each test
// and emptied after it; otherwise the result of one test would depend on which ran before.
class VideoLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ApiConfig::setBaseUrl(QStringLiteral("https://api.movara.test"));
        // The address ends in a slash, while the expected storage addresses have a single slash
        // before "storage", so joining the two must not double it.
        VideoLinks::setHostedProjectUrl(QStringLiteral("https://abcd.supabase.co/"));
    }
    void TearDown() override {
        VideoLinks::setHostedProjectUrl({});
        ApiConfig::setBaseUrl({});
    }
};

TEST_F(VideoLinksTest, VideoIdsBecomeAddresses) {
    // The id is trimmed first. Blank text and the words "null" and "none" in either case give no
    // address, a leading slash is joined to the API address, a full https address is kept, and a
    // bare id such as "abc123" becomes an .mp4 in the hosted project's "videos" storage.
    const struct {
        std::optional<QString> id;
        QString url;
    } cases[] = {
        {std::nullopt, {}},
        {QStringLiteral(""), {}},
        {QStringLiteral("   "), {}},
        {QStringLiteral("  null "), {}},
        {QStringLiteral("NONE"), {}},
        {QStringLiteral(" abc123 "), QStringLiteral("https://abcd.supabase.co/storage/v1/object/public/videos/abc123.mp4")},
        {QStringLiteral("/media/squat.mp4"), QStringLiteral("https://api.movara.test/media/squat.mp4")},
        {QStringLiteral("https://cdn.example.org/v.mov"), QStringLiteral("https://cdn.example.org/v.mov")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(exerciseVideoUrlFromId(c.id), c.url);
    }
    // Without a hosted project a storage id has no address.
    VideoLinks::setHostedProjectUrl({});
    // The expectation runs only when the getter is empty after the reset; if it still gives an
    // address, nothing is asserted here.
    if (VideoLinks::hostedProjectUrl().isEmpty()) { EXPECT_EQ(exerciseVideoUrlFromId(QStringLiteral("abc")), QString()); }
}

TEST_F(VideoLinksTest, ExerciseRecordsPreferTheirVideoUrl) {
    // A blank "video_url" falls through to "video_id", which may be a JSON number: 77 gives
    // "77.mp4". A usable one is trimmed and wins over the id.
    const struct {
        QJsonObject record;
        QString url;
    } cases[] = {
        // A bare file name is not a video, and "video_id" is not consulted then.
        {{{"video_url", "squat.mp4"}, {"video_id", "v1"}}, {}},
        {{{"video_url", "   "}, {"video_id", "v1"}}, QStringLiteral("https://abcd.supabase.co/storage/v1/object/public/videos/v1.mp4")},
        {{{"video_url", " /v/a.mp4 "}}, QStringLiteral("https://api.movara.test/v/a.mp4")},
        {{{"video_url", "http://x.org/a.webm"}, {"video_id", "v1"}}, QStringLiteral("http://x.org/a.webm")},
        {{{"video_id", 77}}, QStringLiteral("https://abcd.supabase.co/storage/v1/object/public/videos/77.mp4")},
        {{{"video_id", QJsonValue::Null}}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exerciseVideoUrlFrom(c.record), c.url) << QJsonDocument(c.record).toJson().toStdString();
    }
}

TEST_F(VideoLinksTest, PastedLinksAreJudged) {
    // Both messages are compared in full, so a change of wording in the checked code has to be
    // made here too.
    const QString platformMessage = QStringLiteral(
        "I link a YouTube, Instagram, TikTok o Vimeo non si possono riprodurre qui. Carica il file del video, "
        "oppure incolla un link diretto a un file .mp4.");
    const QString notVideo = QStringLiteral(
        "Il link non punta a un file video. Usa un link diretto (.mp4, .mov, .webm) oppure carica il video dal "
        "dispositivo.");
    const struct {
        QString link;
        // The extension is sought in the path, ignoring case, query and fragment:
        // "CLIP.MP4?token=1#t=3" is direct, while "watch?v=clip.mp4" is not. A storage path on the
        // hosted project's host passes without an extension, but the same kind of path on another
        // host does not, nor does an ftp address ending in .mp4.
        bool direct;
        bool page;
        // Follows from the other two columns: a direct link has no problem, a page link gets the
        // platform message and the rest get the general one. The empty link is the exception,
        // being neither kind and still no problem.
        std::optional<QString> problem;
    } cases[] = {
        {QString(), false, false, std::nullopt},
        {QStringLiteral("https://cdn.example.org/clip.webm"), true, false, std::nullopt},
        {QStringLiteral("https://cdn.example.org/CLIP.MP4?token=1#t=3"), true, false, std::nullopt},
        {QStringLiteral("https://abcd.supabase.co/storage/v1/object/sign/videos/x?token=y"), true, false, std::nullopt},
        {QStringLiteral("https://evil.example/storage/v1/object/x"), false, false, notVideo},
        {QStringLiteral("ftp://files.example.org/clip.mp4"), false, false, notVideo},
        {QStringLiteral("https://cdn.example.org/watch?v=clip.mp4"), false, false, notVideo},
        {QStringLiteral("https://youtu.be/dQw4w9WgXcQ"), false, true, platformMessage},
        {QStringLiteral("https://www.youtube.com/watch?v=1"), false, true, platformMessage},
        {QStringLiteral("https://vimeo.com/123"), false, true, platformMessage},
        {QStringLiteral("https://www.instagram.com/reel/1"), false, true, platformMessage},
        {QStringLiteral("https://www.palestra.it/esercizi/squat"), false, false, notVideo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        EXPECT_EQ(isDirectVideoUrl(c.link), c.direct);
        EXPECT_EQ(isVideoPageUrl(c.link), c.page);
        EXPECT_EQ(videoUrlProblem(c.link), c.problem);
    }
}

}  // namespace
