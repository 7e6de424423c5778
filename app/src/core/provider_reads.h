#pragma once
// Reads of a provider's future whose outcome does not matter to the caller:
// `settledRead` waits until the provider has answered or failed (the error
// is dropped), `warmRead` starts a read nobody waits for, so that the value
// is loading before the page that shows it opens. `storedValue` is the read
// an editor starts from.

#include "core/provider_container.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <optional>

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

// The value of an asynchronous provider for an editor that starts from it:
// the current one, else (a failed read tried again, one still running
// waited for) the one it settles on. `value` is none when the read failed
// (`failure` then says why) or `context` went away meanwhile. `provider`
// is one of the program's providers (they outlive every read).
template <class T>
struct StoredValue {
    std::optional<T> value;
    std::exception_ptr failure;
};

template <class P>
QCoro::Task<StoredValue<typename P::Result>> storedValue(ProviderContainer& container, const P& provider, QObject* context) {
    const QPointer<QObject> alive(context);
    StoredValue<typename P::Result> out;
    typename P::Value data = container.read(provider);
    if (!data.hasValue()) {
        if (data.hasError() && !data.isLoading()) container.invalidate(provider);
        try {
            co_await container.future(provider);
        } catch (...) {
            out.failure = std::current_exception();
        }
        if (!alive) co_return out;
        data = container.read(provider);
    }
    if (data.hasValue()) out.value = data.value();
    co_return out;
}

}  // namespace core
