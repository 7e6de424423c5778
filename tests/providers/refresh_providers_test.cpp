#include "providers/refresh_providers.h"

#include "core/clock.h"
#include "core/navigator_key.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "widgets/app_toast.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Stand-ins for the role data providers: each counts its builds.
int g_builds[4] = {0, 0, 0, 0};
const core::StateProvider<int> ownerData([](core::Ref&) { return ++g_builds[0]; }, {.name = "ownerData"});
const core::StateProvider<int> trainerData([](core::Ref&) { return ++g_builds[1]; }, {.name = "trainerData"});
const core::StateProvider<int> clientData([](core::Ref&) { return ++g_builds[2]; }, {.name = "clientData"});
const core::StateProvider<int> leaderboard([](core::Ref&) { return ++g_builds[3]; }, {.name = "leaderboard"});

User userWithRole(const QString& role) {
    User u;
    u.id = QStringLiteral("u1");
    u.username = QStringLiteral("mario");
    u.role = role;
    return u;
}

class RefreshProvidersTest : public ::testing::Test {
protected:
    using Reason = RoleRefreshRegistry::Reason;
    void SetUp() override {
        auto& r = RoleRefreshRegistry::instance();
        r.clear();
        r.add(Reason::manualRefresh, QStringLiteral("owner"), ownerData);
        r.add(Reason::manualRefresh, QStringLiteral("trainer"), trainerData);
        r.add(Reason::manualRefresh, QStringLiteral("client"), clientData);
        r.add(Reason::manualRefresh, QStringLiteral("client"), leaderboard);
        // No owner entry exists for this reason, which is why the owner case of the username test
        // expects no second build.
        r.add(Reason::usernameChange, QStringLiteral("trainer"), trainerData);
        r.add(Reason::usernameChange, QStringLiteral("client"), clientData);
        r.add(Reason::usernameChange, QStringLiteral("client"), leaderboard);
    }
    void TearDown() override { RoleRefreshRegistry::instance().clear(); }

    // Reads every stand-in in a container signed in with role; the build counts after the action.
    std::array<int, 4> buildsAfter(const std::optional<QString>& role, void (*action)(core::ProviderContainer&),
                                   int* tick = nullptr, int* revision = nullptr) {
        // Without a role this stays empty and still overrides the current user, so the container
        // is explicitly signed out.
        std::optional<User> user;
        if (role) user = userWithRole(*role);
        core::ProviderContainer c({core::override(currentUserProvider, user)}, &clock);
        // The counters are globals that keep their values between cases, so they restart at zero
        // before the first read.
        std::fill(std::begin(g_builds), std::end(g_builds), 0);
        for (const auto* p : {&ownerData, &trainerData, &clientData, &leaderboard}) c.read(*p);
        action(c);
        for (const auto* p : {&ownerData, &trainerData, &clientData, &leaderboard}) c.read(*p);
        if (tick) *tick = c.read(manualRefreshTickProvider);
        if (revision) *revision = c.read(communityPostsRevisionProvider);
        std::array<int, 4> out;
        std::copy(std::begin(g_builds), std::end(g_builds), out.begin());
        c.dispose();
        return out;
    }
    core::VirtualClock clock;
};

TEST_F(RefreshProvidersTest, ManualRefreshInvalidatesTheSignedInRolesProviders) {
    struct Case {
        std::optional<QString> role;
        std::array<int, 4> builds;  // owner, trainer, client, leaderboard
    };
    const Case cases[] = {
        {QStringLiteral("owner"), {2, 1, 1, 1}},
        {QStringLiteral("trainer"), {1, 2, 1, 1}},
        {QStringLiteral("staff"), {1, 1, 1, 1}},  // nothing registered for staff here
        {QStringLiteral("client"), {1, 1, 2, 2}},
        {QStringLiteral("guest"), {1, 1, 2, 2}},  // any other role is a client
        {std::nullopt, {1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role.value_or(QStringLiteral("(signed out)")).toStdString());
        int tick = 0;
        // The lambda captures nothing, so it converts to the plain function pointer that
        // buildsAfter takes.
        EXPECT_EQ(buildsAfter(c.role, [](core::ProviderContainer& pc) { refreshCurrentRole(pc); }, &tick), c.builds);
        // The tick moves even when no provider is invalidated, as in the staff case.
        EXPECT_EQ(tick, 1);
    }
}

TEST_F(RefreshProvidersTest, UsernameChangeReloadsTheRoleDataAndBothTicks) {
    struct Case {
        QString role;
        std::array<int, 4> builds;
    };
    const Case cases[] = {
        {QStringLiteral("trainer"), {1, 2, 1, 1}},
        {QStringLiteral("owner"), {1, 1, 1, 1}},
        {QStringLiteral("client"), {1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        int tick = 0;
        int revision = 0;
        EXPECT_EQ(buildsAfter(c.role, [](core::ProviderContainer& pc) { refreshAfterUsernameChange(pc); }, &tick,
                              &revision),
                  c.builds);
        // Both ticks are expected for the owner too, although nothing is registered for an owner
        // under this reason.
        EXPECT_EQ(tick, 1);
        EXPECT_EQ(revision, 1);
    }
}

TEST_F(RefreshProvidersTest, TickCountsEveryRefreshAndRegistryKeysByRole) {
    core::ProviderContainer c({core::override(currentUserProvider, std::optional<User>(userWithRole("staff")))},
                              &clock);
    for (int i = 0; i < 3; ++i) refreshCurrentRole(c);
    EXPECT_EQ(c.read(manualRefreshTickProvider), 3);
    // A manual refresh leaves the posts revision alone; the username change is what raises it.
    EXPECT_EQ(c.read(communityPostsRevisionProvider), 0);
    const auto& r = RoleRefreshRegistry::instance();
    // This role counts as one without entries, while the unknown text in the next check falls back
    // to the client list, in the order of registration.
    EXPECT_EQ(r.names(Reason::manualRefresh, QStringLiteral("nutritionist")), QStringList());
    EXPECT_EQ(r.names(Reason::manualRefresh, QStringLiteral("anything")),
              (QStringList{QStringLiteral("clientData"), QStringLiteral("leaderboard")}));
    c.dispose();
}

TEST_F(RefreshProvidersTest, ManualRefreshShowsTheToast) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    // The window is attached before the refresh so that the toast has somewhere to appear.
    globalNavigatorKey().attach(&window);
    core::ProviderContainer c({core::override(currentUserProvider, std::optional<User>())}, &clock);
    refreshCurrentRole(c);
    QWidget* toast = currentAppToast();
    ASSERT_NE(toast, nullptr);
    QStringList texts;
    for (auto* label : toast->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Aggiornamento dati…"))) << texts.join(QLatin1Char('|')).toStdString();
    // The key is global and the window lives on this stack, so it is detached before the window is
    // destroyed.
    globalNavigatorKey().detach(&window);
    c.dispose();
}

}  // namespace
