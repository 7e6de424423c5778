/*
 * Checks the sound and haptic helpers against recording doubles in place of the device. The sound
 * tests put a virtual clock and a recording backend behind the static AppSounds functions, then
 * read back the player, asset and volume each call asked for; two others read the wave files and
 * run without the recorder. The haptics tests hand Haptics a fake device and compare its log of
 * requests. Each double is registered by raw pointer, so it is taken out before it is destroyed.
 */
#include "widgets/app_sounds.h"

#include "core/clock.h"
#include "platform/haptics.h"
#include "support/test_util.h"
#include "widgets/recording_sounds.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

class AppSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::Clock::setInstance(&clock);
        AppSounds::setBackend(&sounds);
    }
    // The clock and the recorder die with the fixture, so both global pointers are cleared here;
    // otherwise a later test could call into destroyed objects.
    void TearDown() override {
        AppSounds::setBackend(nullptr);
        core::Clock::setInstance(nullptr);
    }
    core::VirtualClock clock;
    testsupport::RecordingSoundBackend sounds;
};

TEST_F(AppSoundsTest, EachSoundHasItsAssetPlayerAndVolume) {
    const struct {
        void (*play)();
        const char* name;
        double volume;
    } rows[] = {{&AppSounds::conferma, "conferma", 1.0},
                {&AppSounds::tick, "tick", 0.9},
                {&AppSounds::via, "via", 1.0},
                {&AppSounds::errore, "errore", 0.8}};
    for (const auto& r : rows) {
        sounds.plays.clear();
        r.play();
        ASSERT_EQ(sounds.plays.size(), 1) << r.name;
        const QString name = QString::fromLatin1(r.name);
        EXPECT_EQ(sounds.plays[0].playerId, QStringLiteral("mv_sound_") + name);
        EXPECT_EQ(sounds.plays[0].asset, QStringLiteral("sounds/") + name + QStringLiteral(".wav"));
        EXPECT_DOUBLE_EQ(sounds.plays[0].volume, r.volume);
    }
}

TEST_F(AppSoundsTest, RepeatedTicksRestartOnePlayer) {
    for (int i = 0; i < 5; ++i) {
        AppSounds::tick();
        clock.advance(1000);
    }
    // Five ticks make one player but five plays, stops and contexts, so even the first tick asks
    // for a stop. Another sound then adds its own player.
    EXPECT_EQ(sounds.created, QStringList{QStringLiteral("mv_sound_tick")});
    EXPECT_EQ(sounds.plays.size(), 5);
    EXPECT_EQ(sounds.stops, 5);  // each play stops the previous one first
    EXPECT_EQ(sounds.contexts, 5);
    AppSounds::via();
    EXPECT_EQ(sounds.created.size(), 2);
}

TEST_F(AppSoundsTest, ErrorSoundAtMostOncePerOneAndAHalfSeconds) {
    // The gap counts from the last sound that played, not from the last call: 1600 plays although
    // 1499 was refused only 101 ms earlier. After 1600 the next gap ends near 3100, so 3099 is
    // silent and 3101 plays.
    const struct {
        qint64 atMs;  // since the first call
        bool plays;
    } rows[] = {{0, true}, {1000, false}, {1499, false}, {1600, true}, {3099, false}, {3101, true}};
    qint64 now = 0;
    int expected = 0;
    for (const auto& r : rows) {
        clock.advance(r.atMs - now);
        now = r.atMs;
        AppSounds::errore();
        expected += r.plays ? 1 : 0;
        EXPECT_EQ(sounds.plays.size(), expected) << r.atMs;
    }
}

TEST_F(AppSoundsTest, FailuresAreLoggedAndTheNextPlayTriesAgain) {
    testsupport::LogCapture log;
    // A failed play is logged under the sound's name and does not enter plays, so the count of one
    // below is the retry alone.
    sounds.failWith = QStringLiteral("device busy");
    EXPECT_NO_THROW(AppSounds::via());
    EXPECT_EQ(log.linesContaining(QStringLiteral("[AppSounds] via: device busy")).size(), 1);
    sounds.failWith.clear();
    AppSounds::via();
    EXPECT_EQ(sounds.plays.size(), 1);
    EXPECT_EQ(sounds.created.size(), 1);  // the same player
}

