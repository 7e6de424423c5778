/*
 * Checks the desk rights of the signed-in user and the owner's editing of staff roles. Rights are
 * requested for staff alone; other roles and a signed-out user hold all of them without a request.
 * A failed read becomes a value with no rights, marked as unavailable, and not a provider error.
 * Because a brief wrong state matters as much as the final one, a recorder keeps each state that a
 * watching screen would see. The role tests compare both the request sent by the notifier and the
 * roles read back afterwards.
 */
#include "providers/staff_permissions_provider.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "core/http_types.h"
#include "core/json.h"
#include "providers/auth_notifier.h"
#include "support/fake_gym.h"
#include "support/provider_run_test.h"

namespace staff_permissions_provider_test {

using testsupport::run;
using testsupport::waitUntil;

const QString kGet = QStringLiteral("GET");
const QString kMine = QStringLiteral("/api/staff/my-permissions");
const QString kRoles = QStringLiteral("/api/owner/staff-roles");

class StaffPermissionsProviderTest : public testsupport::ProviderRunTest {
protected:
    // What a screen watching the rights saw, in order: (loading, can view clients).
    void recordRights() {
        // The callback also receives the current value at once, which is why a later test finds
        // one entry right after this call.
        c().watch(myStaffPermissionsProvider, context.get(), [this](const core::AsyncValue<StaffPermissions>& v) {
            seen.push_back({staffPermissionsLoading(v), staffPermissionsOf(v).canView(QStringLiteral("clients"))});
        });
        // Adds the provider to the fixture's list of settle checks, since it is watched here
        // directly and not through watchSettled.
        watchedSettled.push_back([this] { return c().read(myStaffPermissionsProvider).isSettled(); });
    }
    StaffPermissions settledRights() {
        // A failed wait is reported but does not stop the function, as a fatal assertion cannot be
        // used where a value is returned.
        EXPECT_TRUE(waitUntil([&] { return c().read(myStaffPermissionsProvider).isSettled(); }));
        return staffPermissionsOf(c().read(myStaffPermissionsProvider));
    }

