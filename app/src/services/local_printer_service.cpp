#include "services/local_printer_service.h"

#include "core/log.h"
#include "core/private_files.h"
#include "core/result_slot.h"
#include "services/owner_service.h"
#include "services/rt_printer_drivers.h"
#include "utils/api_error_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <deque>
#include <exception>

namespace {

// One printer's turn: prints run one after the other, in the order they came.
struct FiscalPrinterLane {
    bool busy = false;
    std::deque<core::ResultSlot> waiting;
};

std::shared_ptr<FiscalPrinterLane> fiscalLaneOf(const QString& model, const QString& ip) {
    static QHash<QString, std::shared_ptr<FiscalPrinterLane>> lanes;
    std::shared_ptr<FiscalPrinterLane>& lane = lanes[model + QLatin1Char('@') + ip];
    if (!lane) lane = std::make_shared<FiscalPrinterLane>();
    return lane;
}

QCoro::Task<void> fiscalTakeTurn(std::shared_ptr<FiscalPrinterLane> lane) {
    if (!lane->busy) {
        lane->busy = true;
        co_return;
    }
    core::ResultSlot slot;
    lane->waiting.push_back(slot);
    co_await slot.wait();
}

void fiscalEndTurn(const std::shared_ptr<FiscalPrinterLane>& lane) {
    if (lane->waiting.empty()) {
        lane->busy = false;
        return;
    }
    core::ResultSlot next = lane->waiting.front();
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

QJsonObject UnconfirmedFiscalReceipts::read() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool UnconfirmedFiscalReceipts::write(const QJsonObject& all) {
    if (!core::makePrivateFolder(QFileInfo(m_path).absolutePath())) return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
    return file.commit() && core::makePrivateFile(m_path);
}

std::optional<UnconfirmedFiscalReceipts::Entry> UnconfirmedFiscalReceipts::find(const QString& paymentId) const {
    const QJsonValue v = read().value(paymentId);
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    const QString number = o.value(QLatin1String("receipt_number")).toString();
    if (number.isEmpty()) return std::nullopt;
    Entry e;
    e.receiptNumber = number;
    if (o.value(QLatin1String("emitted_at")).isString()) e.emittedAt = o.value(QLatin1String("emitted_at")).toString();
    if (o.value(QLatin1String("raw_response")).isObject()) e.raw = o.value(QLatin1String("raw_response")).toObject();
    return e;
}

QStringList UnconfirmedFiscalReceipts::paymentIds() const { return read().keys(); }

bool UnconfirmedFiscalReceipts::put(const QString& paymentId, const Entry& entry) {
    QJsonObject all = read();
    QJsonObject o{{QStringLiteral("receipt_number"), entry.receiptNumber}};
    if (entry.emittedAt) o.insert(QStringLiteral("emitted_at"), *entry.emittedAt);
    if (entry.raw) o.insert(QStringLiteral("raw_response"), *entry.raw);
    all.insert(paymentId, o);
    return write(all);
}

bool UnconfirmedFiscalReceipts::remove(const QString& paymentId) {
    QJsonObject all = read();
    if (!all.contains(paymentId)) return true;
    all.remove(paymentId);
    return write(all);
}

// ---- the service ----------------------------------------------------------------------------

LocalPrinterService::LocalPrinterService(std::shared_ptr<OwnerService> owner, QString unconfirmedPath)
    : m_owner(std::move(owner)), m_unconfirmedPath(std::move(unconfirmedPath)) {}

QCoro::Task<LocalPrintResult> LocalPrinterService::confirm(QString paymentId, UnconfirmedFiscalReceipts::Entry entry) {
    std::shared_ptr<OwnerService> owner = m_owner;
    UnconfirmedFiscalReceipts store(m_unconfirmedPath);
    LocalPrintResult result;
    std::optional<QString> failure;
    try {
        QCoro::Task<QJsonObject> confirming =
            owner->confirmLocalFiscalPrint(paymentId, entry.emittedAt, entry.raw, entry.receiptNumber);
        co_await std::move(confirming);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (failure) {
        fiscalLog(QStringLiteral("LocalPrinterService: confirm endpoint failed for payment=") + paymentId +
                  QStringLiteral(" after successful print (number=") + entry.receiptNumber + QStringLiteral("): ") + *failure);
        result.error = QStringLiteral("Scontrino stampato (N. ") + entry.receiptNumber +
                       QStringLiteral(") ma salvataggio nel sistema fallito: ") + *failure +
                       QStringLiteral(". Riprova \"Riconferma scontrino\".");
        co_return result;
    }
    if (!store.remove(paymentId))
        fiscalLog(QStringLiteral("LocalPrinterService: could not clear the kept receipt of payment=") + paymentId);
    result.ok = true;
    result.receiptNumber = entry.receiptNumber;
    co_return result;
}

QCoro::Task<LocalPrintResult> LocalPrinterService::printAndConfirm(LocalPrintRequest request) {
    UnconfirmedFiscalReceipts store(m_unconfirmedPath);
    // Printed before, never confirmed: the paper exists, only the backend is told.
    if (const std::optional<UnconfirmedFiscalReceipts::Entry> kept = store.find(request.paymentId)) {
        fiscalLog(QStringLiteral("LocalPrinterService: payment=") + request.paymentId + QStringLiteral(" already printed (number=") +
                  kept->receiptNumber + QStringLiteral("), confirming only"));
        QCoro::Task<LocalPrintResult> confirming = confirm(request.paymentId, *kept);
        const LocalPrintResult result = co_await std::move(confirming);
        co_return result;
    }
    std::unique_ptr<RtPrinterDriver> driver = resolveDriverFor(request.printerModel);
    const QString label = driver->label();
    std::shared_ptr<FiscalPrinterLane> lane = fiscalLaneOf(request.printerModel, request.printerIp);
    co_await fiscalTakeTurn(lane);
    // A print of the same payment that was waiting behind this one's turn.
    if (const std::optional<UnconfirmedFiscalReceipts::Entry> kept = store.find(request.paymentId)) {
        fiscalEndTurn(lane);
        QCoro::Task<LocalPrintResult> confirming = confirm(request.paymentId, *kept);
        const LocalPrintResult result = co_await std::move(confirming);
        co_return result;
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
    if (thrown) {
        fiscalEndTurn(lane);
        std::rethrow_exception(thrown);
    }
    if (!outcome.ok) {
        fiscalEndTurn(lane);
        fiscalLog(QStringLiteral("LocalPrinterService: driver ") + label + QStringLiteral(" reported failure (code=") +
                  outcome.errorCode.value_or(QString()) + QStringLiteral(", msg=") + outcome.error.value_or(QString()) +
                  QStringLiteral(") for payment=") + request.paymentId);
        LocalPrintResult failed;
        failed.error = outcome.error;
        co_return failed;
    }
    UnconfirmedFiscalReceipts::Entry entry{outcome.receiptNumber.value_or(QString()), outcome.emittedAt, outcome.raw};
    // Kept before the backend is asked, so that a crash or a refusal never prints it again.
    if (!store.put(request.paymentId, entry))
        fiscalLog(QStringLiteral("LocalPrinterService: could not keep the printed receipt of payment=") + request.paymentId);
    fiscalEndTurn(lane);
    QCoro::Task<LocalPrintResult> confirming = confirm(request.paymentId, entry);
    const LocalPrintResult result = co_await std::move(confirming);
    co_return result;
}

QCoro::Task<QStringList> LocalPrinterService::confirmPending() {
    UnconfirmedFiscalReceipts store(m_unconfirmedPath);
    QStringList confirmed;
    for (const QString& id : store.paymentIds()) {
        const std::optional<UnconfirmedFiscalReceipts::Entry> kept = store.find(id);
        if (!kept) continue;
        QCoro::Task<LocalPrintResult> confirming = confirm(id, *kept);
        const LocalPrintResult result = co_await std::move(confirming);
        if (result.ok) confirmed.append(id);
    }
    co_return confirmed;
}
