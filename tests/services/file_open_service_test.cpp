// FileOpenService: the logic's end of "kalvo.files". A host end made here
// plays the program's side of the channel.

#include "core/method_channel.h"
#include "services/file_open_service.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

using core::ChannelSide;
using core::MethodCall;
using core::MethodChannel;
using core::MethodMessenger;
using core::MethodResult;

namespace {

// Plays the program's side on the messenger it is given, which must be the one the service uses.
// The handler keeps a pointer to this object, so it must not be moved or destroyed while calls can
// still arrive.
struct HostEnd {
    explicit HostEnd(MethodMessenger& m) : channel(FileOpenService::channelName, ChannelSide::host, m) {
        channel.setMethodCallHandler([this](const MethodCall& call) {
            calls.append(call.method);
            // The answer is read when the call comes in, so a test may replace it after building
            // the host, as long as it does so before init().
            if (call.method == QLatin1String("getInitialFile")) return reply;
            return MethodResult::notImplemented();
        });
    }
    // The answer of the logic's end to one host call.
    QVariant sendToLogic(const QString& method, const QVariant& argument) {
        // Runs the call to its end, so its effect on the service can be checked on the next line.
        return testsupport::run(channel.invokeMethod(method, argument));
    }
    MethodChannel channel;
    // Success without a value means that no document is waiting.
    MethodResult reply = MethodResult::success();
    QStringList calls;
};

}  // namespace

TEST(FileOpenService, TheDocumentWaitingAtTheHostGoesToTheActionOrToThePendingSlot) {
    struct Case {
        const char* name;
        QVariant initial;
        bool actionInstalled;
        QStringList expectedDelivered;
        std::optional<QString> expectedPending;
    };
    // A usable path ends up in exactly one place: with the action if there is one, otherwise in
    // the pending slot. The empty path is tried without an action, so that a wrongly kept one
    // would show in the slot. QVariant(12) would convert to the text "12", so the number has to be
    // refused by its type.
    const QString path = QStringLiteral("/home/u/Libreria.mvdoc");
    const std::vector<Case> cases = {
        {"path, action installed", path, true, {path}, std::nullopt},
        {"path, no action yet", path, false, {}, path},
        {"no path", QVariant(), true, {}, std::nullopt},
        {"empty path", QString(), false, {}, std::nullopt},
        {"not a text", QVariant(12), true, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MethodMessenger messenger;
        HostEnd host(messenger);
        host.reply = MethodResult::success(c.initial);
        FileOpenService service(messenger);
        QStringList delivered;
        // Must be installed before init(), which asks the host and delivers the answer.
        if (c.actionInstalled) service.onFileOpened = [&](const QString& p) { delivered.append(p); };
        testsupport::LogCapture log;
        testsupport::run(service.init());
        EXPECT_EQ(host.calls, QStringList{QStringLiteral("getInitialFile")});
        EXPECT_EQ(delivered, c.expectedDelivered);
        EXPECT_EQ(service.pending(), c.expectedPending);
        // Even an answer of the wrong type is passed over silently.
        EXPECT_TRUE(log.linesContaining(QStringLiteral("[FileOpen]")).isEmpty());
    }
}

TEST(FileOpenService, OnFileDeliversNonEmptyPathsAndALaterDocumentReplacesTheWaitingOne) {
    MethodMessenger messenger;
    HostEnd host(messenger);
    FileOpenService service(messenger);
    testsupport::run(service.init());

    // Every call is answered with no value, also an unknown one.
    EXPECT_FALSE(host.sendToLogic(QStringLiteral("onFile"), QString()).isValid());
    EXPECT_FALSE(host.sendToLogic(QStringLiteral("onFile"), QVariant()).isValid());
    EXPECT_FALSE(service.pending().has_value());
    // The argument is a usable path, so the slot stays empty only because the method name is
    // unknown.
    EXPECT_FALSE(host.sendToLogic(QStringLiteral("somethingElse"), QStringLiteral("/x.mvdoc")).isValid());
    EXPECT_FALSE(service.pending().has_value());

    host.sendToLogic(QStringLiteral("onFile"), QStringLiteral("/a/first.mvdoc"));
    host.sendToLogic(QStringLiteral("onFile"), QStringLiteral("/a/second.mvdoc"));
    // The slot holds one document: second.mvdoc has overwritten first.mvdoc. Taking it also
    // empties the slot, so the next take finds nothing.
    EXPECT_EQ(service.takePending(), QStringLiteral("/a/second.mvdoc"));
    EXPECT_FALSE(service.takePending().has_value());

    QStringList delivered;
    service.onFileOpened = [&](const QString& p) { delivered.append(p); };
    // With an action installed the path goes straight to it and leaves nothing in the slot, while
    // the empty path after it reaches neither.
    host.sendToLogic(QStringLiteral("onFile"), QStringLiteral("/a/third.mvdoc"));
    host.sendToLogic(QStringLiteral("onFile"), QString());
    EXPECT_EQ(delivered, QStringList{QStringLiteral("/a/third.mvdoc")});
    EXPECT_FALSE(service.pending().has_value());
}

TEST(FileOpenService, WithoutAHostSideInitIsSilentButOtherFailuresAreLogged) {
    {
        // No HostEnd is made here, so getInitialFile finds nobody to answer it. This is taken as
        // normal and not logged.
        MethodMessenger messenger;
        FileOpenService service(messenger);
        testsupport::LogCapture log;
        EXPECT_NO_THROW(testsupport::run(service.init()));
        EXPECT_TRUE(log.linesContaining(QStringLiteral("[FileOpen]")).isEmpty()) << log.joined().toStdString();
        // Its own handler is in place all the same.
        EXPECT_TRUE(messenger.hasHandler(FileOpenService::channelName, ChannelSide::logic));
    }
    MethodMessenger messenger;
    HostEnd host(messenger);
    // Here a host does answer, but with an error. init() still must not throw, yet the failure
    // leaves one log line that carries the error code.
    host.reply = MethodResult::error(QStringLiteral("busy"), QStringLiteral("try later"));
    FileOpenService service(messenger);
    testsupport::LogCapture log;
    EXPECT_NO_THROW(testsupport::run(service.init()));
    const QStringList lines = log.linesContaining(QStringLiteral("[FileOpen] getInitialFile: "));
    ASSERT_EQ(lines.size(), 1) << log.joined().toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("busy")));
}
