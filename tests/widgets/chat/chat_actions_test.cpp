// What a message's action menu does, with the client and her trainer each on
// a run of their own: reactions shown at once, reaching the other side and
// taken back when refused; replies and copying; deleting for everyone (the
// tombstone on both sides, the message put back when refused) and for this
// device only; forwarding to three chats with one toast, and a forward made
// offline waiting in the chat it goes to; sharing a plain text; polls voted
// on with the counts at once, the other side following and a refused vote
// taken back and said; and the cards the attach menu sends.

#include "chat_media_fixture.h"

#include "icons/icon_library.h"
#include "models/chat_share_content.h"
#include "providers/chat_memory.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "services/chat_media_saver.h"
#include "services/local_db.h"
#include "services/sync_queue.h"
#include "support/fake_connectivity.h"
#include "widgets/app_dialogs.h"
#include "widgets/chat/chat_attach_sheets.h"
#include "widgets/chat/chat_forward_picker.h"
#include "widgets/chat/chat_message_menu.h"
#include "widgets/chat_parts.h"
#include "widgets/chat/chat_poll_bubble.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QGuiApplication>
#include <QJsonArray>

using testsupport::waitUntil;

namespace {

// Drives the conversation view through its menu and its own calls, and compares the rows it lists
// with the requests and messages the fake backend recorded. Where the other side matters, the
// trainer is signed in on a container of his own and a second view is opened there. Flows that
// wait for a person or a reply are started into a Pending and followed by its done flag. Held
// answers make the state before the reply visible, and scripts make chosen requests fail. After an
// offline part the scripts are cleared before the connection returns, so that queued sends meet
// the backend's own answers.
const QString kActionsSend = QStringLiteral("/api/messages/send");

// A message's reactions as "emoji count mine" entries, in order.
QStringList reactionsIn(const ChatConversationView* view, const QString& id) {
    // An id the view does not list gives an empty list, just as a message without reactions does.
    // by_me comes from the row of the side that is asked, so one and the same reaction reads "👍 1
    // mine" for her and "👍 1" for him.
    QStringList out;
    for (const QJsonObject& m : view->messages())
        if (chat_thread::idOf(m) == id)
            for (const QJsonValue& r : m.value(QLatin1String("reactions")).toArray())
                out << r.toObject().value("emoji").toString() + QLatin1Char(' ') +
                           QString::number(r.toObject().value("count").toInt()) +
                           (r.toObject().value("by_me").toBool() ? QStringLiteral(" mine") : QString());
    return out;
}

// Gives a copy of the row as it stands now, so tests call it again after every change instead of
// keeping the result. An empty object means that the view does not list the id.
QJsonObject rowWithId(const ChatConversationView* view, const QString& id) {
    for (const QJsonObject& m : view->messages())
        if (chat_thread::idOf(m) == id) return m;
    return {};
}

// My choices in a poll row ("votes"[me]) as a list of option ids.
QList<qint64> myVotes(const QJsonObject& message, const QString& me) {
    // The entry may be one number or an array of numbers: 2 gives {2} and [2, 0] gives {2, 0}.
    // toArray() of anything but an array is empty, so a single number is not added twice and a
    // person who has not voted gives an empty list. The order of the array is kept, and the
    // comparisons in the tests depend on it.
    const QJsonValue v = message.value("poll").toObject().value("votes").toObject().value(me);
    QList<qint64> out;
    if (v.isDouble()) out << qint64(v.toDouble());
    for (const QJsonValue& e : v.toArray()) out << qint64(e.toDouble());
    return out;
}

class ChatActionsTest : public testsupport::ChatTest {
protected:
    // The flow is started and not waited for, because it ends only after a row is chosen or the
    // menu is dismissed. The result stays null when no menu appears in time, so callers assert it
    // before they use it.
    MessageActionMenu* openMenu(ChatConversationView* view, const QJsonObject& message, bool isMe) {
        menuRun.reset();
        testsupport::start(view->showMessageActions(message, isMe), menuRun);
        MessageActionMenu* menu = nullptr;
        waitUntil([&] { return (menu = shown<MessageActionMenu>(QStringLiteral("chatMessageMenu"))) != nullptr; });
        return menu;
    }
    // The own text, sent and stored by the backend.
    QJsonObject sendAndStore(ChatConversationView* view, const QString& text) {
        typeAndSend(view, text);
        QJsonObject stored;
        // The row first appears under a pending id, and the later steps need the stored one.
        // Exactly one row must carry the text, so a pending copy left beside the stored row keeps
        // the wait going, and the text must not be in the chat already. The check is an EXPECT
        // because ASSERT cannot be used in a function that returns a value; on a timeout the
        // result is an empty object.
        EXPECT_TRUE(waitUntil([&] {
            const auto rows = rowsWith(view, text);
            if (rows.size() != 1 || chat_thread::isPendingId(chat_thread::idOf(rows.first()))) return false;
            stored = rows.first();
            return true;
        }));
        settle();
        return stored;
    }
    // The dialog appears some time after the flow was started, hence the wait before the press. A
    // failed ASSERT leaves this helper but not the test that called it.
    void answerDialog(bool confirm) {
        const QString name = confirm ? QStringLiteral("appDialogConfirm") : QStringLiteral("appDialogCancel");
        ASSERT_TRUE(waitShown<KitPressable>(name));
        press(name);
    }
    // Belongs to the menu opened last, and openMenu() resets it. The chosen action is part of the
    // same run, so done means that the copy, forward or save has ended too, not just that the menu
    // closed.
    testsupport::Pending<std::monostate> menuRun;
};

TEST_F(ChatActionsTest, AReactionShowsAtOnceReachesTheTrainerAndARefusedOneIsTakenBack) {
    signInTrainer();
    ChatConversationView* giulia = open(trainerChatMap());
    ChatConversationView* marco = open(clientChatMap(), trainer.get());
    // value(0) on an empty list gives an empty object instead of failing, so a missing demo
    // message is caught by the check of the id below.
    const QJsonObject his = rowsWith(giulia, QStringLiteral("Ottimo lavoro oggi, domani scarico!")).value(0);
    const QString id = chat_thread::idOf(his);
    ASSERT_FALSE(id.isEmpty());
    const QString react = QStringLiteral("/api/messages/") + id + QStringLiteral("/react");

    MessageActionMenu* menu = openMenu(giulia, his, false);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->rowLabels(), (QStringList{"Rispondi", "Copia", "Inoltra", "Condividi", "Elimina per me"}))
        << "his message: no deleting for everyone";
    EXPECT_TRUE(menu->currentReaction().isEmpty());
    // The answer is held, not the request: the backend receives the reaction while the view has no
    // reply yet. What the view shows in between is therefore its own doing.
    backend.setAnswersHeld(true, react);
    menu->choose(QStringLiteral("react:👍"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(react) == 1; }));
    EXPECT_EQ(reactionsIn(giulia, id), QStringList{"👍 1 mine"}) << "shown before the backend answers";
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), react).last().jsonObject(), (QJsonObject{{"emoji", "👍"}}));
    // Holding is switched off before the held answer is let out, so that the requests to this path
    // later in the test are answered straight away.
    backend.setAnswersHeld(false, react);
    backend.releaseHeld(react);
    ASSERT_TRUE(waitUntil([&] { return reactionsIn(marco, id) == QStringList{"👍 1"}; })) << "his side, not his own";
    EXPECT_EQ(reactionsIn(giulia, id), QStringList{"👍 1 mine"});
    ASSERT_TRUE(waitUntil([&] { return menuRun.done; }));

    // The own reaction again withdraws it, here and there.
    testsupport::run(giulia->handleReact(rowWithId(giulia, id), QStringLiteral("👍")));
    // Withdrawing is one more POST to the same path, told apart by the emoji it carries, and not a
    // DELETE.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), react).last().jsonObject(), (QJsonObject{{"emoji", ""}}));
    EXPECT_TRUE(reactionsIn(giulia, id).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return reactionsIn(marco, id).isEmpty(); }));

    // He reacts too; her heart is refused: his reaction stays, hers goes back.
    testsupport::run(marco->handleReact(rowWithId(marco, id), QStringLiteral("🔥")));
    ASSERT_TRUE(waitUntil([&] { return reactionsIn(giulia, id) == QStringList{"🔥 1"}; }));
    backend.script(QStringLiteral("POST"), react, fake::Reply::detail(500, QStringLiteral("busy")), 1);
    testsupport::run(giulia->handleReact(rowWithId(giulia, id), QStringLiteral("❤️")));
    EXPECT_TRUE(waitToast(QStringLiteral("Impossibile reagire")));
    EXPECT_EQ(reactionsIn(giulia, id), QStringList{"🔥 1"});
    // A row the backend has not stored yet takes no reaction.
    testsupport::run(giulia->handleReact(QJsonObject{{"id", "pending-1"}, {"content", "x"}}, QStringLiteral("👍")));
    // Gives a request sent by mistake the time to be recorded before the count of 0 is read.
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/api/messages/pending-1/react")), 0);
}

