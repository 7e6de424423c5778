#include "core/method_channel.h"

namespace core {

namespace {

std::string describe(const QString& channel, const QString& method) {
    return QString(QStringLiteral("method ") + method + QStringLiteral(" on channel ") + channel).toStdString();
}

ChannelSide otherSide(ChannelSide side) {
    return side == ChannelSide::logic ? ChannelSide::host : ChannelSide::logic;
}

}  // namespace

MethodChannelError::MethodChannelError(const QString& c, const QString& m, const QVariant& d)
    : std::runtime_error(QString(QStringLiteral("PlatformException(") + c + QStringLiteral(", ") + m + QStringLiteral(")"))
                             .toStdString()),
      code(c),
      message(m),
      details(d) {}

MethodChannelNotImplemented::MethodChannelNotImplemented(const QString& c, const QString& m)
    : std::runtime_error("not implemented: " + describe(c, m)), channel(c), method(m) {}

MissingPluginException::MissingPluginException(const QString& c, const QString& m)
    : std::runtime_error("no implementation found for " + describe(c, m)), channel(c), method(m) {}

MethodResult MethodResult::success(const QVariant& value) {
    MethodResult r;
    r.value = value;
    return r;
}

MethodResult MethodResult::error(const QString& code, const QString& message, const QVariant& details) {
    MethodResult r;
    r.kind = Kind::error;
    r.errorCode = code;
    r.errorMessage = message;
    r.errorDetails = details;
    return r;
}

MethodResult MethodResult::notImplemented() {
    MethodResult r;
    r.kind = Kind::notImplemented;
    return r;
}

MethodMessenger& MethodMessenger::instance() {
    static MethodMessenger messenger;
    return messenger;
}

QString MethodMessenger::key(const QString& channel, ChannelSide side) {
    return (side == ChannelSide::logic ? QStringLiteral("logic:") : QStringLiteral("host:")) + channel;
}

void MethodMessenger::setHandler(const QString& channel, ChannelSide side, MethodCallHandler handler) {
    if (handler) {
        m_handlers.insert(key(channel, side), std::move(handler));
    } else {
        m_handlers.remove(key(channel, side));
    }
}

bool MethodMessenger::hasHandler(const QString& channel, ChannelSide side) const {
    return m_handlers.contains(key(channel, side));
}

std::optional<MethodResult> MethodMessenger::dispatch(const QString& channel, ChannelSide side,
                                                      const MethodCall& call) const {
    const auto it = m_handlers.constFind(key(channel, side));
    if (it == m_handlers.constEnd()) return std::nullopt;
    // A copy: the handler may replace or remove itself while it runs.
    const MethodCallHandler handler = it.value();
    return handler(call);
}

MethodChannel::MethodChannel(const QString& name, ChannelSide side, MethodMessenger& messenger)
    : m_name(name), m_side(side), m_messenger(&messenger) {}

MethodChannel::~MethodChannel() {
    if (m_installed) m_messenger->setHandler(m_name, m_side, {});
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    m_installed = static_cast<bool>(handler);
    m_messenger->setHandler(m_name, m_side, std::move(handler));
}

MethodResult MethodChannel::call(const QString& method, const QVariant& argument) const {
    MethodCall request{method, argument};
    std::optional<MethodResult> reply = m_messenger->dispatch(m_name, otherSide(m_side), request);
    if (!reply) throw MissingPluginException(m_name, method);
    return *reply;
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant argument) const {
    const MethodResult reply = call(method, argument);
    switch (reply.kind) {
    case MethodResult::Kind::error:
        throw MethodChannelError(reply.errorCode, reply.errorMessage, reply.errorDetails);
    case MethodResult::Kind::notImplemented:
        throw MethodChannelNotImplemented(m_name, method);
    case MethodResult::Kind::success:
        break;
    }
    QVariant value = reply.value;
    co_return value;
}

void MethodChannel::send(const QString& method, const QVariant& argument) const {
    try {
        call(method, argument);
    } catch (...) {
    }
}

}  // namespace core
