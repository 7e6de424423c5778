// The quick plan editors against the demo backend: the edit-workout sheet
// (what it reads, what "SALVA" sends, failures) and the cover picker
// (pick, upload, remove, cancel, failures, a page closed mid-upload).

#include "widgets/library/edit_workout_sheet.h"
#include "widgets/library/plan_cover_picker.h"

#include "config/client_colors.h"
#include "providers/client_service_provider.h"
#include "providers/trainer_service_provider.h"
#include "services/client_service.h"
#include "services/trainer_service.h"
#include "support/fake_backend.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/network_image.h"
#include "widgets/library/plan_tools_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>

namespace {

using edit_workout::EditExercise;
using testsupport::Pending;
using testsupport::waitUntil;

TEST(EditWorkoutRules, EntriesReadAndSaveAsTheTrainerExpects) {
    // "id" stands in for "exercise_id"; the muscle is shown but never sent.
    const EditExercise a = EditExercise::fromMap(QJsonObject{{"id", 17}, {"name", "Panca piana"}, {"muscle_group", "Petto"},
                                                             {"sets", 4.0}, {"reps", 8}, {"rest", 90}});
    // A numeric id becomes text (17 gives "17") and 4.0 is saved as the whole number 4. The muscle
    // group is read into its own field and left out of the map.
    EXPECT_EQ(a.toMap(), (QJsonObject{{"exercise_id", "17"}, {"name", "Panca piana"}, {"sets", 4}, {"reps", 8}, {"rest", 90}}));
    EXPECT_EQ(a.muscle, QStringLiteral("Petto"));
    // Missing numbers take 3 x 10 with 60 s; "muscle" when there is no "muscle_group".
    const EditExercise b = EditExercise::fromMap(QJsonObject{{"exercise_id", "e-9"}, {"id", "x"}, {"muscle", "Gambe"}});
    // With both keys present "exercise_id" wins over "id", so "x" is dropped. A missing name is
    // still sent, as an empty string.
    EXPECT_EQ(b.toMap(), (QJsonObject{{"exercise_id", "e-9"}, {"name", ""}, {"sets", 3}, {"reps", 10}, {"rest", 60}}));
    EXPECT_EQ(b.muscle, QStringLiteral("Gambe"));
    // A repetition range is shown and saved as it was, not turned into 10.
    const EditExercise c = EditExercise::fromMap(QJsonObject{{"exercise_id", "e-1"}, {"reps", "8-12"}, {"sets", "5"}});
    EXPECT_EQ(c.shownReps(), QStringLiteral("8-12"));
    EXPECT_EQ(c.toMap().value("reps"), QJsonValue("8-12"));
    // A number written as text is read as a number: "5" gives 5. The range "8-12" above is no
    // whole number, so it survives as text.
    EXPECT_EQ(c.toMap().value("sets"), QJsonValue(5));
    // A superset keeps its members untouched.
    const QJsonObject block{{"kind", "superset"}, {"name", "A"},
                            {"items", QJsonArray{QJsonObject{{"exercise_id", "1"}}, QJsonObject{{"exercise_id", "2"}}}}};
    // The whole object comes back equal, including "kind" and the nested "items". A superset that
    // went through the single-exercise defaults would gain sets, reps and rest here.
    EXPECT_EQ(EditExercise::fromMap(block).toMap(), block);

    // The picker: three levels, plus the raw value when it is another text.
    EXPECT_EQ(edit_workout::difficultyEntries("advanced").size(), 3);
    const auto custom = edit_workout::difficultyEntries("elite");
    ASSERT_EQ(custom.size(), 4);
    // The unknown level is added after the three known ones, with the raw text as both value and
    // label, so a workout saved with it can still show its own level.
    EXPECT_EQ(custom[3], (QPair<QString, QString>{"elite", "elite"}));
    // An empty level adds no fourth entry; otherwise the menu would offer a blank line.
    EXPECT_EQ(edit_workout::difficultyEntries("").size(), 3);
}

// What the cover picker reported: its last address and how many times.
class CoverHolder {
public:
    // Empty both before the first report and after a removal, so tests read it together with the
    // call count to tell the two apart.
    std::optional<QString> url;
    int calls = 0;
};

// Adds to the plan tools fixture the ways to find, retype and click the editors' widgets, and to
// read back what was sent to the fake backend. The widgets are looked up by object name, so
// renaming one in the sheet breaks these tests.
class QuickEditorsTest : public testsupport::PlanToolsTest {
protected:
    // A cover picker for a workout, shown in the window, reporting to `holder`.
    PlanCoverPicker* shownPicker(CoverHolder& holder) {
        // The window becomes the parent and owns the picker. The callback keeps a reference to the
        // caller's holder, so an upload has to finish, or the picker has to go, before the holder
        // leaves scope.
        auto* picker = new PlanCoverPicker({std::nullopt, AppIcons::workout, QColor(0xFFFF3700), c().read(clientServiceProvider),
                                            [&holder](std::optional<QString> url) {
                                                ++holder.calls;
                                                holder.url = url;
                                            },
                                            64},
                                           window.get());
        picker->move(40, 40);
        picker->show();
        settle();
        return picker;
    }
    QList<QLineEdit*> fields(const char* name) {
        QList<QLineEdit*> out;
        // findChildren also returns hidden widgets. Keeping the visible ones makes an index such
        // as [1] mean the second row on screen.
        for (QLineEdit* f : window->findChildren<QLineEdit*>(QString::fromLatin1(name)))
            if (f->isVisible()) out << f;
        return out;
    }
    QStringList rowNames() {
        QStringList out;
        for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("editWorkoutName")))
            if (l->isVisible()) out << l->text();
        return out;
    }
    QString heading() {
        auto* l = shown<QLabel>(QStringLiteral("editWorkoutHeading"));
        return l ? l->text() : QString();
    }
    static void retype(QLineEdit* field, const QString& text) {
        // Selecting everything first makes the first typed character replace the old text. The
        // text goes in as key events, so the field reports edits as it would for a user, which
        // setText would not do in full.
        field->selectAll();
        QTest::keyClicks(field, text);
        // An empty text produces no key clicks at all, so Backspace has to delete the selection.
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
    }
    QJsonObject lastPut(const QString& id) {
        const auto puts = backend.requests(QStringLiteral("PUT"), QStringLiteral("/api/trainer/workouts/") + id);
        // No request yields an empty object, so a comparison fails with a readable difference
        // instead of last() being called on an empty list.
        return puts.isEmpty() ? QJsonObject() : puts.last().jsonObject();
    }
    // QJsonObject keeps its keys sorted, so equal objects give equal text whatever order they were
    // written in, and a failed comparison prints both bodies.
    static QString compact(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
    QByteArray pngBytes() {
        // A real image encoded in memory, so what gets uploaded is a valid PNG that can be
        // decoded.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(0x2D, 0xD4, 0xBF));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    QString writePicked() {
        const QString path = folder.filePath(QStringLiteral("cover.png"));
        // The same path is overwritten on each call. The file is closed, and so flushed, when f
        // goes out of scope, before the caller hands the path to the picker.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(pngBytes());
        return path;
    }
    void clickOn(QWidget* w) {
        // A fatal assertion in a helper leaves only the helper: the test goes on, but a null
        // widget is not dereferenced here.
        ASSERT_TRUE(w);
        // The click goes to the native window at the widget's centre, not straight to the widget,
        // so Qt delivers it to whatever lies on top there. A widget covered by another one would
        // not receive it.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(window.get(), w->rect().center()));
        QCoreApplication::processEvents();
    }
    // Becomes done when the sheet's coroutine finishes, which is how the tests learn that the
    // sheet has closed.
    Pending<bool> sheetClosed;
    int refreshed = 0;
};

