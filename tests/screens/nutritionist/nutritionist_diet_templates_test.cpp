// "Standard dieta" in the real program as the demo nutritionist against the
// fake backend: a standard made, refused under a name already taken, filled
// in the planner, given to a client (the seven days, then the averaged
// targets), renamed and deleted; and the screenshots of the planner.

#include "screens/nutritionist/nutritionist_dashboard_screen.h"

#include "screens/nutritionist/nutritionist_planner_fixture.h"
#include "screens/nutritionist/nutritionist_client_list.h"
#include "screens/nutritionist/nutritionist_food_planner.h"
#include "support/program_theme.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/builder/builder_drag.h"

#include <QDragEnterEvent>
#include <QJsonArray>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>

namespace nutritionist_diet_templates_test {

using testsupport::shownToastText;
using testsupport::waitUntil;
using testsupport::waitUntilQuiet;

namespace np = nutri_plan;

// Drives the dashboard by finding widgets through their object names, then checks three things
// against each other: the texts on screen, the planner's data and the requests the fake backend
// recorded. The long test is one chain in which each step needs the state left by the one before:
// the standard must be made before it can be filled, assigned, renamed and deleted. The look test
// inherits the same fixture and runs once per window size, mostly to take screenshots, with a few
// layout checks.
const QString kTommaso = QStringLiteral("m-113");
const QString kSara = QStringLiteral("m-102");
const QString kPost = QStringLiteral("POST");

class NutritionistDietTemplatesTest : public testsupport::NutritionistPlannerFixture {
protected:
    // Needs the name dialog to be open already. It returns once the name field is gone, so callers
    // can check the result straight away. A failed wait here ends this helper but not the test
    // that called it.
    void nameDialog(const QString& text) {
        type(QStringLiteral("nutriTemplateName"), text);
        click(waitShown(QStringLiteral("nutriTemplateNameOk")));
        ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("nutriTemplateName")); }));
    }
};

// The two views' buttons work from the keyboard: Return on the focused
// "Standard dieta" shows the standards, on "Clienti" the clients again.
TEST_F(NutritionistDietTemplatesTest, TheViewButtonsTurnTheViewWithReturn) {
    ASSERT_TRUE(openDashboard());
    // The standards come first, so that each pass has to change the title; "Clienti" is then a
    // real return from the other view.
    for (const auto& [button, title] : {std::pair{"nutriViewStandards", "Standard dieta"}, std::pair{"nutriViewClients", "Clienti"}}) {
        SCOPED_TRACE(button);
        QWidget* b = waitShown(QString::fromLatin1(button));
        ASSERT_TRUE(b);
        // The key goes to the focused button, so focus is set and confirmed first; a failure there
        // is told apart from a Return that does nothing.
        b->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(b->hasFocus());
        QTest::keyClick(b, Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return labelText(QStringLiteral("nutriDashboardTitle")) == QString::fromLatin1(title); }))
            << labelText(QStringLiteral("nutriDashboardTitle")).toStdString();
        // Switching the view may move the focus to another widget, but a keyboard user must still
        // have one to go on from.
        EXPECT_TRUE(QApplication::focusWidget()) << "the focus went nowhere";
    }
}