TEST_F(ChatActionsTest, TheMenuRepliesCopiesAndOpensForNothingDeleted) {
    ChatConversationView* view = open(trainerChatMap());
    const QJsonObject his = rowsWith(view, QStringLiteral("Per la dieta scrivi a Francesca, ti passo il suo contatto")).value(0);
    ASSERT_FALSE(his.isEmpty());
    // Copy: the text as stored, and a notice.
    MessageActionMenu* menu = openMenu(view, his, false);
    ASSERT_NE(menu, nullptr);
    menu->choose(QStringLiteral("copy"));
    ASSERT_TRUE(waitUntil([&] { return menuRun.done; }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), his.value("content").toString());
    EXPECT_TRUE(waitToast(QStringLiteral("Copiato")));
    // Reply: the quote above the composer, and the answer carries it.
    menu = openMenu(view, his, false);
    ASSERT_NE(menu, nullptr);
    menu->choose(QStringLiteral("reply"));
    ASSERT_TRUE(waitUntil([&] { return menuRun.done; }));
    ASSERT_TRUE(view->replyingTo().has_value());
    EXPECT_EQ(chat_thread::idOf(*view->replyingTo()), chat_thread::idOf(his));
    EXPECT_EQ(view->replyingTo()->value("content").toString(), his.value("content").toString());
    const QJsonObject answer = sendAndStore(view, QStringLiteral("Grazie, le scrivo oggi"));
    // Going through QVariant makes the comparison hold whether the id travels as a number or as a
    // string: 42 and "42" both become "42".
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kActionsSend).last().jsonObject().value("reply_to_message_id").toVariant().toString(),
              chat_thread::idOf(his));
    EXPECT_FALSE(view->replyingTo().has_value()) << "the quote goes with the send";
    EXPECT_FALSE(answer.value("reply_to").isNull());
    // Her own message: deleting for everyone is offered, as the last, dangerous row.
    menu = openMenu(view, answer, true);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->rowKeys().last(), QStringLiteral("delete_all"));
    menu->dismiss();
    ASSERT_TRUE(waitUntil([&] { return menuRun.done; }));
    // A secondary click on a bubble opens the same menu, beside the bubble.
    settle();
    QWidget* box = nullptr;
    // The loop does not stop at the first hit, so the last visible bubble is used. Hidden ones are
    // skipped because the position of the bubble in the window is compared below.
    for (QWidget* w : view->findChildren<QWidget*>(QStringLiteral("chatBubbleBox")))
        if (w->isVisible()) box = w;
    ASSERT_NE(box, nullptr);
    // The event carries the point twice, in the bubble's own coordinates and on the screen, and
    // both must name the same spot for the menu to be placed by it.
    QContextMenuEvent secondary(QContextMenuEvent::Mouse, QPoint(6, 6), box->mapToGlobal(QPoint(6, 6)));
    QApplication::sendEvent(box, &secondary);
    ASSERT_TRUE(waitShown<MessageActionMenu>(QStringLiteral("chatMessageMenu")));
    menu = shown<MessageActionMenu>(QStringLiteral("chatMessageMenu"));
    // The bubble and the menu's column are both mapped into the window, so that their heights can
    // be compared in one coordinate system.
    const QRect boxInWindow(box->mapTo(window.get(), QPoint(0, 0)), box->size());
    EXPECT_LT(menu->column()->mapTo(window.get(), QPoint(0, 0)).y(), boxInWindow.top()) << "the reaction bar above the bubble";
    menu->dismiss();
    ASSERT_TRUE(waitUntil([&] { return shown<MessageActionMenu>(QStringLiteral("chatMessageMenu")) == nullptr; }));
    // Every action of any menu has its icon in the icon set.
    for (const char* key : {"reply", "copy", "save_photo", "save_video", "save_sticker", "gif_star", "gif_unstar", "forward", "share",
                            "delete_me", "delete_all"}) {
        // The keys are written out by hand, so a new menu action has to be added to the list above
        // to be covered here.
        const MessageMenuRow row = messageMenuRowFor(QString::fromLatin1(key));
        EXPECT_FALSE(row.label.isEmpty()) << key;
        EXPECT_TRUE(IconLibrary::setIconExists(row.icon)) << key << " " << row.icon.toStdString();
    }
    // A deleted message opens no menu.
    QJsonObject gone = answer;
    // Only this copy is marked as deleted, while the row in the view is still intact. The view
    // therefore has to judge by the row it is handed. run() also waits for the flow to end, which
    // a menu left open would prevent.
    gone.insert("deleted_at", "2026-12-19T08:00:00Z");
    testsupport::run(view->showMessageActions(gone, true));
    settle();
    EXPECT_EQ(shown<MessageActionMenu>(QStringLiteral("chatMessageMenu")), nullptr);
}

