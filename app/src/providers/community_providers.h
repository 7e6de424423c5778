#pragma once
// The community feed as the screens read it, one member per scope
// ("local": the client's gym, "global"): its first page. Screens that
// publish a post invalidate the scopes it reaches.

#include <QJsonObject>
#include <QString>

#include "core/provider.h"

extern const core::FutureProviderFamily<QJsonObject, QString> communityFeedProvider;
