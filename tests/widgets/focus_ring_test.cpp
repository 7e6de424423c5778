// The keyboard focus ring (widgets/focus_ring): shown for a focus the
// keyboard gave, not for a click's; and when the control holding the focus
// is hidden (a header part gone at a narrow width) and Qt hands the focus on
// as if Tab had been pressed, the next control shows the ring only when the
// hidden one had it.

#include "widgets/focus_ring.h"

#include "widgets/app_button.h"
#include "widgets/overlay_fixture.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace focus_ring_test {

class FocusRingTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        auto* row = new QHBoxLayout(window.get());
        first = new AppActionButton(QStringLiteral("Palestra"), [] {});
        second = new AppActionButton(QStringLiteral("Dashboard"), [] {});
        third = new AppActionButton(QStringLiteral("CRM"), [] {});
        for (AppActionButton* b : {first, second, third}) {
            row->addWidget(b);
            b->show();  // the window is shown already
        }
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    AppActionButton* first = nullptr;
    AppActionButton* second = nullptr;
    AppActionButton* third = nullptr;
};

TEST_F(FocusRingTest, AFocusHandedOnFromAHiddenControlKeepsHowTheHiddenOneCame) {
    const struct {
        const char* name;
        Qt::FocusReason firstCame;
        bool ringAfter;
    } cases[] = {{"clicked, then hidden", Qt::MouseFocusReason, false},
                 {"given by the program, then hidden", Qt::OtherFocusReason, false},
                 {"tabbed to, then hidden", Qt::TabFocusReason, true},
                 {"by a shortcut, then hidden", Qt::ShortcutFocusReason, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        first->show();
        third->setFocus(Qt::MouseFocusReason);
        first->setFocus(c.firstCame);
        ASSERT_TRUE(first->hasFocus());
        first->hide();
        ASSERT_TRUE(second->hasFocus()) << "Qt hands the focus on to the next control";
        EXPECT_EQ(focus_ring::visible(second), c.ringAfter);
    }
}

TEST_F(FocusRingTest, TabAndAGivenTabFocusStillShowTheRingAndAClickDoesNot) {
    first->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(focus_ring::visible(first));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &tab);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(focus_ring::visible(second)) << "a real Tab";
    third->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(focus_ring::visible(third)) << "a Tab focus given with no control hidden";
    first->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(focus_ring::visible(first));
    EXPECT_FALSE(focus_ring::visible(third)) << "the ring went with the focus";
}

}  // namespace focus_ring_test
