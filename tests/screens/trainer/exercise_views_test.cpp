// The exercise views of the trainer's workout tools against the fake backend
// with the demo trainer: clips played by the real video engine from the
// backend (the inline preview, the builder card's preview and thumbnail,
// the detail sheet), their fall-back when a clip cannot play, the
// catalogue's preview opening under its row, the card's and the group's
// motions, and the narrow window's exercise tab of the trainer library.

#include "screens/trainer/exercise_tab.h"
#include "screens/trainer/trainer_workouts_screen.h"
#include "screens/trainer/workout_editor_window.h"

#include "config/api_config.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "providers/auth_provider.h"
#include "providers/trainer_data_providers.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/test_video.h"
#include "widgets/app_anim.h"
#include "widgets/builder/builder_drag.h"
#include "widgets/builder/builder_exercise_card.h"
#include "widgets/builder/builder_group_block.h"
#include "widgets/builder/exercise_catalogue_list.h"
#include "widgets/builder/exercise_detail_sheet.h"
#include "widgets/builder/exercise_preview.h"
#include "widgets/library/exercise_video_frame.h"
#include "widgets/builder/workout_builder_view.h"
#include "widgets/library/catalog_video_picker.h"
#include "widgets/library/exercise_video_view.h"
#include "widgets/search_field.h"
#include "widgets/media/trailer_player.h"
#include "widgets/media/video_overlay_button.h"
#include "widgets/media/video_player.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QTest>

namespace {

using testsupport::waitUntil;

const QString kClip = QStringLiteral("/media/clips/panca-piana.mp4");
const QString kMissingClip = QStringLiteral("/media/clips/assente.mp4");

class ExerciseViewsTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        backend.script(QStringLiteral("GET"), kClip, fake::Reply::text(testsupport::testVideoBytes(50), 200, "video/x-yuv4mpeg"));
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        AppAnim::setEnabled(false);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }
    QString userId() { return c().read(currentUserProvider)->id; }
    // Lets the program go quiet: queued calls, replies and background work done.
    void settle() { ASSERT_TRUE(testsupport::waitUntilQuiet()); }
    template <typename T>
    T* shown(QWidget* root, const QString& name) {
        for (T* w : root->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, button, Qt::NoModifier, w->rect().center());
        settle();
    }
    QList<QWidget*> menuEntries() {
        QList<QWidget*> out;
        for (QWidget* m : window->findChildren<QWidget*>(QStringLiteral("appMenu")))
            if (m->isVisible())
                for (QWidget* w : m->findChildren<QWidget*>(QStringLiteral("menuEntry"))) out << w;
        return out;
    }
    // Escape closes the sheet (its barrier takes the key).
    bool dismiss(QWidget* sheet) {
        QPointer<QWidget> gone(sheet);
        QTest::keyClick(sheet, Qt::Key_Escape);
        const bool ok = waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !gone || !gone->isVisible();
        });
        settle();
        return ok;
    }
    // A clip frame whose video engine draws the backend's clip.
    static bool plays(ExerciseVideoFrame* frame) {
        return frame && frame->clip() && frame->clip()->state() == VideoClip::State::Playing;
    }
    std::unique_ptr<QWidget> window;
};