// Gives a task without a result a value, so that Pending<bool> can hold it. The task is taken by
// value and lives in this coroutine's frame until it completes.
QCoro::Task<bool> closedWhenDone(QCoro::Task<void> task) {
    co_await std::move(task);
    co_return true;
}

TEST_F(QuickEditorsTest, TheSheetSendsTheEditedWorkoutAndTheLibraryRefreshesBeforeItCloses) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    // The entries differ on purpose: the second has "id" in place of "exercise_id", just the first
    // has a muscle, and the level is not one of the three known ones.
    const QJsonObject workout{
        {"id", "w-quick-1"},
        {"title", "Gambe A"},
        {"duration", 45},
        {"difficulty", "elite"},
        {"exercises", QJsonArray{QJsonObject{{"exercise_id", "e1"}, {"name", "Squat"}, {"muscle_group", "Gambe"}, {"sets", 5}, {"reps", 5}, {"rest", 120}},
                                 QJsonObject{{"id", "e2"}, {"name", "Affondi"}, {"sets", 3}, {"reps", 12}, {"rest", 60}},
                                 QJsonObject{{"exercise_id", "e3"}, {"name", "Leg curl"}, {"sets", 4}, {"reps", 10}, {"rest", 75}}}}};
    backend.script(QStringLiteral("PUT"), QStringLiteral("/api/trainer/workouts/w-quick-1"), fake::Reply::json(QJsonObject{{"ok", true}}));
    // Starts as false, which is also the expected result, so it proves something only together
    // with the check that the refresh ran once.
    bool closedWhenRefreshed = false;
    // The sheet runs as a pending task while the test drives the event loop. The callback captures
    // locals by reference, so the test waits for the sheet to close before it returns.
    testsupport::start(closedWhenDone(showEditWorkoutSheet(window.get(), workout, c().read(trainerServiceProvider), [&] {
                           ++refreshed;
                           closedWhenRefreshed = shown(QStringLiteral("editWorkoutSheet")) == nullptr;
                       })),
                       sheetClosed);
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("editWorkoutSheet")) != nullptr; }));
    settle();
    auto* duration = shown<QLineEdit>(QStringLiteral("editWorkoutDuration"));
    ASSERT_TRUE(duration);
    EXPECT_EQ(duration->text(), QStringLiteral("45"));
    EXPECT_EQ(heading(), QStringLiteral("Esercizi (3)"));
    auto* picker = shown<AppDropdownFormField>(QStringLiteral("editWorkoutDifficulty"));
    ASSERT_TRUE(picker);
    // The level from outside the known three is selected as it is, not replaced by a default.
    EXPECT_EQ(picker->formValue().toString(), QStringLiteral("elite"));

    // Removing the second renumbers the third, whose numbers now sit in the second row.
    auto removes = window->findChildren<QWidget*>(QStringLiteral("editWorkoutRemove"));
    ASSERT_EQ(removes.size(), 3);
    // This list belongs to the three rows before the click. Later steps look the fields up again,
    // so they don't depend on the old row widgets.
    clickOn(removes[1]);
    settle();
    EXPECT_EQ(heading(), QStringLiteral("Esercizi (2)"));
    EXPECT_EQ(rowNames(), (QStringList{"Squat", "Leg curl"}));
    QStringList positions;
    for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("editWorkoutPosition")))
        if (l->isVisible()) positions << l->text();
    EXPECT_EQ(positions, (QStringList{"1", "2"}));
    ASSERT_EQ(fields("editWorkoutReps").size(), 2);
    // 10 and 75 are the values of "Leg curl". If the fields kept their text by position, the
    // second row would still show 12 and 60 from the removed "Affondi".
    EXPECT_EQ(fields("editWorkoutReps")[1]->text(), QStringLiteral("10"));
    EXPECT_EQ(fields("editWorkoutRest")[1]->text(), QStringLiteral("75"));

    // Only whole numbers replace a value; the edit lands on the exercise now second.
    retype(fields("editWorkoutReps")[1], QStringLiteral("x2"));  // each keystroke is read: "x", "x2"
    // An emptied field is not a whole number either, so the sets stay at 4 although the field is
    // blank.
    retype(fields("editWorkoutSets")[1], QString());
    retype(fields("editWorkoutRest")[1], QStringLiteral("90"));
    // The duration has no such fallback: once cleared it is sent as an empty string, not as the
    // old 45.
    retype(shown<QLineEdit>(QStringLiteral("editWorkoutDuration")), QString());

    clickOn(shown(QStringLiteral("editWorkoutSave")));
    ASSERT_TRUE(waitUntil([&] { return sheetClosed.done; }));
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(closedWhenRefreshed);  // the refresh ran first
    // The body has neither the workout's id, which is in the path, nor the muscle. The third
    // exercise carries the mixed result: reps 10 and sets 4 kept, rest 75 changed to 90.
    EXPECT_EQ(compact(lastPut(QStringLiteral("w-quick-1"))),
              compact(QJsonObject{{"title", "Gambe A"},
                           {"duration", ""},
                           {"difficulty", "elite"},
                           {"exercises", QJsonArray{QJsonObject{{"exercise_id", "e1"}, {"name", "Squat"}, {"sets", 5}, {"reps", 5}, {"rest", 120}},
                                                    QJsonObject{{"exercise_id", "e3"}, {"name", "Leg curl"}, {"sets", 4}, {"reps", 10}, {"rest", 90}}}}}));
}

