/*
 * Prints fiscal receipts on a local printer and reports them to the backend, in an order meant to
 * keep a payment from being printed twice. A press claims the payment across the desks, looks in a
 * JSON file of kept receipts, waits for the printer's turn, looks again, asks the backend and only
 * then prints. What may be on paper is written to that file before the backend is told, and the
 * entry goes once the backend accepts it or refuses it for good. Entries with a number can be
 * confirmed later without printing; those without one wait for the clerk to type the number or
 * declare that nothing came out.
 */
#include "services/local_printer_service.h"

#include "core/http_client.h"
#include "core/json.h"
#include "core/log.h"
#include "core/private_files.h"
#include "core/result_slot.h"
#include "services/fiscal_desk_claims.h"
#include "services/owner_service.h"
#include "services/rt_printer_drivers.h"
#include "utils/api_error_text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <deque>
#include <exception>

namespace {

// One printer's turn: prints run one after the other, in the order they came.
struct FiscalPrinterLane {
    // True from the first taken turn until a turn ends with nobody waiting; handing the turn on
    // leaves it true.
    bool busy = false;
    // Slots of the coroutines suspended in fiscalTakeTurn, oldest at the front. Only a busy lane
    // gets entries here.
    std::deque<core::ResultSlot> waiting;
};

// One lane per model and address, made on first use and kept until the process ends. Prints and
// last-receipt readings both come through here, so they share one queue per printer. Neither the
// map nor the lanes are locked: callers must be on one thread. The pointer is returned by value
// because a later insertion into the hash may move its entries.
std::shared_ptr<FiscalPrinterLane> fiscalLaneOf(const QString& model, const QString& ip) {
    static QHash<QString, std::shared_ptr<FiscalPrinterLane>> lanes;
    std::shared_ptr<FiscalPrinterLane>& lane = lanes[model + QLatin1Char('@') + ip];
    if (!lane) lane = std::make_shared<FiscalPrinterLane>();
    return lane;
}

// Returns at once on a free lane, otherwise suspends until fiscalEndTurn completes its slot.
// Nothing suspends between the test and setting busy, so two callers cannot both find the lane
// free. Each turn taken needs exactly one fiscalEndTurn on every way out, or later jobs for this
// printer wait for ever.
QCoro::Task<void> fiscalTakeTurn(std::shared_ptr<FiscalPrinterLane> lane) {
    if (!lane->busy) {
        lane->busy = true;
        co_return;
    }
    core::ResultSlot slot;
    lane->waiting.push_back(slot);
    co_await slot.wait();
}

// Passes the turn to the oldest waiter, or frees the lane. With A printing and B and C waiting,
// A's end wakes B, B's end wakes C, and C's end finds the queue empty and clears busy.
void fiscalEndTurn(const std::shared_ptr<FiscalPrinterLane>& lane) {
    if (lane->waiting.empty()) {
        lane->busy = false;
        return;
    }
    core::ResultSlot next = lane->waiting.front();
    // Taken off the queue before it is completed: should the waiter run at once and end its own
    // turn, it must find the next one at the front, not itself.
    lane->waiting.pop_front();
    next.complete(QVariant(true));  // the lane stays busy: its turn passes on
}

void fiscalLog(const QString& line) { core::logLine(QStringLiteral("[fiscal] ") + line); }

}  // namespace

// ---- receipts printed, not yet confirmed ----------------------------------------------------

QString UnconfirmedFiscalReceipts::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/fiscal/printed_unconfirmed.json");
}

UnconfirmedFiscalReceipts::UnconfirmedFiscalReceipts(QString path) : m_path(std::move(path)) {}

// A missing, unreadable or malformed file gives an empty object, the same as nothing kept. The
// file is read anew on each call, so separate store objects on one path see each other's writes.
QJsonObject UnconfirmedFiscalReceipts::read() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Rewrites the whole file through QSaveFile, which replaces the old one only at commit, so a crash
// midway leaves the previous entries intact. False if any step fails; when only the last step
// does, the new content is already in place.
bool UnconfirmedFiscalReceipts::write(const QJsonObject& all) {
    if (!core::makePrivateFolder(QFileInfo(m_path).absolutePath())) return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Narrowed before the content is written, so that the receipts are not readable by other users
    // while the file is being filled.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
    return file.commit() && core::makePrivateFile(m_path);
}

namespace {

// The state names used in the file, read back by find: change both together. Any state but the two
// unclear ones is stored as "printed", so only the three states find can return belong in an
// entry.
QString keptStateKey(LocalReceiptState state) {
    switch (state) {
    case LocalReceiptState::printedNoNumber: return QStringLiteral("printed_no_number");
    case LocalReceiptState::unknown: return QStringLiteral("unknown");
    default: return QStringLiteral("printed");
    }
}

}  // namespace

