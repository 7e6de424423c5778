/*
 * Turns the JSON preview of a client import into rows, filters and selects those rows, and builds
 * the plan mapping and the texts shown around the import. ImportPreview::fromJson comes first: the
 * other row functions work on its rows and name a row by its position in that list, not by its
 * file row number. visibleRows answers such positions, and the selected sets hold them too.
 * selectedFileRows turns a selection back into file row numbers, while planGroups gathers the
 * selected clients by plan and planMap turns the choice made for each group into JSON or an error.
 * The functions keep no state between calls, and those that depend on the date take the current
 * time as an argument.
 */
#include "models/client_import.h"

#include "core/http_types.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "utils/money.h"
#include "utils/name_order.h"
#include "utils/number_text.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace client_import {

namespace {

// Numbers become text with up to 15 significant digits, so a phone sent as 393331234567 reads
// "393331234567" without an exponent. Null, booleans, arrays and objects give an empty text, which
// the callers treat as missing.
QString importText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    return {};
}

// A number or numeric text truncated toward zero and kept within int.
int importWhole(const QJsonValue& v, int fallback) {
    if (v.isDouble()) return json::clampToInt(v.toDouble());
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        // Qt also reads "inf" and "nan" as numbers, so a successful parse alone is not enough.
        if (ok && std::isfinite(d)) return json::clampToInt(d);
    }
    return fallback;
}

// A file row number: a whole number from 1 up (also as text); none otherwise.
std::optional<int> importRowNumber(const QJsonValue& v) {
    // Starts as not-a-number so that a value of another JSON type fails the finite check below.
    double d = std::numeric_limits<double>::quiet_NaN();
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
    }
    // 3.0 passes; 0, 2.5 and -1 do not. The upper bound must be checked before the cast, because
    // converting a double outside the range of int is undefined.
    if (!std::isfinite(d) || d != std::trunc(d) || d < 1 || d > std::numeric_limits<int>::max()) return std::nullopt;
    return int(d);
}

// The division truncates toward zero: 47 hours count as 1 day. A date later than the end gives
// zero or a negative number, so it passes the "within days" filters.
qint64 importWholeDays(const QDateTime& from, const QDateTime& to) { return from.msecsTo(to) / (24LL * 3600 * 1000); }

bool importOneOf(const QString& v, std::initializer_list<const char*> options) {
    for (const char* o : options)
        if (v == QLatin1String(o)) return true;
    return false;
}

}  // namespace

// Reads a date or a date with time, and gives none for anything else, including a non-text value.
// A plain date becomes local midnight. "2024-02-30" has the right length but is no valid date,
// fails the later parses as well and ends as none.
std::optional<QDateTime> isoDate(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (text.size() == 10) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Second try for a text with a blank between date and time, such as "2024-05-01 10:30:00".
    if (!dt.isValid()) dt = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    if (!dt.isValid()) return std::nullopt;
    return dt;
}

