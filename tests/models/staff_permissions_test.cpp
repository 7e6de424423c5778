/*
 * Checks how staff access levels, roles and role members are read from JSON and then queried. The
 * reading is lenient: a value of the wrong type turns into a default or is skipped, and access
 * falls back to none. Level maps keep an order of their own, which the checks compare along with
 * the values. Lookups on the roles bundle return optionals or lists, so an unknown id gives an
 * empty answer, not an error.
 */
#include "models/staff_permissions.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace staff_permissions_test {

// Going through a named function makes each nested brace list a JSON map, so the inner maps in the
// tests read plainly.
QJsonObject obj(std::initializer_list<QPair<QString, QJsonValue>> pairs) { return QJsonObject(pairs); }

// Keys come in the order of entries(), so the tests can check the order as well as the content.
QStringList keysOf(const StaffLevelMap& map) {
    QStringList keys;
    for (const auto& entry : map.entries()) keys << entry.first;
    return keys;
}

// The order matters: staffLevelsFrom() must give exactly these keys in this sequence, whatever the
// input holds.
const QStringList kAreaKeys{"clients", "documents", "sales", "payments", "checkin", "courses", "community", "gym_profile"};


// Eight areas always come out. "admin" is not a known level and 1 is not a string, so payments and
// courses read as none, like the areas left out. The unknown area "x" is dropped although it says
// "edit".
TEST(StaffPermissions, LevelsAreReadPerAreaInTheirOrder) {
    const StaffLevelMap levels =
        staffLevelsFrom(obj({{"payments", "admin"}, {"sales", "view"}, {"clients", "edit"}, {"courses", 1}, {"x", "edit"}}));
    EXPECT_EQ(keysOf(levels), kAreaKeys);
    EXPECT_EQ(levels.level("clients"), StaffLevel::edit);
    EXPECT_EQ(levels.level("sales"), StaffLevel::view);
    for (const char* key : {"payments", "documents", "checkin", "courses", "community", "gym_profile", "x"})
        EXPECT_EQ(levels.level(QString::fromLatin1(key)), StaffLevel::none) << key;
    // A value that is not a map reads as an empty one.
    EXPECT_EQ(staffLevelsFrom(QJsonArray{"edit"}), StaffLevelMap::uniform(StaffLevel::none));
    EXPECT_EQ(staffLevelsFrom(QJsonValue()), StaffLevelMap::uniform(StaffLevel::none));
}

// Even all() refuses "shop", so a mistyped key denies access instead of granting it. Being allowed
// to view does not include being allowed to edit, as "checkin" shows.
TEST(StaffPermissions, UnknownAreasAreNeverAllowed) {
    EXPECT_FALSE(StaffPermissions::all().canView("shop"));
    EXPECT_FALSE(StaffPermissions::all().canEdit("shop"));
    for (const QString& key : kAreaKeys) {
        EXPECT_TRUE(StaffPermissions::all().canEdit(key)) << key.toStdString();
        EXPECT_FALSE(StaffPermissions::none().canView(key)) << key.toStdString();
    }
    const StaffPermissions p = StaffPermissions::fromJson(obj({{"permissions", obj({{"checkin", "view"}})}}));
    EXPECT_TRUE(p.canView("checkin"));
    EXPECT_FALSE(p.canEdit("checkin"));
}

TEST(StaffPermissions, RoleColoursRoundTripAndFallBackToGrey) {
    struct Case {
        QJsonValue in;
        QColor colour;
    };
    const QColor grey(0x8E, 0x8E, 0x93);
    // A colour needs "#" followed by six hexadecimal digits, in either case. "# 4f8ef" and
    // "#+4f8ef" have the right length and start, so each character has to be checked; a number
    // parser might accept the blank or the sign.
    const std::vector<Case> cases{
        {"#4f8ef7", QColor(0x4F, 0x8E, 0xF7)},
        {"#FFA000", QColor(0xFF, 0xA0, 0x00)},
        {"4f8ef7", grey},      // six characters
        {"4f8ef7#", grey},     // "#" at the end
        {"#4f8eg7", grey},     // not hexadecimal
        {"# 4f8ef", grey},     // a space is not a digit
        {"#+4f8ef", grey},     // nor a sign
        {QJsonValue(), grey},  // nothing
        {12, grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toVariant().toString().toStdString());
        EXPECT_EQ(staffRoleColor(c.in), c.colour);
    }
    EXPECT_EQ(staffRoleHex(staffRoleColor("#4f8ef7")), QStringLiteral("#4F8EF7"));
    // Alpha 0x40 is left out of the text, and each channel is padded to two digits, so 0 gives
    // "00" and 0x0A gives "0A".
    EXPECT_EQ(staffRoleHex(QColor(0, 0x0A, 0x0B, 0x40)), QStringLiteral("#000A0B"));
}

