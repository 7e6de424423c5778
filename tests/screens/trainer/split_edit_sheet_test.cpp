// Editing a split of the trainer's library against the demo backend: the
// days read from a mixed schedule, picking a workout, rest or nothing for a
// day, the PUT it sends, an empty name, a failed save, and workouts that
// did not load.

#include "screens/trainer/split_edit_sheet.h"

#include "screens/trainer/library_forms_fixture.h"
#include "support/window_driver.h"
#include "widgets/app_dialogs.h"
#include "widgets/search_field.h"

#include <QLineEdit>

using testsupport::Pending;
using testsupport::start;
using testsupport::run;
using testsupport::waitUntil;

namespace {

// The id in this path is the "id" that mixedSplit() gives its split; the two must stay equal, or
// the counted and scripted PUTs no longer match the sheet's save.
const QString kSplitPath = QStringLiteral("/api/trainer/splits/ts-01");

class SplitEditSheetTest : public testsupport::LibraryFormsTest {
protected:
    // Starts the sheet's coroutine and returns while it is still waiting, so a test can drive the
    // open sheet. done is set once the awaited call returns, which the tests use as the sign that
    // a save went through.
    SplitEditSheet* open(QJsonObject split, Pending<std::monostate>& done) {
        // The lambda captures nothing: self and the split are parameters, which a coroutine copies
        // into its frame. Captures would live in the temporary lambda object and be gone after the
        // first suspension.
        start([](SplitEditSheetTest* self, QJsonObject s) -> QCoro::Task<void> {
            std::function<void()> onSaved = [self] { ++self->saved; };
            co_await showSplitEditSheet(self->window.get(), s, self->service, onSaved);
        }(this, std::move(split)),
              done);
        settle();
        auto* sheet = shown<SplitEditSheet>(QStringLiteral("splitEditSheet"));
        // ASSERT_NE can't be used in a function that returns a value, so each caller asserts the
        // pointer again before using it.
        EXPECT_NE(sheet, nullptr);
        return sheet;
    }
    // The schedule mixes three kinds of day key: an English name, an Italian name and a number.
    // "Monday" must land on day 1, "mercoledì" on day 3 and "7" on day 7, whose workout id is not
    // in the library.
    QJsonObject mixedSplit() const {
        const QString first = profile.workouts.at(0).value("id").toString();
        return QJsonObject{{"id", "ts-01"},
                           {"name", "Push Pull Legs"},
                           {"description", "Tre giorni"},
                           {"schedule", QJsonObject{{"Monday", first}, {QString::fromUtf8("mercoledì"), "rest"}, {"7", "tw-sparito"}}}};
    }
    // Counts the onSaved calls: 1 after a save that went through, still 0 after a failed one.
    int saved = 0;
};

TEST_F(SplitEditSheetTest, DaysArePickedAndTheSaveSendsTheWholeWeek) {
    Pending<std::monostate> done;
    SplitEditSheet* sheet = open(mixedSplit(), done);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Push Pull Legs"));
    // Titles come from the loaded workouts, so the day texts can only be compared once loading has
    // ended.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading(); }));
    const QJsonObject first = profile.workouts.at(0);
    const QJsonObject second = profile.workouts.at(1);
    EXPECT_EQ(sheet->dayField(1)->shownText(), first.value("title").toString());
    EXPECT_TRUE(sheet->dayField(3)->showsRest());
    EXPECT_EQ(sheet->dayField(3)->shownText(), QStringLiteral("Riposo"));
    EXPECT_EQ(sheet->dayField(7)->shownText(), QStringLiteral("tw-sparito")) << "a workout no longer in the library shows its id";
    shot(QStringLiteral("split-edit-sheet"));

    // Day 2: the picker with nothing chosen marks "Riposo"; a search in capitals finds the workout.
    click(sheet->dayField(2));
    ASSERT_TRUE(waitShown<LibraryPickerRow>(QStringLiteral("pickWorkoutRest")));
    EXPECT_TRUE(shown<LibraryPickerRow>(QStringLiteral("pickWorkoutRest"))->isSelected());
    auto* search = shown<AppSearchField>(QStringLiteral("pickWorkoutSearch"));
    ASSERT_TRUE(search);
    // The last word of the title, typed in capitals below, so a match proves the search ignores
    // case.
    const QString word = second.value("title").toString().section(QLatin1Char(' '), -1);
    type(search, word.toUpper());
    bool listed = false;
    EXPECT_GE(pickerList()->model()->rowCount(), 1);
    for (int r = 0; r < pickerList()->model()->rowCount(); ++r) {
        const QModelIndex i = pickerList()->model()->index(r, 0);
        EXPECT_TRUE(i.data().toString().contains(word, Qt::CaseInsensitive));
        // In the picker's model, Qt::UserRole + 1 holds the workout's id and Qt::UserRole + 3,
        // read further down, the mark of the day's present choice.
        listed = listed || i.data(Qt::UserRole + 1).toString() == second.value("id").toString();
    }
    EXPECT_TRUE(listed);
    shot(QStringLiteral("split-pick-workout"));
    ASSERT_TRUE(pickWorkout(second.value("id").toString()));
    EXPECT_EQ(sheet->dayField(2)->shownText(), second.value("title").toString());

    // Day 1: the picker marks its workout; "Riposo" clears it. Day 7: a dismissed picker keeps it.
    click(sheet->dayField(1));
    ASSERT_TRUE(waitUntil([&] { return pickerList() != nullptr; }));
    EXPECT_FALSE(shown<LibraryPickerRow>(QStringLiteral("pickWorkoutRest"))->isSelected());
    // Stays false when no row carries the mark, and also when the last marked row is another
    // workout.
    bool marked = false;
    for (int r = 0; r < pickerList()->model()->rowCount(); ++r) {
        const QModelIndex i = pickerList()->model()->index(r, 0);
        if (i.data(Qt::UserRole + 3).toBool()) marked = i.data(Qt::UserRole + 1).toString() == first.value("id").toString();
    }
    EXPECT_TRUE(marked);
    click(shown<LibraryPickerRow>(QStringLiteral("pickWorkoutRest")));
    EXPECT_TRUE(sheet->dayField(1)->showsRest());
    click(sheet->dayField(7));
    ASSERT_TRUE(waitUntil([&] { return pickerList() != nullptr; }));
    dismissTop();
    EXPECT_EQ(sheet->dayField(7)->shownText(), QStringLiteral("tw-sparito"));

    // Spaces around the name are cut and a description of one space is sent as an empty string.
    sheet->nameField()->setText(QStringLiteral("  Push Pull Legs v2 "));
    sheet->descriptionField()->setText(QStringLiteral(" "));
    backend.clearRequests();
    press(QStringLiteral("splitEditSave"));
    ASSERT_TRUE(waitUntil([&] { return done.done; }));
    const auto puts = backend.requests(QStringLiteral("PUT"), kSplitPath);
    ASSERT_EQ(puts.size(), 1);
    // The whole body is compared, so an extra or missing key fails too. All seven days go out
    // under number keys: day 1 was cleared, day 3 was "rest" and days 4 to 6 had no entry, and all
    // five are null. days_per_week is 7 even though only days 2 and 7 hold a workout.
    const QJsonObject expected{
        {"name", "Push Pull Legs v2"}, {"description", ""}, {"days_per_week", 7},
        {"schedule", QJsonObject{{"1", QJsonValue::Null}, {"2", second.value("id")}, {"3", QJsonValue::Null}, {"4", QJsonValue::Null},
                                 {"5", QJsonValue::Null}, {"6", QJsonValue::Null}, {"7", "tw-sparito"}}}};
    EXPECT_EQ(puts.first().jsonObject(), expected);
    EXPECT_EQ(saved, 1);
}

TEST_F(SplitEditSheetTest, AnEmptyNameDoesNothingAndAFailedSaveKeepsTheEdits) {
    Pending<std::monostate> done;
    SplitEditSheet* sheet = open(mixedSplit(), done);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading(); }));
    // Three spaces count as an empty name once trimmed. The checks follow the press without a
    // wait, so isSaving() also shows that no save has begun.
    sheet->nameField()->setText(QStringLiteral("   "));
    backend.clearRequests();
    press(QStringLiteral("splitEditSave"));
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), kSplitPath), 0);
    EXPECT_FALSE(sheet->isSaving());

    sheet->nameField()->setText(QStringLiteral("Upper Lower"));
    // The reply's detail text reaches the toast after "Errore: ".
    backend.script(QStringLiteral("PUT"), kSplitPath, fake::Reply::detail(500, QStringLiteral("Database occupato")), 1);
    press(QStringLiteral("splitEditSave"));
    ASSERT_TRUE(waitToast(QStringLiteral("Errore: Database occupato")));
    EXPECT_EQ(testsupport::shownToastKind(), QStringLiteral("error")) << "a failed save never looks like a confirmation";
    EXPECT_EQ(sounds.playedIds(), QStringList{QStringLiteral("mv_sound_errore")}) << "with the error sound";
    // The sheet is still open after the failure: its coroutine has not returned, onSaved was not
    // called, and the button is enabled with its usual label, so the user can try again with the
    // typed name.
    EXPECT_FALSE(done.done);
    EXPECT_EQ(saved, 0);
    EXPECT_FALSE(sheet->isSaving());
    EXPECT_TRUE(sheet->saveButton()->isShownEnabled());
    EXPECT_EQ(sheet->saveButton()->label(), QStringLiteral("Salva"));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Upper Lower"));
}

