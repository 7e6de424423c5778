// The cards of shared posts, plans and diets against the demo backend: the
// trainer's workout, split, diet and post in his chat with the client.

#include "chat_fixture.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "models/shared_cards.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "support/fake_connectivity.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/chat/chat_forward_picker.h"
#include "widgets/chat/chat_list_view.h"
#include "widgets/chat_parts.h"
#include "widgets/chat/chat_post_share.h"
#include "services/local_db.h"
#include "providers/auth_notifier.h"
#include "providers/session_providers.h"
#include "widgets/chat/chat_share_in.h"
#include "widgets/chat/chat_shared_cards.h"
#include "widgets/chat/diet_import_sheet.h"
#include "widgets/chat/plan_import_sheet.h"
#include "widgets/elided_label.h"
#include "widgets/focus_ring.h"
#include "services/share_intent_service.h"
#include "support/test_video.h"
#include "widgets/shell/notification_intent_listener.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QPainter>
#include <QRandomGenerator>
#include <QBackingStore>
#include <QTemporaryDir>
#include <functional>
#include <vector>

using namespace testsupport;

namespace {

// A file handed over for sharing, in the test's folder.
QString writeSharedFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    // The file is closed, and so flushed, when f goes out of scope on return, so the caller gets
    // the path of a complete file. EXPECT is used because ASSERT returns nothing and cannot stand
    // in a function with a result. An open that fails marks the test failed, and the path comes
    // back all the same.
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// A square PNG of one colour, or of noise (which does not compress: large).
QByteArray sharedPng(int side, bool noise) {
    // RGB32 ignores the top byte of each pixel, so any 32-bit random number is a valid opaque
    // colour. Noise hardly compresses: a side of 700 gives 700 × 700 × 3 = 1,470,000 bytes of
    // colour, which stays over 1 MiB as a PNG, while the one-colour picture shrinks to very
    // little.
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
}

// Builds cards straight from the demo chat's messages, outside a conversation, and keeps track of
// them so that they go before the sessions and the backend they read from. Tests that need the
// real list of rows open a conversation view instead.
class ChatSharedCardsTest : public ChatTest {
protected:
    // The card caches are reached through free functions and not through a session, so what an
    // earlier test of the same process stored would still be there. They are emptied only after
    // the base class has set up its backend and sessions.
    void SetUp() override {
        ChatTest::SetUp();
        chat_cards::clearCaches();
    }
    // The order matters: cards go first because their inputs hold a bare pointer to a session's
    // container, which the base class tears down last. Answers still held are let out after that,
    // when no card of the list waits for them, and the caches are emptied after those answers.
    void TearDown() override {
        // A test may have deleted a card itself, or its parent may have. The QPointer is then null
        // and deleting null does nothing, so no card is deleted twice.
        for (const QPointer<QWidget>& card : std::as_const(cards)) delete card.data();
        cards.clear();
        backend.releaseHeld();
        chat_cards::clearCaches();
        ChatTest::TearDown();
    }
    // The demo's message of the trainer chat with that media type, as the client sees it.
    QJsonObject shared(const QString& mediaType) {
        // The messages are read as the client sees them, in the backend's own state and without a
        // request, so this call does not disturb the counts of requests. The first message of the
        // wanted type is returned.
        for (const QJsonObject& m : backend.gym().chat().messages(kTrainerChat, kGiulia))
            if (m.value(QLatin1String("media_type")).toString() == mediaType) return m;
        // ADD_FAILURE marks the test failed but does not stop it. The caller goes on with an empty
        // object, whose id and link read as empty strings.
        ADD_FAILURE() << "no " << mediaType.toStdString() << " in the demo chat";
        return {};
    }
    // Turns a chat message into what a card needs. The run decides on whose behalf the card asks
    // the backend, and its container must outlive the card. With mine set the card belongs to the
    // sender, who can neither save nor copy what he shared himself.
    ChatCardInputs inputsFor(const QJsonObject& m, SessionHarness& run, bool mine) {
        ChatCardInputs in;
        in.container = &run.container();
        // The id goes through a QVariant because it may be a JSON number: QJsonValue::toString()
        // gives an empty string for a number, while the variant turns both a number and a string
        // into text.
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
    // Creates the card as a child of the test window and enters it in the list that TearDown
    // empties. The window is the parent so that sheets and toasts opened from the card find their
    // place in it.
    template <typename T>
    T* show(const ChatCardInputs& in) {
        auto* card = new T(in, window.get());
        card->show();
        cards.append(card);
        return card;
    }
    // Builds the address of one message's endpoint, with the tail beginning with its own slash.
    // The tests use it both to script an answer and to count requests, so the two cannot drift
    // apart.
    QString messagePath(const QJsonObject& m, const char* tail) {
        return QStringLiteral("/api/messages/") + m.value(QLatin1String("id")).toVariant().toString() + QLatin1String(tail);
    }
    // Gives -1 while the card has no record yet, which no real count equals. A missing
    // "like_count" in a record reads as 0, so the two cases stay distinct.
    int likeCount(const ChatPostCard* card) { return card->record() ? card->record()->value("like_count").toInt() : -1; }

    // Guarded pointers, since tests delete some cards on purpose and parents may delete others.
    // Cards built by hand with another parent than the window are appended here too.
    QList<QPointer<QWidget>> cards;
};

}  // namespace

// Walks one card through its loading, two quick taps, a refusal and a like from another account.
// Each part starts from the state the one before left, so likedBefore and now are read from the
// card and not assumed.
TEST_F(ChatSharedCardsTest, PostCardLoadsLikesOneAtATimeAndFollowsOtherAccountsLikes) {
    const QJsonObject message = shared(QStringLiteral("post"));
    const QString likePath = messagePath(message, "/post-like");
    ChatPostCard* card = show<ChatPostCard>(inputsFor(message, *session, false));
    EXPECT_EQ(card->look(), ChatPostCard::Look::info);
    // A new card with an empty cache shows the message's own text at once and loads behind it. The
    // full look comes only when the post has arrived, hence the wait that follows.
    EXPECT_TRUE(card->isLoading());
    ASSERT_TRUE(waitUntil([&] { return card->look() == ChatPostCard::Look::full; }));
    EXPECT_EQ(card->postId(), QStringLiteral("p-103"));
    const int before = likeCount(card);
    ASSERT_GE(before, 0);
    const bool likedBefore = card->record()->value("is_liked_by_me").toBool();

    // One like at a time, shown at once: a second tap while the first waits
    // takes it back on the card and is sent once the first answered.
    const int liked = before + (likedBefore ? -1 : 1);
    // The answer is held back and the script counts for one request only. The second request, sent
    // once the first is let go, is therefore answered by the demo backend itself.
    backend.script(QStringLiteral("POST"), likePath,
                   fake::Reply::json(QJsonObject{{"liked", !likedBefore}, {"like_count", liked}}).heldBack(), 1);
    // The toggle is started detached because it ends only when the backend has answered, and that
    // answer is held. Awaiting it here would leave no turn for the second tap.
    platform::runDetached(card->toggleLike());
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(likePath) == 1; }));
    EXPECT_TRUE(card->likeInFlight());
    EXPECT_EQ(likeCount(card), liked);
    platform::runDetached(card->toggleLike());
    // Gives a request sent too early the time to reach the backend, so that the count of 1 below
    // proves that the second tap waits and not merely that it had no time yet.
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), likePath), 1) << "one request at a time";
    EXPECT_EQ(likeCount(card), before) << "the newest tap shows at once";
    EXPECT_EQ(card->record()->value("is_liked_by_me").toBool(), likedBefore);
    backend.releaseHeld(likePath);
    // Both conditions are needed: the count reaches 2 as soon as the second request is recorded,
    // while the card is still waiting for its answer. The record is compared only once no like is
    // in flight.
    ASSERT_TRUE(waitUntil([&] { return !card->likeInFlight() && backend.count(QStringLiteral("POST"), likePath) == 2; }));
    QList<QJsonObject> sent;
    for (const fake::RecordedRequest& r : backend.requests(QStringLiteral("POST"), likePath)) sent << r.jsonObject();
    // The two bodies carry the wished state and not a bare "toggle". The second therefore says the
    // opposite of the first, and the post ends where it began.
    EXPECT_EQ(sent, (QList<QJsonObject>{{{"liked", !likedBefore}}, {{"liked", likedBefore}}})) << "the newest wish went last";
    EXPECT_EQ(card->record()->value("is_liked_by_me").toBool(), likedBefore);

    // A refused like is put back and said through the shared refusal text.
    const int now = likeCount(card);
    backend.script(QStringLiteral("POST"), likePath, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    platform::runDetached(card->toggleLike());
    ASSERT_TRUE(waitToast(QStringLiteral("Modifica non salvata: Errore")));
    ASSERT_TRUE(waitUntil([&] { return !card->likeInFlight(); }));
    EXPECT_EQ(likeCount(card), now);
    EXPECT_EQ(card->record()->value("is_liked_by_me").toBool(), likedBefore);

    // The trainer likes the post from his own card (his run keeps caches of its own): the client's
    // count follows the live frame.
    signInTrainer();
    chat_cards::clearCaches();
    ChatPostCard* his = show<ChatPostCard>(inputsFor(shared(QStringLiteral("post")), *trainer, true));
    ASSERT_TRUE(waitUntil([&] { return his->look() == ChatPostCard::Look::full; }));
    // Counted beforehand because the client's taps went to the same address. Waiting for one more
    // request than that tells the trainer's like from the earlier ones.
    const int likesSent = backend.count(QStringLiteral("POST"), likePath);
    platform::runDetached(his->toggleLike());
    ASSERT_TRUE(waitUntil([&] { return !his->likeInFlight() && backend.count(QStringLiteral("POST"), likePath) == likesSent + 1; }));
    // The number comes from the trainer's card after his request was answered. It must differ from
    // the client's last count, or the wait below would pass without any frame having arrived.
    const int expected = likeCount(his);
    EXPECT_NE(expected, now);
    ASSERT_TRUE(waitUntil([&] { return likeCount(card) == expected; })) << "the client's card never took the frame";
}

