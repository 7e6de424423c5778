// The conversation's add-ons as the demo client reaches them: the attach
// button's tiles and a poll sent from them, a message forwarded from its
// menu through the picker (the inbox's list first, then the fresh one) to
// two chats, the header opening the group's
// information or the contact card, the request banner on both sides of a
// request, the emoji panel under the composer sending a GIF, new rows
// entering once, and "Nuova chat" creating a group that opens.

#include "chat_fixture.h"

#include "platform/crash_reporting.h"
#include "providers/chat_memory.h"
#include "services/client_service.h"
#include "providers/client_service_provider.h"
#include "widgets/chat/chat_attach_sheets.h"
#include "widgets/chat/chat_forward_picker.h"
#include "widgets/chat/chat_inbox.h"
#include "widgets/chat/chat_list_view.h"
#include "widgets/chat/chat_message_menu.h"
#include "widgets/chat_parts.h"
#include "widgets/chat/chat_poll_composer.h"
#include "widgets/chat/chat_request_banner.h"
#include "widgets/chat/chat_row_entry.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/chat/group_chat_sheets.h"
#include "widgets/media/emoji_gif_panel.h"
#include "widgets/media/gif_grid.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/side_panel.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

using testsupport::waitUntil;

namespace {

// The same path serves to hold, release, count and read requests, so a hold and its release must
// name the same one.
const QString kAddonsSend = QStringLiteral("/api/messages/send");
const QString kAddonsConversations = QStringLiteral("/api/messages/conversations");

class ChatAddonsTest : public testsupport::ChatTest {
protected:
    // The labels in the order the open attach menu lists them. Without a shown menu the list is
    // empty, so a comparison fails instead of following a null pointer.
    QStringList tileLabels() const {
        QStringList out;
        if (auto* menu = shown<AttachMenuSheet>(QStringLiteral("attachMenu")))
            for (const AttachMenuEntry& e : menu->entries()) out.append(e.label);
        return out;
    }
};

TEST_F(ChatAddonsTest, TheAttachButtonOffersTheClientsTilesAndSendsAPoll) {
    ChatConversationView* view = open(trainerChatMap());
    ASSERT_TRUE(view->composer()->attachButton()->isVisible());
    testsupport::Pending<std::monostate> menu;
    view->composer()->attachButton()->tap();
    ASSERT_TRUE(waitShown<AttachMenuSheet>(QStringLiteral("attachMenu")));
    EXPECT_EQ(tileLabels(), (QStringList{"Fotocamera", "Videocamera", "Galleria", "Documento", "Contatto", "Sondaggio", "Dieta",
                                         "Workout", "Split", "Post salvato"}));
    auto* poll = static_cast<ChatTapBox*>(shown<AttachMenuSheet>(QStringLiteral("attachMenu"))->tile(QStringLiteral("poll")));
    poll->tap();
    ASSERT_TRUE(waitShown<PollComposerSheet>(QStringLiteral("pollComposer")));
    auto* composer = shown<PollComposerSheet>(QStringLiteral("pollComposer"));
    composer->questionField()->setText(QStringLiteral("Sabato allenamento extra?"));
    composer->optionFields().at(0)->setText(QStringLiteral("Sì, alle 10"));
    composer->optionFields().at(1)->setText(QStringLiteral("No"));
    // Held before the poll is created, so the pending row stays in the list long enough to be
    // examined; an immediate answer could replace it first.
    backend.setAnswersHeld(true, kAddonsSend);
    composer->create();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kAddonsSend));
    const QJsonObject body = backend.requests(QStringLiteral("POST"), kAddonsSend).last().jsonObject();
    EXPECT_EQ(body.value("media_type").toString(), QStringLiteral("poll"));
    // The question travels twice, as the message's content and inside the poll. The content is
    // what lets rowsWith find the poll's row below.
    EXPECT_EQ(body.value("content").toString(), QStringLiteral("Sabato allenamento extra?"));
    EXPECT_EQ(body.value("receiver_id").toString(), kMarco);
    // The composer's poll as it came; the backend numbers the options.
    const QJsonObject expected{{"question", "Sabato allenamento extra?"}, {"options", QJsonArray{"Sì, alle 10", "No"}}, {"multiple", false}};
    EXPECT_EQ(body.value("poll").toObject(), expected);
    const QList<QJsonObject> pending = rowsWith(view, QStringLiteral("Sabato allenamento extra?"));
    // The failure text prints the first two matches. value() answers an empty object for a missing
    // index, so building the text works with no match or just one.
    ASSERT_EQ(pending.size(), 1) << QJsonDocument(QJsonArray::fromVariantList(QVariantList{
                                                      pending.value(0).toVariantMap(), pending.value(1).toVariantMap()}))
                                        .toJson()
                                        .toStdString();
    EXPECT_EQ(pending.first().value("poll").toObject().value("options").toArray().size(), 2) << "the pending row shows the options";
    // The server's copy (live, before the send's reply) takes the pending row's place: listed once.
    backend.setAnswersHeld(false, kAddonsSend);
    // Holding is switched off before the release, so the waiting send is answered and later ones
    // are not caught again.
    backend.releaseHeld(kAddonsSend);
    // A local row's id starts with "pending-", the server's does not. Both conditions are needed:
    // one row alone could still be the pending one. Going through a variant reads the id whether
    // it is a string or a number.
    ASSERT_TRUE(waitUntil([&] {
        const auto rows = rowsWith(view, QStringLiteral("Sabato allenamento extra?"));
        return rows.size() == 1 && !rows.first().value("id").toVariant().toString().startsWith("pending-");
    }));
    // The send's reply may arrive after the live copy has already met the condition above.
    // Counting again once things are quiet catches a second row added by that late reply.
    settle();
    EXPECT_EQ(rowsWith(view, QStringLiteral("Sabato allenamento extra?")).size(), 1);
}

