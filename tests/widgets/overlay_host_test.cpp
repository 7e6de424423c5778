#include "widgets/overlay_host.h"

#include "widgets/overlay_fixture.h"

#include "config/app_colors.h"
#include "core/heap_trim.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QBackingStore>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using testsupport::waitUntil;

OverlayEntryOptions passThrough() {
    OverlayEntryOptions o;
    o.takesInput = false;
    return o;
}
OverlayEntryOptions modal() {
    OverlayEntryOptions o;
    o.modal = true;
    return o;
}
OverlayEntryOptions placedAt(QRect r) {
    OverlayEntryOptions o;
    o.placement = [r](const QRect&, QWidget*) { return r; };
    return o;
}

class OverlayHostTest : public testsupport::OverlayWindowTest {
protected:
    QWidget* sizedEntry(const QString& name, QSize size) {
        auto* w = new QWidget;
        w->setObjectName(name);
        w->setFixedSize(size);
        return w;
    }
};

TEST_F(OverlayHostTest, OneHostPerWindowCoveringItOnTop) {
    auto* child = new QWidget(window.get());
    child->show();
    OverlayHost* host = OverlayHost::of(child);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(OverlayHost::of(window.get()), host);
    EXPECT_TRUE(host->isMounted());
    EXPECT_EQ(OverlayHost::of(nullptr), nullptr);

    host->insert(sizedEntry(QStringLiteral("a"), {100, 50}));
    EXPECT_EQ(host->geometry(), window->rect());
    window->resize(500, 400);
    settle();
    EXPECT_EQ(host->geometry(), QRect(0, 0, 500, 400));
    // Centred by default, and placed again on resize.
    EXPECT_EQ(host->entries().first()->geometry(), QRect(200, 175, 100, 50));

    // A page added later still lies below the overlay.
    auto* later = new QWidget(window.get());
    later->show();
    settle();
    EXPECT_EQ(window->children().last(), host);

    // Another window gets its own host.
    QWidget other;
    EXPECT_NE(OverlayHost::of(&other), host);
}

TEST_F(OverlayHostTest, EntriesStackInInsertionOrderAndLeaveAtOnce) {
    OverlayHost* host = OverlayHost::of(window.get());
    QSignalSpy changed(host, &OverlayHost::entriesChanged);
    QWidget* a = sizedEntry(QStringLiteral("a"), {50, 50});
    QWidget* b = sizedEntry(QStringLiteral("b"), {50, 50});
    QWidget* c = sizedEntry(QStringLiteral("c"), {50, 50});
    host->insert(a);
    host->insert(b, modal());
    host->insert(c);
    EXPECT_EQ(host->entries(), (QList<QWidget*>{a, b, c}));
    // Painting order follows: c's frame is the top child, b sits on its barrier.
    EXPECT_EQ(host->children().last(), c);
    ASSERT_NE(host->barrierOf(b), nullptr);
    EXPECT_EQ(b->parentWidget(), host->barrierOf(b));
    EXPECT_EQ(host->barrierOf(a), nullptr);

    host->remove(b);
    EXPECT_EQ(host->entries(), (QList<QWidget*>{a, c}));
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(host->findChild<QWidget*>(QStringLiteral("b")), nullptr);
    EXPECT_EQ(changed.count(), 4);
    host->remove(a);
    host->remove(c);
    EXPECT_FALSE(host->isVisible());  // an empty overlay is out of the way
}

TEST_F(OverlayHostTest, AnEntryThatLeavesAsksForTheHeapsTrim) {
    // A closed sheet's rows and replies are freed with it: their pages go
    // back to the system once the program is quiet, for an entry removed and
    // for one its owner deleted.
    OverlayHost* host = OverlayHost::of(window.get());
    clock.advance(core::kHeapTrimDelayMs);
    ASSERT_FALSE(core::heapTrimPending());
    QWidget* sheet = sizedEntry(QStringLiteral("sheet"), {300, 200});
    host->insert(sheet, modal());
    EXPECT_FALSE(core::heapTrimPending()) << "an entry that comes asked for a trim";
    const int before = core::heapTrimsDone();
    host->remove(sheet);
    EXPECT_TRUE(core::heapTrimPending());
    clock.advance(core::kHeapTrimDelayMs);
    EXPECT_EQ(core::heapTrimsDone(), before + 1);
    QWidget* deleted = sizedEntry(QStringLiteral("deleted"), {300, 200});
    host->insert(deleted, modal());
    delete deleted;
    settle();
    EXPECT_TRUE(core::heapTrimPending());
    clock.advance(core::kHeapTrimDelayMs);
    EXPECT_EQ(core::heapTrimsDone(), before + 2);
}

