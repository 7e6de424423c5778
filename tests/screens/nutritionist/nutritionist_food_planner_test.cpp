// The diet planner's food catalogue in the real program as the demo
// nutritionist: the list's order, search, pins and category filter, the
// custom food form with its refusals and emoji picker, and a food dropped on
// the trash; what it stores survives a restart on the same preferences file.

#include "screens/nutritionist/nutritionist_dashboard_screen.h"

#include "providers/auth_provider.h"
#include "screens/nutritionist/nutritionist_planner_fixture.h"
#include "screens/nutritionist/nutritionist_client_list.h"
#include "screens/nutritionist/nutritionist_fold_grid.h"
#include "screens/nutritionist/nutritionist_food_planner.h"
#include "support/session_harness.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/builder/builder_drag.h"
#include "widgets/media/emoji_keyboard.h"

#include "config/window_metrics.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

namespace nutritionist_food_planner_test {

using testsupport::advanceQuietly;
using testsupport::shownToastText;
using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;
using testsupport::waitUntilQuiet;

namespace np = nutri_plan;

const QString kSara = QStringLiteral("m-102");
const QString kGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");

class NutritionistFoodPlannerTest : public testsupport::NutritionistPlannerFixture {
protected:
    QStringList listed(NutritionistDashboardScreen* d, int n = -1) {
        QStringList out;
        for (const np::FoodPtr& f : d->plannerView()->foodList()->foodModel()->foods()) {
            if (n >= 0 && out.size() == n) break;
            out << f->name;
        }
        return out;
    }
};

TEST_F(NutritionistFoodPlannerTest, TheCatalogueListsSearchesPinsAndFilters) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    ASSERT_TRUE(selectClient(d, kSara));
    EXPECT_EQ(listed(d, 4), (QStringList{"Pasto Libero", "Albumi d'uovo", "Arancia", "Asparagi"}));

    // A tap on a chip's pin keeps the food for this client, first after the free meal.
    NutriFoodListView* list = d->plannerView()->foodList();
    const QRect tuna = [&] {
        d->setFoodSearch(QStringLiteral("tonno"));
        return list->chipRect(QStringLiteral("tonno"));
    }();
    ASSERT_TRUE(tuna.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->pinRect(tuna).center());
    EXPECT_TRUE(d->currentPinnedIds().contains(QStringLiteral("tonno")));
    d->setFoodSearch(QString());
    EXPECT_EQ(listed(d, 2), (QStringList{"Pasto Libero", "Tonno al naturale"}));
    const std::optional<User> me = session->container().read(currentUserProvider);
    ASSERT_TRUE(me);
    std::optional<QString> pins;
    // Not written in the tap's own turn: a moment later.
    QCoreApplication::processEvents();
    EXPECT_FALSE(session->prefs->getString(QStringLiteral("nutritionist_pinned_foods::") + me->id).has_value());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return (pins = session->prefs->getString(QStringLiteral("nutritionist_pinned_foods::") + me->id)).has_value(); }));
    EXPECT_TRUE(pins->contains(QStringLiteral("client:m-102"))) << pins->toStdString();
    // Another client did not pin it.
    ASSERT_TRUE(selectClient(d, kGiulia));
    EXPECT_EQ(listed(d, 2), (QStringList{"Pasto Libero", "Albumi d'uovo"}));

    // The search field: capitals, and nothing found.
    type(QStringLiteral("nutriFoodSearch"), QStringLiteral("RISO"));
    EXPECT_EQ(listed(d), (QStringList{"Riso bianco (secco)", "Riso integrale"}));
    type(QStringLiteral("nutriFoodSearch"), QStringLiteral("zzz"));
    EXPECT_TRUE(d->plannerView()->noResults()->isVisible());
    EXPECT_FALSE(d->plannerView()->foodList()->isVisible());
    type(QStringLiteral("nutriFoodSearch"), QString());
    EXPECT_TRUE(d->plannerView()->foodList()->isVisible());

    // The category filter dialog: two tiles, applied; the end mark clears it.
    auto* label = qobject_cast<QLabel*>(waitShown(QStringLiteral("nutriFoodCategoryFilterLabel")));
    ASSERT_TRUE(label);
    ASSERT_TRUE(d->plannerView()->noResults());
    EXPECT_EQ(label->text(), QStringLiteral("Tutte le categorie"));
    click(d->plannerView()->filterButton());
    ASSERT_TRUE(waitShown(QStringLiteral("nutriCategoryFilterDialog")));
    QList<NutriCheckRow*> tiles = allShown<NutriCheckRow>(QStringLiteral("nutriCategoryTile"));
    ASSERT_EQ(tiles.size(), 9);
    auto* all = qobject_cast<AppActionButton*>(waitShown(QStringLiteral("nutriCategoryFilterAll")));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->label(), QStringLiteral("Seleziona tutte"));
    click(all);
    EXPECT_EQ(all->label(), QStringLiteral("Deseleziona"));
    click(all);
    for (NutriCheckRow* t : tiles)
        if (t->label() == QStringLiteral("Frutta") || t->label() == QStringLiteral("Grassi buoni")) click(t);
    click(waitShown(QStringLiteral("nutriCategoryFilterApply")));
    ASSERT_TRUE(waitUntil([&] { return d->categoryFilter().size() == 2; }));
    EXPECT_EQ(label->text(), QStringLiteral("2 categorie"));
    EXPECT_EQ(listed(d, 3), (QStringList{"Arancia", "Avocado", "Banana"})) << "no free meal without \"Speciale\"";
    QWidget* end = waitShown(QStringLiteral("nutriFoodCategoryFilterEnd"));
    QTest::mouseClick(end, Qt::LeftButton);
    EXPECT_TRUE(d->categoryFilter().isEmpty());
    EXPECT_EQ(label->text(), QStringLiteral("Tutte le categorie"));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("nutriCategoryFilterDialog"))) << "the clear mark opens no dialog";
}

