// Media in a conversation as the demo client sends them: a large photo
// shrunk, captioned, shown at once and uploaded; an upload that fails keeps
// its row, picture and caption with "Riprova"; documents up to 10 MiB; the
// photo and video pages from the bubbles; voice notes recorded from the
// microphone button (the encoder, the name, the length to the millisecond,
// the file left behind by nobody) and played on one player.

#include "chat_media_fixture.h"

#include "platform/media_player.h"
#include "providers/auth_notifier.h"
#include "providers/session_providers.h"
#include "services/chat_upload_files.h"
#include "services/local_db.h"
#include "support/test_video.h"
#include "support/tone_wav.h"
#include "utils/chat_image_compression.h"
#include "widgets/chat/chat_list_view.h"
#include "widgets/chat/chat_media_caption_sheet.h"
#include "widgets/chat/chat_media_viewers.h"
#include "widgets/chat_parts.h"
#include "widgets/chat/chat_voice_playback.h"
#include "core/private_files.h"
#include "widgets/media/trailer_player.h"

#include <QBuffer>
#include <QJsonArray>
#include <QDir>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>

using testsupport::waitUntil;

namespace {

const QString kUploadMedia = QStringLiteral("/api/messages/upload-media");

QByteArray bigPhotoBytes() {
    QImage image(2400, 1800, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 2400, 1800);
    g.setColorAt(0, QColor(250, 120, 40));
    g.setColorAt(1, QColor(40, 90, 200));
    p.fillRect(image.rect(), g);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    png.append(QByteArray(chat_image::kLimitBytes + 100 - png.size(), '\0'));  // above 1 MiB
    return png;
}

// The text fields of a multipart form.
QHash<QString, QString> formOf(const fake::RecordedRequest& request) {
    QHash<QString, QString> out;
    for (const fake::FormPart& part : request.multipartParts())
        if (part.filename.isEmpty()) out.insert(part.name, QString::fromUtf8(part.bytes));
    return out;
}

class ChatMediaTest : public testsupport::ChatPageTest {
protected:
    // A file of the storage as the fake backend serves it.
    QByteArray stored(const QString& fileUrl) {
        // Read back the way a receiver does.
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(backend.baseUrl() + fileUrl)));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        const QByteArray bytes = reply->readAll();
        delete reply;
        return bytes;
    }
    void sendPhoto(ChatConversationView* view, const QString& caption) {
        pickFile(QStringLiteral("allenamento.png"), bigPhotoBytes());
        testsupport::Pending<std::monostate> flow;
        testsupport::start(view->pickAndSendImage(), flow);
        auto* page = topPage<ChatMediaCaptionScreen>();
        ASSERT_NE(page, nullptr) << "the caption page opens over the chat";
        page->captionField()->setPlainText(caption);
        page->send();
        ASSERT_TRUE(waitUntil([&] { return flow.done; }));
    }
};

