#pragma once
// The outcome of importing a sports body's reply file: "Import completato",
// the rows read ("total_rows" followed by " righe nel file"), four counters
// ("Promosse" = "updated", "Nuove" = "created", "Saltate" and "Errori" = the
// number of "skipped" and "errors" entries), then the non-empty lists
// ("Tessere promosse → Attiva", "Nuove tessere create", "Righe saltate",
// "Errori") and "Chiudi". Absent numbers count 0, absent lists as empty.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

struct TesseramentoImportSummary {
    int totalRows = 0;
    int updated = 0;
    int created = 0;
    int skipped = 0;
    int errors = 0;
    struct Section {
        QString title;
        QStringList lines;
    };
    QList<Section> sections;  // only the non-empty ones, in order

    static TesseramentoImportSummary of(const QJsonObject& reply);
};

// One member line: "member_name", then " · " with "tessera_number" and
// "Scade " + "expiry_date" when present and "via " the match ("codice
// fiscale", "email", "nome e data di nascita").
QString tesseramentoMemberLine(const QJsonObject& row);
// One issue line: "Riga " + "row" + ": " + "detail" (or "reason").
QString tesseramentoIssueLine(const QJsonObject& row);

// The dialog's view (named "tesseramentoImportResult"); a tap on "Chiudi" runs onClose.
QWidget* TesseramentoImportResultDialog(const QJsonObject& reply, std::function<void()> onClose);
// Shows it as a dialog and completes when it is closed.
QCoro::Task<void> showTesseramentoImportResult(QWidget* context, QJsonObject reply);
