#pragma once
// The durable request queue: POST requests that could not reach the backend
// for lack of a connection, kept in the box "sync_queue" and sent later, one
// at a time, with their body unchanged, through the REST client's own HTTP
// client (so they carry the same headers, time-outs and error handling).
//
// - Order: each item is stored under a sequence key of the box
//   (core::Box::append), so items are sent in the order they were queued,
//   across restarts.
// - Account: each item records the user id that queued it ("userId") and is
//   only ever sent while that account is signed in (checked before the send
//   and again in the last request interceptor, after the session token was
//   put on the request). A sign-in by another account drops the items of
//   every other account (onAccountChanged); a sign-out keeps them, so the
//   same account signing in again still gets its unsent items delivered.
// - Saving: enqueue raises SyncQueueError when nothing was stored (queue not
//   started, disabled, nobody signed in, storage failure); the caller must
//   not show such an action as "saved offline".
// - A damaged queue file is logged and moved aside to "sync_queue.broken"
//   (replacing an earlier one) and the queue starts empty in a new file.
//
// Triggers of drain: enqueue, the end of start when items wait, connectivity
// regained, the 10 s sweep, an account change that leaves sendable items,
// and the caller (lifecycle resume, system wake).

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace core {
class Box;
class BoxStore;
class Clock;
class ClockTimer;
}  // namespace core
namespace http {
class HttpClient;
class HttpError;
}  // namespace http
namespace platform {
class Connectivity;
}

// Raised by SyncQueue::enqueue when the item was not stored.
class SyncQueueError : public std::runtime_error {
public:
    enum class Reason { notStarted, disabled, noAccount, storageFailed };
    SyncQueueError(Reason reason, const QString& message);
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

class SyncQueue : public QObject {
    Q_OBJECT
public:
    static const QString kBoxName;         // "sync_queue"
    static const QString kBrokenBoxName;   // "sync_queue.broken": where a damaged file is kept
    static constexpr int kSweepIntervalMs = 10000;
    static constexpr int kReopenDelayMs = 400;
    static constexpr int kMaxRetries = 5;

    // The signed-in account's user id, or none while nobody is signed in. It
    // must answer the account whose session token the REST client sends.
    using UserIdProvider = std::function<std::optional<QString>()>;
    // Told of each item after it was sent (a copy of the stored item).
    using SyncedCallback = std::function<void(const QJsonObject& item)>;

    // The process-wide queue over core::BoxStore::instance() and the system's connectivity monitor.
    static SyncQueue& instance();
    // clock: nullptr uses core::Clock::instance() as it is at start.
    SyncQueue(core::BoxStore& store, platform::Connectivity& connectivity, core::Clock* clock = nullptr,
              QObject* parent = nullptr);
    ~SyncQueue() override;

    // Once per run: keeps the HTTP client (and adds its account check as the
    // last interceptor), opens the box, starts the connectivity listener and
    // the 10 s sweep, and drains items left from an earlier run. Never throws.
    QCoro::Task<void> start(http::HttpClient& client, UserIdProvider currentUserId, SyncedCallback onSynced = {});
    void setOnSynced(SyncedCallback onSynced) { m_onSynced = std::move(onSynced); }

    // Stores a POST of body to path for the signed-in account and starts a
    // drain (not awaited); the new item's id. idempotencyKey: the key the
    // caller put into the body, else the item id is recorded. Raises
    // SyncQueueError when nothing was stored.
    QCoro::Task<QString> enqueue(QJsonObject body, QString path, std::optional<QString> idempotencyKey = std::nullopt);

    // Sends the waiting items of the signed-in account, one at a time, in
    // queue order. Returns at once while another pass runs. Errors of the
    // box writes propagate (the pass ends first).
    QCoro::Task<void> drain();

    // Number of stored items (of any account); 0 without a box.
    int pendingCount() const;
    bool hasPending() const { return pendingCount() > 0; }
    // Deletes the item with that id; nothing without a box. Box errors propagate.
    QCoro::Task<void> remove(QString itemId);
    // Deletes every item; nothing without a box. Box errors propagate.
    QCoro::Task<void> clearAll();

    // The session calls this on every change of the signed-in account. A
    // signed-in account (userId) drops the items of every other account and
    // starts a drain when items wait; none (signed out) keeps everything.
    // Never throws (a failed drop is logged; those items stay held).
    void onAccountChanged(const std::optional<QString>& userId);
    // Deletes the items not queued by userId; how many. Box errors propagate.
    qsizetype dropItemsNotOf(const QString& userId);

    // Raised by one after every item sent.
    int syncedTick() const { return m_syncedTick; }
    // False while the queue runs on its in-memory fallback (or has no box).
    bool isDurable() const;
    bool isStarted() const { return m_started; }
    bool isDraining() const { return m_draining; }

    // The three failures that mean "no connection": connection error,
    // connection time-out, send time-out.
    static bool isOfflineFailure(const http::HttpError& error);

Q_SIGNALS:
    void syncedTickChanged(int tick);
    void pendingCountChanged(int count);

private:
    class AccountGuard;
    core::Clock& clock() const;
    std::optional<QString> currentUserId() const;
    static std::optional<QString> keyOfItem(const core::Box& box, const QString& itemId);
    bool moveDamagedFileAside(const QString& error);
    void startDrain();
    void sweep();
    void reopenDurable();
    void notifyPending();
    QCoro::Task<void> drainPass();

    core::BoxStore& m_store;
    platform::Connectivity& m_connectivity;
    core::Clock* m_clock;
    std::shared_ptr<core::Box> m_box;
    bool m_notDurable = false;
    bool m_draining = false;
    bool m_reopening = false;
    bool m_started = false;
    bool m_starting = false;
    QPointer<http::HttpClient> m_client;
    UserIdProvider m_currentUserId;
    SyncedCallback m_onSynced;
    int m_syncedTick = 0;
    core::ClockTimer* m_sweep = nullptr;
};