// The card's like is the session's: a tap made while the first request runs
// is sent after the chat closed, and a refusal after it closed is said in
// the window.
TEST_F(ChatSharedCardsTest, PostCardLikeGoesOnAfterTheChatClosesAndALateRefusalIsSaid) {
    const QJsonObject message = shared(QStringLiteral("post"));
    const QString likePath = messagePath(message, "/post-like");
    // A QPointer, because the test deletes the card while its like is still under way and TearDown
    // later meets the same card in its list.
    QPointer<ChatPostCard> card = show<ChatPostCard>(inputsFor(message, *session, false));
    ASSERT_TRUE(waitUntil([&] { return card->look() == ChatPostCard::Look::full; }));
    const bool likedBefore = card->record()->value("is_liked_by_me").toBool();
    // Holds back the answers to all likes from now on, so the first tap is surely still unanswered
    // when the second is made and the card is deleted. The second request can then come only from
    // what outlived the card.
    backend.setAnswersHeld(true, likePath);
    platform::runDetached(card->toggleLike());
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(likePath) == 1; }));
    platform::runDetached(card->toggleLike());
    settle();
    delete card.data();
    settle();
    // Holding is switched off before the waiting answer is let go. The other way round, the second
    // request, which the first answer sets off, could be held in its turn.
    backend.setAnswersHeld(false, likePath);
    backend.releaseHeld(likePath);
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("POST"), likePath) == 2; })) << "the newest tap went after the card";
    // Two taps cancel out, so the last body asks for the state before the first tap. This proves
    // that the newest wish was kept after the card went, and not just that some second request was
    // sent.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), likePath).last().jsonObject(), (QJsonObject{{"liked", likedBefore}}));
    settle();

    // The new card must read the post from the backend, now that both likes are settled, and not
    // from what the deleted card left in the cache.
    chat_cards::clearCaches();
    card = show<ChatPostCard>(inputsFor(message, *session, false));
    ASSERT_TRUE(waitUntil([&] { return card->look() == ChatPostCard::Look::full; }));
    backend.script(QStringLiteral("POST"), likePath, fake::Reply::detail(403, QStringLiteral("Post non più condiviso")).heldBack(), 1);
    platform::runDetached(card->toggleLike());
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(likePath) == 1; }));
    delete card.data();
    settle();
    backend.releaseHeld(likePath);
    ASSERT_TRUE(waitToast(QStringLiteral("Modifica non salvata: Post non più condiviso"))) << toastText().toStdString();
    // The card the refusal belongs to is gone, so the toast cannot take its place from it. It has
    // to appear in the window that the card was in.
    EXPECT_EQ(currentAppToast()->window(), window.get());
}

TEST_F(ChatSharedCardsTest, PostCardSaysWhenThePostIsGoneAndUsesTheCacheForThirtySeconds) {
    const QJsonObject message = shared(QStringLiteral("post"));
    ChatPostCard* first = show<ChatPostCard>(inputsFor(message, *session, false));
    ASSERT_TRUE(waitUntil([&] { return first->look() == ChatPostCard::Look::full; }));
    // The number of reads is taken after the first card has loaded, so that any later growth comes
    // from the second card. The clock is then moved by 10 s, within the 30 s a cached post counts
    // as fresh.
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
    // No wait here: that the post is gone is remembered under its id, so another card for the same
    // post says so from the moment it is made.
    EXPECT_EQ(fourth->look(), ChatPostCard::Look::unavailable);
    // Hidden from the reader (403) reads the same; a server failure keeps the message's text, without a spinner.
    struct Refusal {
        fake::Reply reply;
        ChatPostCard::Look look;
    };
    const Refusal refusals[] = {{fake::Reply::detail(403, QStringLiteral("Post privato")), ChatPostCard::Look::unavailable},
                                {fake::Reply::detail(500, QStringLiteral("Errore")), ChatPostCard::Look::info}};
    for (const Refusal& r : refusals) {
        // Without this the post would still be remembered as unavailable from the step before, and
        // the scripted answer would not be what decides the look.
        chat_cards::clearCaches();
        backend.script(QStringLiteral("GET"), QStringLiteral("/api/community/posts/p-103"), r.reply, 1);
        ChatPostCard* refused = show<ChatPostCard>(inputsFor(message, *session, false));
        ASSERT_TRUE(waitUntil([&] { return !refused->isLoading(); }));
        EXPECT_EQ(refused->look(), r.look);
    }

    // The copy of a bubble in the action menu never fetches.
    ChatCardInputs preview = inputsFor(message, *session, false);
    preview.previewMode = true;
    // The caches are emptied so that the preview has nothing to show but the message's text. Were
    // the post cached, staying off the backend would prove nothing about the preview mode.
    chat_cards::clearCaches();
    const int before = backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/posts/p-103"));
    ChatPostCard* inMenu = show<ChatPostCard>(preview);
    settle();
    EXPECT_EQ(inMenu->look(), ChatPostCard::Look::info);
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/posts/p-103")), before);
}

// Covers the plan card twice: first on its own, for the exact request and the saved copy, then
// inside a conversation, where the card itself has to change once its sheet has saved.
TEST_F(ChatSharedCardsTest, PlanCardOpensTheSheetAndSavesTheCopy) {
    const QJsonObject workout = shared(QStringLiteral("workout"));
    ChatCardInputs in = inputsFor(workout, *session, false);
    bool recorded = false;
    // Called when a save has gone through. The test waits for it before it reads the recorded
    // request, so the last entry is sure to exist.
    in.onSaved = [&] { recorded = true; };
    ChatPlanCard* card = show<ChatPlanCard>(in);
    ASSERT_TRUE(waitUntil([&] { return card->preview().has_value(); }));
    EXPECT_EQ(card->name(), QStringLiteral("Upper body forza"));
    EXPECT_EQ(card->statusText(), QStringLiteral("Tocca per aprire e salvare"));
    EXPECT_EQ(shared_cards::planSubtitle(false, card->preview()), QStringLiteral("Workout · 6 esercizi")) << "the superset counts its two exercises";

    platform::runDetached(card->openSheet());
    PlanImportSheet* sheet = nullptr;
    // The sheet is looked up anew at each try: it appears some turns after openSheet starts and
    // first shows itself loading. Its name field is compared only when the plan has arrived.
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<PlanImportSheet*>()) != nullptr && !sheet->isLoading(); }));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Upper body forza"));
    EXPECT_EQ(sheet->findChildren<QWidget*>(QStringLiteral("planImportExercise")).size(), 6);
    sheet->nameField()->setText(QStringLiteral("Upper di Marco"));
    // No cover is not the same as leaving the field out: the body below still carries "image_url",
    // as an empty string.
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

    // In the conversation: the split saved from its card's sheet, the card then reads "Salvato".
    chat_cards::clearCaches();
    ChatConversationView* view = open(trainerChatMap());
    const QString splitId = shared(QStringLiteral("split")).value(QLatin1String("id")).toVariant().toString();
    // Finds the split's card again at each call instead of keeping a pointer, since the list may
    // rebuild its rows in between. Only a visible card counts, and a null result tells the waits
    // below to go on.
    const auto splitCard = [&]() -> ChatPlanCard* {
        for (ChatPlanCard* c : view->list()->findChildren<ChatPlanCard*>())
            if (c->isVisible() && c->isSplit()) return c;
        return nullptr;
    };
    // List positions count from the newest message at the bottom, while the messages run from the
    // oldest. The index is therefore turned round: with 10 messages, index 7 is position 10 - 1 -
    // 7 = 2. Revealing the row makes sure that its card is built.
    for (qsizetype i = 0; i < view->messages().size(); ++i)
        if (view->messages().at(i).value(QLatin1String("id")).toVariant().toString() == splitId)
            view->list()->reveal(int(view->messages().size() - 1 - i), 0.4, 0);
    ASSERT_TRUE(waitUntil([&] { return splitCard() && splitCard()->preview().has_value(); }));
    EXPECT_EQ(splitCard()->statusText(), QStringLiteral("Tocca per aprire e salvare"));
    platform::runDetached(splitCard()->openSheet());
    PlanImportSheet* splitSheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (splitSheet = window->findChild<PlanImportSheet*>()) != nullptr && !splitSheet->isLoading(); }));
    // The same kind of save was made earlier in this test. With the record emptied, the count of 1
    // below is the conversation's save alone.
    backend.clearRequests();
    platform::runDetached(splitSheet->save(false));
    ASSERT_TRUE(waitUntil([&] { return splitCard() && splitCard()->statusText() == QStringLiteral("Salvato"); }))
        << (splitCard() ? splitCard()->statusText().toStdString() : "no card");
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/messages/") + splitId + QStringLiteral("/save-attachment")), 1);
    close(view);
}

