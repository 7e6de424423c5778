#include "services/fiscal_auto_print_service.h"

#include "core/json.h"
#include "core/log.h"
#include "platform/hosted_db.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"

#include <QPointer>

#include <exception>

struct FiscalAutoPrintService::State {
    LoadConfig loadConfig;
    OnEvent onEvent;
    PrintAndConfirm printAndConfirm;
    ConfirmPending confirmPending;
    Supabase supabase;
    std::unique_ptr<platform::RealtimeChannel> channel;
    QString printerIp;
    QString printerModel;
    bool started = false;
    QSet<QString> inFlight;
    QSet<QString> done;
};

namespace {

void autoPrintLog(const QString& line) { core::logLine(QStringLiteral("[fiscal] FiscalAutoPrintService: ") + line); }

}  // namespace

FiscalAutoPrintService::FiscalAutoPrintService(std::shared_ptr<State> state, QObject* parent)
    : QObject(parent), m_state(std::move(state)) {}

FiscalAutoPrintService::FiscalAutoPrintService(std::shared_ptr<OwnerService> owner, Supabase supabase, OnEvent onEvent,
                                               QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>()) {
    auto printer = std::make_shared<LocalPrinterService>(owner);
    m_state->loadConfig = [owner]() { return owner->getFiscalProviderConfig(); };
    m_state->onEvent = std::move(onEvent);
    m_state->printAndConfirm = [printer](LocalPrintRequest r) { return printer->printAndConfirm(std::move(r)); };
    m_state->confirmPending = [printer]() { return printer->confirmPending(); };
    m_state->supabase = std::move(supabase);
}

std::unique_ptr<FiscalAutoPrintService> FiscalAutoPrintService::withDelegates(LoadConfig loadConfig, OnEvent onEvent,
                                                                              PrintAndConfirm printAndConfirm, Supabase supabase,
                                                                              ConfirmPending confirmPending) {
    auto state = std::make_shared<State>();
    state->loadConfig = std::move(loadConfig);
    state->onEvent = std::move(onEvent);
    state->printAndConfirm = std::move(printAndConfirm);
    state->confirmPending = std::move(confirmPending);
    state->supabase = std::move(supabase);
    return std::unique_ptr<FiscalAutoPrintService>(new FiscalAutoPrintService(std::move(state), nullptr));
}

FiscalAutoPrintService::~FiscalAutoPrintService() {
    // Prints still running finish on their own state and report; the channel goes now.
    m_state->channel.reset();
    m_state->started = false;
}

bool FiscalAutoPrintService::listening() const { return bool(m_state->channel); }
QString FiscalAutoPrintService::printerIp() const { return m_state->printerIp; }
QString FiscalAutoPrintService::printerModel() const { return m_state->printerModel; }

