/*
 * Listens to a gym's payment rows on a realtime channel and prints the receipts of those marked
 * "pending_local". start checks one condition after another and subscribes only at the end; from
 * then on handlePaymentEvent filters the rows and _drivePrint prints one payment and reports the
 * outcome. What the coroutines share is in State, held by shared_ptr, so a print can finish after
 * the service is gone. stop and the destructor give up both the channel and the claimed place of
 * printing desk.
 */
#include "services/fiscal_auto_print_service.h"

#include "core/json.h"
#include "core/log.h"
#include "platform/hosted_db.h"
#include "services/api_client.h"
#include "services/fiscal_desk_claims.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <exception>

// Outlives the service while a coroutine still holds it, so nothing in it may rely on the service
// being there.
struct FiscalAutoPrintService::State {
    LoadConfig loadConfig;
    OnEvent onEvent;
    PrintAndConfirm printAndConfirm;
    ConfirmPending confirmPending;
    Supabase supabase;
    ActiveGym activeGym;
    IsPrintingDesk isPrintingDesk;
    DeskClaimsOf claimsOf;
    std::unique_ptr<FiscalDeskClaims> ownClaims;  // the program's, for its gym
    // Only watches: it may point to ownClaims or to an object supplied through setDeskClaims, and
    // becomes null when that object is destroyed.
    QPointer<FiscalDeskClaims> claims;
    QString gymId;
    bool otherDesk = false;
    QString otherDeskName;
    // True while a new claim is under way, so that further change signals do not start a second
    // one.
    bool reclaiming = false;
    std::unique_ptr<platform::RealtimeChannel> channel;
    QString printerIp;
    QString printerModel;
    // Set before the first wait of start and cleared by stop and the destructor; a start that is
    // still waiting reads it to learn that it was stopped.
    bool started = false;
    // Payment ids being printed now; an id leaves when its print ends, whatever the result.
    QSet<QString> inFlight;
    // Payment ids that must not be printed again during this run.
    QSet<QString> done;
};

namespace {

void autoPrintLog(const QString& line) { core::logLine(QStringLiteral("[fiscal] FiscalAutoPrintService: ") + line); }

}  // namespace

// ---- the printing desk of this computer ------------------------------------------------------

QString FiscalPrintingDesk::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/fiscal/printing_desk.json");
}

FiscalPrintingDesk::FiscalPrintingDesk(QString path) : m_path(std::move(path)) {}

// Only a JSON true under the gym's id counts. With {"g1":true} in the file, "g1" gives true and
// "g2" gives false; a missing file or text that is not JSON gives false as well.
bool FiscalPrintingDesk::isPrintingDesk(const QString& gymId) const {
    if (gymId.isEmpty()) return false;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return QJsonDocument::fromJson(file.readAll()).object().value(gymId) == QJsonValue(true);
}

// The whole map is read first so that the entries of other gyms stay: with {"g1":true}, setting
// "g2" stores both. Switching a gym off removes its key instead of storing false.
bool FiscalPrintingDesk::set(const QString& gymId, bool printingDesk) {
    if (gymId.isEmpty()) return false;
    QJsonObject all;
    {
        // The inner block closes the file before it is replaced below.
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) all = QJsonDocument::fromJson(file.readAll()).object();
    }
    if (printingDesk) all.insert(gymId, true);
    else all.remove(gymId);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the old one on commit, so a write that
    // fails leaves the earlier settings in place.
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
    return out.commit();
}

// ---- the service -------------------------------------------------------------------------------

FiscalAutoPrintService::FiscalAutoPrintService(std::shared_ptr<State> state, QObject* parent)
    : QObject(parent), m_state(std::move(state)) {}

FiscalAutoPrintService::FiscalAutoPrintService(std::shared_ptr<OwnerService> owner, Supabase supabase, OnEvent onEvent,
                                               QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>()) {
    // One printer service serves both the printing and the later confirmation; the callbacks share
    // its ownership and that of the owner service.
    auto printer = std::make_shared<LocalPrinterService>(owner);
    m_state->loadConfig = [owner]() { return owner->getFiscalProviderConfig(); };
    m_state->onEvent = std::move(onEvent);
    m_state->printAndConfirm = [printer](LocalPrintRequest r) { return printer->printAndConfirm(std::move(r)); };
    m_state->confirmPending = [printer]() { return printer->confirmPending(); };
    m_state->supabase = std::move(supabase);
    m_state->activeGym = [owner]() { return owner->api().activeGymId(); };
    m_state->isPrintingDesk = [](const QString& gymId) { return FiscalPrintingDesk().isPrintingDesk(gymId); };
    // The callback is stored in State itself, so a strong pointer here would form a cycle and
    // State would never be freed.
    std::weak_ptr<State> weak = m_state;
    Supabase channelClient = m_state->supabase;
    m_state->claimsOf = [weak, channelClient](const QString& gymId) -> FiscalDeskClaims* {
        const std::shared_ptr<State> state = weak.lock();
        if (!state) return nullptr;
        // A claims object belongs to one gym. Asking for the same gym again returns the same
        // object; another gym replaces it, and pointers that watched the former one become null.
        if (!state->ownClaims || state->ownClaims->gymId() != gymId) {
            state->ownClaims = std::make_unique<FiscalDeskClaims>(gymId, FiscalDeskClaims::thisComputer(),
                                                                  FiscalDeskClaims::channelsOf(channelClient));
            state->ownClaims->setPrintsWithoutChannel([gymId] { return FiscalPrintingDesk().isPrintingDesk(gymId); });
        }
        FiscalDeskClaims::setActive(state->ownClaims.get());
        return state->ownClaims.get();
    };
}