TEST_F(QuickEditorsTest, AnEmptyTitleSendsNothingAndAFailedSaveKeepsTheEdits) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    // The id is a number and must still end up as text in the path. Exercises, duration and level
    // are missing, so the sheet has to supply its own starting values.
    const QJsonObject workout{{"id", 31}, {"title", "Core"}};
    backend.script(QStringLiteral("PUT"), QStringLiteral("/api/trainer/workouts/31"), fake::Reply::detail(500, QStringLiteral("Database non raggiungibile")), 1);
    testsupport::start(closedWhenDone(showEditWorkoutSheet(window.get(), workout, c().read(trainerServiceProvider), [&] { ++refreshed; })),
                       sheetClosed);
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("editWorkoutSheet")) != nullptr; }));
    settle();
    EXPECT_EQ(heading(), QStringLiteral("Esercizi (0)"));
    EXPECT_TRUE(shown(QStringLiteral("editWorkoutEmpty")));
    auto* difficulty = shown<AppDropdownFormField>(QStringLiteral("editWorkoutDifficulty"));
    ASSERT_TRUE(difficulty);
    // A workout without a level opens on "intermediate", so the menu has a valid selection from
    // the start.
    EXPECT_EQ(difficulty->formValue().toString(), QStringLiteral("intermediate"));

    auto* title = shown<QLineEdit>(QStringLiteral("editWorkoutTitle"));
    ASSERT_TRUE(title);
    retype(title, QString());
    clickOn(shown(QStringLiteral("editWorkoutSave")));
    // Lets the events triggered by the click run first; checking for the absence of a request
    // straight away would prove little.
    settle();
    EXPECT_TRUE(backend.requests(QStringLiteral("PUT"), QStringLiteral("/api/trainer/workouts/31")).isEmpty());

    // Spaces are a title: sent as typed. The server fails: the toast says why and nothing is lost.
    QTest::keyClicks(title, QStringLiteral("  "));
    clickOn(shown(QStringLiteral("editWorkoutSave")));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), QStringLiteral("/api/trainer/workouts/31")));
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Errore: ")); }));
    // The toast shows the server's own detail text after the prefix, not a general message.
    EXPECT_EQ(toastText(), QStringLiteral("Errore: Database non raggiungibile"));
    // A failed save neither closes the sheet nor refreshes the library, which is what makes the
    // retry below possible.
    EXPECT_FALSE(sheetClosed.done);
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(lastPut(QStringLiteral("31")).value("title"), QJsonValue("  "));
    // Having no exercises is sent as an empty list, not as a missing key.
    EXPECT_EQ(lastPut(QStringLiteral("31")).value("exercises"), QJsonValue(QJsonArray{}));

    // Saving again works.
    backend.script(QStringLiteral("PUT"), QStringLiteral("/api/trainer/workouts/31"), fake::Reply::json(QJsonObject{{"ok", true}}));
    // The same open sheet is saved again without retyping. The refresh count ends at 1, so just
    // the successful save ran the callback.
    clickOn(shown(QStringLiteral("editWorkoutSave")));
    ASSERT_TRUE(waitUntil([&] { return sheetClosed.done; }));
    EXPECT_EQ(refreshed, 1);
}

