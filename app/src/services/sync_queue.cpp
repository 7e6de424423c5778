/*
 * Stores POST requests in an on-disk box and sends them later under the account that queued them.
 * New items, leftovers found at start, regained connectivity, the backoff timer, the sweep and an
 * account change each start a drain, and one drain at a time walks the box. The outcome of a send
 * decides where the item goes: a delivered one is marked, handed to the callback and removed, a
 * rejected one moves to a second box, and after another failure it stays while the pass stops
 * behind a growing wait. start() must run first, because it opens the boxes and sets the client
 * and the account lookup. Sends suspend in mid-pass, so code that touches members after a co_await
 * first checks that the queue still exists.
 */
#include "services/sync_queue.h"

#include "core/box_store.h"
#include "core/clock.h"
#include "core/http_client.h"
#include "core/log.h"
#include "l10n/app_lang.h"
#include "platform/connectivity.h"
#include "services/api_client.h"
#include "utils/idempotency_key.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QTimeZone>
#include <algorithm>
#include <limits>
#include <qcoro/qcorofuture.h>

const QString SyncQueue::kBoxName = QStringLiteral("sync_queue");
const QString SyncQueue::kBrokenBoxName = QStringLiteral("sync_queue.broken");
const QString SyncQueue::kFailedBoxName = QStringLiteral("sync_queue_failed");

namespace syncqueue_detail {

const QString kTag = QStringLiteral("[SyncQueue]");
// Request extra naming the account an item belongs to (never sent).
const QString kOwnerExtra = QStringLiteral("sync_queue_owner");
// Its presence in an item, not its value, marks the item as accepted by the backend: drainPass
// then finishes it without sending it again, and withdraw no longer takes it back.
const QLatin1String kDeliveredAt("deliveredAt");
// Written as false when an item is rejected and turned to true by takeUnnotifiedFailures. An entry
// that lacks the field reads as false, so it still counts as not shown.
const QLatin1String kNotified("notified");

// Thrown by the account check when the request's session is not the item's account's.
class AccountMismatch : public std::runtime_error {
public:
    AccountMismatch() : std::runtime_error("queued by another account") {}
};

// The two known error types carry their own QString text, so they are tried before what(), which
// serves the remaining exceptions.
QString errorText(const std::exception& e) {
    if (const auto* boxError = dynamic_cast<const core::BoxStoreError*>(&e)) return boxError->message();
    if (const auto* httpError = dynamic_cast<const http::HttpError*>(&e)) return httpError->toString();
    return QString::fromUtf8(e.what());
}

// A deep copy of the stored body, through its JSON text.
QJsonValue bodyCopy(const QJsonObject& item) {
    // Undefined stands for "no body", and sendItem then sets none on the request. A stored value
    // that is neither array nor object comes out as an empty object, because toObject() gives that
    // for other types.
    const QJsonValue body = item.value(QLatin1String("body"));
    if (body.isUndefined() || body.isNull()) return QJsonValue(QJsonValue::Undefined);
    QJsonDocument doc = body.isArray() ? QJsonDocument(body.toArray()) : QJsonDocument(body.toObject());
    const QJsonDocument copy = QJsonDocument::fromJson(doc.toJson(QJsonDocument::Compact));
    return copy.isArray() ? QJsonValue(copy.array()) : QJsonValue(copy.object());
}

// Runs a drain and logs what escapes it (background steps never throw).
QCoro::Task<void> drainLogged(QPointer<SyncQueue> queue) {
    // The queue comes as a weak pointer because the caller does not wait for this coroutine and so
    // cannot promise that the queue still exists.
    if (!queue) co_return;
    try {
        co_await queue->drain();
    } catch (const std::exception& e) {
        core::logLine(kTag % QStringLiteral(" drain failed: ") % errorText(e));
    } catch (...) {
        core::logLine(kTag % QStringLiteral(" drain failed"));
    }
}

// A value that is not an object, or has no "userId", reads as an empty owner. It matches nobody as
// long as userId is not empty, which currentUserId() ensures for its callers.
bool ownedBy(const QJsonValue& value, const QString& userId) {
    return value.toObject().value(QLatin1String("userId")).toString() == userId;
}

// The "detail" of a rejection's reply, else the error's own text.
QString rejectionText(const http::HttpError& e) {
    // Only a non-empty string is taken: {"detail":"Slot taken"} gives "Slot taken", while a
    // "detail" that is a list or an object falls through to the error's own text.
    if (e.response() && e.response()->data.isObject()) {
        const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
        if (detail.isString() && !detail.toString().isEmpty()) return detail.toString();
    }
    return e.toString();
}

}  // namespace syncqueue_detail

using syncqueue_detail::kTag;

// what() is the same translated sentence whatever the reason, fit to show to the user. Callers
// that must tell the cases apart use the reason, and the detail holds the technical text that
// enqueue also logs.
SyncQueueError::SyncQueueError(Reason reason, const QString& detail)
    : std::runtime_error(AppLang::t(QStringLiteral(
                                        "Impossibile salvare l'azione per l'invio successivo: spazio di archiviazione "
                                        "non disponibile."))
                             .toStdString()),
      m_reason(reason),
      m_detail(detail) {}