    std::vector<std::pair<bool, bool>> seen;
};

TEST_F(StaffPermissionsProviderTest, EveryoneButStaffHoldsAllRightsWithoutARequest) {
    for (const char* username : {"demo.owner", "demo.client", "demo.trainer"}) {
        SCOPED_TRACE(username);
        ASSERT_TRUE(harness->signIn(QString::fromLatin1(username)));
        EXPECT_EQ(settledRights(), StaffPermissions::all());
    }
    run(harness->notifier().logout());
    EXPECT_EQ(settledRights(), StaffPermissions::all());
    // One count at the end covers the three accounts and the signed-out state together.
    EXPECT_EQ(backend.count(kGet, kMine), 0);
}

TEST_F(StaffPermissionsProviderTest, AStaffMemberHasNoRightsUntilTheyArrive) {
    backend.script(kGet, kMine, fake::Reply::json(QJsonObject{{"permissions", QJsonObject{{"clients", "edit"}, {"payments", "view"}}},
                                                              {"roles", QJsonArray{QJsonObject{{"name", "Reception"}}}}})
                                    .withDelay(100),
                   1);
    // Recording starts before the sign-in so that the loading state between the two is not missed.
    recordRights();
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.staff")));
    const StaffPermissions rights = settledRights();
    EXPECT_TRUE(rights.canEdit("clients"));
    EXPECT_TRUE(rights.canView("payments"));
    EXPECT_FALSE(rights.canEdit("payments"));
    // An area the reply does not mention counts as no access.
    EXPECT_FALSE(rights.canView("community"));
    ASSERT_EQ(rights.roles.size(), 1);
    EXPECT_EQ(rights.roles.first().name, QStringLiteral("Reception"));
    // While they loaded, the screen saw a loading state with nothing allowed.
    ASSERT_GE(seen.size(), 2u);
    // A signed-out user holds all rights, so this pair alone could also come from before the
    // sign-in. The loop below proves that a closed loading state was seen.
    EXPECT_EQ(seen.back(), std::make_pair(false, true));
    bool sawLoadingClosed = false;
    for (const auto& [loading, canView] : seen) {
        if (loading) {
            EXPECT_FALSE(canView);
            sawLoadingClosed = true;
        }
    }
    EXPECT_TRUE(sawLoadingClosed);
}

TEST_F(StaffPermissionsProviderTest, AFailedReadGivesNoRights) {
    struct Case {
        const char* name;
        fake::Reply reply;
    };
    // Covers a failing server, a reply of the wrong shape and a refusal; all three must end in the
    // same closed state.
    const std::vector<Case> cases{
        {"server error", fake::Reply::detail(500, QStringLiteral("boom"))},
        {"not a map", fake::Reply::json(QJsonArray{"clients"})},
        {"refused", fake::Reply::detail(403, QStringLiteral("Solo per lo staff"))},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Removes the reply of the previous case, so each sign-in meets its own failure.
        backend.clearScripts();
        backend.script(kGet, kMine, tc.reply);
        ASSERT_TRUE(harness->signIn(QStringLiteral("demo.staff")));
        const StaffPermissions rights = settledRights();
        // Compares the levels alone, because the unavailable flag is checked separately on the
        // next line.
        EXPECT_EQ(rights.levels, StaffPermissions::none().levels);
        EXPECT_TRUE(rights.unavailable) << "the desk knows the rights could not be read";
        for (const StaffArea& area : staffAreas()) EXPECT_FALSE(rights.canView(area.key)) << area.key.toStdString();
        EXPECT_FALSE(c().read(myStaffPermissionsProvider).hasError());
        run(harness->notifier().logout());
        // Back to all rights before the next case, so its empty rights cannot be left over from
        // this one.
        ASSERT_TRUE(waitUntil([&] { return settledRights() == StaffPermissions::all(); }));
    }
}

TEST_F(StaffPermissionsProviderTest, ANewStaffMemberNeverSeesThePreviousOnesRights) {
    fake::GymAccount other;
    other.userId = QStringLiteral("st-302");
    other.username = QStringLiteral("chiara.fabbri");
    other.password = QStringLiteral("demo1234");
    other.role = QStringLiteral("staff");
    other.firstName = QStringLiteral("Chiara");
    other.lastName = QStringLiteral("Fabbri");
    other.gymIds = {QStringLiteral("g1")};
    backend.gym().addAccount(other);

    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.staff")));
    // The first member must be able to edit clients, or a leak of these rights to the next one
    // would go unnoticed.
    ASSERT_TRUE(settledRights().canEdit("clients"));
    // Scripted after the first member's rights have arrived, so the single failure falls on the
    // second member's read.
    backend.script(kGet, kMine, fake::Reply::detail(503, QStringLiteral("down")).withDelay(100), 1);
    recordRights();
    ASSERT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}}));  // the first staff member's rights
    seen.clear();
    // Signs in without a logout in between. The signed-out state holds all rights and would itself
    // record an entry that allows viewing.
    ASSERT_TRUE(harness->signIn(QStringLiteral("chiara.fabbri")));
    EXPECT_EQ(settledRights().levels, StaffPermissions::none().levels);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.front().first);  // reloading: closed while the new rights are read
    for (const auto& [loading, canView] : seen) EXPECT_FALSE(canView) << "loading " << loading;
    // One read for each staff member: the second one's rights were asked for and not taken over.
    EXPECT_EQ(backend.count(kGet, kMine), 2);
}

// --- the owner's roles -------------------------------------------------------------