// Works in two passes: the first reads each row on its own, the second marks rows that claim the
// same file row, which can only be known once all of them are read. Entries that are not objects
// are skipped, so a position in the result can differ from the position in the JSON.
ImportPreview ImportPreview::fromJson(const QJsonObject& preview) {
    ImportPreview p;
    QSet<QString> mapped;
    for (const QJsonValue& v : preview.value("fields_mapped").toArray()) mapped.insert(importText(v));
    p.fileHasCert = mapped.contains(QStringLiteral("cert_expiry"));
    p.fileHasPlan = mapped.contains(QStringLiteral("plan_name")) || mapped.contains(QStringLiteral("expiry_date"));
    p.fileHasLastSeen = mapped.contains(QStringLiteral("last_seen"));
    p.fileHasStatus = mapped.contains(QStringLiteral("status"));
    for (const QJsonValue& v : preview.value("rows_preview").toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        ImportRow r;
        r.json = o;
        const std::optional<int> own = importRowNumber(o.value("row"));
        r.row = own.value_or(0);
        // A row without a readable number of its own is faulty even when its "rows" list is fine.
        if (!own) r.rowFault = RowFault::unreadable;
        // One person can cover several file rows: row 4 with rows [4, 9] keeps both. With [4, "x"]
        // the 4 is kept, but the row is marked unreadable, since part of what it covers is
        // unknown.
        const QJsonValue rows = o.value("rows");
        if (rows.isArray()) {
            for (const QJsonValue& n : rows.toArray()) {
                const std::optional<int> number = importRowNumber(n);
                if (number) r.fileRows.append(*number);
                else r.rowFault = RowFault::unreadable;
            }
        }
        // Without a usable list the row stands for its own number alone.
        if (r.fileRows.isEmpty() && own) r.fileRows = {*own};
        if (r.fileRows.isEmpty()) r.rowFault = RowFault::unreadable;
        // The dash is also what planGroups looks for to put nameless clients last, so the two
        // literals must stay the same.
        r.displayName = o.value("display_name").isString() && !o.value("display_name").toString().isEmpty()
                            ? o.value("display_name").toString()
                            : QStringLiteral("—");
        const QString email = importText(o.value("email")), phone = importText(o.value("phone"));
        r.nameLower = importText(o.value("display_name")).toLower();
        // Lowercased once here; matches compares it with a query that is already in lower case.
        r.haystack = QStringList{importText(o.value("display_name")), email, phone, importText(o.value("fiscal_code"))}
                         .join(QLatin1Char(' '))
                         .toLower();
        r.status = importText(o.value("status"));
        r.gender = importText(o.value("gender")).toLower();
        // A missing or non-boolean value reads as false, so the row counts as a new client.
        r.existing = o.value("existing").toBool();
        for (const QJsonValue& a : o.value("adds").toArray()) r.adds.append(importText(a));
        r.planKey = importText(o.value("plan_key"));
        r.planName = importText(o.value("plan_name"));
        r.expiry = isoDate(o.value("expiry_date"));
        r.certExpiry = isoDate(o.value("cert_expiry"));
        r.lastSeen = isoDate(o.value("last_seen"));
        r.joinDate = isoDate(o.value("join_date"));
        r.hasEmail = !email.isEmpty();
        r.hasPhone = !phone.isEmpty();
        if (r.existing) ++p.existingCount;
        p.rows.append(std::move(r));
    }
    // A file row two people claim would import one of them for both: neither
    // can be chosen.
    QHash<int, int> claims;
    for (const ImportRow& r : p.rows) {
        // The set makes a number listed twice by the same row count as one claim, so a row cannot
        // clash with itself.
        const QSet<int> own(r.fileRows.cbegin(), r.fileRows.cend());
        for (int n : own) ++claims[n];
    }
    for (ImportRow& r : p.rows) {
        // An unreadable row keeps that fault, yet its numbers were counted above: a good row
        // sharing one with it becomes repeated. With rows {4, 9} and {9}, the count for 9 is 2 and
        // both are marked.
        if (r.rowFault != RowFault::none) continue;
        for (int n : r.fileRows)
            if (claims.value(n) > 1) r.rowFault = RowFault::repeated;
    }
    for (const QJsonValue& v : preview.value("plans").toArray())
        if (v.isObject()) p.plans.append(v.toObject());
    for (const QJsonValue& v : preview.value("existing_plans").toArray())
        if (v.isObject()) p.existingPlans.append(v.toObject());
    return p;
}

// The three words are the values the "cert" filter accepts, and matches compares them as text. A
// date that could not be read counts as missing.
QString certState(const ImportRow& row, const QDateTime& now) {
    if (!row.certExpiry) return QStringLiteral("missing");
    return *row.certExpiry < now ? QStringLiteral("expired") : QStringLiteral("valid");
}

// Compares with the start of the local day, so a subscription that ends today is not yet expired
// while one that ended yesterday is. A row without an expiry date is not expired.
bool subExpired(const ImportRow& row, const QDateTime& now) {
    return row.expiry && *row.expiry < QDateTime(now.toLocalTime().date(), QTime(0, 0));
}

