/*
 * Turns the JSON rows of a staff desk (members with certificates, subscriptions, membership cards)
 * into ordered lists, counts, banner texts and table cells. Raw values enter through textOf and
 * wholeOf, which map missing or oddly typed fields to an empty text or no number, so the code
 * above them needs no error paths. Each mode pairs a classifier with a rank, and docsOrdered
 * applies filter, search and rank for the three modes alike. Counts and pills lean on the same
 * classifiers, so a change to a class must be carried through its rank, filter and cells. No state
 * is kept between calls: each result is computed from the arguments, apart from colours that
 * follow the current theme.
 */
#include "models/staff_documents.h"

#include "config/client_colors.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace staff_docs {

namespace {

// An absent key yields an undefined value, which textOf turns into the empty text, so callers
// can't tell absent, null and "" apart. Where that difference matters, the code reads the raw
// value instead, as with "eps_name" and "plan_name".
QString docsText(const QJsonObject& o, const char* key) { return textOf(o.value(QLatin1StringView(key))); }

// Translucent black on the light theme, translucent white on the dark one. The theme is read at
// each call, so a colour kept across a theme change would be stale.
QColor docsNeutral() {
    QColor c = ClientColors::isLight() ? QColor(Qt::black) : QColor(Qt::white);
    c.setAlphaF(ClientColors::isLight() ? 0.40 : 0.33);
    return c;
}

// The rows in the order of their rank (stable), kept by the filter and the
// search. Filtering first and sorting what is left gives the same list as
// sorting first (the sort is stable), for less work on every keystroke.
template <typename Rank, typename Pass>
QList<QJsonObject> docsOrdered(const QList<QJsonObject>& rows, Rank rank, const std::optional<QString>& filter, Pass pass,
                               const QString& search) {
    // Shorter searches are ignored rather than matching nothing, so the list stays whole while the
    // first character is typed. The text is not trimmed: a blank counts towards the two characters
    // and has to match too.
    const bool searching = search.size() >= 2;
    // Pairs of rank and index into rows: the sort moves these small pairs instead of JSON objects,
    // and each rank is computed once per kept row rather than at every comparison.
    QList<std::pair<int, qsizetype>> keyed;
    keyed.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject& row = rows.at(i);
        // Without a filter each row passes. A filter that is set but empty is still handed to
        // pass.
        if (filter && !pass(row, *filter)) continue;
        // Case-insensitive containment is the lower-cased comparison without the copies.
        if (searching && !docsText(row, "name").contains(search, Qt::CaseInsensitive) &&
            !docsText(row, "username").contains(search, Qt::CaseInsensitive))
            continue;
        keyed.append({rank(row), i});
    }
    // Ranks tie often, since many rows share a class. Comparing the rank alone with a stable sort
    // keeps tied rows in the order they arrived.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QJsonObject> out;
    out.reserve(keyed.size());
    for (const auto& entry : keyed) out.append(rows.at(entry.second));
    return out;
}

// Joins number, stem, ending and tail, choosing the singular ending for exactly 1. Zero therefore
// takes the plural: n = 0 with "tesser", "a", "e" gives "0 tessere" and then the tail, which must
// bring its own leading space.
QString docsPlural(int n, const char* stem, const char* one, const char* many, const char* tail) {
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(stem) + QString::fromUtf8(n == 1 ? one : many) +
           QString::fromUtf8(tail);
}

}  // namespace

QString modeName(Mode mode) {
    switch (mode) {
    case Mode::documents: return QStringLiteral("_StaffDocMode.documents");
    case Mode::subscriptions: return QStringLiteral("_StaffDocMode.subscriptions");
    case Mode::tesseramenti: return QStringLiteral("_StaffDocMode.tesseramenti");
    }
    // Reached just for a value outside the enumerators. The switch has no default, which lets
    // compilers warn when a new mode is not handled here.
    return {};
}