TEST_F(ChatMediaTest, ALargePhotoIsShrunkCaptionedShownAtOnceAndUploaded) {
    ChatConversationView* chat = openPage(trainerChatMap());
    // The upload waits at its first step (the storage address), before any message exists.
    const QString signedUrlPath = QStringLiteral("/api/uploads/signed-url");
    backend.setAnswersHeld(true, signedUrlPath);
    const QString caption = QStringLiteral("Allenamento di oggi 💪");
    pickFile(QStringLiteral("allenamento.png"), bigPhotoBytes());
    testsupport::Pending<std::monostate> flow;
    testsupport::start(chat->pickAndSendImage(), flow);
    auto* page = topPage<ChatMediaCaptionScreen>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(lastDialog.extensions.contains(QStringLiteral("mov"))) << "photos and videos in one picker";
    page->captionField()->setPlainText(QStringLiteral("  ") + caption + QStringLiteral(" "));
    page->send();
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(signedUrlPath) == 1; }));
    // The pending row: the picture being sent, its caption and size, no address yet.
    const QJsonObject pending = lastRow(chat);
    EXPECT_TRUE(pending.value("id").toString().startsWith(QStringLiteral("pending-")));
    EXPECT_EQ(pending.value("media_type").toString(), QStringLiteral("image"));
    EXPECT_EQ(pending.value("content").toString(), caption);
    EXPECT_EQ(pending.value("_sending"), QJsonValue(true));
    settle();
    EXPECT_NE(chat->findChild<QWidget*>(QStringLiteral("chatUploading")), nullptr);
    backend.setAnswersHeld(false, signedUrlPath);
    backend.releaseHeld(signedUrlPath);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kUploadMedia));
    // What went up: a JPEG whose longest side is 1600, under its upload name.
    const fake::RecordedRequest upload = backend.requests(QStringLiteral("POST"), kUploadMedia).last();
    const QHash<QString, QString> form = formOf(upload);
    EXPECT_EQ(form.value("media_type_hint"), QStringLiteral("image"));
    EXPECT_EQ(form.value("mime_type"), QStringLiteral("image/jpeg"));
    EXPECT_EQ(form.value("content"), caption);
    EXPECT_EQ(form.value("receiver_id"), kMarco);
    EXPECT_FALSE(form.contains("conversation_id")) << "one-to-one: the receiver only";
    const QJsonObject signedUrl = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/uploads/signed-url")).last().jsonObject();
    EXPECT_EQ(signedUrl.value("kind").toString(), QStringLiteral("chat_image"));
    EXPECT_EQ(signedUrl.value("ext").toString(), QStringLiteral("jpg"));
    ASSERT_TRUE(waitUntil([&] { return flow.done; }));
    ASSERT_TRUE(waitUntil([&] { return !lastRow(chat).value("file_url").toString().isEmpty(); }));
    const QJsonObject sent = lastRow(chat);
    EXPECT_FALSE(sent.value("id").toVariant().toString().startsWith(QStringLiteral("pending-")));
    EXPECT_EQ(rowsWith(chat, caption).size(), 1) << "listed once, the live copy included";
    QByteArray bytes = stored(sent.value("file_url").toString());
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(1600, 1200));
    EXPECT_LE(bytes.size(), chat_image::kLimitBytes);
    settle();
    EXPECT_NE(chat->findChild<QWidget*>(QStringLiteral("chatPhoto")), nullptr) << "the photo bubble";
}

TEST_F(ChatMediaTest, AFailedUploadKeepsItsRowAndCaptionAndGoesWithRetry) {
    ChatConversationView* chat = openPage(trainerChatMap());
    backend.script(QStringLiteral("POST"), kUploadMedia, fake::Reply::detail(500, QStringLiteral("storage down")), 1);
    const QString caption = QStringLiteral("La mia scheda nuova");
    sendPhoto(chat, caption);
    ASSERT_TRUE(waitToast(QStringLiteral("Errore invio media")));
    const QJsonObject failed = lastRow(chat);
    EXPECT_EQ(failed.value("_failed"), QJsonValue(true));
    EXPECT_EQ(failed.value("content").toString(), caption) << "the caption stays";
    settle();
    auto* retry = chat->findChild<ChatTapBox*>(QStringLiteral("chatUploadRetry"));
    ASSERT_NE(retry, nullptr) << "the row offers to send it again";
    EXPECT_TRUE(retry->isVisible());
    // A refresh keeps it where it is.
    advance(ChatConversationView::kRefreshMs + 200);
    EXPECT_EQ(chat_thread::idOf(lastRow(chat)), chat_thread::idOf(failed));
    const int before = int(backend.requests(QStringLiteral("POST"), kUploadMedia).size());
    retry->tap();
    ASSERT_TRUE(waitUntil([&] { return !lastRow(chat).value("file_url").toString().isEmpty(); }));
    const auto uploads = backend.requests(QStringLiteral("POST"), kUploadMedia);
    ASSERT_EQ(uploads.size(), before + 1);
    EXPECT_EQ(formOf(uploads.last()).value("content"), caption);
    EXPECT_EQ(rowsWith(chat, caption).size(), 1);
    EXPECT_FALSE(lastRow(chat).value("_failed").toBool());
}