// The last interceptor of the HTTP client: a queued item goes out only when
// the account signed in and the session the request now carries are both
// the item's own account.
class SyncQueue::AccountGuard : public http::Interceptor {
public:
    // The client holds this interceptor through a shared pointer, so it may outlive the queue. The
    // weak pointer then turns null instead of dangling.
    explicit AccountGuard(SyncQueue& queue) : m_queue(&queue) {}
    QCoro::Task<void> onRequest(http::RequestOptions& options) override {
        // Requests without the owner extra did not come from sendItem and pass unchecked.
        const QVariant owner = options.extra.value(syncqueue_detail::kOwnerExtra);
        if (!owner.isValid() || !m_queue) co_return;
        // The account is asked for again here, although drainPass compared it already: it may have
        // changed while the request was being prepared.
        const std::optional<QString> current = m_queue->currentUserId();
        if (!current || *current != owner.toString()) throw syncqueue_detail::AccountMismatch();
        // During a sign-in the request's session and the signed-in account can differ. An item of
        // "u1" is stopped when the session belongs to "u2", even if "u1" is still the current
        // user. When the session's account is not known, the check above decides alone.
        const std::optional<QString> session = ApiClient::sessionAccountOf(options);
        if (session && *session != owner.toString()) throw syncqueue_detail::AccountMismatch();
    }

private:
    QPointer<SyncQueue> m_queue;
};

SyncQueue& SyncQueue::instance() {
    // Never destroyed: the queue and its monitor live for the whole run.
    static auto* connectivity = new platform::SystemConnectivity();
    static auto* queue = new SyncQueue(core::BoxStore::instance(), *connectivity);
    return *queue;
}

SyncQueue::SyncQueue(core::BoxStore& store, platform::Connectivity& connectivity, core::Clock* clock, QObject* parent)
    : QObject(parent), m_store(store), m_connectivity(connectivity), m_clock(clock) {}

SyncQueue::~SyncQueue() = default;

core::Clock& SyncQueue::clock() const { return m_clock ? *m_clock : core::Clock::instance(); }

// Gives none before start() has set the provider, and turns an empty id into none. Callers rely on
// that: an item without "userId" reads as an empty owner and would otherwise match an empty
// current user.
std::optional<QString> SyncQueue::currentUserId() const {
    if (!m_currentUserId) return std::nullopt;
    std::optional<QString> id = m_currentUserId();
    if (id && id->isEmpty()) return std::nullopt;
    return id;
}

// Offline failures differ from transient ones in the drain: both keep the item and start the wait,
// but an offline one leaves the item's "retries" count as it was.
bool SyncQueue::isOfflineFailure(const http::HttpError& error) {
    switch (error.kind()) {
    case http::ErrorKind::connectionError:
    case http::ErrorKind::connectionTimeout:
    case http::ErrorKind::sendTimeout: return true;
    default: return false;
    }
}

// A rejection is final, so only statuses that a resend of the same request cannot be expected to
// change count as one. 422 is rejected; 401, 408 and 429 are left out because a new session or
// some time can cure them; 503, or an error without a status that is not offline, is transient.
SyncQueue::Failure SyncQueue::classify(const http::HttpError& error) {
    if (isOfflineFailure(error)) return Failure::offline;
    const std::optional<int> status = error.statusCode();
    if (status && *status >= 400 && *status < 500 && *status != 401 && *status != 408 && *status != 429)
        return Failure::rejected;
    return Failure::transient;
}

// Reads the Retry-After header in both its forms, seconds or a date, and gives none when it is
// missing, empty or not parseable. The result lies between 0 and kRetryAfterMaxMs.
std::optional<qint64> SyncQueue::retryAfterMs(const http::HttpError& error, qint64 nowMs) {
    if (!error.response()) return std::nullopt;
    const std::optional<QByteArray> header = error.response()->headers.value("retry-after");
    if (!header) return std::nullopt;
    const QByteArray text = header->trimmed();
    if (text.isEmpty()) return std::nullopt;
    // Only plain digits count as seconds, so "-5" goes on to the date parser, fails there and
    // gives none.
    if (std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Delay-seconds; more digits than an hour needs read as the longest wait.
        if (text.size() > 7) return kRetryAfterMaxMs;
        // "120" becomes 120000 ms, then the cap applies. The length check above keeps the number
        // small enough that the multiplication cannot overflow.
        return std::min<qint64>(text.toLongLong() * 1000, kRetryAfterMaxMs);
    }
    // An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT").
    QDateTime at = QLocale::c().toDateTime(QString::fromLatin1(text), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!at.isValid()) return std::nullopt;
    // 'GMT' is matched as literal text, so the parsed value carries local time. Setting the zone
    // keeps the clock reading and declares it to be UTC; without this the wait would be off by the
    // local offset.
    at.setTimeZone(QTimeZone::utc());
    // A date 30 s ahead of nowMs gives 30000, and one already past gives 0, which leaves the
    // queue's own backoff in charge.
    return std::clamp<qint64>(at.toMSecsSinceEpoch() - nowMs, 0, kRetryAfterMaxMs);
}

// False both without a box and with the in-memory fallback. enqueue refuses in either case, so an
// accepted item is never one that a restart would lose.
bool SyncQueue::isDurable() const { return m_box && !m_notDurable; }