TEST_F(ExerciseViewsTest, TheInlinePreviewPlaysItsClipMutedAndFallsBackToTheStrip) {
    struct Case {
        const char* what;
        QJsonObject exercise;
        QString source;  // what the engine is asked to open ("" for no clip)
        bool plays;
    };
    const QString base = ApiConfig::baseUrl();
    const QList<Case> cases{
        {"relative link", {{"id", "p1"}, {"name", "Panca piana"}, {"video_url", kClip}}, base + kClip, true},
        {"clip missing on the backend", {{"id", "p2"}, {"name", "Panca"}, {"video_url", kMissingClip}}, base + kMissingClip, false},
        {"only a video id", {{"id", "p3"}, {"name", "Croci"}, {"video_id", "croci-7"}}, base + "/static/videos/croci-7.mp4", false},
        {"no video", {{"id", "p4"}, {"name", "Plank"}}, QString(), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto* preview = new InlineExercisePreview(c(), k.exercise, {}, window.get());
        preview->setGeometry(20, 20, 320, 400);
        preview->show();
        // The clip's frame is there as the preview opens; one that cannot be
        // opened gives way to the strip as soon as its engine says so.
        auto* frame = qobject_cast<ExerciseVideoFrame*>(preview->videoArea());
        if (k.source.isEmpty()) {
            EXPECT_FALSE(frame);
            EXPECT_FALSE(preview->videoReady());
        } else {
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->clip()->source(), k.source);
            EXPECT_TRUE(frame->clip()->isMuted());
            EXPECT_TRUE(frame->changeButton()->isVisible()) << "\"Cambia video\" over the clip";
        }
        settle();
        if (k.plays) {
            EXPECT_TRUE(waitUntil([&] { return plays(frame); })) << int(frame->clip()->state());
            EXPECT_TRUE(preview->videoReady());
            EXPECT_GE(backend.count(QStringLiteral("GET"), kClip), 1);
        } else {
            // A clip that cannot be opened turns into "Nessun video" with "Aggiungi"; no message.
            EXPECT_TRUE(waitUntil([&] { return !preview->videoReady(); }));
            settle();
            EXPECT_TRUE(shown<QWidget>(preview, QStringLiteral("previewNoVideo")));
            EXPECT_TRUE(shown<QWidget>(preview, QStringLiteral("previewAddVideo")));
        }
        delete preview;
        settle();
    }
}

TEST_F(ExerciseViewsTest, ThePreviewSummaryAndItsDeleteButtonFollowTheExercise) {
    struct Case {
        QJsonObject exercise;
        QString summary;
        bool deletable;
    };
    const QList<Case> cases{
        {{{"id", "s1"}, {"type", "weight_reps"}, {"difficulty", "intermediate"}, {"default_duration", 60}, {"owner_id", userId()}},
         QStringLiteral("Peso & Rip. · Intermedio · 60s"), true},
        {{{"id", "s2"}, {"default_duration", 0}, {"owner_id", "someone-else"}}, QStringLiteral("0s"), false},
        {{{"id", "s3"}, {"difficulty", "Beginner"}}, QStringLiteral("Beginner"), false},
        {{{"id", "s4"}, {"owner_id", ""}}, QString(), false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(exerciseSummaryLine(k.exercise), k.summary);
        InlineExercisePreview preview(c(), k.exercise, {}, window.get());
        EXPECT_EQ(preview.deleteButton() != nullptr, k.deletable) << k.summary.toStdString();
        EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("previewSummary")) != nullptr, !k.summary.isEmpty());
    }
}