TEST_F(ChatMediaTest, AnUploadOutlivesItsViewAndComesBackWithItsRetryAlsoAfterARestart) {
    ChatConversationView* chat = openPage(trainerChatMap());
    // The photo is on its way when the person leaves the chat; the upload then fails.
    backend.script(QStringLiteral("POST"), kUploadMedia, fake::Reply::detail(500, QStringLiteral("storage down")).heldBack(), 1);
    const QString caption = QStringLiteral("Panca piana, nuovo massimale");
    pickFile(QStringLiteral("panca.png"), bigPhotoBytes());
    testsupport::Pending<std::monostate> flow;
    testsupport::start(chat->pickAndSendImage(), flow);
    auto* page = topPage<ChatMediaCaptionScreen>();
    ASSERT_NE(page, nullptr);
    page->captionField()->setPlainText(caption);
    page->send();
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kUploadMedia) == 1; }));
    const QString pendingId = chat_thread::idOf(rowsWith(chat, caption).value(0));
    ASSERT_TRUE(chat_thread::isPendingId(pendingId));
    close(chat);
    backend.releaseHeld(kUploadMedia);
    ASSERT_TRUE(waitUntil([&] { return flow.done; }));

    const auto failedRowWithRetry = [&](ChatConversationView* view) {
        const QList<QJsonObject> rows = rowsWith(view, caption);
        if (rows.size() != 1 || chat_thread::idOf(rows.first()) != pendingId || rows.first().value("_failed") != QJsonValue(true)) return false;
        settle();
        auto* retry = view->findChild<ChatTapBox*>(QStringLiteral("chatUploadRetry"));
        return retry && retry->isVisible();
    };
    // Opened again: the failed photo is there, with its caption and "Riprova".
    chat = openPage(trainerChatMap());
    ASSERT_TRUE(waitUntil([&] { return failedRowWithRetry(chat); }));
    close(chat);

    // After a restart too; its retry sends the same picture and caption, once.
    session->restart();
    ASSERT_TRUE(session->settled().status == AuthStatus::authenticated);
    chat = openPage(trainerChatMap());
    ASSERT_TRUE(waitUntil([&] { return failedRowWithRetry(chat); }));
    const int before = int(backend.requests(QStringLiteral("POST"), kUploadMedia).size());
    chat->findChild<ChatTapBox*>(QStringLiteral("chatUploadRetry"))->tap();
    ASSERT_TRUE(waitUntil([&] {
        const QList<QJsonObject> rows = rowsWith(chat, caption);
        return rows.size() == 1 && !rows.first().value("file_url").toString().isEmpty();
    }));
    const auto uploads = backend.requests(QStringLiteral("POST"), kUploadMedia);
    ASSERT_EQ(uploads.size(), before + 1);
    EXPECT_EQ(formOf(uploads.last()).value("content"), caption);
    EXPECT_FALSE(uploads.last().multipartParts().isEmpty());

    // One that goes through after its view went: listed once when the chat opens again, no row left behind.
    const QString later = QStringLiteral("Stacco da terra");
    backend.setAnswersHeld(true, kUploadMedia);
    pickFile(QStringLiteral("stacco.png"), bigPhotoBytes());
    testsupport::Pending<std::monostate> second;
    testsupport::start(chat->pickAndSendImage(), second);
    page = topPage<ChatMediaCaptionScreen>();
    ASSERT_NE(page, nullptr);
    page->captionField()->setPlainText(later);
    page->send();
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kUploadMedia) == 1; }));
    close(chat);
    backend.setAnswersHeld(false, kUploadMedia);
    backend.releaseHeld(kUploadMedia);
    ASSERT_TRUE(waitUntil([&] { return second.done; }));
    settle();
    chat = openPage(trainerChatMap());
    ASSERT_TRUE(waitUntil([&] {
        const QList<QJsonObject> rows = rowsWith(chat, later);
        return rows.size() == 1 && !chat_thread::isPendingId(chat_thread::idOf(rows.first()));
    }));
    advance(ChatConversationView::kRefreshMs + 200);
    EXPECT_EQ(rowsWith(chat, later).size(), 1);
    for (const QJsonObject& m : session->container().read(localDbProvider)->getMessages(kTrainerChat))
        EXPECT_FALSE(m.contains("_upload")) << "no stored upload row is left";
}

