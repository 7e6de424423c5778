// The keyboard focus kept in view (widgets/page_focus): a long page in a
// scroll area at the compact size, a bottom bar floating over the area's
// foot as a compact shell's does. The page's first focus (also before the
// page's first layout has placed what it shows above the control), a
// Backtab into the area and a Tab inside it bring the control above the
// bar; what the page places later moves nothing, however many turns of the
// event loop it takes to come in (unless the page asks for its first control
// to be followed, until the person acts); a scroll the program makes as the page
// opens holds; a click's focus scrolls nothing.

#include "widgets/page_focus.h"

#include "widgets/overlay_fixture.h"
#include "widgets/overlay_host.h"

#include <QAccessible>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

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
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kWaitMs));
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
    // The page's first focus, below the fold, before the page's first layout
    // has placed what it shows above it: brought into view, above the bar,
    // where that layout puts it.
    later->show();
    ASSERT_TRUE(page_focus::giveToPageIfLost(window.get()));
    ASSERT_TRUE(first->hasFocus());
    EXPECT_EQ(later->height(), 300);
    EXPECT_TRUE(inView(first)) << where(first);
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

// A page that asks for its named first control to be followed: what it
// places later above the control pushes it down and the page scrolls the
// least that keeps it where it stood in the view, each time, until the
// person acts (a key that types nothing, a click on the page, the wheel, a
// scroll of the page's own) or the focus goes elsewhere; after that, growth
// moves nothing, as on a page that does not ask.
TEST_F(PageFocusTest, AFollowedFirstControlStaysInViewAsThePageGrowsAboveItUntilThePersonActs) {
    QLineEdit* first = fields.first();
    page_focus::setFirstControl(window.get(), first, page_focus::FirstControlView::followedWhileThePageFills);
    const auto viewY = [&] { return first->mapTo(area->viewport(), QPoint(0, 0)).y(); };
    // Grows what stands above the control and lets the page lay it out.
    int height = 100;
    const auto grow = [&] {
        height += 100;
        later->setFixedHeight(height);
        later->show();
        settle();
        settle();
        ASSERT_EQ(later->height(), height);
    };
    struct Act {
        const char* name;
        std::function<void()> act;
    };
    const QList<Act> acts{
        {"a key", [&] { QTest::keyClick(first, Qt::Key_Shift); }},
        {"a click on the page", [&] { QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(5, 5)); }},
        {"the wheel", [&] {
             QWheelEvent wheel(QPointF(5, 5), area->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(area->viewport(), &wheel);
         }},
        {"the program's scroll", [&] { scroll()->setValue(scroll()->value() - 50); }},
        {"the focus elsewhere", [&] { save->setFocus(Qt::OtherFocusReason); }},
    };
    // The page opened again at its top, nothing above the control yet.
    const auto reopen = [&] {
        first->clearFocus();
        save->clearFocus();
        later->hide();
        scroll()->setValue(0);
        settle();
        ASSERT_TRUE(page_focus::giveToPageIfLost(window.get()));
        ASSERT_TRUE(first->hasFocus());
        settle();
    };
    for (const Act& a : acts) {
        SCOPED_TRACE(a.name);
        ASSERT_NO_FATAL_FAILURE(reopen());
        ASSERT_TRUE(inView(first)) << where(first);
        const int place = viewY();
        // Twice, with a paint of the page between: it follows each time.
        for (int i = 0; i < 2; ++i) {
            grow();
            EXPECT_TRUE(inView(first)) << where(first);
            EXPECT_EQ(viewY(), place) << "not the least move that keeps it in view";
        }
        a.act();
        settle();
        const int acted = scroll()->value();
        grow();
        EXPECT_EQ(scroll()->value(), acted) << "the page's growth scrolled it after " << a.name;
    }
    // A page that does not ask (named again, as opened): nothing follows.
    page_focus::setFirstControl(window.get(), first);
    ASSERT_NO_FATAL_FAILURE(reopen());
    const int opened = scroll()->value();
    grow();
    EXPECT_EQ(scroll()->value(), opened) << "an unfollowed control's page scrolled as it grew";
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


// Where a page ends once what it reads later has come in above its first
// control, from the turn of its first focus on, split into fewer or more
// turns of the event loop: all of it at once, three or ten parts in
// consecutive turns (each turn changes the layout, as on a busy machine), or
// ten parts with quiet turns between them (as a quiet machine has them). The page opens where its first focus put
// it, whether the control showed at once (the page stays at its top) or lay
// below the fold (the page shows it); what comes in later scrolls nothing,
// so the place is the same however the arrival is split.
TEST(PageFocusArrivalTest, WhatComesInAboveTheFirstControlLaterScrollsNothingHoweverItsTurnsAreSplit) {
    struct Start {
        const char* name;
        int introHeight;  // above the control, laid out before its first focus
        int grownBeforeFocus;  // what the intro's inner part grows to just before it (not laid out yet)
        bool controlShowsAtOnce;
    } starts[] = {{"the control shows at once", 120, 0, true},
                  {"the control lies below the fold", 900, 0, false},
                  {"the control is pushed below the fold by a layout still to run", 120, 900, false}};
    struct Arrival {
        const char* name;
        int parts;
        bool quietTurnsBetween;
    } arrivals[] = {{"one turn", 1, false}, {"three turns", 3, false}, {"ten turns", 10, false}, {"ten parts, quiet turns between", 10, true}};
    const int arrivingHeight = 1200;
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        std::optional<int> firstPlace;
        for (const Arrival& arrival : arrivals) {
            SCOPED_TRACE(arrival.name);
            auto page = std::make_unique<QWidget>();
            page->resize(1000, 700);
            auto* column = new QVBoxLayout(page.get());
            auto* area = new QScrollArea;
            area->setWidgetResizable(true);
            area->setFocusPolicy(Qt::NoFocus);
            auto* content = new QWidget;
            auto* rows = new QVBoxLayout(content);
            // The intro's inner part two frames deep: its growth takes the
            // layout several rounds to reach the scroll area.
            auto* intro = new QWidget;
            auto* introRows = new QVBoxLayout(intro);
            introRows->setContentsMargins(0, 0, 0, 0);
            auto* introFrame = new QWidget;
            auto* frameRows = new QVBoxLayout(introFrame);
            frameRows->setContentsMargins(0, 0, 0, 0);
            auto* introText = new QLabel(QStringLiteral("Utenti"));
            introText->setFixedHeight(start.introHeight);
            frameRows->addWidget(introText);
            introRows->addWidget(introFrame);
            rows->addWidget(intro);
            auto* arriving = new QVBoxLayout;
            rows->addLayout(arriving);
            auto* field = new QLineEdit;
            field->setObjectName(QStringLiteral("search"));
            field->setFixedHeight(40);
            rows->addWidget(field);
            auto* below = new QLabel(QStringLiteral("Clienti"));
            below->setFixedHeight(600);
            rows->addWidget(below);
            area->setWidget(content);
            column->addWidget(area);
            page->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), testsupport::kWaitMs));
            page->activateWindow();
            QApplication::setActiveWindow(page.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), testsupport::kWaitMs));
            QCoreApplication::processEvents();
            QScrollBar* scroll = area->verticalScrollBar();
            const auto fieldShows = [&] {
                const QRect box(field->mapTo(area->viewport(), QPoint(0, 0)), field->size());
                return area->viewport()->rect().contains(box);
            };
            ASSERT_EQ(fieldShows(), start.controlShowsAtOnce || start.grownBeforeFocus > 0);
            // (Qt gave the window's first child the focus as it became active.)
            field->clearFocus();

            if (start.grownBeforeFocus) introText->setFixedHeight(start.grownBeforeFocus);
            ASSERT_TRUE(page_focus::giveToPageIfLost(page.get()));
            ASSERT_TRUE(field->hasFocus());
            // Brought into view as the page stands, its layout run first.
            EXPECT_TRUE(fieldShows()) << "scrolled " << scroll->value();
            EXPECT_EQ(scroll->value() > 0, !start.controlShowsAtOnce);
            int added = 0;
            const auto addPart = [&] {
                auto* part = new QLabel(QStringLiteral("Richiesta %1").arg(added + 1));
                part->setFixedHeight(arrivingHeight / arrival.parts);
                arriving->addWidget(part);
                ++added;
            };
            // The first part right after the focus, in its turn.
            addPart();
            std::function<void()> next;
            if (arrival.quietTurnsBetween) {
                // Each next part once the layout of the one before has settled.
                for (int turn = 0; turn < 6; ++turn) QCoreApplication::processEvents();
                while (added < arrival.parts) {
                    QTimer::singleShot(0, page.get(), addPart);
                    for (int turn = 0; turn < 6; ++turn) QCoreApplication::processEvents();
                }
            } else {
                // Each next part in the turn after the one before: the layout changes in every turn.
                next = [&] {
                    addPart();
                    if (added < arrival.parts) QTimer::singleShot(0, page.get(), next);
                };
                if (added < arrival.parts) QTimer::singleShot(0, page.get(), next);
            }
            ASSERT_TRUE(testsupport::waitUntil([&] { return added == arrival.parts; }));
            for (int turn = 0; turn < 6; ++turn) QCoreApplication::processEvents();
            ASSERT_EQ(content->height(), std::max(area->viewport()->height(), content->sizeHint().height()));
            ASSERT_TRUE(field->hasFocus());
            const int place = scroll->value();
            if (start.controlShowsAtOnce) EXPECT_EQ(place, 0) << "the page left its top";
            else EXPECT_GT(place, 0) << "the control below the fold was not brought into view";
            if (!firstPlace) firstPlace = place;
            else EXPECT_EQ(place, *firstPlace) << "the page ends elsewhere than with the arrival in one turn";
            EXPECT_GT(field->mapTo(content, QPoint(0, 0)).y(), place + area->viewport()->height())
                << "what came in above did not push the control down";
        }
    }
}

}  // namespace page_focus_test