TEST_F(OverlayHostTest, PointerReachesTheWindowOnlyThroughPassThroughParts) {
    auto* button = new QPushButton(QStringLiteral("sotto"), window.get());
    button->setGeometry(350, 275, 100, 50);
    button->show();
    QSignalSpy clicks(button, &QPushButton::clicked);
    OverlayHost* host = OverlayHost::of(window.get());

    // An empty overlay, then an entry that lets the pointer through, then one that takes it.
    clickAt({400, 300});
    EXPECT_EQ(clicks.count(), 1);
    QWidget* passing = sizedEntry(QStringLiteral("passing"), {200, 100});
    host->insert(passing, passThrough());
    clickAt({400, 300});
    EXPECT_EQ(clicks.count(), 2);
    auto* taking = new QPushButton(QStringLiteral("sopra"));
    taking->setFixedSize(60, 30);
    QSignalSpy takingClicks(taking, &QPushButton::clicked);
    host->insert(taking, placedAt(QRect(10, 10, 60, 30)));
    clickAt({40, 25});
    EXPECT_EQ(takingClicks.count(), 1);
    // Outside the entries the window still reacts, even with an input-taking entry open:
    // hit-testing finds the window's own widget there (hover works too).
    EXPECT_EQ(window->childAt(700, 500), nullptr);
    EXPECT_EQ(window->childAt(40, 25), taking);
    clickAt({400, 300});
    EXPECT_EQ(clicks.count(), 3);
    host->insert(sizedEntry(QStringLiteral("dialog"), {100, 100}), modal());
    clickAt({400, 300});
    clickAt({40, 25});
    EXPECT_EQ(clicks.count(), 3);
    EXPECT_EQ(takingClicks.count(), 1);
}

TEST_F(OverlayHostTest, ModalBarrierDimsTakesFocusAndDismissesOnlyWhenAllowed) {
    auto* field = new QLineEdit(window.get());
    field->setGeometry(10, 10, 100, 30);
    field->show();
    field->setFocus();
    const struct {
        bool dismissible;
        bool escape;
        bool dismissed;
    } rows[] = {{true, false, true}, {true, true, true}, {false, false, false}, {false, true, false}};
    for (const auto& r : rows) {
        OverlayHost* host = OverlayHost::of(window.get());
        int dismissals = 0;
        auto* entry = new QLineEdit;
        entry->setObjectName(QStringLiteral("inner"));
        entry->setFixedSize(200, 30);
        OverlayEntryOptions options = modal();
        options.dimColor = QColor(0, 0, 0, 138);
        options.dismissOnBarrierTap = r.dismissible;
        options.onDismiss = [&dismissals] { ++dismissals; };
        host->insert(entry, options);
        settle();
        EXPECT_TRUE(entry->hasFocus()) << r.dismissible;
        const QImage shot = window->grab().toImage();
        EXPECT_LT(qGray(shot.pixel(700, 500)), qGray(window->palette().window().color().rgb()));
        if (r.escape)
            QTest::keyClick(entry, Qt::Key_Escape);
        else
            clickAt({700, 500});
        settle();
        EXPECT_EQ(dismissals, r.dismissed ? 1 : 0) << r.dismissible << r.escape;
        EXPECT_EQ(host->contains(entry), !r.dismissed);
        if (!r.dismissed) host->remove(entry);
        settle();
        EXPECT_TRUE(field->hasFocus()) << "focus goes back where it was";
    }
}