// A received card is a push button for a screen reader, named by what it
// shows, and its press opens the card's sheet as a click does.
TEST_F(ChatSharedCardsTest, AReceivedCardIsAButtonThatAScreenReaderPresses) {
    ChatPlanCard* card = show<ChatPlanCard>(inputsFor(shared(QStringLiteral("workout")), *session, false));
    ASSERT_TRUE(waitUntil([&] { return card->preview().has_value(); }));
    // A card may hold several tap boxes. The first that is visible and has an action is taken, and
    // later ones leave the choice as it is.
    ChatTapBox* box = nullptr;
    for (ChatTapBox* b : card->findChildren<ChatTapBox*>())
        if (b->isTappable() && b->isVisible()) box = box ? box : b;
    ASSERT_TRUE(box) << "the card taps";
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_TRUE(button->text(QAccessible::Name).contains(QStringLiteral("Upper body forza"))) << button->text(QAccessible::Name).toStdString();
    ASSERT_TRUE(button->actionInterface());
    ASSERT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    PlanImportSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<PlanImportSheet*>()) != nullptr && !sheet->isLoading(); }));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Upper body forza"));
}

// A tap box from the keyboard: Tab reaches it (a click leaves the focus
// where it was) with its ring, Enter, the keypad's Enter and Space tap it;
// without an action it is neither reached nor told as a button.
TEST(ChatTapBoxKeys, TabReachesAnActiveBoxAndEnterOrSpaceTapIt) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit();
    int taps = 0;
    auto* box = new ChatTapBox([&] { ++taps; });
    box->setFixedSize(200, 60);
    column->addWidget(field);
    column->addWidget(box);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Keyboard focus exists only in the active window. Without this hasFocus() would be false for
    // both widgets, whatever the box does.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(field->hasFocus()) << "a click taps without taking the focus";
    // The reason is part of the check: the focus is given as the Tab key gives it, and the ring is
    // expected for that.
    box->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_TRUE(focus_ring::visible(box));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // The keypad's Enter is a key of its own in Qt and comes with the keypad modifier, so a box
    // that handled only Key_Return would fail the second case.
    for (const Case& c : {Case{Qt::Key_Return, Qt::NoModifier}, Case{Qt::Key_Enter, Qt::KeypadModifier}, Case{Qt::Key_Space, Qt::NoModifier}}) {
        const int before = taps;
        QTest::keyClick(box, c.key, c.modifiers);
        EXPECT_EQ(taps, before + 1) << int(c.key);
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->role(), QAccessible::Button);
    // An empty action turns the box into plain content. Focus policy and accessible role have to
    // follow at once, or Tab would stop at something that does nothing.
    box->setOnTap({});
    EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(QAccessible::queryAccessibleInterface(box)->role(), QAccessible::Button);
    QTest::keyClick(box, Qt::Key_Return);
    // One click and three keys make 4, and the Return sent after the action was taken away must
    // not add to them.
    EXPECT_EQ(taps, 4);
}

// Opened from a card in the desktop side panel (about 400 px wide), the plan
// sheet takes the panel's width, not more: its rows, the name field and the
// save button lie inside it; in a wide window it keeps its own width.
TEST_F(ChatSharedCardsTest, PlanSheetFitsTheSidePanelItIsOpenedFrom) {
    // The resolver is shared by the whole program and not bound to this window. It is kept here
    // and put back at the end, because the one set below refers to a panel that dies with the
    // window.
    const SidePanelLookup::Resolver programResolver = SidePanelLookup::resolver();
    window->resize(1440, 900);
    auto* panel = new QWidget(window.get());
    panel->move(232, 0);
    panel->setFixedSize(px(404), 900);
    panel->show();
    // Answers with the panel for any widget inside it and with null for the rest. The same window
    // can thus hold both cases: a card in the panel gets the narrow area, a card directly in the
    // window the wide one.
    SidePanelLookup::setResolver([panel](QWidget* ctx) { return panel->isAncestorOf(ctx) ? panel : nullptr; });
    // The parent given to the card decides where the sheet opens. The widest allowed size is the
    // panel's own width in the first case and px(560) in the second.
    struct Case {
        const char* where;
        QWidget* parent;
        int maxWidth;
    } cases[] = {{"side panel", panel, px(404)}, {"window", window.get(), px(560)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.where);
        auto* card = new ChatPlanCard(inputsFor(shared(QStringLiteral("workout")), *session, false), k.parent);
        cards.append(card);
        card->show();
        ASSERT_TRUE(waitUntil([&] { return card->preview().has_value(); }));
        platform::runDetached(card->openSheet());
        PlanImportSheet* sheet = nullptr;
        // Being loaded is not enough for measuring: the sheet must also be visible and hold all
        // six exercise rows. The settle after it lets the layout come to rest before the rectangle
        // is taken.
        ASSERT_TRUE(waitUntil([&] {
            sheet = window->findChild<PlanImportSheet*>();
            return sheet && !sheet->isLoading() && sheet->isVisible() &&
                   sheet->findChildren<QWidget*>(QStringLiteral("planImportExercise")).size() == 6;
        }));
        settle();
        // All rectangles are mapped to the window's coordinates, so that the sheet, its fields and
        // the panel can be compared although their parents differ.
        const QRect box(sheet->mapTo(window.get(), QPoint(0, 0)), sheet->size());
        EXPECT_LE(box.width(), k.maxWidth);
        EXPECT_GE(box.width(), px(300)) << "not squeezed below what its rows need";
        if (k.parent == panel) { EXPECT_TRUE(QRect(panel->geometry()).contains(box)) << "inside the panel"; }
        const auto inside = [&](QWidget* w) { return box.contains(QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size())); };
        EXPECT_TRUE(inside(sheet->nameField()));
        EXPECT_TRUE(inside(sheet->saveButton()));
        EXPECT_GE(sheet->saveButton()->width(), sheet->saveButton()->sizeHint().width()) << "its label whole";
        // A row scrolled wholly out of the sheet's view has an empty visible region and is passed
        // over, since its rectangle rightly lies outside.
        for (QWidget* row : sheet->findChildren<QWidget*>(QStringLiteral("planImportExercise")))
            if (row->isVisible() && row->visibleRegion().boundingRect().height() > 0) { EXPECT_TRUE(inside(row)); }
        // A sheet opened in the panel hangs on the host of that area and not on the window's host,
        // so each case has to look for its route in a different place.
        OverlayHost* host = k.parent == panel ? OverlayHost::ofArea(panel) : OverlayHost::of(window.get());
        ASSERT_FALSE(host->entries().isEmpty());
        OverlayRoute* route = OverlayRoute::of(host->entries().last());
        ASSERT_TRUE(route);
        route->close();
        // The next case searches the whole window for a sheet. Unless the old one is gone first,
        // it could find and measure that one instead.
        ASSERT_TRUE(waitUntil([&] { return !window->findChild<PlanImportSheet*>(); }));
    }
    SidePanelLookup::setResolver(programResolver);
}

// Runs the copy through its modes on one and the same plan, so the order counts: replace leaves
// exactly the 30 shared meals, skip then finds them all present, and append doubles them.
TEST_F(ChatSharedCardsTest, DietCopyRunsEachModeAndAFailedReplaceKeepsTheWeek) {
    const QJsonObject diet = shared(QStringLiteral("diet"));
    ChatDietCard* card = show<ChatDietCard>(inputsFor(diet, *session, false));
    ASSERT_TRUE(waitUntil([&] { return card->preview().has_value(); }));
    const QList<QJsonObject> toCopy = shared_cards::dietMealsToCopy(*card->preview());
    ASSERT_EQ(toCopy.size(), 30);
    // Reads the ids from the client's weekly plan as the backend has it now, not from the card.
    // Ids and not names are compared, because a copied meal can have the same name as an old one
    // while being a new entry.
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
    const auto targets = [&] {
        std::shared_ptr<ClientService> service = c().read(clientServiceProvider);
        return testsupport::run(service->getWeeklyMealPlan()).value("targets").toObject();
    };
    const QJsonObject targetsBefore = targets();
    // The daily targets that come with the shared diet. They must differ from the client's own, as
    // checked next, or targets put back could not be told from targets never touched.
    const QJsonObject copiedTargets{{"calories", 2000}, {"carbs", 217}, {"fat", 61}, {"protein", 127}};
    ASSERT_NE(targetsBefore, copiedTargets);
    const QString add = QStringLiteral("/api/client/weekly-meal-plan/add");
    // The copy stops at a question, so it is started detached and the answer is given by pressing
    // the button of the mode. The button's name ends in the mode, as in "dietCopy_replace".
    const auto choose = [&](const QString& mode) {
        platform::runDetached(card->copyIntoPlan());
        ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("dietCopy_") + mode));
        press(QStringLiteral("dietCopy_") + mode);
    };

    // Replace, with the first addition refused: the new meals go out again,
    // the targets go back to what they were, and the old week stays.
    backend.clearRequests();
    backend.script(QStringLiteral("POST"), add, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    choose(QStringLiteral("replace"));
    ASSERT_TRUE(waitToast(QStringLiteral("Copia non riuscita: il tuo piano è rimasto com'era")));
    // Two calls are expected: the first sets the diet's targets, the second brings back the old
    // ones after the refusal. Both go to the same address, so only the order of their bodies tells
    // them apart.
    const QList<fake::RecordedRequest> assigned = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/diet/self-assign"));
    ASSERT_EQ(assigned.size(), 2);
    EXPECT_EQ(assigned.first().jsonObject(), copiedTargets);
    EXPECT_EQ(assigned.last().jsonObject(), targetsBefore) << "the targets before the copy, put back";
    EXPECT_EQ(targets(), targetsBefore) << "the plan is as it was, targets too";
    // The refusal of the first addition does not cut the run short: all 30 are sent, and the 29
    // that went in have to be taken out again. The comparison of ids below shows that none of them
    // stayed.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), add), 30);
    EXPECT_EQ(planIds(), original) << "the week is as it was";

    // Replace that works: every shared meal added first, then every old one deleted.
    backend.clearRequests();
    choose(QStringLiteral("replace"));
    ASSERT_TRUE(waitToast(QStringLiteral("Dieta copiata: 30 pasti nel tuo piano")));
    const QList<fake::RecordedRequest> all = backend.requests();
    // Both start at -1, and a run without any deletion fails the comparison: lastAdd would be 0 or
    // more against a firstDelete of -1. The last addition and the first deletion suffice to prove
    // the order of all of them.
    qsizetype lastAdd = -1, firstDelete = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i).method == QLatin1String("POST") && all.at(i).path == add) lastAdd = i;
        if (all.at(i).method == QLatin1String("DELETE") && firstDelete < 0) firstDelete = i;
    }
    EXPECT_LT(lastAdd, firstDelete) << "nothing is deleted before every addition went in";
    const QSet<qint64> replaced = planIds();
    EXPECT_EQ(replaced.size(), 30);
    // The number alone would not show a replacement; that no old id is left does.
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
    // 30 from the replace and 30 from the append; the skip in between added none.
    EXPECT_EQ(planIds().size(), 60);

    // A plan that cannot be read stops the copy before anything changes.
    backend.clearRequests();
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/weekly-meal-plan"), fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    platform::runDetached(card->copyIntoPlan());
    ASSERT_TRUE(waitToast(QStringLiteral("Impossibile leggere il tuo piano: riprova")));
    // Setting the targets is the first change a copy makes, as the failed replace shows. No such
    // request therefore means that the copy stopped ahead of it.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/client/diet/self-assign")), 0);
}