// An upload that cannot be kept on disk lives only for the run: said when
// it fails. A first message to someone new has no conversation yet: its
// failed upload is kept on disk as soon as the conversation exists (and
// comes back after a restart); a file that cannot be written (a full disk)
// is said too.
TEST_F(ChatMediaTest, AnUploadThatCannotBeKeptSaysSoAndIsKeptOnceTheConversationExists) {
    const QString runOnly = QStringLiteral("Errore invio media. Il file non è salvato sul computer: chiudendo il programma andrà perso.");

    // A friend Giulia never wrote to: no conversation id yet.
    const QJsonObject luca{{"other_user_id", "g1-m2"}, {"other_user_name", "Luca Moretti"}};
    ChatConversationView* chat = openPage(luca);
    ASSERT_TRUE(chat->conversationId().isEmpty());
    backend.script(QStringLiteral("POST"), kUploadMedia, fake::Reply::detail(500, QStringLiteral("storage down")), 1);
    const QString caption = QStringLiteral("La scheda di cui ti parlavo");
    sendPhoto(chat, caption);
    ASSERT_TRUE(waitToast(runOnly)) << toastText().toStdString();
    const QString pendingId = chat_thread::idOf(rowsWith(chat, caption).value(0));
    ASSERT_TRUE(chat_thread::isPendingId(pendingId));
    EXPECT_FALSE(chat_upload_files::bytes(pendingId)) << "nowhere to keep it yet";
    // A text makes the conversation: the failed photo is kept on disk with its row.
    typeAndSend(chat, QStringLiteral("Ciao Luca!"));
    ASSERT_TRUE(waitUntil([&] { return !chat->conversationId().isEmpty(); }));
    const QString conversation = chat->conversationId();
    ASSERT_TRUE(waitUntil([&] { return chat_upload_files::bytes(pendingId).has_value(); }));
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<QJsonObject> row = session->container().read(localDbProvider)->getMessage(pendingId);
        return row && row->value("_conv_id").toString() == conversation && row->contains("_upload");
    }));
    // After a restart it is there, failed, with its retry.
    close(chat);
    session->restart();
    ASSERT_TRUE(session->settled().status == AuthStatus::authenticated);
    chat = openPage(QJsonObject{{"id", conversation}, {"other_user_id", "g1-m2"}, {"other_user_name", "Luca Moretti"}});
    ASSERT_TRUE(waitUntil([&] {
        const QList<QJsonObject> rows = rowsWith(chat, caption);
        return rows.size() == 1 && chat_thread::idOf(rows.first()) == pendingId && rows.first().value("_failed") == QJsonValue(true);
    }));
    close(chat);

    // A conversation with its id, but the file cannot be written.
    chat_upload_files::removeAll();
    {
        QFile blocker(chat_upload_files::folder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << "a file where the folder goes";
    }
    chat = openPage(trainerChatMap());
    backend.script(QStringLiteral("POST"), kUploadMedia, fake::Reply::detail(500, QStringLiteral("storage down")), 1);
    const QString full = QStringLiteral("Disco pieno");
    sendPhoto(chat, full);
    ASSERT_TRUE(waitToast(runOnly)) << toastText().toStdString();
    const QString fullId = chat_thread::idOf(rowsWith(chat, full).value(0));
    EXPECT_FALSE(session->container().read(localDbProvider)->getMessage(fullId)) << "no stored row without its bytes";
    QFile::remove(chat_upload_files::folder());
}