// A dialog opened from a dialog: the page and the first dialog lie under one
// veil, as dark as under the first dialog alone, and the veil stays when the
// second one goes.
TEST_F(OverlayHostTest, ADialogOverADialogVeilsThePageOnce) {
    OverlayHost* host = OverlayHost::of(window.get());
    const auto dimmed = [](QRect at) {
        OverlayEntryOptions o = placedAt(at);
        o.modal = true;
        o.dimColor = QColor(0, 0, 0, 138);
        return o;
    };
    const auto grayAt = [&](QPoint p) { return qGray(window->grab().toImage().pixel(p)); };
    const int bare = grayAt({700, 500});
    QWidget* first = sizedEntry(QStringLiteral("first"), {200, 100});
    host->insert(first, dimmed({100, 100, 200, 100}));
    settle();
    const int once = grayAt({700, 500});
    ASSERT_LT(once, bare) << "one dialog veils the page";
    QWidget* second = sizedEntry(QStringLiteral("second"), {200, 100});
    host->insert(second, dimmed({400, 300, 200, 100}));
    settle();
    EXPECT_TRUE(host->veiledFromAbove(first));
    EXPECT_FALSE(host->veiledFromAbove(second));
    EXPECT_NEAR(grayAt({700, 500}), once, 1) << "the page is not darkened twice";
    EXPECT_NEAR(grayAt({150, 150}), once, 1) << "the first dialog is under the same veil";
    host->remove(second);
    settle();
    EXPECT_FALSE(host->veiledFromAbove(first));
    EXPECT_NEAR(grayAt({700, 500}), once, 1) << "the first dialog's veil is back";
    host->remove(first);
    settle();
}

// A dialog whose veil leaves a strip out (beside the desktop sidebar) over
// a window-wide entry (the settings window): its veil covers the strip too,
// no seam where the strip ends ("Dati corporei" from the settings); and a
// tap there is on the veil. Alone over the page it keeps the strip bright.
TEST_F(OverlayHostTest, AVeilBesideTheSidebarOverAnotherEntryLeavesNoSeam) {
    OverlayHost* host = OverlayHost::of(window.get());
    const auto grayAt = [&](QPoint p) { return qGray(window->grab().toImage().pixel(p)); };
    const int bare = grayAt({100, 500});
    int dismissals = 0;
    const auto beside = [&dismissals](QRect at) {
        OverlayEntryOptions o = placedAt(at);
        o.modal = true;
        o.dimColor = QColor(0, 0, 0, 138);
        o.dismissOnBarrierTap = true;
        o.onDismiss = [&dismissals] { ++dismissals; };
        o.dimArea = [](const QRect& area) { return area.adjusted(240, 0, 0, 0); };  // the sidebar keeps its light
        return o;
    };
    // Alone: the strip left of 240 stays as it was.
    QWidget* alone = sizedEntry(QStringLiteral("alone"), {200, 100});
    host->insert(alone, beside({400, 300, 200, 100}));
    settle();
    EXPECT_NEAR(grayAt({100, 500}), bare, 1);
    EXPECT_LT(grayAt({300, 500}), bare);
    host->remove(alone);
    settle();
    // Over a window-wide entry: the whole window under one veil.
    OverlayEntryOptions wide = placedAt({50, 20, 700, 560});
    wide.modal = true;
    wide.dimColor = QColor(0, 0, 0, 138);
    QWidget* settings = sizedEntry(QStringLiteral("settings"), {700, 560});
    host->insert(settings, wide);
    QWidget* wizard = sizedEntry(QStringLiteral("wizard"), {200, 100});
    host->insert(wizard, beside({400, 300, 200, 100}));
    settle();
    EXPECT_TRUE(host->veiledFromBelow(wizard));
    EXPECT_FALSE(host->veiledFromBelow(settings));
    EXPECT_NEAR(grayAt({200, 500}), grayAt({280, 500}), 1) << "no seam at x = 240 over the settings";
    EXPECT_NEAR(grayAt({20, 500}), grayAt({780, 500}), 1) << "the page's edges alike";
    EXPECT_LT(grayAt({200, 500}), qGray(window->palette().window().color().rgb()));
    clickAt({200, 500});
    settle();
    EXPECT_EQ(dismissals, 1) << "the strip is the veil's too";
    host->remove(wizard);
    host->remove(settings);
    settle();
}

TEST_F(OverlayHostTest, TabCyclesInsideTheModalEntry) {
    auto* below = new QLineEdit(window.get());
    below->setObjectName(QStringLiteral("below"));
    below->show();
    auto* form = new QWidget;
    form->setFixedSize(300, 100);
    auto* first = new QLineEdit(form);
    auto* second = new QLineEdit(form);
    second->move(0, 40);
    OverlayHost::of(window.get())->insert(form, modal());
    settle();
    EXPECT_TRUE(first->hasFocus());
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(first->hasFocus() || second->hasFocus()) << i;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_FALSE(below->hasFocus());
}

