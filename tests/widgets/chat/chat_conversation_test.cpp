// The conversation view against the demo backend: one message's road
// between two signed-in accounts (pending row, send with its key, the
// server's copy, one row from two live feeds, one delivery acknowledgement
// for several arrivals, ticks), sending offline across a restart, the 12 s
// refresh beside a pending row, drafts and caches across sign-in, refusals
// and the request lock, plain text only and the checked document links.

#include "chat_fixture.h"

#include "providers/auth_notifier.h"
#include "providers/chat_memory.h"
#include "providers/session_providers.h"
#include "services/animated_emoji_files.h"
#include "services/local_db.h"
#include "services/sync_queue.h"
#include "support/fake_connectivity.h"
#include "widgets/chat/chat_jumbo_emoji.h"
#include "widgets/chat/chat_list_view.h"
#include "widgets/chat_parts.h"
#include "widgets/external_links.h"

#include <QRegularExpression>
#include <QUrl>

using testsupport::waitUntil;

namespace {

const QString kSend = QStringLiteral("/api/messages/send");
const QString kDelivered = QStringLiteral("/api/messages/delivered");

class ChatConversationTest : public testsupport::ChatTest {
protected:
    // The time-and-ticks state drawn on the row of a message (none when the row is not built).
    static std::optional<ChatTimestamp::State> tickOf(ChatConversationView* view, const QString& id) {
        const auto& list = view->messages();
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).value(QLatin1String("id")).toVariant().toString() != id) continue;
            QWidget* row = view->list()->rowWidget(int(list.size()) - 1 - i);
            if (!row) return std::nullopt;
            const auto stamps = row->findChildren<ChatTimestamp*>();
            if (stamps.isEmpty()) return std::nullopt;
            return stamps.last()->state();
        }
        return std::nullopt;
    }
    static QString idOf(const QJsonObject& m) { return m.value(QLatin1String("id")).toVariant().toString(); }
    // The delivery acknowledgements one run sent (told apart by its session's token).
    int acksOf(testsupport::SessionHarness& run) const {
        const QByteArray bearer = "Bearer " + run.state().user->token.toUtf8();
        int n = 0;
        for (const auto& r : backend.requests(QStringLiteral("POST"), kDelivered)) n += r.header("Authorization") == bearer;
        return n;
    }
};

