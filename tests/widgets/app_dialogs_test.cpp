/*
 * Opens dialogs, sheets and the composer in a real window, drives them with mouse and keyboard
 * events, and checks both their geometry and the value their awaiting task receives. A test starts
 * the task into a Pending, settles the layout, finds the surface by object name, acts on it, and
 * calls finish() before reading the result. Open surfaces are entries of an OverlayHost, and
 * object names repeat from row to row, so a table row closes what it opened before the next one
 * begins. An empty optional as the result means the surface went away without an answer.
 */
#include "widgets/app_dialogs.h"

#include "config/desktop_layout.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/overlay_fixture.h"
#include "widgets/overlay_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <algorithm>

namespace {

// A content view of a fixed preferred size.
QWidget* block(int w, int h, const QString& name = QStringLiteral("content")) {
    auto* b = new QWidget;
    b->setObjectName(name);
    // A minimum is a floor that layouts respect, not a fixed size: a surface may still stretch the
    // block, as the draggable sheet does with one only 120 px high.
    b->setMinimumSize(w, h);
    return b;
}

class AppDialogsTest : public testsupport::OverlayWindowTest {
protected:
    // The side panel test installs a resolver that captures a raw panel pointer, and the panel
    // dies with the window. Putting the earlier resolver back first keeps that pointer from being
    // used during the base teardown or by a later test.
    void TearDown() override {
        SidePanelLookup::setResolver(programResolver);  // the side panel's own
        OverlayWindowTest::TearDown();
    }
    // Initialised while the fixture is being constructed, before a test body can replace the
    // resolver, so it holds the one that was in force before the test.
    const SidePanelLookup::Resolver programResolver = SidePanelLookup::resolver();
    // A failed assertion in here returns from this helper alone and the test body carries on, so
    // pending.done still has to be checked separately.
    void finish() {
        // The awaiting task resumes on a later turn of the event loop.
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
    AppDialogOptions<bool> yesNo(bool barrierDismissible) {
        AppDialogOptions<bool> o;
        o.barrierDismissible = barrierDismissible;
        o.actionsBuilder = [](const DialogRoute<bool>& route) {
            // The route is captured by copy because the click comes long after the builder has
            // returned, when its reference parameter may no longer refer to anything.
            auto* yes = new AppActionButton(QStringLiteral("Sì"), [route] { route.pop(true); });
            yes->setObjectName(QStringLiteral("yes"));
            return QList<QWidget*>{yes};
        };
        return o;
    }
    OverlayHost* host() { return OverlayHost::of(window.get()); }
};

TEST_F(AppDialogsTest, ResultArrivesThroughAwaitAndIsNoneWhenDismissed) {
    enum class Close { action, closeButton, barrier, escape };
    const struct {
        Close how;
        std::optional<bool> expected;
    } rows[] = {{Close::action, true}, {Close::closeButton, std::nullopt}, {Close::barrier, std::nullopt},
                {Close::escape, std::nullopt}};
    for (const auto& r : rows) {
        // Two levels are at work: pending.done and pending.value tell whether the task has ended,
        // and the inner optional tells how. A dismissed dialog therefore has done set and a value
        // that is present but holds nullopt.
        testsupport::Pending<std::optional<bool>> pending;
        testsupport::start(showAppDialog<bool>(window.get(), QStringLiteral("Eliminare?"), block(200, 60), yesNo(true)),
                           pending);
        settle();
        ASSERT_FALSE(pending.done);
        auto* box = find<AppDialogBox>(QStringLiteral("appDialogBox"));
        ASSERT_NE(box, nullptr);
        switch (r.how) {
        case Close::action:
            clickOn(find<QWidget>(QStringLiteral("yes")));
            break;
        case Close::closeButton:
            clickOn(find<QWidget>(QStringLiteral("appCloseButton")));
            break;
        case Close::barrier:
            clickAt({5, 5});
            break;
        case Close::escape:
            // The key goes to whichever widget has the focus, so this row also depends on the open
            // dialog having the focus somewhere from which Escape reaches it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        }
        finish();
        ASSERT_TRUE(pending.done) << int(r.how);
        EXPECT_EQ(*pending.value, r.expected) << int(r.how);
        // An entry left behind would also spoil the next row, whose lookups by name could then
        // find the old dialog instead of the new one.
        EXPECT_TRUE(host()->entries().isEmpty());
    }
}

TEST_F(AppDialogsTest, NonDismissibleDialogHasNoCloseButtonAndIgnoresBarrier) {
    testsupport::Pending<std::optional<bool>> pending;
    testsupport::start(showAppDialog<bool>(window.get(), QStringLiteral("Aggiornamento"), block(200, 60), yesNo(false)),
                       pending);
    settle();
    EXPECT_EQ(find<QWidget>(QStringLiteral("appCloseButton")), nullptr);
    // Both ways out are tried before the one finish() below, so a close that only takes effect on
    // a later turn of the loop would still be caught by the check on pending.done.
    clickAt({5, 5});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    finish();
    EXPECT_FALSE(pending.done);
    ASSERT_EQ(host()->entries().size(), 1);
    clickOn(find<QWidget>(QStringLiteral("yes")));
    finish();
    ASSERT_TRUE(pending.done);
    // The button made by yesNo() is the one way out left to the user here, and its true must still
    // arrive.
    EXPECT_EQ(*pending.value, std::optional<bool>(true));
}

TEST_F(AppDialogsTest, AClickInsideTheDialogKeepsItOpenAndWhatWasTyped) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* description = new QLabel(QStringLiteral("Inserisci la tua email per ricevere il link di reset"));
    description->setObjectName(QStringLiteral("description"));
    description->setWordWrap(true);
    auto* field = new QLineEdit;
    column->addWidget(description);
    column->addWidget(field);
    testsupport::Pending<std::optional<bool>> pending;
    testsupport::start(showAppDialog<bool>(window.get(), QStringLiteral("Password dimenticata?"), content, yesNo(true)),
                       pending);
    settle();
    // The text goes in before the clicks so that the comparison at the end shows the dialog kept
    // the same field and contents, not merely that some dialog is still open.
    QTest::keyClicks(field, QStringLiteral("anna@esempio.it"));
    auto* box = find<AppDialogBox>(QStringLiteral("appDialogBox"));
    ASSERT_NE(box, nullptr);
    // The description, the padding of the body and the header's free space take no click themselves.
    for (const QPoint& p : {description->mapTo(window.get(), description->rect().center()),
                            box->mapTo(window.get(), QPoint(4, box->height() / 2)),
                            box->mapTo(window.get(), QPoint(box->width() / 2, 6))}) {
        // The points were mapped to window coordinates because the click is delivered through the
        // window, letting Qt choose the widget underneath. The last two lie 4 px in from the box's
        // left edge and 6 px below its top. Waiting after each click pins a wrong close to the
        // point that caused it.
        clickAt(p);
        finish();
        EXPECT_FALSE(pending.done) << p.x() << "," << p.y();
    }
    ASSERT_EQ(host()->entries().size(), 1);
    EXPECT_EQ(field->text(), QStringLiteral("anna@esempio.it"));
    // Outside the dialog the barrier still closes it.
    clickAt({5, 5});
    finish();
    ASSERT_TRUE(pending.done);
    EXPECT_EQ(*pending.value, std::nullopt);
}

TEST_F(AppDialogsTest, TheDialogGrowsWithItsContentInsteadOfScrolling) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("Inserisci il tuo username.")));
    auto* status = new QLabel(QStringLiteral("Richiesta inviata al titolare. Attendi che ti contatti con la nuova password. "
                                             "Attendi che ti contatti con la nuova password."));
    status->setWordWrap(true);
    // A hidden widget takes no room in a layout, so the dialog opens at the height of the first
    // label alone, and showing this one later forces it to grow while open.
    status->hide();
    column->addWidget(status);
    testsupport::Pending<std::optional<bool>> pending;
    testsupport::start(showAppDialog<bool>(window.get(), QStringLiteral("Reset password staff"), content, yesNo(true)),
                       pending);
    settle();
    auto* box = find<AppDialogBox>(QStringLiteral("appDialogBox"));
    ASSERT_NE(box, nullptr);
    const int before = box->height();
    status->show();
    settle();
    EXPECT_GT(box->height(), before);
    // The status label wraps, so the height needed depends on the width; the preferred height is
    // therefore asked for at the width the box really has.
    EXPECT_GE(box->height(), box->preferredHeight(box->width()));
    auto* body = box->findChild<QScrollArea*>(QStringLiteral("appDialogBody"));
    ASSERT_NE(body, nullptr);
    // A scroll bar whose maximum is 0 has no range, which means the body fits its viewport
    // completely.
    EXPECT_EQ(body->verticalScrollBar()->maximum(), 0);
    // visibleRegion() is clipped by the parents, so a label cut off by the scroll area would come
    // out shorter than its own height. One pixel of slack is allowed.
    EXPECT_TRUE(status->visibleRegion().boundingRect().height() >= status->height() - 1);
    clickOn(find<QWidget>(QStringLiteral("yes")));
    finish();
    ASSERT_TRUE(pending.done);
}