// A modal entry that takes no focus itself and opens with a title or a
// scrolling frame (a page pushed over the window): its first control has the
// keyboard, not the layer or the frame, which a screen reader reads as
// nothing; an entry that gives the focus to a control of its own once shown
// (a dialog's reason field, queued as it showed) keeps its choice.
TEST_F(OverlayHostTest, AModalEntryGivesTheFocusToItsFirstControlUnlessItChoseOne) {
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const struct {
        const char* what;
        bool scrolled;
        bool ownChoice;
    } cases[] = {{"a title first", false, false}, {"a scrolling frame first", true, false}, {"its own choice", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* page = new QWidget;
        page->setFixedSize(400, 300);
        auto* column = new QVBoxLayout(page);
        column->addWidget(new QLabel(QStringLiteral("Agenda")));
        auto* back = new QPushButton(QStringLiteral("Indietro"));
        auto* reason = new QLineEdit;
        if (c.scrolled) {
            auto* area = new QScrollArea;
            auto* content = new QWidget;
            auto* inner = new QVBoxLayout(content);
            inner->addWidget(back);
            inner->addWidget(reason);
            area->setWidget(content);
            area->setWidgetResizable(true);
            column->addWidget(area);
        } else {
            column->addWidget(back);
            column->addWidget(reason);
        }
        OverlayHost* host = OverlayHost::of(window.get());
        host->insert(page, modal());
        if (c.ownChoice) QTimer::singleShot(0, reason, [reason] { reason->setFocus(Qt::OtherFocusReason); });
        QWidget* expected = c.ownChoice ? static_cast<QWidget*>(reason) : back;
        EXPECT_TRUE(testsupport::waitUntil([&] { return expected->hasFocus(); }))
            << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        settle();
        EXPECT_TRUE(expected->hasFocus());
        host->remove(page);
        settle();
    }
}

// A widget that counts its paints (in a single colour).
class PaintCounter : public QWidget {
public:
    explicit PaintCounter(QColor color, QWidget* parent = nullptr) : QWidget(parent), m_color(color) {}
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

// A large modal entry that keeps the window under it still: opening it paints
// the entry alone, not the page under the veil again, and what the window
// shows there is the page as it was, veiled. A resize or a new look brings
// the page back live under the veil; an entry without it repaints the page.
TEST_F(OverlayHostTest, AStillBackdropIsNotPaintedAgainUnderTheVeilUntilTheWindowChanges) {
    auto* page = new PaintCounter(QColor(0xf0, 0xf0, 0xf0), window.get());
    page->setGeometry(window->rect());
    page->show();
    ASSERT_TRUE(waitUntil([&] { return page->paints > 0; }));
    const auto shownGray = [&](QPoint p) {
        auto* shown = dynamic_cast<QImage*>(window->backingStore()->paintDevice());
        return shown ? qGray(shown->pixel(p * shown->devicePixelRatio())) : -1;
    };
    const int bare = shownGray({700, 500});
    ASSERT_GT(bare, 200);
    for (const bool still : {true, false}) {
        OverlayHost* host = OverlayHost::of(window.get());
        auto* entry = new PaintCounter(QColor(0x20, 0x60, 0xa0));
        OverlayEntryOptions options = placedAt({100, 100, 400, 300});
        options.modal = true;
        options.dimColor = QColor(0, 0, 0, 158);
        options.stillBackdrop = still;
        const int before = page->paints;
        host->insert(entry, options);
        ASSERT_TRUE(waitUntil([&] { return entry->paints > 0; })) << still;
        EXPECT_EQ(page->paints > before, !still) << "the page under the veil is painted again only when not kept still";
        EXPECT_LT(shownGray({700, 500}), bare - 100) << "the page is shown veiled, " << still;
        if (still) {
            // What the page asks for is not painted under the still veil.
            page->update();
            entry->update();
            const int entryPaints = entry->paints;
            ASSERT_TRUE(waitUntil([&] { return entry->paints > entryPaints; }));
            EXPECT_EQ(page->paints, before);
            // A new look: the page shows live again.
            AppColors::bumpPrimaryTick();
            ASSERT_TRUE(waitUntil([&] { return page->paints > before; })) << "a new look paints the page again";
            EXPECT_LT(shownGray({700, 500}), bare - 100);
            host->remove(entry);
            settle();
            // Again, and then a resized window: the page shows live again too.
            auto* again = new PaintCounter(QColor(0x20, 0x60, 0xa0));
            const int opened = page->paints;
            host->insert(again, options);
            ASSERT_TRUE(waitUntil([&] { return again->paints > 0; }));
            EXPECT_EQ(page->paints, opened);
            window->resize(820, 600);
            page->setGeometry(window->rect());
            ASSERT_TRUE(waitUntil([&] { return page->paints > opened; })) << "a resized window paints the page again";
            host->remove(again);
            window->resize(800, 600);
            page->setGeometry(window->rect());
        } else {
            host->remove(entry);
        }
        settle();
        ASSERT_TRUE(waitUntil([&] { return shownGray({700, 500}) == bare; })) << "the page is bright again once the entry goes";
    }
}

// Counts what a widget and its children are told of their enabled state changing.
class EnabledChangeCounter : public QObject {
public:
    explicit EnabledChangeCounter(QWidget* root) : QObject(root) {
        root->installEventFilter(this);
        for (QWidget* w : root->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    int changes = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) ++changes;
        return false;
    }
};

// Notes whether `page` was enabled when `entry` first painted.
class FirstPaintLook : public QObject {
public:
    FirstPaintLook(QWidget* entry, QWidget* page) : QObject(entry), m_page(page) { entry->installEventFilter(this); }
    bool painted = false;
    bool pageEnabled = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            pageEnabled = m_page->isEnabled();
        }
        return false;
    }

private:
    QWidget* m_page;
};

