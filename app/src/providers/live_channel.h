#pragma once
// A page's live link to the hosted database: one realtime channel whose row
// changes each run an action. Without a hosted-database client, or when
// setting it up fails (logged under the tag), there is no channel and the
// page works without live changes.

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace core {
class ProviderContainer;
}
namespace platform {
class RealtimeChannel;
struct RealtimeBinding;
}  // namespace platform

// The open channel (destroying it unsubscribes), or none.
std::unique_ptr<platform::RealtimeChannel> subscribeLiveChannel(core::ProviderContainer& container, const QString& name,
                                                                const QList<platform::RealtimeBinding>& bindings,
                                                                std::function<void()> onChange, const QString& logTag);
