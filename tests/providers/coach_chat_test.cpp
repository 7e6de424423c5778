// The AI coach conversation against the scripted coach of the fake backend:
// the request the coach receives, replies and failures as coach messages,
// the device copy across real restarts, the server threads and the archive,
// the one-time upload of a device archive, and whose history is whose.

#include "providers/coach_chat_notifier.h"

#include "core/prefs.h"
#include "providers/auth_notifier.h"
#include "support/fake_coach.h"
#include "support/fake_gym.h"
#include "support/session_test.h"
#include "support/test_util.h"

#include <QJsonArray>
#include <QJsonDocument>

using testsupport::run;
using testsupport::waitUntil;

namespace {

const QString kChat = QStringLiteral("/api/coach/chat");
const QString kTrainerId = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
// Expected wherever a failed exchange carries no usable detail text: a 5xx, an unreadable body, a
// reply of the wrong shape or a timeout.
const QString kFallback = QStringLiteral("Veyla non risponde al momento, riprova tra poco.");

// Fixture of the conversation tests. Each one starts with the demo trainer signed in, and the
// helpers look everything up again at each call, so they still work after a restart or a change of
// account.
class CoachChatTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    }
    core::ProviderContainer& c() { return session->container(); }
    // The notifier of the signed-in user, once its restore has ended.
    CoachChatNotifier& coach() {
        // Read anew on each call, because a restart or a sign-in as somebody else puts another
        // notifier behind the provider. The local pointer ends with this call, so the returned
        // reference lives only as long as another owner keeps the notifier; don't hold it across
        // restart().
        std::shared_ptr<CoachChatNotifier> n = c().read(coachChatProvider);
        EXPECT_TRUE(waitUntil([&] { return n->restoreFinished(); }));
        return *n;
    }
    void ask(const QString& text) { run(coach().send(text, std::nullopt, QStringLiteral("image/jpeg"))); }
    // Needs at least one recorded chat request, since last() on an empty list is not allowed.
    fake::RecordedRequest lastChatRequest() { return backend.requests(QStringLiteral("POST"), kChat).last(); }
    // A new run of the program over the same stores, its session restored.
    void restart() {
        session->restart();
        session->settled();
    }
    // Reads the trainer's key whoever is signed in. A missing copy gives an empty string, which
    // parses to no JSON object.
    QString stored() { return session->prefs->getString(CoachChatNotifier::storageKey(kTrainerId)).value_or(QString()); }
};

}  // namespace

TEST_F(CoachChatTest, TheQuestionGoesWithTheConversationSoFarAndTheReplyBecomesTheCoachsMessage) {
    ask(QStringLiteral("  Prepara un messaggio per ricordare l'allenamento a un cliente  "));
    const fake::RecordedRequest first = lastChatRequest();
    // Compared byte for byte: the blanks around the question are trimmed, an absent image leaves
    // no keys behind, and message comes before history. A QJsonObject sorts its keys and would put
    // history first, so building the body from one breaks this check.
    EXPECT_EQ(first.body,
              QByteArray(R"({"message":"Prepara un messaggio per ricordare l'allenamento a un cliente","history":[]})"));
    const CoachChatState s = coach().state();
    ASSERT_EQ(s.messages.size(), 2);
    EXPECT_FALSE(s.sending);
    EXPECT_EQ(s.messages.at(0).role, QStringLiteral("user"));
    EXPECT_EQ(s.messages.at(1).role, QStringLiteral("model"));
    EXPECT_TRUE(s.messages.at(1).text.contains(QStringLiteral("Giulia Rossi")));
    ASSERT_EQ(s.messages.at(1).actions.size(), 1);
    EXPECT_EQ(s.messages.at(1).actions.at(0)->value("type").toString(), QStringLiteral("send_message"));
    EXPECT_EQ(s.messages.at(1).stateAt(0), coach_state::pending);

    // The second question carries the first exchange as role and text only.
    ask(QStringLiteral("Grazie"));
    const QJsonObject second = lastChatRequest().jsonObject();
    // Two entries and not three: the question being asked travels in "message" and is not repeated
    // in its own history.
    const QJsonArray history = second.value("history").toArray();
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history.at(0).toObject(), (QJsonObject{{"role", "user"}, {"text", s.messages.at(0).text}}));
    // An exact list of keys, so the action and its state held by the first reply must stay on the
    // device. s is a snapshot from before the second question, which is why it can still serve as
    // the expected value above.
    EXPECT_EQ(history.at(1).toObject().keys(), (QStringList{"role", "text"}));
    EXPECT_EQ(history.at(1).toObject().value("role").toString(), QStringLiteral("model"));
}

TEST_F(CoachChatTest, AnImageAloneIsSentPaddedWithItsMimeAndBlankQuestionsSendNothing) {
    // Trimming leaves nothing and there is no image, so the send ends before both the request and
    // the user message.
    ask(QStringLiteral("   "));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kChat), 0);
    EXPECT_TRUE(coach().state().messages.isEmpty());

    // The length 22 takes in the closing zero byte of the literal. The visible part has 21 bytes,
    // a multiple of 3, and its base64 would need no padding; 22 is 7 * 3 + 1 and ends in two
    // equals signs.
    const QByteArray picture("\xFF\xD8\xFF\xE0 a small picture!", 22);  // 22 % 3 != 0: padded
    run(coach().send(QString(), picture, QStringLiteral("image/png")));
    const fake::RecordedRequest r = lastChatRequest();
    const QByteArray b64 = picture.toBase64();
    ASSERT_TRUE(b64.endsWith('='));
    // The empty message still has its key, and the two image keys follow the history. The padding
    // must arrive intact in the JSON text.
    EXPECT_EQ(r.body, QByteArray(R"({"message":"","history":[],"image_b64":")") + b64 + R"(","image_mime":"image/png"})");
    const CoachMessage& user = coach().state().messages.at(0);
    EXPECT_TRUE(user.text.isEmpty());
    EXPECT_EQ(user.image, picture);
    EXPECT_TRUE(user.hadImage);
}

