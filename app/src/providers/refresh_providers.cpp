/*
 * Reloads the signed-in role's data by running the invalidators registered under a reason and a
 * role key, and by stepping counters that views can watch. Registration has to come before the
 * refresh that should use it, because a slot with no entries is skipped without a message.
 */
#include "providers/refresh_providers.h"

#include "core/global_notice.h"
#include "l10n/app_lang.h"
#include "models/user.h"
#include "providers/auth_provider.h"

const core::StateProvider<int> manualRefreshTickProvider(0, {.name = "manualRefreshTickProvider"});
const core::StateProvider<int> communityPostsRevisionProvider(0, {.name = "communityPostsRevisionProvider"});

namespace {

// Signed out gives an empty role, which roleKey turns into "client".
QString signedInRole(core::ProviderContainer& container) {
    const std::optional<User> user = container.read(currentUserProvider);
    return user ? user->role : QString();
}

void bump(core::ProviderContainer& container, const core::StateProvider<int>& tick) {
    container.notifier(tick).update([](int n) { return n + 1; });
}

}  // namespace

// Constructed on first use, so a registration made while the program loads finds it ready in
// whichever order the static objects are built.
RoleRefreshRegistry& RoleRefreshRegistry::instance() {
    static RoleRefreshRegistry registry;
    return registry;
}

// Case-sensitive: "staff" stays "staff", while "Staff" and an empty role give "client".
QString RoleRefreshRegistry::roleKey(const QString& role) {
    static const QStringList named{QStringLiteral("owner"), QStringLiteral("trainer"), QStringLiteral("staff"),
                                   QStringLiteral("nutritionist")};
    return named.contains(role) ? role : QStringLiteral("client");
}

// The reason and role form one key, such as "refresh/owner" or "username/client", so the two
// reasons never share entries.
QString RoleRefreshRegistry::slot(Reason reason, const QString& role) {
    const QString prefix = reason == Reason::manualRefresh ? QStringLiteral("refresh/") : QStringLiteral("username/");
    return prefix + roleKey(role);
}

// Does not look for duplicates: the same name added twice runs twice and counts twice.
void RoleRefreshRegistry::addInvalidator(Reason reason, const QString& role, const QString& name,
                                         Invalidator invalidate) {
    m_entries[slot(reason, role)].push_back(Entry{name, std::move(invalidate)});
}

void RoleRefreshRegistry::addOnce(Reason reason, const QString& role, const QString& name,
                                  const core::ProviderBase* provider) {
    // Compares names only, so an entry from add or addInvalidator with this name also blocks the
    // new one.
    if (names(reason, role).contains(name)) return;
    // Only the address is captured; it is first dereferenced when the entry runs, so the provider
    // must exist by then.
    addInvalidator(reason, role, name, [provider](core::ProviderContainer& c) { c.invalidate(*provider); });
}

int RoleRefreshRegistry::invalidate(Reason reason, const QString& role, core::ProviderContainer& container) const {
    const auto it = m_entries.constFind(slot(reason, role));
    if (it == m_entries.constEnd()) return 0;
    // Entries run in registration order and must not register into this slot, as that could move
    // the vector under the loop.
    for (const Entry& entry : *it) entry.invalidate(container);
    return int(it->size());
}

QStringList RoleRefreshRegistry::names(Reason reason, const QString& role) const {
    QStringList out;
    const auto it = m_entries.constFind(slot(reason, role));
    if (it == m_entries.constEnd()) return out;
    for (const Entry& entry : *it) out << entry.name;
    return out;
}

void RoleRefreshRegistry::clear() { m_entries.clear(); }

void refreshCurrentRole(core::ProviderContainer& container) {
    if (container.isDisposed()) return;
    core::showGlobalNotice(AppLang::t(QStringLiteral("Aggiornamento dati…")));
    bump(container, manualRefreshTickProvider);
    RoleRefreshRegistry::instance().invalidate(RoleRefreshRegistry::Reason::manualRefresh, signedInRole(container),
                                               container);
}

void refreshCurrentRole(const core::Ref& ref) { refreshCurrentRole(ref.container()); }

void refreshAfterUsernameChange(core::ProviderContainer& container) {
    if (container.isDisposed()) return;
    // The lists are invalidated before the counters move, so a view that reacts to a counter no
    // longer reads the old data.
    RoleRefreshRegistry::instance().invalidate(RoleRefreshRegistry::Reason::usernameChange, signedInRole(container),
                                               container);
    bump(container, communityPostsRevisionProvider);
    bump(container, manualRefreshTickProvider);
}

void refreshAfterUsernameChange(const core::Ref& ref) { refreshAfterUsernameChange(ref.container()); }
