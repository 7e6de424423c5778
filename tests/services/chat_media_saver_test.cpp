// Saving a chat photo or video into Pictures/"Movara Fit" from the fake
// backend: the file read back byte for byte, never over an earlier one,
// addresses that are not https refused before anything is fetched, and the
// temporary file gone after every outcome.

#include "services/chat_media_saver.h"

#include "support/fake_backend.h"
#include "support/test_util.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using testsupport::run;
using Outcome = chat_media_saver::Outcome;

namespace {

// Encodes a flat 64 by 48 picture as a real JPEG in memory. The fixture keeps the bytes once and
// uses them both as the served body and as the expected file content.
QByteArray saverJpeg() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 90, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into the byte array it points at, and it has to be open for
    // writing before the image can be encoded into it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Redirects the saver to a fresh directory and records each temporary path it reports, so a test
// can compare outcomes with what is on disk. GoogleTest builds a new fixture per test, so
// requests, files and recorded paths start empty.
class ChatMediaSaverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // backend that is not listening.
        ASSERT_TRUE(backend.listen());
        pictures = testsupport::freshDir(QStringLiteral("chat-saver"));
        chat_media_saver::setPicturesRootForTesting(pictures);
        // The callback captures this fixture, so it must be taken out again before the fixture is
        // destroyed.
        chat_media_saver::setTemporaryFileObserverForTesting([this](const QString& path) { temporaries << path; });
        backend.script(QStringLiteral("GET"), QStringLiteral("/files/squat.jpg"), fake::Reply::text(photo, 200, "image/jpeg"));
        // The literal is split because a hex escape takes as many hex digits as follow, and the f
        // of ftyp would be read as one. The length 12 (4 + 8) is given because the leading zero
        // byte would otherwise end the string at once.
        backend.script(QStringLiteral("GET"), QStringLiteral("/files/clip.mp4"),
                       fake::Reply::text(QByteArray("\0\0\0\x18" "ftypmp42", 12) + QByteArray(4000, 'v'), 200, "video/mp4"));
        backend.script(QStringLiteral("GET"), QStringLiteral("/files/not-a-photo.jpg"),
                       fake::Reply::text("<html>not found</html>", 200, "text/html"));
        // The body is the small photo while the header declares 300000000 bytes, so a size refusal
        // can come only from the declared length.
        backend.script(QStringLiteral("GET"), QStringLiteral("/files/huge.jpg"),
                       fake::Reply::text(photo, 200, "image/jpeg").withHeader("Content-Length", "300000000"));
    }
    // Both hooks outlive a single fixture object, so they are reset here, the observer first of
    // all because it points into this object.
    void TearDown() override {
        chat_media_saver::setTemporaryFileObserverForTesting({});
        chat_media_saver::setPicturesRootForTesting(QString());
    }
    QString url(const char* path) const { return backend.baseUrl() + QString::fromLatin1(path); }
    QString folder() const { return QDir(pictures).filePath(QStringLiteral("Movara Fit")); }
    void expectNoTemporaryLeft() {
        for (const QString& t : temporaries) EXPECT_FALSE(QFile::exists(t)) << t.toStdString();
    }

    fake::FakeBackend backend;
    QString pictures;
    QStringList temporaries;
    // Built with the fixture object, before SetUp runs, so the scripted replies can already use
    // it.
    const QByteArray photo = saverJpeg();
};

