// The nutritionist's console in the real program: its four destinations on
// wide and compact windows (1024 is compact), the quick conversations, the
// unread counts of the compact icons in full, the requests opened from the
// agenda after a tapped push, the back rule, the settings address landing on
// the profile, and the profile page read from the practice bundle.

#include "screens/nutritionist/nutritionist_home_screen.h"

#include "config/api_config.h"
#include "core/provider_container.h"
#include "models/user.h"
#include "providers/client_data_providers.h"
#include "providers/push_intents.h"
#include "providers/unread_counters.h"
#include "screens/console_fixture.h"
#include "screens/pro/pro_shell_frame.h"
#include "screens/shell/shell_back.h"
#include "screens/shell/shell_parts.h"
#include "widgets/app_button.h"
#include "widgets/network_image.h"
#include "widgets/shell/sidebar_kit.h"
#include "widgets/shell/surface_openers.h"

#include <QJsonArray>

namespace nutritionist_home_screen_test {

const QString kGet = QStringLiteral("GET");

// The tests here follow one order: startApp, then landed, then actions on the console. console()
// looks the screen up again at each call and is null while it is not shown, and frame() is null
// with it, so a test may use them unchecked once landed() has been asserted.
class NutritionistShellTest : public testsupport::ConsoleTest {
protected:
    NutritionistHomeScreen* console() { return shown<NutritionistHomeScreen>(QStringLiteral("nutritionistHomeScreen")); }
    ProShellFrame* frame() { return console() ? console()->frame() : nullptr; }
    bool landed() { return signInTo(QStringLiteral("demo.nutri"), QStringLiteral("/nutritionist")) && console(); }
    // Hands the fixture's clock to the wait, so work that depends on that clock can come due while
    // the condition is polled.
    bool until(const std::function<bool()>& f) { return testsupport::waitUntilAdvancing(clock, f); }
    // Builds a backend answer with n conversations, ids c-0 up to c-(n-1), none unread; n = 0
    // gives an empty array, which is still a valid answer.
    QJsonArray conversations(int n) {
        QJsonArray list;
        for (int i = 0; i < n; ++i)
            list.append(QJsonObject{{"id", QStringLiteral("c-%1").arg(i)},
                                    {"name", QStringLiteral("Cliente %1").arg(i)},
                                    {"last_message", QStringLiteral("Ciao")},
                                    {"unread_count", 0}});
        return list;
    }
};

TEST_F(NutritionistShellTest, TheDestinationsQuickConversationsAndCountsOnWideAndCompactWindows) {
    startApp();
    ASSERT_TRUE(landed());
    QStringList labels;
    for (SidebarNavItem* item : frame()->navItems()) labels << item->label();
    // The order matters beyond this check: other tests address the same destinations by index,
    // goTo(1) for the agenda, goTo(2) for the community and navItems()[3] for the profile.
    EXPECT_EQ(labels, (QStringList{"Clienti", "Agenda", "Community", "Profilo"}));
    EXPECT_TRUE(shown<SidebarNavItem>(QStringLiteral("proRequests")));
    EXPECT_TRUE(shown<SidebarNavItem>(QStringLiteral("shellSignOut")));
    // This test has not opened the community page, so a request counted here comes from the
    // console itself.
    EXPECT_TRUE(until([&] { return backend.count(kGet, QStringLiteral("/api/community/pinned")) > 0; }))
        << "the community's showcase is read ahead";

    // No conversations: no caption; five: the first three.
    struct Case {
        int conversations;
        int rows;
    } cases[] = {{0, 0}, {5, 3}};
    // The script is put in place before the provider is invalidated, because invalidating is what
    // makes it read again; the other way round the read could meet the earlier answer. With five
    // conversations the wait ends at three rows and the caption must be there; with none it must
    // be gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conversations);
        backend.clearScripts();
        backend.script(kGet, QStringLiteral("/api/messages/conversations"), fake::Reply::json(conversations(c.conversations)));
        session->container().invalidate(conversationsProvider);
        ASSERT_TRUE(until([&] { return allShown<SidebarMessageRow>().size() == c.rows; }));
        bool caption = false;
        for (SidebarSectionLabel* l : allShown<SidebarSectionLabel>()) caption = caption || l->caption() == QStringLiteral("MESSAGGI RAPIDI");
        EXPECT_EQ(caption, c.rows > 0);
    }
    backend.clearScripts();
    keepShot(QStringLiteral("nutritionist-shell-1440x900.png"));

