// The home's ambient motion (widgets/home_motion): woken by the pointer, it
// plays for its period and naps; a page held still keeps no timer for it.
// A panel's entrance draws the panel's picture taken once for the frames of
// its fade: what is inside is painted again only when something in it moved
// (an animation of its own stepped, its size or its content changed), and
// each frame looks as a picture taken anew would.

#include "widgets/home_motion.h"

#include "core/clock.h"
#include "widgets/app_anim.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace home_motion_test {

class HomeAmbientTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::Clock::setInstance(&clock);
        m_animated = AppAnim::enabled();
        AppAnim::setEnabled(true);
    }
    void TearDown() override {
        AppAnim::setEnabled(m_animated);
        core::Clock::setInstance(nullptr);
    }

    core::VirtualClock clock;

private:
    bool m_animated = false;
};

TEST_F(HomeAmbientTest, AHeldPageKeepsNoTimerAndItsPeriodStartsWholeOnceItMayMove) {
    QWidget host;
    HomeMotion motion(&host);
    const int before = clock.pendingTimers();
    {
        HomeAmbient ambient(&host, &motion, 8000);
        // Woken while held (under a tour): nothing plays and nothing waits on the clock.
        ambient.wake();
        EXPECT_FALSE(ambient.isRunning());
        EXPECT_EQ(clock.pendingTimers(), before) << "a held page keeps a timer";
        clock.advance(20000);
        // Let go: it plays its whole period, then naps.
        ambient.setAllowed(true);
        EXPECT_TRUE(ambient.isRunning());
        clock.advance(7900);
        EXPECT_TRUE(ambient.isRunning());
        // Held again in the middle of the period: no timer; let go, a whole period again.
        ambient.setAllowed(false);
        EXPECT_FALSE(ambient.isRunning());
        EXPECT_EQ(clock.pendingTimers(), before);
        ambient.setAllowed(true);
        clock.advance(7900);
        EXPECT_TRUE(ambient.isRunning());
        clock.advance(200);
        EXPECT_FALSE(ambient.isRunning());
        EXPECT_EQ(clock.pendingTimers(), before) << "the ambient still waits on the clock after its nap";
    }
}

namespace {

// A card that writes down how often it was painted.
class CountedCard : public QWidget {
public:
    int paints = 0;
    QColor fill = QColor(0x2255aa);

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter p(this);
        p.fillRect(rect(), fill);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Colazione · 420 kcal"));
    }
};

// A window with the motion scope and one panel in the entrance order.
struct EntranceWindow {
    QWidget window;
    HomeMotion* motion = nullptr;
    CountedCard* card = nullptr;
    HomeEntrance* panel = nullptr;
    explicit EntranceWindow(double entrance) {
        window.setAttribute(Qt::WA_OpaquePaintEvent, false);
        window.setAutoFillBackground(true);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, Qt::white);
        window.setPalette(pal);
        motion = new HomeMotion(&window);
        motion->setEntrance(entrance);
        card = new CountedCard();
        card->setMinimumSize(160, 60);
        panel = new HomeEntrance(1, card);
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(20, 20, 20, 20);
        box->addWidget(panel);
        window.resize(240, 140);
    }
    bool show() {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window, 30000)) return false;
        QCoreApplication::sendPostedEvents();
        return true;
    }
    QImage paintNow() {
        window.repaint();
        return window.grab().toImage();
    }
};

}  // namespace

TEST_F(HomeAmbientTest, AnEntranceFramePaintsThePanelOnlyWhenSomethingInItMoved) {
    // The panel's interval is 60..520 ms of the run: 0.2 and after stand in its middle.
    EntranceWindow w(0.2);
    ASSERT_TRUE(w.show());
    ASSERT_GT(w.panel->progress(), 0.0);
    ASSERT_LT(w.panel->progress(), 1.0);
    w.paintNow();
    const int afterFirst = w.card->paints;
    ASSERT_GE(afterFirst, 1);
    // Five frames of the fade: the card's picture is the one already taken.
    for (double e : {0.24, 0.28, 0.32, 0.36, 0.40}) {
        w.motion->setEntrance(e);
        w.paintNow();
    }
    EXPECT_EQ(w.card->paints, afterFirst) << "each frame of the fade painted the card again";

    // An animation inside the card steps: the next frame paints the card again.
    auto* tween = new ClockTween(w.card, 200, [card = w.card](double) { card->update(); });
    tween->restart();
    clock.advance(40);
    QCoreApplication::processEvents();
    w.motion->setEntrance(0.44);
    w.paintNow();
    EXPECT_GT(w.card->paints, afterFirst) << "a step inside the card left its old picture on screen";
    tween->stop();

    // A new size: painted again at it.
    const int beforeResize = w.card->paints;
    w.window.resize(260, 150);
    QCoreApplication::sendPostedEvents();
    w.motion->setEntrance(0.46);
    w.paintNow();
    EXPECT_GT(w.card->paints, beforeResize) << "a resized card showed its picture at the old size";
}

