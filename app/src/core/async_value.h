#pragma once
// AsyncValue<T>: the state of an asynchronous value — loading, data or error.
// Unlike a plain variant it keeps the previous value while it reloads and
// after a failure, so a screen can go on showing the last data with a small
// spinner or an error note instead of blanking out.

#include <QString>
#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

template <typename, typename>
class QStringBuilder;

namespace core {

namespace detail {
// A QStringBuilder returned from a callback refers to temporaries that are
// gone once it returns; callbacks and bodies must return QString itself.
template <class T>
inline constexpr bool isStringBuilder = false;
template <class A, class B>
inline constexpr bool isStringBuilder<::QStringBuilder<A, B>> = true;
}  // namespace detail

// Turns an error into the text a person reads. The program installs one that
// knows its own error types; the default uses std::exception::what().
using ErrorFormatter = std::function<QString(const std::exception_ptr&)>;
void setErrorFormatter(ErrorFormatter formatter);  // an empty function restores the default
QString errorText(const std::exception_ptr& error);
QString defaultErrorText(const std::exception_ptr& error);

template <class T>
class AsyncValue {
public:
    using ValueType = T;

    // A first load: no value, no error yet.
    AsyncValue() = default;
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        AsyncValue v;
        v.m_loading = false;
        v.m_value.emplace(std::move(value));
        return v;
    }
    // A failure; a value of `previous` (if any) stays readable.
    static AsyncValue error(std::exception_ptr error, const AsyncValue& previous = AsyncValue()) {
        AsyncValue v;
        v.m_loading = false;
        v.m_value = previous.m_value;
        v.m_error = std::move(error);
        return v;
    }
    // The same value and error, marked as loading again (a reload in progress).
    AsyncValue asLoading() const {
        AsyncValue v = *this;
        v.m_loading = true;
        return v;
    }

    bool isLoading() const { return m_loading; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return bool(m_error); }
    // Settled: not loading (holds data or an error).
    bool isSettled() const { return !m_loading; }

    // The value (the previous one while loading or after an error). Without a
    // value it rethrows the error, or throws std::logic_error while loading.
    const T& value() const {
        if (m_value) return *m_value;
        if (m_error) std::rethrow_exception(m_error);
        throw std::logic_error("AsyncValue has no value yet");
    }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    std::optional<T> valueOpt() const { return m_value; }
    std::exception_ptr error() const { return m_error; }
    // The error as text through the installed formatter (empty without an error).
    QString errorText() const { return m_error ? ::core::errorText(m_error) : QString(); }
    QString errorText(const ErrorFormatter& formatter) const { return m_error ? formatter(m_error) : QString(); }

    // Calls one of the three. While loading with a previous value, that value is
    // shown as data (a reload does not blank the screen); a settled error wins
    // over a previous value. `onError` takes the std::exception_ptr or the text.
    // The result type is the one of onData; the other two convert to it.
    template <class D, class L, class E>
    auto when(D&& onData, L&& onLoading, E&& onError) const -> std::invoke_result_t<D, const T&> {
        using R = std::invoke_result_t<D, const T&>;
        static_assert(!detail::isStringBuilder<std::decay_t<R>>, "return QString explicitly (-> QString)");
        auto loadingBranch = [&]() -> R {
            if constexpr (std::is_void_v<R>)
                std::forward<L>(onLoading)();
            else
                return R(std::forward<L>(onLoading)());
        };
        if (m_loading && !m_value) return loadingBranch();
        if (m_error && !m_loading) {
            if constexpr (std::is_void_v<R>) {
                if constexpr (std::is_invocable_v<E, const std::exception_ptr&>)
                    std::forward<E>(onError)(m_error);
                else
                    std::forward<E>(onError)(errorText());
                return;
            } else if constexpr (std::is_invocable_v<E, const std::exception_ptr&>) {
                return R(std::forward<E>(onError)(m_error));
            } else {
                return R(std::forward<E>(onError)(errorText()));
            }
        }
        if (m_value) return std::forward<D>(onData)(*m_value);
        return loadingBranch();  // loading after an error without a value
    }

    friend bool operator==(const AsyncValue& a, const AsyncValue& b)
        requires std::equality_comparable<T>
    {
        return a.m_loading == b.m_loading && a.m_error == b.m_error && a.m_value == b.m_value;
    }

private:
    bool m_loading = true;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

}  // namespace core
