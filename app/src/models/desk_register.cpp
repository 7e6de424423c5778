/*
 * Prepares member records as register rows, searches and updates those rows, and works out the
 * table's column widths. rowsOf reads each record once through desk_member, and filtered then
 * compares only the values stored in the rows. Check-in frames are matched to rows by rowOfCheckin
 * and checkinNamesListed, while checkedInIds collects ids that markCheckedIn applies to the rows.
 * ColumnWeights stands apart from the rows: it holds relative weights that become pixels only when
 * a table width is given.
 */
#include "models/desk_register.h"

#include "core/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace desk_register {

Row rowOf(const QJsonObject& record) {
    Row r;
    r.record = record;
    r.id = desk_member::actionId(record);
    r.name = desk_member::nameOrUsername(record, QStringLiteral("?"));
    r.email = json::textOf(record.value(QLatin1StringView("email")));
    r.photo = desk_member::photo(record);
    r.group = desk_member::group(record);
    r.badge = desk_member::subscriptionBadge(record);
    r.cert = desk_member::certTableText(record);
    r.certState = desk_member::certState(record);
    r.checkedIn = desk_member::checkedInToday(record);
    // The search texts come from the raw fields, not from r.name, which may hold the username or
    // "?". A member without a name is therefore not found by typing "?".
    r.nameKey = json::textOf(record.value(QLatin1StringView("name"))).toLower();
    r.usernameKey = json::textOf(record.value(QLatin1StringView("username"))).toLower();
    r.emailKey = r.email.toLower();
    return r;
}

QList<Row> rowsOf(const QList<QJsonObject>& records) {
    QList<Row> rows;
    rows.reserve(records.size());
    for (const QJsonObject& r : records) rows.append(rowOf(r));
    return rows;
}

// The first non-empty key decides alone, from ids to username to names, and a failed match does
// not move on to the next key. With "user_id" 7 and "name" "Anna", a list without id 7 gives none
// even if it has one Anna.
std::optional<int> rowOfCheckin(const QList<Row>& rows, const QJsonObject& frame) {
    // The scan goes on after the first hit because a second hit must turn the result into none.
    const auto only = [&rows](const auto& matches) -> std::optional<int> {
        std::optional<int> found;
        for (int i = 0; i < rows.size(); ++i) {
            if (!matches(rows[i])) continue;
            if (found) return std::nullopt;  // two members: not this one's to guess
            found = i;
        }
        return found;
    };
    for (const char* key : {"user_id", "client_id", "member_id"}) {
        const QString id = json::textOf(frame.value(QLatin1StringView(key))).trimmed();
        if (!id.isEmpty()) return only([&id](const Row& r) { return r.id == id; });
    }
    const QString username = json::textOf(frame.value(QLatin1StringView("username"))).trimmed().toLower();
    if (!username.isEmpty()) return only([&username](const Row& r) { return r.usernameKey == username; });
    for (const char* key : {"name", "client_name", "member_name"}) {
        const QString name = json::textOf(frame.value(QLatin1StringView(key))).trimmed().toLower();
        if (!name.isEmpty()) return only([&name](const Row& r) { return r.nameKey == name; });
    }
    return std::nullopt;
}

// Walks the keys in the same order as rowOfCheckin and must stay in step with it. Two rows named
// "anna" give true here but none there, which lets a caller tell an ambiguous name from an
// unlisted person.
bool checkinNamesListed(const QList<Row>& rows, const QJsonObject& frame) {
    const auto any = [&rows](const auto& matches) {
        for (const Row& r : rows)
            if (matches(r)) return true;
        return false;
    };
    for (const char* key : {"user_id", "client_id", "member_id"}) {
        const QString id = json::textOf(frame.value(QLatin1StringView(key))).trimmed();
        if (!id.isEmpty()) return any([&id](const Row& r) { return r.id == id; });
    }
    const QString username = json::textOf(frame.value(QLatin1StringView("username"))).trimmed().toLower();
    if (!username.isEmpty()) return any([&username](const Row& r) { return r.usernameKey == username; });
    for (const char* key : {"name", "client_name", "member_name"}) {
        const QString name = json::textOf(frame.value(QLatin1StringView(key))).trimmed().toLower();
        if (!name.isEmpty()) return any([&name](const Row& r) { return r.nameKey == name; });
    }
    return false;
}

void markCheckedIn(QList<Row>& rows, const QSet<QString>& ids) {
    // Leaving early also spares the list a detach, since the non-const loop below would copy a
    // shared QList.
    if (ids.isEmpty()) return;
    for (Row& row : rows) {
        if (row.checkedIn || !ids.contains(row.id)) continue;
        // The flag and the record change together, so desk_member::checkedInToday on the record
        // keeps agreeing with the row.
        row.checkedIn = true;
        row.record.insert(QStringLiteral("checked_in_today"), true);
    }
}

