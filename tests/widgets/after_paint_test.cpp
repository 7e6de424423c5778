// Work put after a window's or a widget's next paint: it runs in a turn
// after the paint, never before it, and once (several released by one paint
// one a turn, in their order); a window not shown runs it in
// the next turn, a widget hidden or gone before its paint too; what paints
// nothing lets it run after the longest wait on the program clock; a context
// gone runs nothing. Work handed to run on a turn of its own comes a piece a
// turn, in its order.

#include "widgets/after_paint.h"

#include "core/clock.h"
#include "support/first_paint_watch.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QScrollBar>
#include <QScrollArea>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Writes down each paint of the card it watches.
class PaintLog : public QObject {
public:
    PaintLog(QWidget* card, QStringList& log, QString name = QStringLiteral("paint"))
        : m_card(card), m_log(log), m_name(std::move(name)) {
        card->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_card && event->type() == QEvent::Paint) m_log << m_name;
        return false;
    }

private:
    QWidget* m_card;
    QStringList& m_log;
    QString m_name;
};

// A window of 300 x 200 with a card in it, shown and exposed.
void showWithCard(QWidget& window, QWidget*& card) {
    window.resize(300, 200);
    card = new QWidget(&window);
    card->setGeometry(10, 10, 100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    QCoreApplication::sendPostedEvents();
}

TEST(AfterNextPaint, RunsInATurnAfterTheWindowPaintedWhatWaited) {
    QWidget window;
    QWidget* card = nullptr;
    ASSERT_NO_FATAL_FAILURE(showWithCard(window, card));
    QStringList log;
    PaintLog paints(card, log);
    bool queuedRan = false;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        log.clear();
        card->update();
        // A call queued now runs before the paint (the same pass of the loop, one long stretch).
        QTimer::singleShot(0, card, [&] { log << QStringLiteral("queued"); queuedRan = true; });
        bool ran = false;
        ui::afterNextPaint(card, [&] {
            log << QStringLiteral("after");
            ran = true;
        });
        EXPECT_FALSE(ran) << "not at once";
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 30000)) << log.join(' ').toStdString();
        EXPECT_EQ(log, (QStringList{"queued", "paint", "after"}));
    }
    EXPECT_TRUE(queuedRan);
}

// Several waits released by one paint run one a turn, in the order they
// were put: a call the first queues comes before the second.
TEST(AfterNextPaint, WaitsReleasedByOnePaintRunOneATurnInTheirOrder) {
    QWidget window;
    QWidget* card = nullptr;
    ASSERT_NO_FATAL_FAILURE(showWithCard(window, card));
    QStringList log;
    PaintLog paints(card, log);
    card->update();
    for (int i = 1; i <= 3; ++i)
        ui::afterNextPaint(card, [&log, card, i] {
            log << QStringLiteral("after-%1").arg(i);
            QTimer::singleShot(0, card, [&log, i] { log << QStringLiteral("queued-by-%1").arg(i); });
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("queued-by-3")); }, 30000))
        << log.join(' ').toStdString();
    EXPECT_EQ(log, (QStringList{"paint", "after-1", "queued-by-1", "after-2", "queued-by-2", "after-3", "queued-by-3"}));
}

// Work handed in one turn by several sources runs a piece a turn, in the
// order handed, each after what the piece before queued; no paint is waited
// for (nothing here paints); a context gone runs nothing.
TEST(OneATurn, PiecesHandedInOneTurnRunOneATurnInTheirOrder) {
    QObject owner;
    auto* gone = new QObject();
    QStringList log;
    for (int i = 1; i <= 3; ++i) {
        ui::oneATurn(&owner, [&log, &owner, i] {
            log << QStringLiteral("run-%1").arg(i);
            QTimer::singleShot(0, &owner, [&log, i] { log << QStringLiteral("queued-by-%1").arg(i); });
        });
        if (i == 2) ui::oneATurn(gone, [&log] { log << QStringLiteral("gone"); });
    }
    delete gone;
    EXPECT_TRUE(log.isEmpty()) << "a piece ran in the turn it was handed";
    // One pass of posted calls at a time: each pass runs one piece at most.
    QList<int> piecesPerPass;
    for (int pass = 0; pass < 1000 && !log.contains(QStringLiteral("queued-by-3")); ++pass) {
        const qsizetype before = log.filter(QStringLiteral("run-")).size();
        QCoreApplication::sendPostedEvents();
        piecesPerPass << int(log.filter(QStringLiteral("run-")).size() - before);
    }
    EXPECT_EQ(log, (QStringList{"run-1", "queued-by-1", "run-2", "queued-by-2", "run-3", "queued-by-3"}));
    for (int n : piecesPerPass) EXPECT_LE(n, 1) << "pieces per pass: " << testing::PrintToString(piecesPerPass);
}