TEST_F(ChatConversationTest, OneMessageTravelsFromTheClientToHerTrainerAndBackComeTheTicks) {
    signInTrainer();
    ChatConversationView* giulia = open(trainerChatMap());
    ChatConversationView* marco = open(clientChatMap(), trainer.get());
    ASSERT_FALSE(giulia->messages().isEmpty()) << "the history of the demo conversation";
    const int marcoRowsBefore = int(marco->messages().size());

    // A held send keeps the pending row on screen for a look.
    backend.setAnswersHeld(true, kSend);
    const QString text = QStringLiteral("Domani posso venire alle 7 invece che alle 8?");
    typeAndSend(giulia, text);
    ASSERT_EQ(rowsWith(giulia, text).size(), 1);
    const QJsonObject pending = rowsWith(giulia, text).first();
    const QString pendingId = idOf(pending);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^pending-\\d+-[0-9a-f]{8}$")).match(pendingId).hasMatch())
        << pendingId.toStdString();
    EXPECT_EQ(pending.value(QLatin1String("_sending")), QJsonValue(true));
    EXPECT_EQ(giulia->composer()->text(), QString()) << "the composer empties at once";

    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kSend));
    const QJsonObject body = backend.requests(QStringLiteral("POST"), kSend).last().jsonObject();
    EXPECT_EQ(body.value(QLatin1String("idempotency_key")).toString(), pendingId);
    EXPECT_EQ(body.value(QLatin1String("receiver_id")).toString(), kMarco);
    EXPECT_EQ(body.value(QLatin1String("content")).toString(), text);
    backend.setAnswersHeld(false, kSend);
    backend.releaseHeld(kSend);

    // The reply's copy takes the pending row's place; it is listed once.
    ASSERT_TRUE(waitUntil([&] {
        const auto rows = rowsWith(giulia, text);
        return rows.size() == 1 && !idOf(rows.first()).startsWith(QLatin1String("pending-"));
    }));
    const QString serverId = idOf(rowsWith(giulia, text).first());
    settle();
    const auto tick = tickOf(giulia, serverId);
    EXPECT_TRUE(tick && *tick != ChatTimestamp::State::queued) << "sent: no clock any more";

    // The trainer gets it by the websocket and by the realtime channel: one row.
    ASSERT_TRUE(waitUntil([&] { return !rowsWith(marco, text).isEmpty(); }));
    settle();
    EXPECT_EQ(rowsWith(marco, text).size(), 1);
    EXPECT_EQ(int(marco->messages().size()), marcoRowsBefore + 1);

    // His view acknowledges the delivery 800 ms later; he read it as it
    // arrived in his open conversation: her tick turns into the green double tick.
    advance(900);
    ASSERT_TRUE(waitUntil([&] { return acksOf(*trainer) >= 1; }));
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return tickOf(giulia, serverId) == ChatTimestamp::State::read;
    }));
    const QJsonObject mine = rowsWith(giulia, text).first();
    EXPECT_EQ(mine.value(QLatin1String("is_read")), QJsonValue(true));

    // Three arrivals in a row: one acknowledgement from his side.
    advance(2000);
    settle();
    const int before = acksOf(*trainer);
    for (const char* line : {"Ok", "Allora a domani", "Porto le scarpe nuove"}) {
        typeAndSend(giulia, QString::fromUtf8(line));
        ASSERT_TRUE(waitUntil([&] { return !rowsWith(marco, QString::fromUtf8(line)).isEmpty(); }));
    }
    EXPECT_EQ(acksOf(*trainer), before) << "nothing before the 800 ms";
    advance(900);
    ASSERT_TRUE(waitUntil([&] { return acksOf(*trainer) >= before + 1; }));
    advance(2000);
    settle();
    EXPECT_EQ(acksOf(*trainer), before + 1) << "the 800 ms debounce joins the three";
    for (const char* line : {"Ok", "Allora a domani", "Porto le scarpe nuove"})
        EXPECT_EQ(rowsWith(marco, QString::fromUtf8(line)).size(), 1) << line;
}

TEST_F(ChatConversationTest, LiveEventsOfTheSameMessageOrOfOtherConversationsAddNothing) {
    ChatConversationView* view = open(trainerChatMap());
    const int rows = int(view->messages().size());
    // Another conversation's message reaches her websocket and her realtime feed.
    backend.gym().chat().post(QStringLiteral("c-13"), QStringLiteral("g1-m1"), {{"content", "Sei in sala?"}});
    // The trainer writes here: a frame and an insert of one message.
    const QJsonObject m = backend.gym().chat().post(kTrainerChat, kMarco, {{"content", "Ricordati lo stretching"}});
    ASSERT_TRUE(waitUntil([&] { return !rowsWith(view, QStringLiteral("Ricordati lo stretching")).isEmpty(); }));
    settle();
    EXPECT_EQ(int(view->messages().size()), rows + 1);
    EXPECT_TRUE(rowsWith(view, QStringLiteral("Sei in sala?")).isEmpty());

    // A deletion frame turns the row into a tombstone; a reaction by him is taken.
    backend.sendFrameToUser(kGiulia, QJsonObject{{"type", "message_reacted"},
                                                 {"conversation_id", kTrainerChat},
                                                 {"message_id", m.value(QLatin1String("id"))},
                                                 {"actor_id", kMarco},
                                                 {"reactions", QJsonArray{QJsonObject{{"emoji", "🔥"}, {"count", 1}}}}});
    ASSERT_TRUE(waitUntil([&] {
        const auto r = rowsWith(view, QStringLiteral("Ricordati lo stretching"));
        return !r.isEmpty() && r.first().value(QLatin1String("reactions")).toArray().size() == 1;
    }));
    backend.sendFrameToUser(kGiulia, QJsonObject{{"type", "message_deleted"},
                                                 {"conversation_id", kTrainerChat},
                                                 {"message_id", m.value(QLatin1String("id"))},
                                                 {"deleted_at", "2026-01-01T00:00:00Z"}});
    ASSERT_TRUE(waitUntil([&] { return rowsWith(view, QStringLiteral("Ricordati lo stretching")).isEmpty(); }));
    settle();
    EXPECT_FALSE(view->findChildren<QWidget*>(QStringLiteral("chatTombstone")).isEmpty());
    EXPECT_EQ(int(view->messages().size()), rows + 1) << "the tombstone keeps its place";
}

