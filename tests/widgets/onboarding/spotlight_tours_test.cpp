// The spotlights and the owner's activation tour: where the in-screen card
// and the onboarding bubble go, which views they cut out and when a target
// counts as outside; the buttons each step shows; the tour store's rules
// and its flags across a restart; the view-key registry; the trainer chips.

#include "widgets/onboarding/in_screen_spotlight.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/pro/trainer_multi_select.h"
#include "widgets/view_keys.h"

#include "core/prefs.h"
#include "core/provider_container.h"
#include "providers/session_providers.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/overlay_fixture.h"

#include "config/client_colors.h"
#include "widgets/layout.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

using Rect = std::optional<QRectF>;

// Pins the width and left rule with numbers: the card takes the area's width less 16 on either
// side, up to 348. So 300 gives 300 − 32 = 268 at left 16, and 1200 gives 348 at (1200 − 348) / 2
// = 426.
TEST(InScreenSpotlightPlacement, CardWidthLeftAndTop) {
    EXPECT_DOUBLE_EQ(InScreenSpotlight::cardWidth(300), 268);
    EXPECT_DOUBLE_EQ(InScreenSpotlight::cardLeft(300, 268), 16);
    EXPECT_DOUBLE_EQ(InScreenSpotlight::cardWidth(1200), 348);
    EXPECT_DOUBLE_EQ(InScreenSpotlight::cardLeft(1200, 348), 426);
    // A negative width counts as 0 before the two margins come off: the result is −32, not −37.
    EXPECT_DOUBLE_EQ(InScreenSpotlight::cardWidth(-5), -32 + 0);
    struct Case {
        // No value stands for a step without a target, a different case from a target with an
        // empty rectangle.
        Rect target;
        double h;
        // The expected top of the card. Above a target it is the target's top less 200: 500 gives
        // 300, 700 gives 500, and 150 would give −50, so the floor of 16 takes over.
        double top;
    } cases[] = {
        {std::nullopt, 800, 320},                    // no target: 40 % of the height
        {QRectF(0, 100, 50, 100), 800, 214},         // room below: 14 under it
        {QRectF(0, 500, 50, 100), 800, 300},         // exactly 200 below: above it
        {QRectF(0, 150, 50, 450), 800, 16},          // above, clamped at 16
        {QRectF(0, 20, 50, 40), 800, 74},
        {QRectF(0, 700, 50, 20), 800, 500},          // above it
        {std::nullopt, 200, 16},                     // below 236 high: at 16
    };
    // At a height of 200 the 40 % rule alone would give 80; the expected 16 shows that a short
    // area overrides it. The height is printed on failure because the cases have no name.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(InScreenSpotlight::cardTop(c.target, c.h), c.top) << c.h;
}