TEST_F(QuickEditorsTest, ThePickerUploadsAPickedImageAndReportsItsPublicUrl) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    CoverHolder holder;
    PlanCoverPicker* picker = shownPicker(holder);
    EXPECT_FALSE(picker->removeBadge());

    // Cancelling the picker changes nothing and says nothing.
    pickAnswer = {};
    clickOn(picker);
    settle();
    EXPECT_EQ(holder.calls, 0);
    EXPECT_TRUE(toastText().isEmpty());

    // Two quick taps: one picker, one upload.
    pickAnswer = {writePicked()};
    clickOn(picker);
    // The second tap arrives while the first is still being handled and must be ignored. If it
    // were not, the counts below would be 2.
    clickOn(picker);
    EXPECT_TRUE(picker->isUploading());
    auto* editBadge = picker->findChild<QWidget*>(QStringLiteral("planCoverEditBadge"));
    ASSERT_TRUE(editBadge);
    // The edit badge is hidden for as long as the upload runs.
    EXPECT_FALSE(editBadge->isVisible());
    // Waits for both the report and the end of the upload, so the checks below don't depend on
    // which of the two comes first.
    ASSERT_TRUE(waitUntil([&] { return holder.calls > 0 && !picker->isUploading(); }));
    settle();
    EXPECT_EQ(holder.calls, 1);
    ASSERT_TRUE(holder.url);
    EXPECT_TRUE(holder.url->contains(QStringLiteral("/storage/v1/object/public/plan-covers/"))) << holder.url->toStdString();
    // One upload is a request for a signed address followed by a completion call; a single one of
    // each shows that only one upload ran.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/uploads/signed-url")).size(), 1);
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/uploads/plan-cover/complete")).size(), 1);
    // The control shows what the caller passes back, with the remove badge.
    picker->setImageUrl(holder.url);
    settle();
    ASSERT_TRUE(picker->removeBadge());
    // Removing needs no server round trip in this test: the count is checked right after the click
    // and the reported address is empty.
    clickOn(picker->removeBadge());
    EXPECT_EQ(holder.calls, 2);
    EXPECT_FALSE(holder.url);
    picker->setImageUrl(holder.url);
    EXPECT_FALSE(picker->removeBadge());
    EXPECT_TRUE(toastText().isEmpty());
}