TEST_F(CoachChatTest, FailuresBecomeCoachMessagesAndTheQuestionStays) {
    // One failed exchange. Without a script the question itself makes the fake coach fail; with
    // one, the next reply is set up first and the question is plain text.
    struct Case {
        const char* name;
        std::function<void(fake::FakeBackend&)> script;
        QString question;
        QString expected;
    };
    // Only a detail that is text reaches the conversation, as in the 400 case. A null detail, or a
    // reply that is valid JSON but a list instead of an object, ends in the fallback like an
    // unreadable body does.
    const QList<Case> cases{
        {"5xx with an HTML page", nullptr, QStringLiteral("#errore:502"), kFallback},
        {"a body that is not JSON", nullptr, QStringLiteral("#malformato"), kFallback},
        {"4xx with a detail", nullptr, QStringLiteral("#errore:400"), QStringLiteral("Domanda non consentita per questo account")},
        {"a reply that is a list",
         [](fake::FakeBackend& b) { b.script("POST", "/api/coach/chat", fake::Reply::json(QJsonArray{1, 2}), 1); },
         QStringLiteral("lista"), kFallback},
        {"a detail that is null",
         [](fake::FakeBackend& b) { b.script("POST", "/api/coach/chat", fake::Reply::json(QJsonObject{{"detail", QJsonValue::Null}}, 422), 1); },
         QStringLiteral("nullo"), kFallback},
    };
    for (const Case& tc : cases) {
        if (tc.script) tc.script(backend);
        // The cases share one conversation, so each is checked from where the one before ended:
        // the third starts at 4, finds its question at index 4 and the failure text at index 5.
        const qsizetype before = coach().state().messages.size();
        ask(tc.question);
        const CoachChatState s = coach().state();
        ASSERT_EQ(s.messages.size(), before + 2) << tc.name;
        EXPECT_EQ(s.messages.at(before).text, tc.question) << tc.name;
        EXPECT_EQ(s.messages.last().role, QStringLiteral("model")) << tc.name;
        EXPECT_EQ(s.messages.last().text, tc.expected) << tc.name;
        EXPECT_TRUE(s.messages.last().actions.isEmpty()) << tc.name;
        EXPECT_FALSE(s.sending) << tc.name;
    }
    // Earlier failures go back in the history of the next question.
    ask(QStringLiteral("Riprovo"));
    // Five cases with a question and a failure text each make 10 entries.
    EXPECT_EQ(lastChatRequest().jsonObject().value("history").toArray().size(), 10);
}

