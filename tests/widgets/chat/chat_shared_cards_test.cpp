// The cards of shared posts, plans and diets against the demo backend: the
// trainer's workout, split, diet and post in his chat with the client.

#include "chat_fixture.h"

#include "core/provider_container.h"
#include "models/shared_cards.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/chat/chat_forward_picker.h"
#include "widgets/chat/chat_share_in.h"
#include "widgets/chat/chat_shared_cards.h"
#include "widgets/chat/diet_import_sheet.h"
#include "widgets/chat/plan_import_sheet.h"

#include <QJsonArray>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

class ChatSharedCardsTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        chat_cards::clearCaches();
    }
    void TearDown() override {
        for (const QPointer<QWidget>& card : std::as_const(cards)) delete card.data();
        cards.clear();
        backend.releaseHeld();
        chat_cards::clearCaches();
        ChatTest::TearDown();
    }
    // The demo's message of the trainer chat with that media type, as the client sees it.
    QJsonObject shared(const QString& mediaType) {
        for (const QJsonObject& m : backend.gym().chat().messages(kTrainerChat, kGiulia))
            if (m.value(QLatin1String("media_type")).toString() == mediaType) return m;
        ADD_FAILURE() << "no " << mediaType.toStdString() << " in the demo chat";
        return {};
    }
    ChatCardInputs inputsFor(const QJsonObject& m, SessionHarness& run, bool mine) {
        ChatCardInputs in;
        in.container = &run.container();
        in.messageId = m.value(QLatin1String("id")).toVariant().toString();
        in.mediaType = m.value(QLatin1String("media_type")).toString();
        in.link = m.value(QLatin1String("file_url")).toString();
        in.messageText = m.value(QLatin1String("content")).toString();
        in.canSave = !mine;
        in.canCopy = !mine;
        in.ink = Qt::black;
        in.muted = Qt::gray;
        return in;
    }
    template <typename T>
    T* show(const ChatCardInputs& in) {
        auto* card = new T(in, window.get());
        card->show();
        cards.append(card);
        return card;
    }
    QString messagePath(const QJsonObject& m, const char* tail) {
        return QStringLiteral("/api/messages/") + m.value(QLatin1String("id")).toVariant().toString() + QLatin1String(tail);
    }
    int likeCount(const ChatPostCard* card) { return card->record() ? card->record()->value("like_count").toInt() : -1; }

    QList<QPointer<QWidget>> cards;
};

}  // namespace

TEST_F(ChatSharedCardsTest, PostCardLoadsLikesOneAtATimeAndFollowsOtherAccountsLikes) {
    const QJsonObject message = shared(QStringLiteral("post"));
    const QString likePath = messagePath(message, "/post-like");
    ChatPostCard* card = show<ChatPostCard>(inputsFor(message, *session, false));
    EXPECT_EQ(card->look(), ChatPostCard::Look::info);
    EXPECT_TRUE(card->isLoading());
    ASSERT_TRUE(waitUntil([&] { return card->look() == ChatPostCard::Look::full; }));
    EXPECT_EQ(card->postId(), QStringLiteral("p-103"));
    const int before = likeCount(card);
    ASSERT_GE(before, 0);
    const bool likedBefore = card->record()->value("is_liked_by_me").toBool();

    // One like at a time: a second tap while the first waits is ignored; the count moves at once.
    backend.script(QStringLiteral("POST"), likePath,
                   fake::Reply::json(QJsonObject{{"liked", !likedBefore}, {"like_count", before + (likedBefore ? -1 : 1)}}).heldBack(), 1);
    platform::runDetached(card->toggleLike());
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(likePath) == 1; }));
    EXPECT_TRUE(card->likeInFlight());
    EXPECT_EQ(likeCount(card), before + (likedBefore ? -1 : 1));
    platform::runDetached(card->toggleLike());
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), likePath), 1);
    backend.releaseHeld(likePath);
    ASSERT_TRUE(waitUntil([&] { return !card->likeInFlight(); }));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), likePath).last().jsonObject(), (QJsonObject{{"liked", !likedBefore}}));

    // A refused like is put back and said.
    const int now = likeCount(card);
    backend.script(QStringLiteral("POST"), likePath, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    platform::runDetached(card->toggleLike());
    ASSERT_TRUE(waitToast(QStringLiteral("Impossibile mettere like. Riprova.")));
    EXPECT_EQ(likeCount(card), now);

    // The trainer likes the post from his own card (his run keeps caches of its own): the client's
    // count follows the live frame.
    signInTrainer();
    chat_cards::clearCaches();
    ChatPostCard* his = show<ChatPostCard>(inputsFor(shared(QStringLiteral("post")), *trainer, true));
    ASSERT_TRUE(waitUntil([&] { return his->look() == ChatPostCard::Look::full; }));
    const int likesSent = backend.count(QStringLiteral("POST"), likePath);
    platform::runDetached(his->toggleLike());
    ASSERT_TRUE(waitUntil([&] { return !his->likeInFlight() && backend.count(QStringLiteral("POST"), likePath) == likesSent + 1; }));
    const int expected = likeCount(his);
    EXPECT_NE(expected, now);
    ASSERT_TRUE(waitUntil([&] { return likeCount(card) == expected; })) << "the client's card never took the frame";
}

