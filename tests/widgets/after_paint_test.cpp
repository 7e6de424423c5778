// Work put after a window's next paint: it runs in a turn after the paint,
// never before it; a window not shown runs it in the next turn; a context
// gone runs nothing.

#include "widgets/after_paint.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Writes down each paint of the card it watches.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* card, QStringList& log) : m_card(card), m_log(log) { card->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_card && event->type() == QEvent::Paint) m_log << QStringLiteral("paint");
        return false;
    }

private:
    QWidget* m_card;
    QStringList& m_log;
};

TEST(AfterNextPaint, RunsInATurnAfterTheWindowPaintedWhatWaited) {
    QWidget window;
    window.resize(300, 200);
    auto* card = new QWidget(&window);
    card->setGeometry(10, 10, 100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    QCoreApplication::sendPostedEvents();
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

}  // namespace