    // 1024 is compact: the bar and the round icons, whose counts show in full.
    backend.script(kGet, QStringLiteral("/api/notifications/unread-count"), fake::Reply::json(QJsonObject{{"unread_count", 120}}));
    // The count may already have been read when the console opened, so it is invalidated to be
    // fetched again with the scripted 120.
    session->container().invalidate(unreadNotificationsProvider);
    app->resize(1024, 760);
    // The bar is tested for null before visibility, since the wait may run before the compact
    // layout has been built.
    ASSERT_TRUE(until([&] { return frame()->bottomBar() && frame()->bottomBar()->isVisible(); }));
    EXPECT_FALSE(frame()->sidebar() && frame()->sidebar()->isVisible());
    EXPECT_EQ(frame()->tabs().size(), 4);
    auto* icon = shown<ShellFloatingIcon>(QStringLiteral("proNotificationsIcon"));
    ASSERT_TRUE(icon);
    ASSERT_TRUE(until([&] { return icon->count() == 120; }));
    // A three-digit count is used because that is where a badge shortened to something like "99+"
    // would differ from the full number.
    EXPECT_EQ(icon->badgeText(), QStringLiteral("120"));
    keepShot(QStringLiteral("nutritionist-shell-1024x760.png"));
    // One pixel wider than the compact case, which pins the limit from both sides: 1024 shows the
    // bar, 1025 the sidebar. The bar is dereferenced after the switch, so it has to stay in
    // existence while hidden.
    app->resize(1025, 760);
    ASSERT_TRUE(until([&] { return frame()->sidebar() && frame()->sidebar()->isVisible(); }));
    EXPECT_FALSE(frame()->bottomBar()->isVisible());
}

// Calls the back handler directly, twice. Both calls must return true, meaning that the console
// dealt with the step itself: the first changes the address to the first destination, the second
// leaves the address alone and asks the question.
TEST_F(NutritionistShellTest, BackGoesToClientiAndThereAsksToCloseTheApp) {
    startApp();
    ASSERT_TRUE(landed());
    console()->goTo(2);
    ASSERT_EQ(router()->location(), QStringLiteral("/nutritionist/community"));
    EXPECT_TRUE(console()->backHandler()->_onBack());
    EXPECT_EQ(router()->location(), QStringLiteral("/nutritionist"));
    EXPECT_FALSE(anyLabelReads(QStringLiteral("Chiudi app?"))) << "no question on the way back";
    EXPECT_TRUE(console()->backHandler()->_onBack());
    // The question may appear after the handler has returned, hence the wait.
    EXPECT_TRUE(testsupport::waitUntil([&] { return anyLabelReads(QStringLiteral("Chiudi app?")); }));
    EXPECT_EQ(router()->location(), QStringLiteral("/nutritionist"));
}

TEST_F(NutritionistShellTest, ATappedPaymentPushOpensTheRequestsFromTheAgenda) {
    startApp();
    ASSERT_TRUE(landed());
    // Stands in for the tapped push. It is set while the agenda is not shown, so the request has
    // to be remembered until the page that serves it appears.
    session->container().notifier(pendingOpenTrainerRequests).set(1);
    console()->goTo(1);
    ASSERT_EQ(router()->location(), QStringLiteral("/nutritionist/schedule"));
    PendingRequestsOpener* opener = nullptr;
    // The opener is looked up inside the wait because it exists only with the agenda. opened()
    // must be exactly 1, and with the counter back at 0 one tap is used once.
    ASSERT_TRUE(until([&] { return (opener = shown<PendingRequestsOpener>(QStringLiteral("pendingRequestsOpener"))) && opener->opened() == 1; }));
    EXPECT_EQ(session->container().read(pendingOpenTrainerRequests), 0) << "the counter is reset";
}