TEST_F(AppDialogsTest, EmptyActionsHaveNoActionRow) {
    testsupport::Pending<std::optional<int>> pending;
    testsupport::start(showAppDialog<int>(window.get(), QStringLiteral("Info"), block(200, 60)), pending);
    settle();
    auto* box = find<AppDialogBox>(QStringLiteral("appDialogBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(find<QWidget>(QStringLiteral("appDialogActions")), nullptr);
    EXPECT_EQ(find<QWidget>(QStringLiteral("appDialogActionsSeparator")), nullptr);
    // With no action row beneath it, the body itself has to keep the 20 px of space at the bottom
    // of the dialog.
    EXPECT_EQ(box->findChild<QWidget*>(QStringLiteral("appDialogBodyInner"))->layout()->contentsMargins().bottom(), 20);
    EXPECT_LE(box->width(), 440);
    // The window going away ends the dialog with no value.
    window.reset();
    // The box pointer is dead from here on, as the box went with the window; the Pending lives on
    // the test's stack and can still receive the result.
    finish();
    ASSERT_TRUE(pending.done);
    EXPECT_EQ(*pending.value, std::nullopt);
}

// A dialog or a sheet is on show whole from the moment it shows: what it is
// built with once it is presented (a dialog's buttons, a sheet's content,
// both made with its route) shows with it, and its first placement already
// counts it; nothing waits for a later turn of the loop.
TEST_F(AppDialogsTest, ADialogOrSheetShowsWhatItHoldsInTheTurnItOpensAndIsPlacedWithIt) {
    enum class Kind { dialog, bottomSheet, centredSheet };
    const struct {
        const char* what;
        Kind kind;
        const char* frame;
        QStringList parts;
    } rows[] = {{"a dialog", Kind::dialog, "appDialogBox", {"yes", "appDialogActions", "appDialogActionsSeparator"}},
                {"a bottom sheet", Kind::bottomSheet, "appBottomSheet", {"sheetContent"}},
                {"a centred sheet", Kind::centredSheet, "appCenteredSheet", {"sheetContent", "appSheetScroll"}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        testsupport::Pending<std::optional<bool>> pending;
        if (r.kind == Kind::dialog) {
            testsupport::start(showAppDialog<bool>(window.get(), QStringLiteral("Eliminare?"), block(200, 60), yesNo(true)), pending);
        } else {
            AppSheetOptions o;
            // Forcing the centre makes the sheet's form independent of the window's width, so both
            // sheet rows can run in the same window without a resize.
            o.forceCenter = r.kind == Kind::centredSheet;
            testsupport::start(showAppBottomSheet<bool>(
                                   window.get(), [](const DialogRoute<bool>&) { return block(300, 200, QStringLiteral("sheetContent")); },
                                   Qt::darkGray, o),
                               pending);
        }
        // No event handled since it opened.
        auto* frame = find<QWidget>(QString::fromLatin1(r.frame));
        ASSERT_NE(frame, nullptr);
        for (const QString& part : r.parts) EXPECT_NE(find<QWidget>(part), nullptr) << part.toStdString();
        // Taken before settle() lets any event through. Were a part added or measured on a later
        // turn, the geometry read after settling would differ from this one.
        const QRect first = frame->geometry();
        settle();
        EXPECT_EQ(frame->geometry(), first) << "placed with what it holds at once";
        // Popping from the frame without a value ends the dialog and both kinds of sheet in the
        // same way, so the loop needs no separate closing step for each kind.
        ASSERT_TRUE(OverlayRoute::pop(frame));
        finish();
        ASSERT_TRUE(pending.done);
    }
}

TEST_F(AppDialogsTest, WideActionRowScrollsAndShowsItsRightEnd) {
    AppDialogOptions<QString> o;
    // Six buttons of at least 140 px ask for 840 px or more, nearly twice the 440 px the dialog is
    // expected to have, so the row is bound to overflow.
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(QStringLiteral("Azione numero %1").arg(i));
        b->setMinimumWidth(140);
        o.actions.append(b);
    }
    testsupport::Pending<std::optional<QString>> pending;
    testsupport::start(showAppDialog<QString>(window.get(), QStringLiteral("Scegli"), block(200, 60), o), pending);
    settle();
    auto* box = find<AppDialogBox>(QStringLiteral("appDialogBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->width(), 440);
    QScrollArea* row = box->actionsScroll();
    ASSERT_NE(row, nullptr);
    EXPECT_GT(row->horizontalScrollBar()->maximum(), 0);
    // Value equal to maximum means the row is scrolled fully to the right, so the last buttons
    // added are the ones in view at the start.
    EXPECT_EQ(row->horizontalScrollBar()->value(), row->horizontalScrollBar()->maximum());
    // A plain action list closes the dialog from inside.
    EXPECT_TRUE(OverlayRoute::pop(o.actions.last(), QStringLiteral("ultima")));
    finish();
    // The pop named no route, only a widget inside the dialog, so the result also shows that the
    // right dialog was found from that widget and that the string arrived unchanged.
    EXPECT_EQ(*pending.value, std::optional<QString>(QStringLiteral("ultima")));
}

// Cancelling is an answer here: it yields false, not the empty optional that a dismissed dialog
// gives, so a caller can tell the two apart.
TEST_F(AppDialogsTest, ConfirmDialogAnswersBothWays) {
    for (const bool confirm : {true, false}) {
        testsupport::Pending<std::optional<bool>> pending;
        testsupport::start(showConfirmDialog(window.get(), QStringLiteral("Eliminare?"), QStringLiteral("Sicuro?")),
                           pending);
        settle();
        clickOn(find<QWidget>(confirm ? QStringLiteral("appDialogConfirm") : QStringLiteral("appDialogCancel")));
        finish();
        ASSERT_TRUE(pending.done);
        EXPECT_EQ(*pending.value, std::optional<bool>(confirm));
    }
}

TEST_F(AppDialogsTest, DialogFromTheSidePanelStaysInside) {
    auto* panel = new QWidget(window.get());
    panel->setGeometry(400, 0, 400, 600);
    panel->show();
    auto* inside = new QWidget(panel);
    // The panel is an ancestor of inside, so the first dialog resolves to the panel. The window is
    // not below the panel, so the second gets nullptr and belongs to the window's own host.
    SidePanelLookup::setResolver([panel](QWidget* ctx) { return panel->isAncestorOf(ctx) ? panel : nullptr; });
    testsupport::Pending<std::optional<bool>> a, b;
    testsupport::start(showAppDialog<bool>(inside, QStringLiteral("Nel pannello"), block(100, 40), yesNo(true)), a);
    testsupport::start(showAppDialog<bool>(window.get(), QStringLiteral("Fuori"), block(100, 40), yesNo(true)), b);
    settle();
    // One entry in each host, together with the check that the hosts differ, shows that neither
    // dialog landed in the other's area.
    EXPECT_EQ(OverlayHost::ofArea(panel)->entries().size(), 1);
    EXPECT_EQ(host()->entries().size(), 1);
    EXPECT_NE(OverlayHost::ofArea(panel), host());
    // The panel is a child of the window, so this single reset takes down both hosts, and both
    // waiting tasks must end because of it.
    window.reset();
    finish();
    EXPECT_TRUE(a.done && b.done);
}

TEST_F(AppDialogsTest, SheetBecomesCentredCardFrom600) {
    // The first two rows sit on either side of the 600 px limit. The third shows that width alone
    // does not centre a sheet when centerOnDesktop is off, and the fourth that forceCenter wins
    // even in a narrow window.
    const struct {
        int width;
        bool centerOnDesktop;
        bool forceCenter;
        const char* expected;
    } rows[] = {{599, true, false, "appBottomSheet"},
                {600, true, false, "appCenteredSheet"},
                {1200, false, false, "appBottomSheet"},
                {400, false, true, "appCenteredSheet"}};
    for (const auto& r : rows) {
        window->resize(r.width, 700);
        settle();
        AppSheetOptions o;
        o.centerOnDesktop = r.centerOnDesktop;
        o.forceCenter = r.forceCenter;
        testsupport::Pending<std::optional<int>> pending;
        testsupport::start(showAppBottomSheet<int>(
                               window.get(), [](const DialogRoute<int>&) { return block(300, 2000); }, Qt::darkGray, o),
                           pending);
        settle();
        auto* sheet = find<QWidget>(QString::fromLatin1(r.expected));
        ASSERT_NE(sheet, nullptr) << r.width;
        if (QLatin1String(r.expected) == QLatin1String("appBottomSheet")) {
            // QRect::bottom() is top + height - 1, so a sheet resting on the lower edge of a 700
            // px window reports 699.
            EXPECT_EQ(sheet->geometry().bottom(), 699) << r.width;
            // Integer arithmetic: 700 * 9 / 16 gives 393. A centred sheet may go up to 85 percent
            // instead, which is 595.
            EXPECT_LE(sheet->height(), 700 * 9 / 16);
        } else {
            EXPECT_LE(sheet->width(), 560);
            EXPECT_LE(sheet->height(), int(700 * 0.85));
            // The sheet supplies a scroll area of its own when centring was forced, but not when
            // it came from the window's width.
            EXPECT_EQ(sheet->findChild<QScrollArea*>(QStringLiteral("appSheetScroll")) != nullptr, r.forceCenter);
        }
        clickAt({2, 2});  // dismissible by default
        finish();
        ASSERT_TRUE(pending.done) << r.width;
        EXPECT_EQ(*pending.value, std::nullopt);
    }
}

TEST_F(AppDialogsTest, ASheetIsAsTallAsItsContentAsksAndEveryPartOfItTakesClicks) {
    // A content whose layout wraps its text (height for width) and asks for
    // a minimum height: the sheet must not lay it out taller than itself,
    // leaving its lower part out of reach.
    for (const int width : {500, 800}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        settle();
        int presses = 0;
        std::function<QWidget*(const DialogRoute<int>&)> build = [&presses](const DialogRoute<int>&) {
            auto* content = new QWidget;
            content->setMinimumHeight(380);
            auto* column = new QVBoxLayout(content);
            auto* text = new QLabel(QStringLiteral("Un testo che va a capo quando la riga finisce."));
            text->setWordWrap(true);
            column->addWidget(text);
            // The stretch pushes the button down to the very end of the content, the part that
            // would be cut off first if the sheet were shorter than the layout inside it.
            column->addStretch(1);
            auto* bottom = new AppActionButton(QStringLiteral("In fondo"), [&presses] { ++presses; });
            bottom->setObjectName(QStringLiteral("bottomButton"));
            column->addWidget(bottom);
            return content;
        };
        AppSheetOptions o;
        o.centerOnDesktop = true;
        o.isScrollControlled = true;
        testsupport::Pending<std::optional<int>> pending;
        testsupport::start(showAppBottomSheet<int>(window.get(), build, Qt::darkGray, o), pending);
        settle();
        QWidget* sheet = find<QWidget>(width >= 600 ? QStringLiteral("appCenteredSheet") : QStringLiteral("appBottomSheet"));
        ASSERT_TRUE(sheet);
        EXPECT_GE(sheet->height(), 380);
        // The click is aimed at where the button lies in the window; if that spot were clipped by
        // the sheet, the press would go elsewhere and the counter would stay at 0.
        clickOn(find<QWidget>(QStringLiteral("bottomButton")));
        EXPECT_EQ(presses, 1) << "the click reaches the button at the bottom";
        clickAt({2, 2});
        finish();
        ASSERT_TRUE(pending.done);
    }
}

// A title over rows in their own scroll area, asking for the height of its
// rows (as a day's list of lessons does); the rows come after it opened.
class ScrolledRows : public QWidget {
public:
    ScrolledRows() {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QLabel(QStringLiteral("Giovedì")));
        m_scroll = new QScrollArea(this);
        // Lets the scroll area stretch the body to its viewport; when the rows need more height
        // than that, the body keeps its minimum and the scroll bar gets a range.
        m_scroll->setWidgetResizable(true);
        m_body = new QWidget;
        m_rows = new QVBoxLayout(m_body);
        m_scroll->setWidget(m_body);
        column->addWidget(m_scroll, 1);
        setMinimumHeight(120);
    }
    // Adds 40 px for the title to what the rows ask for and keeps the sum between 120 and 4000.
    // With no rows the lower bound applies; six rows of 60 px ask for at least 400, and 26 rows
    // for at least 1600, more than the 700 px test window.
    QSize sizeHint() const override {
        return QSize(420, std::clamp(40 + m_body->sizeHint().height(), 120, 4000));
    }
    // The rows go into the inner layout and nothing here informs the sheet, so its growth depends
    // on the changed size hint being noticed from outside.
    void addRows(int n) {
        for (int i = 0; i < n; ++i) m_rows->addWidget(block(300, 60, QStringLiteral("row")));
    }
    QScrollArea* scroll() const { return m_scroll; }
    // Gives nullptr while there are no rows, so it may be dereferenced only after addRows() has
    // added one.
    QWidget* lastRow() const { return m_rows->count() ? m_rows->itemAt(m_rows->count() - 1)->widget() : nullptr; }

private:
    // The scroll area is a child of this widget, and setWidget() hands the body to the scroll
    // area, so Qt's parent chain deletes them and these plain pointers own nothing.
    QScrollArea* m_scroll;
    QWidget* m_body;
    QVBoxLayout* m_rows;
};

TEST_F(AppDialogsTest, ASheetGrowsToTheRowsThatCameAfterItOpenedWithItsFootInTheWindow) {
    const struct {
        int width;
        const char* surface;
    } cases[] = {{500, "appBottomSheet"}, {800, "appCenteredSheet"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.surface);
        window->resize(c.width, 700);
        settle();
        ScrolledRows* content = nullptr;
        DialogRoute<int> route;
        std::function<QWidget*(const DialogRoute<int>&)> build = [&content, &route](const DialogRoute<int>& r) {
            // A copy of the route is kept outside the builder so the test can close the sheet
            // itself at the end. It is usable only once the builder has run, as is content.
            route = r;
            return content = new ScrolledRows;
        };
        AppSheetOptions o;
        o.centerOnDesktop = true;
        o.isScrollControlled = true;
        testsupport::Pending<std::optional<int>> pending;
        testsupport::start(showAppBottomSheet<int>(window.get(), build, Qt::darkGray, o), pending);
        settle();
        QWidget* sheet = find<QWidget>(QString::fromLatin1(c.surface));
        ASSERT_TRUE(sheet && content);
        const int opened = sheet->height();

        // Six rows fit the window: the sheet shows them all, nothing scrolls.
        content->addRows(6);
        // Growth arrives through later layout events, so the test waits for the first change of
        // height and then settles, to measure the final size and not one on the way.
        ASSERT_TRUE(testsupport::waitUntil([&] { return sheet->height() > opened; }));
        settle();
        // The sheet and the row have different parents, so both rectangles are mapped into window
        // coordinates before one is tested for lying inside the other.
        const QRect sheetRect(sheet->mapTo(window.get(), QPoint(0, 0)), sheet->size());
        const QRect last(content->lastRow()->mapTo(window.get(), QPoint(0, 0)), content->lastRow()->size());
        EXPECT_TRUE(window->rect().contains(sheetRect));
        EXPECT_TRUE(sheetRect.contains(last)) << "the last row ends at " << last.bottom() << ", the sheet at " << sheetRect.bottom();
        EXPECT_EQ(content->scroll()->verticalScrollBar()->maximum(), 0);

        // Twenty more do not: the sheet stops inside the window and its rows scroll.
        content->addRows(20);
        // The sign to wait for is a different one this time: the sheet stops growing at its limit,
        // and what shows that the new rows were counted is the scroll range becoming positive.
        ASSERT_TRUE(testsupport::waitUntil([&] { return content->scroll()->verticalScrollBar()->maximum() > 0; }));
        settle();
        const QRect tall(sheet->mapTo(window.get(), QPoint(0, 0)), sheet->size());
        EXPECT_TRUE(window->rect().contains(tall)) << tall.top() << "–" << tall.bottom();
        // The sheet must first use up the room left in the window before it lets its rows scroll,
        // so it ends taller than it was with six.
        EXPECT_GT(tall.height(), sheetRect.height());
        route.pop(1);
        finish();
        ASSERT_TRUE(pending.done);
    }
}

TEST_F(AppDialogsTest, BottomSheetClosesOnALongDragDownOnly) {
    const struct {
        bool enableDrag;
        int drag;
        bool closes;
    } rows[] = {{true, 40, false}, {true, 200, true}, {false, 200, false}};
    for (const auto& r : rows) {
        AppSheetOptions o;
        o.enableDrag = r.enableDrag;
        testsupport::Pending<std::optional<int>> pending;
        testsupport::start(showAppBottomSheet<int>(
                               window.get(), [](const DialogRoute<int>&) { return block(300, 240); }, Qt::darkGray, o),
                           pending);
        settle();
        auto* sheet = find<QWidget>(QStringLiteral("appBottomSheet"));
        ASSERT_NE(sheet, nullptr);
        // Fixes the scale of the drags: 40 px is a sixth of this height and must spring back,
        // while 200 px is most of it and must close the sheet if dragging is enabled.
        ASSERT_EQ(sheet->height(), 240);
        const QPoint grip(400, sheet->geometry().top() + 5);
        // The events go to the native window, not to the sheet, so Qt picks the receiver as it
        // does for real input. The grip lies 5 px below the sheet's top edge.
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, grip);
        QTest::mouseMove(window->windowHandle(), grip + QPoint(0, r.drag));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, r.drag));
        finish();
        EXPECT_EQ(pending.done, r.closes) << r.drag << r.enableDrag;
        if (!r.closes) {
            EXPECT_EQ(sheet->geometry().bottom(), 599) << "back in place";
            // A sheet that stayed open is dismissed here, so that both outcomes reach the same
            // final checks and the next row starts with nothing open.
            clickAt({2, 2});
            finish();
        }
        ASSERT_TRUE(pending.done);
        EXPECT_EQ(*pending.value, std::nullopt);
    }
}