TEST_F(ChatMediaTest, DocumentsUpTo10MiBGoWithTheirNameAndType) {
    ChatConversationView* chat = openPage(trainerChatMap());
    // One byte above the limit: refused before anything is sent.
    pickFile(QStringLiteral("troppo.pdf"), QByteArray(10'485'761, 'p'));
    testsupport::run(chat->pickAndSendDocument());
    EXPECT_TRUE(waitToast(QStringLiteral("Documento troppo grande (max 10 MB)")));
    EXPECT_TRUE(backend.requests(QStringLiteral("POST"), kUploadMedia).isEmpty());
    EXPECT_TRUE(lastDialog.extensions.contains(QStringLiteral("xlsx")));
    // Exactly 10 MiB goes.
    pickFile(QStringLiteral("Piano alimentare.pdf"), QByteArray(10'485'760, 'p'));
    testsupport::run(chat->pickAndSendDocument());
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kUploadMedia));
    const QHash<QString, QString> form = formOf(backend.requests(QStringLiteral("POST"), kUploadMedia).last());
    EXPECT_EQ(form.value("media_type_hint"), QStringLiteral("document"));
    EXPECT_EQ(form.value("mime_type"), QStringLiteral("application/pdf"));
    EXPECT_EQ(form.value("content"), QStringLiteral("Piano alimentare.pdf"));
    EXPECT_EQ(form.value("file_size"), QStringLiteral("10485760"));
    ASSERT_TRUE(waitUntil([&] { return lastRow(chat).value("media_type").toString() == QStringLiteral("document") &&
                                       !lastRow(chat).value("file_url").toString().isEmpty(); }));
}

TEST_F(ChatMediaTest, ThePhotoAndVideoBubblesOpenTheirPages) {
    ChatConversationView* chat = openPage(trainerChatMap());
    // The demo's photo of the squat.
    chat->list()->reveal(0, 0.5, 0);
    QJsonObject photo;
    for (const QJsonObject& m : chat->messages())
        if (m.value("media_type").toString() == QStringLiteral("image")) photo = m;
    ASSERT_FALSE(photo.isEmpty());
    const QString url = backend.baseUrl() + photo.value("file_url").toString();
    chat->openImageFullscreen(url);
    auto* viewer = topPage<ChatPhotoViewer>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(waitUntil([&] { return viewer->isLoaded(); }));
    viewer->resize(800, 600);
    const QRectF fitted = viewer->photoRect();
    EXPECT_LE(fitted.width(), 800.5);
    EXPECT_LE(fitted.height(), 600.5);
    viewer->setZoom(10);
    EXPECT_DOUBLE_EQ(viewer->zoom(), 4.0);
    viewer->setZoom(0.1);
    EXPECT_DOUBLE_EQ(viewer->zoom(), 0.5);
    // A click on the black around the photo closes it.
    QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(4, 300));
    ASSERT_TRUE(waitUntil([&] { return navigator->topPage() == chat; }));
    // A photo that cannot be loaded leaves the glyph.
    chat->openImageFullscreen(backend.baseUrl() + QStringLiteral("/files/nowhere.png"));
    viewer = topPage<ChatPhotoViewer>();
    ASSERT_TRUE(waitUntil([&] { return viewer->hasFailed(); }));
    static_cast<KitPressable*>(viewer->closeButton())->activate();
    ASSERT_TRUE(waitUntil([&] { return navigator->topPage() == chat; }));
    // The video page: the engine's player with the close button at the top left.
    backend.script(QStringLiteral("GET"), QStringLiteral("/media/chat/affondi.mp4"),
                   fake::Reply::text(testsupport::testVideoBytes(50), 200, "video/mp4"));
    chat->openVideo(backend.baseUrl() + QStringLiteral("/media/chat/affondi.mp4"));
    auto* video = topPage<TrailerPlayerPage>();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->objectName(), QStringLiteral("chatVideoViewer"));
    video->resize(900, 600);
    EXPECT_LT(video->closeButton()->x(), 50);
    ASSERT_TRUE(waitUntil([&] { return video->player() && video->player()->hasFirstFrame(); })) << "it plays";
    static_cast<KitPressable*>(video->closeButton())->activate();
    ASSERT_TRUE(waitUntil([&] { return navigator->topPage() == chat; }));
}

