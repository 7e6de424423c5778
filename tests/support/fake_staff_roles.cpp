/*
 * Keeps the staff roles and members of a fake gym in memory and serves them through the owner's
 * routes. addStaffRoleRoutes builds one demo Store, shares it with the route handlers and files it
 * in a registry under the gym's address, where the functions at the end look it up; until that
 * call they answer with an empty result or false. The handlers check the caller, then the input,
 * and touch roles or members only after that. A member's rights are not stored but worked out from
 * the roles on each request, so a changed level shows in the next answer.
 */
#include "support/fake_staff_roles.h"

#include "support/fake_gym.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>
#include <memory>

namespace fake {

namespace staff_roles_fake {

// The full set of permission keys. Bundles list exactly these areas, and the PUT route refuses a
// key that is not among them, so a new area has to be added here first.
const QStringList kRoleAreas{"clients", "documents", "sales", "payments", "checkin", "courses", "community", "gym_profile"};

struct Role {
    QString id;
    QString name;
    QString color;
    QHash<QString, QString> levels;  // area -> "none" / "view" / "edit"
    bool isDefault = false;
};

// A member refers to roles by id only. Deleting a role therefore has to clean roleIds too, which
// the DELETE route does.
struct Member {
    QString id;
    QString username;
    bool approved = true;
    QStringList roleIds;
    QString name;
};

// The state of one gym. nextId starts above the demo ids r-1 and r-2, so the first created role
// becomes r-10 and does not collide with them.
struct Store {
    QList<Role> roles;
    QList<Member> members;
    int nextId = 10;