// Counts the items of every account, also those marked delivered but not yet removed. A count
// above zero therefore does not mean that the current account has something to send.
int SyncQueue::pendingCount() const {
    if (!m_box) return 0;
    try {
        return int(std::min<qsizetype>(m_box->count(), std::numeric_limits<int>::max()));
    } catch (const core::BoxStoreError&) {
        return 0;  // logged by the store
    }
}

void SyncQueue::notifyPending() { Q_EMIT pendingCountChanged(pendingCount()); }

// The deadline is in monotonic time, so a change of the system clock neither shortens nor
// stretches the wait.
bool SyncQueue::isBackingOff() const { return m_retryAtMs > clock().monotonicMs(); }

qint64 SyncQueue::backoffRemainingMs() const { return std::max<qint64>(0, m_retryAtMs - clock().monotonicMs()); }

// The wait starts at kBackoffFirstMs and doubles with each failure in a row: the third gives four
// times the first, until kBackoffMaxMs caps it.
void SyncQueue::noteTransientFailure(std::optional<qint64> retryAfterMs) {
    m_backoffStep = std::min(m_backoffStep + 1, 30);
    qint64 delay = kBackoffFirstMs;
    for (int i = 1; i < m_backoffStep && delay < kBackoffMaxMs; ++i) delay *= 2;
    delay = std::min(delay, kBackoffMaxMs);
    // The server's own word, when it gave one, and never sooner than ours.
    if (retryAfterMs) delay = std::max(delay, std::min(*retryAfterMs, kRetryAfterMaxMs));
    m_retryAtMs = clock().monotonicMs() + delay;
    // The timer exists only once start() has created it. Starting it again replaces a wait that is
    // still running.
    if (m_backoffTimer) m_backoffTimer->start(delay);
    core::logLine(kTag % QStringLiteral(" next try in ") % QString::number(double(delay) / 1000.0, 'f', 1) %
                  QStringLiteral(" s"));
}

// Clears the step as well as the deadline, so the next failure begins again with the shortest
// wait.
void SyncQueue::resetBackoff() {
    m_backoffStep = 0;
    m_retryAtMs = 0;
    if (m_backoffTimer) m_backoffTimer->stop();
}

QCoro::Task<void> SyncQueue::start(http::HttpClient& client, UserIdProvider currentUserId, SyncedCallback onSynced) {
    // m_starting covers the sleep further down, when m_started is still false. Without it a second
    // call in that time would register a second guard and replace the client and the callbacks.
    if (m_started || m_starting) {
        core::logLine(kTag % QStringLiteral(" already started"));
        co_return;
    }
    m_starting = true;
    m_client = &client;
    m_currentUserId = std::move(currentUserId);
    m_onSynced = std::move(onSynced);
    // Has to be registered before the first drain, because sendItem relies on this guard to hold
    // back an item whose request would carry another account's session.
    client.addInterceptor(std::make_shared<AccountGuard>(*this));
    QPointer<SyncQueue> alive(this);

    // 1. The durable box; a damaged file is moved aside; any other failure is
    //    tried once more after 400 ms, then the in-memory fallback, then none.
    const auto openDurable = [this](QString& error, bool& damaged) {
        // Success shows in m_box being set. On failure m_box stays null, and the two references
        // tell the caller what went wrong.
        try {
            m_box = m_store.open(kBoxName, kTag);
        } catch (const core::BoxStoreError& e) {
            error = e.message();
            damaged = e.isCorruption();
        }
    };
    const auto failedAgain = [](const QString& error) {
        core::logLine(kTag % QStringLiteral(" box open failed again (") % error % QStringLiteral(") — in-memory"));
    };
    QString error;
    bool damaged = false;
    openDurable(error, damaged);
    // When the damaged file can be neither moved nor deleted, this condition is false and the
    // delayed retry below still gets its turn.
    if (!m_box && damaged && moveDamagedFileAside(error)) {
        error.clear();
        openDurable(error, damaged);
        if (!m_box) failedAgain(error);
    } else if (!m_box) {
        core::logLine(kTag % QStringLiteral(" box open failed (") % error % QStringLiteral(") — retrying once"));
        co_await clock().sleep(kReopenDelayMs);
        // The queue may have been destroyed during the sleep, and everything below touches its
        // members.
        if (!alive) co_return;
        openDurable(error, damaged);
        if (!m_box) failedAgain(error);
    }
    if (!m_box) {
        try {
            // The fallback gives the other methods a box to work on, but it takes no new items:
            // m_notDurable makes enqueue refuse and lets each sweep try the disk again.
            m_box = core::Box::inMemory(kBoxName, kTag);
            m_notDurable = true;
        } catch (const std::exception& e) {
            core::logLine(kTag % QStringLiteral(" queue disabled: ") % syncqueue_detail::errorText(e));
        }
    }
    openFailedBox();

    // 2. Connectivity: regained, the wait after a failure ends at once.
    connect(&m_connectivity, &platform::Connectivity::connectivityChanged, this, [this](bool) {
        // The signal's own argument is ignored and the kinds are asked for afresh. An empty list
        // or just "none" counts as offline, while "none" beside another kind counts as online.
        const QStringList kinds = m_connectivity.connectionKinds();
        const int pending = pendingCount();
        core::logLine(kTag % QStringLiteral(" Connectivity changed: [") % kinds.join(QStringLiteral(", ")) %
                      QStringLiteral("] (pending: ") % QString::number(pending) % QStringLiteral(")"));
        const bool online = std::any_of(kinds.cbegin(), kinds.cend(),
                                        [](const QString& k) { return k != QLatin1String("none"); });
        if (online && pending > 0) {
            // The reset has to come first, because drain() returns at once while a wait is
            // running.
            resetBackoff();
            startDrain();
        }
    });

    // Created before the leftovers are drained, so that a failure in that first pass finds a timer
    // to start.
    m_backoffTimer = clock().createTimer(this);
    m_backoffTimer->setSingleShot(true);
    connect(m_backoffTimer, &core::ClockTimer::timeout, this, [this] {
        if (pendingCount() > 0) startDrain();
    });

    // From here on enqueue accepts items and an account change may start a drain.
    m_started = true;
    m_starting = false;

    // 3. Leftovers of an earlier run.
    if (hasPending()) {
        core::logLine(kTag % QStringLiteral(" ") % QString::number(pendingCount()) %
                      QStringLiteral(" items from previous session — draining"));
        startDrain();
    }

    // 4. The sweep, for the rest of the run.
    m_sweep = clock().createTimer(this);
    // The sweep makes up for missed triggers, such as items that were held because of the session,
    // for which no timer runs.
    connect(m_sweep, &core::ClockTimer::timeout, this, [this] { sweep(); });
    m_sweep->start(kSweepIntervalMs);
}