TEST_F(HomeAmbientTest, AnEntranceFrameFromThePictureKeptLooksAsOneTakenAnew) {
    EntranceWindow kept(0.2);
    ASSERT_TRUE(kept.show());
    kept.paintNow();
    kept.motion->setEntrance(0.3);
    kept.paintNow();
    kept.motion->setEntrance(0.35);
    const QImage fromKept = kept.paintNow();

    EntranceWindow fresh(0.35);
    ASSERT_TRUE(fresh.show());
    const QImage fromFresh = fresh.paintNow();
    ASSERT_EQ(fromKept.size(), fromFresh.size());
    EXPECT_TRUE(fromKept == fromFresh) << "a frame drawn from the kept picture differs from one taken anew";
    // And the frame is the fade's (neither the whole card nor nothing of it).
    const QColor mid = fromKept.pixelColor(fromKept.width() / 2, 30);
    EXPECT_NE(mid, QColor(Qt::white));
    EXPECT_NE(mid, QColor(0x2255aa));
}

}  // namespace home_motion_test

namespace home_motion_test {

namespace {

// A window with the motion scope and two panels: one early in the entrance
// order (standing by the middle of the run) and one later.
struct TwoPanelWindow {
    QWidget window;
    HomeMotion* motion = nullptr;
    CountedCard* early = nullptr;
    CountedCard* late = nullptr;
    HomeEntrance* earlyPanel = nullptr;
    HomeEntrance* latePanel = nullptr;
    explicit TwoPanelWindow(double entrance) {
        window.setAutoFillBackground(true);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, Qt::white);
        window.setPalette(pal);
        motion = new HomeMotion(&window);
        motion->setEntrance(entrance);
        early = new CountedCard();
        early->setMinimumSize(160, 60);
        late = new CountedCard();
        late->setMinimumSize(160, 60);
        late->fill = QColor(0xaa5522);
        earlyPanel = new HomeEntrance(0, early);
        latePanel = new HomeEntrance(2, late);
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(20, 20, 20, 20);
        box->addWidget(earlyPanel);
        box->addWidget(latePanel);
        window.resize(240, 220);
    }
    bool show() {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window, 30000)) return false;
        QCoreApplication::sendPostedEvents();
        window.repaint();
        return true;
    }
    // The frame the window would draw next: what was marked to be drawn again, nothing else.
    void nextFrame() {
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &request);
    }
};

}  // namespace

// A panel that ends its fade is drawn live from then on in its own place:
// the panels standing beside it are not drawn again (turning a widget's
// effect off has Qt draw its whole parent again), and the frame looks as
// the same window drawn anew.
TEST_F(HomeAmbientTest, APanelEndingItsFadeDrawsOnlyItsOwnPlace) {
    // The early panel's interval is 0..460 ms of the run, the late one's 120..580.
    TwoPanelWindow w(0.5);
    ASSERT_TRUE(w.show());
    ASSERT_DOUBLE_EQ(w.earlyPanel->progress(), 1.0);
    ASSERT_GT(w.latePanel->progress(), 0.0);
    ASSERT_LT(w.latePanel->progress(), 1.0);
    EXPECT_FALSE(w.earlyPanel->fading()) << "a standing panel is drawn through the fade's effect";
    EXPECT_TRUE(w.latePanel->fading());
    w.motion->setEntrance(0.55);
    w.nextFrame();
    const int earlyBefore = w.early->paints, lateBefore = w.late->paints;
    // The late panel ends its fade.
    w.motion->setEntrance(0.6);
    ASSERT_DOUBLE_EQ(w.latePanel->progress(), 1.0);
    w.nextFrame();
    EXPECT_FALSE(w.latePanel->fading());
    EXPECT_EQ(w.early->paints, earlyBefore) << "the panel standing beside it was drawn again";
    EXPECT_EQ(w.late->paints, lateBefore + 1) << "the panel that ended its fade is drawn live once";
    // The rest of the run draws neither.
    for (double e : {0.8, 1.0}) {
        w.motion->setEntrance(e);
        w.nextFrame();
    }
    EXPECT_EQ(w.early->paints, earlyBefore);
    EXPECT_EQ(w.late->paints, lateBefore + 1);

    const QImage ended = w.window.grab().toImage();
    TwoPanelWindow fresh(1.0);
    ASSERT_TRUE(fresh.show());
    const QImage anew = fresh.window.grab().toImage();
    ASSERT_EQ(ended.size(), anew.size());
    EXPECT_TRUE(ended == anew) << "the panels after the fade differ from the window drawn anew";
}

}  // namespace home_motion_test