// Tests the two-dimensional placement: each case names the one side the card must take, then
// checks the 14 px gap on that side, the overlap with the target along the other axis, and the
// arrow. Below is preferred when there is room, then above, and the sides serve targets too tall
// for either.
TEST(InScreenSpotlightPlacement, TheCardSitsBesideItsTargetInsideTheAreaWithTheArrowTowardsIt) {
    const QSizeF area(1000, 700);
    // With a height of 190 plus the 14 gap and the 16 margin, a side needs 220 free to take the
    // card. The tall column at the left ends at 660 and starts at 40, leaving 40 at both ends, so
    // the card goes to its right at 316 + 14 = 330.
    const QSizeF card(348, 190);
    enum class Side { below, above, right, left };
    struct Case {
        const char* name;
        QRectF target;
        Side side;
    } cases[] = {
        {"a card at the top right: below it", QRectF(700, 120, 280, 180), Side::below},
        {"a tile at the left: below it, not in the middle", QRectF(20, 60, 160, 90), Side::below},
        {"a bar at the foot: above it", QRectF(0, 640, 1000, 60), Side::above},
        {"a button in the bottom right corner: above it", QRectF(930, 620, 50, 50), Side::above},
        {"a tall column on the left: to its right", QRectF(16, 40, 300, 620), Side::right},
        {"a tall column on the right: to its left", QRectF(640, 20, 340, 660), Side::left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InScreenSpotlight::CardPlace place = InScreenSpotlight::cardPlace(c.target, card, area);
        const QRectF r = place.card;
        EXPECT_EQ(r.size(), card);
        // The allowed area runs from 16 to 984 across and from 16 to 684 down. QRectF::contains
        // accepts shared edges, so a card pushed right up to the margin still passes.
        EXPECT_TRUE(QRectF(QPointF(16, 16), area - QSizeF(32, 32)).contains(r))
            << r.left() << "," << r.top() << " " << r.width() << "×" << r.height();
        // QRectF::intersects needs a real overlap, so this would also hold for a card touching its
        // target; the 14 px gap is checked by the switch below.
        EXPECT_FALSE(r.intersects(c.target)) << "the card leaves its target in sight";
        switch (c.side) {
        case Side::below: EXPECT_DOUBLE_EQ(r.top(), c.target.bottom() + 14); break;
        case Side::above: EXPECT_DOUBLE_EQ(r.bottom(), c.target.top() - 14); break;
        case Side::right: EXPECT_DOUBLE_EQ(r.left(), c.target.right() + 14); break;
        case Side::left: EXPECT_DOUBLE_EQ(r.right(), c.target.left() - 14); break;
        }
        // Beside it: the card shares the target's span across the gap.
        if (c.side == Side::below || c.side == Side::above)
            EXPECT_TRUE(r.left() < c.target.right() && r.right() > c.target.left());
        else
            EXPECT_TRUE(r.top() < c.target.bottom() && r.bottom() > c.target.top());
        // The arrow leaves the card and its tip reaches the target's hole (grown by 6).
        ASSERT_EQ(place.arrow.size(), 3);
        // The arrow is a triangle whose middle point is the tip; points 0 and 2 are its base. Code
        // that builds the polygon must keep this order, since the test reads the tip by index.
        const QPointF tip = place.arrow[1];
        EXPECT_FALSE(r.contains(tip));
        EXPECT_TRUE(c.target.adjusted(-InScreenSpotlight::kHoleGrow, -InScreenSpotlight::kHoleGrow, InScreenSpotlight::kHoleGrow,
                                      InScreenSpotlight::kHoleGrow)
                        .contains(tip))
            << tip.x() << "," << tip.y();
    }
    // Without a target: centred, no arrow; a target the card must cover: no arrow over it.
    const InScreenSpotlight::CardPlace none = InScreenSpotlight::cardPlace(std::nullopt, card, area);
    // Without a target the card is centred across: (1000 − 348) / 2 = 326.
    EXPECT_DOUBLE_EQ(none.card.left(), (1000 - 348) / 2.0);
    EXPECT_TRUE(none.arrow.isEmpty());
    // A target filling the whole area leaves no side free. The card has to lie over it, and an
    // arrow would then point at something under the card itself.
    EXPECT_TRUE(InScreenSpotlight::cardPlace(QRectF(0, 0, 1000, 700), card, area).arrow.isEmpty());
}

// The edges are inclusive here: a target that merely touches the area still gets its hole, and one
// pixel further it has none. At x = −21 with width 20 the right edge is at −1, so it is outside;
// at 801 the left edge is past 800.
TEST(InScreenSpotlightPlacement, ATargetOutsideTheAreaHasNoHole) {
    struct Case {
        QRectF r;
        // Whether clipToArea must return a value; the clipped rectangle itself is not compared.
        bool inside;
    } cases[] = {
        {QRectF(10, -40, 20, 40), true},    // bottom exactly on the top edge: inside
        {QRectF(10, -41, 20, 40), false},
        {QRectF(10, 600, 20, 40), true},    // top on the bottom edge
        {QRectF(10, 601, 20, 40), false},
        {QRectF(-21, 10, 20, 40), false},
        {QRectF(801, 10, 20, 40), false},
    };
    for (const Case& c : cases) EXPECT_EQ(InScreenSpotlight::clipToArea(c.r, 800, 600).has_value(), c.inside) << c.r.y();
}

// The bubble has its own placement rules, close to the card's but not equal: a gap of 16 instead
// of 14, 240 instead of 200 above the target, and a touching edge that counts as outside. Don't
// merge the two without checking these numbers.
TEST(OnboardingBubblePlacement, WidthLeftAboveOrBelowAndTheTouchingEdge) {
    EXPECT_DOUBLE_EQ(OnboardingSpotlight::bubbleWidth(300), 268);
    EXPECT_DOUBLE_EQ(OnboardingSpotlight::bubbleLeft(300, 268), 16);
    EXPECT_DOUBLE_EQ(OnboardingSpotlight::bubbleWidth(1200), 348);
    EXPECT_DOUBLE_EQ(OnboardingSpotlight::bubbleLeft(1200, 348), 426);
    // Room below of exactly 260 (after the bottom inset): above.
    EXPECT_FALSE(OnboardingSpotlight::placesBelow(QRectF(0, 400, 10, 100), 800, 40));
    // The room is 800 − 40 − 499 = 261, one more than the limit. In the case above, the target
    // ends at 500, the room is exactly 260 and the bubble goes above.
    EXPECT_TRUE(OnboardingSpotlight::placesBelow(QRectF(0, 399, 10, 100), 800, 40));
    // Below: the target ends at 150 and the gap adds 16, so the top is 166.
    EXPECT_DOUBLE_EQ(OnboardingSpotlight::bubbleTop(QRectF(0, 100, 10, 50), 800, 0, 0), 166);
    // Above: only 50 are left under the target, so the top is 700 − 240 = 460.
    EXPECT_DOUBLE_EQ(OnboardingSpotlight::bubbleTop(QRectF(0, 700, 10, 50), 800, 0, 0), 460);
    // The target ends at 750, so the bubble goes above, where 100 − 240 = −140 would leave the
    // area; the inset of 30 plus 12 gives 42.
    EXPECT_DOUBLE_EQ(OnboardingSpotlight::bubbleTop(QRectF(0, 100, 10, 650), 800, 30, 0), 42) << "never above the inset + 12";
    EXPECT_FALSE(OnboardingSpotlight::insideArea(QRectF(0, -50, 10, 50), 800, 600)) << "touching from above is outside";
    // One pixel lower the bottom edge is at 1, which is enough to count as inside.
    EXPECT_TRUE(OnboardingSpotlight::insideArea(QRectF(0, -49, 10, 50), 800, 600));
    EXPECT_FALSE(OnboardingSpotlight::insideArea(QRectF(800, 10, 10, 50), 800, 600));
}

// A key goes through two separate stages: it is declared as a name within a group, and it is found
// as a widget once something visible carries it. The test takes one widget through unshown, shown,
// hidden, shown again and deleted.
TEST(ViewKeyRegistry, KeysAreDeclaredOnceAndFoundOnlyWhileMounted) {
    for (const QString& k : {view_keys::homePanelWeek, view_keys::homePanelDiet, view_keys::homePanelGym,
                             view_keys::homePanelVeyla, view_keys::homeTourStreak})
        EXPECT_TRUE(ViewKeys::isDeclared(k)) << k.toStdString();
    // A console adds its own without touching the tour code.
    ViewKeys::declare(QStringLiteral("owner-crm-pipeline"), QStringLiteral("owner-crm"));
    // The same declaration is made twice on purpose: repeated set-up code must not list the key
    // twice, as the next line checks.
    ViewKeys::declare(QStringLiteral("owner-crm-pipeline"), QStringLiteral("owner-crm"));
    EXPECT_EQ(ViewKeys::declared(QStringLiteral("owner-crm")), QStringList{QStringLiteral("owner-crm-pipeline")});

    auto window = std::make_unique<QWidget>();
    auto* view = new QWidget(window.get());
    // Tagging alone doesn't make a widget findable: its window must be on screen too, so that a
    // tour never points at something the user can't see.
    ViewKeys::tag(view, QStringLiteral("owner-crm-pipeline"));
    EXPECT_FALSE(ViewKeys::find(QStringLiteral("owner-crm-pipeline"))) << "window not shown";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    EXPECT_EQ(ViewKeys::find(QStringLiteral("owner-crm-pipeline")), view);
    view->hide();
    // Hiding takes the widget out of the search without removing its tag; it doesn't have to be
    // tagged again after show().
    EXPECT_FALSE(ViewKeys::find(QStringLiteral("owner-crm-pipeline")));
    view->show();
    // This widget is never tagged: its object name alone has to match the key.
    auto* named = new QWidget(window.get());
    named->setObjectName(view_keys::homePanelDiet);
    named->show();
    EXPECT_EQ(ViewKeys::find(view_keys::homePanelDiet), named) << "an object name is a key too";
    delete view;
    // After the delete the lookup must give null. Keeping the dead pointer would make the next
    // find hand out freed memory.
    EXPECT_FALSE(ViewKeys::find(QStringLiteral("owner-crm-pipeline")));
}

// A group marked with several keys that places its children by hand (the
// home's photo and metrics tiles): each key finds its own child, not the
// whole group (two tour steps lit the same block).
TEST(ViewKeyRegistry, AGroupPlacedByHandGivesEachKeyItsOwnChild) {
    // The group carries both keys in a property while its children carry them as object names, so
    // each key matches two widgets. The lookup must prefer the child.
    auto window = std::make_unique<QWidget>();
    window->resize(400, 300);
    auto* group = new QWidget(window.get());
    group->setGeometry(10, 10, 380, 200);
    // The metrics key is listed before the photo key although the photo sits first on the left, so
    // matching by position in this list would swap the two tiles.
    group->setProperty("homeTourKeys", QStringList{view_keys::homeTourMetrics, view_keys::homeTourPhoto});
    auto* photo = new QWidget(group);
    photo->setObjectName(view_keys::homeTourPhoto);
    photo->setGeometry(0, 0, 180, 200);
    auto* metrics = new QWidget(group);
    metrics->setObjectName(view_keys::homeTourMetrics);
    // Placed at 200, clear of the photo that ends at 180. A hole cut round the whole group would
    // be 380 wide and light both tiles.
    metrics->setGeometry(200, 0, 180, 200);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    EXPECT_EQ(ViewKeys::find(view_keys::homeTourMetrics), metrics);
    EXPECT_EQ(ViewKeys::find(view_keys::homeTourPhoto), photo);
    window.reset();
}

// Common ground for the tests that put widgets in a real window under an in-screen spotlight. The
// window, the hand-driven clock and the settle and click helpers come from the base class.
class SpotlightTest : public testsupport::OverlayWindowTest {
protected:
    // Makes a visible, tagged button in the window. Its dynamic type is always QPushButton, which
    // a test below relies on when it casts the result back to connect to clicked.
    QWidget* target(const QString& key, QRect geometry) {
        auto* w = new QPushButton(QStringLiteral("target"), window.get());
        w->setGeometry(geometry);
        w->show();
        ViewKeys::tag(w, key);
        return w;
    }
    // Lays the spotlight over the whole window and raises it above the targets made so far. Its
    // coordinates are then the window's own, so a button's geometry can be compared directly with
    // targetRect. The window is its parent and deletes it.
    InScreenSpotlight* overlay(InScreenSpotlightArgs args) {
        auto* s = new InScreenSpotlight(std::move(args), window.get());
        s->setGeometry(window->rect());
        s->show();
        s->raise();
        settle();
        return s;
    }
};

// Follows one target through three places: with room below, near the foot, and outside the window.
// The window is 600 high, which the last card position, 40 % of it, confirms as 240.
TEST_F(SpotlightTest, TheHolesFollowTheTargetsAndTheCardSitsBelowOrAbove) {
    QWidget* main = target(QStringLiteral("t-main"), QRect(40, 60, 200, 80));
    target(QStringLiteral("t-extra"), QRect(400, 300, 100, 40));
    InScreenSpotlightArgs a;
    a.targetKey = QStringLiteral("t-main");
    // No widget carries the second key. It must be skipped, not leave an empty hole in the list.
    a.extraTargetKeys = {QStringLiteral("t-extra"), QStringLiteral("t-missing")};
    a.totalSteps = 3;
    a.title = QStringLiteral("Titolo");
    InScreenSpotlight* s = overlay(a);
    // Measures at once, so the checks don't depend on a frame having run.
    s->track();
    ASSERT_TRUE(s->targetRect());
    EXPECT_EQ(*s->targetRect(), QRectF(40, 60, 200, 80));
    EXPECT_EQ(s->extraRects(), (QList<QRectF>{QRectF(400, 300, 100, 40)})) << "a missing extra is left out";
    EXPECT_EQ(s->cardBox().top(), 60 + 80 + 14);
    // The target's middle is at 140, so a centred 348 px card would start at 140 − 174 = −34; the
    // margin holds it at 16.
    EXPECT_EQ(s->cardBox().left(), 16) << "under the target, as near its middle as the window allows";
    EXPECT_EQ(s->card()->findChild<QLabel*>(QStringLiteral("spotlightProgress"))->text(), QStringLiteral("Passo 1 di 3"));
    // The target moves: the next frame follows it; the card goes above when there is no room below.
    main->move(40, 450);
    // The clock is advanced by hand: one frame's length runs the spotlight's own tracking. No call
    // to track() is made here, so this also tests that the spotlight follows its target by itself.
    clock.advance(InScreenSpotlight::kFrameMs);
    EXPECT_EQ(*s->targetRect(), QRectF(40, 450, 200, 80));
    // QRect::bottom() is top + height − 1, the last row inside, so 1 is added to get the edge. The
    // target now ends at 530, leaving 70 below, too little for the card.
    EXPECT_EQ(s->cardBox().bottom() + 1, 450 - 14) << "its foot 14 above the target";
    // Wholly outside: no hole, the card at 40 % of the height.
    main->move(40, 700);
    clock.advance(InScreenSpotlight::kFrameMs);
    EXPECT_FALSE(s->targetRect());
    EXPECT_EQ(s->cardBox().top(), 240);
}

// Tests keepClearKeys: a view listed there isn't lit, but the card may not cover it. The tile ends
// at 380 and the bar starts at 540, so 160 stay free below instead of the 220 down to the window's
// foot.
TEST_F(SpotlightTest, TheCardKeepsClearOfTheBottomBarAndGoesBesideItsTargetAbove) {
    // A narrow window's bottom bar along the foot, a card over it.
    const QRect bar(0, 540, 800, 60);
    target(QStringLiteral("t-bar"), bar);
    const QRect tile(40, 280, 300, 100);
    target(QStringLiteral("t-tile"), tile);
    InScreenSpotlightArgs a;
    a.targetKey = QStringLiteral("t-tile");
    a.keepClearKeys = {QStringLiteral("t-bar")};
    a.totalSteps = 2;
    a.title = QStringLiteral("Il tuo allenamento di oggi");
    a.body = QStringLiteral("Tocca Inizia e parte la sessione guidata.");
    InScreenSpotlight* s = overlay(a);
    s->track();
    ASSERT_TRUE(s->targetRect());
    // Real texts are set above because the card's height depends on its content, and with it the
    // side where it fits.
    const QRect card = s->cardBox();
    EXPECT_FALSE(card.intersects(bar)) << card.top() << "–" << card.bottom();
    EXPECT_FALSE(card.intersects(tile));
    // The tile's top is 280, so the card's edge lies at 266. QRect's inclusive bottom makes the +
    // 1 necessary.
    EXPECT_EQ(card.bottom() + 1, tile.top() - 14) << "above the tile, the bar left free";
    EXPECT_TRUE(card.left() < tile.right() && card.right() > tile.left());
    ASSERT_EQ(s->arrow().size(), 3);
    // The tip is the middle point of the arrow; a y past the card's foot means that it leaves the
    // card on the tile's side.
    EXPECT_GT(s->arrow()[1].y(), card.bottom()) << "the arrow points down at the tile";
}

// Covers the button's label and state across args changes, then its clicks, then a click that
// falls through the overlay.
TEST_F(SpotlightTest, TheNextButtonAcrossStepsAndWaitingAndThePageStaysTouchable) {
    // Put far from the card, which hangs under the step at the top left, so that the later click
    // lands on the dimmed layer and not on the card.
    auto* under = target(QStringLiteral("t-under"), QRect(500, 500, 120, 40));
    int pressedUnder = 0;
    // The cast is sound because target() creates a QPushButton, even though it returns a plain
    // QWidget pointer.
    QObject::connect(static_cast<QPushButton*>(under), &QPushButton::clicked, window.get(), [&] { ++pressedUnder; });
    target(QStringLiteral("t-step"), QRect(40, 40, 100, 40));
    int next = 0, skip = 0;
    InScreenSpotlightArgs a;
    a.targetKey = QStringLiteral("t-step");
    a.totalSteps = 2;
    a.onNext = [&] { ++next; };
    a.onSkip = [&] { ++skip; };
    InScreenSpotlight* s = overlay(a);
    struct Case {
        int index;
        bool canAdvance;
        // Shown in place of the usual label while the step can't advance. Once it can, this text
        // is ignored: the last case has one and still expects "Avanti".
        std::optional<QString> waiting;
        // With no waiting text the label depends on the position: "Fine" at index 1 of 2 steps,
        // "Avanti" before it. The last step keeps "Fine" even while it is disabled.
        QString label;
    } cases[] = {
        {0, true, std::nullopt, QStringLiteral("Avanti")},
        {1, true, std::nullopt, QStringLiteral("Fine")},
        {0, false, QStringLiteral("Scegli prima"), QStringLiteral("Scegli prima")},
        {1, false, std::nullopt, QStringLiteral("Fine")},
        {0, true, QStringLiteral("Tocca Continua"), QStringLiteral("Avanti")},
    };
    for (const Case& c : cases) {
        // Starts from the current args so that the callbacks, the target key and the step count
        // survive; setArgs replaces the whole set.
        InScreenSpotlightArgs step = s->args();
        step.stepIndex = c.index;
        step.canAdvance = c.canAdvance;
        step.waitingLabel = c.waiting;
        s->setArgs(step);
        EXPECT_EQ(s->nextButton()->label(), c.label) << c.index << c.canAdvance;
        EXPECT_EQ(s->nextButton()->isActive(), c.canAdvance);
    }
    // The loop leaves index 0 with canAdvance true, so it is switched off explicitly to test a
    // click on an inactive button.
    InScreenSpotlightArgs last = s->args();
    last.canAdvance = false;
    s->setArgs(last);
    clickOn(s->nextButton());
    EXPECT_EQ(next, 0) << "disabled";
    last.canAdvance = true;
    s->setArgs(last);
    clickOn(s->nextButton());
    clickOn(s->skipButton());
    // Exactly one call: the click on the inactive button wasn't kept and replayed when the button
    // came alive.
    EXPECT_EQ(next, 1);
    EXPECT_EQ(skip, 1);
    // The dimmed layer lets the click through to the page.
    clickOn(under);
    // A spotlight that took the mouse would leave this at 0, and steps that ask the user to press
    // something on the page could never be completed.
    EXPECT_EQ(pressedUnder, 1);
}

// The tour's end hands the keyboard back to what had it before, straight:
// the card's button is not hidden with the focus on it (Qt would pass the
// focus along the window's Tab chain first, to a control made after the
// card further down a scrolled page, and the page would scroll there).
TEST_F(SpotlightTest, TheToursEndGivesTheFocusBackWithoutPassingItDownThePage) {
    auto* area = new QScrollArea(window.get());
    area->setGeometry(window->rect());
    // Made without a parent: setWidget hands it to the scroll area, which then owns it.
    auto* column = new QWidget;
    auto* lines = new QVBoxLayout(column);
    // Thirty rows make the column taller than the window, so that the page can scroll at all.
    for (int i = 0; i < 30; ++i) lines->addWidget(new QPushButton(QStringLiteral("riga %1").arg(i)));
    area->setWidget(column);
    area->setWidgetResizable(true);
    area->show();
    auto* first = column->findChildren<QPushButton*>().value(0);
    ASSERT_NE(first, nullptr);
    ViewKeys::tag(first, QStringLiteral("t-first"));
    settle();
    // This is the focus the spotlight has to remember when it takes the keyboard and give back
    // when it hides.
    first->setFocus();
    InScreenSpotlightArgs a;
    a.targetKey = QStringLiteral("t-first");
    a.totalSteps = 1;
    InScreenSpotlight* s = overlay(a);
    s->takeKeyboard();
    // The focus may arrive only after events are handled, so the test waits for it. Going on
    // without it would make the end of the test pass for the wrong reason.
    ASSERT_TRUE(testsupport::waitUntil([&] { return s->hasKeyboard(); }));
    // A control made after the card, at the foot of the page: next in the window's Tab chain.
    auto* late = new QPushButton(QStringLiteral("in fondo"));
    // The layout gives the button its parent. The order matters: added before the card, it would
    // come earlier in the Tab chain and would not be the control that Qt passes the focus to.
    lines->addWidget(late);
    settle();
    // Guards the scroll check below: on a page that fits, the position would stay 0 whatever the
    // focus did.
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
    const int scrolled = area->verticalScrollBar()->value();
    int lateFocused = 0;
    // Counts arrivals of focus, since the final focus widget alone wouldn't show a short stop on
    // the way.
    struct FocusCount : QObject {
        int* n;
        explicit FocusCount(int* n) : n(n) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::FocusIn) ++*n;
            // False lets the event go on to the button: the filter observes and changes nothing.
            return false;
        }
    } watch(&lateFocused);
    late->installEventFilter(&watch);
    s->hide();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), first);
    // The scroll area brings a focused child into view, so even a passing visit to this button
    // could move the page.
    EXPECT_EQ(lateFocused, 0) << "the focus went down the page on its way back";
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled) << "the page scrolled";
    // The button belongs to the page and outlives the local filter, so the filter is taken off
    // before it goes.
    late->removeEventFilter(&watch);
}

