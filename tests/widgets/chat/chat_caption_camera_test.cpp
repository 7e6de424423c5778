// The caption page and the chat camera on a window's navigator: the caption
// a send answers (trimmed, possibly empty), none on closing, the video
// placeholder and badge; the camera's shot with the rear camera (shrunk to
// 1200 px wide), closing it, and its page without a camera offering a
// picture file.

#include "../overlay_fixture.h"

#include "core/navigator_key.h"
#include "core/router.h"
#include "platform/camera_backend.h"
#include "support/fake_camera.h"
#include "widgets/chat/chat_camera_native.h"
#include "widgets/chat/chat_media_caption_sheet.h"
#include "widgets/file_pickers.h"

#include <QBuffer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

using testsupport::waitUntil;

namespace {

// Draws a one-colour picture and answers it as JPEG bytes, so a test needs no picture on disk.
// QBuffer writes straight into the array, and both sizes must be positive: a null image encodes to
// nothing.
QByteArray captionPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0x55, 0xaa, 0x33));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Fixture that fills the window with a navigator, attaches it to the global key and replaces the
// camera and the file dialog with fakes. Both fakes read the members below when they are called,
// so a test sets them before it opens a page.
class CaptionCameraTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, window.get());
        column->addWidget(navigator);
        // A plain label is the bottom page, so top() can tell by type when a tested page has come
        // above it.
        navigator->pushPage(new QLabel(QStringLiteral("Chat")));
        globalNavigatorKey().attach(navigator);
        platform::setCameraBackendFactoryForTesting([this] {
            auto cam = std::make_unique<testsupport::FakeCamera>(cameras, log);
            // The raw pointer is kept before ownership leaves with the return. It is valid only
            // while the receiver keeps the camera, and the next camera made overwrites it.
            camera = cam.get();
            return cam;
        });
        setFileDialogForTesting([this](const FileDialogRequest&) { return pickAnswer; });
        settle();
    }
    // Both replacements capture this fixture, so they are cleared before it goes; the navigator is
    // detached while it still exists.
    void TearDown() override {
        platform::setCameraBackendFactoryForTesting({});
        setFileDialogForTesting({});
        globalNavigatorKey().detach(navigator);
        OverlayWindowTest::TearDown();
    }
    template <typename T>
    T* top() {
        // Polls until the navigator's top page is a T. On a timeout the last failed cast leaves
        // null, so callers assert on the pointer before using it.
        T* page = nullptr;
        waitUntil([&] { return (page = qobject_cast<T*>(navigator->topPage())) != nullptr; });
        return page;
    }
    core::Navigator* navigator = nullptr;
    // The front camera is listed first, so simply taking the first entry would fail the
    // rear-camera test.
    QList<platform::CameraInfo> cameras{{QStringLiteral("front"), QStringLiteral("Frontale"), true},
                                        {QStringLiteral("back"), QStringLiteral("Posteriore"), false}};
    // Shared with the fake, so "close" can still be read after the camera itself is gone.
    std::shared_ptr<testsupport::FakeCamera::Log> log = std::make_shared<testsupport::FakeCamera::Log>();
    testsupport::FakeCamera* camera = nullptr;
    QStringList pickAnswer;
};

