/*
 * Drains the queue of seen posts through one coroutine, flush, which the timer, a full queue or a
 * caller starts. The views being sent live in the coroutine's frame and not in the queue, so
 * record can go on appending during a request. A generation counter, raised by reset, tells the
 * coroutine after its await whether the batch still belongs to the current account.
 */
#include "services/post_view_tracker.h"

#include "core/clock.h"
#include "core/http_types.h"
#include "services/client_service.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// A batch that failed for lack of a connection may go again.
bool viewsMayGoAgain(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        return e.kind() == http::ErrorKind::connectionTimeout || e.kind() == http::ErrorKind::connectionError;
    } catch (...) {
        return false;
    }
}

QJsonObject viewEvent(const QString& postId, const QString& source) {
    return QJsonObject{{"post_id", postId}, {"source", source}};
}

}  // namespace

PostViewTracker::PostViewTracker(std::shared_ptr<ClientService> service, core::Clock* clock)
    : m_service(std::move(service)), m_clock(clock ? clock : &core::Clock::instance()) {}

PostViewTracker::~PostViewTracker() = default;

bool PostViewTracker::timerRunning() const { return m_timer && m_timer->isActive(); }

void PostViewTracker::record(const QString& postId, const QString& source) {
    if (postId.isEmpty() || m_seen.contains(postId)) return;
    m_seen.insert(postId);
    m_queue.append(PendingView{postId, source, false});
    if (m_queue.size() >= kFlushAt) {
        flush();
    } else if (!timerRunning()) {
        startTimer();
    }
}

void PostViewTracker::startTimer() {
    if (!m_timer) {
        m_timer = m_clock->createTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &core::ClockTimer::timeout, this, [this] { flush(); });
    }
    m_timer->start(kFlushDelayMs);
}

void PostViewTracker::stopTimer() {
    if (m_timer) m_timer->stop();
}

QCoro::Task<void> PostViewTracker::flush() {
    QPointer<PostViewTracker> self(this);
    stopTimer();
    // The timer is already stopped here. When another flush is running, that one starts the timer
    // again at its end, so the views left in the queue are not stranded.
    if (m_flushing || m_queue.isEmpty()) co_return;
    m_flushing = true;
    const quint64 generation = m_generation;
    const QList<PendingView> batch = m_queue.mid(0, kBatchMost);
    m_queue.remove(0, batch.size());
    QJsonArray events;
    for (const PendingView& v : batch) events.append(viewEvent(v.postId, v.source));
    const std::shared_ptr<ClientService> service = m_service;
    std::exception_ptr failure;
    try {
        co_await service->recordPostViews(events);
    } catch (...) {
        failure = std::current_exception();
    }
    // The tracker may have been destroyed during the request, so no member may be touched between
    // the await and this check.
    if (!self) co_return;
    if (failure && generation == m_generation && viewsMayGoAgain(failure)) {
        for (PendingView v : batch) {
            // The id stays in m_seen, so record will not take it again: a view skipped here is
            // gone until reset.
            if (v.retried) continue;
            v.retried = true;
            m_queue.append(v);
        }
    }
    // Cleared after a reset too; otherwise the next account's views would never leave the queue.
    m_flushing = false;
    if (!m_queue.isEmpty() && !timerRunning()) startTimer();
}

void PostViewTracker::reset() {
    ++m_generation;
    stopTimer();
    m_queue.clear();
    m_seen.clear();
}