// Leaves claimsOf empty: unless setDeskClaims is called before start, no place is claimed and
// isPrintingDesk alone decides.
std::unique_ptr<FiscalAutoPrintService> FiscalAutoPrintService::withDelegates(LoadConfig loadConfig, OnEvent onEvent,
                                                                              PrintAndConfirm printAndConfirm, Supabase supabase,
                                                                              ConfirmPending confirmPending, ActiveGym activeGym,
                                                                              IsPrintingDesk isPrintingDesk) {
    auto state = std::make_shared<State>();
    state->loadConfig = std::move(loadConfig);
    state->onEvent = std::move(onEvent);
    state->printAndConfirm = std::move(printAndConfirm);
    state->confirmPending = std::move(confirmPending);
    state->supabase = std::move(supabase);
    state->activeGym = std::move(activeGym);
    state->isPrintingDesk = std::move(isPrintingDesk);
    return std::unique_ptr<FiscalAutoPrintService>(new FiscalAutoPrintService(std::move(state), nullptr));
}

FiscalAutoPrintService::~FiscalAutoPrintService() {
    // Prints still running finish on their own state and report; the channel goes now.
    m_state->channel.reset();
    // A start that is still waiting on its own copy of the state sees this after its wait and
    // gives up.
    m_state->started = false;
    if (m_state->claims && m_state->claims->holds(FiscalDeskClaims::printingDeskSubject()))
        m_state->claims->release(FiscalDeskClaims::printingDeskSubject());
}

bool FiscalAutoPrintService::listening() const { return bool(m_state->channel); }
bool FiscalAutoPrintService::otherDeskPrints() const { return m_state->otherDesk; }
void FiscalAutoPrintService::setActiveGym(ActiveGym activeGym) { m_state->activeGym = std::move(activeGym); }
void FiscalAutoPrintService::setDeskClaims(DeskClaimsOf claimsOf) { m_state->claimsOf = std::move(claimsOf); }
// The name learned from a lost claim comes first, then the desk that the claims object sees
// holding the place now; empty when neither is known.
QString FiscalAutoPrintService::printingDeskName() const {
    if (!m_state->otherDeskName.isEmpty()) return m_state->otherDeskName;
    if (m_state->claims)
        if (const auto desk = m_state->claims->heldElsewhere(FiscalDeskClaims::printingDeskSubject())) return desk->name;
    return {};
}
QString FiscalAutoPrintService::printerIp() const { return m_state->printerIp; }
QString FiscalAutoPrintService::printerModel() const { return m_state->printerModel; }