TEST(AfterNextPaint, AWindowNotShownRunsItInTheNextTurn) {
    QWidget window;
    auto* card = new QWidget(&window);
    bool ran = false;
    ui::afterNextPaint(card, [&] { ran = true; });
    EXPECT_FALSE(ran);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(ran);
}

TEST(AfterNextPaint, AContextGoneRunsNothing) {
    QWidget window;
    window.resize(200, 200);
    auto* card = new QWidget(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    bool ran = false;
    card->update();
    ui::afterNextPaint(card, [&] { ran = true; });
    delete card;
    // The window paints (what the card left) and the turns after it go by.
    bool painted = false;
    QWidget probe(&window);
    probe.setGeometry(0, 0, 10, 10);
    probe.show();
    QStringList log;
    PaintLog paints(&probe, log);
    probe.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return (painted = !log.isEmpty()); }, 30000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(painted);
    EXPECT_FALSE(ran);
}

// The work after a widget's paint: a window with two cards, each paint
// written down; the program clock stands still unless a test moves it, so
// the longest wait passes only when a test says so.
class AfterNextPaintOf : public ::testing::Test {
protected:
    void SetUp() override {
        core::Clock::setInstance(&clock);
        window.resize(300, 200);
        card = new QWidget(&window);
        card->setGeometry(10, 10, 100, 100);
        other = new QWidget(&window);
        other->setGeometry(150, 10, 100, 100);
        cardPaints = std::make_unique<PaintLog>(card, log, QStringLiteral("card"));
        otherPaints = std::make_unique<PaintLog>(other, log, QStringLiteral("other"));
    }
    void TearDown() override { core::Clock::setInstance(nullptr); }

    // Shows the window and lets its first paint go by.
    void showSettled() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("card")) && log.contains(QStringLiteral("other")); }, 30000));
        turns();
        log.clear();
    }
    // A few passes of the event loop, with nothing asked to paint.
    static void turns() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    core::VirtualClock clock;
    QWidget window;
    QWidget* card = nullptr;
    QWidget* other = nullptr;
    QStringList log;
    std::unique_ptr<PaintLog> cardPaints;
    std::unique_ptr<PaintLog> otherPaints;
};

TEST_F(AfterNextPaintOf, RunsOnceInTheTurnAfterThatWidgetsPaintNotAnotherOfItsWindow) {
    ASSERT_NO_FATAL_FAILURE(showSettled());
    QObject context;
    int runs = 0;
    ui::afterNextPaintOf(card, &context, [&] {
        log << QStringLiteral("after");
        ++runs;
    });
    // The window paints the other card only: the work waits.
    other->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("other")); }, 30000));
    turns();
    EXPECT_EQ(runs, 0) << log.join(' ').toStdString();
    log.clear();
    // A call queued now runs before the card's paint (the same pass); the work after it.
    card->update();
    QTimer::singleShot(0, &context, [&] { log << QStringLiteral("queued"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 30000)) << log.join(' ').toStdString();
    EXPECT_EQ(log, (QStringList{"queued", "card", "after"}));
    // Later paints of the card run nothing more.
    card->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(QStringLiteral("card")) == 2; }, 30000));
    turns();
    clock.advance(ui::kAfterPaintLongestWaitMs * 2);
    turns();
    EXPECT_EQ(runs, 1);
}

TEST_F(AfterNextPaintOf, AContextGoneBeforeThePaintRunsNothing) {
    ASSERT_NO_FATAL_FAILURE(showSettled());
    bool ran = false;
    {
        QObject context;
        ui::afterNextPaintOf(card, &context, [&] { ran = true; });
        card->update();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("card")); }, 30000));
    turns();
    clock.advance(ui::kAfterPaintLongestWaitMs * 2);
    turns();
    EXPECT_FALSE(ran);
}

