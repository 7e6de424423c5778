/*
 * Checks how AsyncValue combines a value, an error and a loading flag, which may be present
 * together, and which callback when() then picks. The cases build states with data(), loading(),
 * error() and asLoading(), and read them back through the accessors. Error texts pass through a
 * formatter shared by the process, so a test that installs one must remove it.
 */
#include "core/async_value.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

namespace async_value_test {

using core::AsyncValue;

// Each call makes a new exception object, which matters where errors are compared.
std::exception_ptr failure(const char* text) { return std::make_exception_ptr(std::runtime_error(text)); }

QString branchOf(const AsyncValue<int>& v) {
    // The error callback names its return type because a string concatenation may yield a builder
    // type instead of QString, and the three callbacks should agree.
    return v.when([](int x) { return QStringLiteral("data:%1").arg(x); }, [] { return QStringLiteral("loading"); },
                  [](const QString& text) -> QString { return QStringLiteral("error:") + text; });
}

struct StateCase {
    const char* name;
    AsyncValue<int> value;
    bool loading, hasValue, hasError;
    int valueOrMinus1;
    const char* branch;
};

// While loading, a kept value wins and shows as data, even beside an old error; without a value
// the branch is loading. Once settled, an error wins over the value it keeps: failedAfterFive
// gives "error:offline" though valueOr still returns 5.
TEST(AsyncValue, StatesKeepThePreviousValueAndPickTheRightBranch) {
    const auto five = AsyncValue<int>::data(5);
    // The second argument supplies the value to keep. Its loading flag is not carried over.
    const auto failedAfterFive = AsyncValue<int>::error(failure("offline"), five.asLoading());
    const StateCase cases[] = {
        {"first load", AsyncValue<int>::loading(), true, false, false, -1, "loading"},
        {"data", five, false, true, false, 5, "data:5"},
        {"reload keeps the value", five.asLoading(), true, true, false, 5, "data:5"},
        {"error without a value", AsyncValue<int>::error(failure("offline")), false, false, true, -1, "error:offline"},
        {"error keeps the previous value", failedAfterFive, false, true, true, 5, "error:offline"},
        {"retry after an error without a value", AsyncValue<int>::error(failure("x")).asLoading(), true, false, true, -1,
         "loading"},
        {"retry after an error with a value", failedAfterFive.asLoading(), true, true, true, 5, "data:5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.isLoading(), c.loading);
        EXPECT_EQ(c.value.hasValue(), c.hasValue);
        EXPECT_EQ(c.value.hasError(), c.hasError);
        EXPECT_EQ(c.value.valueOr(-1), c.valueOrMinus1);
        EXPECT_EQ(branchOf(c.value), QString::fromUtf8(c.branch));
    }
}

TEST(AsyncValue, ValueWithoutOneRethrowsTheErrorOrReportsLoading) {
    // The stored exception comes out with its own type. Loading has none to rethrow, so it throws
    // a logic_error, which callers can tell apart.
    EXPECT_THROW((void)AsyncValue<int>::error(failure("boom")).value(), std::runtime_error);
    EXPECT_THROW((void)AsyncValue<int>::loading().value(), std::logic_error);
}

TEST(AsyncValue, ErrorTextUsesTheInstalledFormatter) {
    const auto failed = AsyncValue<int>::error(failure("timeout"));
    EXPECT_EQ(failed.errorText(), QStringLiteral("timeout"));
    // An exception that is not a std::exception has no what() to show, hence the fixed text.
    EXPECT_EQ(AsyncValue<int>::error(std::make_exception_ptr(42)).errorText(), QStringLiteral("Unknown error"));
    EXPECT_EQ(AsyncValue<int>::data(1).errorText(), QString());

    core::setErrorFormatter([](const std::exception_ptr&) { return QStringLiteral("Connessione assente"); });
    // The same object now gives another text, so the text is worked out when asked for and not
    // when the error is stored.
    EXPECT_EQ(failed.errorText(), QStringLiteral("Connessione assente"));
    // An empty formatter brings back the default; left installed, it would change the error texts
    // other tests expect.
    core::setErrorFormatter({});
    EXPECT_EQ(failed.errorText(), QStringLiteral("timeout"));
    EXPECT_EQ(failed.errorText([](const std::exception_ptr&) { return QStringLiteral("own"); }), QStringLiteral("own"));
}

TEST(AsyncValue, EqualityComparesStateValueAndError) {
    const auto err = failure("e");
    EXPECT_EQ(AsyncValue<int>::data(1), AsyncValue<int>::data(1));
    EXPECT_NE(AsyncValue<int>::data(1), AsyncValue<int>::data(2));
    EXPECT_NE(AsyncValue<int>::data(1), AsyncValue<int>::data(1).asLoading());
    EXPECT_EQ(AsyncValue<int>::error(err), AsyncValue<int>::error(err));
    // Errors are equal when they point to the same exception object; equal messages are not
    // enough.
    EXPECT_NE(AsyncValue<int>::error(err), AsyncValue<int>::error(failure("e")));
}

}  // namespace async_value_test
