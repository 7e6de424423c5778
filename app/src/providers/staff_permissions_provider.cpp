/*
 * Answers what the signed-in user may do and lets an owner edit the staff roles. Rights are
 * requested only for the staff role; any other session gets all rights locally, and a failed
 * request gives none, marked unavailable. StaffRolesNotifier reads the role bundle and, after each
 * change, replaces its state with the bundle the server returns. StaffRoleSaves runs such changes
 * one at a time per container and keeps the auto-disposing roles provider alive until its queue is
 * empty.
 */
#include "providers/staff_permissions_provider.h"

#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

#include <QJsonArray>
#include <QPointer>

namespace cr = client_replies;

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace staff_permissions_provider_detail {

const QString kRolesPath = QStringLiteral("/api/owner/staff-roles");

// "<id>|<role>" of the signed-in user; empty when nobody is signed in. Its
// watchers rebuild only when one of the two changes.
const core::Provider<QString> staffSessionKeyProvider(
    [](core::Ref& ref) {
        const std::optional<User> user = ref.watch(currentUserProvider);
        return user ? user->id + QLatin1Char('|') + user->role : QString();
    },
    {.name = "staffSessionKeyProvider"});

// Holds the id without the role, so the role list is read again for another user but not for a
// changed role of the same one.
const core::Provider<QString> staffRolesUserProvider(
    [](core::Ref& ref) {
        const std::optional<User> user = ref.watch(currentUserProvider);
        return user ? user->id : QString();
    },
    {.name = "staffRolesUserProvider"});

// Takes the text after the last bar: "42|staff" passes, "42|owner" does not. The empty key of a
// session without a user fails as well, so callers treat it like any role other than staff.
bool isStaffKey(const QString& key) { return key.section(QLatin1Char('|'), -1) == QLatin1String("staff"); }

// The client is taken by value, so the coroutine's frame keeps it alive during the request. Errors
// end here: callers receive a value in every case.
QCoro::Task<StaffPermissions> readOwnPermissions(std::shared_ptr<ApiClient> api) {
    StaffPermissions rights = StaffPermissions::none();
    try {
        const http::HttpResponse response = co_await api->get(QStringLiteral("/api/staff/my-permissions"));
        rights = StaffPermissions::fromJson(cr::objectBody(response));
    } catch (...) {
        rights = StaffPermissions::none();
        // Tells a failed read from a real answer without rights; both deny everything, but
        // staffPermissionsUnavailable reports only this one.
        rights.unavailable = true;
        core::logLine(QStringLiteral("[API] Staff permissions unavailable, no rights: ") +
                      http::errorTextForLog(std::current_exception()));
    }
    co_return rights;
}

QString rolePath(const QString& roleId) { return kRolesPath + QLatin1Char('/') + cr::seg(roleId); }

// Options that were not given are left out of the body, not sent as null.
QJsonObject createBody(const QString& name, const std::optional<QString>& copyFrom, const std::optional<QColor>& color) {
    QJsonObject body{{"name", name}};
    if (color) body.insert(QStringLiteral("color"), staffRoleHex(*color));
    if (copyFrom) body.insert(QStringLiteral("copy_from"), *copyFrom);
    return body;
}

// An empty list still sends role_ids, as an empty array.
QJsonObject memberRolesBody(const QStringList& roleIds) {
    return QJsonObject{{"role_ids", QJsonArray::fromStringList(roleIds)}};
}

}  // namespace staff_permissions_provider_detail

namespace sppd = staff_permissions_provider_detail;

const core::FutureProvider<StaffPermissions> myStaffPermissionsProvider(
    [](core::Ref& ref) -> QCoro::Task<StaffPermissions> {
        const QString key = ref.watch(sppd::staffSessionKeyProvider);
        // Decided from the key alone, so no request is made for other roles. The key is watched,
        // so a change of user or role decides again.
        if (!sppd::isStaffKey(key)) co_return StaffPermissions::all();
        co_return co_await ref.guard(sppd::readOwnPermissions(ref.read(apiClientProvider)));
    },
    {.name = "myStaffPermissionsProvider"});