// --- the owner's activation tour ------------------------------------------------------------

class OwnerTourTest : public testsupport::OverlayWindowTest {
protected:
    // The base set-up comes first; the fresh directory then keeps flags from another test out of
    // this one.
    void SetUp() override {
        OverlayWindowTest::SetUp();
        prefsPath = testsupport::freshDir(QStringLiteral("owner-tour")) + QStringLiteral("/prefs.ini");
        restart();
    }
    // The order matters. The spotlight is a child of the window and dies with it, and it was built
    // on the container, so the window goes first and the container after. The pointer is cleared
    // because nothing may delete it a second time.
    void TearDown() override {
        spotlight = nullptr;
        window.reset();
        container.reset();
        OverlayWindowTest::TearDown();
    }
    // A new run of the program over the same preferences file.
    void restart() {
        // Deleting null does nothing, so the first call from SetUp is fine. The spotlight goes
        // before its container here too, but the window stays.
        delete spotlight;
        spotlight = nullptr;
        container.reset();
        // A new Prefs object has to read the file again: what was held in memory is lost, and what
        // was stored comes back.
        prefs = std::make_shared<core::Prefs>(prefsPath);
        // The container takes the test's preferences in place of the program's and runs on the
        // test clock.
        container = std::make_unique<core::ProviderContainer>(
            std::initializer_list<core::Override>{core::override(prefsProvider, prefs)}, &clock);
    }
    // Fetched anew on each call, because restart() replaces the container; a reference kept across
    // it would dangle.
    OnboardingTourController& tour() { return container->notifier(onboardingTourProvider); }
    // Returns the state by value: a snapshot to be read again after each change.
    TourState state() { return container->read(onboardingTourProvider); }
    // Waits until the stored flags are read. Tests that call this late see the state before
    // hydration.
    void hydrate() { testsupport::run(tour().hydration()); }
    // The order is the checklist's, and the tests lean on it: the first open step and the step
    // before the current one are both found by position here.
    const QStringList all{QStringLiteral("gym_identity"), QStringLiteral("plans"), QStringLiteral("fiscal"),
                          QStringLiteral("import_clients"), QStringLiteral("staff")};