// The category filter from a screen reader alone: the filter opens its
// dialog, a category is a check box, the dialog applies, and the cross at the
// filter's end is a push button "Togli il filtro" while a filter is on.
// The foods list beside the day or folded above it, at every window width
// from 1440 px down to the compact page: alone in its row it takes the row's
// width, and every food's name shows whole (on more lines where one does not
// hold it, the chip taller), never cut to "Burro di ar…".
TEST_F(NutritionistFoodPlannerTest, TheFoodNamesShowWholeBesideTheDayOrFoldedAboveIt) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    ASSERT_TRUE(selectClient(d, kGiulia));
    int folded = 0, beside = 0, twoLines = 0;
    for (const int width : {1440, 1360, 1280, 1200, 1100, 1060, 1025, 1000}) {
        SCOPED_TRACE(width);
        const int height = width >= 1440 ? 900 : 700;
        app->resize(width, height);
        ASSERT_TRUE(waitUntil([&] { return app->width() == width && waitUntilQuiet(); }));
        ASSERT_TRUE(waitUntil([&] { return d->plannerView() && d->plannerView()->isVisible() && waitUntilQuiet(); }));
        NutriFoodPlannerView* view = d->plannerView();
        auto* row = dynamic_cast<NutriFoldGrid*>(view->findChild<QWidget*>(QStringLiteral("nutriPlannerRow")));
        ASSERT_TRUE(row);
        NutriFoodListView* list = view->foodList();
        QWidget* column = list->parentWidget();
        if (row->columns() == 1) {
            ++folded;
            EXPECT_EQ(column->width(), row->width()) << "alone in its row, as wide as the row";
        } else {
            ++beside;
            EXPECT_LT(column->width(), row->width() / 2) << "beside the day, a column";
        }
        EXPECT_EQ(list->width(), column->width());
        const QList<np::FoodPtr> foods = list->foodModel()->foods();
        ASSERT_FALSE(foods.isEmpty());
        for (const np::FoodPtr& food : foods) {
            const QStringList lines = list->shownNameLines(food->id);
            EXPECT_EQ(lines.join(QLatin1Char(' ')), food->name) << "cut: " << lines.join(QLatin1Char('|')).toStdString();
            if (lines.size() > 1) ++twoLines;
            // Its chip as tall as those lines need (laid out again when the list's width changed).
            EXPECT_EQ(list->chipRect(food->id).height(), foodChipHeight(int(lines.size()))) << food->name.toStdString();
        }
        // The title and "Svuota tutto" whole, side by side or one above the other.
        QWidget* clearAll = view->findChild<QWidget*>(QStringLiteral("nutriPlanClearAll"));
        ASSERT_TRUE(clearAll && clearAll->isVisible());
        EXPECT_GE(clearAll->width(), clearAll->sizeHint().width()) << "Svuota tutto squeezed";
        EXPECT_LE(clearAll->mapTo(view, QPoint(clearAll->width(), 0)).x(), view->width()) << "Svuota tutto past the planner's edge";
        // The chips stand inside the list, one below the other.
        const QRect first = list->chipRect(foods.first()->id), second = list->chipRect(foods.at(1)->id);
        EXPECT_LT(first.right(), list->width()) << "a chip past the list's edge";
        EXPECT_LE(first.bottom(), second.top());
        if (width == 1440 || width == 1025 || width == 1000) {
            scrollTo(list);
            keepShot(QStringLiteral("planner-foods-%1x%2.png").arg(width).arg(height));
        }
    }
    EXPECT_GT(folded, 0);
    EXPECT_GT(beside, 0);
    EXPECT_GT(twoLines, 0) << "the long names wrap in the narrow column";
}

