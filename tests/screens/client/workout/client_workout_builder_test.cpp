// The client's workout builder against the fake backend with the demo
// client: three steps with their checks, the catalogue search and filter
// menu, choosing exercises, the preset sheets, a superset made through its
// sheet, the note, the save (the workout reaches the backend and the
// client's lists are fetched again, the page closes); editing a workout
// that the trainer locked turns the save into a change request; a failed
// update keeps the page. The step dots move to their new shape; the
// alternative picker lists the entry's muscle first and its choice is saved
// with the entry; a catalogue row plays its clip from the backend only when
// opened; an entry's video is uploaded or taken from the catalogue (an
// exercise the library lacks is created first), refusals and failures keep
// the entry's old video. A screen reader finds the focus cards and the
// catalogue rows by role and name and presses them; the keyboard does too.

#include "screens/client/workout/client_workout_builder.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "providers/client_data_providers.h"
#include "providers/session_providers.h"
#include "screens/shell/page_registry.h"
#include "services/api_client.h"
#include "support/fake_backend.h"
#include "support/fake_client_workouts.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/test_video.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/builder/client_builder_entries_step.h"
#include "widgets/builder/client_builder_first_step.h"
#include "widgets/builder/client_builder_library_step.h"
#include "widgets/builder/client_builder_state.h"
#include "widgets/library/catalog_video_picker.h"
#include "widgets/library/exercise_video_view.h"
#include "widgets/file_pickers.h"
#include "widgets/long_press.h"
#include "widgets/search_field.h"

#include <QAccessible>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QListView>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <QVBoxLayout>

namespace {

using testsupport::waitUntil;

// Fixture that shows the builder alone in a bare window: a navigator with one label page at the
// bottom, and the builder pushed over it. The depth therefore tells whether the builder is open, 2
// with it and 1 after it closed. The helpers find widgets among the visible ones and run pending
// events first, so that a change just made is already on screen.
class ClientBuilderTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        theme = std::make_unique<testsupport::ProgramTheme>(testsupport::ProgramTheme::picturesWanted());
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        window = std::make_unique<QWidget>();
        window->resize(1440, 900);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The navigator is a child of the window and is deleted with it, so the fixture keeps a
        // plain pointer that must not be used after window.reset().
        navigator = new core::Navigator(nullptr, window.get());
        layout->addWidget(navigator);
        navigator->pushPage(new QLabel(QStringLiteral("below")));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        // A test's dialog override can hold a reference to a local variable of that test, so it is
        // cleared before anything else runs. Then the window goes before the theme and the session
        // its pages read from.
        setFileDialogForTesting({});
        window.reset();
        theme.reset();
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }

    // Opens the builder empty, or on a workout to edit when one is given. It returns once the
    // catalogue has loaded, since the library lookups and the pickers in the tests read it. The
    // check is an EXPECT because a function that returns a value cannot use ASSERT.
    ClientWorkoutBuilderPage* open(std::optional<QJsonObject> workout = std::nullopt) {
        auto* page = new ClientWorkoutBuilderPage(c(), std::move(workout));
        navigator->pushPage(page);
        QCoreApplication::processEvents();
        EXPECT_TRUE(waitUntil([&] { return !page->state().libraryLoading; })) << "catalogue loaded";
        return page;
    }
    // Clicks the centre of a widget as a mouse would, with pending events run before it so that
    // the layout is current, and after it so that the caller sees the effect. A null or hidden
    // widget fails the test here and ends this helper, not the test that called it.
    void click(QWidget* w) {
        QCoreApplication::processEvents();
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QCoreApplication::processEvents();
    }
    // Gives the first visible match at once, without waiting; null means not shown, and the tests
    // use that to check that something is closed. The root narrows the search to one card, since
    // the cards repeat the same child names.
    template <typename T = QWidget>
    T* shown(const QString& name, QWidget* root = nullptr) {
        QCoreApplication::processEvents();
        for (T* w : (root ? root : window.get())->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    QWidget* cardOf(const QString& entryName) {
        QCoreApplication::processEvents();
        // The cards share one object name and carry the exercise in the property "entryName", so
        // the card of a renamed exercise is found under its new name.
        for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("entryCard")))
            if (w->isVisible() && w->property("entryName").toString() == entryName) return w;
        return nullptr;
    }
    QWidget* presetChip(const QString& text) {
        QCoreApplication::processEvents();
        for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("presetChip")))
            if (w->isVisible() && w->accessibleName() == text) return w;
        return nullptr;
    }
    void screenshot(const QString& name) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        window->grab().save(dir + QStringLiteral("/client-builder-%1-%2.png").arg(name).arg(window->width()));
    }
    QJsonArray clientWorkouts() {
        // Asks the backend itself instead of the page's providers, so the answer shows what was
        // stored. The call is a GET of its own, which matters where a test counts the fetches of
        // this path.
        std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
        return testsupport::run(api->get(QStringLiteral("/api/client/workouts"))).data.toObject().value("workouts").toArray();
    }
    QJsonObject clientWorkout(const QString& id) {
        for (const QJsonValue& w : clientWorkouts())
            if (w.toObject().value("id") == id) return w.toObject();
        return {};
    }
    QList<QWidget*> allShown(const QString& name) {
        QCoreApplication::processEvents();
        QList<QWidget*> out;
        for (QWidget* w : window->findChildren<QWidget*>(name))
            if (w->isVisible()) out << w;
        return out;
    }
    // The names the open alternative picker lists, in its order.
    QStringList pickerRows() {
        QStringList out;
        for (QWidget* w : allShown(QStringLiteral("alternativeRow"))) out << w->accessibleName();
        return out;
    }
    QString toastText() {
        QCoreApplication::processEvents();
        QWidget* toast = currentAppToast();
        if (!toast) return {};
        // The first label with a text is taken as the message and returned whole, so the tests can
        // compare it exactly; with no toast the result is empty.
        for (QLabel* l : toast->findChildren<QLabel*>())
            if (!l->text().isEmpty()) return l->text();
        return {};
    }
    static QJsonObject libraryItem(ClientWorkoutBuilderPage* page, const QString& name) {
        for (const QJsonObject& item : page->state().library())
            if (item.value("name").toString() == name) return item;
        return {};
    }
    // A right click on the entry's thumbnail and name, as the window system delivers it.
    void secondaryClick(QWidget* w) {
        ASSERT_TRUE(w);
        const QPoint at = w->rect().center();
        // The event can live on the stack because sendEvent delivers it before it returns. It
        // needs the position both in the widget and on the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &event);
        QCoreApplication::processEvents();
    }
    // The video menu at the entry (a right click, or a press held on the program's
    // clock), then one of its two rows (0 catalogue, 1 upload).
    void chooseVideoSource(const QString& entryName, int row, bool hold = false) {
        QWidget* info = shown(QStringLiteral("entryInfo"), cardOf(entryName));
        ASSERT_TRUE(info);
        if (hold) {
            QTest::mousePress(info, Qt::LeftButton, Qt::NoModifier, info->rect().center());
            // The hold is measured on the test clock, so moving it by the hold time opens the menu
            // without a real wait. The button is released after the menu is up, which also shows
            // that the late release is not taken for a tap.
            clock.advance(long_press::kHoldMs);
            QCoreApplication::processEvents();
        } else {
            secondaryClick(info);
        }
        ASSERT_TRUE(waitUntil([&] { return allShown(QStringLiteral("menuEntry")).size() == 2; })) << "the video menu opens";
        if (hold) {
            QTest::mouseRelease(info, Qt::LeftButton, Qt::NoModifier, info->rect().center());
            QCoreApplication::processEvents();
            EXPECT_FALSE(shown(QStringLiteral("detailDialogName"))) << "a held press is no tap on the card";
        }
        click(allShown(QStringLiteral("menuEntry")).at(row));
    }
    // The shown control of the window's accessibility tree with this role and name (none: not there).
    QAccessibleInterface* accessible(QAccessible::Role role, const QString& name) {
        QCoreApplication::processEvents();
        std::function<QAccessibleInterface*(QAccessibleInterface*)> find = [&](QAccessibleInterface* node) -> QAccessibleInterface* {
            // An invisible node ends the search of its whole branch, so controls of a step or
            // sheet that is not on screen are not found even if their widgets still exist.
            if (!node || node->state().invisible) return nullptr;
            if (node->role() == role && node->text(QAccessible::Name) == name) return node;
            for (int i = 0; i < node->childCount(); ++i)
                if (QAccessibleInterface* found = find(node->child(i))) return found;
            return nullptr;
        };
        return find(QAccessible::queryAccessibleInterface(window.get()));
    }
    // Runs the control's press action as a screen reader asks for it; false when it offers none.
    static bool pressThroughAccessibility(QAccessibleInterface* control) {
        QAccessibleActionInterface* actions = control ? control->actionInterface() : nullptr;
        // A control without an action interface, or without the press action, gives false, so a
        // widget that merely looks like a button fails the test instead of being pressed some
        // other way.
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) return false;
        actions->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
    std::unique_ptr<testsupport::ProgramTheme> theme;
    std::unique_ptr<QWidget> window;
    core::Navigator* navigator = nullptr;
};

