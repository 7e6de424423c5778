#pragma once
// The payouts ledger of the card payments (Quorin): two money totals and the
// recent transactions of the gym (owner mode) or of a professional, with
// their source, refund and fiscal chips. A row opens its receipt (issuer,
// details, VAT split, fiscal block, "Scarica PDF" as one A5 page, the
// receipts kept online); the owner's row menu opens the receipt, prints the
// fiscal receipt on the gym's printer, refunds ("Rimborsa") or issues a
// missing fiscal receipt again.
//
//   column->addWidget(QuorinDataSummary::owner(container));
//
// Dates are shown in local time (the backend's are UTC; a time without a
// zone is UTC). A refund whose answer never came is not offered again from
// the same dialog: the dialog closes and the row says "Esito non confermato"
// with "Verifica". A refund's row follows its intent as the answer lands,
// also one sent before the window went; one taken is read again 2 s later. One local print
// per payment at a time. The PDF never replaces a file: "… (2).pdf".

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QScrollArea;
class QVBoxLayout;

namespace core {
class ProviderContainer;
}

namespace quorin {

// A top-level money key as euros (0 when absent or not a number).
double amountOf(const QJsonObject& payload, const QString& key);
// The transactions, in the order received (empty when "transfers" is not a list).
QList<QJsonObject> transfersOf(const QJsonObject& payload);
// The non-empty "refund_of_payment_id" texts of all transactions.
QSet<QString> refundedIds(const QList<QJsonObject>& transfers);
// A value as text: strings as they are, numbers in their plain form; empty when absent.
QString textOf(const QJsonObject& o, const QString& key);

struct SourceChipInfo {
    QString label;
    QColor color;
    QString icon;
};
// "STORNO" for a storno row, else by "source" ("stripe" when absent).
SourceChipInfo sourceChipInfo(const QString& source, bool storno);

// The name of a refund's intent for a ledger row ("refund/<id>"): one key
// until the refund row shows in the ledger.
inline QString refundIntentName(const QString& transactionId) { return QStringLiteral("refund/") + transactionId; }
// The session's money intent of issuing a payment's fiscal receipt again.
inline QString reissueIntentName(const QString& paymentId) { return QStringLiteral("reissue/") + paymentId; }

struct RowState {
    bool settled = false;
    bool storno = false;
    bool refunded = false;
    bool hasReceipt = false;
    bool canRefund = false;
    bool canReissue = false;
    bool canPrintLocally = false;
    bool canReconfirm = false;  // this computer keeps an unclear or unregistered print of it
};
// keptHere: this computer keeps a print of the payment (LocalPrinterService::kept):
// "Riconferma scontrino" instead of "Stampa scontrino".
RowState rowState(const QJsonObject& t, const QSet<QString>& refunded, bool ownerMode, bool keptHere = false);
// The menu values in order: "receipt", "print_local" or "reconfirm_local",
// "refund", "retry_fiscal" (empty when the row offers none of the actions).
QStringList menuValues(const RowState& s);
QString menuLabel(const QString& value);
QString localizedStatus(const QString& status);
// "5 gen" / "5 gen 2026" of the local day; empty for an absent or unreadable time.
QString formatDate(const QString& text);
QString formatFullDate(const QString& text);
// "5 gen · in attesa" (the parts that exist).
QString metaText(const QJsonObject& t, const RowState& s);
// "+€50.00" / "-€30.00".
QString amountText(const QJsonObject& t, const RowState& s);
// "Stripe 120,00 € · Cassa 45,50 €" when both parts are above 0; empty otherwise.
QString tileSubtitle(const QJsonObject& payload, const QString& stripeKey, const QString& cashKey);
// The error text of a failed load ("detail", "HTTP 502", the message, "errore di rete").
QString loadErrorText(std::exception_ptr error);

// ---- Receipt ----
struct Receipt {
    qint64 amountCents = 0;
    QString description;
    QString createdAt;
    QString clientName;
    QString source;
    QString paymentMethod;
    QString category;
    std::optional<int> rate;
    QString code;
    QString receiptUrl;
    QString issuedPdfUrl;
    QString id;
    QString regime;
    QString disclosure;
    bool pricesIncludeVat = true;
    QString issuerName;
    QString vatNumber;
    QString address;
    bool sports = false;
    qint64 netCents = 0;
    qint64 vatCents = 0;
    qint64 grossCents = 0;
};
Receipt receiptOf(const QJsonObject& t, const QJsonObject& payload);
struct AmountLine {
    QString label;
    QString value;
    bool total = false;
};
// "Imponibile"/"IVA 22%", or "Esente IVA" with "—", then "Totale"; money through format.
QList<AmountLine> amountLines(const Receipt& r, const std::function<QString(qint64)>& format);
// "122,00 €" (sheet) and "EUR 122,00" (PDF).
QString sheetEur(qint64 cents);
QString pdfEur(qint64 cents);
// "Ricevuta sportiva · RS-1" (sheet) / "RICEVUTA SPORTIVA · RS-1" (PDF).
QString receiptTitle(const Receipt& r, bool pdf);
// The PDF's method: "Stripe (card)" for card payments, else the source in capitals.
QString pdfMethodText(const Receipt& r);
// The sheet's bracket after the source chip: "(card)", or empty.
QString sheetMethodDetail(const Receipt& r);
// "ricevuta_RS_2026_07_20260105.pdf" (local day of "created_at"), "ricevuta_receipt.pdf".
QString pdfFileName(const QJsonObject& t);
// One A5 page.
QByteArray buildReceiptPdf(const QJsonObject& t, const QJsonObject& payload);

// ---- Refund and re-issue ----
struct RefundReason {
    QString code;
    QString label;
};
const QList<RefundReason>& refundReasons();
struct RefundAmount {
    std::optional<qint64> cents;  // set when valid
    QString error;                // "Importo non valido", "L'importo supera il pagamento originale (50,00 €)"
};
RefundAmount partialRefundCents(const QString& text, double maxAmount);
struct ReissueOutcome {
    QString message;
    bool ok = false;
};
ReissueOutcome reissueOutcome(const QJsonObject& reply);

}  // namespace quorin