// Opening a window that keeps the page still under its veil tells none of
// the page's widgets in the opening turn (a full page disabled there made
// that turn long): the page is disabled in the turn after the entry's first
// paint, and it goes back to being enabled when the entry goes. Meanwhile
// the page still takes no focus. An entry without the still picture covers
// the page at once, as before.
TEST_F(OverlayHostTest, AStillEntryDisablesThePageInTheTurnAfterItsFirstPaint) {
    auto* page = new QWidget(window.get());
    page->setGeometry(window->rect());
    auto* column = new QVBoxLayout(page);
    QList<QPushButton*> buttons;
    for (int i = 0; i < 12; ++i) {
        buttons.append(new QPushButton(QStringLiteral("Voce %1").arg(i), page));
        column->addWidget(buttons.last());
    }
    page->show();
    settle();
    OverlayHost* host = OverlayHost::of(window.get());
    for (const bool still : {true, false}) {
        SCOPED_TRACE(still ? "still" : "live");
        auto* counter = new EnabledChangeCounter(page);
        auto* entry = new PaintCounter(QColor(0x20, 0x60, 0xa0));
        entry->setFocusPolicy(Qt::StrongFocus);
        OverlayEntryOptions options = placedAt({100, 100, 400, 300});
        options.modal = true;
        options.dimColor = QColor(0, 0, 0, 158);
        options.stillBackdrop = still;
        auto* look = new FirstPaintLook(entry, page);
        host->insert(entry, options);
        if (!still) {
            EXPECT_FALSE(page->isEnabled()) << "covered at once";
            EXPECT_GT(counter->changes, 0);
        } else {
            EXPECT_EQ(counter->changes, 0) << "no widget of the page is told in the opening turn";
            EXPECT_TRUE(page->isEnabled());
            EXPECT_TRUE(OverlayHost::isCovered(buttons.first()));
            // The page takes no focus meanwhile: it goes back into the entry.
            buttons.first()->setFocus(Qt::OtherFocusReason);
            EXPECT_FALSE(buttons.first()->hasFocus());
            // Paints are awaited without moving any clock.
            ASSERT_TRUE(waitUntil([&] { return !page->isEnabled(); })) << "disabled after the first paint";
            EXPECT_TRUE(look->painted);
            EXPECT_TRUE(look->pageEnabled) << "the first paint came before the page was disabled";
            EXPECT_FALSE(buttons.last()->isEnabled());
        }
        host->remove(entry);
        EXPECT_TRUE(page->isEnabled()) << "enabled again once the entry goes";
        settle();
        EXPECT_TRUE(page->isEnabled());
        delete counter;
    }
}

