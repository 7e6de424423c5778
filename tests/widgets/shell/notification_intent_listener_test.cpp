// Intents from tapped pushes turned into sheets by the professional shells:
// at the shell's first frame, for unknown and group chats, and the cases
// that open nothing.

#include "widgets/shell/notification_intent_listener.h"

#include "config/desktop_layout.h"
#include "core/provider_container.h"
#include "providers/push_intents.h"
#include "providers/session_providers.h"
#include "services/local_db.h"
#include "services/share_intent_service.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/shell/side_panel.h"

#include <QLabel>
#include <QTest>

namespace {

// Fixture with a real, exposed window. Anything a test puts into process-wide state, such as the
// share picker, has to be undone in TearDown, since later tests run in the same process.
class IntentListenerTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The picker is static, not held by a listener, so the one installed at start is kept here
        // and put back in TearDown.
        programPicker = NotificationIntentListener::installedSharePicker();
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);  // wide: sheets open in the side panel
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        // A panel a test left open is closed while its window still exists; the window is
        // destroyed only afterwards.
        if (SidePanelHostView* open = openSidePanelHost()) open->close();
        window.reset();
        NotificationIntentListener::setSharePicker(programPicker);  // the chat's own, for the tests after these
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }
    NotificationIntentListener* listen() {
        auto* l = new NotificationIntentListener(c(), new QLabel(QStringLiteral("console")), window.get());
        l->resize(window->size());
        l->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return l;
    }
    std::unique_ptr<QWidget> window;
    NotificationIntentListener::SharePicker programPicker;
};

TEST_F(IntentListenerTest, AChatTappedBeforeTheShellExistedOpensAfterItsFirstFrame) {
    c().notifier(pendingOpenChatId).set(QStringLiteral("c-404"));
    listen();
    SidePanelHostView* panel = openSidePanelHost();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->current(), SidePanel::chat);
    ASSERT_TRUE(panel->chat());
    EXPECT_EQ(*panel->chat(), (QJsonObject{{"id", "c-404"}})) << "an unknown id opens with its id only";
    // The intent is cleared once handled; left in place, the same chat could open again.
    EXPECT_EQ(c().read(pendingOpenChatId), std::nullopt);
}

TEST_F(IntentListenerTest, AKnownGroupIsMarkedUnlessTheStoreSaysOtherwise) {
    // g-1 stays only in this set, so the set alone marks it as a group. g-2 is also stored below
    // with is_group false, and the stored value wins.
    c().notifier(knownGroupChatIds).set(QSet<QString>{QStringLiteral("g-1"), QStringLiteral("g-2")});
    EXPECT_EQ(NotificationIntentListener::conversationFor(c(), QStringLiteral("g-1")).value(QStringLiteral("is_group")),
              QJsonValue(true));
    LocalDb* db = c().read(localDbProvider);
    ASSERT_TRUE(db);
    const QJsonObject stored{{"id", "g-2"}, {"is_group", false}, {"name", "Corso pilates"}};
    // Waits for the save to finish, so the lookup below finds the row.
    testsupport::run(db->saveConversations(QJsonArray{stored}));
    const QJsonObject map = NotificationIntentListener::conversationFor(c(), QStringLiteral("g-2"));
    EXPECT_EQ(map.value(QStringLiteral("is_group")), QJsonValue(false));
    EXPECT_EQ(map.value(QStringLiteral("name")), QJsonValue(QStringLiteral("Corso pilates")));
}

TEST_F(IntentListenerTest, NotificationsOpenOnlyWhenAskedAndEachIntentOpensOnce) {
    listen();
    EXPECT_EQ(openSidePanelHost(), nullptr) << "a counter of 0 opens nothing";
    c().notifier(pendingOpenNotifications).set(1);
    QCoreApplication::processEvents();
    SidePanelHostView* panel = openSidePanelHost();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->current(), SidePanel::notifiche);
    // Back from 1 to 0, the value that opens nothing.
    EXPECT_EQ(c().read(pendingOpenNotifications), 0);
}

TEST_F(IntentListenerTest, SharedMediaWaitForAPickerAndAnEmptyListChangesNothing) {
    // No picker is installed while the listener starts.
    NotificationIntentListener::setSharePicker({});
    // An optional holding an empty list is not nullopt, so has_value() below tells "left alone"
    // from "consumed".
    c().notifier(pendingIncomingShare).set(QList<SharedMediaItem>{});
    listen();
    EXPECT_TRUE(c().read(pendingIncomingShare).has_value()) << "an empty list is left alone";
    int picked = 0;
    // Sums the items handed over: picked is 1 only if the single item arrives exactly once. The
    // lambda refers to a local of this test, so it must not stay installed afterwards; TearDown
    // replaces it.
    NotificationIntentListener::setSharePicker(
        [&](QWidget*, core::ProviderContainer&, const QList<SharedMediaItem>& items) { picked += int(items.size()); });
    c().notifier(pendingIncomingShare).set(QList<SharedMediaItem>{{QStringLiteral("/tmp/a.jpg"), SharedMediaKind::image}});
    QCoreApplication::processEvents();
    EXPECT_EQ(picked, 1);
    EXPECT_FALSE(c().read(pendingIncomingShare).has_value());
}

}  // namespace