    QString prefsPath;
    std::shared_ptr<core::Prefs> prefs;
    std::unique_ptr<core::ProviderContainer> container;
    // Not owned: the window deletes it as its child. Set to null whenever the widget goes by
    // another path.
    OnboardingSpotlight* spotlight = nullptr;
};

// One long walk through the controller's rules. The second argument of syncSteps is the set of
// steps already done; the walk is what was open at the start: plans, fiscal, import_clients,
// staff.
TEST_F(OwnerTourTest, TheStepsAdvanceAndTheFlagsSurviveARestart) {
    hydrate();
    tour().syncSteps(all, {QStringLiteral("gym_identity")});
    EXPECT_TRUE(state().shouldAutoStart());
    EXPECT_FALSE(state().stepId) << "not welcomed yet";
    // The number in the text is what is still open: five steps less the one done gives 4.
    EXPECT_EQ(onboardingWelcomeText(state()),
              QStringLiteral("Ti guido in 4 passi per attivare la palestra. Ogni passo si apre direttamente dove serve — "
                             "niente cose da imparare a memoria."));
    testsupport::run(tour().start());
    EXPECT_EQ(state().stepId, QStringLiteral("plans"));
    // The tour counts the four steps its welcome announced, not the whole checklist.
    EXPECT_EQ(state().currentNumber(), 1);
    EXPECT_EQ(state().totalNumber(), 4);
    EXPECT_EQ(prefs->getBool(OnboardingTourController::kWelcomedKey), true);
    // Another step becomes done: the shown one stays.
    tour().syncSteps(all, {QStringLiteral("gym_identity"), QStringLiteral("fiscal")});
    EXPECT_EQ(state().stepId, QStringLiteral("plans"));
    // fiscal was done while plans was on show, so there is nothing to announce: the note is for
    // the shown step.
    EXPECT_FALSE(state().justCompletedId);
    // The shown one is done: the first open step in checklist order, and the done one announced.
    tour().syncSteps(all, {QStringLiteral("gym_identity"), QStringLiteral("fiscal"), QStringLiteral("plans")});
    EXPECT_EQ(state().stepId, QStringLiteral("import_clients"));
    EXPECT_EQ(state().justCompletedId, QStringLiteral("plans"));
    // import_clients is third in the walk after plans and fiscal. Counting open steps alone would
    // give 1 of 2 and make the tour shrink under the user.
    EXPECT_EQ(state().currentNumber(), 3) << "the steps done on the way still count";
    EXPECT_EQ(state().totalNumber(), 4);
    testsupport::run(tour().back());
    EXPECT_EQ(state().stepId, QStringLiteral("fiscal")) << "back takes the previous id, done or not";
    EXPECT_FALSE(state().justCompletedId);
    EXPECT_EQ(state().currentNumber(), 2);
    testsupport::run(tour().back());
    testsupport::run(tour().back());
    // Two steps back from fiscal: first plans, then gym_identity, which wasn't in the walk when it
    // began.
    EXPECT_EQ(state().stepId, QStringLiteral("gym_identity")) << "back to a step done before the tour";
    EXPECT_EQ(state().currentNumber(), 1);
    EXPECT_EQ(state().totalNumber(), 5) << "it joins the walk";

    // A restart: the flags come back, the step is rebuilt from the checklist.
    restart();
    EXPECT_FALSE(state().welcomed) << "before hydration";
    // Syncing before hydration must not be lost, nor start anything by itself: the steps are kept
    // until the flags say whether the tour runs.
    tour().syncSteps(all, {QStringLiteral("gym_identity"), QStringLiteral("plans")});  // before the flags are read
    hydrate();
    EXPECT_TRUE(state().welcomed);
    // The position isn't taken from the file: with gym_identity and plans done, the first open
    // step is fiscal. Before the restart the tour stood at gym_identity.
    EXPECT_EQ(state().stepId, QStringLiteral("fiscal"));
    EXPECT_FALSE(state().shouldAutoStart());

    // Dismissed, then a restart: nothing shown, nothing offered, until "Continua tour" starts it again.
    testsupport::run(tour().dismiss());
    restart();
    hydrate();
    // Nothing is done here, so a running tour would show gym_identity; the stored dismissal alone
    // keeps the step empty.
    tour().syncSteps(all, {});
    EXPECT_TRUE(state().dismissed);
    EXPECT_FALSE(state().stepId);
    EXPECT_FALSE(state().shouldAutoStart());
    testsupport::run(tour().start());
    EXPECT_EQ(state().stepId, QStringLiteral("gym_identity"));
    // The flag is written back as false, so the next run doesn't find the old dismissal.
    EXPECT_EQ(prefs->getBool(OnboardingTourController::kDismissedKey), false);
}