TEST_F(ExerciseViewsTest, TheCataloguePreviewOpensUnderItsRowKeepsItsStateAndShrinksAway) {
    QList<QJsonObject> exercises{{{"id", "c1"}, {"name", "Panca piana"}, {"muscle_group", "petto"}, {"video_url", kClip}},
                                 {{"id", "c2"}, {"name", "Panca inclinata"}, {"muscle_group", "petto"}},
                                 {{"id", "c3"}, {"name", "Squat"}, {"muscle_group", "gambe"}}};
    auto* list = new DraggableExerciseList(c(), exercises, {}, window.get());
    list->setGeometry(0, 0, 320, 760);
    list->show();
    settle();
    QListView* view = list->view();
    const int rowHeight = view->visualRect(list->model()->index(0)).height();

    list->togglePreview(0);
    settle();
    QWidget* first = list->preview();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), QStringLiteral("preview-c1"));
    EXPECT_TRUE(first->isVisible());
    EXPECT_GT(view->visualRect(list->model()->index(0)).height(), rowHeight + 100) << "the preview sits inside the row's entry";
    EXPECT_TRUE(waitUntil([&] { return plays(qobject_cast<ExerciseVideoFrame*>(static_cast<InlineExercisePreview*>(first)->videoArea())); }));

    // A search that keeps the row keeps the same preview (and its playing clip).
    QTest::keyClicks(list->searchField()->input(), QStringLiteral("panca"));
    settle();
    EXPECT_EQ(list->preview(), first);
    EXPECT_TRUE(first->isVisible());

    // Another row moves the preview; a right click leaves it as it is.
    list->togglePreview(1);
    settle();
    ASSERT_TRUE(list->preview());
    EXPECT_EQ(list->preview()->objectName(), QStringLiteral("preview-c2"));
    const QRect second = view->visualRect(list->model()->index(0));
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, second.topLeft() + QPoint(40, 20));
    settle();
    EXPECT_TRUE(waitUntil([&] { return menuEntries().size() == 2; })) << "the video source menu";
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(list->model()->openPreview(), std::optional<QString>(QStringLiteral("c2")));

    // With motion: the entry grows from the top, and the close button shrinks it before the preview goes.
    AppAnim::setEnabled(true);
    list->togglePreview(0);
    EXPECT_LT(list->previewReveal(), 1.0) << "opening starts small";
    ASSERT_TRUE(waitUntil([&] { return list->previewReveal() >= 1.0; }));
    QWidget* close = list->preview()->findChild<QWidget*>(QStringLiteral("previewClose"));
    // Looked at straight after the click: on a loaded machine a few turns of
    // the loop can outlast the 180 ms shrink.
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton, Qt::NoModifier, close->rect().center());
    EXPECT_TRUE(list->preview()) << "still shown while it shrinks";
    EXPECT_TRUE(list->model()->openPreview()) << "the entry keeps its preview until the shrink ends";
    ASSERT_TRUE(waitUntil([&] { return !list->preview(); }));
    EXPECT_FALSE(list->model()->openPreview());
    EXPECT_EQ(view->visualRect(list->model()->index(0)).height(), rowHeight);
}