TEST_F(ChatAddonsTest, ASentRowEntersOnceAndIsPlainAfterwards) {
    ChatConversationView* view = open(trainerChatMap());
    // With the answer held, the row at the top of the list's numbering is still the local one when
    // its widget is examined.
    backend.setAnswersHeld(true, kAddonsSend);
    typeAndSend(view, QStringLiteral("Arrivo alle 18"));
    // Index 0 is the message just sent. Its widget being a ChatRowEntry is the sign that the row
    // was built to make an entrance.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ChatRowEntry*>(view->list()->rowWidget(0)) != nullptr; }));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kAddonsSend));
    backend.setAnswersHeld(false, kAddonsSend);
    backend.releaseHeld(kAddonsSend);
    // Waits until the server's copy has replaced the pending row, since only then does the widget
    // at index 0 tell whether the replacement would enter a second time.
    ASSERT_TRUE(waitUntil([&] {
        const auto rows = rowsWith(view, QStringLiteral("Arrivo alle 18"));
        return rows.size() == 1 && !rows.first().value("id").toVariant().toString().startsWith("pending-");
    }));
    settle();
    EXPECT_EQ(qobject_cast<ChatRowEntry*>(view->list()->rowWidget(0)), nullptr) << "rebuilt for the server's copy: no entry again";
    // Motion is off in tests: the row was shown at full size at once.
}