class QuorinDataSummary : public QWidget {
    Q_OBJECT
public:
    static QuorinDataSummary* owner(core::ProviderContainer& container, QWidget* parent = nullptr);
    static QuorinDataSummary* professional(core::ProviderContainer& container, QWidget* parent = nullptr);
    // startLoading false: nothing is fetched until _load or applyPayload.
    QuorinDataSummary(core::ProviderContainer& container, QString mode, QWidget* parent = nullptr, bool startLoading = true);
    ~QuorinDataSummary() override;

    QString mode() const { return m_mode; }
    bool ownerMode() const { return m_mode == QLatin1String("owner"); }
    bool loading() const { return m_loading; }
    const std::optional<QJsonObject>& payload() const { return m_payload; }
    const std::optional<QString>& errorText() const { return m_error; }
    // Rows built so far (the list builds them as it scrolls).
    int builtRows() const;
    QScrollArea* list() const { return m_list; }

    QCoro::Task<void> _load();
    // Shows a payouts payload as a successful load would.
    void applyPayload(const QJsonObject& payload);
    // The row actions.
    QCoro::Task<void> _showReceiptSheet(QJsonObject transaction);
    QCoro::Task<void> _downloadReceiptPdf(QJsonObject transaction);
    void _openReceipt(const QString& url);
    QCoro::Task<void> _printLocalReceipt(QString paymentId, QJsonObject transaction);
    // "Riconferma scontrino": the settling sheet of a print this computer keeps.
    QCoro::Task<void> _reconfirmLocalReceipt(QString paymentId, QJsonObject transaction);
    // The row of paymentId marked "ok" with its number, at once.
    void _markIssued(const QString& paymentId, const QString& receiptNumber);
    QCoro::Task<bool> _showRefundDialog(QJsonObject transaction);
    // Reads the ledger again and settles a refund of the row whose outcome was not known.
    QCoro::Task<void> _verifyRefund(QString transactionId);
    // Where a refund of the row stands: none, "unknown" (sent, outcome not
    // known: "Esito non confermato" and "Verifica"), "applied" (confirmed,
    // its row not in the ledger yet). Either way the row offers no new refund.
    QString refundMark(const QString& transactionId) const;
    // "Riemetti scontrino": one request at a time per payment, as a money
    // intent (its key kept until the backend answered); an answer lost or
    // failed is "Esito non confermato" and the row offers "Verifica
    // riemissione" instead.
    QCoro::Task<void> _retryFiscalize(QString id);
    // Reads the ledger again: the row's receipt issued settles the reissue;
    // still "failed" offers it again, with the same key.
    QCoro::Task<void> _verifyReissue(QString id);
    // Where a reissue of the row stands: none, "unknown", "sending".
    QString reissueMark(const QString& paymentId) const;
    // What a row's menu choice does.
    void runAction(const QString& value, const QJsonObject& transaction);
    bool printing(const QString& paymentId) const { return m_printing.contains(paymentId); }

private:
    void rebuild();
    void buildMoreRows(int count);
    QWidget* transferRow(const QJsonObject& t, const QSet<QString>& refunded);

    core::ProviderContainer& m_container;
    QString m_mode;
    bool m_loading = true;
    std::optional<QJsonObject> m_payload;
    std::optional<QString> m_error;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    QScrollArea* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QList<QJsonObject> m_shownTransfers;
    QSet<QString> m_shownRefunded;
    int m_built = 0;
    quint64 m_loadGeneration = 0;
    QSet<QString> m_printing;
    QString m_verifyingRefund;
    // The refunds of the session settled by what the ledger read shows.
    void settleRefunds();
    // A refund intent of the session changed: the rows show it; one taken is
    // read again 2 s later, when its row is in the ledger.
    void refundChanged(const QString& name);
    QCoro::Task<void> followRefund();
    bool m_refundReloadPending = false;
    bool m_rowsQueued = false;
};