// A damaged list is deleted, not moved aside, so its entries are lost. The open is tried a second
// time for other errors too, and the list is kept in memory if that fails as well.
void SyncQueue::openFailedBox() {
    try {
        m_failed = m_store.open(kFailedBoxName, kTag);
    } catch (const core::BoxStoreError& e) {
        core::logLine(kTag % QStringLiteral(" failed list unreadable (") % e.message() % QStringLiteral(") — in memory"));
        try {
            if (e.isCorruption()) m_store.deleteBox(kFailedBoxName);
            m_failed = m_store.open(kFailedBoxName, kTag);
        } catch (const core::BoxStoreError&) {
            m_failed = core::Box::inMemory(kFailedBoxName, kTag);
        }
    }
}

bool SyncQueue::moveDamagedFileAside(const QString& error) {
    try {
        // The store lets go of the box before its file is renamed or deleted underneath it.
        m_store.close(kBoxName);
        // QDir::rename does not overwrite an existing target, so an earlier damaged copy has to go
        // first. Only the latest one is kept.
        if (m_store.existsOnDisk(kBrokenBoxName)) m_store.deleteBox(kBrokenBoxName);
        const QString from = m_store.boxPath(kBoxName);
        const QString to = m_store.boxPath(kBrokenBoxName);
        if (QDir().rename(from, to)) {
            core::logLine(kTag % QStringLiteral(" queue file damaged (") % error % QStringLiteral(") — moved aside to ") %
                          to % QStringLiteral(", starting empty"));
        } else {
            m_store.deleteBox(kBoxName);
            core::logLine(kTag % QStringLiteral(" queue file damaged (") % error %
                          QStringLiteral(") — could not move it aside, deleted it, starting empty"));
        }
        // True means that the queue's file name is free again and the caller can open a new box.
        return true;
    } catch (const core::BoxStoreError& e) {
        core::logLine(kTag % QStringLiteral(" queue file damaged (") % error % QStringLiteral(") and not removable: ") %
                      e.message());
        return false;
    }
}

void SyncQueue::sweep() {
    // Comes first so that the count below already sees what waits in the reopened durable box.
    if (m_notDurable) reopenDurable();
    if (pendingCount() > 0) startDrain();
}

void SyncQueue::reopenDurable() {
    if (!m_notDurable || m_reopening) return;
    m_reopening = true;
    try {
        // Nothing waits in the in-memory box (enqueue keeps nothing there).
        std::shared_ptr<core::Box> durable = m_store.open(kBoxName, kTag);
        // Assigned only after the open has succeeded; a failed open throws before this and leaves
        // the in-memory box and its flag in place.
        m_box = durable;
        m_notDurable = false;
        core::logLine(kTag % QStringLiteral(" durable box reopened (") % QString::number(durable->count()) %
                      QStringLiteral(" items waiting)"));
    } catch (...) {
        // Silently: the next sweep (or enqueue) tries again.
    }
    m_reopening = false;
}

// QCoro tasks start at once and keep running when the returned task is discarded. The drain thus
// runs inside this call up to its first suspension and goes on by itself afterwards.
void SyncQueue::startDrain() { syncqueue_detail::drainLogged(QPointer<SyncQueue>(this)); }

