/*
 * Holds the rules behind a trainer's client list: merging, filtering, counting, and the labels and
 * colours of a card. buildUnifiedClientList joins the known clients with rows of direct clients
 * into entries that carry an isDirect mark; filterUnified, mobileCounts and cardTags then read
 * that mark. filterClients applies the same passesFilter to plain clients, which have no such
 * mark. Nothing is stored between calls, and the inputs are left unchanged.
 */
#include "utils/trainer_client_rules.h"

#include "config/client_colors.h"
#include "l10n/app_lang.h"

#include <QJsonValue>
#include <QTimeZone>
#include <cmath>

namespace trainer_clients {

namespace {

// A numeric id is written out as decimal text, so 12 and "12" compare equal in the sets built from
// these rows. A missing value or one of another type gives the empty text.
QString clientRulesText(const QJsonObject& row, const char* key) {
    const QJsonValue v = row.value(QLatin1String(key));
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toInteger());
    return QString();
}

// Unlike clientRulesText, a number gives none here, and an empty text is kept as a value.
std::optional<QString> clientRulesOptText(const QJsonObject& row, const char* key) {
    const QJsonValue v = row.value(QLatin1String(key));
    if (v.isString()) return v.toString();
    return std::nullopt;
}

// The first non-blank of "name", "client_name", "member_name", "username".
std::optional<QString> clientRulesStaffLabel(const QJsonObject& row) {
    for (const char* key : {"name", "client_name", "member_name", "username"}) {
        // The trim serves only the test; the label is returned with its blanks as stored.
        const QString text = clientRulesText(row, key);
        if (!text.trimmed().isEmpty()) return text;
    }
    return std::nullopt;
}

// "Nessuna scheda" is a stored text meaning no plan, so it counts the same as an empty one.
bool clientRulesHasPlan(const QString& plan) { return !plan.isEmpty() && plan != QLatin1String("Nessuna scheda"); }

}  // namespace

QSet<QString> directIds(const QList<QJsonObject>& directRows) {
    QSet<QString> out;
    for (const QJsonObject& row : directRows) out.insert(clientRulesText(row, "client_id"));
    return out;
}

// A direct row carries no status of its own that is read here, so the client is set to "active",
// and the offering's title takes the place of the plan. "Cliente" is used when no name is found
// and "client_username" is not a text.
TrainerClient clientFromDirectRow(const QJsonObject& row) {
    TrainerClient c;
    c.id = clientRulesText(row, "client_id");
    c.name = clientRulesStaffLabel(row).value_or(clientRulesOptText(row, "client_username").value_or(QStringLiteral("Cliente")));
    c.status = QStringLiteral("active");
    c.lastSeen.clear();
    c.plan = clientRulesOptText(row, "offering_title").value_or(QString());
    c.isPrivate = false;
    c.profilePicture = clientRulesOptText(row, "client_picture");
    c.viaLink = false;
    return c;
}

// Known clients come first in their own order, then the direct rows not among them. With clients 1
// and 2 and direct rows 2 and 3, the result is 1 (not direct), 2 (direct, with its full client
// data) and 3 (direct, built from the row).
QList<ClientEntry> buildUnifiedClientList(const QList<TrainerClient>& clients, const QList<QJsonObject>& directRows) {
    const QSet<QString> direct = directIds(directRows);
    QSet<QString> bundleIds;
    QList<ClientEntry> out;
    out.reserve(clients.size() + directRows.size());
    for (const TrainerClient& c : clients) {
        bundleIds.insert(c.id);
        out.append({c, direct.contains(c.id)});
    }
    for (const QJsonObject& row : directRows) {
        const QString id = clientRulesText(row, "client_id");
        // A row without an id cannot be matched to a client, so it is left out.
        if (id.isEmpty() || bundleIds.contains(id)) continue;
        out.append({clientFromDirectRow(row), true});
    }
    return out;
}

QString filterLabel(const QString& key) {
    if (key == QLatin1String("all")) return AppLang::t(QStringLiteral("Tutti"));
    if (key == QLatin1String("active")) return AppLang::t(QStringLiteral("Attivi"));
    if (key == QLatin1String("inactive")) return AppLang::t(QStringLiteral("Inattivi"));
    if (key == QLatin1String("direct")) return AppLang::t(QStringLiteral("Diretti"));
    if (key == QLatin1String("with_plan")) return AppLang::t(QStringLiteral("Con scheda"));
    // An unknown key is shown as it is.
    return key;
}

bool passesFilter(const TrainerClient& client, bool isDirect, const QString& search, const QString& filterKey,
                  bool mobileRules) {
    // Only the name is put in lower case, so the search text must already be: "ann" finds "Anna",
    // "Ann" does not.
    if (!search.isEmpty() && !client.name.toLower().contains(search)) return false;
    if (filterKey == QLatin1String("active")) return client.status == QLatin1String("active");
    if (filterKey == QLatin1String("inactive")) return client.status != QLatin1String("active");
    // Without the mobile rules the caller has no direct mark to give, so this filter lets every
    // client through instead of emptying the list.
    if (filterKey == QLatin1String("direct")) return !mobileRules || isDirect;
    if (filterKey == QLatin1String("with_plan")) return clientRulesHasPlan(client.plan);
    // "all" ends here, and so does any unknown key: neither hides anyone.
    return true;
}