TEST_F(ChatAddonsTest, AForwardChosenInThePickerIsSentToEveryChosenChat) {
    // The inbox's last list is the picker's first content.
    if (const auto memory = session->container().read(chatMemoryProvider)) {
        // The number answered by the start is handed back with the rows, which ties this list to
        // the load it belongs to.
        const quint64 load = memory->startConversationsLoad();
        // Just one conversation is cached, so a picker with one target shows the cached list and
        // one with more than three shows the fresh list.
        memory->takeConversations(load, QJsonArray{QJsonObject{{"id", "c-13"}, {"other_user_id", "g1-m1"}, {"other_user_name", "Sara Conti"}}});
    }
    ChatConversationView* view = open(trainerChatMap());
    // If the text is not found, value(0) is an empty object, and the assertion stops the test
    // before a menu is opened for no message.
    const QJsonObject message = rowsWith(view, QStringLiteral("Ottimo lavoro oggi, domani scarico!")).value(0);
    ASSERT_FALSE(message.isEmpty());

    // The bubble's menu offers it.
    testsupport::Pending<std::monostate> menu;
    // Started without waiting, because the menu has to be driven while its task runs. The task is
    // waited for only after the picker has sent.
    testsupport::start(view->showMessageActions(message, false), menu);
    ASSERT_TRUE(waitShown<MessageActionMenu>(QStringLiteral("chatMessageMenu")));
    auto* actions = shown<MessageActionMenu>(QStringLiteral("chatMessageMenu"));
    EXPECT_TRUE(actions->rowLabels().contains(QStringLiteral("Inoltra")));
    // The fresh list is held until the cached one has been seen: a quick
    // answer would otherwise replace it before the test looks.
    backend.setAnswersHeld(true, kAddonsConversations);
    // Lists may have been fetched before this point, so the wait below asks for one more than this
    // count and not merely for any request.
    const int listsBefore = backend.count(QStringLiteral("GET"), kAddonsConversations);
    actions->choose(QStringLiteral("forward"));
    ASSERT_TRUE(waitShown<ForwardPickerSheet>(QStringLiteral("forwardPicker")));
    auto* picker = shown<ForwardPickerSheet>(QStringLiteral("forwardPicker"));
    EXPECT_EQ(picker->targets().size(), 1) << "the cached list at once";
    // The outcome is kept and asserted only after the release, so a missing request cannot end the
    // test with the answers still held.
    const bool asked = backend.waitForRequests(QStringLiteral("GET"), kAddonsConversations, listsBefore + 1);
    backend.setAnswersHeld(false, kAddonsConversations);
    backend.releaseHeld(kAddonsConversations);
    ASSERT_TRUE(asked) << "the picker asks for the fresh list";
    ASSERT_TRUE(waitUntil([&] { return picker->targets().size() > 3; })) << "then the fresh list with groups";
    picker->toggle(QStringLiteral("g1-m1"));
    // The picker's key for a group carries the prefix "g:", while a person is keyed by the plain
    // user id. The prefix does not travel: the request for this group names "grp-1".
    picker->toggle(QStringLiteral("g:grp-1"));
    EXPECT_EQ(picker->sendButton()->label(), QStringLiteral("Inoltra (2)"));
    // Taken just before sending, so mid() below leaves only the requests the forward made.
    const int sendsBefore = backend.count(QStringLiteral("POST"), kAddonsSend);
    picker->send();
    ASSERT_TRUE(waitUntil([&] { return menu.done; }));
    ASSERT_TRUE(waitToast(QStringLiteral("Inoltrato a 2 chat")));
    // Both chats got it, marked forwarded, with its text.
    const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), kAddonsSend).mid(sendsBefore);
    ASSERT_EQ(sent.size(), 2);
    // A set, because the order of the two sends does not matter. Together with the size of two,
    // equality with the expected set means each chat was sent to exactly once.
    QSet<QString> to;
    for (const fake::RecordedRequest& r : sent) {
        const QJsonObject body = r.jsonObject();
        // A group is addressed by its conversation and a person by the receiver's id. Sara
        // therefore appears as "g1-m1" and not as her conversation "c-13".
        to.insert(body.contains("conversation_id") ? body.value("conversation_id").toString() : body.value("receiver_id").toString());
        EXPECT_EQ(body.value("content"), message.value("content"));
        EXPECT_EQ(body.value("forwarded"), QJsonValue(true));
    }
    EXPECT_EQ(to, (QSet<QString>{"g1-m1", "grp-1"}));
}

TEST_F(ChatAddonsTest, TheHeaderOpensTheGroupsInformationOrTheContactCard) {
    ChatConversationView* group = open({{"id", "grp-3"}, {"is_group", true}, {"other_user_name", "Corsa del sabato"}});
    testsupport::Pending<std::monostate> sheet;
    testsupport::start(group->showChatOptions(), sheet);
    // The sheet is shown before its data has come, so the wait also covers loading; whether the
    // user is an admin is asked only afterwards.
    ASSERT_TRUE(waitUntil([&] {
        auto* s = shown<GroupInfoSheet>(QStringLiteral("groupInfoSheet"));
        return s && !s->isLoading();
    }));
    EXPECT_TRUE(shown<GroupInfoSheet>(QStringLiteral("groupInfoSheet"))->amAdmin());
    // Popping the sheet is what lets the task behind showChatOptions finish. It is waited for
    // before the conversation under it is closed.
    OverlayRoute::pop(shown<GroupInfoSheet>(QStringLiteral("groupInfoSheet")));
    ASSERT_TRUE(waitUntil([&] { return sheet.done; }));
    close(group);

    ChatConversationView* sara = open({{"id", "c-13"}, {"other_user_id", "g1-m1"}, {"other_user_name", "Sara Conti"}});
    // The same Pending is used for the second sheet; without the reset its done flag would still
    // be true from the first.
    sheet.reset();
    testsupport::start(sara->showChatOptions(), sheet);
    ASSERT_TRUE(waitShown<ContactInfoSheet>(QStringLiteral("contactInfoSheet")));
    // The card is built again when the profile comes; its parts show on the loop's next turn.
    EXPECT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("contactMute")) != nullptr; })) << "a conversation to mute";
    OverlayRoute::pop(shown<ContactInfoSheet>(QStringLiteral("contactInfoSheet")));
    ASSERT_TRUE(waitUntil([&] { return sheet.done; }));
}