// The braces fill ModeTexts by position (title, subtitle, search hint), so reordering the struct's
// fields would silently swap the texts.
ModeTexts modeTexts(Mode mode) {
    switch (mode) {
    case Mode::documents:
        return {QStringLiteral("Documenti"), QStringLiteral("Certificati medici e documentazione dei clienti"),
                QString::fromUtf8("Cerca cliente per certificato…")};
    case Mode::subscriptions:
        return {QStringLiteral("Abbonamenti"), QStringLiteral("Stato dei contratti e rinnovi"),
                QString::fromUtf8("Cerca cliente per abbonamento…")};
    case Mode::tesseramenti:
        return {QStringLiteral("Tesseramenti"), QStringLiteral("Stato delle tessere EPS dei clienti"),
                QString::fromUtf8("Cerca cliente per tessera…")};
    }
    return {};
}

// Unknown gym data, a missing regime or one that isn't a string all mean not offered. Case is
// folded first, so "ASD" and "asd" both count.
bool cardModeOffered(const std::optional<QJsonObject>& gymInfo) {
    if (!gymInfo) return false;
    const QJsonValue regime = gymInfo->value(QLatin1StringView("tax_regime"));
    if (!regime.isString()) return false;
    const QString r = regime.toString().toLower();
    return r == QLatin1String("asd") || r == QLatin1String("ssd");
}

QString textOf(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole numbers go through qint64 because QString::number(double) writes six significant
        // digits: 1234567 would come out as "1.23457e+06". The bound lies just below 2^53, up to
        // which a double holds every whole number exactly. Fractions such as 2.5 take the general
        // form below.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15) return QString::number(qint64(d));
        return QString::number(d);
    }
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// Accepts JSON numbers only; the text "12" gives none, which callers replace with their own
// default.
std::optional<int> wholeOf(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d)) return std::nullopt;
    // Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. Clamping comes before the cast because
    // converting a double outside the range of int is undefined; it also lets callers negate the
    // result without overflow.
    return int(std::clamp(std::trunc(d), -1.0e9, 1.0e9));
}

QString displayName(const QJsonObject& row) {
    const QString name = docsText(row, "name");
    if (!name.isEmpty()) return name;
    const QString username = docsText(row, "username");
    if (!username.isEmpty()) return username;
    return QStringLiteral("?");
}

QString initialOf(const QString& name) { return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(); }

// The same rule that docsOrdered applies inline for its lists. Change both together, or a row
// could match in one place and not in the other.
bool searchMatches(const QJsonObject& row, const QString& search) {
    if (search.size() < 2) return true;
    return docsText(row, "name").contains(search, Qt::CaseInsensitive) || docsText(row, "username").contains(search, Qt::CaseInsensitive);
}

// ---- certificates ----

std::optional<QJsonObject> certificateOf(const QJsonObject& member) {
    const QJsonValue v = member.value(QLatin1StringView("medical_certificate"));
    if (!v.isObject()) return std::nullopt;
    return v.toObject();
}

// The order of the tests decides between overlapping states. A rejected certificate is "missing"
// even when its status is "expired", while an expired one awaiting approval is "expired", not
// "pending". An unknown or empty status ends as "valid".
QString certClass(const QJsonObject& member) {
    const std::optional<QJsonObject> c = certificateOf(member);
    if (!c) return QStringLiteral("missing");
    const QString approval = docsText(*c, "approval_status");
    if (approval == QLatin1String("rejected")) return QStringLiteral("missing");
    // Out of date is out of date, reviewed or not: nothing is left to verify.
    const QString status = docsText(*c, "status");
    if (status == QLatin1String("expired")) return QStringLiteral("expired");
    if (approval == QLatin1String("pending")) return QStringLiteral("pending");
    if (status == QLatin1String("expiring")) return QStringLiteral("expiring");
    return QStringLiteral("valid");
}

// Tests in the same order as certClass, but keeps apart what that folds together: a rejected
// certificate ranks 0 and an absent one 3. Under the "missing" filter, rejected ones therefore
// come before members with nothing on file.
int certPriority(const std::optional<QJsonObject>& certificate) {
    if (!certificate) return 3;
    const QString approval = docsText(*certificate, "approval_status");
    const QString status = docsText(*certificate, "status");
    if (approval == QLatin1String("rejected")) return 0;
    if (status == QLatin1String("expired")) return 1;
    if (approval == QLatin1String("pending")) return -1;
    if (status == QLatin1String("expiring")) return 2;
    return 4;
}

bool docFilterPasses(const QJsonObject& member, const QString& filter) { return certClass(member) == filter; }