// Walks through the three steps once and follows the choices into the request: three exercises are
// chosen, two of them become one superset, so two blocks are sent. The names of the two strength
// exercises are read from the list, so the test does not rely on which one the search puts first.
TEST_F(ClientBuilderTest, ANewWorkoutInThreeStepsReachesTheBackendAndThePageCloses) {
    ClientWorkoutBuilderPage* page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->step(), 0);
    EXPECT_FALSE(page->backButton()->isVisible());
    EXPECT_EQ(page->primaryButton()->label(), QStringLiteral("Avanti"));
    EXPECT_TRUE(page->stepDots().at(0)->property("current").toBool());
    screenshot("step1");
    EXPECT_EQ(page->firstStep()->titleField()->accessibleName(), QStringLiteral("Titolo")) << "the title field is named for assistive technology";

    // An empty title: the error and the shake, and no step.
    page->firstStep()->titleField()->setText(QStringLiteral("   "));
    // Three spaces count as an empty title. They stay in the field and the typed "Petto" is added
    // behind them, so the title "Petto" in the request also shows that the spaces before it are
    // removed.
    click(page->primaryButton());
    EXPECT_EQ(page->step(), 0);
    EXPECT_TRUE(page->state().titleError);
    EXPECT_EQ(page->shakeCount(), 1);
    QTest::keyClicks(page->firstStep()->titleField(), QStringLiteral("Petto"));
    EXPECT_FALSE(page->state().titleError) << "typing clears the error";
    click(page->firstStep()->focusCards().at(1));  // "Petto"
    EXPECT_EQ(page->state().chosenFocus, QStringLiteral("petto"));
    click(page->firstStep()->focusCards().at(1));
    EXPECT_FALSE(page->state().chosenFocus) << "a second tap clears the focus";
    EXPECT_EQ(page->firstStep()->focusColumns(), 6);
    // Nothing has set the duration, so 45 min is the default; the same text is expected in the
    // request.
    EXPECT_EQ(page->firstStep()->durationValue()->text(), QStringLiteral("45 min"));

    click(page->primaryButton());
    ASSERT_EQ(page->step(), 1);
    ClientBuilderLibraryStep* library = page->libraryStep();
    EXPECT_GT(library->listedCount(), 100);
    EXPECT_LE(library->rows().size(), 40) << "rows are built a page at a time";
    // Going on with no exercise chosen is refused as the empty title was: the step stays, an error
    // line shows and the shake count goes from 1 to 2.
    click(page->primaryButton());
    EXPECT_EQ(page->step(), 1);
    EXPECT_TRUE(library->errorLine()->isVisible());
    EXPECT_EQ(page->shakeCount(), 2);

    // A search with a typo, then choosing the first two rows.
    QTest::keyClicks(library->searchField()->input(), QStringLiteral("panca inclinta"));
    // The typed "inclinta" lacks an a, and the search still finds "inclinata". mid(0, 3) yields
    // fewer rows when fewer are listed, so two results are enough.
    ASSERT_GT(library->rows().size(), 1);
    for (ClientLibraryRow* r : library->rows().mid(0, 3)) EXPECT_TRUE(r->name().startsWith(QStringLiteral("Panca inclinata"))) << r->name().toStdString();
    // The names are copied before the first choice, and the second row is then looked up by name,
    // because a change of the state can rebuild the rows.
    const QString first = library->rows().at(0)->name(), second = library->rows().at(1)->name();
    click(library->rows().at(0)->selectButton());
    EXPECT_FALSE(library->errorLine()->isVisible()) << "choosing clears the error";
    click(library->rowNamed(second)->selectButton());
    EXPECT_TRUE(library->rowNamed(first)->isSelected());
    EXPECT_EQ(library->countChip()->text(), QStringLiteral("2 esercizi selezionati"));
    screenshot("step2");
    // A cardio machine through the type filter.
    library->searchField()->input()->selectAll();
    QTest::keyClicks(library->searchField()->input(), QStringLiteral("cyclete"));
    // The filter is written into the page's state directly, without the filter menu; notifyChanged
    // is what makes the list and the pill follow, and without it they would still show the earlier
    // state.
    page->state().typeFilter = QStringLiteral("cardio");
    page->state().notifyChanged();
    ASSERT_TRUE(shown(QStringLiteral("filterPill")));
    ClientLibraryRow* bike = nullptr;
    for (ClientLibraryRow* r : library->rows())
        if (r->name() == QStringLiteral("Cyclette costante")) bike = r;
    QStringList names;
    for (ClientLibraryRow* r : library->rows()) names << r->name();
    ASSERT_TRUE(bike) << names.join(", ").toStdString();
    click(bike->selectButton());
    click(shown(QStringLiteral("filterPill")));
    EXPECT_EQ(page->state().typeFilter, QStringLiteral("Tutti")) << "a tap on the pill removes its filter";

    click(page->primaryButton());
    ASSERT_EQ(page->step(), 2);
    EXPECT_EQ(page->primaryButton()->label(), QStringLiteral("Crea Allenamento"));
    ASSERT_TRUE(cardOf(first));
    ASSERT_TRUE(shown(QStringLiteral("metric_min"), cardOf(QStringLiteral("Cyclette costante")))) << "cardio shows minutes";

    // Four sets through the preset sheet; rest typed in the field.
    click(shown(QStringLiteral("metric_sets"), cardOf(first)));
    ASSERT_TRUE(presetChip(QStringLiteral("3")));
    EXPECT_TRUE(presetChip(QStringLiteral("3"))->property("selected").toBool()) << "the current value is marked";
    click(presetChip(QStringLiteral("4")));
    EXPECT_TRUE(waitUntil([&] { return page->state().model.selection.at(0).sets == 4; })) << "the chip sets the sets";
    EXPECT_FALSE(presetChip(QStringLiteral("4"))) << "the sheet closes";
    click(shown(QStringLiteral("metric_rest"), cardOf(first)));
    QLineEdit* field = shown<QLineEdit>(QStringLiteral("presetField"));
    ASSERT_TRUE(field);
    field->setText(QStringLiteral("90 sec"));
    click(shown(QStringLiteral("presetOk")));
    EXPECT_TRUE(waitUntil([&] { return page->state().model.selection.at(0).rest == 90; })) << "the field's digits";

    // A superset of the two strength exercises.
    click(page->entriesStep()->supersetPill());
    QList<QCheckBox*> checks;
    for (QCheckBox* cb : window->findChildren<QCheckBox*>(QStringLiteral("groupCheck")))
        if (cb->isVisible()) checks << cb;
    ASSERT_EQ(checks.size(), 3);
    auto* create = shown<AppActionButton>(QStringLiteral("createGroup"));
    ASSERT_TRUE(create);
    // The second box is ticked before the first, yet the request below holds the first exercise as
    // item 0: a superset follows the order of the workout, not the order of the ticks.
    checks.at(1)->setChecked(true);
    EXPECT_FALSE(create->isShownEnabled()) << "one exercise is no group";
    checks.at(0)->setChecked(true);
    click(create);
    ASSERT_TRUE(shown(QStringLiteral("groupBlock")));

    // A note on the cardio entry.
    click(shown(QStringLiteral("noteRow"), cardOf(QStringLiteral("Cyclette costante"))));
    auto* note = shown<QPlainTextEdit>(QStringLiteral("noteField"));
    ASSERT_TRUE(note);
    // The blanks around the note are there to show that it is saved without them.
    note->setPlainText(QStringLiteral("  ritmo costante  "));
    click(shown(QStringLiteral("noteSave")));
    screenshot("step3");

    // Counted before the save, so that a fetch caused by it can be told from the earlier ones.
    const int listFetches = backend.count("GET", "/api/client/workouts");
    click(page->primaryButton());
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/client/workout/create"));
    const QJsonObject body = backend.requests("POST", "/api/client/workout/create").last().jsonObject();
    EXPECT_EQ(body.value("title"), "Petto");
    EXPECT_EQ(body.value("duration"), "45 min");
    EXPECT_EQ(body.value("difficulty"), "Intermedio");
    // QJsonValue tells a missing key, which is undefined, from null, so this holds only if the key
    // is sent with a null value.
    EXPECT_TRUE(body.value("image_url").isNull());
    const QJsonArray exercises = body.value("exercises").toArray();
    ASSERT_EQ(exercises.size(), 2) << "the superset, then the cardio entry";
    const QJsonObject superset = exercises.at(0).toObject();
    EXPECT_EQ(superset.value("kind"), "superset");
    // The block has three sets of its own while its first item keeps the four chosen in the preset
    // sheet, so the two numbers are stored side by side.
    EXPECT_EQ(superset.value("sets"), 3);
    const QJsonArray items = superset.value("items").toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).toObject().value("name"), first);
    EXPECT_EQ(items.at(0).toObject().value("sets"), 4);
    EXPECT_EQ(items.at(0).toObject().value("rest"), 90);
    const QJsonObject cardio = exercises.at(1).toObject();
    EXPECT_EQ(cardio.value("is_cardio"), true);
    // 20 minutes are the default for cardio, as nothing in this test sets them; such an entry
    // leaves the sets out altogether.
    EXPECT_EQ(cardio.value("duration_min"), 20);
    EXPECT_EQ(cardio.value("note"), "ritmo costante");
    EXPECT_FALSE(cardio.contains("sets"));

    EXPECT_TRUE(waitUntil([&] { return navigator->depth() == 1; })) << "the page closes after the save";
    EXPECT_TRUE(waitUntil([&] {
        // The provider is read inside the wait to give an outdated list a reason to fetch again:
        // the page left on the navigator is a plain label that asks for nothing.
        c().read(clientWorkoutsProvider);
        return backend.count("GET", "/api/client/workouts") > listFetches;
    })) << "the client's lists are fetched again";
    bool found = false;
    for (const QJsonValue& w : clientWorkouts()) found = found || w.toObject().value("title") == QLatin1String("Petto");
    EXPECT_TRUE(found) << "the workout is among the client's plans";
}

