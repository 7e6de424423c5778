// The inbox against the demo backend: conversations and message requests
// apart, the search, what makes it reload (frames, inserts, the 15 s timer),
// the newest started reload winning over a slower older one, the local
// previews laid over a failed fetch, a reload that finds nothing new doing
// no work, and "Nuova chat" opening a friend's chat.

#include "chat_fixture.h"

#include "core/box_store.h"
#include "providers/chat_memory.h"
#include "providers/session_providers.h"
#include "services/local_db.h"
#include "widgets/chat/chat_inbox.h"
#include "widgets/chat_parts.h"
#include "widgets/shell/side_panel.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QSignalSpy>

using testsupport::waitUntil;

namespace {

// Reloads are observed from outside as GETs on this path. The request counts, the scripted replies
// and the handler below all match on it.
const QString kConversations = QStringLiteral("/api/messages/conversations");

// Opens an inbox on the fixture's window and reads it back by conversation id. Two views of the
// page are used: idsShown() reads what the tab and the search leave visible, while entry() and
// previewOf() read the page's conversations() and so do not depend on the search.
class ChatInboxTest : public testsupport::ChatTest {
protected:
    // Clearing forgets the page without deleting it: the page is a child of the window, which owns
    // it.
    void TearDown() override {
        inbox.clear();
        ChatTest::TearDown();
    }
    // Returns after the first load has ended, so a test starts from a filled list and its request
    // counts are not disturbed by the opening fetch. The wait is an EXPECT because ASSERT macros
    // return without a value and cannot be used in a function that returns one.
    ConversationsPage* openInbox() {
        auto* page = new ConversationsPage(session->container(), false, window.get());
        page->setGeometry(0, 0, 420, 700);
        page->show();
        inbox = page;
        EXPECT_TRUE(waitUntil([&] { return !page->isLoading(); }));
        settle();
        return page;
    }
    static QStringList idsShown(const ConversationsPage* page) {
        QStringList ids;
        // Through QVariant an id comes out as text whether the JSON holds a string or a number;
        // QJsonValue::toString() alone would give an empty string for a number.
        for (const QJsonObject& c : page->shownConversations()) ids.append(c.value(QLatin1String("id")).toVariant().toString());
        return ids;
    }
    // Gives a copy of the first conversation with this id, or nullopt when there is none. A test
    // that follows the result with -> presumes the row is there.
    static std::optional<QJsonObject> entry(const ConversationsPage* page, const QString& id) {
        for (const QJsonValue& v : page->conversations())
            if (v.toObject().value(QLatin1String("id")).toVariant().toString() == id) return v.toObject();
        return std::nullopt;
    }
    static QString previewOf(const ConversationsPage* page, const QString& id) {
        const auto c = entry(page, id);
        return c ? c->value(QLatin1String("last_message_preview")).toString() : QStringLiteral("<none>");
    }
    // Turns null by itself when the page is deleted, so a test may delete the page before
    // TearDown.
    QPointer<ConversationsPage> inbox;
};

TEST_F(ChatInboxTest, RequestsAreListedApartAndTheSearchLooksInNamesAndPreviews) {
    ConversationsPage* page = openInbox();
    const QStringList inboxIds = idsShown(page);
    EXPECT_TRUE(inboxIds.contains(QStringLiteral("c-11")));
    EXPECT_TRUE(inboxIds.contains(QStringLiteral("c-13")));
    EXPECT_FALSE(inboxIds.contains(QStringLiteral("c-14"))) << "the request waits in its own tab";
    EXPECT_EQ(entry(page, QStringLiteral("c-11"))->value(QLatin1String("unread_count")).toInt(), 2);

    // The tab row names the requests.
    QStringList labels;
    // Chips that are hidden carry the same object name, so only the visible ones make up the tab
    // row.
    for (QWidget* chip : page->findChildren<QWidget*>(QStringLiteral("chatInboxTab")))
        if (chip->isVisible()) labels.append(chip->property("label").toString());
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Inbox"), QStringLiteral("Richieste · 1")}));
    page->setShowRequests(true);
    EXPECT_EQ(idsShown(page), QStringList{QStringLiteral("c-14")});

    // The searches below run on the inbox tab; left on the requests, "SARA" could not find c-13.
    page->setShowRequests(false);
    struct Case {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"SARA", {QStringLiteral("c-13")}},           // a name, in capitals
        {"tonno", {}},                                // an older message is not the preview
        {"domani scarico", {QStringLiteral("c-11")}},  // inside the preview
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        page->setQuery(QString::fromUtf8(c.query));
        QStringList ids = idsShown(page);
        // A case with ids asks that they be among the results and lets others match too. A case
        // without ids is strict: for "tonno" nothing at all may be shown.
        for (const QString& id : c.expected) EXPECT_TRUE(ids.contains(id));
        if (c.expected.isEmpty()) { EXPECT_TRUE(ids.isEmpty()) << ids.join(QLatin1Char(',')).toStdString(); }
    }
    // An empty query lifts the filter: the same ids must come back in the same order as before the
    // searches.
    page->setQuery(QString());
    EXPECT_EQ(idsShown(page), inboxIds);
}

