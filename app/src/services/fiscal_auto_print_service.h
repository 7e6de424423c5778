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
// arrive as two events); a print that printed nothing is tried again on its
// next change, one whose outcome is unclear never (LocalPrinterService keeps
// it for the clerk). Receipts printed before and not confirmed are confirmed
// again on start. Only payments of the gym whose printer is configured are
// printed ("gym_id" of the row, also the channel's filter), and only on the
// computer chosen as that gym's printing desk (FiscalPrintingDesk, a file of
// this computer); the others stay dormant. The choice is also claimed on the
// gym's shared channel (services/fiscal_desk_claims) when there is one: a
// computer whose setting says "printing desk" while another computer holds
// that place stays dormant and names it (`printingDeskName`). The program's
// service makes the gym's claims and makes them the active ones, so every
// print of this computer (automatic or "Stampa scontrino") is claimed.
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

class FiscalDeskClaims;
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
    LocalReceiptState state = LocalReceiptState::notPrinted;
};

// Whether this computer prints a gym's receipts automatically: a JSON file
// {gym id: true} in the application data folder, written through a
// temporary file. One desk per gym is chosen in the fiscal settings.
class FiscalPrintingDesk {
public:
    static QString defaultPath();
    explicit FiscalPrintingDesk(QString path = defaultPath());
    bool isPrintingDesk(const QString& gymId) const;
    // False when the file could not be written.
    bool set(const QString& gymId, bool printingDesk);

private:
    QString m_path;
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
    // The gym whose printer the configuration names (the active gym).
    using ActiveGym = std::function<std::optional<QString>()>;
    // Whether this computer is that gym's printing desk.
    using IsPrintingDesk = std::function<bool(const QString& gymId)>;

    // The program's service: the owner service's configuration and active
    // gym, a LocalPrinterService on it, the printing desk of this computer.
    FiscalAutoPrintService(std::shared_ptr<OwnerService> owner, Supabase supabase, OnEvent onEvent, QObject* parent = nullptr);
    // The same with any functions of those shapes.
    static std::unique_ptr<FiscalAutoPrintService> withDelegates(LoadConfig loadConfig, OnEvent onEvent,
                                                                 PrintAndConfirm printAndConfirm, Supabase supabase,
                                                                 ConfirmPending confirmPending, ActiveGym activeGym,
                                                                 IsPrintingDesk isPrintingDesk);
    ~FiscalAutoPrintService() override;

    // True when the service listens. A second start answers at once (a
    // dormant service stays dormant until stop).
    QCoro::Task<bool> start();
    // One row change; returns at once.
    void handlePaymentEvent(const QJsonObject& row);
    QCoro::Task<void> stop();

    // The gym of the configured printer (the program's default: the REST client's active gym).
    void setActiveGym(ActiveGym activeGym);
    // The claims of a gym's desks (the program's default: made by the service
    // for the gym, the active ones while it runs; none: no claims, as a lone computer).
    using DeskClaimsOf = std::function<FiscalDeskClaims*(const QString& gymId)>;
    void setDeskClaims(DeskClaimsOf claimsOf);

    bool listening() const;
    // Dormant because another computer is the gym's printing desk.
    bool otherDeskPrints() const;
    // The computer that holds the printing desk when it is another one and is known.
    QString printingDeskName() const;
    QString printerIp() const;
    QString printerModel() const;

private:
    struct State;
    FiscalAutoPrintService(std::shared_ptr<State> state, QObject* parent);
    static QCoro::Task<void> _drivePrint(std::shared_ptr<State> state, QString id, QJsonObject row);
    static QCoro::Task<void> reclaimPrintingDesk(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};
