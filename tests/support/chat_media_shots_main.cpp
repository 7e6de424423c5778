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
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "core/navigator_key.h"
#include "core/router.h"
#include "platform/crash_reporting.h"
#include "platform/voice_recorder.h"
#include "support/fake_backend.h"
#include "support/fake_demo_media.h"
#include "support/fake_voice_recorder.h"
#include "support/session_harness.h"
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
#include <QVBoxLayout>
#include <functional>

namespace {

using testsupport::shotsSave;
using testsupport::shotsWait;

const QString kMediaShotsGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
const QString kMediaShotsMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");

QJsonObject mediaShotsChat(bool trainerSide) {
    if (trainerSide)
        return {{"id", "c-11"},
                {"other_user_id", kMediaShotsGiulia},
                {"other_user_name", "Giulia Rossi"},
                {"other_user_profile_picture", fake::demoMediaPath(QStringLiteral("avatar-giulia.jpg"))}};
    return {{"id", "c-11"},
            {"other_user_id", kMediaShotsMarco},
            {"other_user_name", "Marco Bianchi"},
            {"other_user_profile_picture", fake::demoMediaPath(QStringLiteral("avatar-marco.jpg"))}};
}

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
    p.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return jpeg;
}

// The position of the newest row whose message passes the test (-1: none).
int mediaShotsPosition(const ChatConversationView* chat, const std::function<bool(const QJsonObject&)>& test) {
    const auto& messages = chat->messages();
    for (qsizetype i = messages.size() - 1; i >= 0; --i)
        if (test(messages.at(i))) return int(messages.size() - 1 - i);
    return -1;
}

// A secondary click on the bubble of that row, as a person opens its menu.
void mediaShotsOpenMenu(ChatConversationView* chat, int position) {
    if (position < 0) return;
    chat->list()->reveal(position, 0.55, 0);
    shotsWait(400);
    QWidget* row = chat->list()->rowWidget(position);
    QWidget* box = row ? row->findChild<QWidget*>(QStringLiteral("chatBubbleBox")) : nullptr;
    if (!box) return;
    const QPoint at(box->width() / 2, box->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &event);
    testsupport::waitUntil([&] { return chat->window()->findChild<MessageActionMenu*>() != nullptr; });
}

}  // namespace