// Counts the paints of a widget and everything inside it.
class InboxPaints : public QObject {
public:
    // The filter sits on the application because one on the root would see only the root's own
    // events. This way paints of children are seen too, including children created later.
    explicit InboxPaints(QWidget* root) : m_root(root) { qApp->installEventFilter(this); }
    ~InboxPaints() override { qApp->removeEventFilter(this); }
    int count = 0;
    // Names of what was painted, in order, used for the failure message.
    QStringList painted;

protected:
    // Only watches: returning false lets each event go on to its widget, so counting does not
    // change the drawing.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // isAncestorOf() is false for the widget itself, so the root needs its own comparison.
            if (w == m_root || m_root->isAncestorOf(w)) {
                ++count;
                painted << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
            }
        }
        return false;
    }

private:
    // Not owned; it must outlive the counter, since each paint event compares against it.
    QWidget* m_root;
};

// The 15 s reload that brings the list back as it was decodes no stored
// conversation and draws nothing; one that brings a change draws it.
TEST_F(ChatInboxTest, ATimedReloadThatFindsNothingNewDecodesAndPaintsNothing) {
    LocalDb* db = session->container().read(localDbProvider);
    ASSERT_TRUE(db);
    ConversationsPage* page = openInbox();
    // Puts the page's own list in the local store, so that store and server agree. The check that
    // follows matters: with an empty store there would be nothing to decode and the zero below
    // would prove nothing.
    testsupport::run(db->saveConversations(page->conversations()));
    ASSERT_FALSE(db->getConversations().isEmpty());
    // One reload reads the stored list once.
    int fetches = backend.count(QStringLiteral("GET"), kConversations);
    advance(ConversationsPage::kReloadMs + 200, 200);
    // Waits until this first reload has really gone out, so that its reading and drawing are over
    // before the counters start.
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("GET"), kConversations) > fetches; }));
    settle();

    InboxPaints paints(page);
    // A running total for the whole program, so only the difference counts: 40 before and 40 after
    // means nothing was decoded.
    const quint64 decodes = core::Box::decodedValues();
    fetches = backend.count(QStringLiteral("GET"), kConversations);
    advance(ConversationsPage::kReloadMs, 200);
    // Without proof that a reload took place, the two zeros below would also hold for a timer that
    // never fired.
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("GET"), kConversations) > fetches; }));
    settle();
    EXPECT_EQ(core::Box::decodedValues() - decodes, 0u) << "the stored conversations were decoded again";
    EXPECT_EQ(paints.count, 0) << "the same list was drawn again: " << paints.painted.join(QLatin1Char(' ')).toStdString();

    // A new message: the next reload shows it.
    backend.gym().chat().post(QStringLiteral("c-12"), QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03"),
                              {{"content", "Nuovo orario"}}, 0.01);
    advance(ConversationsPage::kReloadMs + 200, 200);
    ASSERT_TRUE(waitUntil([&] { return previewOf(page, QStringLiteral("c-12")) == QStringLiteral("Nuovo orario"); }));
    settle();
    // The same counter goes on from the zero checked above, so paints found here belong to the new
    // message.
    EXPECT_GT(paints.count, 0) << "the changed list was not drawn";
}

