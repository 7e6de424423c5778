// The desktop layout pieces: module bar heights, the folding column, the
// divider's drag end, the top-bar inset and the foldable header.

#include "widgets/desktop_layout_pieces.h"

#include "widgets/overlay_fixture.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

namespace {

// Builds each piece directly in the fixture's window and measures it or sends it events. The
// callbacks only count or add up, so a test can tell a call that came once from one that came
// twice or not at all. Sizes are read after the change without waiting for an animation, which
// relies on motion being off.
class LayoutPiecesTest : public testsupport::OverlayWindowTest {};

TEST(AppModuleBarHeight, NeverBelow48AndGrowingWithTheText) {
    // With a subtitle the height grows by 35.1 per unit of text scale on top of a fixed 14: 14 +
    // 35.1 = 49.1 and 14 + 70.2 = 84.2. Without one, 14 + 2 × 19.5 = 53 fits at scale 2, and at
    // scale 1 the sum of 33.5 is raised to 48.
    struct Case {
        bool subtitle;
        double scale;
        double height;
    } cases[] = {{false, 1.0, 48.0}, {true, 1.0, 49.1}, {true, 2.0, 84.2}, {false, 2.0, 53.0}};
    for (const Case& c : cases) EXPECT_NEAR(AppModuleBar::heightFor(c.subtitle, c.scale), c.height, 1e-9);
}

TEST_F(LayoutPiecesTest, AModuleBarCountsNoHeightForAnEmptySubtitleAndClosesWithItsAction) {
    int closes = 0;
    AppModuleBar empty(QStringLiteral("Clienti"), QString(), {}, [&] { ++closes; }, window.get());
    EXPECT_EQ(empty.height(), 48);
    // An empty subtitle makes no label at all, not an empty one that would still take room.
    EXPECT_EQ(empty.subtitleLabel(), nullptr);
    AppModuleBar two(QStringLiteral("Clienti"), QStringLiteral("42 attivi"), {}, {}, window.get());
    // The computed 49.1 becomes 49 whole pixels.
    EXPECT_EQ(two.height(), 49);
    ASSERT_TRUE(two.subtitleLabel());
    static_cast<KitPressable*>(empty.closeButton())->activate();
    EXPECT_EQ(closes, 1);
}

TEST_F(LayoutPiecesTest, APagesModuleBarLeadsWithABackArrowAndKeepsItsTitleCentred) {
    int backs = 0;
    auto* action = new QWidget;
    action->setFixedSize(40, 40);
    AppModuleBar bar(QStringLiteral("Veyla"), QString(), {action}, [&] { ++backs; }, window.get(), AppModuleBarExit::back);
    bar.resize(600, bar.height());
    // Shown and given a round of events, because the layout sets the positions read below only
    // then.
    bar.show();
    QCoreApplication::processEvents();
    auto* back = bar.findChild<QWidget*>(QStringLiteral("appModuleBarBack"));
    ASSERT_TRUE(back);
    // closeButton() gives whichever exit the bar has, so callers need not know which kind it is.
    EXPECT_EQ(bar.closeButton(), back);
    EXPECT_EQ(bar.findChild<QWidget*>(QStringLiteral("appModuleBarClose")), nullptr);
    EXPECT_LT(back->mapTo(&bar, QPoint()).x(), bar.width() / 4);
    EXPECT_GT(action->mapTo(&bar, QPoint()).x(), bar.width() * 3 / 4);
    const QRect title = bar.titleLabel()->geometry();
    // The middle of the whole 600 px bar, about 300, and not the middle of the room left between
    // arrow and action.
    EXPECT_NEAR(title.center().x(), bar.width() / 2, 2);
    static_cast<KitPressable*>(back)->activate();
    EXPECT_EQ(backs, 1);
}

TEST_F(LayoutPiecesTest, AClosedColumnTakesNoWidthAndKeepsItsChildLaidOutAtFullWidth) {
    auto* child = new QLabel(QStringLiteral("Spazi"));
    auto* column = new CollapsibleSideColumn(true, 341, child, window.get());
    column->resize(column->width(), 400);
    column->show();
    EXPECT_EQ(column->width(), 341);
    column->setOpen(false);  // motion is off: at once
    EXPECT_EQ(column->width(), 0);
    EXPECT_FALSE(child->isVisible());
    column->setOpen(true);
    EXPECT_EQ(column->width(), 341);
    // The child has the full 341 again and was not left at the width of the closed column.
    EXPECT_EQ(child->width(), 341);
}

TEST_F(LayoutPiecesTest, ACancelledDividerDragDoesNotCallItsEndAction) {
    double moved = 0;
    int ends = 0;
    auto* divider = new ResizableDivider([&](double dx) { moved += dx; }, [&] { ++ends; }, 2, window.get());
    divider->setGeometry(100, 0, 8, 300);
    divider->show();
    QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(4, 10));
    QTest::mouseMove(divider, QPoint(24, 10));
    EXPECT_TRUE(divider->isDragging());
    // The release that follows finds no drag to end, so the end action stays uncalled; the 20 px
    // already reported (24 - 4) are not taken back.
    divider->cancelDrag();
    QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(24, 10));
    EXPECT_EQ(ends, 0);
    EXPECT_DOUBLE_EQ(moved, 20);
    QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(4, 10));
    QTest::mouseMove(divider, QPoint(-6, 10));
    QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(-6, 10));
    EXPECT_EQ(ends, 1);
    // The second drag goes from 4 to -6, so it adds -10 to the 20 of the first. It ends with a
    // normal release and calls the end action once.
    EXPECT_DOUBLE_EQ(moved, 10);
}