// Keeps only known keys with values of the expected type and drops the rest silently, so a bad
// entry means no filter rather than one that hides everything.
Filters filtersFromJson(const QJsonObject& filter) {
    Filters out;
    const auto text = [&](const char* key, std::initializer_list<const char*> options) {
        const QJsonValue v = filter.value(QLatin1String(key));
        // An empty option list accepts every text. Otherwise the match is exact, case included:
        // "active" is kept, "Active" is dropped.
        if (v.isString() && (options.size() == 0 || importOneOf(v.toString(), options))) out.insert(QLatin1String(key), v.toString());
    };
    text("query", {});
    text("status", {"active", "inactive"});
    text("gender", {"M", "F"});
    text("cert", {"valid", "expired", "missing"});
    text("existing", {"only_new", "only_existing", "existing_incomplete"});
    for (const char* key : {"last_seen_within_days", "registered_within_days"}) {
        const QJsonValue v = filter.value(QLatin1String(key));
        // 30 is kept; -1, 2.5 and the text "30" are dropped.
        if (v.isDouble() && v.toDouble() >= 0 && v.toDouble() == std::trunc(v.toDouble()))
            out.insert(QLatin1String(key), json::clampToInt64(v.toDouble()));
    }
    for (const char* key : {"registered_after", "registered_before", "cert_expires_before"}) {
        const QJsonValue v = filter.value(QLatin1String(key));
        // Stored as the original text once it is known to parse; matches parses it again.
        if (isoDate(v)) out.insert(QLatin1String(key), v.toString());
    }
    for (const char* key : {"has_email", "has_phone"}) {
        const QJsonValue v = filter.value(QLatin1String(key));
        // False is a filter too: "has_email" false asks for the rows without an email.
        if (v.isBool()) out.insert(QLatin1String(key), v.toBool());
    }
    return out;
}

// Every filter must hold, and a key not handled here is ignored. queryLower has to be in lower
// case already, because the haystack is and the search is case-sensitive.
bool matches(const ImportRow& row, const QString& queryLower, const Filters& f, const QDateTime& now) {
    if (!queryLower.isEmpty() && !row.haystack.contains(queryLower)) return false;
    for (auto it = f.constBegin(); it != f.constEnd(); ++it) {
        const QString& key = it.key();
        const QVariant& v = it.value();
        if (!v.isValid() || v.isNull()) continue;
        // This query looks in the name only, whereas queryLower also searches email, phone and
        // fiscal code.
        if (key == QLatin1String("query")) {
            const QString q = v.toString().toLower();
            if (!q.isEmpty() && !row.nameLower.contains(q)) return false;
        } else if (key == QLatin1String("status")) {
            // Any status other than "active", an empty one included, counts as inactive.
            const bool active = row.status.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0;
            if ((v.toString() == QLatin1String("active")) != active) return false;
        } else if (key == QLatin1String("gender")) {
            // A prefix test, so "M" finds both "m" and "male". A row without a gender fails either
            // choice.
            if (!row.gender.startsWith(v.toString().toLower())) return false;
        } else if (key == QLatin1String("cert")) {
            if (certState(row, now) != v.toString()) return false;
        } else if (key == QLatin1String("existing")) {
            const QString e = v.toString();
            if (e == QLatin1String("only_new") && row.existing) return false;
            if (e == QLatin1String("only_existing") && !row.existing) return false;
            // Existing clients for whom the import has something to add.
            if (e == QLatin1String("existing_incomplete") && (!row.existing || row.adds.isEmpty())) return false;
        } else if (key == QLatin1String("last_seen_within_days")) {
            // A row without the date fails. With a limit of 30, a visit 30 days and 23 hours ago
            // still passes, because only whole days count.
            if (!row.lastSeen || importWholeDays(*row.lastSeen, now) > v.toLongLong()) return false;
        } else if (key == QLatin1String("registered_within_days")) {
            if (!row.joinDate || importWholeDays(*row.joinDate, now) > v.toLongLong()) return false;
        } else if (key == QLatin1String("registered_after")) {
            const std::optional<QDateTime> d = isoDate(v.toString());
            // The bound itself is included here and in the two date filters below. A row without
            // the date, or a bound that does not parse, fails.
            if (!row.joinDate || !d || *row.joinDate < *d) return false;
        } else if (key == QLatin1String("registered_before")) {
            const std::optional<QDateTime> d = isoDate(v.toString());
            if (!row.joinDate || !d || *row.joinDate > *d) return false;
        } else if (key == QLatin1String("cert_expires_before")) {
            const std::optional<QDateTime> d = isoDate(v.toString());
            if (!row.certExpiry || !d || *row.certExpiry > *d) return false;
        } else if (key == QLatin1String("has_email")) {
            if (row.hasEmail != v.toBool()) return false;
        } else if (key == QLatin1String("has_phone")) {
            if (row.hasPhone != v.toBool()) return false;
        }
    }
    return true;
}