TEST_F(ChatConversationTest, ASendWhileOfflineIsQueuedSurvivesARestartAndGoesOnceOnReconnect) {
    ChatConversationView* view = open(trainerChatMap());
    session->connectivity->setOnline(false);
    backend.script(QStringLiteral("POST"), kSend, fake::Reply::dropped());
    const QString text = QStringLiteral("Sono in metro, arrivo 10 minuti tardi");
    typeAndSend(view, text);
    ASSERT_TRUE(waitUntil([&] {
        const auto r = rowsWith(view, text);
        return r.size() == 1 && r.first().value(QLatin1String("_queued")) == QJsonValue(true);
    }));
    const QString pendingId = idOf(rowsWith(view, text).first());
    settle();
    EXPECT_EQ(tickOf(view, pendingId), ChatTimestamp::State::queued) << "the clock mark";
    LocalDb* db = session->container().read(localDbProvider);
    ASSERT_TRUE(db);
    bool stored = false;
    for (const QJsonObject& m : db->getMessages(kTrainerChat))
        stored = stored || (idOf(m) == pendingId && m.value(QLatin1String("_queued")) == QJsonValue(true));
    EXPECT_TRUE(stored) << "kept in the local store with its conversation";
    const int attempts = requestsTo(QStringLiteral("POST"), kSend);

    // The program is closed and started again, still offline.
    close(view);
    session->restart();
    ASSERT_TRUE(session->settled().status == AuthStatus::authenticated);
    view = open(trainerChatMap());
    ASSERT_EQ(rowsWith(view, text).size(), 1) << "the queued row comes back from the store";
    EXPECT_EQ(rowsWith(view, text).first().value(QLatin1String("_queued")), QJsonValue(true));

    // The line comes back: the queue sends it once with the row's id as key.
    backend.clearScripts();
    session->connectivity->setOnline(true);
    std::shared_ptr<SyncQueue> queue = session->container().read(syncQueueProvider);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return queue->pendingCount() == 0; }));
    // Its live echo names the key: the server's copy takes the queued row's place, listed once.
    ASSERT_TRUE(waitUntil([&] {
        const auto r = rowsWith(view, text);
        return r.size() == 1 && !idOf(r.first()).startsWith(QLatin1String("pending-"));
    }));
    EXPECT_NE(rowsWith(view, text).first().value(QLatin1String("_queued")), QJsonValue(true));
    const auto sends = backend.requests(QStringLiteral("POST"), kSend).mid(attempts);
    int carried = 0;
    for (const auto& r : sends) carried += r.jsonObject().value(QLatin1String("idempotency_key")).toString() == pendingId;
    EXPECT_GE(carried, 1);
    int onServer = 0;
    for (const QJsonObject& m : backend.gym().chat().messages(kTrainerChat, kGiulia))
        onServer += m.value(QLatin1String("content")).toString() == text;
    EXPECT_EQ(onServer, 1) << "the backend keeps one message whatever the repeats";

    // The next refresh lists the server's copy in place of the delivered row, once.
    advance(ChatConversationView::kRefreshMs + 200, 200);
    ASSERT_TRUE(waitUntil([&] { return !view->isRefreshing(); }));
    settle();
    EXPECT_EQ(rowsWith(view, text).size(), 1);
}