// What a veiling modal entry covers answers neither the keyboard nor
// assistive technology until it goes: the page under a dialog, and a dialog
// under the dialog opened from it.
TEST_F(OverlayHostTest, WhatAVeilingEntryCoversCannotBePressedOrFocusedUntilItGoes) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kWaitMs));
    OverlayHost* host = OverlayHost::of(window.get());
    const auto veiling = [](bool ownVeil) {
        OverlayEntryOptions o = modal();
        if (ownVeil)
            o.paintsOwnVeil = true;
        else
            o.dimColor = QColor(0, 0, 0, 138);
        return o;
    };
    // The press action holds the button down, then clicks it a moment later:
    // a press that took shows at once as a held button, and its click is awaited.
    const auto pressThroughAccessibility = [](QPushButton* b) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        EXPECT_TRUE(a && a->actionInterface()) << qPrintable(b->objectName());
        if (!a || !a->actionInterface()) return false;
        QSignalSpy clicks(b, &QPushButton::clicked);
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        if (!b->isDown() && clicks.isEmpty()) return false;
        return clicks.count() == 1 || clicks.wait(testsupport::kWaitMs);
    };
    const auto reachable = [&](QPushButton* b) {
        const bool pressed = pressThroughAccessibility(b);
        b->setFocus(Qt::OtherFocusReason);
        return std::pair(pressed, b->hasFocus());
    };
    auto* page = new QWidget(window.get());
    page->setGeometry(window->rect());
    auto* appointment = new QPushButton(QStringLiteral("09:00 – 09:45"), page);
    appointment->setObjectName(QStringLiteral("appointment"));
    appointment->setGeometry(10, 10, 200, 30);
    page->show();
    const struct {
        const char* what;
        bool ownVeil;
        bool overADialog;
    } rows[] = {{"a dimming dialog", false, false},
                {"a dialog painting its own veil", true, false},
                {"a dialog over a dialog", false, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        QPushButton* lowerButton = nullptr;
        QWidget* lower = nullptr;
        if (r.overADialog) {
            lower = sizedEntry(QStringLiteral("lower"), {300, 100});
            lowerButton = new QPushButton(QStringLiteral("Prenota"), lower);
            lowerButton->setObjectName(QStringLiteral("lowerButton"));
            host->insert(lower, veiling(false));
            settle();
        }
        auto* sheet = sizedEntry(QStringLiteral("sheet"), {200, 80});
        auto* inSheet = new QPushButton(QStringLiteral("Chiudi"), sheet);
        host->insert(sheet, veiling(r.ownVeil));
        settle();
        ASSERT_TRUE(pressThroughAccessibility(inSheet)) << "the sheet itself answers";
        const auto [pressed, focused] = reachable(appointment);
        EXPECT_FALSE(pressed) << "the covered page is pressed through the accessibility tree";
        EXPECT_FALSE(focused) << "the covered page takes the keyboard focus";
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_FALSE(appointment->hasFocus()) << "Tab " << i;
        }
        if (lowerButton) {
            const auto [lowerPressed, lowerFocused] = reachable(lowerButton);
            EXPECT_FALSE(lowerPressed) << "the dialog under the top one is pressed";
            EXPECT_FALSE(lowerFocused);
        }
        host->remove(sheet);
        settle();
        if (lowerButton) {
            const auto [lowerPressed, lowerFocused] = reachable(lowerButton);
            EXPECT_TRUE(lowerPressed) << "the dialog on top again answers";
            EXPECT_TRUE(lowerFocused);
            EXPECT_FALSE(reachable(appointment).first) << "the page is still under a dialog";
            host->remove(lower);
            settle();
        }
        const auto [pressedAfter, focusedAfter] = reachable(appointment);
        EXPECT_TRUE(pressedAfter) << "the page answers again once the sheet is gone";
        EXPECT_TRUE(focusedAfter);
    }
}