// Trims and lowercases the query as matches needs it, then answers positions in preview.rows in
// their order.
QList<int> visibleRows(const ImportPreview& preview, const QString& query, const Filters& filters, const QDateTime& now) {
    const QString q = query.trimmed().toLower();
    QList<int> out;
    out.reserve(preview.rows.size());
    for (int i = 0; i < preview.rows.size(); ++i)
        if (matches(preview.rows.at(i), q, filters, now)) out.append(i);
    return out;
}

namespace {

// Being selected is not enough: the row is asked again whether it can be chosen, so a position
// left in the set for a row that cannot be is ignored. The callers loop over the rows, so a
// selected position beyond the list is never read.
bool importChosen(const ImportPreview& preview, const QSet<int>& selected, qsizetype position) {
    return selected.contains(int(position)) && preview.rows.at(position).choosable();
}

}  // namespace

// Clients covering {4, 9} and {6} give 4, 6, 9.
QList<int> selectedFileRows(const ImportPreview& preview, const QSet<int>& selected) {
    QList<int> out;
    for (qsizetype i = 0; i < preview.rows.size(); ++i)
        if (importChosen(preview, selected, i)) out.append(preview.rows.at(i).fileRows);
    std::sort(out.begin(), out.end());
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Counts clients, not file rows: one covering two file rows counts once.
int existingSelected(const ImportPreview& preview, const QSet<int>& selected) {
    int n = 0;
    for (qsizetype i = 0; i < preview.rows.size(); ++i)
        if (preview.rows.at(i).existing && importChosen(preview, selected, i)) ++n;
    return n;
}

// Price, match and suggestion stay unset when absent or of the wrong type, which initialChoice
// relies on for price and match. A missing duration becomes one month.
ImportPlanGroup ImportPlanGroup::fromPreview(const QJsonObject& plan, QStringList clients) {
    ImportPlanGroup g;
    g.key = importText(plan.value("key"));
    g.name = importText(plan.value("name"));
    if (plan.value("price").isDouble()) g.price = plan.value("price").toDouble();
    g.durationMonths = importWhole(plan.value("duration_months"), 1);
    if (plan.value("match").isObject()) g.match = plan.value("match").toObject();
    if (plan.value("suggestion").isObject()) g.suggestion = plan.value("suggestion").toObject();
    g.clients = std::move(clients);
    return g;
}

// Groups the chosen clients by plan key, leaving out rows whose key is empty or not among the
// preview's plans. Existing clients take part only when completeExisting is set.
QList<ImportPlanGroup> planGroups(const ImportPreview& preview, const QSet<int>& selected, bool completeExisting) {
    QHash<QString, QJsonObject> plans;
    for (const QJsonObject& p : preview.plans) plans.insert(importText(p.value("key")), p);
    QHash<QString, QStringList> names;
    QStringList order;
    for (qsizetype i = 0; i < preview.rows.size(); ++i) {
        if (!importChosen(preview, selected, i)) continue;
        const ImportRow& r = preview.rows.at(i);
        if (r.existing) {
            if (!completeExisting) continue;
            // These texts are compared with the preview's "adds" entries exactly as they stand.
            // They are data, not labels, and must not be translated.
            const bool touchesPlan = r.adds.contains(QStringLiteral("abbonamento")) ||
                                     r.adds.contains(QStringLiteral("abbonamento più recente")) ||
                                     r.adds.contains(QStringLiteral("piano"));
            // Skips an existing client whose listed additions do not touch a plan. A row with no
            // "adds" key at all says nothing about it and is kept.
            if (r.json.contains(QStringLiteral("adds")) && !touchesPlan) continue;
        }
        if (r.planKey.isEmpty() || !plans.contains(r.planKey)) continue;
        // Must run before the append below, which creates the entry. The separate list records the
        // order of first appearance, which a QHash does not keep.
        if (!names.contains(r.planKey)) order.append(r.planKey);
        names[r.planKey].append(r.displayName);
    }
    QList<ImportPlanGroup> out;
    for (const QString& key : order) {
        QStringList clients = names.value(key);
        // By name in the language's order; the rows without one ("—") last.
        std::stable_sort(clients.begin(), clients.end(), [](const QString& a, const QString& b) {
            const bool aNameless = a == QStringLiteral("—"), bNameless = b == QStringLiteral("—");
            // When exactly one is nameless, a goes first only if b is the nameless one.
            if (aNameless != bNameless) return bNameless;
            return name_order::before(a, b);
        });
        out.append(ImportPlanGroup::fromPreview(plans.value(key), clients));
    }
    // Largest group first; the stable sort keeps groups of equal size in order of first
    // appearance.
    std::stable_sort(out.begin(), out.end(),
                     [](const ImportPlanGroup& a, const ImportPlanGroup& b) { return a.clients.size() > b.clients.size(); });
    return out;
}

// The labels are kept untranslated and translated by durationLabel on each call, so this list,
// built once, does not fix a language.
const QList<QPair<int, QString>>& durations() {
    static const QList<QPair<int, QString>> all{{1, QStringLiteral("Mensile")},        {2, QStringLiteral("Bimestrale")},
                                                {3, QStringLiteral("Trimestrale")},    {4, QStringLiteral("Quadrimestrale")},
                                                {6, QStringLiteral("Semestrale")},     {12, QStringLiteral("Annuale")}};
    return all;
}

// An empty answer means the duration is not in the list, as with 5 months; planLabel and
// initialChoice both test for it.
QString durationLabel(int months) {
    for (const auto& d : durations())
        if (d.first == months) return AppLang::t(d.second);
    return {};
}

// Whole prices show no decimals and others show two with a comma: 50 gives "50", 49.9 gives
// "49,90".
QString fmtPrice(double price) {
    if (!std::isfinite(price)) return QStringLiteral("0");
    // Beyond 2^53 there are no cents to show, and no integer to convert to.
    if (std::fabs(price) >= 9.0e15) return QString::number(price, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(','));
    // The limit above must be tested first, as it keeps the value within the range of qint64.
    if (price == std::trunc(price)) return QString::number(qint64(price));
    return QString::number(price, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Joins the known details after the name with dots. The fallback of 0 months matches no label, so
// a missing duration is left out instead of shown as monthly. Only an explicit false in
// "is_active" adds the not-on-sale note.
QString planLabel(const QJsonObject& plan) {
    QStringList parts;
    const QString duration = durationLabel(importWhole(plan.value("duration_months"), 0));
    if (!duration.isEmpty()) parts << duration;
    if (plan.value("price").isDouble()) parts << number_text::priceOfEuros(plan.value("price").toDouble());
    if (plan.value("is_active").isBool() && !plan.value("is_active").toBool()) parts << AppLang::t(QStringLiteral("non in vendita"));
    const QString name = importText(plan.value("name"));
    return parts.isEmpty() ? name : name + QStringLiteral(" · ") + parts.join(QStringLiteral(" · "));
}

// The starting choice links to the matched plan if there is one, else creates a plan from the
// file's values.
PlanChoice initialChoice(const ImportPlanGroup& group) {
    PlanChoice c;
    c.mode = group.match ? QStringLiteral("existing") : QStringLiteral("create");
    if (group.match) c.existingId = importText(group.match->value("id"));
    c.name = group.name;
    c.price = group.price ? fmtPrice(*group.price) : QString();
    // A duration outside the list falls back to 1: a plan of 5 months starts as monthly.
    c.months = durationLabel(group.durationMonths).isEmpty() ? 1 : group.durationMonths;
    return c;
}

// Stops at the first group with a problem, and the map then holds only the groups before it. A
// caller must therefore look at the error before using the map.
PlanMapResult planMap(const QList<ImportPlanGroup>& groups, const QMap<QString, PlanChoice>& choices) {
    PlanMapResult out;
    for (const ImportPlanGroup& g : groups) {
        // A group without a recorded choice gets its starting one, so untouched groups are mapped
        // as well.
        const PlanChoice c = choices.value(g.key, initialChoice(g));
        if (c.mode == QLatin1String("existing")) {
            // Also catches a match that came without an id, for which initialChoice stores an
            // empty text.
            if (!c.existingId || c.existingId->isEmpty()) {
                out.error = AppLang::tArgs(QStringLiteral("Scegli a quale piano collegare \"{p}\""), {{"p", g.name}});
                return out;
            }
            out.map.insert(g.key, QJsonObject{{"action", "existing"}, {"plan_id", *c.existingId}});
        } else if (c.mode == QLatin1String("create")) {
            const QString name = c.name.trimmed();
            if (name.isEmpty()) {
                out.error = AppLang::tArgs(QStringLiteral("Dai un nome al piano nuovo al posto di \"{p}\""), {{"p", g.name}});
                return out;
            }
            QString priceText = c.price.trimmed();
            // "1.234,50": the dots group thousands when a decimal comma follows.
            if (priceText.contains(QLatin1Char(',')) && priceText.contains(QLatin1Char('.'))) priceText.remove(QLatin1Char('.'));
            // An empty price field is accepted and means zero; a text that cannot be read or a
            // negative amount is refused.
            qint64 cents = 0;
            if (!priceText.isEmpty()) {
                const std::optional<qint64> read = money::centsFromText(priceText);
                if (!read || *read < 0) {
                    out.error = AppLang::tArgs(QStringLiteral("Prezzo non valido per \"{p}\""), {{"p", g.name}});
                    return out;
                }
                cents = *read;
            }
            out.map.insert(g.key, QJsonObject{{"action", "create"},
                                              {"name", name},
                                              {"price", money::eurosFromCents(cents)},
                                              {"duration_months", c.months}});
        }
    }
    return out;
}

// Rethrows the stored exception to recover its type. A null pointer, another exception type or a
// reply without a usable detail all end at the general message.
QString errorText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        // Tested before the response, so a timeout always gets the text that explains a retry.
        if (e.kind() == http::ErrorKind::receiveTimeout || e.kind() == http::ErrorKind::sendTimeout)
            return AppLang::t(QStringLiteral("Il server ci sta mettendo troppo. Riprova tra poco: se l'import era partito, i "
                                             "clienti già creati non vengono duplicati."));
        if (e.response()) {
            // The body may arrive as JSON text rather than as a parsed object. Text that does not
            // parse to an object stays as it is and is not shown to the user.
            QJsonValue body = e.response()->data;
            if (body.isString()) {
                const QJsonDocument doc = QJsonDocument::fromJson(body.toString().toUtf8());
                if (doc.isObject()) body = doc.object();
            }
            // Only a text "detail" is shown; a list or an object there falls through to the
            // general message.
            if (body.isObject() && body.toObject().value("detail").isString()) return body.toObject().value("detail").toString();
        }
    } catch (...) {
    }
    return AppLang::t(QStringLiteral("Importazione non riuscita"));
}

// The line for created clients is always present, even with 0; the others appear only when their
// count is above zero.
QStringList resultLines(const QJsonObject& r) {
    const auto n = [&](const char* key) { return importWhole(r.value(QLatin1String(key)), 0); };
    // "plans_created" and "errors" are lists counted by length, unlike the plain numbers read by
    // n. A missing list counts as 0.
    const auto len = [&](const char* key) { return int(r.value(QLatin1String(key)).toArray().size()); };
    QStringList out;
    out << AppLang::tArgs(QStringLiteral("{n} clienti creati"), {{"n", n("created")}});
    if (n("updated") == 1) out << AppLang::t(QStringLiteral("1 già presente completato"));
    else if (n("updated") > 1) out << AppLang::tArgs(QStringLiteral("{n} già presenti completati"), {{"n", n("updated")}});
    if (n("skipped") > 0) out << AppLang::tArgs(QStringLiteral("{n} saltati (già presenti)"), {{"n", n("skipped")}});
    if (len("plans_created") == 1) out << AppLang::t(QStringLiteral("1 piano nuovo, già nella lista piani"));
    else if (len("plans_created") > 1)
        out << AppLang::tArgs(QStringLiteral("{n} piani nuovi, già nella lista piani"), {{"n", len("plans_created")}});
    if (n("plans_linked") > 0) out << AppLang::tArgs(QStringLiteral("{n} abbonamenti collegati a un piano"), {{"n", n("plans_linked")}});
    if (len("errors") > 0) out << AppLang::tArgs(QStringLiteral("{n} righe con errori"), {{"n", len("errors")}});
    return out;
}

}  // namespace client_import