namespace page_focus_test {

// A desk-like page: two quick actions above a search in the Tab order.
struct NamedPage {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* page = new QWidget(window.get());
    QPushButton* enrol = new QPushButton(QStringLiteral("Registra cliente"));
    QPushButton* qr = new QPushButton(QStringLiteral("QR Invito"));
    QLineEdit* search = new QLineEdit;
    NamedPage() {
        window->resize(600, 400);
        auto* outer = new QVBoxLayout(window.get());
        outer->addWidget(page);
        auto* column = new QVBoxLayout(page);
        column->addWidget(enrol);
        column->addWidget(qr);
        search->setObjectName(QStringLiteral("search"));
        column->addWidget(search);
    }
    bool showActive() {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs)) return false;
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get(), testsupport::kWaitMs)) return false;
        QCoreApplication::processEvents();
        // (Qt gave the window's first control the focus as it became active.)
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        return true;
    }
    // The turns a Show event's watch waits for, all of them run.
    static void settleTurns() {
        for (int turn = 0; turn < 6; ++turn) QCoreApplication::processEvents();
    }
};

// The control a page names is its first control where it shows and is
// useful, whatever stands before it in the Tab order; hidden, disabled or
// not named, the Tab order chooses.
TEST(PageFirstControlTest, TheNamedControlWhereUsefulElseTheFirstInTabOrder) {
    struct Case {
        const char* name;
        bool named;
        bool searchHidden;
        bool searchDisabled;
        bool searchFirst;
    } cases[] = {{"named, after the quick actions", true, false, false, true},
                 {"named, hidden", true, true, false, false},
                 {"named, disabled", true, false, true, false},
                 {"none named", false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NamedPage p;
        if (c.named) page_focus::setFirstControl(p.page, p.search);
        p.search->setVisible(!c.searchHidden);
        p.search->setEnabled(!c.searchDisabled);
        ASSERT_TRUE(p.showActive());
        QWidget* expected = c.searchFirst ? static_cast<QWidget*>(p.search) : p.enrol;
        EXPECT_EQ(page_focus::firstControl(p.window.get()), expected);
        EXPECT_EQ(page_focus::firstControl(p.page), expected);
        ASSERT_TRUE(page_focus::giveToPageIfLost(p.window.get()));
        EXPECT_TRUE(expected->hasFocus());
    }
    // Named again: the later name holds; nullptr: none.
    NamedPage p;
    page_focus::setFirstControl(p.page, p.search);
    page_focus::setFirstControl(p.page, p.qr);
    ASSERT_TRUE(p.showActive());
    EXPECT_EQ(page_focus::firstControl(p.window.get()), p.qr);
    page_focus::setFirstControl(p.page, nullptr);
    EXPECT_EQ(page_focus::firstControl(p.window.get()), p.enrol);
}

// A page given its first focus while its named control is still to show
// (the quick actions came in first): the first control takes it, and the
// named one once it shows, unless the person pressed a key in the window or
// the focus went elsewhere meanwhile.
TEST(PageFirstControlTest, TheNamedControlShownLaterTakesTheFirstFocusUnlessThePersonActedMeanwhile) {
    struct Case {
        const char* name;
        std::function<void(NamedPage&)> meanwhile;
        bool searchTakesIt;
    } cases[] = {{"nothing meanwhile", [](NamedPage&) {}, true},
                 {"a key pressed", [](NamedPage& p) { QTest::keyClick(p.enrol, Qt::Key_Shift); }, false},
                 {"a click", [](NamedPage& p) { QTest::mouseClick(p.qr, Qt::LeftButton); }, false},
                 {"the focus moved", [](NamedPage& p) { p.qr->setFocus(Qt::OtherFocusReason); }, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NamedPage p;
        page_focus::setFirstControl(p.page, p.search);
        p.search->hide();
        ASSERT_TRUE(p.showActive());
        ASSERT_TRUE(page_focus::giveToPageIfLost(p.window.get()));
        ASSERT_TRUE(p.enrol->hasFocus()) << "the first shown control did not take the first focus";
        c.meanwhile(p);
        QWidget* before = QApplication::focusWidget();
        p.search->show();
        if (c.searchTakesIt) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return p.search->hasFocus(); })) << "the search shown later did not take it";
        } else {
            NamedPage::settleTurns();
            EXPECT_EQ(QApplication::focusWidget(), before) << "the search took the focus from where the person had it";
        }
        // Shown again later: the wait is over, nothing moves.
        p.search->hide();
        if (c.searchTakesIt) p.enrol->setFocus(Qt::OtherFocusReason);
        QWidget* now = QApplication::focusWidget();
        p.search->show();
        NamedPage::settleTurns();
        EXPECT_EQ(QApplication::focusWidget(), now);
    }
}