// Gives true once the subscription stands. The order matters: the place of printing desk is
// settled and earlier receipts are confirmed before the first payment row can arrive. Since stop
// or the destructor may run during a wait, started is read again before going on.
QCoro::Task<bool> FiscalAutoPrintService::start() {
    // The service may be destroyed at a wait, so the coroutine keeps its own hold on the state and
    // does not go through m_state again.
    std::shared_ptr<State> state = m_state;
    QPointer<FiscalAutoPrintService> self(this);
    // A second call does not start over, even while the first still waits: it tells whether the
    // channel is there now. A start that ended dormant leaves started true, so stop has to run
    // before another try.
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
    // The gym whose printer this is; its payments only, on its printing desk only.
    const std::optional<QString> gym = state->activeGym ? state->activeGym() : std::nullopt;
    if (!gym || gym->isEmpty()) {
        autoPrintLog(QStringLiteral("no active gym, staying dormant"));
        co_return false;
    }
    // Fixed for this run: the subscription filter and the check in handlePaymentEvent both use it,
    // even if the active gym changes later.
    state->gymId = *gym;
    // Fetched before the desk setting is tested, so that printingDeskName can name the holder on a
    // computer that stays dormant.
    state->claims = state->claimsOf ? state->claimsOf(*gym) : nullptr;
    if (!state->isPrintingDesk || !state->isPrintingDesk(*gym)) {
        state->otherDesk = true;
        autoPrintLog(QStringLiteral("this computer is not the printing desk of gym=") + *gym + QStringLiteral(", staying dormant"));
        co_return false;
    }
    // The place of printing desk is claimed where the gym's other computers see it.
    if (state->claims) {
        QPointer<FiscalDeskClaims> claims = state->claims;
        QCoro::Task<bool> joining = claims->ready();
        const bool joined = co_await std::move(joining);
        // The claims object may have been replaced or destroyed during the wait.
        if (!state->started || !claims) co_return false;
        // Without the desks' channel nothing can be claimed, and the setting of this computer,
        // tested above, is enough to go on.
        if (joined) {
            QCoro::Task<FiscalDeskClaims::Claim> claiming = claims->claim(FiscalDeskClaims::printingDeskSubject(), false);
            const FiscalDeskClaims::Claim claim = co_await std::move(claiming);
            if (!state->started) {
                // stop ran before the place was won and so had nothing to release; it is given
                // back here, or it would stay taken by a computer that does not print.
                if (claims && claim.verdict == FiscalDeskClaims::Verdict::won) claims->release(FiscalDeskClaims::printingDeskSubject());
                co_return false;
            }
            // No answer is treated like a lost claim. An unavailable channel is not: then printing
            // goes on.
            if (claim.verdict == FiscalDeskClaims::Verdict::lost || claim.verdict == FiscalDeskClaims::Verdict::noAnswer) {
                state->otherDesk = true;
                state->otherDeskName = claim.holder.name;
                autoPrintLog(QStringLiteral("gym=") + *gym + QStringLiteral(": the printing desk is held by ") +
                             (claim.holder.name.isEmpty() ? QStringLiteral("a desk that did not answer") : claim.holder.name) +
                             QStringLiteral(", staying dormant"));
                co_return false;
            }
            if (claim.verdict == FiscalDeskClaims::Verdict::unavailable)
                autoPrintLog(QStringLiteral("the desks' channel went before the claim; printing as this computer's setting says"));
        } else {
            autoPrintLog(QStringLiteral("the desks' channel is not available; printing as this computer's setting says"));
        }
    }
    // Receipts printed before and never confirmed: only their confirmation goes again.
    if (state->confirmPending) {
        try {
            QCoro::Task<QStringList> confirming = state->confirmPending();
            const QStringList confirmed = co_await std::move(confirming);
            // Marked as done before the subscription, so a later change of such a row does not
            // print a second receipt.
            for (const QString& id : confirmed) state->done.insert(id);
            if (!confirmed.isEmpty()) autoPrintLog(QStringLiteral("confirmed receipts printed earlier: ") + confirmed.join(QStringLiteral(", ")));
        } catch (...) {
            // Only logged: a failed confirmation does not keep new payments from being printed.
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
    try {
        // For the gym "g1" the filter reads "gym_id=eq.g1". Inserts and updates are both followed,
        // as a payment can be created as "pending_local" or become so later.
        const QString filter = QStringLiteral("gym_id=eq.") + state->gymId;
        state->channel = client->subscribe(QStringLiteral("fiscal-auto-print"),
                                           {platform::RealtimeBinding{QStringLiteral("UPDATE"), payments, filter},
                                            platform::RealtimeBinding{QStringLiteral("INSERT"), payments, filter}},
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
    // Back on the desks' channel after a loss, the place is claimed again; lost meanwhile, this computer stops.
    if (!self) co_return true;
    if (state->claims) {
        std::weak_ptr<State> weak = state;
        // The service is the connection's context, so Qt drops the connection with it. The state
        // is captured weakly, because State can own the claims object that holds this connection.
        connect(state->claims.data(), &FiscalDeskClaims::changed, this, [weak] {
            const std::shared_ptr<State> s = weak.lock();
            // The signal alone is no reason to claim: this computer must still be listening, the
            // desks' channel must be back, the place must not be held already and no other claim
            // may be running.
            if (!s || !s->channel || !s->claims || s->reclaiming || !s->claims->available() ||
                s->claims->holds(FiscalDeskClaims::printingDeskSubject()))
                return;
            // Set before the coroutine starts, so that a change signal raised by the claim itself
            // returns above.
            s->reclaiming = true;
            reclaimPrintingDesk(s);
        });
    }
    co_return true;
}

QCoro::Task<void> FiscalAutoPrintService::reclaimPrintingDesk(std::shared_ptr<State> state) {
    QPointer<FiscalDeskClaims> claims = state->claims;
    QCoro::Task<FiscalDeskClaims::Claim> claiming = claims->claim(FiscalDeskClaims::printingDeskSubject(), false);
    const FiscalDeskClaims::Claim claim = co_await std::move(claiming);
    // Cleared before the verdict is looked at, so that a later loss of the channel can lead to a
    // new claim.
    state->reclaiming = false;
    // The service was stopped or destroyed during the claim; a place won by then is given back.
    if (!state->channel) {
        if (claims && claim.verdict == FiscalDeskClaims::Verdict::won) claims->release(FiscalDeskClaims::printingDeskSubject());
        co_return;
    }
    if (claim.verdict == FiscalDeskClaims::Verdict::lost || claim.verdict == FiscalDeskClaims::Verdict::noAnswer) {
        autoPrintLog(QStringLiteral("gym=") + state->gymId + QStringLiteral(": the printing desk was taken by ") + claim.holder.name +
                     QStringLiteral(" while this computer was off the channel; automatic printing stops here"));
        // No further rows arrive, but prints already under way finish. started stays true, so
        // start answers false until stop has been called.
        state->channel.reset();
        state->otherDesk = true;
        state->otherDeskName = claim.holder.name;
    }
}

// Decides from the row alone and starts at most one print for it. A row that is dropped here
// leaves no trace in the sets, so a later change of the same payment is looked at afresh.
void FiscalAutoPrintService::handlePaymentEvent(const QJsonObject& row) {
    if (row.isEmpty()) return;
    if (json::textOf(row.value(QLatin1String("fiscal_status"))) != QLatin1String("pending_local")) return;
    const QString id = json::textOf(row.value(QLatin1String("id")));
    // An insert followed at once by an update of the same payment prints once: the second row
    // finds the id in inFlight, or in done once the receipt is out.
    if (id.isEmpty() || m_state->inFlight.contains(id) || m_state->done.contains(id)) return;
    // Another gym's payment (a multi-gym owner's desk) never goes on this gym's printer.
    const QString gym = json::textOf(row.value(QLatin1String("gym_id")));
    // A row without a gym id is dropped too, since the gym of this run is never empty once rows
    // arrive.
    if (gym != m_state->gymId) {
        autoPrintLog(QStringLiteral("payment=") + id + QStringLiteral(" of gym=") + (gym.isEmpty() ? QStringLiteral("?") : gym) +
                     QStringLiteral(" is not for the printer of gym=") + m_state->gymId + QStringLiteral(", not printed"));
        return;
    }
    // Entered before the print starts, since the coroutine removes the id when it ends, which may
    // be before the call returns.
    m_state->inFlight.insert(id);
    // Not awaited: the print runs on by itself with its own copies of the id and the row and its
    // share of the state.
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
    // Removed after success and failure alike; from here on only done can hold back another print.
    state->inFlight.remove(id);
    FiscalAutoPrintEvent event;
    event.paymentId = id;
    if (result) {
        // Printed (or unclear, or printed elsewhere): never again by itself. Nothing printed tries the
        // print again on the next change, a printed receipt not yet confirmed only its confirmation.
        if (result->state != LocalReceiptState::notPrinted && result->state != LocalReceiptState::printedUnconfirmed)
            state->done.insert(id);
        event.ok = result->ok;
        event.state = result->state;
        if (!result->receiptNumber.isEmpty()) event.receiptNumber = result->receiptNumber;
        event.error = result->error;
    } else {
        // After an exception the id is not put in done, so the next "pending_local" change of this
        // payment calls the printer service again.
        autoPrintLog(QStringLiteral("print failed for payment=") + id + QStringLiteral(": ") + failure);
        event.error = failure;
    }
    // May be called after stop or after the service is destroyed, so whatever the callback
    // captured has to live as long as the prints do.
    if (state->onEvent) state->onEvent(event);
}

QCoro::Task<void> FiscalAutoPrintService::stop() {
    // Taken out of the state first, so that listening gives false from here on and a claim still
    // under way finds no channel when it resumes.
    std::unique_ptr<platform::RealtimeChannel> channel = std::move(m_state->channel);
    m_state->started = false;
    m_state->otherDesk = false;
    m_state->otherDeskName.clear();
    // Released only when held, which lets another desk claim the place.
    if (m_state->claims && m_state->claims->holds(FiscalDeskClaims::printingDeskSubject()))
        m_state->claims->release(FiscalDeskClaims::printingDeskSubject());
    // Both sets belong to one run; the next start fills done again from the receipts that
    // confirmPending reports.
    m_state->inFlight.clear();
    m_state->done.clear();
    // Destroying the channel unsubscribes it.
    channel.reset();
    // There is no wait in the body, so everything above has happened by the time the call returns,
    // even if the task is not awaited.
    co_return;
}