TEST_F(ChatInboxTest, ReloadsOnFramesInsertsAndTheTimerAndTheNewestStartedReloadWins) {
    ConversationsPage* page = openInbox();
    // A message reaches the server and comes as a frame and an insert: one reload answers both.
    const int atStart = backend.count(QStringLiteral("GET"), kConversations);
    // Connected before the message is posted, or the frame could pass before the spy listens.
    QSignalSpy frames(session->container().read(websocketServiceProvider).get(), &WebSocketService::newMessages);
    backend.gym().chat().post(QStringLiteral("c-13"), QStringLiteral("g1-m1"), {{"content", "Ho prenotato il corso delle 19"}});
    ASSERT_TRUE(waitUntil([&] { return frames.size() > 0; }));
    settle();
    // Live events are gathered for kLiveReloadMs before the reload, so the clock is moved just
    // past that.
    advance(ConversationsPage::kLiveReloadMs + 100, 50);
    ASSERT_TRUE(waitUntil([&] { return previewOf(page, QStringLiteral("c-13")) == QStringLiteral("Ho prenotato il corso delle 19"); }));
    settle();
    // Exactly one more: a frame and an insert answered separately would give atStart + 2.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kConversations), atStart + 1);

    // Without any live event, the 15 s timer reloads.
    backend.gym().chat().post(QStringLiteral("c-12"), QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03"),
                              {{"content", "Ricordati l'acqua"}}, 0.01);
    const int before = backend.count(QStringLiteral("GET"), kConversations);
    advance(ConversationsPage::kReloadMs + 200, 200);
    ASSERT_TRUE(waitUntil([&] { return previewOf(page, QStringLiteral("c-12")) == QStringLiteral("Ricordati l'acqua"); }));
    EXPECT_GT(backend.count(QStringLiteral("GET"), kConversations), before);

    // A slow reload is overtaken by a newer one: its older list is not applied.
    int served = 0;
    // Returning nullopt leaves a request to the demo backend. The first GET of the list makes
    // served 1 and gets the old list; the second makes it 2 and gets the real one.
    backend.setHandler([&](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.method != QLatin1String("GET") || r.path != kConversations) return std::nullopt;
        if (++served != 1) return std::nullopt;
        QJsonArray old{QJsonObject{{"id", "c-13"}, {"other_user_name", "Sara Conti"}, {"last_message_preview", "vecchio"},
                                   {"last_message_at", "2025-01-01T10:00:00Z"}}};
        // Held back, the answer stays with the backend until releaseHeld(), which lets the test
        // choose the order of arrival.
        return fake::Reply::json(old).heldBack();
    });
    testsupport::Pending<std::monostate> slow, fast;
    // The order of these two starts matters: the first to ask receives the held answer and so
    // becomes the slow one.
    testsupport::start(page->load(), slow);
    testsupport::start(page->load(), fast);
    // The older reload's answer goes only once the newer one's was applied.
    ASSERT_TRUE(waitUntil([&] { return fast.done && backend.heldCount(kConversations) == 1; }));
    // The older reload is still waiting here, so its answer surely arrives after the newer list
    // was applied.
    EXPECT_FALSE(slow.done);
    backend.releaseHeld(kConversations);
    ASSERT_TRUE(waitUntil([&] { return slow.done && fast.done; }));
    settle();
    // Had the old list been applied, the preview would read "vecchio" and c-11 would be gone,
    // since that list holds only c-13.
    EXPECT_EQ(previewOf(page, QStringLiteral("c-13")), QStringLiteral("Ho prenotato il corso delle 19"));
    EXPECT_TRUE(entry(page, QStringLiteral("c-11")).has_value()) << "the newer full list stays";
    // The handler refers to the local variable served, so it is removed before the test ends; the
    // scripted failure below also needs the path free.
    backend.setHandler({});

    // A failed fetch keeps the list, with a newer local preview laid over it.
    LocalDb* db = session->container().read(localDbProvider);
    ASSERT_TRUE(db);
    // The date in 2099 makes this preview newer than the one from the server, which is what lets
    // it win.
    db->updateConversationPreview(QStringLiteral("c-11"), QStringLiteral("Scritto offline"), QStringLiteral("2099-01-01T00:00:00Z"));
    backend.script(QStringLiteral("GET"), kConversations, fake::Reply::detail(503, QStringLiteral("giù")), 1);
    testsupport::run(page->load());
    EXPECT_EQ(previewOf(page, QStringLiteral("c-11")), QStringLiteral("Scritto offline"));
    // Only the preview comes from the local store: the count of 2 is the one from the last good
    // fetch.
    EXPECT_EQ(entry(page, QStringLiteral("c-11"))->value(QLatin1String("unread_count")).toInt(), 2)
        << "the badge stays as it was";
}