TEST_F(NutritionistFoodPlannerTest, TheCategoryFilterIsWorkedByAScreenReaderAlone) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    ASSERT_TRUE(selectClient(d, kSara));
    QAccessibleInterface* clear = QAccessible::queryAccessibleInterface(waitShown(QStringLiteral("nutriFoodCategoryFilterEnd")));
    ASSERT_TRUE(clear && clear->actionInterface());
    EXPECT_TRUE(clear->actionInterface()->actionNames().isEmpty()) << "nothing to clear yet";
    const auto tile = [&](const QString& label) -> QWidget* {
        for (NutriCheckRow* t : allShown<NutriCheckRow>(QStringLiteral("nutriCategoryTile")))
            if (t->label() == label) return t;
        return nullptr;
    };
    struct Case {
        const char* what;
        std::function<QWidget*()> control;
        QAccessible::Role role;
        QString name;  // empty: any
        std::function<bool()> happened;
    };
    const std::vector<Case> cases{
        {"the filter opens its dialog", [&] { return d->plannerView()->filterButton(); }, QAccessible::Button, QString(),
         [&] { return shown<QWidget>(QStringLiteral("nutriCategoryFilterDialog")) != nullptr; }},
        {"a category is ticked", [&] { return tile(QStringLiteral("Frutta")); }, QAccessible::CheckBox, QStringLiteral("Frutta"),
         [&] { return tile(QStringLiteral("Frutta")) && QAccessible::queryAccessibleInterface(tile(QStringLiteral("Frutta")))->state().checked; }},
        {"the dialog applies it", [&] { return shown<QWidget>(QStringLiteral("nutriCategoryFilterApply")); }, QAccessible::Button, QString(),
         [&] { return d->categoryFilter().size() == 1 && !shown<QWidget>(QStringLiteral("nutriCategoryFilterDialog")); }},
        {"the cross clears it", [&] { return shown<QWidget>(QStringLiteral("nutriFoodCategoryFilterEnd")); }, QAccessible::Button,
         QStringLiteral("Togli il filtro"), [&] { return d->categoryFilter().isEmpty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(waitUntil([&] { return c.control() != nullptr; }));
        ASSERT_TRUE(waitUntilQuiet());
        QWidget* w = c.control();
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(a11y && a11y->actionInterface());
        EXPECT_EQ(a11y->role(), c.role);
        if (c.name.isEmpty()) EXPECT_FALSE(a11y->text(QAccessible::Name).isEmpty());
        else EXPECT_EQ(a11y->text(QAccessible::Name), c.name);
        EXPECT_FALSE(a11y->state().disabled);
        EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus);
        ASSERT_TRUE(a11y->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(waitUntil(c.happened));
    }
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(qobject_cast<QLabel*>(waitShown(QStringLiteral("nutriFoodCategoryFilterLabel")))->text(), QStringLiteral("Tutte le categorie"));
    QAccessibleInterface* cleared = QAccessible::queryAccessibleInterface(waitShown(QStringLiteral("nutriFoodCategoryFilterEnd")));
    EXPECT_TRUE(cleared->actionInterface()->actionNames().isEmpty()) << "nothing left to clear";
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("nutriCategoryFilterDialog"))) << "the cross opens no dialog";
}