TEST_F(ChatAddonsTest, TheRequestBannerAnswersAnIncomingRequestAndAnAcceptedOneUnlocksTheComposer) {
    // Elena asked to write: her banner with the two answers; the composer stays.
    ChatConversationView* elena = open({{"id", "c-14"}, {"other_user_id", "g2-m1"}, {"other_user_name", "Elena Greco"}});
    // The banner is not there as soon as the view opens, so it is polled for before the pointer is
    // used.
    ASSERT_TRUE(waitUntil([&] { return elena->requestBanner() != nullptr; }));
    auto* banner = static_cast<ChatRequestBanner*>(elena->requestBanner());
    EXPECT_EQ(banner->text(), QStringLiteral("Elena Greco vuole scriverti. Rispondi o accetta per chattare liberamente."));
    EXPECT_TRUE(elena->composer()->isVisible());
    const QString respond = QStringLiteral("/api/messages/requests/g2-m1/respond");
    // Holding the answer keeps the request under way, the only time in which the disabled accept
    // button can be seen.
    backend.setAnswersHeld(true, respond);
    banner->acceptButton()->activate();
    // Exactly one held request shows that the press reached the backend and was sent once.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(respond) == 1; }));
    settle();
    // The banner is fetched again because the view may have built a new one while settling; the
    // earlier pointer is not relied on after that.
    banner = static_cast<ChatRequestBanner*>(elena->requestBanner());
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->acceptButton()->isShownEnabled()) << "while the answer is on its way";
    backend.setAnswersHeld(false, respond);
    backend.releaseHeld(respond);
    // No banner at all, rather than a changed text, is the sign that the request has been
    // answered.
    ASSERT_TRUE(waitUntil([&] { return elena->requestBanner() == nullptr; }));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), respond).last().jsonObject(), (QJsonObject{{"accept", true}}));
    close(elena);

    // Giulia writes to Luca of the front desk, a stranger: her request waits and the composer goes.
    const QString staff = QStringLiteral("e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04");
    // No conversation id is given, only the other user: this chat starts with the message sent
    // next.
    ChatConversationView* desk = open({{"other_user_id", staff}, {"other_user_name", "Luca Romano"}});
    typeAndSend(desk, QStringLiteral("Buongiorno, posso sospendere l'abbonamento ad agosto?"));
    // The lock comes from the outcome of the send, so it is waited for before the composer's
    // visibility is checked.
    ASSERT_TRUE(waitUntil([&] { return desk->composerLockedByRequest(); }));
    settle();
    EXPECT_FALSE(desk->composer()->isVisible());
    ASSERT_NE(desk->requestBanner(), nullptr);
    EXPECT_EQ(static_cast<ChatRequestBanner*>(desk->requestBanner())->text(),
              QStringLiteral("Richiesta inviata: potrai scrivere ancora quando Luca Romano la accetta."));
    // He accepts on his side; her next refresh unlocks the composer.
    testsupport::SessionHarness desk2(backend, &clock);
    desk2.settled();
    ASSERT_TRUE(desk2.signIn(QStringLiteral("demo.staff")));
    // Read from the second session's container, so the acceptance goes out as the staff user and
    // not as Giulia.
    std::shared_ptr<ClientService> service = desk2.container().read(clientServiceProvider);
    testsupport::run(service->respondToMessageRequest(kGiulia, true));
    // The clock moves one refresh interval and half a second more, so the refresh falls due. The
    // acceptance is already stored by then; in the reverse order that refresh would still find the
    // request waiting.
    advance(ChatConversationView::kRefreshMs + 500);
    ASSERT_TRUE(waitUntil([&] { return !desk->composerLockedByRequest(); }));
    settle();
    EXPECT_TRUE(desk->composer()->isVisible());
    EXPECT_EQ(desk->requestBanner(), nullptr);
    // Ends the second session while the backend and the clock it was given still exist.
    desk2.stop();
}