std::optional<UnconfirmedFiscalReceipts::Entry> UnconfirmedFiscalReceipts::find(const QString& paymentId) const {
    const QJsonValue v = read().value(paymentId);
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    Entry e;
    const QString state = o.value(QLatin1String("state")).toString();
    // A missing or unfamiliar state reads as printed, and the number check below then decides. An
    // entry with only "receipt_number": "0012-0007" is a printed receipt; one with only "state":
    // "printed" counts as not kept.
    e.state = state == QLatin1String("printed_no_number") ? LocalReceiptState::printedNoNumber
              : state == QLatin1String("unknown")         ? LocalReceiptState::unknown
                                                          : LocalReceiptState::printedUnconfirmed;
    e.receiptNumber = o.value(QLatin1String("receipt_number")).toString();
    // A printed entry is only as good as its number.
    if (e.state == LocalReceiptState::printedUnconfirmed && e.receiptNumber.isEmpty()) return std::nullopt;
    // Optional fields of the wrong type stay unset instead of taking a default, so an absent
    // amount is not mistaken for 0.
    if (o.value(QLatin1String("emitted_at")).isString()) e.emittedAt = o.value(QLatin1String("emitted_at")).toString();
    if (o.value(QLatin1String("raw_response")).isObject()) e.raw = o.value(QLatin1String("raw_response")).toObject();
    if (o.value(QLatin1String("amount")).isDouble()) e.amount = o.value(QLatin1String("amount")).toDouble();
    e.printerModel = o.value(QLatin1String("printer_model")).toString();
    e.printerIp = o.value(QLatin1String("printer_ip")).toString();
    return e;
}

QStringList UnconfirmedFiscalReceipts::paymentIds() const { return read().keys(); }

// Replaces the payment's entry as a whole, without merging: a field missing from the new entry is
// lost from the file. Callers that change an entry must start from the one found. False means that
// the disk may not hold the receipt.
bool UnconfirmedFiscalReceipts::put(const QString& paymentId, const Entry& entry) {
    QJsonObject all = read();
    QJsonObject o{{QStringLiteral("state"), keptStateKey(entry.state)}};
    if (!entry.receiptNumber.isEmpty()) o.insert(QStringLiteral("receipt_number"), entry.receiptNumber);
    if (entry.emittedAt) o.insert(QStringLiteral("emitted_at"), *entry.emittedAt);
    if (entry.raw) o.insert(QStringLiteral("raw_response"), *entry.raw);
    if (entry.amount) o.insert(QStringLiteral("amount"), *entry.amount);
    if (!entry.printerModel.isEmpty()) o.insert(QStringLiteral("printer_model"), entry.printerModel);
    if (!entry.printerIp.isEmpty()) o.insert(QStringLiteral("printer_ip"), entry.printerIp);
    all.insert(paymentId, o);
    return write(all);
}

// Nothing to remove counts as success and writes nothing, so confirming a receipt that could not
// be stored does not report a second disk failure.
bool UnconfirmedFiscalReceipts::remove(const QString& paymentId) {
    QJsonObject all = read();
    if (!all.contains(paymentId)) return true;
    all.remove(paymentId);
    return write(all);
}

// ---- the service ----------------------------------------------------------------------------

QString localReceiptStateText(LocalReceiptState state) {
    // States without a sentence of their own give an empty text; their callers build the message
    // from the actual failure.
    switch (state) {
    case LocalReceiptState::printedNoNumber:
        return QStringLiteral("Stampato, numero non letto: lo scontrino è uscito ma la stampante non ha dato il numero. "
                              "Usa \"Riconferma scontrino\" per leggerlo o inserirlo dalla carta.");
    case LocalReceiptState::unknown:
        return QStringLiteral("Esito sconosciuto: lo scontrino potrebbe essere stato stampato. Non viene ristampato da solo: "
                              "usa \"Verifica\" e scegli tu.");
    case LocalReceiptState::alreadyIssued: return QStringLiteral("Questo pagamento non attende più uno scontrino: non viene stampato.");
    default: return {};
    }
}

// One to six digits, a hyphen, one to six digits, with outer spaces ignored: "0012-0007" and " 1-2
// " pass, "0012/0007" and "1234567-1" do not.
bool LocalPrinterService::isReceiptNumber(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{1,6}-\\d{1,6}$"));
    return form.match(text.trimmed()).hasMatch();
}

LocalPrinterService::LocalPrinterService(std::shared_ptr<OwnerService> owner, QString unconfirmedPath)
    : m_owner(std::move(owner)), m_unconfirmedPath(std::move(unconfirmedPath)) {}

std::optional<UnconfirmedFiscalReceipts::Entry> LocalPrinterService::kept(const QString& paymentId) const {
    return UnconfirmedFiscalReceipts(m_unconfirmedPath).find(paymentId);
}

