#pragma once
// The owner's payments of one source (online card payments, or everything
// taken at the desk), or every payment of one member (the member record's
// list: the gym's book, GET "/api/owner/payouts", narrowed to the payments
// recorded for the member's "client_id" and the credit notes and restores
// linked to them), month by month, worked like a paper receipt book:
// a recorded payment is never deleted. A row is cancelled with a numbered
// credit note, partly credited ("Storno parziale"), brought back by a linked
// restore row, corrected in place only while its correction window is open,
// or printed. Several payments may be cancelled at once. Each row says where
// its fiscal receipt stands ("Scontrino N. …", "Scontrino da stampare", or
// what this computer keeps of an unclear print) and offers "Stampa
// scontrino" / "Riconferma scontrino" where the backend says the payment
// still waits for it.
//
//   co_await showPaymentsDetailSheet(page, container, PaymentsSource::cash);
//   co_await showMemberPaymentsSheet(record, container, clientId, clientName);
//
// Rights (a staff member's; everyone else holds all): the list needs
// "payments" at view; the fiscal receipt's tools "sales" or "payments" at
// edit; cancelling, credit notes, restores and corrections "payments" at
// edit. The receipt PDF ("Stampa"/"Genera") is there for whoever sees the list.
//
// Times arrive as UTC ("created_at" and "editable_until"; a time without a
// zone is UTC): the row's time, the month chips and the grouping use local
// time, the correction window compares instants. One action per row at a
// time (the row is disabled meanwhile; the whole list during a batch). The
// dialogs send their request themselves: a refused save keeps the dialog and
// what was typed, with the reason under it.

#include "services/local_printer_service.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QRect>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class AppActionButton;
class MoneyIntentStore;
class PaymentsListModel;
class QLabel;
class PaymentsListView;
class QVBoxLayout;

namespace core {
class ProviderContainer;
}

// member: every payment of one member, whatever its source.
enum class PaymentsSource { online, cash, member };
struct StaffPermissions;

