#pragma once
// The outcome of importing the sports body's card file: "Import completato"
// (a green leading icon, a close button, at most 440 px wide), the rows read
// ("total_rows" followed by " righe nel file"), four tiles ("Promosse" =
// "updated", "Nuove" = "created", "Saltate" and "Errori" = the number of
// "skipped" and "errors" entries), then the non-empty sections
// ("Tessere promosse → Attiva", "Nuove tessere create", "Righe saltate",
// "Errori") and "Chiudi". Absent numbers count 0, absent lists as empty,
// list entries that are not maps are left out. It only reads the reply.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

// One promoted or new card as a row shows it.
struct TesseramentoOutcome {
    QString name;    // "member_name", or "—"
    QString number;  // "tessera_number", or "—"
    QString detail;  // "Scade … ·  match: …", "Scade …", "match: …" or empty
};
// One skipped or failed row: "#" + "row" ("#?" without one) and "detail", else "reason".
struct TesseramentoIssue {
    QString row;
    QString text;
};

struct TesseramentoImportSummary {
    int totalRows = 0;
    int updated = 0;
    int created = 0;
    int skipped = 0;
    int errors = 0;
    QList<TesseramentoOutcome> updatedClients;
    QList<TesseramentoOutcome> createdClients;
    QList<TesseramentoIssue> skippedRows;
    QList<TesseramentoIssue> errorRows;
    // The titles of the sections shown, in order.
    QStringList sectionTitles() const;

    static TesseramentoImportSummary of(const QJsonObject& reply);
};

// "fiscal_code" → "Codice Fiscale", "email" → "Email", "name_dob" → "Nome + Data Nascita", else unchanged.
QString tesseramentoMatchLabel(const QString& matchBy);
TesseramentoOutcome tesseramentoOutcome(const QJsonObject& row);
TesseramentoIssue tesseramentoIssue(const QJsonObject& row);

// The dialog (named "tesseramentoImportResult"): its frame, content and
// "Chiudi", which runs onClose, as is the close button of its title bar.
QWidget* TesseramentoImportResultDialog(const QJsonObject& reply, std::function<void()> onClose);
// Shows it as a dialog (a tap outside closes it) and completes when it is closed.
QCoro::Task<void> showTesseramentoImportResult(QWidget* context, QJsonObject reply);
