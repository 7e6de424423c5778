/*
 * Turns the backend's JSON and the text typed by the nutritionist into the values the client page
 * shows, without keeping state. The list functions start from clientsOf, so filter and menu counts
 * work on the same entries, while the texts go through shownValue or shownFigure, which decide how
 * a number reads. Missing or mistyped values mostly become an empty optional, a zero or a neutral
 * status, and the caller puts a dash or a fallback text in their place. A weekly plan with an
 * unreadable day key is refused as a whole.
 */
#include "screens/nutritionist/nutritionist_dashboard_rules.h"
#include "utils/number_text.h"

#include "config/api_config.h"
#include "core/json.h"

#include <QJsonArray>
#include <QLocale>

#include <cmath>

namespace nutri_dash {

// A value that is not text becomes an empty string and so ends as neutral.
ClientStatus statusOf(const QJsonValue& status) {
    const QString s = status.isString() ? status.toString() : QString();
    if (s == QLatin1String("Active")) return ClientStatus::active;
    if (s == QLatin1String("At Risk")) return ClientStatus::atRisk;
    return ClientStatus::neutral;
}

// A missing "clients", or one that is not an array, reads as an empty list.
QList<QJsonObject> clientsOf(const QJsonObject& bundle) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : bundle.value(QLatin1String("clients")).toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

namespace {

// A diet is present when the key is, whatever its value (0 included).
bool nutriHasDiet(const QJsonObject& client) {
    // Null counts as no diet, like a missing key, while 0 is a target and counts as one.
    const QJsonValue v = client.value(QLatin1String("calories_target"));
    return !v.isUndefined() && !v.isNull();
}

// An unknown key keeps the client, so a mistaken filter shows the whole list rather than an empty
// one.
bool nutriKeptBy(const QJsonObject& client, const QString& filter) {
    if (filter == QLatin1String("active")) return statusOf(client.value(QLatin1String("status"))) == ClientStatus::active;
    if (filter == QLatin1String("at_risk")) return statusOf(client.value(QLatin1String("status"))) == ClientStatus::atRisk;
    if (filter == QLatin1String("diets")) return nutriHasDiet(client);
    if (filter == QLatin1String("no_diet")) return !nutriHasDiet(client);
    return true;
}

// Rounds to the nearest whole number, 2.6 to 3, and brings it into int range; anything but a
// number gives 0.
int nutriWhole(const QJsonValue& v) { return v.isDouble() ? json::clampToInt(std::round(v.toDouble())) : 0; }

}  // namespace

QString filterLabel(const QString& key) {
    if (key == QLatin1String("active")) return QStringLiteral("Attivi");
    if (key == QLatin1String("at_risk")) return QStringLiteral("A rischio");
    if (key == QLatin1String("diets")) return QStringLiteral("Con dieta");
    if (key == QLatin1String("no_diet")) return QStringLiteral("Senza dieta");
    return QStringLiteral("Filtri");
}

// The query must arrive lower-cased, since the name alone is lowered here: "An" would not find
// "Anna", "an" does.
QList<QJsonObject> filteredClients(const QJsonObject& bundle, const std::optional<QString>& filter, const QString& query) {
    QList<QJsonObject> out;
    for (const QJsonObject& c : clientsOf(bundle)) {
        if (filter && !nutriKeptBy(c, *filter)) continue;
        if (!query.isEmpty() && !c.value(QLatin1String("name")).toString().toLower().contains(query)) continue;
        out.append(c);
    }
    return out;
}

ClientCounts countsOf(const QJsonObject& bundle) {
    // The total is counted here, while the other two are the backend's own figures; they are not
    // recounted from the statuses as in filterCountsOf.
    return {int(clientsOf(bundle).size()), nutriWhole(bundle.value(QLatin1String("active_clients"))),
            nutriWhole(bundle.value(QLatin1String("at_risk_clients")))};
}

FilterCounts filterCountsOf(const QJsonObject& bundle) {
    FilterCounts n;
    for (const QJsonObject& c : clientsOf(bundle)) {
        ++n.all;
        // A neutral client adds to the total but to neither status, so active and at risk need not
        // add up to all.
        const ClientStatus s = statusOf(c.value(QLatin1String("status")));
        if (s == ClientStatus::active) ++n.active;
        if (s == ClientStatus::atRisk) ++n.atRisk;
        if (nutriHasDiet(c)) ++n.diets;
    }
    n.noDiet = n.all - n.diets;
    return n;
}

std::optional<QString> shownValue(const QJsonValue& value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        // 72.0 gives "72" and 72.5 goes on to the next line. The bound keeps the cast inside
        // qint64; from 1e15 on the number is written with up to 15 significant digits.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    if (value.isString()) return value.toString();
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Arrays, objects, null and missing values have no text.
    return std::nullopt;
}

std::optional<QString> shownFigure(const QJsonValue& value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Handles just the numbers with decimals, cut to at most two; whole numbers, texts and
        // very large values take the path of shownValue.
        if (std::isfinite(d) && d != std::floor(d) && std::abs(d) < 1e15) return number_text::trimmed(d, 2);
    }
    return shownValue(value);
}