TEST_F(ChatInboxTest, ASecondInboxPaintsAtOnceFromTheRunsLastList) {
    openInbox();
    // Only the page goes; the list it loaded has to survive it for the second page to use.
    delete inbox.data();
    settle();
    backend.script(QStringLiteral("GET"), kConversations, fake::Reply::silent(), 1);
    // Built by hand because openInbox() would wait for loading to end. The checks follow directly,
    // with no turn of the event loop, so the list must be there from the constructor.
    auto* page = new ConversationsPage(session->container(), false, window.get());
    inbox = page;
    EXPECT_FALSE(page->isLoading()) << "no wait for the network";
    EXPECT_TRUE(idsShown(page).contains(QStringLiteral("c-11")));
}

TEST_F(ChatInboxTest, NewChatOpensTheConversationWithTheFriendPicked) {
    ConversationsPage* page = openInbox();
    testsupport::Pending<std::monostate> picker;
    // Started and not run to its end: the task stays open until the chat closes, and the test has
    // to tap a row meanwhile.
    testsupport::start(page->showNewChatPicker(), picker);
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("chatFriendRow")));
    ChatTapBox* sara = nullptr;
    QStringList names;
    // Searched from the window, since the picker's rows need not be children of the inbox page.
    for (ChatTapBox* row : window->findChildren<ChatTapBox*>(QStringLiteral("chatFriendRow"))) {
        if (!row->isVisible()) continue;
        names.append(row->property("friendName").toString());
        if (names.last() == QStringLiteral("Sara Conti")) sara = row;
    }
    ASSERT_NE(sara, nullptr);
    sara->tap();
    // A wide window: the conversation docks in the side panel, found by the friend's id.
    ASSERT_TRUE(waitUntil([&] { return openSidePanelHost() && openSidePanelHost()->current() == SidePanel::chat; }));
    SidePanelHostView* panel = openSidePanelHost();
    ASSERT_TRUE(panel->chat());
    // The picker knows the friend but no conversation: the panel receives the user id alone, and
    // the view then finds c-13 by itself.
    EXPECT_EQ(panel->chat()->value(QLatin1String("other_user_id")).toString(), QStringLiteral("g1-m1"));
    EXPECT_FALSE(panel->chat()->contains(QLatin1String("id")));
    ChatConversationView* chat = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again at each try, because the view may not exist yet when the panel opens.
        chat = panel->findChild<ChatConversationView*>();
        return chat && chat->conversationId() == QStringLiteral("c-13");
    }));
    EXPECT_EQ(chat->otherName(), QStringLiteral("Sara Conti"));
    panel->close();
    ASSERT_TRUE(waitUntil([&] { return picker.done; })) << "the inbox's task ends when the chat closes";
}

