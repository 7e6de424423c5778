/*
 * Drives the planner along one path: openDashboard starts the program, signs in and waits for
 * client rows, selectClient waits for that client's planner, and dropWithAmount drops a food on a
 * slot and completes the amount dialog. The window and the session belong to the base fixture, and
 * restartDashboard replaces the window, so widget pointers taken before it must not be used
 * afterwards. The void helpers assert inside themselves, which ends the helper but not the calling
 * test. Lookups that return a pointer give null when nothing was found, and the caller has to
 * check.
 */
#pragma once
// The diet planner's tests in the real program as the demo nutritionist:
// the page opened at a window size, a client selected, typing, clicks, and
// drags carrying a catalogue food delivered as Qt delivers them.

#include "screens/console_fixture.h"
#include "screens/nutritionist/nutritionist_client_list.h"
#include "screens/nutritionist/nutritionist_dashboard_screen.h"
#include "screens/nutritionist/nutritionist_food_planner.h"
#include "support/program_theme.h"
#include "support/session_harness.h"
#include "support/window_driver.h"
#include "widgets/app_menu.h"
#include "widgets/builder/builder_drag.h"

#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>

namespace testsupport {

class NutritionistPlannerFixture : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The theme is created only for runs that keep screenshots; other runs leave the optional
        // empty.
        if (!qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) m_theme.emplace();
    }
    void TearDown() override {
        // The base tears down first, so the theme outlives whatever the base destroys here.
        ConsoleTest::TearDown();
        m_theme.reset();
    }

    // Searches by id, not by the displayed name, and returns null for an unknown id.
    // dropWithAmount dereferences the result directly, so it must be given an id from the built-in
    // catalogue.
    static nutri_plan::FoodPtr builtInFood(const char* id) {
        for (const nutri_plan::FoodPtr& f : nutri_plan::builtInFoods())
            if (f->id == QLatin1String(id)) return f;
        return nullptr;
    }
    NutritionistDashboardScreen* openDashboard(QSize size = QSize(1440, 900)) {
        startApp(size);
        // A failed assertion inside startApp only returns from startApp, so the failure is looked
        // up here before signing in.
        if (HasFatalFailure()) return nullptr;
        if (!signInTo(QStringLiteral("demo.nutri"), QStringLiteral("/nutritionist"))) return nullptr;
        NutritionistDashboardScreen* d = nullptr;
        waitUntil([&] {
            d = shown<NutritionistDashboardScreen>();
            // The conditions run left to right: the list is asked for its rows only once it
            // exists, and the wait for quiet starts only once rows have arrived.
            return d && d->clientList() && d->clientList()->clientModel()->rowCount() > 0 && waitUntilQuiet();
        });
        return d;
    }
    // The dashboard after a restart of the program on the same preferences file.
    NutritionistDashboardScreen* restartDashboard() {
        // The window is destroyed and pending events are run before the session restarts, so that
        // the old window does not meet the restarted session.
        app.reset();
        QCoreApplication::processEvents();
        session->restart();
        return openDashboard();
    }
    bool selectClient(NutritionistDashboardScreen* d, const QString& id) {
        d->selectClient(id);
        return waitUntil([&] {
            // A planner may still be visible for the client selected before, so visibility alone
            // proves nothing; the id must match and loading must have ended too.
            return d->selectedClient() && d->selectedClientId() == id && !d->loadingClient() && d->plannerView() &&
                   d->plannerView()->isVisible() && waitUntilQuiet();
        });
    }
    void click(QWidget* w) {
        ASSERT_TRUE(w);
        clickThrough(app.get(), w);
        QCoreApplication::processEvents();
    }
    QWidget* waitShown(const QString& name) {
        QWidget* w = nullptr;
        waitUntil([&] { return (w = shown<QWidget>(name)) != nullptr; });
        return w;
    }
    void type(const QString& name, const QString& text) {
        auto* input = qobject_cast<QLineEdit*>(waitShown(name));
        ASSERT_TRUE(input) << name.toStdString();
        // With the whole text selected, insert replaces it instead of adding to it. An empty text
        // is entered as a Backspace, which deletes the selection.
        input->setFocus();
        input->selectAll();
        if (text.isEmpty()) QTest::keyClick(input, Qt::Key_Backspace);
        else input->insert(text);
    }
    // A drag carrying a catalogue food entering and dropping on a target.
    static void sendDrop(QWidget* target, const nutri_plan::FoodItem& food) {
        ASSERT_TRUE(target);
        // The events only borrow the mime data, so it is held here until both have been delivered.
        // The food travels as its JSON under the planner's own mime type.
        std::unique_ptr<QMimeData> mime(builder_drag::mimeFor(food.toJson(), nutri_plan::kFoodMimeType));
        const QPointF at = QRectF(target->rect()).center();
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // Qt sends a drop only to a target that accepted the drag on entering, so a refusal ends
        // the helper before the drop.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
        QCoreApplication::processEvents();
    }
    // Drops a food on a slot of the shown day and answers the amount dialog.
    void dropWithAmount(NutritionistDashboardScreen* d, const char* foodId, const QString& slot, const QString& amount,
                        const QString& unit = QStringLiteral("g")) {
        // Null when no planner is open or when the shown day has no such slot, for instance
        // "merenda" on a day with two meals.
        NutriSlotCard* card = d->plannerView() ? d->plannerView()->slotCard(slot) : nullptr;
        ASSERT_TRUE(card) << slot.toStdString();
        sendDrop(card, *builtInFood(foodId));
        ASSERT_TRUE(waitShown(QStringLiteral("nutriAmountDialog")));
        // The dialog starts in grams, so the menu is opened only for another unit. Choosing one
        // rewrites the amount, to 1 for pieces and 100 otherwise, which is why the amount is typed
        // after this block and not before.
        if (unit != QLatin1String("g")) {
            auto* units = qobject_cast<AppDropdown*>(waitShown(QStringLiteral("nutriAmountUnit")));
            ASSERT_TRUE(units);
            units->openMenu();
            QWidget* entry = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (entry = menuEntryLabelled(app.get(), unit)) != nullptr; }));
            click(entry);
            EXPECT_EQ(qobject_cast<QLineEdit*>(waitShown(QStringLiteral("nutriAmountInput")))->text(),
                      unit == QLatin1String("qty") ? QStringLiteral("1") : QStringLiteral("100"));
        }
        type(QStringLiteral("nutriAmountInput"), amount);
        click(waitShown(QStringLiteral("nutriAmountAdd")));
        ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("nutriAmountDialog")); }));
    }
    void scrollTo(QWidget* w) {
        // Scroll areas can be nested, so the loop does not stop at the first that holds the
        // widget; an area without content is passed over.
        for (QScrollArea* s : allShown<QScrollArea>())
            if (s->widget() && s->widget()->isAncestorOf(w)) s->ensureWidgetVisible(w, 0, 0);
        QCoreApplication::processEvents();
    }

    std::optional<ProgramTheme> m_theme;
};

}  // namespace testsupport
