// Screenshots of the chat's shared cards in both looks, as the real widgets
// signed in against the demo backend, each filling a window of the given
// size as the narrow window's pages do:
//   demo.client: the trainer's workout, split, diet and post cards in their
//   chat, the diet card with its meals open, the plan import sheet, the diet
//   import sheet, the copy's choice of mode and, last, the workout and the
//   diet saved with the diet copied into her week;
//   demo.trainer: the same cards as he sent them, his diet card with its meals open;
// each <scene>-<dark|light>-<client|trainer>-<size>.png:
//   movara-chat-cards-shots <out-dir> <width>x<height>
// Run under a virtual X display by scripts/screenshot-chat-cards.

#include "app_binding.h"
#include "config/api_config.h"
#include "platform/crash_reporting.h"
#include "support/chat_shots_fixture.h"
#include "support/fake_backend.h"
#include "support/shots_args.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/chat/chat_conversation.h"
#include "widgets/chat/chat_list_view.h"
#include "widgets/chat/chat_shared_cards.h"
#include "widgets/chat/diet_import_sheet.h"
#include "widgets/chat/plan_import_sheet.h"

#include <QApplication>
#include <functional>

namespace {

using testsupport::shotsWait;

// The position of the newest row of that media type (-1: none).
int cardsShotsPosition(const ChatConversationView* chat, const QString& mediaType) {
    return testsupport::chatShotsPosition(chat, [&](const QJsonObject& m) { return m.value("media_type").toString() == mediaType; });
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

// The cards in view have their previews (or said they have none).
bool cardsShotsSettled(QWidget& window) {
    for (const ChatPlanCard* card : window.findChildren<ChatPlanCard*>())
        if (card->isLoading()) return false;
    for (const ChatPostCard* card : window.findChildren<ChatPostCard*>())
        if (card->isLoading()) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    movara::Application app(argc, argv);
    const std::optional<testsupport::ShotsArgs> args = testsupport::shotsArgs(argc, argv);
    if (!args) return 2;

    fake::FakeBackend backend;
    if (!backend.listen()) return 1;
    ApiConfig::setBaseUrl(backend.baseUrl());
    backend.loadDemoData();

    const bool signedIn = testsupport::chatShotsForEachTake(app, backend, [&](const testsupport::ChatShotsTake& take) {
        const QJsonObject chatMap = testsupport::chatShotsTrainerChat(take.trainerSide);
        const auto scene = [&](const QString& name, const std::function<void(ChatConversationView*, QWidget&)>& act) {
            testsupport::chatShotScene(*args, take, name + QLatin1Char('-') + take.look, chatMap, 700, act, cardsShotsSettled);
        };
        scene(QStringLiteral("plans"), [](ChatConversationView* chat, QWidget&) { cardsShotsReveal(chat, QStringLiteral("workout"), 0.2); });
        scene(QStringLiteral("diet-post"), [](ChatConversationView* chat, QWidget&) { cardsShotsReveal(chat, QStringLiteral("post"), 0.85); });
        scene(QStringLiteral("diet-meals"), [](ChatConversationView* chat, QWidget& window) {
            cardsShotsReveal(chat, QStringLiteral("diet"), 0.1);
            if (auto* card = cardsShotsFind<ChatDietCard>(window)) {
                testsupport::waitUntil([&] { return card->preview().has_value(); });
                card->openDay(2);
            }
            shotsWait(600);
            cardsShotsReveal(chat, QStringLiteral("diet"), 0.05);
        });
        if (take.trainerSide) return;
        scene(QStringLiteral("plan-sheet"), [](ChatConversationView* chat, QWidget& window) {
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
        scene(QStringLiteral("diet-sheet"), [](ChatConversationView* chat, QWidget& window) {
            const int position = cardsShotsPosition(chat, QStringLiteral("diet"));
            if (position < 0) return;
            const QString id = chat->messages().at(chat->messages().size() - 1 - position).value("id").toVariant().toString();
            platform::runDetached(chat->openSharedDiet(id, true));
            if (auto* sheet = cardsShotsFind<DietImportSheet>(window)) testsupport::waitUntil([&] { return !sheet->isLoading(); });
        });
        scene(QStringLiteral("diet-copy"), [](ChatConversationView* chat, QWidget& window) {
            cardsShotsReveal(chat, QStringLiteral("diet"), 0.3);
            if (auto* card = cardsShotsFind<ChatDietCard>(window)) {
                testsupport::waitUntil([&] { return card->preview().has_value(); });
                platform::runDetached(card->copyIntoPlan());
            }
            testsupport::waitUntil([&] { return window.findChild<QWidget*>(QStringLiteral("dietCopyOptions")) != nullptr; });
        });
        // Last, as it changes the demo (so once): the workout and the diet saved, the diet copied into her week.
        if (take.look != QLatin1String("light")) return;
        scene(QStringLiteral("saved"), [](ChatConversationView* chat, QWidget& window) {
            cardsShotsReveal(chat, QStringLiteral("workout"), 0.3);
            for (ChatPlanCard* card : window.findChildren<ChatPlanCard*>())
                if (!card->isSplit()) {
                    testsupport::waitUntil([&] { return card->preview().has_value(); });
                    platform::runDetached(card->openSheet());
                    break;
                }
            if (auto* sheet = cardsShotsFind<PlanImportSheet>(window)) {
                testsupport::waitUntil([&] { return !sheet->isLoading(); });
                testsupport::run(sheet->save(false));
            }
            testsupport::waitUntil([&] { return window.findChild<PlanImportSheet*>() == nullptr; });
            const int position = cardsShotsPosition(chat, QStringLiteral("diet"));
            if (position < 0) return;
            const QString id = chat->messages().at(chat->messages().size() - 1 - position).value("id").toVariant().toString();
            platform::runDetached(chat->openSharedDiet(id, true));
            if (auto* sheet = cardsShotsFind<DietImportSheet>(window)) {
                testsupport::waitUntil([&] { return !sheet->isLoading(); });
                testsupport::run(sheet->save());
            }
            testsupport::waitUntil([&] { return window.findChild<DietImportSheet*>() == nullptr; });
            cardsShotsReveal(chat, QStringLiteral("diet"), 0.45);
            if (auto* card = cardsShotsFind<ChatDietCard>(window)) platform::runDetached(card->copyIntoPlan());
            KitPressable* skip = nullptr;
            testsupport::waitUntil([&] { return (skip = window.findChild<KitPressable*>(QStringLiteral("dietCopy_skip"))) != nullptr; });
            if (skip) skip->activate();
            shotsWait(1500);
        });
    });
    return signedIn ? 0 : 1;
}