// Arranges failures in the middle of a replace and in its undoing. The cases share one plan and
// run in order, so each expected size includes what the cases before it left behind.
TEST_F(ChatSharedCardsTest, AReplaceThatCannotUndoOrFinishSaysWhatIsLeft) {
    const QJsonObject diet = shared(QStringLiteral("diet"));
    ChatDietCard* card = show<ChatDietCard>(inputsFor(diet, *session, false));
    ASSERT_TRUE(waitUntil([&] { return card->preview().has_value(); }));
    const auto planSize = [&] {
        std::shared_ptr<ClientService> service = c().read(clientServiceProvider);
        return int(shared_cards::existingPlanMeals(testsupport::run(service->getWeeklyMealPlan())).size());
    };
    const int original = planSize();
    ASSERT_GT(original, 0);
    const QString add = QStringLiteral("/api/client/weekly-meal-plan/add");
    const QString assign = QStringLiteral("/api/client/diet/self-assign");
    int deleteFailures = 0;
    // With 1, the first assignment passes and the counter drops to 0; the second finds 0, is
    // refused and leaves -1, which switches the failing off again.
    int assignsBeforeFailing = -1;  // -1: none fails; n: the one after the next n fails
    // An answer given here replaces the backend's own, and nullopt lets the request go on as
    // usual. Scripts cannot do this job alone, because the ids in the deletions' addresses are not
    // known beforehand.
    backend.setHandler([&](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.method == QLatin1String("DELETE") && r.path.startsWith(QLatin1String("/api/client/weekly-meal-plan/")) && deleteFailures > 0) {
            --deleteFailures;
            return fake::Reply::detail(500, QStringLiteral("Errore"));
        }
        // The counter stands last in the condition on purpose: && stops early, so it goes down
        // only for assignments and not for every request that passes.
        if (r.method == QLatin1String("POST") && r.path == assign && assignsBeforeFailing >= 0 && assignsBeforeFailing-- == 0)
            return fake::Reply::detail(500, QStringLiteral("Errore"));
        return std::nullopt;
    });
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* toast;
        int planAfter;  // meals in the week afterwards
    } cases[] = {
        {"a removal of the rollback refused",
         [&] {
             // One addition is refused and 29 go in. Of the 29 deletions that follow one is
             // refused too, so a single copy stays in the week and the plan has one meal more than
             // at the start.
             backend.script(QStringLiteral("POST"), add, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
             deleteFailures = 1;
         },
         "Copia non riuscita: 1 pasto copiato non è stato tolto dal tuo piano", original + 1},
        {"an addition answered without its id",
         [&] {
             // Scripted answers are used up in order: the first addition seems to succeed but
             // gives no id, the second is refused and starts the undoing. Without an id the copy
             // cannot be deleted, so it is reported as left. The size does not grow, because the
             // scripted answer stored no meal: the extra one is still that of the first case.
             backend.script(QStringLiteral("POST"), add, fake::Reply::json(QJsonObject{{"ok", true}}), 1);
             backend.script(QStringLiteral("POST"), add, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
         },
         "Copia non riuscita: 1 pasto copiato non è stato tolto dal tuo piano", original + 1},
        // The targets before the copy cannot be put back: said, with the ones that stayed.
        {"the targets cannot be put back",
         [&] {
             backend.script(QStringLiteral("POST"), add, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
             // The first assignment, with the diet's targets, goes through, and the second, which
             // would bring back the old ones, is refused. The plan therefore stays at 2000 kcal.
             // The meals of this run are all undone, and the size still includes the copy left by
             // the first case.
             assignsBeforeFailing = 1;
         },
         "Copia non riuscita: i pasti del tuo piano sono rimasti com'erano, ma i tuoi target giornalieri sono ora di 2000 kcal", original + 1},
        {"an old meal that cannot be removed",
         [&] { deleteFailures = 1; }, "Dieta copiata: 30 pasti nel tuo piano, ma 1 pasto di prima non è stato tolto", 31},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        cs.arrange();
        platform::runDetached(card->copyIntoPlan());
        ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("dietCopy_replace")));
        press(QStringLiteral("dietCopy_replace"));
        ASSERT_TRUE(waitToast(QString::fromUtf8(cs.toast))) << toastText().toStdString();
        EXPECT_EQ(planSize(), cs.planAfter);
        // A script that was not used up would answer a request of the next case and shift its
        // failures.
        backend.clearScripts();
    }
    // The handler refers to counters that live in this function, so it has to be taken out before
    // they end.
    backend.setHandler({});
}

// What the toast says of a copy: an untouched plan only when it is one,
// meals first, then the targets that stayed.
TEST(DietCopyTexts, EachPartThatStayedIsSaid) {
    // Builds the outcome of a copy that ran and was undone, varying only what stayed: the number
    // of copied meals, and the calories of targets that could not be put back, or nullopt when
    // they were.
    const auto rolledBack = [](int copiesLeft, std::optional<int> targetsAt) {
        DietCopyOutcome o;
        o.ran = true;
        o.rolledBack = true;
        o.copiesLeft = copiesLeft;
        o.targetsLeftAt = targetsAt;
        return o;
    };
    // The four cases cross "copies left" with "targets left". Two wordings depend on the count:
    // one meal takes the singular and three the plural. The joining word differs as well, "ma"
    // when the meals are untouched and "e" when something else stayed too.
    const struct {
        DietCopyOutcome outcome;
        const char* text;
    } cases[] = {
        {rolledBack(0, std::nullopt), "Copia non riuscita: il tuo piano è rimasto com'era"},
        {rolledBack(0, 1800), "Copia non riuscita: i pasti del tuo piano sono rimasti com'erano, ma i tuoi target giornalieri sono ora di 1800 kcal"},
        {rolledBack(1, std::nullopt), "Copia non riuscita: 1 pasto copiato non è stato tolto dal tuo piano"},
        {rolledBack(3, 2000), "Copia non riuscita: 3 pasti copiati non sono stati tolti dal tuo piano, e i tuoi target giornalieri sono ora di 2000 kcal"},
    };
    for (const auto& c : cases) EXPECT_EQ(dietCopyOutcomeText(c.outcome), QString::fromUtf8(c.text));
}

// Seven shared items become one text message and four uploads. The items vary in kind, in whether
// a MIME type is given and in the extension, to show what is decided from the file itself when the
// system says nothing.
TEST_F(ChatSharedCardsTest, ContentSharedInIsSortedAndSentToThePickedPeople) {
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) { return writeSharedFile(dir, name, bytes); };
    const auto png = &sharedPng;
    const QByteArray big = png(700, true);
    // Guards the premise: if the noise ever compressed below 1 MiB, the large photo would take the
    // same way as the small one and the JPEG case would go untested.
    ASSERT_GT(big.size(), 1'048'576);
    using K = shared_cards::ShareInItem::Kind;
    // Only the small photo names its type. For the others it has to be found: "scheda.PDF" has its
    // extension in capitals and still goes as application/pdf, "archivio.zip" goes as a plain
    // octet stream, and "senza" has no extension to go by.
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
    // The link and the text were two items and become one message, in the order in which they were
    // handed over and with a line break between them.
    EXPECT_EQ(texts.last().jsonObject().value("content").toString(), QStringLiteral("https://movara.app/p/p-103\nGuarda qui"));
    EXPECT_EQ(texts.last().jsonObject().value("receiver_id").toString(), kMarco);
    const QList<fake::RecordedRequest> sentFiles = backend.requests(QStringLiteral("POST"), uploads);
    ASSERT_EQ(sentFiles.size(), 4) << "two photos and two documents; the file without extension is dropped";
    QStringList mimes;
    for (const fake::RecordedRequest& r : sentFiles)
        for (const fake::FormPart& part : r.multipartParts())
            if (part.name == QLatin1String("mime_type")) mimes << part.text();
    // The uploads keep the order of the items. The small photo stays a PNG, and only the large one
    // changes its type.
    EXPECT_EQ(mimes, (QStringList{"image/png", "image/jpeg", "application/pdf", "application/octet-stream"}))
        << "the photo over 1 MiB goes compressed as JPEG";

    // Nothing usable never opens the picker.
    const QList<shared_cards::ShareInItem> unusable{{write(QStringLiteral("solo"), QByteArray("x")), K::file, {}, {}}};
    platform::runDetached(showIncomingSharePicker(window.get(), c(), unusable));
    ASSERT_TRUE(waitToast(QStringLiteral("Contenuto condiviso non supportato")));
}