TEST_F(AppDialogsTest, ADraggableSheetResizesBetweenItsHeightsAndClosesBelowThem) {
    AppSheetOptions o;
    o.isScrollControlled = true;
    // In order: the initial, smallest and largest height as shares of the area, as the checks
    // below confirm.
    o.extent = SheetExtent{0.85, 0.5, 0.95};
    testsupport::Pending<std::optional<int>> pending;
    testsupport::start(showAppBottomSheet<int>(
                           window.get(), [](const DialogRoute<int>&) { return block(300, 120); }, Qt::darkGray, o),
                       pending);
    settle();
    auto* sheet = find<QWidget>(QStringLiteral("appBottomSheet"));
    ASSERT_NE(sheet, nullptr);
    const int area = host()->height();
    // Reads the sheet's top afresh on every call, since the earlier drags have moved it, and goes
    // through a halfway point so the sheet has to follow a movement in progress before the
    // release.
    const auto drag = [&](int dy) {
        const QPoint grip(400, sheet->geometry().top() + 5);
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, grip);
        QTest::mouseMove(window->windowHandle(), grip + QPoint(0, dy / 2));
        QTest::mouseMove(window->windowHandle(), grip + QPoint(0, dy));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, dy));
        finish();
    };
    // It opens at its initial height whatever its content asks, and the content fills it.
    EXPECT_EQ(sheet->height(), int(area * 0.85));
    // The block asks for 120 px, so equal heights mean that the content was stretched to the sheet
    // and the sheet was not shrunk to the content.
    EXPECT_EQ(find<QWidget>(QStringLiteral("content"))->height(), sheet->height());
    const struct {
        int dy;
        double fraction;  // the height after the drag, as a share of the window
    } steps[] = {{-area / 2, 0.95}, {area * 2 / 10, 0.75}, {area * 3 / 10, 0.5}};  // the last goes a little below the smallest
    // The steps build on one another, so their order matters. In an area of 600 the sheet opens at
    // 510; 300 up would make 810 and stops at 570; 120 down gives 450; 180 down would make 270 and
    // comes back to 300.
    for (const auto& step : steps) {
        drag(step.dy);
        ASSERT_FALSE(pending.done) << step.dy;
        EXPECT_NEAR(sheet->height(), area * step.fraction, 2) << step.dy;
        EXPECT_EQ(sheet->geometry().bottom(), host()->rect().bottom()) << "resting on the bottom edge";
    }
    // Past a third of its smallest height below it, it closes without a value.
    drag(int(area * 0.5 / 3) + 20);
    // With the same 600 px area the smallest height is 300 and a third of it is 100, so the last
    // drag of 120 px takes the sheet from 300 to 180, beyond the 200 at which it would still
    // return.
    ASSERT_TRUE(pending.done);
    EXPECT_EQ(*pending.value, std::nullopt);
}