TEST_F(ChatSharedCardsTest, PostCardSaysWhenThePostIsGoneAndUsesTheCacheForThirtySeconds) {
    const QJsonObject message = shared(QStringLiteral("post"));
    ChatPostCard* first = show<ChatPostCard>(inputsFor(message, *session, false));
    ASSERT_TRUE(waitUntil([&] { return first->look() == ChatPostCard::Look::full; }));
    const int reads = backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/posts/p-103"));
    advance(10000);
    ChatPostCard* second = show<ChatPostCard>(inputsFor(message, *session, false));
    EXPECT_EQ(second->look(), ChatPostCard::Look::full) << "shown from the cache at once";
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/posts/p-103")), reads);

    // After 30 s a new card refreshes; the post was deleted meanwhile.
    advance(21000);
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/community/posts/p-103"),
                   fake::Reply::detail(404, QStringLiteral("Post non trovato")), 1);
    ChatPostCard* third = show<ChatPostCard>(inputsFor(message, *session, false));
    ASSERT_TRUE(waitUntil([&] { return third->look() == ChatPostCard::Look::unavailable; }));
    EXPECT_TRUE(chat_cards::postKnownUnavailable(QStringLiteral("p-103")));
    ChatPostCard* fourth = show<ChatPostCard>(inputsFor(message, *session, false));
    EXPECT_EQ(fourth->look(), ChatPostCard::Look::unavailable);

    // The copy of a bubble in the action menu never fetches.
    ChatCardInputs preview = inputsFor(message, *session, false);
    preview.previewMode = true;
    chat_cards::clearCaches();
    const int before = backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/posts/p-103"));
    ChatPostCard* inMenu = show<ChatPostCard>(preview);
    settle();
    EXPECT_EQ(inMenu->look(), ChatPostCard::Look::info);
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/posts/p-103")), before);
}