// A shared file over the 50 MB one chat upload takes is refused by its size
// on disk, never read nor sent (a document and a video alike), and said with
// its reason; the other files still go.
TEST_F(ChatSharedCardsTest, SharedFilesOverTheChatLimitAreRefusedBeforeTheyAreRead) {
    QTemporaryDir dir;
    const auto sized = [&](const QString& name, qint64 size) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Setting the size makes a file that reports more than 50 MB without being filled. That is
        // enough here, since the refusal goes by the size on disk.
        EXPECT_TRUE(f.resize(size));  // sparse: no byte written
        return f.fileName();
    };
    using K = shared_cards::ShareInItem::Kind;
    const QList<shared_cards::ShareInItem> items{
        {writeSharedFile(dir, QStringLiteral("piccolo.pdf"), QByteArray("%PDF-1.4 piccolo")), K::file, {}, {}},
        {sized(QStringLiteral("enorme.pdf"), shared_cards::kChatFileMaxBytes + 1), K::file, {}, {}},
        {sized(QStringLiteral("lungo.mp4"), shared_cards::kChatFileMaxBytes + 1), K::video, QStringLiteral("video/mp4"), {}},
    };
    backend.clearRequests();
    platform::runDetached(showIncomingSharePicker(window.get(), c(), items));
    ForwardPickerSheet* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        picker = window->findChild<ForwardPickerSheet*>();
        return picker && !picker->isLoading() && !picker->targets().isEmpty();
    }));
    picker->toggle(kMarco);
    picker->send();
    ASSERT_TRUE(waitToast(QStringLiteral("Inviato parzialmente (2 non inviati): file troppo grande (max 50 MB)")))
        << toastText().toStdString();
    const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/messages/upload-media"));
    ASSERT_EQ(sent.size(), 1) << "only the small document";
    QStringList described;
    for (const fake::FormPart& part : sent.first().multipartParts())
        if (part.name == QLatin1String("mime_type") || part.name == QLatin1String("file_size")) described << part.text();
    // The parts are compared in the order of the form, with the size ahead of the type. The small
    // document has 8 + 1 + 7 = 16 bytes, and that number shows that the one upload is this file
    // and not one of the large ones.
    EXPECT_EQ(described, (QStringList{QString::number(QByteArray("%PDF-1.4 piccolo").size()), QStringLiteral("application/pdf")}));
}

// The shells' share intake: what the system hands over lands in
// `pendingIncomingShare`; the intent listener around a shell takes it,
// empties it and opens the chat's share picker, and every item reaches the
// person picked: texts and links in one message, a photo, a video (sent with
// its duration and a still of its first frame) and documents, a document
// given as a "file://" address among them.
TEST_F(ChatSharedCardsTest, ContentHandedToTheShellReachesThePersonPicked) {
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) { return writeSharedFile(dir, name, bytes); };
    const QByteArray photoBytes = sharedPng(48, false);
    // A real little video, since a still can only be drawn from a file that decodes. The item
    // gives no MIME type, and the upload is expected as video/mp4 although the name ends in .y4m.
    const QString video = testsupport::writeTestVideo(dir.path(), QStringLiteral("serie.y4m"), 25, QSize(64, 48));
    const QString docx = write(QStringLiteral("scheda.docx"), QByteArray("PK\x03\x04 scheda"));
    const QList<SharedMediaItem> handed{
        {QStringLiteral("Ecco la mia serie di oggi"), SharedMediaKind::text, {}, {}},
        {QStringLiteral("https://movara.app/p/p-103"), SharedMediaKind::url, {}, {}},
        {write(QStringLiteral("foto.png"), photoBytes), SharedMediaKind::image, QStringLiteral("image/png"), {}},
        {video, SharedMediaKind::video, {}, 2000},
        {write(QStringLiteral("referto.pdf"), QByteArray("%PDF-1.4 referto")), SharedMediaKind::file, {}, {}},
        {QUrl::fromLocalFile(docx).toString(), SharedMediaKind::url, {}, {}},
    };
    // The listener wraps the shell's content and hangs on the test window, which also deletes it.
    // It stays in place to the end of the test, so the three refused shares below go through the
    // same one.
    auto* shell = new NotificationIntentListener(c(), new QLabel(QStringLiteral("home")), window.get());
    shell->resize(window->size());
    shell->show();
    // Cleared before the items are handed over, because the counts below take in every request
    // sent from then on.
    backend.clearRequests();
    c().notifier(pendingIncomingShare).set(handed);
    ForwardPickerSheet* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        picker = window->findChild<ForwardPickerSheet*>();
        return picker && !picker->isLoading() && !picker->targets().isEmpty();
    })) << "the shell opened the share picker";
    // Emptying the provider matters for the next share: left in place, the same items could be
    // taken a second time.
    EXPECT_FALSE(c().read(pendingIncomingShare).has_value()) << "taken out of the intake";
    EXPECT_TRUE(shell->opened().contains(QStringLiteral("share")));
    picker->toggle(kMarco);
    picker->send();
    ASSERT_TRUE(waitToast(QStringLiteral("Inviato")));

    const QList<fake::RecordedRequest> texts = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/messages/send"));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.last().jsonObject().value("content").toString(),
              QStringLiteral("Ecco la mia serie di oggi\nhttps://movara.app/p/p-103"));
    EXPECT_EQ(texts.last().jsonObject().value("receiver_id").toString(), kMarco);
    QStringList mimes, durations;
    for (const fake::RecordedRequest& r : backend.requests(QStringLiteral("POST"), QStringLiteral("/api/messages/upload-media"))) {
        for (const fake::FormPart& part : r.multipartParts()) {
            if (part.name == QLatin1String("mime_type")) mimes << part.text();
            if (part.name == QLatin1String("duration")) durations << part.text();
            if (part.name == QLatin1String("receiver_id")) { EXPECT_EQ(part.text(), kMarco); }
        }
    }
    EXPECT_EQ(mimes, (QStringList{"image/png", "video/mp4", "application/pdf",
                                  "application/vnd.openxmlformats-officedocument.wordprocessingml.document"}));
    // The item gives 2000 ms and the form carries whole seconds, hence "2". The list has a single
    // entry because the photo and the documents send no duration.
    EXPECT_EQ(durations, QStringList{QStringLiteral("2")}) << "the video's length in seconds";
    // The still is counted through the requests for a signed upload address: the one that asks for
    // a thumbnail as well belongs to the video.
    int stills = 0;
    for (const fake::RecordedRequest& r : backend.requests(QStringLiteral("POST"), QStringLiteral("/api/uploads/signed-url")))
        if (r.jsonObject().value("with_thumb") == QJsonValue(true)) ++stills;
    EXPECT_EQ(stills, 1) << "the video went with a still of its first frame";

    // A refusal's reason ends the toast: a "detail" text, or the "message" of a "detail" map.
    struct Refusal {
        QJsonValue detail;
        QString toast;
    };
    const Refusal refusals[] = {
        {QStringLiteral("Tipo di file non ammesso"), QStringLiteral("Invio fallito: Tipo di file non ammesso")},
        {QJsonObject{{"message", "File troppo grande per la chat"}}, QStringLiteral("Invio fallito: File troppo grande per la chat")},
        {QJsonArray{}, QStringLiteral("Invio fallito: errore di rete")},
    };
    for (const Refusal& r : refusals) {
        backend.script(QStringLiteral("POST"), QStringLiteral("/api/messages/upload-media"),
                       fake::Reply::json(QJsonObject{{"detail", r.detail}}, 422), 1);
        // Each round hands the document to the shell anew, so a refused share must not keep the
        // listener from opening the picker for the next one.
        c().notifier(pendingIncomingShare).set(QList<SharedMediaItem>{{docx, SharedMediaKind::file, {}, {}}});
        ASSERT_TRUE(waitUntil([&] {
            picker = window->findChild<ForwardPickerSheet*>();
            return picker && !picker->isLoading() && !picker->targets().isEmpty();
        }));
        picker->toggle(kMarco);
        picker->send();
        ASSERT_TRUE(waitToast(r.toast)) << r.toast.toStdString();
    }
}