TEST_F(ChatActionsTest, DeletingForEveryoneLeavesATombstoneOnBothSidesAndARefusalPutsItBack) {
    signInTrainer();
    ChatConversationView* giulia = open(trainerChatMap());
    ChatConversationView* marco = open(clientChatMap(), trainer.get());
    const QJsonObject mine = sendAndStore(giulia, QStringLiteral("Scusa, messaggio sbagliato"));
    const QString id = chat_thread::idOf(mine);
    const QString path = QStringLiteral("/api/messages/") + id;
    // He must hold the message before it is deleted, or there would be no copy on his side to turn
    // into a tombstone later.
    ASSERT_TRUE(waitUntil([&] { return !rowWithId(marco, id).isEmpty(); }));

    // Cancelled: untouched, nothing asked of the backend.
    testsupport::Pending<std::monostate> flow;
    testsupport::start(giulia->confirmAndDelete(mine), flow);
    answerDialog(false);
    ASSERT_TRUE(waitUntil([&] { return flow.done; }));
    EXPECT_EQ(rowWithId(giulia, id).value("content").toString(), mine.value("content").toString());
    EXPECT_EQ(requestsTo(QStringLiteral("DELETE"), path), 0);

    // Refused: the message comes back as it was, where it was.
    const qsizetype at = chat_thread::indexOfId(giulia->messages(), id);
    settle();
    // Taken after things have settled, so that a late update of the row is part of the picture and
    // is not mistaken for a bad restore.
    const QJsonObject before = rowWithId(giulia, id);
    // The refusal is scripted and its answer is held as well. That leaves a moment in which the
    // tombstone can be seen before the 500 arrives and the message is put back.
    backend.setAnswersHeld(true, path);
    backend.script(QStringLiteral("DELETE"), path, fake::Reply::detail(500, QStringLiteral("busy")), 1);
    flow.reset();
    testsupport::start(giulia->confirmAndDelete(mine), flow);
    answerDialog(true);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
    EXPECT_FALSE(rowWithId(giulia, id).value("deleted_at").isNull()) << "the tombstone at once";
    EXPECT_TRUE(rowWithId(giulia, id).value("content").toString().isEmpty());
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(waitUntil([&] { return flow.done; }));
    EXPECT_TRUE(waitToast(QStringLiteral("Impossibile eliminare")));
    EXPECT_EQ(chat_thread::indexOfId(giulia->messages(), id), at);
    // deleted_at is compared with the earlier row and not with null, because an absent field and a
    // null one are different values in Qt's JSON. The restore has to bring back whichever of the
    // two was there.
    for (const char* key : {"content", "media_type", "file_url", "reply_to", "deleted_at"})
        EXPECT_EQ(rowWithId(giulia, id).value(QLatin1String(key)), before.value(QLatin1String(key))) << key;

    // Confirmed: a tombstone here, and "message_deleted" turns his copy into one.
    flow.reset();
    testsupport::start(giulia->confirmAndDelete(mine), flow);
    answerDialog(true);
    ASSERT_TRUE(waitUntil([&] { return flow.done; }));
    // The refused DELETE and this one. The cancelled dialog sent none.
    EXPECT_EQ(requestsTo(QStringLiteral("DELETE"), path), 2);
    ASSERT_TRUE(waitUntil([&] {
        // An absent field is undefined, and isNull() is false for it. Without the first check a
        // row that has no deleted_at at all would already count as deleted.
        const QJsonValue d = rowWithId(marco, id).value("deleted_at");
        return !d.isUndefined() && !d.isNull();
    }));
    EXPECT_TRUE(rowWithId(marco, id).value("content").toString().isEmpty());
    EXPECT_FALSE(rowWithId(giulia, id).value("deleted_at").isNull());

    // A row the backend never stored (sent while offline) goes at once, without asking.
    session->connectivity->setOnline(false);
    // The connectivity is what the program is told, and the dropped reply is what the network
    // does. With both in place a send that is tried in spite of the offline state fails too, and
    // the row stays pending.
    backend.script(QStringLiteral("POST"), kActionsSend, fake::Reply::dropped());
    typeAndSend(giulia, QStringLiteral("Questo non parte"));
    ASSERT_TRUE(waitUntil([&] {
        const QJsonObject row = rowsWith(giulia, QStringLiteral("Questo non parte")).value(0);
        // While the row is not listed yet, value(0) is an empty object whose "_queued" is
        // undefined. That is not equal to true, so the wait simply goes on.
        return row.value("_queued") == QJsonValue(true);
    }));
    const QJsonObject pending = rowsWith(giulia, QStringLiteral("Questo non parte")).value(0);
    ASSERT_TRUE(chat_thread::isPendingId(chat_thread::idOf(pending))) << chat_thread::idOf(pending).toStdString();
    // The length of the whole request log serves as a mark: mid() then gives the requests made
    // from here on, and a DELETE among them counts whatever its path is.
    const int deletes = int(backend.requests().size());
    testsupport::run(giulia->confirmAndDelete(pending));
    // At once, or (when its send was on the wire at that moment) as soon as that send failed.
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return rowsWith(giulia, QStringLiteral("Questo non parte")).isEmpty(); }));
    EXPECT_EQ(shown<KitPressable>(QStringLiteral("appDialogConfirm")), nullptr);
    int asked = 0;
    for (const fake::RecordedRequest& r : backend.requests().mid(deletes)) asked += r.method == QStringLiteral("DELETE") ? 1 : 0;
    EXPECT_EQ(asked, 0);
    backend.clearScripts();
}