TEST(StaffPermissions, OwnRightsCarryTheRoleTags) {
    const StaffPermissions p = StaffPermissions::fromJson(
        obj({{"permissions", obj({{"clients", "edit"}})},
             {"roles", QJsonArray{obj({{"name", "Reception"}, {"color", "#4F8EF7"}}), "x", obj({{"color", "bad"}})}}}));
    // Three entries give two tags: the string "x" is skipped, while the map without a name stays,
    // with an empty name and grey for its unreadable colour.
    ASSERT_EQ(p.roles.size(), 2);
    EXPECT_EQ(p.roles.at(0), (StaffRoleTag{"Reception", QColor(0x4F, 0x8E, 0xF7)}));
    EXPECT_EQ(p.roles.at(1), (StaffRoleTag{"", QColor(0x8E, 0x8E, 0x93)}));
    EXPECT_TRUE(StaffPermissions::fromJson(obj({{"roles", "Reception"}})).roles.isEmpty());
}

TEST(StaffPermissions, RoleAndMemberFieldsUseTheirDefaults) {
    // Numbers are accepted as ids and become text, 7 giving "7". The member count drops its
    // fraction, 3.9 giving 3, but a count sent as text, "4" below, reads as 0.
    const StaffRole role = StaffRole::fromJson(obj({{"id", 7}, {"is_default", 1}, {"member_count", 3.9}}));
    EXPECT_EQ(role.id, QStringLiteral("7"));
    EXPECT_EQ(role.name, QString());
    EXPECT_FALSE(role.isDefault);  // only exactly true
    EXPECT_EQ(role.memberCount, 3);
    EXPECT_EQ(role.color, QColor(0x8E, 0x8E, 0x93));
    EXPECT_EQ(role.levels, StaffLevelMap::uniform(StaffLevel::none));
    EXPECT_EQ(StaffRole::fromJson(obj({{"member_count", "4"}})).memberCount, 0);

    // Approval works the other way round from is_default: a member counts as approved unless the
    // value is exactly false. A missing key, null, 0 and the string "false" all leave the member
    // approved.
    struct ApprovedCase {
        QJsonValue value;
        bool approved;
    };
    for (const ApprovedCase& c : {ApprovedCase{QJsonValue(QJsonValue::Undefined), true}, ApprovedCase{0, true},
                                  ApprovedCase{QJsonValue(), true}, ApprovedCase{"false", true}, ApprovedCase{false, false}}) {
        QJsonObject o{{"id", "s-1"}};
        if (!c.value.isUndefined()) o.insert("is_approved", c.value);
        EXPECT_EQ(StaffRoleMember::fromJson(o).approved, c.approved) << c.value.toVariant().toString().toStdString();
    }
    // Role ids may be numbers or strings and end up as text, so they can be compared with role ids
    // read the same way.
    const StaffRoleMember m = StaffRoleMember::fromJson(obj({{"role_ids", QJsonArray{1, "r-2"}}, {"profile_picture", 5}}));
    EXPECT_EQ(m.roleIds, (QStringList{"1", "r-2"}));
    EXPECT_FALSE(m.profilePicture.has_value());
}

TEST(StaffPermissions, RolesBundleLooksUpRolesAndMembers) {
    const StaffRolesData data = StaffRolesData::fromJson(obj(
        {{"roles", QJsonArray{obj({{"id", "r-1"}, {"name", "Reception"}}), 3, obj({{"id", "r-2"}, {"name", "Sala"}})}},
         {"members", QJsonArray{obj({{"id", "s-1"}, {"role_ids", QJsonArray{"r-2", "r-1"}}}),
                                obj({{"id", "s-2"}, {"role_ids", QJsonArray{"r-2"}}}), "x"}}}));
    ASSERT_EQ(data.roles.size(), 2);
    ASSERT_EQ(data.members.size(), 2);
    // No role marked default: the first one.
    EXPECT_EQ(data.defaultRole()->id, QStringLiteral("r-1"));
    // The flag is set on a copy, so the checks further down still run on a bundle with no default
    // marked. The flag wins over the position: r-2 is second in the list and is still chosen.
    StaffRolesData marked = data;
    marked.roles[1].isDefault = true;
    EXPECT_EQ(marked.defaultRole()->id, QStringLiteral("r-2"));
    // An empty bundle has no default role, so callers must test the optional before using it.
    EXPECT_FALSE(StaffRolesData{}.defaultRole().has_value());

    // In the bundle's role order, whatever the member's order.
    const QList<StaffRole> roles = data.rolesOf(*data.member("s-1"));
    ASSERT_EQ(roles.size(), 2);
    EXPECT_EQ(roles.at(0).id, QStringLiteral("r-1"));
    EXPECT_EQ(data.membersOf("r-2").size(), 2);
    EXPECT_TRUE(data.membersOf("r-9").isEmpty());
    EXPECT_FALSE(data.role("r-9").has_value());
    EXPECT_FALSE(data.member("s-9").has_value());
}

// Setting a key again replaces its level in place: "sales" stays first and goes from edit to none.
// A level of none is still written out, not dropped.
TEST(StaffPermissions, LevelMapsWriteLevelNamesInTheirOrder) {
    StaffLevelMap levels;
    levels.set("sales", StaffLevel::edit);
    levels.set("clients", StaffLevel::view);
    levels.set("sales", StaffLevel::none);
    EXPECT_EQ(keysOf(levels), (QStringList{"sales", "clients"}));
    EXPECT_EQ(levels.toJson(), obj({{"sales", "none"}, {"clients", "view"}}));
}

}  // namespace staff_permissions_test