// Refusals are exceptions, raised when the caller awaits the task, and each one is logged. Once
// the id is returned, the item has been appended to the durable box.
QCoro::Task<QString> SyncQueue::enqueue(QJsonObject body, QString path, std::optional<QString> idempotencyKey) {
    const QString method = QStringLiteral("POST");
    const auto refuse = [&](SyncQueueError::Reason reason, const QString& why) {
        core::logLine(kTag % QStringLiteral(" NOT saved: ") % method % QStringLiteral(" ") % path %
                      QStringLiteral(" — ") % why);
        return SyncQueueError(reason, why);
    };
    if (!m_started) throw refuse(SyncQueueError::Reason::notStarted, QStringLiteral("queue not started"));
    if (!m_box) throw refuse(SyncQueueError::Reason::disabled, QStringLiteral("queue disabled"));
    // Tries the disk here as well, so that an action is not refused just because the next sweep
    // has not come yet.
    if (m_notDurable) reopenDurable();
    if (!isDurable()) {
        throw refuse(SyncQueueError::Reason::notDurable, QStringLiteral("the queue cannot write to disk"));
    }
    // The owner is fixed now. The item goes out only under this account, and nobody signed in
    // means that no item can be made.
    const std::optional<QString> owner = currentUserId();
    if (!owner) throw refuse(SyncQueueError::Reason::noAccount, QStringLiteral("nobody is signed in"));

    // This id names the item for remove() and in the failed list. It doubles as the idempotency
    // key when the caller gave none, and withdraw() and keyState() look items up by that key.
    const QString id = generateIdempotencyKey();
    QJsonObject item{
        {QStringLiteral("id"), id},
        {QStringLiteral("method"), method},
        {QStringLiteral("path"), path},
        {QStringLiteral("body"), body},
        {QStringLiteral("createdAt"), clock().now().toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("retries"), 0},
        {QStringLiteral("idempotencyKey"), idempotencyKey.value_or(id)},
        {QStringLiteral("userId"), *owner},
    };
    try {
        m_box->append(item);
    } catch (const core::BoxStoreError& e) {
        throw refuse(SyncQueueError::Reason::storageFailed, e.message());
    }
    core::logLine(kTag % QStringLiteral(" Enqueued ") % method % QStringLiteral(" ") % path % QStringLiteral(" (") %
                  QString::number(pendingCount()) % QStringLiteral(" pending)"));
    notifyPending();
    // Not awaited: the caller gets the id whether or not the send works.
    startDrain();
    co_return id;
}

QCoro::Task<void> SyncQueue::drain() {
    if (m_draining) {
        // The pass under way looks again when it ends.
        m_drainAgain = true;
        co_return;
    }
    if (!m_client || !m_box || pendingCount() == 0 || isBackingOff()) co_return;
    m_draining = true;
    QPointer<SyncQueue> alive(this);
    try {
        // A pass works on the keys it listed at its start, so an item added meanwhile is not among
        // them. The drain call of its enqueue sets m_drainAgain, and the loop makes another pass.
        // A stopped pass is not repeated, since what stopped it still holds.
        PassEnd end = PassEnd::completed;
        do {
            m_drainAgain = false;
            end = co_await drainPass();
            if (!alive) co_return;
        } while (end == PassEnd::completed && m_drainAgain && !isBackingOff() && pendingCount() > 0);
    } catch (...) {
        // Without this an exception would leave the flag set, and every later drain would take a
        // pass to be under way.
        if (alive) m_draining = false;
        throw;
    }
    if (alive) m_draining = false;
}

QCoro::Task<void> SyncQueue::drainNow() {
    // The user need not wait out the backoff. While a pass is running, this call only asks it to
    // look again and returns before that pass has ended.
    if (!m_draining) resetBackoff();
    co_await drain();
}