TEST_F(ChatAddonsTest, TheEmojiPanelOpensUnderTheComposerAndAPickedGifIsSent) {
    ChatConversationView* view = open(trainerChatMap());
    view->composer()->emojiToggle()->tap();
    ASSERT_TRUE(view->emojiGifPanelOpen());
    EmojiGifPanel* panel = view->emojiGifPanel();
    EXPECT_EQ(panel->height(), 330);
    EXPECT_EQ(panel->tab(), 0) << "the emoji tab first";
    // The field takes the emoji.
    view->composer()->setText(QStringLiteral("Bravo"));
    panel->selectTab(1);
    // The grid can be null just after the tab is chosen and loads its results afterwards. Both are
    // waited for because first() below needs a list that is not empty.
    ASSERT_TRUE(waitUntil([&] { return panel->gifGrid() && !panel->gifGrid()->isLoading(); }));
    settle();
    const QJsonObject gif = panel->gifGrid()->results().first();
    panel->gifGrid()->pick(gif);
    // Checked with no wait in between: the panel closes within the pick itself, before the send
    // has been answered.
    EXPECT_FALSE(view->emojiGifPanelOpen()) << "a pick closes the panel";
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kAddonsSend));
    const QJsonObject body = backend.requests(QStringLiteral("POST"), kAddonsSend).last().jsonObject();
    EXPECT_EQ(body.value("media_type").toString(), QStringLiteral("gif"));
    // The message carries the GIF's own address as the grid listed it.
    EXPECT_EQ(body.value("file_url"), gif.value("url"));
    // The field was filled before the pick, so this shows that sending a GIF neither sends nor
    // clears a text being written.
    EXPECT_EQ(view->composer()->text(), QStringLiteral("Bravo")) << "the draft stays";
    // The toggle closes it again and a click in the field too.
    view->composer()->emojiToggle()->tap();
    ASSERT_TRUE(view->emojiGifPanelOpen());
    view->composer()->emojiToggle()->tap();
    EXPECT_FALSE(view->emojiGifPanelOpen());
}