// What Qt delivers to a drop target, with our payload.
bool dropPayload(QWidget* target, const QJsonObject& payload) {
    std::unique_ptr<QMimeData> mime(builder_drag::mimeFor(payload));
    const QPointF at = QRectF(target->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

TEST_F(ExerciseViewsTest, TheBuilderCardShowsItsClipAndMovesUnderThePointer) {
    // The editor window's builder, with the video flow the window gives it.
    openWorkoutWindow(window.get(), c(), std::nullopt);
    settle();
    auto* editor = window->findChild<WorkoutEditorWindow*>();
    ASSERT_TRUE(editor);
    WorkoutBuilder* builder = editor->builder();
    ASSERT_TRUE(waitUntil([&] { return builder->isVisible(); }));
    ASSERT_TRUE(dropPayload(builder->dropArea(), {{"id", "b1"}, {"name", "Panca piana"}, {"muscle", "petto"}, {"video_url", kClip}}));
    ASSERT_TRUE(dropPayload(builder->dropArea(), {{"id", "b2"}, {"name", "Plank"}, {"muscle", "addome"}}));
    settle();
    BuilderExerciseCard* withVideo = nullptr;
    BuilderExerciseCard* without = nullptr;
    for (BuilderExerciseCard* card : builder->cards()) {
        if (!card->isVisible()) continue;
        (card->entry()->name == QLatin1String("Plank") ? without : withVideo) = card;
    }
    ASSERT_TRUE(withVideo && without);

    // The thumbnail: the clip's still view (no player until asked to play) or none.
    EXPECT_EQ(withVideo->thumbnailVideo()->videoUrl(), ApiConfig::baseUrl() + kClip);
    EXPECT_TRUE(withVideo->thumbnailVideo()->isVisible());
    EXPECT_FALSE(withVideo->thumbnailVideo()->hasPlayer());
    EXPECT_FALSE(without->thumbnailVideo()->isVisible());

    // Held for half a second the thumbnail opens the video menu, and the release is no tap.
    QWidget* thumb = withVideo->thumbnail();
    QTest::mousePress(thumb, Qt::LeftButton, Qt::NoModifier, thumb->rect().center());
    clock.advance(500);
    settle();
    EXPECT_TRUE(waitUntil([&] { return menuEntries().size() == 2; })) << "a long press asks for the video menu";
    QTest::mouseRelease(thumb, Qt::LeftButton, Qt::NoModifier, thumb->rect().center());
    settle();
    EXPECT_FALSE(withVideo->isExpanded());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return menuEntries().isEmpty(); }));

    // A tap opens the preview, which plays the clip; held, the clip asks for the menu too; another tap closes it.
    click(withVideo->thumbnail());
    auto* frame = qobject_cast<ExerciseVideoFrame*>(withVideo->preview());
    ASSERT_TRUE(frame);
    EXPECT_TRUE(withVideo->isExpanded());
    EXPECT_TRUE(waitUntil([&] { return plays(frame); }));
    QTest::mousePress(frame->clip(), Qt::LeftButton, Qt::NoModifier, frame->clip()->rect().center());
    clock.advance(500);
    settle();
    EXPECT_TRUE(waitUntil([&] { return menuEntries().size() == 2; })) << "a long press on the clip";
    QTest::mouseRelease(frame->clip(), Qt::LeftButton, Qt::NoModifier, frame->clip()->rect().center());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return menuEntries().isEmpty(); }));
    EXPECT_TRUE(withVideo->isExpanded());
    click(withVideo->thumbnail());
    EXPECT_FALSE(withVideo->isExpanded());
    EXPECT_FALSE(withVideo->preview());

    // Pressed it shrinks to 97 % and comes back on release; the remove button shows only under the pointer.
    QWidget* body = withVideo->findChild<QWidget*>(QStringLiteral("builderCardBody"));
    ASSERT_TRUE(body);
    const QPoint free(body->width() / 2, 4);
    QTest::mousePress(withVideo, Qt::LeftButton, Qt::NoModifier, body->mapTo(withVideo, free));
    EXPECT_TRUE(withVideo->isPressed());
    EXPECT_DOUBLE_EQ(withVideo->pressScale(), 0.97);
    QTest::mouseRelease(withVideo, Qt::LeftButton, Qt::NoModifier, body->mapTo(withVideo, free));
    EXPECT_DOUBLE_EQ(withVideo->pressScale(), 1.0);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(withVideo, &enter);
    EXPECT_DOUBLE_EQ(withVideo->removeOpacity(), 1.0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(withVideo, &leave);
    EXPECT_FALSE(withVideo->removeButton()->isVisible());
    EXPECT_DOUBLE_EQ(withVideo->removeOpacity(), 0.0);

    // With motion, a folding group turns its chevron and shrinks its body before hiding it.
    click(builder->findChild<QWidget*>(QStringLiteral("addSuperset")));
    auto* group = builder->findChild<BuilderGroupBlock*>(QStringLiteral("builderGroupBlock"));
    ASSERT_TRUE(group);
    // Adding the superset rebuilt the blocks: the Plank card is a new one.
    without = nullptr;
    for (BuilderExerciseCard* card : builder->cards())
        if (card->isVisible() && card->entry()->name == QLatin1String("Plank")) without = card;
    ASSERT_TRUE(without);
    ASSERT_TRUE(dropPayload(group, without->entry()->movePayload()));
    settle();
    AppAnim::setEnabled(true);
    // Each fold is looked at straight after its click, once the rebuilt block
    // is shown (a posted event; no timer runs): on a loaded machine a few
    // turns of the loop can outlast the 180 and 200 ms motions.
    group = shown<BuilderGroupBlock>(builder, QStringLiteral("builderGroupBlock"));
    ASSERT_TRUE(group);
    QTest::mouseClick(group->header(), Qt::LeftButton, Qt::NoModifier, group->header()->rect().center());
    QCoreApplication::sendPostedEvents();
    group = shown<BuilderGroupBlock>(builder, QStringLiteral("builderGroupBlock"));
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->isCollapsed());
    EXPECT_GT(group->chevronAngle(), -90.0) << "the chevron starts upright";
    EXPECT_TRUE(group->body()->isVisible()) << "the body shrinks before it goes";
    EXPECT_TRUE(waitUntil([&] { return !group->body()->isVisible(); }));
    EXPECT_DOUBLE_EQ(group->chevronAngle(), -90.0);
    QTest::mouseClick(group->header(), Qt::LeftButton, Qt::NoModifier, group->header()->rect().center());
    QCoreApplication::sendPostedEvents();
    group = shown<BuilderGroupBlock>(builder, QStringLiteral("builderGroupBlock"));
    ASSERT_TRUE(group);
    EXPECT_LT(group->bodyReveal(), 1.0) << "unfolding grows the body from the header";
    EXPECT_TRUE(waitUntil([&] { return group->bodyReveal() >= 1.0; }));
    EXPECT_DOUBLE_EQ(group->chevronAngle(), 0.0);
    EXPECT_EQ(group->body()->maximumHeight(), QWIDGETSIZE_MAX);
}