TEST_F(CoachChatTest, ASilentCoachEndsInTheFailureTextAfterItsHundredSeconds) {
    backend.script("POST", "/api/coach/chat", fake::Reply::silent(), 1);
    testsupport::Pending<std::monostate> pending;
    // Started without waiting for its end, because the checks below need the send still open. Only
    // the test clock can end it, as the fake backend gives no answer.
    testsupport::start(coach().send(QStringLiteral("Ci sei?"), std::nullopt, QStringLiteral("image/jpeg")), pending);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kChat));
    EXPECT_TRUE(coach().state().sending);
    // A second question while the first waits is dropped.
    run(coach().send(QStringLiteral("Doppione"), std::nullopt, QStringLiteral("image/jpeg")));
    // The one message is the first question, which is shown before its answer arrives. The dropped
    // one leaves no message either, so it can't stand in the conversation unanswered.
    EXPECT_EQ(coach().state().messages.size(), 1);
    clock.advance(60000);
    // Gives a timer that is already due the chance to fire; without this the check below could
    // pass merely because no event had been handled yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(pending.done) << "still within the coach's 100 s";
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return pending.done; }, 5000, 10000));
    EXPECT_EQ(coach().state().messages.last().text, kFallback);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kChat), 1) << "never retried";
}

TEST_F(CoachChatTest, RepliesReadTheirActionsFromTheListOrTheSingleObject) {
    struct Case {
        const char* name;
        QJsonObject reply;
        QString text;
        QStringList types;
    };
    // The reply text and the actions are read independently. A missing text gets a placeholder and
    // the number 42 becomes "42". An "actions" value that is no list gives way to "action"; when
    // it is a list, its entries that are not objects are skipped and "action" is ignored.
    const QList<Case> cases{
        {"no reply text", QJsonObject{{"actions", QJsonArray{QJsonObject{{"type", "navigate"}}}}}, QStringLiteral("Risposta vuota"), {"navigate"}},
        {"one action object", QJsonObject{{"reply", "Ok"}, {"actions", "x"}, {"action", QJsonObject{{"type", "create_post"}}}},
         QStringLiteral("Ok"), {"create_post"}},
        {"a list wins over the object",
         QJsonObject{{"reply", 42}, {"actions", QJsonArray{"text", 3, QJsonObject{{"type", "a"}}, QJsonObject{{"type", "b"}}}},
                     {"action", QJsonObject{{"type", "c"}}}},
         QStringLiteral("42"), {"a", "b"}},
    };
    for (const Case& tc : cases) {
        backend.script("POST", "/api/coach/chat", fake::Reply::json(tc.reply), 1);
        ask(QString::fromLatin1(tc.name));
        const CoachMessage m = coach().state().messages.last();
        EXPECT_EQ(m.text, tc.text) << tc.name;
        QStringList types;
        for (const CoachAction& a : m.actions) types << a->value("type").toString();
        EXPECT_EQ(types, tc.types) << tc.name;
        // States are matched to actions by index, so both lists need the same length: two actions
        // kept from four entries get two pending states.
        EXPECT_EQ(m.actionStates, QStringList(QList<QString>(tc.types.size(), coach_state::pending))) << tc.name;
    }
}

TEST_F(CoachChatTest, TheHistorySentStopsAtTheSixtyMessagesARestartKeeps) {
    // Each question adds itself and its reply, so 31 of them give 62 messages. The last 60 of
    // these, sent with the next question, leave out the first exchange and begin at "Domanda 2".
    for (int i = 0; i < 31; ++i) ask(QStringLiteral("Domanda %1").arg(i + 1));
    ASSERT_EQ(coach().state().messages.size(), 62) << "the conversation in memory grows past 60";
    ask(QStringLiteral("Ultima"));
    const QJsonArray history = lastChatRequest().jsonObject().value("history").toArray();
    ASSERT_EQ(history.size(), 60);
    EXPECT_EQ(history.first().toObject().value("text").toString(), QStringLiteral("Domanda 2"));
    // The device copy and the thread keep the same 60.
    const QJsonObject copy = QJsonDocument::fromJson(stored().toUtf8()).object();
    const QJsonArray msgs = copy.value("msgs").toArray();
    // The copy is written after the last exchange, when memory holds 64 messages. Dropping 4 of
    // them moves the start to "Domanda 3", one exchange later than in the history just sent.
    ASSERT_EQ(msgs.size(), 60);
    EXPECT_EQ(msgs.first().toObject().value("text").toString(), QStringLiteral("Domanda 3"));
    // The thread reaches the server separately from the send, so its content has to be waited for.
    // It is looked up by id because the demo trainer has other threads too.
    EXPECT_TRUE(waitUntil([&] {
        const auto threads = backend.gym().coach().threadsOf(kTrainerId);
        for (const auto& t : threads)
            if (t.id == coach().threadId() && t.messages.size() == 60 &&
                t.messages.first().toObject().value("text").toString() == QStringLiteral("Domanda 3"))
                return true;
        return false;
    }));
    // The title comes from the 60 kept messages and not from the start of the conversation in
    // memory, so it moves on as old questions fall out.
    for (const auto& t : backend.gym().coach().threadsOf(kTrainerId))
        if (t.id == coach().threadId()) { EXPECT_EQ(t.title, QStringLiteral("Domanda 3")); }
}