namespace payments_detail {

// A record's value as text ("" when absent; numbers in their shortest form).
QString fieldText(const QJsonObject& record, const char* key);
// online: "stripe" in any case; cash: every other value, an absent one included; member: any.
bool matches(PaymentsSource source, const QJsonValue& rowSource);
// A server time: trimmed; without "Z" or an offset it is taken as UTC. None when absent or unreadable.
std::optional<QDateTime> serverUtc(const QJsonValue& value);
// Cents of a euro amount in a record (0 when absent or not a number).
qint64 centsOf(const QJsonValue& value);
// "12,50 €", "-7,50 €".
QString formatAmount(qint64 cents);
// "05/03/2025 · 09:07" in the zone; "—" when absent or unreadable.
QString formatRowDate(const QJsonValue& value, const QTimeZone& zone);
// "2025-03" → "Marzo 2025"; any other key unchanged.
QString monthLabel(const QString& key);

// One loaded payment with what the list sorts and groups by.
struct Entry {
    QJsonObject data;
    std::optional<QDateTime> at;  // "created_at", UTC
    QString monthKey;             // "YYYY-MM" in local time; empty without a date
    QString id;
};
// The "transfers" of a payouts answer for a source, newest first, undated last.
// For the member source, clientId names the member: only the payments whose
// "client_id" is that member's are kept, with the credit notes ("refund_of_
// payment_id") and restores ("reverts_payment_id") that go back to one of
// them. A payment without a "client_id" is nobody's here (never matched by
// its name: two members may share one).
QList<Entry> entriesOf(const QJsonValue& body, PaymentsSource source, const QTimeZone& zone, const QString& clientId = {});
// The member's entries of a payouts answer given as its text, the same as
// entriesOf(the parsed answer, member, zone, clientId) gives, read row by row
// (a large gym's book is megabytes: its whole document is never built and
// only her rows are kept). A text that is not JSON gives its error instead.
struct MemberEntries {
    QList<Entry> entries;
    QString error;  // empty when the text read
};
MemberEntries memberEntriesOfText(const QByteArray& text, const QTimeZone& zone, const QString& clientId);
// The distinct month keys, newest first.
QStringList availableMonths(const QList<Entry>& entries);
// The entries of a month (all for none), in order.
QList<const Entry*> visibleEntries(const QList<Entry>& entries, const std::optional<QString>& month);

// What one record allows. Amounts in cents; the half-cent margins of the
// euro amounts are whole cents here.
struct RowFlags {
    qint64 amountCents = 0;
    qint64 creditedCents = 0;
    bool creditNote = false;
    bool cancelled = false;
    bool negative = false;
    bool voidable = false;
    bool card = false;
    bool correctable = false;
    bool partialCredit = false;
    bool revoked = false;
    bool revocable = false;
    bool restorable = false;
    bool fullyRestored = false;
    bool hasPdf = false;
    bool corrected = false;
    bool restoreRow = false;
};
RowFlags flagsOf(const QJsonObject& payment, const QDateTime& now);
// The "Altre azioni" entries in order: "revert_storno", "restore", "edit", "storno", "cancel".
QStringList menuValues(const RowFlags& flags);
// The reference line ("Ric. RS-… · POS · modificato", "Nota di credito NC-… · annullata", "Ripristino · Ric. …"); empty for none.
QString referenceLine(const QJsonObject& payment, const RowFlags& flags);
// The most a credit note may take: amount − credited, held within 0..amount.
qint64 stornoMaxCents(const RowFlags& flags);
// A typed credit-note amount that may be sent: above 0 and at most the maximum.
std::optional<qint64> stornoAmount(const QString& text, qint64 maxCents);
// Whole minutes left in the correction window, rounded up, within 0..60.
int minutesLeft(const std::optional<QDateTime>& deadline, const QDateTime& now);
// "Carta (online)" for a card payment made online, else the desk's word for
// its method (status_words::paymentMethod; "Contanti" when none is given).
QString methodLabel(const QJsonObject& payment);
// "pos", "qr", "terminal" → "pos"; "bank_transfer", "bank" → "bank_transfer"; anything else "cash".
QString normaliseMethod(const QString& method);
// The changed fields of a correction; none when the amount does not read or is not above 0.
std::optional<QJsonObject> correctionPayload(const QJsonObject& payment, const QString& amountText, const QString& method,
                                             const QString& description, const std::optional<QDate>& paidOn,
                                             const QTimeZone& zone);
// "2 annullati, 1 non riusciti.", "3 annullati.", "1 annullati, 1 da verificare.".
QString batchToast(int done, int failed, int unknown = 0);
// The name of an action's intent on a payment ("payments/storno/<id>"): one
// idempotency key per action and payment until the backend settled it.
QString intentName(const QString& action, const QString& id);
// An intent name's action and payment id; none for another name.
std::optional<QPair<QString, QString>> intentParts(const QString& name);
// Whether the record read now shows that an action ("cancel", "storno",
// "revert", "edit") asked of the record read before it was applied.
bool actionApplied(const QString& action, const QJsonObject& before, const QJsonObject& now);

// The answer of one action: error none when it went through; unknown when
// it was sent and no answer says whether it was applied.
struct ActionOutcome {
    std::optional<QString> error;
    QJsonObject reply;
    bool unknown = false;
};

// What one row shows and offers.
struct RowLook {
    QString id;
    QString name;         // "Cliente sconosciuto" without one
    QString date;         // "05/03/2025 · 09:07" or "—"
    QString description;  // may be empty
    QString reference;    // may be empty
    QColor referenceColor;
    QString reason;    // "Motivo: …" on a cancelled payment; may be empty
    QString credited;  // "Stornati € 20,00 · restano € 30,00"; may be empty
    QString amount;
    bool negative = false;
    QString status;  // "Annullato", "Annullato · ripristinato"; may be empty
    QColor statusColor;
    QString printLabel;  // "Stampa" with a receipt PDF, else "Genera"; "Riconferma" (printFiscal)
    bool printEnabled = false;
    // The button settles this computer's unclear fiscal print ("Riconferma
    // scontrino") instead of printing the non-fiscal receipt: beside
    // "Scontrino: esito sconosciuto" a print button would read as a reprint.
    bool printFiscal = false;
    QStringList menu;  // the "Altre azioni" values; none in selection mode
    bool voidable = false;
    QString icon;  // asset name of the row's tile
    QString receipt;  // where the fiscal receipt stands ("Scontrino N. 0012-0007"); may be empty
    QColor receiptColor;
};
// What the signed-in user may do in the list.
struct ListRights {
    bool bookActions = true;  // cancel, credit note, restore, correction
    bool fiscal = true;       // "Stampa scontrino" / "Riconferma scontrino"
};
ListRights rightsOf(const StaffPermissions& permissions);
// The receipt line of a payment: the backend's "fiscal_status" (with
// "fiscal_receipt_number"), or, while it still waits ("pending_local"), what
// this computer keeps of a print of it. Empty for a payment without fiscal keys.
QString receiptLine(const QJsonObject& payment, const std::optional<LocalReceiptState>& kept, QColor* color = nullptr);
// The row's fiscal action ("print_fiscal", "reconfirm_fiscal" or empty): a
// payment the backend says waits for its receipt, never in the online list.
QString fiscalActionOf(const QJsonObject& payment, const std::optional<LocalReceiptState>& kept, PaymentsSource source);
// The receipt line, the fiscal action first in the menu (with its right,
// never in selection mode; an unclear print's also on the row's button) and
// the book's actions only with theirs.
void applyReceipt(RowLook& look, const QJsonObject& payment, const std::optional<LocalReceiptState>& kept, PaymentsSource source,
                  const ListRights& rights, bool selectionMode);
RowLook lookOf(const Entry& entry, PaymentsSource source, bool selectionMode, const QDateTime& now, const QTimeZone& zone);
// The look of a row whose last action has an outcome not known: "Esito non
// confermato", "Verifica" in place of "Stampa", no other action.
void markUnconfirmed(RowLook& look);

}  // namespace payments_detail


