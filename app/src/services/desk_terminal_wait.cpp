/*
 * Every coroutine here works on copies of the payment id and the callback, and tests after a wait
 * that the object still lives before it touches a member again. The counter m_seq is the shared
 * stop signal: begin, clear, stop, cancel and each new follow raise it, and a follow ends once its
 * own number is no longer the current one. readOnce turns a status into a verdict for follow, and
 * for a cancel that did not go through.
 */
#include "services/desk_terminal_wait.h"

#include "services/money_intents.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "utils/api_error_text.h"

#include <QPointer>

DeskTerminalWait::DeskTerminalWait(ReadStatus read, Cancel cancel, QObject* parent)
    : QObject(parent), m_read(std::move(read)), m_cancel(std::move(cancel)) {}

void DeskTerminalWait::begin(const QString& paymentIntentId) {
    ++m_seq;
    m_id = paymentIntentId;
    m_canceled = false;
}

void DeskTerminalWait::clear() {
    ++m_seq;
    m_id.reset();
    m_canceled = false;
}

void DeskTerminalWait::stop() { ++m_seq; }

QCoro::Task<DeskTerminalWait::Read> DeskTerminalWait::readOnce() {
    if (!m_id) co_return Read::stale;
    QPointer<DeskTerminalWait> self(this);
    const QString id = *m_id;
    const ReadStatus read = m_read;
    QString status;
    try {
        QCoro::Task<QJsonObject> asking = read(id);
        const QJsonObject reply = co_await std::move(asking);
        status = json::textOf(reply.value(QLatin1String("status")));
    } catch (...) {
        core::logLine(QStringLiteral("[DESK] Card terminal status not read: ") + apiErrorText(std::current_exception()));
        co_return Read::failed;
    }
    // self is tested first, as m_id must not be read once the object is gone. A reply for an
    // earlier payment must not mark the present one as cancelled.
    if (!self || m_id != id) co_return Read::stale;
    if (status == QLatin1String("succeeded")) co_return Read::succeeded;
    if (status == QLatin1String("canceled")) {
        m_canceled = true;
        co_return Read::canceled;
    }
    co_return Read::pending;
}

QCoro::Task<DeskTerminalWait::End> DeskTerminalWait::follow() {
    QPointer<DeskTerminalWait> self(this);
    // Taking a new number also ends a follow that is still running.
    const int seq = ++m_seq;
    const std::optional<QString> id = m_id;
    const qint64 deadline = core::Clock::instance().monotonicMs() + kForMs;
    while (true) {
        QCoro::Task<bool> wait = core::Clock::instance().sleepFor(kEveryMs, this);
        const bool waited = co_await std::move(wait);
        if (!self || !waited || seq != m_seq || m_id != id) co_return End::stopped;
        // Tested before the read: with 2000 ms steps and a limit of 180000 ms, the 90th tick at
        // the latest ends the follow without reading.
        if (core::Clock::instance().monotonicMs() >= deadline) co_return End::timedOut;
        QCoro::Task<Read> reading = readOnce();
        const Read read = co_await std::move(reading);
        if (!self || seq != m_seq) co_return End::stopped;
        if (read == Read::succeeded) co_return End::succeeded;
        if (read == Read::canceled) co_return End::canceled;
        if (read == Read::stale) co_return End::stopped;
    }
}

QCoro::Task<DeskTerminalWait::Cancelled> DeskTerminalWait::cancel() {
    // Ends a running follow first, so that the outcome is reported by cancel alone.
    ++m_seq;
    if (!m_id || m_canceled) {
        m_id.reset();
        m_canceled = false;
        co_return Cancelled::dropped;
    }
    QPointer<DeskTerminalWait> self(this);
    const QString id = *m_id;
    const Cancel cancelling = m_cancel;
    bool dropped = true;
    bool refused = false;
    try {
        QCoro::Task<void> asking = cancelling(id);
        co_await std::move(asking);
    } catch (...) {
        dropped = false;
        refused = money_intents::answerOfFailure(std::current_exception()).refused();
    }
    if (!self) co_return Cancelled::unsure;
    if (dropped) {
        // Another payment may have begun during the request; it is kept.
        if (m_id == id) {
            m_id.reset();
            m_canceled = false;
        }
        co_return Cancelled::dropped;
    }
    // Not dropped: the card may have been read meanwhile. Its state decides.
    QCoro::Task<Read> reading = readOnce();
    const Read read = co_await std::move(reading);
    if (!self) co_return Cancelled::unsure;
    if (read == Read::succeeded) co_return Cancelled::succeeded;
    if (read == Read::canceled) co_return Cancelled::canceled;
    // Refused by the reader, and not paid yet: the card is being charged.
    if (refused && read == Read::pending) co_return Cancelled::refusedPending;
    co_return Cancelled::unsure;
}
