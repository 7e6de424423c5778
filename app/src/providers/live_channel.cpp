/*
 * Opens a channel through the hosted database found in the container and reduces a row change to a
 * call without arguments, so the caller learns that something changed but not what.
 */
#include "providers/live_channel.h"

#include "core/log.h"
#include "core/provider_container.h"
#include "platform/hosted_db.h"
#include "providers/session_providers.h"

#include <exception>

std::unique_ptr<platform::RealtimeChannel> subscribeLiveChannel(core::ProviderContainer& container, const QString& name,
                                                                const QList<platform::RealtimeBinding>& bindings,
                                                                std::function<void()> onChange, const QString& logTag) {
    try {
        std::shared_ptr<platform::HostedDb> db = container.read(hostedDbProvider);
        platform::HostedDbClient* client = db ? db->supabaseOrNull() : nullptr;
        if (!client) return nullptr;
        return client->subscribe(name, bindings, [onChange = std::move(onChange)](const platform::RealtimeChange&) {
            if (onChange) onChange();
        });
    } catch (const std::exception& e) {
        // Only a std::exception ends here and is logged; a missing client returns above without a
        // log line. Control then falls through to the null return.
        core::logLine(logTag + QStringLiteral(" no live refresh: ") + QString::fromUtf8(e.what()));
    }
    return nullptr;
}
