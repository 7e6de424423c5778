/*
 * Turns JSON into staff levels, roles and members, for the signed-in staff member and for the
 * owner's bundle, and turns levels and colours back into text. One list of eight area keys carries
 * it all: staffAreas is built from it, uniform() lays a map out from staffAreas, and
 * staffLevelsFrom raises single areas of a uniform none map. The fromJson functions of
 * permissions, roles and members all read their levels that way, so a right missing from the JSON
 * is a right not granted. The area table and the uniform maps are built on first use and then
 * shared.
 */
#include "models/staff_permissions.h"

#include "core/json.h"

#include <QJsonArray>
#include <array>
#include <cmath>

namespace staff_permissions_detail {

const QColor kRoleGrey(0x8E, 0x8E, 0x93);

StaffArea area(const char* key, const char* title, const char* description) {
    return {QString::fromLatin1(key), QString::fromUtf8(title), QString::fromUtf8(description)};
}

// Cuts the fraction toward zero: 3.9 gives 3 and -3.9 gives -3. A negative count is passed on as
// it is; a missing or non-numeric value counts as 0.
qint64 truncatedCount(const QJsonValue& v) {
    if (!v.isDouble()) return 0;
    const double d = v.toDouble();
    // The cast below is undefined for a double outside the qint64 range. The bound of 9.0e18 stays
    // under 2^63, about 9.22e18, so whatever passes here fits.
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return 0;
    return qint64(std::trunc(d));
}

QJsonArray listOrEmpty(const QJsonValue& v) { return v.isArray() ? v.toArray() : QJsonArray(); }

// The area keys in staffAreas order, for look-ups that convert no key.
constexpr const char* kAreaKeys[] = {"clients", "documents", "sales", "payments", "checkin", "courses", "community", "gym_profile"};

}  // namespace staff_permissions_detail

namespace spd = staff_permissions_detail;

QString staffLevelName(StaffLevel level) {
    // There is no default label, so a compiler that checks switches over enums can point out a
    // level added later. The value none leaves the switch and shares the final return.
    switch (level) {
    case StaffLevel::view:
        return QStringLiteral("view");
    case StaffLevel::edit:
        return QStringLiteral("edit");
    case StaffLevel::none:
        break;
    }
    return QStringLiteral("none");
}

const QList<StaffArea>& staffAreas() {
    // Built on the first call and kept for the rest of the run, so callers may hold the reference.
    // staffLevelsFrom pairs kAreaKeys[i] with entry i of this list, so both must keep the same
    // order and length.
    static const QList<StaffArea> areas{
        spd::area(spd::kAreaKeys[0], "Clienti", "Elenco, scheda e anagrafica, nuove iscrizioni, import"),
        spd::area(spd::kAreaKeys[1], "Documenti e certificati", "Certificati medici e liberatorie"),
        spd::area(spd::kAreaKeys[2], "Abbonamenti e vendite", "Vendere, rinnovare, cambiare e disdire; pacchetti PT e tessere"),
        spd::area(spd::kAreaKeys[3], "Incassi e ricevute", "Pagamenti, POS e ricevute"),
        spd::area(spd::kAreaKeys[4], "Ingressi", "Check-in, tornelli e docce"),
        spd::area(spd::kAreaKeys[5], "Corsi e calendario", "Creare e spostare corsi e lezioni"),
        spd::area(spd::kAreaKeys[6], "Community", "Post come palestra, sfide e shop"),
        spd::area(spd::kAreaKeys[7], "Profilo palestra", "Nome, logo, descrizione e orari"),
    };
    return areas;
}

StaffLevelMap StaffLevelMap::uniform(StaffLevel level) {
    // Made once per level; a copy shares the entries until it is changed.
    static const std::array<StaffLevelMap, 3> maps = [] {
        std::array<StaffLevelMap, 3> out;
        // The order must match the index picked in the return below: none 0, view 1, edit 2.
        const StaffLevel levels[] = {StaffLevel::none, StaffLevel::view, StaffLevel::edit};
        for (size_t i = 0; i < out.size(); ++i) {
            out[i].m_entries.reserve(staffAreas().size());
            for (const StaffArea& a : staffAreas()) out[i].m_entries.append({a.key, levels[i]});
        }
        return out;
    }();
    return maps[level == StaffLevel::edit ? 2 : level == StaffLevel::view ? 1 : 0];
}