// --- voice notes ---------------------------------------------------------------------------

class ChatVoiceTest : public testsupport::ChatPageTest {};

TEST_F(ChatVoiceTest, ANoteIsRecordedWithTheFirstEncoderAndSentWithItsLengthToTheMillisecond) {
    ChatConversationView* chat = openPage(trainerChatMap());
    ChatComposerBar* bar = chat->composer();
    EXPECT_EQ(bar->sendButton()->mode(), ChatSendButton::Mode::microphone) << "nothing typed: the microphone";
    microphone->supported = {chat_media::VoiceEncoder::opus, chat_media::VoiceEncoder::wav};
    QTest::mouseClick(bar->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return chat->isRecording(); }));
    ASSERT_EQ(microphoneLog->starts, 1);
    EXPECT_EQ(microphoneLog->encoders.first(), chat_media::VoiceEncoder::opus);
    EXPECT_EQ(microphoneLog->settings.bitRate, 128000);
    EXPECT_EQ(microphoneLog->settings.sampleRate, 44100);
    EXPECT_EQ(microphoneLog->settings.channels, 2);
    EXPECT_FALSE(microphoneLog->settings.autoGain || microphoneLog->settings.echoCancellation ||
                 microphoneLog->settings.noiseSuppression);
    const QString path = microphoneLog->paths.first();
    // Recorded in a folder only this user can enter, never in the shared temp folder itself.
    EXPECT_EQ(QFileInfo(path).absolutePath(), core::privateTempFolder(QStringLiteral("voice")));
    EXPECT_NE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                                                                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup),
              QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("voice_")));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".ogg")));
    settle();
    EXPECT_TRUE(bar->recordingPill()->isVisible()) << "the pill instead of the field";
    EXPECT_EQ(bar->sendButton()->mode(), ChatSendButton::Mode::recording);
    EXPECT_FALSE(bar->attachButton()->isTappable()) << "no attaching while recording";
    // The elapsed label ticks on the clock.
    advance(59'000, 1000);
    EXPECT_EQ(bar->recordingPill()->elapsed(), QStringLiteral("0:59"));
    advance(1'000, 1000);
    EXPECT_EQ(bar->recordingPill()->elapsed(), QStringLiteral("1:00"));
    advance(1'456, 500);
    // Stop and send: the upload carries the length to the millisecond.
    QTest::mouseClick(bar->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kUploadMedia));
    const QHash<QString, QString> form = formOf(backend.requests(QStringLiteral("POST"), kUploadMedia).last());
    EXPECT_EQ(form.value("media_type_hint"), QStringLiteral("voice"));
    EXPECT_EQ(form.value("mime_type"), QStringLiteral("audio/ogg"));
    EXPECT_EQ(form.value("duration"), QStringLiteral("61.456"));
    const QJsonObject signedUrl = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/uploads/signed-url")).last().jsonObject();
    EXPECT_EQ(signedUrl.value("kind").toString(), QStringLiteral("chat_audio"));
    EXPECT_EQ(signedUrl.value("ext").toString(), QStringLiteral("ogg"));
    ASSERT_TRUE(waitUntil([&] { return !chat->isUploadingVoice() && lastRow(chat).value("media_type").toString() == "voice" &&
                                       !lastRow(chat).value("file_url").toString().isEmpty(); }));
    EXPECT_DOUBLE_EQ(lastRow(chat).value("duration").toDouble(), 61.456);
    EXPECT_FALSE(QFile::exists(path)) << "the recording's file is gone once sent";
    EXPECT_EQ(bar->sendButton()->mode(), ChatSendButton::Mode::microphone);
}

TEST_F(ChatVoiceTest, ShortDiscardedAndRefusedRecordingsSendNothingAndLeaveNoFile) {
    ChatConversationView* chat = openPage(trainerChatMap());
    const int rows = int(chat->messages().size());
    // 0.999 s: too short (a plain notice), and the file goes.
    testsupport::run(chat->startRecording());
    advance(999, 333);
    testsupport::run(chat->stopAndSendRecording());
    EXPECT_TRUE(waitToast(QStringLiteral("Registrazione troppo breve")));
    EXPECT_FALSE(QFile::exists(microphoneLog->paths.last()));
    // Discarded: the recorder throws it away and no file stays.
    testsupport::run(chat->startRecording());
    advance(3000, 500);
    chat->composer()->recordingPill()->discard();
    ASSERT_TRUE(waitUntil([&] { return !chat->isRecording(); }));
    settle();
    EXPECT_EQ(microphoneLog->cancels, 1);
    EXPECT_FALSE(QFile::exists(microphoneLog->paths.last()));
    EXPECT_TRUE(chat->composer()->field()->isVisible());
    // No encoder reported: WAV; exactly 1.000 s is long enough.
    microphone->supported.clear();
    testsupport::run(chat->startRecording());
    EXPECT_TRUE(microphoneLog->paths.last().endsWith(QStringLiteral(".wav")));
    advance(1000, 500);
    testsupport::run(chat->stopAndSendRecording());
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kUploadMedia));
    EXPECT_EQ(formOf(backend.requests(QStringLiteral("POST"), kUploadMedia).last()).value("duration"), QStringLiteral("1"));
    EXPECT_EQ(formOf(backend.requests(QStringLiteral("POST"), kUploadMedia).last()).value("mime_type"), QStringLiteral("audio/wav"));
    ASSERT_TRUE(waitUntil([&] { return int(chat->messages().size()) == rows + 1 && !chat->isUploadingVoice(); }));
    // Refused and broken microphones say so.
    microphone->permission = false;
    testsupport::run(chat->startRecording());
    EXPECT_TRUE(waitToast(QStringLiteral("Permesso microfono negato")));
    microphone->permission = true;
    microphone->startFails = true;
    testsupport::run(chat->startRecording());
    EXPECT_TRUE(waitToast(QStringLiteral("Microfono non disponibile")));
    EXPECT_FALSE(chat->isRecording());
    microphone->startFails = false;
    microphone->writesEmpty = true;
    testsupport::run(chat->startRecording());
    advance(2000, 500);
    testsupport::run(chat->stopAndSendRecording());
    EXPECT_TRUE(waitToast(QStringLiteral("File audio vuoto")));
    EXPECT_FALSE(QFile::exists(microphoneLog->paths.last()));
    EXPECT_EQ(int(chat->messages().size()), rows + 1) << "nothing else was sent";
}

