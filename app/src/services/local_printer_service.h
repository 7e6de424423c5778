#pragma once
// Printing one payment's fiscal receipt on the gym's fiscal printer on the
// local network, then confirming the printed number to the backend
// (POST "/api/owner/payments/<id>/fiscal-confirm"):
//
//   LocalPrinterService printer(owner);
//   LocalPrintResult r = co_await printer.printAndConfirm({id, row, ip, model});
//
// The driver of the printer model (services/rt_printer_drivers) prints.
// Guarantees on top of the drivers:
// - Before any print the payment's fiscal status is read again from the
//   backend (its row of the payment book, GET /api/owner/payouts): a
//   payment no longer "pending_local"
//   (printed by another desk, or by this one a moment ago) is not printed.
// - Only the printer's own number is ever confirmed. Whatever the printer
//   left unclear is kept on this computer (UnconfirmedFiscalReceipts) and
//   never printed again by itself: a receipt printed without a number
//   ("stampato, numero non letto") and a print whose answer was lost or
//   unreadable after the request went out ("esito sconosciuto") wait for the
//   clerk's choice (`verify`, `confirmTypedNumber`, `reprintNotPrinted`).
// - A receipt printed but not confirmed (the backend refused or was away)
//   is kept too; every later call for that payment re-sends only the
//   confirmation, so the paper is never printed twice. A confirmation the
//   backend refuses for good (403/404, 409 already confirmed) drops the
//   entry with a log line.
// - One print at a time per printer (model and address), in the order the
//   calls came: a second payment waits for the first one's answer.
// - One print of a payment at a time across the gym's computers: before the
//   paper goes, the print is claimed where the other desks see it
//   (services/fiscal_desk_claims). A press while another desk (or this one)
//   prints that payment waits for its outcome and tells it, printing
//   nothing; without the shared channel only the gym's printing desk
//   prints. Without claims (none set, none active) the service prints as a
//   single computer would.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class FiscalDeskClaims;
class OwnerService;

// What this computer knows of one payment's receipt.
enum class LocalReceiptState {
    confirmed,           // printed and confirmed with the printer's number
    notPrinted,          // nothing printed ("non stampato"): another try may print
    printedUnconfirmed,  // printed with a number, the backend not told yet
    printedNoNumber,     // printed, the printer gave no number ("stampato, numero non letto")
    unknown,             // sent, the answer lost ("esito sconosciuto")
    alreadyIssued,       // the backend says the payment waits for no receipt (nothing printed)
    conflict,            // the backend has another receipt for the payment (409)
};

struct LocalPrintResult {
    bool ok = false;  // printed and confirmed
    QString receiptNumber;
    std::optional<QString> error;
    LocalReceiptState state = LocalReceiptState::notPrinted;
};

struct LocalPrintRequest {
    QString paymentId;
    QJsonObject paymentRow;  // the drivers read "description", "amount", "payment_method", "iva_rate_percent"
    QString printerIp;
    QString printerModel;
};

// The receipts this computer printed whose confirmation has not reached the
// backend yet, and the prints whose outcome is unclear: a JSON file
// {payment id: {"state", "receipt_number", "emitted_at", "raw_response",
// "amount", "printer_model", "printer_ip"}} written whole through a
// temporary file. "state" is "printed" (with its number; the default of
// entries without one), "printed_no_number" or "unknown".
class UnconfirmedFiscalReceipts {
public:
    struct Entry {
        QString receiptNumber;  // empty unless printed with a number
        std::optional<QString> emittedAt;
        std::optional<QJsonObject> raw;
        LocalReceiptState state = LocalReceiptState::printedUnconfirmed;
        std::optional<double> amount;  // euros, as the payment row had it
        QString printerModel;
        QString printerIp;
    };
    // The program's file (in the application data folder).
    static QString defaultPath();
    explicit UnconfirmedFiscalReceipts(QString path = defaultPath());

    std::optional<Entry> find(const QString& paymentId) const;
    QStringList paymentIds() const;
    // False when the file could not be written.
    bool put(const QString& paymentId, const Entry& entry);
    bool remove(const QString& paymentId);

private:
    QJsonObject read() const;
    bool write(const QJsonObject& all);
    QString m_path;
};

// The printer's last receipt, as "Verifica" reads it.
struct LastReceiptCheck {
    bool read = false;  // the printer answered it
    QString receiptNumber;
    std::optional<qint64> cents;
    std::optional<QString> error;  // why it could not be read ("La stampante RCH non permette la verifica", …)
};

class LocalPrinterService {
public:
    explicit LocalPrinterService(std::shared_ptr<OwnerService> owner,
                                 QString unconfirmedPath = UnconfirmedFiscalReceipts::defaultPath());

    // A failure also when the print went through and only the confirmation
    // failed (the text names the paper receipt's number). A payment whose
    // receipt was printed before and not confirmed is only confirmed; one
    // whose print is unclear is not printed (its state and text say why).
    // Throws std::invalid_argument for a row with values of the wrong kind.
    QCoro::Task<LocalPrintResult> printAndConfirm(LocalPrintRequest request);
    // Re-sends the confirmation of every receipt kept on disk with a number;
    // the payments whose confirmation got through.
    QCoro::Task<QStringList> confirmPending();

    // The kept state of a payment, none when nothing is kept.
    std::optional<UnconfirmedFiscalReceipts::Entry> kept(const QString& paymentId) const;
    // "Stampato: inserisci numero": the number read from the paper ("0012-0007") confirmed.
    QCoro::Task<LocalPrintResult> confirmTypedNumber(QString paymentId, QString number);
    // "Non stampato: ristampa": the clerk saw no paper; the unclear entry goes and the payment prints again.
    QCoro::Task<LocalPrintResult> reprintNotPrinted(LocalPrintRequest request);
    // "Verifica": asks the printer of the kept entry for its last receipt.
    QCoro::Task<LastReceiptCheck> verify(QString paymentId);

    // "0012-0007" (Z-report and receipt counters, 1–6 digits each), trimmed.
    static bool isReceiptNumber(const QString& text);

    // The claims of this computer's desk (default: FiscalDeskClaims::active()).
    void setDeskClaims(std::function<FiscalDeskClaims*()> claims) { m_claims = std::move(claims); }

private:
    QCoro::Task<LocalPrintResult> printClaimed(LocalPrintRequest request);
    QCoro::Task<LocalPrintResult> confirm(QString paymentId, UnconfirmedFiscalReceipts::Entry entry);

    std::shared_ptr<OwnerService> m_owner;
    QString m_unconfirmedPath;
    std::function<FiscalDeskClaims*()> m_claims;
};

// The clerk's texts of the unclear states.
QString localReceiptStateText(LocalReceiptState state);
// What a print that did not end with a confirmed receipt tells the clerk in
// one short sentence: an unclear print names "Riconferma scontrino" (and
// keeps the warning that this computer could not note it), a receipt too
// many (conflict) its own text, any other failure "Errore stampa: " and the error.
QString localPrintFailureText(LocalReceiptState state, const std::optional<QString>& error);