// A card in an open conversation that grows after it was laid out (its
// record arrives, its meals open) makes the list measure its row again:
// the rows around it move and never overlap it.
TEST_F(ChatSharedCardsTest, ACardThatGrowsPushesTheRowsAroundIt) {
    // One change that makes the card taller, with the text used in a failure message. The card is
    // passed in at the time of the call, as it does not yet exist when the steps are written down.
    struct Step {
        const char* what;
        std::function<void(QWidget* card)> run;
    };
    struct Case {
        QString mediaType;
        QString heldPath;
        // The post is shown near the lower edge and the diet in the middle, so the growth is tried
        // at two different places of the view.
        double at;  // where the row's top is shown (0 top … 1 bottom)
        std::vector<Step> steps;
    };
    const QJsonObject diet = shared(QStringLiteral("diet"));
    const QString dietPreview = messagePath(diet, "/attachment-preview");
    const QString postPath = QStringLiteral("/api/community/posts/p-103");
    // Takes the hold off first and then lets the waiting answer go, so that a further request to
    // the same address is not caught again.
    const auto release = [this](const QString& path) {
        backend.setAnswersHeld(false, path);
        backend.releaseHeld(path);
    };
    const Case cases[] = {
        {QStringLiteral("diet"), dietPreview, 0.5,
         {{"the preview arrives", [&](QWidget*) { release(dietPreview); }},
          {"the meals open", [](QWidget* card) { static_cast<ChatDietCard*>(card)->toggleMeals(); }}}},
        {QStringLiteral("post"), postPath, 0.85, {{"the post arrives", [&](QWidget*) { release(postPath); }}}},
    };
    for (const Case& c : cases) {
        // A record cached by the round before would fill the card at once, and the row would be
        // tall from the start with nothing left to grow.
        chat_cards::clearCaches();
        backend.setAnswersHeld(true, c.heldPath);
        ChatConversationView* view = open(trainerChatMap());
        const QString id = shared(c.mediaType).value(QLatin1String("id")).toVariant().toString();
        int position = -1;
        for (qsizetype i = 0; i < view->messages().size(); ++i)
            if (view->messages().at(i).value(QLatin1String("id")).toVariant().toString() == id)
                position = int(view->messages().size() - 1 - i);
        ASSERT_GE(position, 0) << c.mediaType.toStdString();
        view->list()->reveal(position, c.at, 0);
        settle();
        // Guarded, because the list may replace a row's widgets while it lays out again. The check
        // below treats a vanished card as not yet laid out and does not touch it.
        QPointer<QWidget> card;
        ASSERT_TRUE(waitUntil([&] {
            QWidget* row = view->list()->rowWidget(position);
            if (row) card = c.mediaType == QLatin1String("diet") ? static_cast<QWidget*>(row->findChild<ChatDietCard*>())
                                                                 : static_cast<QWidget*>(row->findChild<ChatPostCard*>());
            return card != nullptr;
        })) << c.mediaType.toStdString();

        // After each step the row is taller, holds the whole card, and its neighbours sit clear of it.
        const auto laidOutAround = [&](int before) {
            ChatListView* list = view->list();
            const QRect row = list->rowRect(position);
            const QRect below = list->rowRect(position - 1);
            const QRect above = list->rowRect(position + 1);
            if (!card || row.isEmpty() || row.height() <= before) return false;
            const QRect cardRect(card->mapTo(list->viewport(), QPoint(0, 0)), card->size());
            // QRect::bottom() is the last row of pixels inside the rectangle: a row at 100 with
            // height 50 has its bottom at 149, and the one below it starts at 150. The comparisons
            // let rows touch.
            return row.contains(cardRect) && (below.isEmpty() || below.top() >= row.bottom()) &&
                   (above.isEmpty() || above.bottom() <= row.top());
        };
        for (const Step& step : c.steps) {
            // The height is taken again before each step, so opening the meals has to enlarge the
            // row beyond what the arrived preview already made of it.
            const int before = view->list()->rowRect(position).height();
            ASSERT_GT(before, 0) << step.what;
            step.run(card);
            EXPECT_TRUE(waitUntil([&] { return laidOutAround(before); }))
                << step.what << ": the row is " << view->list()->rowRect(position).height() << " px, the card "
                << (card ? card->height() : -1) << " px";
        }
        close(view);
    }
}

// The diet card's coloured texts (macro values, status, the meals toggle)
// read on the bubble they sit in: the trainer's own bubble (the accent in the
// light look) and the client's received one, in both looks. The accent's
// orange on the accent's bubble, the first fault found here, reads 1:1.
TEST_F(ChatSharedCardsTest, DietCardTextsReadOnOwnAndReceivedBubblesInBothLooks) {
    // The look is a setting of the whole program and not of a session. It is put back at the end,
    // so that later tests do not run in the look of the last case.
    const bool lightBefore = ClientColors::isLight();
    signInTrainer();
    const QJsonObject diet = shared(QStringLiteral("diet"));
    const QString dietId = diet.value(QLatin1String("id")).toVariant().toString();
    struct Case {
        bool light;
        bool mine;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        const std::string what = std::string(c.light ? "light" : "dark") + (c.mine ? ", own bubble" : ", received bubble");
        ClientColors::setLight(c.light);
        chat_cards::clearCaches();
        // The same message is seen from both sides: in the trainer's session it is his own bubble,
        // in the client's a received one.
        ChatConversationView* view = c.mine ? open(clientChatMap(), trainer.get()) : open(trainerChatMap());
        for (qsizetype i = 0; i < view->messages().size(); ++i)
            if (view->messages().at(i).value(QLatin1String("id")).toVariant().toString() == dietId)
                view->list()->reveal(int(view->messages().size() - 1 - i), 0.5, 0);
        ChatDietCard* card = nullptr;
        // The preview may have arrived before the card has built its coloured content, so the wait
        // asks for the widget named "chatDietRich" as well.
        ASSERT_TRUE(waitUntil([&] {
            card = view->list()->findChild<ChatDietCard*>();
            return card && card->preview().has_value() && card->findChild<QWidget*>(QStringLiteral("chatDietRich"));
        })) << what;
        const QColor bubble = c.mine ? chat_look::bubbleSent() : chat_look::bubbleReceived();
        // At least as legible as the bubble's own text (white on the accent), and 4.5:1 (less rounding) where that is.
        const double wanted = std::min(4.3, colors::contrastRatio(chat_look::textOn(c.mine), bubble));
        QList<ChatPlainText*> coloured = card->findChildren<ChatPlainText*>(QStringLiteral("chatDietMacroValue"));
        // The exact numbers guard against a search that finds nothing and so passes: four macro
        // values and one toggle text make 5 on the sender's card, and the status makes 6 on a
        // received one.
        ASSERT_EQ(coloured.size(), 4) << what;
        if (!c.mine) coloured << card->findChild<ChatPlainText*>(QStringLiteral("chatDietStatus"));
        for (ChatPlainText* text : card->findChildren<ChatPlainText*>(QStringLiteral("chatDietToggleText"))) coloured << text;
        ASSERT_EQ(coloured.size(), c.mine ? 5 : 6) << what;
        for (const ChatPlainText* text : coloured) {
            ASSERT_NE(text, nullptr) << what;
            // A colour may be partly transparent, so it is first laid over the bubble. The
            // contrast is measured on the colour that the eye gets to see.
            EXPECT_GE(colors::contrastRatio(colors::over(text->color(), bubble), bubble), wanted)
                << what << ": \"" << text->text().toStdString() << "\" in " << text->color().name().toStdString() << " on "
                << bubble.name().toStdString();
        }
        close(view);
    }
    ClientColors::setLight(lightBefore);
}

