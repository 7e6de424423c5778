// Screenshots of the conversation's add-ons in both looks: the demo
// client's chat with her trainer with the emoji panel (emoji and GIF tabs),
// the attach menu, the poll composer, the forward picker, the information of
// the group she runs ("Corsa del sabato") and Sara's contact card, as the
// real widgets signed in against the demo backend, each filling a window of
// the given size as the narrow window's pages do:
//   movara-chat-addons-shots <out-dir> <width>x<height>
// Run under a virtual X display by scripts/screenshot-chat-addons.

#include "app_binding.h"
#include "config/api_config.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "platform/crash_reporting.h"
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
#include "widgets/chat/chat_attach_sheets.h"
#include "widgets/chat/chat_composer.h"
#include "widgets/chat/chat_conversation.h"
#include "widgets/chat/chat_forward_picker.h"
#include "widgets/chat/chat_poll_composer.h"
#include "widgets/chat/group_chat_sheets.h"
#include "widgets/media/emoji_gif_panel.h"
#include "widgets/media/emoji_keyboard.h"
#include "widgets/media/gif_grid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

namespace {

using testsupport::shotsSave;
using testsupport::shotsWait;

// Signs the demo client in once and plays ten scenes per look, twenty pictures in a full run. Each
// scene builds its own window and conversation, waits for the first load, lets a function open
// something over the chat and saves the picture. Nothing visible is carried from one scene to the
// next, but the backend, the session and its provider container are shared, so what a scene stores
// on the server, such as the imported sticker pack, remains for the later ones.
const QString kShotsMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");

// A one-to-one chat, so it names the other user by id; the group scene passes is_group and
// member_count instead.
QJsonObject trainerChat() {
    return {{"id", "c-11"},
            {"other_user_id", kShotsMarco},
            {"other_user_name", "Marco Bianchi"},
            {"other_user_profile_picture", fake::demoMediaPath(QStringLiteral("avatar-marco.jpg"))}};
}

}  // namespace

