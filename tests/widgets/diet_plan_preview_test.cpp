// The diet plan preview: its day rules on their own, then the view as a
// person uses it (chips, the food pager, a swipe).

#include "widgets/diet_plan_preview.h"

#include "core/wall_clock.h"
#include "support/test_util.h"
#include "widgets/app_button.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

// Builds one food row as the plan stores it. A null `type` leaves `meal_type` out and an `alt` of
// 0 leaves `alternative_index` out, so a plain planned food has no such key at all, not a key
// holding an empty value.
QJsonObject row(int day, const char* type, const char* name, double kcal, double p = 0, double c = 0, double f = 0,
                int alt = 0) {
    QJsonObject o{{"day_of_week", day}, {"meal_name", QString::fromUtf8(name)}, {"calories", kcal},
                  {"protein", p},       {"carbs", c},                           {"fat", f}};
    if (type) o.insert("meal_type", QString::fromUtf8(type));
    if (alt) o.insert("alternative_index", alt);
    return o;
}

QString labelText(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

TEST(DietPlanPreviewRules, DaySummariesTotalsAndGroups) {
    // Day 2 lists "cena" before "pranzo" on purpose: the order of the groups checked below cannot
    // come from the order of the rows. Day 5 holds only its free day marker, and days 0, 1 and 3
    // hold nothing.
    const QJsonArray meals{
        row(2, "cena", "Salmone", 520.4, 38.6, 10, 30),
        row(2, "pranzo", "Riso e pollo", 640.5, 42, 80.5, 12),
        row(2, "pranzo", "Farro e tonno", 610, 40, 75, 14, 1),
        row(2, nullptr, "Barretta", 180, 8, 20, 6),
        row(4, "colazione", "Yogurt e avena", 350, 20, 45, 8),
        row(4, "pranzo", "Pasta al pomodoro", 600),
        row(4, "cena", "Frittata", 420),
        QJsonObject{{"day_of_week", 5}, {"meal_type", "free_day"}},
        row(6, "colazione", "Toast", 300),
    };
    // Wednesday comes first: the first day holding foods.
    EXPECT_EQ(diet_preview::initialDay(meals), 2);

    // The summary counts distinct meal types, and adds the foods when the two numbers differ: day
    // 2 has four rows of three types, day 4 three rows of three types. Day 6, with one row, takes
    // the singular.
    struct Case {
        int day;
        const char* summary;
    } cases[] = {
        {2, "3 pasti · 4 alimenti"},  // cena, pranzo ×2, no meal type counts as one value
        {4, "3 pasti pianificati"},
        {6, "1 pasto pianificato"},
        {5, "Giorno libero"},
        {0, "Nessun pasto pianificato"},
    };
    for (const Case& c : cases) EXPECT_EQ(diet_preview::daySummary(meals, c.day), QString::fromUtf8(c.summary)) << c.day;

    // Alternatives are listed but never counted; each value is rounded before adding.
    const diet_preview::Totals t = diet_preview::plannedTotals(meals, 2);
    // 520.4 gives 520, 640.5 rounds up to 641 and 180 stays, 1341 in all; the 610 of "Farro e
    // tonno" is left out because its alternative index is 1.
    EXPECT_EQ(t.calories, 520 + 641 + 180);
    EXPECT_EQ(t.protein, 39 + 42 + 8);
    EXPECT_EQ(t.carbs, 10 + 81 + 20);
    EXPECT_FALSE(diet_preview::isFreeDay(meals, 2));
    EXPECT_TRUE(diet_preview::isFreeDay(meals, 5));
    // The free day marker is a row of the plan but not a food, so the day's list is empty even
    // though the array holds an entry for it.
    EXPECT_TRUE(diet_preview::mealsFor(meals, 5).isEmpty());

    // Known slots in display order, then the others ("altro" for rows without a type).
    const auto groups = diet_preview::groupedFoods(meals, 2);
    // Stops the test here on a wrong count, as the lines below index the groups directly.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].first.label, QStringLiteral("Pranzo"));
    // The alternative sits in the same group as the food it replaces, after it, although the
    // totals leave it out.
    EXPECT_EQ(groups[0].second.size(), 2);
    EXPECT_EQ(groups[0].second[1].value("meal_name").toString(), QStringLiteral("Farro e tonno"));
    EXPECT_EQ(groups[1].first.label, QStringLiteral("Cena"));
    EXPECT_EQ(groups[2].first.label, QStringLiteral("altro"));
    // The two emoji differ only by the variation selector U+FE0F, which known slots carry and the
    // fallback group does not; they may look alike on screen, but the strings are not equal.
    EXPECT_EQ(groups[0].first.emoji, QString::fromUtf8("\U0001F37D\uFE0F"));
    EXPECT_EQ(groups[2].first.emoji, QString::fromUtf8("\U0001F37D"));

    EXPECT_EQ(diet_preview::foodValues(meals[1].toObject()), QStringLiteral("641 kcal  ·  P42g  C81g  G12g"));
    // The ratio is not capped at 1, so a day over its target can read more than 100 %. A target of
    // 0 gives 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(diet_preview::ratio(2300, 2000), 1.15);
    EXPECT_DOUBLE_EQ(diet_preview::ratio(900, 0), 0.0);
    // Targets are rounded like the foods, 1999.6 to 2000, and a key the plan lacks reads as 0.
    EXPECT_EQ(diet_preview::target(QJsonObject{{"calories", 1999.6}}, "calories"), 2000);
    EXPECT_EQ(diet_preview::target(QJsonObject{}, "protein"), 0);
}

TEST(DietPlanPreviewRules, AnEmptyPlanOpensOnToday) {
    // Qt counts the days of the week from 1 for Monday to 7 for Sunday, the plan from 0 to 6,
    // hence the minus one.
    EXPECT_EQ(diet_preview::initialDay(QJsonArray{}), core::currentDate().dayOfWeek() - 1);
    // A free day alone does not make a planned day: with no food anywhere the preview still opens
    // on today.
    EXPECT_EQ(diet_preview::initialDay(QJsonArray{QJsonObject{{"day_of_week", 3}, {"meal_type", "free_day"}}}),
              core::currentDate().dayOfWeek() - 1);
}

class DietPlanPreviewView : public ::testing::Test {
protected:
    void show(QJsonObject plan, QJsonArray meals) {
        view = std::make_unique<DietPlanPreview>(std::move(plan), std::move(meals));
        view->resize(520, 900);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), testsupport::kWaitMs));
    }
    // Takes only a visible chip, one that a click can reach, and gives null when there is none.
    // The tests look it up again at each step rather than keep a pointer across a click.
    QWidget* chip(int day) {
        for (QWidget* w : view->findChildren<QWidget*>(QStringLiteral("dietDayChip")))
            if (w->isVisible() && w->property("day").toInt() == day) return w;
        return nullptr;
    }
    QWidget* card(const char* label) {
        for (QWidget* w : view->findChildren<QWidget*>(QStringLiteral("dietMacroCard")))
            if (w->isVisible() && w->property("label").toString() == QLatin1String(label)) return w;
        return nullptr;
    }
    // A click's work runs from the event loop (queued calls, widgets shown
    // by their new layout): wait for what the step should lead to, then give
    // the loop a few more turns, rather than a fixed number of turns that a
    // loaded machine may not reach.
    bool settle(const std::function<bool()>& done) {
        // The wait for quiet is the left operand below, so it runs even when `done` was never
        // reached; the other way round, && would skip it.
        const bool reached = testsupport::waitUntil(done);
        return testsupport::waitUntilQuiet() && reached;
    }
    std::unique_ptr<DietPlanPreview> view;
};