TEST_F(ChatSharedCardsTest, PlanCardOpensTheSheetAndSavesTheCopy) {
    const QJsonObject workout = shared(QStringLiteral("workout"));
    ChatCardInputs in = inputsFor(workout, *session, false);
    bool recorded = false;
    in.onSaved = [&] { recorded = true; };
    ChatPlanCard* card = show<ChatPlanCard>(in);
    ASSERT_TRUE(waitUntil([&] { return card->preview().has_value(); }));
    EXPECT_EQ(card->name(), QStringLiteral("Upper body forza"));
    EXPECT_EQ(card->statusText(), QStringLiteral("Tocca per aprire e salvare"));
    EXPECT_EQ(shared_cards::planSubtitle(false, card->preview()), QStringLiteral("Workout · 6 esercizi")) << "the superset counts its two exercises";

    platform::runDetached(card->openSheet());
    PlanImportSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<PlanImportSheet*>()) != nullptr && !sheet->isLoading(); }));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Upper body forza"));
    EXPECT_EQ(sheet->findChildren<QWidget*>(QStringLiteral("planImportExercise")).size(), 6);
    sheet->nameField()->setText(QStringLiteral("Upper di Marco"));
    sheet->setCover(std::nullopt);
    platform::runDetached(sheet->save(false));
    ASSERT_TRUE(waitUntil([&] { return recorded; }));
    const QJsonObject body = backend.requests(QStringLiteral("POST"), messagePath(workout, "/save-attachment")).last().jsonObject();
    EXPECT_EQ(body, (QJsonObject{{"name", "Upper di Marco"}, {"image_url", ""}}));
    ASSERT_TRUE(waitToast(QStringLiteral("Workout salvato nei tuoi allenamenti")));
    ASSERT_EQ(backend.gym().chat().savedCopiesOf(kGiulia).size(), 1);

    // The split's card reads its days a week.
    ChatPlanCard* split = show<ChatPlanCard>(inputsFor(shared(QStringLiteral("split")), *session, true));
    ASSERT_TRUE(waitUntil([&] { return split->preview().has_value(); }));
    EXPECT_EQ(split->statusText(), QStringLiteral("Split · 4 a settimana")) << "the sender's own card shows the subtitle";
}

TEST_F(ChatSharedCardsTest, DietCopyRunsEachModeAndAFailedReplaceKeepsTheWeek) {
    const QJsonObject diet = shared(QStringLiteral("diet"));
    ChatDietCard* card = show<ChatDietCard>(inputsFor(diet, *session, false));
    ASSERT_TRUE(waitUntil([&] { return card->preview().has_value(); }));
    const QList<QJsonObject> toCopy = shared_cards::dietMealsToCopy(*card->preview());
    ASSERT_EQ(toCopy.size(), 30);
    const auto planIds = [&] {
        QSet<qint64> ids;
        std::shared_ptr<ClientService> service = c().read(clientServiceProvider);
        const QJsonObject plan = testsupport::run(service->getWeeklyMealPlan());
        for (const QJsonObject& m : shared_cards::existingPlanMeals(plan))
            ids.insert(qint64(m.value("id").toDouble()));
        return ids;
    };
    const QSet<qint64> original = planIds();
    ASSERT_FALSE(original.isEmpty()) << "the demo client plans meals";
    const QString add = QStringLiteral("/api/client/weekly-meal-plan/add");
    const auto choose = [&](const QString& mode) {
        platform::runDetached(card->copyIntoPlan());
        ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("dietCopy_") + mode));
        press(QStringLiteral("dietCopy_") + mode);
    };

    // Replace, with the first addition refused: the new meals go out again and the old week stays.
    backend.clearRequests();
    backend.script(QStringLiteral("POST"), add, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    choose(QStringLiteral("replace"));
    ASSERT_TRUE(waitToast(QStringLiteral("Copia non riuscita: il tuo piano è rimasto com'era")));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/diet/self-assign")).last().jsonObject(),
              (QJsonObject{{"calories", 2000}, {"carbs", 217}, {"fat", 61}, {"protein", 127}}));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), add), 30);
    EXPECT_EQ(planIds(), original) << "the week is as it was";

    // Replace that works: every shared meal added first, then every old one deleted.
    backend.clearRequests();
    choose(QStringLiteral("replace"));
    ASSERT_TRUE(waitToast(QStringLiteral("Dieta copiata: 30 pasti nel tuo piano")));
    const QList<fake::RecordedRequest> all = backend.requests();
    qsizetype lastAdd = -1, firstDelete = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i).method == QLatin1String("POST") && all.at(i).path == add) lastAdd = i;
        if (all.at(i).method == QLatin1String("DELETE") && firstDelete < 0) firstDelete = i;
    }
    EXPECT_LT(lastAdd, firstDelete) << "nothing is deleted before every addition went in";
    const QSet<qint64> replaced = planIds();
    EXPECT_EQ(replaced.size(), 30);
    EXPECT_FALSE(replaced.intersects(original));

    // Only the missing ones: all 30 are there now.
    backend.clearRequests();
    choose(QStringLiteral("skip"));
    ASSERT_TRUE(waitToast(QStringLiteral("Dieta copiata: 0 pasti (30 già presenti)")));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), add), 0);

    // Append: all of them again.
    backend.clearRequests();
    choose(QStringLiteral("append"));
    ASSERT_TRUE(waitToast(QStringLiteral("Dieta copiata: 30 pasti nel tuo piano")));
    EXPECT_EQ(planIds().size(), 60);

    // A plan that cannot be read stops the copy before anything changes.
    backend.clearRequests();
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/weekly-meal-plan"), fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    platform::runDetached(card->copyIntoPlan());
    ASSERT_TRUE(waitToast(QStringLiteral("Impossibile leggere il tuo piano: riprova")));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/client/diet/self-assign")), 0);
}