TEST_F(CoachChatTest, ARestartRestoresTheConversationWithItsActionStatesAndOnlyTheImageMark) {
    // Three kinds of action, because a restart doesn't treat them alike: the navigation can still
    // be used afterwards, while an offer left pending can't.
    backend.script("POST", "/api/coach/chat",
                   fake::Reply::json(QJsonObject{{"reply", "Tre proposte"},
                                                 {"actions", QJsonArray{fake::FakeCoach::actionOf("navigate"),
                                                                        fake::FakeCoach::actionOf("create_offer"),
                                                                        fake::FakeCoach::actionOf("toggle_automation")}}}),
                   1);
    const QByteArray picture = QByteArray("PICTURE-BYTES-").repeated(40);
    run(coach().send(QStringLiteral("Guarda"), picture, QStringLiteral("image/jpeg")));
    // Message index 1 is the reply and action index 2 the automation. Dismissing it before the
    // restart shows that a decided state is stored.
    coach().dismissAction(1, 2);
    const QString copy = stored();
    // 24 base64 characters stand for the first 18 bytes of the picture, enough to find it if it
    // had been written.
    EXPECT_FALSE(copy.contains(QString::fromLatin1(picture.toBase64().left(24)))) << "image bytes are never stored";
    EXPECT_TRUE(copy.startsWith(QStringLiteral("{\"uid\":\"") + kTrainerId + QStringLiteral("\",\"tid\":")));
    const std::optional<QString> thread = coach().threadId();
    ASSERT_TRUE(thread);

    restart();
    const CoachChatState s = coach().state();
    ASSERT_EQ(s.messages.size(), 2);
    EXPECT_FALSE(s.messages.at(0).image) << "no bytes after a restart";
    EXPECT_TRUE(s.messages.at(0).hadImage);
    // Only the offer changes on reading back, from pending to expired. The navigation stays
    // pending and the dismissed automation stays dismissed.
    EXPECT_EQ(s.messages.at(1).actionStates,
              (QStringList{coach_state::pending, coach_state::expired, coach_state::dismissed}));
    EXPECT_EQ(coach().threadId(), thread);
    // The thread the conversation writes is not listed in its own archive.
    for (const QJsonObject& summary : s.archive) EXPECT_NE(summary.value("id").toString(), *thread);
    EXPECT_EQ(s.archive.size(), 2) << "the demo trainer's two archived threads";
}

namespace {

// An action whose "data" nests `levels` lists: the action itself one level more.
QByteArray coachDeepAction(int levels) {
    // For 2 levels this gives {"type":"navigate","data":[[]]}. It is built as text so that the
    // depth is exactly the one asked for.
    return QByteArray(R"({"type":"navigate","data":)") + QByteArray(levels, '[') + QByteArray(levels, ']') + "}";
}

}  // namespace

