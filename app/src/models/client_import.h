#pragma once
// The spreadsheet client import without widgets: the backend's preview read
// once (people, the columns it found, the file's plans and the gym's), the
// row picker's search and filters (chips and the AI filter's map), the
// chosen people's file rows, the plan groups of the plans step, the plans
// step's choices turned into the plan map, and the result lines.
//
// The row test runs on every keystroke over all rows: each row's searchable
// text and dates are read once when the preview is read.

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <optional>

namespace client_import {

// Why a person of the preview cannot be chosen: a file row number that is
// missing or not a whole number from 1 up, or one another person claims too.
enum class RowFault { none, unreadable, repeated };

struct ImportRow {
    QJsonObject json;
    int row = 0;           // 0 when unreadable
    QList<int> fileRows;   // "rows", else {row}; only the readable numbers
    RowFault rowFault = RowFault::none;
    bool choosable() const { return rowFault == RowFault::none; }
    QString displayName;   // "—" when missing
    QString haystack;      // name, e-mail, phone and tax code, lower case
    QString nameLower;
    QString status;
    QString gender;
    bool existing = false;
    QStringList adds;
    QString planKey;
    QString planName;
    std::optional<QDateTime> expiry;
    std::optional<QDateTime> certExpiry;
    std::optional<QDateTime> lastSeen;
    std::optional<QDateTime> joinDate;
    bool hasEmail = false;
    bool hasPhone = false;
};

struct ImportPreview {
    QList<ImportRow> rows;
    bool fileHasCert = false;
    bool fileHasPlan = false;
    bool fileHasLastSeen = false;
    bool fileHasStatus = false;
    QList<QJsonObject> plans;
    QList<QJsonObject> existingPlans;
    int existingCount = 0;

    static ImportPreview fromJson(const QJsonObject& preview);
};

// An ISO 8601 date or date-time; none when absent or unreadable.
std::optional<QDateTime> isoDate(const QJsonValue& value);
// "valid", "expired" or "missing".
QString certState(const ImportRow& row, const QDateTime& now);
// The subscription ended before today's midnight.
bool subExpired(const ImportRow& row, const QDateTime& now);

// The filters in force: only the keys and value types the picker knows
// (a value of another type is dropped, never a crash nor an empty list).
using Filters = QMap<QString, QVariant>;
Filters filtersFromJson(const QJsonObject& filter);

// The row passes the search and every filter.
bool matches(const ImportRow& row, const QString& queryLower, const Filters& filters, const QDateTime& now);
// The indexes of the rows shown, in file order.
QList<int> visibleRows(const ImportPreview& preview, const QString& query, const Filters& filters, const QDateTime& now);

// A choice is a set of positions in preview.rows (never file row numbers:
// two people may claim one). Positions of rows that are not choosable count
// for nothing.
// Every file row of the chosen people, ascending.
QList<int> selectedFileRows(const ImportPreview& preview, const QSet<int>& selected);
int existingSelected(const ImportPreview& preview, const QSet<int>& selected);

struct ImportPlanGroup {
    QString key;
    QString name;
    std::optional<double> price;
    int durationMonths = 1;
    std::optional<QJsonObject> match;
    std::optional<QJsonObject> suggestion;
    QStringList clients;

    static ImportPlanGroup fromPreview(const QJsonObject& plan, QStringList clients);
};
// The groups of the chosen people's plans, most clients first.
QList<ImportPlanGroup> planGroups(const ImportPreview& preview, const QSet<int>& selected, bool completeExisting);

// Months and labels of the plans step ("Mensile" … "Annuale").
const QList<QPair<int, QString>>& durations();
QString durationLabel(int months);  // empty for another duration
// 50 → "50", 49.9 → "49,90".
QString fmtPrice(double price);
// "Mensile · € 49,90 · non in vendita".
QString planLabel(const QJsonObject& plan);

struct PlanChoice {
    QString mode;  // "create", "existing", "none"
    std::optional<QString> existingId;
    QString name;
    QString price;
    int months = 1;
};
// The choices the step starts with for a group.
PlanChoice initialChoice(const ImportPlanGroup& group);
// The plan map of the choices, or the error text of the first group that
// cannot be sent (no plan chosen, no name, a price that does not read).
struct PlanMapResult {
    QJsonObject map;
    std::optional<QString> error;
};
PlanMapResult planMap(const QList<ImportPlanGroup>& groups, const QMap<QString, PlanChoice>& choices);

// The toast text of a failed import request.
QString errorText(std::exception_ptr error);
// The result sheet's lines, translated.
QStringList resultLines(const QJsonObject& response);

}  // namespace client_import