TEST_F(StaffPermissionsProviderTest, OwnerRolesAreReadAndChangedThroughTheNotifier) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    const auto first = watchSettled(staffRolesProvider);
    ASSERT_TRUE(first.hasValue()) << first.errorText().toStdString();
    ASSERT_EQ(first.value().roles.size(), 2);
    EXPECT_EQ(first.value().defaultRole()->name, QStringLiteral("Reception"));
    EXPECT_EQ(first.value().rolesOf(*first.value().member("st-302")).size(), 2);

    StaffRolesNotifier& roles = c().notifier(staffRolesProvider);
    // Clears the first load of the roles, so the single GET counted below is the one that follows
    // the creation.
    backend.clearRequests();
    const QString id = run(roles.createRole(QStringLiteral("Pulizie"), QStringLiteral("r-1"), QColor(0x10, 0xB9, 0x81)));
    EXPECT_FALSE(id.isEmpty());
    const auto posts = backend.requests("POST", kRoles);
    ASSERT_EQ(posts.size(), 1);
    // The colour travels as hex text: 0x10, 0xB9, 0x81 becomes #10B981.
    EXPECT_EQ(posts.first().jsonObject(), (QJsonObject{{"name", "Pulizie"}, {"color", "#10B981"}, {"copy_from", "r-1"}}));
    EXPECT_EQ(backend.count(kGet, kRoles), 1);  // read again afterwards
    ASSERT_TRUE(c().read(staffRolesProvider).value().role(id).has_value());
    // The request carried no levels, so edit on clients comes from the copied role r-1.
    EXPECT_EQ(c().read(staffRolesProvider).value().role(id)->levels.level("clients"), StaffLevel::edit);

    StaffLevelMap levels = StaffLevelMap::uniform(StaffLevel::none);
    levels.set("checkin", StaffLevel::edit);
    // Fields that are not set stay out of the request; here the name and colour are left as they
    // are.
    StaffRolesNotifier::RoleChange change;
    change.levels = levels;
    change.isDefault = true;
    run(roles.updateRole(id, change));
    QJsonObject expected{{"is_default", true}, {"permissions", levels.toJson()}};
    EXPECT_EQ(backend.requests("PUT", kRoles + QLatin1Char('/') + id).first().jsonObject(), expected);
    // Reception was the default until now, so this also shows that the default moved to the new
    // role.
    EXPECT_EQ(c().read(staffRolesProvider).value().defaultRole()->id, id);

    run(roles.setMemberRoles(QStringLiteral("st-303"), {id}));
    EXPECT_EQ(c().read(staffRolesProvider).value().membersOf(id).size(), 1);
    run(roles.deleteRole(id));
    EXPECT_FALSE(c().read(staffRolesProvider).value().role(id).has_value());

    // A failure reaches the caller and leaves the roles as they were.
    const StaffRolesData before = c().read(staffRolesProvider).value();
    backend.script("PUT", kRoles + QStringLiteral("/r-1"), fake::Reply::detail(403, QStringLiteral("Non consentito")), 1);
    StaffRolesNotifier::RoleChange rename;
    rename.name = QStringLiteral("Front desk");
    EXPECT_THROW(run(roles.updateRole(QStringLiteral("r-1"), rename)), http::HttpError);
    // The reply is an array where a map is expected, so the deletion is reported to the caller as
    // a type error.
    backend.script("DELETE", kRoles + QStringLiteral("/r-2"), fake::Reply::json(QJsonArray()), 1);
    EXPECT_THROW(run(roles.deleteRole(QStringLiteral("r-2"))), json::JsonTypeError);
    EXPECT_EQ(c().read(staffRolesProvider).value(), before);
}

TEST(StaffRoleChangeBody, SendsOnlyTheGivenFields) {
    StaffRolesNotifier::RoleChange change;
    // A change with nothing set gives an empty body, not one filled with nulls or defaults.
    EXPECT_EQ(StaffRolesNotifier::roleChangeBody(change), QJsonObject());
    change.name = QStringLiteral("Sala");
    change.color = QColor(0xab, 0xcd, 0xef);
    EXPECT_EQ(StaffRolesNotifier::roleChangeBody(change), (QJsonObject{{"name", "Sala"}, {"color", "#ABCDEF"}}));
}

}  // namespace staff_permissions_provider_test