// "Continua tour" resumes where the tour was, on the same walk: pressed
// while it runs it changes nothing, and after "Salta tour" it comes back at
// the step it showed ("Passo 2 di 4", not "Passo 1 di 3").
TEST_F(OwnerTourTest, ContinuaTourResumesAtTheStepItShowedOnTheSameWalk) {
    hydrate();
    tour().syncSteps(all, {QStringLiteral("gym_identity")});
    testsupport::run(tour().start());
    ASSERT_EQ(state().stepId, QStringLiteral("plans"));
    tour().syncSteps(all, {QStringLiteral("gym_identity"), QStringLiteral("plans")});
    ASSERT_EQ(state().stepId, QStringLiteral("fiscal"));
    ASSERT_EQ(state().currentNumber(), 2);
    ASSERT_EQ(state().totalNumber(), 4);
    // While it runs.
    testsupport::run(tour().start());
    // start() on a running tour must not rebuild the walk: fiscal would become 1 of 3, since plans
    // is already done.
    EXPECT_EQ(state().stepId, QStringLiteral("fiscal"));
    EXPECT_EQ(state().currentNumber(), 2);
    EXPECT_EQ(state().totalNumber(), 4);
    // Gone back to a later step, then closed and resumed: that step again.
    tour().syncSteps(all, {QStringLiteral("gym_identity"), QStringLiteral("plans"), QStringLiteral("fiscal")});
    ASSERT_EQ(state().stepId, QStringLiteral("import_clients"));
    testsupport::run(tour().dismiss());
    // Closing empties the shown step, yet the place is remembered for the next start().
    EXPECT_FALSE(state().stepId);
    testsupport::run(tour().start());
    EXPECT_EQ(state().stepId, QStringLiteral("import_clients"));
    EXPECT_EQ(state().currentNumber(), 3);
    EXPECT_EQ(state().totalNumber(), 4);
    // The step it showed was done meanwhile: the first open one, still on the walk.
    testsupport::run(tour().dismiss());
    // The sync arrives while the tour is closed, and it finishes the very step to be resumed;
    // start() then can't return to it.
    tour().syncSteps(all, {QStringLiteral("gym_identity"), QStringLiteral("plans"), QStringLiteral("fiscal"), QStringLiteral("import_clients")});
    testsupport::run(tour().start());
    EXPECT_EQ(state().stepId, QStringLiteral("staff"));
    // staff is the last open step, but its number counts the three finished before it on the walk.
    EXPECT_EQ(state().currentNumber(), 4);
    EXPECT_EQ(state().totalNumber(), 4);
}

