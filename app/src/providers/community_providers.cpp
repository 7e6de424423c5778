#include "providers/community_providers.h"

#include "core/provider_container.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"

const core::FutureProviderFamily<QJsonObject, QString> communityFeedProvider(
    [](core::Ref& ref, const QString& scope) -> QCoro::Task<QJsonObject> {
        const std::shared_ptr<ClientService> service = ref.read(clientServiceProvider);
        QCoro::Task<QJsonObject> reading = service->getCommunityFeed(scope);
        co_return co_await ref.guard(std::move(reading));
    },
    {.name = "communityFeedProvider"});