TEST_F(NutritionistDietTemplatesTest, AStandardIsMadeFilledGivenToAClientRenamedAndDeleted) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    click(waitShown(QStringLiteral("nutriViewStandards")));
    EXPECT_EQ(labelText(QStringLiteral("nutriDashboardTitle")), QStringLiteral("Standard dieta"));
    EXPECT_EQ(labelText(QStringLiteral("nutriStandardsPlaceholder")), QStringLiteral("Crea il tuo primo standard"));

    click(waitShown(QStringLiteral("nutriTemplateNew")));
    nameDialog(QStringLiteral("  "));  // only spaces: nothing, no message
    EXPECT_TRUE(d->plannerData().dietTemplates.isEmpty());
    click(waitShown(QStringLiteral("nutriTemplateNew")));
    nameDialog(QStringLiteral("Dieta base"));
    ASSERT_EQ(d->plannerData().dietTemplates.size(), 1);
    EXPECT_EQ(labelText(QStringLiteral("nutriTemplateTitle")), QStringLiteral("Dieta base"));
    // A new standard is opened for editing at once. The drops below go into it, and its id is read
    // again for the pin scope.
    ASSERT_TRUE(d->editingTemplateId());
    click(waitShown(QStringLiteral("nutriTemplateNew")));
    // Differs from "Dieta base" in case alone, so names are compared without regard to case. The
    // message quotes the name as typed, not the one already stored.
    nameDialog(QStringLiteral("dieta BASE"));
    ASSERT_TRUE(waitShown(QStringLiteral("nutriTemplateDuplicate")));
    EXPECT_EQ(labelText(QStringLiteral("nutriTemplateDuplicate")),
              QStringLiteral("Esiste già uno standard dieta chiamato \"dieta BASE\". Scegli un nome diverso."));
    click(waitShown(QStringLiteral("nutriTemplateDuplicateOk")));
    EXPECT_EQ(d->plannerData().dietTemplates.size(), 1);

    // Monday and Wednesday hold food: the targets are the average of those two days.
    dropWithAmount(d, "pasta", QStringLiteral("pranzo"), QStringLiteral("200"));  // 700 kcal
    // Days count from 0 for Monday, so 2 is Wednesday. The next drop lands on the selected day,
    // and the same index is checked in the requests sent later.
    d->setSelectedDay(2);
    dropWithAmount(d, "riso", QStringLiteral("cena"), QStringLiteral("100"));  // 340 kcal
    EXPECT_EQ(np::entryCount(d->plannerData().dietTemplates.first().weeklyPlan), 2);
    EXPECT_TRUE(d->currentPinnedIds().isEmpty());
    // Pins are kept per standard under its own key, so a new standard starts with none.
    EXPECT_EQ(*d->pinScopeKey(), QStringLiteral("template:") + *d->editingTemplateId());
    d->setSelectedDay(0);
    if (QWidget* card = shown<QWidget>(QStringLiteral("nutriTemplateTitle"))) scrollTo(card);
    keepShot(QStringLiteral("standards-wide.png"));

    click(waitShown(QStringLiteral("nutriTemplateAssign")));
    click(waitShown(QStringLiteral("nutriTemplateClient_") + kTommaso));
    ASSERT_TRUE(waitUntil([] { return shownToastText() == QStringLiteral("\"Dieta base\" assegnato a Tommaso Lombardi."); }));
    // All the requests must have been recorded before the list is read, or the count of eight
    // could come up short.
    ASSERT_TRUE(waitUntilQuiet());
    QList<fake::RecordedRequest> sent;
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.method == kPost && (r.path.endsWith(QStringLiteral("/assign_diet")) || r.path.endsWith(kTommaso + "/weekly-meal-plan"))) sent << r;
    // Seven weekly plan posts, one for each day, plus one post with the targets, in the order the
    // backend received them.
    ASSERT_EQ(sent.size(), 8);
    // Days without food are posted too, in order from 0 to 6.
    for (int day = 0; day < 7; ++day) EXPECT_EQ(sent.at(day).jsonObject().value("day_of_week").toInt(), day);
    EXPECT_EQ(sent.at(0).jsonObject().value("meals").toArray().size(), 1);
    EXPECT_EQ(sent.at(2).jsonObject().value("meals").toArray().size(), 1);
    const QJsonObject targets = sent.last().jsonObject();
    EXPECT_TRUE(sent.last().path.endsWith(QStringLiteral("/assign_diet")));
    // (700 + 340) / 2 = 520: the sum is divided by the two days that hold food. Over all seven
    // days it would be about 149.
    EXPECT_EQ(targets.value("calories").toInt(), 520);
    EXPECT_EQ(targets.value("protein").toInt(), 16);  // (24 + 7) / 2 = 15.5, away from zero
    EXPECT_TRUE(d->hasCommittedDiet(kTommaso));
    // The client's draft now holds both foods, which is what makes the next assignment ask before
    // replacing it.
    EXPECT_EQ(np::entryCount(d->plannerData().clientDrafts.value(kTommaso)), 2);

    // A client whose draft already holds food is asked first; "Annulla" keeps it.
    click(waitShown(QStringLiteral("nutriTemplateAssign")));
    click(waitShown(QStringLiteral("nutriTemplateClient_") + kTommaso));
    ASSERT_TRUE(waitShown(QStringLiteral("appDialogCancel")));
    // Counted while the question is still open, after the first assignment's posts, so an equal
    // count later means that cancelling sent nothing.
    const int before = backend.count(kPost, "/api/nutritionist/client/" + kTommaso + "/weekly-meal-plan");
    click(waitShown(QStringLiteral("appDialogCancel")));
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(backend.count(kPost, "/api/nutritionist/client/" + kTommaso + "/weekly-meal-plan"), before);

    // Renamed in another case only: accepted. Deleted: the placeholder again.
    click(waitShown(QStringLiteral("nutriTemplateRename")));
    // The duplicate check must leave out the standard being renamed; otherwise its own old name
    // would refuse this one, as "dieta BASE" was refused above.
    nameDialog(QStringLiteral("DIETA BASE"));
    EXPECT_EQ(d->plannerData().dietTemplates.first().name, QStringLiteral("DIETA BASE"));
    click(waitShown(QStringLiteral("nutriTemplateDelete")));
    click(waitShown(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(waitUntil([&] { return d->plannerData().dietTemplates.isEmpty(); }));
    EXPECT_EQ(labelText(QStringLiteral("nutriStandardsPlaceholder")), QStringLiteral("Crea il tuo primo standard"));
    EXPECT_FALSE(d->editingTemplateId());
    EXPECT_EQ(np::entryCount(d->plannerData().clientDrafts.value(kTommaso)), 2) << "the client's copy stays";
}

// The planner as a person sees it, wide and compact (screenshots when kept).
class NutritionistPlannerLookTest : public NutritionistDietTemplatesTest, public ::testing::WithParamInterface<QSize> {};

// One size on each side of the 1024 px limit used below: 1440 is wide, 1000 is compact.
INSTANTIATE_TEST_SUITE_P(Widths, NutritionistPlannerLookTest, ::testing::Values(QSize(1440, 900), QSize(1000, 760)));

TEST_P(NutritionistPlannerLookTest, ThePlannerFitsTheRecord) {
    const QSize size = GetParam();
    {
        NutritionistDashboardScreen* d = openDashboard(size);
        ASSERT_TRUE(d);
        const bool wide = size.width() > 1024;
        d->selectClient(kSara);
        // The conditions run from left to right: the view is tested for null before it is used,
        // and quiet is waited for only once the planner is visible.
        ASSERT_TRUE(waitUntil([&] { return d->selectedClient() && d->plannerView() && d->plannerView()->isVisible() && waitUntilQuiet(); }));
        EXPECT_EQ(d->isWide(), wide);
        NutriFoodPlannerView* view = d->plannerView();
        // The same minimum width holds for both window sizes.
        EXPECT_GE(view->width(), 560) << "the planner fits the record";
        scrollTo(view->dayTitle());
        keepShot(wide ? QStringLiteral("planner-wide.png") : QStringLiteral("planner-compact.png"));
        scrollTo(waitShown(QStringLiteral("nutriCustomFoodSave")));
        keepShot(wide ? QStringLiteral("planner-form-wide.png") : QStringLiteral("planner-form-compact.png"));
        if (wide) {
            click(waitShown(QStringLiteral("nutriCustomFoodEmoji")));
            ASSERT_TRUE(waitShown(QStringLiteral("nutriEmojiGrid")));
            keepShot(QStringLiteral("planner-emoji-picker.png"));
            // The picker has to be closed before the drop, so that the amount dialog is the top
            // entry when the last close runs.
            ASSERT_TRUE(closeTopModalEntryForTest());
            // The drop opens the amount dialog, which is photographed and then closed without
            // confirming an amount.
            sendDrop(view->slotCard(QStringLiteral("pranzo")), *builtInFood("pollo"));
            ASSERT_TRUE(waitShown(QStringLiteral("nutriAmountDialog")));
            keepShot(QStringLiteral("planner-amount.png"));
            ASSERT_TRUE(closeTopModalEntryForTest());
        }
    }
}

}  // namespace nutritionist_diet_templates_test