TEST_F(NutritionistShellTest, TheSettingsAddressLandsOnTheProfileWhichOpensTheSettings) {
    startApp();
    ASSERT_TRUE(landed());
    router()->go(QStringLiteral("/nutritionist/settings"));
    // The settings address is not a resting place: the wait ends only when the router has moved on
    // to the profile.
    ASSERT_TRUE(until([&] { return router()->location() == QStringLiteral("/nutritionist/profile"); }));
    EXPECT_TRUE(frame()->navItems()[3]->isSelected());
    auto* profile = shown<NutritionistProfileScreen>(QStringLiteral("nutritionistProfileScreen"));
    ASSERT_TRUE(profile);
    // The name comes from the practice bundle, which may arrive after the page is shown. Once it
    // is there, the role, bio and picture are read without further waiting.
    ASSERT_TRUE(until([&] { return labelText(QStringLiteral("proProfileName")) == QStringLiteral("Francesca Ferrari"); }));
    EXPECT_EQ(labelText(QStringLiteral("proProfileRole")), QStringLiteral("Nutrizionista"));
    EXPECT_TRUE(labelText(QStringLiteral("proProfileBio")).startsWith(QStringLiteral("Biologa nutrizionista")));
    // An assertion, since the optional is dereferenced on the next line.
    ASSERT_TRUE(profile->shown().picture);
    EXPECT_EQ(*profile->shown().picture, ApiConfig::baseUrl() + QStringLiteral("/media/demo/avatar-francesca.jpg"));
    auto* avatar = shown<NetAvatar>(QStringLiteral("proProfileAvatar"));
    ASSERT_TRUE(avatar);
    EXPECT_TRUE(until([&] { return avatar->shown() == NetImage::Shown::image; })) << "the demo picture loads";
    keepShot(QStringLiteral("nutritionist-profile-1440x900.png"));

    // "Modifica profilo" opens the settings window over the console, its account page first.
    auto* edit = shown<AppActionButton>(QStringLiteral("proProfileEdit"));
    ASSERT_TRUE(edit);
    edit->activate();
    // Two widgets are required: the window shows that the settings opened, the username row that
    // they opened on the account page.
    EXPECT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("settingsDesktop")) && shown<QWidget>(QStringLiteral("usernameRow")); }));
}

// Checks the mapping from bundle to profile data alone, without starting the program.
TEST(NutritionistProfileData, NameBioAndPictureFromTheBundle) {
    User user;
    user.username = QStringLiteral("f.ferrari");
    const QString base = ApiConfig::baseUrl();
    struct Case {
        const char* label;
        QJsonObject bundle;
        bool signedIn;
        QString name;
        std::optional<QString> bio;
        std::optional<QString> picture;
    } cases[] = {
        {"full", {{"name", " Francesca Ferrari "}, {"bio", "Nutrizione sportiva"}, {"profile_picture", "https://cdn.example/f.jpg"}}, true,
         "Francesca Ferrari", QStringLiteral("Nutrizione sportiva"), QStringLiteral("https://cdn.example/f.jpg")},
        {"blank name, relative picture", {{"name", "   "}, {"profile_picture", "/media/f.jpg"}}, true, "f.ferrari", std::nullopt,
         base + QStringLiteral("/media/f.jpg")},
        {"no name, empty picture", {{"profile_picture", ""}, {"bio", QJsonValue()}}, true, "f.ferrari", std::nullopt, std::nullopt},
        {"loading, nobody signed in", {}, false, "", std::nullopt, std::nullopt},
        {"a number is no name", {{"name", 7}, {"bio", 3}}, true, "f.ferrari", std::nullopt, std::nullopt},
    };
    // Names are trimmed, so a name of three blanks counts as missing and "f.ferrari" takes its
    // place; the number 7 is treated the same way. With nobody signed in there is no username to
    // fall back on and the name stays empty. A picture starting with "/media" gets the base
    // address in front, a complete address is kept, and an empty one becomes no picture.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const NutritionistProfileData d = NutritionistProfileData::from(c.bundle, c.signedIn ? std::optional<User>(user) : std::nullopt);
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.bio, c.bio);
        EXPECT_EQ(d.picture, c.picture);
    }
}

}  // namespace nutritionist_home_screen_test
