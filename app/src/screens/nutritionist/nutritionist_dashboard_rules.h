#pragma once
// The rules of the nutritionist's client page as plain functions: the client
// list after filter and search, its counts, a client's second line and
// picture address, the record's measurements and overview tiles, the
// numbers typed in the record's inputs and the weekly plan's days.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace nutri_dash {

// Wider than 1024 logical px: the list beside the record.
inline bool wideFor(int logicalWidth) { return logicalWidth > 1024; }
// The client list's width beside the record: 380 px, 340 px in windows
// narrower than 1100 px (the record keeps room for its planner there).
inline int panelWidthFor(int logicalWidth) { return logicalWidth < 1100 ? 340 : 380; }

enum class ClientStatus { active, atRisk, neutral };
// "Active" and "At Risk" exactly; any other value (also "active") is neutral.
ClientStatus statusOf(const QJsonValue& status);

// The bundle's "clients" entries that are maps, in the backend's order.
QList<QJsonObject> clientsOf(const QJsonObject& bundle);

// The filter keys: "active", "at_risk", "diets", "no_diet" (none: all).
QString filterLabel(const QString& key);
// The entries kept by the filter, then by the lower-cased name containing
// `query` (not trimmed; empty keeps all).
QList<QJsonObject> filteredClients(const QJsonObject& bundle, const std::optional<QString>& filter, const QString& query);

// The counts line: the list's length and the bundle's "active_clients" and
// "at_risk_clients" (0 when missing).
struct ClientCounts {
    int total = 0;
    int active = 0;
    int atRisk = 0;
};
ClientCounts countsOf(const QJsonObject& bundle);
// The filter menu's counts, from the whole list.
struct FilterCounts {
    int all = 0;
    int active = 0;
    int atRisk = 0;
    int diets = 0;
    int noDiet = 0;
};
FilterCounts filterCountsOf(const QJsonObject& bundle);

// A value as the backend gave it: whole numbers without decimals, other
// numbers in their shortest form, texts as they are; none for null or missing.
std::optional<QString> shownValue(const QJsonValue& value);
// The same for a person to read: a measure's decimals with the language's
// separator ("70,5"); shownValue keeps the point the typed fields use.
std::optional<QString> shownFigure(const QJsonValue& value);
// "Nessuna dieta" or "Dieta · 1800 kcal", then " · 72 kg" with a weight.
QString clientMeta(const QJsonObject& client);
// The picture to load for a "profile_picture": none when missing or empty,
// the text when it starts with "http", else the base URL and the path joined
// by exactly one "/".
std::optional<QString> picUrl(const QJsonValue& value, const QString& baseUrl);
std::optional<QString> picUrl(const QJsonValue& value);
// The record header's line: "72.5 kg · 24.5% massa grassa", or
// "Nessuna misura registrata".
QString measurementsLine(const QJsonObject& record);

// One tile of the record's overview.
struct MetricTile {
    QString label;
    QString value;  // "—" when missing
    QString unit;   // may be empty
};
// Two rows, and a third (BMI, BMR, TDEE) when one of them is present.
QList<QList<MetricTile>> overviewRows(const QJsonObject& record);

// A number typed in the record: a dot as decimal separator, spaces around
// allowed; anything else (a comma, letters, empty) is none.
std::optional<double> typedNumber(const QString& text);
// The text an input is filled with from a record value ("" when missing).
QString inputText(const QJsonValue& value);

// The body of a body composition measurement, or the message that stops it
// ("Il peso è obbligatorio" for a missing or not positive weight). The three
// optional measures are left out when they do not read.
struct BodyCompositionInput {
    QString weight, bodyFatPct, fatMass, leanMass;
};
struct BodyCompositionValues {
    double weight = 0;
    std::optional<double> bodyFatPct, fatMass, leanMass;
};
std::optional<BodyCompositionValues> bodyCompositionOf(const BodyCompositionInput& input);

// The weekly plan reply's "plan" as day number → rows (maps). Fails (none)
// when a day key is not a whole number.
std::optional<QMap<int, QList<QJsonObject>>> planDays(const QJsonObject& reply);

}  // namespace nutri_dash
