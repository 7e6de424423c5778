// The application binding: Control-click arrives as a right-click from press
// to release, and an error thrown while painting a view is contained.

#include "app_binding.h"

#include "platform/crash_reporting.h"
#include "support/fake_crash_reporter.h"
#include "support/test_util.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Records the buttons of every mouse event and each context-menu request.
class Recorder : public QWidget {
public:
    QStringList seen;
    int contextMenus = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override { seen << QStringLiteral("press %1").arg(int(e->buttons())); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() != Qt::NoButton) seen << QStringLiteral("move %1").arg(int(e->buttons()));  // drags only
    }
    void mouseReleaseEvent(QMouseEvent* e) override { seen << QStringLiteral("release %1").arg(int(e->button())); }
    void contextMenuEvent(QContextMenuEvent*) override { ++contextMenus; }
};

class CtrlClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& translator = movara::AppBinding::ensureInitialized().translator();
        translator.setModifierQuery([this] { return held; });
        widget.setMouseTracking(true);
        widget.resize(200, 200);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, testsupport::kWaitMs));
    }
    void TearDown() override {
        movara::AppBinding::ensureInitialized().translator().setModifierQuery(
            [] { return QGuiApplication::queryKeyboardModifiers(); });
    }
    QWindow* window() { return widget.windowHandle(); }

    Qt::KeyboardModifiers held = Qt::NoModifier;
    Recorder widget;
};

TEST_F(CtrlClickTest, AControlClickIsARightClickUntilRelease) {
    held = Qt::ControlModifier;
    QTest::mousePress(window(), Qt::LeftButton, Qt::ControlModifier, QPoint(20, 20));
    EXPECT_EQ(movara::AppBinding::ensureInitialized().translator().translatedPointers().size(), 1);
    // Control let go in the middle of the drag: the translation holds until release.
    held = Qt::NoModifier;
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), QPointF(30, 30), widget.mapToGlobal(QPointF(30, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window(), &move);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_TRUE(movara::AppBinding::ensureInitialized().translator().translatedPointers().isEmpty());

    // The next plain click is an ordinary primary click.
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));

    const QString right = QString::number(int(Qt::RightButton));
    const QString left = QString::number(int(Qt::LeftButton));
    // (the test's release first moves the pointer to where it is released: a second drag step)
    EXPECT_EQ(widget.seen, (QStringList{"press " + right, "move " + right, "move " + right, "release " + left,
                                        "press " + left, "release " + left}));
    EXPECT_EQ(widget.contextMenus, 1);
}

TEST_F(CtrlClickTest, OtherPressesAreNotTranslated) {
    held = Qt::ControlModifier;
    struct Case {
        const char* what;
        Qt::MouseButtons buttons;
        Qt::MouseEventSource source;
    } cases[] = {
        {"two buttons already down", Qt::LeftButton | Qt::MiddleButton, Qt::MouseEventNotSynthesized},
        {"a press made by touch", Qt::LeftButton, Qt::MouseEventSynthesizedBySystem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        widget.seen.clear();
        auto& translator = movara::AppBinding::ensureInitialized().translator();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), widget.mapToGlobal(QPointF(20, 20)),
                          Qt::LeftButton, c.buttons, Qt::ControlModifier);
        if (c.source != Qt::MouseEventNotSynthesized) {
            // Qt keeps the source in the event's private state; a synthesized copy is made by the window system.
            // The test owns the device it creates.
            const std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
            QTest::touchEvent(window(), touch.get()).press(0, QPoint(20, 20)).release(0, QPoint(20, 20));
        } else {
            EXPECT_FALSE(translator._isCtrlClick(press));
            QCoreApplication::sendEvent(window(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), QPointF(20, 20),
                                widget.mapToGlobal(QPointF(20, 20)), Qt::LeftButton, Qt::MiddleButton, Qt::ControlModifier);
            QCoreApplication::sendEvent(window(), &release);
        }
        EXPECT_TRUE(translator.translatedPointers().isEmpty());
        EXPECT_EQ(widget.contextMenus, 0);
    }
    // Without Control the press stays a primary press.
    held = Qt::NoModifier;
    widget.seen.clear();
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(widget.seen.value(0), QStringLiteral("press %1").arg(int(Qt::LeftButton)));
}

TEST(AppBindingTest, ASecondInitialisationReturnsTheSameBinding) {
    auto& first = movara::AppBinding::ensureInitialized();
    auto& second = movara::AppBinding::ensureInitialized();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(&first.translator(), &second.translator());
    EXPECT_EQ(first.findChildren<movara::MacCtrlClickTranslator*>().size(), 1);
}

// A view whose painting fails.
class BrokenView : public QWidget {
public:
    std::string error;

protected:
    void paintEvent(QPaintEvent*) override { throw std::runtime_error(error); }
};

TEST(AppBindingTest, AnErrorWhilePaintingAViewIsReportedAndTheProgramGoesOn) {
    testsupport::FakeCrashReporter reporter;
    testsupport::run(platform::installCrashReporting(&reporter, true));
    BrokenView view;
    view.resize(50, 50);
    for (const char* error : {"SocketException: Connection reset by peer", "Bad state: null check"}) {
        view.error = error;
        (void)view.grab();  // paints through the application's event dispatch
    }
    ASSERT_EQ(reporter.reports().size(), 2);
    EXPECT_FALSE(reporter.reports()[0].fatal);
    EXPECT_TRUE(reporter.reports()[1].fatal);
    EXPECT_TRUE(reporter.reports()[1].text.contains(QLatin1String("null check")));

    // With reporting down the error is only logged.
    platform::resetCrashReporting();
    testsupport::LogCapture logs;
    (void)view.grab();
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[UI] Error while building a view: ")).size(), 1);
    EXPECT_EQ(reporter.reports().size(), 2);
}

}  // namespace