TEST_F(SplitEditSheetTest, WithoutTheWorkoutsTheDaysKeepTheirIdsAndThePickerOffersOnlyRest) {
    // Scripted before open(), because the sheet asks for the workouts when it opens. profile still
    // has them, so the expected ids can be read from there.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/trainer/workouts"), fake::Reply::detail(503, QStringLiteral("Giù")), 1);
    Pending<std::monostate> done;
    SplitEditSheet* sheet = open(mixedSplit(), done);
    ASSERT_TRUE(sheet);
    // Loading also ends when the request fails; the day fields then fall back to the bare ids.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading(); }));
    EXPECT_EQ(sheet->dayField(1)->shownText(), profile.workouts.at(0).value("id").toString());
    click(sheet->dayField(4));
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("pickWorkoutEmpty")));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("pickWorkoutEmpty"))->text(), QStringLiteral("Nessun workout trovato"));
    dismissTop();
    backend.clearRequests();
    press(QStringLiteral("splitEditSave"));
    ASSERT_TRUE(waitUntil([&] { return done.done; }));
    const auto puts = backend.requests(QStringLiteral("PUT"), kSplitPath);
    ASSERT_EQ(puts.size(), 1);
    // The id stored under "Monday" goes out unchanged under "1": saving after a failed load must
    // not wipe days whose workouts could not be looked up.
    EXPECT_EQ(puts.first().jsonObject().value("schedule").toObject().value("1"), profile.workouts.at(0).value("id"));
}

}  // namespace