// Opens a workout that the trainer has locked and saves it unchanged. The update is still sent to
// the backend, and the change request opens after it. Sending that request does not count as a
// save, so unlike after a stored workout the builder stays on the navigator.
TEST_F(ClientBuilderTest, ALockedWorkoutTurnsTheSaveIntoAChangeRequest) {
    QJsonObject locked;
    for (const QJsonValue& w : clientWorkouts())
        if (w.toObject().value("id") == QLatin1String(fake::kTrainerLockedWorkoutId)) locked = w.toObject();
    ASSERT_FALSE(locked.isEmpty());
    ClientWorkoutBuilderPage* page = open(locked);
    EXPECT_EQ(page->step(), 2) << "an edited workout opens on its exercises";
    EXPECT_TRUE(page->backButton()->isVisible());
    EXPECT_EQ(page->primaryButton()->label(), QStringLiteral("Aggiorna Allenamento"));
    ASSERT_GE(page->state().model.selection.size(), 2);
    const QString firstName = page->state().model.selection.at(0).name;

    click(page->primaryButton());
    ASSERT_TRUE(backend.waitForRequests("PUT", QStringLiteral("/api/client/workout/") + fake::kTrainerLockedWorkoutId));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("planChangeBody")) != nullptr; })) << "the change request opens";
    QList<QWidget*> choices;
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("planChangeExercise")))
        if (w->isVisible()) choices << w;
    ASSERT_EQ(choices.size(), page->state().model.selection.size()) << "one choice per exercise of the workout";
    EXPECT_EQ(choices.at(0)->property("exerciseName").toString(), firstName);
    QTest::mouseClick(choices.at(0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
    QCoreApplication::processEvents();
    auto* noteField = shown<QPlainTextEdit>(QStringLiteral("planChangeNote"));
    ASSERT_TRUE(noteField);
    noteField->setPlainText(QStringLiteral("Vorrei la pressa al posto dello squat"));
    click(shown(QStringLiteral("planChangeSend")));
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/client/plan-change-requests"));
    const QJsonObject request = backend.requests("POST", "/api/client/plan-change-requests").last().jsonObject();
    EXPECT_EQ(request.value("workout_id"), fake::kTrainerLockedWorkoutId);
    EXPECT_EQ(request.value("items").toArray().at(0).toObject().value("exercise_name"), firstName);
    EXPECT_TRUE(waitUntil([&] { return !page->isSaving(); }));
    EXPECT_EQ(navigator->depth(), 2) << "the page stays with its state";
    ASSERT_TRUE(currentAppToast());
    EXPECT_EQ(currentAppToast()->findChild<QLabel*>() ? currentAppToast()->findChild<QLabel*>()->text() : QString(),
              QStringLiteral("Richiesta inviata al trainer"));
}

// Scripts one refusal and then lets the backend answer by itself, so the same button fails the
// first time and saves the second. Between the two tries the page must keep its step and its
// entries.
TEST_F(ClientBuilderTest, AFailedUpdateKeepsThePageAndASecondTrySaves) {
    QJsonObject pull;
    // The workout is taken from the backend's list instead of being written here, so the test
    // edits it in the form in which the client receives it.
    for (const QJsonValue& w : clientWorkouts())
        if (w.toObject().value("id") == QLatin1String("w-pull")) pull = w.toObject();
    ASSERT_FALSE(pull.isEmpty());
    ClientWorkoutBuilderPage* page = open(pull);
    backend.script("PUT", "/api/client/workout/w-pull", fake::Reply::detail(500, QStringLiteral("boom")), 1);
    click(page->primaryButton());
    ASSERT_TRUE(backend.waitForRequests("PUT", "/api/client/workout/w-pull"));
    EXPECT_TRUE(waitUntil([&] { return !page->isSaving(); }));
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_EQ(page->step(), 2);
    EXPECT_FALSE(shown(QStringLiteral("planChangeBody"))) << "only a trainer lock asks the trainer";

    // The removed entry and the edited title go with the second try.
    page->state().model.removeEntry(page->state().model.selection.at(0).uid);
    page->state().notifyChanged();
    click(page->primaryButton());
    // The 2 counts both updates since the test began, so the wait does not end on the refused one
    // and last() is the body of the second.
    ASSERT_TRUE(backend.waitForRequests("PUT", "/api/client/workout/w-pull", 2));
    const QJsonObject body = backend.requests("PUT", "/api/client/workout/w-pull").last().jsonObject();
    EXPECT_EQ(body.value("duration"), "55 min");
    EXPECT_EQ(body.value("exercises").toArray().size(), 3);
    EXPECT_FALSE(body.value("exercises").toArray().at(0).toObject().contains("id")) << "block ids are not written back";
    EXPECT_TRUE(waitUntil([&] { return navigator->depth() == 1; }));
}

// Covers moving back, which keeps what was typed, and closing, which works although the typed
// title has not been saved. Then the same page is built through the registry from an id alone,
// without a workout object in hand.
TEST_F(ClientBuilderTest, BackGoesOneStepAndTheBuilderOpensThroughTheRegistry) {
    ClientWorkoutBuilderPage* page = open();
    page->firstStep()->titleField()->setText(QStringLiteral("Gambe"));
    click(page->primaryButton());
    ASSERT_EQ(page->step(), 1);
    click(page->backButton());
    EXPECT_EQ(page->step(), 0);
    EXPECT_EQ(page->firstStep()->titleField()->text(), QStringLiteral("Gambe")) << "the title stays";
    click(page->closeButton());
    EXPECT_TRUE(waitUntil([&] { return navigator->depth() == 1; })) << "the close button closes at once";

    // By id through the page registry: the workout is looked up in the client's lists.
    core::RouteState state;
    PageArgs args{state, {{QStringLiteral("id"), QStringLiteral("w-pull")}}, c()};
    // The registry returns a widget that first has to look the workout up, and the builder appears
    // inside it as a child later. The wait therefore searches for the child and assigns it in the
    // condition itself.
    QWidget* byId = PageRegistry::buildPage(QStringLiteral("client-workout-builder"), args);
    navigator->pushPage(byId);
    ClientWorkoutBuilderPage* loaded = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (loaded = byId->findChild<ClientWorkoutBuilderPage*>()) != nullptr; }));
    EXPECT_TRUE(loaded->isEditing());
    EXPECT_EQ(loaded->state().model.title, QStringLiteral("Tirata - Dorso e bicipiti"));
    click(loaded->closeButton());
    EXPECT_TRUE(waitUntil([&] { return navigator->depth() == 1; }));
}

