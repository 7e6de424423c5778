// Joining the session bus ahead of the first window: which platforms join it
// in their first show, and that the join runs on a thread of its own and
// leaves the process the connection its UI thread then gets (on the private
// bus the test run starts).

#include "platform/session_bus_ahead.h"

#include "support/test_util.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

#include <thread>

namespace {

struct PlatformCase {
    QStringList arguments;
    QString variable;
    bool joins;
};

TEST(SessionBusAhead, OnlyTheDesktopPlatformsJoinTheBusInTheirFirstShow) {
    const QString program = QStringLiteral("Movara");
    const std::vector<PlatformCase> cases = {
        {{program}, {}, true},  // the desktop's own
        {{program}, QStringLiteral("xcb"), true},
        {{program}, QStringLiteral("wayland"), true},
        {{program}, QStringLiteral("wayland-egl"), true},
        {{program}, QStringLiteral("wayland;xcb"), true},
        {{program}, QStringLiteral("XCB"), true},
        {{program}, QStringLiteral("offscreen"), false},
        {{program}, QStringLiteral("offscreen:fontconfig"), false},
        {{program}, QStringLiteral("minimal"), false},
        {{program}, QStringLiteral("vnc:size=800x600"), false},
        {{program}, QStringLiteral("linuxfb"), false},
        {{program}, QStringLiteral("eglfs"), false},
        // Qt's own option wins over the variable.
        {{program, QStringLiteral("-platform"), QStringLiteral("offscreen")}, QStringLiteral("xcb"), false},
        {{program, QStringLiteral("--platform"), QStringLiteral("xcb")}, QStringLiteral("offscreen"), true},
        // A document named like the option's value is no option.
        {{program, QStringLiteral("offscreen")}, {}, true},
        // The program's own name is no option either.
        {{QStringLiteral("-platform"), QStringLiteral("offscreen")}, {}, true},
    };
    for (const PlatformCase& c : cases)
        EXPECT_EQ(platform::platformJoinsSessionBus(c.arguments, c.variable), c.joins)
            << c.arguments.join(QLatin1Char(' ')).toStdString() << " / QT_QPA_PLATFORM=" << c.variable.toStdString();
}

TEST(SessionBusAhead, JoinsOnAThreadOfItsOwnAndTheUiThreadGetsThatConnection) {
    platform::SessionBusAhead::start();
    platform::SessionBusAhead::start();  // once per process
    ASSERT_TRUE(platform::SessionBusAhead::waitUntilJoined(testsupport::kWaitMs));
    EXPECT_NE(platform::SessionBusAhead::joinedOn(), std::this_thread::get_id());
    EXPECT_NE(platform::SessionBusAhead::joinedOn(), std::thread::id());
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) GTEST_SKIP() << "no session bus (the test run starts a private one)";
    EXPECT_FALSE(platform::SessionBusAhead::joinedName().isEmpty());
    EXPECT_EQ(platform::SessionBusAhead::joinedName(), bus.baseService());
}

}  // namespace