// Each member lands in exactly one counter, so the five add up to the list's size. Since
// docFilterPasses uses the same class, a count equals the rows docRows gives for that filter
// without a search.
DocCounts docCounts(const QList<QJsonObject>& members) {
    DocCounts n;
    for (const QJsonObject& m : members) {
        const QString k = certClass(m);
        if (k == QLatin1String("valid")) ++n.valid;
        else if (k == QLatin1String("expiring")) ++n.expiring;
        else if (k == QLatin1String("expired")) ++n.expired;
        else if (k == QLatin1String("pending")) ++n.pending;
        else ++n.missing;
    }
    return n;
}

DocCounts desktopDocCounts(const QList<QJsonObject>& members) {
    // The same classes as the rows each tile lists ("Mancanti" never holds
    // the certificates still to verify).
    return docCounts(members);
}

// certPriority takes the certificate rather than the member, hence the small lambda around it.
QList<QJsonObject> docRows(const QList<QJsonObject>& members, const std::optional<QString>& filter, const QString& search) {
    return docsOrdered(
        members, [](const QJsonObject& m) { return certPriority(certificateOf(m)); }, filter, docFilterPasses, search);
}

QString pendingBannerText(int count) { return docsPlural(count, "certificat", "o", "i", " da verificare"); }

// ---- subscriptions ----

BucketLook bucketLook(const QString& bucket) {
    if (bucket == QLatin1String("annual")) return {QStringLiteral("Annuali"), QColor(0xFF60A5FA)};
    if (bucket == QLatin1String("semester")) return {QStringLiteral("Semestrali"), QColor(0xFF2DD4BF)};
    if (bucket == QLatin1String("trimester")) return {QStringLiteral("Trimestrali"), QColor(0xFFFACC15)};
    if (bucket == QLatin1String("expiring")) return {QStringLiteral("In Scadenza"), QColor(0xFFFB923C)};
    if (bucket == QLatin1String("expired")) return {QStringLiteral("Scaduti"), QColor(0xFF6B7280)};
    return {QStringLiteral("Abbonamento"), QColor(0xFFFB923C)};
}

// QJsonObject keeps its keys sorted, so buckets are visited in key order and the items within each
// in their array order. A missing or malformed "buckets", a bucket that isn't an array and an item
// that isn't an object are skipped without an error.
QList<QJsonObject> flattenBuckets(const QJsonObject& reply) {
    QList<QJsonObject> out;
    const QJsonValue buckets = reply.value(QLatin1StringView("buckets"));
    if (!buckets.isObject()) return out;
    const QJsonObject map = buckets.toObject();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!it.value().isArray()) continue;
        for (const QJsonValue& v : it.value().toArray()) {
            if (!v.isObject()) continue;
            QJsonObject item = v.toObject();
            // Written into a copy, leaving the reply untouched, and replacing any "bucket" the
            // item already had. subRows, subStatusLine and subCells read the group from this key,
            // so items must pass through here first.
            item.insert(QStringLiteral("bucket"), it.key());
            out.append(item);
        }
    }
    return out;
}

QList<QJsonObject> subRows(const QJsonObject& reply, const std::optional<QString>& filter, const QString& search) {
    // Group, then days left (absent 9999): one key, stable.
    const auto rank = [](const QJsonObject& item) {
        const QString b = docsText(item, "bucket");
        const int group = b == QLatin1String("expiring") ? 0 : b == QLatin1String("expired") ? 1 : 2;
        // The clamp keeps days within 100000 either way, so adding 100000 below gives 0 to 200000
        // and one group can never run into the next, a million further on.
        const int days = std::clamp(wholeOf(item.value(QLatin1StringView("days_remaining"))).value_or(9999), -100000, 100000);
        // An expiring item with 5 days gives 100005, an expired one at -3 gives 1099997, and an
        // annual one without days 2000000 + 9999 + 100000 = 2109999. The largest key is 2200000,
        // well within int.
        return group * 1000000 + days + 100000;
    };
    const auto pass = [](const QJsonObject& item, const QString& f) { return docsText(item, "bucket") == f; };
    const QList<QJsonObject> items = flattenBuckets(reply);
    return docsOrdered(items, rank, filter, pass, search);
}