// Tells the backend about a receipt already on paper and never prints. Success removes the kept
// entry; HTTP 403, 404 and 409 remove it too, as final refusals; any other failure leaves it, so
// that a later press or confirmPending can try again. Callers store the entry first and pass one
// that has a number.
QCoro::Task<LocalPrintResult> LocalPrinterService::confirm(QString paymentId, UnconfirmedFiscalReceipts::Entry entry) {
    // Copied, like the path below, so that nothing after the suspension needs the service's
    // members.
    std::shared_ptr<OwnerService> owner = m_owner;
    UnconfirmedFiscalReceipts store(m_unconfirmedPath);
    LocalPrintResult result;
    result.receiptNumber = entry.receiptNumber;
    result.state = LocalReceiptState::printedUnconfirmed;
    std::optional<QString> failure;
    // Set only when the backend answered with an HTTP error. A dropped connection leaves it empty
    // and so counts as temporary, keeping the entry.
    std::optional<int> status;
    try {
        QCoro::Task<QJsonObject> confirming =
            owner->confirmLocalFiscalPrint(paymentId, entry.emittedAt, entry.raw, entry.receiptNumber);
        co_await std::move(confirming);
    } catch (const http::HttpError& e) {
        status = e.statusCode();
        failure = apiErrorText(std::current_exception());
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (failure && status && (*status == 403 || *status == 404 || *status == 409)) {
        // Refused for good: asking again at every start would never get through.
        fiscalLog(QStringLiteral("LocalPrinterService: confirmation refused for good (HTTP ") + QString::number(*status) +
                  QStringLiteral(") for payment=") + paymentId + QStringLiteral(" (number=") + entry.receiptNumber +
                  QStringLiteral("): ") + *failure + QStringLiteral("; dropped from the kept receipts"));
        if (!store.remove(paymentId)) fiscalLog(QStringLiteral("LocalPrinterService: could not drop the kept receipt of payment=") + paymentId);
        // 409 is taken to mean that the payment already has another receipt, which makes this
        // paper one too many. For 403 and 404 the state stays printedUnconfirmed and only the text
        // tells of the refusal.
        if (*status == 409) {
            result.state = LocalReceiptState::conflict;
            // Said for the clerk at the desk: which paper is extra, and how to void it on the printer.
            QString printedOn;
            if (entry.emittedAt) {
                // The day is shown in this computer's time zone, so a late-evening UTC time can
                // fall on the next day. A text that does not parse just leaves the date out of the
                // message.
                const QDateTime at = QDateTime::fromString(*entry.emittedAt, Qt::ISODateWithMs);
                if (at.isValid()) printedOn = QStringLiteral(" del ") + at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
            }
            result.error = QStringLiteral("Scontrino in più: questo pagamento era già registrato con un altro scontrino, quindi lo scontrino N. ") +
                           entry.receiptNumber +
                           QStringLiteral(" appena stampato qui non vale. Non darlo al cliente e annullalo sulla stampante fiscale con un "
                                          "documento di annullo dello scontrino N. ") +
                           entry.receiptNumber + printedOn +
                           QStringLiteral("; consegna al cliente solo lo scontrino già registrato. Dal sistema: ") + *failure + QLatin1Char('.');
        } else {
            result.error = QStringLiteral("Scontrino stampato (N. ") + entry.receiptNumber +
                           QStringLiteral(") ma il sistema lo ha rifiutato: ") + *failure + QLatin1Char('.');
        }
        co_return result;
    }
    // The entry stays in the store here: it is what lets the retry named in the message confirm
    // without printing.
    if (failure) {
        fiscalLog(QStringLiteral("LocalPrinterService: confirm endpoint failed for payment=") + paymentId +
                  QStringLiteral(" after successful print (number=") + entry.receiptNumber + QStringLiteral("): ") + *failure);
        result.error = QStringLiteral("Scontrino stampato (N. ") + entry.receiptNumber +
                       QStringLiteral(") ma salvataggio nel sistema fallito: ") + *failure +
                       QStringLiteral(". Riprova \"Riconferma scontrino\".");
        co_return result;
    }
    // A failed removal is only logged, since the backend has the receipt by now. The leftover
    // entry is met again by the next confirmPending.
    if (!store.remove(paymentId))
        fiscalLog(QStringLiteral("LocalPrinterService: could not clear the kept receipt of payment=") + paymentId);
    result.ok = true;
    result.state = LocalReceiptState::confirmed;
    co_return result;
}

namespace {

// The kept entry of an unclear print, as the caller sees it.
LocalPrintResult unclearResult(const UnconfirmedFiscalReceipts::Entry& entry) {
    LocalPrintResult r;
    r.state = entry.state;
    r.error = localReceiptStateText(entry.state);
    return r;
}

// Starts with a space because it is appended to a finished message. localPrintFailureText
// recognises it by its position at the end, so nothing may be added after it.
const QString kNotRemembered = QStringLiteral(
    " Attenzione: questo computer non è riuscito ad annotare lo scontrino (salvataggio su disco fallito): annota tu il suo stato.");

}  // namespace

// Short text for a list of failures. The two unclear states get a fixed sentence in place of the
// result's longer one; the other states show the error itself.
QString localPrintFailureText(LocalReceiptState state, const std::optional<QString>& error) {
    const QString text = error.value_or(QString());
    // The fixed sentences below drop the original text, so the disk warning is carried over
    // separately. Where the original text is shown it already contains the warning, which is then
    // not added again.
    const QString warning = text.endsWith(kNotRemembered) ? kNotRemembered : QString();
    switch (state) {
    case LocalReceiptState::unknown: return QStringLiteral("Esito sconosciuto: non ristampare, usa \"Riconferma scontrino\".") + warning;
    case LocalReceiptState::printedNoNumber:
        return QStringLiteral("Stampato senza numero: registralo con \"Riconferma scontrino\".") + warning;
    case LocalReceiptState::conflict:
        // A receipt too many: the text says which paper to void, as it is.
        if (!text.isEmpty()) return text;
        // A conflict without a text ends as "Errore stampa: sconosciuto".
        [[fallthrough]];
    default: return QStringLiteral("Errore stampa: ") + (text.isEmpty() ? QStringLiteral("sconosciuto") : text);
    }
}

namespace {

// What a desk tells the others when its print of a payment ends.
QJsonObject claimOutcomeOf(const LocalPrintResult& r) {
    // These names travel to the other desks, where resultOfOtherPrint reads them: a changed name
    // must change there as well. The switch has no default, so that a compiler can warn about a
    // state left out.
    QString state;
    switch (r.state) {
    case LocalReceiptState::confirmed: state = QStringLiteral("confirmed"); break;
    case LocalReceiptState::notPrinted: state = QStringLiteral("not_printed"); break;
    case LocalReceiptState::printedUnconfirmed: state = QStringLiteral("printed"); break;
    case LocalReceiptState::printedNoNumber: state = QStringLiteral("printed_no_number"); break;
    case LocalReceiptState::unknown: state = QStringLiteral("unknown"); break;
    case LocalReceiptState::alreadyIssued: state = QStringLiteral("already_issued"); break;
    case LocalReceiptState::conflict: state = QStringLiteral("conflict"); break;
    }
    QJsonObject o{{QStringLiteral("ok"), r.ok}, {QStringLiteral("state"), state}};
    if (!r.receiptNumber.isEmpty()) o.insert(QStringLiteral("receipt_number"), r.receiptNumber);
    if (r.state == LocalReceiptState::alreadyIssued) o.insert(QStringLiteral("already_issued"), true);
    return o;
}

// The answer to a press while another desk (or this one) printed the payment.
LocalPrintResult resultOfOtherPrint(const FiscalDeskClaims::Claim& c, bool here) {
    const QString who = here ? QStringLiteral("questa postazione")
                             : QStringLiteral("la postazione «") + (c.holder.name.isEmpty() ? QStringLiteral("senza nome") : c.holder.name) +
                                   QStringLiteral("»");
    QString whoCap = who;
    // Both forms of the name contain fixed words, so the text is never empty and its first
    // character exists.
    whoCap[0] = whoCap[0].toUpper();
    LocalPrintResult r;
    if (c.holderLeft) {
        r.error = whoCap + QStringLiteral(" si è scollegata mentre stampava questo scontrino: controlla se è uscito e se il pagamento "
                                          "risulta stampato prima di riprovare. Qui non è stato stampato nulla.");
        return r;
    }
    // A missing outcome has to return here, because the lines below read it without a further
    // test.
    if (c.waitedOut || !c.outcome) {
        r.error = whoCap + QStringLiteral(" sta ancora stampando questo scontrino: aspetta il suo esito e aggiorna la lista. "
                                          "Qui non è stato stampato nulla.");
        return r;
    }
    const QJsonObject o = *c.outcome;
    const QString number = o.value(QLatin1String("receipt_number")).toString();
    // Either flag means that the payment has its receipt. A desk that printed nothing because the
    // backend already had one sends "already_issued": true, and is treated here like one that
    // confirmed its own print.
    const bool confirmed = o.value(QLatin1String("ok")).toBool() || o.value(QLatin1String("already_issued")).toBool();
    if (confirmed) {
        r.state = LocalReceiptState::alreadyIssued;
        r.receiptNumber = number;
        const QString from = here ? QStringLiteral("da questa postazione")
                                  : QStringLiteral("dalla postazione «") +
                                        (c.holder.name.isEmpty() ? QStringLiteral("senza nome") : c.holder.name) + QStringLiteral("»");
        r.error = QStringLiteral("Scontrino già stampato ") + from + (number.isEmpty() ? QString() : QStringLiteral(" (N. ") + number + QLatin1Char(')')) +
                  QStringLiteral(": non viene stampato di nuovo.");
        return r;
    }
    const QString state = o.value(QLatin1String("state")).toString();
    // In these three cases paper may exist, and the entry needed to settle it is in the other
    // desk's own file. That is why the clerk is sent there and no retry is offered here.
    if (state == QLatin1String("printed") || state == QLatin1String("printed_no_number") || state == QLatin1String("unknown")) {
        r.error = whoCap + QStringLiteral(" ha stampato o potrebbe aver stampato lo scontrino, ma non è ancora registrato: "
                                          "chiariscilo su quella postazione con «Riconferma scontrino». Qui non viene stampato.");
        return r;
    }
    r.error = whoCap + QStringLiteral(" non è riuscita a stampare questo scontrino. Qui non è stato stampato nulla: puoi riprovare.");
    return r;
}

}  // namespace

// Wraps printClaimed in a claim on the payment. A lost claim answers with the other print's
// outcome; a won one prints and then releases; any other verdict prints only if this desk may
// print without the channel.
QCoro::Task<LocalPrintResult> LocalPrinterService::printAndConfirm(LocalPrintRequest request) {
    // Claimed across the gym's desks before anything else: one print of a payment at a time.
    QPointer<FiscalDeskClaims> claims(m_claims ? m_claims() : FiscalDeskClaims::active());
    // Without a claims object there are no desks to ask, and the print relies on the kept file and
    // the backend's status alone. The QPointer becomes null if the object is destroyed during a
    // wait, hence the repeated tests after each suspension.
    if (!claims) {
        QCoro::Task<LocalPrintResult> printing = printClaimed(std::move(request));
        co_return co_await std::move(printing);
    }
    // Built before the request is moved into printClaimed, as the release afterwards still needs
    // it.
    const QString subject = FiscalDeskClaims::printSubject(request.paymentId);
    QCoro::Task<FiscalDeskClaims::Claim> claiming = claims->claim(subject);
    const FiscalDeskClaims::Claim claim = co_await std::move(claiming);
    // The holder can be this very desk, after a second press during a running print; comparing the
    // ids picks the wording.
    if (claim.verdict == FiscalDeskClaims::Verdict::lost)
        co_return resultOfOtherPrint(claim, claims && claim.holder.id == claims->self().id);
    // With noAnswer, for example, a desk whose printsWithoutChannel() is true goes on to print,
    // while any other desk stops here and asks for a retry shortly.
    if (claim.verdict != FiscalDeskClaims::Verdict::won && !(claims && claims->printsWithoutChannel())) {
        fiscalLog(QStringLiteral("LocalPrinterService: payment=") + request.paymentId +
                  QStringLiteral(" not printed: the other desks cannot be reached and this is not the printing desk"));
        LocalPrintResult refused;
        refused.error = claim.verdict == FiscalDeskClaims::Verdict::noAnswer
                            ? QStringLiteral("Un'altra postazione della palestra non ha risposto: per non stampare lo scontrino due volte "
                                             "non è stato stampato. Riprova tra poco.")
                            : QStringLiteral("Le altre postazioni non sono raggiungibili in questo momento: per non stampare lo scontrino due "
                                             "volte, si stampa solo dalla postazione di stampa della palestra. Nulla è stato stampato.");
        co_return refused;
    }
    LocalPrintResult result;
    // Held back until the claim is released. Let through directly, it would skip the release and
    // leave the payment claimed.
    std::exception_ptr thrown;
    try {
        QCoro::Task<LocalPrintResult> printing = printClaimed(std::move(request));
        result = co_await std::move(printing);
    } catch (...) {
        thrown = std::current_exception();
    }
    // Only a won claim is released: a desk that printed without the channel holds none. The
    // outcome sent along is what a waiting desk shows to its clerk.
    if (claims && claim.verdict == FiscalDeskClaims::Verdict::won) claims->release(subject, thrown ? QJsonObject{{QStringLiteral("state"), QStringLiteral("not_printed")}} : claimOutcomeOf(result));
    if (thrown) std::rethrow_exception(thrown);
    co_return result;
}

// Expects the claim to be settled by printAndConfirm. The kept file is looked at before queueing,
// so a payment already printed here does not wait for the printer. Once the turn is taken, each
// way out ends it before returning or confirming.
QCoro::Task<LocalPrintResult> LocalPrinterService::printClaimed(LocalPrintRequest request) {
    UnconfirmedFiscalReceipts store(m_unconfirmedPath);
    std::shared_ptr<OwnerService> owner = m_owner;
    // Printed before, never confirmed: the paper exists, only the backend is told.
    if (const std::optional<UnconfirmedFiscalReceipts::Entry> kept = store.find(request.paymentId)) {
        // An unclear entry blocks printing until the clerk settles it through confirmTypedNumber
        // or reprintNotPrinted; pressing print again only repeats its message.
        if (kept->state != LocalReceiptState::printedUnconfirmed) co_return unclearResult(*kept);
        fiscalLog(QStringLiteral("LocalPrinterService: payment=") + request.paymentId + QStringLiteral(" already printed (number=") +
                  kept->receiptNumber + QStringLiteral("), confirming only"));
        QCoro::Task<LocalPrintResult> confirming = confirm(request.paymentId, *kept);
        const LocalPrintResult result = co_await std::move(confirming);
        co_return result;
    }
    // Resolved before the turn is taken, so that an exception here cannot leave the lane busy.
    std::unique_ptr<RtPrinterDriver> driver = resolveDriverFor(request.printerModel);
    const QString label = driver->label();
    std::shared_ptr<FiscalPrinterLane> lane = fiscalLaneOf(request.printerModel, request.printerIp);
    co_await fiscalTakeTurn(lane);
    // A print of the same payment that was waiting behind this one's turn.
    if (const std::optional<UnconfirmedFiscalReceipts::Entry> kept = store.find(request.paymentId)) {
        // The turn ends before the confirmation, which needs no printer: a slow backend should not
        // hold up the next receipt.
        fiscalEndTurn(lane);
        if (kept->state != LocalReceiptState::printedUnconfirmed) co_return unclearResult(*kept);
        QCoro::Task<LocalPrintResult> confirming = confirm(request.paymentId, *kept);
        const LocalPrintResult result = co_await std::move(confirming);
        co_return result;
    }
    // What the backend says now: another desk, or this one a moment ago, may have printed it.
    std::optional<QString> statusFailure;
    QJsonObject fiscal;
    try {
        QCoro::Task<QJsonObject> reading = owner->paymentFiscalStatus(request.paymentId);
        fiscal = co_await std::move(reading);
    } catch (...) {
        statusFailure = apiErrorText(std::current_exception());
    }
    // An unknown status stops the print, because the kept file knows only what this computer did.
    // Nothing is stored, so the clerk can simply press again.
    if (statusFailure) {
        fiscalEndTurn(lane);
        LocalPrintResult failed;
        failed.error = QStringLiteral("Impossibile verificare lo stato fiscale del pagamento: ") + *statusFailure +
                       QStringLiteral(". Nulla è stato stampato.");
        co_return failed;
    }
    const QString fiscalStatus = json::textOf(fiscal.value(QLatin1String("fiscal_status")));
    // Only "pending_local" allows printing; any other value ends as alreadyIssued, with the
    // backend's number in the message when there is one.
    if (fiscalStatus != QLatin1String("pending_local")) {
        fiscalEndTurn(lane);
        fiscalLog(QStringLiteral("LocalPrinterService: payment=") + request.paymentId + QStringLiteral(" is ") + fiscalStatus +
                  QStringLiteral(" on the backend, not printed"));
        LocalPrintResult done;
        done.state = LocalReceiptState::alreadyIssued;
        done.receiptNumber = json::textOf(fiscal.value(QLatin1String("fiscal_receipt_number")));
        done.error = done.receiptNumber.isEmpty()
                         ? localReceiptStateText(LocalReceiptState::alreadyIssued)
                         : QStringLiteral("Scontrino già emesso per questo pagamento (N. ") + done.receiptNumber +
                               QStringLiteral("): non viene stampato di nuovo.");
        co_return done;
    }
    fiscalLog(QStringLiteral("LocalPrinterService: dispatching to ") + label + QStringLiteral(" (payment=") + request.paymentId +
              QStringLiteral(", printer=") + request.printerModel + QStringLiteral(" @ ") + request.printerIp + QLatin1Char(')'));
    RtPrintOutcome outcome;
    std::exception_ptr thrown;
    try {
        QCoro::Task<RtPrintOutcome> printing = driver->printScontrino(request.paymentRow, request.printerIp);
        outcome = co_await std::move(printing);
    } catch (...) {
        thrown = std::current_exception();
    }
    // The lane is given back before the exception travels on, so the next waiter can print.
    if (thrown) {
        fiscalEndTurn(lane);
        std::rethrow_exception(thrown);
    }
    // A definite "not printed" is the one driver outcome that stores nothing, which leaves the
    // payment free to be printed at the next press.
    if (outcome.state == RtPrintState::notPrinted) {
        fiscalEndTurn(lane);
        fiscalLog(QStringLiteral("LocalPrinterService: driver ") + label + QStringLiteral(" reported failure (code=") +
                  outcome.errorCode.value_or(QString()) + QStringLiteral(", msg=") + outcome.error.value_or(QString()) +
                  QStringLiteral(") for payment=") + request.paymentId);
        LocalPrintResult failed;
        failed.error = outcome.error;
        co_return failed;
    }
    UnconfirmedFiscalReceipts::Entry entry;
    // The number is taken only from a successful outcome, so an unclear entry never carries one.
    entry.receiptNumber = outcome.ok ? outcome.receiptNumber.value_or(QString()) : QString();
    entry.emittedAt = outcome.emittedAt;
    entry.raw = outcome.raw;
    // An outcome that is not ok becomes printedNoNumber only if the driver says so; whatever else
    // is left counts as unknown, the cautious reading, since paper may have come out.
    entry.state = outcome.ok ? LocalReceiptState::printedUnconfirmed
                  : outcome.state == RtPrintState::printedNoNumber ? LocalReceiptState::printedNoNumber
                                                                   : LocalReceiptState::unknown;
    const QJsonValue amount = request.paymentRow.value(QLatin1String("amount"));
    // Kept only when the row holds a JSON number: an amount sent as the text "35.00" stays unset
    // and does not become 0.
    if (amount.isDouble()) entry.amount = amount.toDouble();
    // Model and address are stored because verify has only the payment's id and finds the printer
    // through this entry.
    entry.printerModel = request.printerModel;
    entry.printerIp = request.printerIp;
    // Kept before the backend is asked, so that a crash or a refusal never prints it again.
    const bool remembered = store.put(request.paymentId, entry);
    // A failed save does not stop the confirmation, as the paper is already out and the backend
    // can still record it.
    if (!remembered)
        fiscalLog(QStringLiteral("LocalPrinterService: could not keep the printed receipt of payment=") + request.paymentId);
    // Only after the entry is stored: the next waiter may be for the same payment, and its second
    // look at the store must find it.
    fiscalEndTurn(lane);
    // Without a number there is nothing to confirm, so the backend is not called and the entry
    // waits for the clerk.
    if (!outcome.ok) {
        fiscalLog(QStringLiteral("LocalPrinterService: payment=") + request.paymentId + QStringLiteral(" kept as ") +
                  keptStateKey(entry.state) + QStringLiteral(" (") + outcome.error.value_or(QString()) + QLatin1Char(')'));
        LocalPrintResult unclear = unclearResult(entry);
        if (!remembered) unclear.error = *unclear.error + kNotRemembered;
        co_return unclear;
    }
    QCoro::Task<LocalPrintResult> confirming = confirm(request.paymentId, entry);
    LocalPrintResult result = co_await std::move(confirming);
    // Once confirmed, the missing entry no longer matters; the warning is added only when the
    // receipt is still unsettled.
    if (!result.ok && !remembered && result.error) result.error = *result.error + kNotRemembered;
    co_return result;
}

// Turns a number read from the paper into an ordinary printed entry and confirms it. It also works
// with nothing kept on this computer, starting then from an empty entry.
QCoro::Task<LocalPrintResult> LocalPrinterService::confirmTypedNumber(QString paymentId, QString number) {
    const QString typed = number.trimmed();
    if (!isReceiptNumber(typed)) {
        LocalPrintResult bad;
        // A mistyped number changes nothing, so the state reported is the one already kept: "12/7"
        // for an unknown print gives unknown again, and notPrinted when there is no entry.
        bad.state = kept(paymentId) ? kept(paymentId)->state : LocalReceiptState::notPrinted;
        bad.error = QStringLiteral("Numero scontrino non valido: scrivilo come sulla carta, per esempio 0012-0007.");
        co_return bad;
    }
    UnconfirmedFiscalReceipts store(m_unconfirmedPath);
    // Built on the found entry because put replaces it whole: emission time, amount and printer
    // would otherwise be lost.
    UnconfirmedFiscalReceipts::Entry entry = store.find(paymentId).value_or(UnconfirmedFiscalReceipts::Entry{});
    // Marks the number as typed and keeps the earlier reply inside it, as in {"source":
    // "typed_from_paper", "printer_reply": {…}}. Typing again after a failed confirmation nests
    // the previous object one level deeper.
    QJsonObject raw{{QStringLiteral("source"), QStringLiteral("typed_from_paper")}};
    if (entry.raw) raw.insert(QStringLiteral("printer_reply"), *entry.raw);
    entry.receiptNumber = typed;
    entry.raw = raw;
    entry.state = LocalReceiptState::printedUnconfirmed;
    // Stored before the backend is asked, so that if the call fails confirmPending can finish the
    // job without the number being typed again.
    const bool remembered = store.put(paymentId, entry);
    if (!remembered) fiscalLog(QStringLiteral("LocalPrinterService: could not keep the typed receipt of payment=") + paymentId);
    QCoro::Task<LocalPrintResult> confirming = confirm(paymentId, entry);
    LocalPrintResult result = co_await std::move(confirming);
    co_return result;
}

// For the clerk's statement that no paper came out. It drops an unclear entry and then takes the
// full path of printAndConfirm, so the claim and the backend's status are still checked. With no
// entry it is an ordinary print.
QCoro::Task<LocalPrintResult> LocalPrinterService::reprintNotPrinted(LocalPrintRequest request) {
    UnconfirmedFiscalReceipts store(m_unconfirmedPath);
    const std::optional<UnconfirmedFiscalReceipts::Entry> entry = store.find(request.paymentId);
    if (entry && entry->state == LocalReceiptState::printedUnconfirmed) {
        // A receipt with its number is on paper: never printed again.
        QCoro::Task<LocalPrintResult> confirming = confirm(request.paymentId, *entry);
        const LocalPrintResult result = co_await std::move(confirming);
        co_return result;
    }
    if (entry) {
        fiscalLog(QStringLiteral("LocalPrinterService: payment=") + request.paymentId + QStringLiteral(" marked not printed by the clerk (was ") +
                  keptStateKey(entry->state) + QStringLiteral("), printing again"));
        // The removal has to succeed first: printClaimed would find the old entry and answer with
        // its unclear state instead of printing.
        if (!store.remove(request.paymentId)) {
            LocalPrintResult failed;
            failed.state = entry->state;
            failed.error = QStringLiteral("Impossibile aggiornare lo stato dello scontrino su questo computer: nulla è stato stampato.");
            co_return failed;
        }
    }
    QCoro::Task<LocalPrintResult> printing = printAndConfirm(std::move(request));
    const LocalPrintResult result = co_await std::move(printing);
    co_return result;
}

// Reads the last receipt from the printer that handled the payment, for the clerk to compare. It
// changes neither the kept entry nor the backend, and that receipt may belong to another payment,
// which is why both number and cents are returned.
QCoro::Task<LastReceiptCheck> LocalPrinterService::verify(QString paymentId) {
    const std::optional<UnconfirmedFiscalReceipts::Entry> entry = kept(paymentId);
    LastReceiptCheck check;
    // An entry typed in without an earlier print here has no printer model, so there is no device
    // to ask and the answer is the same as for no entry.
    if (!entry || entry->printerModel.isEmpty()) {
        check.error = QStringLiteral("Nessuna stampa in sospeso per questo pagamento su questo computer.");
        co_return check;
    }
    std::unique_ptr<RtPrinterDriver> driver = resolveDriverFor(entry->printerModel);
    std::shared_ptr<FiscalPrinterLane> lane = fiscalLaneOf(entry->printerModel, entry->printerIp);
    // Waits its turn like a print, so that the query does not cut into a receipt being printed on
    // the same device.
    co_await fiscalTakeTurn(lane);
    RtLastReceipt last;
    try {
        QCoro::Task<RtLastReceipt> reading = driver->lastReceipt(entry->printerIp);
        last = co_await std::move(reading);
    } catch (...) {
        // Turned into a text instead of passing on, so that the turn below is ended on this path
        // too.
        last.error = apiErrorText(std::current_exception());
    }
    fiscalEndTurn(lane);
    check.read = last.ok;
    check.receiptNumber = last.receiptNumber.value_or(QString());
    check.cents = last.cents;
    check.error = last.error;
    co_return check;
}

// Tries again to confirm the numbered receipts left from earlier failures, one after the other,
// and returns the ids accepted now. Nothing is printed, so neither a claim nor a printer's turn is
// needed.
QCoro::Task<QStringList> LocalPrinterService::confirmPending() {
    UnconfirmedFiscalReceipts store(m_unconfirmedPath);
    QStringList confirmed;
    // The ids are a snapshot, while confirm removes entries as the loop runs. Each entry is looked
    // up again because another call may have settled or changed it during an earlier wait.
    for (const QString& id : store.paymentIds()) {
        const std::optional<UnconfirmedFiscalReceipts::Entry> kept = store.find(id);
        // Unclear entries have no number to send and stay for the clerk.
        if (!kept || kept->state != LocalReceiptState::printedUnconfirmed) continue;
        QCoro::Task<LocalPrintResult> confirming = confirm(id, *kept);
        const LocalPrintResult result = co_await std::move(confirming);
        // Failures are not listed: temporary ones remain stored for the next run, and final
        // refusals have already been logged and dropped by confirm.
        if (result.ok) confirmed.append(id);
    }
    co_return confirmed;
}