class PaymentsDetailSheet : public QWidget {
    Q_OBJECT
public:
    PaymentsDetailSheet(core::ProviderContainer& container, PaymentsSource source, QWidget* parent = nullptr);
    // One member's payments (PaymentsSource::member).
    PaymentsDetailSheet(core::ProviderContainer& container, QString clientId, QString clientName, QWidget* parent = nullptr);

    PaymentsSource source() const { return m_source; }
    QString clientId() const { return m_clientId; }
    payments_detail::ListRights rights() const { return m_rights; }
    bool loading() const { return m_loading; }
    std::optional<QString> loadError() const { return m_loadError; }
    const QList<payments_detail::Entry>& entries() const { return m_entries; }
    std::optional<QString> monthFilter() const { return m_monthFilter; }
    bool selectionMode() const { return m_selectionMode; }
    QStringList selected() const { return m_selected; }
    bool batchRunning() const { return m_batch; }
    bool rowBusy(const QString& id) const { return m_busy.contains(id) || rowInFlight(id); }
    // A request of the row is on the wire (perhaps sent by a sheet closed since).
    bool rowInFlight(const QString& id) const;
    // An action of the row was sent and its outcome is not known: the row says
    // "Esito non confermato" and offers "Verifica" instead of its actions.
    bool rowUnconfirmed(const QString& id) const;
    // The list of the rows shown (model/view); hidden while loading, on an error or with no rows.
    PaymentsListView* listView() const { return m_view; }
    // What the rows shown now read and offer, in order.
    QList<payments_detail::RowLook> looks() const;
    std::optional<payments_detail::RowLook> lookOf(const QString& id) const;
    // Whether a row takes taps now (not busy, no batch running).
    bool rowEnabled(const QString& id) const;

    void setMonthFilter(std::optional<QString> month);
    void setSelectionMode(bool on);
    void toggleSelect(const QString& id);

    QCoro::Task<void> _load();
    QCoro::Task<void> _cancelRow(QString id);
    QCoro::Task<void> _cancelSelected();
    QCoro::Task<void> _stornoRow(QString id);
    QCoro::Task<void> _revertRow(QString id, bool creditNote);
    QCoro::Task<void> _editRow(QString id);
    QCoro::Task<void> _printRow(QString id);
    // "Stampa scontrino" / "Riconferma scontrino" (widgets/receipts/fiscal_print_action).
    QCoro::Task<void> _fiscalRow(QString id, QString action);
    // Reads the book again and settles the row's actions whose outcome was not known.
    QCoro::Task<void> _verifyRow(QString id);
    // Runs a row's menu entry ("cancel", "storno", "restore", "revert_storno", "edit", "print", "verify",
    // "print_fiscal", "reconfirm_fiscal").
    void runAction(const QString& id, const QString& value);
    // A long press on a row: selection mode on when it is off, then the row toggled.
    void longPress(const QString& id);
    // The row's "Altre azioni" menu under anchor (viewport coordinates of the list).
    QCoro::Task<void> openMenu(QString id, QRect anchor);

Q_SIGNALS:
    // After every load.
    void changed();
    // The close button.
    void closeRequested();

private:
    const payments_detail::Entry* entryOf(const QString& id) const;
    bool startRow(const QString& id);
    void endRow(const QString& id);
    QSet<QString> unconfirmedRows() const;
    // Resolves the intents not known whose record now shows them applied (their ids),
    // and marks the others not applied (offered again with the same key).
    QSet<QString> settleUnknown();
    std::function<QCoro::Task<payments_detail::ActionOutcome>(QJsonObject)> submitFor(const QString& action, const QString& id, const QString& method,
                                                                             const QString& tail, QJsonObject extra, const QString& fallback);
    bool finishAction(const QString& id, const std::optional<QJsonObject>& reply);
    void moneyChanged();
    void init();
    void rebuild();
    void rebuildRows();
    // The busy rows, the batch and the selection, drawn again without a new list.
    void refreshRowState();
    void updateSelectionBar();
    core::ProviderContainer& m_container;
    PaymentsSource m_source;
    QString m_clientId;
    QString m_clientName;
    payments_detail::ListRights m_rights;
    QTimeZone m_zone;
    QList<payments_detail::Entry> m_entries;
    bool m_loading = true;
    std::optional<QString> m_loadError;
    std::optional<QString> m_monthFilter;
    bool m_selectionMode = false;
    QStringList m_selected;
    QSet<QString> m_busy;
    std::shared_ptr<MoneyIntentStore> m_intents;
    QString m_verifying;
    bool m_batch = false;
    int m_generation = 0;
    QVBoxLayout* m_top = nullptr;
    QWidget* m_stateHost = nullptr;
    QVBoxLayout* m_state = nullptr;
    PaymentsListModel* m_model = nullptr;
    PaymentsListView* m_view = nullptr;
    QPointer<QLabel> m_selectionCount;
    QPointer<AppActionButton> m_selectionCancel;
};

QCoro::Task<void> showPaymentsDetailSheet(QWidget* context, core::ProviderContainer& container, PaymentsSource source);
// The payments of one member, from the member record.
QCoro::Task<void> showMemberPaymentsSheet(QWidget* context, core::ProviderContainer& container, QString clientId, QString clientName);