// What paints nothing does not hold the work for ever: a widget hidden or gone
// before its paint runs it in the next turn, one never shown after the
// longest wait on the program clock, never before it.
TEST_F(AfterNextPaintOf, AWidgetThatPaintsNothingLetsTheWorkRun) {
    enum class Case { hidden, gone, neverShown };
    for (const Case c : {Case::hidden, Case::gone, Case::neverShown}) {
        SCOPED_TRACE(int(c));
        QWidget page;
        page.resize(200, 200);
        auto* watched = new QWidget(&page);
        watched->setGeometry(0, 0, 50, 50);
        if (c != Case::neverShown) {
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 30000));
        }
        QObject context;
        int runs = 0;
        ui::afterNextPaintOf(watched, &context, [&] { ++runs; });
        EXPECT_EQ(runs, 0) << "not at once";
        if (c == Case::hidden) watched->hide();
        if (c == Case::gone) delete watched;
        if (c == Case::neverShown) {
            turns();
            clock.advance(ui::kAfterPaintLongestWaitMs - 1);
            turns();
            EXPECT_EQ(runs, 0) << "before the longest wait";
            clock.advance(1);
        } else {
            EXPECT_EQ(runs, 0) << "not inside the hide";
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(runs, 1);
        turns();
        clock.advance(ui::kAfterPaintLongestWaitMs * 2);
        turns();
        EXPECT_EQ(runs, 1) << "once";
    }
}

// A widget that a scroll area holds out of its view is left out of the
// window's paints: the window's next paint lets the work go, without the
// longest wait; one in view still waits for its own paint.
TEST_F(AfterNextPaintOf, AWidgetScrolledOutOfViewLetsTheWorkGoAtTheWindowsPaint) {
    QScrollArea area(&window);
    area.setGeometry(0, 120, 300, 80);
    auto* content = new QWidget;
    content->resize(280, 1000);
    auto* top = new QWidget(content);
    top->setGeometry(0, 0, 280, 40);
    auto* low = new QWidget(content);
    low->setGeometry(0, 900, 280, 40);
    area.setWidget(content);
    ASSERT_NO_FATAL_FAILURE(showSettled());
    QObject context;
    QStringList ran;
    ui::afterNextPaintOf(top, &context, [&] { ran << QStringLiteral("top"); });
    ui::afterNextPaintOf(low, &context, [&] { ran << QStringLiteral("low"); });
    // The page scrolls to its foot: the top goes out of view, the low one comes in.
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 30000)) << ran.join(' ').toStdString();
    EXPECT_TRUE(ran.contains(QStringLiteral("top")) && ran.contains(QStringLiteral("low")));
    // Back at the top, the low one out of view: a paint of the other card lets it go, not the top's.
    area.verticalScrollBar()->setValue(0);
    turns();
    ran.clear();
    ui::afterNextPaintOf(top, &context, [&] { ran << QStringLiteral("top"); });
    ui::afterNextPaintOf(low, &context, [&] { ran << QStringLiteral("low"); });
    other->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.contains(QStringLiteral("low")); }, 30000));
    turns();
    EXPECT_EQ(ran, QStringList{"low"}) << "the top, in view, went without its own paint";
    top->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.contains(QStringLiteral("top")); }, 30000));
}

// A window shown with nothing to draw lets the work run once the longest
// wait has passed on the program clock, not before.
TEST_F(AfterNextPaintOf, AWindowWithNothingToDrawRunsItAfterTheLongestWait) {
    ASSERT_NO_FATAL_FAILURE(showSettled());
    int runs = 0;
    ui::afterNextPaint(card, [&] { ++runs; });
    turns();
    clock.advance(ui::kAfterPaintLongestWaitMs - 1);
    turns();
    EXPECT_EQ(runs, 0) << log.join(' ').toStdString();
    clock.advance(1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 1);
}

