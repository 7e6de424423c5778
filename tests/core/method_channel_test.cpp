// In-process method channels: a call on one end runs the handler of the other
// end and comes back as a value, an error, not-implemented, or — when the
// other end has no handler — MissingPluginException.

#include "core/method_channel.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

using core::ChannelSide;
using core::MethodCall;
using core::MethodChannel;
using core::MethodMessenger;
using core::MethodResult;

TEST(MethodChannel, CallsRunTheOtherEndsHandlerWithTheArgumentAndAnswerItsReply) {
    MethodMessenger messenger;
    MethodChannel host(QStringLiteral("demo"), ChannelSide::host, messenger);
    MethodChannel logic(QStringLiteral("demo"), ChannelSide::logic, messenger);
    QList<MethodCall> seenByHost;
    host.setMethodCallHandler([&](const MethodCall& call) {
        seenByHost.append(call);
        if (call.method == QLatin1String("echo")) return MethodResult::success(call.arguments);
        if (call.method == QLatin1String("fail")) return MethodResult::error(QStringLiteral("E1"), QStringLiteral("broken"), 7);
        return MethodResult::notImplemented();
    });

    EXPECT_EQ(testsupport::run(logic.invokeMethod(QStringLiteral("echo"), QStringLiteral("ciao"))).toString(),
              QStringLiteral("ciao"));
    try {
        testsupport::run(logic.invokeMethod(QStringLiteral("fail")));
        ADD_FAILURE() << "an error reply must throw";
    } catch (const core::MethodChannelError& e) {
        EXPECT_EQ(e.code, QStringLiteral("E1"));
        EXPECT_EQ(e.message, QStringLiteral("broken"));
        EXPECT_EQ(e.details.toInt(), 7);
    }
    try {
        testsupport::run(logic.invokeMethod(QStringLiteral("other")));
        ADD_FAILURE() << "an unknown method must throw";
    } catch (const core::MethodChannelNotImplemented& e) {
        EXPECT_EQ(e.method, QStringLiteral("other"));
        EXPECT_EQ(e.channel, QStringLiteral("demo"));
    }
    ASSERT_EQ(seenByHost.size(), 3);
    EXPECT_EQ(seenByHost.at(0).arguments.toString(), QStringLiteral("ciao"));

    // The other direction reaches the logic end, not the host's own handler.
    int logicCalls = 0;
    logic.setMethodCallHandler([&](const MethodCall&) {
        ++logicCalls;
        return MethodResult::success(1);
    });
    EXPECT_EQ(testsupport::run(host.invokeMethod(QStringLiteral("ping"))).toInt(), 1);
    EXPECT_EQ(logicCalls, 1);
    EXPECT_EQ(seenByHost.size(), 3);
}

TEST(MethodChannel, AnEndWithoutAHandlerIsAMissingPluginAndSendDropsEveryFailure) {
    MethodMessenger messenger;
    MethodChannel logic(QStringLiteral("files"), ChannelSide::logic, messenger);
    EXPECT_THROW(testsupport::run(logic.invokeMethod(QStringLiteral("getInitialFile"))), core::MissingPluginException);
    EXPECT_NO_THROW(logic.send(QStringLiteral("getInitialFile")));

    // Another channel name or another messenger is not the same channel.
    MethodMessenger elsewhere;
    MethodChannel foreignHost(QStringLiteral("files"), ChannelSide::host, elsewhere);
    MethodChannel otherName(QStringLiteral("files2"), ChannelSide::host, messenger);
    foreignHost.setMethodCallHandler([](const MethodCall&) { return MethodResult::success(); });
    otherName.setMethodCallHandler([](const MethodCall&) { return MethodResult::success(); });
    EXPECT_THROW(testsupport::run(logic.invokeMethod(QStringLiteral("x"))), core::MissingPluginException);

    {
        MethodChannel host(QStringLiteral("files"), ChannelSide::host, messenger);
        host.setMethodCallHandler([](const MethodCall&) { return MethodResult::notImplemented(); });
        EXPECT_TRUE(messenger.hasHandler(QStringLiteral("files"), ChannelSide::host));
        EXPECT_NO_THROW(logic.send(QStringLiteral("x")));
    }
    // The end that installed the handler took it away with it.
    EXPECT_FALSE(messenger.hasHandler(QStringLiteral("files"), ChannelSide::host));
    EXPECT_THROW(testsupport::run(logic.invokeMethod(QStringLiteral("x"))), core::MissingPluginException);
}

TEST(MethodChannel, AHandlerMayReplaceItselfWhileItRuns) {
    MethodMessenger messenger;
    MethodChannel host(QStringLiteral("c"), ChannelSide::host, messenger);
    MethodChannel logic(QStringLiteral("c"), ChannelSide::logic, messenger);
    host.setMethodCallHandler([&](const MethodCall&) {
        host.setMethodCallHandler([](const MethodCall&) { return MethodResult::success(2); });
        return MethodResult::success(1);
    });
    EXPECT_EQ(testsupport::run(logic.invokeMethod(QStringLiteral("m"))).toInt(), 1);
    EXPECT_EQ(testsupport::run(logic.invokeMethod(QStringLiteral("m"))).toInt(), 2);
}
