/*
 * Derives what the front desk shows and filters by from a member's JSON record, without keeping
 * any state. Most readers first ask whether a field is present, then turn its value into text, so
 * an absent or null field takes a different path from an empty one. group and certState reduce the
 * record to a subscription group and a certificate state; the cautions, the filters and countsOf
 * build on these two. The filter keys are plain strings repeated in matchesDesktopFilter,
 * matchesChipFilters and Counts::of, so a new key has to be added in each place that should know
 * it.
 */
#include "models/desk_member.h"
#include "l10n/status_words.h"

#include "core/json.h"

namespace desk_member {

namespace {

// An empty string counts as present here, so the fallbacks built on this test apply to absent and
// null fields but not to empty text.
bool deskMemberPresent(const QJsonObject& m, QLatin1StringView key) {
    const QJsonValue v = m.value(key);
    return !(v.isUndefined() || v.isNull());
}

QString deskMemberLower(const QJsonObject& m, QLatin1StringView key) { return json::textOf(m.value(key)).toLower(); }

// The needle must already be lower-cased, since only the field texts are lowered here. One
// matching field is enough, and an empty needle matches whenever there is a key to look at.
bool deskMemberContains(const QJsonObject& m, const QString& needle, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (deskMemberLower(m, QLatin1StringView(key)).contains(needle)) return true;
    return false;
}

}  // namespace

std::optional<QString> id(const QJsonObject& m) {
    if (!deskMemberPresent(m, QLatin1StringView("id"))) return std::nullopt;
    return json::textOf(m.value(QLatin1StringView("id")));
}

QString actionId(const QJsonObject& m) {
    // An "id" that is present but empty still wins here, so "user_id" is not consulted and the
    // result is empty.
    if (const auto own = id(m)) return *own;
    if (deskMemberPresent(m, QLatin1StringView("user_id"))) return json::textOf(m.value(QLatin1StringView("user_id")));
    return {};
}

QString nameOrUsername(const QJsonObject& m, const QString& fallback) {
    if (deskMemberPresent(m, QLatin1StringView("name"))) return json::textOf(m.value(QLatin1StringView("name")));
    if (deskMemberPresent(m, QLatin1StringView("username"))) return json::textOf(m.value(QLatin1StringView("username")));
    return fallback;
}

QString nameOr(const QJsonObject& m, const QString& fallback) {
    if (deskMemberPresent(m, QLatin1StringView("name"))) return json::textOf(m.value(QLatin1StringView("name")));
    return fallback;
}

QString initialOf(const QString& name) { return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(); }

bool hasPhotoText(const std::optional<QString>& text) {
    // The word "null" is refused as well as a real null, so a null that was turned into text does
    // not pass for a picture.
    return text && !text->isEmpty() && *text != QLatin1String("null");
}

std::optional<QString> photo(const QJsonObject& m) {
    if (!deskMemberPresent(m, QLatin1StringView("profile_picture"))) return std::nullopt;
    const QString text = json::textOf(m.value(QLatin1StringView("profile_picture")));
    if (!hasPhotoText(text)) return std::nullopt;
    return text;
}

// Absent or null means no subscription at all (the "cash" filter), while any text outside the
// three accepted ones is lapsed. So "unpaid", but also "expiring", "pending" and an empty text,
// count as lapsed.
SubscriptionGroup group(const QJsonObject& m) {
    if (!deskMemberPresent(m, QLatin1StringView("subscription_status"))) return SubscriptionGroup::none;
    const QString s = json::textOf(m.value(QLatin1StringView("subscription_status")));
    if (s == QLatin1String("active") || s == QLatin1String("trialing") || s == QLatin1String("manual"))
        return SubscriptionGroup::active;
    return SubscriptionGroup::lapsed;
}

// The state text is passed on unchecked, so callers must handle values beyond the known ones; the
// label functions below treat those as a missing certificate.
QString certState(const QJsonObject& m) {
    if (!deskMemberPresent(m, QLatin1StringView("cert_state"))) return QStringLiteral("missing");
    return json::textOf(m.value(QLatin1StringView("cert_state")));
}

// Comparing with a JSON true means that the number 1, the text "true" and an absent field all give
// false.
bool checkedInToday(const QJsonObject& m) { return m.value(QLatin1StringView("checked_in_today")) == QJsonValue(true); }

// Finer than group: "trialing" shares the label of "active", while "manual" gets its own although
// group counts both as active. "expiring" is orange here but lapsed in group.
Badge subscriptionBadge(const QJsonObject& m) {
    if (!deskMemberPresent(m, QLatin1StringView("subscription_status"))) return {QStringLiteral("Cash"), BadgeTone::accent};
    const QString s = json::textOf(m.value(QLatin1StringView("subscription_status")));
    if (s == QLatin1String("active") || s == QLatin1String("trialing")) return {QStringLiteral("Attivo"), BadgeTone::success};
    if (s == QLatin1String("manual")) return {QStringLiteral("Manuale"), BadgeTone::secondary};
    if (s == QLatin1String("past_due")) return {QStringLiteral("In ritardo"), BadgeTone::orange};
    if (s == QLatin1String("canceled")) return {QStringLiteral("Annullato"), BadgeTone::danger};
    if (s == QLatin1String("unpaid")) return {QStringLiteral("Non pagato"), BadgeTone::danger};
    if (s == QLatin1String("expiring")) return {QStringLiteral("In scadenza"), BadgeTone::orange};
    if (s == QLatin1String("expired")) return {QStringLiteral("Scaduto"), BadgeTone::danger};
    if (s == QLatin1String("pending")) return {QStringLiteral("In attesa"), BadgeTone::secondary};
    // An unlisted status still gets a badge, with its words taken from the shared status labels
    // and a neutral tone.
    return {status_words::label(s), BadgeTone::secondary};
}

// Only these four states have a line; others such as "trialing", "manual" or "past_due" give an
// empty text, even though subscriptionBadge has a label for them.
QString checkInSubtitle(const QJsonObject& m) {
    const QString s = json::textOf(m.value(QLatin1StringView("subscription_status")));
    if (s == QLatin1String("active")) return QStringLiteral("Abbonamento attivo");
    if (s == QLatin1String("expiring")) return QStringLiteral("In scadenza");
    if (s == QLatin1String("expired")) return QStringLiteral("Abbonamento scaduto");
    if (s == QLatin1String("pending")) return QStringLiteral("In attesa");
    return {};
}

CertText certTableText(const QJsonObject& m) {
    const QString s = certState(m);
    if (s == QLatin1String("valid")) return {QStringLiteral("Cert. valido"), CertTone::success};
    if (s == QLatin1String("expiring")) return {QStringLiteral("In scadenza"), CertTone::warning};
    if (s == QLatin1String("expired")) return {QStringLiteral("Scaduto"), CertTone::danger};
    if (s == QLatin1String("pending")) return {QStringLiteral("Da verificare"), CertTone::amber};
    // Reached by "missing", which certState supplies for an absent field, and by any state not
    // listed above.
    return {QStringLiteral("Cert. mancante"), CertTone::danger};
}

// The subscription caution comes before the certificate one, and each part adds at most one entry.
// For example, status "unpaid" with certificate "expired" gives "abbonamento non attivo", then
// "certificato scaduto". A member without a subscription status is in group none and gets no
// subscription caution.
QStringList checkInCautions(const QJsonObject& m) {
    QStringList out;
    if (group(m) == SubscriptionGroup::lapsed) out << QStringLiteral("abbonamento non attivo");
    const QString cert = certState(m);
    if (cert == QLatin1String("expired")) out << QStringLiteral("certificato scaduto");
    else if (cert == QLatin1String("pending")) out << QStringLiteral("certificato da verificare");
    else if (cert != QLatin1String("valid") && cert != QLatin1String("expiring")) out << QStringLiteral("certificato mancante");
    return out;
}

// Takes the state rather than the record, so a caller holding a certState result can use it
// directly. The wording differs slightly from certTableText ("Cert valido" against "Cert.
// valido").
QString certChipLabel(const QString& state) {
    if (state == QLatin1String("valid")) return QStringLiteral("Cert valido");
    if (state == QLatin1String("expiring")) return QStringLiteral("In scadenza");
    if (state == QLatin1String("expired")) return QStringLiteral("Scaduto");
    if (state == QLatin1String("pending")) return QStringLiteral("Da verificare");
    return QStringLiteral("Cert mancante");
}

bool matchesClientSearch(const QJsonObject& m, const QString& query) {
    // The length is taken before any trimming, so "a " counts as two characters and is searched
    // with its space.
    if (query.size() < 2) return true;
    return deskMemberContains(m, query.toLower(), {"name", "username", "email"});
}

bool matchesCheckinSearch(const QJsonObject& m, const QString& query) {
    // Unlike the client search, a short query matches nobody, so the result stays empty until two
    // characters are typed.
    if (query.size() < 2) return false;
    return deskMemberContains(m, query.toLower(), {"name", "username"});
}

bool matchesSheetSearch(const QJsonObject& m, const QString& query) {
    const QString q = query.trimmed().toLower();
    // A query of spaces only is empty after trimming and lets every member through.
    if (q.isEmpty()) return true;
    return deskMemberContains(m, q, {"name", "email", "username"});
}

// The keys and their meaning match desk_register::passes, which applies the same filter to
// prepared rows; a change here belongs there too.
bool matchesDesktopFilter(const QJsonObject& m, const std::optional<QString>& key) {
    if (!key) return true;
    const QString& k = *key;
    if (k == QLatin1String("active")) return group(m) == SubscriptionGroup::active;
    if (k == QLatin1String("lapsed")) return group(m) == SubscriptionGroup::lapsed;
    if (k == QLatin1String("cash")) return group(m) == SubscriptionGroup::none;
    if (k == QLatin1String("cert_expiring")) return certState(m) == QLatin1String("expiring");
    if (k == QLatin1String("cert_expired")) return certState(m) == QLatin1String("expired");
    if (k == QLatin1String("cert_pending")) return certState(m) == QLatin1String("pending");
    return true;
}

// The two selections treat unknown values differently. An unknown subscription key triggers none
// of the three tests and restricts nothing, whereas the certificate is compared directly with
// certState, so an unknown one matches no ordinary record and "missing" finds the members without
// a certificate state.
bool matchesChipFilters(const QJsonObject& m, const std::optional<QString>& subscription,
                        const std::optional<QString>& certificate) {
    if (subscription) {
        const SubscriptionGroup g = group(m);
        if (*subscription == QLatin1String("active") && g != SubscriptionGroup::active) return false;
        if (*subscription == QLatin1String("cash") && g != SubscriptionGroup::none) return false;
        if (*subscription == QLatin1String("lapsed") && g != SubscriptionGroup::lapsed) return false;
    }
    return !certificate || certState(m) == *certificate;
}

// Any key that is not a filter falls through to the total, in line with matchesDesktopFilter
// letting everyone through for such a key.
int Counts::of(const QString& key) const {
    if (key == QLatin1String("active")) return active;
    if (key == QLatin1String("lapsed")) return lapsed;
    if (key == QLatin1String("cash")) return cash;
    if (key == QLatin1String("cert_expiring")) return certExpiring;
    if (key == QLatin1String("cert_expired")) return certExpired;
    if (key == QLatin1String("cert_pending")) return certPending;
    return all;
}

Counts countsOf(const QList<QJsonObject>& members) {
    Counts c;
    for (const QJsonObject& m : members) {
        ++c.all;
        // Each member lands in exactly one of the three groups, so active + lapsed + cash equals
        // all.
        switch (group(m)) {
        case SubscriptionGroup::active: ++c.active; break;
        case SubscriptionGroup::lapsed: ++c.lapsed; break;
        case SubscriptionGroup::none: ++c.cash; break;
        }
        // The certificate counts are independent of the groups and need not add up to all, because
        // valid, missing and unknown states are not counted. A lapsed member with an expired
        // certificate raises all, lapsed and certExpired by one each.
        const QString cert = certState(m);
        if (cert == QLatin1String("expiring")) ++c.certExpiring;
        else if (cert == QLatin1String("expired")) ++c.certExpired;
        else if (cert == QLatin1String("pending")) ++c.certPending;
    }
    return c;
}

// Both tests run on the raw records, lowering the query and the field texts again for each member
// that passes the filter; desk_register::filtered does the same selection on texts lowered
// beforehand.
QList<QJsonObject> filteredForDesktop(const QList<QJsonObject>& members, const std::optional<QString>& filter,
                                      const QString& query) {
    QList<QJsonObject> out;
    out.reserve(members.size());
    for (const QJsonObject& m : members)
        if (matchesDesktopFilter(m, filter) && matchesClientSearch(m, query)) out.append(m);
    return out;
}

}  // namespace desk_member
