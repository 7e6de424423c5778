#pragma once
// The fiscal receipt of a payment as its receipt shows it: a green box
// "SCONTRINO FISCALE" with the number, the day it was issued and the state
// of its transmission to the revenue agency (AdE), and the small status
// pills shared by the payment lists.
//
//   column->addWidget(new FiscalReceiptBlock(number, date, fiscalStatus, adeStatus));

#include <QColor>
#include <QString>
#include <QWidget>

namespace fiscal_receipt {

struct PillLook {
    QString text;  // empty: nothing is shown
    QColor color;
};
// "submitted" "AdE OK" (green), "queued" "AdE IN CODA" (amber), "failed"
// "AdE ERRORE" (red), any other status in capitals in grey.
PillLook adeStatusLook(const QString& status);
// A transaction's fiscal receipt state: "ok" "SC. " + number (or "SCONTRINO
// OK"), "failed" "SC. MANCANTE", "voided" "SC. ANNULLATO", "pending" "SC. IN
// CODA", "pending_local" "DA STAMPARE"; any other state nothing.
PillLook fiscalChipLook(const QString& status, const QString& number);
// An ISO 8601 time as "5 mar 2026 alle 09:07": with "Z" or an offset the
// time in UTC, without one the time as written, never the machine's zone;
// the text unchanged when it does not parse.
QString formatFiscalDate(const QString& text);
// "Emesso il " and formatFiscalDate of the time.
QString issuedLine(const QString& date);
// A small rounded pill: bold 9 pt text in the colour on its 12 % tint.
QWidget* statusPill(const PillLook& look, QWidget* parent = nullptr);

}  // namespace fiscal_receipt

class AdeStatusPill : public QWidget {
    Q_OBJECT
public:
    explicit AdeStatusPill(const QString& status, QWidget* parent = nullptr);
};

// Nothing at all (hidden) when the trimmed number is empty.
class FiscalReceiptBlock : public QWidget {
    Q_OBJECT
public:
    FiscalReceiptBlock(const QString& number, const QString& date, const QString& fiscalStatus, const QString& adeStatus,
                       QWidget* parent = nullptr);
};
