#pragma once
// Where links that open the program come from: the link that launched it and
// the links that arrive while it runs.
//
// `ProgramLinkSource` is the program's own source, fed by the host (links on
// the command line of the first launch, links forwarded by a later launch or
// handed over by the platform). Like a platform link source, it repeats the
// launch link on its stream once somebody has asked for it, and it keeps
// links that arrive before anybody listens until then.

#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>

#include <qcoro/qcorotask.h>

class LinkSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The link that launched the program, or none. May throw.
    virtual QCoro::Task<std::optional<QUrl>> getInitialLink() = 0;

Q_SIGNALS:
    void linkReceived(const QUrl& link);
    void streamError(const QString& error);
};

class ProgramLinkSource : public LinkSource {
    Q_OBJECT
public:
    static ProgramLinkSource& instance();
    using LinkSource::LinkSource;

    // The launch link; only the first one given counts.
    void setInitialLink(const QUrl& link);
    // A link arriving while the program runs.
    void pushLink(const QUrl& link);

    QCoro::Task<std::optional<QUrl>> getInitialLink() override;

private:
    void flush();

    std::optional<QUrl> m_initial;
    bool m_asked = false;
    bool m_flushed = false;
    QList<QUrl> m_waiting;
};
