// Screenshots of the chat's media, actions and polls in both looks, as the
// real widgets signed in against the demo backend, each filling a window of
// the given size as the narrow window's pages do:
//   demo.client: the action menu of her trainer's message (opened by a
//   secondary click on its bubble), the Saturday run's poll after her vote,
//   the full-screen photo, a voice note being recorded, a photo whose
//   upload failed with its "Riprova";
//   demo.trainer: the action menu of his client's photo, the Thursday
//   group's poll;
// each <scene>-<dark|light>-<client|trainer>-<size>.png:
//   movara-chat-media-shots <out-dir> <width>x<height>
// Run under a virtual X display by scripts/screenshot-chat-media.

#include "app_binding.h"
#include "config/api_config.h"
#include "platform/crash_reporting.h"
#include "platform/voice_recorder.h"
#include "support/chat_shots_fixture.h"
#include "support/fake_backend.h"
#include "support/fake_demo_media.h"
#include "support/fake_voice_recorder.h"
#include "support/shots_args.h"
#include "support/test_util.h"
#include "widgets/chat/chat_conversation.h"
#include "widgets/chat/chat_list_view.h"
#include "widgets/chat/chat_media_viewers.h"
#include "widgets/chat/chat_message_menu.h"

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <functional>

namespace {

using testsupport::shotsSave;
using testsupport::shotsWait;

const QString kMediaShotsGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");

// The name is read as UTF-8 because "Cross Training giovedì" has an accented letter, which
// fromLatin1 would turn into two wrong characters; the id and the picture's name are plain ASCII.
QJsonObject mediaShotsGroup(const char* id, const char* name, int members, const char* picture) {
    return {{"id", QString::fromLatin1(id)},
            {"is_group", true},
            {"other_user_name", QString::fromUtf8(name)},
            {"member_count", members},
            {"other_user_profile_picture", fake::demoMediaPath(QString::fromLatin1(picture))}};
}

// A phone photo of the gym floor, as a JPEG.
QByteArray mediaShotsPhoto() {
    QImage image(1200, 900, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1200, 900);
    g.setColorAt(0, QColor(70, 80, 95));
    g.setColorAt(1, QColor(200, 120, 60));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(30, 30, 35));
    p.drawRect(300, 500, 600, 60);
    // The painter is ended before the image is encoded, so nothing is still drawing on it when
    // save() reads the pixels.
    p.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return jpeg;
}

using testsupport::chatShotsPosition;

// A secondary click on the bubble of that row, as a person opens its menu.
void mediaShotsOpenMenu(ChatConversationView* chat, int position) {
    // A position of -1 means the search found no such row: the scene then goes on and is saved
    // without a menu.
    if (position < 0) return;
    chat->list()->reveal(position, 0.55, 0);
    shotsWait(400);
    // The row is scrolled into view first, as the list may have no widget for it otherwise; a
    // missing row or bubble ends the attempt quietly.
    QWidget* row = chat->list()->rowWidget(position);
    QWidget* box = row ? row->findChild<QWidget*>(QStringLiteral("chatBubbleBox")) : nullptr;
    if (!box) return;
    const QPoint at(box->width() / 2, box->height() / 2);
    // The click lands in the middle of the bubble, at (150, 40) for one of 300 by 80. sendEvent()
    // delivers it before returning and takes no ownership, so an event on the stack is enough.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &event);
    testsupport::waitUntil([&] { return chat->window()->findChild<MessageActionMenu*>() != nullptr; });
}

}  // namespace