// A reload in progress is not reported as unavailable, even if the value before it was.
bool staffPermissionsUnavailable(const core::AsyncValue<StaffPermissions>& value) {
    return !value.isLoading() && value.hasValue() && value.value().unavailable;
}

// Grants nothing unless the value is settled and free of error. Rights still held from before a
// reload do not count while it runs, so a screen may lose its actions for that moment.
StaffPermissions staffPermissionsOf(const core::AsyncValue<StaffPermissions>& value) {
    if (value.isLoading() || !value.hasValue() || value.hasError()) return StaffPermissions::none();
    return value.value();
}

bool staffPermissionsLoading(const core::AsyncValue<StaffPermissions>& value) { return value.isLoading(); }

StaffPermissions watchStaffPermissions(const core::Ref& ref) {
    return staffPermissionsOf(ref.watch(myStaffPermissionsProvider));
}

// Asks the server again instead of using the provider's value, and does not write the answer back
// to it. The container is touched only before the wait.
QCoro::Task<StaffPermissions> readStaffPermissionsNow(core::ProviderContainer& container) {
    if (!sppd::isStaffKey(container.read(sppd::staffSessionKeyProvider))) co_return StaffPermissions::all();
    std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
    QCoro::Task<StaffPermissions> reading = sppd::readOwnPermissions(std::move(api));
    co_return co_await std::move(reading);
}

QCoro::Task<StaffRolesData> StaffRolesNotifier::build(core::Ref& ref) {
    // The value is not used; watching it is what rebuilds the roles for another user. Unlike the
    // reading of own rights, a failure here is not caught and leaves the build as an error.
    ref.watch(sppd::staffRolesUserProvider);
    const std::shared_ptr<ApiClient> api = ref.read(apiClientProvider);
    const http::HttpResponse response = co_await ref.guard(api->get(sppd::kRolesPath));
    co_return StaffRolesData::fromJson(cr::objectBody(response));
}

// Checks and parses before setValue, so a reply of the wrong kind throws and leaves the shown
// roles as they were.
void StaffRolesNotifier::_apply(const QJsonValue& reply) {
    if (!reply.isObject())
        throw json::JsonTypeError(QStringLiteral("staff roles: expected object, got ") + json::typeName(reply));
    setValue(StaffRolesData::fromJson(reply.toObject()));
}

// Sends only the fields that were set. An isDefault of false is a change and is sent; an empty
// optional leaves the field out.
QJsonObject StaffRolesNotifier::roleChangeBody(const RoleChange& change) {
    QJsonObject body;
    if (change.name) body.insert(QStringLiteral("name"), *change.name);
    if (change.color) body.insert(QStringLiteral("color"), staffRoleHex(*change.color));
    if (change.levels) body.insert(QStringLiteral("permissions"), change.levels->toJson());
    if (change.isDefault) body.insert(QStringLiteral("is_default"), *change.isDefault);
    return body;
}

QCoro::Task<QString> StaffRolesNotifier::createRole(QString name, std::optional<QString> copyFromRoleId,
                                                    std::optional<QColor> color) {
    const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
    // The notifier may be destroyed while a request runs, which clears this pointer. The client is
    // therefore fetched first, and after a wait members are reached only through self.
    QPointer<StaffRolesNotifier> self(this);
    const QJsonObject body = sppd::createBody(name, copyFromRoleId, color);
    const http::HttpResponse created = co_await api->post(sppd::kRolesPath, body);
    const QString id = json::textOf(cr::objectBody(created).value(QLatin1String("id")));
    // The answer to the creation is used just for the new id, so the full bundle is read
    // separately. If that read throws, the role has already been created.
    const http::HttpResponse bundle = co_await api->get(sppd::kRolesPath);
    if (self) self->_apply(bundle.data);
    co_return id;
}

QCoro::Task<void> StaffRolesNotifier::updateRole(QString roleId, RoleChange change) {
    const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
    QPointer<StaffRolesNotifier> self(this);
    const QJsonObject body = roleChangeBody(change);
    const http::HttpResponse reply = co_await api->put(sppd::rolePath(roleId), body);
    // The reply to a change is itself the full bundle, so no second read follows, unlike after
    // createRole.
    if (self) self->_apply(reply.data);
}

