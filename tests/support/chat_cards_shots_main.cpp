// Screenshots of the chat's shared cards in both looks, as the real widgets
// signed in against the demo backend, each filling a window of the given
// size as the narrow window's pages do:
//   demo.client: the trainer's workout, split, diet and post cards in their
//   chat, the diet card with its meals open, the plan import sheet, the diet
//   import sheet and the copy's choice of mode;
//   demo.trainer: the same cards as he sent them;
// each <scene>-<dark|light>-<client|trainer>-<size>.png:
//   movara-chat-cards-shots <out-dir> <width>x<height>
// Run under a virtual X display by scripts/screenshot-chat-cards.

#include "app_binding.h"
#include "config/api_config.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "core/navigator_key.h"
#include "core/router.h"
#include "platform/crash_reporting.h"
#include "support/fake_backend.h"
#include "support/fake_demo_media.h"
#include "support/session_harness.h"
#include "support/shots_args.h"
#include "support/test_util.h"
#include "widgets/chat/chat_conversation.h"
#include "widgets/chat/chat_list_view.h"
#include "widgets/chat/chat_shared_cards.h"
#include "widgets/chat/diet_import_sheet.h"
#include "widgets/chat/plan_import_sheet.h"

#include <QApplication>
#include <QVBoxLayout>
#include <functional>

namespace {

using testsupport::shotsSave;
using testsupport::shotsWait;

const QString kCardsShotsGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
const QString kCardsShotsMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");

QJsonObject cardsShotsChat(bool trainerSide) {
    if (trainerSide)
        return {{"id", "c-11"},
                {"other_user_id", kCardsShotsGiulia},
                {"other_user_name", "Giulia Rossi"},
                {"other_user_profile_picture", fake::demoMediaPath(QStringLiteral("avatar-giulia.jpg"))}};
    return {{"id", "c-11"},
            {"other_user_id", kCardsShotsMarco},
            {"other_user_name", "Marco Bianchi"},
            {"other_user_profile_picture", fake::demoMediaPath(QStringLiteral("avatar-marco.jpg"))}};
}

// The position of the newest row of that media type (-1: none).
int cardsShotsPosition(const ChatConversationView* chat, const QString& mediaType) {
    const auto& messages = chat->messages();
    for (qsizetype i = messages.size() - 1; i >= 0; --i)
        if (messages.at(i).value("media_type").toString() == mediaType) return int(messages.size() - 1 - i);
    return -1;
}

void cardsShotsReveal(ChatConversationView* chat, const QString& mediaType, double at) {
    const int position = cardsShotsPosition(chat, mediaType);
    if (position < 0) return;
    chat->list()->reveal(position, at, 0);
    shotsWait(900);
}

template <typename T>
T* cardsShotsFind(QWidget& window) {
    T* found = nullptr;
    testsupport::waitUntil([&] { return (found = window.findChild<T*>()) != nullptr; });
    return found;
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

    for (const bool trainerSide : {false, true}) {
        testsupport::SessionHarness session(backend);
        session.settled();
        if (!session.signIn(trainerSide ? QStringLiteral("demo.trainer") : QStringLiteral("demo.client"))) return 1;
        core::ProviderContainer& c = session.container();
        const QString who = trainerSide ? QStringLiteral("trainer") : QStringLiteral("client");
        const auto scene = [&](const QString& name, const std::function<void(ChatConversationView*, QWidget&)>& act) {
            QWidget window;
            window.resize(size);
            auto* column = new QVBoxLayout(&window);
            column->setContentsMargins(0, 0, 0, 0);
            auto* navigator = new core::Navigator(nullptr, &window);
            column->addWidget(navigator);
            globalNavigatorKey().attach(navigator);
            auto* chat = new ChatConversationView(c, cardsShotsChat(trainerSide), false);
            navigator->pushPage(chat);
            window.show();
            testsupport::waitUntil([&] { return chat->loadedOnce(); });
            shotsWait(700);
            act(chat, window);
            // The cards in view have their previews (or said they have none).
            testsupport::waitUntil([&] {
                for (const ChatPlanCard* card : window.findChildren<ChatPlanCard*>())
                    if (card->isLoading()) return false;
                for (const ChatPostCard* card : window.findChildren<ChatPostCard*>())
                    if (card->isLoading()) return false;
                return true;
            });
            shotsWait(900);
            shotsSave(window, out + QLatin1Char('/') + name + QLatin1Char('-') + who + QLatin1Char('-') + tag + QStringLiteral(".png"));
            globalNavigatorKey().detach(navigator);
        };
        for (const bool light : {false, true}) {
            ClientColors::setLight(light);
            AppTheme::apply(app);
            const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
            scene(QStringLiteral("plans-") + look, [](ChatConversationView* chat, QWidget&) {
                cardsShotsReveal(chat, QStringLiteral("workout"), 0.2);
            });
            scene(QStringLiteral("diet-post-") + look, [](ChatConversationView* chat, QWidget&) {
                cardsShotsReveal(chat, QStringLiteral("post"), 0.85);
            });
            if (trainerSide) continue;
            scene(QStringLiteral("diet-meals-") + look, [](ChatConversationView* chat, QWidget& window) {
                cardsShotsReveal(chat, QStringLiteral("diet"), 0.1);
                if (auto* card = cardsShotsFind<ChatDietCard>(window)) {
                    testsupport::waitUntil([&] { return card->preview().has_value(); });
                    card->openDay(2);
                }
                shotsWait(600);
                cardsShotsReveal(chat, QStringLiteral("diet"), 0.05);
            });
            scene(QStringLiteral("plan-sheet-") + look, [](ChatConversationView* chat, QWidget& window) {
                cardsShotsReveal(chat, QStringLiteral("split"), 0.4);
                for (ChatPlanCard* card : window.findChildren<ChatPlanCard*>())
                    if (card->isSplit()) {
                        testsupport::waitUntil([&] { return card->preview().has_value(); });
                        platform::runDetached(card->openSheet());
                        break;
                    }
                if (auto* sheet = cardsShotsFind<PlanImportSheet>(window)) {
                    testsupport::waitUntil([&] { return !sheet->isLoading(); });
                    sheet->toggleDay(QStringLiteral("Lunedì"));
                }
            });
            scene(QStringLiteral("diet-sheet-") + look, [&c](ChatConversationView* chat, QWidget& window) {
                const int position = cardsShotsPosition(chat, QStringLiteral("diet"));
                if (position < 0) return;
                const QString id = chat->messages().at(chat->messages().size() - 1 - position).value("id").toVariant().toString();
                platform::runDetached(chat->openSharedDiet(id, true));
                if (auto* sheet = cardsShotsFind<DietImportSheet>(window)) testsupport::waitUntil([&] { return !sheet->isLoading(); });
                (void)c;
            });
            scene(QStringLiteral("diet-copy-") + look, [](ChatConversationView* chat, QWidget& window) {
                cardsShotsReveal(chat, QStringLiteral("diet"), 0.3);
                if (auto* card = cardsShotsFind<ChatDietCard>(window)) {
                    testsupport::waitUntil([&] { return card->preview().has_value(); });
                    platform::runDetached(card->copyIntoPlan());
                }
                testsupport::waitUntil([&] { return window.findChild<QWidget*>(QStringLiteral("dietCopyOptions")) != nullptr; });
            });
        }
        session.stop();
    }
    ClientColors::setLight(false);
    return 0;
}