QString clientMeta(const QJsonObject& client) {
    QString out = nutriHasDiet(client)
                      ? QStringLiteral("Dieta · ") + shownValue(client.value(QLatin1String("calories_target"))).value_or(QString()) +
                            QStringLiteral(" kcal")
                      : QStringLiteral("Nessuna dieta");
    if (const auto w = shownFigure(client.value(QLatin1String("weight")))) out += QStringLiteral(" · ") + *w + QStringLiteral(" kg");
    return out;
}

std::optional<QString> picUrl(const QJsonValue& value, const QString& baseUrl) {
    const QString text = value.isString() ? value.toString() : QString();
    if (text.isEmpty()) return std::nullopt;
    if (text.startsWith(QLatin1String("http"))) return text;
    // Slashes are stripped from the end of the base and the start of the path: "base//" and
    // "/a.png" become "base/a.png".
    QString base = baseUrl;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QString path = text;
    while (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
    return base + QLatin1Char('/') + path;
}

std::optional<QString> picUrl(const QJsonValue& value) { return picUrl(value, ApiConfig::baseUrl()); }

QString measurementsLine(const QJsonObject& record) {
    QStringList parts;
    if (const auto w = shownFigure(record.value(QLatin1String("weight")))) parts << *w + QStringLiteral(" kg");
    if (const auto f = shownFigure(record.value(QLatin1String("body_fat_pct")))) parts << *f + QStringLiteral("% massa grassa");
    return parts.isEmpty() ? QStringLiteral("Nessuna misura registrata") : parts.join(QStringLiteral(" · "));
}

QList<QList<MetricTile>> overviewRows(const QJsonObject& record) {
    // A missing measure still gets its tile, with a dash as value, so the rows keep their shape.
    const auto tile = [&](const char* label, const char* key, const char* unit) {
        return MetricTile{QString::fromUtf8(label), shownFigure(record.value(QLatin1String(key))).value_or(QStringLiteral("—")),
                          QString::fromUtf8(unit)};
    };
    QList<QList<MetricTile>> rows{
        {tile("Peso", "weight", "kg"), tile("Massa Grassa", "body_fat_pct", "%")},
        {tile("Massa Magra", "lean_mass", "kg"), tile("Massa Grassa", "fat_mass", "kg")},
    };
    // One of the three is enough for the row: with a BMI alone, BMR and TDEE appear as dashes.
    const auto present = [&](const char* key) { return shownValue(record.value(QLatin1String(key))).has_value(); };
    if (present("bmi") || present("bmr") || present("tdee"))
        rows.append({tile("BMI", "bmi", ""), tile("BMR", "bmr", "kcal"), tile("TDEE", "tdee", "kcal")});
    return rows;
}

std::optional<double> typedNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (const QChar ch : t)
        if (!(ch.isDigit() || ch == QLatin1Char('.') || ch == QLatin1Char('-') || ch == QLatin1Char('+'))) return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

QString inputText(const QJsonValue& value) { return shownValue(value).value_or(QString()); }

std::optional<BodyCompositionValues> bodyCompositionOf(const BodyCompositionInput& input) {
    const std::optional<double> weight = typedNumber(input.weight);
    // The weight alone can stop the measurement; an optional measure that does not read becomes
    // none.
    if (!weight || *weight <= 0) return std::nullopt;
    return BodyCompositionValues{*weight, typedNumber(input.bodyFatPct), typedNumber(input.fatMass), typedNumber(input.leanMass)};
}

std::optional<QMap<int, QList<QJsonObject>>> planDays(const QJsonObject& reply) {
    QMap<int, QList<QJsonObject>> out;
    // A missing "plan" gives an empty map, which is a valid week without rows and not a failure.
    const QJsonObject plan = reply.value(QLatin1String("plan")).toObject();
    for (auto it = plan.begin(); it != plan.end(); ++it) {
        bool ok = false;
        const int day = it.key().toInt(&ok, 10);
        // One bad key, such as "monday", refuses the whole plan, so no day is dropped unnoticed.
        if (!ok) return std::nullopt;
        QList<QJsonObject> rows;
        // A day whose value is not an array stays in the map with no rows.
        for (const QJsonValue& r : it.value().toArray())
            if (r.isObject()) rows.append(r.toObject());
        out.insert(day, rows);
    }
    return out;
}

}  // namespace nutri_dash