TEST_F(DietPlanPreviewView, OpensOnTheFirstPlannedDayAndCardsCompareWithTheTargets) {
    // Wednesday adds up to 1500 + 800 = 2300. The protein target is given as 0 while the fat
    // target is missing, so the cards meet both forms of "no target".
    show(QJsonObject{{"calories", 2000}, {"protein", 0}},
         QJsonArray{row(2, "pranzo", "Lasagne", 1500), row(2, "cena", "Pizza", 800), row(4, "cena", "Zuppa", 300),
                    QJsonObject{{"day_of_week", 6}, {"meal_type", "free_day"}}});
    EXPECT_EQ(view->selectedDay(), 2);
    EXPECT_EQ(labelText(view.get(), "dietDayTitle"), QStringLiteral("Mercoledì"));
    EXPECT_EQ(labelText(view.get(), "dietPlannedFor"), QStringLiteral("Pianificato · mercoledì"));
    EXPECT_EQ(labelText(view.get(), "dietDaySummary"), QStringLiteral("2 pasti pianificati"));

    // 2300 against 2000: 115 %, a full orange bar.
    QWidget* kcal = card("Calorie");
    ASSERT_TRUE(kcal);
    EXPECT_EQ(labelText(kcal, "dietMacroPlanned"), QStringLiteral("2300"));
    EXPECT_EQ(labelText(kcal, "dietMacroTarget"), QStringLiteral("/ 2000 kcal"));
    EXPECT_EQ(labelText(kcal, "dietMacroPercent"), QStringLiteral("115%"));
    // A target of 0 reads 0 % whatever is planned.
    EXPECT_EQ(labelText(card("Proteine"), "dietMacroPercent"), QStringLiteral("0%"));
    EXPECT_EQ(labelText(card("Grassi"), "dietMacroTarget"), QStringLiteral("/ 0 g"));

    // Strip markers: green with foods, blue on a free day, the warning colour when nothing is planned.
    EXPECT_TRUE(chip(2)->property("selected").toBool());
    EXPECT_EQ(chip(4)->property("markerColor").value<QColor>(), QColor(0xFF4ADE80));
    EXPECT_EQ(chip(6)->property("markerColor").value<QColor>(), QColor(0xFF3B82F6));
    EXPECT_TRUE(chip(6)->property("freeMarker").toBool());
    EXPECT_NE(chip(0)->property("markerColor").value<QColor>(), QColor(0xFF4ADE80));

    QTest::mouseClick(chip(6), Qt::LeftButton);
    // Waiting for the chip as well as for the day makes sure the strip is on show again before the
    // labels are read.
    EXPECT_TRUE(settle([&] { return view->selectedDay() == 6 && chip(6); }));
    // Repeats part of the condition above so that a failure prints the day actually selected.
    EXPECT_EQ(view->selectedDay(), 6);
    EXPECT_EQ(labelText(view.get(), "dietDaySummary"), QStringLiteral("Giorno libero"));
    EXPECT_EQ(labelText(card("Calorie"), "dietMacroPlanned"), QStringLiteral("0"));
}

