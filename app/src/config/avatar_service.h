#pragma once
// The generated-avatar service that draws fallback pictures from a seed
// text. Its base address is a setting: MOVARA_AVATAR_SERVICE_URL in the
// environment, or setBaseUrl. Without one (the default) no address is made
// and views draw the initial letter, so nothing asks an outside host.

#include <QString>
#include <optional>

namespace AvatarService {

// The base address (no trailing slash), empty when none is set.
QString baseUrl();
// Overrides the setting for this process; empty turns the service off.
void setBaseUrl(const QString& url);
// "<base>/7.x/avataaars/svg?seed=<seed>" with the seed as a query value; none without a base.
std::optional<QString> avatarUrl(const QString& seed);

}  // namespace AvatarService