TEST_F(ExerciseViewsTest, TheDetailSheetHasADragHandleOnNarrowWindowsPlaysWithItsBarAndDropsAClipThatCannotPlay) {
    struct Case {
        int width;
        bool narrow;
        QString clip;
        bool plays;
    };
    for (const Case& k : {Case{560, true, kMissingClip, false}, Case{1200, false, kClip, true}}) {
        window->resize(k.width, 800);
        settle();
        showExerciseDetail(window.get(), c(), {{"id", "d1"}, {"name", "Panca piana"}, {"video_url", k.clip}});
        ExerciseDetailSheet* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<ExerciseDetailSheet*>()) && sheet->isVisible(); }));
        EXPECT_EQ(sheet->isNarrow(), k.narrow) << k.width;
        EXPECT_EQ(shown<QWidget>(sheet, QStringLiteral("sheetDragHandle")) != nullptr, k.narrow) << k.width;
        EXPECT_EQ(shown<QWidget>(sheet, QStringLiteral("detailClose")) != nullptr, !k.narrow) << k.width;
        // The clip plays with sound and the player's bar.
        auto* frame = sheet->findChild<ExerciseVideoFrame*>(QStringLiteral("detailVideo"));
        ASSERT_TRUE(frame);
        EXPECT_FALSE(frame->clip()->isMuted());
        ASSERT_TRUE(frame->controlsBar());
        if (k.plays) {
            ASSERT_TRUE(waitUntil([&] { return plays(frame); }));
            // The times follow the player (the clip lasts two seconds).
            ASSERT_TRUE(waitUntil([&] {
                clock.advance(250);
                return frame->controlsBar()->duration() > 1.5;
            }));
            Q_EMIT frame->controlsBar()->playPauseRequested();
            EXPECT_FALSE(frame->clip()->wantsToPlay()) << "the bar's button pauses";
            Q_EMIT frame->controlsBar()->playPauseRequested();
            EXPECT_TRUE(frame->clip()->wantsToPlay());
            EXPECT_TRUE(sheet->videoReady());
        } else {
            // The backend has no such clip: "Nessun video" with "Aggiungi video" takes its place.
            EXPECT_TRUE(waitUntil([&] { return shown<QWidget>(sheet, QStringLiteral("detailAddVideo")) != nullptr; }));
            EXPECT_FALSE(sheet->videoReady());
        }
        EXPECT_TRUE(dismiss(sheet));
    }
}

TEST(ExerciseTabSearchTest, NamesMatchInAnyCaseAndEveryDisciplineIsListed) {
    const QList<QJsonObject> all{{{"name", "Panca piana"}, {"muscle_group", "petto"}},
                                 {{"name", "Yoga flow mattutino"}, {"muscle_group", "yoga"}},
                                 {{"name", "Stretching collo"}, {"muscle_group", "cool down"}},
                                 {{"muscle_group", "petto"}}};
    struct Case {
        const char* search;
        QStringList names;
    };
    for (const Case& k : {Case{"", {"Panca piana", "Yoga flow mattutino", "Stretching collo", ""}},
                          Case{"PANCA", {"Panca piana"}},
                          Case{"panca ", {"Panca piana"}},
                          Case{"piana ", {}},
                          Case{"yoga", {"Yoga flow mattutino"}},
                          Case{"o", {"Yoga flow mattutino", "Stretching collo"}}}) {
        QStringList names;
        for (const QJsonObject& e : ExerciseTab::matching(all, QString::fromUtf8(k.search))) names << e.value("name").toString();
        EXPECT_EQ(names, k.names) << k.search;
    }
}

