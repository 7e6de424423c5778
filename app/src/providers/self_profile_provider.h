#pragma once
// The signed-in user's own public profile (GET /api/users/<own id>/profile):
// the counts the professionals' profile tab shows. None without a user or
// after a failed read; read again on each invalidation (the profile tabs
// invalidate it when posts or follow relations change and on resume).

#include "core/provider.h"

#include <QJsonObject>
#include <optional>

extern const core::FutureProvider<std::optional<QJsonObject>> selfPublicProfileProvider;