// Goes through the listed keys one by one. "completed" means that the end of the list was reached;
// "stopped" means that the rest is left for a later trigger.
QCoro::Task<SyncQueue::PassEnd> SyncQueue::drainPass() {
    QPointer<SyncQueue> alive(this);
    // The keys are those of the box in use now; a reopen that switches boxes ends the pass.
    const std::shared_ptr<core::Box> passBox = m_box;
    const QStringList keys = passBox->keys();
    for (const QString& key : keys) {
        // Checked for each key and not once, because the box, the client or its state can change
        // while a send is suspended.
        if (m_box != passBox || !m_client || m_client->isClosing()) co_return PassEnd::stopped;
        const std::optional<QJsonValue> stored = passBox->get(key);
        // The item was removed while an earlier one was being sent.
        if (!stored) continue;
        if (!stored->isObject()) {
            // Not an item: it can never be sent.
            if (passBox->remove(key)) {
                core::logLine(kTag % QStringLiteral(" Dropped unreadable item ") % key);
                notifyPending();
            }
            continue;
        }
        QJsonObject item = stored->toObject();
        const QString owner = item.value(QLatin1String("userId")).toString();
        const std::optional<QString> current = currentUserId();
        if (!current || owner != *current) continue;  // held for its own account

        const QString method = item.value(QLatin1String("method")).toString(QStringLiteral("POST"));
        const QString path = item.value(QLatin1String("path")).toString();
        if (item.contains(syncqueue_detail::kDeliveredAt)) {
            // Accepted in an earlier run that ended before the item was done with.
            co_await finishDelivered(passBox, key, item);
            if (!alive) co_return PassEnd::stopped;
            continue;
        }

        core::logLine(kTag % QStringLiteral(" Draining: ") % method % QStringLiteral(" ") % path);
        // Tells withdraw() which item is on the wire. That one is not removed there but flagged,
        // and the flag is acted on below once the outcome is known.
        m_sendingKey = key;
        m_sendingWithdrawn = false;
        SendResult result = co_await sendItem(item, owner);
        if (!alive) co_return PassEnd::stopped;
        if (result.connectionDropped) {
            // A dropped or reset connection is most often the line, not the
            // backend: one more try at once before the queue waits. The body
            // is the same (with its idempotency key), so a request that did
            // arrive is answered from the backend's memory.
            if (m_box != passBox || !m_client || m_client->isClosing()) co_return PassEnd::stopped;
            core::logLine(kTag % QStringLiteral(" Connection dropped — trying again at once (") % path %
                          QStringLiteral(")"));
            result = co_await sendItem(item, owner);
            if (!alive) co_return PassEnd::stopped;
        }
        m_sendingKey.clear();
        // Comes before the other outcomes, so a withdrawn item neither lands in the failed list
        // nor starts a wait. If the send succeeded, the withdrawal came too late and the item is
        // finished as delivered.
        if (!result.sent && m_sendingWithdrawn) {
            // Withdrawn while it was on the wire and it did not get through: it goes.
            m_sendingWithdrawn = false;
            passBox->remove(key);
            notifyPending();
            core::logLine(kTag % QStringLiteral(" Withdrawn after a failed send: ") % path);
            Q_EMIT itemWithdrawn(item.value(QLatin1String("idempotencyKey")).toString());
            // A slot connected to the signal may have destroyed the queue.
            if (!alive) co_return PassEnd::stopped;
            continue;
        }
        m_sendingWithdrawn = false;
        if (result.held) {
            // The request would carry another account's session: this
            // account's items wait until the session is theirs again.
            core::logLine(kTag % QStringLiteral(" Held ") % path % QStringLiteral(": the session is another account's"));
            // The remaining items that could be sent belong to the same account and would be held
            // too. No wait is started, so the next trigger can try at once.
            co_return PassEnd::stopped;
        }

        if (result.sent) {
            resetBackoff();
            // The outcome is on disk before anything else happens.
            item.insert(syncqueue_detail::kDeliveredAt, clock().now().toUTC().toString(Qt::ISODateWithMs));
            passBox->put(key, item);
            co_await finishDelivered(passBox, key, item);
            if (!alive) co_return PassEnd::stopped;
            continue;
        }
        if (result.failure == Failure::rejected) {
            core::logLine(kTag % QStringLiteral(" Rejected: ") % path % QStringLiteral(" — ") % result.text);
            // A rejection concerns this item alone, so the pass goes on and the items behind it
            // are not blocked.
            moveToFailed(*passBox, key, item, result.status, result.text);
            continue;
        }
        if (result.failure == Failure::offline) {
            core::logLine(kTag % QStringLiteral(" Offline — will retry later (") % path % QStringLiteral(")"));
        } else {
            core::logLine(kTag % QStringLiteral(" Server error: ") % path % QStringLiteral(" — ") % result.text);
            // The count is stored with the item for information; the drain does not drop an item
            // for having many.
            item.insert(QStringLiteral("retries"), item.value(QLatin1String("retries")).toInt(0) + 1);
            passBox->put(key, item);
        }
        // The pass ends at the first item that did not get through, so the ones behind it do not
        // run into the same trouble one after another.
        noteTransientFailure(result.retryAfterMs);
        co_return PassEnd::stopped;
    }
    co_return PassEnd::completed;
}

// Turns what fetch() throws into a SendResult, so the drain decides by fields and not by exception
// types. The arguments are copies because the coroutine suspends.
QCoro::Task<SyncQueue::SendResult> SyncQueue::sendItem(QJsonObject item, QString owner) {
    QPointer<SyncQueue> alive(this);
    SendResult result;
    http::RequestOptions options = m_client->makeRequest(item.value(QLatin1String("method")).toString(QStringLiteral("POST")),
                                                         item.value(QLatin1String("path")).toString());
    const QJsonValue body = syncqueue_detail::bodyCopy(item);
    if (!body.isUndefined()) options.body = http::Body::fromJson(body);
    // Read by AccountGuard just before the request goes out; without it the item would be sent
    // unchecked.
    options.extra.insert(syncqueue_detail::kOwnerExtra, owner);
    try {
        co_await m_client->fetch(std::move(options));
        result.sent = true;
    } catch (const syncqueue_detail::AccountMismatch&) {
        // The guard's exception is a std::runtime_error, so it must be caught ahead of the general
        // handler, which would report it as a failed send.
        result.held = true;
    } catch (const http::HttpError& e) {
        result.failure = classify(e);
        // Only this kind earns the immediate second try in drainPass; timeouts go straight to the
        // wait.
        result.connectionDropped = e.kind() == http::ErrorKind::connectionError;
        result.status = e.statusCode();
        // clock() belongs to the queue, which may be gone after the fetch.
        if (alive) result.retryAfterMs = retryAfterMs(e, clock().nowMs());
        result.text = result.failure == Failure::rejected ? syncqueue_detail::rejectionText(e) : e.toString();
    } catch (const std::exception& e) {
        result.text = QString::fromUtf8(e.what());
    } catch (...) {
        result.text = QStringLiteral("unknown error");
    }
    co_return result;
}