TEST_F(CoachChatTest, AnActionNestedTooDeepIsRefusedAndTheHistoryStillReadsBackAfterARestart) {
    struct Case {
        const char* name;
        int levels;
        // Qt's JSON parser stops at 1024 levels. With 1020 lists the reply is 1023 deep (reply,
        // actions, action, lists) and still parses, but the device copy puts the action inside a
        // message, a list and an outer object: 1025, which could be written and not read back.
        // Hence a much lower limit on each action.
        bool kept;
    } cases[] = {{"twenty levels", 20, true}, {"past the limit", 40, false}, {"about a thousand levels", 1020, false}};
    int expected = 0;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const QByteArray reply = QByteArray(R"({"reply":"Ecco","actions":[)") + coachDeepAction(tc.levels) + R"(,{"type":"create_post"}]})";
        backend.script("POST", "/api/coach/chat", fake::Reply::text(reply, 200, "application/json"), 1);
        ask(QString::fromLatin1(tc.name));
        expected += 2;
        const CoachMessage m = coach().state().messages.last();
        EXPECT_EQ(m.text, QStringLiteral("Ecco")) << "the rest of the reply is kept";
        QStringList types;
        for (const CoachAction& a : m.actions) types << a->value("type").toString();
        // Refusing one action must not cost its neighbour: create_post comes after the deep one
        // and is kept in all three cases.
        EXPECT_EQ(types, tc.kept ? (QStringList{"navigate", "create_post"}) : QStringList{"create_post"});
        // Checked after each reply, since one unreadable copy would lose the whole conversation at
        // the next start and not just the action at fault.
        EXPECT_TRUE(QJsonDocument::fromJson(stored().toUtf8()).isObject()) << "the device copy reads back";
    }
    restart();
    EXPECT_EQ(coach().state().messages.size(), expected) << "the whole history after a restart";
}

TEST(CoachStoredMessages, ADeepActionOfAStoredMessageIsLeftOutWithItsState) {
    // The deep action stands in the middle on purpose. If it went without its state,
    // toggle_automation would move up to index 1 and take over "pending" in place of its own
    // "dismissed".
    const QByteArray text = QByteArray(R"([{"role":"model","text":"x","actions":[{"type":"navigate"},)") + coachDeepAction(40) +
                            R"(,{"type":"toggle_automation"}],"actionStates":["sent","pending","dismissed"]}])";
    const QList<CoachMessage> m = coach_store::messagesFromJson(QJsonDocument::fromJson(text).array());
    ASSERT_EQ(m.size(), 1);
    ASSERT_EQ(m.at(0).actions.size(), 2);
    EXPECT_EQ(m.at(0).actions.at(1)->value("type").toString(), QStringLiteral("toggle_automation"));
    EXPECT_EQ(m.at(0).actionStates, (QStringList{coach_state::sent, coach_state::dismissed}));
}

TEST(CoachStoredMessages, ReadBackFollowsTheStoredRules) {
    // Six entries, of which four are read back: the empty message without actions and the bare
    // string go. An empty text is kept when an action comes with it.
    const QJsonArray stored{
        QJsonObject{{"role", "user"}, {"text", "foto"}, {"img", true}},
        QJsonObject{{"role", "user"}, {"text", "testo"}, {"img", "true"}},
        QJsonObject{{"role", "assistant"}, {"text", ""}},  // empty, no actions: dropped
        QJsonObject{{"role", "model"}, {"text", ""}, {"actions", QJsonArray{QJsonObject{{"type", "navigate"}}}}},
        QJsonObject{{"role", "model"},
                    {"text", "x"},
                    {"actions", QJsonArray{QJsonObject{{"type", "navigate"}}, QJsonObject{{"type", "create_offer"}}, "no"}},
                    {"actionStates", QJsonArray{"sent", "pending", "dismissed"}}},
        "not a message",
    };
    const QList<CoachMessage> m = coach_store::messagesFromJson(stored);
    ASSERT_EQ(m.size(), 4);
    EXPECT_TRUE(m.at(0).hadImage);
    EXPECT_FALSE(m.at(1).hadImage) << "the text true is no mark";
    // No states were stored for this message, so its action gets the default, pending.
    EXPECT_EQ(m.at(2).actionStates, QStringList{coach_state::pending});
    // The entry "no" is dropped along with the third state, and the pending offer expires as it is
    // read.
    EXPECT_EQ(m.at(3).actionStates, (QStringList{coach_state::sent, coach_state::expired})) << "one state per action";
    EXPECT_EQ(m.at(3).role, QStringLiteral("model"));
    // Fixes the stored text with its key order. The expired state is written out as such, and a
    // message without an image has no image key.
    EXPECT_EQ(coach_store::messageText(m.at(3)),
              QByteArray(R"({"role":"model","text":"x","actions":[{"type":"navigate"},{"type":"create_offer"}],)"
                         R"("actionStates":["sent","expired"]})"));
}

