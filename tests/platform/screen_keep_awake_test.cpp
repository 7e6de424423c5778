// Keeping the screen awake over the session bus: the desktop's screensaver
// service is stood in for by a service of the test's own on the private
// bus the test run starts; the counting of leases on top.

#include "platform/screen_keep_awake.h"

#include "support/test_util.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Records each call as text, in order. The class info gives the D-Bus interface its standard name;
// without it Qt would derive one from the class, and calls addressed to the standard interface
// would not match.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
public Q_SLOTS:
    // The cookie is a fixed 7, which differs from the 0 reported when no service answers.
    uint Inhibit(const QString& application, const QString& reason) {
        calls << QStringLiteral("Inhibit ") + application + QStringLiteral(" / ") + reason;
        return 7;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit ") + QString::number(cookie); }
};

class KeepAwakeBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Held by pointer because QDBusConnection has no default constructor.
        bus = std::make_unique<QDBusConnection>(QDBusConnection::sessionBus());
        if (!bus->isConnected()) GTEST_SKIP() << "no session bus (scripts/test starts a private one)";
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp or a test that never called offer, and then
        // there is nothing to withdraw.
        if (registered) {
            bus->unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
            bus->unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        }
    }
    // Called by the tests that want a service, not by SetUp, since one test needs the name to have
    // no owner. The object is exported before the name is taken, so whoever sees the name finds
    // the object behind it.
    void offer() {
        ASSERT_TRUE(bus->registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus->registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        registered = true;
    }
    std::unique_ptr<QDBusConnection> bus;
    FakeScreenSaver saver;
    bool registered = false;
};

TEST_F(KeepAwakeBusTest, TheScreensaverIsAskedToHoldOffAndLetGo) {
    offer();
    auto backend = platform::createDBusKeepAwakeBackend();
    // An optional tells "no answer yet" from an answer of 0.
    std::optional<quint32> cookie;
    backend->inhibit(QStringLiteral("Riproduzione del trailer"), [&](quint32 c) { cookie = c; });
    ASSERT_TRUE(waitUntil([&] { return cookie.has_value(); }));
    EXPECT_EQ(*cookie, 7u);
    backend->uninhibit(7);
    ASSERT_TRUE(waitUntil([&] { return saver.calls.size() == 2; }));
    EXPECT_EQ(saver.calls, (QStringList{"Inhibit Movara / Riproduzione del trailer", "UnInhibit 7"}));
}

TEST_F(KeepAwakeBusTest, WithoutAScreensaverServiceTheLeaseHoldsNothing) {
    auto backend = platform::createDBusKeepAwakeBackend();
    std::optional<quint32> cookie;
    // The callback still runs without a service and reports 0, so a caller is not left waiting.
    backend->inhibit(QStringLiteral("x"), [&](quint32 c) { cookie = c; });
    ASSERT_TRUE(waitUntil([&] { return cookie.has_value(); }));
    EXPECT_EQ(*cookie, 0u);
}

TEST_F(KeepAwakeBusTest, LeasesShareOneInhibitionThatEndsWithTheLastOne) {
    offer();
    platform::ScreenKeepAwake::setBackendForTesting(nullptr);  // the real bus backend
    auto& keeper = platform::ScreenKeepAwake::instance();
    auto first = keeper.acquire(QStringLiteral("video"));
    auto second = keeper.acquire(QStringLiteral("video"));
    ASSERT_TRUE(waitUntil([&] { return keeper.isInhibited(); }));
    EXPECT_EQ(keeper.leaseCount(), 2);
    // One lease of two is gone, so the inhibition has to stay.
    first.reset();
    EXPECT_TRUE(keeper.isInhibited());
    second.reset();
    // The state changes at once, while the UnInhibit call still has to reach the service.
    EXPECT_FALSE(keeper.isInhibited());
    // Two leases made only two calls in all: one Inhibit and one UnInhibit.
    ASSERT_TRUE(waitUntil([&] { return saver.calls.size() == 2; }));
    EXPECT_EQ(saver.calls.value(1), QStringLiteral("UnInhibit 7"));

    // Every lease gone before the answer came: the late cookie is handed back at once.
    auto brief = keeper.acquire(QStringLiteral("video"));
    // No events are processed between acquire and reset, so the cookie cannot have arrived yet.
    // Calls 3 and 4 are the Inhibit and the UnInhibit that returns its late answer.
    brief.reset();
    ASSERT_TRUE(waitUntil([&] { return saver.calls.size() == 4; }));
    EXPECT_EQ(saver.calls.value(3), QStringLiteral("UnInhibit 7"));
    EXPECT_FALSE(keeper.isInhibited());
}

}  // namespace

#include "screen_keep_awake_test.moc"