// Two ways to have no step: a finished checklist, and a welcome that the user skips.
TEST_F(OwnerTourTest, SkippingTheWelcomeAndTheFinishedChecklist) {
    hydrate();
    tour().syncSteps(all, all);
    EXPECT_FALSE(state().shouldAutoStart()) << "all done: no sheet";
    // With nothing open the text leaves the count out, rather than promise a tour in 0 steps.
    EXPECT_EQ(onboardingWelcomeText(state()),
              QStringLiteral("Ti guido attraverso le sezioni della palestra. Ogni passo si apre direttamente dove serve."));
    testsupport::run(tour().start());
    // Starting still marks the welcome as seen, though there is no step to show.
    EXPECT_TRUE(state().welcomed);
    EXPECT_FALSE(state().stepId);
    testsupport::run(tour().back());
    // back() without a current step has to do nothing.
    EXPECT_FALSE(state().stepId);

    restart();
    hydrate();
    testsupport::run(tour().skipWelcome());
    EXPECT_EQ(prefs->getBool(OnboardingTourController::kWelcomedKey), true);
    // Skipping the welcome stores both flags. The dismissal is what keeps the tour closed in the
    // next run, when every step is open again.
    EXPECT_EQ(prefs->getBool(OnboardingTourController::kDismissedKey), true);
    restart();
    hydrate();
    tour().syncSteps(all, {});
    EXPECT_FALSE(state().stepId);
    EXPECT_FALSE(state().shouldAutoStart());
}

// Takes the bubble from no tour, through a step with the bubble below its view and one with it
// above, to the closed tour. The view positions are chosen for this: one near the top, one near
// the foot of the 600 px window.
TEST_F(OwnerTourTest, TheSpotlightPointsAtTheStepsViewWithItsBubbleAndArrow) {
    auto* identity = new QPushButton(QStringLiteral("Identità"), window.get());
    identity->setGeometry(60, 40, 300, 60);
    auto* imports = new QPushButton(QStringLiteral("Import"), window.get());
    imports->setGeometry(60, 480, 300, 60);
    ViewKeys::tag(identity, QStringLiteral("owner-test-identity"));
    ViewKeys::tag(imports, QStringLiteral("owner-test-import"));
    identity->show();
    imports->show();
    QStringList went, skipped;
    OnboardingSpotlightOptions o;
    // Two of the five steps have a view here; the sync further down jumps over those in between.
    o.targets = QHash<QString, QString>{{QStringLiteral("gym_identity"), QStringLiteral("owner-test-identity")},
                                        {QStringLiteral("import_clients"), QStringLiteral("owner-test-import")}};
    o.onGo = [&](const QString& id) { went << id; };
    o.onSkipStep = [&](const QString& id) { skipped << id; };
    spotlight = new OnboardingSpotlight(*container, o, window.get());
    spotlight->setGeometry(window->rect());
    spotlight->show();
    hydrate();
    settle();
    // The spotlight is mounted before the tour starts, so it must stay empty until the state gives
    // it a step.
    EXPECT_FALSE(spotlight->bubble()) << "not welcomed: nothing";

    tour().syncSteps(all, {});
    testsupport::run(tour().start());
    settle();
    // Measures now instead of at the next frame, after settle() has let the state change reach the
    // widget.
    spotlight->track();
    ASSERT_TRUE(spotlight->bubble());
    EXPECT_EQ(*spotlight->targetRect(), QRectF(60, 40, 300, 60));
    // The view ends at 100, leaving 500 below, well over the 260 needed.
    EXPECT_TRUE(spotlight->bubbleBelow());
    EXPECT_EQ(spotlight->cardBox().top(), 40 + 60 + 16);
    EXPECT_EQ(spotlight->arrowBox().bottom() + 1, spotlight->cardBox().top()) << "the arrow sits on the card, pointing up";
    // The arrow starts 24 in from the card's left edge.
    EXPECT_EQ(spotlight->arrowBox().left() - spotlight->cardBox().left(), 24);
    QWidget* b = spotlight->bubble();
    EXPECT_EQ(b->findChild<QLabel*>(QStringLiteral("onboardingStepTitle"))->text(), QStringLiteral("Nome e logo della palestra"));
    EXPECT_EQ(b->findChild<QLabel*>(QStringLiteral("onboardingStepCounter"))->text(), QStringLiteral("Passo 1 di 5"));
    EXPECT_FALSE(b->findChild<AppActionButton*>(QStringLiteral("onboardingBack"))) << "first step: no back";
    // No skip here even though onSkipStep is set; the import step below does offer it.
    EXPECT_FALSE(b->findChild<AppActionButton*>(QStringLiteral("onboardingSkipStep")));
    clickOn(b->findChild<AppActionButton*>(QStringLiteral("onboardingPrimary")));
    EXPECT_EQ(went, QStringList{QStringLiteral("gym_identity")});

    // The console finished the shown step and two more: the bubble moves to the import, above it, announcing the shown one.
    tour().syncSteps(all, {QStringLiteral("gym_identity"), QStringLiteral("plans"), QStringLiteral("fiscal")});
    settle();
    spotlight->track();
    // Asked for again: the bubble may have been rebuilt for the new step, and the old pointer
    // would then be stale.
    b = spotlight->bubble();
    ASSERT_TRUE(b);
    EXPECT_EQ(*spotlight->targetRect(), QRectF(60, 480, 300, 60));
    EXPECT_FALSE(spotlight->bubbleBelow());
    // The view ends at 540 with 60 left below, so the card goes above it at 480 − 240 = 240.
    EXPECT_EQ(spotlight->cardBox().top(), 480 - 240);
    EXPECT_EQ(spotlight->arrowBox().top(), spotlight->cardBox().bottom() + 1) << "pointing down under the card";
    // Compares the end of the text, so whatever the chip puts before the words doesn't matter.
    EXPECT_TRUE(b->findChild<QLabel*>(QStringLiteral("onboardingDoneChip"))->text().endsWith(QStringLiteral("Fatto · Nome e logo della palestra"))) << "the shown step was the one done";
    auto* skip = b->findChild<AppActionButton*>(QStringLiteral("onboardingSkipStep"));
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->label(), QStringLiteral("Salta"));
    EXPECT_EQ(b->findChild<AppActionButton*>(QStringLiteral("onboardingPrimary"))->label(), QStringLiteral("Vai"));
    EXPECT_TRUE(b->findChild<AppActionButton*>(QStringLiteral("onboardingBack")));
    // Four buttons on a 348 px card: every one of them whole inside it.
    for (AppActionButton* button : b->findChildren<AppActionButton*>()) {
        // Mapped through global coordinates because cardBox is in the spotlight's own and the
        // button sits deeper, inside the bubble.
        const QRect at(spotlight->mapFromGlobal(button->mapToGlobal(QPoint(0, 0))), button->size());
        EXPECT_TRUE(spotlight->cardBox().contains(at)) << button->label().toStdString() << " is cut by the card";
    }
    clickOn(skip);
    EXPECT_EQ(skipped, QStringList{QStringLiteral("import_clients")});
    // The page below stays usable through the dimmed area.
    int pressed = 0;
    QObject::connect(identity, &QPushButton::clicked, window.get(), [&] { ++pressed; });
    clickOn(identity);
    // The identity button lies at the top and the card starts at 240, so this click meets the
    // dimmed layer alone.
    EXPECT_EQ(pressed, 1);

    // "Salta tour" closes the tour and everything goes.
    clickOn(b->findChild<AppActionButton*>(QStringLiteral("onboardingDismiss")));
    // Closing goes through the controller, so events are handled first, then the view is measured,
    // then the result of that is handled too.
    settle();
    spotlight->track();
    settle();
    EXPECT_TRUE(state().dismissed);
    EXPECT_FALSE(spotlight->bubble());
    EXPECT_FALSE(spotlight->targetRect());
}

