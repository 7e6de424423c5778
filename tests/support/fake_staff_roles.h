#pragma once
// The owner's staff roles behind the fake backend, as the backend keeps them
// (one bundle per fake gym). Every route is the owner's (403 for anyone else).
//
// GET "/api/owner/staff-roles" {"roles": [{"id", "name", "color",
// "permissions" (all eight areas), "is_default", "member_count"}], "members":
// [{"id", "username", "name", "profile_picture", "is_approved", "role_ids",
// "permissions" (per area the highest level of the member's roles)}]}.
// POST {"name", "color"?, "copy_from"?} answers {"id"}; PUT ".../<id>" with
// any of "name", "color", "permissions" (merged area by area), "is_default"
// (true moves the mark; false is refused) answers the bundle; DELETE moves
// the members who held only that role to the role of new members (the
// default role itself is refused); PUT "/api/owner/staff/<id>/roles"
// {"role_ids"} (at least one known role). A blank name, a name another role
// has (in any letter case), a malformed colour or level is a 4xx with a
// "detail"; an unknown id is 404.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace fake {

class FakeGym;

void addStaffRoleRoutes(FakeGym& gym);
// The bundle as GET answers it (for tests: what the backend holds).
QJsonObject staffRolesBundle(const FakeGym& gym);
// The rights of the staff member with that username as the backend gives
// them to the member ("/api/staff/my-permissions": per area the highest
// level of the member's roles, and the roles' names and colours); none for
// a member the roles do not list.
std::optional<QJsonObject> staffMemberRights(const FakeGym& gym, const QString& username);
// The owner gives the member with that username these roles, as
// PUT "/api/owner/staff/<id>/roles" would (for tests: a change made at
// another computer); false when the roles do not list the member or a role
// is unknown.
bool setStaffMemberRoles(FakeGym& gym, const QString& username, const QStringList& roleIds);
// The owner sets a role's level ("none", "view", "edit") in one area, as
// PUT "/api/owner/staff-roles/<id>" would; false for an unknown role.
bool setStaffRoleLevel(FakeGym& gym, const QString& roleId, const QString& area, const QString& level);

}  // namespace fake