QCoro::Task<void> StaffRolesNotifier::deleteRole(QString roleId) {
    const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
    QPointer<StaffRolesNotifier> self(this);
    const http::HttpResponse reply = co_await api->del(sppd::rolePath(roleId));
    if (self) self->_apply(reply.data);
}

QCoro::Task<void> StaffRolesNotifier::setMemberRoles(QString memberId, QStringList roleIds) {
    const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
    QPointer<StaffRolesNotifier> self(this);
    const QJsonObject body = sppd::memberRolesBody(roleIds);
    const http::HttpResponse reply =
        co_await api->put(QStringLiteral("/api/owner/staff/") + cr::seg(memberId) + QStringLiteral("/roles"), body);
    // The member's reply is applied as a roles bundle too, not as a single member.
    if (self) self->_apply(reply.data);
}

const core::AsyncNotifierProvider<StaffRolesNotifier> staffRolesProvider(
    core::ProviderOptions{.autoDispose = true, .name = "staffRolesProvider"});

// --- Role saves -----------------------------------------------------------------

StaffRoleSaves::StaffRoleSaves(core::ProviderContainer& container) : QObject(&container), m_container(container) {
    // The lookup in of() searches for exactly this name; change both together.
    setObjectName(QStringLiteral("staffRoleSaves"));
}

// Finds or creates the container's one instance. It is a child of the container, which deletes it,
// so callers must not.
StaffRoleSaves& StaffRoleSaves::of(core::ProviderContainer& container) {
    if (auto* saves = container.findChild<StaffRoleSaves*>(QStringLiteral("staffRoleSaves"), Qt::FindDirectChildrenOnly))
        return *saves;
    return *new StaffRoleSaves(container);
}

// Includes the step now running, since its count falls only after it ends: two saves for one role
// and one for another give 3.
int StaffRoleSaves::pendingTotal() const {
    int n = 0;
    for (int count : m_pending) n += count;
    return n;
}

void StaffRoleSaves::enqueue(QString roleId, Action action, Done done) {
    // Counted before roleId is moved into the step on the next line.
    ++m_pending[roleId];
    m_queue.append(Step{std::move(roleId), std::move(action), std::move(done)});
    // The empty listener exists to keep the auto-disposing provider alive, so its notifier is not
    // dropped between queued saves.
    if (!m_hold && !m_container.isDisposed())
        m_hold = m_container.listen(staffRolesProvider, this, [](const core::AsyncValue<StaffRolesData>&) {});
    // Comes last, because the coroutine starts working at once and needs the step queued. While a
    // run is active, it picks up the new step itself.
    if (!m_running) platform::runDetached(_run());
}

QCoro::Task<void> StaffRoleSaves::_run() {
    QPointer<StaffRoleSaves> self(this);
    m_running = true;
    while (self && !self->m_queue.isEmpty()) {
        // Moved out of the queue into the frame, as enqueue may change the queue during the wait.
        Step step = self->m_queue.takeFirst();
        std::exception_ptr failure;
        try {
            co_await step.action();
        } catch (...) {
            // A failure is kept for the callback and does not stop the steps behind it.
            failure = std::current_exception();
        }
        if (!self) co_return;  // the container went
        // Lowered before the callback, so it sees a count without this step. A count of 2 becomes
        // 1 and stays; 1 becomes 0 and the entry is removed.
        if (--self->m_pending[step.roleId] <= 0) self->m_pending.remove(step.roleId);
        if (step.done) step.done(failure);
        // The callback may have destroyed the container and this object with it, so check again
        // before emitting.
        if (!self) co_return;
        Q_EMIT self->saveEnded(step.roleId, !failure);
    }
    if (!self) co_return;
    // Nothing is awaited between the empty-queue test and this line, so no step can be added
    // unseen in between.
    self->m_running = false;
    if (core::Subscription* hold = self->m_hold.data()) {
        // Cleared before closing, so an enqueue made during the close takes a new subscription and
        // not the ending one.
        self->m_hold = nullptr;
        hold->close();
        hold->deleteLater();
    }
}
