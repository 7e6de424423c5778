#pragma once
// The fake backend's spreadsheet client import: the preview of an uploaded
// CSV or XLSX (read by fake_spreadsheet) with Italian or English headers,
// the rows of one person merged (same tax code, else same e-mail, else same
// name), "existing" and "adds" against the gym's members, the file's plans
// matched ("match") or likened ("suggestion") to the gym's; the import of
// the chosen rows; and the AI filter, which turns a few Italian phrases into
// the picker's filter map. Also the sample lists for trying it by hand.

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace fake {

struct ImportMember {
    QString name;  // "Nome Cognome"
    QString email;
    QString fiscalCode;
};
struct ImportPlan {
    QString id;
    QString name;
    int months = 1;
    double price = 0;
    bool active = true;
};

// One person of the file after merging.
struct ImportPerson {
    QList<int> rows;  // file rows (the header is row 1)
    QString firstName, lastName, email, phone, fiscalCode, gender, status, planName, expiry, cert, lastSeen, joined;
    QString planKey;
    double planPrice = 0;
    int planMonths = 1;
};

struct ImportFile {
    QList<ImportPerson> people;
    QStringList fieldsMapped;
};

// Reads the table (first row: headers); an empty list when no name column is found.
ImportFile readImportTable(const QList<QStringList>& table);
QJsonObject importPreview(const ImportFile& file, const QList<ImportMember>& members, const QList<ImportPlan>& plans);
// The filter map for a sentence (empty when none of the phrases is in it).
QJsonObject importAiFilter(const QString& sentence, const QDate& today);

// The sample lists: 120 people (some already members of the demo gym, plans
// matched, similar and new), a ";" CSV with accents and an XLSX.
QList<QStringList> importSampleTable(const QList<ImportMember>& members, const QDate& today);
QByteArray importSampleCsv(const QList<QStringList>& table);
bool writeImportSampleXlsx(const QList<QStringList>& table, const QString& path);

}  // namespace fake