// Widgets painted in turns: each held one is left out of the window's next
// paint and drawn on a paint after the one before it (with what it holds),
// one that paints every pixel of itself is not held, and one gone before its
// turn lets the next come.
TEST(PaintInTurns, EachWidgetComesOnAPaintAfterTheOneBefore) {
    QWidget window;
    window.resize(400, 200);
    const auto child = [&](int x) {
        auto* w = new QWidget(&window);
        w->setGeometry(x, 10, 40, 40);
        return w;
    };
    QWidget* rest = child(10);
    QWidget* first = child(60);
    QWidget* inner = new QWidget(first);
    inner->setGeometry(5, 5, 10, 10);
    QWidget* gone = child(110);
    QWidget* second = child(160);
    QWidget* opaque = child(210);
    opaque->setAttribute(Qt::WA_OpaquePaintEvent);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    QCoreApplication::sendPostedEvents();

    // Which paint of the window (counted from the next) first drew each.
    testsupport::FirstPaintWatch watch;
    watch.window = &window;
    for (QWidget* w : {&window, rest, first, inner, gone, second, opaque}) w->installEventFilter(&watch);
    ui::paintInTurns(&window, {first, gone, second, opaque});
    window.update();
    opaque->update();  // the window's paints leave out what paints itself whole unless it asks
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.firstAt.contains(first); }, 30000));
    delete gone;
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.firstAt.contains(second); }, 30000));
    const int at = watch.firstAt.value(rest);
    EXPECT_GE(at, 1);
    ASSERT_TRUE(watch.firstAt.contains(opaque));
    EXPECT_EQ(watch.firstAt.value(opaque), at) << "what paints every pixel of itself is not held";
    EXPECT_EQ(watch.firstAt.value(first), at + 1);
    EXPECT_EQ(watch.firstAt.value(inner), at + 1) << "what a held widget holds comes with it";
    EXPECT_EQ(watch.firstAt.value(second), at + 2) << "the one gone before its turn held the next";
    for (QWidget* w : {rest, first, inner, second}) EXPECT_TRUE(w->isVisible());
}

// Widgets painted in turns after another widget's own paint: while a cover
// over both takes the window's paints, nothing held is let go; once it goes,
// the first widget is drawn and the held one on a paint after it.
TEST_F(AfterNextPaintOf, PaintInTurnsAfterAWidgetWaitsForThatWidgetsOwnPaint) {
    ASSERT_NO_FATAL_FAILURE(showSettled());
    auto* cover = new QWidget(&window);
    cover->setGeometry(window.rect());
    cover->setAutoFillBackground(true);
    cover->show();
    cover->raise();
    turns();
    testsupport::FirstPaintWatch watch;
    watch.window = &window;
    for (QWidget* w : {&window, card, other}) w->installEventFilter(&watch);
    ui::paintInTurnsAfter(card, {other});
    // The window paints the cover only.
    for (int paint = 0; paint < 3; ++paint) {
        const int before = watch.windowPaints;
        cover->update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return watch.windowPaints > before; }, 30000));
        turns();
    }
    EXPECT_FALSE(watch.firstAt.contains(card));
    EXPECT_FALSE(watch.firstAt.contains(other));
    delete cover;
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.firstAt.contains(other); }, 30000));
    ASSERT_TRUE(watch.firstAt.contains(card));
    EXPECT_GT(watch.firstAt.value(other), watch.firstAt.value(card)) << "the held widget was drawn in the paint of the first";
    for (QWidget* w : {card, other}) w->removeEventFilter(&watch);
    window.removeEventFilter(&watch);
}

// A widget held for a later paint that is hidden at its turn has nothing to
// paint: the next one comes on the same paint, not after a paint that would
// never come (the program clock stands still here).
TEST_F(AfterNextPaintOf, PaintInTurnsLetsAHiddenWidgetsTurnGoToTheNext) {
    ASSERT_NO_FATAL_FAILURE(showSettled());
    auto* hidden = new QWidget(&window);
    hidden->setGeometry(10, 120, 40, 40);
    hidden->hide();
    testsupport::FirstPaintWatch watch;
    watch.window = &window;
    for (QWidget* w : {&window, card, other}) w->installEventFilter(&watch);
    ui::paintInTurns(&window, {card, hidden, other});
    window.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.firstAt.contains(other); }, 30000))
        << "the widget after the hidden one was never let go: " << log.join(' ').toStdString();
    ASSERT_TRUE(watch.firstAt.contains(card));
    EXPECT_EQ(watch.firstAt.value(other), watch.firstAt.value(card) + 1);
    for (QWidget* w : {card, other}) w->removeEventFilter(&watch);
    window.removeEventFilter(&watch);
}

}  // namespace