// A spotlight hidden with its page (a page opened over it) and shown again
// (back) shows its bubble again: never the dimmed page with no step; and
// while its bubble is out of sight it paints no veil.
TEST_F(OwnerTourTest, ShownAgainTheSpotlightBringsItsBubbleBack) {
    auto* identity = new QPushButton(QStringLiteral("Identità"), window.get());
    identity->setGeometry(60, 40, 300, 60);
    identity->show();
    ViewKeys::tag(identity, QStringLiteral("owner-test-again"));
    OnboardingSpotlightOptions o;
    // One key for the whole spotlight instead of a map by step: whichever step is current points
    // at this view.
    o.targetKey = QStringLiteral("owner-test-again");
    spotlight = new OnboardingSpotlight(*container, o, window.get());
    spotlight->setGeometry(window->rect());
    spotlight->show();
    hydrate();
    tour().syncSteps(all, {});
    testsupport::run(tour().start());
    settle();
    spotlight->track();
    ASSERT_TRUE(spotlight->bubble());
    ASSERT_TRUE(spotlight->bubble()->isVisible());
    const QPoint veiled(700, 500);  // far from the hole and the bubble
    // The veil counts as painted when the pixel differs from the window's plain background.
    const auto veilPainted = [&] {
        const QImage image = window->grab().toImage();
        // The grabbed image is in device pixels: at a ratio of 2 the point (700, 500) is read at
        // (1400, 1000).
        return image.pixelColor(veiled * image.devicePixelRatio()) != window->palette().color(QPalette::Window);
    };
    EXPECT_TRUE(veilPainted());
    spotlight->hide();
    settle();
    // Accepts both a bubble that was removed and one that is merely hidden.
    EXPECT_FALSE(spotlight->bubble() && spotlight->bubble()->isVisible());
    spotlight->show();
    settle();
    ASSERT_TRUE(spotlight->bubble());
    EXPECT_TRUE(spotlight->bubble()->isVisible()) << "the step shows again with its veil";
    EXPECT_TRUE(veilPainted());
    // The bubble hidden by itself: no veil without a step to read.
    spotlight->bubble()->hide();
    spotlight->update();
    settle();
    // The spotlight itself is still shown here, so the veil must depend on the bubble's visibility
    // and not just on the spotlight's own.
    EXPECT_FALSE(veilPainted());
}

// Three reasons for a different or an absent bubble: acknowledging, a view out of sight, and a
// step id that the client has no texts for.
TEST_F(OwnerTourTest, AcknowledgeOnlyUnknownStepsAndTargetsOutOfView) {
    auto* field = new QPushButton(QStringLiteral("Import"), window.get());
    field->setGeometry(60, 40, 300, 60);
    field->show();
    ViewKeys::tag(field, QStringLiteral("owner-test-settings"));
    OnboardingSpotlightOptions o;
    o.targetKey = QStringLiteral("owner-test-settings");
    // Turns the main button into an acknowledgement and takes the skip button away; without it the
    // import step showed "Vai" and "Salta".
    o.acknowledgeOnly = true;
    spotlight = new OnboardingSpotlight(*container, o, window.get());
    spotlight->setGeometry(window->rect());
    spotlight->show();
    hydrate();
    tour().syncSteps({QStringLiteral("import_clients"), QStringLiteral("brand_new_step")}, {});
    testsupport::run(tour().start());
    settle();
    spotlight->track();
    QWidget* b = spotlight->bubble();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->findChild<AppActionButton*>(QStringLiteral("onboardingPrimary"))->label(), QStringLiteral("Capito"));
    EXPECT_FALSE(b->findChild<AppActionButton*>(QStringLiteral("onboardingSkipStep"))) << "no skip when acknowledging";
    // The view scrolled out of the overlay: nothing at all.
    field->move(60, -60);
    // Moved to −60 with a height of 60, the view's bottom edge is exactly 0. Touching from above
    // counts as outside for this spotlight, so one frame later there is neither hole nor bubble.
    clock.advance(OnboardingSpotlight::kFrameMs);
    settle();
    EXPECT_FALSE(spotlight->targetRect());
    EXPECT_FALSE(spotlight->bubble());
    field->move(60, 40);
    clock.advance(OnboardingSpotlight::kFrameMs);
    settle();
    // The tour's state never changed meanwhile: the bubble depends on the view and comes back with
    // it.
    EXPECT_TRUE(spotlight->bubble());
    // A step the client does not know: nothing while it is current.
    tour().syncSteps({QStringLiteral("import_clients"), QStringLiteral("brand_new_step")}, {QStringLiteral("import_clients")});
    settle();
    spotlight->track();
    settle();
    // The controller keeps the unknown step as the current one; leaving it undrawn is the
    // spotlight's part.
    EXPECT_EQ(state().stepId, QStringLiteral("brand_new_step"));
    EXPECT_FALSE(spotlight->bubble());
}

// --- trainer chips ------------------------------------------------------------------------