// A linear search that stops at the first match. An unknown area key reads as none, so canView and
// canEdit refuse it.
StaffLevel StaffLevelMap::level(const QString& key) const {
    for (const auto& [k, level] : m_entries)
        if (k == key) return level;
    return StaffLevel::none;
}

// Looking for the key before appending keeps each key in the map once, which level() relies on
// because it stops at the first match.
void StaffLevelMap::set(const QString& key, StaffLevel level) {
    // Looping over the non-const list detaches it from its shared copies first, so changing a map
    // taken from uniform() leaves the stored one as it was.
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = level;
            return;
        }
    }
    m_entries.append({key, level});
}

QJsonObject StaffLevelMap::toJson() const {
    QJsonObject out;
    for (const auto& [key, level] : m_entries) out.insert(key, staffLevelName(level));
    return out;
}

StaffLevelMap staffLevelsFrom(const QJsonValue& value) {
    const QJsonObject map = value.toObject();  // not a map: empty
    StaffLevelMap levels = StaffLevelMap::uniform(StaffLevel::none);
    if (map.isEmpty()) return levels;
    const QList<StaffArea>& areas = staffAreas();
    // Walks the known areas, not the keys of the JSON map, so a foreign key never gets in and the
    // order stays fixed. For example {"sales": "edit", "other": "view"} gives sales at edit and
    // the seven other areas at none.
    for (qsizetype i = 0; i < areas.size(); ++i) {
        const QJsonValue v = map.value(QLatin1String(spd::kAreaKeys[i]));
        if (!v.isString()) continue;
        const QString name = v.toString();
        // The comparison is case-sensitive: "Edit" matches neither name and leaves the area at
        // none.
        if (name == QLatin1String("edit")) levels.set(areas.at(i).key, StaffLevel::edit);
        else if (name == QLatin1String("view")) levels.set(areas.at(i).key, StaffLevel::view);
    }
    return levels;
}