QList<ClientEntry> filterUnified(const QList<ClientEntry>& entries, const QString& search, const QString& filterKey) {
    QList<ClientEntry> out;
    for (const ClientEntry& e : entries)
        if (passesFilter(e.client, e.isDirect, search, filterKey, true)) out.append(e);
    return out;
}

QList<TrainerClient> filterClients(const QList<TrainerClient>& clients, const QString& search, const QString& filterKey) {
    QList<TrainerClient> out;
    for (const TrainerClient& c : clients)
        if (passesFilter(c, false, search, filterKey, false)) out.append(c);
    return out;
}

MobileCounts mobileCounts(const QList<ClientEntry>& entries) {
    MobileCounts m;
    m.total = int(entries.size());
    for (const ClientEntry& e : entries) {
        if (e.client.status == QLatin1String("active")) ++m.active;
        if (e.isDirect) ++m.direct;
    }
    // Taken as the remainder, so any status other than "active" counts as inactive, in line with
    // passesFilter. Direct clients are counted separately and overlap both groups.
    m.inactive = m.total - m.active;
    return m;
}

std::optional<PlanBadge> clientPlanBadge(const QString& plan) {
    const QString key = plan.trimmed().toLower();
    if (key.isEmpty() || key == QLatin1String("nessuna scheda")) return std::nullopt;
    // A hue of its own per plan name, so two plans side by side read apart.
    uint hash = 0;
    // Unsigned arithmetic wraps on overflow, so a long name is fine. The sum depends only on the
    // trimmed, lower-case name, which gives a plan the same colour on every run: "ab" gives 97 *
    // 31 + 98 = 3105, and 3105 % 6 = 3 picks the fourth colour. Different names can share a
    // colour, and changing the number of colours reassigns them.
    for (const QChar ch : key) hash = hash * 31 + ch.unicode();
    static const QRgb palette[] = {0xFF6366F1, 0xFF0EA5E9, 0xFF14B8A6, 0xFFA855F7, 0xFFF97316, 0xFFEC4899};
    // The label keeps the plan's original spelling; the normalised key only chooses the colour.
    return PlanBadge{plan, QColor::fromRgba(palette[hash % std::size(palette)])};
}

QString planLabel(const QString& plan) {
    const auto badge = clientPlanBadge(plan);
    return badge ? badge->label : AppLang::t(QStringLiteral("Nessuna scheda"));
}

QColor statusColor(const QString& status) {
    if (status == QLatin1String("active")) return ClientColors::success();
    if (status == QLatin1String("inactive")) return ClientColors::danger();
    // A status other than these two gets a neutral colour instead of being shown as a problem.
    return ClientColors::textSecondary();
}

ExpiryTone expiryTone(const QString& expiry, const QDateTime& now) {
    QDateTime at = QDateTime::fromString(expiry, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(expiry, Qt::ISODate);
    if (!at.isValid()) {
        const QDate day = QDate::fromString(expiry.left(10), Qt::ISODate);
        if (expiry.size() == 10 && day.isValid()) at = QDateTime(day, QTime(0, 0), now.timeZone());
    }
    // An expiry that cannot be read raises no alarm. It must be caught before the subtraction,
    // which needs a valid date.
    if (!at.isValid()) return ExpiryTone::normal;
    // Whole days, cut toward zero: 23 hours ago is day 0, 25 hours ago day -1.
    const qint64 secs = now.secsTo(at);
    const qint64 days = secs / 86400;
    if (days < 0) return ExpiryTone::overdue;
    // Since part days are cut, 7 days and 23 hours is still soon, and normal begins at 8 full
    // days. An expiry up to just under 24 hours past is also soon.
    if (days <= 7) return ExpiryTone::soon;
    return ExpiryTone::normal;
}

QColor expiryColor(ExpiryTone tone) {
    switch (tone) {
        case ExpiryTone::overdue: return ClientColors::danger();
        case ExpiryTone::soon: return ClientColors::warning();
        case ExpiryTone::normal: break;
    }
    return ClientColors::fg(0.4);
}

QString allScopeLabel(int gymCount) {
    // Zero gyms reads like one: the plural starts at 2.
    return gymCount < 2 ? AppLang::t(QStringLiteral("Tutta la palestra")) : AppLang::t(QStringLiteral("Tutte le mie palestre"));
}

// An owner may share any client, but still needs a user id. Anyone else must be the client's own
// trainer, so a client without a trainer id is refused to them.
bool canShareClient(const std::optional<QString>& userId, const QString& role, const TrainerClient& client) {
    if (!userId) return false;
    if (role == QLatin1String("owner")) return true;
    return client.trainerId && *client.trainerId == *userId;
}

// The tags can appear together, and the order of the tests is the order in the returned list. The
// gym's name goes in untranslated, and an empty one is left out.
QStringList cardTags(const ClientEntry& entry) {
    QStringList tags;
    if (entry.isDirect) tags << AppLang::t(QStringLiteral("Diretto"));
    if (entry.client.viaLink) tags << AppLang::t(QStringLiteral("Link"));
    if (entry.client.isPrivate) tags << AppLang::t(QStringLiteral("Privato"));
    if (entry.client.gymName && !entry.client.gymName->isEmpty()) tags << *entry.client.gymName;
    return tags;
}

}  // namespace trainer_clients