TEST_F(ChatActionsTest, DeletingForMeHidesTheMessageOnThisDeviceOnly) {
    signInTrainer();
    ChatConversationView* giulia = open(trainerChatMap());
    const QJsonObject his = rowsWith(giulia, QStringLiteral("Ottimo lavoro oggi, domani scarico!")).value(0);
    const QString id = chat_thread::idOf(his);
    MessageActionMenu* menu = openMenu(giulia, his, false);
    ASSERT_NE(menu, nullptr);
    menu->choose(QStringLiteral("delete_me"));
    ASSERT_TRUE(waitUntil([&] { return menuRun.done; }));
    EXPECT_TRUE(rowWithId(giulia, id).isEmpty());
    EXPECT_EQ(requestsTo(QStringLiteral("DELETE"), QStringLiteral("/api/messages/") + id), 0) << "the backend keeps it";
    settle();
    // Opened again (and refreshed from the backend): still hidden here.
    close(giulia);
    giulia = open(trainerChatMap());
    // The extra 200 ms take the clock past the refresh interval. The backend still lists the
    // message, so the hiding has to survive that load and not just the reopening.
    advance(ChatConversationView::kRefreshMs + 200);
    EXPECT_TRUE(rowWithId(giulia, id).isEmpty());
    // He still has it.
    ChatConversationView* marco = open(clientChatMap(), trainer.get());
    EXPECT_FALSE(rowWithId(marco, id).isEmpty());
}

TEST_F(ChatActionsTest, DeletingAMessageStillQueuedOfflineTakesItOutOfTheQueue) {
    ChatConversationView* view = open(trainerChatMap());
    std::shared_ptr<SyncQueue> queue = session->container().read(syncQueueProvider);
    LocalDb* db = session->container().read(localDbProvider);
    ASSERT_TRUE(queue && db);
    // For a message that has not left the device both ways of deleting must come to the same: the
    // row, the queue entry and the stored copy all go.
    const struct {
        const char* key;
        QString text;
    } cases[] = {
        {"delete_all", QStringLiteral("Scusa, ho sbagliato chat")},
        {"delete_me", QStringLiteral("Anche questo non doveva partire")},
    };
    session->connectivity->setOnline(false);
    backend.script(QStringLiteral("POST"), kActionsSend, fake::Reply::dropped());
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.key);
        typeAndSend(view, cs.text);
        ASSERT_TRUE(waitUntil([&] {
            const auto r = rowsWith(view, cs.text);
            return r.size() == 1 && r.first().value(QLatin1String("_queued")) == QJsonValue(true);
        }));
        // The count is 1 in the second round too, which holds only if the first round's deletion
        // really emptied the queue.
        ASSERT_EQ(queue->pendingCount(), 1);
        // Waiting in the queue: its last try failed and no send of it is on the wire.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !queue->isDraining(); }));
        const QString pendingId = chat_thread::idOf(rowsWith(view, cs.text).first());
        ASSERT_TRUE(chat_thread::isPendingId(pendingId)) << pendingId.toStdString();
        testsupport::run(view->runMessageAction(rowsWith(view, cs.text).first(), QString::fromLatin1(cs.key)));
        EXPECT_TRUE(rowsWith(view, cs.text).isEmpty());
        EXPECT_EQ(queue->pendingCount(), 0) << "out of the queue";
        settle();
        bool stored = false;
        // The store is looked at as well as the view, because a copy left there could come back
        // when the chat is opened again.
        for (const QJsonObject& m : db->getMessages(kTrainerChat)) stored = stored || chat_thread::idOf(m) == pendingId;
        EXPECT_FALSE(stored) << "out of the local store";
    }
    // Opened again and back online: nothing returns, nothing is delivered.
    close(view);
    view = open(trainerChatMap());
    // The scripts go first and the connection comes back after them. A send left behind in the
    // queue could now get through, and the checks below would find it on the backend.
    backend.clearScripts();
    session->connectivity->setOnline(true);
    advance(ChatConversationView::kRefreshMs + 200, 200);
    for (const auto& cs : cases) {
        EXPECT_TRUE(rowsWith(view, cs.text).isEmpty()) << cs.key;
        for (const QJsonObject& m : backend.gym().chat().messages(kTrainerChat, kGiulia))
            EXPECT_NE(m.value("content").toString(), cs.text) << cs.key;
    }
}

TEST_F(ChatActionsTest, AForwardToThreeChatsGoesOneAfterTheOtherWithOneToast) {
    ChatConversationView* view = open(trainerChatMap());
    QJsonObject photo;
    // No break, so the last photo in the list is the one that gets forwarded.
    for (const QJsonObject& m : view->messages())
        if (m.value("media_type").toString() == QStringLiteral("image")) photo = m;
    ASSERT_FALSE(photo.isEmpty());
    MessageActionMenu* menu = openMenu(view, photo, true);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->rowLabels().contains(QStringLiteral("Salva foto")));
    menu->choose(QStringLiteral("forward"));
    ForwardPickerSheet* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        picker = shown<ForwardPickerSheet>(QStringLiteral("forwardPicker"));
        // The sheet is on show before its chats have been loaded, so waiting for the sheet alone
        // would be too early to pick any.
        return picker && !picker->isLoading();
    }));
    // Francesca, Sara and the Saturday run.
    picker->toggle(QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03"));
    picker->toggle(QStringLiteral("g1-m1"));
    // People are picked by their user id and a group by its conversation id behind "g:". The
    // prefix stays in the picker: the request is expected to carry plain "grp-3".
    picker->toggle(QStringLiteral("g:grp-3"));
    const int before = requestsTo(QStringLiteral("POST"), kActionsSend);
    picker->send();
    ASSERT_TRUE(waitUntil([&] { return menuRun.done; }));
    EXPECT_TRUE(waitToast(QStringLiteral("Inoltrato a 3 chat")));
    const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), kActionsSend).mid(before);
    ASSERT_EQ(sent.size(), 3);
    QStringList order;
    for (const fake::RecordedRequest& r : sent) {
        const QJsonObject body = r.jsonObject();
        // A group is addressed by conversation_id and a person by receiver_id, so this list mixes
        // the two kinds of id.
        order << (body.contains("conversation_id") ? body.value("conversation_id").toString() : body.value("receiver_id").toString());
        EXPECT_EQ(body.value("forwarded"), QJsonValue(true));
        EXPECT_EQ(body.value("media_type").toString(), QStringLiteral("image"));
        EXPECT_EQ(body.value("file_url"), photo.value("file_url"));
        EXPECT_EQ(body.value("content"), photo.value("content")) << "the caption goes with the photo";
    }
    // Compared as a set, since the order of the chats is not what matters here. Together with the
    // count of 3 it shows that each chat was sent the photo exactly once.
    EXPECT_EQ(QSet<QString>(order.begin(), order.end()),
              (QSet<QString>{"b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03", "g1-m1", "grp-3"}));
    const QList<QJsonObject> atSara = backend.gym().chat().messages(QStringLiteral("c-13"), kGiulia);
    EXPECT_EQ(atSara.last().value("is_forwarded"), QJsonValue(true));

    // One of three refused: the partial toast; the other two get the photo a second time.
    const int saraHas = int(backend.gym().chat().messages(QStringLiteral("c-13"), kGiulia).size());
    // The same three chats, now given directly and by conversation id. The single refusal scripted
    // below falls on the first send to arrive. Sara's chat, c-13, is second in the list and must
    // still get its copy, so one failure may not end the round.
    const QJsonArray targets{QJsonObject{{"id", "c-12"}, {"other_user_id", "b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03"}},
                             QJsonObject{{"id", "c-13"}, {"other_user_id", "g1-m1"}},
                             QJsonObject{{"id", "grp-3"}, {"is_group", true}}};
    backend.script(QStringLiteral("POST"), kActionsSend, fake::Reply::detail(422, QStringLiteral("Destinatario non valido")), 1);
    testsupport::run(view->forwardTo(photo, targets));
    EXPECT_TRUE(waitToast(QStringLiteral("Inoltrato a 2 chat, 1 non inviato"))) << toastText().toStdString();
    EXPECT_EQ(int(backend.gym().chat().messages(QStringLiteral("c-13"), kGiulia).size()), saraHas + 1)
        << "a new forward, not taken for a repeat of the first";
    // Every one refused, without a 400 among them.
    backend.script(QStringLiteral("POST"), kActionsSend, fake::Reply::detail(422, QStringLiteral("Destinatario non valido")), 3);
    testsupport::run(view->forwardTo(photo, targets));
    EXPECT_TRUE(waitToast(QStringLiteral("Inoltro fallito"))) << toastText().toStdString();
    // When nothing got through, the status picks the words: three answers of 422 gave the general
    // failure above, while a 400 says that this message cannot be forwarded.
    backend.script(QStringLiteral("POST"), kActionsSend, fake::Reply::detail(400, QStringLiteral("no")), 1);
    testsupport::run(view->forwardTo(photo, QJsonArray{targets.at(0)}));
    EXPECT_TRUE(waitToast(QStringLiteral("Questo messaggio non può essere inoltrato"))) << toastText().toStdString();
}