int main(int argc, char** argv) {
    movara::Application app(argc, argv);
    const std::optional<testsupport::ShotsArgs> args = testsupport::shotsArgs(argc, argv);
    if (!args) return 2;
    const QString out = args->out;
    const QSize size = args->size;
    const QString tag = args->tag;

    fake::FakeBackend backend;
    if (!backend.listen()) return 1;
    ApiConfig::setBaseUrl(backend.baseUrl());
    backend.loadDemoData();
    auto microphone = std::make_shared<testsupport::FakeVoiceRecorder::Script>();
    auto microphoneLog = std::make_shared<testsupport::FakeVoiceRecorder::Log>();
    platform::setVoiceRecorderFactoryForTesting(
        [microphone, microphoneLog] { return std::make_unique<testsupport::FakeVoiceRecorder>(microphone, microphoneLog); });

    for (const bool trainerSide : {false, true}) {
        testsupport::SessionHarness session(backend);
        session.settled();
        if (!session.signIn(trainerSide ? QStringLiteral("demo.trainer") : QStringLiteral("demo.client"))) return 1;
        core::ProviderContainer& c = session.container();
        const QString who = trainerSide ? QStringLiteral("trainer") : QStringLiteral("client");

        // One scene: a window whose root navigator shows the chat, something opened over it, a picture.
        const auto scene = [&](const QString& name, const QJsonObject& conversation,
                               const std::function<void(ChatConversationView*, QWidget&)>& act) {
            QWidget window;
            window.resize(size);
            auto* column = new QVBoxLayout(&window);
            column->setContentsMargins(0, 0, 0, 0);
            auto* navigator = new core::Navigator(nullptr, &window);
            column->addWidget(navigator);
            globalNavigatorKey().attach(navigator);
            auto* chat = new ChatConversationView(c, conversation, false);
            navigator->pushPage(chat);
            window.show();
            testsupport::waitUntil([&] { return chat->loadedOnce(); });
            shotsWait(600);
            act(chat, window);
            shotsSave(window, out + QLatin1Char('/') + name + QLatin1Char('-') + who + QLatin1Char('-') + tag + QStringLiteral(".png"));
            globalNavigatorKey().detach(navigator);
        };

        for (const bool light : {false, true}) {
            ClientColors::setLight(light);
            AppTheme::apply(app);
            const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
            if (!trainerSide) {
                scene(QStringLiteral("menu-") + look, mediaShotsChat(false), [](ChatConversationView* chat, QWidget&) {
                    mediaShotsOpenMenu(chat, mediaShotsPosition(chat, [](const QJsonObject& m) {
                        return m.value("content").toString().startsWith(QStringLiteral("Schiena perfetta"));
                    }));
                });
                scene(QStringLiteral("poll-") + look, mediaShotsGroup("grp-3", "Corsa del sabato", 3, "feed-group-corsa.jpg"),
                      [](ChatConversationView* chat, QWidget&) {
                          const int position = mediaShotsPosition(
                              chat, [](const QJsonObject& m) { return m.value("media_type").toString() == QStringLiteral("poll"); });
                          if (position < 0) return;
                          const QJsonObject poll = chat->messages().at(chat->messages().size() - 1 - position);
                          // Her vote for the Pasticceria (once: voting again would take it back).
                          const QJsonObject votes = poll.value("poll").toObject().value("votes").toObject();
                          if (!votes.contains(kMediaShotsGiulia)) testsupport::run(chat->voteOnPoll(poll.value("id").toString(), 1));
                          chat->list()->reveal(position, 0.35, 0);
                      });
                scene(QStringLiteral("photo-") + look, mediaShotsChat(false), [&backend](ChatConversationView* chat, QWidget& window) {
                    QString url;
                    for (const QJsonObject& m : chat->messages())
                        if (m.value("media_type").toString() == QStringLiteral("image")) url = m.value("file_url").toString();
                    chat->openImageFullscreen(backend.baseUrl() + url);
                    testsupport::waitUntil([&] {
                        auto* viewer = window.findChild<ChatPhotoViewer*>();
                        return viewer && viewer->isLoaded();
                    });
                });
                scene(QStringLiteral("recording-") + look, mediaShotsChat(false), [](ChatConversationView* chat, QWidget&) {
                    testsupport::run(chat->startRecording());
                    shotsWait(2200);
                });
                scene(QStringLiteral("upload-") + look, mediaShotsChat(false), [&backend](ChatConversationView* chat, QWidget&) {
                    backend.script(QStringLiteral("POST"), QStringLiteral("/api/messages/upload-media"),
                                   fake::Reply::detail(503, QStringLiteral("Archivio non raggiungibile")), 1);
                    ChatConversationView::MediaSend extras;
                    extras.content = QStringLiteral("Il rack nuovo, finalmente 🏋️");
                    testsupport::run(chat->sendMediaBytes(mediaShotsPhoto(), QStringLiteral("photo_1.jpg"), QStringLiteral("image/jpeg"), extras));
                });
            } else {
                scene(QStringLiteral("menu-") + look, mediaShotsChat(true), [](ChatConversationView* chat, QWidget&) {
                    mediaShotsOpenMenu(chat, mediaShotsPosition(chat, [](const QJsonObject& m) {
                        return m.value("media_type").toString() == QStringLiteral("image");
                    }));
                    shotsWait(800);
                });
                scene(QStringLiteral("poll-") + look, mediaShotsGroup("grp-2", "Cross Training giovedì", 3, "feed-group-cross.jpg"),
                      [](ChatConversationView* chat, QWidget&) {
                          const int position = mediaShotsPosition(
                              chat, [](const QJsonObject& m) { return m.value("media_type").toString() == QStringLiteral("poll"); });
                          if (position >= 0) chat->list()->reveal(position, 0.35, 0);
                      });
            }
        }
        session.stop();
    }
    platform::setVoiceRecorderFactoryForTesting({});
    ClientColors::setLight(false);
    return 0;
}