TEST_F(ChatConversationTest, TheTwelveSecondRefreshMergesTheServerWithoutLosingAPendingRow) {
    ChatConversationView* view = open(trainerChatMap());
    const int gets = requestsTo(QStringLiteral("GET"), QStringLiteral("/api/messages/conversation/c-11"));
    advance(ChatConversationView::kRefreshMs - 800, 200);
    EXPECT_EQ(requestsTo(QStringLiteral("GET"), QStringLiteral("/api/messages/conversation/c-11")), gets);
    // Just before the tick: a send whose answer does not come, and a message
    // that reaches the server without any live frame.
    backend.script(QStringLiteral("POST"), kSend, fake::Reply::silent(), 1);
    typeAndSend(view, QStringLiteral("Il bilanciere da 20 è libero?"));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kSend));
    backend.gym().chat().post(kTrainerChat, kMarco, {{"content", "Sì, panca 3"}}, 0.005);
    advance(1000, 200);
    ASSERT_TRUE(waitUntil([&] { return !rowsWith(view, QStringLiteral("Sì, panca 3")).isEmpty(); }));
    EXPECT_GT(requestsTo(QStringLiteral("GET"), QStringLiteral("/api/messages/conversation/c-11")), gets);
    const auto pending = rowsWith(view, QStringLiteral("Il bilanciere da 20 è libero?"));
    ASSERT_EQ(pending.size(), 1) << "the pending row survives the merge";
    EXPECT_EQ(pending.first().value(QLatin1String("_sending")), QJsonValue(true));
    EXPECT_EQ(idOf(view->messages().last()), idOf(pending.first())) << "newest last";
    const auto query = backend.requests(QStringLiteral("GET"), QStringLiteral("/api/messages/conversation/c-11"))
                           .last()
                           .queryValue(QStringLiteral("limit"));
    EXPECT_EQ(query, QStringLiteral("50"));

    // The line breaks under the unanswered send: it is queued (or, when Qt
    // sends it again on a new connection, answered); listed once either way.
    backend.dropAllConnections();
    ASSERT_TRUE(waitUntil([&] {
        const auto r = rowsWith(view, QStringLiteral("Il bilanciere da 20 è libero?"));
        return r.size() == 1 && r.first().value(QLatin1String("_sending")) != QJsonValue(true);
    }));
}

TEST_F(ChatConversationTest, ALongStoredHistoryOpensAtItsNewestAndOlderMessagesComeWhenReached) {
    // Two years ago, before anything the server lists.
    const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();
    QJsonArray history;
    QStringList stored;
    for (int i = 0; i < 450; ++i) {
        const QString id = QStringLiteral("h-%1").arg(i);
        stored.append(id);
        history.append(QJsonObject{{"id", id}, {"conversation_id", kTrainerChat}, {"sender_id", i % 3 ? kMarco : kGiulia},
                                   {"content", QStringLiteral("Vecchio messaggio %1").arg(i)},
                                   {"created_at", QDateTime::fromMSecsSinceEpoch(start + qint64(i) * 3600000, Qt::UTC)
                                                      .toString(Qt::ISODateWithMs)}});
    }
    testsupport::run(session->container().read(localDbProvider)->saveMessages(kTrainerChat, history));
    const auto storedShown = [](ChatConversationView* view) {
        QStringList ids;
        for (const QJsonObject& m : view->messages())
            if (m.value(QLatin1String("id")).toString().startsWith(QLatin1String("h-"))) ids.append(idOf(m));
        return ids;
    };

    ChatConversationView* view = open(trainerChatMap());
    EXPECT_TRUE(view->hasOlderStored());
    const QStringList first = storedShown(view);
    EXPECT_LT(first.size(), 100) << "only the newest stored messages are read for the first screen";
    EXPECT_EQ(first, stored.mid(stored.size() - first.size()));
    // Scrolled to the top again and again: every older page comes, in order, once.
    ASSERT_TRUE(waitUntil([&] {
        view->list()->jumpTo(view->list()->maxOffset());
        return !view->hasOlderStored();
    }));
    settle();
    EXPECT_EQ(storedShown(view), stored);
    EXPECT_FALSE(view->list()->visiblePositions().isEmpty());
    EXPECT_EQ(view->list()->visiblePositions().last(), int(view->messages().size()) - 1) << "the oldest row is in view";
    close(view);

    // A quote of the oldest message reads the history down to it at once.
    view = open(trainerChatMap());
    ASSERT_TRUE(view->hasOlderStored());
    view->jumpToQuotedMessage(QStringLiteral("h-0"));
    EXPECT_EQ(view->highlightIndex(), 0);
    EXPECT_EQ(storedShown(view), stored);
}

