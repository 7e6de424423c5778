// The workout editor window against the fake backend with the demo trainer:
// the catalogue column filled from the trainer's exercises, exercises
// dropped into the builder (Qt drop events carrying our payload type), a
// superset made of two of them, the save and the workout on the backend;
// the group and card controls; the column's search, filter and count.

#include "screens/trainer/workout_editor_window.h"

#include "core/json.h"
#include "core/provider_container.h"
#include "models/exercise_catalogue.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "support/fake_backend.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/builder/builder_drag.h"
#include "widgets/builder/builder_exercise_card.h"
#include "widgets/builder/builder_group_block.h"
#include "widgets/builder/builder_metric_pill.h"
#include "widgets/builder/exercise_catalogue_list.h"
#include "widgets/builder/workout_builder_view.h"
#include "widgets/search_field.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

namespace {

using testsupport::waitUntil;

// What Qt delivers to a drop target: enter, move, drop, with our payload.
bool dropOn(QWidget* target, const QJsonObject& payload, bool andDrop = true) {
    // mimeFor hands back a raw pointer, and this unique_ptr owns it. The Qt drag events only
    // borrow the data, so it has to outlive every event sent below.
    std::unique_ptr<QMimeData> mime(builder_drag::mimeFor(payload));
    const QPointF at = QRectF(target->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // Drag events start out ignored, so an accepted enter means that a handler took the payload.
    // Qt offers no move or drop after a refused enter, and stopping here keeps the same contract.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    // Without the drop the target stays as it looks in the middle of a drag, which lets a test
    // check its hover state. Call leave on the same target afterwards to end that drag.
    if (!andDrop) return true;
    QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // Lets work the drop has queued run before the caller looks at the widgets. Pointers to cards
    // or blocks fetched before the drop may be stale after this.
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

// A drop where a person lets go: Qt gives the drag to the innermost widget
// under the pointer that takes drops (as its window does), here at `at` of
// `over` (a point in its coordinates).
bool dropAt(QWidget* over, QPoint at, const QJsonObject& payload) {
    // The search for a target runs in window coordinates. The point is mapped up to the window
    // here and down into the chosen widget below, because drag events carry positions local to
    // their receiver.
    QWidget* top = over->window();
    const QPoint inTop = over->mapTo(top, at);
    QWidget* target = top->childAt(inTop);
    // childAt returns null where no child covers the point, and then the window itself is the
    // candidate. The loop below climbs from the innermost child to the nearest ancestor that
    // accepts drops, and stops at the window at the latest.
    if (!target) target = top;
    while (target && !target->isWindow() && !target->acceptDrops()) target = target->parentWidget();
    // Reached with a target that refuses drops when nothing between the point and the window takes
    // them. This is how a dead zone in the builder shows up as a failed drop.
    if (!target || !target->acceptDrops()) return false;
    const QPoint local = target->mapFrom(top, inTop);
    std::unique_ptr<QMimeData> mime(builder_drag::mimeFor(payload));
    QDragEnterEvent enter(local, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(local, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    // Stricter than dropOn, which ignores the answer to the move. A widget may accept the enter
    // yet refuse this position, and a real drag could not be let go there.
    if (!move.isAccepted()) return false;
    QDropEvent drop(QPointF(local), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

// Ends a drag that was entered but not dropped, as when the pointer moves off the widget. It makes
// sense after dropOn with andDrop set to false.
void leave(QWidget* target) {
    QDragLeaveEvent e;
    QCoreApplication::sendEvent(target, &e);
}

// Signs in the demo trainer and shows a host window in which open() puts the editor. The host must
// be on screen because named, cardNamed and many checks rely on isVisible, which is false for
// children of a hidden window.
class WorkoutEditorTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the session used on the next line belongs to it.
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
        window = std::make_unique<QWidget>();
        window->resize(1440, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        // The host goes before the base tear-down. The editor inside it was opened with the
        // session's container, so the widgets must be gone before the session is taken down.
        window.reset();
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }

    // Opens the editor for a new workout, or for the given one when a workout is passed. It can
    // return null after a recorded failure, so callers assert on the result before using it.
    WorkoutEditorWindow* open(std::optional<QJsonObject> workout = std::nullopt) {
        openWorkoutWindow(window.get(), c(), std::move(workout));
        QCoreApplication::processEvents();
        auto* editor = window->findChild<WorkoutEditorWindow*>();
        // EXPECT and not ASSERT, since the fatal form returns without a value and does not compile
        // in a function that returns a pointer. The null check below takes over its protective
        // role.
        EXPECT_TRUE(editor);
        if (editor) {
            // The rows arrive after the window opens, so the wait keeps tests from reading
            // exerciseAt on an empty model. A timeout is recorded but the editor is still
            // returned.
            EXPECT_TRUE(waitUntil([&] { return editor->catalogue()->model()->rowCount() > 0; })) << "catalogue loaded";
        }
        return editor;
    }
    void click(QWidget* w) {
        // A fatal failure here leaves click but not the test that called it, so the test goes on
        // with the click undone. Passing the result of named directly is fine because a null is
        // caught here.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        // A click can make the builder redraw, so fetch cards and blocks again after it instead of
        // keeping pointers from before.
        QCoreApplication::processEvents();
    }
    // Finds the first visible descendant with this object name and type, or null. Hidden widgets
    // of the same name are passed over, so the result is one that a person could see and click.
    template <typename T>
    T* named(QWidget* root, const QString& name) {
        for (T* w : root->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Looks a card up by the name in its entry, which still works after a redraw has replaced the
    // card widgets. With two visible cards of the same name, the first in the builder's order is
    // returned.
    BuilderExerciseCard* cardNamed(WorkoutBuilder* b, const QString& name) {
        for (BuilderExerciseCard* card : b->cards())
            if (card->isVisible() && card->entry() && card->entry()->name == name) return card;
        return nullptr;
    }
    // The parent of the editor. A save that succeeds closes the editor but leaves this window, so
    // tests can look for the editor's absence among its children.
    std::unique_ptr<QWidget> window;
};

// Let go anywhere in the builder: on the empty area (over its hint) and in
// the gap below the last block, the exercise is added at the end.
TEST_F(WorkoutEditorTest, AnExerciseDroppedAnywhereInTheBuilderIsAdded) {
    WorkoutEditorWindow* editor = open();
    ASSERT_TRUE(editor);
    WorkoutBuilder* builder = editor->builder();
    ExerciseCatalogueModel* catalogue = editor->catalogue()->model();
    QWidget* area = builder->dropArea();
    // The drop points below are computed from real geometry, so the layout must have settled and
    // left room under the cards first.
    ASSERT_TRUE(waitUntil([&] { return area->isVisible() && area->height() > 200; }));
    // The points are functions rather than values because the cards move as exercises are added.
    // Each one is worked out just before its own drop, and the second relies on the card the first
    // has added.
    const struct {
        const char* name;
        std::function<QPoint()> where;
    } cases[] = {
        {"the empty builder, over its hint", [&] { return builder->hint()->geometry().center(); }},
        {"below the last block", [&] {
             // Aims 30 pixels under the last card but stays at least 10 above the area's bottom
             // edge. In an area 400 high, a card ending at 385 gives 415, which is cut back to
             // 390.
             BuilderExerciseCard* last = builder->cards().isEmpty() ? nullptr : builder->cards().last();
             const QPoint below = last ? last->mapTo(area, QPoint(last->width() / 2, last->height() + 30)) : QPoint();
             return QPoint(below.x(), std::min(below.y(), area->height() - 10));
         }},
        {"the far bottom of the area", [&] { return QPoint(area->width() / 2, area->height() - 12); }},
    };
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count doubles as the catalogue row, so the three drops use rows 0, 1 and 2 and the
        // name check can tell the new card from those before it.
        const QJsonObject exercise = catalogue->exerciseAt(count);
        ASSERT_TRUE(dropAt(area, c.where(), exercise)) << "the drop is taken";
        ++count;
        ASSERT_TRUE(waitUntil([&] { return int(builder->cards().size()) == count; }));
        ASSERT_TRUE(builder->cards().last()->entry());
        EXPECT_EQ(builder->cards().last()->entry()->name, exercise.value("name").toString()) << "added at the end";
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(builder->hint()->isVisible());
}

TEST_F(WorkoutEditorTest, DragThreeExercisesInMakeTwoASupersetAndSave) {
    WorkoutEditorWindow* editor = open();
    ASSERT_TRUE(editor);
    WorkoutBuilder* builder = editor->builder();
    ExerciseCatalogueModel* catalogue = editor->catalogue()->model();
    const auto exercises = c().read(trainerExercisesProvider);
    ASSERT_TRUE(exercises.hasValue());
    EXPECT_EQ(editor->countLabel()->text(), QString::number(ExerciseCatalogue::visibleCount(exercises.value())));
    EXPECT_EQ(builder->summary()->text(), QStringLiteral("0 blocchi · 0 esercizi totali"));
    EXPECT_TRUE(builder->hint()->isVisible());
    EXPECT_EQ(builder->hint()->text(), QStringLiteral("Trascina qui gli esercizi"));
    EXPECT_FALSE(builder->saveButton()->isShownEnabled()) << "no title yet";
    // The resting button says why, beside it and to a screen reader.
    auto* why = named<QLabel>(builder, QStringLiteral("builderSaveHint"));
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(why->text(), QStringLiteral("Scrivi il titolo per salvare"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(builder->saveButton())->text(QAccessible::Description),
              QStringLiteral("Scrivi il titolo per salvare"));

    // The hint follows a drag over the empty area.
    const QJsonObject first = catalogue->exerciseAt(0), second = catalogue->exerciseAt(1), third = catalogue->exerciseAt(2);
    // Enter and move without a drop, so the hint can be read while the drag is still over the
    // area. The leave that follows must bring the resting text back and add nothing.
    ASSERT_TRUE(dropOn(builder->dropArea(), first, false));
    EXPECT_EQ(builder->hint()->text(), QStringLiteral("Rilascia per importare"));
    leave(builder->dropArea());
    EXPECT_EQ(builder->hint()->text(), QStringLiteral("Trascina qui gli esercizi"));

    for (const QJsonObject& e : {first, second, third}) ASSERT_TRUE(dropOn(builder->dropArea(), e));
    EXPECT_FALSE(builder->hint()->isVisible());
    EXPECT_EQ(builder->summary()->text(), QStringLiteral("3 blocchi · 3 esercizi totali"));

    // Adds an empty superset beside the three loose exercises. Its slot therefore offers the
    // letter A, the place of its first member.
    click(named<QWidget>(builder, QStringLiteral("addSuperset")));
    auto* group = named<BuilderGroupBlock>(builder, QStringLiteral("builderGroupBlock"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->addSlotText(), QStringLiteral("+ Aggiungi esercizio (A)"));
    const QString secondName = json::textOf(second.value("name")), thirdName = json::textOf(third.value("name"));
    ASSERT_TRUE(cardNamed(builder, secondName));
    // A card's own payload moves the entry, where a catalogue payload adds one. That is why the
    // total stays at 3 while the second and third exercises leave the top level.
    ASSERT_TRUE(dropOn(group, cardNamed(builder, secondName)->entry()->movePayload()));
    // Looked up again after the drop, since the builder may have replaced the block. The same is
    // done after the next drop.
    group = named<BuilderGroupBlock>(builder, QStringLiteral("builderGroupBlock"));
    ASSERT_TRUE(group);
    // The first member was dropped on the block itself, this one on its slot, so both ways into a
    // group are covered.
    ASSERT_TRUE(dropOn(group->addSlot(), cardNamed(builder, thirdName)->entry()->movePayload()));
    // Two blocks: the first exercise on its own and the superset, which counts as one however many
    // members it has. The exercises inside it still count towards the 3.
    EXPECT_EQ(builder->summary()->text(), QStringLiteral("2 blocchi · 3 esercizi totali"));
    group = named<BuilderGroupBlock>(builder, QStringLiteral("builderGroupBlock"));
    ASSERT_TRUE(group);
    // The slot names the next free letter: with A and B taken by the two members, it offers C.
    EXPECT_EQ(group->addSlotText(), QStringLiteral("+ Aggiungi esercizio (C)"));
    QStringList letters;
    for (QWidget* badge : group->findChildren<QWidget*>(QStringLiteral("builderLetterBadge"))) letters << badge->property("letter").toString();
    EXPECT_EQ(letters, (QStringList{"A", "B"}));

    QTest::keyClicks(builder->titleField(), QStringLiteral("Upper A"));
    EXPECT_FALSE(why->isVisible()) << "a title given, nothing to say";
    QTest::keyClicks(builder->durationField(), QStringLiteral("50"));
    EXPECT_TRUE(builder->saveButton()->isShownEnabled());
    // Drops the requests recorded so far, so that first() below is the request made by this save.
    backend.clearRequests();
    click(builder->saveButton());
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/trainer/workouts", 1));
    const QJsonObject body = QJsonDocument::fromJson(backend.requests("POST", "/api/trainer/workouts").first().body).object();
    EXPECT_EQ(body.value("title"), QJsonValue("Upper A"));
    // The duration is sent as the text typed in the field, not as a number. The difficulty below
    // was never touched, so it shows the default of a new workout.
    EXPECT_EQ(body.value("duration"), QJsonValue("50"));
    EXPECT_EQ(body.value("difficulty"), QJsonValue("intermediate"));
    const QJsonArray blocks = body.value("exercises").toArray();
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks.at(0).toObject().value("name"), first.value("name"));
    // The body carries the catalogue id as text whatever its JSON type was, hence the conversion
    // before comparing.
    EXPECT_EQ(blocks.at(0).toObject().value("exercise_id"), QJsonValue(json::textOf(first.value("id"))));
    // A group is saved as one block with its members nested under items, in the order they were
    // dropped. They must not appear at the top level as well.
    const QJsonObject superset = blocks.at(1).toObject();
    EXPECT_EQ(superset.value("kind"), QJsonValue("superset"));
    ASSERT_EQ(superset.value("items").toArray().size(), 2);
    EXPECT_EQ(superset.value("items").toArray().at(0).toObject().value("name"), second.value("name"));
    EXPECT_EQ(superset.value("items").toArray().at(1).toObject().value("name"), third.value("name"));

    // The window closes after the save and the library finds the workout on the backend.
    EXPECT_TRUE(waitUntil([&] { return !window->findChild<WorkoutEditorWindow*>(); }));
    // Reads the library back through the service, so the check covers what the backend stored and
    // not just what the window sent.
    const QList<QJsonObject> library = testsupport::run(c().read(trainerServiceProvider)->getWorkouts());
    const auto saved = std::find_if(library.begin(), library.end(),
                                    [](const QJsonObject& w) { return w.value("title") == QLatin1String("Upper A"); });
    ASSERT_NE(saved, library.end());
    EXPECT_EQ(saved->value("exercises").toArray(), blocks);
}

TEST_F(WorkoutEditorTest, EditingAWorkoutUpdatesItInPlaceAndAFailedSaveKeepsTheEdits) {
    const QList<QJsonObject> library = testsupport::run(c().read(trainerServiceProvider)->getWorkouts());
    ASSERT_FALSE(library.isEmpty());
    const QJsonObject workout = library.first();
    WorkoutEditorWindow* editor = open(workout);
    ASSERT_TRUE(editor);
    WorkoutBuilder* builder = editor->builder();
    EXPECT_EQ(named<QLabel>(builder, QStringLiteral("builderHeading"))->text(), QStringLiteral("Modifica Workout"));
    EXPECT_EQ(builder->titleField()->text(), workout.value("title").toString());

    const QString path = QStringLiteral("/api/trainer/workouts/") + json::textOf(workout.value("id"));
    // Makes the first save fail with a 500. It is scripted on the path with this workout's id,
    // because editing puts to that address where a new workout is posted to the collection.
    backend.script("PUT", path, fake::Reply::detail(500, QStringLiteral("Database non disponibile")), 1);
    click(builder->saveButton());
    ASSERT_TRUE(waitUntil([&] { return !builder->isSaving(); }));
    EXPECT_TRUE(window->findChild<WorkoutEditorWindow*>()) << "a failed save keeps the window";
    // After the failure the button must be usable again and show its normal label, otherwise the
    // edits could not be sent a second time.
    EXPECT_TRUE(builder->saveButton()->isShownEnabled());
    EXPECT_EQ(builder->saveButton()->label(), QStringLiteral("Salva"));

    click(builder->saveButton());
    // The failed attempt counts too, so two requests mean that the second click went out. last()
    // below then picks the retry's body.
    ASSERT_TRUE(backend.waitForRequests("PUT", path, 2));
    const QJsonObject body = QJsonDocument::fromJson(backend.requests("PUT", path).last().body).object();
    // The expected blocks come from a model loaded with the same workout and exercises, not from
    // the raw JSON. Loading and saving may write a block in another form, and the window must
    // match that form exactly.
    WorkoutBuilderModel reference;
    reference.load(workout, c().read(trainerExercisesProvider).value());
    EXPECT_EQ(body.value("exercises"), reference.saveBody().value("exercises")) << "no edits: the same blocks";
}

// What a screen reader (and a walk through the accessibility tree) finds in
// the builder's fields and buttons: each its role, its name and, for the
// buttons, the press that a click does.
TEST_F(WorkoutEditorTest, TheBuildersFieldsAndButtonsHaveNamesAndPresses) {
    WorkoutEditorWindow* editor = open();
    ASSERT_TRUE(editor);
    WorkoutBuilder* builder = editor->builder();
    const struct {
        const char* object;
        QAccessible::Role role;
        const char* name;
    } controls[] = {
        {"builderTitle", QAccessible::EditableText, "Titolo workout"},
        {"builderDuration", QAccessible::EditableText, "Durata in minuti"},
        {"difficulty_beginner", QAccessible::Button, "Livello principiante"},
        {"difficulty_intermediate", QAccessible::Button, "Livello intermedio"},
        {"difficulty_advanced", QAccessible::Button, "Livello avanzato"},
        {"addCircuit", QAccessible::Button, "Circuito"},
        {"addSuperset", QAccessible::Button, "Superset"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.object);
        // The lookup goes by object name, so renaming one of these widgets breaks the test even
        // when its accessible name is unchanged.
        QWidget* w = named<QWidget>(builder, QString::fromLatin1(c.object));
        ASSERT_TRUE(w);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.name));
        if (c.role == QAccessible::Button) {
            // actionInterface is null for widgets that offer no actions, so it is checked before
            // the press is looked for. The text fields skip this part.
            ASSERT_TRUE(a->actionInterface());
            EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        }
    }
    // A superset's block: where its exercises are dropped, its rounds, its bin.
    QAccessibleInterface* superset = QAccessible::queryAccessibleInterface(named<QWidget>(builder, QStringLiteral("addSuperset")));
    // One assert covers both steps: a null widget gives a null interface, and a widget without
    // actions fails the second half.
    ASSERT_TRUE(superset && superset->actionInterface());
    // The superset is added by the accessible press with no mouse event, which proves that the
    // press does the work and is not merely listed.
    superset->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitUntil([&] { return named<BuilderGroupBlock>(builder, QStringLiteral("builderGroupBlock")) != nullptr; }));
    auto* group = named<BuilderGroupBlock>(builder, QStringLiteral("builderGroupBlock"));
    const struct {
        const char* object;
        const char* name;
    } inBlock[] = {{"builderAddSlot", "Aggiungi esercizio (A)"}, {"builderGroupCount", "Serie"}, {"builderGroupDelete", "Elimina"}};
    for (const auto& c : inBlock) {
        SCOPED_TRACE(c.object);
        QWidget* w = named<QWidget>(group, QString::fromLatin1(c.object));
        ASSERT_TRUE(w);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.name));
    }

    // A card's handle, where a drag of the card starts.
    ASSERT_TRUE(dropOn(builder->dropArea(), editor->catalogue()->model()->exerciseAt(0)));
    ASSERT_TRUE(waitUntil([&] { return !builder->cards().isEmpty(); }));
    QAccessibleInterface* handle =
        QAccessible::queryAccessibleInterface(named<QWidget>(builder->cards().first(), QStringLiteral("builderDragHandle")));
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->text(QAccessible::Name), QStringLiteral("Trascina per riordinare"));

    // The level's press picks it, as a click does.
    QAccessibleInterface* advanced = QAccessible::queryAccessibleInterface(named<QWidget>(builder, QStringLiteral("difficulty_advanced")));
    ASSERT_TRUE(advanced && advanced->actionInterface());
    advanced->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Checked in the model, so a press that only changed how the button looks would fail.
    EXPECT_TRUE(waitUntil([&] { return builder->model().difficulty == QLatin1String("advanced"); }));
}

TEST_F(WorkoutEditorTest, GroupAndCardControls) {
    WorkoutEditorWindow* editor = open();
    ASSERT_TRUE(editor);
    WorkoutBuilder* builder = editor->builder();
    ExerciseCatalogueModel* catalogue = editor->catalogue()->model();
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(dropOn(builder->dropArea(), catalogue->exerciseAt(i)));
    click(named<QWidget>(builder, QStringLiteral("addCircuit")));
    auto* group = named<BuilderGroupBlock>(builder, QStringLiteral("builderGroupBlock"));
    ASSERT_TRUE(group);
    // The id outlives the block widget, so later checks ask the model by id even after a redraw
    // has replaced the group.
    const QString gid = group->groupId();

    // The count field: whole numbers above 0 only; typing there does not fold.
    struct Count {
        const char* typed;
        int count;
    };
    // The steps run in order on one field. After 5 is stored, 0, -3 and abc must leave it at 5,
    // and the closing 8 shows that refused text does not stop the field from taking a valid
    // number.
    for (const Count& k : {Count{"5", 5}, Count{"0", 5}, Count{"-3", 5}, Count{"abc", 5}, Count{"8", 8}}) {
        // setText raises textChanged but not textEdited, so a builder that listened just for the
        // latter would leave the count unchanged here.
        group->countField()->setText(QString::fromLatin1(k.typed));
        EXPECT_EQ(builder->model().group(gid)->count, k.count) << k.typed;
    }
    // The field belongs to the group's block, whose header folds on a tap. This click must be kept
    // by the field, while the next one on the header does fold.
    click(group->countField());
    EXPECT_FALSE(builder->model().collapsed.contains(gid));
    click(group->header());
    EXPECT_TRUE(builder->model().collapsed.contains(gid)) << "a tap on the header folds";

    // A card's own drag dropped on it moves it to the end of its area.
    const QString firstName = builder->model().exercises.at(0).name;
    BuilderExerciseCard* card = cardNamed(builder, firstName);
    ASSERT_TRUE(card);
    // With two loose exercises, dropping the first on itself turns the order from first, second
    // into second, first. The insertion bar must also be gone once the drop is over.
    ASSERT_TRUE(dropOn(card, card->entry()->movePayload()));
    EXPECT_EQ(builder->model().exercises.last().name, firstName);
    EXPECT_FALSE(cardNamed(builder, firstName)->showsInsertionBar());

    // Pills edit the entry: presets open a menu, sets and rest are typed.
    card = cardNamed(builder, firstName);
    BuilderMetricPill* sets = card->setsPill();
    click(sets);
    ASSERT_TRUE(sets->isEditing());
    EXPECT_EQ(sets->editor()->text(), QStringLiteral("3"));
    sets->editor()->setText(QStringLiteral("5"));
    QTest::keyClick(sets->editor(), Qt::Key_Return);
    // setReps holds one number per set, so the length of the list is the number of sets. Going
    // from 3 to 5 lengthens it, and the added sets get the same 10 repetitions.
    EXPECT_EQ(card->entry()->setReps, (QList<int>{10, 10, 10, 10, 10}));
    BuilderMetricPill* rest = card->restPill();
    click(rest);
    EXPECT_EQ(rest->editor()->text(), QStringLiteral("60")) << "the s suffix is not edited";
    // The editor opens on the bare number, yet a typed s is tolerated: 90s is stored as 90.
    rest->editor()->setText(QStringLiteral("90s"));
    QTest::keyClick(rest->editor(), Qt::Key_Return);
    EXPECT_EQ(card->entry()->rest, 90);

    // The mode switch makes it timed: the minutes pill replaces the reps.
    click(card->modeSwitch());
    QCoreApplication::processEvents();
    card = cardNamed(builder, firstName);  // the builder redrew
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->entry()->cardio);
    // The pill's object name is built from the card's local key, so it is read from the card
    // fetched after the redraw.
    EXPECT_TRUE(named<BuilderMetricPill>(card, QStringLiteral("pill_min_") + card->localKey()));

    // Deleting the circuit takes its members; removing a card takes the entry.
    group = named<BuilderGroupBlock>(builder, QStringLiteral("builderGroupBlock"));
    // The circuit was folded by the earlier tap on its header. It is opened again before a card is
    // dropped in, and the block is fetched anew because the click may have redrawn it.
    click(group->header());  // unfold
    group = named<BuilderGroupBlock>(builder, QStringLiteral("builderGroupBlock"));
    ASSERT_TRUE(dropOn(group, cardNamed(builder, firstName)->entry()->movePayload()));
    EXPECT_EQ(builder->model().membersOf(gid).size(), 1);
    group = named<BuilderGroupBlock>(builder, QStringLiteral("builderGroupBlock"));
    click(group->deleteButton());
    EXPECT_TRUE(builder->model().groups.isEmpty());
    // The exercise moved into the circuit goes with it, which leaves one of the two. Had the drop
    // copied the card instead of moving it, two would remain.
    EXPECT_EQ(builder->model().exercises.size(), 1);
    EXPECT_EQ(builder->summary()->text(), QStringLiteral("1 blocchi · 1 esercizi totali"));
}

TEST_F(WorkoutEditorTest, CatalogueColumnSearchFilterAndHiding) {
    WorkoutEditorWindow* editor = open();
    ASSERT_TRUE(editor);
    DraggableExerciseList* list = editor->catalogue();
    // The unfiltered row count, kept so that the search can be shown to narrow the list and not
    // merely to return something.
    const int all = list->model()->rowCount();
    QTest::keyClicks(list->searchField()->input(), QStringLiteral("PANCA"));
    const int panca = list->model()->rowCount();
    EXPECT_GT(panca, 0);
    EXPECT_LT(panca, all);
    for (int row = 0; row < panca; ++row)
        EXPECT_TRUE(list->model()->exerciseAt(row).value("name").toString().toLower().contains("panca"));
    // The filter is set while the search text is still in place, so the two combine. Its key is
    // lower case, while the label shown in the rows is capitalised.
    list->setMuscleFilter(QStringLiteral("petto"));
    EXPECT_TRUE(list->filterChip()->isVisible());
    for (int row = 0; row < list->model()->rowCount(); ++row)
        EXPECT_EQ(list->model()->data(list->model()->index(row), ExerciseCatalogueModel::LabelRole).toString(), QStringLiteral("Petto"));
    click(list->filterChip());
    EXPECT_FALSE(list->filterChip()->isVisible());
    // Clicking the chip removes the filter alone. The count returns to that of the search and not
    // to the full list, so the typed text was still applied.
    EXPECT_EQ(list->model()->rowCount(), panca);

    list->searchField()->input()->clear();
    QTest::keyClicks(list->searchField()->input(), QStringLiteral("zzzz nessuno"));
    EXPECT_TRUE(list->emptyNote()->isVisible());

    // Hiding the column and showing it again keeps the search text.
    click(named<QWidget>(editor, QStringLiteral("editorHideColumn")));
    // The column and the rail take each other's place. The column is hidden rather than rebuilt,
    // as the same list pointer is read again below with its text intact.
    EXPECT_FALSE(editor->column()->isVisible());
    EXPECT_TRUE(editor->rail()->isVisible());
    click(named<QWidget>(editor, QStringLiteral("editorShowColumn")));
    EXPECT_TRUE(editor->column()->isVisible());
    EXPECT_EQ(list->searchField()->text(), QStringLiteral("zzzz nessuno"));
}

}  // namespace

// The column's rules on a catalogue of its own: left-out disciplines, groups and their order, search and filter.
TEST(ExerciseCatalogueTest, ListedExercisesGroupsSearchAndFilter) {
    // The group may come from muscle_group or muscle, and Chest and pettorali both end up as
    // petto. Exercises 3 and 4 are left out although they differ in case and outer spaces, while
    // yoga flow stays, so the left-out names are matched whole and not as a prefix.
    const QList<QJsonObject> list{
        {{"id", 1}, {"name", "Panca piana"}, {"muscle_group", "Chest"}},
        {{"id", 2}, {"name", "Croci"}, {"muscle", "pettorali"}},
        {{"id", 3}, {"name", "Saluto al sole"}, {"muscle_group", "YOGA"}},
        {{"id", 4}, {"name", "Stretching finale"}, {"muscle_group", " cool down "}},
        {{"id", 5}, {"name", "Yoga flow"}, {"muscle_group", "yoga flow"}},
        {{"id", 6}, {"name", "Burpee"}},
        {{"id", 7}, {"name", "Squat"}, {"muscle_group", "Gambe"}},
        {{"id", 8}, {"name", "Panca  stretta"}, {"muscle_group", "tricipiti"}},
    };
    // Eight exercises less the yoga and cool down ones. Burpee has no group at all and is still
    // counted.
    EXPECT_EQ(ExerciseCatalogue::visibleCount(list), 6);
    const ExerciseCatalogue c(list);
    // The order is not that of the list, where gambe comes before tricipiti and yoga flow before
    // both. An unknown group falls under altro, which comes last, and schiena is not offered
    // because no exercise has it.
    EXPECT_EQ(c.filterGroups(), (QStringList{"petto", "tricipiti", "gambe", "altro"}));
    struct Case {
        const char* search;
        const char* filter;
        QList<int> ids;
    };
    // With the filter altro, exercise 5 is found but Burpee is not, so a missing group differs
    // from an unknown one. The search PANCA with its trailing space still matches 1 and 8, whose
    // names have a space after that word, whereas Croci ends there and is not found.
    const Case cases[] = {
        {"", "", {1, 2, 5, 6, 7, 8}},
        {"panca", "", {1, 8}},
        {"PANCA ", "", {1, 8}},  // case ignored
        {"croci ", "", {}},  // the search is not trimmed
        {"", "petto", {1, 2}},
        {"panca", "petto", {1}},
        {"", "altro", {5}},
        {"", "schiena", {}},
    };
    for (const Case& k : cases) {
        QList<int> ids;
        // shown returns positions in the list and not ids, so they are turned into ids before
        // comparing. The comparison includes the order, which must follow that of the list.
        for (int at : c.shown(QString::fromUtf8(k.search), QString::fromUtf8(k.filter))) ids << list.at(at).value("id").toInt();
        EXPECT_EQ(ids, k.ids) << k.search << " / " << k.filter;
    }
}