// Reads the number sent under "counts" and does not count the items in "buckets", so it is
// independent of the rows subRows returns.
int bucketCount(const QJsonObject& reply, const QString& key) {
    const QJsonValue counts = reply.value(QLatin1StringView("counts"));
    if (!counts.isObject()) return 0;
    return wholeOf(counts.toObject().value(key)).value_or(0);
}

QString subStatusLine(const QJsonObject& item) {
    const QString bucket = docsText(item, "bucket");
    const QString label = bucketLook(bucket).label;
    // The expired bucket reads its own field, days since cancellation, and returns before
    // "days_remaining" is looked at.
    if (bucket == QLatin1String("expired")) {
        const int since = wholeOf(item.value(QLatin1StringView("days_since_cancellation"))).value_or(0);
        return label + QStringLiteral(" · scaduto da ") + QString::number(since) + QLatin1Char('g');
    }
    const std::optional<int> d = wholeOf(item.value(QLatin1StringView("days_remaining")));
    if (!d) return label;
    // An item can be past its end while still in another bucket: -3 under "annual" reads "Annuali
    // · scaduto da 3g". The sign is flipped so the text shows a positive number of days.
    if (*d < 0) return label + QStringLiteral(" · scaduto da ") + QString::number(-*d) + QLatin1Char('g');
    if (*d == 0) return label + QStringLiteral(" · scade oggi");
    if (*d == 1) return label + QStringLiteral(" · 1 giorno rimasto");
    return label + QStringLiteral(" · ") + QString::number(*d) + QStringLiteral(" giorni rimasti");
}

QString subBannerText(int count) { return docsPlural(count, "abbonament", "o", "i", " in scadenza"); }

// ---- cards ----

std::optional<QJsonObject> cardOf(const QJsonObject& member) {
    const QJsonValue v = member.value(QLatin1StringView("tessera"));
    if (!v.isObject()) return std::nullopt;
    return v.toObject();
}

// Has no "pending" class, unlike certificates: a card awaiting a check counts as "missing" here,
// and cardRank and the pill are what set it apart.
QString cardClass(const QJsonObject& member) {
    const std::optional<QJsonObject> t = cardOf(member);
    if (!t) return QStringLiteral("missing");
    const QString s = docsText(*t, "status");
    if (s == QLatin1String("missing") || s == QLatin1String("pending")) return QStringLiteral("missing");
    if (s == QLatin1String("expired")) return QStringLiteral("expired");
    if (s == QLatin1String("expiring")) return QStringLiteral("expiring");
    return QStringLiteral("valid");
}

// Splits the "missing" class into three: pending cards lead the list at -1, those with status
// "missing" rank 2 and members without a card 3. Filtered by "missing", the rows appear in that
// order.
int cardRank(const QJsonObject& member) {
    const std::optional<QJsonObject> t = cardOf(member);
    if (!t) return 3;
    const QString s = docsText(*t, "status");
    if (s == QLatin1String("pending")) return -1;
    if (s == QLatin1String("expired")) return 0;
    if (s == QLatin1String("expiring")) return 1;
    if (s == QLatin1String("missing")) return 2;
    return 4;
}

bool cardFilterPasses(const QJsonObject& member, const QString& filter) {
    const std::optional<QJsonObject> t = cardOf(member);
    const QString s = t ? docsText(*t, "status") : QString();
    // Must come before the return for members without a card, since this is the one filter they
    // pass.
    if (filter == QLatin1String("missing")) return !t || s == QLatin1String("missing") || s == QLatin1String("pending");
    if (!t) return false;
    // "valid" is whatever none of the other statuses claims, including an empty or unknown one, to
    // agree with cardClass. A new status has to be added in both places, or the count and the
    // filtered list would differ.
    if (filter == QLatin1String("valid"))
        return s != QLatin1String("expired") && s != QLatin1String("expiring") && s != QLatin1String("missing") &&
               s != QLatin1String("pending");
    // Other filters are compared with the raw status. That agrees with cardClass for "expired" and
    // "expiring", while "pending" would pick the cards that cardClass reports as "missing".
    return s == filter;
}