// The square and its remove badge are the kit's pressables: Return, Enter
// or Space on the focused square picks and uploads, on the focused badge
// removes the cover.
TEST_F(QuickEditorsTest, TheKeyboardPicksACoverAndRemovesIt) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    CoverHolder holder;
    PlanCoverPicker* picker = shownPicker(holder);
    EXPECT_EQ(picker->accessibleLabel(), QStringLiteral("Copertina"));
    EXPECT_EQ(picker->accessibleRole(), QAccessible::Button);
    // Remembers the count reached so far. Each key adds one report for the upload and one for the
    // removal, so three keys give six reports but three completed uploads.
    int calls = 0;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter}) {
        SCOPED_TRACE(int(key));
        pickAnswer = {writePicked()};
        // A Tab focus reason marks the focus as coming from the keyboard, as it would when a user
        // tabs to the square.
        picker->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return picker->hasFocus(); }));
        if (key == Qt::Key_Return) testsupport::keepScreenshot(window.get(), QStringLiteral("plan-cover-focus-") + (ClientColors::isLight() ? "light" : "dark"));
        QTest::keyClick(picker, key);
        ASSERT_TRUE(waitUntil([&] { return holder.calls > calls && !picker->isUploading(); }));
        calls = holder.calls;
        ASSERT_TRUE(holder.url);
        EXPECT_TRUE(holder.url->contains(QStringLiteral("/storage/v1/object/public/plan-covers/"))) << holder.url->toStdString();
        picker->setImageUrl(holder.url);
        settle();

        // The badge is looked up anew in each round, since it is gone after a removal and exists
        // again once a cover is set.
        auto* remove = qobject_cast<KitPressable*>(picker->removeBadge());
        ASSERT_TRUE(remove) << "the remove badge is the kit's pressable";
        EXPECT_EQ(remove->accessibleLabel(), QStringLiteral("Rimuovi copertina"));
        remove->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return remove->hasFocus(); }));
        if (key == Qt::Key_Return) testsupport::keepScreenshot(window.get(), QStringLiteral("plan-cover-badge-focus-") + (ClientColors::isLight() ? "light" : "dark"));
        QTest::keyClick(remove, key);
        // The removal reports within the key press itself, so there is nothing to wait for.
        EXPECT_EQ(holder.calls, calls + 1);
        EXPECT_FALSE(holder.url);
        calls = holder.calls;
        picker->setImageUrl(holder.url);
        settle();
        EXPECT_FALSE(picker->removeBadge());
        // The focused badge has just disappeared. Without handing the focus back, a keyboard user
        // would lose their place after removing a cover.
        EXPECT_TRUE(picker->hasFocus()) << "the focus stays on the picker";
    }
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/uploads/plan-cover/complete")).size(), 3);
    EXPECT_TRUE(toastText().isEmpty());
}