// A stack's page changed while the focus was on the one it leaves (a
// screen's wide and narrow layouts at its breakpoint): the new page's named
// first control takes it, where Qt alone leaves it on the new page's scroll
// frame; a focus outside the stack, or on a control of the new page Qt gave
// it back to, stays.
TEST(PageStackFocusTest, TheNewPagesFirstControlTakesTheFocusTheOldPageHad) {
    struct Pane {
        QScrollArea* frame = new QScrollArea;
        QPushButton* action = new QPushButton(QStringLiteral("Registra"));
        QLineEdit* search = new QLineEdit;
        Pane() {
            auto* content = new QWidget;
            auto* column = new QVBoxLayout(content);
            column->addWidget(action);
            column->addWidget(search);
            frame->setWidget(content);
            frame->setWidgetResizable(true);
            page_focus::setFirstControl(frame, search);
        }
    };
    enum class Start { oldSearch, outside, newActionBefore };
    struct Case {
        const char* name;
        bool kept;
        Start start;
        const char* expected;  // "new search", "outside", "new action", "new frame"
    } cases[] = {{"the old page's search", true, Start::oldSearch, "new search"},
                 {"outside the stack", true, Start::outside, "outside"},
                 {"the new page's action had it before", true, Start::newActionBefore, "new action"},
                 {"left to Qt", false, Start::oldSearch, "new frame"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NamedPage p;  // its page holds the stack under its controls
        auto* holder = new QWidget;
        p.page->layout()->addWidget(holder);
        auto* stack = new QStackedLayout(holder);
        Pane oldPane, newPane;
        stack->addWidget(oldPane.frame);
        stack->addWidget(newPane.frame);
        if (c.kept) page_focus::keepThroughPageChange(stack);
        ASSERT_TRUE(p.showActive());
        if (c.start == Start::newActionBefore) {
            stack->setCurrentWidget(newPane.frame);
            NamedPage::settleTurns();
            newPane.action->setFocus(Qt::TabFocusReason);
            stack->setCurrentWidget(oldPane.frame);
            NamedPage::settleTurns();
            oldPane.search->setFocus(Qt::TabFocusReason);
        } else {
            (c.start == Start::outside ? static_cast<QWidget*>(p.qr) : oldPane.search)->setFocus(Qt::TabFocusReason);
        }
        stack->setCurrentWidget(newPane.frame);
        NamedPage::settleTurns();
        const std::map<std::string, QWidget*> where = {
            {"new search", newPane.search}, {"outside", p.qr}, {"new action", newPane.action}, {"new frame", newPane.frame}};
        EXPECT_EQ(QApplication::focusWidget(), where.at(c.expected));
    }
}

}  // namespace page_focus_test