// Follows a new exercise from its dialog into the catalogue, then a catalogue exercise into the
// workout, where its name and sets are changed. The cardio filter set at the start is there to be
// cleared: the new exercise is of type Isolation and would be hidden under it.
TEST_F(ClientBuilderTest, ACustomExerciseIsCreatedAndFoundAndAnEntryIsEditedInItsDetail) {
    ClientWorkoutBuilderPage* page = open();
    page->firstStep()->titleField()->setText(QStringLiteral("Spinta"));
    click(page->primaryButton());
    ASSERT_EQ(page->step(), 1);
    page->state().typeFilter = QStringLiteral("cardio");
    page->state().notifyChanged();
    EXPECT_EQ(customExerciseMuscles(page->state().library()).value(0), QStringLiteral("petto"))
        << "a catalogue without \"muscle\" texts offers the fixed groups";
    // Four entries give three groups: the second "petto" is dropped, but "Petto" and "petto" count
    // as different, and the order is by character code, so capitals come before small letters.
    EXPECT_EQ(customExerciseMuscles({{{"muscle", "Schiena"}}, {{"muscle", "petto"}}, {{"muscle", "Petto"}}, {{"muscle", "petto"}}}),
              (QStringList{"Petto", "Schiena", "petto"}));

    click(shown(QStringLiteral("createExercise")));
    ASSERT_TRUE(shown(QStringLiteral("customExerciseForm")));
    click(shown(QStringLiteral("customCreate")));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("customError"))->text(), QStringLiteral("Inserisci un nome"));
    EXPECT_EQ(backend.count("POST", "/api/exercises"), 0);
    QTest::keyClicks(shown<QLineEdit>(QStringLiteral("customName")), QStringLiteral(" Panca al cavo basso "));
    EXPECT_FALSE(shown(QStringLiteral("customError"))) << "typing clears the error";
    click(shown(QStringLiteral("customCreate")));
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/exercises"));
    // The name is sent without the blanks typed around it. Muscle and type were not touched, so
    // petto, the first in the list of groups, and Isolation are the defaults.
    EXPECT_EQ(backend.requests("POST", "/api/exercises").last().jsonObject(),
              (QJsonObject{{"name", "Panca al cavo basso"}, {"muscle", "petto"}, {"type", "Isolation"}}));
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("customExerciseForm")); })) << "the dialog closes";
    EXPECT_EQ(page->state().search, QStringLiteral("Panca al cavo basso"));
    EXPECT_EQ(page->state().typeFilter, QStringLiteral("Tutti"));
    // One fetch came with open(), so the second is the reload after the creation. It has to be
    // waited for before the rows are read, or the old catalogue would be searched.
    ASSERT_TRUE(backend.waitForRequests("GET", "/api/exercises", 2)) << "the catalogue is loaded again";
    ASSERT_TRUE(waitUntil([&] { return !page->state().libraryLoading; }));
    ClientBuilderLibraryStep* library = page->libraryStep();
    ASSERT_FALSE(library->rows().isEmpty());
    EXPECT_EQ(library->rows().at(0)->name(), QStringLiteral("Panca al cavo basso")) << "the new exercise is found first";
    library->searchField()->input()->selectAll();
    QTest::keyClicks(library->searchField()->input(), QStringLiteral("croci ai cavi"));
    ASSERT_FALSE(library->rows().isEmpty());
    const QString chosen = library->rows().at(0)->name();

    // Chosen, then renamed with four sets in its detail dialog.
    click(library->rows().at(0)->selectButton());
    click(page->primaryButton());
    ASSERT_EQ(page->step(), 2);
    click(shown(QStringLiteral("entryInfo"), cardOf(chosen)));
    auto* name = shown<QLineEdit>(QStringLiteral("detailDialogName"));
    ASSERT_TRUE(name) << "the detail dialog opens";
    name->setText(QStringLiteral("Croci al cavo basso"));
    // One press on plus takes the default of three sets to four; name and sets reach the model
    // together when the dialog is applied.
    click(shown(QStringLiteral("setsPlus")));
    click(shown(QStringLiteral("detailDialogApply")));
    ASSERT_TRUE(waitUntil([&] { return cardOf(QStringLiteral("Croci al cavo basso")) != nullptr; }));
    EXPECT_EQ(page->state().model.selection.at(0).sets, 4);
}