TEST_F(NutritionistFoodPlannerTest, CustomFoodsAreCheckedSavedAndKeptAfterARestart) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    ASSERT_TRUE(selectClient(d, kSara));
    // Step by step: a missing number, a name already listed, a bad unit weight.
    type(QStringLiteral("nutriCustomFoodName"), QStringLiteral("Pera Williams"));
    type(QStringLiteral("nutriCustomFoodKcal"), QStringLiteral("57"));
    type(QStringLiteral("nutriCustomFoodProtein"), QStringLiteral("0,4"));
    type(QStringLiteral("nutriCustomFoodCarbs"), QStringLiteral("15"));
    click(waitShown(QStringLiteral("nutriCustomFoodSave")));
    EXPECT_TRUE(waitUntil([] { return shownToastText() == QStringLiteral("Compila tutti i campi (kcal e macros come numeri)."); }));
    type(QStringLiteral("nutriCustomFoodFat"), QStringLiteral("0.1"));
    type(QStringLiteral("nutriCustomFoodName"), QStringLiteral("  pasta (secca) "));
    click(waitShown(QStringLiteral("nutriCustomFoodSave")));
    auto* dup = qobject_cast<QLabel*>(waitShown(QStringLiteral("nutriDuplicateFoodText")));
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->text(), QStringLiteral("Esiste già un alimento chiamato \"Pasta (secca)\" 🍝 nella lista. Scegli un nome diverso."));
    click(waitShown(QStringLiteral("nutriDuplicateFoodOk")));
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("nutriDuplicateFoodText")); }));
    type(QStringLiteral("nutriCustomFoodName"), QStringLiteral("Pera Williams"));
    type(QStringLiteral("nutriCustomFoodGrams"), QStringLiteral("12.5"));
    click(waitShown(QStringLiteral("nutriCustomFoodSave")));
    EXPECT_TRUE(waitUntil([] { return shownToastText() == QStringLiteral("Grammi per unità non valido."); }));
    EXPECT_EQ(d->plannerData().customFoods.size(), 0);
    EXPECT_EQ(qobject_cast<QLineEdit*>(waitShown(QStringLiteral("nutriCustomFoodKcal")))->text(), QStringLiteral("57")) << "the form keeps what was typed";

    // The emoji picker: another group closed without a choice changes nothing; a tap picks.
    click(waitShown(QStringLiteral("nutriCustomFoodEmoji")));
    auto* group = qobject_cast<AppDropdown*>(waitShown(QStringLiteral("nutriEmojiGroup")));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->shownText(), QStringLiteral("Frutta"));
    auto* grid = qobject_cast<EmojiGridView*>(waitShown(QStringLiteral("nutriEmojiGrid")));
    ASSERT_TRUE(grid);
    const int pear = int(grid->emoji().indexOf(QStringLiteral("🍐")));
    ASSERT_GE(pear, 0);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->cellRect(pear).center());
    ASSERT_TRUE(waitUntil([&] { return d->customFoodInput().emoji == QStringLiteral("🍐"); }));
    EXPECT_EQ(qobject_cast<QLabel*>(waitShown(QStringLiteral("nutriCustomFoodEmojiText")))->text(), QStringLiteral("🍐"));

    type(QStringLiteral("nutriCustomFoodGrams"), QString());
    click(waitShown(QStringLiteral("nutriCustomFoodSave")));
    EXPECT_TRUE(waitUntil([] { return shownToastText() == QStringLiteral("\"Pera Williams\" salvato e disponibile in lista."); }));
    ASSERT_EQ(d->plannerData().customFoods.size(), 1);
    const np::FoodPtr saved = d->plannerData().customFoods.first();
    EXPECT_TRUE(saved->id.startsWith(QStringLiteral("custom_")));
    EXPECT_DOUBLE_EQ(saved->protein, 0.4);
    EXPECT_EQ(saved->gramsPerUnit, 100);
    EXPECT_EQ(saved->emoji, QStringLiteral("🍐"));
    // The form starts over; the food is listed in its place by name.
    EXPECT_TRUE(qobject_cast<QLineEdit*>(waitShown(QStringLiteral("nutriCustomFoodName")))->text().isEmpty());
    EXPECT_EQ(d->customFoodInput().emoji, QStringLiteral("🍽️"));
    EXPECT_EQ(d->customFoodInput().category, QStringLiteral("Altro"));
    type(QStringLiteral("nutriFoodSearch"), QStringLiteral("pe"));
    EXPECT_EQ(listed(d), (QStringList{"Orzo perlato", "Peperoni", "Pera Williams", "Pollo (petto)", "Tacchino (petto)", "Tempeh"}));
    EXPECT_EQ(np::kcalLabel(*saved), QStringLiteral("57 kcal/100 g"));

    // After a restart the same account finds it, read back from the file.
    d = restartDashboard();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->plannerData().customFoods.size(), 1);
    EXPECT_EQ(d->plannerData().customFoods.first()->name, QStringLiteral("Pera Williams"));
}