TEST_F(ChatActionsTest, AForwardMadeOfflineWaitsInTheChatItGoesToAndLeavesOnce) {
    ChatConversationView* view = open(trainerChatMap());
    QJsonObject photo;
    for (const QJsonObject& m : view->messages())
        if (m.value("media_type").toString() == QStringLiteral("image")) photo = m;
    ASSERT_FALSE(photo.isEmpty());
    // The inbox as this device last loaded it.
    LocalDb* db = session->container().read(localDbProvider);
    ASSERT_NE(db, nullptr);
    std::shared_ptr<ClientService> service = session->container().read(clientServiceProvider);
    // The inner run waits for the list and the outer one for saving it. This has to happen while
    // still online: the forward made offline updates the stored entry of c-13, and the preview
    // checked below is read from there.
    testsupport::run(db->saveConversations(testsupport::run(service->getConversations(true))));
    // The counts are taken before going offline. At the end one more in each chat is the proof
    // that nothing was lost and nothing was sent twice.
    const int rows = int(view->messages().size());
    const int saraBefore = int(backend.gym().chat().messages(QStringLiteral("c-13"), kGiulia).size());
    const int hereBefore = int(backend.gym().chat().messages(kTrainerChat, kGiulia).size());
    session->connectivity->setOnline(false);
    backend.script(QStringLiteral("POST"), kActionsSend, fake::Reply::dropped());
    settle();
    // Into this very chat and into Sara's.
    const QJsonArray targets{QJsonObject{{"id", kTrainerChat}, {"other_user_id", kMarco}},
                             QJsonObject{{"id", "c-13"}, {"other_user_id", "g1-m1"}}};
    testsupport::run(view->forwardTo(photo, targets));
    EXPECT_TRUE(waitToast(QStringLiteral("Inoltrato a 2 chat"))) << "queued counts as sent";
    // Two chats were chosen but one row is added: the copy for Sara belongs to her chat and must
    // not appear in this one. It is looked for in the local store further down.
    ASSERT_EQ(int(view->messages().size()), rows + 1);
    const QJsonObject copy = view->messages().last();
    EXPECT_TRUE(chat_thread::idOf(copy).startsWith(QStringLiteral("pending-fwd-")));
    EXPECT_EQ(copy.value("_queued"), QJsonValue(true));
    EXPECT_EQ(copy.value("media_type").toString(), QStringLiteral("image"));
    settle();
    QString preview;
    for (const QJsonObject& c : db->getConversations())
        if (c.value("id").toString() == QStringLiteral("c-13")) preview = c.value("last_message_preview").toString();
    EXPECT_EQ(preview, QStringLiteral("📷 Foto"));
    bool stored = false;
    for (const QJsonObject& m : db->getMessages(QStringLiteral("c-13"))) stored = stored || m.value("_queued") == QJsonValue(true);
    EXPECT_TRUE(stored) << "Sara's chat keeps its queued copy";
    // Back online: each goes once, marked forwarded, and the copy here becomes the server's.
    backend.clearScripts();
    session->connectivity->setOnline(true);
    std::shared_ptr<SyncQueue> queue = session->container().read(syncQueueProvider);
    // This wait moves the test clock on as it goes. On a clock that stands still, work that is due
    // after a delay, such as another try of a queued send, would not come up.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return queue->pendingCount() == 0; }));
    const QList<QJsonObject> atSara = backend.gym().chat().messages(QStringLiteral("c-13"), kGiulia);
    ASSERT_EQ(int(atSara.size()), saraBefore + 1);
    EXPECT_EQ(atSara.last().value("is_forwarded"), QJsonValue(true));
    EXPECT_EQ(atSara.last().value("file_url"), photo.value("file_url"));
    EXPECT_EQ(int(backend.gym().chat().messages(kTrainerChat, kGiulia).size()), hereBefore + 1);
    // Two conditions are needed. One forwarded row rules out that the server's copy is listed
    // beside the queued one, and the check of the last id rules out that the row counted is still
    // the queued one.
    ASSERT_TRUE(waitUntil([&] {
        int forwarded = 0;
        for (const QJsonObject& m : view->messages()) forwarded += m.value("is_forwarded") == QJsonValue(true) ? 1 : 0;
        return forwarded == 1 && !chat_thread::isPendingId(chat_thread::idOf(view->messages().last()));
    })) << "listed once, as the server's copy";
}