TEST_F(ChatMediaSaverTest, APhotoAndAVideoAreSavedAsTheyCameAndNeverOverAnEarlierFile) {
    // This number reappears digit for digit in the file names, and reusing it for three saves is
    // what provokes the name clash.
    const qint64 at = 1'766'131'200'000;
    const chat_media_saver::Result first = run(chat_media_saver::saveChatMedia(url("/files/squat.jpg"), QStringLiteral("image"), at));
    ASSERT_EQ(first.outcome, Outcome::saved);
    EXPECT_EQ(first.folder, folder());
    EXPECT_EQ(QFileInfo(first.path).fileName(), QStringLiteral("movara_1766131200000.jpg"));
    QFile saved(first.path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), photo);
    // The same moment again: a second name, the first file untouched.
    const chat_media_saver::Result second = run(chat_media_saver::saveChatMedia(url("/files/squat.jpg"), QStringLiteral("image"), at));
    ASSERT_EQ(second.outcome, Outcome::saved);
    EXPECT_EQ(QFileInfo(second.path).fileName(), QStringLiteral("movara_1766131200000 (2).jpg"));
    const chat_media_saver::Result video = run(chat_media_saver::saveChatMedia(url("/files/clip.mp4"), QStringLiteral("video"), at));
    ASSERT_EQ(video.outcome, Outcome::saved);
    // No number is added here although the moment is the same: the two earlier files end in .jpg,
    // so the .mp4 name is still free.
    EXPECT_EQ(QFileInfo(video.path).fileName(), QStringLiteral("movara_1766131200000.mp4"));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 3);
    // Must be fatal, since taking the first or last element of an empty list is undefined.
    ASSERT_EQ(temporaries.size(), 3);
    EXPECT_TRUE(temporaries.last().endsWith(QStringLiteral(".mp4"))) << "a video's temporary file is an .mp4";
    EXPECT_TRUE(temporaries.first().endsWith(QStringLiteral(".jpg")));
    expectNoTemporaryLeft();
}

TEST_F(ChatMediaSaverTest, WhatCannotBeSavedSaysWhyAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        QString address;
        const char* mediaType;
        Outcome outcome;
        bool fetched;  // the address was asked for
    };
    const QList<Case> cases{
        {"plain http away from this machine", QStringLiteral("http://example.com/a.jpg"), "image", Outcome::refusedAddress, false},
        {"a local file", QStringLiteral("file:///etc/passwd"), "image", Outcome::refusedAddress, false},
        {"another scheme", QStringLiteral("ftp://127.0.0.1/a.jpg"), "image", Outcome::refusedAddress, false},
        {"no address", QString(), "image", Outcome::refusedAddress, false},
        {"missing on the server", url("/files/nowhere.jpg"), "image", Outcome::downloadFailed, true},
        {"a page instead of a photo", url("/files/not-a-photo.jpg"), "image", Outcome::unsupported, true},
        {"a photo saved as a video", url("/files/squat.jpg"), "video", Outcome::unsupported, true},
        {"above 200 MB", url("/files/huge.jpg"), "image", Outcome::tooLarge, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The backend's request list grows over the whole loop, so each case compares with the
        // count just before it.
        const int before = int(backend.requests().size());
        const chat_media_saver::Result r =
            run(chat_media_saver::saveChatMedia(c.address, QString::fromLatin1(c.mediaType), 1'766'131'200'000));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_TRUE(r.path.isEmpty());
        // Refused addresses must leave the count unchanged, which shows that the refusal came
        // before any request reached the backend.
        EXPECT_EQ(int(backend.requests().size()) > before, c.fetched);
    }
    EXPECT_FALSE(QDir(folder()).exists() && !QDir(folder()).entryList(QDir::Files).isEmpty()) << "nothing saved";
    // Of the eight cases four are refused by address and create no file; the other four reach the
    // server and create one each, even the one answered with a failure.
    EXPECT_EQ(temporaries.size(), 4) << "one temporary file per fetch";
    expectNoTemporaryLeft();
}

// The headers alone tell a file above the limit: the saver refuses it then,
// not once the body (which never comes here: 300 MB declared, a photo sent,
// the connection kept open) ends or the transfer times out.
TEST_F(ChatMediaSaverTest, ASizeAboveTheLimitIsRefusedWhenTheHeadersSayIt) {
    // Started without blocking, so that the wait below has its own limit and does not depend on
    // the transfer ending.
    testsupport::Pending<chat_media_saver::Result> saving;
    testsupport::start(chat_media_saver::saveChatMedia(url("/files/huge.jpg"), QStringLiteral("image"), 1'766'131'200'000), saving);
    ASSERT_TRUE(testsupport::waitUntil([&] { return saving.done; }));
    // The value is checked before it is dereferenced, as a finished task need not have left a
    // result.
    ASSERT_TRUE(saving.value);
    EXPECT_EQ(saving.value->outcome, Outcome::tooLarge);
    EXPECT_TRUE(saving.value->path.isEmpty());
    ASSERT_EQ(temporaries.size(), 1);
    expectNoTemporaryLeft();
}

}  // namespace