namespace page_focus_test {

// A window with a control before a holder and one after it, the holder's
// own controls made after both (as a part filled once its read is in).
struct LaidOutPage {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPushButton* before = new QPushButton(QStringLiteral("Prima"));
    QWidget* holder = new QWidget;
    QPushButton* after = new QPushButton(QStringLiteral("Dopo"));
    LaidOutPage() {
        window->resize(600, 400);
        before->setObjectName(QStringLiteral("before"));
        after->setObjectName(QStringLiteral("after"));
        holder->setObjectName(QStringLiteral("holder"));
        auto* outer = new QVBoxLayout(window.get());
        outer->addWidget(before);
        outer->addWidget(holder);
        outer->addWidget(after);
    }
    // The named Tab stops of the window's chain from `before` on, the window's own left out.
    QString chain() const {
        QStringList names;
        for (QWidget* w = before; w && names.size() < 100; w = w->nextInFocusChain()) {
            if (w == window.get()) break;
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !w->objectName().isEmpty()) names << w->objectName();
        }
        return names.join(u' ');
    }
    // The children of `parent` as a screen reader reads them.
    static QString read(QWidget* parent) {
        QStringList names;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(parent);
        for (int i = 0; node && i < node->childCount(); ++i)
            if (QAccessibleInterface* child = node->child(i); child && child->object()) names << child->object()->objectName();
        return names.join(u' ');
    }
};