TEST_F(ChatVoiceTest, OnePlayerPlaysPausesResumesAndSwitchesNotes) {
    ChatConversationView* chat = openPage(trainerChatMap());
    ChatVoicePlayback* voice = chat->voicePlayback();
    const QString first = backend.baseUrl() + QStringLiteral("/media/demo/nota-uno-40.wav");
    const QString second = backend.baseUrl() + QStringLiteral("/media/demo/nota-due-40.wav");
    testsupport::run(chat->togglePlayVoice(first));
    EXPECT_TRUE(voice->isCurrent(first));
    ASSERT_TRUE(waitUntil([&] { return voice->positionMs() > 200; })) << "the note plays";
    EXPECT_GE(voice->durationMs(), 3900);
    EXPECT_TRUE(voice->isPlaying());
    // The same note again: paused, and it stays where it was.
    testsupport::run(chat->togglePlayVoice(first));
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_TRUE(voice->isCurrent(first));
    // Another note: the first stops, the second starts from the beginning.
    testsupport::run(chat->togglePlayVoice(second));
    EXPECT_TRUE(voice->isCurrent(second));
    EXPECT_FALSE(voice->isCurrent(first));
    EXPECT_EQ(voice->positionMs(), 0);
    EXPECT_TRUE(voice->isPlaying());
    // An end reported while the new note starts is ignored; a later one ends it.
    voice->onCompleted();
    EXPECT_TRUE(voice->isCurrent(second));
    // Past the start window the player's end is taken whatever position was last read (at the
    // end of a file the engine reports no position, so a read just before the end sees 0).
    advance(1000, 1000);
    ASSERT_TRUE(waitUntil([&] { return voice->playingUrl().isEmpty(); }, 20000)) << "the note ends";
    EXPECT_EQ(voice->positionMs(), 0);
}

