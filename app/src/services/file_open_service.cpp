/*
 * Paths come in two ways, as "onFile" calls from the host and as the answer to the question that
 * init asks, and both go through _deliver. The handler is installed before the question is sent,
 * so a document opened meanwhile is not missed. Setting onFileOpened does not deliver a path that
 * already waits; takePending has to fetch it.
 */
#include "services/file_open_service.h"

#include "core/log.h"

#include <exception>

FileOpenService& FileOpenService::instance() {
    static FileOpenService service(core::MethodMessenger::instance());
    return service;
}

FileOpenService::FileOpenService(core::MethodMessenger& messenger)
    : m_channel(channelName, core::ChannelSide::logic, messenger) {}

QCoro::Task<void> FileOpenService::init() {
    m_channel.setMethodCallHandler([this](const core::MethodCall& call) {
        if (call.method == QLatin1String("onFile")) {
            const QString path = call.arguments.isValid() ? call.arguments.toString() : QString();
            if (!path.isEmpty()) _deliver(path);
        }
        return core::MethodResult::success();
    });
    QString initial;
    try {
        const QVariant answer = co_await m_channel.invokeMethod(QStringLiteral("getInitialFile"));
        // An answer of another type, such as an empty QVariant, leaves the path empty and nothing
        // is delivered.
        if (answer.metaType() == QMetaType::fromType<QString>()) initial = answer.toString();
    } catch (const core::MissingPluginException&) {
        // No host side on this platform.
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[FileOpen] getInitialFile: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        core::logLine(QStringLiteral("[FileOpen] getInitialFile: unknown error"));
    }
    if (!initial.isEmpty()) _deliver(initial);
}

void FileOpenService::_deliver(const QString& path) {
    if (onFileOpened) {
        onFileOpened(path);
    } else {
        m_pending = path;
    }
}

std::optional<QString> FileOpenService::takePending() {
    return std::exchange(m_pending, std::nullopt);
}