// A modal entry deleted by its owner instead of removed takes its barrier
// along: the page under it takes clicks and the focus again, and an entry
// still shown below keeps blocking.
TEST_F(OverlayHostTest, AModalEntryDeletedByItsOwnerTakesItsLayerAlong) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kWaitMs));
    OverlayHost* host = OverlayHost::of(window.get());
    auto* page = new QWidget(window.get());
    page->setGeometry(window->rect());
    auto* button = new QPushButton(QStringLiteral("Apri"), page);
    button->setObjectName(QStringLiteral("pageButton"));
    button->setGeometry(10, 10, 200, 30);
    page->show();
    QSignalSpy clicks(button, &QPushButton::clicked);
    const auto barriersShown = [&] {
        int n = 0;
        for (QWidget* b : window->findChildren<QWidget*>(QStringLiteral("overlayBarrier"))) n += b->isVisible();
        return n;
    };
    const struct {
        const char* what;
        QColor dim;
        bool overASheet;
    } rows[] = {{"a dimming sheet", QColor(0, 0, 0, 138), false},
                {"a see-through modal layer", QColor(0, 0, 0, 0), false},
                {"a sheet over another sheet", QColor(0, 0, 0, 138), true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        clicks.clear();
        button->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(button->hasFocus());
        QWidget* lower = nullptr;
        if (r.overASheet) {
            lower = sizedEntry(QStringLiteral("lower"), {300, 100});
            new QPushButton(QStringLiteral("Prenota"), lower);
            host->insert(lower, [&] {
                OverlayEntryOptions o = modal();
                o.dimColor = r.dim;
                return o;
            }());
            settle();
        }
        auto* sheet = sizedEntry(QStringLiteral("sheet"), {200, 80});
        new QPushButton(QStringLiteral("Chiudi"), sheet);
        OverlayEntryOptions o = modal();
        o.dimColor = r.dim;
        host->insert(sheet, o);
        settle();
        clickOn(button);
        EXPECT_EQ(clicks.count(), 0) << "the sheet blocks the page while it shows";
        delete sheet;
        settle();
        EXPECT_FALSE(host->entries().contains(nullptr));
        if (lower) {
            EXPECT_EQ(host->entries(), QList<QWidget*>{lower});
            EXPECT_EQ(barriersShown(), 1) << "the lower sheet's layer stays";
            clickOn(button);
            EXPECT_EQ(clicks.count(), 0) << "the lower sheet still blocks the page";
            host->remove(lower);
            settle();
        }
        EXPECT_TRUE(host->entries().isEmpty());
        EXPECT_EQ(barriersShown(), 0) << "no layer is left over the page";
        EXPECT_TRUE(button->hasFocus()) << "the focus is back where it was";
        clickOn(button);
        EXPECT_EQ(clicks.count(), 1) << "the page takes the click again";
    }
}

TEST_F(OverlayHostTest, UnmountedHostIgnoresInserts) {
    OverlayHost* host = OverlayHost::of(window.get());
    host->insert(sizedEntry(QStringLiteral("a"), {10, 10}));
    host->unmount();
    EXPECT_FALSE(host->isMounted());
    EXPECT_TRUE(host->entries().isEmpty());
    QWidget* late = sizedEntry(QStringLiteral("late"), {10, 10});
    host->insert(late);
    EXPECT_TRUE(host->entries().isEmpty());
    delete late;
    EXPECT_NE(OverlayHost::of(window.get()), host);  // a fresh one takes over
}

TEST_F(OverlayHostTest, SidePanelLookupAnswersNoneUntilRegistered) {
    const SidePanelLookup::Resolver programResolver = SidePanelLookup::resolver();
    SidePanelLookup::setResolver(nullptr);
    EXPECT_EQ(SidePanelLookup::panelFor(window.get()), nullptr);
    auto* panel = new QWidget(window.get());
    SidePanelLookup::setResolver([panel](QWidget* ctx) { return panel->isAncestorOf(ctx) ? panel : nullptr; });
    auto* inside = new QWidget(panel);
    EXPECT_EQ(SidePanelLookup::panelFor(inside), panel);
    EXPECT_EQ(SidePanelLookup::panelFor(window.get()), nullptr);
    SidePanelLookup::setResolver(nullptr);
    EXPECT_EQ(SidePanelLookup::panelFor(inside), nullptr);
    SidePanelLookup::setResolver(programResolver);
}

}  // namespace