TEST_F(LayoutPiecesTest, TopBarInsetIsZeroOutsideAndTheNearestInside) {
    auto* inner = new QLabel(QStringLiteral("pagina"));
    TopBarInset inset(64, inner, window.get());
    EXPECT_DOUBLE_EQ(TopBarInset::of(inner), 64);
    // The window is the parent of the inset and not inside it, so it sees none.
    EXPECT_DOUBLE_EQ(TopBarInset::of(window.get()), 0);
    int changes = 0;
    QObject::connect(&inset, &TopBarInset::insetHeightChanged, &inset, [&](double) { ++changes; });
    // Setting the 64 it already has must send no signal; only the step to 80 counts.
    inset.setInsetHeight(64);
    inset.setInsetHeight(80);
    EXPECT_EQ(changes, 1) << "dependants hear of a change only";
}

TEST_F(LayoutPiecesTest, TheHeaderTogglesFromItsCaptionButNotFromItsTrailingView) {
    int toggles = 0;
    auto* trailing = new QLabel(QStringLiteral("+"));
    CollapsibleHeader header(QStringLiteral("SPAZI"), true, [&] { ++toggles; }, trailing, window.get());
    header.resize(300, 30);
    header.show();
    QTest::mouseClick(header.toggleArea(), Qt::LeftButton);
    // A plain label ignores the click, and Qt then passes it on to the parents, so the header must
    // not toggle on clicks that reach it this way.
    QTest::mouseClick(trailing, Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
}

// A screen reader reads the header's toggle by its caption, expanded while
// its part shows.
TEST_F(LayoutPiecesTest, TheHeadersToggleIsNamedByItsCaptionAndSaysWhetherItsPartShows) {
    CollapsibleHeader header(QStringLiteral("CLIENTI ASSEGNATI"), true, [] {}, nullptr, window.get());
    QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(header.toggleArea());
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->role(), QAccessible::Button);
    EXPECT_EQ(toggle->text(QAccessible::Name), QStringLiteral("CLIENTI ASSEGNATI"));
    EXPECT_TRUE(toggle->state().expandable);
    EXPECT_TRUE(toggle->state().expanded);
    // Set from code and not by a press. The interface fetched earlier must report the new state,
    // so it has to read the state live.
    header.setExpanded(false);
    EXPECT_FALSE(toggle->state().expanded);
    EXPECT_TRUE(toggle->state().collapsed);
}

}  // namespace