QCoro::Task<bool> FiscalAutoPrintService::start() {
    std::shared_ptr<State> state = m_state;
    if (state->started) co_return bool(state->channel);
    state->started = true;
    QJsonObject config;
    try {
        QCoro::Task<QJsonObject> loading = state->loadConfig();
        config = co_await std::move(loading);
    } catch (...) {
        autoPrintLog(QStringLiteral("getFiscalProviderConfig failed; staying dormant: ") + apiErrorText(std::current_exception()));
        co_return false;
    }
    // Stopped while the configuration was on its way.
    if (!state->started) co_return false;
    const QString provider = json::textOf(config.value(QLatin1String("fiscal_provider")));
    if (provider != QLatin1String("local_app")) {
        autoPrintLog(QStringLiteral("gym uses provider=") + provider + QStringLiteral(" (not local_app), staying dormant"));
        co_return false;
    }
    const QJsonValue masked = config.value(QLatin1String("fiscal_provider_config_masked"));
    if (masked.isObject()) {
        state->printerIp = json::textOf(masked.toObject().value(QLatin1String("printer_ip")));
        state->printerModel = json::textOf(masked.toObject().value(QLatin1String("printer_model")));
    }
    if (state->printerIp.isEmpty() || state->printerModel.isEmpty()) {
        autoPrintLog(QStringLiteral("provider=local_app but printer_ip/model missing, staying dormant"));
        co_return false;
    }
    // Receipts printed before and never confirmed: only their confirmation goes again.
    if (state->confirmPending) {
        try {
            QCoro::Task<QStringList> confirming = state->confirmPending();
            const QStringList confirmed = co_await std::move(confirming);
            for (const QString& id : confirmed) state->done.insert(id);
            if (!confirmed.isEmpty()) autoPrintLog(QStringLiteral("confirmed receipts printed earlier: ") + confirmed.join(QStringLiteral(", ")));
        } catch (...) {
            autoPrintLog(QStringLiteral("confirming earlier receipts failed: ") + apiErrorText(std::current_exception()));
        }
        if (!state->started) co_return false;
    }
    platform::HostedDbClient* client = state->supabase ? state->supabase() : nullptr;
    if (!client) {
        autoPrintLog(QStringLiteral("Supabase not initialised; staying dormant"));
        co_return false;
    }
    const QString payments = QStringLiteral("payments");
    QPointer<FiscalAutoPrintService> self(this);
    try {
        state->channel = client->subscribe(QStringLiteral("fiscal-auto-print"),
                                           {platform::RealtimeBinding{QStringLiteral("UPDATE"), payments, {}},
                                            platform::RealtimeBinding{QStringLiteral("INSERT"), payments, {}}},
                                           [self](const platform::RealtimeChange& change) {
                                               if (self) self->handlePaymentEvent(change.record);
                                           });
    } catch (const std::exception& e) {
        // No realtime connection on this computer: nothing arrives to print.
        autoPrintLog(QStringLiteral("realtime subscribe failed; staying dormant: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
    autoPrintLog(QStringLiteral("subscribed to payments channel (printer=") + state->printerModel + QStringLiteral(" @ ") +
                 state->printerIp + QLatin1Char(')'));
    co_return true;
}

void FiscalAutoPrintService::handlePaymentEvent(const QJsonObject& row) {
    if (row.isEmpty()) return;
    if (json::textOf(row.value(QLatin1String("fiscal_status"))) != QLatin1String("pending_local")) return;
    const QString id = json::textOf(row.value(QLatin1String("id")));
    if (id.isEmpty() || m_state->inFlight.contains(id) || m_state->done.contains(id)) return;
    m_state->inFlight.insert(id);
    _drivePrint(m_state, id, row);
}

QCoro::Task<void> FiscalAutoPrintService::_drivePrint(std::shared_ptr<State> state, QString id, QJsonObject row) {
    LocalPrintRequest request{id, row, state->printerIp, state->printerModel};
    std::optional<LocalPrintResult> result;
    QString failure;
    try {
        QCoro::Task<LocalPrintResult> printing = state->printAndConfirm(std::move(request));
        result = co_await std::move(printing);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    state->inFlight.remove(id);
    FiscalAutoPrintEvent event;
    event.paymentId = id;
    if (result) {
        if (result->ok) state->done.insert(id);
        event.ok = result->ok;
        if (!result->receiptNumber.isEmpty()) event.receiptNumber = result->receiptNumber;
        event.error = result->error;
    } else {
        autoPrintLog(QStringLiteral("print failed for payment=") + id + QStringLiteral(": ") + failure);
        event.error = failure;
    }
    if (state->onEvent) state->onEvent(event);
}

QCoro::Task<void> FiscalAutoPrintService::stop() {
    std::unique_ptr<platform::RealtimeChannel> channel = std::move(m_state->channel);
    m_state->started = false;
    m_state->inFlight.clear();
    m_state->done.clear();
    // Destroying the channel unsubscribes it.
    channel.reset();
    co_return;
}
