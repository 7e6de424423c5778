// The keyboard focus kept in view (widgets/page_focus): a long page in a
// scroll area at the compact size, a bottom bar floating over the area's
// foot as a compact shell's does. The page's first focus (also while the
// page's first layout grows it), a Backtab into the area and a Tab inside it
// bring the control above the bar; once the layout settled, a later growth
// moves nothing, and a scroll the program makes as the page opens holds; a
// click's focus scrolls nothing.

#include "widgets/page_focus.h"

#include "widgets/overlay_fixture.h"
#include "widgets/overlay_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace page_focus_test {

class PageFocusTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        window->resize(1000, 700);
        auto* column = new QVBoxLayout(window.get());
        column->addWidget(new QLabel(QStringLiteral("Clienti")));
        area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setFocusPolicy(Qt::NoFocus);
        auto* content = new QWidget;
        rows = new QVBoxLayout(content);
        // What the page reads later shows above its first control.
        later = new QLabel(QStringLiteral("Avvisi"));
        later->setFixedHeight(300);
        later->hide();
        rows->addWidget(later);
        auto* intro = new QLabel(QStringLiteral("Introduzione"));
        intro->setFixedHeight(900);
        rows->addWidget(intro);
        for (int i = 0; i < 6; ++i) {
            auto* field = new QLineEdit;
            field->setObjectName(QStringLiteral("field%1").arg(i));
            field->setFixedHeight(40);
            rows->addWidget(field);
            fields.append(field);
        }
        // The page keeps the bar's height free at its end.
        rows->addSpacing(120);
        area->setWidget(content);
        column->addWidget(area, 1);
        save = new QPushButton(QStringLiteral("Salva"));
        column->addWidget(save);
        settle();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The floating bar over the area's last 90 px.
        bar = new QWidget(window.get());
        const QRect box(area->mapTo(window.get(), QPoint(0, 0)), area->size());
        bar->setGeometry(box.left(), box.bottom() + 1 - 90, box.width(), 90);
        OverlayHost::markBottomBar(bar);
        bar->show();
        bar->raise();
        page_focus::keepFocusInView();
        settle();
    }
    QScrollBar* scroll() const { return area->verticalScrollBar(); }
    // Wholly in the area's view and above the bar.
    bool inView(QWidget* w) const {
        const QRect box(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        const QRect view(area->viewport()->mapTo(window.get(), QPoint(0, 0)), area->viewport()->size());
        return view.contains(box) && box.bottom() < bar->mapTo(window.get(), QPoint(0, 0)).y();
    }
    std::string where(QWidget* w) const {
        return w->objectName().toStdString() + " at y " + std::to_string(w->mapTo(area->viewport(), QPoint(0, 0)).y()) +
               " in a view " + std::to_string(area->viewport()->height()) + " high, scrolled " + std::to_string(scroll()->value());
    }

    QScrollArea* area = nullptr;
    QVBoxLayout* rows = nullptr;
    QLabel* later = nullptr;
    QList<QLineEdit*> fields;
    QPushButton* save = nullptr;
    QWidget* bar = nullptr;
};

