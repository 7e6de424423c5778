// Dragging a page with the mouse: the page follows past the slop, the
// control under the press does not count a tap, a plain click still does,
// and text fields keep their own dragging.

#include "widgets/app_scroll_behavior.h"

#include "widgets/app_button.h"
#include "widgets/overlay_fixture.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

class ScrollBehaviorTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        AppScrollBehavior::install();
        area = new QScrollArea(window.get());
        area->setGeometry(0, 0, 400, 300);
        auto* content = new QWidget();
        auto* column = new QVBoxLayout(content);
        button = new AppActionButton(QStringLiteral("Apri"), [this] { ++taps; });
        field = new QLineEdit(QStringLiteral("testo da selezionare"));
        column->addSpacing(160);  // room above the button for an upward drag inside the window
        column->addWidget(button);
        column->addWidget(field);
        column->addStretch();
        content->setMinimumHeight(2000);
        area->setWidget(content);
        area->setWidgetResizable(true);
        area->show();
        QCoreApplication::processEvents();
    }
    // A drag through the window, as a person's mouse would do it.
    void drag(QPoint from, QPoint to) {
        QWindow* w = window->windowHandle();
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        const int steps = 6;
        for (int i = 1; i <= steps; ++i) QTest::mouseMove(w, from + (to - from) * i / steps);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    }
    QPoint inWindow(QWidget* w, QPoint p) { return w->mapTo(window.get(), p); }

    QScrollArea* area = nullptr;
    AppActionButton* button = nullptr;
    QLineEdit* field = nullptr;
    int taps = 0;
};

TEST_F(ScrollBehaviorTest, APageFollowsTheMouseAndTheControlUnderThePressIsNotTapped) {
    ASSERT_TRUE(AppScrollBehavior::isInstalled());
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(AppScrollBehavior::dragTargetFor(button), area);
    const QPoint start = inWindow(button, button->rect().center());
    drag(start, start - QPoint(0, 120));
    // It follows from where the drag left the slop.
    EXPECT_GE(area->verticalScrollBar()->value(), 100);
    EXPECT_LE(area->verticalScrollBar()->value(), 120);
    EXPECT_EQ(taps, 0);
    // A plain click still taps.
    area->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inWindow(button, button->rect().center()));
    EXPECT_EQ(taps, 1);
}

TEST_F(ScrollBehaviorTest, TextFieldsKeepTheirOwnDragging) {
    EXPECT_EQ(AppScrollBehavior::dragTargetFor(field), nullptr);
    const QPoint start = inWindow(field, QPoint(4, field->height() / 2));
    drag(start, start - QPoint(0, 60));
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    // A widget that asks for it is left alone too.
    button->setProperty("noDragScroll", true);
    EXPECT_EQ(AppScrollBehavior::dragTargetFor(button), nullptr);
}

}  // namespace
