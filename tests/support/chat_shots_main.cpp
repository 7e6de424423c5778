// Screenshots of the chat in both looks (the program has no switch to the
// light look yet): the demo client's conversation with her trainer, with a
// message she just sent and the answer that came back live, and her inbox,
// as the real widgets signed in against the demo backend, each filling a
// window of the given size as the narrow window's pages do:
//   movara-chat-shots <out-dir> <width>x<height>
// Run under a virtual X display by scripts/screenshot-chat.

#include "app_binding.h"
#include "config/api_config.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "core/clock.h"
#include "providers/websocket_providers.h"
#include "services/websocket_service.h"
#include "support/chat_realtime_feed.h"
#include "support/fake_backend.h"
#include "support/fake_chat.h"
#include "support/fake_demo_media.h"
#include "support/fake_gym.h"
#include "support/fake_hosted_db.h"
#include "support/session_harness.h"
#include "support/shots_args.h"
#include "support/test_util.h"
#include "widgets/chat/chat_composer.h"
#include "widgets/chat/chat_conversation.h"
#include "widgets/chat/chat_inbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>

namespace {

using testsupport::shotsSave;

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
    qputenv("MOVARA_ANIMATED_EMOJI_URL", backend.baseUrl().toUtf8());
    backend.loadDemoData();
    backend.gym().chat().setScriptedAnswers(true, 400);
    testsupport::SessionHarness session(backend);
    session.settled();
    if (!session.signIn(QStringLiteral("demo.client"))) return 1;
    const std::shared_ptr<WebSocketService> ws = session.container().read(websocketServiceProvider);
    testsupport::waitUntil([&] { return ws->isOpen() && session.hostedDb->fakeClient(); });
    const std::shared_ptr<void> feed = testsupport::feedChatInserts(
        backend.gym().chat(), *session.hostedDb, QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01"));

    for (const bool light : {false, true}) {
        ClientColors::setLight(light);
        AppTheme::apply(app);
        const QString look = light ? QStringLiteral("light-") : QStringLiteral("dark-");
        {
            QWidget window;
            window.resize(size);
            auto* column = new QVBoxLayout(&window);
            column->setContentsMargins(0, 0, 0, 0);
            auto* page = new ConversationsPage(session.container(), false);
            column->addWidget(page);
            window.show();
            testsupport::waitUntil([&] { return !page->isLoading(); });
            shotsSave(window, out + QStringLiteral("/inbox-") + look + tag + QStringLiteral(".png"));
        }
        {
            QWidget window;
            window.resize(size);
            auto* column = new QVBoxLayout(&window);
            column->setContentsMargins(0, 0, 0, 0);
            auto* chat = new ChatConversationView(
                session.container(),
                QJsonObject{{"id", "c-11"},
                            {"other_user_id", "7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02"},
                            {"other_user_name", "Marco Bianchi"},
                            {"other_user_profile_picture", fake::demoMediaPath(QStringLiteral("avatar-marco.jpg"))}},
                false);
            column->addWidget(chat);
            window.show();
            testsupport::waitUntil([&] { return chat->loadedOnce(); });
            if (!light) {
                // She writes; the trainer answers live (delivered, read, a line).
                const int before = int(chat->messages().size());
                ChatComposerField* field = chat->composer()->field();
                field->setFocus();
                field->insertPlainText(QStringLiteral("Domani alle 7 va bene per la sessione?"));
                QTest::keyClick(field, Qt::Key_Return);
                testsupport::waitUntil([&] { return int(chat->messages().size()) >= before + 2; }, 8000);
            }
            chat->composer()->setText(QStringLiteral("Perfetto, a domani"));
            shotsSave(window, out + QStringLiteral("/chat-") + look + tag + QStringLiteral(".png"));
        }
    }
    ClientColors::setLight(false);
    return 0;
}