TEST_F(DietPlanPreviewView, ThePagerFollowsTheChipsAndASwipeMovesTheDay) {
    // Monday's rows are given out of display order, and its only lunch is an alternative (the last
    // argument, 1).
    show(QJsonObject{{"calories", 2000}},
         QJsonArray{row(0, "cena", "Orata", 450), row(0, "colazione", "Porridge", 380), row(0, "pranzo", "Insalata", 500, 0, 0, 0, 1),
                    row(1, "pranzo", "Pollo", 600)});
    // The pager has no page while the foods are hidden, which reads as -1.
    EXPECT_EQ(view->pagerPage(), -1);
    auto* toggle = view->findChild<AppActionButton*>(QStringLiteral("dietToggleFoods"));
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->label(), QStringLiteral("Mostra gli alimenti"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return view->isExpanded() && view->pagerPage() == 0 && chip(3); }));
    ASSERT_TRUE(view->isExpanded());
    // Looked up again after the click, since the button found before it need not be the one now on
    // show.
    toggle = view->findChild<AppActionButton*>(QStringLiteral("dietToggleFoods"));
    EXPECT_EQ(toggle->label(), QStringLiteral("Nascondi gli alimenti"));
    EXPECT_EQ(view->pagerPage(), 0);

    // Monday's page: "Colazione" before "Cena", the alternative carries ALT.
    QWidget* monday = nullptr;
    // Picks the page by its `day` property, as the pager may hold the foods of other days too.
    for (QWidget* w : view->findChildren<QWidget*>(QStringLiteral("dietDayFoods")))
        if (w->property("day").toInt() == 0) monday = w;
    ASSERT_TRUE(monday);
    QStringList headers;
    for (QLabel* l : monday->findChildren<QLabel*>(QStringLiteral("dietSlotHeader"))) headers << l->text();
    // "Pranzo" keeps its header although an alternative is all it holds.
    EXPECT_EQ(headers, (QStringList{"Colazione", "Pranzo", "Cena"}));
    EXPECT_EQ(monday->findChildren<QWidget*>(QStringLiteral("dietAltBadge")).size(), 1);

    // A chip moves the pager; the header and the cards follow.
    QTest::mouseClick(chip(3), Qt::LeftButton);
    EXPECT_TRUE(settle([&] { return view->pagerPage() == 3 && chip(3); }));
    EXPECT_EQ(view->pagerPage(), 3);
    EXPECT_EQ(view->selectedDay(), 3);
    // A swipe to the left goes to Thursday+1 = Friday, and the whole view follows.
    auto* pager = view->findChild<DietPlanPager*>();
    ASSERT_TRUE(pager);
    ASSERT_TRUE(testsupport::waitUntil([&] {  // the 260 ms move ends first
        // One running animation is enough to keep waiting; with none at all the condition holds at
        // once.
        for (QVariantAnimation* a : pager->findChildren<QVariantAnimation*>())
            if (a->state() != QAbstractAnimation::Stopped) return false;
        return true;
    }));
    // The drag starts at three quarters of the width and ends at one quarter: in a pager 400 wide,
    // from x = 300 to x = 100.
    const QPoint from(pager->width() * 3 / 4, pager->height() / 2);
    QTest::mousePress(pager, Qt::LeftButton, Qt::NoModifier, from);
    // As Qt describes a drag, no button caused the move (`NoButton`) but the left one is held
    // during it (`LeftButton`).
    QMouseEvent move(QEvent::MouseMove, QPointF(from.x() - pager->width() / 2, from.y()),
                     pager->mapToGlobal(QPointF(from.x() - pager->width() / 2, from.y())), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // Delivered directly, so the pager has handled the move before the release is sent. The
    // release comes at the same point, keeping the distance dragged.
    QCoreApplication::sendEvent(pager, &move);
    QTest::mouseRelease(pager, Qt::LeftButton, Qt::NoModifier, QPoint(from.x() - pager->width() / 2, from.y()));
    EXPECT_TRUE(settle([&] { return view->selectedDay() == 4 && labelText(view.get(), "dietDayTitle") == QStringLiteral("Venerdì"); }));
    EXPECT_EQ(view->selectedDay(), 4);
    EXPECT_EQ(labelText(view.get(), "dietDayTitle"), QStringLiteral("Venerdì"));
    EXPECT_EQ(view->pagerPage(), 4);

    toggle = view->findChild<AppActionButton*>(QStringLiteral("dietToggleFoods"));
    ASSERT_TRUE(toggle);
    // Hiding the foods takes the pager's page back to -1 but must leave the day reached by the
    // swipe selected.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(settle([&] { return !view->isExpanded(); }));
    EXPECT_EQ(view->pagerPage(), -1);
    EXPECT_EQ(view->selectedDay(), 4);
}

}  // namespace