// A post sent into three chats, one of which refuses it: one toast counts
// both; the note follows each post that went. Offline the post is queued
// with a local row and the conversation's preview "📌 Post". "Copia link"
// copies the post's link, or says there is none.
TEST_F(ChatSharedCardsTest, APostSentIntoChatsCountsWhatWentAndQueuesOffline) {
    std::shared_ptr<ClientService> service = c().read(clientServiceProvider);
    QJsonObject post = testsupport::run(service->getPostById(QStringLiteral("p-103")));
    ASSERT_EQ(post.value("id").toString(), QStringLiteral("p-103"));
    const QString sendPath = QStringLiteral("/api/messages/send");
    // Opens the picker for a post and waits for at least three targets. The sending is started
    // detached because it runs on until something is chosen. The helper returns a value and so
    // cannot use ASSERT; callers check for null before they go on.
    const auto pick = [&](const QJsonObject& shared) {
        platform::runDetached(sendPostToChat(window.get(), c(), shared, {}));
        ForwardPickerSheet* picker = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            picker = window->findChild<ForwardPickerSheet*>();
            return picker && !picker->isLoading() && picker->targets().size() >= 3;
        }));
        return picker;
    };

    // Three people, the first refuses.
    backend.clearRequests();
    // The script answers one request only, so the first post sent is refused and the others reach
    // the demo backend.
    backend.script(QStringLiteral("POST"), sendPath, fake::Reply::detail(403, QStringLiteral("Non puoi scrivere a questa persona")), 1);
    ForwardPickerSheet* picker = pick(post);
    ASSERT_NE(picker, nullptr);
    QStringList people;
    for (const QJsonObject& t : picker->targets()) {
        const QString key = ForwardPickerSheet::targetKey(t);
        // Keys that begin with "g:" are passed over, as the three targets are to be people. The
        // keys are kept for the later parts of the test.
        if (!key.isEmpty() && !key.startsWith(QLatin1String("g:")) && people.size() < 3) people << key;
    }
    ASSERT_EQ(people.size(), 3);
    for (const QString& key : people) picker->toggle(key);
    picker->noteField()->setText(QStringLiteral("Leggilo, è quello di cui parlavamo"));
    picker->send();
    ASSERT_TRUE(waitToast(QStringLiteral("Inviato a 2 chat, 1 non inviati")));
    const QList<fake::RecordedRequest> sends = backend.requests(QStringLiteral("POST"), sendPath);
    // Three posts and two notes make 5: the person who refused the post is not sent the note
    // either. The loop below tells the two kinds apart by the media type and the note's text.
    ASSERT_EQ(sends.size(), 5) << "three posts, a note after each of the two that went";
    int posts = 0, notes = 0;
    for (const fake::RecordedRequest& r : sends) {
        const QJsonObject body = r.jsonObject();
        if (body.value("media_type").toString() == QLatin1String("post")) {
            ++posts;
            // The post travels as a reference by its id, not as a copy of its content.
            EXPECT_EQ(body.value("file_url").toString(), QStringLiteral("kalvo://post/p-103"));
        } else if (body.value("content").toString() == QStringLiteral("Leggilo, è quello di cui parlavamo")) {
            ++notes;
        }
    }
    EXPECT_EQ(posts, 3);
    EXPECT_EQ(notes, 2);

    // A note that does not go is counted in the one toast; its post still counts as sent.
    const QString note = QStringLiteral("Ci vediamo in sala");
    int notesRefused = 0;
    backend.setHandler([&](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        // The counter stands last, so it goes up only for messages that carry this note. The first
        // such message finds 0 and is refused, the second finds 1 and passes.
        if (r.method == QLatin1String("POST") && r.path == sendPath && r.jsonObject().value("content").toString() == note &&
            notesRefused++ == 0)
            return fake::Reply::detail(400, QStringLiteral("Messaggio non valido"));
        return std::nullopt;
    });
    backend.clearRequests();
    picker = pick(post);
    ASSERT_NE(picker, nullptr);
    // Two people this time, so two posts and two notes are tried. A refused note does not lower
    // the number of chats in the toast; it is told in a part of its own.
    for (const QString& key : people.mid(1)) picker->toggle(key);
    picker->noteField()->setText(note);
    picker->send();
    ASSERT_TRUE(waitToast(QStringLiteral("Inviato a 2 chat · 1 nota non inviata")));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), sendPath), 4) << "both posts and both notes were tried";
    backend.setHandler({});

    // Offline: queued, a local row and the preview.
    session->connectivity->setOnline(false);
    // The connection drops as well as being reported as off, so the post cannot get through by
    // either way. This script has no count and is taken out by clearScripts() below.
    backend.script(QStringLiteral("POST"), sendPath, fake::Reply::dropped());
    picker = pick(post);
    ASSERT_NE(picker, nullptr);
    picker->toggle(kMarco);
    picker->send();
    // A post that was only queued is said to be sent, in the same words as a real sending. What
    // became of it can be seen in the local database alone, which is read next.
    ASSERT_TRUE(waitToast(QStringLiteral("Inviato")));
    LocalDb* db = c().read(localDbProvider);
    ASSERT_NE(db, nullptr);
    bool queuedRow = false;
    // The row has to carry all three marks at once: the post's media type, the queued flag, and an
    // id that begins with "pending-post-" in place of one given by the server.
    for (const QJsonObject& m : db->getMessages(kTrainerChat))
        queuedRow = queuedRow || (m.value("media_type").toString() == QStringLiteral("post") &&
                                  m.value("_queued") == QJsonValue(true) &&
                                  m.value("id").toString().startsWith(QLatin1String("pending-post-")));
    EXPECT_TRUE(queuedRow);
    QString preview;
    for (const QJsonObject& conversation : db->getConversations())
        if (conversation.value("id").toString() == kTrainerChat) preview = conversation.value("last_message_preview").toString();
    EXPECT_EQ(preview, QStringLiteral("📌 Post"));
    backend.clearScripts();
    session->connectivity->setOnline(true);

    // "Copia link": none without "share_url"; the link on the clipboard with one.
    struct LinkCase {
        QString shareUrl;
        QString toast;
    };
    const LinkCase links[] = {{QString(), QStringLiteral("Link non disponibile")},
                              {QStringLiteral("https://movara.app/p/p-103"), QStringLiteral("Link copiato")}};
    for (const LinkCase& l : links) {
        // Works on a copy of the post, so that removing or setting the link in one round does not
        // reach the next.
        QJsonObject shared = post;
        if (l.shareUrl.isEmpty()) shared.remove(QStringLiteral("share_url"));
        else shared.insert(QStringLiteral("share_url"), l.shareUrl);
        // The clipboard belongs to the whole program. Emptied first, it must still be empty when
        // there was no link, which equals the empty shareUrl of that case.
        QGuiApplication::clipboard()->clear();
        picker = pick(shared);
        ASSERT_NE(picker, nullptr);
        picker->chooseAction(QStringLiteral("copy"));
        ASSERT_TRUE(waitToast(l.toast)) << l.toast.toStdString();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), l.shareUrl);
    }
}