// The item is removed only after the callback has ended. If the app ends in between, the next run
// finds the delivered mark and calls the callback again, so it must cope with the same item twice.
// A callback that throws is logged and does not keep the item.
QCoro::Task<void> SyncQueue::finishDelivered(std::shared_ptr<core::Box> box, QString key, QJsonObject item) {
    QPointer<SyncQueue> alive(this);
    const QString method = item.value(QLatin1String("method")).toString(QStringLiteral("POST"));
    const QString path = item.value(QLatin1String("path")).toString();
    core::logLine(kTag % QStringLiteral(" Synced ") % method % QStringLiteral(" ") % path);
    if (m_onSynced) {
        // A copy, so that the callable stays alive if the queue is destroyed while the callback is
        // suspended.
        const SyncedCallback callback = m_onSynced;
        try {
            co_await callback(item);
        } catch (const std::exception& e) {
            core::logLine(kTag % QStringLiteral(" on-synced callback failed: ") % QString::fromUtf8(e.what()));
        } catch (...) {
            core::logLine(kTag % QStringLiteral(" on-synced callback failed"));
        }
        if (!alive) co_return;
    }
    // Works on the box the item came from, held by the argument, even if m_box has been switched
    // since.
    box->remove(key);
    notifyPending();
    if (!alive) co_return;
    ++m_syncedTick;
    Q_EMIT syncedTickChanged(m_syncedTick);
}

void SyncQueue::moveToFailed(core::Box& box, const QString& key, QJsonObject item, std::optional<int> status,
                             const QString& error) {
    // Same format and zone on each entry, which lets failedItems() sort by the plain text.
    item.insert(QStringLiteral("failedAt"), clock().now().toUTC().toString(Qt::ISODateWithMs));
    item.insert(QStringLiteral("status"), status ? QJsonValue(*status) : QJsonValue(QJsonValue::Null));
    item.insert(QStringLiteral("error"), error);
    item.insert(syncqueue_detail::kNotified, false);
    // The failed copy first: a kill in between leaves the item in both, and
    // the next rejection writes the same failed entry again.
    if (m_failed) {
        try {
            // Filed under the item's id, not its queue key. That makes a repeated write replace
            // the entry, and dismissFailed() can find it.
            m_failed->put(item.value(QLatin1String("id")).toString(), item);
        } catch (const core::BoxStoreError& e) {
            core::logLine(kTag % QStringLiteral(" could not keep the rejected item: ") % e.message());
        }
    }
    box.remove(key);
    notifyPending();
    Q_EMIT failedCountChanged(failedCount());
    Q_EMIT itemRejected(item);
}

// Gives only the signed-in account's entries, oldest rejection first, and nothing when nobody is
// signed in. If reading fails midway, what was gathered so far is returned unsorted.
QList<QJsonObject> SyncQueue::failedItems() const {
    QList<QJsonObject> out;
    const std::optional<QString> current = currentUserId();
    if (!m_failed || !current) return out;
    try {
        m_failed->forEach([&](const QString&, const QJsonValue& value) {
            if (value.isObject() && syncqueue_detail::ownedBy(value, *current)) out.append(value.toObject());
        });
    } catch (const core::BoxStoreError&) {
        return out;
    }
    // UTC text of fixed width sorts like time: "09:59:59.999Z" comes before "10:00:00.000Z" on the
    // same day. Entries with equal times keep the box's order.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QLatin1String("failedAt")).toString() < b.value(QLatin1String("failedAt")).toString();
    });
    return out;
}

int SyncQueue::failedCount() const { return int(failedItems().size()); }

QList<QJsonObject> SyncQueue::takeUnnotifiedFailures() {
    QList<QJsonObject> fresh;
    for (QJsonObject item : failedItems()) {
        if (item.value(syncqueue_detail::kNotified).toBool()) continue;
        // Appended before the flag is changed, so the returned copies still say "notified": false
        // while the stored ones say true.
        fresh.append(item);
        item.insert(syncqueue_detail::kNotified, true);
        try {
            // m_failed needs no check here, because failedItems() returns an empty list without
            // it.
            m_failed->put(item.value(QLatin1String("id")).toString(), item);
        } catch (const core::BoxStoreError&) {
            // Shown again next time: better twice than never.
        }
    }
    return fresh;
}

void SyncQueue::dismissFailed(const QString& itemId) {
    if (!m_failed) return;
    try {
        // An unknown id removes nothing and sends no signal.
        if (m_failed->remove(itemId)) Q_EMIT failedCountChanged(failedCount());
    } catch (const core::BoxStoreError& e) {
        core::logLine(kTag % QStringLiteral(" could not dismiss a rejected item: ") % e.message());
    }
}

// Items are filed under the box's own keys, so finding one by id means scanning the box. forEach
// goes on after a match, and the test on `found` keeps the first.
std::optional<QString> SyncQueue::keyOfItem(const core::Box& box, const QString& itemId) {
    std::optional<QString> found;
    box.forEach([&](const QString& key, const QJsonValue& value) {
        if (!found && value.toObject().value(QLatin1String("id")).toString() == itemId) found = key;
    });
    return found;
}

QCoro::Task<void> SyncQueue::remove(QString itemId) {
    if (!m_box) co_return;
    const std::optional<QString> key = keyOfItem(*m_box, itemId);
    if (key && m_box->remove(*key)) notifyPending();
}