TEST_F(ChatConversationTest, DraftsAndTheMessageCacheLastUntilTheAccountChanges) {
    ChatConversationView* view = open(trainerChatMap());
    QTest::keyClicks(view->composer()->field(), QStringLiteral("  Ciao Marco, una domanda"));
    close(view);
    view = open(trainerChatMap());
    EXPECT_EQ(view->composer()->text(), QStringLiteral("  Ciao Marco, una domanda")) << "kept as typed";
    view->composer()->setText(QStringLiteral("   "));
    close(view);
    view = open(trainerChatMap());
    EXPECT_EQ(view->composer()->text(), QString()) << "a blank draft removes the old one";
    QTest::keyClicks(view->composer()->field(), QStringLiteral("Bozza da non mostrare"));
    close(view);
    auto memory = session->container().read(chatMemoryProvider);
    ASSERT_TRUE(memory->hasCachedMessages(kTrainerChat));

    // Another account signs in on this computer: nothing of hers shows.
    testsupport::run(session->notifier().logout());
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    memory = session->container().read(chatMemoryProvider);
    EXPECT_FALSE(memory->hasCachedMessages(kTrainerChat));
    EXPECT_EQ(memory->draftCount(), 0);
    EXPECT_FALSE(memory->conversations().has_value());
    view = open(clientChatMap());
    EXPECT_EQ(view->composer()->text(), QString());
}