// Returns 2 for arguments it cannot use, 1 when the backend cannot listen or a sign-in fails, and
// 0 otherwise; a scene whose message is missing does not change the code.
int main(int argc, char** argv) {
    movara::Application app(argc, argv);
    const std::optional<testsupport::ShotsArgs> args = testsupport::shotsArgs(argc, argv);
    if (!args) return 2;

    fake::FakeBackend backend;
    if (!backend.listen()) return 1;
    ApiConfig::setBaseUrl(backend.baseUrl());
    backend.loadDemoData();
    auto microphone = std::make_shared<testsupport::FakeVoiceRecorder::Script>();
    auto microphoneLog = std::make_shared<testsupport::FakeVoiceRecorder::Log>();
    // The factory holds both shared pointers by value, so each recorder it makes works with the
    // same script and log. It has to be set before a scene starts recording.
    platform::setVoiceRecorderFactoryForTesting(
        [microphone, microphoneLog] { return std::make_unique<testsupport::FakeVoiceRecorder>(microphone, microphoneLog); });

    // Called four times if both sign-ins succeed: client dark, client light, trainer dark, trainer
    // light. The takes share one backend, so what a scene changes there, such as a vote, carries
    // over to the next take.
    const bool signedIn = testsupport::chatShotsForEachTake(app, backend, [&](const testsupport::ChatShotsTake& take) {
        const QString look = take.look;
        const auto scene = [&](const QString& name, const QJsonObject& conversation,
                               const std::function<void(ChatConversationView*, QWidget&)>& act) {
            // No readiness test is passed, so the shot follows as soon as the act returns: an act
            // that starts something slow has to wait for it itself.
            testsupport::chatShotScene(*args, take, name, conversation, 600, act);
        };
        if (!take.trainerSide) {
            scene(QStringLiteral("menu-") + look, testsupport::chatShotsTrainerChat(false), [](ChatConversationView* chat, QWidget&) {
                mediaShotsOpenMenu(chat, chatShotsPosition(chat, [](const QJsonObject& m) {
                    return m.value("content").toString().startsWith(QStringLiteral("Schiena perfetta"));
                }));
            });
            scene(QStringLiteral("poll-") + look, mediaShotsGroup("grp-3", "Corsa del sabato", 3, "feed-group-corsa.jpg"),
                  [](ChatConversationView* chat, QWidget&) {
                      const int position = chatShotsPosition(
                          chat, [](const QJsonObject& m) { return m.value("media_type").toString() == QStringLiteral("poll"); });
                      if (position < 0) return;
                      // Positions count from the newest row while messages() starts with the
                      // oldest: with 40 messages, position 3 is index 36.
                      const QJsonObject poll = chat->messages().at(chat->messages().size() - 1 - position);
                      // Her vote for the Pasticceria (once: voting again would take it back).
                      const QJsonObject votes = poll.value("poll").toObject().value("votes").toObject();
                      // Votes are keyed by user id, so once the dark take has voted, the light one
                      // finds her id here and leaves the poll alone.
                      if (!votes.contains(kMediaShotsGiulia)) testsupport::run(chat->voteOnPoll(poll.value("id").toString(), 1));
                      chat->list()->reveal(position, 0.35, 0);
                  });
            scene(QStringLiteral("photo-") + look, testsupport::chatShotsTrainerChat(false), [&backend](ChatConversationView* chat, QWidget& window) {
                QString url;
                // There is no break, so the last match wins, which is the newest photo.
                for (const QJsonObject& m : chat->messages())
                    if (m.value("media_type").toString() == QStringLiteral("image")) url = m.value("file_url").toString();
                chat->openImageFullscreen(backend.baseUrl() + url);
                // The viewer being there is not enough: the shot waits until it reports its
                // picture loaded.
                testsupport::waitUntil([&] {
                    auto* viewer = window.findChild<ChatPhotoViewer*>();
                    return viewer && viewer->isLoaded();
                });
            });
            scene(QStringLiteral("recording-") + look, testsupport::chatShotsTrainerChat(false), [](ChatConversationView* chat, QWidget&) {
                testsupport::run(chat->startRecording());
                // The recording is left running, so the shot shows it under way, about two seconds
                // in.
                shotsWait(2200);
            });
            scene(QStringLiteral("upload-") + look, testsupport::chatShotsTrainerChat(false), [&backend](ChatConversationView* chat, QWidget&) {
                // The failing reply has to be in place before the send, or there would be no
                // failed photo to show.
                backend.script(QStringLiteral("POST"), QStringLiteral("/api/messages/upload-media"),
                               fake::Reply::detail(503, QStringLiteral("Archivio non raggiungibile")), 1);
                ChatConversationView::MediaSend extras;
                extras.content = QStringLiteral("Il rack nuovo, finalmente 🏋️");
                testsupport::run(chat->sendMediaBytes(mediaShotsPhoto(), QStringLiteral("photo_1.jpg"), QStringLiteral("image/jpeg"), extras));
            });
        } else {
            scene(QStringLiteral("menu-") + look, testsupport::chatShotsTrainerChat(true), [](ChatConversationView* chat, QWidget&) {
                mediaShotsOpenMenu(chat, chatShotsPosition(chat, [](const QJsonObject& m) {
                    return m.value("media_type").toString() == QStringLiteral("image");
                }));
                shotsWait(800);
            });
            scene(QStringLiteral("poll-") + look, mediaShotsGroup("grp-2", "Cross Training giovedì", 3, "feed-group-cross.jpg"),
                  [](ChatConversationView* chat, QWidget&) {
                      const int position = chatShotsPosition(
                          chat, [](const QJsonObject& m) { return m.value("media_type").toString() == QStringLiteral("poll"); });
                      // Nothing is voted here; without a poll the list stays where it opened.
                      if (position >= 0) chat->list()->reveal(position, 0.35, 0);
                  });
        }
    });
    // The factory outlives the takes, so it is emptied here, which also lets go of the script and
    // log it captured.
    platform::setVoiceRecorderFactoryForTesting({});
    return signedIn ? 0 : 1;
}
