// A course's music links: how a row names and switches a link, and which
// addresses are recognised as Spotify or YouTube playlists and videos.

#include "utils/course_music.h"

#include <gtest/gtest.h>

namespace cm = course_music;

namespace {

// A link without a "type" is classed by its address, and once a type is set it wins over the
// address. The Spotify address marked "youtube" therefore switches back to "spotify".
TEST(CourseMusic, RowsNameAndSwitchLinks) {
    const QJsonObject untyped{{"title", "Warm up"}, {"url", "https://open.spotify.com/playlist/abc"}};
    EXPECT_EQ(cm::linkType(untyped), "spotify");
    EXPECT_EQ(cm::switchedService(untyped), "youtube");
    // withKey returns a changed copy, which is why the later check still finds no "type" in the
    // object it was given.
    const QJsonObject youtube = cm::withKey(untyped, "type", cm::switchedService(untyped));
    EXPECT_EQ(cm::switchedService(youtube), "spotify");
    EXPECT_FALSE(untyped.contains("type")) << "the row's link itself is never changed";
    // A filename of blanks counts as missing, so the title is used. With neither present, the row
    // falls back to a fixed label.
    EXPECT_EQ(cm::audioRowName(QJsonObject{{"type", "mp3"}, {"filename", "  "}, {"title", "Intro.mp3"}}), "Intro.mp3");
    EXPECT_EQ(cm::audioRowName(QJsonObject{{"type", "mp3"}, {"filename", "Base.wav"}, {"title", "x"}}), "Base.wav");
    EXPECT_EQ(cm::audioRowName(QJsonObject{{"type", "mp3"}}), "Brano MP3");
    EXPECT_TRUE(cm::isUploadedAudio(QJsonObject{{"type", "mp3"}}));
}

TEST(CourseMusic, RecognisedLinks) {
    // The embed addresses are compared as whole strings, so the order of these parameters matters
    // too.
    const QString tail = QStringLiteral("autoplay=0&enablejsapi=1&origin=");
    struct Case {
        const char* url;
        const char* type;
        std::optional<QString> embed;
    };
    // The type passed in picks the parser: a Spotify playlist asked for as "youtube" gives
    // nothing. When a watch address carries both "v=" and "list=", the playlist wins. The "?si=1"
    // of a Spotify address is dropped before the embed query is added.
    const QList<Case> cases{
        {"https://open.spotify.com/playlist/37i9dQZF1DX76Wlfdnj7AP?si=1", "spotify",
         QStringLiteral("https://open.spotify.com/embed/playlist/37i9dQZF1DX76Wlfdnj7AP?utm_source=generator&theme=0")},
        {"https://open.spotify.com/album/4aawyAB9vmqN3uQ7FjRGTy", "spotify",
         QStringLiteral("https://open.spotify.com/embed/album/4aawyAB9vmqN3uQ7FjRGTy?utm_source=generator&theme=0")},
        {"https://open.spotify.com/artist/0TnOYISbd1XYRBk9myaseg", "spotify", std::nullopt},
        {"https://open.spotify.com/playlist/abc", "youtube", std::nullopt},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PL1234_ab-C", "youtube",
         QStringLiteral("https://www.youtube.com/embed/videoseries?list=PL1234_ab-C&") + tail},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=3", "youtube", QStringLiteral("https://www.youtube.com/embed/dQw4w9WgXcQ?") + tail},
        {"https://youtu.be/dQw4w9WgXcQ", "youtube", QStringLiteral("https://www.youtube.com/embed/dQw4w9WgXcQ?") + tail},
        // "nav=1" holds a "v=" that follows no "?" or "&": no video, and the short form is not tried.
        {"https://youtu.be/x?nav=1", "youtube", std::nullopt},
        {"https://example.com/rev=1", "youtube", std::nullopt},
        {"", "spotify", std::nullopt},
        {"https://s/x.mp3", "mp3", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(cm::embedUrl(QString::fromLatin1(c.url), QString::fromLatin1(c.type)), c.embed) << c.url;
}

}  // namespace
