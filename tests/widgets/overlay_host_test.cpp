#include "widgets/overlay_host.h"

#include "widgets/overlay_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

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