SyncQueue::Withdrawal SyncQueue::withdraw(const QString& idempotencyKey) {
    const std::optional<QString> owner = currentUserId();
    // An empty key must not be searched for, as it would match items that have no key stored.
    if (idempotencyKey.isEmpty() || !owner) return Withdrawal::notQueued;
    const auto keyOf = [&](const core::Box& box) {
        std::optional<QString> found;
        box.forEach([&](const QString& key, const QJsonValue& value) {
            const QJsonObject item = value.toObject();
            if (!found && item.value(QLatin1String("idempotencyKey")).toString() == idempotencyKey &&
                syncqueue_detail::ownedBy(value, *owner))
                found = key;
        });
        return found;
    };
    if (m_box) {
        if (const std::optional<QString> key = keyOf(*m_box)) {
            const std::optional<QJsonValue> stored = m_box->get(*key);
            const bool delivered = stored && stored->toObject().contains(syncqueue_detail::kDeliveredAt);
            // The backend already has it, so there is nothing left to take back.
            if (delivered) return Withdrawal::onItsWay;
            if (*key == m_sendingKey) {
                // Only noted here: drainPass removes the item if the send fails and emits
                // itemWithdrawn then. The caller cannot know yet which way it goes.
                m_sendingWithdrawn = true;
                return Withdrawal::onItsWay;
            }
            if (m_box->remove(*key)) {
                core::logLine(kTag % QStringLiteral(" Withdrawn ") %
                              stored->toObject().value(QLatin1String("path")).toString());
                notifyPending();
            }
            return Withdrawal::removed;
        }
    }
    if (m_failed) {
        // A rejected item can be withdrawn too, and its entry then disappears from the failed
        // list.
        if (const std::optional<QString> key = keyOf(*m_failed)) {
            if (m_failed->remove(*key)) Q_EMIT failedCountChanged(failedCount());
            return Withdrawal::removed;
        }
    }
    return Withdrawal::notQueued;
}

// The queue is looked at before the failed list, so an item present in both reads as waiting. One
// marked delivered but not yet removed reads as waiting as well.
SyncQueue::KeyState SyncQueue::keyState(const QString& idempotencyKey) const {
    const std::optional<QString> owner = currentUserId();
    if (idempotencyKey.isEmpty() || !owner) return KeyState::gone;
    const auto holds = [&](const core::Box& box) {
        bool found = false;
        try {
            box.forEach([&](const QString&, const QJsonValue& value) {
                found = found || (value.toObject().value(QLatin1String("idempotencyKey")).toString() == idempotencyKey &&
                                  syncqueue_detail::ownedBy(value, *owner));
            });
        } catch (const core::BoxStoreError&) {
            // A box that cannot be read counts as not holding the key, and the search moves on to
            // the next one.
            return false;
        }
        return found;
    };
    if (m_box && holds(*m_box)) return KeyState::waiting;
    if (m_failed && holds(*m_failed)) return KeyState::rejected;
    return KeyState::gone;
}

QCoro::Task<void> SyncQueue::clearAll() {
    if (!m_box) co_return;
    // Emptied here at once, committed on the store's writer thread; the
    // clear ends once both commits are made (the thread is not held
    // meanwhile), and a failed one is raised. Nothing of this queue is
    // touched after the wait.
    const QFuture<void> waiting = m_box->clearLater();
    // Both clears are begun before the first wait, so neither box is still full while the other
    // commits.
    const std::optional<QFuture<void>> failed = m_failed ? std::optional(m_failed->clearLater()) : std::nullopt;
    resetBackoff();
    notifyPending();
    Q_EMIT failedCountChanged(0);
    co_await waiting;
    if (failed) co_await *failed;
}

// The returned number covers the waiting items only: with two of them and three failed entries of
// other accounts, it is 2. Items without a "userId" count as another account's and go too.
qsizetype SyncQueue::dropItemsNotOf(const QString& userId) {
    if (!m_box) return 0;
    const auto keysNotOf = [&userId](const core::Box& box) {
        QStringList keys;
        box.forEach([&](const QString& key, const QJsonValue& value) {
            // Entries that are not JSON maps are left to the drain, which drops them.
            if (value.isObject() && !syncqueue_detail::ownedBy(value, userId)) keys.append(key);
        });
        return keys;
    };
    if (m_failed) {
        const QStringList failedKeys = keysNotOf(*m_failed);
        if (!failedKeys.isEmpty()) m_failed->removeAll(failedKeys);
    }
    const QStringList keys = keysNotOf(*m_box);
    if (keys.isEmpty()) return 0;
    const qsizetype dropped = m_box->removeAll(keys);
    if (dropped > 0) {
        core::logLine(kTag % QStringLiteral(" Dropped ") % QString::number(dropped) %
                      QStringLiteral(" items of another account"));
        notifyPending();
    }
    return dropped;
}

void SyncQueue::onAccountChanged(const std::optional<QString>& userId) {
    if (!userId || userId->isEmpty()) return;  // signed out: the items wait for their account
    try {
        dropItemsNotOf(*userId);
    } catch (const core::BoxStoreError& e) {
        // A failed removal does no more than leave the items on disk, where drainPass keeps
        // passing them over because of their owner.
        core::logLine(kTag % QStringLiteral(" could not drop other accounts' items: ") % e.message());
    }
    // The wait belonged to the previous session's failures.
    resetBackoff();
    // The failed count depends on who is signed in, so it is announced even when no entry was
    // removed.
    Q_EMIT failedCountChanged(failedCount());
    if (m_started && pendingCount() > 0) startDrain();
}