// Exits with 2 for unusable arguments, 1 when the backend cannot listen or the sign-in fails, and
// 0 otherwise.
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
    // Set once the backend is listening and before any chat widget exists, so that whatever reads
    // the variable finds the fake backend.
    qputenv("MOVARA_ANIMATED_EMOJI_URL", backend.baseUrl().toUtf8());
    backend.loadDemoData();
    testsupport::SessionHarness session(backend);
    session.settled();
    if (!session.signIn(QStringLiteral("demo.client"))) return 1;
    core::ProviderContainer& c = session.container();

    // One scene: a window with the chat, something opened over it, a picture.
    const auto scene = [&](const QString& name, const QJsonObject& conversation,
                           const std::function<void(ChatConversationView*, QWidget&)>& act) {
        // The window is local to the call and owns the chat and the sheets found in it, so act
        // must not keep pointers to them for later.
        QWidget window;
        window.resize(size);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* chat = new ChatConversationView(c, conversation, false);
        column->addWidget(chat);
        window.show();
        // act runs after the wait for the first load, so it can work with the messages and the
        // composer.
        testsupport::waitUntil([&] { return chat->loadedOnce(); });
        // The picture follows directly, so a scene whose content arrives late has to do its
        // waiting inside act.
        act(chat, window);
        // The look is already part of the name: "panel-emoji-" and "dark" give panel-emoji-dark,
        // then a hyphen, the tag and .png.
        shotsSave(window, out + QLatin1Char('/') + name + QLatin1Char('-') + tag + QStringLiteral(".png"));
    };

    for (const bool light : {false, true}) {
        // Set before the scenes of the pass, so that each window is built in the right colours
        // from the start.
        ClientColors::setLight(light);
        AppTheme::apply(app);
        const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
        scene(QStringLiteral("panel-emoji-") + look, trainerChat(), [](ChatConversationView* chat, QWidget&) {
            // The text ends in a space so that the emoji typed next stand apart from the last
            // word.
            chat->composer()->setText(QStringLiteral("Ottimo allenamento oggi "));
            // Each scene has a new chat whose panel is closed, so one toggle opens it. The panel
            // is then checked for null before use.
            chat->toggleEmojiGifPanel();
            if (EmojiGifPanel* panel = chat->emojiGifPanel()) {
                panel->emojiKeyboard()->type(QStringLiteral("💪"));
                panel->emojiKeyboard()->type(QStringLiteral("🔥"));
                panel->emojiKeyboard()->selectCategory(1);
            }
        });
        scene(QStringLiteral("panel-gif-") + look, trainerChat(), [](ChatConversationView* chat, QWidget&) {
            chat->toggleEmojiGifPanel();
            if (EmojiGifPanel* panel = chat->emojiGifPanel()) {
                // Tab 1 holds the GIF grid and tab 2, used by the next scenes, the sticker grid.
                panel->selectTab(1);
                // The grid may not exist yet right after the tab change, so null is tested before
                // isLoading().
                testsupport::waitUntil([&] { return panel->gifGrid() && !panel->gifGrid()->isLoading(); });
                // Extra time for the pictures in the cells, which the end of loading need not
                // cover.
                shotsWait(1500);
            }
        });
        scene(QStringLiteral("panel-sticker-") + look, trainerChat(), [](ChatConversationView* chat, QWidget&) {
            chat->toggleEmojiGifPanel();
            if (EmojiGifPanel* panel = chat->emojiGifPanel()) {
                panel->selectTab(2);
                testsupport::waitUntil([&] { return panel->stickerGrid() && !panel->stickerGrid()->isLoading(); });
                shotsWait(1500);
            }
        });
        scene(QStringLiteral("sticker-sources-") + look, trainerChat(), [](ChatConversationView* chat, QWidget&) {
            chat->toggleEmojiGifPanel();
            if (EmojiGifPanel* panel = chat->emojiGifPanel()) {
                panel->selectTab(2);
                testsupport::waitUntil([&] { return panel->stickerGrid() && !panel->stickerGrid()->isLoading(); });
                // Not awaited, because the menu has to be open when the picture is taken.
                platform::runDetached(panel->stickerGrid()->openStickerSourceMenu());
                shotsWait(800);
            }
        });
        // The demo pack "PalestraMovara" through the Bot API: the saved stickers then hold its pictures.
        scene(QStringLiteral("sticker-telegram-") + look, trainerChat(), [](ChatConversationView* chat, QWidget&) {
            chat->toggleEmojiGifPanel();
            if (EmojiGifPanel* panel = chat->emojiGifPanel()) {
                panel->selectTab(2);
                GifGrid* grid = panel->stickerGrid();
                // The wait can end without a grid, so the pointer is tested again before the
                // import.
                testsupport::waitUntil([&] { return grid && !grid->isLoading(); });
                // Unlike the menus, the import is run to its end here, since the picture is about
                // its result. It also stays on the backend, so the light pass's sticker scenes can
                // show more than the dark ones.
                if (grid) testsupport::run(grid->importTelegramLink(QStringLiteral("https://t.me/addstickers/PalestraMovara")));
                shotsWait(1500);
            }
        });
        scene(QStringLiteral("attach-") + look, trainerChat(), [](ChatConversationView* chat, QWidget&) {
            platform::runDetached(chat->openAttachMenu());
        });
        scene(QStringLiteral("poll-") + look, trainerChat(), [](ChatConversationView* chat, QWidget& window) {
            // Starts the poll choice directly, without going through the attach menu.
            platform::runDetached(chat->runAttachChoice(QStringLiteral("poll")));
            testsupport::waitUntil([&] { return window.findChild<PollComposerSheet*>() != nullptr; });
            if (auto* poll = window.findChild<PollComposerSheet*>()) {
                poll->questionField()->setText(QStringLiteral("Sabato allenamento extra?"));
                poll->optionFields().at(0)->setText(QStringLiteral("Sì, alle 10"));
                poll->optionFields().at(1)->setText(QStringLiteral("Sì, ma alle 11"));
                // optionFields() is asked again for each option, so a field added while the
                // earlier ones are filled is found too. at(2) needs a third field to exist by now.
                poll->optionFields().at(2)->setText(QStringLiteral("Questa volta no"));
            }
        });
        scene(QStringLiteral("forward-") + look, trainerChat(), [](ChatConversationView* chat, QWidget& window) {
            // The newest message in the list is forwarded; a chat without messages passes an empty
            // object.
            const QJsonObject message = chat->messages().isEmpty() ? QJsonObject() : chat->messages().last();
            platform::runDetached(chat->forwardMessage(message));
            testsupport::waitUntil([&] {
                auto* p = window.findChild<ForwardPickerSheet*>();
                // The targets load after the sheet opens; at least four must be listed before two
                // of them are ticked.
                return p && p->targets().size() > 3;
            });
            if (auto* picker = window.findChild<ForwardPickerSheet*>()) {
                // People are ticked by their plain user id and groups by "g:" and the group's id:
                // g1-m1 is the contact of the last scene, and g:grp-3 is the group grp-3 of the
                // next one.
                picker->toggle(QStringLiteral("g1-m1"));
                picker->toggle(QStringLiteral("g:grp-3"));
            }
        });
        scene(QStringLiteral("group-") + look,
              QJsonObject{{"id", "grp-3"},
                          {"is_group", true},
                          {"other_user_name", "Corsa del sabato"},
                          {"member_count", 3},
                          {"other_user_profile_picture", fake::demoMediaPath(QStringLiteral("feed-group-corsa.jpg"))}},
              [](ChatConversationView* chat, QWidget& window) {
                  // The same call serves this scene and the contact scene: with is_group set the
                  // sheet is a GroupInfoSheet, without it a ContactInfoSheet.
                  platform::runDetached(chat->showChatOptions());
                  testsupport::waitUntil([&] {
                      auto* s = window.findChild<GroupInfoSheet*>();
                      return s && !s->isLoading();
                  });
              });
        scene(QStringLiteral("contact-") + look,
              QJsonObject{{"id", "c-13"},
                          {"other_user_id", "g1-m1"},
                          {"other_user_name", "Sara Conti"},
                          {"other_user_profile_picture", fake::demoMediaPath(QStringLiteral("avatar-sara.jpg"))}},
              [](ChatConversationView* chat, QWidget& window) {
                  platform::runDetached(chat->showChatOptions());
                  testsupport::waitUntil([&] {
                      auto* s = window.findChild<ContactInfoSheet*>();
                      // The bio is an optional without a value at first, so having one shows that
                      // the contact's details have arrived.
                      return s && s->bio().has_value();
                  });
              });
    }
    ClientColors::setLight(false);
    return 0;
}