// Switches the motion on for the first half, to catch the dots between two shapes, and off for the
// second, where the end state must be there at once.
TEST_F(ClientBuilderTest, TheStepsCrossFadeAndTheDotsMoveToTheirNewWidthAndColour) {
    ClientWorkoutBuilderPage* page = open();
    const QList<QWidget*> dots = page->stepDots();
    ASSERT_EQ(dots.size(), 3);
    EXPECT_EQ(dots.at(0)->width(), px(24));
    EXPECT_EQ(dots.at(1)->width(), px(8));
    // Reads the colour from a picture of the dot, not from a property, so it checks what is
    // painted. The centre lies inside the dot whatever its width.
    const auto centre = [](QWidget* dot) { return dot->grab().toImage().pixelColor(dot->rect().center()); };

    AppAnim::setEnabled(true);
    page->firstStep()->titleField()->setText(QStringLiteral("Gambe"));
    click(page->primaryButton());
    ASSERT_EQ(page->step(), 1);
    EXPECT_TRUE(shown(QStringLiteral("pageTransition"), page)) << "the steps cross-fade";
    // Read right after the click, while the transition has barely begun: the growing dot must be
    // below 24 and the shrinking one above 8, so a jump to the end values would fail.
    EXPECT_LT(dots.at(1)->width(), px(24)) << "the new step's dot grows over its transition";
    EXPECT_GT(dots.at(0)->width(), px(8)) << "the left step's dot shrinks over it";
    ASSERT_TRUE(waitUntil([&] { return dots.at(1)->width() == px(24) && dots.at(0)->width() == px(8); }));
    EXPECT_TRUE(waitUntil([&] { return !shown(QStringLiteral("pageTransition"), page); })) << "and the live step shows";
    ASSERT_TRUE(waitUntil([&] { return centre(dots.at(1)) == AppColors::primary(); })) << "the current dot in the accent";
    EXPECT_EQ(centre(dots.at(0)), ClientColors::success()) << "a done step in green";
    EXPECT_EQ(dots.at(2)->width(), px(8));
    EXPECT_TRUE(dots.at(1)->property("current").toBool());

    // The switch is global and outlives the fixture, so this also leaves the motion off for the
    // tests that follow. No wait is needed after the next click.
    AppAnim::setEnabled(false);
    click(page->backButton());
    EXPECT_EQ(dots.at(0)->width(), px(24)) << "without motion the dots jump to their shape";
    EXPECT_EQ(centre(dots.at(0)), AppColors::primary());
    EXPECT_EQ(dots.at(1)->width(), px(8));
}

