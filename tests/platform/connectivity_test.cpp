/*
 * Checks how the state of the network becomes a list of connection kinds, and when listeners are
 * told. The mapping is tested as a plain function, the change signal through a fake that is given
 * the kinds directly, and the system monitor on a virtual clock, so its delayed start needs no
 * real waiting.
 */
#include "platform/connectivity.h"

#include "core/clock.h"

#include "support/fake_connectivity.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using R = QNetworkInformation::Reachability;
using M = QNetworkInformation::TransportMedium;

// Disconnected wins over the medium: with WiFi it still gives "none". An unknown state gives
// "other", which counts as online.
TEST(ConnectivityTest, OnlyADisconnectedNetworkCountsAsOffline) {
    const struct {
        R reachability;
        M medium;
        const char* kind;
    } cases[] = {
        {R::Disconnected, M::WiFi, "none"},   {R::Disconnected, M::Unknown, "none"}, {R::Unknown, M::Unknown, "other"},
        {R::Local, M::WiFi, "wifi"},          {R::Site, M::Ethernet, "ethernet"},    {R::Online, M::Cellular, "mobile"},
        {R::Online, M::Bluetooth, "bluetooth"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::SystemConnectivity::kindsFor(c.reachability, c.medium), QStringList{QString::fromLatin1(c.kind)})
            << int(c.reachability) << " " << int(c.medium);
}

TEST(ConnectivityTest, SignalsOnlyWhenTheKindsChange) {
    testsupport::FakeConnectivity net;
    QSignalSpy spy(&net, &platform::Connectivity::connectivityChanged);
    // The steps share one object, so each depends on the kinds left by the one before. Ethernet to
    // mobile signals although both are online, and "none" beside "vpn" still counts as online.
    const struct {
        QStringList kinds;
        bool online;
        bool signalled;
    } steps[] = {
        {{QStringLiteral("wifi")}, true, false},
        {{QStringLiteral("none")}, false, true},
        {{QStringLiteral("none")}, false, false},
        {{QStringLiteral("ethernet")}, true, true},
        {{QStringLiteral("mobile")}, true, true},
        {{QStringLiteral("none"), QStringLiteral("vpn")}, true, true},
        {{}, true, true},  // no kinds reported: "other"
    };
    for (const auto& s : steps) {
        spy.clear();
        net.setConnectionKinds(s.kinds);
        EXPECT_EQ(net.isOnline(), s.online) << s.kinds.join(QLatin1Char(',')).toStdString();
        ASSERT_EQ(spy.size(), s.signalled ? 1 : 0) << s.kinds.join(QLatin1Char(',')).toStdString();
        if (s.signalled) {
            // The signal carries the new online state as its first argument.
            EXPECT_EQ(spy.at(0).at(0).toBool(), s.online);
        }
    }
    EXPECT_EQ(net.connectionKinds(), QStringList{QStringLiteral("other")});
}

TEST(ConnectivityTest, TheSystemMonitorReportsOnlineAtOnceAndAsksItsBackendOnlyAfterTheStart) {
    core::VirtualClock clock;
    platform::SystemConnectivity net(nullptr, &clock);
    EXPECT_TRUE(net.isOnline()) << "online until the backend says otherwise";
    EXPECT_EQ(net.connectionKinds(), QStringList{QStringLiteral("other")});
    EXPECT_FALSE(net.backendAsked()) << "no plug-in is loaded while the program starts";
    // Stops one millisecond short of the delay, so the next advance(1) tests the exact boundary.
    clock.advance(platform::SystemConnectivity::kBackendDelayMs - 1);
    EXPECT_FALSE(net.backendAsked());
    clock.advance(1);
    EXPECT_TRUE(net.backendAsked());
    // Loaded or missing, the monitor still answers.
    EXPECT_FALSE(net.connectionKinds().isEmpty());
}