TEST(CoachThreadTitles, FirstUserLineCutAtSixty) {
    const auto user = [](const QString& t) { return CoachMessage::user(t, std::nullopt); };
    const auto model = [](const QString& t) { return CoachMessage::model(t); };
    struct Case {
        QList<CoachMessage> messages;
        QString title;
    } cases[] = {
        {{model(QStringLiteral("Benvenuto")), user(QStringLiteral("  Prima riga  \nseconda"))}, QStringLiteral("Prima riga")},
        {{user(QString(70, QLatin1Char('a')))}, QString(60, QLatin1Char('a')) + QStringLiteral("…")},
        {{user(QString()), model(QStringLiteral("Risposta"))}, QString()},
        {{model(QStringLiteral("Solo il coach"))}, QStringLiteral("Solo il coach")},
        {{}, QString()},
    };
    for (const Case& tc : cases) EXPECT_EQ(coach_store::titleOf(tc.messages), tc.title);
}

TEST_F(CoachChatTest, AnOldPlainListIsRestoredWithoutThreadAndAnotherUsersCopyIsIgnored) {
    // Written straight into the store: a bare list without uid or thread id. It takes effect only
    // after a restart, because the copy is read when a notifier restores itself.
    session->prefs->setString(CoachChatNotifier::storageKey(kTrainerId),
                              QStringLiteral(R"([{"role":"user","text":"vecchia domanda"},{"role":"model","text":"vecchia risposta"}])"));
    restart();
    EXPECT_EQ(coach().state().messages.size(), 2);
    EXPECT_FALSE(coach().threadId());
    ask(QStringLiteral("E ora?"));
    // The restored list gets its thread id with the first new question, not during the restore.
    ASSERT_TRUE(coach().threadId());
    EXPECT_TRUE(coach().threadId()->contains(QLatin1Char('-')));

    // The key is the trainer's own, but the uid inside decides: a copy naming somebody else is not
    // shown.
    session->prefs->setString(CoachChatNotifier::storageKey(kTrainerId),
                              QStringLiteral(R"({"uid":"someone-else","msgs":[{"role":"user","text":"non mia"}]})"));
    restart();
    EXPECT_TRUE(coach().state().messages.isEmpty());
}

TEST_F(CoachChatTest, ADeviceArchiveIsUploadedOnceAndRemovedOnlyAfterEveryThread) {
    const QString key = CoachChatNotifier::archiveKey(kTrainerId);
    // The second entry has neither id nor messages and must not hold back the removal of the
    // archive. The third has no title and is uploaded under a default one.
    session->prefs->setString(key, QStringLiteral(R"({"uid":")") + kTrainerId + QStringLiteral(R"(","threads":[
        {"id":"old-1","title":"Vecchia A","msgs":[{"role":"user","text":"a"}]},
        {"id":"","msgs":[]},
        {"id":"old-2","msgs":[{"role":"user","text":"b"}]}]})"));
    // old-1 goes through and old-2 fails, which leaves the upload half done at the first start.
    backend.script("PUT", "/api/coach/chats/old-2", fake::Reply::detail(503, QStringLiteral("giù")), 1);
    restart();
    // Called for its wait: the upload belongs to the restore, so the checks below hold only once
    // that has ended.
    coach();
    EXPECT_TRUE(session->prefs->contains(key)) << "a failed upload keeps the archive";
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), QStringLiteral("/api/coach/chats/old-1")), 1);

    restart();
    const CoachChatState s = coach().state();
    EXPECT_FALSE(session->prefs->contains(key));
    // No record is kept of single threads that got through, so the second start sends old-1 again:
    // one upload from each start.
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), QStringLiteral("/api/coach/chats/old-1")), 2) << "uploaded again in full";
    const auto bodyOld2 = backend.requests(QStringLiteral("PUT"), QStringLiteral("/api/coach/chats/old-2")).last().jsonObject();
    EXPECT_EQ(bodyOld2.value("title").toString(), QStringLiteral("Conversazione"));
    QStringList ids;
    for (const QJsonObject& t : s.archive) ids << t.value("id").toString();
    EXPECT_TRUE(ids.contains(QStringLiteral("old-1")) && ids.contains(QStringLiteral("old-2"))) << ids.join(',').toStdString();

    restart();
    coach();
    // The count stays at 2 on the third start because the archive key is gone and nothing is left
    // to upload.
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), QStringLiteral("/api/coach/chats/old-1")), 2) << "once";
}

