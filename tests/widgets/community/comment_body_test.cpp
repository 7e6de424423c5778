// A comment's body on a shown window against the demo backend: which media
// shows (the local picture before any address, no photo without an
// address), emoji drawn large only alone, and a picture that cannot be read
// saying so; the error text of a comment that got no reply.

#include "widgets/account_sheets_fixture.h"

#include "widgets/community/comment_body.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Builds comment bodies from JSON on the fixture's window and compares what they chose to show:
// the kind of media, the size given to lone emoji, and whether a text view and a media view exist.
// place() makes a body and lets pending events run before it is read, and bodyPng() supplies the
// bytes where a local picture is wanted. The second test waits on the picture's own state, since a
// load may end after the body is built.
class CommentBodyTest : public testsupport::AccountSheetsTest {
protected:
    CommentBody* place(const QJsonObject& comment, const QByteArray& local = QByteArray()) {
        auto* body = new CommentBody(c(), comment, local, std::nullopt, window.get());
        // The width is fixed and the height follows the body's own hint, raised to 60 when the
        // hint is smaller, so that even a nearly empty body has an area to show in.
        body->setGeometry(20, 20, 420, std::max(60, body->sizeHint().height()));
        body->show();
        QCoreApplication::processEvents();
        return body;
    }
};

// A 40 by 30 picture encoded in memory: the local cases hand over real PNG bytes without needing a
// file.
QByteArray bodyPng() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(10, 140, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

TEST_F(CommentBodyTest, MediaAndLargeEmojiFollowTheCommentsKeys) {
    using Media = CommentBody::Media;
    struct Case {
        const char* what;
        QJsonObject comment;
        bool local;
        Media media;
        // 0 stands for ordinary text size. The size falls as emoji are added, 44, 36, then 30 for
        // three, and a fourth brings it back to 0.
        double jumbo;
        bool text;
    };
    const QString photo = QStringLiteral("/media/demo/feed-corsa.jpg");
    const QList<Case> cases{
        {"one emoji alone", QJsonObject{{"content", "🔥"}}, false, Media::none, 44, true},
        {"two emoji", QJsonObject{{"content", "💪🔥"}}, false, Media::none, 36, true},
        {"three emoji", QJsonObject{{"content", "💪🔥👏"}}, false, Media::none, 30, true},
        {"four emoji are text", QJsonObject{{"content", "💪🔥👏🏋"}}, false, Media::none, 0, true},
        {"emoji beside a photo are text", QJsonObject{{"content", "🔥"}, {"media_type", "image"}, {"file_url", photo}}, false,
         Media::image, 0, true},
        {"a photo without an address shows the text only",
         QJsonObject{{"content", "ciao"}, {"media_type", "image"}, {"file_url", ""}}, false, Media::none, 0, true},
        {"the local picture wins over the address", QJsonObject{{"media_type", "image"}, {"file_url", photo}}, true, Media::local, 0,
         false},
        {"a GIF without text", QJsonObject{{"media_type", "gif"}, {"file_url", "/media/demo/forza.gif"}}, false, Media::gif, 0, false},
        {"an unknown kind shows nothing", QJsonObject{{"content", "x"}, {"media_type", "audio"}, {"file_url", photo}}, false,
         Media::none, 0, true},
    };
    for (const Case& k : cases) {
        CommentBody* body = place(k.comment, k.local ? bodyPng() : QByteArray());
        EXPECT_EQ(body->media(), k.media) << k.what;
        EXPECT_EQ(body->jumboSize(), k.jumbo) << k.what;
        EXPECT_EQ(body->textView() != nullptr, k.text) << k.what;
        EXPECT_EQ(body->mediaView() != nullptr, k.media != Media::none) << k.what;
    }
}

TEST_F(CommentBodyTest, APictureThatCannotBeReadSaysSoAndOneInMemoryShowsAtOnce) {
    CommentBody* body = place(QJsonObject{{"media_type", "image"}, {"file_url", "/storage/v1/object/public/community/nessuno/foto-persa.jpg"}});
    auto* picture = body->findChild<CommentPicture*>();
    ASSERT_TRUE(picture);
    // The notice belongs to the failed state, so the labels are read after this wait; earlier they
    // may still be those of a picture being loaded.
    ASSERT_TRUE(waitUntil([&] { return picture->state() == CommentPicture::State::failed; }));
    bool said = false;
    for (QLabel* l : picture->findChildren<QLabel*>()) said = said || l->text() == QStringLiteral("Immagine non disponibile");
    EXPECT_TRUE(said);
    // There is no file_url in this comment: the bytes alone must bring the picture to its shown
    // state.
    CommentBody* local = place(QJsonObject{{"media_type", "image"}}, bodyPng());
    auto* shown = local->findChild<CommentPicture*>();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(waitUntil([&] { return shown->state() == CommentPicture::State::shown; }));

    EXPECT_EQ(commentErrorText(nullptr), QStringLiteral("Commento non inviato")) << "no reply at all";
}
