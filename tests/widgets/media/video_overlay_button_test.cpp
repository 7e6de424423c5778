// The pill over an exercise video: it shows its label while hovered or
// while a tap's action runs, and without an action it ignores taps.

#include "widgets/media/video_overlay_button.h"

#include "widgets/overlay_fixture.h"
#include "widgets/media/video_player.h"

#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <qcoro/qcorosignal.h>

namespace {

// Gives the tests a button placed in the fixture's window and a hover made of synthetic events, so
// that the label, the running count and the painting can be checked without a real pointer.
class VideoOverlayButtonTest : public testsupport::OverlayWindowTest {
protected:
    VideoOverlayButton* place(VideoOverlayButton* button) {
        button->setParent(window.get());
        // Sets the right edge from the current width: x is 700 - width, so right() is 699 whatever
        // the width, as QRect counts the last pixel inside.
        button->move(700 - button->width(), 20);
        button->show();
        settle();
        return button;
    }
    void hover(QWidget* w, bool inside) {
        if (inside) {
            // sendEvent delivers the event before it returns, so the button has handled it by the
            // time settle() runs.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(w, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(w, &leave);
        }
        settle();
    }
};

TEST_F(VideoOverlayButtonTest, HoverShowsTheLabelAndTheRightEdgeStays) {
    auto* button = place(new VideoOverlayButton(QStringLiteral("Cambia video"), []() -> QCoro::Task<void> { co_return; }));
    const int right = button->geometry().right();
    const int collapsed = button->width();
    EXPECT_EQ(collapsed, button->height());  // a circle-ended square of the control height
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);

    hover(button, true);
    EXPECT_TRUE(button->isExpanded());
    EXPECT_GT(button->width(), collapsed + 60);
    // The pill has to grow leftwards: a wider button with the same right() means that its x moved
    // by the added width.
    EXPECT_EQ(button->geometry().right(), right);
    hover(button, false);
    EXPECT_FALSE(button->isExpanded());
    EXPECT_EQ(button->width(), collapsed);
    EXPECT_EQ(button->geometry().right(), right);
}

TEST_F(VideoOverlayButtonTest, AHoveredTapKeepsTheLabelOutUntilTheActionEnds) {
    struct Case {
        const char* name;
        bool fails;
    };
    for (const Case c : {Case{"succeeds", false}, Case{"fails", true}}) {
        SCOPED_TRACE(c.name);
        auto gate = std::make_shared<video_detail::Gate>();
        int runs = 0;
        const bool fails = c.fails;
        // The action holds runs by reference, so it must have ended before this loop pass does;
        // the gate is shared and lives as long as either holder.
        auto* button = place(new VideoOverlayButton(QStringLiteral("Cambia video"), [gate, &runs, fails]() -> QCoro::Task<void> {
            ++runs;
            // A signal emitted earlier is not seen by a later await, so an already open gate must
            // be passed without waiting.
            if (!gate->isOpen()) co_await qCoro(gate.get(), &video_detail::Gate::opened);
            if (fails) throw std::runtime_error("upload failed");
        }));
        hover(button, true);
        clickOn(button);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(button->runningCount(), 1);
        hover(button, false);  // the pointer leaves while the action runs
        // Hover is gone, so only the running action can keep the label out here.
        EXPECT_TRUE(button->isExpanded());
        gate->open();
        settle();
        // The count must return to 0 in the throwing case too, or the label would stay out.
        EXPECT_EQ(button->runningCount(), 0);
        EXPECT_FALSE(button->isExpanded());
        delete button;
    }
}

TEST_F(VideoOverlayButtonTest, ABusyButtonWithoutActionIgnoresTaps) {
    auto* button = place(new VideoOverlayButton(QStringLiteral("Cambia video")));
    button->setBusy(true);
    EXPECT_FALSE(button->isActive());
    EXPECT_NE(button->cursor().shape(), Qt::PointingHandCursor);
    hover(button, true);
    clickOn(button);
    EXPECT_EQ(button->runningCount(), 0);
    // Its picture is the spinner, not the video icon: the two paint differently.
    const QImage busy = button->grab().toImage();
    // The pointer has not left since the hover above, so the two pictures differ in the busy state
    // and not in hover.
    button->setBusy(false);
    const QImage idle = button->grab().toImage();
    EXPECT_NE(busy, idle);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Cambia video"));
}

}  // namespace