TEST_F(CaptionCameraTest, TheCaptionPageAnswersTheTrimmedCaptionOrNothing) {
    struct Case {
        const char* typed;
        bool send;
        // An empty string and no value are different answers: three spaces sent give an empty
        // caption, while "bozza" closed gives nullopt.
        std::optional<QString> answer;
    } cases[] = {{"  Nuovo record!  ", true, QStringLiteral("Nuovo record!")},
                 {"   ", true, QString()},
                 {"bozza", false, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        testsupport::Pending<std::optional<QString>> result;
        // The task is started, not waited for: it ends only once the page below is sent or closed.
        testsupport::start(showChatMediaCaption(window.get(), captionPicture(640, 480)), result);
        auto* page = top<ChatMediaCaptionScreen>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->title(), QStringLiteral("Invia foto"));
        EXPECT_TRUE(page->hasPreview());
        EXPECT_FALSE(page->showsVideoBadge()) << "a photo never has the badge";
        EXPECT_FALSE(page->captionField()->hasFocus()) << "the caption waits for a click";
        page->captionField()->setPlainText(QString::fromUtf8(c.typed));
        if (c.send)
            page->send();
        else
            page->close();
        ASSERT_TRUE(waitUntil([&] { return result.done; }));
        // Two optionals are nested: the outer says the task delivered a value, the inner whether
        // there is a caption.
        ASSERT_TRUE(result.value);
        EXPECT_EQ(*result.value, c.answer);
    }
    // A video: a placeholder without a still, the still and a badge with one.
    for (const bool withCover : {false, true}) {
        testsupport::Pending<std::optional<QString>> result;
        const std::optional<QByteArray> cover = withCover ? std::optional<QByteArray>(captionPicture(320, 180)) : std::nullopt;
        // These bytes decode to no image, so a preview can come only from the cover.
        testsupport::start(showChatMediaCaption(window.get(), QByteArray("not a picture"), true, cover), result);
        auto* page = top<ChatMediaCaptionScreen>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->title(), QStringLiteral("Invia video"));
        EXPECT_EQ(page->hasPreview(), withCover);
        EXPECT_EQ(page->showsVideoBadge(), withCover);
        EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("captionPlaceholder")) != nullptr, !withCover);
        page->close();
        ASSERT_TRUE(waitUntil([&] { return result.done; }));
    }
}

TEST_F(CaptionCameraTest, TheCameraShootsWithTheRearCameraAndShrinksThePicture) {
    testsupport::Pending<std::optional<QByteArray>> result;
    testsupport::start(capturePhotoForChat(window.get()), result);
    auto* page = top<ChatCameraPage>();
    ASSERT_NE(page, nullptr);
    // The camera pointer is set only when the page asks for a backend, so feeding a frame has to
    // wait for this.
    ASSERT_TRUE(waitUntil([&] { return page->cameraOpen(); }));
    EXPECT_TRUE(log->events.contains(QStringLiteral("open:back"))) << log->events.join(u' ').toStdString();
    QImage frame(2400, 1600, QImage::Format_RGB32);
    frame.fill(QColor(0x20, 0x40, 0x80));
    camera->feed(frame);
    page->shoot();
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    ASSERT_TRUE(result.value && *result.value);
    const QImage shot = QImage::fromData(**result.value);
    EXPECT_EQ(shot.width(), ChatCameraPage::kMaxWidth);
    // Half of 1600, as the width went from 2400 to 1200: the proportions are kept.
    EXPECT_EQ(shot.height(), 800);
    EXPECT_TRUE(log->events.contains(QStringLiteral("close")));

    // Closed without a shot: none.
    result.reset();
    // The result was reset first; otherwise done would still be true from the shot and the wait
    // below would end at once.
    testsupport::start(capturePhotoForChat(window.get()), result);
    page = top<ChatCameraPage>();
    ASSERT_NE(page, nullptr);
    page->close();
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    ASSERT_TRUE(result.value);
    EXPECT_FALSE(result.value->has_value());
}

TEST_F(CaptionCameraTest, WithoutACameraThePageSaysSoAndTakesAPictureFile) {
    // Must come before the page opens, because the fake is given the list when it is made.
    cameras.clear();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sala.jpg"));
    // Wider than the limit on purpose: 1600 must come back as 1200, which shows that a picked file
    // is shrunk like a shot.
    QImage(1600, 1000, QImage::Format_RGB32).save(path, "JPEG");
    pickAnswer = {path};
    testsupport::Pending<std::optional<QByteArray>> result;
    testsupport::start(capturePhotoForChat(window.get()), result);
    auto* page = top<ChatCameraPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->noCamera(); }));
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("chatCameraNone"))->isVisible());
    page->pickFile();
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    ASSERT_TRUE(result.value && *result.value);
    EXPECT_EQ(QImage::fromData(**result.value).width(), ChatCameraPage::kMaxWidth);
}

}  // namespace