TEST_F(QuickEditorsTest, AFailedUploadSaysSoAndAPageClosedMidUploadStaysQuiet) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    CoverHolder holder;
    // Built by hand because this picker has to start with a cover address, which shownPicker does
    // not give.
    auto* picker = new PlanCoverPicker({QStringLiteral("/media/broken-cover.jpg"), AppIcons::workout, QColor(0xFF2DD4BF),
                                        c().read(clientServiceProvider),
                                        [&](std::optional<QString> url) { ++holder.calls; holder.url = url; }, 76},
                                       window.get());
    picker->move(40, 40);
    picker->show();
    // A broken image: the fallback stands in, the remove badge stays.
    ASSERT_TRUE(waitUntil([&] { return picker->image() && picker->image()->shown() == NetImage::Shown::errorView; }));
    // The badge depends on there being an address, not on the image loading, so a broken cover can
    // still be removed.
    EXPECT_TRUE(picker->removeBadge() && picker->removeBadge()->isVisible());

    // The failure is placed at the last step of the upload, after the signed address has been
    // requested.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/uploads/plan-cover/complete"), fake::Reply::detail(503, QStringLiteral("busy")), 1);
    pickAnswer = {writePicked()};
    clickOn(picker);
    ASSERT_TRUE(waitUntil([&] { return !picker->isUploading() && !toastText().isEmpty(); }));
    // The message is a fixed text; the server's "busy" is not shown, unlike in the edit sheet. The
    // old cover stays, as nothing is reported.
    EXPECT_EQ(toastText(), QStringLiteral("Caricamento immagine non riuscito"));
    EXPECT_EQ(holder.calls, 0);
    EXPECT_TRUE(picker->removeBadge());

    // The page goes while the upload runs: no callback, no toast.
    QPointer<QWidget> toastBefore = currentAppToast();
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/uploads/plan-cover/complete"), fake::Reply::detail(503, QStringLiteral("busy")), 1);
    clickOn(picker);
    // Makes sure the deletion below really happens in the middle of an upload; otherwise the test
    // would pass without testing anything.
    ASSERT_TRUE(picker->isUploading());
    delete picker;
    // The count of 2 includes the earlier failure. The upload goes on to its last request after
    // the picker is deleted, so its failing reply arrives with no widget left to tell.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/uploads/plan-cover/complete"), 2));
    settle();
    EXPECT_EQ(holder.calls, 0);
    EXPECT_EQ(currentAppToast(), toastBefore.data());
}

}  // namespace