TEST_F(NutritionistFoodPlannerTest, AFoodDroppedOnTheTrashIsAskedForThenHiddenForGood) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    ASSERT_TRUE(selectClient(d, kSara));
    NutriTrashZone* trash = d->plannerView()->trash();
    np::FoodPtr pasta;
    for (const np::FoodPtr& f : np::builtInFoods())
        if (f->id == QStringLiteral("pasta")) pasta = f;
    ASSERT_TRUE(pasta);
    // Dismissed: nothing changes.
    sendDrop(trash, *pasta);
    ASSERT_TRUE(waitShown(QStringLiteral("nutriDeleteFoodDialog")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("nutriDeleteFoodNotice"))) << "no plan uses it";
    ASSERT_TRUE(closeTopModalEntryForTest());
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("nutriDeleteFoodDialog")); }));
    EXPECT_TRUE(listed(d).contains(QStringLiteral("Pasta (secca)")));
    sendDrop(trash, *pasta);
    click(waitShown(QStringLiteral("nutriDeleteFoodConfirm")));
    EXPECT_TRUE(waitUntil([] { return shownToastText() == QStringLiteral("\"Pasta (secca)\" eliminato dalla lista."); }));
    EXPECT_FALSE(listed(d).contains(QStringLiteral("Pasta (secca)")));
    EXPECT_EQ(d->plannerData().hiddenFoods, QStringList{QStringLiteral("pasta")});

    d = restartDashboard();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->plannerData().hiddenFoods, QStringList{QStringLiteral("pasta")});
    ASSERT_TRUE(selectClient(d, kSara));
    EXPECT_FALSE(listed(d).contains(QStringLiteral("Pasta (secca)")));
}