TEST_F(ChatSharedCardsTest, ContentSharedInIsSortedAndSentToThePickedPeople) {
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const auto png = [](int side, bool noise) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(QColor(0x2D, 0xD4, 0xBF));
        if (noise)
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) image.setPixel(x, y, QRandomGenerator::global()->generate());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    const QByteArray big = png(700, true);
    ASSERT_GT(big.size(), 1'048'576);
    using K = shared_cards::ShareInItem::Kind;
    const QList<shared_cards::ShareInItem> items{
        {QStringLiteral("https://movara.app/p/p-103"), K::url, {}, {}},
        {QStringLiteral("Guarda qui"), K::text, {}, {}},
        {write(QStringLiteral("piccola.png"), png(40, false)), K::image, QStringLiteral("image/png"), {}},
        {write(QStringLiteral("grande.png"), big), K::image, {}, {}},
        {write(QStringLiteral("scheda.PDF"), QByteArray("%PDF-1.4 scheda")), K::file, {}, {}},
        {write(QStringLiteral("archivio.zip"), QByteArray("PK\x03\x04")), K::file, {}, {}},
        {write(QStringLiteral("senza"), QByteArray("x")), K::file, {}, {}},
    };
    const QString uploads = QStringLiteral("/api/messages/upload-media");
    platform::runDetached(showIncomingSharePicker(window.get(), c(), items));
    ForwardPickerSheet* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        picker = window->findChild<ForwardPickerSheet*>();
        return picker && !picker->isLoading() && !picker->targets().isEmpty();
    }));
    for (const QJsonObject& t : picker->targets()) EXPECT_NE(t.value("is_group").toBool(), true) << "people only";
    picker->toggle(kMarco);
    picker->send();
    ASSERT_TRUE(waitToast(QStringLiteral("Inviato")));
    const QList<fake::RecordedRequest> texts = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/messages/send"));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.last().jsonObject().value("content").toString(), QStringLiteral("https://movara.app/p/p-103\nGuarda qui"));
    EXPECT_EQ(texts.last().jsonObject().value("receiver_id").toString(), kMarco);
    const QList<fake::RecordedRequest> sentFiles = backend.requests(QStringLiteral("POST"), uploads);
    ASSERT_EQ(sentFiles.size(), 4) << "two photos and two documents; the file without extension is dropped";
    QStringList mimes;
    for (const fake::RecordedRequest& r : sentFiles)
        for (const fake::FormPart& part : r.multipartParts())
            if (part.name == QLatin1String("mime_type")) mimes << part.text();
    EXPECT_EQ(mimes, (QStringList{"image/png", "image/jpeg", "application/pdf", "application/octet-stream"}))
        << "the photo over 1 MiB goes compressed as JPEG";

    // Nothing usable never opens the picker.
    const QList<shared_cards::ShareInItem> unusable{{write(QStringLiteral("solo"), QByteArray("x")), K::file, {}, {}}};
    platform::runDetached(showIncomingSharePicker(window.get(), c(), unusable));
    ASSERT_TRUE(waitToast(QStringLiteral("Contenuto condiviso non supportato")));
}
