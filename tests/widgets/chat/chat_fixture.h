#pragma once
// Chat tests over the demo backend: the client (Giulia) signed in with her
// websocket open and the hosted database's inserts fed to her run; the
// trainer (Marco) on a second run of his own when a test needs the other
// side. Conversations are shown in the shown window; time is virtual.

#include "../account_sheets_fixture.h"
#include "providers/websocket_providers.h"
#include "services/websocket_service.h"
#include "support/chat_realtime_feed.h"
#include "support/fake_chat.h"
#include "support/fake_gym.h"
#include "support/fake_hosted_db.h"
#include "widgets/chat/chat_composer.h"
#include "widgets/chat/chat_conversation.h"

#include <QJsonObject>
#include <QTest>
#include <QVBoxLayout>

namespace testsupport {

class ChatTest : public AccountSheetsTest {
protected:
    static inline const QString kGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
    static inline const QString kMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
    static inline const QString kTrainerChat = QStringLiteral("c-11");

    void SetUp() override {
        AccountSheetsTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        goLive(*session, kGiulia, m_feed, m_ws);
    }
    void TearDown() override {
        views.clear();
        window.reset();
        settle();
        m_trainerFeed.reset();
        m_trainerWs.reset();
        if (trainer) trainer.reset();
        m_feed.reset();
        m_ws.reset();
        AccountSheetsTest::TearDown();
    }

    // The trainer on a run of his own, websocket open.
    void signInTrainer() {
        trainer = std::make_unique<SessionHarness>(backend, &clock);
        trainer->settled();
        ASSERT_TRUE(trainer->signIn(QStringLiteral("demo.trainer")));
        goLive(*trainer, kMarco, m_trainerFeed, m_trainerWs);
    }

    static QJsonObject trainerChatMap() {
        return {{"id", kTrainerChat}, {"other_user_id", kMarco}, {"other_user_name", "Marco Bianchi"}};
    }
    static QJsonObject clientChatMap() {
        return {{"id", kTrainerChat}, {"other_user_id", kGiulia}, {"other_user_name", "Giulia Rossi"}};
    }

    // A conversation of a run in the window (the client's by default), after its first server answer.
    ChatConversationView* open(const QJsonObject& conversation, SessionHarness* run = nullptr) {
        SessionHarness& r = run ? *run : *session;
        auto* view = new ChatConversationView(r.container(), conversation, false, window.get());
        view->setGeometry(int(views.size()) * 500, 0, 500, 700);
        view->show();
        views.append(view);
        EXPECT_TRUE(waitUntil([&] { return view->loadedOnce(); })) << "the first refresh never ended";
        settle();
        return view;
    }
    void close(ChatConversationView* view) {
        views.removeAll(view);
        delete view;
        settle();
    }

    // Writes a text into the composer and presses Enter, as a person does.
    static void typeAndSend(ChatConversationView* view, const QString& text) {
        ChatComposerField* field = view->composer()->field();
        field->setFocus();
        field->insertPlainText(text);  // (key clicks know ASCII only)
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The rows of a view whose content is `text`.
    static QList<QJsonObject> rowsWith(const ChatConversationView* view, const QString& text) {
        QList<QJsonObject> out;
        for (const QJsonObject& m : view->messages())
            if (m.value(QLatin1String("content")).toString() == text) out.append(m);
        return out;
    }

    // Moves virtual time in steps, the program quiet before each (no reply
    // on its way is overtaken by its own time-out, however slow the machine).
    void advance(qint64 ms, qint64 step = 100) { ASSERT_TRUE(testsupport::advanceQuietly(clock, ms, step)); }
    int requestsTo(const QString& method, const QString& path) const { return backend.count(method, path); }

    std::unique_ptr<SessionHarness> trainer;
    QList<QPointer<ChatConversationView>> views;

private:
    void goLive(SessionHarness& run, const QString& userId, std::shared_ptr<void>& feed,
                std::shared_ptr<WebSocketService>& ws) {
        ws = run.container().read(websocketServiceProvider);
        ASSERT_TRUE(waitUntil([&] { return ws->isOpen(); })) << "the websocket never opened";
        ASSERT_TRUE(waitUntil([&] { return run.hostedDb->fakeClient() != nullptr; })) << "no hosted database";
        feed = feedChatInserts(backend.gym().chat(), *run.hostedDb, userId);
    }

    std::shared_ptr<void> m_feed, m_trainerFeed;
    std::shared_ptr<WebSocketService> m_ws, m_trainerWs;
};

}  // namespace testsupport