// Builds the expected order from the library itself and compares the picker with it, so the
// catalogue can grow without a change here. The entry then goes from no alternative to its limit
// of three, and the saved request must hold them in the order they were chosen.
TEST_F(ClientBuilderTest, AlternativesListTheEntrysMuscleFirstAndAreSavedWithTheEntry) {
    const QJsonObject full = clientWorkout(QStringLiteral("w-full"));
    ASSERT_FALSE(full.isEmpty());
    ClientWorkoutBuilderPage* page = open(full);
    ASSERT_EQ(page->step(), 2);
    const QString entryName = QStringLiteral("Panca manubri");  // muscle "petto"
    ASSERT_TRUE(cardOf(entryName));
    // What the picker should list: the library's "petto" items, then all others, each in library order.
    QStringList same, others;
    for (const QJsonObject& item : page->state().library()) {
        const QString name = item.value("name").toString();
        if (name == entryName) continue;
        // The presence of the key decides: an item with muscle_group is sorted by it even when
        // that text is empty, and muscle counts only when the key is absent.
        const QString muscle = item.contains("muscle_group") ? item.value("muscle_group").toString() : item.value("muscle").toString();
        (muscle == QLatin1String("petto") ? same : others) << name;
    }
    // The test chooses three exercises of this muscle, so more than three keep the group from
    // running out before the last check.
    ASSERT_GT(same.size(), 3);

    click(shown(QStringLiteral("altRow"), cardOf(entryName)));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("alternativePicker")) != nullptr; })) << "the picker opens";
    const QStringList listed = pickerRows();
    ASSERT_GT(listed.size(), same.size());
    EXPECT_EQ(listed.mid(0, same.size()), same);
    EXPECT_EQ(listed.at(same.size()), others.at(0));
    EXPECT_FALSE(listed.contains(entryName)) << "never the entry's own exercise";
    EXPECT_EQ(allShown(QStringLiteral("alternativeSameMuscle")).size(), same.size()) << "the entry's muscle is marked";
    screenshot("alternatives");

    // Both sides lower-cased; a trailing space stays part of the query.
    auto* search = shown<QLineEdit>(QStringLiteral("alternativeSearch"));
    ASSERT_TRUE(search);
    search->setText(QStringLiteral("CROCI AI CAVI DAL"));
    // Without the last blank the query fits both names. With it, "dal " no longer fits
    // "dall'alto", where another l follows, so one row is left; a query that was trimmed would
    // still give two.
    EXPECT_EQ(pickerRows(), (QStringList{QStringLiteral("Croci ai cavi dall'alto"), QStringLiteral("Croci ai cavi dal basso")}));
    search->setText(QStringLiteral("CROCI AI CAVI DAL "));
    ASSERT_EQ(pickerRows(), QStringList{QStringLiteral("Croci ai cavi dal basso")});
    click(allShown(QStringLiteral("alternativeRow")).at(0));
    EXPECT_TRUE(waitUntil([&] { return !shown(QStringLiteral("alternativePicker")); })) << "a choice closes the picker";
    const QJsonObject item = libraryItem(page, QStringLiteral("Croci ai cavi dal basso"));
    const QJsonObject expected{{"name", "Croci ai cavi dal basso"},
                               {"muscle", "petto"},
                               {"type", "Isolation"},
                               {"video_id", ""},
                               {"video_url", item.value("video_url").toString()}};
    ASSERT_EQ(page->state().model.selection.at(1).name, entryName);
    ASSERT_EQ(page->state().model.selection.at(1).alternatives.size(), 1);
    EXPECT_EQ(page->state().model.selection.at(1).alternatives.at(0), expected) << "exactly the five keys, missing ones empty";
    EXPECT_EQ(shown<QLabel>(QStringLiteral("altCount"), cardOf(entryName))->text(), QStringLiteral("1/3"));

    // Two more: what is chosen is not offered again; at three the row takes no more.
    for (int i = 0; i < 2; ++i) {
        click(shown(QStringLiteral("altRow"), cardOf(entryName)));
        ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("alternativePicker")) != nullptr; }));
        const QStringList offered = pickerRows();
        EXPECT_FALSE(offered.contains(QStringLiteral("Croci ai cavi dal basso")));
        // In the first round same.at(0) leads the list and is chosen; in the second it is gone and
        // same.at(1) leads.
        EXPECT_EQ(offered.at(0), same.at(i)) << "the earlier choice left the list";
        click(allShown(QStringLiteral("alternativeRow")).at(0));
        ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("alternativePicker")); }));
    }
    EXPECT_EQ(shown<QLabel>(QStringLiteral("altCount"), cardOf(entryName))->text(), QStringLiteral("3/3"));
    click(shown(QStringLiteral("altRow"), cardOf(entryName)));
    EXPECT_FALSE(shown(QStringLiteral("alternativePicker"))) << "a full entry opens no picker";

    // The close button leaves another entry as it was.
    click(shown(QStringLiteral("altRow"), cardOf(QStringLiteral("Goblet squat"))));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("alternativeClose")) != nullptr; }));
    click(shown(QStringLiteral("alternativeClose")));
    EXPECT_TRUE(waitUntil([&] { return !shown(QStringLiteral("alternativePicker")); }));
    EXPECT_TRUE(page->state().model.selection.at(0).alternatives.isEmpty());

    click(page->primaryButton());
    ASSERT_TRUE(backend.waitForRequests("PUT", "/api/client/workout/w-full"));
    const QJsonArray saved = backend.requests("PUT", "/api/client/workout/w-full").last().jsonObject().value("exercises").toArray();
    ASSERT_GE(saved.size(), 2);
    // The saved blocks keep the order of the entries, so block 1 is the entry with the
    // alternatives, and block 0 is the one whose picker was closed without a choice.
    const QJsonArray alternatives = saved.at(1).toObject().value("alternatives").toArray();
    ASSERT_EQ(alternatives.size(), 3);
    EXPECT_EQ(alternatives.at(0).toObject(), expected);
    EXPECT_EQ(alternatives.at(1).toObject().value("name"), same.at(0));
    EXPECT_EQ(alternatives.at(2).toObject().value("name"), same.at(1));
    EXPECT_TRUE(saved.at(0).toObject().value("alternatives").toArray().isEmpty());
}

// Compares two catalogue rows, one with a clip and one without, closed and opened. A closed row
// shows a still and must hold no player, so that a long list does not start videos that nobody
// asked for.
TEST_F(ClientBuilderTest, ACatalogueRowPlaysItsClipFromTheBackendOnlyWhenOpened) {
    ClientWorkoutBuilderPage* page = open();
    page->firstStep()->titleField()->setText(QStringLiteral("Spinta"));
    click(page->primaryButton());
    ASSERT_EQ(page->step(), 1);
    ClientBuilderLibraryStep* library = page->libraryStep();
    QTest::keyClicks(library->searchField()->input(), QStringLiteral("panca piana"));
    const QString withClip = QStringLiteral("Panca piana con bilanciere"), withoutClip = QStringLiteral("Panca piana con manubri");
    const QString clip = libraryItem(page, withClip).value("video_url").toString();
    ASSERT_TRUE(clip.startsWith(QStringLiteral("/storage/"))) << clip.toStdString();
    ASSERT_TRUE(libraryItem(page, withoutClip).value("video_url").toString().isEmpty());
    ASSERT_TRUE(library->rowNamed(withClip));
    EXPECT_EQ(library->rowNamed(withClip)->accessibleName(), withClip) << "a row is named by its exercise for assistive technology";
    auto* still = library->rowNamed(withClip)->findChild<ExerciseVideoView*>();
    ASSERT_TRUE(still) << "the collapsed row shows the clip's still";
    EXPECT_FALSE(still->autoplay());
    EXPECT_FALSE(still->hasPlayer());

    click(library->rowNamed(withClip));
    ASSERT_TRUE(library->rowNamed(withClip)->isExpanded());
    // The row's video frame is an ExerciseVideoView when there is a clip, and a widget with its
    // own object name when there is none, so the cast tells the two apart.
    auto* playing = qobject_cast<ExerciseVideoView*>(library->rowNamed(withClip)->videoFrame());
    ASSERT_TRUE(playing) << "the opened row holds the video";
    EXPECT_TRUE(playing->autoplay());
    // The library holds a path that starts with /storage/, while the view may hold a full address,
    // so just the end is compared. The same path is what the backend has to see fetched.
    EXPECT_TRUE(playing->videoUrl().endsWith(clip));
    EXPECT_TRUE(backend.waitForRequests("GET", clip, 1)) << "the clip is fetched from the backend";
    EXPECT_TRUE(waitUntil([&] { return playing->isPlaying(); }));
    screenshot("clip");

    // Another row opens instead (one at a time); without a clip it says so.
    click(library->rowNamed(withoutClip));
    EXPECT_FALSE(library->rowNamed(withClip)->isExpanded());
    ASSERT_TRUE(library->rowNamed(withoutClip)->isExpanded());
    ASSERT_TRUE(library->rowNamed(withoutClip)->videoFrame());
    EXPECT_EQ(library->rowNamed(withoutClip)->videoFrame()->objectName(), QStringLiteral("libraryNoVideo"));
    EXPECT_FALSE(library->rowNamed(withoutClip)->findChild<ExerciseVideoView*>());
}

