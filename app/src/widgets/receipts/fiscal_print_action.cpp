/*
 * Decides which receipt action a payment row offers and runs it as a coroutine that ends in a
 * toast. The action depends on the payment's status and on whether UnconfirmedFiscalReceipts holds
 * an entry for its id. Running one marks the id in a set shared by the whole process, settles
 * which printer to use, then opens the reconfirm sheet or prints. The mark must be gone on every
 * way out, or that payment stays busy until the program ends.
 */
#include "widgets/receipts/fiscal_print_action.h"

#include "core/json.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_toast.h"
#include "widgets/receipts/receipt_reconfirm_sheet.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <exception>

namespace {

// Payment ids with an action in progress. The set has no lock, so it must stay on one thread.
QSet<QString>& fiscalActionsRunning() {
    static QSet<QString> running;
    return running;
}

}  // namespace

QString fiscalPrintActionFor(const QJsonObject& payment) {
    const QString id = json::textOf(payment.value(QLatin1String("id")));
    // The status test comes first: a kept unconfirmed entry alone offers nothing once the payment
    // has left "pending_local".
    if (id.isEmpty() || json::textOf(payment.value(QLatin1String("fiscal_status"))) != QLatin1String("pending_local")) return {};
    return UnconfirmedFiscalReceipts().find(id) ? QStringLiteral("reconfirm_fiscal") : QStringLiteral("print_fiscal");
}

QString fiscalPrintActionLabel(const QString& action) {
    if (action == QLatin1String("print_fiscal")) return QStringLiteral("Stampa scontrino");
    if (action == QLatin1String("reconfirm_fiscal")) return QStringLiteral("Riconferma scontrino");
    return {};
}

bool fiscalPrintActionBusy(const QString& paymentId) { return fiscalActionsRunning().contains(paymentId); }

QCoro::Task<std::optional<LocalPrintResult>> runFiscalPrintAction(QWidget* over, std::shared_ptr<OwnerService> owner, QString action,
                                                                  QJsonObject payment) {
    const QString id = json::textOf(payment.value(QLatin1String("id")));
    if (id.isEmpty() || !owner || fiscalActionsRunning().contains(id)) co_return std::nullopt;
    // Inserted before the first co_await, so a second click on the same payment already finds the
    // id and returns none.
    fiscalActionsRunning().insert(id);
    // The view may be destroyed while the coroutine is suspended, so it is tested again after each
    // wait before use.
    QPointer<QWidget> view(over);
    const std::optional<UnconfirmedFiscalReceipts::Entry> kept = UnconfirmedFiscalReceipts().find(id);
    LocalPrintRequest request{id, payment, kept ? kept->printerIp : QString(), kept ? kept->printerModel : QString()};
    std::optional<QString> failure;
    // If either value is missing, both are read again: a kept IP without a model is replaced too,
    // so address and model come from the same configuration.
    if (request.printerIp.isEmpty() || request.printerModel.isEmpty()) {
        try {
            QCoro::Task<QJsonObject> reading = owner->getFiscalProviderConfig();
            const QJsonObject config = co_await std::move(reading);
            const QJsonObject m = config.value(QLatin1String("fiscal_provider_config_masked")).toObject();
            request.printerIp = json::textOf(m.value(QLatin1String("printer_ip")));
            request.printerModel = json::textOf(m.value(QLatin1String("printer_model")));
        } catch (...) {
            failure = apiErrorText(std::current_exception());
        }
    }
    std::optional<LocalPrintResult> result;
    auto printer = std::make_shared<LocalPrinterService>(owner);
    if (!view) {
        fiscalActionsRunning().remove(id);
        co_return std::nullopt;
    }
    // Handled before the failure and empty-printer checks, so the sheet opens even when the
    // configuration could not be read.
    if (action == QLatin1String("reconfirm_fiscal")) {
        QCoro::Task<std::optional<LocalPrintResult>> showing = showReceiptReconfirmSheet(view, printer, request);
        result = co_await std::move(showing);
        fiscalActionsRunning().remove(id);
        if (view && result && result->ok) showAppToast(view, QStringLiteral("Scontrino registrato: N. ") + result->receiptNumber);
        co_return result;
    }
    if (failure) {
        fiscalActionsRunning().remove(id);
        showAppToast(view, QStringLiteral("Errore stampa scontrino: ") + *failure, ToastOptions::errorIf(true));
        co_return std::nullopt;
    }
    if (request.printerIp.isEmpty() || request.printerModel.isEmpty()) {
        fiscalActionsRunning().remove(id);
        showAppToast(view, QString::fromUtf8("Configura modello + IP della stampante in Impostazioni → POS prima di stampare."),
                     ToastOptions::notice());
        co_return std::nullopt;
    }
    try {
        QCoro::Task<LocalPrintResult> printing = printer->printAndConfirm(request);
        result = co_await std::move(printing);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    fiscalActionsRunning().remove(id);
    // With the view gone there is no toast, but the caller still gets the outcome of the print, or
    // none if it threw.
    if (!view) co_return result;
    // Tested first because result is empty after an exception, and the branches below dereference
    // it.
    if (failure) showAppToast(view, QStringLiteral("Errore stampa scontrino: ") + *failure, ToastOptions::errorIf(true));
    else if (result->ok) showAppToast(view, QStringLiteral("Scontrino stampato: N. ") + result->receiptNumber);
    else if (result->state == LocalReceiptState::alreadyIssued) showAppToast(view, result->error.value_or(QString()), ToastOptions::notice());
    else showAppToast(view, localPrintFailureText(result->state, result->error), ToastOptions::errorIf(true));
    co_return result;
}