// For a screen reader and from the keyboard: "Inbox / Richieste" are tabs
// (the shown one selected) that keep the focus when chosen with the keys,
// the search's trailing pencil says what it does, and a row is a list item
// that its press and Return open.
TEST_F(ChatInboxTest, TheTabsThePencilAndTheRowsAreReadAndWorkedFromTheKeyboard) {
    ConversationsPage* page = openInbox();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    // Key focus belongs to the active window; without this, focusWidget() below could not be
    // relied on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kWaitMs));
    const auto a11y = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w); };
    QList<QWidget*> tabs;
    // The test relies on the order of the chips: tabs[0] is the inbox and tabs[1] the requests.
    for (QWidget* chip : page->findChildren<QWidget*>(QStringLiteral("chatInboxTab")))
        if (chip->isVisible()) tabs << chip;
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(a11y(tabs[0])->role(), QAccessible::PageTab);
    EXPECT_TRUE(a11y(tabs[0])->state().selected);
    EXPECT_FALSE(a11y(tabs[0])->state().disabled);
    EXPECT_FALSE(a11y(tabs[1])->state().selected);
    EXPECT_EQ(a11y(page->findChild<QWidget*>(QStringLiteral("chatInboxTabs")))->role(), QAccessible::PageTabList);
    tabs[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs[1], Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return idsShown(page) == QStringList{QStringLiteral("c-14")}; }));
    // The same widget must still be there after the switch: a tab row rebuilt on each choice would
    // lose the focus, and the pointers kept in tabs with it.
    EXPECT_EQ(QApplication::focusWidget(), tabs[1]) << "the chosen tab keeps the focus";
    EXPECT_TRUE(a11y(tabs[1])->state().selected);
    EXPECT_FALSE(a11y(tabs[0])->state().selected);
    QTest::keyClick(tabs[1], Qt::Key_Tab, Qt::ShiftModifier);
    // Sent to whichever widget has the focus, so c-11 comes back only if Shift+Tab really moved to
    // the inbox tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return idsShown(page).contains(QStringLiteral("c-11")); }));

    QWidget* pencil = page->findChild<QWidget*>(QStringLiteral("chatInboxSearchAction"));
    ASSERT_TRUE(pencil);
    // One button with two jobs, named after the field: "Nuova chat" while it is empty, "Cancella
    // la ricerca" once "sara" is typed, and the first name again when the text is removed.
    EXPECT_EQ(a11y(pencil)->text(QAccessible::Name), QStringLiteral("Nuova chat"));
    auto* field = page->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("sara"));
    EXPECT_TRUE(waitUntil([&] { return a11y(pencil)->text(QAccessible::Name) == QStringLiteral("Cancella la ricerca"); }));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return a11y(pencil)->text(QAccessible::Name) == QStringLiteral("Nuova chat"); }));

    auto* list = page->findChild<QListView*>(QStringLiteral("chatInboxList"));
    ASSERT_TRUE(list);
    QAccessibleInterface* rows = a11y(list);
    ASSERT_GT(rows->childCount(), 0);
    EXPECT_EQ(rows->child(0)->role(), QAccessible::ListItem);
    ASSERT_TRUE(rows->child(0)->actionInterface());
    EXPECT_EQ(rows->child(0)->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    list->setFocus(Qt::TabFocusReason);
    // Taking the focus must be enough to make a row current, otherwise Return would have nothing
    // to open.
    ASSERT_TRUE(list->currentIndex().isValid());
    // Read before Return is pressed, so the comparison does not depend on what opening the chat
    // does to the list.
    const QString id = list->currentIndex().data(ConversationListModel::ConversationRole).value<QJsonObject>().value(QLatin1String("id")).toString();
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return openSidePanelHost() && openSidePanelHost()->current() == SidePanel::chat; }))
        << "Return opened no conversation";
    // Opened from a row, the chat carries its conversation id, unlike the one opened from the
    // friend picker.
    EXPECT_EQ(openSidePanelHost()->chat()->value(QLatin1String("id")).toString(), id);
    openSidePanelHost()->close();
    settle();
}

}  // namespace
