// Creating a split against the demo backend: the name taken as typed, days
// picked, left at rest or kept when the picker is dismissed, the folder
// step after the creation, and a failed creation that keeps the form.

#include "screens/trainer/create_split_form.h"

#include "screens/trainer/library_forms_fixture.h"

#include <QLineEdit>

using testsupport::Pending;
using testsupport::run;
using testsupport::waitUntil;

namespace {

// Checks the order in which folders are listed, then drives the split form end to end by widget
// object name. The form tests press and type as a user would, then compare the requests the
// backend recorded with the exact JSON expected. One pending result, filled when the whole flow
// ends, tells the tests whether the form is still waiting, including through the folder step that
// follows a creation.
const QString kSplits = QStringLiteral("/api/trainer/splits");

// The input lists b before a and the expected order swaps them, so siblings are sorted rather than
// kept as received. A folder whose parent id matches nothing is listed at the top level, depth 0.
// x and y name each other as parent, so neither is reached and both are left out of the result.
TEST(SplitFolderTree, ParentsComeBeforeTheirChildrenAndCyclesEnd) {
    const QList<QJsonObject> folders{
        QJsonObject{{"id", "b"}, {"name", "Forza"}, {"parent_id", QJsonValue::Null}},
        QJsonObject{{"id", "a"}, {"name", "Dimagrimento"}, {"parent_id", QJsonValue::Null}},
        QJsonObject{{"id", "b1"}, {"name", "Avanzato"}, {"parent_id", "b"}},
        QJsonObject{{"id", "orphan"}, {"name", "Orfana"}, {"parent_id", "gone"}},
        QJsonObject{{"id", "x"}, {"name", "X"}, {"parent_id", "y"}},
        QJsonObject{{"id", "y"}, {"name", "Y"}, {"parent_id", "x"}},
    };
    QStringList order;
    QList<int> depths;
    for (const auto& [f, depth] : foldersInTreeOrder(folders)) {
        order << f.value("id").toString();
        depths << depth;
    }
    EXPECT_EQ(order, (QStringList{"a", "b", "b1", "orphan"})) << "a cycle has no way in from the top";
    EXPECT_EQ(depths, (QList<int>{0, 0, 1, 0}));
}

class CreateSplitFormTest : public testsupport::LibraryFormsTest {
protected:
    // Only starts the flow: the result lands in done later, so a test can work on the form while
    // it is pending.
    void open() {
        testsupport::start(showCreateSplitForm(window.get(), c(), profile.workouts), done);
        ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("createSplitForm")));
    }
    // Both helpers look the widget up again on each call, so no pointer is held across a step that
    // may replace it. Days count from 1, as in the schedule's keys.
    QLineEdit* name() { return shown<LibraryInputField>(QStringLiteral("createSplitName"))->input(); }
    LibraryDayPickerField* dayField(int d) { return shown<LibraryDayPickerField>(QStringLiteral("createSplitDay%1").arg(d)); }
    Pending<std::monostate> done;
};

TEST_F(CreateSplitFormTest, ASplitIsCreatedAndFiledIntoTheChosenFolder) {
    open();
    // No name at all: nothing happens.
    press(QStringLiteral("createSplitConfirm"));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kSplits), 0);

    // Needs a demo profile with at least two workouts, as at() does not accept an index past the
    // end.
    const QJsonObject first = profile.workouts.at(0), second = profile.workouts.at(1);
    click(dayField(1));
    ASSERT_TRUE(pickWorkout(first.value("id").toString()));
    EXPECT_EQ(dayField(1)->shownText(), first.value("title").toString());
    click(dayField(3));
    ASSERT_TRUE(pickWorkout(second.value("id").toString()));
    // Day 3 already holds a workout here, so choosing rest has to clear it; the body below expects
    // null for "3".
    click(dayField(3));
    ASSERT_TRUE(waitShown<LibraryPickerRow>(QStringLiteral("pickWorkoutRest")));
    click(shown<LibraryPickerRow>(QStringLiteral("pickWorkoutRest")));
    EXPECT_TRUE(dayField(3)->showsRest());
    click(dayField(1));
    ASSERT_TRUE(waitUntil([&] { return pickerList() != nullptr; }));
    dismissTop();
    EXPECT_EQ(dayField(1)->shownText(), first.value("title").toString()) << "a dismissed picker keeps the day";
    name()->setText(QStringLiteral(" Upper Lower "));
    shown<LibraryInputField>(QStringLiteral("createSplitDescription"))->setText(QStringLiteral("Quattro giorni"));
    shot(QStringLiteral("create-split-form"));
    press(QStringLiteral("createSplitConfirm"));

    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("pickFoldersSheet")));
    const auto sent = backend.requests(QStringLiteral("POST"), kSplits);
    // One request in total also shows that the earlier press without a name sent nothing later on.
    ASSERT_EQ(sent.size(), 1);
    // The spaces around the name survive. The schedule carries all seven days as string keys with
    // explicit nulls for rest, and days_per_week is 7 although only day 1 has a workout.
    EXPECT_EQ(sent.first().jsonObject(),
              (QJsonObject{{"name", " Upper Lower "}, {"description", "Quattro giorni"}, {"days_per_week", 7},
                           {"schedule", QJsonObject{{"1", first.value("id")}, {"2", QJsonValue::Null}, {"3", QJsonValue::Null},
                                                    {"4", QJsonValue::Null}, {"5", QJsonValue::Null}, {"6", QJsonValue::Null},
                                                    {"7", QJsonValue::Null}}}}));
    const QList<QJsonObject> folders = run(service->getSplitFolders());
    ASSERT_FALSE(folders.isEmpty());
    const QString folderId = folders.first().value("id").toString();
    shot(QStringLiteral("create-split-folders"));
    click(shown<LibraryPickerRow>(QStringLiteral("pickFolder_") + folderId));
    press(QStringLiteral("pickFoldersSave"));
    ASSERT_TRUE(waitUntil([&] { return done.done; }));
    // The filing path contains the new split's id, which the test reads back from the service,
    // taking the first split listed.
    const QString splitId = run(service->getSplits()).first().value("id").toString();
    const auto filed = backend.requests(QStringLiteral("POST"), kSplits + "/" + splitId + "/folders");
    ASSERT_EQ(filed.size(), 1);
    EXPECT_EQ(filed.first().jsonObject(), (QJsonObject{{"folder_ids", QJsonArray{folderId}}}));
}

TEST_F(CreateSplitFormTest, AFailedCreationKeepsTheFormAndNoFoldersMeansNoStep) {
    open();
    name()->setText(QStringLiteral("Full body"));
    // The last argument limits the scripted failure to one reply, so the second press below goes
    // through with the same form.
    backend.script(QStringLiteral("POST"), kSplits, fake::Reply::detail(500, QStringLiteral("Riprova più tardi")), 1);
    press(QStringLiteral("createSplitConfirm"));
    ASSERT_TRUE(waitToast(QString::fromUtf8("Errore: Riprova più tardi")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("createSplitForm")));
    EXPECT_EQ(name()->text(), QStringLiteral("Full body"));

    // With an empty folder list the flow completes straight after the creation, without waiting
    // for a choice.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/trainer/split-folders"), fake::Reply::json(QJsonArray()), 1);
    press(QStringLiteral("createSplitConfirm"));
    ASSERT_TRUE(waitUntil([&] { return done.done; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("pickFoldersSheet")));
    // The failed attempt and the retry.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kSplits), 2);
}

}  // namespace
