#include "config/app_fonts.h"
#include "support/test_util.h"

#include <QFont>
#include <QFontInfo>
#include <gtest/gtest.h>
#include <utility>

namespace {

// "Geist" is drawn with the system's Inter; a folder without Inter leaves
// the default family, even after a call that had found it (whatever ran
// before in this process).
TEST(AppFontsTest, GeistResolvesToInter) {
    AppFonts::install();
    EXPECT_EQ(AppFonts::resolvedFamily(), QStringLiteral("Inter"));
    const QByteArray saved = qgetenv("MOVARA_FONT_DIR");
    qputenv("MOVARA_FONT_DIR", testsupport::freshDir(QStringLiteral("no-fonts")).toUtf8());
    {
        testsupport::LogCapture log;
        EXPECT_EQ(AppFonts::install(), 0);
        EXPECT_EQ(log.linesContaining(QStringLiteral("[FONTS]")).size(), 1);
        EXPECT_TRUE(AppFonts::resolvedFamily().isEmpty());
        EXPECT_TRUE(QFont::substitutes(QString::fromLatin1(AppFonts::family)).isEmpty());
    }
    if (saved.isEmpty()) {
        qunsetenv("MOVARA_FONT_DIR");
    } else {
        qputenv("MOVARA_FONT_DIR", saved);
    }
    AppFonts::install();  // the system's copy (from the package)
    EXPECT_EQ(AppFonts::resolvedFamily(), QStringLiteral("Inter"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Geist"))).family(), QStringLiteral("Inter"));
}

}  // namespace

namespace {

// The program reads fontconfig's lists on a thread of its own while it makes
// the application object; install() waits for that thread and then finds
// the family as before. A second call starts nothing.
TEST(AppFontsTest, ReadingTheSystemFontsAheadLeavesInstallAsItWas) {
    AppFonts::prepareInBackground();
    AppFonts::prepareInBackground();
    AppFonts::install();
    EXPECT_EQ(AppFonts::resolvedFamily(), QStringLiteral("Inter"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Geist"))).family(), QStringLiteral("Inter"));
    AppFonts::install();  // the reader is gone: nothing to wait for
    EXPECT_EQ(AppFonts::resolvedFamily(), QStringLiteral("Inter"));
}

}  // namespace

namespace {

// The splash's warm-up opens a few fonts each turn of the event loop, never
// all of them in one (together they were more than a frame of the UI
// thread), and on later turns every one it was given: the consoles' 24 and
// the recorded uses it does not hold yet; a second call adds nothing.
TEST(AppFontsTest, WarmUpOpensAFewFontsEachTurnUntilAllAreOpen) {
    // The warm-up runs once a process: a repeated run has nothing to watch.
    static bool ranInThisProcess = false;
    if (std::exchange(ranInThisProcess, true)) GTEST_SKIP() << "the warm-up already ran in this process";
    AppFonts::install();
    const int before = AppFonts::warmedUpFonts();
    ASSERT_EQ(before, 0) << "nothing else in this program warms the fonts up";
    // 37:500 and 41:900 are new; 41:900 twice and a broken item add nothing.
    AppFonts::warmUp(QStringLiteral("37:500 41:900 41:900 oops"));
    EXPECT_EQ(AppFonts::warmedUpFonts(), AppFonts::kWarmUpFontsPerTurn);
    EXPECT_EQ(AppFonts::warmUpFontsLeft(), 24 + 2 - AppFonts::kWarmUpFontsPerTurn);
    EXPECT_TRUE(testsupport::waitUntil([] { return AppFonts::warmUpFontsLeft() == 0; }));
    EXPECT_EQ(AppFonts::warmedUpFonts(), 24 + 2);
    AppFonts::warmUp(QStringLiteral("55:700"));
    EXPECT_EQ(AppFonts::warmUpFontsLeft(), 0);
    EXPECT_EQ(AppFonts::warmedUpFonts(), 24 + 2);
}

}  // namespace

namespace {

// Once the application object is made the program fills Qt's font database
// on a thread of its own (after the reader's end); install() waits for that
// thread and then finds the family as before. A second call starts nothing;
// the wait at the program's end returns once the thread is over.
TEST(AppFontsTest, FillingTheFontDatabaseAheadLeavesInstallAsItWas) {
    AppFonts::prepareInBackground();
    AppFonts::fillDatabaseInBackground();
    AppFonts::fillDatabaseInBackground();
    AppFonts::install();
    EXPECT_EQ(AppFonts::resolvedFamily(), QStringLiteral("Inter"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Geist"))).family(), QStringLiteral("Inter"));
    AppFonts::waitForBackgroundWork();
    AppFonts::install();  // the filler is gone: nothing to wait for
    EXPECT_EQ(AppFonts::resolvedFamily(), QStringLiteral("Inter"));
}

}  // namespace