// --- the two sides -------------------------------------------------------------------------

class ChatTwoSidesTest : public ChatMediaTest {};

TEST_F(ChatTwoSidesTest, HerPhotoNoteAndPollReachHerTrainerWhoReactsVotesAndForwards) {
    signInTrainer();
    ChatConversationView* giulia = openPage(trainerChatMap());
    ChatConversationView* marco = open(clientChatMap(), trainer.get());
    // A photo with its caption.
    const QString caption = QStringLiteral("Nuovo record sullo stacco!");
    sendPhoto(giulia, caption);
    QJsonObject photo;
    ASSERT_TRUE(waitUntil([&] {
        const auto rows = rowsWith(marco, caption);
        if (rows.isEmpty()) return false;
        photo = rows.first();
        return photo.value("media_type").toString() == QStringLiteral("image");
    })) << "the photo reaches him";
    // A voice note of 2.5 s.
    testsupport::run(giulia->startRecording());
    advance(2'500, 500);
    testsupport::run(giulia->stopAndSendRecording());
    QJsonObject note;
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonObject& m : marco->messages())
            if (m.value("media_type").toString() == QStringLiteral("voice") && m.value("duration").toDouble() == 2.5) note = m;
        return !note.isEmpty();
    })) << "the note reaches him with its length";
    // A poll from the attach menu.
    const QString question = QStringLiteral("Domani squat o stacco?");
    const QJsonObject definition{{"question", question}, {"options", QJsonArray{"Squat", "Stacco"}}, {"multiple", false}};
    testsupport::run(giulia->sendCard(question, QStringLiteral("poll"), std::nullopt, definition));
    QString pollId;
    ASSERT_TRUE(waitUntil([&] {
        const auto rows = rowsWith(marco, question);
        if (rows.isEmpty()) return false;
        pollId = chat_thread::idOf(rows.first());
        return !chat_thread::isPendingId(pollId);
    }));
    // He reacts to the photo and votes; she sees both live.
    const QString photoId = chat_thread::idOf(photo);
    testsupport::run(marco->handleReact(photo, QStringLiteral("🔥")));
    testsupport::run(marco->voteOnPoll(pollId, 1));
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonObject& m : giulia->messages()) {
            if (chat_thread::idOf(m) != photoId) continue;
            const QJsonArray r = m.value("reactions").toArray();
            return r.size() == 1 && r.first().toObject().value("emoji").toString() == QStringLiteral("🔥");
        }
        return false;
    })) << "his reaction on her photo";
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonObject& m : giulia->messages())
            if (chat_thread::idOf(m) == pollId) return m.value("poll").toObject().value("votes").toObject().value(kMarco) == QJsonValue(1);
        return false;
    })) << "his vote in her poll";
    // He forwards her note to the Thursday group: it goes as hers was, marked forwarded.
    testsupport::run(marco->forwardTo(note, QJsonArray{QJsonObject{{"id", "grp-2"}, {"is_group", true}}}));
    EXPECT_TRUE(waitToast(QStringLiteral("Inoltrato")));
    const QList<QJsonObject> group = backend.gym().chat().messages(QStringLiteral("grp-2"), kMarco);
    ASSERT_FALSE(group.isEmpty());
    EXPECT_EQ(group.last().value("media_type").toString(), QStringLiteral("voice"));
    EXPECT_EQ(group.last().value("file_url"), note.value("file_url"));
    EXPECT_EQ(group.last().value("is_forwarded"), QJsonValue(true));
    EXPECT_DOUBLE_EQ(group.last().value("duration").toDouble(), 2.5);
}

}  // namespace
