#pragma once
// Method channels between the host program and the application logic, both
// in this process: a named channel has one handler per side, and a call made
// on one side runs the handler of the other side. A reply is a value, an
// error, or the not-implemented answer; a call to a side without a handler
// fails with MissingPluginException (the other end does not exist here).

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace core {

// The handler answered with an error.
class MethodChannelError : public std::runtime_error {
public:
    MethodChannelError(const QString& code, const QString& message, const QVariant& details = {});
    QString code;
    QString message;
    QVariant details;
};

// The handler does not know the method.
class MethodChannelNotImplemented : public std::runtime_error {
public:
    MethodChannelNotImplemented(const QString& channel, const QString& method);
    QString channel;
    QString method;
};

// Nobody listens on the other side of the channel.
class MissingPluginException : public std::runtime_error {
public:
    MissingPluginException(const QString& channel, const QString& method);
    QString channel;
    QString method;
};

struct MethodCall {
    QString method;
    QVariant arguments;
};

class MethodResult {
public:
    enum class Kind { success, error, notImplemented };

    static MethodResult success(const QVariant& value = {});
    static MethodResult error(const QString& code, const QString& message = {}, const QVariant& details = {});
    static MethodResult notImplemented();

    Kind kind = Kind::success;
    QVariant value;
    QString errorCode;
    QString errorMessage;
    QVariant errorDetails;
};

using MethodCallHandler = std::function<MethodResult(const MethodCall& call)>;

enum class ChannelSide { logic, host };

// Where the handlers of all channels live. One per process; tests make their own.
class MethodMessenger {
public:
    static MethodMessenger& instance();

    // An empty handler removes the side's handler.
    void setHandler(const QString& channel, ChannelSide side, MethodCallHandler handler);
    bool hasHandler(const QString& channel, ChannelSide side) const;
    // Runs the handler of `side`; none when that side has no handler.
    std::optional<MethodResult> dispatch(const QString& channel, ChannelSide side, const MethodCall& call) const;

private:
    static QString key(const QString& channel, ChannelSide side);
    QHash<QString, MethodCallHandler> m_handlers;
};

// One end of a named channel.
class MethodChannel {
public:
    MethodChannel(const QString& name, ChannelSide side, MethodMessenger& messenger = MethodMessenger::instance());
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const QString& name() const { return m_name; }
    ChannelSide side() const { return m_side; }

    // Installs this end's handler (an empty one removes it). The handler is
    // removed again when this end is destroyed.
    void setMethodCallHandler(MethodCallHandler handler);

    // Calls `method` on the other end. Answers the success value; throws
    // MethodChannelError, MethodChannelNotImplemented or MissingPluginException.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant argument = {}) const;

    // Sends without waiting for a reply: the answer and any failure are dropped.
    void send(const QString& method, const QVariant& argument = {}) const;

private:
    MethodResult call(const QString& method, const QVariant& argument) const;

    QString m_name;
    ChannelSide m_side;
    MethodMessenger* m_messenger;
    bool m_installed = false;
};

}  // namespace core
