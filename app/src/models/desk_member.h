#pragma once
// One member as the front desk lists it (an item of GET "/api/staff/members")
// and what the desk derives from it: ids, display names with each reader's
// fallback, the photo rule, the subscription group, the certificate state,
// the checked-in flag, the search and filter predicates and the counts of the
// desktop filter row. The record is read-only: a change made at the desk
// re-reads the list from the backend.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace desk_member {

enum class SubscriptionGroup { active, lapsed, none };

// The text of "id" (numbers as their text); none when absent or null.
std::optional<QString> id(const QJsonObject& m);
// "id", else "user_id", else empty (the desktop table and the narrow chat).
QString actionId(const QJsonObject& m);

// The text of "name" when present, else of "username" when present, else
// the fallback ("?" in the table and the narrow tile). An empty "name" stays empty.
QString nameOrUsername(const QJsonObject& m, const QString& fallback);
// The text of "name" when present, else the fallback.
QString nameOr(const QJsonObject& m, const QString& fallback);
// The upper-cased first character, "?" for an empty name.
QString initialOf(const QString& name);

// The raw photo text when it names a picture: not null, not empty, not "null".
std::optional<QString> photo(const QJsonObject& m);
bool hasPhotoText(const std::optional<QString>& text);

SubscriptionGroup group(const QJsonObject& m);
// "cert_state" as text, "missing" when null or absent.
QString certState(const QJsonObject& m);
// Only the JSON value true counts.
bool checkedInToday(const QJsonObject& m);

// The register's badge of the subscription state: label and colour role.
enum class BadgeTone { success, secondary, orange, danger, accent };
struct Badge {
    QString label;
    BadgeTone tone;
};
Badge subscriptionBadge(const QJsonObject& m);
// What the desk should know when the member comes in, for the check-in's
// confirmation: "abbonamento non attivo" for a lapsed plan, then
// "certificato scaduto", "certificato da verificare" or "certificato
// mancante" (none for a valid or expiring one). Empty: nothing to say.
QStringList checkInCautions(const QJsonObject& m);
// The manual check-in row's line under the name ("" for none).
QString checkInSubtitle(const QJsonObject& m);
// The register's certificate text and the narrow list's chip label.
enum class CertTone { success, warning, danger, amber };
struct CertText {
    QString label;
    CertTone tone;
};
CertText certTableText(const QJsonObject& m);
QString certChipLabel(const QString& state);

// Client search of the member list and the register: under 2 characters no
// filter; else the lower-cased (untrimmed) query in "name", "username" or "email".
bool matchesClientSearch(const QJsonObject& m, const QString& query);
// Check-in search of the desktop side blocks: the same rule on "name" and "username".
bool matchesCheckinSearch(const QJsonObject& m, const QString& query);
// The manual check-in sheet: trimmed query, from one character, in "name", "email", "username".
bool matchesSheetSearch(const QJsonObject& m, const QString& query);

// The desktop filter (one key or none): "active", "lapsed", "cash",
// "cert_expiring", "cert_expired", "cert_pending"; any other key passes all.
bool matchesDesktopFilter(const QJsonObject& m, const std::optional<QString>& key);
// The narrow list's two selections, combined with AND.
bool matchesChipFilters(const QJsonObject& m, const std::optional<QString>& subscription,
                        const std::optional<QString>& certificate);

// The counts of the desktop filter row, over the whole list.
struct Counts {
    int all = 0;
    int active = 0;
    int lapsed = 0;
    int cash = 0;
    int certExpiring = 0;
    int certExpired = 0;
    int certPending = 0;
    int of(const QString& key) const;
};
Counts countsOf(const QList<QJsonObject>& members);

// The members that pass the filter, then the search, in list order.
QList<QJsonObject> filteredForDesktop(const QList<QJsonObject>& members, const std::optional<QString>& filter,
                                      const QString& query);

}  // namespace desk_member