namespace {

// What lies under a card: one colour, changed at will.
class CardsBackdrop : public QWidget {
public:
    using QWidget::QWidget;
    void setColor(const QColor& color) {
        m_color = color;
        // Only asks for a repaint, which comes with a later turn of the event loop. Whoever reads
        // pixels after this has to wait for it.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color = Qt::red;
};

}  // namespace

// The meals of a day lie over the bubble: what is under the pager is painted
// again whenever it changes (a scroll of the conversation, a new look), and
// never stays as the window last showed it there. The day's list once kept
// whatever was drawn before under its empty part.
TEST_F(ChatSharedCardsTest, TheMealsOfADayShowWhatIsUnderThemNow) {
    auto* backdrop = new CardsBackdrop(window.get());
    backdrop->setGeometry(0, 0, 400, 700);
    backdrop->show();
    const QString id = QStringLiteral("m-backdrop-1");
    const QJsonObject preview{
        {"kind", "diet"}, {"source_name", "Marco"}, {"calories", 1800}, {"protein", 120}, {"carbs", 200}, {"fat", 60},
        {"meals", QJsonArray{QJsonObject{{"day_of_week", 0}, {"meal_type", "pranzo"}, {"meal_name", "Riso e pollo"}, {"calories", 600}}}}};
    // Must come before the card is made, and with the current time of the test's clock. The card
    // then has its preview from the constructor on, which the check without a wait below relies
    // on.
    chat_cards::storeDiet(id, preview, clock.nowMs());  // fresh: the card asks the backend nothing
    ChatCardInputs in;
    in.container = &c();
    in.messageId = id;
    in.mediaType = QStringLiteral("diet");
    in.link = QStringLiteral("kalvo://diet/") + id;
    in.ink = Qt::black;
    in.muted = Qt::gray;
    auto* card = new ChatDietCard(in, backdrop);
    cards.append(card);
    card->move(10, 10);
    card->show();
    ASSERT_TRUE(card->preview().has_value());
    // Opens the pager on the day of the only meal, whose "day_of_week" is 0 as well. The meal
    // takes the top of the page and leaves the rest empty.
    card->openDay(0);
    settle();
    auto* pager = card->findChild<QWidget*>(QStringLiteral("chatDietPager"));
    ASSERT_NE(pager, nullptr);
    ASSERT_TRUE(card->findChild<QWidget*>(QStringLiteral("chatDietMeal"))) << "the day has its meal";
    // Under the day's only meal the list is empty: the backdrop shows there.
    const QPoint below = pager->mapTo(window.get(), QPoint(pager->width() / 2, pager->height() - px(24)));
    const auto shownAt = [&](const QPoint& p) {
        // The window's own pixels, as last painted (a fresh render would paint everything anew).
        QPaintDevice* device = window->backingStore() ? window->backingStore()->paintDevice() : nullptr;
        // The pixels can be read directly only if the window paints into an image. Otherwise an
        // invalid colour comes back, which equals none of the three, so the wait fails instead of
        // passing unproved.
        if (!device || device->devType() != QInternal::Image) return QColor();
        const QImage& shot = *static_cast<QImage*>(device);
        const double dpr = shot.devicePixelRatio();
        // The image is in device pixels and the point in the window's own units: with a ratio of
        // 2, the point (100, 200) is read at (200, 400).
        return shot.pixelColor(QPoint(int(p.x() * dpr), int(p.y() * dpr)));
    };
    // Beside the list, in the card's margin: nothing of the card's own is painted there either.
    const QPoint beside = pager->mapTo(window.get(), QPoint(-px(5), pager->height() - px(24)));
    for (const QColor& next : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        backdrop->setColor(next);
        // The wait is for the point beside the list, which shows that the new colour has been
        // painted. The point under the list is then read once and without waiting, so an old
        // colour that stayed there is caught and not waited away.
        ASSERT_TRUE(waitUntil([&] { return shownAt(beside) == next; })) << "the backdrop is painted";
        EXPECT_EQ(shownAt(below).name(), next.name()) << "under the day's list";
    }
}

// The card caches hold what one account may see: every account change
// empties them (another account signing in, a sign-out, a sign-in).
TEST_F(ChatSharedCardsTest, EveryAccountChangeEmptiesTheCardCaches) {
    // Puts one entry into each of the three caches, stamped with the current time so that none is
    // missing merely for being too old.
    const auto fill = [&] {
        chat_cards::seedPost(QStringLiteral("p-103"), QJsonObject{{"id", "p-103"}, {"content", "Stacco rumeno"}}, clock.nowMs());
        chat_cards::storePlan(QStringLiteral("m-plan"), QJsonObject{{"title", "Upper body forza"}}, clock.nowMs());
        chat_cards::storeDiet(QStringLiteral("m-diet"), QJsonObject{{"kind", "diet"}, {"calories", 2000}}, clock.nowMs());
    };
    struct Case {
        const char* change;
        std::function<void()> run;
    };
    // The order is part of the test: the sign-in can only follow the sign-out, as it brings the
    // same session back. The caches are filled again ahead of every change, so each one has to
    // empty them by itself.
    const Case cases[] = {
        {"another account signs in", [&] { signInTrainer(); }},
        {"sign-out", [&] { testsupport::run(session->notifier().logout()); }},
        {"sign-in", [&] { ASSERT_TRUE(session->signIn(QStringLiteral("demo.client"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        fill();
        // Shows that the filling worked for the post, without which its absence after the change
        // would prove nothing.
        ASSERT_TRUE(chat_cards::cachedPost(QStringLiteral("p-103")).has_value());
        c.run();
        EXPECT_FALSE(chat_cards::cachedPost(QStringLiteral("p-103")).has_value());
        EXPECT_FALSE(chat_cards::postKnownUnavailable(QStringLiteral("p-103")));
        EXPECT_FALSE(chat_cards::cachedPlan(QStringLiteral("m-plan")).has_value());
        EXPECT_FALSE(chat_cards::cachedDiet(QStringLiteral("m-diet")).has_value());
    }
}

// A card of a message still being sent, or the copy of a bubble in the
// message-actions preview, asks the backend nothing.
TEST_F(ChatSharedCardsTest, PendingMessagesAndTheActionsPreviewNeverFetch) {
    // A pending card is told by its message id, a copy in the preview by its flag. Each case sets
    // just one of the two, so either has to be enough to keep the card off the backend.
    struct Case {
        const char* what;
        QString mediaType;
        bool pending;
    };
    const Case cases[] = {{"pending workout", QStringLiteral("workout"), true}, {"pending diet", QStringLiteral("diet"), true},
                          {"workout in the preview", QStringLiteral("workout"), false},
                          {"diet in the preview", QStringLiteral("diet"), false},
                          {"split in the preview", QStringLiteral("split"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chat_cards::clearCaches();
        backend.clearRequests();
        ChatCardInputs in = inputsFor(shared(c.mediaType), *session, false);
        // Takes the place of the real id with one that begins with "pending-" and a number made
        // from the clock, as for a message the server has not answered yet.
        if (c.pending) in.messageId = QStringLiteral("pending-") + QString::number(clock.nowMs() * 1000);
        else in.previewMode = true;
        QWidget* card = c.mediaType == QLatin1String("diet") ? static_cast<QWidget*>(show<ChatDietCard>(in))
                                                             : static_cast<QWidget*>(show<ChatPlanCard>(in));
        settle();
        // Moves the clock past the 30 s after which cached previews are refreshed, so a fetch put
        // off until then would show up in the count too.
        advance(31000);
        settle();
        int previews = 0;
        for (const fake::RecordedRequest& r : backend.requests())
            previews += r.path.endsWith(QLatin1String("/attachment-preview"));
        EXPECT_EQ(previews, 0);
        // The diet card gives null here and takes the other branch, so workouts and splits are
        // checked by their state and the diet by the fallback text that it shows.
        if (auto* plan = qobject_cast<ChatPlanCard*>(card)) {
            EXPECT_FALSE(plan->isLoading()) << "no spinner for what is never fetched";
            EXPECT_FALSE(plan->preview().has_value());
            EXPECT_FALSE(plan->isOpening());
            // Opening is tried as well because the sheet reads the plan by itself. A card without
            // a preview that still opened it would reach the backend in that roundabout way.
            platform::runDetached(plan->openSheet());
            settle();
            EXPECT_FALSE(window->findChild<PlanImportSheet*>()) << "does not open";
        } else {
            EXPECT_TRUE(card->findChild<QWidget*>(QStringLiteral("chatDietFallback"))) << "the message text";
        }
    }
}

// A split's days in the plan sheet: each day's name sits beside its
// workout, never under it, also once a day is opened.
TEST_F(ChatSharedCardsTest, ASplitsDayNamesSitBesideTheirWorkouts) {
    ChatPlanCard* card = show<ChatPlanCard>(inputsFor(shared(QStringLiteral("split")), *session, false));
    ASSERT_TRUE(waitUntil([&] { return card->preview().has_value(); }));
    platform::runDetached(card->openSheet());
    PlanImportSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<PlanImportSheet*>()) != nullptr && !sheet->isLoading(); }));
    // Both rounds use the same sheet, first as it opens and then with one day unfolded, since the
    // extra content could change how the rows share their width.
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "a day opened" : "closed");
        if (opened) sheet->toggleDay(QStringLiteral("Lunedì"));
        settle();
        QList<QWidget*> rows;
        ASSERT_TRUE(waitUntil([&] {
            // The list is emptied at each try; otherwise rows found by an earlier try, perhaps no
            // longer there, would be kept beside the new ones.
            rows.clear();
            for (QWidget* row : sheet->findChildren<QWidget*>(QStringLiteral("planImportDayRow")))
                if (row->isVisible()) rows << row;
            return !rows.isEmpty();
        }));
        for (QWidget* row : rows) {
            // The first label found in a row is taken as the day's name and all others as the
            // workout's texts. With fewer than two there would be nothing to compare.
            const QList<ElidedLabel*> texts = row->findChildren<ElidedLabel*>();
            ASSERT_GE(texts.size(), 2);
            // The rectangles are mapped to the row, because the labels may lie in nested widgets
            // where each has its own origin. The name must also be shown whole: an elided one
            // could avoid the overlap merely by being cut off.
            const QRect day(texts.first()->mapTo(row, QPoint(0, 0)), texts.first()->size());
            EXPECT_FALSE(texts.first()->isElided()) << texts.first()->fullText().toStdString();
            for (qsizetype i = 1; i < texts.size(); ++i) {
                const QRect other(texts.at(i)->mapTo(row, QPoint(0, 0)), texts.at(i)->size());
                EXPECT_FALSE(day.intersects(other)) << texts.first()->fullText().toStdString() << " over "
                                                    << texts.at(i)->fullText().toStdString();
            }
        }
    }
}

// The diet card's open action in the conversation: the import sheet shows
// the diet with the name proposed once; a refused save keeps the sheet open
// with the server's reason (a name cleared is sent as none); a save under a
// name and a cover closes it and the card reads "Salvata nei tuoi piani".
// The sender's own diet opens read-only; a post's diet is read through the post.
TEST_F(ChatSharedCardsTest, TheDietSheetSavesUnderANameAndACoverAndSaysWhyWhenRefused) {
    const QJsonObject diet = shared(QStringLiteral("diet"));
    const QString dietId = diet.value(QLatin1String("id")).toVariant().toString();
    const QString savePath = messagePath(diet, "/save-attachment");
    ChatConversationView* view = open(trainerChatMap());
    for (qsizetype i = 0; i < view->messages().size(); ++i)
        if (view->messages().at(i).value(QLatin1String("id")).toVariant().toString() == dietId)
            view->list()->reveal(int(view->messages().size() - 1 - i), 0.5, 0);
    ChatDietCard* card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        card = view->list()->findChild<ChatDietCard*>();
        // Besides the preview the wait asks for the open button, since that is what gets the
        // click. A real mouse click is used, so the button's own handling is covered too.
        return card && card->preview().has_value() && card->findChild<QWidget*>(QStringLiteral("chatDietOpen"));
    }));
    QTest::mouseClick(card->findChild<QWidget*>(QStringLiteral("chatDietOpen")), Qt::LeftButton);
    DietImportSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<DietImportSheet*>()) != nullptr && !sheet->isLoading(); }));
    ASSERT_TRUE(sheet->preview().has_value());
    ASSERT_NE(sheet->nameField(), nullptr);
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Dieta di Marco Bianchi"));
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("dietImportPreview"))) << "the week, read-only";
    ASSERT_NE(sheet->saveButton(), nullptr);

    backend.clearRequests();
    backend.script(QStringLiteral("POST"), savePath, fake::Reply::detail(409, QStringLiteral("Hai già salvato questa dieta")), 1);
    // A name of blanks counts as no name: the body then has no "name" at all, not an empty one.
    // The missing cover is sent as an empty string nevertheless.
    sheet->nameField()->setText(QStringLiteral("   "));
    platform::runDetached(sheet->save());
    ASSERT_TRUE(waitToast(QStringLiteral("Hai già salvato questa dieta")));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), savePath).last().jsonObject(), (QJsonObject{{"image_url", ""}}));
    ASSERT_TRUE(window->findChild<DietImportSheet*>()) << "still open after a refusal";
    // The sheet must have left its saving state, as the second save below is made on the same
    // sheet.
    EXPECT_FALSE(sheet->isSaving());

    sheet->nameField()->setText(QStringLiteral("Dieta estate"));
    sheet->setCover(QStringLiteral("/media/demo/diet-cover.jpg"));
    platform::runDetached(sheet->save());
    ASSERT_TRUE(waitToast(QStringLiteral("Dieta salvata nei tuoi piani")));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), savePath).last().jsonObject(),
              (QJsonObject{{"name", "Dieta estate"}, {"image_url", "/media/demo/diet-cover.jpg"}}));
    ASSERT_TRUE(waitUntil([&] { return !window->findChild<DietImportSheet*>(); }));
    ASSERT_TRUE(waitUntil([&] {
        // The card is searched for again, because saving may have rebuilt its row and the pointer
        // from the beginning could be out of date.
        card = view->list()->findChild<ChatDietCard*>();
        return card && card->statusText() == QStringLiteral("Salvata nei tuoi piani");
    }));
    close(view);

    // Read-only, and through the post when a post is named too.
    struct Case {
        const char* what;
        bool canSave;
        std::optional<QString> postId;
        QString readPath;
    };
    const Case cases[] = {
        {"the sender's own", false, std::nullopt, messagePath(diet, "/attachment-preview")},
        {"a post's diet", true, QStringLiteral("p-103"), QStringLiteral("/api/community/posts/p-103/attachment-preview")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        backend.clearRequests();
        // Made directly, without a card or an overlay, so the window is its parent and the list of
        // cards sees to its deletion.
        auto* readOnly = new DietImportSheet(c(), k.canSave, dietId, k.postId, {}, window.get());
        cards.append(readOnly);
        readOnly->show();
        ASSERT_TRUE(waitUntil([&] { return !readOnly->isLoading(); }));
        EXPECT_EQ(backend.count(QStringLiteral("GET"), k.readPath), 1);
        // These checks apply to the sender's sheet alone. A sheet that may not save does not
        // merely disable the name, cover and save controls: it does not create them, so callers
        // must expect null.
        if (!k.canSave) {
            EXPECT_EQ(readOnly->nameField(), nullptr);
            EXPECT_EQ(readOnly->saveButton(), nullptr);
            EXPECT_EQ(readOnly->coverPicker(), nullptr);
        }
    }
}