TEST_F(PageFocusTest, TheFocusedControlShowsAboveTheBarAndTheProgramsScrollsHold) {
    QLineEdit* first = fields.first();
    ASSERT_FALSE(inView(first)) << where(first);
    // The page's first focus, below the fold, while the page's first layout
    // places more above it: brought into view, above the bar.
    ASSERT_TRUE(page_focus::giveToPageIfLost(window.get()));
    later->show();
    ASSERT_TRUE(first->hasFocus());
    EXPECT_TRUE(testsupport::waitUntil([&] { return inView(first) && later->height() == 300; })) << where(first);
    settle();
    EXPECT_TRUE(inView(first)) << where(first);
    EXPECT_GT(scroll()->value(), 300) << "the page did not scroll along";

    // Settled: what the page reads later and grows it above moves nothing.
    const int settled = scroll()->value();
    later->setFixedHeight(500);
    settle();
    ASSERT_EQ(later->height(), 500);
    settle();
    EXPECT_EQ(scroll()->value(), settled) << "the page's growth scrolled it";

    // Opened again: the program scrolls the page to a place of its own as it
    // opens (its kept place); that place holds while the layout settles.
    first->clearFocus();
    scroll()->setValue(0);
    settle();
    ASSERT_TRUE(page_focus::giveToPageIfLost(window.get()));
    ASSERT_TRUE(first->hasFocus());
    later->setFixedHeight(400);
    scroll()->setValue(123);
    settle();
    ASSERT_EQ(later->height(), 400);
    settle();
    clock.advance(3000);
    settle();
    EXPECT_EQ(scroll()->value(), 123) << "the kept focus undid the program's scroll";
    EXPECT_FALSE(inView(first)) << where(first);

    // Backtab from the button under the area: the area's last field, below
    // the fold and under the bar, comes into view above the bar.
    save->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(save->hasFocus());
    QLineEdit* last = fields.last();
    QTest::keyClick(save, Qt::Key_Backtab);
    ASSERT_TRUE(last->hasFocus()) << "the focus is on "
                                  << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_TRUE(testsupport::waitUntil([&] { return inView(last); })) << where(last);
    // Tab on to the button and back: nothing moves while the field shows.
    settle();
    const int shown = scroll()->value();
    QTest::keyClick(last, Qt::Key_Tab);
    ASSERT_TRUE(save->hasFocus());
    QTest::keyClick(save, Qt::Key_Backtab);
    ASSERT_TRUE(last->hasFocus());
    settle();
    EXPECT_EQ(scroll()->value(), shown) << "a control in view scrolled";
    // Tab inside the area to a field the bar covers: it comes out from under the bar.
    QLineEdit* hidden = fields.at(3);
    scroll()->setValue(scroll()->value() + hidden->mapTo(window.get(), QPoint(0, 0)).y() - bar->mapTo(window.get(), QPoint(0, 0)).y());
    settle();
    ASSERT_FALSE(inView(hidden)) << where(hidden);
    fields.at(2)->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(fields.at(2), Qt::Key_Tab);
    ASSERT_TRUE(hidden->hasFocus());
    EXPECT_TRUE(testsupport::waitUntil([&] { return inView(hidden); })) << where(hidden);

    // A click on a field the bar half covers gives it the focus and scrolls nothing.
    QLineEdit* covered = fields.at(2);
    const int barTop = bar->mapTo(window.get(), QPoint(0, 0)).y();
    scroll()->setValue(scroll()->value() + covered->mapTo(window.get(), QPoint(0, 0)).y() - (barTop - 20));
    settle();
    const int clickedAt = scroll()->value();
    ASSERT_FALSE(inView(covered)) << where(covered);
    clickAt(covered->mapTo(window.get(), QPoint(10, 6)));
    ASSERT_TRUE(covered->hasFocus());
    settle();
    clock.advance(3000);
    settle();
    EXPECT_EQ(scroll()->value(), clickedAt) << "a click's focus scrolled the page";
}

// A field that kept the focus while the page went on without it (rows read
// later pushed it down, the person scrolled away): the first key typed into
// it brings it into view, above the bar, and is typed; a key that types
// nothing moves nothing.
TEST_F(PageFocusTest, AFieldTypedIntoComesIntoViewFirst) {
    QLineEdit* field = fields.at(1);
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(field->hasFocus());
    scroll()->setValue(0);
    settle();
    ASSERT_FALSE(inView(field)) << where(field);
    QTest::keyClick(field, Qt::Key_Shift);
    settle();
    EXPECT_EQ(scroll()->value(), 0) << "a key that types nothing scrolled";
    QTest::keyClick(field, Qt::Key_M);
    EXPECT_TRUE(inView(field)) << where(field);
    EXPECT_EQ(field->text(), QStringLiteral("m"));
}

}  // namespace page_focus_test