TEST_F(AppDialogsTest, ComposerStaysWithinItsHeightsAndRightOfTheSidebar) {
    const double sidebar = desktopSidebarWidth().value();
    const struct {
        int windowHeight;
        int maxCard;
    } rows[] = {{1000, 800}, {500, 500}, {700, 644}};
    for (const auto& r : rows) {
        window->resize(1200, r.windowHeight);
        settle();
        testsupport::Pending<std::optional<int>> pending;
        // The block asks for 3000 px of height, so the card is pressed against its limit in every
        // row and its height can be compared exactly.
        testsupport::start(showComposerDialog<int>(window.get(), block(600, 3000), QStringLiteral("Nuovo post"), 720),
                           pending);
        settle();
        auto* card = find<QWidget>(QStringLiteral("appComposerCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->height(), r.maxCard) << r.windowHeight;
        EXPECT_EQ(card->width(), 720);
        EXPECT_GE(card->mapTo(window.get(), QPoint(0, 0)).x(), int(sidebar));
        // The sidebar does not react; the dimmed page closes the card.
        clickAt({int(sidebar) / 2, 10});
        finish();
        // The press fell in the middle of the sidebar's width, where it must not count as a click
        // on the barrier; the next one, 5 px beyond the sidebar's edge, must.
        EXPECT_FALSE(pending.done);
        clickAt({int(sidebar) + 5, 5});
        finish();
        ASSERT_TRUE(pending.done);
        EXPECT_EQ(*pending.value, std::nullopt);
    }
    // The limit is also checked as a plain calculation, with no window involved: 80 percent at a
    // height of 1000, but the full height at 500.
    EXPECT_DOUBLE_EQ(composerMaxHeight(1000), 800);
    EXPECT_DOUBLE_EQ(composerMaxHeight(500), 500);

    // A compact window shows no sidebar: the card stands in the middle of the
    // whole window and the dim covers it all (a press at the left edge closes).
    desktopShownSidebarWidth().setValue(0);
    window->resize(1000, 700);
    settle();
    testsupport::Pending<std::optional<int>> pending;
    testsupport::start(showComposerDialog<int>(window.get(), block(600, 300), QStringLiteral("Nuovo post"), 720), pending);
    settle();
    auto* card = find<QWidget>(QStringLiteral("appComposerCard"));
    ASSERT_NE(card, nullptr);
    const QRect placed(card->mapTo(window.get(), QPoint(0, 0)), card->size());
    // A 720 px card centred in 1000 px runs from 140 to 859, and QRect::center() rounds the middle
    // down to 499, hence the tolerance of one pixel.
    EXPECT_NEAR(placed.center().x(), 500, 1) << "centred in the whole window";
    // This point lies in the strip where the sidebar swallowed the click earlier; with the shown
    // width at 0 it belongs to the dim and closes the card.
    clickAt({5, 5});
    finish();
    EXPECT_TRUE(pending.done) << "the dim reaches the window's left edge";
    desktopShownSidebarWidth().setValue(sidebar);
}

}  // namespace