QColor staffRoleColor(const QJsonValue& value) {
    const QString text = json::textOf(value);
    if (text.size() != 7 || !text.startsWith(QLatin1Char('#'))) return spd::kRoleGrey;
    const QString digits = text.mid(1);
    // With six hexadecimal digits assured, the conversion below cannot fail, so it is not asked
    // for a success flag.
    for (const QChar c : digits)
        if (!QStringLiteral("0123456789abcdefABCDEF").contains(c)) return spd::kRoleGrey;
    const uint rgb = digits.toUInt(nullptr, 16);
    // Two digits per channel, red highest: "#1E90FF" gives red 30, green 144 and blue 255.
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

QString staffRoleHex(const QColor& color) {
    const uint rgb = (uint(color.red()) << 16) | (uint(color.green()) << 8) | uint(color.blue());
    // Padding to six digits keeps leading zeros: red 0, green 10, blue 255 is the number 0xAFF and
    // comes out as "#000AFF". arg() writes lower-case digits, hence toUpper.
    return QLatin1Char('#') + QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

const StaffPermissions& StaffPermissions::all() {
    static const StaffPermissions everything{StaffLevelMap::uniform(StaffLevel::edit), {}};
    return everything;
}

// The unavailable flag stays false here, so opensArea refuses the community too. Code that stands
// in for rights it could not read has to set the flag itself.
StaffPermissions StaffPermissions::none() { return {StaffLevelMap::uniform(StaffLevel::none), {}}; }

StaffPermissions StaffPermissions::fromJson(const QJsonObject& o) {
    StaffPermissions p;
    p.levels = staffLevelsFrom(o.value(QLatin1String("permissions")));
    for (const QJsonValue& item : spd::listOrEmpty(o.value(QLatin1String("roles")))) {
        if (!item.isObject()) continue;
        const QJsonObject role = item.toObject();
        p.roles.append({json::textOf(role.value(QLatin1String("name"))), staffRoleColor(role.value(QLatin1String("color")))});
    }
    return p;
}

StaffRole StaffRole::fromJson(const QJsonObject& o) {
    StaffRole r;
    r.id = json::textOf(o.value(QLatin1String("id")));
    r.name = json::textOf(o.value(QLatin1String("name")));
    r.color = staffRoleColor(o.value(QLatin1String("color")));
    r.levels = staffLevelsFrom(o.value(QLatin1String("permissions")));
    // Only a JSON true marks the default role; a missing key, 1 or "true" does not.
    r.isDefault = o.value(QLatin1String("is_default")) == QJsonValue(true);
    r.memberCount = spd::truncatedCount(o.value(QLatin1String("member_count")));
    return r;
}

StaffRoleMember StaffRoleMember::fromJson(const QJsonObject& o) {
    StaffRoleMember m;
    m.id = json::textOf(o.value(QLatin1String("id")));
    m.username = json::textOf(o.value(QLatin1String("username")));
    const QJsonValue name = o.value(QLatin1String("name"));
    // Trimming turns a name made of blanks into the empty text, which lets shownName fall through
    // to the username.
    if (name.isString()) m.name = name.toString().trimmed();
    const QJsonValue picture = o.value(QLatin1String("profile_picture"));
    if (picture.isString()) m.profilePicture = picture.toString();
    // A missing key yields an undefined value, which differs from false, so the member counts as
    // approved.
    m.approved = o.value(QLatin1String("is_approved")) != QJsonValue(false);
    const QJsonArray ids = spd::listOrEmpty(o.value(QLatin1String("role_ids")));
    m.roleIds.reserve(ids.size());
    for (const QJsonValueConstRef id : ids) m.roleIds.append(json::textOf(id));  // const: read in place, not detached
    m.levels = staffLevelsFrom(o.value(QLatin1String("permissions")));
    return m;
}

QString StaffRoleMember::shownName() const {
    if (!name.isEmpty()) return name;
    // Blanks are trimmed for the test only; a username with other characters is returned
    // unchanged.
    return username.trimmed().isEmpty() ? QStringLiteral("?") : username;
}

StaffRolesData StaffRolesData::fromJson(const QJsonObject& o) {
    StaffRolesData data;
    // Const lists: their elements are read in place, never copied out.
    const QJsonArray roles = spd::listOrEmpty(o.value(QLatin1String("roles")));
    data.roles.reserve(roles.size());
    for (const QJsonValueConstRef item : roles)
        if (item.isObject()) data.roles.append(StaffRole::fromJson(item.toObject()));
    const QJsonArray members = spd::listOrEmpty(o.value(QLatin1String("members")));
    data.members.reserve(members.size());
    for (const QJsonValueConstRef item : members)
        if (item.isObject()) data.members.append(StaffRoleMember::fromJson(item.toObject()));
    return data;
}

std::optional<StaffRole> StaffRolesData::defaultRole() const {
    for (const StaffRole& r : roles)
        if (r.isDefault) return r;
    if (roles.isEmpty()) return std::nullopt;
    // Reached when no role is marked. The result is a copy, so changing it does not change the
    // bundle.
    return roles.first();
}

std::optional<StaffRole> StaffRolesData::role(const QString& roleId) const {
    for (const StaffRole& r : roles)
        if (r.id == roleId) return r;
    return std::nullopt;
}

std::optional<StaffRoleMember> StaffRolesData::member(const QString& memberId) const {
    for (const StaffRoleMember& m : members)
        if (m.id == memberId) return m;
    return std::nullopt;
}

// Goes through the bundle's roles, not the member's ids: an id without a matching role is left
// out, and an id listed twice still gives its role once.
QList<StaffRole> StaffRolesData::rolesOf(const StaffRoleMember& member) const {
    QList<StaffRole> out;
    for (const StaffRole& r : roles)
        if (member.roleIds.contains(r.id)) out.append(r);
    return out;
}

// The role itself is not looked up, so an unknown id simply gives an empty list.
QList<StaffRoleMember> StaffRolesData::membersOf(const QString& roleId) const {
    QList<StaffRoleMember> out;
    for (const StaffRoleMember& m : members)
        if (m.roleIds.contains(roleId)) out.append(m);
    return out;
}
