#pragma once
// Automatic fiscal printing on the desk computer of an owner or a staff
// member: while the gym's fiscal provider is "local_app" with a printer
// address and model, every payment row that the hosted database's realtime
// channel "fiscal-auto-print" delivers (inserts and updates of "payments")
// with "fiscal_status" "pending_local" is printed on that printer and
// confirmed (LocalPrinterService), and each finished print is reported.
//
//   auto service = std::make_unique<FiscalAutoPrintService>(owner, supabase, onEvent);
//   service->start();   // not awaited; false: dormant (the reason is logged)
//   ...
//   service->stop();    // or destroy it
//
// A payment is printed once while the service runs (an insert and its update
// arrive as two events); a failed print is tried again on its next change.
// Receipts printed before and not confirmed are confirmed again on start.
// Log lines carry the tag "[fiscal]".

#include "services/local_printer_service.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class OwnerService;
namespace platform {
class HostedDbClient;
class RealtimeChannel;
}  // namespace platform

struct FiscalAutoPrintEvent {
    QString paymentId;
    bool ok = false;
    std::optional<QString> receiptNumber;
    std::optional<QString> error;
};

class FiscalAutoPrintService : public QObject {
    Q_OBJECT
public:
    using LoadConfig = std::function<QCoro::Task<QJsonObject>()>;
    using OnEvent = std::function<void(const FiscalAutoPrintEvent&)>;
    using PrintAndConfirm = std::function<QCoro::Task<LocalPrintResult>(LocalPrintRequest)>;
    using ConfirmPending = std::function<QCoro::Task<QStringList>()>;
    // The hosted database client when it started (supabaseOrNull), else nullptr.
    using Supabase = std::function<platform::HostedDbClient*()>;

    // The program's service: the owner service's configuration and a LocalPrinterService on it.
    FiscalAutoPrintService(std::shared_ptr<OwnerService> owner, Supabase supabase, OnEvent onEvent, QObject* parent = nullptr);
    // The same with any functions of those shapes.
    static std::unique_ptr<FiscalAutoPrintService> withDelegates(LoadConfig loadConfig, OnEvent onEvent,
                                                                 PrintAndConfirm printAndConfirm, Supabase supabase,
                                                                 ConfirmPending confirmPending = {});
    ~FiscalAutoPrintService() override;

    // True when the service listens. A second start answers at once (a
    // dormant service stays dormant until stop).
    QCoro::Task<bool> start();
    // One row change; returns at once.
    void handlePaymentEvent(const QJsonObject& row);
    QCoro::Task<void> stop();

    bool listening() const;
    QString printerIp() const;
    QString printerModel() const;

private:
    struct State;
    FiscalAutoPrintService(std::shared_ptr<State> state, QObject* parent);
    static QCoro::Task<void> _drivePrint(std::shared_ptr<State> state, QString id, QJsonObject row);

    std::shared_ptr<State> m_state;
};