TEST_F(CoachChatTest, AnotherAccountNeverSeesThisHistory) {
    ask(QStringLiteral("Chi dei miei clienti non si allena da 10 giorni?"));
    // The server thread is saved in the background; signing out before it arrives would leave the
    // trainer without a thread to keep from the client.
    ASSERT_TRUE(waitUntil([&] { return !backend.gym().coach().threadsOf(kTrainerId).isEmpty(); }));
    // Holding the pointer keeps this notifier alive past the sign-out, so that it can be used
    // below as one that is out of date.
    const std::shared_ptr<CoachChatNotifier> trainerCoach = c().read(coachChatProvider);

    run(session->notifier().logout());
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    const std::shared_ptr<CoachChatNotifier> clientCoach = c().read(coachChatProvider);
    EXPECT_NE(clientCoach, trainerCoach) << "a new user gets a notifier of their own";
    EXPECT_TRUE(coach().state().messages.isEmpty());
    EXPECT_TRUE(coach().state().archive.isEmpty());

    // An answer the old notifier receives after the switch writes nowhere.
    run(trainerCoach->send(QStringLiteral("in ritardo"), std::nullopt, QStringLiteral("image/jpeg")));
    const QString clientId = clientCoach->uid();
    // Checked under the new user's key, where a notifier using the current account instead of its
    // own would have written.
    EXPECT_FALSE(session->prefs->contains(CoachChatNotifier::storageKey(clientId)));
    const QJsonObject trainerCopy = QJsonDocument::fromJson(stored().toUtf8()).object();
    // The two messages are the question and reply from before the sign-out; the late exchange
    // would have made them four.
    EXPECT_EQ(trainerCopy.value("msgs").toArray().size(), 2) << "the trainer's copy is not rewritten after sign-out";
}

TEST_F(CoachChatTest, NewChatArchivesTheThreadWhichReopensAndDeletes) {
    ask(QStringLiteral("Come sta andando Dalvo con i carichi?"));
    const QString first = *coach().threadId();
    // The result tells whether the current thread was saved. The conversation is emptied only
    // after that, so a failed save can't lose it.
    ASSERT_TRUE(run(coach().startNewChat()));
    EXPECT_TRUE(coach().state().messages.isEmpty());
    EXPECT_FALSE(coach().threadId());
    EXPECT_FALSE(session->prefs->contains(CoachChatNotifier::storageKey(kTrainerId))) << "an empty chat removes the copy";
    ASSERT_FALSE(coach().state().archive.isEmpty());
    EXPECT_EQ(coach().state().archive.first().value("id").toString(), first);
    EXPECT_EQ(coach().state().archive.first().value("title").toString(), QStringLiteral("Come sta andando Dalvo con i carichi?"));

    ask(QStringLiteral("Seconda conversazione"));
    const QString second = *coach().threadId();
    EXPECT_NE(second, first) << "a new conversation writes a thread of its own";
    // Opening a thread swaps the two: the second conversation goes to the archive and the first
    // leaves it, because the open thread is not listed.
    ASSERT_TRUE(run(coach().openArchivedChat(first)));
    EXPECT_EQ(*coach().threadId(), first);
    EXPECT_EQ(coach().state().messages.first().text, QStringLiteral("Come sta andando Dalvo con i carichi?"));
    QStringList listed;
    for (const QJsonObject& t : coach().state().archive) listed << t.value("id").toString();
    EXPECT_TRUE(listed.contains(second));
    EXPECT_FALSE(listed.contains(first));

    run(coach().deleteArchivedChat(second));
    for (const QJsonObject& t : coach().state().archive) EXPECT_NE(t.value("id").toString(), second);

    // A failed save keeps everything; so does a thread the server cannot give.
    backend.script("PUT", QStringLiteral("/api/coach/chats/") + first, fake::Reply::detail(500, QStringLiteral("x")), 1);
    EXPECT_FALSE(run(coach().startNewChat()));
    EXPECT_EQ(*coach().threadId(), first);
    EXPECT_FALSE(coach().state().messages.isEmpty());
    // The open conversation is replaced only once the requested thread has been received, so an
    // unknown id leaves the current one in place.
    EXPECT_FALSE(run(coach().openArchivedChat(QStringLiteral("does-not-exist"))));
    EXPECT_EQ(*coach().threadId(), first);

    // Clearing deletes the thread on the server.
    coach().clear();
    EXPECT_TRUE(coach().state().messages.isEmpty());
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("DELETE"), QStringLiteral("/api/coach/chats/") + first));
    // A recorded request only shows that the deletion arrived, so the thread's absence is waited
    // for separately.
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& t : backend.gym().coach().threadsOf(kTrainerId))
            if (t.id == first) return false;
        return true;
    }));
}