TEST_F(ChatConversationTest, RefusalsSayWhyAndAnOutgoingRequestLocksTheComposer) {
    struct Case {
        const char* what;
        fake::Reply reply;
        QString toast;          // empty: no toast
        bool verifySheet;       // the e-mail prompt instead of a toast
        bool locked;            // the composer disappears
    } cases[] = {
        {"server fault", fake::Reply::detail(500, QStringLiteral("boom")), QStringLiteral("Errore invio messaggio"), false, false},
        {"bad request with detail", fake::Reply::detail(400, QStringLiteral("Messaggio troppo lungo")),
         QStringLiteral("Messaggio troppo lungo"), false, false},
        {"unverified e-mail", fake::Reply::detail(403, QStringLiteral("email_not_verified")), QString(), true, false},
        {"request declined",
         fake::Reply::detail(403, QStringLiteral("Questo utente ha rifiutato la tua richiesta di messaggio")),
         QStringLiteral("Questo utente ha rifiutato la tua richiesta di messaggio"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChatConversationView* view = open(trainerChatMap());
        backend.script(QStringLiteral("POST"), kSend, c.reply, 1);
        view->composer()->setText(QString());  // the last case's text came back as a draft
        const int rows = int(view->messages().size());
        typeAndSend(view, QStringLiteral("Posso spostare la sessione?"));
        if (c.verifySheet) {
            ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("emailVerificationBody")));
            EXPECT_NE(toastText(), QStringLiteral("email_not_verified"));
        } else {
            ASSERT_TRUE(waitToast(c.toast)) << toastText().toStdString();
        }
        ASSERT_TRUE(waitUntil([&] { return int(view->messages().size()) == rows; })) << "the pending row goes";
        settle();
        if (c.locked) {
            EXPECT_TRUE(view->composerLockedByRequest());
            EXPECT_FALSE(view->composer() && view->composer()->isVisible());
            ASSERT_TRUE(view->chatRequest());
            EXPECT_EQ(view->chatRequest()->value(QLatin1String("status")).toString(), QStringLiteral("rejected"));
            EXPECT_EQ(view->chatRequest()->value(QLatin1String("direction")).toString(), QStringLiteral("outgoing"));
        } else {
            ASSERT_TRUE(view->composer());
            EXPECT_TRUE(view->composer()->isVisible());
            EXPECT_EQ(view->composer()->text(), QStringLiteral("Posso spostare la sessione?")) << "the text comes back";
        }
        close(view);
        for (QWidget* sheet : window->findChildren<QWidget*>(QStringLiteral("chatConfinedSheet"))) delete sheet;
        settle();
    }
    // Opened with an outgoing request (the server's too), the composer is not there at all.
    backend.gym().chat().openRequest(kTrainerChat, kGiulia);
    QJsonObject map = trainerChatMap();
    map.insert(QStringLiteral("chat_request"), QJsonObject{{"status", "pending"}, {"direction", "outgoing"}});
    ChatConversationView* view = open(map);
    EXPECT_TRUE(view->composerLockedByRequest());
    EXPECT_FALSE(view->composer() && view->composer()->isVisible());
}

TEST_F(ChatConversationTest, MarkupShowsAsWrittenAndOnlySafeDocumentLinksOpen) {
    QList<QUrl> opened;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    const QString markup = QStringLiteral("<img src=\"/media/tracker.png\"><b>ciao</b>");
    backend.gym().chat().post(kTrainerChat, kMarco, {{"content", markup}}, 0.5);
    backend.gym().chat().post(kTrainerChat, kMarco,
                              {{"content", "Scheda.pdf"}, {"media_type", "document"}, {"file_url", "/media/chat/scheda.pdf"}},
                              0.4);
    backend.gym().chat().post(
        kTrainerChat, kMarco,
        {{"content", "piano.exe"}, {"media_type", "document"}, {"file_url", "http://example.com/piano.exe"}}, 0.3);
    ChatConversationView* view = open(trainerChatMap());
    settle();
    bool shownAsWritten = false;
    for (ChatPlainText* t : view->findChildren<ChatPlainText*>(QStringLiteral("chatMessageText")))
        shownAsWritten = shownAsWritten || t->text() == markup;
    EXPECT_TRUE(shownAsWritten);
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("GET"), QStringLiteral("/media/tracker.png")), 0) << "markup loads nothing";

    // A backend path (made absolute on 127.0.0.1) opens; a plain http address elsewhere does not.
    const auto documentNamed = [&](const QString& name) -> ChatTapBox* {
        for (QWidget* w : view->findChildren<QWidget*>(QStringLiteral("chatDocument")))
            for (ChatPlainText* t : w->findChildren<ChatPlainText*>(QStringLiteral("chatDocumentName")))
                if (t->text() == name) return qobject_cast<ChatTapBox*>(w);
        return nullptr;
    };
    ChatTapBox* good = documentNamed(QStringLiteral("Scheda.pdf"));
    ChatTapBox* bad = documentNamed(QStringLiteral("piano.exe"));
    ASSERT_TRUE(good && bad);
    good->tap();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(), backend.baseUrl() + QStringLiteral("/media/chat/scheda.pdf"));
    bad->tap();
    EXPECT_EQ(opened.size(), 1) << "not handed to the system";
    EXPECT_TRUE(waitToast(QStringLiteral("Impossibile aprire il documento")));
    setExternalUrlOpenerForTesting({});
}

