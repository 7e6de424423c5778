/*
 * Holds the app-wide slot for incoming shares, which starts at none, and one service created on
 * first use.
 */
#include "services/share_intent_service.h"

#include "core/provider_container.h"

const core::StateProvider<IncomingShare> pendingIncomingShare(IncomingShare{}, {.name = "pendingIncomingShare"});

ShareIntentService& ShareIntentService::instance() {
    static ShareIntentService service;
    return service;
}

void ShareIntentService::init() {}
