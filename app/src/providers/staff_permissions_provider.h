#pragma once
// The signed-in staff member's rights, and the owner's editable staff roles.
//
// Rights fail closed: a staff member has no rights while they are being read
// (also while they are read again for another user) and when reading them
// failed. Every other signed-in user, and nobody signed in, holds
// StaffPermissions::all() without a request. A screen that gates on the
// rights reads staffPermissionsLoading to wait instead of showing a locked
// state too early.

#include "core/provider.h"
#include "models/staff_permissions.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
class Subscription;
}

// Recomputed whenever the signed-in user's id or role changes. For a staff
// member: GET "/api/staff/my-permissions"; any failure gives no rights.
extern const core::FutureProvider<StaffPermissions> myStaffPermissionsProvider;

// The rights a screen may act on: the value once settled, no rights while loading.
StaffPermissions staffPermissionsOf(const core::AsyncValue<StaffPermissions>& value);
// True while the rights are being read.
bool staffPermissionsLoading(const core::AsyncValue<StaffPermissions>& value);
// True when the last read failed (no rights are granted; a new read may succeed).
bool staffPermissionsUnavailable(const core::AsyncValue<StaffPermissions>& value);
// In a provider body: watches myStaffPermissionsProvider and answers staffPermissionsOf its value.
StaffPermissions watchStaffPermissions(const core::Ref& ref);
// The signed-in user's rights as the backend gives them now, past the kept
// value (before a step that cannot be taken back, such as a fiscal print):
// everything for a user who is not staff; no rights, marked unavailable,
// when the read fails. The container is used before the read only.
QCoro::Task<StaffPermissions> readStaffPermissionsNow(core::ProviderContainer& container);

// The owner's roles bundle ("/api/owner/staff-roles"). Its operations catch
// nothing: a failure reaches the caller and the state keeps its value.
class StaffRolesNotifier final : public core::AsyncNotifier<StaffRolesData> {
public:
    // Rebuilt when the signed-in user's id changes.
    QCoro::Task<StaffRolesData> build(core::Ref& ref) override;

    // The new role's id; the bundle is read again afterwards.
    QCoro::Task<QString> createRole(QString name, std::optional<QString> copyFromRoleId = std::nullopt,
                                    std::optional<QColor> color = std::nullopt);
    struct RoleChange {
        std::optional<QString> name;
        std::optional<QColor> color;
        std::optional<StaffLevelMap> levels;
        std::optional<bool> isDefault;
    };
    // Sends only the given fields.
    QCoro::Task<void> updateRole(QString roleId, RoleChange change);
    QCoro::Task<void> deleteRole(QString roleId);
    QCoro::Task<void> setMemberRoles(QString memberId, QStringList roleIds);

    // The body of a role change (exposed for the roles screen's own checks).
    static QJsonObject roleChangeBody(const RoleChange& change);

private:
    // The reply map parsed and made the state.
    void _apply(const QJsonValue& reply);
};

extern const core::AsyncNotifierProvider<StaffRolesNotifier> staffRolesProvider;

// The owner's role saves, one request at a time in the order made (a failed
// save does not stop the next ones). The queue is a child of the container,
// not of the editor that filled it: saves still queued when the editor goes
// (another role chosen, the layout changed, the screen left) are still sent,
// and staffRolesProvider is kept while any is pending.
class StaffRoleSaves final : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<void>()>;
    // Runs when the save ended: no error when it went through.
    using Done = std::function<void(std::exception_ptr)>;

    // The container's queue (made at the first call).
    static StaffRoleSaves& of(core::ProviderContainer& container);
    void enqueue(QString roleId, Action action, Done done = {});
    // Saves of the role queued or under way.
    int pending(const QString& roleId) const { return m_pending.value(roleId); }
    int pendingTotal() const;

Q_SIGNALS:
    // After each save of the role ended (and after its Done ran).
    void saveEnded(const QString& roleId, bool ok);

private:
    explicit StaffRoleSaves(core::ProviderContainer& container);
    QCoro::Task<void> _run();
    struct Step {
        QString roleId;
        Action action;
        Done done;
    };
    core::ProviderContainer& m_container;
    QList<Step> m_queue;
    QHash<QString, int> m_pending;
    bool m_running = false;
    QPointer<core::Subscription> m_hold;
};
