#pragma once
// Which posts the user has seen, reported to the backend in batches for the
// authors' insights. `record` keeps each post once per account; the views
// wait in a queue and go out 8 s after the first of them, or at once when 20
// have gathered, at most 100 per request (POST "/api/community/posts/views"
// {"events": [{"post_id", "source"}]}) and one request at a time. A batch
// that fails for lack of a connection goes back to the end of the queue
// once; a server refusal drops it. Nothing is ever shown to the user.
// `reset` (every account change) forgets the queue and the seen posts; a
// batch still on its way is not put back if it then fails.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>

#include <qcoro/qcorotask.h>

class ClientService;
namespace core {
class Clock;
class ClockTimer;
}

class PostViewTracker : public QObject {
    Q_OBJECT
public:
    static constexpr int kFlushDelayMs = 8000;
    static constexpr int kFlushAt = 20;
    static constexpr int kBatchMost = 100;

    PostViewTracker(std::shared_ptr<ClientService> service, core::Clock* clock = nullptr);
    ~PostViewTracker() override;

    // source: "feed" or "detail". An empty id or a post already seen is ignored.
    void record(const QString& postId, const QString& source);
    // Sends the oldest views now (the feed tab calls it when it ends).
    QCoro::Task<void> flush();
    void reset();

    int queued() const { return int(m_queue.size()); }
    bool flushing() const { return m_flushing; }
    bool timerRunning() const;

private:
    struct PendingView {
        QString postId;
        QString source;
        bool retried = false;
    };
    void startTimer();
    void stopTimer();

    std::shared_ptr<ClientService> m_service;
    core::Clock* m_clock;
    QSet<QString> m_seen;
    QList<PendingView> m_queue;
    QPointer<core::ClockTimer> m_timer;
    bool m_flushing = false;
    quint64 m_generation = 0;
};
