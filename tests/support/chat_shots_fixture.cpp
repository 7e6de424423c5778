/*
 * Signs in as the two demo accounts in turn, runs the caller once per look, and for each scene
 * builds a fresh window around the conversation, lets the caller act on it and saves a PNG. The
 * take hands the session's container from the outer loop to the scene, so it is of use only during
 * the callback. The look and the navigator key are global, so scenes have to run one after
 * another.
 */
#include "support/chat_shots_fixture.h"

#include "config/app_theme.h"
#include "config/client_colors.h"
#include "core/navigator_key.h"
#include "core/router.h"
#include "support/fake_backend.h"
#include "support/fake_demo_media.h"
#include "support/session_harness.h"
#include "support/shots_args.h"
#include "support/test_util.h"
#include "widgets/chat/chat_conversation.h"

#include <QApplication>
#include <QVBoxLayout>

namespace testsupport {

QJsonObject chatShotsTrainerChat(bool trainerSide) {
    if (trainerSide)
        return {{"id", "c-11"},
                {"other_user_id", "3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01"},
                {"other_user_name", "Giulia Rossi"},
                {"other_user_profile_picture", fake::demoMediaPath(QStringLiteral("avatar-giulia.jpg"))}};
    return {{"id", "c-11"},
            {"other_user_id", "7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02"},
            {"other_user_name", "Marco Bianchi"},
            {"other_user_profile_picture", fake::demoMediaPath(QStringLiteral("avatar-marco.jpg"))}};
}

// Walks back from the newest message and returns how many rows newer than the match there are:
// with 10 messages, a match at index 7 gives 2.
int chatShotsPosition(const ChatConversationView* chat, const std::function<bool(const QJsonObject&)>& test) {
    const auto& messages = chat->messages();
    for (qsizetype i = messages.size() - 1; i >= 0; --i)
        if (test(messages.at(i))) return int(messages.size() - 1 - i);
    return -1;
}

bool chatShotsForEachTake(QApplication& app, fake::FakeBackend& backend, const std::function<void(const ChatShotsTake&)>& run) {
    for (const bool trainerSide : {false, true}) {
        SessionHarness session(backend);
        session.settled();
        if (!session.signIn(trainerSide ? QStringLiteral("demo.trainer") : QStringLiteral("demo.client"))) return false;
        for (const bool light : {false, true}) {
            ClientColors::setLight(light);
            AppTheme::apply(app);
            run(ChatShotsTake{session.container(), trainerSide, trainerSide ? QStringLiteral("trainer") : QStringLiteral("client"),
                              light ? QStringLiteral("light") : QStringLiteral("dark")});
        }
        session.stop();
    }
    // The last take was light, so the dark look is put back.
    ClientColors::setLight(false);
    return true;
}

void chatShotScene(const ShotsArgs& args, const ChatShotsTake& take, const QString& name, const QJsonObject& conversation,
                   int settleMs, const std::function<void(ChatConversationView*, QWidget&)>& act,
                   const std::function<bool(QWidget&)>& ready) {
    QWidget window;
    window.resize(args.size);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new core::Navigator(nullptr, &window);
    column->addWidget(navigator);
    // Code that goes through the global key now opens its pages in this window. The window owns
    // the navigator, so the key is detached below before both are destroyed.
    globalNavigatorKey().attach(navigator);
    auto* chat = new ChatConversationView(take.container, conversation, false);
    navigator->pushPage(chat);
    window.show();
    // The act searches the messages, so it must not run before the first load is over.
    waitUntil([&] { return chat->loadedOnce(); });
    shotsWait(settleMs);
    if (act) act(chat, window);
    if (ready) {
        // Checked after the act, which may have scrolled to cards that still have to load.
        waitUntil([&] { return ready(window); });
        shotsWait(900);
    }
    shotsSave(window, args.out + QLatin1Char('/') + name + QLatin1Char('-') + take.who + QLatin1Char('-') + args.tag +
                          QStringLiteral(".png"));
    globalNavigatorKey().detach(navigator);
}

}  // namespace testsupport