TEST_F(ExerciseViewsTest, TheNarrowLibraryListsEveryExerciseAsCardsThatOpenTheirDetailAndVideoMenu) {
    window->resize(900, 800);
    auto* screen = new TrainerWorkoutsScreen(c(), window.get());
    screen->setGeometry(window->rect());
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return screen->profile().has_value(); }));
    settle();
    screen->setMobileTab(0);
    settle();
    auto* tab = screen->findChild<ExerciseTab*>();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(tab->isVisible());
    ASSERT_TRUE(waitUntil([&] { return c().read(trainerExercisesProvider).hasValue() && !tab->shown().isEmpty(); }));
    const QList<QJsonObject> all = c().read(trainerExercisesProvider).value();
    EXPECT_EQ(tab->shown().size(), all.size()) << "every exercise, course activities included";
    EXPECT_EQ(tab->view()->model()->rowCount(), all.size());

    // The search is the screen's: typed here, the desktop column finds it too.
    QTest::keyClicks(tab->searchField()->input(), QStringLiteral("zzzz"));
    settle();
    EXPECT_TRUE(tab->showsEmptyNote());
    tab->searchField()->input()->clear();
    QTest::keyClicks(tab->searchField()->input(), QStringLiteral("PANCA"));
    settle();
    ASSERT_FALSE(tab->shown().isEmpty());
    EXPECT_FALSE(tab->showsEmptyNote());
    window->resize(1440, 900);
    screen->setGeometry(window->rect());
    settle();
    ASSERT_TRUE(screen->catalogue());
    EXPECT_EQ(screen->catalogue()->searchField()->text(), QStringLiteral("PANCA"));
    window->resize(900, 800);
    screen->setGeometry(window->rect());
    settle();

    // A tap opens the exercise's detail sheet.
    const QJsonObject first = tab->shown().first();
    const QRect card = tab->view()->visualRect(tab->view()->model()->index(0, 0));
    QTest::mouseClick(tab->view()->viewport(), Qt::LeftButton, Qt::NoModifier, card.center());
    ExerciseDetailSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<ExerciseDetailSheet*>()) && sheet->isVisible(); }));
    EXPECT_EQ(sheet->exercise().value("id"), first.value("id"));
    ASSERT_TRUE(dismiss(sheet));

    // A right click opens the video menu; a catalogue video taken over reloads the trainer's exercises.
    QTest::mouseClick(tab->view()->viewport(), Qt::RightButton, Qt::NoModifier, card.center());
    ASSERT_TRUE(waitUntil([&] { return menuEntries().size() == 2; }));
    QWidget* fromCatalogue = menuEntries().value(0);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, fromCatalogue->mapTo(window.get(), fromCatalogue->rect().center()));
    CatalogVideoPicker* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = window->findChild<CatalogVideoPicker*>()) && !picker->shown().isEmpty(); }));
    QListView* grid = picker->grid();
    settle();
    // Counted once the picker has loaded its own list: only the reload after the take-over counts.
    const int loads = backend.count(QStringLiteral("GET"), QStringLiteral("/api/trainer/exercises"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(0, 0)).center());
    const auto taken = [&] {
        int n = 0;
        for (const auto& r : backend.requests())
            if (r.method == QLatin1String("POST") && r.path.endsWith(QLatin1String("/video/from-catalog"))) ++n;
        return n;
    };
    ASSERT_TRUE(waitUntil([&] { return taken() == 1; })) << "the picked clip is taken over";
    EXPECT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/trainer/exercises")) > loads; }))
        << "the catalogue reloads with the new video";
}

}  // namespace