TEST_F(SpotlightTest, TrainerChipsReportTapsAndShowTheSelection) {
    auto* empty = new TrainerMultiSelect({}, {}, [](const QString&) {}, window.get());
    EXPECT_TRUE(empty->chips().isEmpty());
    EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("trainerMultiSelectEmptyText"))->text(), TrainerMultiSelect::kEmptyText);

    QStringList taps;
    // Incomplete records on purpose: one without a name, two without an id. None may be dropped,
    // so four chips are expected.
    const QList<QJsonObject> trainers{QJsonObject{{"id", "t1"}, {"username", "marco.bianchi"}},
                                      QJsonObject{{"id", "t2"}},
                                      QJsonObject{{"username", "anon1"}},
                                      QJsonObject{{"username", "anon2"}}};
    // The empty string in the selection is what marks the two records without an id.
    auto* select = new TrainerMultiSelect(trainers, {QStringLiteral("t1"), QString()}, [&](const QString& id) { taps << id; },
                                          window.get());
    select->setGeometry(0, 0, 600, 200);
    select->show();
    settle();
    const QList<TrainerChip*> chips = select->chips();
    ASSERT_EQ(chips.size(), 4);
    EXPECT_EQ(chips[1]->name(), QStringLiteral("?"));
    EXPECT_EQ(chips[1]->findChild<QLabel*>(QStringLiteral("trainerChipInitial"))->text(), QStringLiteral("?"));
    // The initial is the first letter of the name in upper case: "marco.bianchi" gives M.
    EXPECT_EQ(chips[0]->findChild<QLabel*>(QStringLiteral("trainerChipInitial"))->text(), QStringLiteral("M"));
    EXPECT_TRUE(chips[0]->isSelected());
    EXPECT_TRUE(chips[0]->findChild<QWidget*>(QStringLiteral("trainerChipTick"))->isVisible());
    EXPECT_FALSE(chips[1]->isSelected());
    EXPECT_TRUE(chips[2]->isSelected() && chips[3]->isSelected()) << "two chips without id share the empty id";
    clickOn(chips[1]);
    clickOn(chips[1]);
    clickOn(chips[2]);
    // Two taps on one chip report the same id twice, not a select and a deselect; a chip without
    // an id reports the empty string.
    EXPECT_EQ(taps, (QStringList{QStringLiteral("t2"), QStringLiteral("t2"), QString()}));
    EXPECT_FALSE(chips[1]->isSelected()) << "the view never changes the set itself";
    // Replaces the whole set: t1 isn't in it, so the first chip is deselected by the same call.
    select->setSelection({QStringLiteral("t2")});
    EXPECT_TRUE(chips[1]->isSelected());
    EXPECT_FALSE(chips[0]->isSelected());
    // Read straight after the change, with no clock advance between, so the value must already
    // have arrived at 0.
    EXPECT_DOUBLE_EQ(chips[0]->mix(), 0.0);
}

}  // namespace

namespace {

// A set-up checklist as an owner console lays it out: one row per step.
QWidget* checklistPage(QWidget* parent, const QStringList& titles) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("ownerChecklistPage"));
    // A bare child widget doesn't paint its palette's background by itself; this makes it do so
    // with the colour set next.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    page->setPalette(pal);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(40, 40, 40, 40);
    col->setSpacing(10);
    QLabel* title = ui::text(QStringLiteral("Attiva la palestra"), ui::TextStyle::of(22, 800, ClientColors::textPrimary()));
    col->addWidget(title);
    for (int i = 0; i < titles.size(); ++i) {
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("ownerChecklistRow"));
        // Asks Qt to paint the style sheet's background on a plain QWidget.
        row->setAttribute(Qt::WA_StyledBackground);
        // The selector by name keeps the rule on the row itself, so the labels inside don't take
        // its background and corners.
        row->setStyleSheet(QStringLiteral("#ownerChecklistRow { background: %1; border-radius: 14px; }")
                               .arg(ClientColors::surface().name()));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 14, 16, 14);
        line->addWidget(ui::text(QString::number(i + 1) + QStringLiteral(".  ") + titles.at(i),
                                 ui::TextStyle::of(14, 600, ClientColors::textPrimary())));
        line->addStretch();
        // The key counts from 0 while the number on the row counts from 1: the row shown as "4."
        // carries owner-shot-3.
        ViewKeys::tag(row, QStringLiteral("owner-shot-") + QString::number(i));
        col->addWidget(row);
    }
    // Takes up the spare height, so the rows stay together at the top instead of spreading over
    // the page.
    col->addStretch();
    return page;
}

// Lays the same running step out at two window sizes and checks the relations between card, arrow
// and target rather than fixed coordinates.
TEST_F(OwnerTourTest, TheBubbleStaysInTheWindowBesideItsTargetAtTwoSizes) {
    QStringList ids, titles;
    QHash<QString, QString> targets;
    for (const TourStep& s : onboardingTourSteps()) {
        if (ids.size() == 6) break;
        // ids.size() is read before the id is added, so the first step gets row 0; moving the
        // append up would shift every target by one row.
        targets.insert(s.id, QStringLiteral("owner-shot-") + QString::number(ids.size()));
        ids << s.id;
        titles << s.title;
    }
    QWidget* page = checklistPage(window.get(), titles);
    OnboardingSpotlightOptions o;
    o.targets = targets;
    o.onGo = [](const QString&) {};
    spotlight = new OnboardingSpotlight(*container, o, window.get());
    hydrate();
    // Needs at least three steps in the list. The first two are done, so the tour starts at index
    // 2.
    tour().syncSteps(ids, {ids.at(0), ids.at(1)});
    testsupport::run(tour().start());
    // Finishing the shown step moves the tour to index 3, so the bubble is measured on a step that
    // has another before it and one just done.
    tour().syncSteps(ids, {ids.at(0), ids.at(1), ids.at(2)});
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        page->setGeometry(window->rect());
        page->show();
        spotlight->setGeometry(window->rect());
        spotlight->show();
        // Raising the layer puts it above its siblings, which is just what the stacking check
        // below is about: the bubble has to come out on top again.
        spotlight->raise();
        settle();
        // The first settle() lets the layout place the rows at the new size; measuring before that
        // would use their old positions.
        spotlight->track();
        settle();
        ASSERT_TRUE(spotlight->bubble());
        // The bubble and the layer are siblings in the window, and Qt stacks siblings in child
        // order: a higher index is nearer the front.
        EXPECT_GT(window->children().indexOf(spotlight->bubble()), window->children().indexOf(spotlight))
            << "the bubble stays above the raised dimmed layer";
        const QRect card = spotlight->cardBox();
        EXPECT_TRUE(window->rect().contains(card)) << "inside the window";
        EXPECT_FALSE(card.intersects(spotlight->targetRect()->toRect())) << "beside the target, not over it";
        const QRect arrow = spotlight->arrowBox();
        // With the bubble below, the arrow must lie under the target and over the card; with it
        // above, it must start past the card's foot.
        EXPECT_TRUE(spotlight->bubbleBelow() ? arrow.bottom() < card.top() && arrow.top() >= spotlight->targetRect()->bottom()
                                             : arrow.top() > card.bottom())
            << "the arrow between the card and the target";
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        // Without the variable no picture is written and the test checks geometry alone. With it,
        // each size gets its own file, such as owner-tour-1440x900.png, and a failed save fails
        // the test.
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            EXPECT_TRUE(window->grab().save(dir + QStringLiteral("/owner-tour-%1x%2.png").arg(size.width()).arg(size.height())));
        }
    }
}

}  // namespace