QSet<QString> checkedInIds(const QJsonObject& checkinsToday) {
    QSet<QString> ids;
    for (const QJsonValue& v : checkinsToday.value(QLatin1StringView("recent")).toArray()) {
        const QString id = json::textOf(v.toObject().value(QLatin1StringView("member_id"))).trimmed();
        // Blank ids are dropped because a row without an id has an empty one, and would otherwise
        // be marked as checked in.
        if (!id.isEmpty()) ids.insert(id);
    }
    return ids;
}

// The caller must pass lowerQuery already lower-cased and decide searching itself, as filtered
// does once for the whole list. A filter key outside the six rejects nobody.
bool passes(const Row& row, const std::optional<QString>& filter, const QString& lowerQuery, bool searching) {
    if (filter) {
        const QString& k = *filter;
        using G = desk_member::SubscriptionGroup;
        if (k == QLatin1String("active") && row.group != G::active) return false;
        if (k == QLatin1String("lapsed") && row.group != G::lapsed) return false;
        if (k == QLatin1String("cash") && row.group != G::none) return false;
        if (k == QLatin1String("cert_expiring") && row.certState != QLatin1String("expiring")) return false;
        if (k == QLatin1String("cert_expired") && row.certState != QLatin1String("expired")) return false;
        if (k == QLatin1String("cert_pending") && row.certState != QLatin1String("pending")) return false;
    }
    if (!searching) return true;
    return row.nameKey.contains(lowerQuery) || row.usernameKey.contains(lowerQuery) || row.emailKey.contains(lowerQuery);
}

// The results are positions in rows, so they hold only as long as that list keeps its order and
// length. Queries under two characters, spaces included, skip the search but still apply the
// filter.
QList<int> filtered(const QList<Row>& rows, const std::optional<QString>& filter, const QString& query) {
    const bool searching = query.size() >= 2;
    const QString lower = query.toLower();
    QList<int> out;
    out.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        if (passes(rows[i], filter, lower, searching)) out.append(i);
    return out;
}

ColumnWeights ColumnWeights::fromStored(const std::optional<QString>& stored) {
    ColumnWeights w;
    if (!stored) return w;
    const std::optional<QJsonValue> parsed = json::parse(stored->toUtf8());
    if (!parsed || !parsed->isArray() || parsed->toArray().size() != 4) return w;
    std::array<double, 4> values{};
    const QJsonArray list = parsed->toArray();
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // The entries must be JSON strings, as stored() writes them: a bare number gives an empty
        // text here, which fails to parse and brings back the defaults.
        const double v = list.at(i).toString().toDouble(&ok);
        if (!ok || !std::isfinite(v) || v <= 0) return ColumnWeights();
        values[size_t(i)] = v;
    }
    // The weights are replaced only after all four entries have passed, so a half-read list is not
    // used.
    w.m_w = values;
    return w;
}

QString ColumnWeights::stored() const {
    QJsonArray list;
    // Four decimals round the weights, so a reloaded layout can differ very slightly from the one
    // that was saved. The default 4 is written as "4.0000".
    for (double v : m_w) list.append(QString::number(v, 'f', 4));
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Weights are relative, so only their ratio matters. With the defaults 4, 5, 2, 3 and a table of
// 832 px, 700 px remain after the fixed 132, and the columns get 200, 250, 100 and 150 px.
std::array<double, 4> ColumnWeights::widths(double tableWidth) const {
    const double available = tableWidth - kFixedPx;
    std::array<double, 4> out{};
    if (available <= 0) return out;
    const double total = sum();
    for (size_t i = 0; i < 4; ++i) out[i] = available * m_w[i] / total;
    return out;
}

bool ColumnWeights::resize(int column, double dx, double tableWidth) {
    const double available = tableWidth - kFixedPx;
    // Column 3 is refused because it has no right-hand neighbour to trade width with, and a table
    // without free width would make the divisions below meaningless.
    if (available <= 0 || column < 0 || column > 2) return false;
    const double total = sum();
    // Pixels are converted to weight units. At 832 px with the defaults, moving the border after
    // column 1 by 30 px gives 30 / 700 * 14 = 0.6, and the 70 px minimum is 1.4. The weights 5 and
    // 2 become 5.6 and 1.4, so the right column ends at exactly 70 px and the move is accepted.
    const double delta = dx / available * total;
    const double minimum = kMinColumnPx / available * total;
    const double a = m_w[size_t(column)] + delta;
    const double b = m_w[size_t(column) + 1] - delta;
    // A small tolerance keeps "exactly 70 px" allowed despite rounding.
    if (a < minimum - 1e-9 || b < minimum - 1e-9) return false;
    // What one column gains the other loses, so the sum stays the same and the two other columns
    // keep their widths.
    m_w[size_t(column)] = a;
    m_w[size_t(column) + 1] = b;
    return true;
}

}  // namespace desk_register
