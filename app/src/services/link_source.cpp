/*
 * Queues incoming links until the launch link is first asked for, then emits them in order and
 * passes later ones straight on.
 */
#include "services/link_source.h"

#include <QMetaObject>

ProgramLinkSource& ProgramLinkSource::instance() {
    static ProgramLinkSource source;
    return source;
}

void ProgramLinkSource::setInitialLink(const QUrl& link) {
    if (!m_initial && !m_asked) {
        m_initial = link;
    } else {
        // Once a launch link is set or was asked for, another counts as an ordinary arrival.
        pushLink(link);
    }
}

void ProgramLinkSource::pushLink(const QUrl& link) {
    if (m_flushed) {
        Q_EMIT linkReceived(link);
    } else {
        m_waiting.append(link);
    }
}

QCoro::Task<std::optional<QUrl>> ProgramLinkSource::getInitialLink() {
    if (!m_asked) {
        m_asked = true;
        // With launch link A and B already waiting, the caller gets A and the stream then emits A,
        // B.
        if (m_initial) m_waiting.prepend(*m_initial);  // the stream repeats the launch link
        // On the next turn of the event loop, when the asker listens.
        QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
    }
    std::optional<QUrl> initial = m_initial;
    co_return initial;
}

void ProgramLinkSource::flush() {
    // Set before emitting, so a link pushed by a slot during the loop goes out at once instead of
    // queuing for a flush that never comes.
    m_flushed = true;
    const QList<QUrl> waiting = std::exchange(m_waiting, {});
    for (const QUrl& link : waiting) Q_EMIT linkReceived(link);
}
