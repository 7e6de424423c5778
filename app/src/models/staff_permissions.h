#pragma once
// Staff roles and rights. An owner gives front-desk staff members roles; each
// role grants a level on each of the eight staff areas. A signed-in staff
// member's own rights (StaffPermissions) gate the staff screens; the owner's
// roles bundle (StaffRolesData) holds the editable roles and the members.
//
// Parsing is forgiving: a level that is not "view" or "edit" is none, a
// colour that is not "#RRGGBB" is grey, list elements that are not maps are
// skipped. Every level map built here holds the eight areas in their order.

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

enum class StaffLevel { none, view, edit };

// "none", "view" or "edit".
QString staffLevelName(StaffLevel level);

struct StaffArea {
    QString key;
    QString title;
    QString description;
};

// The eight areas, in order: clients, documents, sales, payments, checkin,
// courses, community, gym_profile.
const QList<StaffArea>& staffAreas();

// Levels by area key, in insertion order.
class StaffLevelMap {
public:
    StaffLevelMap() = default;
    // Every one of the eight areas at level.
    static StaffLevelMap uniform(StaffLevel level);

    // None for a key that is not there.
    StaffLevel level(const QString& key) const;
    // Replaces the level of key, or adds key at the end.
    void set(const QString& key, StaffLevel level);
    const QList<QPair<QString, StaffLevel>>& entries() const { return m_entries; }
    // Area key → level name, in this map's order.
    QJsonObject toJson() const;

    bool operator==(const StaffLevelMap&) const = default;

private:
    QList<QPair<QString, StaffLevel>> m_entries;
};

// The eight areas read from a map of level names ("edit", "view"; anything
// else, and any value that is not a map, gives none).
StaffLevelMap staffLevelsFrom(const QJsonValue& value);
// "#" and six hexadecimal digits give that opaque colour; anything else grey #8E8E93.
QColor staffRoleColor(const QJsonValue& value);
// "#RRGGBB" in upper case; the alpha is dropped.
QString staffRoleHex(const QColor& color);

struct StaffRoleTag {
    QString name;
    QColor color;
    bool operator==(const StaffRoleTag&) const = default;
};

// The signed-in member's rights.
struct StaffPermissions {
    StaffLevelMap levels;
    QList<StaffRoleTag> roles;
    // The rights could not be read: none are granted, and the desk offers to try again.
    bool unavailable = false;

    // Every area at edit, no role tags: what every signed-in user who is not
    // a staff member holds.
    static const StaffPermissions& all();
    // Every area at none, no role tags.
    static StaffPermissions none();
    // "permissions" through staffLevelsFrom; "roles": the map elements as tags.
    static StaffPermissions fromJson(const QJsonObject& o);

    StaffLevel level(const QString& areaKey) const { return levels.level(areaKey); }
    bool canView(const QString& areaKey) const { return level(areaKey) != StaffLevel::none; }
    bool canEdit(const QString& areaKey) const { return level(areaKey) == StaffLevel::edit; }
    // Whether the pages of an area open for the member: the area at view or
    // edit; while the rights cannot be read, the community only (what the
    // desk's sidebar shows then). A page reached by a link or a notification
    // asks this as its sidebar entry does.
    bool opensArea(const QString& areaKey) const {
        return unavailable ? areaKey == QLatin1String("community") : canView(areaKey);
    }

    bool operator==(const StaffPermissions&) const = default;
};

struct StaffRole {
    QString id;
    QString name;
    QColor color = QColor(0x8E, 0x8E, 0x93);
    StaffLevelMap levels = StaffLevelMap::uniform(StaffLevel::none);
    bool isDefault = false;
    qint64 memberCount = 0;

    static StaffRole fromJson(const QJsonObject& o);
    bool operator==(const StaffRole&) const = default;
};

struct StaffRoleMember {
    QString id;
    QString username;
    QString name;  // the person's own name; empty when the record gives none
    std::optional<QString> profilePicture;
    bool approved = true;  // false only when "is_approved" is exactly false
    QStringList roleIds;
    StaffLevelMap levels = StaffLevelMap::uniform(StaffLevel::none);  // the member's resulting rights

    static StaffRoleMember fromJson(const QJsonObject& o);
    // As lists show the member: the name, else the username, else "?".
    QString shownName() const;
    bool operator==(const StaffRoleMember&) const = default;
};

// The owner's roles bundle.
struct StaffRolesData {
    QList<StaffRole> roles;
    QList<StaffRoleMember> members;

    static StaffRolesData fromJson(const QJsonObject& o);

    // The first role marked default, else the first role; none without roles.
    std::optional<StaffRole> defaultRole() const;
    std::optional<StaffRole> role(const QString& roleId) const;
    std::optional<StaffRoleMember> member(const QString& memberId) const;
    // The member's roles, in the bundle's role order.
    QList<StaffRole> rolesOf(const StaffRoleMember& member) const;
    // The members holding the role, in bundle order.
    QList<StaffRoleMember> membersOf(const QString& roleId) const;

    bool operator==(const StaffRolesData&) const = default;
};
