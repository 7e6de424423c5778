#pragma once
// Reads of a provider's future whose outcome does not matter to the caller:
// `settledRead` waits until the provider has answered or failed (the error
// is dropped), `warmRead` starts a read nobody waits for, so that the value
// is loading before the page that shows it opens.

#include "core/provider_container.h"

#include <qcoro/qcorotask.h>

namespace core {

template <class P>
QCoro::Task<void> settledRead(ProviderContainer& container, const P& provider) {
    try {
        co_await container.future(provider);
    } catch (...) {
    }
}

template <class P>
void warmRead(ProviderContainer& container, const P& provider) {
    [](ProviderContainer& c, P p) -> QCoro::Task<void> { co_await settledRead(c, p); }(container, provider);
}

}  // namespace core