// The composer's round buttons are told to a screen reader (and an
// accessibility-driven walk) as push buttons named by what they do, whose
// press does what a click does; Tab reaches each, and Return or Space taps
// it. While a voice note uploads, attach is greyed and the send button
// offers no press.
TEST_F(ChatAddonsTest, TheComposersButtonsAreNamedButtonsThatAScreenReaderAndTheKeyboardPress) {
    ChatConversationView* view = open(trainerChatMap());
    ChatComposerBar* bar = view->composer();
    // One button's round: prepare brings the composer to the state in which the press has an
    // effect, done recognises that effect, and undo removes it so the next button starts from a
    // plain conversation.
    struct Case {
        const char* what;
        QWidget* button;
        QString name;
        std::function<void()> prepare;
        std::function<bool()> done;
        std::function<void()> undo;
    };
    // The open panel and the open menu have to be closed again before the next round. The send
    // button instead needs a text beforehand and leaves nothing to undo, as its message may stay
    // in the list.
    const std::vector<Case> cases{
        {"emoji", bar->emojiToggle(), QStringLiteral("Emoji · GIF · Sticker"), [] {},
         [&] { return view->emojiGifPanelOpen(); }, [&] { bar->emojiToggle()->tap(); }},
        {"attach", bar->attachButton(), QStringLiteral("Allega"), [] {},
         [&] { return shown<AttachMenuSheet>(QStringLiteral("attachMenu")) != nullptr; },
         [&] { QTest::keyClick(shown<AttachMenuSheet>(QStringLiteral("attachMenu")), Qt::Key_Escape); }},
        {"send", bar->sendButton(), QStringLiteral("Invia"), [&] { bar->setText(QStringLiteral("Arrivo alle 18")); },
         [&] { return !rowsWith(view, QStringLiteral("Arrivo alle 18")).isEmpty(); }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs before the interface is queried, so name, state and actions are read with the text
        // already in the field.
        c.prepare();
        settle();
        // Qt keeps the interface in its own cache, so it is not deleted here.
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(c.button);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->text(QAccessible::Name), c.name);
        EXPECT_FALSE(button->state().disabled);
        ASSERT_TRUE(button->actionInterface());
        ASSERT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // The press goes through the accessibility interface alone, with no mouse event, as a
        // screen reader would make it.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        ASSERT_TRUE(waitUntil(c.done)) << "the press does what a click does";
        c.undo();
        settle();
    }
    // The keyboard: Tab stops on the attach button, Return taps it.
    EXPECT_TRUE(bar->attachButton()->focusPolicy() & Qt::TabFocus);
    bar->attachButton()->setFocus(Qt::TabFocusReason);
    // The key is sent straight to the widget below, so this line is what shows that the button
    // really takes the focus.
    ASSERT_TRUE(bar->attachButton()->hasFocus());
    QTest::keyClick(bar->attachButton(), Qt::Key_Return);
    ASSERT_TRUE(waitShown<AttachMenuSheet>(QStringLiteral("attachMenu")));
    QTest::keyClick(shown<AttachMenuSheet>(QStringLiteral("attachMenu")), Qt::Key_Escape);
    settle();
    // Uploading a voice note: attach and send offer no press.
    bar->setVoiceState(ChatComposerBar::VoiceState::uploading);
    // The casts give both pointers one type, which the braced list needs.
    for (QWidget* off : {static_cast<QWidget*>(bar->attachButton()), static_cast<QWidget*>(bar->sendButton())}) {
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(off);
        EXPECT_TRUE(button->state().disabled) << off->objectName().toStdString();
        // No press is offered either when there is no action interface or when there is one
        // without the press action; the && accepts both and avoids following a null pointer.
        EXPECT_FALSE(button->actionInterface() &&
                     button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
            << off->objectName().toStdString();
    }
    // Back to idle, so the bar does not end the test in the middle of an upload.
    bar->setVoiceState(ChatComposerBar::VoiceState::idle);
}

TEST_F(ChatAddonsTest, NewChatCreatesAGroupAndOpensIt) {
    auto* page = new ConversationsPage(session->container(), false, window.get());
    page->setGeometry(0, 0, 420, 700);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    testsupport::Pending<std::monostate> picker;
    // The task covers everything started from the picker, the group sheet included, and is waited
    // for only at the end.
    testsupport::start(page->showNewChatPicker(), picker);
    ASSERT_TRUE(waitShown<ChatTapBox>(QStringLiteral("chatNewGroup")));
    shown<ChatTapBox>(QStringLiteral("chatNewGroup"))->tap();
    // The sheet appears before its people have loaded, and choosing one of them needs the loaded
    // list.
    ASSERT_TRUE(waitUntil([&] {
        auto* s = shown<CreateGroupSheet>(QStringLiteral("createGroupSheet"));
        return s && !s->isLoading();
    }));
    auto* sheet = shown<CreateGroupSheet>(QStringLiteral("createGroupSheet"));
    // The member is chosen before goToDetails, which leads on to the step where the group is
    // named.
    sheet->toggle(QStringLiteral("g1-m1"));
    sheet->goToDetails();
    sheet->nameField()->setText(QStringLiteral("Pilates del martedì"));
    // Nothing waits for this task directly; its success shows in the side panel opening on the
    // chat.
    platform::runDetached(sheet->create());
    // The host can still be null while the group is being created, so it is tested before its
    // current panel is read.
    ASSERT_TRUE(waitUntil([&] { return openSidePanelHost() && openSidePanelHost()->current() == SidePanel::chat; }));
    ChatConversationView* chat = nullptr;
    // The panel may be open before its conversation exists, so the search is repeated; the lambda
    // leaves the view it found in chat for the checks below.
    ASSERT_TRUE(waitUntil([&] {
        chat = openSidePanelHost()->findChild<ChatConversationView*>();
        return chat && chat->isGroup();
    }));
    EXPECT_EQ(chat->otherName(), QStringLiteral("Pilates del martedì"));
    // The test never supplies an id, so one starting with "grp-" shows that the open chat is a
    // group that was really created.
    EXPECT_TRUE(chat->conversationId().startsWith(QStringLiteral("grp-")));
    openSidePanelHost()->close();
    ASSERT_TRUE(waitUntil([&] { return picker.done; }));
    // Deleted here by hand, after the picker's task has ended, because that task was started on
    // this page, and before the session whose container the page was given is torn down.
    delete page;
}

}  // namespace
