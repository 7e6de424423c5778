#pragma once
// The application-logic end of the host channel "kalvo.files": documents
// opened with the program (library backup files) become calls of one action,
// which the root app installs. Until then a document waits in the pending
// slot (at most one; a later one replaces it).

#include "core/method_channel.h"

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class FileOpenService {
public:
    static inline const QString channelName = QStringLiteral("kalvo.files");

    // The process-wide service on core::MethodMessenger::instance().
    static FileOpenService& instance();
    explicit FileOpenService(core::MethodMessenger& messenger);

    // Installs the channel handler, then asks the host for the document
    // opened before the logic was ready.
    QCoro::Task<void> init();

    // Hands a path to the action, or keeps it pending.
    void _deliver(const QString& path);

    // The pending path, or none; clears it.
    std::optional<QString> takePending();
    // Parks a path in the pending slot (replacing an earlier one).
    void setPending(const QString& path) { m_pending = path; }
    const std::optional<QString>& pending() const { return m_pending; }

    // The opened-document action; none until installed.
    std::function<void(const QString& path)> onFileOpened;

private:
    core::MethodChannel m_channel;
    std::optional<QString> m_pending;
};
