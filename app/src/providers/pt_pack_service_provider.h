#pragma once
// The personal-training pack facade, one for the whole run: the client's,
// trainer's, desk's and owner's pack screens read it from here.

#include <memory>

#include "core/provider.h"

class PtPackService;

// Built on first read on the REST client read once (not watched), so the
// service keeps the client it was built with.
extern const core::Provider<std::shared_ptr<PtPackService>> ptPackServiceProvider;
