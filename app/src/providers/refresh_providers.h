#pragma once
// The global refresh signals: a manual refresh reloads the signed-in role's
// data, and a changed user name reloads the lists that show it.
//
// The data providers of each role live with their domain: each domain
// registers, per role, the providers a refresh invalidates in
// RoleRefreshRegistry (roles "owner", "trainer", "staff", "nutritionist";
// every other role refreshes as "client").

#include "core/provider.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Raised by every manual refresh; views that reload on it listen to it.
extern const core::StateProvider<int> manualRefreshTickProvider;
// Raised when posts must be read again (e.g. an author's name changed).
extern const core::StateProvider<int> communityPostsRevisionProvider;

class RoleRefreshRegistry {
public:
    enum class Reason {
        manualRefresh,   // refreshCurrentRole
        usernameChange,  // refreshAfterUsernameChange
    };
    using Invalidator = std::function<void(core::ProviderContainer&)>;

    static RoleRefreshRegistry& instance();

    // The registry key of a role: the four named roles as they are, anything else "client".
    static QString roleKey(const QString& role);

    // Registers a provider (or a whole family) that `reason` invalidates for `role`.
    template <class P>
        requires std::derived_from<P, core::ProviderBase> || std::derived_from<P, core::FamilyBase>
    void add(Reason reason, const QString& role, const P& provider) {
        addInvalidator(reason, role, provider.name(), [provider](core::ProviderContainer& c) { c.invalidate(provider); });
    }
    void addInvalidator(Reason reason, const QString& role, const QString& name, Invalidator invalidate);
    // By address with the name spelled out, so that it may run while the
    // program loads (before the provider is constructed); nothing when the
    // name is registered already for that reason and role.
    void addOnce(Reason reason, const QString& role, const QString& name, const core::ProviderBase* provider);

    // Invalidates everything registered for the role's key; how many entries.
    int invalidate(Reason reason, const QString& role, core::ProviderContainer& container) const;
    // The names registered for the role's key, in registration order.
    QStringList names(Reason reason, const QString& role) const;
    // Forgets every registration (tests).
    void clear();

private:
    struct Entry {
        QString name;
        Invalidator invalidate;
    };
    static QString slot(Reason reason, const QString& role);
    QHash<QString, std::vector<Entry>> m_entries;
};

// Manual refresh of the signed-in role's data: the toast "Aggiornamento
// dati…", one step of manualRefreshTickProvider, then the role's providers.
void refreshCurrentRole(core::ProviderContainer& container);
void refreshCurrentRole(const core::Ref& ref);

// After the user name changed: the role's own data, then one step of
// communityPostsRevisionProvider and of manualRefreshTickProvider.
void refreshAfterUsernameChange(core::ProviderContainer& container);
void refreshAfterUsernameChange(const core::Ref& ref);