TEST_F(AppSoundsTest, AssetsAreShortMonoWavesInTheResources) {
    for (const char* name : {"conferma", "tick", "via", "errore"}) {
        QFile f(AppSounds::resourcePath(QStringLiteral("sounds/%1.wav").arg(QLatin1String(name))));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray data = f.readAll();
        // At 44100 samples a second of 2 bytes each, as checked below, 30 KiB holds about 0.35 s
        // of sound.
        EXPECT_LT(data.size(), 30 * 1024) << name;
        // This must stop the test, because the reads at offsets 22, 24 and 34 go straight into the
        // raw bytes.
        ASSERT_GT(data.size(), 44) << name;
        EXPECT_EQ(data.left(4), QByteArray("RIFF"));
        EXPECT_EQ(data.mid(8, 4), QByteArray("WAVE"));
        EXPECT_EQ(qFromLittleEndian<quint16>(data.constData() + 22), 1) << "mono";
        EXPECT_EQ(qFromLittleEndian<quint32>(data.constData() + 24), 44100u);
        EXPECT_EQ(qFromLittleEndian<quint16>(data.constData() + 34), 16);
    }
}

TEST_F(AppSoundsTest, RealBackendNeverFailsTowardsTheCaller) {
    AppSounds::setBackend(nullptr);
    // Two ticks in a row also cover playing a sound again on the default backend, not just its
    // first use.
    EXPECT_NO_THROW({
        AppSounds::tick();
        AppSounds::tick();
        AppSounds::errore();
    });
}

// --- Haptics

class RecordingHaptics : public platform::HapticsDevice {
public:
    RecordingHaptics(bool motor, bool amplitude) : m_motor(motor), m_amplitude(amplitude) {}
    bool hasVibrator() override {
        ++askedMotor;
        return m_motor;
    }
    bool hasAmplitudeControl() override {
        ++askedAmplitude;
        return m_amplitude;
    }
    void vibrate(int ms, std::optional<int> amplitude) override {
        requests.append(QStringLiteral("vibrate %1 %2").arg(ms).arg(amplitude ? QString::number(*amplitude) : "default"));
    }
    void vibratePattern(const QList<int>& pattern) override {
        QStringList parts;
        for (int p : pattern) parts.append(QString::number(p));
        requests.append(QStringLiteral("pattern ") + parts.join(QLatin1Char(',')));
    }
    void impact(platform::ImpactKind kind) override {
        // Indexed by the enum's value, so the names must stay in the order of ImpactKind, and a
        // new kind needs an entry.
        const char* names[] = {"light", "medium", "heavy"};
        requests.append(QStringLiteral("impact ") + QLatin1String(names[int(kind)]));
    }
    QStringList requests;
    int askedMotor = 0;
    int askedAmplitude = 0;

private:
    bool m_motor;
    bool m_amplitude;
};

TEST(HapticsTest, RequestsFollowTheDevice) {
    // Without amplitude control the durations stay and only the strength becomes the default; the
    // pattern is unchanged. Without a motor everything turns into impacts, and restComplete shares
    // the heavy one.
    const struct {
        bool motor;
        bool amplitude;
        QStringList expected;
    } rows[] = {
        {true, true,
         {"vibrate 60 128", "vibrate 100 180", "vibrate 150 255", "pattern 0,240,130,240"}},
        {true, false,
         {"vibrate 60 default", "vibrate 100 default", "vibrate 150 default", "pattern 0,240,130,240"}},
        {false, false, {"impact light", "impact medium", "impact heavy", "impact heavy"}},
    };
    for (const auto& r : rows) {
        RecordingHaptics device(r.motor, r.amplitude);
        Haptics::setDevice(&device);
        Haptics::light();
        Haptics::medium();
        Haptics::heavy();
        Haptics::restComplete();
        // This fifth request is cut off by mid(0, 4); it is here to show that the answers are
        // cached. A new device must clear that cache, or later rows would count zero questions.
        Haptics::light();
        Haptics::setDevice(nullptr);
        EXPECT_EQ(device.requests.mid(0, 4), r.expected) << r.motor << r.amplitude;
        EXPECT_EQ(device.askedMotor, 1) << "asked once, then cached";
        EXPECT_EQ(device.askedAmplitude, 1);
    }
}

TEST(HapticsTest, ThisPlatformHasNoMotor) {
    platform::NoHapticsDevice none;
    EXPECT_FALSE(none.hasVibrator());
    EXPECT_FALSE(none.hasAmplitudeControl());
    Haptics::setDevice(nullptr);
    EXPECT_NO_THROW({
        Haptics::light();
        Haptics::restComplete();
    });
}

}  // namespace