// Entries that aren't objects are dropped here, before both counting and listing, so cardCounts
// and cardRows work on the same members.
QList<QJsonObject> cardMembers(const QJsonObject& reply) {
    QList<QJsonObject> out;
    const QJsonValue members = reply.value(QLatin1StringView("members"));
    if (!members.isArray()) return out;
    for (const QJsonValue& v : members.toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

CardCounts cardCounts(const QJsonObject& reply) {
    CardCounts n;
    for (const QJsonObject& m : cardMembers(reply)) {
        const QString k = cardClass(m);
        if (k == QLatin1String("valid")) ++n.valid;
        else if (k == QLatin1String("expiring")) ++n.expiring;
        else if (k == QLatin1String("expired")) ++n.expired;
        else ++n.missing;
    }
    return n;
}

CardCounts desktopCardCounts(const QJsonObject& reply) { return cardCounts(reply); }

QList<QJsonObject> cardRows(const QJsonObject& reply, const std::optional<QString>& filter, const QString& search) {
    return docsOrdered(cardMembers(reply), cardRank, filter, cardFilterPasses, search);
}

QString cardBannerText(int count) { return docsPlural(count, "tesser", "a", "e", " in scadenza"); }

// The count includes the card already shown, so one is taken off: 4 gives "+3 altre discipline", 2
// gives the singular form.
QString moreDisciplines(int count) {
    if (count <= 1) return {};
    const int more = count - 1;
    return QLatin1Char('+') + QString::number(more) +
           (more == 1 ? QStringLiteral(" altra disciplina") : QStringLiteral(" altre discipline"));
}

QString cardTileLine(const QJsonObject& card) {
    QStringList parts;
    const QJsonValue name = card.value(QLatin1StringView("eps_name"));
    // The code stands in only when the name is absent or null. A name that is present but empty
    // stays empty and is dropped by the loop below, so no separator is left dangling: an empty
    // season between "X" and "Yoga" gives "X · Yoga".
    const QString body = name.isUndefined() || name.isNull() ? docsText(card, "eps_code") : textOf(name);
    for (const QString& p : {body, docsText(card, "season"), docsText(card, "discipline")})
        if (!p.isEmpty()) parts << p;
    return parts.join(QStringLiteral(" · "));
}

// ---- table cells ----

PillLook docStatusPill(const QString& status) {
    if (status == QLatin1String("valid")) return {QStringLiteral("Valido"), ClientColors::success()};
    if (status == QLatin1String("expiring")) return {QStringLiteral("In scadenza"), ClientColors::warning()};
    if (status == QLatin1String("expired")) return {QStringLiteral("Scaduto"), ClientColors::danger()};
    if (status == QLatin1String("pending")) return {QStringLiteral("Da verificare"), QColor(kAmber)};
    return {QStringLiteral("Mancante"), docsNeutral()};
}

TableCells docCells(const QJsonObject& member) {
    TableCells cells;
    cells.name = displayName(member);
    const std::optional<QJsonObject> c = certificateOf(member);
    const QString approval = c ? docsText(*c, "approval_status") : QString();
    // A rejected certificate is treated as none at all: its file name and date are hidden and the
    // warning text is shown, matching the "missing" class behind its pill.
    const bool present = c && approval != QLatin1String("rejected");
    const QString status = c ? docsText(*c, "status") : QString();
    cells.expiryTone = status == QLatin1String("expired")    ? Tone::danger
                       : status == QLatin1String("expiring") ? Tone::warning
                                                             : Tone::secondary;
    if (present) {
        const QString file = docsText(*c, "filename");
        cells.details = file.isEmpty() ? QStringLiteral("—") : file;
        const QString expiry = docsText(*c, "expiration_date");
        cells.expiry = expiry.isEmpty() ? QStringLiteral("—") : expiry;
    } else {
        cells.details = QStringLiteral("Nessun certificato");
        cells.detailsWarn = true;
        cells.expiry = QStringLiteral("—");
    }
    // Built from the class, not the raw status, so the pill agrees with the filter that lists the
    // row: a rejected certificate still marked "expiring" shows "Mancante".
    const PillLook pill = docStatusPill(certClass(member));
    cells.pillLabel = pill.label;
    cells.pillColor = pill.color;
    return cells;
}

// Fills the expiry cell from the best source at hand: an end date, then the days since
// cancellation for the expired bucket, then the days remaining, else a dash.
TableCells subCells(const QJsonObject& item) {
    TableCells cells;
    cells.name = displayName(item);
    const QString bucket = docsText(item, "bucket");
    const BucketLook look = bucketLook(bucket);
    const QJsonValue plan = item.value(QLatin1StringView("plan_name"));
    cells.details = plan.isUndefined() || plan.isNull() ? QStringLiteral("Nessun piano") : textOf(plan);
    QString end;
    // The order sets the preference: the first key that is neither absent nor null wins and ends
    // the search. If its text turns out empty, the later keys are not tried and the day counts
    // below take over.
    for (const char* key : {"ends_at", "end_date", "expires_at"}) {
        const QJsonValue v = item.value(QLatin1StringView(key));
        if (v.isUndefined() || v.isNull()) continue;
        end = textOf(v);
        break;
    }
    if (!end.isEmpty()) {
        // The first ten characters are the date part of an ISO timestamp; a shorter text is kept
        // whole.
        cells.expiry = end.left(10);
        cells.expiryTone = bucket == QLatin1String("expired")    ? Tone::danger
                           : bucket == QLatin1String("expiring") ? Tone::warning
                                                                 : Tone::secondary;
    } else if (bucket == QLatin1String("expired")) {
        cells.expiry = QStringLiteral("scaduto da ") +
                       QString::number(wholeOf(item.value(QLatin1StringView("days_since_cancellation"))).value_or(0)) +
                       QLatin1Char('g');
        cells.expiryTone = Tone::danger;
    } else if (const std::optional<int> r = wholeOf(item.value(QLatin1StringView("days_remaining")))) {
        if (*r > 0) {
            cells.expiry = QString::number(*r) + QStringLiteral(" g rimasti");
            // Without an end date the tone follows the number rather than the bucket: 30 days
            // still warns, 31 does not.
            cells.expiryTone = *r <= 30 ? Tone::warning : Tone::secondary;
        } else {
            cells.expiry = QStringLiteral("scade oggi");
            cells.expiryTone = Tone::warning;
        }
    } else {
        cells.expiry = QStringLiteral("—");
    }
    cells.pillLabel = look.label;
    cells.pillColor = look.color;
    // Set for subscriptions alone; documents and cards leave it invalid, which the view reads as
    // its default.
    cells.avatarColor = look.color;
    return cells;
}

TableCells cardCells(const QJsonObject& member) {
    TableCells cells;
    cells.name = displayName(member);
    // An absent "tessera_count" becomes 0, for which moreDisciplines returns an empty text and the
    // name has no second line.
    cells.under = moreDisciplines(wholeOf(member.value(QLatin1StringView("tessera_count"))).value_or(0));
    const std::optional<QJsonObject> t = cardOf(member);
    const QString status = t ? docsText(*t, "status") : QString();
    if (t) {
        QStringList parts;
        const QJsonValue name = t->value(QLatin1StringView("eps_name"));
        // Same choice of name or code as cardTileLine, but the season is left out of the table.
        // With neither a body nor a discipline, a dash fills the cell.
        const QString body = name.isUndefined() || name.isNull() ? docsText(*t, "eps_code") : textOf(name);
        for (const QString& p : {body, docsText(*t, "discipline")})
            if (!p.isEmpty()) parts << p;
        cells.details = parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(" · "));
        const QString expiry = docsText(*t, "expiry_date");
        cells.expiry = expiry.isEmpty() ? QStringLiteral("—") : expiry;
    } else {
        cells.details = QStringLiteral("Nessuna tessera");
        cells.detailsWarn = true;
        cells.expiry = QStringLiteral("—");
    }
    cells.expiryTone = status == QLatin1String("expired")    ? Tone::danger
                       : status == QLatin1String("expiring") ? Tone::warning
                                                             : Tone::secondary;
    // Uses the raw status, not cardClass, so a pending card shows "Da verificare" although it is
    // counted and filtered as missing. A member without a card is given "missing" explicitly.
    const PillLook pill = docStatusPill(t ? status : QStringLiteral("missing"));
    cells.pillLabel = pill.label;
    cells.pillColor = pill.color;
    return cells;
}

}  // namespace staff_docs