TEST_F(ChatActionsTest, SharingAPlainTextSharesItAsWrittenAndSavingAPhotoKeepsEveryCopy) {
    ChatConversationView* view = open(trainerChatMap());
    const QJsonObject his = rowsWith(view, QStringLiteral("Ottimo lavoro oggi, domani scarico!")).value(0);
    testsupport::Pending<std::monostate> share;
    // Started and not waited for, since the flow stays open until something is chosen in the share
    // sheet.
    testsupport::start(view->shareMessage(his), share);
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("shareCopy")));
    EXPECT_TRUE(view->isSharing());
    // A second share while the first runs does nothing.
    testsupport::run(view->shareMessage(his));
    press(QStringLiteral("shareCopy"));
    ASSERT_TRUE(waitUntil([&] { return share.done; }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), his.value("content").toString()) << "no download invitation on a plain text";
    EXPECT_FALSE(view->isSharing());

    // "Salva": into Pictures/"Movara Fit", never over a file already there, the temporary file gone.
    QTemporaryDir pictures;
    // Saved photos go into a temporary directory that is removed together with "pictures". The
    // setting is not tied to the view, which is why it is put back at the end of the test.
    chat_media_saver::setPicturesRootForTesting(pictures.path());
    QStringList temporaries;
    chat_media_saver::setTemporaryFileObserverForTesting([&temporaries](const QString& p) { temporaries << p; });
    QJsonObject photo;
    for (const QJsonObject& m : view->messages())
        if (m.value("media_type").toString() == QStringLiteral("image")) photo = m;
    MessageActionMenu* menu = nullptr;
    // The same photo is saved twice on purpose. The second save has to find a file name of its
    // own, which is why two files are expected afterwards and not one.
    for (int i = 0; i < 2; ++i) {
        menu = openMenu(view, photo, true);
        ASSERT_NE(menu, nullptr);
        menu->choose(QStringLiteral("save_photo"));
        ASSERT_TRUE(waitUntil([&] { return menuRun.done; }));
    }
    // Just the beginning and the end of the toast are fixed. What stands between them depends on
    // where the pictures folder lies.
    EXPECT_TRUE(waitUntil([&] {
        return toastText().startsWith(QStringLiteral("Salvato in ")) && toastText().endsWith(QStringLiteral("Movara Fit"));
    })) << toastText().toStdString();
    QStringList saved = QDir(pictures.filePath(QStringLiteral("Movara Fit"))).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(saved.size(), 2) << saved.join(", ").toStdString();
    for (const QString& name : saved) EXPECT_TRUE(name.startsWith(QStringLiteral("movara_")) && name.endsWith(QStringLiteral(".jpg")));
    ASSERT_EQ(temporaries.size(), 2);
    for (const QString& t : temporaries) EXPECT_FALSE(QFile::exists(t)) << t.toStdString();
    // A download that fails says so and leaves nothing behind.
    testsupport::run(view->saveMediaToGallery(backend.baseUrl() + QStringLiteral("/files/nowhere.jpg"), QStringLiteral("image")));
    EXPECT_TRUE(waitToast(QStringLiteral("Salvataggio fallito")));
    // A third temporary file is reported for the failed download too, so its removal has to be
    // checked as it was for the two that succeeded.
    ASSERT_EQ(temporaries.size(), 3);
    EXPECT_FALSE(QFile::exists(temporaries.last()));
    EXPECT_EQ(QDir(pictures.filePath(QStringLiteral("Movara Fit"))).entryList(QDir::Files).size(), 2);
    // The observer writes to a list that is local to this test, so it has to be gone before the
    // list is.
    chat_media_saver::setTemporaryFileObserverForTesting({});
    chat_media_saver::setPicturesRootForTesting(QString());
}

// --- polls --------------------------------------------------------------------------------