    // The pointer leads into the list itself, so writes through it change the store. It must not
    // be used after a role is appended or removed, since the list may then move its elements.
    Role* role(const QString& id) {
        for (Role& r : roles)
            if (r.id == id) return &r;
        return nullptr;
    }
    Member* member(const QString& id) {
        for (Member& m : members)
            if (m.id == id) return &m;
        return nullptr;
    }
    // Falls back to the first role when none carries the mark, so the result is null only for an
    // empty list.
    const Role* defaultRole() const {
        for (const Role& r : roles)
            if (r.isDefault) return &r;
        return roles.isEmpty() ? nullptr : &roles.first();
    }
    // exceptId leaves one role out of the comparison, so a role can keep its own name or change
    // only its letter case, such as "Reception" to "reception".
    bool nameTaken(const QString& name, const QString& exceptId) const {
        for (const Role& r : roles)
            if (r.id != exceptId && r.name.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
};
using StorePtr = std::shared_ptr<Store>;

// Keyed by the gym's address, so a lookup works only with the very object that was passed to
// addStaffRoleRoutes.
QHash<const FakeGym*, StorePtr>& registry() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* all = new QHash<const FakeGym*, StorePtr>;
    return *all;
}

// Starts with "none" for every area, then writes the view list and last the edit list. The map
// thus has a key for each area, and an area named in both lists ends as "edit".
QHash<QString, QString> levelsOf(std::initializer_list<const char*> edit, std::initializer_list<const char*> view) {
    QHash<QString, QString> out;
    for (const QString& a : kRoleAreas) out.insert(a, QStringLiteral("none"));
    for (const char* a : view) out.insert(QString::fromLatin1(a), QStringLiteral("view"));
    for (const char* a : edit) out.insert(QString::fromLatin1(a), QStringLiteral("edit"));
    return out;
}

// The demo data covers the cases the rules distinguish: a marked default role, members with one
// role, one member with two, and one who is not approved.
StorePtr demoStore() {
    auto s = std::make_shared<Store>();
    s->roles = {Role{"r-1", QStringLiteral("Reception"), "#3B82F6",
                     levelsOf({"clients", "documents", "sales", "checkin"}, {"payments", "courses"}), true},
                Role{"r-2", QStringLiteral("Responsabile sala"), "#F59E0B",
                     levelsOf({"clients", "documents", "sales", "payments", "checkin", "courses", "community"}, {"gym_profile"}), false}};
    s->members = {Member{"e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04", "demo.staff", true, {"r-1"}, QStringLiteral("Luca Romano")},
                  Member{"st-302", "chiara.fabbri", true, {"r-1", "r-2"}, QStringLiteral("Chiara Fabbri")},
                  Member{"st-303", "roberto.sala", false, {"r-1"}, QStringLiteral("Roberto Sala")},
                  Member{"st-304", "giulia.marchetti", true, {"r-2"}, QStringLiteral("Giulia Marchetti")},
                  Member{"st-305", "davide.colombo", true, {"r-1"}, QStringLiteral("Davide Colombo")}};
    return s;
}

// Puts the levels in order so they can be compared. An empty or unknown text ranks 0 like "none",
// so it can't raise a member's rights.
int levelRank(const QString& level) {
    if (level == QLatin1String("edit")) return 2;
    if (level == QLatin1String("view")) return 1;
    return 0;
}

// Builds the answer from the current store: each role with its number of holders, and each member
// with the highest level per area. For st-302, who holds r-1 and r-2, payments is "view" in one
// and "edit" in the other and comes out as "edit"; gym_profile is "none" and "view" and comes out
// as "view".
QJsonObject bundleOf(const Store& s) {
    QJsonArray roles;
    for (const Role& r : s.roles) {
        QJsonObject permissions;
        for (const QString& a : kRoleAreas) permissions.insert(a, r.levels.value(a, QStringLiteral("none")));
        int count = 0;
        for (const Member& m : s.members)
            if (m.roleIds.contains(r.id)) ++count;
        roles.append(QJsonObject{{"id", r.id}, {"name", r.name}, {"color", r.color}, {"permissions", permissions},
                                 {"is_default", r.isDefault}, {"member_count", count}});
    }
    QJsonArray members;
    for (const Member& m : s.members) {
        QJsonObject permissions;
        for (const QString& a : kRoleAreas) {
            QString best = QStringLiteral("none");
            // Only a strictly higher rank replaces the best so far, so the order of the role ids
            // makes no difference. An id that matches no role adds nothing.
            for (const QString& id : m.roleIds)
                for (const Role& r : s.roles)
                    if (r.id == id && levelRank(r.levels.value(a)) > levelRank(best)) best = r.levels.value(a);
            permissions.insert(a, best);
        }
        members.append(QJsonObject{{"id", m.id}, {"username", m.username}, {"name", m.name}, {"profile_picture", QJsonValue()},
                                   {"is_approved", m.approved}, {"role_ids", QJsonArray::fromStringList(m.roleIds)},
                                   {"permissions", permissions}});
    }
    return {{"roles", roles}, {"members", members}};
}

// The account is tested before its role is read, so a call without an account counts as not the
// owner.
bool isOwner(const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); }

// Needs a JSON string with a hash and six hex digits; a short form such as #FFF is refused, and so
// is null.
bool validColor(const QJsonValue& v) {
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return v.isString() && hex.match(v.toString()).hasMatch();
}

// A name's refusal, or none when it may be used.
std::optional<Reply> nameRefusal(const Store& s, const QJsonValue& value, const QString& exceptId) {
    // A value that is not a string is treated like a blank one and gets the 400. Spaces at the
    // ends are cut before the length is measured, so 30 characters pass and 31 don't; callers must
    // trim again when they store the name.
    const QString name = value.isString() ? value.toString().trimmed() : QString();
    if (name.isEmpty()) return Reply::detail(400, QStringLiteral("Dai un nome al ruolo"));
    if (name.size() > 30) return Reply::detail(400, QStringLiteral("Il nome può avere al massimo 30 caratteri"));
    if (s.nameTaken(name, exceptId)) return Reply::detail(409, QStringLiteral("Esiste già un ruolo chiamato \"%1\"").arg(name));
    return std::nullopt;
}

}  // namespace staff_roles_fake

void addStaffRoleRoutes(FakeGym& gym) {
    using namespace staff_roles_fake;
    // The handlers capture this shared pointer by value, and the registry holds it too. Routes and
    // test functions therefore work on one and the same store, which lives on after this function
    // returns.
    const StorePtr store = demoStore();
    registry().insert(&gym, store);
    const Reply forbidden = Reply::detail(403, QStringLiteral("Solo il titolare gestisce i ruoli dello staff"));

    gym.route("GET", "/api/owner/staff-roles", [store, forbidden](const GymCall& call) {
        if (!isOwner(call)) return forbidden;
        return Reply::json(bundleOf(*store));
    });
    gym.route("POST", "/api/owner/staff-roles", [store, forbidden](const GymCall& call) {
        if (!isOwner(call)) return forbidden;
        const QJsonObject body = call.request.jsonObject();
        if (const auto refused = nameRefusal(*store, body.value("name"), QString())) return *refused;
        if (body.contains("color") && !validColor(body.value("color")))
            return Reply::detail(400, QStringLiteral("Colore non valido"));
        Role role;
        // The number is taken before copy_from is looked up, so a request refused with 404 below
        // still uses one up and ids may have gaps.
        role.id = QStringLiteral("r-%1").arg(store->nextId++);
        role.name = body.value("name").toString().trimmed();
        role.color = body.contains("color") ? body.value("color").toString().toUpper() : QStringLiteral("#8E8E93");
        role.levels = levelsOf({}, {});
        // An explicit null means the same as leaving copy_from out: the role keeps "none"
        // everywhere. Only the levels are copied, while the default mark stays with its present
        // holder.
        if (body.contains("copy_from") && !body.value("copy_from").isNull()) {
            const Role* from = store->role(body.value("copy_from").toString());
            if (!from) return Reply::detail(404, QStringLiteral("Il ruolo da cui copiare non esiste più"));
            role.levels = from->levels;
        }
        store->roles.append(role);
        return Reply::json(QJsonObject{{"id", role.id}});
    });
    gym.route("PUT", "/api/owner/staff-roles/:id", [store, forbidden](const GymCall& call) {
        if (!isOwner(call)) return forbidden;
        Role* role = store->role(call.param("id"));
        if (!role) return Reply::detail(404, QStringLiteral("Ruolo non trovato"));
        const QJsonObject body = call.request.jsonObject();
        // Everything is checked before anything changes.
        if (body.contains("name"))
            if (const auto refused = nameRefusal(*store, body.value("name"), role->id)) return *refused;
        if (body.contains("color") && !validColor(body.value("color")))
            return Reply::detail(400, QStringLiteral("Colore non valido"));
        const QJsonValue permissions = body.value("permissions");
        if (body.contains("permissions")) {
            if (!permissions.isObject()) return Reply::detail(400, QStringLiteral("Permessi non validi"));
            const QJsonObject map = permissions.toObject();
            for (auto it = map.begin(); it != map.end(); ++it) {
                if (!kRoleAreas.contains(it.key())) return Reply::detail(400, QStringLiteral("Area sconosciuta: ") + it.key());
                // A level that is not a string turns into an empty text here and is refused by the
                // next test.
                const QString level = it.value().toString();
                if (level != QLatin1String("none") && level != QLatin1String("view") && level != QLatin1String("edit"))
                    return Reply::detail(400, QStringLiteral("Livello non valido per ") + it.key());
            }
        }
        // Only true is accepted. Clearing the mark directly would leave new members without a
        // marked role, so it can only move by being set on another one.
        if (body.contains("is_default") && body.value("is_default") != QJsonValue(true))
            return Reply::detail(400, QStringLiteral("Per cambiare il ruolo dei nuovi membri, accendilo su un altro ruolo"));
        if (body.contains("name")) role->name = body.value("name").toString().trimmed();
        if (body.contains("color")) role->color = body.value("color").toString().toUpper();
        // An absent "permissions" is not an object, so the block is skipped. Areas missing from
        // the map keep their level: {"sales": "view"} changes sales alone.
        if (permissions.isObject()) {
            const QJsonObject map = permissions.toObject();
            for (auto it = map.begin(); it != map.end(); ++it) role->levels.insert(it.key(), it.value().toString());
        }
        // One pass sets the mark on this role and clears it on all the others, so exactly one role
        // holds it afterwards.
        if (body.value("is_default") == QJsonValue(true)) {
            const QString id = role->id;
            for (Role& r : store->roles) r.isDefault = r.id == id;
        }
        return Reply::json(bundleOf(*store));
    });
    gym.route("DELETE", "/api/owner/staff-roles/:id", [store, forbidden](const GymCall& call) {
        if (!isOwner(call)) return forbidden;
        const QString id = call.param("id");
        const Role* role = store->role(id);
        if (!role) return Reply::detail(404, QStringLiteral("Ruolo non trovato"));
        // With the last role refused, there is at least one other below to take over the mark and
        // the members.
        if (store->roles.size() == 1) return Reply::detail(409, QStringLiteral("Lo staff ha bisogno di almeno un ruolo"));
        // Deleting the role of new members hands the mark to the first other role.
        if (role->isDefault || store->defaultRole() == role) {
            for (Role& r : store->roles) r.isDefault = false;
            for (Role& r : store->roles)
                if (r.id != id) {
                    r.isDefault = true;
                    break;
                }
        }
        // Read after the mark has moved, so it can't be the role being deleted. Its id is copied
        // because the removal below shifts the list.
        const Role* fallback = store->defaultRole();
        const QString fallbackId = fallback ? fallback->id : QString();
        for (Member& m : store->members) {
            // removeAll returns how many ids it took out, and zero means the member did not hold
            // the role. Deleting r-1 leaves chiara.fabbri with r-2, while demo.staff ends up with
            // no role and is given the fallback, also r-2.
            if (!m.roleIds.removeAll(id)) continue;
            if (m.roleIds.isEmpty() && !fallbackId.isEmpty()) m.roleIds = {fallbackId};
        }
        // Removal moves the following roles down by one, so the index steps back to look at the
        // same position again. The index is signed and may pass through -1.
        for (qsizetype i = 0; i < store->roles.size(); ++i)
            if (store->roles.at(i).id == id) store->roles.removeAt(i--);
        return Reply::json(bundleOf(*store));
    });
    gym.route("PUT", "/api/owner/staff/:id/roles", [store, forbidden](const GymCall& call) {
        if (!isOwner(call)) return forbidden;
        Member* member = store->member(call.param("id"));
        if (!member) return Reply::detail(404, QStringLiteral("Membro dello staff non trovato"));
        const QJsonValue ids = call.request.jsonObject().value("role_ids");
        if (!ids.isArray()) return Reply::detail(400, QStringLiteral("Elenco dei ruoli mancante"));
        // The new list is gathered apart and assigned only when every id is known, so a refused
        // request leaves the member's roles as they were. Repeated ids are dropped and the order
        // of first appearance is kept.
        QStringList next;
        for (const QJsonValue& v : ids.toArray()) {
            const QString id = v.toString();
            if (!store->role(id)) return Reply::detail(400, QStringLiteral("Ruolo sconosciuto: ") + id);
            if (!next.contains(id)) next.append(id);
        }
        // Tested after the loop, so an empty array is refused here rather than leaving a member
        // with no role.
        if (next.isEmpty()) return Reply::detail(400, QStringLiteral("Ogni membro dello staff ha almeno un ruolo"));
        member->roleIds = next;
        return Reply::json(bundleOf(*store));
    });
}

QJsonObject staffRolesBundle(const FakeGym& gym) {
    const auto it = staff_roles_fake::registry().constFind(&gym);
    return it == staff_roles_fake::registry().constEnd() ? QJsonObject() : staff_roles_fake::bundleOf(**it);
}

bool setStaffMemberRoles(FakeGym& gym, const QString& username, const QStringList& roleIds) {
    using namespace staff_roles_fake;
    const auto it = registry().constFind(&gym);
    if (it == registry().constEnd() || roleIds.isEmpty()) return false;
    Store& store = **it;
    // All ids are checked before the member is searched, so an unknown role returns false with
    // nothing changed.
    for (const QString& id : roleIds)
        if (!store.role(id)) return false;
    for (Member& m : store.members) {
        if (m.username != username) continue;
        m.roleIds = roleIds;
        return true;
    }
    return false;
}

bool setStaffRoleLevel(FakeGym& gym, const QString& roleId, const QString& area, const QString& level) {
    using namespace staff_roles_fake;
    const auto it = registry().constFind(&gym);
    if (it == registry().constEnd()) return false;
    Role* role = (*it)->role(roleId);
    if (!role) return false;
    // Only the gym and the role are checked. The area and level are stored as given, so callers
    // must pass names from kRoleAreas and one of the three levels.
    role->levels.insert(area, level);
    return true;
}

// Uses the same highest-level rule as bundleOf, and the two must stay in step, or the member and
// the owner would see different rights. Approval plays no part: a member who is not approved gets
// an answer too.
std::optional<QJsonObject> staffMemberRights(const FakeGym& gym, const QString& username) {
    using namespace staff_roles_fake;
    const auto it = registry().constFind(&gym);
    if (it == registry().constEnd()) return std::nullopt;
    const Store& store = **it;
    for (const Member& m : store.members) {
        if (m.username != username) continue;
        QJsonObject permissions;
        for (const QString& a : kRoleAreas) {
            QString best = QStringLiteral("none");
            for (const QString& id : m.roleIds)
                for (const Role& r : store.roles)
                    if (r.id == id && levelRank(r.levels.value(a)) > levelRank(best)) best = r.levels.value(a);
            permissions.insert(a, best);
        }
        // Roles are listed in the order of the member's role ids, not in the store's order.
        QJsonArray roles;
        for (const QString& id : m.roleIds)
            for (const Role& r : store.roles)
                if (r.id == id) roles.append(QJsonObject{{"name", r.name}, {"color", r.color}});
        return QJsonObject{{"permissions", permissions}, {"roles", roles}};
    }
    return std::nullopt;
}

}  // namespace fake