// A food dragged over the record, its drag events delivered to the window as
// the platform's drag delivers them: held near the record's bottom edge the
// record scrolls down by itself, in the middle it stands still, near the top
// edge it scrolls back up, and dropped on a meal slot the food lands there
// with its amount. A drag that leaves the window stops the scrolling. It
// starts over a gap between the drop targets, where the viewport takes it.
TEST_F(NutritionistFoodPlannerTest, ADraggedFoodScrollsTheRecordAtItsEdgesAndLandsOnTheSlotItIsDroppedOn) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    ASSERT_TRUE(selectClient(d, kSara));
    auto* scroll = shown<QScrollArea>(QStringLiteral("nutriRecordScroll"));
    ASSERT_TRUE(scroll);
    scrollTo(d->plannerView()->foodList());
    QScrollBar* bar = scroll->verticalScrollBar();
    QWidget* viewport = scroll->viewport();
    ASSERT_GT(bar->maximum(), bar->value() + px(300));
    const np::FoodPtr food = builtInFood("pollo");
    ASSERT_TRUE(food);
    std::unique_ptr<QMimeData> mime(builder_drag::mimeFor(food->toJson(), np::kFoodMimeType));
    QWindow* window = app->windowHandle();
    ASSERT_TRUE(window);
    const auto at = [&](QPoint p) { return app->mapFromGlobal(viewport->mapToGlobal(p)); };
    const QPoint bottom(viewport->width() / 2, viewport->height() - px(12));
    // "The middle": a gap between the record's drop targets (the viewport
    // itself takes the drag there), away from the edges.
    const auto overGap = [&](QPoint p) {
        for (QWidget* w = viewport->childAt(p); w && w != viewport; w = w->parentWidget())
            if (w->acceptDrops()) return false;
        return true;
    };
    QPoint middle;
    for (int y = viewport->height() / 3; y < 2 * viewport->height() / 3 && middle.isNull(); y += 2)
        for (int x = px(8); x < viewport->width() - px(8) && middle.isNull(); x += px(8))
            if (overGap(QPoint(x, y))) middle = QPoint(x, y);
    ASSERT_FALSE(middle.isNull()) << "a gap between the drop targets";
    QPoint top;  // over a gap too: the viewport keeps the drag from the middle
    for (int y = px(6); y < px(30) && top.isNull(); y += 2)
        for (int x = px(8); x < viewport->width() - px(8) && top.isNull(); x += px(8))
            if (overGap(QPoint(x, y))) top = QPoint(x, y);
    ASSERT_FALSE(top.isNull()) << "a gap at the top edge";
    const auto dragTo = [&](QPoint p) {
        QDragMoveEvent move(at(p), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
    };
    const auto tick = DragAutoScroller::kTickMs;

    QDragEnterEvent enter(at(middle), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    const int start = bar->value();
    dragTo(bottom);
    EXPECT_TRUE(waitUntilAdvancing(clock, [&] { return bar->value() >= start + px(300); }, tick)) << "scrolled down at the bottom edge";
    dragTo(middle);
    const int down = bar->value();
    advanceQuietly(clock, 20 * tick, tick);
    EXPECT_EQ(bar->value(), down) << "still in the middle";
    dragTo(top);
    EXPECT_TRUE(waitUntilAdvancing(clock, [&] { return bar->value() <= down - px(150); }, tick)) << "scrolled up at the top edge";
    // Out of the window: the drag is gone, the record stands.
    dragTo(bottom);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
    QCoreApplication::processEvents();
    const int left = bar->value();
    advanceQuietly(clock, 20 * tick, tick);
    EXPECT_EQ(bar->value(), left) << "a drag that left scrolls nothing";

    // Back in, onto a meal slot brought into view, and dropped there.
    NutriSlotCard* card = d->plannerView()->slotCard(QStringLiteral("cena"));
    ASSERT_TRUE(card);
    scroll->ensureWidgetVisible(card, 0, viewport->height() / 2);
    QCoreApplication::processEvents();
    const QPoint onCard = viewport->mapFromGlobal(card->mapToGlobal(card->rect().center()));
    ASSERT_TRUE(viewport->rect().contains(onCard));
    QDragEnterEvent again(at(onCard), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &again);
    dragTo(onCard);
    EXPECT_TRUE(card->hovering());
    QDropEvent drop(QPointF(at(onCard)), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(waitShown(QStringLiteral("nutriAmountDialog"))) << "the food was dropped on the slot";
    type(QStringLiteral("nutriAmountInput"), QStringLiteral("120"));
    click(waitShown(QStringLiteral("nutriAmountAdd")));
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("nutriAmountDialog")); }));
    const QList<np::AssignedFood> entries = card->entries();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.last().food->id, food->id);
    EXPECT_EQ(entries.last().amount, 120);
}

}  // namespace nutritionist_food_planner_test