TEST_F(ChatActionsTest, PollVotesCountAtOnceFollowTheOtherSideAndARefusalIsTakenBackAndSaid) {
    signInTrainer();
    ChatConversationView* giulia = open(trainerChatMap());
    ChatConversationView* marco = open(clientChatMap(), trainer.get());
    const QString question = QStringLiteral("Quali giorni per le sessioni extra?");
    // The options are known by their place, counted from 0: Lunedì is 0, Mercoledì 1 and Venerdì
    // 2. The votes below use these numbers. With "multiple" set a tap adds or removes one choice
    // and leaves the others as they are.
    const QJsonObject definition{{"question", question}, {"options", QJsonArray{"Lunedì", "Mercoledì", "Venerdì"}}, {"multiple", true}};
    testsupport::run(giulia->sendCard(question, QStringLiteral("poll"), std::nullopt, definition));
    QString id;
    // The id is read on his side and then looked for in her view. She lists it only once her own
    // pending row has become the stored one, so after this wait both sides speak of the message by
    // the same id.
    ASSERT_TRUE(waitUntil([&] {
        const auto rows = rowsWith(marco, question);
        if (rows.isEmpty()) return false;
        id = chat_thread::idOf(rows.first());
        return !chat_thread::isPendingId(id) && !rowWithId(giulia, id).isEmpty();
    }));
    const QString vote = QStringLiteral("/api/messages/") + id + QStringLiteral("/poll-vote");
    settle();
    // Her bubble offers the vote; a tap on "Venerdì" counts before the answer.
    ChatPollBlock* bubble = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (ChatPollBlock* b : giulia->findChildren<ChatPollBlock*>())
            if (b->poll().question == question) bubble = b;
        return bubble != nullptr;
    }));
    EXPECT_TRUE(bubble->canVote());
    backend.setAnswersHeld(true, vote);
    bubble->tapOption(2);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(vote) == 1; }));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), vote).last().jsonObject(), (QJsonObject{{"option_id", 2}}));
    EXPECT_EQ(myVotes(rowWithId(giulia, id), kGiulia), (QList<qint64>{2}));
    // Monday too, then Friday off again: each tap its own call.
    testsupport::Pending<std::monostate> second, third;
    // The first vote is still unanswered here, so every tap has to build on the choices shown and
    // not on the backend's last word. {2} and a tap on 0 give {2, 0}, and a further tap on 2 takes
    // it out again and leaves {0}.
    testsupport::start(giulia->voteOnPoll(id, 0), second);
    EXPECT_EQ(myVotes(rowWithId(giulia, id), kGiulia), (QList<qint64>{2, 0}));
    testsupport::start(giulia->voteOnPoll(id, 2), third);
    EXPECT_EQ(myVotes(rowWithId(giulia, id), kGiulia), (QList<qint64>{0}));
    // Three taps, three requests: a vote is neither dropped nor merged with another because an
    // earlier one is still waiting.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(vote) == 3; }));
    backend.setAnswersHeld(false, vote);
    backend.releaseHeld(vote);
    ASSERT_TRUE(waitUntil([&] { return second.done && third.done; }));
    EXPECT_EQ(myVotes(rowWithId(giulia, id), kGiulia), (QList<qint64>{0})) << "the backend's poll, the same choices";
    // His side follows by "message_poll_updated"; he votes Wednesday and she sees it.
    ASSERT_TRUE(waitUntil([&] { return myVotes(rowWithId(marco, id), kGiulia) == QList<qint64>{0}; }));
    testsupport::run(marco->voteOnPoll(id, 1));
    ASSERT_TRUE(waitUntil([&] { return myVotes(rowWithId(giulia, id), kMarco) == QList<qint64>{1}; }));
    settle();
    // The bubble may have been built anew when the poll changed, so the earlier pointer is given
    // up and the bubble looked for again.
    bubble = nullptr;
    for (ChatPollBlock* b : giulia->findChildren<ChatPollBlock*>())
        if (b->poll().question == question) bubble = b;
    ASSERT_NE(bubble, nullptr);
    // Giulia with Lunedì and Marco with Mercoledì make two voters. The footer is compared over the
    // six characters of "2 voti", and whatever follows them is left open.
    EXPECT_EQ(bubble->poll().voters, 2);
    EXPECT_EQ(bubble->footerText().left(6), QStringLiteral("2 voti"));

    // Refused, or with no line at all (the reload fails too): taken back and
    // said; a reload brings the backend's poll when it can.
    const QString conversation = QStringLiteral("/api/messages/conversation/") + kTrainerChat;
    const struct {
        const char* name;
        bool reloadFails;
    } refusals[] = {{"refused", false}, {"refused, and the reload fails too", true}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        backend.script(QStringLiteral("POST"), vote, fake::Reply::detail(500, QStringLiteral("busy")), 1);
        // With the reload failing as well, no poll comes from the backend to correct the row. The
        // choices must go from {0, 1} back to {0} by the view's own undoing, or the refused vote
        // would stay on show.
        if (r.reloadFails) backend.script(QStringLiteral("GET"), conversation, fake::Reply::detail(502, QStringLiteral("gateway")), 1);
        const int loads = requestsTo(QStringLiteral("GET"), conversation);
        // Both rounds end with the same words, so the text alone cannot tell a new toast from the
        // previous one. The QPointer turns null if the earlier toast is deleted in the meantime,
        // so no dangling pointer is compared.
        const QPointer<QWidget> earlierToast = currentAppToast();
        testsupport::run(giulia->voteOnPoll(id, 1));
        // One load more per refused vote, also when that load fails: it is not tried a second
        // time.
        EXPECT_EQ(requestsTo(QStringLiteral("GET"), conversation), loads + 1);
        EXPECT_EQ(myVotes(rowWithId(giulia, id), kGiulia), (QList<qint64>{0})) << "the vote is taken back";
        EXPECT_TRUE(waitUntil([&] {
            return currentAppToast() && currentAppToast() != earlierToast.data() && toastText() == QStringLiteral("Voto non registrato. Riprova.");
        }));
        backend.clearScripts();
    }
    // A poll not stored yet takes no vote.
    const int votes = requestsTo(QStringLiteral("POST"), vote);
    testsupport::run(giulia->voteOnPoll(QStringLiteral("pending-7"), 0));
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), vote), votes);
}

TEST_F(ChatActionsTest, ASingleChoicePollChangesAndWithdrawsTheVote) {
    ChatConversationView* run = open({{"id", "grp-3"}, {"is_group", true}, {"other_user_name", "Corsa del sabato"}});
    QJsonObject poll;
    for (const QJsonObject& m : run->messages())
        if (m.value("media_type").toString() == QStringLiteral("poll")) poll = m;
    ASSERT_FALSE(poll.isEmpty());
    const QString id = chat_thread::idOf(poll);
    // Two others have voted in this poll already. Her vote for 0 makes three voters, the change to
    // 2 replaces her choice and leaves them at three, and a second tap on 2 withdraws it, which
    // brings them back to two.
    struct Step {
        qint64 option;
        QList<qint64> mine;
        int voters;
    } steps[] = {{0, {0}, 3}, {2, {2}, 3}, {2, {}, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.option);
        testsupport::run(run->voteOnPoll(id, step.option));
        EXPECT_EQ(myVotes(rowWithId(run, id), kGiulia), step.mine);
        EXPECT_EQ(chat_polls::pollViewOf(rowWithId(run, id).value("poll").toObject(), kGiulia).voters, step.voters);
        // The backend's own copy is read as well, so a view that merely looks right while the
        // stored vote differs would fail here.
        for (const QJsonObject& m : backend.gym().chat().messages(QStringLiteral("grp-3"), kGiulia))
            if (chat_thread::idOf(m) == id) {
                EXPECT_EQ(myVotes(m, kGiulia), step.mine) << "the backend agrees";
            }
    }
}

