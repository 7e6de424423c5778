#pragma once
// The rules of the trainer's client list: the list that joins the bundle's
// clients with the clients who hired the trainer directly, the search and
// the filters of the two layouts, the counts, the plan badge, the expiry
// warning, the scope labels and who may share a client. Plain functions on
// values, so the dashboard and its tests read the same rules.

#include "models/trainer_profile.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace trainer_clients {

// One entry of the mobile list: a client and whether it hired the trainer directly.
struct ClientEntry {
    TrainerClient client;
    bool isDirect = false;
    bool operator==(const ClientEntry&) const = default;
};

// The "client_id" texts of the direct-hire rows (a missing id counts as "").
QSet<QString> directIds(const QList<QJsonObject>& directRows);

// The bundle's clients in their order (each marked direct when a direct-hire
// row names it), then a client for each direct-hire row whose id is neither
// empty nor a bundle client's. Not sorted.
QList<ClientEntry> buildUnifiedClientList(const QList<TrainerClient>& clients, const QList<QJsonObject>& directRows);

// The client a direct-hire row stands for (status "active", its offering as plan).
TrainerClient clientFromDirectRow(const QJsonObject& row);

// The filter keys: "all", "active", "inactive", "direct", "with_plan".
// The label of a key from the filter table; any other key is its own label.
QString filterLabel(const QString& key);

// Search (already lower-cased; empty passes) and filter. The desktop rule set
// has no rule for "direct": every row passes it.
bool passesFilter(const TrainerClient& client, bool isDirect, const QString& search, const QString& filterKey,
                  bool mobileRules);
QList<ClientEntry> filterUnified(const QList<ClientEntry>& entries, const QString& search, const QString& filterKey);
QList<TrainerClient> filterClients(const QList<TrainerClient>& clients, const QString& search, const QString& filterKey);

// The counts of the mobile menu, from the unified list before search and filter.
struct MobileCounts {
    int total = 0;
    int active = 0;
    int inactive = 0;
    int direct = 0;
    bool operator==(const MobileCounts&) const = default;
};
MobileCounts mobileCounts(const QList<ClientEntry>& entries);

// The plan badge: none for an empty plan or "Nessuna scheda" (any case,
// blanks around); else the plan text unchanged with a colour.
struct PlanBadge {
    QString label;
    QColor color;
};
std::optional<PlanBadge> clientPlanBadge(const QString& plan);
// The badge's label, or "Nessuna scheda" (translated) when there is none.
QString planLabel(const QString& plan);

// The status dot: "active" green, "inactive" red, anything else neutral ink.
QColor statusColor(const QString& status);

// How the plan expiry of a card is coloured: the whole days from now to the
// expiry, cut toward zero; below 0 overdue, 0..7 soon, else normal (also
// for a text that does not read as a date).
enum class ExpiryTone { overdue, soon, normal };
ExpiryTone expiryTone(const QString& expiry, const QDateTime& now);
QColor expiryColor(ExpiryTone tone);

// "Tutta la palestra" for fewer than two gyms (or no user), else "Tutte le mie palestre".
QString allScopeLabel(int gymCount);

// Whether the signed-in user (none: signed out) may share the client: an
// owner always, anyone else only for a client whose owning trainer is the user.
bool canShareClient(const std::optional<QString>& userId, const QString& role, const TrainerClient& client);

// The one-line tags of a mobile card after the plan label: "Diretto",
// "Link", "Privato" and the gym name, as they apply.
QStringList cardTags(const ClientEntry& entry);

}  // namespace trainer_clients