template <class W>
W* named(const char* name, QWidget* parent = nullptr) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The holder's controls, whatever the order they were made in, go where it
// stands in the order its layouts show them; the children its layouts place
// are read in that order, what none places stays under or over them, and a
// stack's pages keep theirs.
TEST(PageTabOrderTest, TheHoldersControlsGoWhereItStandsInTheOrderItsLayoutsShowThem) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> build;
        const char* tabOrder;  // from `before` to `after`
        const char* readParent;  // whose children are read ("" none)
        const char* readOrder;  // "=": as it was
    } cases[] = {
        {"a row filled after what is under it",
         [](QWidget* h) {
             auto* column = new QVBoxLayout(h);
             auto* row = new QHBoxLayout;
             column->addLayout(row);
             column->addWidget(named<QLineEdit>("search"));
             auto* chips = named<QWidget>("chips");
             auto* chipRow = new QHBoxLayout(chips);
             chipRow->addWidget(named<QPushButton>("chip1"));
             chipRow->addWidget(named<QPushButton>("chip2"));
             column->addWidget(chips);
             row->addWidget(named<QPushButton>("enrol"));
             row->addWidget(named<QPushButton>("qr"));
         },
         "before enrol qr search chip1 chip2 after", "holder", "enrol qr search chips"},
        {"a row laid out from the right",
         [](QWidget* h) {
             auto* row = new QHBoxLayout(h);
             row->setDirection(QBoxLayout::RightToLeft);
             for (const char* n : {"a", "b", "c"}) row->addWidget(named<QPushButton>(n));
         },
         "before c b a after", "holder", "c b a"},
        {"a grid filled out of order",
         [](QWidget* h) {
             auto* grid = new QGridLayout(h);
             grid->addWidget(named<QPushButton>("d"), 1, 1);
             grid->addWidget(named<QPushButton>("b"), 0, 1);
             grid->addWidget(named<QPushButton>("c"), 1, 0);
             grid->addWidget(named<QPushButton>("a"), 0, 0);
         },
         "before a b c d after", "holder", "a b c d"},
        {"a form with a row put on top",
         [](QWidget* h) {
             auto* form = new QFormLayout(h);
             form->addRow(QStringLiteral("Nome"), named<QLineEdit>("name"));
             form->insertRow(0, QStringLiteral("Email"), named<QLineEdit>("email"));
         },
         "before email name after", "", ""},
        {"a frame that takes the focus, put above what was there",
         [](QWidget* h) {
             auto* column = new QVBoxLayout(h);
             column->addWidget(named<QPushButton>("tail"));
             auto* frame = named<QWidget>("frame");
             frame->setFocusPolicy(Qt::StrongFocus);
             (new QVBoxLayout(frame))->addWidget(named<QPushButton>("inner"));
             column->insertWidget(0, frame);
         },
         "before frame inner tail after", "holder", "frame tail"},
        {"what no layout places",
         [](QWidget* h) {
             named<QPushButton>("back", h);
             auto* column = new QVBoxLayout(h);
             column->addWidget(named<QPushButton>("b"));
             column->insertWidget(0, named<QPushButton>("a"));
             named<QPushButton>("float", h);
         },
         "before a b back float after", "holder", "back a b float"},
        {"a stack's pages",
         [](QWidget* h) {
             auto* stack = new QStackedLayout(h);
             auto* pageB = named<QWidget>("pageB");
             (new QVBoxLayout(pageB))->addWidget(named<QPushButton>("bButton"));
             stack->addWidget(pageB);
             auto* pageA = named<QWidget>("pageA");
             (new QVBoxLayout(pageA))->addWidget(named<QPushButton>("aButton"));
             stack->insertWidget(0, pageA);
             // Drawn over the other (as a stack showing all its pages does).
             pageA->raise();
         },
         "before aButton bButton after", "holder", "="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaidOutPage p;
        p.window->show();
        c.build(p.holder);
        ASSERT_NE(p.chain(), QString::fromLatin1(c.tabOrder)) << "the case was in order before";
        QWidget* parent = *c.readParent ? p.window->findChild<QWidget*>(QString::fromLatin1(c.readParent)) : nullptr;
        const QString readBefore = parent ? LaidOutPage::read(parent) : QString();
        const bool kept = QLatin1String(c.readOrder) == QLatin1String("=");
        if (parent && !kept) ASSERT_NE(readBefore, QString::fromLatin1(c.readOrder)) << "the case was read in order before";
        page_focus::orderAsLaidOut(p.holder);
        EXPECT_EQ(p.chain(), QString::fromLatin1(c.tabOrder));
        if (parent) EXPECT_EQ(LaidOutPage::read(parent), kept ? readBefore : QString::fromLatin1(c.readOrder));
        if (kept) ASSERT_NE(readBefore, QStringLiteral("pageA pageB")) << "the pages were drawn in their layout order before";
        // Once more: nothing moves.
        page_focus::orderAsLaidOut(p.holder);
        EXPECT_EQ(p.chain(), QString::fromLatin1(c.tabOrder));
    }
}