// A vote is kept for the run only once it was sent: a vote whose view
// closed before it failed leaves no trace in the copy a reopened chat paints
// from, and is said in the window; one that went through is kept.
TEST_F(ChatActionsTest, AVoteThatFailsAfterItsViewClosedIsTakenBackAndSaid) {
    const QJsonObject group{{"id", "grp-3"}, {"is_group", true}, {"other_user_name", "Corsa del sabato"}};
    const auto memory = session->container().read(chatMemoryProvider);
    // Gives the first poll in the list. Without one the result is an empty object, which reads as
    // no votes.
    const auto pollIn = [](const QList<QJsonObject>& list) {
        for (const QJsonObject& m : list)
            if (m.value("media_type").toString() == QStringLiteral("poll")) return m;
        return QJsonObject();
    };
    struct Case {
        const char* name;
        bool refused;
        QList<qint64> kept;  // Giulia's choices in the copy kept for the run afterwards
        QString toast;       // empty: none about the vote
    };
    // The order matters, because both cases vote in the same poll on the same backend. The refused
    // vote leaves nothing behind, so she still has no vote when the second case begins, as the
    // check at the start of each round demands.
    const Case cases[] = {
        {"refused after the view closed", true, {}, QStringLiteral("Voto non registrato. Riprova.")},
        {"taken after the view closed", false, {0}, QString()},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        ChatConversationView* view = open(group);
        const QJsonObject poll = pollIn(view->messages());
        ASSERT_FALSE(poll.isEmpty());
        const QString id = chat_thread::idOf(poll);
        ASSERT_TRUE(myVotes(poll, kGiulia).isEmpty()) << "she has not voted yet";
        const QString path = QStringLiteral("/api/messages/") + id + QStringLiteral("/poll-vote");
        // Held: the answer comes after the view closed (the backend's own poll when taken).
        if (cs.refused)
            backend.script(QStringLiteral("POST"), path, fake::Reply::detail(500, QStringLiteral("busy")).heldBack(), 1);
        else
            backend.setAnswersHeld(true, path);
        const QPointer<QWidget> toastBefore = currentAppToast();
        testsupport::Pending<std::monostate> voting;
        testsupport::start(view->voteOnPoll(id, 0), voting);
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
        EXPECT_EQ(myVotes(rowWithId(view, id), kGiulia), (QList<qint64>{0})) << "shown in the view at once";
        // The vote keeps running after its view is closed, and "voting" follows it to the end. The
        // view pointer must not be used from here on; the outcome is read from the chat memory
        // instead.
        close(view);
        EXPECT_TRUE(myVotes(pollIn(memory->cachedMessages(QStringLiteral("grp-3"))), kGiulia).isEmpty())
            << "the copy kept for the run holds no vote not sent yet";
        // In the refused case the scripted reply itself was held back, in the other the whole path
        // was. Releasing the path lets the answer out in both, and with the holding switched off
        // the next requests are answered at once.
        backend.setAnswersHeld(false, path);
        backend.releaseHeld(path);
        ASSERT_TRUE(waitUntil([&] { return voting.done; }));
        settle();
        EXPECT_EQ(myVotes(pollIn(memory->cachedMessages(QStringLiteral("grp-3"))), kGiulia), cs.kept);
        if (!cs.toast.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return currentAppToast() && currentAppToast() != toastBefore.data() && toastText() == cs.toast; }));
            // The view is gone by now, so the toast cannot hang on it and has to find the window
            // by another way.
            EXPECT_EQ(currentAppToast()->window(), window.get()) << "said in the window the chat was in";
        }
        backend.clearScripts();
    }
}

// --- cards ----------------------------------------------------------------------------------

TEST_F(ChatActionsTest, TheAttachMenuSendsWorkoutSplitDietAndContactCardsWithTheirLinks) {
    ChatConversationView* view = open(trainerChatMap());
    struct Case {
        const char* key;
        const char* kind;
        const char* link;  // the link's beginning
    } cases[] = {{"workout", "workout", "kalvo://workout/"},
                 {"split", "split", "kalvo://split/"},
                 {"contact", "contact", "kalvo://user/"}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.key);
        // The items are read through the same call by kind that serves the picker, so the first of
        // them tells what a tap on the first row has to send.
        const std::optional<QList<QJsonObject>> items = testsupport::run(view->pickerItemsFor(QString::fromLatin1(tc.kind)));
        ASSERT_TRUE(items && !items->isEmpty());
        const int before = requestsTo(QStringLiteral("POST"), kActionsSend);
        testsupport::Pending<std::monostate> flow;
        testsupport::start(view->runAttachChoice(QString::fromLatin1(tc.key)), flow);
        ASSERT_TRUE(waitShown<ChatTapBox>(QStringLiteral("chatPickerRow")));
        shown<ChatTapBox>(QStringLiteral("chatPickerRow"))->tap();
        ASSERT_TRUE(waitUntil([&] { return flow.done; }));
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kActionsSend, before + 1));
        const QJsonObject body = backend.requests(QStringLiteral("POST"), kActionsSend).last().jsonObject();
        const QJsonObject first = items->first();
        EXPECT_EQ(body.value("media_type").toString(), QString::fromLatin1(tc.kind));
        EXPECT_EQ(body.value("file_url").toString(), QString::fromLatin1(tc.link) + first.value("id").toVariant().toString());
        EXPECT_EQ(body.value("receiver_id").toString(), kMarco);
        EXPECT_FALSE(body.value("content").toString().isEmpty());
        // A contact card carries the name and nothing else, while the text of a workout or split
        // card may say more around the title, so there it is enough that the title is contained.
        if (QString::fromLatin1(tc.kind) == QStringLiteral("contact")) {
            EXPECT_EQ(body.value("content").toString(), first.value("title").toString());
        } else {
            EXPECT_TRUE(body.value("content").toString().contains(first.value("title").toString()))
                << body.value("content").toString().toStdString();
        }
        EXPECT_FALSE(body.value("idempotency_key").toString().isEmpty());
        // The round ends only when the card is the last row under a stored id. The next round
        // looks at the last row again and must not meet a card that is still pending.
        ASSERT_TRUE(waitUntil([&] {
            const QJsonObject last = view->messages().last();
            return last.value("media_type").toString() == QString::fromLatin1(tc.kind) &&
                   !chat_thread::isPendingId(chat_thread::idOf(last));
        }));
    }
    // The diet: her own targets, linked by her own id.
    const int before = requestsTo(QStringLiteral("POST"), kActionsSend);
    // There is nothing to pick for the diet, so the flow ends by itself and can simply be waited
    // for, unlike the three above, which stay open until a row is tapped.
    testsupport::run(view->runAttachChoice(QStringLiteral("diet")));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kActionsSend, before + 1));
    const QJsonObject diet = backend.requests(QStringLiteral("POST"), kActionsSend).last().jsonObject();
    EXPECT_EQ(diet.value("media_type").toString(), QStringLiteral("diet"));
    EXPECT_EQ(diet.value("file_url").toString(), QStringLiteral("kalvo://diet/") + kGiulia);
    EXPECT_TRUE(diet.value("content").toString().contains(QStringLiteral("kcal"))) << diet.value("content").toString().toStdString();
    // Offline a card waits in the list, marked, and goes once back online.
    session->connectivity->setOnline(false);
    backend.script(QStringLiteral("POST"), kActionsSend, fake::Reply::dropped());
    settle();
    testsupport::run(view->runAttachChoice(QStringLiteral("diet")));
    ASSERT_TRUE(waitUntil([&] { return view->messages().last().value("_queued") == QJsonValue(true); }));
    EXPECT_EQ(view->messages().last().value("media_type").toString(), QStringLiteral("diet"));
    // Counted while the card is still waiting on the device. Exactly one more after the queue has
    // emptied means that the tries which failed offline left no second copy.
    const int stored = int(backend.gym().chat().messages(kTrainerChat, kGiulia).size());
    backend.clearScripts();
    session->connectivity->setOnline(true);
    std::shared_ptr<SyncQueue> queue = session->container().read(syncQueueProvider);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return queue->pendingCount() == 0; }));
    EXPECT_EQ(int(backend.gym().chat().messages(kTrainerChat, kGiulia).size()), stored + 1) << "sent once";
}

}  // namespace