// Takes two entries through the ways their video can change. The first is in the catalogue and the
// second is not. After the first upload the test keeps the new address, and the two refused files
// and the failed completion must leave it in place until the catalogue's video replaces it.
TEST_F(ClientBuilderTest, AnEntrysVideoIsUploadedOrTakenFromTheCatalogueAndTheLibraryFollows) {
    const QString known = QStringLiteral("Panca piana con bilanciere"), unknown = QStringLiteral("Ponte glutei con elastico");
    // The second exercise is written without a muscle, so its creation has to fall back on
    // "full-body".
    QJsonObject workout{{"id", "w-full"},
                        {"title", "Full body express"},
                        {"duration", 40},
                        {"exercises", QJsonArray{QJsonObject{{"name", known}, {"muscle", "petto"}, {"sets", 4}},
                                                 QJsonObject{{"name", unknown}, {"sets", 3}}}}};
    ClientWorkoutBuilderPage* page = open(workout);
    ASSERT_EQ(page->step(), 2);
    const QString knownId = libraryItem(page, known).value("id").toString();
    ASSERT_FALSE(knownId.isEmpty());
    ASSERT_TRUE(libraryItem(page, unknown).isEmpty());
    const QString dir = testsupport::freshDir(QStringLiteral("builder_videos"));
    QString picked = testsupport::writeTestVideo(dir, QStringLiteral("spinta.mp4"), 10);
    // The lambda holds a reference to picked, so assigning a new path is enough to change what the
    // next dialog answers. The reference ends with the test body, and TearDown removes the lambda.
    setFileDialogForTesting([&picked](const FileDialogRequest&) { return QStringList{picked}; });

    // An upload for a catalogue exercise: stored, then completed for its id.
    chooseVideoSource(known, 1);  // "Carica un video"
    const QString complete = QStringLiteral("/api/exercises/%1/video/complete").arg(knownId);
    ASSERT_TRUE(backend.waitForRequests("POST", complete, 1));
    ASSERT_TRUE(waitUntil([&] { return page->state().model.selection.at(0).videoUrl.value_or(QString()).contains("exercise-videos"); }));
    const QString uploaded = *page->state().model.selection.at(0).videoUrl;
    EXPECT_EQ(backend.count("POST", "/api/exercises"), 0) << "nothing is created for a catalogue exercise";
    QFile file(picked);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sentBytes = file.readAll();
    bool stored = false;
    // The body of a PUT to the storage is compared byte by byte with the file, as the completion
    // request alone would not show that the contents arrived.
    for (const fake::RecordedRequest& r : backend.requests())
        stored = stored || (r.method == QLatin1String("PUT") && r.path.startsWith(QStringLiteral("/storage/")) && r.body == sentBytes);
    EXPECT_TRUE(stored) << "the file's bytes reach the storage";
    EXPECT_EQ(libraryItem(page, known).value("video_url").toString(), uploaded) << "the library shows the new video";
    auto* thumb = qobject_cast<ExerciseVideoView*>(shown(QStringLiteral("entryThumb"), cardOf(known)));
    ASSERT_TRUE(thumb) << "the card shows the video";
    EXPECT_TRUE(thumb->videoUrl().endsWith(uploaded.mid(uploaded.indexOf(QStringLiteral("/storage/")))));

    // An exercise the library lacks is created first ("full-body", "Isolation"), then gets the file.
    chooseVideoSource(unknown, 1);
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/exercises", 1));
    EXPECT_EQ(backend.requests("POST", "/api/exercises").last().jsonObject(),
              (QJsonObject{{"name", unknown}, {"muscle", "full-body"}, {"type", "Isolation"}}));
    ASSERT_TRUE(waitUntil([&] { return page->state().model.selection.at(1).videoUrl.value_or(QString()).contains("exercise-videos"); }));
    int ownCompletions = 0;
    // Completions under an id that starts with "own-" belong to an exercise created during the
    // test; a count of exactly 1 shows that the file was completed for it, and just once.
    for (const fake::RecordedRequest& r : backend.requests())
        ownCompletions += r.method == QLatin1String("POST") && r.path.startsWith(QStringLiteral("/api/exercises/own-")) &&
                          r.path.endsWith(QStringLiteral("/video/complete"));
    EXPECT_EQ(ownCompletions, 1);

    // Refusals of the picker and a failed completion: the toast, and the entry keeps its video.
    struct Refusal {
        const char* file;
        qint64 size;
        const char* toast;
    };
    // The second case is one byte over 300 * 1024 * 1024, so 314,572,801 bytes; the first has 10
    // bytes and is refused for its format alone.
    const Refusal refusals[] = {{"note.txt", 10, "Formato non supportato — usa MP4, MOV, WEBM o AVI"},
                                {"lunga.mp4", 300LL * 1024 * 1024 + 1, "Video troppo grande (max 300MB)"}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.file);
        picked = dir + QLatin1Char('/') + QLatin1String(r.file);
        QFile big(picked);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(r.size));  // sparse: the size is refused before anything is read
        big.close();
        // Counted just before the attempt: the same number afterwards means that the refusal came
        // before any request, so no upload was begun.
        const int before = int(backend.requests().size());
        chooseVideoSource(known, 1);  // now "Carica un altro video"
        EXPECT_TRUE(waitUntil([&] { return toastText() == QString::fromUtf8(r.toast); })) << toastText().toStdString();
        EXPECT_EQ(int(backend.requests().size()), before) << "nothing is sent";
        EXPECT_EQ(page->state().model.selection.at(0).videoUrl, uploaded);
    }
    picked = testsupport::writeTestVideo(dir, QStringLiteral("seconda.mov"), 5);
    // Here the file passes the picker's checks and the failure comes at the completion, the last
    // step. The 2 in the wait below counts the completion of the first upload as well.
    backend.script("POST", complete, fake::Reply::detail(500, QStringLiteral("boom")), 1);
    chooseVideoSource(known, 1);
    ASSERT_TRUE(backend.waitForRequests("POST", complete, 2));
    EXPECT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Caricamento video fallito"); }));
    EXPECT_EQ(page->state().model.selection.at(0).videoUrl, uploaded);

    // From the catalogue: the chosen exercise's video, through the backend.
    chooseVideoSource(known, 0, /*hold=*/true);  // "Cambia video dal catalogo"
    CatalogVideoPicker* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        picker = window->findChild<CatalogVideoPicker*>();
        return picker && picker->isVisible() && !picker->shown().isEmpty();
    }));
    // The picker's first exercise is kept as a copy, and the click goes to row 0 of the grid's
    // model, which is expected to show the same list in the same order.
    const QJsonObject chosen = picker->shown().first();
    QListView* grid = picker->grid();
    // visualRect is in the viewport's coordinates, which is why the click goes to the viewport and
    // not to the list view.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(0, 0)).center());
    const QString fromCatalog = QStringLiteral("/api/exercises/%1/video/from-catalog").arg(knownId);
    ASSERT_TRUE(backend.waitForRequests("POST", fromCatalog, 1));
    EXPECT_EQ(backend.requests("POST", fromCatalog).last().jsonObject().value("source_exercise_id"), chosen.value("id"));
    ASSERT_TRUE(waitUntil([&] { return page->state().model.selection.at(0).videoUrl == chosen.value("video_url").toString(); }));
    EXPECT_EQ(libraryItem(page, known).value("video_url"), chosen.value("video_url"));
}