TEST_F(ChatConversationTest, AChatOpenedWithOnlyTheOtherUserFindsItsConversation) {
    ChatConversationView* view = open(QJsonObject{{"other_user_id", kMarco}, {"other_user_name", "Marco"}});
    ASSERT_TRUE(waitUntil([&] { return view->conversationId() == kTrainerChat; }));
    ASSERT_TRUE(waitUntil([&] { return view->messages().size() > 5; })) << "adopted, it loads";
    EXPECT_EQ(view->otherName(), QStringLiteral("Marco Bianchi")) << "the list's name overrides the opener's";
    EXPECT_TRUE(view->hasRealtimeChannel());

    // Neither id nor user: the empty state, and a send says the chat is still loading.
    ChatConversationView* blank = open(QJsonObject{});
    EXPECT_TRUE(blank->messages().isEmpty());
    typeAndSend(blank, QStringLiteral("ciao"));
    EXPECT_TRUE(waitToast(QStringLiteral("Caricamento chat in corso, riprova tra un attimo")));
    EXPECT_EQ(blank->composer()->text(), QStringLiteral("ciao"));
}

}  // namespace

namespace {

// Big single emoji play the backend's animation file: the exact sequence,
// else the one without variation selectors, else the plain glyph.
TEST_F(ChatConversationTest, ABigEmojiPlaysItsAnimationOrFallsBackToTheGlyph) {
    qputenv("MOVARA_ANIMATED_EMOJI_URL", backend.baseUrl().toUtf8());
    const QString base = QStringLiteral("/s/e/notoemoji/latest/");
    struct Case {
        const char* what;
        QStringList missing;  // paths answered 404
        AnimatedJumboEmoji::Shown shown;
        QString playing;
    } cases[] = {
        {"exact file", {}, AnimatedJumboEmoji::Shown::animation, base + QStringLiteral("2764_fe0f/lottie.json")},
        {"only without the selector", {base + QStringLiteral("2764_fe0f/lottie.json")}, AnimatedJumboEmoji::Shown::animation,
         base + QStringLiteral("2764/lottie.json")},
        {"no file at all",
         {base + QStringLiteral("2764_fe0f/lottie.json"), base + QStringLiteral("2764/lottie.json")},
         AnimatedJumboEmoji::Shown::glyph, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatedEmojiFiles::instance().clear();
        backend.clearScripts();
        for (const QString& path : c.missing) backend.script(QStringLiteral("GET"), path, fake::Reply::detail(404, "no"));
        auto* emoji = new AnimatedJumboEmoji(QStringLiteral("❤️"), 64, window.get());
        emoji->show();
        ASSERT_TRUE(waitUntil([&] { return emoji->shown() != AnimatedJumboEmoji::Shown::loading; }));
        EXPECT_EQ(emoji->shown(), c.shown);
        EXPECT_EQ(emoji->animationPath(), c.playing);
        if (c.shown == AnimatedJumboEmoji::Shown::animation) {
            ASSERT_GT(emoji->frameCount(), 1);
            ASSERT_TRUE(waitUntil([&] { return emoji->currentFrame() == emoji->frameCount() - 1; }))
                << "plays once to its last frame";
            // Its pixels are the animation's, not an empty box.
            const QImage drawn = emoji->grab().toImage();
            int inked = 0;
            for (int y = 0; y < drawn.height(); y += 2)
                for (int x = 0; x < drawn.width(); x += 2) inked += qAlpha(drawn.pixel(x, y)) > 0;
            EXPECT_GT(inked, 10);
        }
        delete emoji;
    }
    backend.clearScripts();
    AnimatedEmojiFiles::instance().clear();
    qunsetenv("MOVARA_ANIMATED_EMOJI_URL");
}

}  // namespace