// A holder kept so: what comes into its tree later (a row of actions on
// top, the row made again) takes its place in the order Tab goes through in
// the turn after; the holder gone, what is made elsewhere is left alone.
TEST(PageTabOrderTest, AHolderKeptSoOrdersWhatComesInLaterInTheTurnAfter) {
    LaidOutPage p;
    auto* column = new QVBoxLayout(p.holder);
    column->addWidget(named<QLineEdit>("search"));
    page_focus::keepOrderedAsLaidOut(p.holder);
    p.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.window.get(), testsupport::kWaitMs));
    p.window->activateWindow();
    QApplication::setActiveWindow(p.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.window.get(), testsupport::kWaitMs));
    const auto tabs = [&] {
        p.before->setFocus(Qt::TabFocusReason);
        QStringList names{p.before->objectName()};
        for (int i = 0; i < 8 && QApplication::focusWidget() != p.after; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("?"));
        }
        return names.join(u' ');
    };
    auto* row = new QHBoxLayout;
    column->insertLayout(0, row);
    QPointer<QPushButton> enrol = named<QPushButton>("enrol");
    row->addWidget(enrol);
    row->addWidget(named<QPushButton>("qr"));
    NamedPage::settleTurns();
    EXPECT_EQ(tabs(), QStringLiteral("before enrol qr search after"));
    EXPECT_EQ(LaidOutPage::read(p.holder), QStringLiteral("enrol qr search"));
    // The row made again, its first button now last.
    delete enrol;
    row->insertWidget(0, named<QPushButton>("checkIn"));
    NamedPage::settleTurns();
    EXPECT_EQ(tabs(), QStringLiteral("before checkIn qr search after"));
    EXPECT_EQ(LaidOutPage::read(p.holder), QStringLiteral("checkIn qr search"));
    // The holder gone: a control made under another part stays where Qt puts it.
    delete p.holder;
    auto* late = named<QPushButton>("late");
    static_cast<QVBoxLayout*>(p.window->layout())->insertWidget(0, late);
    NamedPage::settleTurns();
    EXPECT_EQ(p.window->layout()->indexOf(late), 0);
    EXPECT_EQ(p.before->nextInFocusChain(), p.after) << "the chain moved without a holder kept";
}

}  // namespace page_focus_test