// Works the builder without a pointer: through the accessibility tree, as a screen reader does,
// and through Tab, Space and Return. Controls are found by role and name, so a card that loses
// either fails here even if it still looks right.
TEST_F(ClientBuilderTest, AScreenReaderAndTheKeyboardChooseTheFocusAndOpenACatalogueRow) {
    ClientWorkoutBuilderPage* page = open();
    ASSERT_TRUE(page);
    // The focus cards: one of a set of radio buttons, named by the label, checked while chosen.
    QAccessibleInterface* chest = accessible(QAccessible::RadioButton, QStringLiteral("Petto"));
    ASSERT_TRUE(chest) << "the focus Petto is a radio button named Petto";
    EXPECT_TRUE(chest->state().checkable);
    EXPECT_FALSE(chest->state().checked);
    ASSERT_TRUE(pressThroughAccessibility(chest)) << "the focus card offers its press";
    ASSERT_TRUE(waitUntil([&] { return page->state().chosenFocus == QStringLiteral("petto"); })) << "the press chooses it";
    EXPECT_TRUE(chest->state().checked);
    BuilderFocusCard* chestCard = page->firstStep()->focusCards().at(1);
    ASSERT_EQ(chestCard->key(), QStringLiteral("petto"));
    // The keyboard: Tab reaches the next card, Space chooses it, Return clears it.
    chestCard->setFocus(Qt::TabFocusReason);
    // The key goes to the widget that has the focus, as from a real keyboard, so the later presses
    // depend on where Tab has moved it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page->firstStep()->focusCards().at(2)) << "Tab goes on to the next card";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(page->state().chosenFocus, page->firstStep()->focusCards().at(2)->key());
    EXPECT_FALSE(chest->state().checked) << "one focus at a time";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(page->state().chosenFocus) << "Return on the chosen card clears the choice";

    // A catalogue row: a button named by its exercise that opens it on its clip, and closes it again.
    page->firstStep()->titleField()->setText(QStringLiteral("Spinta"));
    click(page->primaryButton());
    ASSERT_EQ(page->step(), 1);
    ClientBuilderLibraryStep* library = page->libraryStep();
    QTest::keyClicks(library->searchField()->input(), QStringLiteral("panca piana"));
    const QString name = QStringLiteral("Panca piana con bilanciere");
    ASSERT_TRUE(library->rowNamed(name));
    QAccessibleInterface* row = accessible(QAccessible::Button, name);
    ASSERT_TRUE(row) << "the row is a button named by its exercise";
    EXPECT_TRUE(row->state().expandable);
    EXPECT_FALSE(row->state().expanded);
    ASSERT_TRUE(pressThroughAccessibility(row)) << "the row offers its press";
    // The row is looked up by name again in each check, because opening it can build the list
    // anew; the null test covers a moment without the row.
    ASSERT_TRUE(waitUntil([&] { return library->rowNamed(name) && library->rowNamed(name)->isExpanded(); })) << "the press opens the row";
    EXPECT_TRUE(qobject_cast<ExerciseVideoView*>(library->rowNamed(name)->videoFrame())) << "on its clip";
    // The interface is fetched a second time instead of reusing row, which would belong to the old
    // widget if the rows were rebuilt.
    QAccessibleInterface* opened = accessible(QAccessible::Button, name);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->state().expanded);
    library->rowNamed(name)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(library->rowNamed(name), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return library->rowNamed(name) && !library->rowNamed(name)->isExpanded(); })) << "Space closes it";
    // The round button inside the row still chooses the exercise, not the row's press.
    QAccessibleInterface* add = nullptr;
    QAccessibleInterface* closed = accessible(QAccessible::Button, name);
    ASSERT_TRUE(closed);
    // Looks at the direct children of the row's interface, so Aggiungi has to be exposed there as
    // a button of its own; the loop ends at the first match.
    for (int i = 0; i < closed->childCount() && !add; ++i)
        if (QAccessibleInterface* c = closed->child(i); c->role() == QAccessible::Button && c->text(QAccessible::Name) == QStringLiteral("Aggiungi"))
            add = c;
    ASSERT_TRUE(add) << "the row's Aggiungi is a button of its own inside the row";
    ASSERT_TRUE(pressThroughAccessibility(add));
    ASSERT_TRUE(waitUntil([&] { return library->rowNamed(name) && library->rowNamed(name)->isSelected(); }));
    // The press has chosen the exercise and left the row closed, so the inner button does not pass
    // its press on to the row.
    EXPECT_FALSE(library->rowNamed(name)->isExpanded());
}

}  // namespace
